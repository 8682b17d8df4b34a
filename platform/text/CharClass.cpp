/*
 * Classifies, case-maps and compares Unicode text in UTF-8 and UTF-16 with one set of templates,
 * which the exported overloads call with the matching view type. Text is read a code point at a
 * time through NextCodePoint, which moves the position it is given forward, and comparisons go
 * through Fold. Because texts that fold alike may differ in length, matching counts code points,
 * while positions handed in and out stay in units of the text.
 */
#include "platform/text/CharClass.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <vector>

#include "platform/text/Encoding.h"

namespace text {

namespace {

char32_t Fold(char32_t ch) { return static_cast<char32_t>(u_foldCase(static_cast<UChar32>(ch), U_FOLD_CASE_DEFAULT)); }

// A folded code point and the unit index where it starts in its text.
struct FoldedChar {
  char32_t cp;
  std::size_t at;
};

// Keeps each code point's start so Find can turn a match on folded text back into an index: "aéb"
// in UTF-8 gives 0, 1 and 3.
template <typename View>
std::vector<FoldedChar> FoldText(View text) {
  std::vector<FoldedChar> out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t at = pos;
    out.push_back({Fold(NextCodePoint(text, pos)), at});
  }
  return out;
}

bool SameFolded(const FoldedChar* a, const FoldedChar* b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (a[i].cp != b[i].cp) return false;
  }
  return true;
}

// Each pass takes one code point from both sides; text that runs out first sorts first, so "ab"
// against "ABC" gives -1.
template <typename View>
int Compare(View a, View b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const char32_t x = Fold(NextCodePoint(a, i));
    const char32_t y = Fold(NextCodePoint(b, j));
    if (x != y) return x < y ? -1 : 1;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

template <typename View>
bool StartsWith(View text, View prefix) {
  std::size_t i = 0, j = 0;
  while (j < prefix.size()) {
    if (i >= text.size() || Fold(NextCodePoint(text, i)) != Fold(NextCodePoint(prefix, j))) return false;
  }
  return true;
}

template <typename View>
bool EndsWith(View text, View suffix) {
  // Both are folded whole, since unit counts cannot tell where the suffix would start: the Kelvin
  // sign takes 3 bytes in UTF-8 and equals "k" with 1.
  const auto t = FoldText(text);
  const auto s = FoldText(suffix);
  return s.size() <= t.size() && SameFolded(t.data() + (t.size() - s.size()), s.data(), s.size());
}

// The index returned counts units of text, but the match there may be longer or shorter than
// needle. An empty needle matches at from, even at the end of the text; a from beyond the end
// finds nothing.
template <typename View>
std::size_t Find(View text, View needle, std::size_t from) {
  if (from > text.size()) return View::npos;
  if (needle.empty()) return from;
  const auto t = FoldText(text);
  const auto n = FoldText(needle);
  // The first code point that starts at or after from.
  auto first = std::lower_bound(t.begin(), t.end(), from, [](const FoldedChar& c, std::size_t at) { return c.at < at; });
  for (auto it = first; static_cast<std::size_t>(t.end() - it) >= n.size(); ++it) {
    if (SameFolded(&*it, n.data(), n.size())) return it->at;
  }
  return View::npos;
}

// One code point maps to one code point, though its UTF-8 length may change, so the reserved size
// is only a start.
template <typename String, typename View, typename Map>
String MapEach(View text, Map map) {
  String out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) AppendCodePoint(out, map(NextCodePoint(text, pos)));
  return out;
}

}  // namespace

bool IsAlpha(char32_t ch) { return u_isalpha(static_cast<UChar32>(ch)); }
bool IsDigit(char32_t ch) { return u_isdigit(static_cast<UChar32>(ch)); }
bool IsAlnum(char32_t ch) { return IsAlpha(ch) || IsDigit(ch); }
// Uses the White_Space property; u_isWhitespace would leave out no-break spaces such as U+00A0.
bool IsSpace(char32_t ch) { return u_isUWhiteSpace(static_cast<UChar32>(ch)); }
bool IsPrint(char32_t ch) { return u_isprint(static_cast<UChar32>(ch)); }
bool IsLower(char32_t ch) { return u_islower(static_cast<UChar32>(ch)); }

char32_t ToUpper(char32_t ch) { return static_cast<char32_t>(u_toupper(static_cast<UChar32>(ch))); }
char32_t ToLower(char32_t ch) { return static_cast<char32_t>(u_tolower(static_cast<UChar32>(ch))); }

std::u16string ToUpper(std::u16string_view text) {
  return MapEach<std::u16string>(text, [](char32_t c) { return ToUpper(c); });
}
std::u16string ToLower(std::u16string_view text) {
  return MapEach<std::u16string>(text, [](char32_t c) { return ToLower(c); });
}
std::string ToUpper(std::string_view utf8) {
  return MapEach<std::string>(utf8, [](char32_t c) { return ToUpper(c); });
}
std::string ToLower(std::string_view utf8) {
  return MapEach<std::string>(utf8, [](char32_t c) { return ToLower(c); });
}

// No shortcut by size: equal texts may differ in their number of units.
bool EqualsIgnoreCase(std::u16string_view a, std::u16string_view b) { return Compare(a, b) == 0; }
bool EqualsIgnoreCase(std::string_view a, std::string_view b) { return Compare(a, b) == 0; }
int CompareIgnoreCase(std::u16string_view a, std::u16string_view b) { return Compare(a, b); }
int CompareIgnoreCase(std::string_view a, std::string_view b) { return Compare(a, b); }
bool StartsWithIgnoreCase(std::u16string_view text, std::u16string_view prefix) { return StartsWith(text, prefix); }
bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) { return StartsWith(text, prefix); }
bool EndsWithIgnoreCase(std::u16string_view text, std::u16string_view suffix) { return EndsWith(text, suffix); }
bool EndsWithIgnoreCase(std::string_view text, std::string_view suffix) { return EndsWith(text, suffix); }
std::size_t FindIgnoreCase(std::u16string_view text, std::u16string_view needle, std::size_t from) {
  return Find(text, needle, from);
}
std::size_t FindIgnoreCase(std::string_view text, std::string_view needle, std::size_t from) {
  return Find(text, needle, from);
}

}  // namespace text
