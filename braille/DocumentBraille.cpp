#include "braille/DocumentBraille.h"

#include <algorithm>
#include <utility>

#include "braille/JapaneseReading.h"
#include "braille/KanaBraille.h"
#include "braille/MathBraille.h"
#include "platform/codetable/Glyphbank.h"
#include "converter/BrailleMath.h"
#include "converter/OmlMath.h"
#include "platform/text/Encoding.h"
#include "platform/xml/TreeWalk.h"

namespace braille {
namespace {

constexpr char32_t kBlank = U'\u2800';
constexpr std::size_t kParagraphIndent = 2;
// The walk recurses once per level of elements: a tree deeper than a loaded file can be
// (made in memory) is refused rather than read off the end of the stack.
constexpr const char* kTooDeep = "the elements nest deeper than a document file can";

bool IsTextNode(const xml::Node& node) {
  return node.nodeType() == xml::NodeType::Text || node.nodeType() == xml::NodeType::CData;
}

// The character a named symbol of the code table stands for (`char` elements and entity
// references without a declared entity name their symbol); empty when it has none.
std::u16string SymbolCharacter(const std::u16string& name) {
  if (name.empty()) return {};
  GlyphbankPack_Initialize();  // loads once; later calls return at once
  std::string ascii;
  for (char16_t c : name) ascii += c < 0x80 ? static_cast<char>(c) : '?';
  const tagCODEDATA* record = FindEntity(ascii.c_str(), 0, 0, "", 0);
  if (record == nullptr) record = FindEntity(ascii.c_str(), 0, 0, "", 1);
  if (record == nullptr || converter::RecordSymbol(*record) == 0) return {};
  std::u16string character;
  text::AppendCodePoint(character, converter::RecordSymbol(*record));
  return character;
}

// A braille line before it is broken to the page width.
struct LogicalLine {
  std::size_t indent = 0;
  std::u32string cells;
};

// A cell that governs the cell after it and so never ends a line: the indicators made
// only of dots 4, 5 and 6 (capital, foreign letter, formula, voiced, semi-voiced,
// contracted, Greek, scripts, the first cell of two-cell signs), the numeral sign, the
// fraction and root openers and the opening bracket.
bool GovernsNextCell(char32_t cell) {
  const char32_t dots = cell - kBlank;
  if (dots != 0 && (dots & 0x07) == 0) return true;
  return cell == CellFromDots("3-4-5-6") || cell == CellFromDots("1-2-3-5-6") || cell == CellFromDots("3-4-5") ||
         cell == CellFromDots("1-2-4-5-6") || cell == CellFromDots("2-3-6");
}

// Breaks a line into lines of at most `width` cells: between words where it can; a word
// longer than a line is cut between two symbols, never after a governing cell. Blanks at
// the start of a continued line and at the end of any line are not written.
void BreakLine(const LogicalLine& line, std::size_t width, std::vector<std::u32string>& out) {
  if (width < 2) width = 2;  // an indicator and its cell must fit on one line
  std::u32string current(std::min(line.indent, width - 1), kBlank);
  bool hasWord = false;
  const auto push = [&] {
    while (!current.empty() && current.back() == kBlank) current.pop_back();
    if (!current.empty()) out.push_back(std::move(current));
    current.clear();
    hasWord = false;
  };
  std::u32string_view rest = line.cells;
  while (!rest.empty()) {
    std::size_t blanks = 0;
    while (blanks < rest.size() && rest[blanks] == kBlank) ++blanks;
    std::size_t end = blanks;
    while (end < rest.size() && rest[end] != kBlank) ++end;
    std::u32string_view word = rest.substr(blanks, end - blanks);
    rest.remove_prefix(end);
    if (word.empty()) break;
    const std::size_t lead = hasWord ? blanks : 0;
    if (current.size() + lead + word.size() <= width) {
      current.append(lead, kBlank);
      current += word;
      hasWord = true;
      continue;
    }
    if (hasWord && word.size() <= width) {
      push();
      current += word;
      hasWord = true;
      continue;
    }
    // A word longer than the room a line gives.
    if (hasWord) {
      if (current.size() + lead < width) current.append(lead, kBlank);
      else push();
    }
    while (current.size() + word.size() > width) {
      const std::size_t room = width - current.size();
      std::size_t cut = room;
      while (cut > 0 && GovernsNextCell(word[cut - 1])) --cut;
      if (cut == 0 && hasWord) {  // the part left here would end in an indicator
        push();
        continue;
      }
      if (cut == 0) cut = room;  // nothing but indicators: cut anyway
      current += word.substr(0, cut);
      word.remove_prefix(cut);
      push();
    }
    current += word;
    hasWord = true;
  }
  push();
}

// Reads the inline content of lines into cells. Text is gathered across the runs of a
// line (bold, links, spans...) so MeCab reads whole sentences; a formula, a line end or
// a table row ends the gathered text.
class BrailleWalker {
 public:
  BrailleWalker(const DocumentBrailleOptions& options, bool oneLine) : options_(options), oneLine_(oneLine) {}

  void Blocks(const xml::Node& node) {
    for (xml::Node child = node.firstChild(); child; child = child.nextSibling()) {
      if (child.nodeType() != xml::NodeType::Element) continue;
      if (child.isElementNamed(u"p")) {
        Paragraph(child);
      } else if (!child.isElementNamed(u"head") && !child.isElementNamed(u"sheets")) {
        Blocks(child);
      }
    }
  }

  void Line(const xml::Node& line) {
    if (line.nodeType() == xml::NodeType::Element && !line.isElementNamed(u"p")) Element(line);
    else Inline(line);
    EndLine();
  }

  DocumentBrailleResult Finish() {
    EndLine();
    DocumentBrailleResult result;
    result.unconverted = std::move(unconverted_);
    result.error = std::move(error_);
    if (!result.ok()) return result;
    if (oneLine_) {
      std::u32string all;
      for (LogicalLine& l : lines_) {
        if (!all.empty() && !l.cells.empty()) all += kBlank;
        all += l.cells;
      }
      result.lines.push_back(std::move(all));
    } else {
      for (const LogicalLine& l : lines_) BreakLine(l, options_.lineCells, result.lines);
    }
    return result;
  }

 private:
  void Paragraph(const xml::Node& p) {
    EndLine();
    indent_ = oneLine_ ? 0 : kParagraphIndent;
    Inline(p);
    EndLine();
  }

  void Inline(const xml::Node& node) {
    for (xml::Node child = node.firstChild(); child; child = child.nextSibling()) {
      if (IsTextNode(child)) {
        AddText(child.nodeValue());
      } else if (child.nodeType() == xml::NodeType::EntityReference) {
        std::u16string replacement = child.text();
        if (replacement.empty()) replacement = SymbolCharacter(child.nodeName());
        AddText(replacement.empty() ? child.nodeName() : replacement);
      } else if (child.nodeType() == xml::NodeType::Element) {
        Element(child);
      }
    }
  }

  void Element(const xml::Node& element) {
    if (converter::IsBlock(element)) {
      Formula(element);
    } else if (element.isElementNamed(u"char")) {
      std::u16string name;
      for (xml::Node child = element.firstChild(); child; child = child.nextSibling()) {
        if (IsTextNode(child)) name += child.nodeValue();
        else if (child.nodeType() == xml::NodeType::EntityReference) name += child.nodeName();
      }
      const std::u16string c = SymbolCharacter(name);
      AddText(c.empty() ? name : c);
    } else if (element.isElementNamed(u"br")) {
      EndLine();
    } else if (element.isElementNamed(u"ruby")) {
      std::u16string base, reading;
      for (xml::Node child = element.firstChild(); child; child = child.nextSibling()) {
        if (child.isElementNamed(u"rb")) base += child.text();
        if (child.isElementNamed(u"rt")) reading += child.text();
      }
      AddRead(base, reading);
    } else if (element.isElementNamed(u"span") && !element.getAttribute(std::string_view("yomi")).empty()) {
      AddRead(element.text(), element.getAttribute(std::string_view("yomi")));
    } else if (element.isElementNamed(u"table")) {
      Table(element);
    } else if (element.isElementNamed(u"box") && element.getAttribute(std::string_view("style")) == u"eqno") {
      EquationNumber(element.text());
    } else if (element.isElementNamed(u"img")) {
      const std::u16string alt = element.getAttribute(std::string_view("alt"));
      if (!alt.empty()) AddText(u" " + alt + u" ");
    } else if (!element.isElementNamed(u"rt")) {
      Inline(element);
    }
  }

  void AddText(std::u16string text) {
    for (char16_t& c : text) {
      if (c == u'\r' || c == u'\n' || c == u'\t') c = u' ';
    }
    text_ += text;
  }

  // Text whose reading the document gives: MeCab never re-reads it.
  void AddRead(const std::u16string& base, const std::u16string& reading) {
    if (base.empty()) return;
    if (reading.empty()) return AddText(base);
    given_.push_back({text_.size(), base.size(), reading});
    text_ += base;
  }

  void FlushText() {
    if (text_.find_first_not_of(u' ') == std::u16string::npos) {
      if (!text_.empty() && !cells_.empty()) pendingBlank_ = true;
      text_.clear();
      given_.clear();
      return;
    }
    JapaneseReadingOptions readingOptions;
    readingOptions.givenReadings = std::move(given_);
    readingOptions.dictionaryDir = options_.dictionaryDir;
    const JapaneseReadingResult reading = BrailleReading(text_, readingOptions);
    const bool endsInSpace = text_.back() == u' ';
    text_.clear();
    given_.clear();
    if (!reading.ok()) {
      if (error_.empty()) error_ = reading.error;
      return;
    }
    const KanaBrailleResult kana = KanaToBraille(reading.reading);
    unconverted_ += kana.unconverted;
    Append(kana.cells);
    if (endsInSpace) pendingBlank_ = true;
  }

  // Cells after what the line holds; a blank asked for between two pieces is written
  // once and never at a line's start.
  void Append(std::u32string_view cells) {
    if (cells_.empty()) {
      while (!cells.empty() && cells.front() == kBlank) cells.remove_prefix(1);
    } else if (pendingBlank_ && !cells.empty() && cells.front() != kBlank && cells_.back() != kBlank) {
      cells_ += kBlank;
    }
    if (cells.empty()) return;
    pendingBlank_ = false;
    cells_ += cells;
  }

  // A formula after the text before it. The rows of an array each begin a line of their
  // own, indented to stand under the first row, which stays on the line of the text
  // before it; when the rows would not fit there, the formula begins a line itself.
  void Formula(const xml::Node& formula) {
    FlushText();
    const MathBrailleResult math = FormulaToJapaneseBraille(formula);
    unconverted_ += math.unconverted;
    if (math.cells.empty()) return;
    std::vector<std::u32string_view> rows;
    for (std::u32string_view rest = math.cells;;) {
      const std::size_t cut = rest.find(kFormulaLineBreak);
      rows.push_back(rest.substr(0, cut));
      if (cut == std::u32string_view::npos) break;
      rest.remove_prefix(cut + 1);
    }
    std::size_t widest = 0;
    for (const std::u32string_view row : rows) widest = std::max(widest, row.size());
    if (rows.size() > 1 && !cells_.empty() && indent_ + cells_.size() + 1 + widest > options_.lineCells) EndLine();
    pendingBlank_ = true;
    Append(rows[0]);
    const std::size_t start = indent_ + cells_.size() - rows[0].size();  // where the formula's first cell stands
    for (std::size_t i = 1; i < rows.size(); ++i) {
      EndLine();
      std::u32string_view row = rows[i];
      const std::size_t lead = std::min(row.find_first_not_of(kBlank), row.size());
      row.remove_prefix(lead);
      indent_ = start + lead + row.size() <= options_.lineCells ? start + lead : 0;
      Append(row);
    }
    pendingBlank_ = true;
  }

  void EquationNumber(const std::u16string& number) {
    FlushText();
    if (number.empty()) return;
    std::u32string cells = {CellFromDots("2-3-6")};
    const KanaBrailleResult kana = KanaToBraille(number);
    unconverted_ += kana.unconverted;
    cells += kana.cells;
    cells += CellFromDots("3-5-6");
    pendingBlank_ = true;
    Append(cells);
    pendingBlank_ = true;
  }

  // A table on lines of its own, a line per row, its cells parted by a blank.
  void Table(const xml::Node& table) {
    EndLine();
    converter::ForEachTableCell(table, [&](const xml::Node& cell, converter::CellPlace place) {
      if (place == converter::CellPlace::NewRow) EndLine();
      if (place == converter::CellPlace::SameRow) {
        FlushText();
        pendingBlank_ = true;
      }
      for (xml::Node part = cell.firstChild(); part; part = part.nextSibling()) {
        if (part.isElementNamed(u"p")) {
          FlushText();
          pendingBlank_ = true;
          Inline(part);
        } else if (part.nodeType() == xml::NodeType::Element) {
          Element(part);
        } else if (IsTextNode(part)) {
          AddText(part.nodeValue());
        }
      }
    });
    EndLine();
  }

  void EndLine() {
    FlushText();
    while (!cells_.empty() && cells_.back() == kBlank) cells_.pop_back();  // never written at a line's end
    if (!cells_.empty()) lines_.push_back({indent_, std::move(cells_)});
    cells_.clear();
    indent_ = 0;
    pendingBlank_ = false;
  }

  const DocumentBrailleOptions& options_;
  const bool oneLine_;
  std::vector<LogicalLine> lines_;
  std::u32string cells_;
  std::size_t indent_ = 0;
  bool pendingBlank_ = false;
  std::u16string text_;
  std::vector<GivenReading> given_;
  std::u16string unconverted_;
  std::string error_;
};

}  // namespace

DocumentBrailleResult DocumentToJapaneseBraille(const xml::Document& document, const DocumentBrailleOptions& options) {
  const xml::Node root = document.isNull() ? xml::Node() : document.documentElement();
  if (root.isNull()) return {{}, {}, "the document has no content element"};
  if (!root.isElementNamed(u"OrvaneDocument")) return {{}, {}, "the document is not an OML document"};
  if (xml::NestsDeeperThan(root, xml::kMaxElementDepth)) return {{}, {}, kTooDeep};
  const xml::Node body = root.selectSingleNode(std::string_view("body"));
  BrailleWalker walker(options, false);
  walker.Blocks(body.isNull() ? root : body);
  return walker.Finish();
}

DocumentBrailleResult LineToJapaneseBraille(const xml::Node& line, const DocumentBrailleOptions& options) {
  if (xml::NestsDeeperThan(line, xml::kMaxElementDepth)) return {{}, {}, kTooDeep};
  BrailleWalker walker(options, true);
  walker.Line(line);
  return walker.Finish();
}

}  // namespace braille
