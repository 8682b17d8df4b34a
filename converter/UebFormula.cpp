#include "converter/UebFormula.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/codetable/Glyphbank.h"
#include "converter/OmlMath.h"
#include "platform/text/Encoding.h"

namespace converter::ueb {

namespace {

// North American braille ASCII, indexed by the dot pattern (dot 1 the lowest bit). The
// standard upper range: readers take 0x60-0x7F (liblouis's display) as 0x40-0x5F.
constexpr std::string_view kBrailleAscii = " A1B'K2L@CIF/MSP\"E3H9O6R^DJG>NTQ,*5<-U8V.%[$+X!&;:4\\0Z7(_?W]#Y)=";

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
constexpr std::string_view kDirectlyAbove = ".9";
constexpr std::string_view kDirectlyBelow = ".5";
constexpr std::string_view kBarOver = ":";
constexpr std::string_view kGroupOpen = "<";
constexpr std::string_view kGroupClose = ">";
// liblouis's own escape text for a character it does not know begins so.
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
  c = PlainOfMathAlphanumeric(c);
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

// Whether a code point is a letter or digit of a formula (an argument a function name
// stands apart from).
bool IsLetterOrDigit(char32_t c) {
  c = PlainOfMathAlphanumeric(c);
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
    if (SameNoCase(type, std::string(fence.type.begin(), fence.type.end()))) return open ? fence.open : fence.close;
  }
  return {};
}

// Dot 4, 45, 456, 5, 46, 56 and 6 and the numeric indicator only modify the cell after
// them: a line never breaks after one.
bool IsPrefixCell(char c) { return std::string_view("@^_\".;,#").find(c) != std::string_view::npos; }

// A digit, the numeric comma or the decimal point continues a number.
bool IsNumberCell(char c) { return (c >= 'A' && c <= 'J') || c == '1' || c == '4'; }

const tagCODEDATA* Record(const xml::Node& unit) {
  if (unit.getAttribute(std::string_view("entity")) != u"1") return nullptr;
  return FindEntity(text::Utf16ToUtf8(OwnText(unit)).c_str(), 0, 0, nullptr, 0);
}

bool IsFunctionName(const xml::Node& unit) {
  const tagCODEDATA* record = Record(unit);
  return record != nullptr && record->IsFunction();
}

// Whether a node begins an argument: a letter, a digit, a fraction, a root, a function.
bool StartsArgument(const xml::Node& node) {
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

xml::Node LinkOf(const xml::Node& unit, std::u16string_view type) {
  for (xml::Node child = unit.firstChild(); child; child = child.nextSibling()) {
    if (child.isElementNamed(u"mlink") && child.getAttribute(std::string_view("type")) == type) return child;
  }
  return {};
}

// The text of a link when it is digits only (a simple numeric fraction).
bool DigitsOnly(const xml::Node& link) {
  const std::u16string text = link.isNull() ? std::u16string() : link.text();
  if (text.empty()) return false;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return false;
  }
  return true;
}

// One item needs no grouping: a single symbol, a number or an array.
bool SingleItem(const xml::Node& link) {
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
bool HoldsFraction(const xml::Node& link) {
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
int Primes(const xml::Node& link) {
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

bool IsAccent(const std::u16string& name) {
  return name == u"vec" || name == u"hat" || name == u"widehat" || name == u"tilde" || name == u"widetilde" ||
         name == u"dot" || name == u"ddot" || name == u"overline" || name == u"bar" || name == u"overrightarrow";
}

std::u16string AccentMark(const std::u16string& name) {
  if (name == u"vec" || name == u"overrightarrow") return u"\u2192";
  if (name == u"hat" || name == u"widehat") return u"^";
  if (name == u"tilde" || name == u"widetilde") return u"~";
  if (name == u"ddot") return u"\u00A8";
  return u"\u02D9";  // dot
}

// Characters typed in a formula as the signs they stand for: a hyphen is the minus
// sign, an apostrophe the prime, a middle dot the multiplication dot.
std::u16string MathText(std::u16string text) {
  for (char16_t& c : text) {
    if (c == u'-') c = u'\u2212';
    if (c == u'\'') c = u'\u2032';
    if (c == u'\u00B7' || c == u'\u30FB') c = u'\u22C5';
  }
  return text;
}

}  // namespace

bool Translate(const char* tables, std::u16string_view text, std::string& out, std::u32string& unknown,
               const std::vector<formtype>& forms) {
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

std::u16string EntityCharacter(const std::u16string& name, const xml::Node& element) {
  const std::string style = text::Utf16ToUtf8(element.getAttribute(std::string_view("style")));
  const tagCODEDATA* record = FindEntity(text::Utf16ToUtf8(name).c_str(), 0, 0, style.c_str(), 0);
  if (record != nullptr && record->unicode != 0) return std::u16string(1, static_cast<char16_t>(record->unicode));
  return name;
}

int NumberSide(const xml::Node& box) {
  if (!box.isElementNamed(u"box")) return 0;
  const std::u16string style = box.getAttribute(std::string_view("style"));
  if (SameNoCase(style, "eqno")) return 1;
  if (SameNoCase(style, "leqno")) return -1;
  return 0;
}

void UebFormula::Level(std::string_view indicator, const std::u16string& content) {
  if (content.empty()) return;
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

bool UebFormula::Finish(std::vector<Piece>& out) {
  FlushRun();
  Push(std::string());  // an opening indicator left at the end stays
  out = std::move(pieces_);
  pieces_.clear();
  return ok_;
}

void UebFormula::Emit(std::string_view cells, bool opening) {
  FlushRun();
  if (opening)
    prefix_ += cells;
  else
    Push(std::string(cells), true);
}

void UebFormula::Push(std::string cells, bool grade1) {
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

void UebFormula::Space() {
  FlushRun();
  pieces_.push_back(Piece{" ", true});
  numeric_ = false;
}

void UebFormula::LineEnd() {
  FlushRun();
  pieces_.push_back(Piece{std::string(), false, false, false, true});
  numeric_ = false;
}

void UebFormula::FlushRun() {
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

void UebFormula::Sequence(const xml::Node& node) { Children(node.firstChild(), xml::Node()); }

void UebFormula::Children(const xml::Node& first, const xml::Node& stop) {
  bool afterFunction = false;
  for (xml::Node child = first; child && !(stop && child == stop); child = child.nextSibling()) {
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

void UebFormula::Link(const xml::Node& link) {
  ++depth_;
  Sequence(link);
  --depth_;
}

bool UebFormula::Element(const xml::Node& element) {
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

void UebFormula::Grouped(const xml::Node& link) {
  if (link.isNull()) return;
  if (SingleItem(link)) {
    Link(link);
    return;
  }
  Emit(kGroupOpen, true);
  Link(link);
  Emit(kGroupClose);
}

void UebFormula::Script(std::string_view indicator, const xml::Node& link) {
  if (link.isNull()) return;
  Emit(indicator, true);
  Grouped(link);
  FlushRun();
}

void UebFormula::NumericFraction(const std::u16string& numerator, const std::u16string& denominator) {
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

void UebFormula::Fraction(const xml::Node& upper, const xml::Node& under) {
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

void UebFormula::EquationNumber(const xml::Node& box, int side) {
  FlushRun();
  if (side > 0 && !pieces_.empty()) Space();
  run_ += u"(";
  Sequence(box);
  run_ += u")";
  FlushRun();
  if (side < 0) Space();
}

template <typename Write>
std::vector<Piece> UebFormula::Apart(Write write) {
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

UebFormula::Row UebFormula::ArrayRow(const xml::Node& elem) {
  Row row;
  row.cells.emplace_back();
  // A cell's symbols go together, as on the formula's line: a number of two units is
  // one number.
  xml::Node start = elem.firstChild();
  auto cellUpTo = [&](const xml::Node& stop) {
    std::vector<Piece> cells = Apart([&] { Children(start, stop); });
    row.cells.back().insert(row.cells.back().end(), cells.begin(), cells.end());
    start = stop ? stop.nextSibling() : xml::Node();
  };
  for (xml::Node child = elem.firstChild(); child; child = child.nextSibling()) {
    if (child.isElementNamed(u"munit") && child.getAttribute(std::string_view("entity")) == u"1" &&
        OwnText(child) == u"Tab") {
      cellUpTo(child);
      row.cells.emplace_back();
    } else if (const int side = NumberSide(child); side != 0) {
      cellUpTo(child);
      row.number = Apart([&] { EquationNumber(child, 0); });
      row.numberSide = side;
    }
  }
  cellUpTo(xml::Node());
  return row;
}

void UebFormula::Array(const xml::Node& array) {
  const std::u16string type = array.getAttribute(std::string_view("type"));
  const std::u16string right =
      array.hasAttribute(std::string_view("rightpar")) ? array.getAttribute(std::string_view("rightpar")) : type;
  const bool expressions = SameNoCase(type, "eqnarray") || SameNoCase(type, "eqnarray*") || SameNoCase(type, "plus") ||
                           SameNoCase(type, "minus") || SameNoCase(type, "times") || SameNoCase(type, "div");
  const bool spatial = depth_ == 0;
  std::vector<Row> rows;
  ++depth_;  // an array in a cell stays on its row's line
  for (xml::Node elem = array.firstChild(); elem; elem = elem.nextSibling()) {
    if (elem.isElementNamed(u"melem")) rows.push_back(ArrayRow(elem));
  }
  --depth_;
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

bool UebFormula::Unit(const xml::Node& unit) {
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
}  // namespace converter::ueb
