// Kana readings of Japanese text through MeCab and the NAIST dictionary, checked against
// hand-worked Japanese braille word division (分かち書き).
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/braille/JapaneseReading.h"
#include "platform/braille/KanaBraille.h"
#include "platform/text/Encoding.h"

namespace braille {
namespace {

std::string Read(std::u16string_view text, const JapaneseReadingOptions& options = {}) {
  JapaneseReadingResult result = BrailleReading(text, options);
  EXPECT_TRUE(result.ok()) << result.error;
  return text::Utf16ToUtf8(result.reading);
}

TEST(JapaneseReading, SentencesAsBrailleWritesThem) {
  struct Case {
    std::u16string text;
    std::string reading;
  };
  const Case cases[] = {
      // は and へ as sounded, ウ after an o-row syllable as ー, particles and ます attached.
      {u"私は学校へ行きます", "ワタシワ ガッコーエ イキマス"},
      // A suffix is written on with its noun.
      {u"東京都", "トーキョート"},
      // を stays ヲ; ウ after a u-row syllable as ー.
      {u"数学の問題を解く", "スーガクノ モンダイヲ トク"},
      // Digits and Latin letters pass unchanged for the numeral and foreign-letter rules;
      // the counter 時 is written on with its number.
      {u"東京で3時にABCの会議がある", "トーキョーデ 3ジニ ABCノ カイギガ アル"},
      // 勉強する is one word; the auxiliary verb いる (ている) is divided from the verb.
      {u"日本語を勉強しています", "ニホンゴヲ ベンキョーシテ イマス"},
      // Spellings that are not lengthened by ウ stay as kana writes them (オオキイ).
      {u"大きい犬が走っている。", "オオキイ イヌガ ハシッテ イル。"},
      // White space in the input stays a division.
      {u"本 を読む", "ホン ヲ ヨム"},
      {u"　全角の空白", "ゼンカクノ クーハク"},
      // A digit-group comma keeps the number whole; a bracket opens onto its word.
      {u"「本」は1,000円です", "「ホン」ワ 1,000エンデス"},
      {u"長さは3cmで、重さは5kgです", "ナガサワ 3cmデ、 オモサワ 5kgデス"},
      {u"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Read(c.text), c.reading) << text::Utf16ToUtf8(c.text);
}

TEST(JapaneseReading, ResultTurnsIntoBrailleWithoutLeftovers) {
  JapaneseReadingResult reading = BrailleReading(u"私は学校へ行きます。3時にABCの会議。");
  ASSERT_TRUE(reading.ok()) << reading.error;
  KanaBrailleResult cells = KanaToBraille(reading.reading);
  EXPECT_TRUE(cells.ok()) << text::Utf16ToUtf8(cells.unconverted);
}

TEST(JapaneseReading, GivenReadingOverridesMeCabAndIsNeverSplit) {
  // The dictionary reads 日本 as ニッポン; the document's ruby says ニホン.
  EXPECT_EQ(Read(u"日本へ行く"), "ニッポンエ イク");
  JapaneseReadingOptions options;
  options.givenReadings = {{0, 2, u"ニホン"}};
  EXPECT_EQ(Read(u"日本へ行く", options), "ニホンエ イク");

  // A reading over a range MeCab would split (東京|都) stays one word as given; a second,
  // overlapping reading and one past the end of the text are ignored, not misapplied.
  options.givenReadings = {{3, 3, u"トウキョウト"}, {4, 1, u"ミヤコ"}, {5, 9, u"X"}};
  EXPECT_EQ(Read(u"ここは東京都です", options), "ココワ トウキョウトデス");
}

TEST(JapaneseReading, MissingDictionaryIsAnErrorNotACrash) {
  std::filesystem::path empty = std::filesystem::path(::testing::TempDir()) / "mecab-empty-dic";
  std::filesystem::create_directories(empty);
  JapaneseReadingOptions options;
  options.dictionaryDir = empty.string();
  JapaneseReadingResult result = BrailleReading(u"私は学校へ行きます", options);
  EXPECT_FALSE(result.ok());
  EXPECT_TRUE(result.reading.empty());
  EXPECT_NE(result.error.find(empty.string()), std::string::npos) << result.error;

  options.dictionaryDir = (empty / "no-such-folder").string();
  EXPECT_FALSE(BrailleReading(u"本", options).ok());
}

}  // namespace
}  // namespace braille
