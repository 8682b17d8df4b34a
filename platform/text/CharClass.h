// Character classes and case of Unicode text.
//
// Stands in for the C runtime's wide-character classes (iswalpha, iswdigit, iswprint,
// iswspace, towupper, towlower) and for the Windows case-insensitive comparisons. The
// answers come from the Unicode character database (through ICU), never from the process
// locale, so they are the same whatever LANG says. Case mapping is the simple one-to-one
// mapping of each code point (as CharUpperW), and comparison "without regard to case"
// compares the simple case folding of each code point. Invalid UTF-8 or lone surrogates
// take part as U+FFFD.
//
// The ASCII functions at the end fold only A-Z and a-z and leave every other unit as it
// is. They are for keys of fixed ASCII vocabularies (CSS names and properties, code
// categories, window classes, face names the library knows): such a key must not match
// a non-ASCII look-alike that Unicode folding equates with it (the Kelvin sign with
// "k", the long s with "s", full-width letters with their ASCII forms). Likewise the
// ASCII classes and hex digit values there take ASCII only, for fixed ASCII syntaxes
// (numbers, colours, escapes) in which a full-width or Arabic-Indic digit is no digit.
// Being inline, they need no library, so every layer may use them.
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
// Lowercase letters (general category Ll).
bool IsLower(char32_t ch);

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

// --- ASCII case and classes ---

namespace detail {

template <typename Char>
constexpr Char AsciiToLower(Char c) {
  return c >= Char('A') && c <= Char('Z') ? static_cast<Char>(c - Char('A') + Char('a')) : c;
}

template <typename Char>
constexpr bool SameIgnoringAsciiCase(const Char* a, const Char* b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (AsciiToLower(a[i]) != AsciiToLower(b[i])) return false;
  }
  return true;
}

template <typename Char>
constexpr std::size_t FindIgnoringAsciiCase(std::basic_string_view<Char> text, std::basic_string_view<Char> needle) {
  for (std::size_t i = 0; i + needle.size() <= text.size(); ++i) {
    if (SameIgnoringAsciiCase(text.data() + i, needle.data(), needle.size())) return i;
  }
  return std::basic_string_view<Char>::npos;
}

}  // namespace detail

constexpr char AsciiToLower(char c) { return detail::AsciiToLower(c); }
constexpr char16_t AsciiToLower(char16_t c) { return detail::AsciiToLower(c); }
inline std::string AsciiToLower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AsciiToLower(c);
  return out;
}
inline std::u16string AsciiToLower(std::u16string_view s) {
  std::u16string out(s);
  for (char16_t& c : out) c = AsciiToLower(c);
  return out;
}

constexpr bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && detail::SameIgnoringAsciiCase(a.data(), b.data(), a.size());
}
constexpr bool EqualsIgnoreAsciiCase(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && detail::SameIgnoringAsciiCase(a.data(), b.data(), a.size());
}
constexpr bool StartsWithIgnoreAsciiCase(std::u16string_view text, std::u16string_view prefix) {
  return prefix.size() <= text.size() && detail::SameIgnoringAsciiCase(text.data(), prefix.data(), prefix.size());
}
// Index of the first match; npos when none (an empty needle matches at 0).
constexpr std::size_t FindIgnoreAsciiCase(std::string_view text, std::string_view needle) {
  return detail::FindIgnoringAsciiCase(text, needle);
}
constexpr std::size_t FindIgnoreAsciiCase(std::u16string_view text, std::u16string_view needle) {
  return detail::FindIgnoringAsciiCase(text, needle);
}

constexpr bool IsAsciiDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
constexpr bool IsAsciiLetter(char32_t c) { return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z'); }

// The value of an ASCII hexadecimal digit (0-9, a-f, A-F); -1 for any other character,
// full-width digits included.
constexpr int HexDigitValue(char32_t c) {
  if (c >= U'0' && c <= U'9') return static_cast<int>(c - U'0');
  if (c >= U'a' && c <= U'f') return static_cast<int>(c - U'a') + 10;
  if (c >= U'A' && c <= U'F') return static_cast<int>(c - U'A') + 10;
  return -1;
}

}  // namespace text
