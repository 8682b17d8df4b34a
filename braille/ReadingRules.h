// The readings Japanese braille writes where the dictionary reads otherwise, as data:
// the sound changes of counters after a number (data/braille/ja-counters.tsv: 三十分
// 30プン, 三匹 3ビキ, B棟 Bトー) and words read as a whole (data/braille/ja-words.tsv:
// 一日中 イチニチジュー, 値 アタイ). BrailleReading applies them after MeCab has read the
// text. The tables are embedded and parsed once, on first use; readers are thread-safe.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace braille {

// What a counter stands after.
struct CounterContext {
  // The number as braille writes it (digits, a decimal point, digit-group commas, and
  // the words マン オク チョー after their digits: "30", "2.5", "3マン"), or "何"; empty
  // when the counter stands after a Latin letter instead.
  std::u16string_view number;
  bool afterLetter = false;
};

// The counter's reading as braille writes it after what it stands after, when the
// counter table has a record for it and the dictionary's reading (UTF-8 katakana, as
// MeCab gives it) is the one the record replaces; empty otherwise (the dictionary's
// reading stands).
std::u16string CounterReading(std::u16string_view counter, std::string_view dictionaryReading,
                              const CounterContext& context);

// Whether the counter table has a record for the counter (a quick test before the
// context of CounterReading is worked out).
bool HasCounterRule(std::u16string_view counter);

// A word of ja-words.tsv.
struct WordReading {
  std::u16string word;
  std::string reads;    // the dictionary reading it replaces (UTF-8); empty for any
  std::string written;  // as braille writes it (UTF-8, as the dictionary's readings are)
};

// The words, longest first (a longer word wins where two begin together).
const std::vector<WordReading>& WordReadings();
// The first UTF-16 unit of each word (a quick test before a word is matched).
std::u16string_view WordReadingFirsts();

// Why a table could not be read whole ("ja-counters.tsv line 12: ..."); empty when both
// were read whole. A record that cannot be read is left out of the rules.
const std::string& ReadingRulesError();

}  // namespace braille
