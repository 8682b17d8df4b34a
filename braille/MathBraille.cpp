#include "braille/MathBraille.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "braille/KanaBraille.h"
#include "braille/MathBrailleData.h"
#include "platform/codetable/Glyphbank.h"
#include "converter/BrailleMath.h"
#include "converter/OmlMath.h"
#include "platform/text/DataLines.h"
#include "platform/text/Encoding.h"
#include "platform/xml/TreeWalk.h"

namespace braille {
namespace {

using converter::IsArray;
using converter::IsBlock;
using converter::IsElem;
using converter::IsEntityUnit;
using converter::IsLink;
using converter::IsUnit;
using converter::Links;
using converter::OwnSymbol;
using converter::PlainOfMathAlphanumeric;
using converter::ReadLinks;
using converter::SameNoCase;

constexpr char32_t kBlank = U'\u2800';
constexpr char32_t kFullCell = U'\u283F';

// Cells from dot groups parted by blanks ("2-5 2-5"; "0" is the blank cell).
std::u32string Cells(std::string_view dots) {
  std::u32string cells;
  std::size_t start = 0;
  while (start < dots.size()) {
    std::size_t end = dots.find(' ', start);
    if (end == std::string_view::npos) end = dots.size();
    if (end > start) cells += CellFromDots(dots.substr(start, end - start));
    start = end + 1;
  }
  return cells;
}

// The symbol table, keyed by entity name and by the character (UTF-8) alike.
using SymbolTable = std::unordered_map<std::string, std::u32string>;

// Parsed on first use; a record without its dots column is skipped (the symbol is then
// written as the full cell and reported, never dropped).
const SymbolTable& Symbols() {
  static const SymbolTable table = [] {
    SymbolTable parsed;
    const std::string_view text = SayvaneEmbeddedText(math_braille_data::kModule, "ja-math.tsv");
    text::ForEachDataLine(text, [&](std::string_view line, int) {
      const std::size_t tab = line.find('\t');
      if (tab == std::string_view::npos || tab == 0) return;
      std::string_view dots = line.substr(tab + 1);
      dots = dots.substr(0, dots.find('\t'));
      if (dots.empty()) return;
      parsed.emplace(std::string(line.substr(0, tab)), Cells(dots));
    });
    return parsed;
  }();
  return table;
}

const std::u32string* FindSymbol(const std::string& key) {
  const SymbolTable& table = Symbols();
  const auto found = table.find(key);
  return found == table.end() ? nullptr : &found->second;
}

// The letters a..z; the digits 1..9, 0 are the cells of a..j.
constexpr std::array<std::string_view, 26> kLetterDots{
    "1",     "1-2",   "1-4",   "1-4-5",   "1-5",     "1-2-4", "1-2-4-5", "1-2-5", "2-4",
    "2-4-5", "1-3",   "1-2-3", "1-3-4",   "1-3-4-5", "1-3-5", "1-2-3-4", "1-2-3-4-5", "1-2-3-5",
    "2-3-4", "2-3-4-5", "1-3-6", "1-2-3-6", "2-4-5-6", "1-3-4-6", "1-3-4-5-6", "1-3-5-6"};
// The lowered digits 0..9 of a numeric subscript.
constexpr std::array<std::string_view, 10> kLoweredDots{"3-5-6", "2", "2-3", "2-5", "2-5-6",
                                                        "2-6", "2-3-5", "2-3-5-6", "2-3-6", "3-5"};

char32_t LetterCell(char32_t lower) { return CellFromDots(kLetterDots[lower - U'a']); }
char32_t DigitCell(char32_t digit) { return LetterCell(digit == U'0' ? U'j' : U'a' + (digit - U'1')); }

bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool IsUpper(char32_t c) { return c >= U'A' && c <= U'Z'; }
bool IsLower(char32_t c) { return c >= U'a' && c <= U'z'; }
// Japanese text inside a formula (kana, kanji, full-width forms) goes between the text
// marks as kana braille.
bool IsJapanese(char32_t c) { return (c >= 0x3000 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF61 && c <= 0xFF9F); }

std::u32string Codepoints(const std::string& utf8) {
  std::u32string out;
  std::size_t pos = 0;
  while (pos < utf8.size()) out += text::NextCodePoint(std::string_view(utf8), pos);
  return out;
}
std::string Utf8(char32_t c) {
  std::string s;
  text::AppendCodePoint(s, c);
  return s;
}

void TrimBlanks(std::u32string& cells) {
  const std::size_t first = cells.find_first_not_of(kBlank);
  if (first == std::u32string::npos) {
    cells.clear();
    return;
  }
  cells = cells.substr(first, cells.find_last_not_of(kBlank) - first + 1);
}

bool IsTab(const xml::Node& node) { return IsUnit(node) && IsEntityUnit(node) && OwnSymbol(node) == u"Tab"; }

bool IsSpaceName(std::u16string_view name) {
  return name == u"Space" || name == u"HalfSpace" || name == u"QuarterSpace" || name == u"DoubleSpace" ||
         name == u"nbsp";
}

// The record of an entity name, letter case and style relaxed on a second try as the
// readers of the code table do.
const tagCODEDATA* Entity(const std::string& name) {
  const tagCODEDATA* r = FindEntity(name.c_str(), 0, 0, nullptr, 0);
  return r != nullptr ? r : FindEntity(name.c_str(), 0, 0, nullptr, 1);
}

// The digits of a plain script (a unit or units of digits only, no links), else "".
std::u32string DigitsOnly(const xml::Node& link) {
  std::u32string digits;
  for (xml::Node child = link.firstChild(); child; child = child.nextSibling()) {
    if (child.nodeType() != xml::NodeType::Element) continue;
    if (!IsUnit(child) || IsEntityUnit(child) || !ReadLinks(child).Empty()) return {};
    for (char32_t c : Codepoints(text::Utf16ToUtf8(OwnSymbol(child)))) {
      c = PlainOfMathAlphanumeric(c);
      if (!IsDigit(c)) return {};
      digits += c;
    }
  }
  return digits;
}

// One walk writes one stretch of cells: the formula, or a part (a script, a limit, a
// fraction's numerator) that is measured in items before it is put in place.
class Writer {
 public:
  explicit Writer(std::u16string& unconverted) : unconverted_(unconverted) {}

  std::u32string out;
  int items = 0;  // the written items: a number, a letter, a symbol, a fraction...

  void Sequence(const xml::Node& parent) {
    std::vector<xml::Node> parts;
    for (xml::Node child = parent.firstChild(); child; child = child.nextSibling()) {
      const xml::NodeType type = child.nodeType();
      if (type == xml::NodeType::Element ? !IsLink(child)
                                         : (type == xml::NodeType::Text || type == xml::NodeType::CData ||
                                            type == xml::NodeType::EntityReference))
        parts.push_back(child);
    }
    Parts(parts);
  }

  void Parts(const std::vector<xml::Node>& parts) {
    for (std::size_t i = 0; i < parts.size(); ++i) {
      // A script between two capitals ends the run: H2O is H, then O, each with its own sign.
      nextIsCapital_ = i + 1 < parts.size() && BeginsWithCapital(parts[i + 1]) && !HasScripts(parts[i], false) &&
                       !HasScripts(parts[i + 1], true);
      Part(parts[i]);
    }
    nextIsCapital_ = false;
  }

  // A part of a formula that is not itself a sequence (an array, a unit) as the whole.
  void Whole(const xml::Node& formula) {
    if (IsBlock(formula) || IsElem(formula)) Sequence(formula);
    else Part(formula);
  }

  bool EndsInNumber() const { return afterNumber_; }

 private:
  static bool BeginsWithCapital(const xml::Node& node) {
    std::u16string symbol;
    if (node.nodeType() == xml::NodeType::Text || node.nodeType() == xml::NodeType::CData) symbol = node.nodeValue();
    else if (IsUnit(node)) symbol = OwnSymbol(node);
    else return false;
    if (symbol.empty()) return false;
    std::size_t pos = 0;
    return IsUpper(PlainOfMathAlphanumeric(text::NextCodePoint(std::u16string_view(symbol), pos)));
  }

  static bool HasScripts(const xml::Node& node, bool left) {
    if (!IsUnit(node)) return false;
    const Links links = ReadLinks(node);
    return left ? links.lsub || links.lsup : links.rsub || links.rsup || links.under || links.upper;
  }

  // Appends cells of a symbol; blanks the symbol brings are not doubled against those
  // already written, and no blank opens a stretch.
  void Put(std::u32string_view cells) {
    std::size_t lead = 0;
    while (lead < cells.size() && cells[lead] == kBlank) ++lead;
    std::size_t trail = 0;
    while (trail < out.size() && out[out.size() - 1 - trail] == kBlank) ++trail;
    const std::size_t skip = out.empty() || out.back() == kFormulaLineBreak ? lead : std::min(lead, trail);
    if (skip < cells.size()) {
      out.append(cells.substr(skip));
      if (lead < cells.size()) ++items;
    }
    afterNumber_ = numberOpen_ = capitalRun_ = nameBlank_ = false;
  }
  void Blank() { Put(std::u32string(1, kBlank)); }

  void Unconverted(const std::u16string& symbol) {
    Put(std::u32string(1, kFullCell));
    unconverted_ += symbol;
  }

  void Digit(char32_t c) {
    if (!numberOpen_) {
      Put(Cells("3-4-5-6"));
      numberOpen_ = true;
    }
    out += DigitCell(c);
    afterNumber_ = numberOpen_ = true;
  }

  // nextCapital: a capital follows this one, so a run of capitals begins here.
  void Letter(char32_t c, bool nextCapital) {
    if (nameBlank_) Blank();
    const bool afterNumber = afterNumber_;
    if (IsUpper(c)) {
      if (capitalRun_) {
        out += LetterCell(c - U'A' + U'a');
        afterNumber_ = numberOpen_ = false;
        return;
      }
      Put(Cells(nextCapital ? "6 6" : "6"));
      out += LetterCell(c - U'A' + U'a');
      capitalRun_ = nextCapital;
      return;
    }
    // A letter a..j right after a number would read as a digit.
    Put(afterNumber && c <= U'j' ? Cells("5-6") : std::u32string());
    if (!afterNumber || c > U'j') ++items;
    out += LetterCell(c);
  }

  // A letter, a digit or a symbol typed as its character.
  void Char(char32_t c, bool nextCapital) {
    c = PlainOfMathAlphanumeric(c);
    if (c == U' ' || c == U'\t' || c == U'\r' || c == U'\n') return;
    if (IsDigit(c)) return Digit(c);
    if (c == U'.' && numberOpen_) {
      out += CellFromDots("2");
      afterNumber_ = false;
      return;
    }
    if (IsLower(c) || IsUpper(c)) return Letter(c, nextCapital);
    if (const std::u32string* cells = FindSymbol(Utf8(c))) return Put(*cells);
    // A character the table knows by its entity name only.
    const tagCODEDATA* r = c <= 0xFFFF ? FindUnicode(static_cast<char16_t>(c), 0, 0, nullptr) : nullptr;
    if (r != nullptr && r->entityName != nullptr) {
      if (const std::u32string* cells = FindSymbol(r->entityName)) return Put(*cells);
    }
    std::u16string symbol;
    text::AppendCodePoint(symbol, c);
    Unconverted(symbol);
  }

  void Chars(const std::u16string& symbol) {
    const std::u32string chars = Codepoints(text::Utf16ToUtf8(symbol));
    for (std::size_t i = 0; i < chars.size(); ++i) {
      Char(chars[i], i + 1 < chars.size() ? IsUpper(PlainOfMathAlphanumeric(chars[i + 1])) : nextIsCapital_);
    }
  }

  // Text inside a formula: Japanese words between the text marks, anything else as the
  // formula's own symbols.
  void Text(const std::u16string& symbol) {
    bool japanese = false;
    for (char32_t c : Codepoints(text::Utf16ToUtf8(symbol))) japanese = japanese || IsJapanese(c);
    if (!japanese) return Chars(symbol);
    const KanaBrailleResult kana = KanaToBraille(symbol);
    unconverted_ += kana.unconverted;
    Put(Cells("2-3-5-6") + kana.cells + Cells("2-3-5-6"));
  }

  // A named symbol: the table, else its letters (a Roman letter, a digit), else its
  // character's entry.
  void Named(const std::u16string& name) {
    const std::string key = text::Utf16ToUtf8(name);
    // The decimal point typed as its entity continues the number as the character does.
    if (numberOpen_) {
      const tagCODEDATA* r = Entity(key);
      if (r != nullptr && r->unicode == u'.') return Char(U'.', false);
    }
    if (const std::u32string* cells = FindSymbol(key)) return Put(*cells);
    const std::u32string chars = Codepoints(key);
    if (chars.size() == 1 && (IsDigit(chars[0]) || IsLower(chars[0]) || IsUpper(chars[0]))) return Char(chars[0], nextIsCapital_);
    const tagCODEDATA* r = Entity(key);
    if (r != nullptr && converter::RecordSymbol(*r) != 0) {
      if (const std::u32string* cells = FindSymbol(Utf8(converter::RecordSymbol(*r)))) return Put(*cells);
    }
    Unconverted(name);
  }

  void Part(const xml::Node& part) {
    switch (part.nodeType()) {
      case xml::NodeType::Text:
      case xml::NodeType::CData:
        return Text(part.nodeValue());
      case xml::NodeType::EntityReference:
        return Named(part.nodeName());
      default:
        break;
    }
    if (IsUnit(part)) return Unit(part);
    if (IsArray(part)) return Array(part);
    if (part.isElementNamed(u"char")) return Named(OwnSymbol(part));
    if (part.isElementNamed(u"box")) {
      const std::u16string style = part.getAttribute(std::string_view("style"));
      if (SameNoCase(style, "eqno") || SameNoCase(style, "leqno")) {
        // The equation number after the formula, parted by a blank.
        Blank();
        Put(Cells("2-3-6"));
        Chars(part.text());
        Put(Cells("3-5-6"));
        return;
      }
    }
    // A span (a reading, TeX's \dfrac) holds formula content like any group.
    if (IsBlock(part) || IsElem(part) || part.isElementNamed(u"box") || part.isElementNamed(u"tex") ||
        part.isElementNamed(u"span"))
      return Sequence(part);
    Text(part.text());  // text and anything else: as written
  }

  // A part written apart, to be measured and put in place.
  Writer Apart(const xml::Node& parent) const {
    Writer part(unconverted_);
    if (parent) part.Sequence(parent);
    TrimBlanks(part.out);
    return part;
  }

  // A script, a limit or a radicand: one item stands bare, more go in block brackets.
  // A script that carries scripts of its own is bracketed too, so that e^{x^2} does not
  // read as (e^x)^2.
  static std::u32string Item(const Writer& part, bool script = false) {
    if (part.items <= 1 && !(script && part.scripted_)) return part.out;
    return Cells("2-3-6") + part.out + Cells("3-5-6");
  }

  // Appends a script or a limit after its indicator; a second-level script belongs to
  // the first.
  void Script(std::string_view indicator, const xml::Node& first, const xml::Node& second) {
    Writer part = Apart(first);
    if (second) {
      const Writer level2 = Apart(second);
      part.out += Cells(indicator) + Item(level2, true);
      part.afterNumber_ = level2.items <= 1 && !level2.scripted_ && level2.afterNumber_;
      part.scripted_ = true;
    }
    const bool bare = part.items <= 1 && !part.scripted_;
    out += Cells(indicator) + Item(part, true);
    capitalRun_ = numberOpen_ = false;
    afterNumber_ = bare && part.afterNumber_;
    scripted_ = true;
  }

  void LeftScripts(const Links& links) {
    if (links.lsub) {
      Put(Cells("5"));
      Script("5-6", links.lsub, links.lsub2);
    }
    if (links.lsup) {
      Put(Cells("5"));
      Script("4-5", links.lsup, links.lsup2);
    }
  }

  // The right scripts of a base; limits over and under a plain symbol are its scripts.
  void RightScripts(const Links& links, bool letterBase) {
    const xml::Node sub = links.rsub ? links.rsub : links.under;
    const xml::Node sup = links.rsup ? links.rsup : links.upper;
    const bool keepName = nameBlank_;
    if (sub) {
      const std::u32string digits = letterBase && !links.rsub2 ? DigitsOnly(sub) : std::u32string();
      if (!digits.empty()) {
        for (char32_t d : digits) out += CellFromDots(kLoweredDots[d - U'0']);
        afterNumber_ = numberOpen_ = capitalRun_ = false;
        scripted_ = true;
      } else {
        Script("5-6", sub, links.rsub2);
      }
    }
    if (sup && !links.rsup2 && converter::IsDegreeScript(sup)) {
      Named(u"degree");  // 60^\circ: the degree sign after its number, never a raised circle
    } else if (sup) {
      Script("4-5", sup, links.rsup2);
    }
    nameBlank_ = keepName;
  }

  void Unit(const xml::Node& unit) {
    const Links links = ReadLinks(unit);
    const std::u16string name = OwnSymbol(unit);
    if (!IsEntityUnit(unit)) {
      LeftScripts(links);
      const std::u32string chars = Codepoints(text::Utf16ToUtf8(name));
      Text(name);
      const bool letter = chars.size() == 1 && (IsLower(PlainOfMathAlphanumeric(chars[0])) ||
                                                IsUpper(PlainOfMathAlphanumeric(chars[0])) || IsGreek(chars[0]));
      return RightScripts(links, letter);
    }
    const std::string key = text::Utf16ToUtf8(name);
    const tagCODEDATA* r = Entity(key);
    if (name == u"frac" || (r != nullptr && r->IsFractional())) {
      const Writer upper = Apart(links.upper);
      const Writer under = Apart(links.under);
      Put(Cells("1-2-3-5-6") + upper.out + Cells("3-4") + under.out + Cells("2-3-4-5-6"));
      return RightScripts(Rest(links), false);
    }
    if (name == u"sqrt" || (r != nullptr && r->IsSqrt())) {
      const xml::Node index = links.upper ? links.upper : links.lsup;
      Links rest = Rest(links);
      if (index == links.lsup) rest.lsup = rest.lsup2 = xml::Node();
      LeftScripts(rest);
      const Writer radicand = Apart(links.under);
      if (index) Put(Cells("1-2-4-5-6") + Apart(index).out + Cells("3-4-5") + Item(radicand));
      else Put(Cells("3-4-5") + Item(radicand));
      return RightScripts(rest, false);
    }
    if (name == u"Tab" || name == u"Return" || name == u"NewLine" || name == u"Null") return;
    if (IsSpaceName(name)) return Blank();
    if (r != nullptr && r->IsAccent() && (links.under || links.upper)) {
      // The accent before its base.
      Links rest = links;
      (links.under ? rest.under : rest.upper) = xml::Node();
      LeftScripts(rest);
      const Writer base = Apart(links.under ? links.under : links.upper);
      const std::u32string* cells = FindSymbol(r->IsVector() ? "vec" : r->IsOverLine() ? "overline" : key);
      if (cells == nullptr) Unconverted(name);
      else Put(*cells);
      out += Item(base);
      return RightScripts(rest, false);
    }
    const bool bigSymbol = r != nullptr && r->IsBigSymbol();
    const bool function = r != nullptr && (r->IsFunction() || r->IsExtraLim());
    if (bigSymbol || function) return Operator(links, r, key);
    LeftScripts(links);
    Named(name);
    RightScripts(links, IsGreekName(r) || (key.size() == 1 && (IsLower(key[0]) || IsUpper(key[0]))));
  }

  // A big operator or a function name: limits as scripts; the operand of an operator
  // with limits follows after a blank; a function's argument that begins with a Latin
  // letter is parted from the name by a blank.
  void Operator(const Links& links, const tagCODEDATA* r, const std::string& key) {
    LeftScripts(links);
    if (r->IsFunction() || r->IsExtraLim()) {
      const std::string word = r->IsExtraLim() ? (r->IsVarLimInf() ? "liminf" : r->IsVarLimSup() ? "limsup" : "lim") : key;
      const std::u32string letters = Codepoints(word);
      if (nameBlank_) Blank();
      for (std::size_t i = 0; i < letters.size(); ++i) Char(letters[i], i + 1 < letters.size() && IsUpper(letters[i + 1]));
    } else {
      Named(text::Utf8ToUtf16(key));
    }
    const bool limits = links.under || links.upper || (r->IsBigSymbol() && (links.rsub || links.rsup));
    if (limits) {
      const xml::Node lower = links.under ? links.under : links.rsub;
      const xml::Node upper = links.upper ? links.upper : links.rsup;
      if (lower) Script("5-6", lower, links.under ? xml::Node() : links.rsub2);
      if (upper) Script("4-5", upper, links.upper ? xml::Node() : links.rsup2);
      Blank();
      return;
    }
    if (r->IsBigSymbol()) return Blank();
    RightScripts(links, false);
    nameBlank_ = true;
  }

  static Links Rest(const Links& links) {
    Links rest = links;
    rest.upper = rest.under = xml::Node();
    return rest;
  }

  static bool IsGreekName(const tagCODEDATA* r) { return r != nullptr && std::string_view(r->CategoryName()) == "Greek"; }
  static bool IsGreek(char32_t c) {
    c = PlainOfMathAlphanumeric(c);
    return c >= 0x391 && c <= 0x3F5;
  }

  // An array: a row to a braille line, cells parted by a blank; a matrix in brackets
  // has its rows between the bracket pieces.
  void Array(const xml::Node& array) {
    const std::u16string type = array.getAttribute(std::string_view("type"));
    std::u16string right = array.getAttribute(std::string_view("rightpar"));
    if (right.empty()) right = type;
    std::vector<xml::Node> rows;
    for (xml::Node row = array.firstChild(); row; row = row.nextSibling()) {
      if (IsElem(row)) rows.push_back(row);
    }
    if (IsBinomial(type, right, rows)) return Binomial(array, rows);
    std::vector<std::vector<std::u32string>> cells;
    for (const xml::Node& row : rows) {
      std::vector<std::u32string>& rowCells = cells.emplace_back();
      std::vector<xml::Node> parts;
      const auto endCell = [&] {
        Writer cell(unconverted_);
        cell.Parts(parts);
        TrimBlanks(cell.out);
        rowCells.push_back(std::move(cell.out));
        parts.clear();
      };
      for (xml::Node child = row.firstChild(); child; child = child.nextSibling()) {
        if (IsTab(child)) {
          endCell();
        } else if (child.nodeType() == xml::NodeType::Element && !IsLink(child)) {
          parts.push_back(child);
        }
      }
      endCell();
    }
    const auto bracket = [](std::u16string_view t, bool left) -> std::string {
      if (SameNoCase(t, "parenthesis")) return left ? "leftpar" : "rightpar";
      if (SameNoCase(t, "bracket")) return left ? "bigleftpar" : "bigrightpar";
      if (SameNoCase(t, "curly")) return left ? "middleleftpar" : "middlerightpar";
      if (SameNoCase(t, "vert")) return "vert";
      if (SameNoCase(t, "norm")) return "Vert";
      return {};
    };
    const std::string open = bracket(type, true);
    const std::string close = bracket(right, false);
    const bool bars = SameNoCase(type, "vert") || SameNoCase(type, "norm");
    std::string_view lastRowOperator;
    if (SameNoCase(type, "plus")) lastRowOperator = "plus";
    if (SameNoCase(type, "minus")) lastRowOperator = "minus";
    if (SameNoCase(type, "times")) lastRowOperator = "times";
    if (SameNoCase(type, "div")) lastRowOperator = "div";

    // The columns of a matrix of several rows line up: each cell takes its column's
    // width (the last one too when a closing bracket piece follows, so that the pieces
    // line up), and each row after the first begins under the first, at the column the
    // array begins in on the formula's line.
    std::vector<std::size_t> widths;
    if (cells.size() > 1) {
      for (const std::vector<std::u32string>& row : cells) {
        widths.resize(std::max(widths.size(), row.size()), 0);
        for (std::size_t k = 0; k < row.size(); ++k) widths[k] = std::max(widths[k], row[k].size());
      }
    }
    const bool padLast = bars || !close.empty();
    const auto joined = [&](const std::vector<std::u32string>& row) {
      std::u32string line;
      for (std::size_t k = 0; k < row.size(); ++k) {
        if (k > 0) line += kBlank;
        line += row[k];
        if (k < widths.size() && (k + 1 < widths.size() || padLast)) line.append(widths[k] - row[k].size(), kBlank);
      }
      return line;
    };
    const std::size_t lineStart = out.rfind(kFormulaLineBreak);
    const std::size_t column = out.size() - (lineStart == std::u32string::npos ? 0 : lineStart + 1);
    const auto symbol = [](const std::string& key) {
      const std::u32string* cells = FindSymbol(key);
      return cells != nullptr ? *cells : std::u32string();
    };
    std::u32string text;
    if (cells.size() == 1 && cells[0].size() == 1 && (!open.empty() || !close.empty())) {
      // A bracketed expression, not a matrix: the brackets themselves.
      text = symbol(open) + cells[0][0] + symbol(close);
    } else {
      for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) text += kFormulaLineBreak + std::u32string(column, kBlank);
        const bool top = i == 0;
        const bool bottom = i + 1 == cells.size();
        std::string_view left;
        std::string_view rightPiece;
        if (cells.size() == 1) {
          left = "2-3-6";
          rightPiece = "3-5-6";
        } else {
          left = top ? "2-3-4" : bottom ? "1-2-6" : "1-2-3";
          rightPiece = top ? "1-5-6" : bottom ? "3-4-5" : "4-5-6";
        }
        if (bars) text += symbol(open);
        else if (!open.empty()) text += Cells(left);
        if (bottom && cells.size() > 1 && !lastRowOperator.empty()) {
          if (const std::u32string* op = FindSymbol(std::string(lastRowOperator))) text += *op;
        }
        text += joined(cells[i]);
        if (bars) text += symbol(close);
        else if (!close.empty()) text += Cells(rightPiece);
      }
    }
    Put(text);
    RightScripts(ReadLinks(array), false);
  }

  // A binomial coefficient is the editor's two rows of one cell in parentheses; the
  // notation writes it as the combination nCk, on the formula's own line.
  static bool IsBinomial(std::u16string_view type, std::u16string_view right, const std::vector<xml::Node>& rows) {
    if (!SameNoCase(type, "parenthesis") || !SameNoCase(right, "parenthesis") || rows.size() != 2) return false;
    for (const xml::Node& row : rows) {
      for (xml::Node child = row.firstChild(); child; child = child.nextSibling()) {
        if (IsTab(child)) return false;
      }
    }
    return true;
  }

  void Binomial(const xml::Node& array, const std::vector<xml::Node>& rows) {
    Links combination;
    combination.lsub = rows[0];
    combination.rsub = rows[1];
    LeftScripts(combination);
    Letter(U'C', false);
    RightScripts(combination, true);
    RightScripts(ReadLinks(array), false);
  }

  std::u16string& unconverted_;
  bool numberOpen_ = false;    // a digit was the last cell: the next digit continues the number
  bool afterNumber_ = false;   // a number (or a script ending in one) was the last item
  bool capitalRun_ = false;    // inside a run of capitals under one double capital sign
  bool nextIsCapital_ = false;  // the part after this one begins with a capital
  bool nameBlank_ = false;     // a function name was written: a Latin letter after it takes a blank
  bool scripted_ = false;      // a script was written in this stretch
};

}  // namespace

MathBrailleResult FormulaToJapaneseBraille(const xml::Node& formula, const MathBrailleOptions& options) {
  MathBrailleResult result;
  if (!formula) return result;
  if (xml::NestsDeeperThan(formula, xml::kMaxElementDepth)) {
    // Deeper than a document file can nest (made in memory): the walk below would run out
    // of stack, so the formula stands as one full cell and is reported.
    result.cells = std::u32string(1, kFullCell);
    result.unconverted = formula.nodeName();
    return result;
  }
  Writer writer(result.unconverted);
  writer.Whole(formula);
  std::u32string cells = std::move(writer.out);
  // No blank opens the formula or ends a line of it; the blanks that open a later line
  // (a row of an array) put it under the first row.
  std::vector<std::u32string> lines;
  std::size_t start = 0;
  while (start <= cells.size()) {
    std::size_t end = cells.find(kFormulaLineBreak, start);
    if (end == std::u32string::npos) end = cells.size();
    std::u32string& line = lines.emplace_back(cells.substr(start, end - start));
    while (!line.empty() && line.back() == kBlank) line.pop_back();
    start = end + 1;
  }
  const std::size_t first = lines[0].find_first_not_of(kBlank);
  lines[0].erase(0, first == std::u32string::npos ? lines[0].size() : first);
  // The formula indicator moves the first line one cell on, and the rows under it with it.
  const bool indicator = options.formulaIndicator && !(lines.size() == 1 && lines[0].empty()) &&
                         lines[0].rfind(Cells("3-4-5-6"), 0) != 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) result.cells += kFormulaLineBreak;
    if (indicator) result.cells += i == 0 ? Cells("5-6") : std::u32string(1, kBlank);
    result.cells += lines[i];
  }
  return result;
}

}  // namespace braille
