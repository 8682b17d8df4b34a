// What the braille and linear writers of formulas share (the UEB and KAMS writers here,
// the Japanese mathematical braille in braille/): the character a code record stands
// for, and the print forms that are read as something else than they look.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "converter/OmlMath.h"
#include "platform/codetable/CodeData.h"
#include "platform/xml/Node.h"

namespace converter {

// The character a record of the code table stands for: the one it shows (∪ for cup,
// ⋯ for cdots, ” for the closing quotation mark), else its Unicode value. The table's
// Unicode column holds an older or looser value for some records (⋃ N-ARY UNION for cup,
// the Windows code 0x94 for the quotation mark); the shown character is the proper one.
// 0 for a record that stands for no character (a structure, a function name).
inline char32_t RecordSymbol(const tagCODEDATA& record) {
  return record.dispChar != 0 ? record.dispChar : record.unicode;
}

// Whether a character is the ring or degree sign a degree is printed with: °, and the
// ring TeX writes as 60^\circ (∘, ○, ◦, ˚).
inline bool IsDegreeRing(char32_t c) {
  return c == 0xB0 || c == 0x2218 || c == 0x25CB || c == 0x25E6 || c == 0x2DA;
}

// The symbols a script holds, in order, when it holds plain symbols only (typed
// characters, entities, `char` elements; white space aside); false when it holds anything
// else (a structure, a symbol with scripts of its own).
inline bool PlainSymbols(const xml::Node& link, std::vector<std::u16string>& symbols) {
  if (link.isNull()) return false;
  for (xml::Node child = link.firstChild(); child; child = child.nextSibling()) {
    if (child.nodeType() == xml::NodeType::Text || child.nodeType() == xml::NodeType::CData) {
      const std::u16string text = child.nodeValue();
      if (text.find_first_not_of(u" \t\r\n") != std::u16string::npos) symbols.push_back(text);
    } else if (child.nodeType() != xml::NodeType::Element) {
      continue;
    } else if ((IsUnit(child) && ReadLinks(child).Empty()) || child.isElementNamed(u"char")) {
      symbols.push_back(OwnSymbol(child));
    } else {
      return false;
    }
  }
  return true;
}

// Whether a script holds nothing but one ring or degree sign (60^\circ, 30^{\circ}):
// it is the degree sign, never a raised circle. The sign may be a typed character, an
// entity (circ, degree) or a `char` element.
inline bool IsDegreeScript(const xml::Node& link) {
  std::vector<std::u16string> symbols;
  if (!PlainSymbols(link, symbols) || symbols.size() != 1) return false;
  const std::u16string& symbol = symbols.front();
  return symbol == u"circ" || symbol == u"degree" || (symbol.size() == 1 && IsDegreeRing(symbol[0]));
}

// The number of primes a script holds when it holds nothing else (f', y''), else 0:
// primes are written on the base level, never as a raised symbol.
inline int PrimesOnly(const xml::Node& link) {
  std::vector<std::u16string> symbols;
  if (!PlainSymbols(link, symbols)) return 0;
  int primes = 0;
  for (const std::u16string& symbol : symbols) {
    if (symbol == u"prime" || symbol == u"\u2032" || symbol == u"'")
      primes += 1;
    else if (symbol == u"doubleprime" || symbol == u"\u2033" || symbol == u"''")
      primes += 2;
    else if (symbol == u"tripleprime" || symbol == u"\u2034")
      primes += 3;
    else
      return 0;
  }
  return primes;
}

}  // namespace converter
