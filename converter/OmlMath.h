// The names of OML's formula elements, as the converter's writers read them: both name
// forms (the long names of 2.4 documents, the short ones of 2.5 and later), and the
// attribute values compared without letter case.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "platform/text/Encoding.h"
#include "platform/xml/Node.h"

namespace converter {

// a equals the lower-case ASCII b, letter case aside.
inline bool SameNoCase(std::u16string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char16_t c = a[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != static_cast<unsigned char>(b[i])) return false;
  }
  return true;
}

inline bool IsNamed(const xml::Node& node, std::u16string_view shortName, std::u16string_view longName) {
  return node.isElementNamed(shortName) || node.isElementNamed(longName);
}
// The operator a written calculation (an array of type plus, minus, times or div) shows
// before its last row, UTF-8; empty for other arrays.
inline std::string_view WrittenCalculationOperator(std::u16string_view arrayType) {
  if (SameNoCase(arrayType, "plus")) return "+";
  if (SameNoCase(arrayType, "minus")) return "\u2212";
  if (SameNoCase(arrayType, "times")) return "\u00D7";
  if (SameNoCase(arrayType, "div")) return "\u00F7";
  return {};
}

inline bool IsBlock(const xml::Node& n) { return IsNamed(n, u"mblock", u"MathBlock"); }
inline bool IsUnit(const xml::Node& n) { return IsNamed(n, u"munit", u"MathUnit"); }
inline bool IsArray(const xml::Node& n) { return IsNamed(n, u"marray", u"MathArray"); }
inline bool IsElem(const xml::Node& n) { return IsNamed(n, u"melem", u"MathElem"); }
inline bool IsLink(const xml::Node& n) { return IsNamed(n, u"mlink", u"MathLink"); }

// A unit typed as an entity: `entity="1"` (its text is the entity name), or an entity
// reference inside it (old documents).
inline bool IsEntityUnit(const xml::Node& unit) {
  if (unit.getAttribute(std::string_view("entity")) == u"1") return true;
  for (xml::Node child = unit.firstChild(); child; child = child.nextSibling()) {
    if (child.nodeType() == xml::NodeType::EntityReference) return true;
  }
  return false;
}

// A unit's or a `char`'s own symbol: its text nodes, or the name of its entity reference
// (old documents: `<char>&leq;</char>` names leq, whatever the entity expands to).
inline std::u16string OwnSymbol(const xml::Node& element) {
  std::u16string symbol;
  for (xml::Node child = element.firstChild(); child; child = child.nextSibling()) {
    if (child.nodeType() == xml::NodeType::Text || child.nodeType() == xml::NodeType::CData)
      symbol += child.nodeValue();
    else if (child.nodeType() == xml::NodeType::EntityReference)
      symbol += child.nodeName();
  }
  return symbol;
}

// The plain letter or digit behind a mathematical alphanumeric (bold, italic, script,
// double-struck... styles are not written: the reader hears them nowhere else either).
inline char32_t PlainOfMathAlphanumeric(char32_t c) {
  if (c >= 0x1D400 && c <= 0x1D6A3) {
    const char32_t k = (c - 0x1D400) % 52;
    return k < 26 ? U'A' + k : U'a' + (k - 26);
  }
  if (c == 0x1D6A4) return U'i';
  if (c == 0x1D6A5) return U'j';
  if (c >= 0x1D6A8 && c <= 0x1D7C9) {
    const char32_t k = (c - 0x1D6A8) % 58;
    if (k == 17) return 0x3F4;   // capital theta symbol
    if (k == 25) return 0x2207;  // nabla
    if (k == 51) return 0x2202;  // partial
    if (k < 25) return 0x391 + k;
    if (k < 51) return 0x3B1 + (k - 26);
    static constexpr char32_t kVariants[] = {0x3F5, 0x3D1, 0x3F0, 0x3D5, 0x3F1, 0x3D6};
    return kVariants[k - 52];
  }
  if (c >= 0x1D7CE && c <= 0x1D7FF) return U'0' + (c - 0x1D7CE) % 10;
  if (c == 0x210E) return U'h';
  return c;
}

// The link children of a unit or array, by kind; a second-level script (`mode` 2, or
// rrsub and the like) holds the script of the first-level one.
struct Links {
  xml::Node upper, under, lsub, lsup, rsub, rsup, rsub2, rsup2, lsub2, lsup2;
  bool Empty() const {
    return !upper && !under && !lsub && !lsup && !rsub && !rsup && !rsub2 && !rsup2 && !lsub2 && !lsup2;
  }
};

inline Links ReadLinks(const xml::Node& owner) {
  Links links;
  for (xml::Node child = owner.firstChild(); child; child = child.nextSibling()) {
    if (!IsLink(child)) continue;
    const std::u16string type = child.getAttribute(std::string_view("type"));
    const bool second = child.getAttribute(std::string_view("mode")) == u"2";
    const auto put = [&](xml::Node& first, xml::Node& level2) { (second ? level2 : first) = child; };
    if (SameNoCase(type, "upper"))
      links.upper = child;
    else if (SameNoCase(type, "under"))
      links.under = child;
    else if (SameNoCase(type, "lsub"))
      put(links.lsub, links.lsub2);
    else if (SameNoCase(type, "lsup"))
      put(links.lsup, links.lsup2);
    else if (SameNoCase(type, "rsub"))
      put(links.rsub, links.rsub2);
    else if (SameNoCase(type, "rsup"))
      put(links.rsup, links.rsup2);
    else if (SameNoCase(type, "llsub"))
      links.lsub2 = child;
    else if (SameNoCase(type, "llsup"))
      links.lsup2 = child;
    else if (SameNoCase(type, "rrsub"))
      links.rsub2 = child;
    else if (SameNoCase(type, "rrsup"))
      links.rsup2 = child;
  }
  // A second level without its first stands at the first level.
  if (!links.rsub && links.rsub2) std::swap(links.rsub, links.rsub2);
  if (!links.rsup && links.rsup2) std::swap(links.rsup, links.rsup2);
  if (!links.lsub && links.lsub2) std::swap(links.lsub, links.lsub2);
  if (!links.lsup && links.lsup2) std::swap(links.lsup, links.lsup2);
  return links;
}

// Where a cell of a cell-form table stands against the one before it.
enum class CellPlace { First, SameRow, NewRow };

// Visits the `cell` children of a table in order with their place; true when there
// was at least one.
template <class Visit>
bool ForEachTableCell(const xml::Node& table, Visit&& visit) {
  std::u16string row;
  bool first = true;
  for (xml::Node cell = table.firstChild(); cell; cell = cell.nextSibling()) {
    if (!cell.isElementNamed(u"cell")) continue;
    const std::u16string cellRow = cell.getAttribute(std::string_view("row"));
    const CellPlace place = first ? CellPlace::First : cellRow != row ? CellPlace::NewRow : CellPlace::SameRow;
    row = cellRow;
    first = false;
    visit(cell, place);
  }
  return !first;
}

// What a formula unit's plain text is set as: numbers, letters, and operators (ASCII
// punctuation and the mathematical symbol blocks); other text (Japanese in a formula) is
// text. The MathML and the Office Math writers both set units by it.
enum class TokenKind { Identifier, Operator, Number, Text };

inline bool IsMathLetter(char32_t c) {
  return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) ||
         (c >= 0x370 && c <= 0x3FF) || (c >= 0x400 && c <= 0x4FF) || (c >= 0x1D400 && c <= 0x1D7FF) ||
         (c >= 0x2100 && c <= 0x214F);
}

inline TokenKind KindOfText(std::string_view utf8) {
  if (utf8.empty()) return TokenKind::Text;
  std::size_t pos = 0;
  const char32_t first = text::NextCodePoint(utf8, pos);
  if (first >= U'0' && first <= U'9') return TokenKind::Number;
  if (IsMathLetter(first)) return TokenKind::Identifier;
  if (first < 0x80 || (first >= 0x2000 && first <= 0x2BFF) || first == 0xD7 || first == 0xF7 || first == 0xAC ||
      first == 0xB1)
    return TokenKind::Operator;
  return TokenKind::Text;
}

// Digits with decimal points, starting with a digit.
inline bool IsNumberText(std::string_view utf8) {
  if (utf8.empty() || utf8[0] < '0' || utf8[0] > '9') return false;
  for (char c : utf8) {
    if ((c < '0' || c > '9') && c != '.') return false;
  }
  return true;
}

}  // namespace converter
