// The Japanese braille rules of the braille converter library: text written in kana
// turned into Unicode braille cells (U+2800 + dot bits, dot 1 = bit 0 .. dot 6 = bit 5).
//
// The input is a kanji-free reading: hiragana, katakana (full or half width), digits,
// Latin letters (ASCII or full width), the Japanese punctuation and spaces. Readings of
// kanji, particles written as they sound (は -> わ) and word division are the caller's
// work; a space in the input is a word division and stays one blank cell.
//
// The rules kept here:
//   kana        the 46 basic cells; ゐ ゑ; ん 3-5-6; っ 2; ー 2-5.
//   prefixes    voiced 5 (が = 5 + か), semi-voiced 6 (ぱ = 6 + は); contracted 4
//               (きゃ = 4 + か), voiced contracted 4-5, semi-voiced contracted 4-6;
//               the special sounds of loanwords: 2-6 + kana (ウィ ウェ ウォ クァ クィ クェ
//               クォ ツァ ツィ ツェ ツォ トゥ ファ フィ フェ フォ), 2-5-6 + kana (グァ グィ
//               グェ グォ ドゥ ヴァ ヴィ ヴェ ヴォ), 4 + kana (イェ キェ シェ チェ ニェ ヒェ
//               ティ スィ), 4-5 + kana (ギェ ジェ ビェ ディ ズィ), 4-6 + kana (ピェ テュ
//               フュ フョ), 4-5-6 + kana (デュ ヴュ ヴョ); ヴ = 5 + ウ.
//   long vowels ー as 2-5. In hiragana a う that lengthens a u- or o-row syllable is
//               written as sounded (がっこう -> ガッコー, ぎゅうにゅう -> ギューニュー);
//               katakana is written as it stands. Verbs whose う is sounded (おもう)
//               must reach here as the caller wants them read.
//   numbers     numeral prefix 3-4-5-6 before a digit run, digits as the cells a..j;
//               a decimal point (2) and a digit-group comma (3) between digits keep the
//               run. A kana after the run whose cell could be read as a digit (the a-
//               and ra-rows) is preceded by the connector 3-6 (5え -> 数符 E 3-6 え).
//   Latin       foreign-letter prefix 5-6 once per word, capital sign 6 before a capital,
//               6 6 before a word of two or more capitals; a kana right after Latin
//               letters is preceded by the connector 3-6.
//   punctuation 、 5-6 then one blank; 。 2-5-6, ？ 2-6 and ！ 2-3-5 then two blanks (they
//               end a sentence), written after the closing brackets that follow the
//               mark (。」 then the blanks; none when a particle goes on: 。」と);
//               ・ 5 then one blank, but between katakana words
//               (ジョン・スミス) the dot is left out and a blank divides them. The blanks are
//               not written at the end of the text, and spaces of the input after the
//               mark count toward them.
//   Greek       the Greek sign 4 (capitals 4-6) before the letter's cell: α 4 1, Ω 4-6 2-4-5-6.
//   signs       brackets and quotation marks: 「」 3-6, 『』 5-6 3-6 / 3-6 2-3 (also for
//               quotation marks), （） 2-3-5-6, ［］【】〔〕 5 2-3-5-6 / 2-3-5-6 2;
//               in Latin text: apostrophe 3 (inside its word), colon 5 2, semicolon
//               5-6 2-3, hyphen 3-6, slash 3-4, & % # @ $ as 5-6 and their cell,
//               * ※ 3-5 3-5, ~ 3-6 3-6, … 2 2 2, = 2-5 2-5, + 2-6, < 3-5 3-5, > 2-6 2-6.
// A character with no braille here (a kanji, an unknown sign) becomes the full cell
// (U+283F) so nothing vanishes silently, and is listed in `unconverted`.
#pragma once

#include <string>
#include <string_view>

namespace braille {

struct KanaBrailleResult {
  std::u32string cells;
  std::u16string unconverted;  // the input characters written as the full cell, in order
  bool ok() const { return unconverted.empty(); }
};

KanaBrailleResult KanaToBraille(std::u16string_view kanaText);

// A braille cell from its dot numbers, e.g. CellFromDots("1-2-4") == U'\u280B';
// "0" or "" is the blank cell. Digits outside 1..6 and other characters are ignored.
char32_t CellFromDots(std::string_view dots);

}  // namespace braille
