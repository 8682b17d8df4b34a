// A text of the user interface in both interface languages.
//
// A unit that shows or speaks texts of its own keeps them as one small table of these,
// indexed by the unit's own enumeration, Japanese and English side by side, and takes
// the one of the interface language in force. The language is the thread locale
// (ThreadLocale.h), which the program sets from the user's choice before anything is
// shown; a unit with a language switch of its own for tests passes its answer to In().
//
// What must stay true: both texts of an entry say the same thing, and neither is empty
// unless the entry is meant to say nothing in both languages.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/win/ThreadLocale.h"

template <typename Char>
struct BasicUiText {
  std::basic_string_view<Char> japanese;
  std::basic_string_view<Char> english;

  constexpr std::basic_string_view<Char> In(bool inJapanese) const { return inJapanese ? japanese : english; }
  // In the language of the thread locale.
  std::basic_string_view<Char> Current() const { return In(IsJapaneseLocale(GetThreadLocale())); }
};

// UTF-16 texts (window and message-box texts) and UTF-8 texts (narrow speech calls).
using UiText = BasicUiText<char16_t>;
using UiTextA = BasicUiText<char>;

// The entry of a table for a unit's enumeration value.
template <typename Table, typename Key>
constexpr const auto& UiTextOf(const Table& table, Key key) {
  return table[static_cast<std::size_t>(key)];
}
