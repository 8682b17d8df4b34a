// Character classes and case of Unicode text.
//
// Stands in for the C runtime's wide-character classes (iswalpha, iswdigit, iswprint,
// iswspace, towupper, towlower) and for the Windows case-insensitive comparisons. The
// answers come from the Unicode character database (through ICU), never from the process
// locale, so they are the same whatever LANG says. Case mapping is the simple one-to-one
// mapping of each code point (as CharUpperW), and comparison "without regard to case"
// compares the simple case folding of each code point. Invalid UTF-8 or lone surrogates
// take part as U+FFFD.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace text {

// Letters (general category L: Latin, Greek, kana, ideographs, ...).
bool IsAlpha(char32_t ch);
// Decimal digits of every script (general category Nd), full-width digits included.
bool IsDigit(char32_t ch);
bool IsAlnum(char32_t ch);
// White space: tab, line breaks, the space and the Unicode spaces such as U+00A0 and U+3000.
bool IsSpace(char32_t ch);
// Printable: not a control, format, surrogate, private-use or unassigned code point.
bool IsPrint(char32_t ch);

char32_t ToUpper(char32_t ch);
char32_t ToLower(char32_t ch);
std::u16string ToUpper(std::u16string_view text);
std::u16string ToLower(std::u16string_view text);
std::string ToUpper(std::string_view utf8);
std::string ToLower(std::string_view utf8);

// Without regard to case. Compare gives <0, 0 or >0, ordering by folded code points
// (so "_" sorts before "a", as lower-casing comparisons order it).
bool EqualsIgnoreCase(std::u16string_view a, std::u16string_view b);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
int CompareIgnoreCase(std::u16string_view a, std::u16string_view b);
int CompareIgnoreCase(std::string_view a, std::string_view b);
bool StartsWithIgnoreCase(std::u16string_view text, std::u16string_view prefix);
bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix);
bool EndsWithIgnoreCase(std::u16string_view text, std::u16string_view suffix);
bool EndsWithIgnoreCase(std::string_view text, std::string_view suffix);
// Index (in units of text) of the first match at or after from; npos when none.
std::size_t FindIgnoreCase(std::u16string_view text, std::u16string_view needle, std::size_t from = 0);
std::size_t FindIgnoreCase(std::string_view text, std::string_view needle, std::size_t from = 0);

}  // namespace text
