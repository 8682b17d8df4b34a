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
// counter table has a record for it and the dictionary's reading is the one the record
// replaces; empty otherwise (the dictionary's reading stands).
std::u16string CounterReading(std::u16string_view counter, std::u16string_view dictionaryReading,
                              const CounterContext& context);

// A word of ja-words.tsv.
struct WordReading {
  std::u16string word;
  std::u16string reads;    // the dictionary reading it replaces; empty for any
  std::u16string written;  // as braille writes it
};

// The words, longest first (a longer word wins where two begin together).
const std::vector<WordReading>& WordReadings();

// Why a table could not be read whole ("ja-counters.tsv line 12: ..."); empty when both
// were read whole. A record that cannot be read is left out of the rules.
const std::string& ReadingRulesError();

}  // namespace braille
