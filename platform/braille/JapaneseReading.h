// Japanese text to the kana reading that Japanese braille writes, ready for KanaToBraille.
//
// MeCab with the NAIST dictionary splits the text into morphemes and gives each one its
// reading and part of speech. The reading is written as braille writes it:
//   - the particles は and へ as sounded (ワ, エ); を stays ヲ;
//   - a u- or o-row syllable lengthened by ウ as ー where the dictionary's pronunciation
//     says so (学校 ガッコウ -> ガッコー); other spellings stay (大きい オオキイ, 先生 センセイ);
//   - a space before each independent word; particles, auxiliaries, suffixes (東京|都)
//     and the する of a verbal noun (勉強|する) attach to the word before; a prefix
//     (お|茶) attaches to the word after;
//   - digits, Latin letters, punctuation and a morpheme without a reading pass unchanged.
// A range of the text the caller gives a reading for (the document's ruby or reading span)
// takes that reading as one word: MeCab never splits or re-reads it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace braille {

// A reading the document gives: text[begin, begin + length) reads as `reading`.
struct GivenReading {
  std::size_t begin = 0;
  std::size_t length = 0;
  std::u16string reading;
};

struct JapaneseReadingOptions {
  std::vector<GivenReading> givenReadings;  // may overlap or be out of order; see .cpp
  // Dictionary folder; empty means the NAIST dictionary where the system installs it
  // (`mecab-config --dicdir`/naist-jdic, then /var/lib/mecab/dic/naist-jdic).
  std::string dictionaryDir;
};

struct JapaneseReadingResult {
  std::u16string reading;  // kana with spaces as word division; empty on error
  std::string error;       // why MeCab could not be used; empty on success
  bool ok() const { return error.empty(); }
};

JapaneseReadingResult BrailleReading(std::u16string_view text,
                                     const JapaneseReadingOptions& options = {});

}  // namespace braille
