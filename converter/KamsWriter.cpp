// The document in the Karlsruhe ASCII mathematics notation (AMS): the linear notation
// blind students read on a braille display. One line per paragraph (and per `br`, per
// table row); text as it stands; each formula written linearly in ASCII, inline where it
// stands in the text. The file is UTF-8 (Japanese text stays Japanese), lines end in LF.
//
// The choices, so that a reader meets one form for one thing:
//   fraction            a/b; a part of more than one item is bracketed: (a+b)/(2a)
//   power, index        x^2, x^(n+1), a_i, a_(ij); a second-level script is a script of
//                       the first: e^(x^2); left scripts stand before the base: _nC_r
//   root                sqrt(x), root(n;x) with the index first
//   big operators       sum(i=1;n) k, prod(i=1;n), int(a;b) f(x)dx, lim(x->0) f(x);
//                       limits in brackets, lower limit first, ";" between the two
//   accents             their name as a function: vec(a), hat(x), overline(z)
//   functions, Greek    by name: sin x, alpha beta (a blank between two names, none
//                       between single letters: ax means a times x)
//   symbols             the ASCII forms of the table below (<=, >=, <>, +-, ->, =>, <==,
//                       infinity, ...; x*y for the cross, a dot b for the centre dot,
//                       f o g for the composition ring);
//                       a symbol without one by its entity name as a word (A setminus B),
//                       a character with no name as &#xHHHH;. Japanese stays as it is.
//   matrices            row by row inside the array's brackets, "," between cells and
//                       ";" between rows: (1, 2; 3, 4), [a, b; c, d], |a, b; c, d|;
//                       arrays without brackets (aligned equations, written sums)
//                       have their cells joined and their rows separated by "; ";
//                       a written calculation has its operator before the last row;
//                       a bracket on one side only is closed too: a left brace alone is
//                       cases(x, x>=0; -x, x<0), any other lone bracket has "." opposite
//   styled letters      as their plain letters (bold A, italic n: A, n), Greek by name
//   equation numbers    " (3)" after the formula, as in the readable text
//   pictures            their alternative text (else their title) after a label in the
//                       document's language: [Image: a red dot], [画像: 赤い点]
//   primes, degrees     on the base level: f'(x), y''; 60deg for 60^\circ (a script that
//                       holds only a ring or the degree sign is the degree sign)
// Bracket rule: a fraction's part needs brackets unless it is one item (a letter, a
// number, a name, a scripted item, a root; never a fraction: (a/b)/(c/d)); a script or a
// bracketed base unless it is a single letter, number or name. A number never runs into
// a number after it: 2 3/4 is a mixed number, x^2 3 is not x^23.
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/codetable/Glyphbank.h"
#include "converter/BrailleMath.h"
#include "converter/Converter.h"
#include "converter/MathmlWriter.h"
#include "converter/OmlMath.h"
#include "converter/ExportSource.h"
#include "converter/LatexWriter.h"
#include "converter/OutputFile.h"
#include "platform/text/Encoding.h"

namespace {

using converter::IsArray;
using converter::IsBlock;
using converter::IsElem;
using converter::IsEntityUnit;
using converter::IsLink;
using converter::SameNoCase;
using converter::IsUnit;
using converter::Links;
using converter::PlainOfMathAlphanumeric;
using converter::ReadLinks;

struct AsciiForm {
  std::string_view entity;
  std::string_view form;
};

// The ASCII forms of symbols whose character a braille display would show as a dot
// pattern the reader cannot take for what it is. Entity names and characters both.
constexpr AsciiForm kAsciiForms[] = {
    {"leq", "<="},     {"le", "<="},        {"leqq", "<="},      {"leqslant", "<="},  {"geq", ">="},
    {"ge", ">="},      {"geqq", ">="},      {"geqslant", ">="},  {"neq", "<>"},       {"ne", "<>"},
    {"pm", "+-"},      {"mp", "-+"},        {"times", "*"},      {"cdot", " dot "},    {"div", ":"},
    {"rightarrow", "->"}, {"to", "->"},     {"leftarrow", "<-"}, {"leftrightarrow", "<->"},
    {"Rightarrow", "=>"}, {"Leftarrow", "<=="}, {"Leftrightarrow", "<=>"}, {"mapsto", "|->"},
    {"infty", "infinity"}, {"approx", "~~"}, {"equiv", "=="},    {"sim", "~"},        {"ll", "<<"},
    {"gg", ">>"},      {"cdots", "..."},    {"ldots", "..."},    {"dots", "..."},     {"in", " in "},
    {"notin", " notin "}, {"subset", " subset "}, {"subseteq", " subseteq "}, {"supset", " supset "},
    {"supseteq", " supseteq "}, {"cup", " union "}, {"cap", " intersection "}, {"emptyset", "emptyset"},
    {"forall", "forall "}, {"exists", "exists "}, {"neg", "not "}, {"wedge", " and "}, {"vee", " or "},
    {"partial", "partial"}, {"nabla", "nabla"}, {"circ", " o "}, {"prime", "'"}, {"angle", "angle "},
    {"perp", " perp "}, {"parallel", "||"}, {"Vert", "||"}, {"propto", " prop "}, {"degree", "deg"},
    {"\u2212", "-"},   {"\u00D7", "*"},     {"\u00F7", ":"},     {"\u2264", "<="},    {"\u2265", ">="},
    {"\u2260", "<>"},  {"\u00B1", "+-"},    {"\u2192", "->"},    {"\u221E", "infinity"},
    {"\u2026", "..."}, {"\u22C5", " dot "}, {"frac12", "1/2"},   {"frac14", "1/4"},   {"frac34", "3/4"},
    {"sup1", "^1"},    {"sup2", "^2"},      {"sup3", "^3"},      {"\u00B9", "^1"},   {"\u00B2", "^2"},
    {"\u00B3", "^3"},  {"\uFF1D", "="},     {"\uFF0B", "+"},     {"\uFF0D", "-"},
};

std::string_view AsciiFormOf(std::string_view key) {
  for (const AsciiForm& f : kAsciiForms) {
    if (f.entity == key) return f.form;
  }
  return {};
}

std::string Utf8(const std::u16string& s) { return text::Utf16ToUtf8(s); }

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool AllDigits(std::string_view t) {
  if (t.empty() || !IsDigit(t[0])) return false;
  for (char c : t) {
    if (!IsDigit(c) && c != '.') return false;
  }
  return true;
}
bool AllLetters(std::string_view t) {
  if (t.empty()) return false;
  for (char c : t) {
    if (!IsAsciiLetter(c)) return false;
  }
  return true;
}

std::string OwnSymbol(const xml::Node& element) { return Utf8(converter::OwnSymbol(element)); }

bool IsSpaceName(std::string_view name) {
  return name == "Space" || name == "HalfSpace" || name == "QuarterSpace" || name == "DoubleSpace" || name == "nbsp";
}

// One written item of a formula and how it binds.
struct Piece {
  std::string text;
  bool single = true;     // a letter, a number or a name: never needs brackets
  bool word = false;      // a name of more than one letter (a blank parts it from letters)
  bool fraction = false;  // a/b: bracketed as a part of another fraction
};

// The items of a sequence, joined.
struct Run {
  std::vector<Piece> pieces;

  std::string Text() const {
    std::string out;
    const Piece* last = nullptr;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      const Piece& p = pieces[i];
      if (p.text.empty()) continue;
      const bool alnumNext = IsAsciiLetter(p.text.front()) || IsDigit(p.text.front());
      const bool alnumBefore = !out.empty() && (IsAsciiLetter(out.back()) || IsDigit(out.back()));
      const bool afterName = i > 0 && pieces[i - 1].word && alnumBefore;
      // Digits of one number may come as pieces of their own (the units of an array cell).
      const bool numbersMeet = !out.empty() && IsDigit(out.back()) && IsDigit(p.text.front()) &&
                               !(last != nullptr && AllDigits(last->text) && AllDigits(p.text));
      if (numbersMeet || (alnumNext && (afterName || (p.word && alnumBefore)))) out += ' ';
      out += p.text;
      last = &p;
    }
    // A symbol written with blanks around it loses them at the edges.
    const std::size_t first = out.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return out.substr(first, out.find_last_not_of(' ') - first + 1);
  }
  std::size_t Count() const {
    std::size_t n = 0;
    for (const Piece& p : pieces) n += p.text.empty() ? 0 : 1;
    return n;
  }
  const Piece* Only() const {
    const Piece* only = nullptr;
    for (const Piece& p : pieces) {
      if (p.text.empty()) continue;
      if (only != nullptr) return nullptr;
      only = &p;
    }
    return only;
  }
};

bool IsAscii(std::string_view t) {
  for (char c : t) {
    if ((static_cast<unsigned char>(c) & 0x80) != 0) return false;
  }
  return true;
}
bool IsAsciiName(std::string_view name) {
  if (name.empty() || !IsAsciiLetter(name.front())) return false;
  for (char c : name) {
    if (!IsAsciiLetter(c) && !IsDigit(c)) return false;
  }
  return true;
}
// Japanese text (kana, kanji, Japanese punctuation, half-width kana) that a formula holds.
bool IsJapanese(char32_t c) {
  return (c >= 0x3000 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF61 && c <= 0xFF9F);
}

std::string MarkedForm(char32_t c) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "&#x%04X;", static_cast<unsigned>(c));
  return buffer;
}

bool IsOneCodePoint(std::string_view t) {
  std::size_t pos = 0;
  if (t.empty()) return false;
  text::NextCodePoint(t, pos);
  return pos == t.size();
}

std::string Bracketed(const std::string& t) { return "(" + t + ")"; }

// A fraction's part: one item stands bare.
std::string FractionPart(const Run& run) {
  const std::string t = run.Text();
  if (t.empty()) return "()";
  if (const Piece* only = run.Only(); only != nullptr && only->fraction) return Bracketed(t);
  return run.Count() == 1 || AllDigits(t) ? t : Bracketed(t);
}
// A script or a base under a script: only a letter, a number or a name stands bare.
std::string ScriptPart(const Run& run) {
  const std::string t = run.Text();
  const Piece* only = run.Only();
  if (AllDigits(t) || (only != nullptr && only->single)) return t;
  return Bracketed(t);
}

class FormulaWriter {
 public:
  Run Sequence(const xml::Node& parent) {
    Run run;
    std::string number;  // consecutive digit units form one number
    const auto flush = [&] {
      if (!number.empty()) run.pieces.push_back({number, true, false});
      number.clear();
    };
    for (xml::Node child = parent.firstChild(); child; child = child.nextSibling()) {
      if (child.nodeType() == xml::NodeType::Text || child.nodeType() == xml::NodeType::CData) {
        flush();
        const std::string t = Utf8(child.nodeValue());
        if (t.find_first_not_of(" \t\r\n") != std::string::npos) run.pieces.push_back({AsciiOf(t), false, false});
        continue;
      }
      if (child.nodeType() == xml::NodeType::EntityReference) {
        flush();
        run.pieces.push_back(Symbol(Utf8(child.nodeName()), false, false));
        continue;
      }
      if (child.nodeType() != xml::NodeType::Element || IsLink(child)) continue;
      if (IsUnit(child) && !IsEntityUnit(child)) {
        const Links links = ReadLinks(child);
        const bool degree = links.rsup && !links.rsup2 && converter::IsDegreeScript(links.rsup) && !links.rsub &&
                            !links.lsub && !links.lsup && !links.upper && !links.under;
        const std::string t = Utf8(converter::OwnSymbol(child));
        if ((links.Empty() || degree) && (AllDigits(t) || (t == "." && !number.empty()))) {
          number += t;
          if (degree) {
            number += "deg";  // 60^\circ: the number in degrees
            flush();
          }
          continue;
        }
      }
      flush();
      run.pieces.push_back(Item(child));
    }
    flush();
    return run;
  }

 private:
  // A named symbol: its ASCII form, its name for a function or a Greek letter, else its
  // character.
  static Piece Symbol(const std::string& name, bool italic, bool bold) {
    if (const std::string_view form = AsciiFormOf(name); !form.empty()) return {std::string(form), true, false};
    if (IsSpaceName(name)) return {" ", false, false};
    const tagCODEDATA* r = FindEntity(name.c_str(), italic ? 1 : 0, bold ? 1 : 0, nullptr, 0);
    if (r == nullptr) r = FindEntity(name.c_str(), italic ? 1 : 0, bold ? 1 : 0, nullptr, 1);
    if (r != nullptr && (r->IsFunction() || r->IsExtraLim() || r->IsBigSymbol() ||
                         std::string_view(r->CategoryName()) == "Greek")) {
      std::string word = r->IsExtraLim() ? (r->IsVarLimInf() ? "liminf" : r->IsVarLimSup() ? "limsup" : "lim") : name;
      return {word, true, word.size() > 1};
    }
    std::string t = converter::EntityCharacter(name, italic, bold);
    if (t.empty()) t = name;
    if (const std::string_view form = AsciiFormOf(t); !form.empty()) return {std::string(form), true, false};
    if (IsAscii(t)) return {t, true, AllLetters(t) && t.size() > 1};
    if (IsAsciiName(name)) return {name, true, true};
    return {AsciiOf(t), true, false};
  }

  // One character of a formula that is not ASCII: its ASCII form, the name of its code
  // record, else the marked form &#xHHHH;.
  static Piece CharacterPiece(char32_t c) {
    c = PlainOfMathAlphanumeric(c);
    if (c >= 0xFF01 && c <= 0xFF5E) c -= 0xFEE0;  // full-width ASCII
    std::string t;
    text::AppendCodePoint(t, c);
    if (const std::string_view form = AsciiFormOf(t); !form.empty()) return {std::string(form), true, false};
    if (c < 0x80) return {t, true, false};
    const tagCODEDATA* r = c <= 0xFFFF ? FindUnicode(static_cast<char16_t>(c), 0, 0, nullptr) : nullptr;
    if (r != nullptr && IsAsciiName(r->entityName)) return Symbol(r->entityName, false, false);
    return {MarkedForm(c), true, false};
  }

  // A formula's text in ASCII; Japanese stays, and a name stands apart from the letters
  // and digits around it.
  static std::string AsciiOf(std::string_view t) {
    Run run;
    Piece plain{{}, false, false};
    for (std::size_t pos = 0; pos < t.size();) {
      const char32_t c = text::NextCodePoint(t, pos);
      if (c < 0x80 || IsJapanese(c)) {
        text::AppendCodePoint(plain.text, c);
        continue;
      }
      run.pieces.push_back(std::exchange(plain, Piece{{}, false, false}));
      run.pieces.push_back(CharacterPiece(c));
    }
    run.pieces.push_back(plain);
    return run.Text();
  }

  Piece Item(const xml::Node& item) {
    if (IsUnit(item)) return Unit(item);
    if (IsArray(item)) return Array(item);
    if (item.isElementNamed(u"box")) {
      const std::u16string style = item.getAttribute(std::string_view("style"));
      if (SameNoCase(style, "eqno") || SameNoCase(style, "leqno")) return {" (" + Utf8(item.text()) + ")", false, false};
    }
    if (item.isElementNamed(u"char")) return Symbol(OwnSymbol(item), false, false);
    if (IsBlock(item) || IsElem(item) || item.isElementNamed(u"box") || item.isElementNamed(u"tex") ||
        item.isElementNamed(u"span")) {
      const Run run = Sequence(item);
      const Piece* only = run.Only();
      return only != nullptr ? *only : Piece{run.Text(), false, false};
    }
    return {AsciiOf(Utf8(item.text())), false, false};  // text and anything else: as written
  }

  Piece Unit(const xml::Node& unit) {
    const Links links = ReadLinks(unit);
    const std::string name = OwnSymbol(unit);
    if (!IsEntityUnit(unit)) {
      std::string t = name;
      if (IsOneCodePoint(t)) {
        std::size_t pos = 0;
        const char32_t c = PlainOfMathAlphanumeric(text::NextCodePoint(t, pos));
        t.clear();
        text::AppendCodePoint(t, c);
        // A symbol typed as its character reads as the entity it is (a Greek letter by name).
        if (c >= 0x80 && !IsJapanese(c)) return Scripted(links, CharacterPiece(c));
      }
      if (const std::string_view form = AsciiFormOf(t); !form.empty()) t = form;
      else if (!IsAscii(t)) t = AsciiOf(t);
      return Scripted(links, {t, AllDigits(t) || AllLetters(t) || IsOneCodePoint(t), AllLetters(t) && t.size() > 1});
    }
    const bool italic = unit.getAttribute(std::string_view("italic")) == u"1";
    const bool bold = unit.getAttribute(std::string_view("bold")) == u"1";
    const tagCODEDATA* r = FindEntity(name.c_str(), 0, 0, nullptr, 0);
    if (name == "frac" || (r != nullptr && r->IsFractional())) {
      Links rest = links;
      rest.upper = rest.under = xml::Node();
      return Scripted(rest, {FractionPart(Sequence(links.upper)) + "/" + FractionPart(Sequence(links.under)), false,
                             false, true});
    }
    if (name == "sqrt" || (r != nullptr && r->IsSqrt())) {
      const xml::Node index = links.upper ? links.upper : links.lsup;
      Links rest = links;
      rest.upper = rest.under = xml::Node();
      if (index == links.lsup) rest.lsup = xml::Node();
      const std::string radicand = Sequence(links.under).Text();
      const std::string text = index ? "root(" + Sequence(index).Text() + ";" + radicand + ")" : "sqrt(" + radicand + ")";
      return Scripted(rest, {text, true, false});
    }
    if (name == "Tab" || name == "Return" || name == "NewLine" || name == "Null") return {};
    if (r != nullptr && r->IsAccent() && (links.under || links.upper)) {
      Links rest = links;
      (links.under ? rest.under : rest.upper) = xml::Node();
      return Scripted(rest, {name + "(" + Sequence(links.under ? links.under : links.upper).Text() + ")", true, false});
    }
    const Piece symbol = Symbol(name, italic, bold);
    if ((r != nullptr && (r->IsBigSymbol() || r->IsFunction() || r->IsExtraLim())) && (links.under || links.upper)) {
      // Limits in brackets after the operator: sum(k=1;n), int(0;1), lim(x->0).
      xml::Node lower = links.under ? links.under : links.rsub;
      xml::Node upper = links.upper ? links.upper : links.rsup;
      std::string text = symbol.text + "(";
      if (lower) text += Sequence(lower).Text();
      if (upper) text += ";" + Sequence(upper).Text();
      return {text + ") ", false, false};
    }
    if (r != nullptr && r->IsBigSymbol() && (links.rsub || links.rsup)) {
      std::string text = symbol.text + "(";
      if (links.rsub) text += Sequence(links.rsub).Text();
      if (links.rsup) text += ";" + Sequence(links.rsup).Text();
      return {text + ") ", false, false};
    }
    Piece piece = symbol;
    if (r != nullptr && (r->IsBigSymbol() || r->IsFunction())) piece.word = true;
    return Scripted(links, piece);
  }

  // A base with its scripts: _n before it, ^ and _ after it; limits over and under a
  // plain symbol are written as its scripts.
  Piece Scripted(const Links& links, Piece base) {
    const xml::Node sub = links.rsub ? links.rsub : links.under;
    const xml::Node sup = links.rsup ? links.rsup : links.upper;
    if (!sub && !sup && !links.lsub && !links.lsup) return base;
    std::string text;
    if (links.lsub) text += "_" + Script(links.lsub, links.lsub2, "_");
    if (links.lsup) text += "^" + Script(links.lsup, links.lsup2, "^");
    text += base.single ? base.text : Bracketed(base.text);
    if (sub) text += "_" + Script(sub, links.rsub2, "_");
    if (sup && !links.rsup2 && converter::IsDegreeScript(sup)) {
      text += "deg";
    } else if (const int primes = sup && !links.rsup2 ? converter::PrimesOnly(sup) : 0; primes > 0) {
      text += std::string(static_cast<std::size_t>(primes), '\'');
    } else if (sup) {
      text += "^" + Script(sup, links.rsup2, "^");
    }
    return {text, false, base.word};  // sin^2 x keeps the blank a name takes
  }

  std::string Script(const xml::Node& first, const xml::Node& second, std::string_view mark) {
    if (!second) return ScriptPart(Sequence(first));
    return Bracketed(ScriptPart(Sequence(first)) + std::string(mark) + ScriptPart(Sequence(second)));
  }

  static bool IsTab(const xml::Node& node) {
    return IsUnit(node) && IsEntityUnit(node) && OwnSymbol(node) == "Tab";
  }

  Piece Array(const xml::Node& array) {
    const std::u16string type = array.getAttribute(std::string_view("type"));
    std::u16string right = array.getAttribute(std::string_view("rightpar"));
    if (right.empty()) right = type;
    const auto delimiter = [](std::u16string_view t, bool left) -> std::string {
      if (SameNoCase(t, "parenthesis")) return left ? "(" : ")";
      if (SameNoCase(t, "bracket")) return left ? "[" : "]";
      if (SameNoCase(t, "curly")) return left ? "{" : "}";
      if (SameNoCase(t, "vert")) return "|";
      if (SameNoCase(t, "norm")) return "||";
      if (SameNoCase(t, "angle")) return left ? "<" : ">";
      return {};
    };
    std::string open = delimiter(type, true);
    std::string close = delimiter(right, false);
    const bool matrix = !open.empty() || !close.empty();
    // A bracket on one side only still closes what it opens.
    if (open == "{" && close.empty()) {
      open = "cases(";
      close = ")";
    } else if (open.empty() != close.empty()) {
      (open.empty() ? open : close) = ".";
    }
    // A written calculation (12 over +34) has its operator before the last row.
    std::string_view lastRowOperator;
    if (SameNoCase(type, "plus")) lastRowOperator = "+";
    if (SameNoCase(type, "minus")) lastRowOperator = "-";
    if (SameNoCase(type, "times")) lastRowOperator = "*";
    if (SameNoCase(type, "div")) lastRowOperator = ":";
    std::vector<xml::Node> rows;
    for (xml::Node row = array.firstChild(); row; row = row.nextSibling()) {
      if (IsElem(row)) rows.push_back(row);
    }
    std::string text = open;
    for (const xml::Node& row : rows) {
      if (row != rows.front()) text += "; ";
      if (row == rows.back() && rows.size() > 1) text += lastRowOperator;
      Run cell;
      bool firstCell = true;
      const auto endCell = [&] {
        if (!std::exchange(firstCell, false) && matrix) text += ", ";
        text += cell.Text();
        cell.pieces.clear();
      };
      for (xml::Node child = row.firstChild(); child; child = child.nextSibling()) {
        if (IsTab(child)) {
          endCell();
        } else if (child.nodeType() == xml::NodeType::Element && !IsLink(child)) {
          cell.pieces.push_back(Item(child));
        }
      }
      endCell();
    }
    text += close;
    return Scripted(ReadLinks(array), {text, matrix, false});
  }
};

// The lines of a document: text as it stands, formulas linear.
class KamsLines {
 public:
  std::string out;
  bool japanese = false;  // the document's text is Japanese: labels in Japanese

  void Blocks(const xml::Node& node) {
    for (xml::Node child = node.firstChild(); child; child = child.nextSibling()) {
      if (child.nodeType() != xml::NodeType::Element) continue;
      if (child.isElementNamed(u"p")) {
        Inline(child);
        EndLine();
      } else if (!child.isElementNamed(u"head") && !child.isElementNamed(u"sheets")) {
        Blocks(child);
      }
    }
  }

 private:
  void EndLine() {
    out += line_;
    out += '\n';
    line_.clear();
  }

  void Text(std::u16string text) {
    for (char16_t& c : text) {
      if (c == u'\r' || c == u'\n' || c == u'\t') c = u' ';
    }
    line_ += Utf8(text);
  }

  void Inline(const xml::Node& node) {
    for (xml::Node child = node.firstChild(); child; child = child.nextSibling()) {
      if (child.nodeType() == xml::NodeType::Text || child.nodeType() == xml::NodeType::CData) {
        Text(child.nodeValue());
      } else if (child.nodeType() == xml::NodeType::EntityReference) {
        line_ += converter::EntityCharacter(Utf8(child.nodeName()));
      } else if (child.nodeType() == xml::NodeType::Element) {
        Element(child);
      }
    }
  }

  void Element(const xml::Node& element) {
    if (IsBlock(element)) {
      line_ += FormulaWriter().Sequence(element).Text();
    } else if (element.isElementNamed(u"char")) {
      const std::string name = OwnSymbol(element);
      const std::string c = converter::EntityCharacter(name);
      line_ += c.empty() ? name : c;
    } else if (element.isElementNamed(u"br")) {
      EndLine();
    } else if (element.isElementNamed(u"ruby")) {
      std::u16string reading;
      for (xml::Node child = element.firstChild(); child; child = child.nextSibling()) {
        if (child.isElementNamed(u"rb")) Inline(child);
        if (child.isElementNamed(u"rt")) reading += child.text();
      }
      if (!reading.empty()) Text(u"(" + reading + u")");
    } else if (element.isElementNamed(u"table")) {
      Table(element);
    } else if (element.isElementNamed(u"box") && element.getAttribute(std::string_view("style")) == u"eqno") {
      Text(u" (" + element.text() + u")");
    } else if (element.isElementNamed(u"img")) {
      // A picture has no form here: what describes it stands in its place.
      line_ += converter::PictureNote(element, japanese);
    } else if (!element.isElementNamed(u"rt")) {
      Inline(element);
    }
  }

  // A table on lines of its own, a line per row, cells joined by " | ".
  void Table(const xml::Node& table) {
    if (!line_.empty()) EndLine();
    const bool any = converter::ForEachTableCell(table, [&](const xml::Node& cell, converter::CellPlace place) {
      if (place == converter::CellPlace::NewRow) EndLine();
      if (place == converter::CellPlace::SameRow) line_ += " | ";
      bool firstParagraph = true;
      for (xml::Node part = cell.firstChild(); part; part = part.nextSibling()) {
        if (part.isElementNamed(u"p") && !std::exchange(firstParagraph, false)) line_ += ' ';
        if (part.nodeType() == xml::NodeType::Element) {
          if (part.isElementNamed(u"p")) Inline(part);
          else Element(part);
        }
      }
    });
    if (any) EndLine();
  }

  std::string line_;
};

}  // namespace

int ConvertXMLtoKAMS(const xml::Document& document, const char* path) {
  if (path == nullptr || document.isNull()) return 0;
  try {
    const xml::Node root = converter::ExportRoot(document);
    if (root.isNull() || converter::WouldReplaceSource(path, document)) return 0;
    KamsLines lines;
    lines.japanese = converter::HasJapanese(root.text());
    lines.Blocks(root);
    return converter::WriteWholeFile(path, lines.out) ? 1 : 0;
  } catch (const std::exception&) {
    return 0;  // a DOM failure or no memory: nothing is written
  }
}
