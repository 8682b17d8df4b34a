#include "converter/UebFormula.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/codetable/Glyphbank.h"
#include "converter/BrailleMath.h"
#include "converter/OmlMath.h"
#include "converter/UebData.h"
#include "platform/text/DataLines.h"
#include "platform/text/BrailleAscii.h"
#include "platform/text/Encoding.h"

namespace converter::ueb {

namespace {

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
// The degree sign (dots 45, 245).
constexpr std::string_view kDegreeSign = "^J";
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
    for (int k = 0; k < outLength; ++k) out += text::kBrailleAscii[cells[static_cast<std::size_t>(k)] & 0x3F];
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

// The characters UEB writes c as (data/converter/ueb-equivalents.tsv: ⟨ as the angle
// bracket the tables know, ‖ as two vertical lines); empty when c is written as itself.
std::u32string_view EquivalentOf(char32_t c) {
  struct Equivalents {
    std::map<char32_t, std::u32string> written;
    char32_t low = 0, high = 0;  // the range of the characters listed, a quick test
  };
  static const Equivalents equivalents = [] {
    Equivalents parsed;
    const auto hex = [](std::string_view field, char32_t& value) {
      std::uint32_t code = 0;
      const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), code, 16);
      value = code;
      return error == std::errc() && end == field.data() + field.size();
    };
    text::ForEachDataLine(SayvaneEmbeddedText(ueb_data::kModule, "ueb-equivalents.tsv"), [&](std::string_view line, int) {
      const std::vector<std::string_view> fields = text::SplitTabs(line);
      char32_t from = 0;
      if (fields.size() < 2 || !hex(fields[0], from)) return;  // the table's test names a bad record
      std::u32string written;
      for (std::string_view rest = fields[1]; !rest.empty();) {
        const std::size_t blank = std::min(rest.find(' '), rest.size());
        char32_t to = 0;
        if (!hex(rest.substr(0, blank), to)) return;
        written += to;
        rest.remove_prefix(std::min(blank + 1, rest.size()));
      }
      parsed.written.emplace(from, std::move(written));
    });
    if (!parsed.written.empty()) {
      parsed.low = parsed.written.begin()->first;
      parsed.high = parsed.written.rbegin()->first;
    }
    return parsed;
  }();
  if (c < equivalents.low || c > equivalents.high) return {};
  const auto found = equivalents.written.find(c);
  return found == equivalents.written.end() ? std::u32string_view() : std::u32string_view(found->second);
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

// The signs a long formula is best broken before: comparison signs and operation signs.
constexpr std::u16string_view kBreakSigns =
    u"=<>\u2264\u2265\u2260\u2248\u2261\u223C\u2243\u2245\u221D\u2208\u2209\u2282\u2283\u2286\u2287"
    u"\u2192\u2190\u2194\u21D2\u21D0\u21D4+\u2212\u00D7\u00F7\u22C5\u00B1\u2213\u222A\u2229";

// Whether cells are one of the signs a long formula is best broken before, as the
// tables write them.
bool IsBreakSign(const char* tables, const std::string& cells) {
  static std::mutex guard;
  static std::map<std::string, std::set<std::string>, std::less<>> signsOf;
  const std::lock_guard<std::mutex> lock(guard);
  auto found = signsOf.find(std::string_view(tables));
  if (found == signsOf.end()) {
    std::set<std::string> signs;
    for (char16_t c : kBreakSigns) {
      std::string sign;
      if (TranslateRun(tables, {static_cast<widechar>(c)}, {}, sign)) signs.insert(sign);
    }
    found = signsOf.emplace(tables, std::move(signs)).first;
  }
  return found->second.contains(cells);
}

// Whether cells are primes only (a prime goes with the symbol before it).
bool IsPrimes(std::string_view cells) { return !cells.empty() && cells.find_first_not_of('7') == std::string_view::npos; }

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

// The cells of an array's bracket; an enlarged one (a bracket over several rows) has
// dot 6 before each grouping sign it is made of (a norm's two bars).
std::string FenceCells(std::u16string_view type, bool open, bool enlarged) {
  for (const Fence& fence : kFences) {
    if (!SameNoCase(type, std::string(fence.type.begin(), fence.type.end()))) continue;
    const std::string_view cells = open ? fence.open : fence.close;
    if (!enlarged) return std::string(cells);
    std::string out;
    for (std::size_t k = 0; k < cells.size(); k += 2) out += "," + std::string(cells.substr(k, 2));
    return out;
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
  return record != nullptr && IsLetterOrDigit(RecordSymbol(*record));
}

xml::Node LinkOf(const xml::Node& unit, std::u16string_view type) {
  for (xml::Node child = unit.firstChild(); child; child = child.nextSibling()) {
    if (child.isElementNamed(u"mlink") && child.getAttribute(std::string_view("type")) == type) return child;
  }
  return {};
}

// Whether a node of a formula begins with a digit (a number an item-separating comma
// stands before).
bool StartsNumber(const xml::Node& node) {
  std::u16string text;
  if (node.nodeType() == xml::NodeType::Text || node.nodeType() == xml::NodeType::CData)
    text = node.nodeValue();
  else if (node.isElementNamed(u"munit") && node.getAttribute(std::string_view("entity")) != u"1")
    text = OwnText(node);
  std::size_t pos = 0;
  if (text.empty()) return false;
  const char32_t c = TableCharacter(text::NextCodePoint(text, pos));
  return c >= U'0' && c <= U'9';
}

// Whether a node of a formula is a comma (typed, or the comma entity) or text ending in one.
bool EndsInComma(const xml::Node& node) {
  std::u16string text;
  if (node.nodeType() == xml::NodeType::Text || node.nodeType() == xml::NodeType::CData)
    text = node.nodeValue();
  else if (node.isElementNamed(u"munit") && LinkOf(node, u"rsup").isNull() && LinkOf(node, u"rsub").isNull())
    text = OwnText(node);
  if (text == u"comma") return node.getAttribute(std::string_view("entity")) == u"1";
  return !text.empty() && (text.back() == u',' || text.back() == u'\uFF0C');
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

const std::string& TranscriberSign(std::size_t index) {
  static constexpr std::string_view kPrefixes = "@^_\".;,";
  // Worked out once per index and thread: a document may hold a sign many times.
  thread_local std::vector<std::string> signs;
  while (signs.size() <= index) {
    // The index in bijective base 7, a prefix cell a digit: the seven signs of one
    // prefix, then the 49 of two, and so on.
    std::string prefixes;
    for (std::size_t n = signs.size() + 1; n > 0; n = (n - 1) / kPrefixes.size())
      prefixes.insert(prefixes.begin(), kPrefixes[(n - 1) % kPrefixes.size()]);
    signs.push_back(prefixes + "#");
  }
  return signs[index];
}

bool Translate(const char* tables, std::u16string_view text, std::string& out, std::u32string& unknown,
               const std::vector<formtype>& forms, bool contracted, std::vector<Span>* signs) {
  std::vector<widechar> run;
  std::vector<formtype> runForms;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const formtype form = pos < forms.size() ? forms[pos] : 0;
    const char32_t c = TableCharacter(text::NextCodePoint(text, pos));
    const std::u32string_view equivalent = EquivalentOf(c);
    const std::u32string_view written = equivalent.empty() ? std::u32string_view(&c, 1) : equivalent;
    if (std::all_of(written.begin(), written.end(), [tables](char32_t w) { return TablesKnow(tables, w); })) {
      for (char32_t w : written) {
        run.push_back(static_cast<widechar>(w));
        if (!forms.empty()) runForms.push_back(form);
      }
      continue;
    }
    if (!TranslateRun(tables, run, runForms, out)) return false;
    run.clear();
    runForms.clear();
    std::size_t index = unknown.find(c);
    if (index == std::u32string::npos) {
      index = unknown.size();
      unknown += c;
    }
    if (contracted && index == 0) out += kGrade1Symbol;
    const std::string& sign = TranscriberSign(index);
    if (signs != nullptr) signs->push_back({out.size(), sign.size()});
    out += sign;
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
  if (record == nullptr || RecordSymbol(*record) == 0) return name;
  std::u16string character;
  text::AppendCodePoint(character, RecordSymbol(*record));
  return character;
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
  // Primes go with the symbol before them: a line never breaks between the two.
  if (prefix_.empty() && IsPrimes(cells) && !pieces_.empty() && pieces_.back().math) {
    pieces_.back().cells += cells;
    numeric_ = false;
    return;
  }
  const bool breakBefore = prefix_.empty() && IsBreakSign(tables_, cells);
  if (!prefix_.empty()) {
    cells.insert(0, std::exchange(prefix_, std::string()));
    grade1 = true;  // every opening indicator reads as a contraction in grade 2
  }
  if (cells.empty()) return;
  // Numeric mode lasts from the numeric indicator through digits, the numeric comma,
  // the decimal point and a simple fraction's line.
  for (char c : cells) numeric_ = c == '#' || (numeric_ && (IsNumberCell(c) || c == '/'));
  Piece piece{std::move(cells), false, true, grade1};
  piece.breakBefore = breakBefore;
  pieces_.push_back(std::move(piece));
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

void UebFormula::FlushRun(bool whole) {
  if (run_.empty()) return;
  std::string cells;
  std::vector<Span> signs;
  ok_ = Translate(tables_, run_, cells, unknown_, {}, false, &signs) && ok_;
  run_.clear();
  if (numeric_ && prefix_.empty() && !cells.empty() && cells[0] >= 'A' && cells[0] <= 'J') {
    cells.insert(0, kGrade1Symbol);
    for (Span& sign : signs) sign.start += kGrade1Symbol.size();
  }
  if (whole) {
    Push(std::move(cells), true);
    return;
  }
  std::string symbol;
  bool inNumber = false;
  auto sign = signs.begin();
  for (std::size_t k = 0; k < cells.size();) {
    if (cells[k] == ' ') {
      ++k;
      Space();
      continue;
    }
    if (sign != signs.end() && sign->start == k && symbol.empty()) {
      // A transcriber-defined sign is a symbol of its own; in grade 2 it reads as a
      // contraction, as a letter does. Its last cell opens no number.
      Push(cells.substr(k, sign->length), true);
      numeric_ = false;
      k += (sign++)->length;
      continue;
    }
    const char c = cells[k++];
    symbol += c;
    if (IsPrefixCell(c) && k < cells.size()) continue;
    if (symbol.find('#') != std::string::npos) {
      while (k < cells.size() && IsNumberCell(cells[k])) symbol += cells[k++];
    }
    while (k < cells.size() && cells[k] == '7') symbol += cells[k++];  // its primes
    // A letter outside a number could read as a word or a contraction in grade 2; the
    // degree sign's letter cell, after dots 4-5, reads as no contraction.
    bool letters = false;
    for (char s : symbol) {
      inNumber = s == '#' || (inNumber && IsNumberCell(s));
      letters = letters || (!inNumber && s >= 'A' && s <= 'Z');
    }
    const bool grade1 = letters && symbol != kDegreeSign;
    Push(std::exchange(symbol, std::string()), grade1);
  }
}

void UebFormula::Sequence(const xml::Node& node) { Children(node.firstChild(), xml::Node()); }

void UebFormula::Children(const xml::Node& first, const xml::Node& stop) {
  bool afterFunction = false;
  bool afterComma = false;
  for (xml::Node child = first; child && !(stop && child == stop); child = child.nextSibling()) {
    const bool text = child.nodeType() == xml::NodeType::Text || child.nodeType() == xml::NodeType::CData;
    if (!text && child.nodeType() != xml::NodeType::Element) continue;
    if ((afterFunction || afterComma) && (afterComma ? StartsNumber(child) : StartsArgument(child))) Space();
    afterFunction = false;
    afterComma = EndsInComma(child);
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
  const bool enlarged = rows.size() > 1;
  if (spatial) LineEnd();
  if (!spatial) Push(FenceCells(type, true, enlarged));
  for (const Row& row : rows) {
    if (!spatial && &row != &rows.front()) Space();
    if (row.numberSide < 0) {
      append(row.number);
      Space();
    }
    if (spatial) Push(FenceCells(type, true, enlarged));
    if (!spatial) Emit(kGroupOpen, true);
    for (std::size_t k = 0; k < row.cells.size(); ++k) {
      if (k > 0 && !expressions) Space();
      append(row.cells[k]);
    }
    if (!spatial) Emit(kGroupClose);
    if (spatial) Push(FenceCells(right, false, enlarged));
    if (row.numberSide > 0) {
      Space();
      append(row.number);
    }
    if (spatial) LineEnd();
  }
  if (!spatial) Push(FenceCells(right, false, enlarged));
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
  } else if (function) {
    // A function name is its letters, one item a line never breaks inside.
    FlushRun();
    run_ += text;
    FlushRun(true);
    Script(kDirectlyBelow, under);
    Script(kDirectlyAbove, upper);
  } else {
    run_ += entity ? MathText(EntityCharacter(text, unit)) : MathText(text);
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
    if (IsDegreeScript(child) && !second) {
      run_ += u"\u00B0";  // 60^\circ is sixty degrees: the degree sign, on the base level
    } else if (const int primes = PrimesOnly(child); primes > 0 && !second) {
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
