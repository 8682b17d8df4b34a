// Paste: the clipboard's richest format (or the one the caller names) turned into a
// markup fragment and inserted at the caret through the insertion core, one undo step.
//
// What must stay true:
// - A paste reports true only when it changed the document. An error box, an empty
//   "Csv", a TeX text that gave no paragraphs or a refused insertion report false, so
//   that the window procedure never confirms a paste that did not happen.
// - Clipboard blocks come from other programs: every read is bounded by the block's
//   size (a missing NUL, an odd byte of UTF-16 or a NUL inside are all harmless).
// - Speech echo is off while the paste runs and comes back on every path; so does the
//   caret's final placing (also when a DOM call throws half way).
// - Ordinary text is read as TeX only when the TeX reading keeps every character: text
//   with a comment sign or an unpaired dollar is pasted as it stands, and the user is
//   told why it did not become formulas.
// - A text that marks no formula ("$", "\(", "\[", an environment) may still be one: a
//   line that only makes sense as mathematics (x_1^2+\frac{a}{b}) becomes a formula.
// - Pasted TeX nested deeper than the TeX interpreter follows keeps the deeper part as
//   TeX source, and the user is told so, aloud and in a box, in the interface language.
// - Pictures travel through files in a directory of this paste's own (mkdtemp), removed
//   with everything in it when the paste ends.
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "editctl/base/LibraryContext.h"
#include "editctl/base/LibraryModes.h"
#include "editctl/base/OmlTemplates.h"
#include "editctl/base/UiLanguage.h"
#include "editctl/markup/VersionConversion.h"
#include "editctl/model/CharNode.h"
#include "editctl/model/LineBlock.h"
#include "editctl/model/LineBlocks.h"
#include "editctl/window/EchoTexts.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/markup/PastedText.h"
#include "editctl/window/SpokenTexts.h"
#include "platform/clipboard/Clipboard.h"
#include "platform/imagekit/ImageKit.h"
#include "platform/text/Csv.h"
#include "platform/text/Encoding.h"
#include "platform/ui/MessageBox.h"
#include "platform/win/Messages.h"
#include "platform/xml/Document.h"
#include "platform/xml/DomError.h"
#include "speech/ReadStrings.h"
#include "speech/SpeechOutput.h"
#include "texinterp/TexExports.h"

namespace {

constexpr char kMarkupDecodeError[] = "Paste Error!(Phase-2)";
constexpr char kMarkupParseError[] = "Paste Error!(Phase-3)";
constexpr char kEmfPasteError[] = "EMF Paste Error!";

// A 24-bit picture is stored as JPEG only when that saves at least 15 % over PNG.
constexpr double kJpegSizeRatio = 0.85;
constexpr int kJpegQuality = 90;
constexpr double kMillimetresPerInch = 25.4;
constexpr double kScaleBasePoints = 10.0;

UINT OmlFormat() { return RegisterClipboardFormatW(kOmlDataFormatName); }
UINT OmlUnicodeFormat() { return RegisterClipboardFormatW(kOmlDataFormatUnicodeName); }
UINT CsvFormat() { return RegisterClipboardFormatW(kCsvFormatName); }

bool Available(UINT format) { return format != 0 && IsClipboardFormatAvailable(format) != FALSE; }



// The records as the table fragment: a `p` holding one `table` whose cells are numbered
// from 1 without gaps (empty lines are no rows).
xml::Node CsvTableParagraph(xml::Document& doc, const std::vector<text::CsvRecord>& records, bool utf8) {
  xml::Node p = doc.appendChild(doc.createElement(std::string_view("p")));
  xml::Node table = p.appendChild(doc.createElement(std::string_view("table")));
  std::size_t columns = 0;
  for (std::size_t r = 0; r < records.size(); ++r) {
    columns = std::max(columns, records[r].size());
    for (std::size_t c = 0; c < records[r].size(); ++c) {
      xml::Node cell = table.appendChild(doc.createElement(std::string_view("cell")));
      cell.setAttribute(std::string_view("row"), std::to_string(r + 1));
      cell.setAttribute(std::string_view("col"), std::to_string(c + 1));
      xml::Node para = cell.appendChild(doc.createElement(std::string_view("p")));
      const std::string& field = records[r][c];
      if (!field.empty()) para.appendChild(doc.createTextNode(utf8 ? text::Utf8ToUtf16(field) : text::Cp932ToUtf16(field)));
    }
  }
  table.setAttribute(std::string_view("use_marray_data"), std::string_view("1"));
  table.setAttribute(std::string_view("row_num"), std::to_string(records.size()));
  table.setAttribute(std::string_view("column_num"), std::to_string(columns));
  return p;
}

// Whether the bytes are well-formed UTF-8 (spreadsheets on this desktop write it);
// otherwise they are read in the ANSI code page, as Windows programs write "Csv".
bool IsUtf8(std::string_view bytes) { return text::Utf16ToUtf8(text::Utf8ToUtf16(bytes)) == bytes; }

// A directory of this paste's own under the system's temporary folder, removed with its
// contents at the end of the scope. Empty path when it could not be made.
class PrivateTempDir {
 public:
  PrivateTempDir() {
    std::error_code error;
    std::string pattern = (std::filesystem::temp_directory_path(error) / "sayvane-paste-XXXXXX").string();
    if (error) return;
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~PrivateTempDir() {
    std::error_code error;
    if (!path_.empty()) std::filesystem::remove_all(path_, error);
  }
  PrivateTempDir(const PrivateTempDir&) = delete;
  PrivateTempDir& operator=(const PrivateTempDir&) = delete;

  bool Made() const { return !path_.empty(); }
  std::string File(std::string_view name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

std::uintmax_t FileSize(const std::string& path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  return error ? 0 : size;
}

// Speech echo off for the paste, with the speech under way stopped; back as it was.
class EchoOff {
 public:
  explicit EchoOff(CEditCtrl& c) : c_(c), was_(c.speechEcho) {
    if (was_ && IsSpeechStarted()) {
      OrvaneVXR_Stop();
      OrvaneVXR_Reset();
    }
    c_.speechEcho = false;
  }
  ~EchoOff() { c_.speechEcho = was_; }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;

 private:
  CEditCtrl& c_;
  bool was_;
};

// The clipboard held for the control while a variant reads it.
class ClipboardOpen {
 public:
  explicit ClipboardOpen(HWND owner) : open_(OpenClipboard(owner) != FALSE) {}
  ~ClipboardOpen() {
    if (open_) CloseClipboard();
  }
  ClipboardOpen(const ClipboardOpen&) = delete;
  ClipboardOpen& operator=(const ClipboardOpen&) = delete;

 private:
  bool open_;
};

// The caret placed again with no selection once the paste is over, however it ended:
// the lines' flat lists rebuilt, the changed lines laid out (the text variants insert
// without a layout of their own, and an unlaid line would stay undrawn until the caret
// moved), scroll range and window brought up to date.
class RefreshAfterPaste {
 public:
  explicit RefreshAfterPaste(CEditCtrl& c) : c_(c) {}
  ~RefreshAfterPaste() {
    c_.lines.SetAllFlatNodesDirty(true);
    c_.Reformat(1, 0);
    c_.UpdateScrollInfo();
    c_.InvalidateRect(nullptr, true);
    c_.SetSelection(c_.caretNode, nullptr, 0, 1);
  }
  RefreshAfterPaste(const RefreshAfterPaste&) = delete;
  RefreshAfterPaste& operator=(const RefreshAfterPaste&) = delete;

 private:
  CEditCtrl& c_;
};

void ErrorBox(HWND owner, const char* text) { MessageBoxA(owner, text, nullptr, MB_ICONERROR | MB_TOPMOST); }

const UndoRecord* TopUndo(const CEditCtrl& c) {
  const UndoStack& undo = c.undoManager.UndoRecords();
  return undo.Empty() ? nullptr : undo.At(undo.Count() - 1);
}

// Runs an insertion; true when the document took something, which the insertion core's
// new undo record shows (its answer alone is also 1 when there was nothing to insert).
template <class Insert>
bool Inserted(CEditCtrl& c, Insert&& insert) {
  const UndoRecord* before = TopUndo(c);
  const int count = c.undoManager.UndoRecords().Count();
  const bool handled = insert();
  return handled && (TopUndo(c) != before || c.undoManager.UndoRecords().Count() != count);
}

// The insertion step every text and markup variant ends with.
bool InsertPasted(CEditCtrl& c, const xml::Node& fragment, bool relayout) {
  if (fragment.isNull()) return false;
  if ((c.styleFlags & QLS_DIALOG) != 0) c.InsertParagraphsFragment(fragment);
  const bool inserted =
      Inserted(c, [&] { return c.InsertFragment(CEditCtrl::kInsertAtCaret, fragment, relayout, nullptr, true) != 0; });
  c.NotifyParent(EN_UPDATE);
  return inserted;
}

bool InsertPastedPicture(CEditCtrl& c, const std::string& path, double widthMm, double heightMm) {
  return Inserted(c, [&] { return c.InsertPicture(path.c_str(), widthMm, heightMm) != 0; });
}

// Pasted paragraph styles: with line-style labels shown at text level, the plain text
// style goes and a styled first paragraph is marked to start a line of its own;
// otherwise only real line style names stay (the ANSI form keeps none).
void RepairParagraphStyles(CEditCtrl& c, xml::Document& doc, xml::Node body, bool unicodeForm) {
  CCharNode* start = c.GetSelectionStart();
  CCharNode* end = c.GetSelectionEnd();
  const bool textLevel = start != nullptr && end != nullptr && start->GetDisplayLevel() == 0 && end->GetDisplayLevel() == 0;
  if (bShowLineStyleLabels && textLevel) {
    for (xml::Node p : body.selectNodes(std::string_view("./p"))) {
      const std::u16string style = p.getAttribute(u"style");
      if (style == u"テキスト" || style == u"text") p.removeAttribute(u"style");
    }
    const auto* line = static_cast<const CLineBlock*>(start->GetLineBlock());
    if (line != nullptr && line->GetRowStart(nullptr) != start) {
      xml::Node first = body.selectSingleNode(std::string_view("./p"));
      if (!first.isNull() && first.hasAttribute(u"style")) {
        xml::Node marker = doc.createElement(std::string_view("p"));
        marker.setAttribute(std::string_view("style_tmp_return"), std::string_view("1"));
        body.insertBefore(marker, first);
      }
    }
    return;
  }
  for (xml::Node p : body.selectNodes(std::string_view("./p"))) {
    if (!p.hasAttribute(u"style")) continue;
    if (!unicodeForm) {
      p.removeAttribute(u"style");
      continue;
    }
    const std::string style = text::Utf16ToUtf8(p.getAttribute(u"style"));
    const bool pageStyle = style.find("ページ") != std::string::npos || style.find("page") != std::string::npos;
    const bool tested = style.find("begin.") != std::string::npos || !pageStyle || style.find("end.") != std::string::npos;
    if (tested && CQlLineStyles::GetStyleKind(style) == 0) p.removeAttribute(u"style");
  }
}

// The markup text loaded, converted to this version, its styles repaired and inserted.
bool PasteMarkupText(CEditCtrl& c, std::u16string_view markup, bool unicodeForm) {
  xml::Document doc;
  doc.setPreserveWhiteSpace(true);
  if (!doc.loadXML(markup)) {
    ErrorBox(c.hwnd, kMarkupParseError);
    return false;
  }
  Qlt_OmlConvert(doc, Qlt_GetCurrentOmlVersion());
  xml::Node body = doc.selectSingleNode(std::string_view("//body"));
  if (body.isNull()) return false;
  RepairParagraphStyles(c, doc, body, unicodeForm);
  return InsertPasted(c, body, true);
}

// A variant by clipboard format; null for a format no variant reads.
using Variant = bool (CEditCtrl::*)();
Variant NamedVariant(UINT format) {
  if (format == OmlUnicodeFormat()) return &CEditCtrl::PasteMarkupUnicode;
  if (format == OmlFormat()) return &CEditCtrl::PasteMarkup;
  switch (format) {
    case CF_UNICODETEXT: return &CEditCtrl::PasteUnicodeText;
    case CF_TEXT: return &CEditCtrl::PasteText;
    case CF_BITMAP: return &CEditCtrl::PasteBitmap;
    case CF_ENHMETAFILE: return &CEditCtrl::PasteEnhMetaFile;
    default: return nullptr;
  }
}

// The richest format on the clipboard. "Csv" alone is not enough: spreadsheets offer it
// together with text, and a "Csv" of unknown origin is not pasted by itself.
Variant AutomaticVariant() {
  const UINT gate[] = {OmlFormat(), OmlUnicodeFormat(), CF_TEXT, CF_ENHMETAFILE, CF_BITMAP};
  if (std::none_of(std::begin(gate), std::end(gate), Available)) return nullptr;
  if (Available(CsvFormat())) return &CEditCtrl::PasteCsv;
  if (Available(OmlUnicodeFormat())) return &CEditCtrl::PasteMarkupUnicode;
  if (Available(OmlFormat())) return &CEditCtrl::PasteMarkup;
  for (UINT format : {CF_UNICODETEXT, CF_TEXT, CF_BITMAP, CF_ENHMETAFILE}) {
    if (Available(format)) return NamedVariant(format);
  }
  return nullptr;
}

// Set by the text variant when it pasted literally; said once the paste is over.
thread_local bool literalTextPasted = false;
// Set when the pasted TeX nested deeper than the interpreter follows: what the user is
// told once the paste is over.
thread_local std::u16string pastedNestingNotice;

// Pasted TeX (UTF-8) inserted at the caret.
bool PasteTex(CEditCtrl& c, const std::string& text) {
  xml::Node body;
  if (!pasted_text::InterpretPastedTex(text, &body)) return false;
  pastedNestingNotice = interpreterNestingNotice(IsJapaneseThreadLocale());
  return InsertPasted(c, body, false);
}

}  // namespace

bool CEditCtrl::Paste(UINT format) {
  if ((styleFlags & QLS_READONLY) != 0) return false;
  const bool echo = speechEcho;
  literalTextPasted = false;
  pastedNestingNotice.clear();
  bool pasted = false;
  {
    EchoOff echoOff(*this);
    Variant variant = format != 0 && Available(format) ? NamedVariant(format) : nullptr;
    if (variant == nullptr && (format == 0 || !Available(format))) variant = AutomaticVariant();
    if (variant == nullptr) return false;
    ClipboardOpen clipboard(hwnd);
    RefreshAfterPaste refresh(*this);
    try {
      pasted = (this->*variant)();
    } catch (const std::exception& error) {
      // A DOM failure half way: the user is told; the refresh above still places the caret.
      ErrorBox(hwnd, error.what());
      pasted = false;
    }
  }
  // Said after a text that the TeX reading would have cut was pasted as it stands.
  if (pasted && literalTextPasted && echo && IsSpeechStarted()) {
    OrvaneVXR_ReadTextW(EchoWord(EchoText::PastedAsText).c_str(), 1, 1);
  }
  // Part of the pasted formula stayed TeX source: a warning box whatever the echo, as the
  // import tells it (the host says every box as it opens).
  if (pasted && !pastedNestingNotice.empty()) {
    MessageBoxW(hwnd, pastedNestingNotice.c_str(), u"", MB_ICONWARNING | MB_OK);
  }
  return pasted;
}

bool CEditCtrl::PasteCsv() {
  const std::optional<std::string> data = GetClipboardNarrowText(CsvFormat());
  if (!data || data->empty()) return false;
  const std::vector<text::CsvRecord> records = text::ParseCsv(*data);
  if (records.empty()) return false;
  xml::Document doc;
  return InsertPasted(*this, CsvTableParagraph(doc, records, IsUtf8(*data)), true);
}

bool CEditCtrl::PasteMarkupUnicode() {
  const std::optional<std::u16string> markup = GetClipboardUnicodeText(OmlUnicodeFormat());
  if (!markup) return false;
  if (markup->empty()) {
    ErrorBox(hwnd, kMarkupParseError);
    return false;
  }
  return PasteMarkupText(*this, *markup, true);
}

bool CEditCtrl::PasteMarkup() {
  const std::optional<std::string> markup = GetClipboardNarrowText(OmlFormat());
  if (!markup) return false;
  const std::u16string text = text::Cp932ToUtf16(*markup);
  if (text.empty()) {
    ErrorBox(hwnd, kMarkupDecodeError);
    return false;
  }
  return PasteMarkupText(*this, text, false);
}

bool CEditCtrl::PasteUnicodeText() {
  const std::optional<std::u16string> text = GetClipboardUnicodeText(CF_UNICODETEXT);
  if (!text || text->empty()) return false;
  xml::Document doc;
  const pasted_text::Read read = pasted_text::ReadPastedText(doc, *text);
  if (read.tex) pastedNestingNotice = interpreterNestingNotice(IsJapaneseThreadLocale());
  literalTextPasted = read.literalForTex;
  return !read.body.isNull() && InsertPasted(*this, read.body, false);
}

bool CEditCtrl::PasteText() {
  const std::optional<std::string> text = GetClipboardNarrowText(CF_TEXT);
  if (!text || text->empty()) return false;
  return PasteTex(*this, *text);
}

bool CEditCtrl::PasteBitmap() {
  const std::optional<std::string> png = GetClipboardBytes(CF_BITMAP);
  if (!png || png->empty()) return false;
  IKImagePtr image(IKFileLoadMem(std::span(reinterpret_cast<const std::uint8_t*>(png->data()), png->size())));
  IKImageInfo info;
  if (image == nullptr || !IKGetImageType(image.get(), &info)) return false;
  if (info.bitsPerPixel == 32) {
    if (IKImage converted = IKConvertColor(image.get(), IK_CONVERT_TRUECOLOR)) {
      image.reset(converted);
      IKGetImageType(image.get(), &info);
    }
  }
  const PrivateTempDir dir;
  if (!dir.Made()) return false;
  const std::string pngPath = dir.File("paste.png");
  const std::string jpegPath = dir.File("paste.jpg");
  if (info.bitsPerPixel == 24) {
    int scaleFlag = 0;
    const int resolution = Qlt_GetImagePasteResolution(&scaleFlag);
    double width = 0;
    double height = 0;
    if (resolution > 0) {
      const double scale = scaleFlag != 0 ? PointSize() / kScaleBasePoints : 1.0;
      width = info.width * kMillimetresPerInch / resolution * scale;
      height = info.height * kMillimetresPerInch / resolution * scale;
    }
    const bool pngSaved = IKPngFileSave(pngPath, image.get(), false, 0, 0, 0, {});
    const bool jpegSaved = IKJpegFileSave(jpegPath, image.get(), kJpegQuality);
    if (pngSaved || jpegSaved) {
      const bool useJpeg = jpegSaved && (!pngSaved || FileSize(jpegPath) <= kJpegSizeRatio * FileSize(pngPath));
      return InsertPastedPicture(*this, useJpeg ? jpegPath : pngPath, width, height);
    }
  }
  // Another depth (or neither file written): the first format that takes it, natural size.
  const std::string bmpPath = dir.File("paste.bmp");
  const std::string* saved = IKJpegFileSave(jpegPath, image.get(), kJpegQuality)            ? &jpegPath
                             : IKPngFileSave(pngPath, image.get(), false, 0, 0, 0, {}) ? &pngPath
                             : IKBmpFileSave(bmpPath, image.get())                     ? &bmpPath
                                                                                       : nullptr;
  return saved != nullptr && InsertPastedPicture(*this, *saved, 0, 0);
}

bool CEditCtrl::PasteEnhMetaFile() {
  const std::optional<std::string> metafile = GetClipboardBytes(CF_ENHMETAFILE);
  if (!metafile) return false;
  const PrivateTempDir dir;
  const std::string path = dir.Made() ? dir.File("paste.emf") : std::string();
  bool written = false;
  if (!path.empty() && !metafile->empty()) {
    std::ofstream out(path, std::ios::binary);
    written = static_cast<bool>(out.write(metafile->data(), static_cast<std::streamsize>(metafile->size()))) &&
              static_cast<bool>(out.flush());
  }
  if (!written) {
    MessageBoxA(hwnd, kEmfPasteError, nullptr, MB_OK);
    return false;
  }
  return InsertPastedPicture(*this, path, 0, 0);
}
