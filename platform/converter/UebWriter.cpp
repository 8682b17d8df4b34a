// Unified English Braille of a document, as a BRF file.
//
// Text goes through liblouis (the UEB grade 1 or grade 2 table) in dot-pattern mode and
// the patterns are written as North American braille ASCII. Formulas are in UEB
// technical notation: runs of plain symbols (letters, digits, operators, Greek) go
// through the grade 1 table, which carries liblouis's UEB mathematics and so places the
// numeric and grade 1 indicators; the structures liblouis cannot see in a linear text
// are ours: fractions (open, line, close indicators), roots (open and close, the index
// as a superscript after the opening), scripts (level indicators, grouped when more
// than one item) and limits (directly below, directly above).
//
// Mathematical letters and digits and full-width forms go to liblouis as their plain
// characters. A character the tables do not know is written as UEB's transcriber-defined
// sign (never as liblouis's escape text) and a transcriber's note at the end of the file
// names each such character by its code.
//
// Lines hold at most 40 cells and break between words. A formula has no spaces of its
// own: when it does not fit on a line it breaks between two of its symbols, never inside
// an indicator's cell sequence, and the broken line ends in the continuation indicator.
#include <liblouis/liblouis.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/codetable/Glyphbank.h"
#include "platform/converter/Converter.h"
#include "platform/converter/OmlMath.h"
#include "platform/converter/ExportSource.h"
#include "platform/converter/OutputFile.h"
#include "platform/text/Encoding.h"

namespace {

constexpr std::size_t kLineCells = 40;
// A BRF line end, as embossers and braille editors read it.
constexpr std::string_view kLineEnd = "\r\n";

// North American braille ASCII, indexed by the dot pattern (dot 1 the lowest bit). The
// standard upper range: readers take 0x60-0x7F (liblouis's display) as 0x40-0x5F.
constexpr std::string_view kBrailleAscii = " A1B'K2L@CIF/MSP\"E3H9O6R^DJG>NTQ,*5<-U8V.%[$+X!&;:4\\0Z7(_?W]#Y)=";

// UEB indicators in braille ASCII.
constexpr std::string_view kFractionOpen = ";(";
constexpr std::string_view kFractionLine = ";/";
constexpr std::string_view kFractionClose = ";)";
constexpr std::string_view kRootOpen = "%";
constexpr std::string_view kRootClose = "+";
constexpr std::string_view kSuperscript = "9";
constexpr std::string_view kSubscript = "5";
constexpr std::string_view kDirectlyAbove = ".9";
constexpr std::string_view kDirectlyBelow = ".5";
constexpr std::string_view kBarOver = ":";
constexpr std::string_view kGroupOpen = "<";
constexpr std::string_view kGroupClose = ">";
constexpr std::string_view kGrade1Word = ";;";
constexpr char kContinuation = '"';
// UEB's first transcriber-defined print symbol, written for a character no braille table
// covers; the file then ends in a transcriber's note naming each such character by its
// code (U+...). liblouis's own escape text for it begins with kEscapeStart.
constexpr std::string_view kUnknownSign = "@#";
constexpr std::string_view kNoteOpen = "@.<";
constexpr std::string_view kNoteClose = "@.>";
constexpr std::string_view kEscapeStart = "'\\";

// liblouis's answer can be several times its input (indicators, escapes); it is asked
// again with more room until the whole input is taken, up to this factor.
constexpr std::size_t kMaxGrowth = 64;

// The braille ASCII of code points through the table list; false when liblouis fails.
// The output is never cut: a translation that does not fit is retried with more room.
bool TranslateRun(const char* tables, const std::vector<widechar>& in, std::string& out) {
  if (in.empty()) return true;
  for (std::size_t room = in.size() * 4 + 16; room <= in.size() * kMaxGrowth + 16; room *= 2) {
    std::vector<widechar> cells(room);
    int inLength = static_cast<int>(in.size());
    int outLength = static_cast<int>(room);
    if (lou_translateString(tables, in.data(), &inLength, cells.data(), &outLength, nullptr, nullptr, dotsIO) == 0)
      return false;
    // Only a translation that took all of its input and left room to spare is whole.
    if (inLength < static_cast<int>(in.size()) || outLength >= static_cast<int>(room)) continue;
    for (int k = 0; k < outLength; ++k) out += kBrailleAscii[cells[static_cast<std::size_t>(k)] & 0x3F];
    return true;
  }
  return false;
}

// The character liblouis is given for c: a mathematical letter or digit (bold, italic,
// double-struck...) as its plain one, a full-width form as its ASCII one.
char32_t TableCharacter(char32_t c) {
  c = converter::PlainOfMathAlphanumeric(c);
  if (c >= 0xFF01 && c <= 0xFF5E) return c - 0xFEE0;
  if (c == 0x3000) return U' ';
  return c;
}

// Whether the tables give c braille of its own: liblouis writes a character it does not
// know as escape text, an apostrophe and a backslash then its hexadecimal code.
bool TablesKnow(const char* tables, char32_t c) {
  if (c < 0x80) return true;
  static std::mutex guard;
  static std::map<std::pair<std::string, char32_t>, bool> known;
  const std::lock_guard<std::mutex> lock(guard);
  const auto key = std::make_pair(std::string(tables), c);
  if (const auto found = known.find(key); found != known.end()) return found->second;
  std::string cells;
  const bool ok = TranslateRun(tables, {static_cast<widechar>(c)}, cells) && cells.rfind(kEscapeStart, 0) != 0;
  known.emplace(key, ok);
  return ok;
}

// The braille ASCII of text through the table list; false when liblouis fails. A
// character the tables do not know is written as the unknown-character sign and added
// to unknown (once).
bool Translate(const char* tables, std::u16string_view text, std::string& out, std::u32string& unknown) {
  std::vector<widechar> run;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char32_t c = TableCharacter(text::NextCodePoint(text, pos));
    if (TablesKnow(tables, c)) {
      run.push_back(static_cast<widechar>(c));
      continue;
    }
    if (!TranslateRun(tables, run, out)) return false;
    run.clear();
    out += kUnknownSign;
    if (unknown.find(c) == std::u32string::npos) unknown += c;
  }
  return TranslateRun(tables, run, out);
}

std::u16string OwnText(const xml::Node& node) {
  std::u16string text;
  for (xml::Node child = node.firstChild(); child; child = child.nextSibling()) {
    if (child.nodeType() == xml::NodeType::Text || child.nodeType() == xml::NodeType::CData) text += child.nodeValue();
  }
  return text;
}

// A code-table entity as its character; a name the table does not know stays as it is.
std::u16string EntityCharacter(const std::u16string& name, const xml::Node& element) {
  const std::string style = text::Utf16ToUtf8(element.getAttribute(std::string_view("style")));
  const tagCODEDATA* record = FindEntity(text::Utf16ToUtf8(name).c_str(), 0, 0, style.c_str(), 0);
  if (record != nullptr && record->unicode != 0) return std::u16string(1, static_cast<char16_t>(record->unicode));
  return name;
}

// One piece of a line: cells that stay together, or a space between words.
struct Piece {
  std::string cells;
  bool space = false;
  bool math = false;  // a formula's symbol: a break before it takes the continuation indicator
};

// The formula's symbols, as pieces that a line may break between.
class FormulaBraille {
 public:
  FormulaBraille(const char* tables, std::u32string& unknown) : tables_(tables), unknown_(unknown) {}

  bool Block(const xml::Node& block, std::vector<Piece>& out) {
    out_ = &out;
    Sequence(block);
    FlushRun();
    Push(std::string());  // an opening indicator left at the end stays
    return ok_;
  }

 private:
  // An indicator; an opening one (a script's level, a group's, a fraction's, a root's
  // opening) stays on the line of what it opens.
  void Emit(std::string_view cells, bool opening = false) {
    FlushRun();
    if (opening)
      prefix_ += cells;
    else
      Push(std::string(cells));
  }

  void Push(std::string cells) {
    if (!prefix_.empty()) cells.insert(0, std::exchange(prefix_, std::string()));
    if (!cells.empty()) out_->push_back(Piece{std::move(cells), false, true});
  }

  // Dot 4, 45, 456, 5, 46, 56 and 6 and the numeric indicator only modify the cell after
  // them: a line never breaks after one.
  static bool IsPrefixCell(char c) { return std::string_view("@^_\".;,#").find(c) != std::string_view::npos; }
  // A digit, the numeric comma or the decimal point continues a number.
  static bool IsNumberCell(char c) { return (c >= 'A' && c <= 'J') || c == '1' || c == '4'; }

  // A translated run as its symbols: prefix cells with the cell they modify, a number
  // with its numeric indicator and all of its digits.
  void FlushRun() {
    if (run_.empty()) return;
    std::string cells;
    ok_ = Translate(tables_, run_, cells, unknown_) && ok_;
    run_.clear();
    std::string symbol;
    for (std::size_t k = 0; k < cells.size();) {
      const char c = cells[k++];
      symbol += c;
      if (IsPrefixCell(c) && k < cells.size()) continue;
      if (symbol.find('#') != std::string::npos) {
        while (k < cells.size() && IsNumberCell(cells[k])) symbol += cells[k++];
      }
      Push(std::exchange(symbol, std::string()));
    }
  }

  void Sequence(const xml::Node& node) {
    for (xml::Node child = node.firstChild(); child; child = child.nextSibling()) {
      if (child.nodeType() == xml::NodeType::Text || child.nodeType() == xml::NodeType::CData) {
        run_ += MathText(child.nodeValue());
      } else if (child.nodeType() == xml::NodeType::Element) {
        Element(child);
      }
    }
  }

  void Element(const xml::Node& element) {
    if (element.isElementNamed(u"munit")) {
      Unit(element);
    } else if (!element.isElementNamed(u"mlink")) {
      Sequence(element);  // arrays, boxes, spans: their content in order
    }
  }

  static xml::Node Link(const xml::Node& unit, std::u16string_view type) {
    for (xml::Node child = unit.firstChild(); child; child = child.nextSibling()) {
      if (child.isElementNamed(u"mlink") && child.getAttribute(std::string_view("type")) == type) return child;
    }
    return {};
  }

  // The text of a link when it is digits only (a simple numeric fraction).
  static bool DigitsOnly(const xml::Node& link) {
    const std::u16string text = link.isNull() ? std::u16string() : link.text();
    if (text.empty()) return false;
    for (char16_t c : text) {
      if (c < u'0' || c > u'9') return false;
    }
    return true;
  }

  // One item needs no grouping: a single symbol or a number.
  static bool SingleItem(const xml::Node& link) {
    int units = 0;
    bool structured = false;
    for (xml::Node child = link.firstChild(); child; child = child.nextSibling()) {
      if (!child.isElementNamed(u"munit")) continue;
      ++units;
      if (!Link(child, u"rsup").isNull() || !Link(child, u"rsub").isNull() || !Link(child, u"upper").isNull() ||
          !Link(child, u"under").isNull())
        structured = true;
    }
    return DigitsOnly(link) || (units == 1 && !structured);
  }

  void Grouped(const xml::Node& link) {
    if (link.isNull()) return;
    if (SingleItem(link)) {
      Sequence(link);
      return;
    }
    Emit(kGroupOpen, true);
    Sequence(link);
    Emit(kGroupClose);
  }

  // A script covers one item: what follows it is back on the base level, so the run
  // ends with it (a digit after a numeric script starts a number of its own).
  void Script(std::string_view indicator, const xml::Node& link) {
    if (link.isNull()) return;
    Emit(indicator, true);
    Grouped(link);
    FlushRun();
  }

  // A simple numeric fraction: the numeric indicator, the digits, the fraction line.
  void NumericFraction(const std::u16string& numerator, const std::u16string& denominator) {
    std::string cells = "#";
    auto digits = [&cells](const std::u16string& number) {
      for (char16_t c : number) cells += c == u'0' ? 'J' : static_cast<char>('A' + (c - u'1'));
    };
    digits(numerator);
    cells += '/';
    digits(denominator);
    Emit(cells);
  }

  void Unit(const xml::Node& unit) {
    const std::u16string text = OwnText(unit);
    const bool entity = unit.getAttribute(std::string_view("entity")) == u"1";
    const xml::Node upper = Link(unit, u"upper");
    const xml::Node under = Link(unit, u"under");
    // Left scripts stand before their base.
    for (xml::Node child = unit.firstChild(); child; child = child.nextSibling()) {
      if (!child.isElementNamed(u"mlink")) continue;
      const std::u16string type = child.getAttribute(std::string_view("type"));
      if (type == u"lsup" && !(entity && text == u"sqrt")) Script(kSuperscript, child);
      if (type == u"lsub") Script(kSubscript, child);
    }
    if (entity && text == u"frac") {
      if (DigitsOnly(upper) && DigitsOnly(under)) {
        NumericFraction(upper.text(), under.text());
      } else {
        Emit(kFractionOpen, true);
        if (!upper.isNull()) Sequence(upper);
        Emit(kFractionLine);
        if (!under.isNull()) Sequence(under);
        Emit(kFractionClose);
      }
    } else if (entity && text == u"sqrt") {
      Emit(kRootOpen, true);
      const xml::Node index = upper.isNull() ? Link(unit, u"lsup") : upper;
      Script(kSuperscript, index);
      if (!under.isNull()) Sequence(under);
      Emit(kRootClose);
    } else {
      if (entity && (text == u"lim" || text == u"max" || text == u"min" || text == u"log" || text == u"sin" ||
                     text == u"cos" || text == u"tan" || text == u"exp" || text == u"ln")) {
        run_ += text;  // a function name is its letters
        Script(kDirectlyBelow, under);
        Script(kDirectlyAbove, upper);
      } else if (entity && IsAccent(text)) {
        // The accented expression (the `under` link), then its modifier directly above
        // (a bar is the bar-over modifier of its own).
        Grouped(under);
        FlushRun();
        if (text == u"overline" || text == u"bar") {
          Emit(kBarOver);
        } else {
          Emit(kDirectlyAbove, true);
          run_ += AccentMark(text);
        }
        FlushRun();
      } else {
        run_ += entity ? EntityCharacter(text, unit) : MathText(text);
        Script(kDirectlyBelow, under);
        Script(kDirectlyAbove, upper);
      }
    }
    for (xml::Node child = unit.firstChild(); child; child = child.nextSibling()) {
      if (!child.isElementNamed(u"mlink")) continue;
      const std::u16string type = child.getAttribute(std::string_view("type"));
      if (type == u"rsub") Script(kSubscript, child);
      if (type != u"rsup" || child.getAttribute(std::string_view("mode")) == u"2") continue;
      // A second-level superscript (mode 2, the next link) is the first one's own
      // superscript: both go in one group.
      xml::Node next = child.nextSibling();
      while (next && !next.isElementNamed(u"mlink")) next = next.nextSibling();
      if (next && next.getAttribute(std::string_view("type")) == u"rsup" &&
          next.getAttribute(std::string_view("mode")) == u"2") {
        Emit(kSuperscript, true);
        Emit(kGroupOpen, true);
        Sequence(child);
        Script(kSuperscript, next);
        Emit(kGroupClose);
      } else {
        Script(kSuperscript, child);
      }
    }
  }

  static bool IsAccent(const std::u16string& name) {
    return name == u"vec" || name == u"hat" || name == u"widehat" || name == u"tilde" || name == u"widetilde" ||
           name == u"dot" || name == u"ddot" || name == u"overline" || name == u"bar" || name == u"overrightarrow";
  }

  static std::u16string AccentMark(const std::u16string& name) {
    if (name == u"vec" || name == u"overrightarrow") return u"\u2192";
    if (name == u"hat" || name == u"widehat") return u"^";
    if (name == u"tilde" || name == u"widetilde") return u"~";
    if (name == u"ddot") return u"\u00A8";
    return u"\u02D9";  // dot
  }

  // A hyphen typed in a formula is the minus sign.
  static std::u16string MathText(std::u16string text) {
    for (char16_t& c : text) {
      if (c == u'-') c = u'\u2212';
    }
    return text;
  }

  const char* tables_;
  std::u32string& unknown_;
  std::vector<Piece>* out_ = nullptr;
  std::u16string run_;
  std::string prefix_;  // opening indicators waiting for what they open
  bool ok_ = true;
};

// The pieces of a document's lines.
class UebLines {
 public:
  explicit UebLines(int grade) : textTables_(grade == 1 ? "en-ueb-g1.ctb" : "en-ueb-g2.ctb"), grade_(grade) {}

  bool Ok() const { return ok_; }
  const std::vector<std::vector<Piece>>& Lines() const { return lines_; }
  // The characters written as the unknown-character sign, in order of first use.
  const std::u32string& Unknown() const { return unknown_; }

  // The closing transcriber's note that names each unknown character by its code.
  bool AddUnknownNote() {
    if (unknown_.empty()) return true;
    std::u16string codes;
    for (char32_t c : unknown_) {
      char code[16];
      std::snprintf(code, sizeof code, "%sU+%04X", codes.empty() ? "" : " ", static_cast<unsigned>(c));
      for (const char* k = code; *k; ++k) codes += static_cast<char16_t>(*k);
    }
    std::u32string none;
    std::string cells;
    if (!Translate("en-ueb-g1.ctb", codes, cells, none)) return false;
    current_.push_back(Piece{std::string(kNoteOpen) + std::string(kUnknownSign), false, false});
    current_.push_back(Piece{" ", true, false});
    for (char c : cells) current_.push_back(Piece{std::string(1, c), c == ' ', false});
    current_.push_back(Piece{std::string(kNoteClose), false, false});
    EndLine();
    return true;
  }

  void AddBlocks(const xml::Node& node) {
    for (xml::Node child = node.firstChild(); child; child = child.nextSibling()) {
      if (child.nodeType() != xml::NodeType::Element) continue;
      if (child.isElementNamed(u"p")) {
        AppendInline(child);
        EndLine();
      } else if (!child.isElementNamed(u"head") && !child.isElementNamed(u"sheets")) {
        AddBlocks(child);
      }
    }
  }

 private:
  void EndLine() {
    FlushText();
    lines_.push_back(std::move(current_));
    current_.clear();
  }

  void FlushText() {
    if (text_.empty()) return;
    std::string cells;
    ok_ = Translate(textTables_, text_, cells, unknown_) && ok_;
    text_.clear();
    for (char c : cells) current_.push_back(Piece{std::string(1, c), c == ' ', false});
  }

  void AppendInline(const xml::Node& node) {
    for (xml::Node child = node.firstChild(); child; child = child.nextSibling()) {
      if (child.nodeType() == xml::NodeType::Text || child.nodeType() == xml::NodeType::CData) {
        for (char16_t c : child.nodeValue()) text_ += (c == u'\r' || c == u'\n' || c == u'\t') ? u' ' : c;
      } else if (child.nodeType() == xml::NodeType::Element) {
        AppendElement(child);
      }
    }
  }

  void AppendElement(const xml::Node& element) {
    if (element.isElementNamed(u"mblock")) {
      AppendFormula(element);
    } else if (element.isElementNamed(u"char") || element.isElementNamed(u"munit")) {
      const std::u16string name = element.text();
      const bool plain = element.isElementNamed(u"munit") && element.getAttribute(std::string_view("entity")).empty();
      text_ += plain ? name : EntityCharacter(name, element);
    } else if (element.isElementNamed(u"br")) {
      EndLine();
    } else if (element.isElementNamed(u"table")) {
      AppendTable(element);
    } else if (!element.isElementNamed(u"rt") && !element.isElementNamed(u"img")) {
      AppendInline(element);  // spans, styles, ruby bases, tex runs: their content
    }
  }

  void AppendFormula(const xml::Node& block) {
    FlushText();
    std::vector<Piece> pieces;
    FormulaBraille formula("en-ueb-g1.ctb", unknown_);
    ok_ = formula.Block(block, pieces) && ok_;
    // A letter outside a number (where A-J are digits) makes the formula a grade 1 word.
    bool letters = false;
    bool numeric = false;
    for (const Piece& piece : pieces) {
      for (char c : piece.cells) {
        if (c == '#') {
          numeric = true;
        } else if (!(numeric && ((c >= 'A' && c <= 'J') || c == '1' || c == '4' || c == '/'))) {
          numeric = false;
          letters = letters || (c >= 'A' && c <= 'Z');
        }
      }
    }
    // In grade 2 a letter of a formula could read as a contraction: the formula is a
    // grade 1 word (it has no spaces of its own).
    if (grade_ != 1 && letters) current_.push_back(Piece{std::string(kGrade1Word), false, false});
    current_.insert(current_.end(), pieces.begin(), pieces.end());
  }

  // A table's rows are lines of their own, the cells of a row divided by a space.
  void AppendTable(const xml::Node& table) {
    if (!current_.empty() || !text_.empty()) EndLine();
    const bool any = converter::ForEachTableCell(table, [&](const xml::Node& cell, converter::CellPlace place) {
      if (place == converter::CellPlace::NewRow) EndLine();
      if (place == converter::CellPlace::SameRow) text_ += u' ';
      for (xml::Node part = cell.firstChild(); part; part = part.nextSibling()) {
        if (part.isElementNamed(u"p")) {
          AppendInline(part);
          text_ += u' ';
        }
      }
    });
    if (any) EndLine();
  }

  const char* textTables_;
  int grade_;
  std::vector<std::vector<Piece>> lines_;
  std::vector<Piece> current_;
  std::u16string text_;
  std::u32string unknown_;
  bool ok_ = true;
};

// A line of pieces as rows of at most kLineCells cells, broken at spaces; a word longer
// than a row breaks between its pieces (inside a formula with the continuation indicator).
void AppendRows(std::string& out, const std::vector<Piece>& line) {
  std::string row;
  auto endRow = [&]() {
    while (!row.empty() && row.back() == ' ') row.pop_back();
    out += row;
    out += kLineEnd;
    row.clear();
  };
  std::size_t k = 0;
  while (k < line.size()) {
    if (line[k].space) {
      if (!row.empty()) row += ' ';
      ++k;
      continue;
    }
    std::size_t end = k;
    std::size_t width = 0;
    while (end < line.size() && !line[end].space) width += line[end++].cells.size();
    if (!row.empty() && row.size() + width > kLineCells) endRow();
    for (; k < end; ++k) {
      const Piece& piece = line[k];
      const std::size_t room = kLineCells - (piece.math && k + 1 < end ? 1 : 0);
      if (!row.empty() && row.size() + piece.cells.size() > room) {
        if (piece.math) row += kContinuation;
        endRow();
      }
      row += piece.cells;
    }
  }
  endRow();
}

}  // namespace

int ConvertXMLtoUBC(const xml::Document& document, const char* path, int grade) {
  if (path == nullptr || document.isNull() || (grade != 1 && grade != 2)) return 0;
  try {
    const xml::Node root = converter::ExportRoot(document);
    if (root.isNull() || converter::WouldReplaceSource(path, document)) return 0;
    UebLines lines(grade);
    lines.AddBlocks(root);
    if (!lines.Ok() || !lines.AddUnknownNote()) return 0;
    std::string out;
    for (const auto& line : lines.Lines()) AppendRows(out, line);
    return converter::WriteWholeFile(path, out) ? 1 : 0;
  } catch (const std::exception&) {
    return 0;  // a DOM failure or no memory: nothing is written
  }
}
