// Unified English Braille of a document, as a BRF file.
//
// Text goes through liblouis (the UEB grade 1 or grade 2 table) in dot-pattern mode and
// the patterns are written as North American braille ASCII; bold, italic and underlined
// text is given to liblouis as emphasis, which places the symbol, word and passage
// indicators and their terminators. A word with print sub- or superscripts (H₂O, m²) is
// written like a formula, with level indicators. Formulas are in UEB
// technical notation: runs of plain symbols (letters, digits, operators, Greek) go
// through the grade 1 table, which carries liblouis's UEB mathematics and so places the
// numeric and grade 1 indicators; the structures liblouis cannot see in a linear text
// are ours: fractions (open, line, close indicators; the complex ones around a fraction
// that holds a fraction), roots (open and close, the index as a superscript after the
// opening), scripts (level indicators, grouped when more than one item; primes stay on
// the base level), limits (directly below, directly above), function names (followed
// by a space before their argument, as in print), equation numbers (apart from the
// formula by a space) and arrays (a matrix row a line, each between the matrix's
// brackets). In grade 2 each symbols-sequence of a formula that a contraction could
// misread is a grade 1 word.
//
// Mathematical letters and digits and full-width forms go to liblouis as their plain
// characters. A character the tables do not know is written as UEB's transcriber-defined
// sign (never as liblouis's escape text) and a transcriber's note at the end of the file
// names each such character by its code.
//
// A paragraph begins in cell 3, its runover lines in cell 1. Lines hold at most 40 cells
// and break between words. A formula has no spaces of its
// own: when it does not fit on a line it breaks between two of its symbols, never inside
// an indicator's cell sequence, and the broken line ends in the continuation indicator.
#include <liblouis/liblouis.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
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

// A paragraph's first line begins in cell 3.
constexpr std::size_t kParagraphIndent = 2;

// UEB indicators in braille ASCII.
// General fraction indicators; a fraction whose numerator or denominator holds a
// fraction takes the complex fraction indicators (dot 6 before each).
constexpr std::string_view kFractionOpen = "(";
constexpr std::string_view kFractionLine = "./";
constexpr std::string_view kFractionClose = ")";
constexpr std::string_view kComplexFractionOpen = ",(";
constexpr std::string_view kComplexFractionLine = ",./";
constexpr std::string_view kComplexFractionClose = ",)";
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
constexpr std::string_view kGrade1Symbol = ";";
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
// forms, when not empty, holds each code point's emphasis (liblouis typeform bits).
// The output is never cut: a translation that does not fit is retried with more room.
bool TranslateRun(const char* tables, const std::vector<widechar>& in, const std::vector<formtype>& forms,
                  std::string& out) {
  if (in.empty()) return true;
  for (std::size_t room = in.size() * 4 + 16; room <= in.size() * kMaxGrowth + 16; room *= 2) {
    std::vector<widechar> cells(room);
    int inLength = static_cast<int>(in.size());
    int outLength = static_cast<int>(room);
    // liblouis may write into the typeform array: each attempt starts from a copy.
    std::vector<formtype> typeform = forms;
    if (!typeform.empty()) typeform.resize(room, 0);
    if (lou_translateString(tables, in.data(), &inLength, cells.data(), &outLength,
                            typeform.empty() ? nullptr : typeform.data(), nullptr, dotsIO) == 0)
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
  const bool ok = TranslateRun(tables, {static_cast<widechar>(c)}, {}, cells) && cells.rfind(kEscapeStart, 0) != 0;
  known.emplace(key, ok);
  return ok;
}

// The braille ASCII of text through the table list; false when liblouis fails. A
// character the tables do not know is written as the unknown-character sign and added
// to unknown (once). forms is empty or holds the emphasis of each UTF-16 unit of text.
bool Translate(const char* tables, std::u16string_view text, std::string& out, std::u32string& unknown,
               const std::vector<formtype>& forms = {}) {
  std::vector<widechar> run;
  std::vector<formtype> runForms;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const formtype form = pos < forms.size() ? forms[pos] : 0;
    const char32_t c = TableCharacter(text::NextCodePoint(text, pos));
    if (TablesKnow(tables, c)) {
      run.push_back(static_cast<widechar>(c));
      if (!forms.empty()) runForms.push_back(form);
      continue;
    }
    if (!TranslateRun(tables, run, runForms, out)) return false;
    run.clear();
    runForms.clear();
    out += kUnknownSign;
    if (unknown.find(c) == std::u32string::npos) unknown += c;
  }
  return TranslateRun(tables, run, runForms, out);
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
  bool math = false;     // a formula's symbol: a break before it takes the continuation indicator
  bool grade1 = false;   // a contraction could misread it: in grade 2 its sequence is a grade 1 word
  bool lineEnd = false;  // the line ends here (between the rows of an array)
};

// Whether a code point is a letter or digit of a formula (an argument a function name
// stands apart from).
bool IsLetterOrDigit(char32_t c) {
  c = converter::PlainOfMathAlphanumeric(c);
  return (c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || (c >= 0x391 && c <= 0x3FF);
}

// The cells UEB writes around an array, by the marray type (or rightpar) value.
struct Fence {
  std::u16string_view type;
  std::string_view open;
  std::string_view close;
};
constexpr Fence kFences[] = {
    {u"parenthesis", "\"<", "\">"}, {u"bracket", ".<", ".>"},      {u"curly", "_<", "_>"},
    {u"vert", "_\\", "_\\"},        {u"norm", "_\\_\\", "_\\_\\"}, {u"angle", "@<", "@>"},
};

std::string_view FenceCells(std::u16string_view type, bool open) {
  for (const Fence& fence : kFences) {
    if (converter::SameNoCase(type, std::string(fence.type.begin(), fence.type.end())))
      return open ? fence.open : fence.close;
  }
  return {};
}

// Whether a box is an equation number: "eqno" on the right, "leqno" on the left (0 none).
int NumberSide(const xml::Node& box) {
  if (!box.isElementNamed(u"box")) return 0;
  const std::u16string style = box.getAttribute(std::string_view("style"));
  if (converter::SameNoCase(style, "eqno")) return 1;
  if (converter::SameNoCase(style, "leqno")) return -1;
  return 0;
}

// The formula's symbols, as pieces that a line may break between. Also the braille of a
// word of text with print scripts, built from its text runs and levels.
class FormulaBraille {
 public:
  FormulaBraille(const char* tables, std::u32string& unknown) : tables_(tables), unknown_(unknown) {}

  void Block(const xml::Node& block) { Sequence(block); }

  // Text of a word, as it is printed.
  void Text(std::u16string_view text) { run_ += text; }

  // A print sub- or superscript of a word: the level indicator covers one item, so
  // anything more is grouped.
  void Level(std::string_view indicator, const std::u16string& content) {
    Emit(indicator, true);
    std::size_t pos = 0;
    std::size_t count = 0;
    bool digits = true;
    while (pos < content.size()) {
      const char32_t c = text::NextCodePoint(content, pos);
      digits = digits && c >= U'0' && c <= U'9';
      ++count;
    }
    const bool group = count > 1 && !digits;
    if (group) Emit(kGroupOpen, true);
    run_ += content;
    FlushRun();
    if (group) Emit(kGroupClose);
  }

  // The pieces so far; false when a translation failed.
  bool Finish(std::vector<Piece>& out) {
    FlushRun();
    Push(std::string());  // an opening indicator left at the end stays
    out = std::move(pieces_);
    pieces_.clear();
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
      Push(std::string(cells), true);
  }

  void Push(std::string cells, bool grade1 = false) {
    if (!prefix_.empty()) {
      cells.insert(0, std::exchange(prefix_, std::string()));
      grade1 = true;  // every opening indicator reads as a contraction in grade 2
    }
    if (cells.empty()) return;
    // Numeric mode lasts from the numeric indicator through digits, the numeric comma,
    // the decimal point and a simple fraction's line.
    for (char c : cells) numeric_ = c == '#' || (numeric_ && (IsNumberCell(c) || c == '/'));
    pieces_.push_back(Piece{std::move(cells), false, true, grade1});
  }

  void Space() {
    FlushRun();
    pieces_.push_back(Piece{" ", true});
    numeric_ = false;
  }

  void LineEnd() {
    FlushRun();
    pieces_.push_back(Piece{std::string(), false, false, false, true});
    numeric_ = false;
  }

  // Dot 4, 45, 456, 5, 46, 56 and 6 and the numeric indicator only modify the cell after
  // them: a line never breaks after one.
  static bool IsPrefixCell(char c) { return std::string_view("@^_\".;,#").find(c) != std::string_view::npos; }
  // A digit, the numeric comma or the decimal point continues a number.
  static bool IsNumberCell(char c) { return (c >= 'A' && c <= 'J') || c == '1' || c == '4'; }

  // A translated run as its symbols: prefix cells with the cell they modify, a number
  // with its numeric indicator and all of its digits. A letter a-j right after a number
  // takes the grade 1 indicator, or it would read as a digit.
  void FlushRun() {
    if (run_.empty()) return;
    std::string cells;
    ok_ = Translate(tables_, run_, cells, unknown_) && ok_;
    run_.clear();
    if (numeric_ && prefix_.empty() && !cells.empty() && cells[0] >= 'A' && cells[0] <= 'J')
      cells.insert(0, kGrade1Symbol);
    std::string symbol;
    bool inNumber = false;
    for (std::size_t k = 0; k < cells.size();) {
      const char c = cells[k++];
      if (c == ' ') {
        Space();
        continue;
      }
      symbol += c;
      if (IsPrefixCell(c) && k < cells.size()) continue;
      if (symbol.find('#') != std::string::npos) {
        while (k < cells.size() && IsNumberCell(cells[k])) symbol += cells[k++];
      }
      // A letter outside a number could read as a word or a contraction in grade 2.
      bool letters = false;
      for (char s : symbol) {
        inNumber = s == '#' || (inNumber && IsNumberCell(s));
        letters = letters || (!inNumber && s >= 'A' && s <= 'Z');
      }
      Push(std::exchange(symbol, std::string()), letters);
    }
  }

  // The children of a node in order. A function name stands apart from an argument
  // that follows it (sin x), not from a bracket or an operator (sin(x), sin + ...).
  void Sequence(const xml::Node& node) {
    bool afterFunction = false;
    for (xml::Node child = node.firstChild(); child; child = child.nextSibling()) {
      const bool text = child.nodeType() == xml::NodeType::Text || child.nodeType() == xml::NodeType::CData;
      if (!text && child.nodeType() != xml::NodeType::Element) continue;
      if (afterFunction && StartsArgument(child)) Space();
      afterFunction = false;
      if (text) {
        run_ += MathText(child.nodeValue());
      } else {
        afterFunction = Element(child);
      }
    }
  }

  // The content of a link, one level in from the formula's own line.
  void Link(const xml::Node& link) {
    ++depth_;
    Sequence(link);
    --depth_;
  }

  // Whether the element was a function name.
  bool Element(const xml::Node& element) {
    if (element.isElementNamed(u"munit")) return Unit(element);
    if (element.isElementNamed(u"marray")) {
      Array(element);
    } else if (const int side = NumberSide(element); side != 0) {
      EquationNumber(element, side);
    } else if (!element.isElementNamed(u"mlink")) {
      Sequence(element);  // boxes, spans: their content in order
    }
    return false;
  }

  static const tagCODEDATA* Record(const xml::Node& unit) {
    if (unit.getAttribute(std::string_view("entity")) != u"1") return nullptr;
    return FindEntity(text::Utf16ToUtf8(OwnText(unit)).c_str(), 0, 0, nullptr, 0);
  }

  static bool IsFunctionName(const xml::Node& unit) {
    const tagCODEDATA* record = Record(unit);
    return record != nullptr && record->IsFunction();
  }

  // Whether a node begins an argument: a letter, a digit, a fraction, a root, a function.
  static bool StartsArgument(const xml::Node& node) {
    if (node.nodeType() == xml::NodeType::Text || node.nodeType() == xml::NodeType::CData) {
      const std::u16string value = node.nodeValue();
      std::size_t pos = 0;
      return !value.empty() && IsLetterOrDigit(text::NextCodePoint(value, pos));
    }
    if (!node.isElementNamed(u"munit")) return false;
    const std::u16string text = OwnText(node);
    if (node.getAttribute(std::string_view("entity")) != u"1") {
      std::size_t pos = 0;
      return !text.empty() && IsLetterOrDigit(text::NextCodePoint(text, pos));
    }
    if (text == u"frac" || text == u"sqrt" || IsFunctionName(node)) return true;
    const tagCODEDATA* record = Record(node);
    return record != nullptr && IsLetterOrDigit(record->unicode);
  }

  static xml::Node LinkOf(const xml::Node& unit, std::u16string_view type) {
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

  // One item needs no grouping: a single symbol, a number or an array.
  static bool SingleItem(const xml::Node& link) {
    int units = 0;
    bool structured = false;
    for (xml::Node child = link.firstChild(); child; child = child.nextSibling()) {
      if (child.isElementNamed(u"marray")) ++units;
      if (!child.isElementNamed(u"munit")) continue;
      ++units;
      if (!LinkOf(child, u"rsup").isNull() || !LinkOf(child, u"rsub").isNull() || !LinkOf(child, u"upper").isNull() ||
          !LinkOf(child, u"under").isNull())
        structured = true;
    }
    return DigitsOnly(link) || (units == 1 && !structured);
  }

  // Whether a fraction stands anywhere inside a link.
  static bool HoldsFraction(const xml::Node& link) {
    if (link.isNull()) return false;
    std::vector<xml::Node> open{link};
    while (!open.empty()) {
      const xml::Node node = open.back();
      open.pop_back();
      for (xml::Node child = node.firstChild(); child; child = child.nextSibling()) {
        if (child.nodeType() != xml::NodeType::Element) continue;
        if (child.isElementNamed(u"munit") && child.getAttribute(std::string_view("entity")) == u"1" &&
            OwnText(child) == u"frac")
          return true;
        open.push_back(child);
      }
    }
    return false;
  }

  // A superscript of primes only: the primes are written on the base level.
  static int Primes(const xml::Node& link) {
    int primes = 0;
    for (xml::Node child = link.firstChild(); child; child = child.nextSibling()) {
      if (child.nodeType() == xml::NodeType::Text || child.nodeType() == xml::NodeType::CData) {
        if (child.nodeValue().find_first_not_of(u" \t\r\n") != std::u16string::npos) return 0;
        continue;
      }
      if (!child.isElementNamed(u"munit") || child.firstChild().nextSibling()) return 0;
      const std::u16string text = OwnText(child);
      if (text != u"prime" && text != u"\u2032" && text != u"'") return 0;
      ++primes;
    }
    return primes;
  }

  void Grouped(const xml::Node& link) {
    if (link.isNull()) return;
    if (SingleItem(link)) {
      Link(link);
      return;
    }
    Emit(kGroupOpen, true);
    Link(link);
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
    FlushRun();
    Push(cells);
  }

  void Fraction(const xml::Node& upper, const xml::Node& under) {
    if (DigitsOnly(upper) && DigitsOnly(under)) {
      NumericFraction(upper.text(), under.text());
      return;
    }
    const bool complex = HoldsFraction(upper) || HoldsFraction(under);
    Emit(complex ? kComplexFractionOpen : kFractionOpen, true);
    if (!upper.isNull()) Link(upper);
    Emit(complex ? kComplexFractionLine : kFractionLine);
    if (!under.isNull()) Link(under);
    Emit(complex ? kComplexFractionClose : kFractionClose);
  }

  // An equation number, in parentheses as printed, a space apart from its formula.
  void EquationNumber(const xml::Node& box, int side) {
    FlushRun();
    if (side > 0 && !pieces_.empty()) Space();
    run_ += u"(";
    Sequence(box);
    run_ += u")";
    FlushRun();
    if (side < 0) Space();
  }

  // One row of an array: its cells (parted by Tab units) and its equation number.
  struct Row {
    std::vector<std::vector<Piece>> cells;
    std::vector<Piece> number;
    int numberSide = 0;
  };

  // The pieces a node writes, apart from the formula's own.
  template <typename Write>
  std::vector<Piece> Apart(Write write) {
    FlushRun();
    std::vector<Piece> saved = std::exchange(pieces_, {});
    std::string prefix = std::exchange(prefix_, std::string());
    const bool numeric = std::exchange(numeric_, false);
    write();
    FlushRun();
    Push(std::string());
    std::vector<Piece> written = std::exchange(pieces_, std::move(saved));
    prefix_ = std::move(prefix);
    numeric_ = numeric;
    return written;
  }

  Row ArrayRow(const xml::Node& elem) {
    Row row;
    row.cells.emplace_back();
    for (xml::Node child = elem.firstChild(); child; child = child.nextSibling()) {
      if (child.isElementNamed(u"munit") && child.getAttribute(std::string_view("entity")) == u"1" &&
          OwnText(child) == u"Tab") {
        row.cells.emplace_back();
      } else if (const int side = NumberSide(child); side != 0) {
        row.number = Apart([&] { EquationNumber(child, 0); });
        row.numberSide = side;
      } else if (child.nodeType() == xml::NodeType::Element) {
        std::vector<Piece> cells = Apart([&] { Element(child); });
        row.cells.back().insert(row.cells.back().end(), cells.begin(), cells.end());
      }
    }
    return row;
  }

  // An array's rows. In the formula's own line a row is a line of its own, between the
  // array's brackets, its cells a space apart; the rows of an equation array or a
  // written calculation are each one expression. Inside a script or a fraction the rows
  // stay on the line, each grouped.
  void Array(const xml::Node& array) {
    const std::u16string type = array.getAttribute(std::string_view("type"));
    const std::u16string right =
        array.hasAttribute(std::string_view("rightpar")) ? array.getAttribute(std::string_view("rightpar")) : type;
    const bool expressions = converter::SameNoCase(type, "eqnarray") || converter::SameNoCase(type, "eqnarray*") ||
                             converter::SameNoCase(type, "plus") || converter::SameNoCase(type, "minus") ||
                             converter::SameNoCase(type, "times") || converter::SameNoCase(type, "div");
    const bool spatial = depth_ == 0;
    std::vector<Row> rows;
    for (xml::Node elem = array.firstChild(); elem; elem = elem.nextSibling()) {
      if (elem.isElementNamed(u"melem")) rows.push_back(ArrayRow(elem));
    }
    FlushRun();
    // Pieces written apart join the formula's, after any opening indicator waiting.
    auto append = [this](std::vector<Piece> pieces) {
      if (!pieces.empty() && !prefix_.empty()) {
        pieces.front().cells.insert(0, std::exchange(prefix_, std::string()));
        pieces.front().grade1 = true;
      }
      pieces_.insert(pieces_.end(), pieces.begin(), pieces.end());
      numeric_ = false;
    };
    if (spatial) LineEnd();
    if (!spatial) Push(std::string(FenceCells(type, true)));
    for (const Row& row : rows) {
      if (!spatial && &row != &rows.front()) Space();
      if (row.numberSide < 0) {
        append(row.number);
        Space();
      }
      if (spatial) Push(std::string(FenceCells(type, true)));
      if (!spatial) Emit(kGroupOpen, true);
      for (std::size_t k = 0; k < row.cells.size(); ++k) {
        if (k > 0 && !expressions) Space();
        append(row.cells[k]);
      }
      if (!spatial) Emit(kGroupClose);
      if (spatial) Push(std::string(FenceCells(right, false)));
      if (row.numberSide > 0) {
        Space();
        append(row.number);
      }
      if (spatial) LineEnd();
    }
    if (!spatial) Push(std::string(FenceCells(right, false)));
  }

  // Whether the unit was a function name.
  bool Unit(const xml::Node& unit) {
    const std::u16string text = OwnText(unit);
    const bool entity = unit.getAttribute(std::string_view("entity")) == u"1";
    const xml::Node upper = LinkOf(unit, u"upper");
    const xml::Node under = LinkOf(unit, u"under");
    const bool function = IsFunctionName(unit);
    // Left scripts stand before their base.
    for (xml::Node child = unit.firstChild(); child; child = child.nextSibling()) {
      if (!child.isElementNamed(u"mlink")) continue;
      const std::u16string type = child.getAttribute(std::string_view("type"));
      if (type == u"lsup" && !(entity && text == u"sqrt")) Script(kSuperscript, child);
      if (type == u"lsub") Script(kSubscript, child);
    }
    if (entity && text == u"frac") {
      Fraction(upper, under);
    } else if (entity && text == u"sqrt") {
      Emit(kRootOpen, true);
      const xml::Node index = upper.isNull() ? LinkOf(unit, u"lsup") : upper;
      Script(kSuperscript, index);
      if (!under.isNull()) Link(under);
      Emit(kRootClose);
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
      // A function name is its letters.
      run_ += function || !entity ? MathText(text) : MathText(EntityCharacter(text, unit));
      Script(kDirectlyBelow, under);
      Script(kDirectlyAbove, upper);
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
      const bool second = next && next.getAttribute(std::string_view("type")) == u"rsup" &&
                          next.getAttribute(std::string_view("mode")) == u"2";
      if (const int primes = Primes(child); primes > 0 && !second) {
        // Primes are no superscript in braille: f′ is f and the prime sign.
        FlushRun();
        run_ += std::u16string(static_cast<std::size_t>(primes), u'\u2032');
        FlushRun();
      } else if (second) {
        Emit(kSuperscript, true);
        Emit(kGroupOpen, true);
        Link(child);
        Script(kSuperscript, next);
        Emit(kGroupClose);
      } else {
        Script(kSuperscript, child);
      }
    }
    return function;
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

  // Characters typed in a formula as the signs they stand for: a hyphen is the minus
  // sign, an apostrophe the prime, a middle dot the multiplication dot.
  static std::u16string MathText(std::u16string text) {
    for (char16_t& c : text) {
      if (c == u'-') c = u'\u2212';
      if (c == u'\'') c = u'\u2032';
      if (c == u'\u00B7' || c == u'\u30FB') c = u'\u22C5';
    }
    return text;
  }

  const char* tables_;
  std::u32string& unknown_;
  std::vector<Piece> pieces_;
  std::u16string run_;
  std::string prefix_;    // opening indicators waiting for what they open
  bool numeric_ = false;  // the last piece ends in numeric mode
  int depth_ = 0;         // links entered: 0 on the formula's own line
  bool ok_ = true;
};

// A line of the document: its pieces, and the blank cells before its first row.
struct Line {
  std::vector<Piece> pieces;
  std::size_t indent = 0;
};

// The inline elements of text that are emphasis, and liblouis's emphasis class for each.
struct Emphasis {
  std::u16string_view element;
  const char* emphasisClass;
};
constexpr Emphasis kEmphases[] = {{u"b", "bold"}, {u"i", "italic"}, {u"u", "underline"}};

// The tables formulas and words with print scripts go through.
constexpr const char* kMathTables = "en-ueb-g1.ctb";

// The pieces of a document's lines.
class UebLines {
 public:
  explicit UebLines(int grade) : textTables_(grade == 1 ? "en-ueb-g1.ctb" : "en-ueb-g2.ctb"), grade_(grade) {}

  bool Ok() const { return ok_; }
  const std::vector<Line>& Lines() const { return lines_; }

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
    if (!Translate(kMathTables, codes, cells, none)) return false;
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
        indent_ = kParagraphIndent;
        afterRows_ = false;
        AppendInline(child);
        FlushText();
        // The last row of an array has ended its line already.
        if (!afterRows_ || !current_.empty()) EndLine();
      } else if (!child.isElementNamed(u"head") && !child.isElementNamed(u"sheets")) {
        AddBlocks(child);
      }
    }
  }

 private:
  void EndLine() {
    FlushText();
    lines_.push_back(Line{std::move(current_), indent_});
    current_.clear();
    indent_ = 0;
  }

  void AddText(std::u16string_view text) {
    text_ += text;
    forms_.resize(text_.size(), emphasis_);
  }

  void FlushText() {
    FinishWord();
    if (text_.empty()) return;
    std::string cells;
    ok_ = Translate(textTables_, text_, cells, unknown_, forms_) && ok_;
    text_.clear();
    forms_.clear();
    for (char c : cells) current_.push_back(Piece{std::string(1, c), c == ' ', false});
  }

  void AppendInline(const xml::Node& node) {
    for (xml::Node child = node.firstChild(); child; child = child.nextSibling()) {
      if (child.nodeType() == xml::NodeType::Text || child.nodeType() == xml::NodeType::CData) {
        std::u16string text = child.nodeValue();
        for (char16_t& c : text) c = (c == u'\r' || c == u'\n' || c == u'\t') ? u' ' : c;
        if (word_) {
          // A word with print scripts goes on to the next space.
          const std::size_t space = std::min(text.find(u' '), text.size());
          word_->Text(std::u16string_view(text).substr(0, space));
          if (space == text.size()) continue;
          FinishWord();
          text.erase(0, space);
        }
        AddText(text);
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
      const std::u16string text = plain ? name : EntityCharacter(name, element);
      if (word_)
        word_->Text(text);
      else
        AddText(text);
    } else if (element.isElementNamed(u"br")) {
      EndLine();
    } else if (element.isElementNamed(u"table")) {
      AppendTable(element);
    } else if (element.isElementNamed(u"sub") || element.isElementNamed(u"sup")) {
      AppendScript(element);
    } else if (const int side = NumberSide(element); side != 0) {
      // An equation number in print's parentheses, a space apart from its formula.
      if (side > 0 && (!text_.empty() || !current_.empty()) && (text_.empty() || text_.back() != u' ')) AddText(u" ");
      AddText(u"(" + element.text() + u")");
      if (side < 0) AddText(u" ");
    } else if (!element.isElementNamed(u"rt") && !element.isElementNamed(u"img")) {
      // Spans, styles, ruby bases, tex runs: their content, emphasised as marked.
      const formtype outer = emphasis_;
      for (const Emphasis& emphasis : kEmphases) {
        if (element.isElementNamed(emphasis.element))
          emphasis_ |= lou_getTypeformForEmphClass(textTables_, emphasis.emphasisClass);
      }
      AppendInline(element);
      emphasis_ = outer;
    }
  }

  // A print sub- or superscript in text: its word (from the last space) is written
  // like a formula, the script after its level indicator.
  void AppendScript(const xml::Node& script) {
    if (!word_) {
      const std::size_t space = text_.find_last_of(u' ');
      const std::size_t start = space == std::u16string::npos ? 0 : space + 1;
      const std::u16string head = text_.substr(start);
      text_.resize(start);
      forms_.resize(start);
      FlushText();
      word_.emplace(kMathTables, unknown_);
      word_->Text(head);
    }
    word_->Level(script.isElementNamed(u"sup") ? kSuperscript : kSubscript, script.text());
  }

  void FinishWord() {
    if (!word_) return;
    std::vector<Piece> pieces;
    ok_ = word_->Finish(pieces) && ok_;
    word_.reset();
    AppendPieces(pieces);
  }

  void AppendFormula(const xml::Node& block) {
    FlushText();
    FormulaBraille formula(kMathTables, unknown_);
    formula.Block(block);
    std::vector<Piece> pieces;
    ok_ = formula.Finish(pieces) && ok_;
    AppendPieces(pieces);
  }

  // Pieces of a formula or of a word with scripts. In grade 2 a letter or an indicator
  // of theirs could read as a contraction: each symbols-sequence that holds one is a
  // grade 1 word.
  void AppendPieces(const std::vector<Piece>& pieces) {
    bool sequenceStart = true;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
      const Piece& piece = pieces[k];
      if (piece.lineEnd) {
        if (!current_.empty()) EndLine();
        indent_ = 0;  // the rows of an array begin in cell 1
        afterRows_ = true;
        sequenceStart = true;
        continue;
      }
      if (piece.space) {
        current_.push_back(piece);
        sequenceStart = true;
        continue;
      }
      if (sequenceStart && grade_ != 1) {
        std::size_t end = k;
        bool grade1 = false;
        for (; end < pieces.size() && !pieces[end].space && !pieces[end].lineEnd; ++end)
          grade1 = grade1 || pieces[end].grade1;
        // A single letter takes the grade 1 symbol indicator, a longer sequence the word one.
        const bool letter = end == k + 1 && piece.cells.size() == 1 && piece.cells[0] >= 'A' && piece.cells[0] <= 'Z';
        if (grade1) current_.push_back(Piece{std::string(letter ? kGrade1Symbol : kGrade1Word), false, false});
      }
      sequenceStart = false;
      current_.push_back(piece);
    }
  }

  // A table's rows are lines of their own, the cells of a row divided by a space.
  void AppendTable(const xml::Node& table) {
    if (!current_.empty() || !text_.empty() || word_) EndLine();
    indent_ = 0;
    const bool any = converter::ForEachTableCell(table, [&](const xml::Node& cell, converter::CellPlace place) {
      if (place == converter::CellPlace::NewRow) EndLine();
      if (place == converter::CellPlace::SameRow) AddText(u" ");
      for (xml::Node part = cell.firstChild(); part; part = part.nextSibling()) {
        if (part.isElementNamed(u"p")) {
          AppendInline(part);
          AddText(u" ");
        }
      }
    });
    if (any) EndLine();
  }

  const char* textTables_;
  int grade_;
  std::vector<Line> lines_;
  std::vector<Piece> current_;
  std::size_t indent_ = 0;  // of the line being built
  std::u16string text_;
  std::vector<formtype> forms_;         // the emphasis of each unit of text_
  formtype emphasis_ = 0;               // of the text being read
  std::optional<FormulaBraille> word_;  // a word with print scripts, until its end
  bool afterRows_ = false;              // the last line was ended by an array's row
  std::u32string unknown_;
  bool ok_ = true;
};

// A line as rows of at most kLineCells cells, broken at spaces; a word longer than a row
// breaks between its pieces (inside a formula with the continuation indicator).
void AppendRows(std::string& out, const Line& line) {
  std::string row(line.indent, ' ');
  std::size_t lead = line.indent;  // the blank cells before the row's first word
  auto endRow = [&]() {
    while (!row.empty() && row.back() == ' ') row.pop_back();
    out += row;
    out += kLineEnd;
    row.clear();
    lead = 0;
  };
  const std::vector<Piece>& pieces = line.pieces;
  std::size_t k = 0;
  while (k < pieces.size()) {
    if (pieces[k].space) {
      if (row.size() > lead) row += ' ';
      ++k;
      continue;
    }
    std::size_t end = k;
    std::size_t width = 0;
    while (end < pieces.size() && !pieces[end].space) width += pieces[end++].cells.size();
    if (row.size() > lead && row.size() + width > kLineCells) endRow();
    for (; k < end; ++k) {
      const Piece& piece = pieces[k];
      const std::size_t room = kLineCells - (piece.math && k + 1 < end ? 1 : 0);
      if (row.size() > lead && row.size() + piece.cells.size() > room) {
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
