// The readable TeX text of a document: one logical line per paragraph (and per `br`,
// per table cell row), its text as it stands and each formula as its TeX text between
// "$" signs, each picture as what describes it ("[Image: …]"), wrapped at a column width.
//
// Wrapping counts columns as a terminal or a braille line shows them: East Asian wide
// characters take two, combining marks none. A row ends before the last break
// opportunity that still fits (a space, which is then dropped, or either side of a wide
// character); without one it ends between two atoms, where an atom is one character or
// one TeX command ("\alpha", "\{"), so that no command and no UTF-8 sequence is ever
// split. An atom wider than the whole row stands on a row of its own.
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/codetable/Glyphbank.h"
#include "converter/Converter.h"
#include "converter/ExportSource.h"
#include "converter/LatexWriter.h"
#include "converter/OmlMath.h"
#include "converter/OutputFile.h"
#include "platform/text/Encoding.h"

namespace {

// Cells of one table row are joined by this.
constexpr std::string_view kCellSeparator = " | ";
// The first buffer a formula is converted into; a longer TeX text is converted again at
// the size the converter asks for.
constexpr int kFormulaBufferSize = 2048;

bool IsInRanges(char32_t c, std::initializer_list<std::pair<char32_t, char32_t>> ranges) {
  for (const auto& [first, last] : ranges) {
    if (c >= first && c <= last) return true;
  }
  return false;
}

bool IsWide(char32_t c) {
  return IsInRanges(c, {{0x1100, 0x115F},
                        {0x2E80, 0x303E},
                        {0x3041, 0x33FF},
                        {0x3400, 0x4DBF},
                        {0x4E00, 0x9FFF},
                        {0xA000, 0xA4CF},
                        {0xAC00, 0xD7A3},
                        {0xF900, 0xFAFF},
                        {0xFE30, 0xFE4F},
                        {0xFF00, 0xFF60},
                        {0xFFE0, 0xFFE6},
                        {0x1F300, 0x1F64F},
                        {0x1F900, 0x1F9FF},
                        {0x20000, 0x2FFFD},
                        {0x30000, 0x3FFFD}});
}

bool IsZeroWidth(char32_t c) {
  return IsInRanges(c, {{0x0300, 0x036F}, {0x200B, 0x200F}, {0x20D0, 0x20FF}, {0x3099, 0x309A}, {0xFE00, 0xFE0F}});
}

int ColumnsOf(char32_t c) { return IsZeroWidth(c) ? 0 : IsWide(c) ? 2 : 1; }

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// One unbreakable piece of a line.
struct Atom {
  std::size_t begin = 0;
  std::size_t end = 0;
  int columns = 0;
  bool space = false;
  bool wide = false;
};

std::vector<Atom> SplitAtoms(std::string_view line) {
  std::vector<Atom> atoms;
  std::size_t pos = 0;
  while (pos < line.size()) {
    Atom atom;
    atom.begin = pos;
    if (line[pos] == '\\' && pos + 1 < line.size()) {
      ++pos;
      if (IsAsciiLetter(line[pos])) {
        while (pos < line.size() && IsAsciiLetter(line[pos])) ++pos;
        atom.columns = static_cast<int>(pos - atom.begin);
      } else {
        atom.columns = 1 + ColumnsOf(text::NextCodePoint(line, pos));
      }
    } else {
      const char32_t c = text::NextCodePoint(line, pos);
      atom.columns = ColumnsOf(c);
      atom.space = c == U' ';
      atom.wide = atom.columns == 2;
    }
    atom.end = pos;
    atoms.push_back(atom);
  }
  return atoms;
}

// Appends line to out as rows of at most width columns (no wrapping for width <= 0).
void AppendWrapped(std::string& out, std::string_view line, int width, std::string_view lineEnd) {
  const std::vector<Atom> atoms = SplitAtoms(line);
  std::size_t start = 0;  // first atom of the current row
  while (true) {
    int columns = 0;
    std::size_t k = start;
    std::size_t breakAt = start;  // last opportunity: the row ends before this atom
    while (k < atoms.size() && (width <= 0 || columns + atoms[k].columns <= width || k == start)) {
      if (k > start && (atoms[k].space || atoms[k].wide || atoms[k - 1].wide)) breakAt = k;
      columns += atoms[k].columns;
      ++k;
    }
    // The rest fits, or the atom that does not fit may start a row itself.
    if (k == atoms.size() || atoms[k].space || atoms[k].wide || atoms[k - 1].wide) breakAt = k;
    if (breakAt == start) breakAt = k;
    std::size_t rowEnd = breakAt;
    while (rowEnd > start && atoms[rowEnd - 1].space && rowEnd < atoms.size()) --rowEnd;  // no blanks before a break
    const std::size_t from = start < atoms.size() ? atoms[start].begin : line.size();
    const std::size_t to = rowEnd < atoms.size() ? atoms[rowEnd].begin : line.size();
    out.append(line.substr(from, to - from));
    out.append(lineEnd);
    start = breakAt;
    if (start >= atoms.size()) return;
    while (start < atoms.size() && atoms[start].space) ++start;  // the break's blanks go
    if (start >= atoms.size()) return;
  }
}

// Collects the logical lines of a document.
class ReadableLines {
 public:
  bool japanese = false;  // the document's text is Japanese: notes in Japanese

  const std::vector<std::string>& Lines() const { return lines_; }

  // The lines of a document's body, or of a paragraph that stands alone.
  void AddRoot(const xml::Node& node) {
    if (node.isElementNamed(u"p"))
      AddParagraph(node);
    else
      AddBlocks(node);
  }

  // Paragraphs anywhere under node (sections, pages and their contents are passed through).
  void AddBlocks(const xml::Node& node) {
    for (xml::Node child = node.firstChild(); child; child = child.nextSibling()) {
      if (child.nodeType() != xml::NodeType::Element) continue;
      if (child.isElementNamed(u"p")) {
        AddParagraph(child);
      } else if (!child.isElementNamed(u"head") && !child.isElementNamed(u"sheets")) {
        AddBlocks(child);
      }
    }
  }

 private:
  void AddParagraph(const xml::Node& p) {
    AppendInline(p);
    if (!afterTable_ || !current_.empty()) EndLine();
    afterTable_ = false;
  }

  void EndLine() {
    lines_.push_back(std::move(current_));
    current_.clear();
    afterTable_ = false;
  }

  void AppendInline(const xml::Node& node) {
    for (xml::Node child = node.firstChild(); child; child = child.nextSibling()) {
      switch (child.nodeType()) {
        case xml::NodeType::Text:
        case xml::NodeType::CData: AppendText(child.nodeValue()); break;
        case xml::NodeType::Element: AppendElement(child); break;
        default: break;
      }
    }
  }

  // Line breaks and tabs inside a paragraph's text are blanks: only `br` breaks a line.
  void AppendText(std::u16string_view text) {
    std::u16string clean(text);
    for (char16_t& c : clean) {
      if (c == u'\r' || c == u'\n' || c == u'\t') c = u' ';
    }
    current_ += text::Utf16ToUtf8(clean);
  }

  void AppendElement(const xml::Node& element) {
    const std::u16string name = element.nodeName();
    if (name == u"mblock") {
      current_ += FormulaText(element);
    } else if (name == u"char" || name == u"munit") {
      AppendText(CharacterOf(element));
    } else if (name == u"br") {
      EndLine();
    } else if (name == u"ruby") {
      AppendRuby(element);
    } else if (name == u"table") {
      AppendTable(element);
    } else if (name == u"p") {
      AppendInline(element);
    } else if (name == u"box" && element.getAttribute(std::string_view("style")) == u"eqno") {
      AppendText(u" (" + element.text() + u")");  // a formula's number
    } else if (name == u"img") {
      current_ += converter::PictureNote(element, japanese);  // a picture: what describes it
    } else if (name != u"rt") {
      AppendInline(element);  // spans, i, b, u, s, box, yomi, tex runs, read: their content
    }
  }

  // A ruby as its base followed by the reading in parentheses.
  void AppendRuby(const xml::Node& ruby) {
    std::u16string reading;
    for (xml::Node child = ruby.firstChild(); child; child = child.nextSibling()) {
      if (child.isElementNamed(u"rb")) AppendInline(child);
      if (child.isElementNamed(u"rt")) reading += child.text();
    }
    if (!reading.empty()) AppendText(u"(" + reading + u")");
  }

  // A table starts on a line of its own; each row is a line, its cells joined.
  void AppendTable(const xml::Node& table) {
    if (!current_.empty()) EndLine();
    const bool any = converter::ForEachTableCell(table, [&](const xml::Node& cell, converter::CellPlace place) {
      if (place == converter::CellPlace::NewRow) EndLine();
      if (place == converter::CellPlace::SameRow) current_ += kCellSeparator;
      bool firstParagraph = true;
      for (xml::Node part = cell.firstChild(); part; part = part.nextSibling()) {
        if (part.isElementNamed(u"p") && !std::exchange(firstParagraph, false)) current_ += ' ';
        if (part.nodeType() == xml::NodeType::Element) AppendElement(part);
      }
    });
    if (any) EndLine();
    afterTable_ = true;  // a table that ends its paragraph leaves no empty line behind
  }

  // A code-table entity as its character; a name the table does not know stays as it is.
  static std::u16string CharacterOf(const xml::Node& element) {
    const std::u16string name = element.text();
    if (element.isElementNamed(u"munit") && element.getAttribute(std::string_view("entity")).empty()) return name;
    const std::string style = text::Utf16ToUtf8(element.getAttribute(std::string_view("style")));
    const tagCODEDATA* record = FindEntity(text::Utf16ToUtf8(name).c_str(), 0, 0, style.c_str(), 0);
    if (record != nullptr && record->unicode != 0) return std::u16string(1, static_cast<char16_t>(record->unicode));
    return name;
  }

  // The formula's TeX text with its delimiters; its bare text when it has none.
  static std::string FormulaText(const xml::Node& block) {
    std::string buffer(kFormulaBufferSize, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
      int size = static_cast<int>(buffer.size());
      int option = 1;
      if (ConvertXMLtoTeXStr(block, buffer.data(), &size, &option) != 0) return std::string(buffer.c_str());
      if (size <= static_cast<int>(buffer.size())) break;
      buffer.assign(static_cast<std::size_t>(size), '\0');
    }
    return text::Utf16ToUtf8(block.text());
  }

  std::vector<std::string> lines_;
  std::string current_;
  bool afterTable_ = false;
};

}  // namespace

int ConvertXMLtoTextEx(const xml::Document& document, const char* path, int lineWidth, int, int crlf) {
  if (path == nullptr || document.isNull()) return 0;
  try {
    const xml::Node root = document.documentElement();
    if (root.isNull()) return 0;
    const xml::Node body = root.selectSingleNode(std::string_view("body"));
    ReadableLines lines;
    lines.japanese = converter::HasJapanese(root.text());
    lines.AddRoot(body.isNull() ? root : body);
    const std::string_view lineEnd = crlf == 1 ? "\r\n" : "\n";
    std::string out;
    for (const std::string& line : lines.Lines()) AppendWrapped(out, line, lineWidth, lineEnd);
    return converter::WriteWholeFile(path, out) ? 1 : 0;
  } catch (const std::exception&) {
    return 0;  // a DOM failure or no memory: nothing is written
  }
}
