// Kana braille checked against hand-worked cells. Expected cells are written as dot
// numbers ("5 1-6" is the voiced sign and か; "0" is a blank cell) so each case can be
// read against the rules of Japanese braille.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <vector>

#include "braille/AsciiBraille.h"
#include "braille/KanaBraille.h"

namespace {

std::u32string Cells(const std::string& dotList) {
  std::u32string cells;
  std::istringstream in(dotList);
  std::string cell;
  while (in >> cell) cells.push_back(braille::CellFromDots(cell));
  return cells;
}

struct Case {
  const char16_t* kana;
  const char* dots;
};

void ExpectCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const braille::KanaBrailleResult result = braille::KanaToBraille(c.kana);
    EXPECT_EQ(result.cells, Cells(c.dots)) << "for " << c.dots;
    EXPECT_TRUE(result.ok());
  }
}

TEST(KanaBraille, CellFromDotsSetsOneBitPerDot) {
  EXPECT_EQ(braille::CellFromDots("1-2-4"), U'\u280B');
  EXPECT_EQ(braille::CellFromDots("1-2-3-4-5-6"), U'\u283F');
  EXPECT_EQ(braille::CellFromDots("0"), U'\u2800');
}

TEST(KanaBraille, BasicKanaAndPrefixes) {
  ExpectCases({
      {u"わをん", "3 3-5 3-5-6"},
      {u"やゆよ", "3-4 3-4-6 3-4-5"},
      {u"がっこう", "5 1-6 2 2-4-6 2-5"},               // voiced, sokuon, おう sounded long
      {u"ぱん", "6 1-3-6 3-5-6"},                       // semi-voiced
      {u"きゃく", "4 1-6 1-4-6"},                       // contracted
      {u"ぎゅうにゅう", "4-5 1-4-6 2-5 4 1-3-4 2-5"},    // voiced contracted, ゅう long
      {u"ぴゅあ", "4-6 1-3-4-6 1"},                     // semi-voiced contracted
      {u"ちょっと", "4 2-3-4-5 2 2-3-4-5"},
      {u"じゃ", "4-5 1-5-6"},
      {u"せんせい", "1-2-4-5-6 3-5-6 1-2-4-5-6 1-2"},   // えい is not lengthened
      {u"くうき", "1-4-6 2-5 1-2-6"},
  });
}

TEST(KanaBraille, KatakanaIsWrittenAsItStands) {
  ExpectCases({
      {u"コーヒー", "2-4-6 2-5 1-2-3-6 2-5"},
      {u"ボウル", "5 2-3-4-6 1-4 1-4-5"},               // katakana ウ after オ-row stays
      {u"ｶﾞｯｺｰ", "5 1-6 2 2-4-6 2-5"},                  // half width
      {u"ギュウニュウ", "4-5 1-4-6 1-4 4 1-3-4 1-4"},
  });
}

TEST(KanaBraille, SpecialSoundsOfLoanwords) {
  ExpectCases({
      {u"ティー", "4 1-2-3-5 2-5"},
      {u"ディスク", "4-5 1-2-3-5 1-4-5-6 1-4-6"},
      {u"ファイル", "2-6 1-3-6 1-2 1-4-5"},
      {u"ウィ", "2-6 1-2"},
      {u"シェフ", "4 1-2-4-5-6 1-3-4-6"},
      {u"ヴ", "5 1-4"},
      {u"ァ", "1"},                                     // a stray small vowel reads as the vowel
  });
}

// Every special sound of the loanword table, by its sign: 2-6 and voiced 2-5-6 give the
// consonant another vowel; 4, 4-5, 4-6 and 4-5-6 mark i- and e-sounds and yu, yo.
TEST(KanaBraille, EverySpecialSoundHasItsSignAndCell) {
  ExpectCases({
      {u"ウィ ウェ ウォ", "2-6 1-2 0 2-6 1-2-4 0 2-6 2-4"},
      {u"クァ クィ クェ クォ", "2-6 1-6 0 2-6 1-2-6 0 2-6 1-2-4-6 0 2-6 2-4-6"},
      {u"ツァ ツィ ツェ ツォ", "2-6 1-3-5 0 2-6 1-2-3-5 0 2-6 1-2-3-4-5 0 2-6 2-3-4-5"},
      {u"トゥ ドゥ", "2-6 1-3-4-5 0 2-5-6 1-3-4-5"},
      {u"ファ フィ フェ フォ", "2-6 1-3-6 0 2-6 1-2-3-6 0 2-6 1-2-3-4-6 0 2-6 2-3-4-6"},
      {u"グァ グィ グェ グォ", "2-5-6 1-6 0 2-5-6 1-2-6 0 2-5-6 1-2-4-6 0 2-5-6 2-4-6"},
      {u"ヴァ ヴィ ヴェ ヴォ", "2-5-6 1-3-6 0 2-5-6 1-2-3-6 0 2-5-6 1-2-3-4-6 0 2-5-6 2-3-4-6"},
      {u"イェ キェ シェ チェ", "4 1-2-4 0 4 1-2-4-6 0 4 1-2-4-5-6 0 4 1-2-3-4-5"},
      {u"ニェ ヒェ ティ スィ", "4 1-2-3-4 0 4 1-2-3-4-6 0 4 1-2-3-5 0 4 1-2-5-6"},
      {u"ギェ ジェ ビェ ディ ズィ", "4-5 1-2-4-6 0 4-5 1-2-4-5-6 0 4-5 1-2-3-4-6 0 4-5 1-2-3-5 0 4-5 1-2-5-6"},
      {u"ピェ テュ フュ フョ", "4-6 1-2-3-4-6 0 4-6 1-3-4-5 0 4-6 3-4-6 0 4-6 3-4-5"},
      {u"デュ ヴュ ヴョ", "4-5-6 1-3-4-5 0 4-5-6 3-4-6 0 4-5-6 3-4-5"},
      // In hiragana too, and a following う lengthens by the sound's own vowel.
      {u"ゔぁいおりん", "2-5-6 1-3-6 1-2 2-4 1-2-5 3-5-6"},
      {u"ふゅう", "4-6 3-4-6 2-5"},
  });
}

TEST(KanaBraille, NumbersAndTheConnector) {
  ExpectCases({
      {u"１２３", "3-4-5-6 1 1-2 1-4"},
      {u"1234567890", "3-4-5-6 1 1-2 1-4 1-4-5 1-5 1-2-4 1-2-4-5 1-2-5 2-4 2-4-5"},
      {u"3ぼん", "3-4-5-6 1-4 5 2-3-4-6 3-5-6"},         // voiced sign is no digit: no connector
      {u"10にん", "3-4-5-6 1 2-4-5 1-2-3 3-5-6"},
      {u"5えん", "3-4-5-6 1-5 3-6 1-2-4 3-5-6"},         // え could read as a digit
      {u"2りん", "3-4-5-6 1-2 3-6 1-2-5 3-5-6"},         // ra-row too
      {u"3.14", "3-4-5-6 1-4 2 1 1-4-5"},
      {u"1,000", "3-4-5-6 1 3 2-4-5 2-4-5 2-4-5"},
      {u"1 2", "3-4-5-6 1 0 3-4-5-6 1-2"},              // a space ends the run
  });
}

TEST(KanaBraille, LatinLettersInJapaneseText) {
  ExpectCases({
      {u"ＰＣ", "5-6 6 6 1-2-3-4 1-4"},
      {u"Tokyo", "5-6 6 2-3-4-5 1-3-5 1-3 1-3-4-5-6 1-3-5"},
      {u"Tシャツ", "5-6 6 2-3-4-5 3-6 4 1-5-6 1-3-4-5"},
      {u"CD プレーヤー", "5-6 6 6 1-4 1-4-5 0 6 1-3-4-6 1-2-4-5 2-5 3-4 2-5"},
      {u"A4", "5-6 6 1 3-4-5-6 1-4-5"},
      {u"uvwxyz", "5-6 1-3-6 1-2-3-6 2-4-5-6 1-3-4-6 1-3-4-5-6 1-3-5-6"},
      {u"kt", "5-6 1-3 2-3-4-5"},
  });
}

TEST(KanaBraille, PunctuationAndSpaces) {
  ExpectCases({
      {u"はい、そうです。", "1-3-6 1-2 5-6 0 2-4-5-6 2-5 5 1-2-3-4-5 1-4-5-6 2-5-6"},
      {u"おわり。つぎ", "2-4 3 1-2-5 2-5-6 0 0 1-3-4-5 5 1-2-6"},
      {u"ほんとう？　はい！ ", "2-3-4-6 3-5-6 2-3-4-5 2-5 2-6 0 0 1-3-6 1-2 2-3-5"},
      {u"ジョン・スミス", "4-5 2-4-5-6 3-5-6 0 1-4-5-6 1-2-3-5-6 1-4-5-6"},  // divides words
      {u"ｺｰﾋｰ・ｶｯﾌﾟ", "2-4-6 2-5 1-2-3-6 2-5 0 1-6 2 6 1-3-4-6"},
      {u"はれ・くもり", "1-3-6 1-2-4-5 5 0 1-4-6 2-3-4-5-6 1-2-5"},
      {u"3、4", "3-4-5-6 1-4 5-6 0 3-4-5-6 1-4-5"},
      {u"3, 4", "3-4-5-6 1-4 5-6 0 3-4-5-6 1-4-5"},                 // no digit after: a comma
      {u"わたし  の", "3 1-3-5 1-2-5-6 0 0 2-3-4"},       // word division kept as given
  });
}

// A closing bracket is written right after the sentence's mark; the blanks come after the
// bracket, and none where a particle goes on from it.
TEST(KanaBraille, ClosingBracketsFollowTheSentenceMark) {
  ExpectCases({
      {u"「はい。」", "3-6 1-3-6 1-2 2-5-6 3-6"},
      {u"「はい。」 つぎ", "3-6 1-3-6 1-2 2-5-6 3-6 0 0 1-3-4-5 5 1-2-6"},
      {u"「はい。」と", "3-6 1-3-6 1-2 2-5-6 3-6 2-3-4-5"},
      {u"『ほん？』 つぎ", "5-6 3-6 2-3-4-6 3-5-6 2-6 3-6 2-3 0 0 1-3-4-5 5 1-2-6"},
      {u"（はい！） つぎ", "2-3-5-6 1-3-6 1-2 2-3-5 2-3-5-6 0 0 1-3-4-5 5 1-2-6"},
  });
}

TEST(KanaBraille, BracketsQuotesAndSignsOfLatinText) {
  ExpectCases({
      {u"「はい」と", "3-6 1-3-6 1-2 3-6 2-3-4-5"},
      {u"『ほん』", "5-6 3-6 2-3-4-6 3-5-6 3-6 2-3"},
      {u"（あ）", "2-3-5-6 1 2-3-5-6"},
      {u"don't", "5-6 1-4-5 1-3-5 1-3-4-5 3 2-3-4-5"},           // one Latin word
      {u"zero: x", "5-6 1-3-5-6 1-5 1-2-3-5 1-3-5 5 2 0 5-6 1-3-4-6"},
      {u"\"a\" b", "5-6 3-6 5-6 1 3-6 2-3 0 5-6 1-2"},        // straight quotes open, then close
      {u"50%", "3-4-5-6 1-5 2-4-5 5-6 1-2-3-4"},
      {u"A&B", "5-6 6 1 5-6 1-2-3-4-6 5-6 6 1-2"},
      {u"…", "2 2 2"},
      {u"αとθ、Ω", "4 1 2-3-4-5 4 1-4-5-6 5-6 0 4-6 2-4-5-6"},
  });
}

TEST(KanaBraille, TextWithoutBrailleIsMarkedAndReported) {
  const braille::KanaBrailleResult result = braille::KanaToBraille(u"山だ\U0001F600");
  EXPECT_EQ(result.cells, Cells("1-2-3-4-5-6 5 1-3-5 1-2-3-4-5-6"));
  EXPECT_FALSE(result.ok());
  EXPECT_EQ(result.unconverted, u"山\U0001F600");
}

// Every UTF-16 unit, alone and after a digit, a letter and a kana, gives six-dot cells
// only, so the six-dot file form can always be written.
TEST(KanaBraille, EveryCodeUnitGivesSixDotCells) {
  for (char32_t unit = 0; unit <= 0xFFFF; ++unit) {
    const char16_t c = static_cast<char16_t>(unit);
    for (std::u16string text : {std::u16string(1, c), u"3" + std::u16string(1, c) + u"x",
                                u"Aき" + std::u16string(1, c) + u"う"}) {
      const braille::KanaBrailleResult result = braille::KanaToBraille(text);
      ASSERT_TRUE(braille::CellsToAsciiBraille(result.cells).has_value()) << "unit " << static_cast<unsigned>(unit);
    }
  }
}

TEST(AsciiBraille, SixDotCellsByTheNorthAmericanTable) {
  EXPECT_EQ(braille::CellsToAsciiBraille(braille::KanaToBraille(u"がっこう").cells), "\"*1[3");
  EXPECT_EQ(braille::CellsToAsciiBraille(braille::KanaToBraille(u"１２３").cells), "#ABC");
  EXPECT_EQ(braille::CellsToAsciiBraille(braille::KanaToBraille(u"ＰＣ").cells), ";,,PC");
  EXPECT_EQ(braille::CellsToAsciiBraille(Cells("0 1-2-3-4-5-6") + U"\n" + Cells("2-4-5-6")), " =\nW");
  // Every six-dot cell has its own character, so the file reads back cell for cell.
  std::u32string all;
  for (char32_t c = 0x2800; c < 0x2840; ++c) all.push_back(c);
  const std::string ascii = *braille::CellsToAsciiBraille(all);
  EXPECT_EQ(std::set<char>(ascii.begin(), ascii.end()).size(), 64u);
}

TEST(AsciiBraille, CellsWithoutASixDotFormFail) {
  EXPECT_FALSE(braille::CellsToAsciiBraille(U"\u2840").has_value());  // dot 7
  EXPECT_FALSE(braille::CellsToAsciiBraille(U"\u2801x").has_value());
  EXPECT_EQ(braille::CellsToAsciiBraille(U""), "");
}

}  // namespace
