// Kana readings of Japanese text through MeCab and the NAIST dictionary, checked against
// hand-worked Japanese braille word division (分かち書き).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "braille/JapaneseReading.h"
#include "braille/KanaBraille.h"
#include "braille/ReadingRules.h"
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
      // する after a two-kanji verbal noun is divided; so is the auxiliary verb いる (ている).
      {u"日本語を勉強しています", "ニホンゴヲ ベンキョー シテ イマス"},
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

// Kanji numerals that make no number in digits (a place word takes one digit) keep their
// reading; a long run of digits is written whole, however long.
TEST(JapaneseReading, NumeralsThatMakeNoNumberLoseNothing) {
  const std::u16string nines(30, u'九');
  EXPECT_EQ(Read(nines + u"個"), std::string(30, '9') + "コ");
  const std::string reading = Read(nines + u"百");
  EXPECT_NE(reading.find(std::string(29, '9')), std::string::npos) << reading;
  EXPECT_TRUE(KanaToBraille(text::Utf8ToUtf16(reading)).ok());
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

// tests/fixtures/braille/japanese-sentences.tsv: a sentence, its reading and its braille,
// each worked by hand. See the file's head for its form.
struct Sentence {
  int line = 0;
  std::u16string text;
  std::vector<GivenReading> given;
  std::string reading;
  std::u32string cells;
};

std::vector<Sentence> LoadSentences() {
  std::ifstream in(std::filesystem::path(SAYVANE_FIXTURES_DIR) / "braille/japanese-sentences.tsv");
  std::vector<Sentence> sentences;
  std::string row;
  for (int line = 1; std::getline(in, row); ++line) {
    if (row.empty() || row[0] == '#') continue;
    std::istringstream columns(row);
    std::string text, cells;
    Sentence s;
    s.line = line;
    std::getline(columns, text, '\t');
    std::getline(columns, s.reading, '\t');
    std::getline(columns, cells);
    // {base|reading} marks a reading the document gives.
    const std::u16string marked = text::Utf8ToUtf16(text);
    for (std::size_t i = 0; i < marked.size(); ++i) {
      const std::size_t bar = marked.find(u'|', i), close = marked.find(u'}', i);
      if (marked[i] != u'{' || bar == std::u16string::npos || close == std::u16string::npos) {
        s.text += marked[i];
        continue;
      }
      const std::u16string base = marked.substr(i + 1, bar - i - 1);
      s.given.push_back({s.text.size(), base.size(), marked.substr(bar + 1, close - bar - 1)});
      s.text += base;
      i = close;
    }
    for (char16_t c : text::Utf8ToUtf16(cells)) s.cells += c;  // braille cells are all in the BMP
    sentences.push_back(std::move(s));
  }
  return sentences;
}

std::string CellsText(std::u32string_view cells) {
  std::string utf8;
  for (char32_t c : cells) text::AppendCodePoint(utf8, c);
  return utf8;
}

std::string Dots(char32_t cell) {
  std::string dots;
  for (int d = 0; d < 6; ++d) {
    if ((cell - 0x2800) & (1u << d)) dots += (dots.empty() ? "" : "-") + std::to_string(d + 1);
  }
  return dots.empty() ? "0" : dots;
}

TEST(JapaneseReading, SentencesCellByCell) {
  const std::vector<Sentence> sentences = LoadSentences();
  ASSERT_FALSE(sentences.empty()) << "the sentence fixture was not read";
  for (const Sentence& s : sentences) {
    SCOPED_TRACE("japanese-sentences.tsv line " + std::to_string(s.line));
    JapaneseReadingOptions options;
    options.givenReadings = s.given;
    EXPECT_EQ(Read(s.text, options), s.reading);
    const KanaBrailleResult braille = KanaToBraille(text::Utf8ToUtf16(s.reading));
    EXPECT_TRUE(braille.ok());
    const std::size_t common = std::min(braille.cells.size(), s.cells.size());
    std::size_t at = 0;
    while (at < common && braille.cells[at] == s.cells[at]) ++at;
    if (at < common || braille.cells.size() != s.cells.size()) {
      ADD_FAILURE() << "cell " << at << ": " << (at < braille.cells.size() ? Dots(braille.cells[at]) : "(end)")
                    << ", expected " << (at < s.cells.size() ? Dots(s.cells[at]) : "(end)") << "; got "
                    << CellsText(braille.cells);
    }
  }
}

// The sound-change tables (data/braille/ja-counters.tsv, ja-words.tsv) are read whole:
// a record with a column missing would silently drop its rule. Their readings are the
// katakana braille writes.
TEST(JapaneseReading, SoundChangeTablesAreReadWhole) {
  EXPECT_EQ(ReadingRulesError(), "");
  ASSERT_FALSE(WordReadings().empty());
  for (const WordReading& word : WordReadings()) {
    EXPECT_TRUE(KanaToBraille(text::Utf8ToUtf16(word.written)).ok()) << word.written;
  }
  // A counter after each kind of number, by the table: 1 3 4 6 8, the tens, hundreds,
  // thousands and ten thousands, a decimal, 何; after a letter only where the table says.
  const struct {
    const char16_t* counter;
    const char* reads;  // as the dictionary reads it
    const char16_t* number;
    const char16_t* written;
  } cases[] = {
      {u"本", "ホン", u"1", u"ポン"},     {u"本", "ホン", u"2", u"ホン"},     {u"本", "ホン", u"3", u"ボン"},
      {u"本", "ホン", u"4", u"ホン"},     {u"本", "ホン", u"6", u"ポン"},     {u"本", "ホン", u"8", u"ポン"},
      {u"本", "ホン", u"10", u"ポン"},    {u"本", "ホン", u"30", u"ポン"},    {u"本", "ホン", u"31", u"ポン"},
      {u"本", "ホン", u"300", u"ポン"},   {u"本", "ホン", u"3000", u"ボン"},  {u"本", "ホン", u"1,000", u"ボン"},
      {u"本", "ホン", u"20000", u"ボン"}, {u"本", "ホン", u"3マン", u"ボン"}, {u"本", "ホン", u"2.5", u"ホン"},
      {u"本", "ホン", u"0.1", u"ポン"},   {u"本", "ホン", u"何", u"ボン"},    {u"分", "フン", u"4", u"プン"},
      {u"分", "フン", u"5", u"フン"},     {u"匹", "ヒキ", u"1", u"ピキ"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text::Utf16ToUtf8(CounterReading(c.counter, c.reads, {c.number})), text::Utf16ToUtf8(c.written))
        << text::Utf16ToUtf8(c.number) << text::Utf16ToUtf8(c.counter);
  }
  EXPECT_EQ(CounterReading(u"棟", "ムネ", {{}, true}), u"トー");
  EXPECT_EQ(CounterReading(u"本", "ホン", {{}, true}), u"");
  EXPECT_EQ(CounterReading(u"分", "ブン", {u"3"}), u"");  // 三分の一: a fraction, not minutes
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
