// Where a display row may begin inside a line: the Japanese-aware break rule.
//
// A row may begin at a picture, at a change of kind (text / mathematics), after an
// operator or accent of a formula, after a space, and between wide (CJK) characters,
// but never right after an opening bracket, never before closing punctuation, and
// never inside a Latin word or a short number. The two character sets are written by
// code point so that no editor or tool can normalise them away.
#pragma once

#include <span>

class CCharNode;

// Characters after which a row may not end (opening brackets and currency signs).
std::span<const char16_t> NoLineEndCharacters();
// Characters a row may not begin with (closing brackets and punctuation).
std::span<const char16_t> NoLineStartCharacters();
bool IsNoLineEndCharacter(char32_t ch);
bool IsNoLineStartCharacter(char32_t ch);

// A number of this many digits (",", "." included) around a break point may be broken.
inline constexpr int kLongNumberDigits = 12;

// Whether a display row may begin at n; its previous node is its previous sibling.
bool CanBreakBefore(const CCharNode* n);
