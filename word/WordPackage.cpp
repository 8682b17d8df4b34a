/*
 * Turns a parsed document into the bytes of a Word package. BuildWordPackage checks the root
 * element, then DocumentWriter walks the body once and writes paragraphs, runs, tables, pictures
 * and formulas into one MarkupOut. During that walk it collects picture bytes and link targets in
 * two lists, whose positions give the relationship ids used in the markup. The relationships part
 * and the media parts are made from the same lists, so the walk has to be finished before either
 * is written. The fixed parts (styles, content types, package relationships) must agree with the
 * style names, file extensions and part names used elsewhere here.
 */
#include "word/WordPackage.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "converter/MarkupOut.h"
#include "converter/MathmlWriter.h"
#include "platform/text/Encoding.h"
#include "word/OmmlWriter.h"
#include "word/ZipWriter.h"

namespace word {
namespace {

using converter::MarkupOut;

constexpr std::string_view kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
// Declared once on the root element, so the raw fragments written below, and the m: elements of
// WriteOmml, can use their prefixes without declaring them. A fragment with a further prefix needs
// its namespace added here.
constexpr std::string_view kWordNamespaces =
    " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
    " xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
    " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"";
// An inch is 914400 EMU, and 914400 / 96 = 9525.
constexpr long long kEmuPerPixel = 9525;           // at 96 dpi
constexpr long long kMaxPictureWidth = 5486400;    // 6 inches: the text width of A4 and Letter
// 11906 - 2880 = 9026 twips. It must follow the page size and margins in the section properties
// that BuildWordPackage writes, or tables no longer fill the text width.
constexpr int kTextWidthTwips = 11906 - 2 * 1440;  // A4 less the margins (sectPr below)
constexpr qint64 kMaxPictureBytes = 64LL << 20;    // a larger file is no picture of a document

std::string Utf8(const std::u16string& s) { return text::Utf16ToUtf8(s); }
std::string Attr(const xml::Node& e, std::string_view name) { return Utf8(e.getAttribute(name)); }

bool IsMathBlock(const xml::Node& n) { return n.isElementNamed(u"mblock") || n.isElementNamed(u"MathBlock"); }

bool IsNumberBox(const xml::Node& n) {
  if (!n.isElementNamed(u"box")) return false;
  const std::u16string style = n.getAttribute(std::string_view("style"));
  return style == u"eqno" || style == u"leqno";
}

// Kana, half-width katakana and CJK ideographs, including the supplementary planes. Ideographs are
// shared between languages, so Chinese text counts as well; ideographic punctuation such as U+3001
// lies outside the ranges and does not count by itself.
bool IsJapanese(char32_t c) {
  return (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF66 && c <= 0xFF9F) || (c >= 0x20000 && c <= 0x3FFFF);
}

bool HasJapanese(std::u16string_view s) {
  // The loop has no step of its own: NextCodePoint moves pos past the character it returns, which
  // may take two UTF-16 units.
  for (std::size_t pos = 0; pos < s.size();) {
    if (IsJapanese(text::NextCodePoint(s, pos))) return true;
  }
  return false;
}

// Looks at direct children only and returns the first match. An empty parent gives an empty node,
// so a lookup below an element that may be absent needs no test first.
xml::Node ChildNamed(const xml::Node& parent, std::u16string_view name) {
  if (!parent) return {};
  for (xml::Node child = parent.firstChild(); child; child = child.nextSibling()) {
    if (child.isElementNamed(name)) return child;
  }
  return {};
}

// The character a `char` element stands for; "" for the marks that are none.
std::string CharacterOf(const xml::Node& e) {
  const std::u16string value = e.text();
  // These marks are tested before the entity lookup, because the fallback at the end would
  // otherwise write their names into the text.
  if (value == u"Return" || value == u"HighlightSplit" || value == u"HighlightCombine") return {};
  // A grapheme cluster holds the characters themselves, so it is not looked up as an entity name.
  if (e.getAttribute(std::string_view("grapheme_cluster")) == u"1") return Utf8(value);
  const std::string c = converter::EntityCharacter(Utf8(value));
  return c.empty() ? Utf8(value) : c;
}

bool IsTitleLine(const xml::Node& p) {
  const std::u16string style = p.getAttribute(std::string_view("style"));
  return style == u"pagetitle" || style == u"タイトル" || style == u"Title" || style == u"DocTitle";
}

// The result must be a w:styleId defined in Styles(); nullptr means the paragraph gets no style
// element and falls to the default one.
const char* ParagraphStyle(const xml::Node& p) {
  if (IsTitleLine(p)) return "Title";
  const std::u16string style = p.getAttribute(std::string_view("style"));
  if (style == u"section") return "Heading1";
  if (style == u"subsection") return "Heading2";
  if (style == u"subsubsection") return "Heading3";
  return nullptr;
}

std::string TexMark(const xml::Node& n) {
  if (!n.isElementNamed(u"tex")) return {};
  std::string t = Utf8(n.text());
  // Blanks go from the inside as well as the ends, so "\begin {align} " compares equal to
  // "\begin{align}". A node that is not tex gives "", which matches none of the display marks.
  std::erase_if(t, [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
  return t;
}

bool DisplayMarks(const xml::Node& open, const xml::Node& close) {
  const std::string begin = TexMark(open);
  const std::string end = TexMark(close);
  if ((begin == "\\[" && end == "\\]") || (begin == "$$" && end == "$$")) return true;
  static constexpr std::string_view kEnvironments[] = {"equation",    "equation*", "eqnarray", "eqnarray*",
                                                       "displaymath", "align",     "align*",   "gather",
                                                       "gather*",     "multline",  "multline*"};
  for (std::string_view name : kEnvironments) {
    // Both ends must name the same environment: "\begin{align}" with "\end{align}" matches, with
    // "\end{gather}" it does not.
    if (begin == "\\begin{" + std::string(name) + "}" && end == "\\end{" + std::string(name) + "}") return true;
  }
  return false;
}

// True for an empty string too. Only the four XML white space characters count, so an ideographic
// space is content.
bool Blank(const std::u16string& s) {
  return std::all_of(s.begin(), s.end(),
                     [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; });
}

// A line that holds one formula and, beside it, nothing but its number, line breaks and
// the TeX marks that display it: the formula is displayed when it is numbered or framed
// by such marks.
bool IsDisplayLine(const std::vector<xml::Node>& nodes) {
  // What is left of the line once blank text, line breaks and number boxes are set aside. Its size
  // and order alone decide the result, so any other content keeps the formula inline.
  std::vector<xml::Node> parts;
  bool numbered = false;
  for (const xml::Node& child : nodes) {
    switch (child.nodeType()) {
      case xml::NodeType::Text:
        if (!Blank(child.nodeValue())) parts.push_back(child);
        break;
      case xml::NodeType::CData:
      // Counted as content without a look at the value: even a blank CDATA section keeps the line
      // from being a display line.
      case xml::NodeType::EntityReference:
        parts.push_back(child);
        break;
      case xml::NodeType::Element:
        if (IsNumberBox(child)) {
          numbered = true;
        } else if (!child.isElementNamed(u"br")) {
          parts.push_back(child);
        }
        break;
      default:
        break;
    }
  }
  // Opening mark, formula, closing mark, in that order; a number is allowed here but not needed.
  if (parts.size() == 3 && IsMathBlock(parts[1]) && DisplayMarks(parts.front(), parts.back())) return true;
  // A formula alone on its line but without a number stays an inline formula.
  return parts.size() == 1 && IsMathBlock(parts[0]) && numbered;
}

int IntAttr(const xml::Node& e, std::string_view name, int fallback) {
  const std::string v = Attr(e, name);
  // Digits only, so a sign or a blank gives the fallback. The limit of six digits keeps the value
  // at 999999 or less, which std::stoi can always hold.
  if (v.empty() || v.size() > 6 || v.find_first_not_of("0123456789") != std::string::npos) return fallback;
  return std::stoi(v);
}

// The formatting in force at one point of the walk. Each nested element changes a copy, so the
// settings end with the element and nothing has to be restored. Flags add up, while vertical holds
// one value: in a sub inside a sup the inner one wins.
struct RunFormat {
  bool bold = false, italic = false, underline = false, strike = false;
  const char* vertical = nullptr;  // "superscript" or "subscript"
  bool code = false;
  bool link = false;  // inside a hyperlink, which holds no other
};

// One media file of the package. The part name is relative to the word/ folder: the relationship
// uses it as it stands, and BuildWordPackage puts "word/" before it for the zip entry.
struct Picture {
  std::string part;  // "media/image1.png"
  std::string bytes;
};

class DocumentWriter {
 public:
  // folder: where the document's file lies, against which relative picture sources are
  // read; empty when the document has no file (such sources are then not read at all).
  DocumentWriter(MarkupOut& out, std::filesystem::path folder) : out_(out), folder_(std::move(folder)) {}

  // Sections are flattened by recursion, so their lines follow in document order. A page element
  // becomes a paragraph holding only a page break, and children of other kinds are left out.
  void Body(const xml::Node& body) {
    for (xml::Node child = body.firstChild(); child; child = child.nextSibling()) {
      if (child.isElementNamed(u"p")) {
        Line(child);
      } else if (child.isElementNamed(u"page")) {
        out_.Raw("<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>");
      } else if (child.isElementNamed(u"section")) {
        Body(child);
      }
    }
  }

  const std::vector<Picture>& Pictures() const { return pictures_; }
  // The web and mail addresses the document's links lead to, in the order of their
  // relationships ("rIdLink1" ...).
  const std::vector<std::string>& Links() const { return links_; }

 private:
  // A line; a table in it stands between the paragraphs of what comes before and after.
  void Line(const xml::Node& p) {
    // Siblings gathered since the last table. A line of text, table, text gives a paragraph, a
    // table and a paragraph, and both paragraphs take their style and alignment from p.
    std::vector<xml::Node> run;
    bool wrote = false;
    const auto flush = [&](bool always) {
      if (run.empty() && !always) return;
      Paragraph(p, run);
      run.clear();
      wrote = true;
    };
    for (xml::Node child = p.firstChild(); child; child = child.nextSibling()) {
      if (child.isElementNamed(u"table")) {
        flush(false);
        Table(child);
        wrote = true;
        continue;
      }
      run.push_back(child);
    }
    // An empty line has written nothing so far, so it is forced out as one empty paragraph and
    // keeps its height on the page. After a table with nothing behind it no further paragraph is
    // added.
    flush(!wrote);
  }

  void Paragraph(const xml::Node& p, const std::vector<xml::Node>& nodes) {
    out_.Start("w:p");
    out_.Open();
    const char* style = ParagraphStyle(p);
    const std::u16string align = p.getAttribute(std::string_view("align"));
    // The properties element is written only when it has content. Inside it the schema wants
    // w:pStyle first and w:jc after it, so the two blocks below must keep their order.
    if (style != nullptr || align == u"center" || align == u"right") {
      out_.Start("w:pPr");
      out_.Open();
      if (style != nullptr) {
        out_.Start("w:pStyle");
        out_.Attr("w:val", style);
        out_.Empty();
      }
      if (align == u"center" || align == u"right") {
        out_.Start("w:jc");
        out_.Attr("w:val", align == u"center" ? "center" : "right");
        out_.Empty();
      }
      out_.Close();
    }
    if (IsDisplayLine(nodes)) {
      out_.Raw("<m:oMathPara>");
      // IsDisplayLine has made sure that there is exactly one formula among the nodes. The TeX
      // marks and line breaks around it are dropped, since the display element takes their place.
      for (const xml::Node& child : nodes) {
        if (IsMathBlock(child)) WriteOmml(child, out_);
      }
      out_.Raw("</m:oMathPara>");
      // The number follows the formula as a plain run in parentheses, whichever side of it the box
      // stood on in the source.
      for (const xml::Node& child : nodes) {
        if (IsNumberBox(child)) Text("(" + Utf8(child.text()) + ")", {});
      }
    } else {
      for (const xml::Node& child : nodes) Node(child, {});
    }
    out_.Close();
  }

  void Inline(const xml::Node& parent, const RunFormat& format) {
    for (xml::Node child = parent.firstChild(); child; child = child.nextSibling()) Node(child, format);
  }

  // The dispatcher of the walk: character data becomes runs and elements go to Element, which
  // comes back here through Inline for their children. Comments and other node types write
  // nothing.
  void Node(const xml::Node& child, const RunFormat& format) {
    switch (child.nodeType()) {
      case xml::NodeType::Text:
      case xml::NodeType::CData:
        Text(Utf8(child.nodeValue()), format);
        break;
      case xml::NodeType::EntityReference: {
        // The entity's name is looked up first; a name that is not known falls back to the text of
        // the reference.
        const std::string c = converter::EntityCharacter(Utf8(child.nodeName()));
        Text(c.empty() ? Utf8(child.text()) : c, format);
        break;
      }
      case xml::NodeType::Element:
        Element(child, format);
        break;
      default:
        break;
    }
  }

  void RunProperties(const RunFormat& f) {
    // Plain text gets no properties element at all.
    if (!f.bold && !f.italic && !f.underline && !f.strike && f.vertical == nullptr && !f.code) return;
    out_.Raw("<w:rPr>");
    // The order of these children is fixed by the schema: fonts, bold, italic, strike, underline,
    // vertical alignment. A new property has to go in at its schema place, not simply at the end.
    if (f.code) out_.Raw("<w:rFonts w:ascii=\"Courier New\" w:hAnsi=\"Courier New\"/>");
    if (f.bold) out_.Raw("<w:b/>");
    if (f.italic) out_.Raw("<w:i/>");
    if (f.strike) out_.Raw("<w:strike/>");
    if (f.underline) out_.Raw("<w:u w:val=\"single\"/>");
    if (f.vertical != nullptr) {
      out_.Start("w:vertAlign");
      out_.Attr("w:val", f.vertical);
      out_.Empty();
    }
    out_.Raw("</w:rPr>");
  }

  // A run of text; line ends in the text (the markup's own layout) are blanks.
  void Text(std::string text, const RunFormat& format) {
    // Works on bytes, which is fine in UTF-8, since CR and LF never occur inside a longer
    // sequence. A CR LF pair becomes two blanks.
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    // CharacterOf returns an empty string for its marks, and they end here without leaving an
    // empty run.
    if (text.empty()) return;
    out_.Raw("<w:r>");
    RunProperties(format);
    out_.Start("w:t");
    // Without this attribute Word drops blanks at either end of the run, and words split over
    // differently formatted runs would stick together.
    out_.Attr("xml:space", "preserve");
    out_.Open();
    out_.Text(text);
    out_.Close();
    out_.Raw("</w:r>");
  }

  void Break() { out_.Raw("<w:r><w:br/></w:r>"); }

  void Element(const xml::Node& e, const RunFormat& format) {
    const std::u16string name = e.nodeName();
    // Changed for the content of this element only; format itself stays as the caller gave it.
    RunFormat inner = format;
    if (name == u"b")
      inner.bold = true;
    else if (name == u"i")
      inner.italic = true;
    else if (name == u"u")
      inner.underline = true;
    else if (name == u"s")
      inner.strike = true;
    else if (name == u"sup")
      inner.vertical = "superscript";
    else if (name == u"sub")
      inner.vertical = "subscript";
    if (name == u"b" || name == u"i" || name == u"u" || name == u"s" || name == u"sup" || name == u"sub") {
      return Inline(e, inner);
    }
    if (name == u"br") return Break();
    if (name == u"char") {
      // Has to come before CharacterOf, which knows nothing of this name as a break.
      if (e.text() == u"NewLine") return Break();
      if (e.getAttribute(std::string_view("bold")) == u"1") inner.bold = true;
      if (e.getAttribute(std::string_view("italic")) == u"1") inner.italic = true;
      return Text(CharacterOf(e), inner);
    }
    // TeX source is kept as text in a fixed-width font; it is not converted to a formula.
    if (name == u"tex") {
      inner.code = true;
      return Inline(e, inner);
    }
    if (name == u"ruby") return Ruby(e, format);
    if (name == u"box") return Box(e, format);
    if (name == u"img") return Image(e);
    if (name == u"a") return Link(e, format);
    if (name == u"table") return;  // tables stand between paragraphs (Line)
    if (IsMathBlock(e)) return WriteOmml(e, out_);
    // Two of these are written elsewhere: Box writes its blink children itself, before and after
    // its content, and Ruby writes rt as the reading. Skipping them here keeps Box from writing
    // its scripts twice, and keeps the reading out of the line when a ruby without a base is
    // written as plain content.
    if (name == u"pause" || name == u"blink" || name == u"cursor" || name == u"style" || name == u"rt") return;
    // span, yomi, layer and whatever else holds text: its content.
    Inline(e, format);
  }

  void Ruby(const xml::Node& e, const RunFormat& format) {
    const std::u16string type = e.getAttribute(std::string_view("type"));
    xml::Node base, reading;
    for (xml::Node child = e.firstChild(); child; child = child.nextSibling()) {
      if (child.isElementNamed(u"rb")) base = child;
      if (child.isElementNamed(u"rt")) reading = child;
    }
    // For the yomi types, or when one half is missing, only the base is written. Without a base
    // the whole element goes through Inline, where rt is skipped.
    if (type == u"yomi" || type == u"yomy" || !base || !reading) return Inline(base ? base : e, format);
    // The sizes are in half-points: the reading is 5 pt, raised by 10 pt over a base of 10.5 pt.
    // The raw text opens w:rt, and the runs of the reading and the base are then written inside
    // the two holders.
    out_.Raw(
        "<w:r><w:ruby><w:rubyPr><w:rubyAlign w:val=\"distributeSpace\"/><w:hps w:val=\"10\"/>"
        "<w:hpsRaise w:val=\"20\"/><w:hpsBaseText w:val=\"21\"/><w:lid w:val=\"ja-JP\"/></w:rubyPr><w:rt>");
    Inline(reading, format);
    out_.Raw("</w:rt><w:rubyBase>");
    Inline(base, format);
    out_.Raw("</w:rubyBase></w:ruby></w:r>");
  }

  void Box(const xml::Node& e, const RunFormat& format) {
    // Reached for a number box outside a display line; it looks the same as there but takes the
    // formatting around it.
    if (IsNumberBox(e)) return Text("(" + Utf8(e.text()) + ")", format);
    // The box's own scripts (blink): left ones before its content, right ones after.
    const auto scripts = [&](bool left) {
      for (xml::Node link = e.firstChild(); link; link = link.nextSibling()) {
        if (!link.isElementNamed(u"blink")) continue;
        const std::u16string type = link.getAttribute(std::string_view("type"));
        // The first letter of type gives the side, and "sup" anywhere in it the height: "lsup" is
        // a superscript on the left, "rsub" a subscript on the right. An empty type counts as a
        // right subscript.
        if ((!type.empty() && (type[0] == u'l' || type[0] == u'L')) != left) continue;
        RunFormat script = format;
        script.vertical = type.find(u"sup") != std::u16string::npos || type.find(u"SUP") != std::u16string::npos
                              ? "superscript"
                              : "subscript";
        Inline(link, script);
      }
    };
    scripts(true);
    // Writes the content without the blink children, since Element skips them.
    Inline(e, format);
    scripts(false);
  }

  // ---- pictures

  // The picture's bytes and its file extension; nothing when it cannot be read.
  std::optional<std::pair<QByteArray, QString>> PictureData(const xml::Node& e) const {
    QByteArray data;
    const std::string src = Attr(e, "src");
    if (!src.empty()) {
      std::filesystem::path named(src);
      // An absolute source is used as it is; a relative one needs the document's folder.
      if (named.is_relative()) {
        if (folder_.empty()) return std::nullopt;
        named = folder_ / named;
      }
      const QFileInfo info(QString::fromStdString(named.string()));
      // Type and size are tested before the file is opened, so that an oversized file is not read
      // into memory. A file of exactly 64 MiB still passes.
      if (!info.isFile() || info.size() > kMaxPictureBytes) return std::nullopt;
      QFile file(info.filePath());
      if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
      data = file.readAll();
    } else {
      // An embedded picture: its Base64 text.
      data = QByteArray::fromBase64(QByteArray::fromStdString(Utf8(e.text())));
    }
    // Covers both ways in: an empty file, and an element with neither a source nor embedded text.
    if (data.isEmpty()) return std::nullopt;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    // The format is read from the bytes, not from the file name, so a JPEG named .png still gets
    // the right extension in the package.
    const QByteArray format = QImageReader::imageFormat(&buffer).toLower();
    // PNG, GIF and JPEG go into the package byte for byte. The extension returned must be one that
    // ContentTypes() declares, which is why "jpg" is turned into "jpeg" below.
    if (format == "png" || format == "gif") return std::make_pair(data, QString::fromLatin1(format));
    if (format == "jpeg" || format == "jpg") return std::make_pair(data, QStringLiteral("jpeg"));
    // Any other format Word may not show: as PNG.
    const QImage image = QImage::fromData(data);
    if (image.isNull()) return std::nullopt;
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    if (!image.save(&out, "PNG")) return std::nullopt;
    return std::make_pair(png, QStringLiteral("png"));
  }

  void Image(const xml::Node& e) {
    std::string alt = Attr(e, "alt");
    if (alt.empty()) {
      const std::string file = Attr(e, "filename");
      const std::string src = Attr(e, "src");
      // The last segment of the path: "img/a.png" gives "a.png". Without a slash find_last_of
      // returns npos, npos + 1 wraps to 0, and the whole source is kept.
      alt = !file.empty() ? file : src.substr(src.find_last_of('/') + 1);
    }
    const auto data = PictureData(e);
    // Decoded in full here, for the size and because a recognised header does not prove that the
    // rest can be read.
    const QImage image = data ? QImage::fromData(data->first) : QImage();
    // A picture that cannot be used leaves its description in brackets. This happens before
    // pictures_ grows, so the numbering of the pictures has no gaps.
    if (!data || image.isNull() || image.width() <= 0 || image.height() <= 0) return Text("[" + alt + "]", {});
    // Counted from 1. DocumentRelationships builds "rIdImage" from index + 1 in the same list, so
    // the two agree as long as each picture is added exactly once, here.
    const int number = static_cast<int>(pictures_.size()) + 1;
    const std::string part = "media/image" + std::to_string(number) + "." + data->second.toStdString();
    pictures_.push_back({part, data->first.toStdString()});
    long long cx = image.width() * kEmuPerPixel;
    long long cy = image.height() * kEmuPerPixel;
    if (cx > kMaxPictureWidth) {
      // The height is scaled while cx still holds the old width, so it must come first. A picture
      // of 800 x 600 pixels is 7620000 x 5715000 EMU; it becomes 5486400 wide and 5715000 *
      // 5486400 / 7620000 = 4114800 high. Up to 576 pixels of width nothing is scaled.
      cy = cy * kMaxPictureWidth / cx;
      cx = kMaxPictureWidth;
    }
    const std::string extent = "cx=\"" + std::to_string(cx) + "\" cy=\"" + std::to_string(cy) + "\"";
    const std::string id = std::to_string(number);
    const std::string relation = "rIdImage" + id;
    out_.Raw("<w:r><w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\"><wp:extent " + extent + "/>");
    out_.Start("wp:docPr");
    out_.Attr("id", id);
    out_.Attr("name", "Picture " + id);
    // The description comes from the document, so it goes through Attr; Raw is kept for fixed text
    // and for values made here.
    out_.Attr("descr", alt);
    out_.Empty();
    out_.Raw(
        "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic>"
        "<pic:nvPicPr>");
    out_.Start("pic:cNvPr");
    out_.Attr("id", id);
    out_.Attr("name", "Picture " + id);
    out_.Attr("descr", alt);
    out_.Empty();
    out_.Raw(
        "<pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"" + relation +
        "\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext " +
        extent +
        "/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData>"
        "</a:graphic></wp:inline></w:drawing></w:r>");
  }

  // ---- tables

  // Cells placed by their `row` and `col`, spans from `row_num`/`column_num` kept inside
  // the table; a place no cell covers gets an empty cell, since every row of a Word
  // table holds its whole grid.
  void Table(const xml::Node& table) {
    struct Placed {
      xml::Node cell;
      int colSpan = 1;
      int rowSpan = 1;
    };
    // Keyed by row, then column, both counted from 1; only places where a cell starts have an
    // entry.
    std::map<int, std::map<int, Placed>> grid;
    int rows = IntAttr(table, "row_num", 0);
    int columns = IntAttr(table, "column_num", 0);
    // A table that states its size keeps it, and cells outside are dropped. Otherwise the size
    // grows with the highest row and column found.
    const bool fixedRows = rows > 0, fixedColumns = columns > 0;
    for (xml::Node cell = table.firstChild(); cell; cell = cell.nextSibling()) {
      if (!cell.isElementNamed(u"cell")) continue;
      const int r = IntAttr(cell, "row", 0);
      const int c = IntAttr(cell, "col", 0);
      // A missing or unreadable position reads as 0 and drops the cell. 63 is the most columns a
      // Word table can have.
      if (r < 1 || c < 1 || (fixedRows && r > rows) || (fixedColumns && c > columns) || r > 1000 || c > 63) continue;
      // emplace keeps the first cell given for a place and ignores later ones. A span of 0 is
      // raised to 1, so a cell covers at least its own place.
      grid[r].emplace(
          c, Placed{cell, std::max(1, IntAttr(cell, "column_num", 1)), std::max(1, IntAttr(cell, "row_num", 1))});
      if (!fixedRows) rows = std::max(rows, r);
      if (!fixedColumns) columns = std::max(columns, c);
    }
    // With no cell placed nothing is written. The column test also guards the division by columns
    // further down.
    if (grid.empty() || columns < 1) return;
    // covered[r][c]: 0 free, 1 the continuation of a row span (vMerge), 2 inside a column span.
    std::vector<std::vector<int>> covered(static_cast<std::size_t>(rows) + 1,
                                          std::vector<int>(static_cast<std::size_t>(columns) + 1, 0));
    out_.Raw(
        "<w:tbl><w:tblPr><w:tblStyle w:val=\"TableGrid\"/><w:tblW w:w=\"0\" w:type=\"auto\"/><w:tblBorders>"
        "<w:top w:val=\"single\" w:sz=\"4\"/><w:left w:val=\"single\" w:sz=\"4\"/><w:bottom w:val=\"single\" "
        "w:sz=\"4\"/>"
        "<w:right w:val=\"single\" w:sz=\"4\"/><w:insideH w:val=\"single\" w:sz=\"4\"/>"
        "<w:insideV w:val=\"single\" w:sz=\"4\"/></w:tblBorders></w:tblPr><w:tblGrid>");
    // The text width shared evenly: readers place cells by the grid's widths.
    const std::string width = std::to_string(kTextWidthTwips / columns);
    // Integer division rounds down: three columns get 9026 / 3 = 3008 twips each.
    for (int c = 1; c <= columns; ++c) out_.Raw("<w:gridCol w:w=\"" + width + "\"/>");
    out_.Raw("</w:tblGrid>");
    // Take a 2 x 2 span at row 1, column 1 of three columns. Row 1 writes one cell with gridSpan 2
    // and vMerge restart, and marks columns 1 and 2 as 2 in its own row and as 1 and 2 in the
    // next. Row 2 finds the 1, writes a continuation two columns wide, and goes on at column 3.
    for (int r = 1; r <= rows; ++r) {
      out_.Raw("<w:tr>");
      const auto rowCells = grid.find(r);
      for (int c = 1; c <= columns;) {
        const int cover = covered[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
        const Placed* placed = nullptr;
        // A cell whose place is already covered by an earlier span is not looked up, and so is not
        // written.
        if (cover == 0 && rowCells != grid.end()) {
          const auto it = rowCells->second.find(c);
          if (it != rowCells->second.end()) placed = &it->second;
        }
        int span = 1;
        if (placed != nullptr) {
          // Cut off at the table's edge: a span of 5 starting at column 2 of 3 becomes min(5, 2) =
          // 2. Without this the marks below would run past the end of covered.
          span = std::min(placed->colSpan, columns - c + 1);
          const int down = std::min(placed->rowSpan, rows - r + 1);
          for (int rr = r; rr < r + down; ++rr) {
            for (int cc = c; cc < c + span; ++cc)
              covered[static_cast<std::size_t>(rr)][static_cast<std::size_t>(cc)] = rr > r ? (cc == c ? 1 : 2) : 2;
          }
          out_.Raw("<w:tc><w:tcPr>");
          // The schema wants w:gridSpan before w:vMerge.
          if (span > 1) out_.Raw("<w:gridSpan w:val=\"" + std::to_string(span) + "\"/>");
          if (down > 1) out_.Raw("<w:vMerge w:val=\"restart\"/>");
          out_.Raw("</w:tcPr>");
          Cell(placed->cell);
          out_.Raw("</w:tc>");
        } else if (cover == 1) {
          // The continuation of a row span above: as wide as the cell that started it.
          int width = 1;
          // Widens over the places marked 2 that are covered in the row above as well. A
          // neighbouring row span begins with a 1, which ends the loop. Row r - 1 exists, because
          // a 1 is only set below the row where a span starts.
          while (c + width <= columns &&
                 covered[static_cast<std::size_t>(r)][static_cast<std::size_t>(c + width)] == 2 &&
                 covered[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c + width)] != 0)
            ++width;
          span = width;
          out_.Raw("<w:tc><w:tcPr>");
          if (span > 1) out_.Raw("<w:gridSpan w:val=\"" + std::to_string(span) + "\"/>");
          out_.Raw("<w:vMerge/></w:tcPr><w:p/></w:tc>");
        } else if (cover == 2) {
          span = 1;  // inside a span written already
          ++c;
          continue;
        } else {
          out_.Raw("<w:tc><w:p/></w:tc>");
        }
        // Moves on by as many grid columns as the cell just written takes up.
        c += span;
      }
      out_.Raw("</w:tr>");
    }
    out_.Raw("</w:tbl>");
  }

  // A cell's lines as paragraphs; a cell needs at least one.
  void Cell(const xml::Node& cell) {
    // Only p children are written. They go through Line, so a table inside a cell is nested by the
    // same code.
    bool any = false;
    for (xml::Node child = cell.firstChild(); child; child = child.nextSibling()) {
      if (!child.isElementNamed(u"p")) continue;
      Line(child);
      any = true;
    }
    if (!any) out_.Raw("<w:p/>");
  }

  // A link to a web page or a mail address is Word's hyperlink around its text; a link
  // inside the document, or an anchor, keeps its text only.
  void Link(const xml::Node& a, RunFormat format) {
    const std::string href = Utf8(a.getAttribute(std::string_view("href")));
    // The comparison is case-sensitive, and any other scheme leaves just the text.
    const bool outside = href.starts_with("http://") || href.starts_with("https://") || href.starts_with("mailto:");
    // Word does not nest hyperlinks, so a link inside another adds its text to the outer one.
    if (!outside || format.link) return Inline(a, format);
    // Added before the id is made, so the first link is "rIdLink1", matching index + 1 in
    // DocumentRelationships. The same address used twice gets two entries.
    links_.push_back(href);
    out_.Start("w:hyperlink");
    out_.Attr("r:id", "rIdLink" + std::to_string(links_.size()));
    out_.Open();
    // format is this call's own copy, so the flag holds for the content of the link and not for
    // what follows it.
    format.link = true;
    Inline(a, format);
    out_.Close();
  }

  // Held by reference: the MarkupOut must outlive the writer, and the caller goes on writing to it
  // after Body.
  MarkupOut& out_;
  std::filesystem::path folder_;
  // The position in this list and the next one is the number in the relationship id, so entries
  // may only be appended.
  std::vector<Picture> pictures_;
  std::vector<std::string> links_;
};

// The folder of the file the document was read from, if any.
std::filesystem::path DocumentFolder(const xml::Document& document) {
  std::string url = Utf8(document.url());
  constexpr std::string_view kFileScheme = "file://";
  if (url.compare(0, kFileScheme.size(), kFileScheme) == 0) {
    // A file URL escapes its special characters.
    std::string path;
    for (std::size_t i = kFileScheme.size(); i < url.size(); ++i) {
      // Both digits are checked before std::stoi sees them, so it cannot throw; a percent sign
      // without two hex digits after it stays as it is.
      if (url[i] == '%' && i + 2 < url.size() && std::isxdigit(static_cast<unsigned char>(url[i + 1])) &&
          std::isxdigit(static_cast<unsigned char>(url[i + 2]))) {
        path += static_cast<char>(std::stoi(url.substr(i + 1, 2), nullptr, 16));
        i += 2;
      } else {
        path += url[i];
      }
    }
    url = path;
  }
  // An empty folder tells PictureData to leave relative sources unread.
  if (url.empty()) return {};
  return std::filesystem::path(url).parent_path();
}

// Defines the ids that ParagraphStyle returns and the one Table names. The flag changes only the
// East Asian language tag; the East Asian font is set either way.
std::string Styles(bool japanese) {
  std::string s(kXmlDeclaration);
  s += "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
       "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Times New Roman\" w:hAnsi=\"Times New Roman\""
       " w:eastAsia=\"MS Mincho\" w:cs=\"Times New Roman\"/><w:sz w:val=\"22\"/>";
  s += japanese ? "<w:lang w:val=\"en-US\" w:eastAsia=\"ja-JP\"/>" : "<w:lang w:val=\"en-US\"/>";
  s += "</w:rPr></w:rPrDefault><w:pPrDefault><w:pPr><w:spacing w:after=\"120\"/></w:pPr></w:pPrDefault></w:docDefaults>"
       "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name "
       "w:val=\"Normal\"/><w:qFormat/></w:style>"
       "<w:style w:type=\"paragraph\" w:styleId=\"Title\"><w:name w:val=\"Title\"/><w:basedOn w:val=\"Normal\"/>"
       "<w:next w:val=\"Normal\"/><w:qFormat/><w:pPr><w:jc w:val=\"center\"/><w:spacing w:after=\"240\"/></w:pPr>"
       "<w:rPr><w:sz w:val=\"40\"/></w:rPr></w:style>";
  // Half-points, as everywhere in w:sz: the headings are 16, 14 and 12 pt, against 11 pt for body
  // text and 20 pt for the title.
  const int sizes[] = {32, 28, 24};
  for (int level = 1; level <= 3; ++level) {
    const std::string n = std::to_string(level);
    // Outline levels count from 0, hence level - 1: Heading1 has outline level 0.
    s += "<w:style w:type=\"paragraph\" w:styleId=\"Heading" + n + "\"><w:name w:val=\"heading " + n +
         "\"/><w:basedOn w:val=\"Normal\"/><w:next w:val=\"Normal\"/><w:qFormat/><w:pPr><w:keepNext/>"
         "<w:spacing w:before=\"240\" w:after=\"120\"/><w:outlineLvl w:val=\"" +
         std::to_string(level - 1) + "\"/></w:pPr><w:rPr><w:b/><w:sz w:val=\"" + std::to_string(sizes[level - 1]) +
         "\"/></w:rPr></w:style>";
  }
  // The style carries no borders; Table writes them on each table itself.
  s += "<w:style w:type=\"table\" w:styleId=\"TableGrid\"><w:name w:val=\"Table Grid\"/></w:style></w:styles>";
  return s;
}

// A part needs an entry here by extension or by name. The picture extensions are the three that
// PictureData can return, so a further format there needs a further default here.
std::string ContentTypes() {
  std::string s(kXmlDeclaration);
  s += "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
       "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
       "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
       "<Default Extension=\"png\" ContentType=\"image/png\"/>"
       "<Default Extension=\"jpeg\" ContentType=\"image/jpeg\"/>"
       "<Default Extension=\"gif\" ContentType=\"image/gif\"/>"
       "<Override PartName=\"/word/document.xml\" "
       "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
       "<Override PartName=\"/word/styles.xml\" "
       "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
       "<Override PartName=\"/docProps/core.xml\" "
       "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
       "</Types>";
  return s;
}

// The targets are relative to the package root and must match the names under which
// BuildWordPackage adds the parts.
std::string PackageRelationships() {
  std::string s(kXmlDeclaration);
  s += "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" "
       "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\""
       " Target=\"word/document.xml\"/>"
       "<Relationship Id=\"rId2\" "
       "Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties\""
       " Target=\"docProps/core.xml\"/></Relationships>";
  return s;
}

std::string CoreProperties(const std::string& title) {
  MarkupOut out;
  out.Raw(kXmlDeclaration);
  out.Raw(
      "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\""
      " xmlns:dc=\"http://purl.org/dc/elements/1.1/\">");
  // Without a title the element is left out, not written empty. The title is document text, so it
  // goes through Text.
  if (!title.empty()) {
    out.Start("dc:title");
    out.Open();
    out.Text(title);
    out.Close();
  }
  out.Raw("</cp:coreProperties>");
  return std::move(out.str());
}

// Must be called with the lists of a finished walk. The targets are relative to word/, where the
// document part lies.
std::string DocumentRelationships(const std::vector<Picture>& pictures, const std::vector<std::string>& links) {
  MarkupOut out;
  out.Raw(kXmlDeclaration);
  out.Raw(
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rIdStyles\" "
      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\""
      " Target=\"styles.xml\"/>");
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    // Raw is enough here, because Image builds the part name from a number and a known extension.
    out.Raw("<Relationship Id=\"rIdImage" + std::to_string(i + 1) +
            "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" Target=\"" +
            pictures[i].part + "\"/>");
  }
  for (std::size_t i = 0; i < links.size(); ++i) {
    // The address comes from the document, so it is written as an attribute value and not pasted
    // into raw markup.
    out.Start("Relationship");
    out.Attr("Id", "rIdLink" + std::to_string(i + 1));
    out.Attr("Type", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink");
    out.Attr("Target", links[i]);
    // Marks the target as an address outside the package; without it Word would look for a part of
    // that name.
    out.Attr("TargetMode", "External");
    out.Empty();
  }
  out.Raw("</Relationships>");
  return std::move(out.str());
}

}  // namespace

// Returns nothing for a null document, another root element, markup that does not parse, or a part
// the zip writer refuses. A missing body is no failure and gives an empty document.
std::optional<std::string> BuildWordPackage(const xml::Document& document) {
  if (document.isNull()) return std::nullopt;
  const xml::Node root = document.documentElement();
  if (!root || !root.isElementNamed(u"OrvaneDocument")) return std::nullopt;
  const xml::Node head = ChildNamed(root, u"head");
  const xml::Node body = ChildNamed(root, u"body");

  MarkupOut out;
  out.Raw(kXmlDeclaration);
  out.Raw("<w:document");
  out.Raw(kWordNamespaces);
  out.Raw("><w:body>");
  DocumentWriter writer(out, DocumentFolder(document));
  if (body) writer.Body(body);
  // Portrait A4 with margins of an inch.
  out.Raw(
      "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\""
      " w:left=\"1440\" w:header=\"720\" w:footer=\"720\" w:gutter=\"0\"/></w:sectPr></w:body></w:document>");

  // What Word is given must be well-formed: it refuses the whole file otherwise.
  xml::Document check;
  // The parsed copy is thrown away; the text in out goes into the package as it was written.
  if (!check.loadXML(std::string_view(out.str()))) return std::nullopt;

  const bool japanese = body && HasJapanese(body.text());
  ZipWriter zip;
  // The parts are added in order and the chain stops at the first failure. The relationships are
  // built last, from lists that the walk above has filled.
  bool ok = zip.Add("[Content_Types].xml", ContentTypes()) && zip.Add("_rels/.rels", PackageRelationships()) &&
            zip.Add("docProps/core.xml", CoreProperties(Utf8(ChildNamed(head, u"title").text()))) &&
            zip.Add("word/document.xml", out.str()) && zip.Add("word/styles.xml", Styles(japanese)) &&
            zip.Add("word/_rels/document.xml.rels", DocumentRelationships(writer.Pictures(), writer.Links()));
  // Each name must equal the relationship's target seen from word/: "media/image1.png" is stored
  // as "word/media/image1.png". After a failure nothing more is added.
  for (const Picture& picture : writer.Pictures()) ok = ok && zip.Add("word/" + picture.part, picture.bytes, true);
  if (!ok) return std::nullopt;
  return zip.Finish();
}

}  // namespace word
