// Copy: the selection on the clipboard in every flavour a reader may want. One copy sets,
// in this order, the markup as UTF-16LE ("OML Data Format Unicode") and as CP932
// ("OML Data Format"), both a complete version-2.5 document with a NUL; the picture of a
// selection that is exactly one picture; the TeX text (CF_TEXT, UTF-8); and the plain
// text (CF_UNICODETEXT) with rubies as their base, formulas as TeX and pictures as their
// title or alternative text, each paragraph ended by CR LF.
//
// What must stay true: the document and the selection are never changed (the text
// flavours are made in a private copy of the markup), the caret and anchor are put back
// on every path, exceptions included, and nothing reaches the clipboard unless the markup
// could be written.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "editctl/base/LibraryContext.h"
#include "editctl/base/OmlTemplates.h"
#include "editctl/base/OptionalLibraries.h"
#include "editctl/markup/VersionConversion.h"
#include "editctl/model/CharNode.h"
#include "editctl/model/LineBlock.h"
#include "editctl/model/LineBlocks.h"
#include "editctl/render/PictureData.h"
#include "editctl/window/EditCtrl.h"
#include "platform/clipboard/Clipboard.h"
#include "converter/Converter.h"
#include "platform/imagekit/ImageKit.h"
#include "platform/text/Encoding.h"
#include "platform/xml/Document.h"
#include "platform/xml/DomError.h"

namespace {

constexpr int kOmlVersion25 = 250;

// Puts the caret and anchor back however the copy ends.
class SelectionKeeper {
 public:
  explicit SelectionKeeper(CEditCtrl& c) : c_(c), caret_(c.caretNode), anchor_(c.anchorNode) {}
  SelectionKeeper(const SelectionKeeper&) = delete;
  SelectionKeeper& operator=(const SelectionKeeper&) = delete;
  ~SelectionKeeper() {
    c_.caretNode = caret_;
    c_.anchorNode = anchor_;
  }

 private:
  CEditCtrl& c_;
  CCharNode* caret_;
  CCharNode* anchor_;
};



std::string Trimmed(const std::string& text, const char* characters) {
  const std::size_t first = text.find_first_not_of(characters);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(characters) - first + 1);
}

std::string WithNul(std::string text) {
  text.push_back('\0');
  return text;
}

// The picture of a node in the clipboard format of its kind: a raster image as PNG bytes
// under CF_DIB, an enhanced metafile's bytes under CF_ENHMETAFILE. A Windows metafile and
// a drawing of our own without file bytes have no form here and are left out.
void OfferPicture(const CCharNode& node) {
  const auto* picture = dynamic_cast<const CPictureData*>(node.Picture());
  if (picture == nullptr) return;
  if (picture->m_nKind == kPictureKindEmf) {
    if (picture->HasData())
      SetClipboardBytes(CF_ENHMETAFILE, std::string(picture->m_data.begin(), picture->m_data.end()));
    return;
  }
  if (!picture->IsRasterImage()) return;
  if (picture->m_nKind == kPictureKindPng && picture->HasData()) {
    SetClipboardBytes(CF_DIB, std::string(picture->m_data.begin(), picture->m_data.end()));
    return;
  }
  std::vector<std::uint8_t> png;
  if (picture->m_image != nullptr && IKPngFileSaveMem(picture->m_image.get(), &png))
    SetClipboardBytes(CF_DIB, std::string(png.begin(), png.end()));
}

// Rubies give their base text to both text flavours; one without a base text stays.
void ReplaceRubiesByBase(const xml::Document& doc, const xml::Node& body) {
  for (const xml::Node& ruby : body.selectNodes(std::string_view(".//ruby"))) {
    const xml::Node base = ruby.selectSingleNode(std::string_view("./rb/text()"));
    xml::Node parent = ruby.parentNode();
    if (base.isNull() || parent.isNull() || parent.nodeType() != xml::NodeType::Element) continue;
    parent.replaceChild(doc.createTextNode(base.nodeValue()), ruby);
  }
}

// Formulas become their TeX text in the plain text; one whose TeX is only spaces goes,
// one the converter refuses gives its own text content.
void ReplaceFormulasByTex(const xml::Document& doc, const xml::NodeList& formulas) {
  for (const xml::Node& formula : formulas) {
    xml::Node parent = formula.parentNode();
    if (parent.isNull()) continue;
    const std::optional<std::string> tex = ConvertXMLtoTeXText(formula);
    if (!tex) continue;
    const std::string trimmed = Trimmed(*tex, " ");
    if (trimmed.empty()) {
      parent.removeChild(formula);
    } else {
      parent.replaceChild(doc.createTextNode(std::string_view(trimmed)), formula);
    }
  }
}

// One paragraph's plain text: pictures as their title, else their alternative text,
// else nothing.
std::u16string ParagraphText(const xml::Document& doc, const xml::Node& paragraph) {
  const xml::Node copy = paragraph.cloneNode(true);
  for (const xml::Node& picture : copy.selectNodes(std::string_view(".//img|.//layer"))) {
    xml::Node parent = picture.parentNode();
    if (parent.isNull()) continue;
    std::u16string text = picture.getAttribute(std::string_view("title"));
    if (text.empty()) text = picture.getAttribute(std::string_view("alt"));
    if (text.empty()) {
      parent.removeChild(picture);
    } else {
      parent.replaceChild(doc.createTextNode(text), picture);
    }
  }
  return copy.text();
}

// The TeX text and the plain text, made in the copied document (changed in doing so).
void OfferTextFlavours(const xml::Document& doc, const xml::Node& body) {
  xml::Node root = doc.documentElement();
  CallOML25UnOcrOml(&root);
  ReplaceRubiesByBase(doc, body);
  if (const std::optional<std::string> tex = ConvertXMLtoTeXText(body)) {
    SetClipboardBytes(CF_TEXT, WithNul(Trimmed(*tex, "\r\n\t")));
  }
  const xml::NodeList formulas = body.selectNodes(std::string_view(".//mblock"));
  const xml::NodeList paragraphs = body.selectNodes(std::string_view("./p"));
  ReplaceFormulasByTex(doc, formulas);
  std::u16string plain;
  for (const xml::Node& paragraph : paragraphs) plain += ParagraphText(doc, paragraph) + u"\r\n";
  if (!plain.empty()) SetClipboardBytes(CF_UNICODETEXT, UnicodeTextBlock(plain));
}

}  // namespace

bool CEditCtrl::CopySelection(int a, int b) {
  SelectionKeeper keeper(*this);
  if (a == -1 && b == -1 && lines.GetCount() > 0) {
    CLineBlock* first = lines.GetItem(0);
    CLineBlock* last = lines.GetItem(lines.GetCount() - 1);
    if (first != nullptr && last != nullptr) {
      caretNode = first->GetFirst();
      anchorNode = last->GetLast();
    }
  }
  if (caretNode == anchorNode) return false;
  xml::Node selection;
  if (!GetSelectionXml(&selection)) return false;
  const bool singlePicture = GetSelectionStart() != nullptr && GetSelectionStart()->IsPicture() &&
                             GetSelectionStart()->GetNext(false, false) == GetSelectionEnd();

  // The markup document: the template's head around the selection, at version 2.5.
  xml::Document doc;
  if (Qlt_GetOrvaneDoc(&doc) == 0) return false;
  const xml::Node templateBody = doc.selectSingleNode(std::string_view("/OrvaneDocument/body"));
  if (templateBody.isNull()) return false;
  templateBody.parentNode().replaceChild(selection, templateBody);
  xml::Node root = doc.documentElement();
  CallOML25UnOcrOml(&root);
  Qlt_OmlConvert(doc, kOmlVersion25);
  const std::u16string markup = doc.xml();

  ClipboardCopyScope clipboard(hwnd);
  if (!clipboard.Ready()) return false;
  SetClipboardBytes(RegisterClipboardFormatW(kOmlDataFormatUnicodeName), UnicodeTextBlock(markup));
  SetClipboardBytes(RegisterClipboardFormatW(kOmlDataFormatName), WithNul(text::Utf16ToCp932(markup)));
  if (singlePicture) OfferPicture(*GetSelectionStart());
  // The text flavours are a courtesy to other programs: a failure while they are made
  // leaves the markup on the clipboard and the copy done.
  try {
    OfferTextFlavours(doc, selection);
  } catch (const xml::DomError&) {
  } catch (const std::exception&) {
  }
  return true;
}
