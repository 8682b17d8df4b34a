// The export: the page built from the working document, step by step, and written.
#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "htmlconv/Conversion.h"
#include "htmlconv/HtmlSafety.h"
#include "htmlconv/Oml2Html.h"
#include "platform/text/Encoding.h"
#include "platform/win/ThreadLocale.h"

namespace fs = std::filesystem;
using htmlconv::HtmlNode;

namespace {

struct LastProblems {
  int missingFormulas = 0;
  int failedPictures = 0;
  int damagedParts = 0;
};
LastProblems g_lastProblems;

constexpr char kGenerator[] = "Orvane Editor Html Converter";
// The comment that opens the head of a page made on a Japanese interface: "output file
// of the Orvane Editor HTML converter".
constexpr char kJapaneseHeadComment[] =
    " Orvane \xE3\x82\xA8\xE3\x83\x87\xE3\x82\xA3\xE3\x82\xBF HTML "
    "\xE3\x82\xB3\xE3\x83\xB3\xE3\x83\x90\xE3\x83\xBC\xE3\x82\xBF\xE3\x81\xAE"
    "\xE5\x87\xBA\xE5\x8A\x9B\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB ";
// Picture sizes in millimetres of documents before this version were stored at 4/3 of
// their size.
constexpr double kOldSizeScale = 0.75;
// The HTML font sizes 1 to 7 (3 is the normal size) a paragraph's size step selects.
constexpr const char* kFontSizes[] = {"x-small", "small", "medium", "large", "x-large", "xx-large", "3rem"};

xml::Node RequiredNode(const xml::Node& from, std::string_view path) {
  xml::Node node = from.isNull() ? xml::Node() : from.selectSingleNode(path);
  if (node.isNull()) throw xml::DomError(xml::DomErrorCode::NotFound, "the document has no " + std::string(path));
  return node;
}

// Versions 2.6 and 3.3 and later store picture sizes at their size; earlier ones, and
// documents that do not say, at 4/3 of it.
bool StoresOldPictureSizes(const xml::Node& root) {
  const std::string text = htmlconv::AttributeText(root, "version");
  double version = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), version);
  if (text.empty() || error != std::errc()) return true;
  return version < 2.6 || (version >= 3.0 && version < 3.3);
}

void CollectImages(const xml::Node& node, std::vector<xml::Node>& out) {
  for (xml::Node child = node.firstChild(); child; child = child.nextSibling()) {
    if (child.nodeType() != xml::NodeType::Element) continue;
    if (child.isElementNamed(u"img")) out.push_back(child);
    CollectImages(child, out);
  }
}

void UpgradePictureSizes(const xml::Document& working) {
  std::vector<xml::Node> images;
  CollectImages(RequiredNode(working.asNode(), "/OrvaneDocument/body"), images);
  for (xml::Node img : images) {
    if (!img.hasAttribute(std::string_view("width")) || !img.hasAttribute(std::string_view("height"))) continue;
    for (const char* side : {"width", "height"}) {
      const std::string text = htmlconv::AttributeText(img, side);
      double value = 0;
      const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
      if (error != std::errc() || std::string_view(end, text.data() + text.size() - end) != "mm") continue;
      img.setAttribute(std::string_view(side), std::string_view(htmlconv::FormatMeasure(value * kOldSizeScale, "mm")));
    }
  }
}

// The background colour a document's style sheet names: the hexadecimal number after the
// first "#" that follows "background-color"; white when there is none.
htmlconv::Rgb BackgroundOf(std::string_view css) {
  htmlconv::Rgb colour;
  const std::size_t property = css.find("background-color");
  if (property == std::string_view::npos) return colour;
  const std::size_t hash = css.find('#', property);
  if (hash == std::string_view::npos) return colour;
  unsigned long value = 0;
  const auto [end, error] = std::from_chars(css.data() + hash + 1, css.data() + css.size(), value, 16);
  if (error != std::errc()) return colour;
  colour.red = static_cast<std::uint8_t>(value >> 16);
  colour.green = static_cast<std::uint8_t>(value >> 8);
  colour.blue = static_cast<std::uint8_t>(value);
  return colour;
}

void ConvertParagraph(const xml::Node& source, HtmlNode& body, htmlconv::ConversionContext& context) {
  // A paragraph that holds a table is a block of its own: a `p` cannot hold one.
  const bool block = htmlconv::HoldsTable(source);
  HtmlNode* paragraph = body.appendElement(block ? "div" : "p");
  if (block) paragraph->setAttribute("class", "p");
  std::string style;
  // A damaged size is left out and counted; the paragraph itself is written.
  int step = 0;
  try {
    step = htmlconv::AttributeInt(source, "fontsize", 0);
  } catch (const xml::DomError&) {
    ++context.damagedParts;
  }
  if (step < -32768 || step > 32767) {
    ++context.damagedParts;
    step = 0;
  }
  if (step != 0) style += std::string("font-size:") + kFontSizes[std::clamp(3 + step, 1, 7) - 1] + ";";
  const std::string align = htmlconv::AttributeText(source, "align");
  if (align == "center" || align == "right" || align == "justify") style += "text-align:" + align + ";";
  if (!style.empty()) paragraph->setAttribute("style", style);
  htmlconv::ConvertOmlElement(source, *paragraph, context);
  paragraph->appendElement("br");
  body.appendText("\r\n", false);
}

// The paragraphs of the body in document order, those of its sections included.
void ConvertParagraphs(const xml::Node& container, HtmlNode& body, htmlconv::ConversionContext& context) {
  for (xml::Node child = container.firstChild(); child; child = child.nextSibling()) {
    if (child.isElementNamed(u"p")) {
      ConvertParagraph(child, body, context);
    } else if (child.isElementNamed(u"section")) {
      ConvertParagraphs(child, body, context);
    }
  }
}

bool WriteFile(const fs::path& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  out.close();
  return !out.fail();
}

int Export(const xml::Document& document, const fs::path& path) {
  // Nothing is written beside a page that cannot be written.
  std::error_code error;
  const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  if (!fs::is_directory(folder, error) || fs::is_directory(path, error)) return kOml2HtmlFailed;
  const xml::Node root = document.documentElement();
  xml::Document working = document;
  if (root && StoresOldPictureSizes(root)) {
    // The caller's document stays as it is: the sizes change in a copy.
    working = xml::Document::fromNode(document.asNode().cloneNode(true));
    UpgradePictureSizes(working);
  }
  const xml::Node oml = RequiredNode(working.asNode(), "/OrvaneDocument");
  const xml::Node head = RequiredNode(oml, "head");
  const xml::Node body = RequiredNode(oml, "body");
  xml::Node styleComment;
  if (const xml::Node style = oml.selectSingleNode(std::string_view("style"))) {
    for (xml::Node child = style.firstChild(); child; child = child.nextSibling()) {
      if (child.nodeType() == xml::NodeType::Comment) {
        styleComment = child;
        break;
      }
    }
  }

  htmlconv::ConversionContext context(path);
  context.japanese = IsJapaneseLocale(GetThreadLocale());
  context.images.ClearOwnFiles();
  htmlconv::RenderMathBlocks(working, context);

  auto html = HtmlNode::Element("html");
  html->setAttribute("lang", context.japanese ? "ja" : "en");
  html->appendText("\r\n", false);
  HtmlNode* pageHead = html->appendElement("head");
  pageHead->appendText("\r\n", false);
  if (context.japanese) {
    pageHead->append(HtmlNode::Comment(kJapaneseHeadComment));
    pageHead->appendText("\r\n", false);
  }
  HtmlNode* contentType = pageHead->appendElement("meta");
  contentType->setAttribute("http-equiv", "content-type");
  contentType->setAttribute("content", "text/html; charset=UTF-8");
  pageHead->appendText("\r\n", false);
  HtmlNode* generator = pageHead->appendElement("meta");
  generator->setAttribute("name", "generator");
  generator->setAttribute("content", kGenerator);
  pageHead->appendText("\r\n", false);
  // A page needs a title: the document's, else the file's name.
  std::string title;
  if (const xml::Node source = head.selectSingleNode(std::string_view("title"))) {
    title = text::Utf16ToUtf8(source.text());
  }
  if (title.find_first_not_of(" \t\r\n") == std::string::npos) title = path.stem().string();
  pageHead->appendElement("title")->appendText(title, false);
  pageHead->appendText("\r\n", false);
  HtmlNode* style = pageHead->appendElement("style");
  style->append(HtmlNode::Comment("\r\nbody\r\n{\r\n    background-color:white;\r\n}\r\n"));
  if (styleComment) {
    const std::string css = text::Utf16ToUtf8(styleComment.nodeValue());
    context.background = BackgroundOf(css);
    // A style sheet that could end its element or comment does not go in at all.
    if (htmlconv::SafeDocumentCss(css)) {
      style->appendText("\r\n", false);
      style->append(HtmlNode::Comment(css));
    }
  }
  htmlconv::WriteHtmlStyle(body, *style);
  pageHead->appendText("\r\n", false);
  html->appendText("\r\n", false);

  HtmlNode* pageBody = html->appendElement("body");
  pageBody->appendText("\r\n", false);
  ConvertParagraphs(body, *pageBody, context);
  html->appendText("\r\n", false);
  // Emphasis with nothing inside says nothing.
  html->removeEmpty({"i", "b"});

  const bool written = WriteFile(path, htmlconv::SerializeHtmlDocument(*html));
  context.images.WriteManifest();
  g_lastProblems.missingFormulas = context.missingFormulas;
  g_lastProblems.failedPictures = context.failedPictures;
  g_lastProblems.damagedParts = context.damagedParts;
  if (!written) return kOml2HtmlFailed;
  return context.missingFormulas + context.failedPictures + context.damagedParts > 0 ? kOml2HtmlWrittenIncomplete
                                                                                       : kOml2HtmlWritten;
}

}  // namespace

int OML2HTML(const xml::Document& document, const char* path, int /*unused1*/, int /*unused2*/) {
  g_lastProblems = {};
  if (document.isNull() || path == nullptr || *path == '\0') return kOml2HtmlFailed;
  try {
    return Export(document, fs::path(path));
  } catch (const std::filesystem::filesystem_error&) {
    return kOml2HtmlFailed;
  } catch (const std::bad_alloc&) {
    return kOml2HtmlFailed;
  }
}

void OML2HTML_LastProblems(int* missingFormulas, int* failedPictures, int* damagedParts) {
  if (missingFormulas != nullptr) *missingFormulas = g_lastProblems.missingFormulas;
  if (failedPictures != nullptr) *failedPictures = g_lastProblems.failedPictures;
  if (damagedParts != nullptr) *damagedParts = g_lastProblems.damagedParts;
}
