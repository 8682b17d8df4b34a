// Pictures and formula pictures of the page: files in the images folder and the `img`
// elements that show them.
#include <cstdio>
#include <cstring>
#include <system_error>
#include <vector>

#include "htmlconv/Conversion.h"
#include "htmlconv/DrawingLibrary.h"
#include "htmlconv/HtmlSafety.h"
#include "platform/imagekit/ImageKit.h"
#include "platform/text/Encoding.h"
#include "platform/xml/Document.h"

namespace htmlconv {

namespace fs = std::filesystem;

namespace {

constexpr int kFormulasPerBatch = 100;
constexpr int kJpegQuality = 75;
constexpr int kPictureDigits = 3;
constexpr int kFormulaDigits = 5;
constexpr char kSavePathAttribute[] = "image_save_path";

int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

// Base64 text (white space between the characters allowed) as bytes; empty when the
// text is not Base64.
std::vector<std::uint8_t> DecodeBase64(std::string_view text) {
  std::vector<std::uint8_t> bytes;
  std::uint32_t bits = 0;
  int count = 0;
  bool padding = false;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    if (c == '=') {
      padding = true;
      continue;
    }
    const int value = Base64Value(c);
    if (value < 0 || padding) return {};
    bits = (bits << 6) | static_cast<std::uint32_t>(value);
    if (++count == 4) {
      bytes.push_back(static_cast<std::uint8_t>(bits >> 16));
      bytes.push_back(static_cast<std::uint8_t>(bits >> 8));
      bytes.push_back(static_cast<std::uint8_t>(bits));
      bits = 0;
      count = 0;
    }
  }
  if (count == 1) return {};
  if (count == 2) bytes.push_back(static_cast<std::uint8_t>(bits >> 4));
  if (count == 3) {
    bytes.push_back(static_cast<std::uint8_t>(bits >> 10));
    bytes.push_back(static_cast<std::uint8_t>(bits >> 2));
  }
  return bytes;
}

// A byte size as a file manager shows it: "532 bytes", "1.52 KB", "15.2 KB", "152 KB".
std::string FormatByteSize(std::uintmax_t size) {
  if (size < 1024) return std::to_string(size) + " bytes";
  static constexpr const char* kUnits[] = {"KB", "MB", "GB", "TB"};
  double value = static_cast<double>(size) / 1024.0;
  int unit = 0;
  while (value >= 1000.0 && unit < 3) {
    value /= 1024.0;
    ++unit;
  }
  // Three significant digits, cut rather than rounded, as the shell does.
  char text[32];
  if (value < 10.0) {
    std::snprintf(text, sizeof text, "%.2f %s", static_cast<double>(static_cast<long long>(value * 100)) / 100,
                  kUnits[unit]);
  } else if (value < 100.0) {
    std::snprintf(text, sizeof text, "%.1f %s", static_cast<double>(static_cast<long long>(value * 10)) / 10,
                  kUnits[unit]);
  } else {
    std::snprintf(text, sizeof text, "%lld %s", static_cast<long long>(value), kUnits[unit]);
  }
  return text;
}

// The formula text stored in a formula picture's comment: the piece after the piece
// "OrvaneProject" (pieces separated by CR, empty ones skipped), without line feeds,
// spaces and "$" trimmed from both ends.
std::string FormulaTextOfComment(std::string_view comment) {
  std::vector<std::string_view> pieces;
  while (!comment.empty()) {
    const std::size_t cr = comment.find('\r');
    const std::string_view piece = comment.substr(0, cr);
    comment = cr == std::string_view::npos ? std::string_view() : comment.substr(cr + 1);
    if (!piece.empty()) pieces.push_back(piece);
  }
  for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
    if (pieces[i] != "OrvaneProject") continue;
    std::string text;
    for (char c : pieces[i + 1]) {
      if (c != '\n') text += c;
    }
    const std::size_t first = text.find_first_not_of(" $");
    if (first == std::string::npos) return {};
    const std::size_t last = text.find_last_not_of(" $");
    return text.substr(first, last - first + 1);
  }
  return {};
}

namespace {

enum class PictureFormat { Png, Jpeg, Vector };

PictureFormat FormatOf(const IKFileInfo& info) {
  switch (info.type) {
    case IK_TYPE_BMP:
      return info.bitsPerPixel >= 8 ? PictureFormat::Jpeg : PictureFormat::Png;
    case IK_TYPE_JPEG:
      return PictureFormat::Jpeg;
    case IK_TYPE_WMF:
    case IK_TYPE_EMF:
      return PictureFormat::Vector;
    default:
      return PictureFormat::Png;
  }
}

// The OML picture alignment as CSS: floats for left and right, vertical alignment for
// the rest; empty for values of no meaning.
std::string AlignStyle(const std::string& align) {
  if (align == "left" || align == "right") return "float:" + align + ";";
  if (align == "top" || align == "middle" || align == "bottom") return "vertical-align:" + align + ";";
  if (align == "texttop") return "vertical-align:text-top;";
  if (align == "absmiddle") return "vertical-align:middle;";
  if (align == "baseline") return "vertical-align:baseline;";
  return {};
}

// Every formula element under node, in document order; a formula is not searched further.
void CollectFormulas(const xml::Node& node, std::vector<xml::Node>& out) {
  for (xml::Node child = node.firstChild(); child; child = child.nextSibling()) {
    if (child.nodeType() != xml::NodeType::Element) continue;
    if (child.isElementNamed(u"mblock") || child.isElementNamed(u"MathBlock")) {
      out.push_back(child);
    } else {
      CollectFormulas(child, out);
    }
  }
}

xml::Node NearestParagraph(const xml::Node& node) {
  for (xml::Node up = node.parentNode(); up; up = up.parentNode()) {
    if (up.isElementNamed(u"p")) return up;
  }
  return {};
}

}  // namespace

std::unique_ptr<HtmlNode> WritePictureFile(const xml::Node& source, ConversionContext& context) {
  if (!source.isElementNamed(u"img")) return nullptr;
  const std::vector<std::uint8_t> data = DecodeBase64(text::Utf16ToUtf8(source.text()));
  if (data.empty()) return nullptr;
  IKFileInfo info;
  if (!IKFileTypeMem(data, &info)) return nullptr;
  IKImagePtr picture(IKFileLoadMem(data));
  if (!picture) return nullptr;

  const PictureFormat format = FormatOf(info);
  const bool jpeg = format == PictureFormat::Jpeg;
  if (!context.images.Ensure()) {
    ++context.failedPictures;
    return nullptr;
  }
  const std::string name =
      context.images.NextName("image", kPictureDigits, context.pictureCounter, jpeg ? ".jpg" : ".png");
  const std::string path = (context.images.path() / name).string();
  bool saved = false;
  if (format == PictureFormat::Vector) {
    const Rgb& bg = context.background;
    IKImagePtr raster(IKVectorToRaster(picture.get(), 24, bg.red, bg.green, bg.blue));
    saved = raster && IKPngFileSave(path, raster.get(), true, bg.red, bg.green, bg.blue, {});
  } else if (jpeg) {
    saved = IKJpegFileSave(path, picture.get(), kJpegQuality);
  } else {
    saved = IKPngFileSave(path, picture.get(), false, 0, 0, 0, {});
  }
  if (!saved) {
    // A page must not point at a file that is not there: the caller hears of it instead.
    ++context.failedPictures;
    return nullptr;
  }
  context.images.Record(name);

  auto img = HtmlNode::Element("img");
  std::string style;
  // A side without a size keeps the picture's own; a size CSS would not read is left out.
  for (const char* side : {"width", "height"}) {
    if (!source.hasAttribute(std::string_view(side))) continue;
    if (const auto length = CssLength(AttributeText(source, side))) style += std::string(side) + ":" + *length + ";";
  }
  style += AlignStyle(AttributeText(source, "align"));
  if (!style.empty()) img->setAttribute("style", style);
  img->setAttribute("src", context.images.Url(name));
  // What a screen reader says of the picture: the description the document gives it (its
  // alternative text, else its title), the file's name only without one.
  const std::string alt = AttributeText(source, "alt");
  const std::string title = AttributeText(source, "title");
  img->setAttribute("alt", !alt.empty() ? alt : !title.empty() ? title : name);
  std::error_code error;
  const std::uintmax_t size = fs::file_size(path, error);
  img->setAttribute("title", !title.empty() ? title : name + " (" + (error ? std::string("?") : FormatByteSize(size)) + ")");
  return img;
}

int RenderMathBlocks(const xml::Document& working, ConversionContext& context) {
  const xml::Node body = working.asNode().selectSingleNode(std::string_view("/OrvaneDocument/body"));
  std::vector<xml::Node> formulas;
  if (body) CollectFormulas(body, formulas);
  if (formulas.empty()) return 0;
  for (const xml::Node& formula : formulas) {
    context.formulaFiles.emplace(formula,
                                 context.images.NextName("math", kFormulaDigits, context.formulaCounter, ".png"));
  }
  const MathBlockToImageFunction draw = BindMathBlockToImage();
  if (draw == nullptr) return static_cast<int>(formulas.size());

  // Each call draws at most kFormulasPerBatch formulas, each in a paragraph of its own
  // that keeps its paragraph's font size, in a copy of the document.
  const xml::Document batch = xml::Document::fromNode(working.asNode().cloneNode(true));
  xml::Node batchBody = batch.asNode().selectSingleNode(std::string_view("/OrvaneDocument/body"));
  for (std::size_t start = 0; start < formulas.size(); start += kFormulasPerBatch) {
    while (xml::Node child = batchBody.firstChild()) batchBody.removeChild(child);
    const std::size_t end = std::min(formulas.size(), start + kFormulasPerBatch);
    for (std::size_t i = start; i < end; ++i) {
      xml::Node p = batchBody.appendNewElement(std::string_view("p"));
      const xml::Node paragraph = NearestParagraph(formulas[i]);
      if (paragraph && paragraph.hasAttribute(std::string_view("fontsize"))) {
        p.setAttribute(u"fontsize", paragraph.getAttribute(std::string_view("fontsize")));
      }
      xml::Node copy = p.appendChild(formulas[i].cloneNode(true));
      // The drawing knows only mblock; the long name is the same element.
      if (copy.isElementNamed(u"MathBlock")) {
        xml::Node renamed = batch.createElement(std::string_view("mblock"));
        for (const xml::Node& attribute : copy.attributes())
          renamed.setAttribute(attribute.nodeName(), attribute.nodeValue());
        while (xml::Node child = copy.firstChild()) renamed.appendChild(child);
        p.replaceChild(renamed, copy);
        copy = renamed;
      }
      copy.setAttribute(std::string_view(kSavePathAttribute), std::string_view(context.formulaFiles[formulas[i]]));
    }
    const xml::Node document = batch.asNode();
    try {
      draw(&document, context.images.htmlPath().string().c_str(), nullptr);
    } catch (const std::exception&) {
      // The batch's pictures are missing; the conversion counts them.
    }
  }
  for (const auto& [formula, name] : context.formulaFiles) {
    std::error_code error;
    if (fs::is_regular_file(context.images.path() / name, error)) context.images.Record(name);
  }
  return static_cast<int>(formulas.size());
}

std::unique_ptr<HtmlNode> FormulaPicture(const xml::Node& formula, ConversionContext& context) {
  const auto found = context.formulaFiles.find(formula);
  IKFileInfo info;
  if (found == context.formulaFiles.end() || !context.images.Written(found->second) ||
      !IKFileType((context.images.path() / found->second).string(), &info)) {
    ++context.missingFormulas;
    return nullptr;
  }
  auto img = HtmlNode::Element("img");
  img->setAttribute("src", context.images.Url(found->second));
  img->setAttribute("class", "math");
  std::string text = FormulaTextOfComment(info.comment);
  // A picture without its text still needs one for those who cannot see it.
  if (text.empty()) text = context.japanese ? "\xE6\x95\xB0\xE5\xBC\x8F" : "formula";
  img->setAttribute("alt", text);
  img->setAttribute("title", text);
  return img;
}

}  // namespace htmlconv
