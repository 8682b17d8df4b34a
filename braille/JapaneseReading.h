// Japanese text to the kana reading that Japanese braille writes, ready for KanaToBraille.
//
// MeCab with the NAIST dictionary splits the text into morphemes and gives each one its
// reading and part of speech. The reading is written as braille writes it:
//   - the particles は and へ as sounded (ワ, エ); を stays ヲ;
//   - a vowel the pronunciation sounds long as ー: ウ after a u- or o-row syllable
//     (ガッコウ -> ガッコー), ア, イ, エ after their own row (オカーサン, オニーサン,
//     オネーサン), the volitional う after an o-row syllable (イコー, デショー); オオ and
//     エイ keep their spelling (オオキイ, センセイ), and so do a verb's ending ウ (オウ,
//     オモウ) and words in katakana;
//   - numbers in digits, kanji numerals too (十時 -> 10ジ, 三月 -> 3ガツ, 二人 -> 2リ),
//     万 億 兆 as words after their digits;
//   - a counter after a number sounds as it does after that number, and some after a
//     Latin letter too (三十分 -> 30プン, 一匹 -> 1ピキ, B棟 -> Bトー: the table
//     data/braille/ja-counters.tsv); words the dictionary reads otherwise are read as
//     data/braille/ja-words.tsv gives (一日中 -> イチニチジュー, 値 -> アタイ);
//   - a space before each independent word; particles, auxiliaries, suffixes (東京|都)
//     attach to the word before; a prefix (お|茶) to the word after. The finer rules of
//     division are listed at AttachesToPrevious in the .cpp (ベンキョー スル, ニ ツイテ,
//     ト イウ, デ アル, compound nouns, ビタミン C, 03-1234-5678); a long compound the
//     dictionary holds whole is divided into its parts too (トーキョー ダイガク);
//   - digits, Latin letters (with the kana of their word: Tシャツ), punctuation and a
//     morpheme without a reading pass unchanged.
// A range of the text the caller gives a reading for (the document's ruby or reading span)
// takes that reading as one word: MeCab never splits it. A reading in hiragana is the
// sound of the words and is written as above where it is the dictionary's reading (ruby
// おう on 追う stays オウ); a reading in katakana stands as given.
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
