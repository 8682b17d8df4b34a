// The tokenizer inside formulas. Its end index is exclusive: the first byte that does
// not belong to the formula.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace texinterp {

enum MathTokenKind : int {
  kMathSpecial = 0,         // "&", "#", "~", "_", "^", "}", or a "{" not opening left scripts
  kMathChar = 1,            // any other single byte; token: its entity name when the table has one
  kMathSymbol = 2,          // a command of the entity table; token: the entity name
  kMathRoot = 3,            // "\sqrt"
  kMathFraction = 4,        // "\frac", "\dfrac", "\tfrac", "\cfrac"; token: the command
  kMathLimitsOperator = 5,  // \sum, \lim, \sup, \inf, \max, \min, \liminf, \limsup, \prod
  kMathAccentAbove = 6,     // \overline, \bar, \hat, \vec, \widehat, \overbrace and the other accents
  kMathAccentBelow = 7,     // \underline, \underbrace
  kMathCommand = 8,         // any other command
  kMathSkip = 9,            // a space, an ignored command, \left, \right and the sizes \big .. \Biggr
  kMathForcedBreak = 11,    // "\\"
  kMathWideRun = 12,        // a run of multi-byte characters (a stray continuation byte included)
  kMathLineEnd = 13,        // CR LF or LF
  kMathFbox = 14,           // "\fbox"
  kMathLeftScripts = 15,    // "{}" before "^" or "_"
  kMathVerbatim = 16,       // a span marked by the source pre-pass; token: its bytes without the marks
  kMathComment = 17,        // from "%" up to the line end (not included)
  kMathStyle = 18,          // "\displaystyle", "\textstyle"; token: the command
  kMathExtensibleArrow = 20,  // "\xrightarrow", "\xleftarrow"; token: the entity name
  kMathAlphabet = 19,       // "\mathbb{R}" and kin; token: the style, ":" and the letters ("Bbb:R")
  kMathEnd = 255,           // the end of the formula
};

// Reads one token at pos (advanced, except for kMathEnd) and returns its kind.
int nextMathToken(std::string_view text, std::size_t& pos, std::size_t end, std::string& token);

}  // namespace texinterp
