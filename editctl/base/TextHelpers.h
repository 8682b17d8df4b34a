// Small text tests and conversions the whole library shares: Japanese width and kana
// conversions, style-name tests, and exact comparisons of string and variant values.
//
// Narrow text is UTF-8. A string that the original interfaces allowed to be absent is
// an empty view here: absent and empty were always the same to these functions.
#pragma once

#include <string>
#include <string_view>
#include <variant>

// The full-width form of the text (ASCII, the space, half-width katakana and a few signs
// change; everything else stays). Callers use the result when it is one character.
std::u16string ToFullWidth(std::u16string_view text);
// The text in katakana, then in half-width forms (a voiced kana becomes two units).
std::u16string ToHalfWidthKatakana(std::u16string_view text);
// Every unit lies in U+3041..U+30FF (hiragana, katakana, the long-vowel mark); the
// empty text counts as all kana.
bool IsAllKana(std::u16string_view text);

// "ページ番号" or "PageNumber", without regard to case; the empty name is neither.
bool IsPageNumberStyle(std::string_view styleName);
// "タイトル", "Title" or "DocTitle", without regard to case.
bool IsTitleStyle(std::string_view styleName);
// A title or a heading of the style tag files (大見出し, 中見出し, 小見出し, Heading1 to
// Heading3), without regard to case: a tag that names one line, not a run of lines.
bool IsOneLineTagName(std::string_view styleName);

// A value of the kinds the library compares as text. Only a string has a text; any
// other kind compares as the empty text.
using VariantValue = std::variant<std::monostate, bool, long long, double, std::u16string>;

// Exact UTF-16 comparison.
bool BstrTextEquals(std::u16string_view value, std::u16string_view text);
// The value's narrow (UTF-8) form differs from the text, byte for byte.
bool BstrTextDiffersA(std::u16string_view value, std::string_view text);
// The variant holds a string equal to the text, or holds no string and the text is empty.
bool VariantTextEqualsW(const VariantValue& value, std::u16string_view text);
