// The XHTML with MathML export: the document as an XHTML page (served as
// application/xhtml+xml, so every formula is inline MathML without scripts).
//
//   <?xml version="1.0" encoding="UTF-8"?> (left out for a page served as HTML: .html, .htm)
//   <!DOCTYPE html>
//   <html xmlns lang xml:lang>  ("ja" when the document holds Japanese text, else "en")
//     <head> meta charset, title (head/title, else the title line, else the first line of
//            text), a small style sheet
//     <body> one block per line:
//       p                     p; h1..h4 for the title and section styles (the highest
//                             rank used is h1); div when it
//                             holds a table (a table cannot stand inside p)
//       i b u s sup sub br    the same elements        span, yomi, layer  their content
//       a                     a with a safe href and a unique, valid id
//       ruby (rb, rt)         ruby with rb and rt; a reading ruby (type yomi) is its base only
//       tex                   code        char  the entity's character
//       box                   span class "box"; eqno/leqno as "(n)"
//       img                   img with alt text      table  table with spans and headers
//       mblock                math (MathmlWriter.h); display="block" for a displayed
//                             formula (numbered, or marked displayed), without its marks
//       page                  hr class "page-break"
// Nothing from the document becomes markup (MarkupOut.h). The page is parsed back
// before it is written, so a page that is not well-formed is never written, and it is
// written whole through a temporary file renamed over the target. The text written is
// the writer's own, not the parsed copy's: an HTML parser reads a self-closed `<p/>` as
// an unclosed `<p>`, so only void elements (br, hr, img, meta) and MathML are ever
// self-closed, and the page reads the same as XHTML and as HTML.
#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "converter/Converter.h"
#include "converter/ExportSource.h"
#include "converter/MarkupOut.h"
#include "converter/MathmlWriter.h"
#include "converter/OutputFile.h"
#include "platform/text/Encoding.h"

namespace {

using converter::MarkupOut;

std::string Utf8(const std::u16string& s) { return text::Utf16ToUtf8(s); }
std::string Attr(const xml::Node& e, std::string_view name) { return Utf8(e.getAttribute(name)); }

// An HTML parser reads a style sheet as raw text, where "&gt;" stays as written: the
// sheet holds no character that the markup must escape.
constexpr std::string_view kStyleSheet =
    "body{font-family:serif;line-height:1.6;max-width:48em;margin:1em auto;padding:0 1em}"
    "math[display=block]{margin:0.5em 0}"
    "code.tex{font-family:monospace}"
    "table{border-collapse:collapse;margin:0.5em 0}td,th{border:1px solid #888;padding:0.2em 0.5em}"
    ".box{border:1px solid;padding:0 0.2em}.center{text-align:center}.right{text-align:right}"
    "hr.page-break{border:none;border-top:1px dashed #999}"
    ".display{display:flex;align-items:center;gap:1em}.display math{flex:1}";

bool IsJapanese(char32_t c) {
  return (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF66 && c <= 0xFF9F) || (c >= 0x20000 && c <= 0x3FFFF);
}

bool HasJapanese(std::u16string_view s) {
  for (std::size_t pos = 0; pos < s.size();) {
    if (IsJapanese(text::NextCodePoint(s, pos))) return true;
  }
  return false;
}

bool IsBlank(char32_t c) { return c == U' ' || c == U'\t' || c == U'\r' || c == U'\n' || c == 0x3000; }

// Blanks collapsed and trimmed, cut after maxChars characters.
std::string Collapsed(std::u16string_view s, std::size_t maxChars) {
  std::string out;
  std::size_t count = 0;
  bool blank = false;
  for (std::size_t pos = 0; pos < s.size() && count < maxChars;) {
    const char32_t c = text::NextCodePoint(s, pos);
    if (IsBlank(c)) {
      blank = !out.empty();
      continue;
    }
    if (blank) out += ' ', ++count;
    blank = false;
    text::AppendCodePoint(out, c);
    ++count;
  }
  return out;
}

bool IsMathBlock(const xml::Node& n) { return n.isElementNamed(u"mblock") || n.isElementNamed(u"MathBlock"); }

bool IsNumberBox(const xml::Node& n) {
  if (!n.isElementNamed(u"box")) return false;
  const std::u16string style = n.getAttribute(std::string_view("style"));
  return style == u"eqno" || style == u"leqno";
}

bool HasDescendant(const xml::Node& node, std::u16string_view name) {
  for (xml::Node child = node.firstChild(); child; child = child.nextSibling()) {
    if (child.nodeType() != xml::NodeType::Element) continue;
    if (child.isElementNamed(name) || HasDescendant(child, name)) return true;
  }
  return false;
}

// The character a `char` element stands for; "" for the marks that are none (Return,
// the highlight marks). NewLine is a line break, which the callers write their way.
std::string CharacterOf(const xml::Node& e) {
  const std::u16string value = e.text();
  if (value == u"Return" || value == u"HighlightSplit" || value == u"HighlightCombine") return {};
  if (e.getAttribute(std::string_view("grapheme_cluster")) == u"1") return Utf8(value);
  const std::string c = converter::EntityCharacter(Utf8(value));
  return c.empty() ? Utf8(value) : c;
}

// An href that cannot run script and that a browser reads as written: script schemes
// refused, blanks and the characters URLs do not allow percent-encoded.
std::string SafeHref(std::string href) {
  std::string scheme;
  for (char c : href) {
    if (c == ':') break;
    if (c == '/' || c == '?' || c == '#') {
      scheme.clear();
      break;
    }
    scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  std::erase_if(scheme, [](char c) { return c <= ' '; });
  if (scheme == "javascript" || scheme == "vbscript" || scheme == "data") return {};
  std::string out;
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char c : href) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u <= ' ' || u == 0x7F || std::string_view("\"<>\\^`{|}").find(c) != std::string_view::npos) {
      out += '%';
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else {
      out += c;
    }
  }
  return out;
}

// A line styled as the document's title.
bool IsTitleLine(const xml::Node& p) {
  const std::u16string style = p.getAttribute(std::string_view("style"));
  return style == u"pagetitle" || style == u"タイトル" || style == u"Title" || style == u"DocTitle";
}

class PageWriter {
 public:
  explicit PageWriter(MarkupOut& out) : out_(out) {}

  void Body(const xml::Node& body) {
    for (xml::Node child = body.firstChild(); child; child = child.nextSibling()) {
      if (child.isElementNamed(u"p")) {
        Line(child);
      } else if (child.isElementNamed(u"page")) {
        out_.Start("hr");
        out_.Attr("class", "page-break");
        out_.Empty();
        out_.Raw("\n");
      } else if (child.isElementNamed(u"section")) {
        Body(child);
      }
    }
  }

 private:
  // The heading rank of a line style (1 for a title, 2..4 for the sections); 0 for
  // other lines.
  static int HeadingRank(const xml::Node& p) {
    if (IsTitleLine(p)) return 1;
    const std::u16string style = p.getAttribute(std::string_view("style"));
    if (style == u"section") return 2;
    if (style == u"subsection") return 3;
    if (style == u"subsubsection") return 4;
    return 0;
  }

 public:
  // The highest rank used becomes h1, so that a page of sections without a title
  // still has its outline start at h1.
  void RankHeadingsOf(const xml::Node& body) { rankShift_ = HighestRank(body) - 1; }

 private:
  static int HighestRank(const xml::Node& body) {
    int highest = 1 + 4;
    for (xml::Node child = body.firstChild(); child; child = child.nextSibling()) {
      const int rank = child.isElementNamed(u"section") ? HighestRank(child)
                       : child.isElementNamed(u"p")     ? HeadingRank(child)
                                                        : 0;
      if (rank > 0) highest = std::min(highest, rank);
    }
    return highest;
  }

 private:
  std::string BlockName(const xml::Node& p) const {
    if (HasDescendant(p, u"table")) return "div";
    const int rank = HeadingRank(p);
    if (rank == 0) return "p";
    return "h" + std::to_string(rank - rankShift_);
  }

  // A displayed formula: a line holding one formula and, beside it, nothing but its
  // number, line breaks and the TeX that marks it displayed (\[ \], $$ $$ or a display
  // environment, as the TeX import keeps them). It is displayed when it is numbered,
  // framed by such marks, or a set of aligned equations; a formula alone on its line
  // with neither stays inline, as written with \( \) or $ $.
  static bool IsDisplayLine(const xml::Node& p) {
    std::vector<xml::Node> parts;
    bool numbered = false;
    for (xml::Node child = p.firstChild(); child; child = child.nextSibling()) {
      switch (child.nodeType()) {
        case xml::NodeType::Text:
          if (!Collapsed(child.nodeValue(), 1).empty()) parts.push_back(child);
          break;
        case xml::NodeType::CData:
        case xml::NodeType::EntityReference: parts.push_back(child); break;
        case xml::NodeType::Element:
          if (IsNumberBox(child)) {
            numbered = true;
          } else if (!child.isElementNamed(u"br")) {
            parts.push_back(child);
          }
          break;
        default: break;
      }
    }
    if (parts.size() == 3 && IsMathBlock(parts[1]) && DisplayMarks(parts.front(), parts.back())) return true;
    if (parts.size() != 1 || !IsMathBlock(parts[0])) return false;
    return numbered || IsEquationArray(parts[0]);
  }

  static bool IsEquationArray(const xml::Node& block) {
    int elements = 0;
    bool array = false;
    for (xml::Node child = block.firstChild(); child; child = child.nextSibling()) {
      if (child.nodeType() != xml::NodeType::Element) continue;
      ++elements;
      const std::u16string type = child.getAttribute(std::string_view("type"));
      array = child.isElementNamed(u"marray") && (type == u"eqnarray" || type == u"eqnarray*");
    }
    return elements == 1 && array;
  }

  static std::string TexMark(const xml::Node& n) {
    if (!n.isElementNamed(u"tex")) return {};
    return Collapsed(n.text(), 200);
  }

  static bool DisplayMarks(const xml::Node& open, const xml::Node& close) {
    const std::string begin = TexMark(open);
    const std::string end = TexMark(close);
    if ((begin == "\\[" && end == "\\]") || (begin == "$$" && end == "$$")) return true;
    static constexpr std::string_view kEnvironments[] = {"equation", "equation*", "eqnarray", "eqnarray*",
                                                         "displaymath", "align", "align*", "gather",
                                                         "gather*", "multline", "multline*"};
    for (std::string_view name : kEnvironments) {
      if (begin == "\\begin{" + std::string(name) + "}" && end == "\\end{" + std::string(name) + "}") return true;
    }
    return false;
  }

  void Line(const xml::Node& p) {
    out_.Start(BlockName(p));
    const std::u16string align = p.getAttribute(std::string_view("align"));
    const bool display = IsDisplayLine(p);
    // A displayed formula keeps its number on its own line (.display lays them out);
    // the marks and breaks around it are not shown.
    if (display) {
      out_.Attr("class", "display");
    } else if (align == u"center" || align == u"right") {
      out_.Attr("class", Utf8(align));
    }
    out_.Open();
    if (display) {
      display_ = true;
      for (xml::Node child = p.firstChild(); child; child = child.nextSibling()) {
        if (IsMathBlock(child) || IsNumberBox(child)) Element(child);
      }
      display_ = false;
    } else {
      Inline(p);
    }
    out_.Close();
    out_.Raw("\n");
  }

  void Inline(const xml::Node& parent) {
    for (xml::Node child = parent.firstChild(); child; child = child.nextSibling()) {
      switch (child.nodeType()) {
        case xml::NodeType::Text:
        case xml::NodeType::CData: out_.Text(Utf8(child.nodeValue())); break;
        case xml::NodeType::EntityReference: {
          // A 2.4 document's named character.
          const std::string name = Utf8(child.nodeName());
          const std::string c = converter::EntityCharacter(name);
          out_.Text(c.empty() ? Utf8(child.text()) : c);
          break;
        }
        case xml::NodeType::Element: Element(child); break;
        default: break;
      }
    }
  }

  void Wrapped(std::string_view name, const xml::Node& content) {
    out_.Start(name);
    out_.Open();
    Inline(content);
    out_.Close();
  }

  void Element(const xml::Node& e) {
    const std::u16string name = e.nodeName();
    if (name == u"i" || name == u"b" || name == u"u" || name == u"s" || name == u"sup" || name == u"sub") {
      return Wrapped(Utf8(name), e);
    }
    if (name == u"br") {
      out_.Start("br");
      return out_.Empty();
    }
    if (name == u"char") return Char(e);
    if (name == u"tex") {
      out_.Start("code");
      out_.Attr("class", "tex");
      out_.Open();
      Inline(e);
      return out_.Close();
    }
    if (name == u"ruby") return Ruby(e);
    if (name == u"a") return Anchor(e);
    if (name == u"box") return Box(e);
    if (name == u"img") return Image(e);
    if (name == u"table") return Table(e);
    if (IsMathBlock(e)) return converter::WriteMathml(e, display_, out_);
    if (name == u"span") return Wrapped("span", e);
    if (name == u"pause" || name == u"blink" || name == u"cursor" || name == u"style") return;
    // yomi, layer and whatever else holds text: its content.
    Inline(e);
  }

  void Char(const xml::Node& e) {
    if (e.text() == u"NewLine") {
      out_.Start("br");
      return out_.Empty();
    }
    const std::string c = CharacterOf(e);
    if (c.empty()) return;
    const bool bold = e.getAttribute(std::string_view("bold")) == u"1";
    const bool italic = e.getAttribute(std::string_view("italic")) == u"1";
    if (bold) out_.Start("b"), out_.Open();
    if (italic) out_.Start("i"), out_.Open();
    out_.Text(c);
    if (italic) out_.Close();
    if (bold) out_.Close();
  }

  void Ruby(const xml::Node& e) {
    const std::u16string type = e.getAttribute(std::string_view("type"));
    xml::Node base, reading;
    for (xml::Node child = e.firstChild(); child; child = child.nextSibling()) {
      if (child.isElementNamed(u"rb")) base = child;
      if (child.isElementNamed(u"rt")) reading = child;
    }
    if (type == u"yomi" || type == u"yomy" || !base) return Inline(base ? base : e);
    out_.Start("ruby");
    out_.Open();
    Wrapped("rb", base);
    if (reading) Wrapped("rt", reading);
    out_.Close();
  }

  void Anchor(const xml::Node& e) {
    out_.Start("a");
    if (e.hasAttribute(std::string_view("href"))) out_.Attr("href", SafeHref(Attr(e, "href")));
    const std::string id = Attr(e, "id");
    if (!id.empty() && id.find_first_of(" \t\r\n\f") == std::string::npos && ids_.insert(id).second) {
      out_.Attr("id", id);
    }
    out_.Open();
    Inline(e);
    out_.Close();
  }

  void Box(const xml::Node& e) {
    out_.Start("span");
    out_.Attr("class", "box");
    out_.Open();
    if (IsNumberBox(e)) {
      out_.Text("(" + Utf8(e.text()) + ")");
    } else {
      // The box's own scripts (blink): left ones before its content, right ones after.
      const auto scripts = [&](bool left) {
        for (xml::Node link = e.firstChild(); link; link = link.nextSibling()) {
          if (!link.isElementNamed(u"blink")) continue;
          const std::u16string type = link.getAttribute(std::string_view("type"));
          if ((!type.empty() && (type[0] == u'l' || type[0] == u'L')) != left) continue;
          Wrapped(type.find(u"sup") != std::u16string::npos || type.find(u"SUP") != std::u16string::npos ? "sup" : "sub",
                  link);
        }
      };
      scripts(true);
      Inline(e);
      scripts(false);
    }
    out_.Close();
  }

  void Image(const xml::Node& e) {
    std::string src = Attr(e, "src");
    const std::string named = src;
    const std::string file = Attr(e, "filename");
    if (src.empty() && !file.empty()) {
      // An embedded picture: its Base64 text as a data URL.
      std::string data;
      for (char c : Utf8(e.text())) {
        if (c > ' ') data += c;
      }
      const std::string ext = file.substr(file.find_last_of('.') + 1);
      const std::string type = ext == "png" || ext == "PNG" ? "image/png"
                               : ext == "gif" || ext == "GIF" ? "image/gif"
                                                              : "image/jpeg";
      if (!data.empty()) src = "data:" + type + ";base64," + data;
    } else {
      src = SafeHref(src);
    }
    // Described by its alternative text, else its title; its file's name only without one.
    std::string alt = converter::PictureDescription(e);
    if (alt.empty()) alt = file.empty() ? named.substr(named.find_last_of('/') + 1) : file;
    if (src.empty()) {
      // A picture that could not be written or read has nothing to show: an img without
      // a source is no valid page. Its name or text stands in its place.
      if (!alt.empty()) {
        out_.Start("span");
        out_.Attr("class", "picture");
        out_.Open();
        out_.Text(alt);
        out_.Close();
      }
      return;
    }
    out_.Start("img");
    out_.Attr("src", src);
    out_.Attr("alt", alt);
    out_.Empty();
  }

  static int IntAttr(const xml::Node& e, std::string_view name, int fallback) {
    const std::string v = Attr(e, name);
    if (v.empty() || v.size() > 6 || v.find_first_not_of("0123456789") != std::string::npos) return fallback;
    return std::stoi(v);
  }

  // Cells placed by their `row` and `col`; spans from `row_num`/`column_num`, kept
  // inside the table; the first header_row_num rows and header_column_num columns are
  // headers. A row without cells of its own is left out, since HTML tables need one.
  void Table(const xml::Node& table) {
    const int rows = IntAttr(table, "row_num", 0);
    const int columns = IntAttr(table, "column_num", 0);
    const int headerRows = IntAttr(table, "header_row_num", 0);
    const int headerColumns = IntAttr(table, "header_column_num", 0);
    std::map<int, std::map<int, xml::Node>> grid;
    for (xml::Node cell = table.firstChild(); cell; cell = cell.nextSibling()) {
      if (!cell.isElementNamed(u"cell")) continue;
      const int r = IntAttr(cell, "row", 0);
      const int c = IntAttr(cell, "col", 0);
      if (r < 1 || c < 1 || (rows > 0 && r > rows) || (columns > 0 && c > columns)) continue;
      grid[r].emplace(c, cell);
    }
    out_.Start("table");
    out_.Open();
    out_.Start("tbody");
    out_.Open();
    const int lastRow = grid.empty() ? 0 : grid.rbegin()->first;
    for (const auto& [r, cells] : grid) {
      out_.Start("tr");
      out_.Open();
      for (const auto& [c, cell] : cells) {
        out_.Start(r <= headerRows || c <= headerColumns ? "th" : "td");
        const int colSpan = std::min(IntAttr(cell, "column_num", 1), (columns > 0 ? columns : c) - c + 1);
        const int rowSpan = std::min(IntAttr(cell, "row_num", 1), lastRow - r + 1);
        if (colSpan > 1) out_.Attr("colspan", std::to_string(colSpan));
        if (rowSpan > 1) out_.Attr("rowspan", std::to_string(rowSpan));
        out_.Open();
        Cell(cell);
        out_.Close();
      }
      out_.Close();
    }
    out_.Close();
    out_.Close();
  }

  void Cell(const xml::Node& cell) {
    std::vector<xml::Node> lines;
    for (xml::Node child = cell.firstChild(); child; child = child.nextSibling()) {
      if (child.isElementNamed(u"p")) lines.push_back(child);
    }
    if (lines.size() == 1) {
      display_ = false;
      return Inline(lines[0]);
    }
    const bool display = display_;
    for (const xml::Node& p : lines) Line(p);
    display_ = display;
  }

  MarkupOut& out_;
  int rankShift_ = 0;
  bool display_ = false;
  std::unordered_set<std::string> ids_;
};

xml::Node ChildNamed(const xml::Node& parent, std::u16string_view name) {
  if (!parent) return {};
  for (xml::Node child = parent.firstChild(); child; child = child.nextSibling()) {
    if (child.isElementNamed(name)) return child;
  }
  return {};
}

// The running text of a line as a reader sees it: characters for the named characters,
// a ruby's base without its reading; no formulas, TeX source (a command such as
// \maketitle, a comment), equation numbers, pictures or tables.
void AppendLineText(const xml::Node& parent, std::string& out) {
  for (xml::Node child = parent.firstChild(); child; child = child.nextSibling()) {
    switch (child.nodeType()) {
      case xml::NodeType::Text:
      case xml::NodeType::CData: out += Utf8(child.nodeValue()); break;
      case xml::NodeType::EntityReference: {
        const std::string c = converter::EntityCharacter(Utf8(child.nodeName()));
        out += c.empty() ? Utf8(child.text()) : c;
        break;
      }
      case xml::NodeType::Element: {
        const std::u16string name = child.nodeName();
        if (name == u"char") {
          out += child.text() == u"NewLine" ? " " : CharacterOf(child);
        } else if (name == u"br") {
          out += ' ';
        } else if (!(name == u"tex" || IsMathBlock(child) || IsNumberBox(child) || name == u"img" ||
                     name == u"table" || name == u"rt" || name == u"pause" || name == u"blink" ||
                     name == u"cursor" || name == u"style")) {
          AppendLineText(child, out);
        }
        break;
      }
      default: break;
    }
  }
}

// The text of the first line that `wanted` accepts and that holds text.
std::string FirstLineText(const xml::Node& body, bool (*wanted)(const xml::Node&)) {
  for (xml::Node child = body ? body.firstChild() : xml::Node(); child; child = child.nextSibling()) {
    if (child.isElementNamed(u"section")) {
      std::string t = FirstLineText(child, wanted);
      if (!t.empty()) return t;
    }
    if (!child.isElementNamed(u"p") || !wanted(child)) continue;
    std::string t;
    AppendLineText(child, t);
    t = Collapsed(text::Utf8ToUtf16(t), 80);
    if (!t.empty()) return t;
  }
  return {};
}

// The page title: the document's title (its head, else its title line), else its first
// line of text.
std::string PageTitle(const xml::Node& head, const xml::Node& body) {
  std::string title = Collapsed(ChildNamed(head, u"title").text(), 200);
  if (title.empty()) title = FirstLineText(body, IsTitleLine);
  if (title.empty()) title = FirstLineText(body, [](const xml::Node&) { return true; });
  return title;
}

// A target the browser serves as text/html, where an XML declaration is an error.
bool ServedAsHtml(std::string_view path) {
  const std::size_t dot = path.find_last_of("./");
  if (dot == std::string_view::npos || path[dot] != '.') return false;
  std::string ext(path.substr(dot + 1));
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == "html" || ext == "htm";
}

std::string Page(const xml::Document& document, bool servedAsHtml) {
  const xml::Node root = document.documentElement();
  const xml::Node head = ChildNamed(root, u"head");
  const xml::Node body = ChildNamed(root, u"body");
  const std::u16string titleText = ChildNamed(head, u"title").text();
  std::string title = PageTitle(head, body);
  const bool japanese = HasJapanese(titleText) || (body && HasJapanese(body.text()));
  if (title.empty()) title = japanese ? "無題" : "Untitled";
  const std::string lang = japanese ? "ja" : "en";

  MarkupOut out;
  if (!servedAsHtml) out.Raw("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
  out.Raw("<!DOCTYPE html>\n");
  out.Start("html");
  out.Attr("xmlns", "http://www.w3.org/1999/xhtml");
  out.Attr("lang", lang);
  out.Attr("xml:lang", lang);
  out.Open();
  out.Raw("\n<head>\n<meta charset=\"UTF-8\"/>\n");
  out.Element("title", title);
  out.Raw("\n");
  out.Element("style", kStyleSheet);
  out.Raw("\n</head>\n<body>\n");
  if (body) {
    PageWriter writer(out);
    writer.RankHeadingsOf(body);
    writer.Body(body);
  }
  out.Raw("</body>\n");
  out.Close();
  out.Raw("\n");
  return std::move(out.str());
}

}  // namespace

int ConvertXMLtoHTML(const xml::Document& document, const char* path) {
  if (document.isNull() || path == nullptr || *path == '\0') return 0;
  try {
    if (!document.documentElement()) return 0;
    const std::string page = Page(document, ServedAsHtml(path));
    xml::Document written;
    written.setPreserveWhiteSpace(true);
    if (!written.loadXML(std::string_view(page))) return 0;
    return converter::WriteWholeFile(path, page) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}
