#include "platform/text/WidthMap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Case {
  std::u16string in;
  std::u16string out;
};

// The reading normaliser maps katakana, then full width; the code form of a character
// maps katakana, then half width.
std::u16string KatakanaFullWidth(std::u16string_view s) { return text::MapFullWidth(text::MapKatakana(s)); }
std::u16string KatakanaHalfWidth(std::u16string_view s) { return text::MapHalfWidth(text::MapKatakana(s)); }

TEST(WidthMap, ReadingNormalisationExamples) {
  EXPECT_EQ(KatakanaFullWidth(u"ひらがな"), u"ヒラガナ");
  EXPECT_EQ(KatakanaFullWidth(u"ｶﾀｶﾅ"), u"カタカナ");
  EXPECT_EQ(KatakanaFullWidth(u"a<b>c"), u"ａ＜ｂ＞ｃ");
  EXPECT_EQ(KatakanaHalfWidth(u"がっこう"), u"ｶﾞｯｺｳ");
}

TEST(WidthMap, FullWidth) {
  const std::vector<Case> cases = {
      {u" ~\\\"'", u"　～＼＂＇"},
      {u"\u00A5\u00A2\u20A9", u"￥￠￦"},
      {u"ｶﾞﾊﾟｳﾞﾜﾞ", u"ガパヴヷ"},        // marks join the kana before them
      {u"ｱﾞｶﾟ", u"ア゛カ゜"},              // no such voiced kana: mark kept apart
      {u"ﾞｶ", u"゛カ"},                    // a mark with nothing before it, a kana at the end
      {u"｡｢｣､･ｰ", u"。「」、・ー"},
      {u"あ漢ａ\U0001F600", u"あ漢ａ\U0001F600"},  // already wide, or no wide form
  };
  for (const auto& c : cases) EXPECT_EQ(text::MapFullWidth(c.in), c.out);
}

TEST(WidthMap, HalfWidth) {
  const std::vector<Case> cases = {
      {u"ＡＢＣ１２３　！～", u"ABC123 !~"},
      {u"ガパヴ", u"ｶﾞﾊﾟｳﾞ"},              // two units each
      {u"。「」、・ー゛゜", u"｡｢｣､･ｰﾞﾟ"},
      {u"ひらがな漢字ヶヵ", u"ひらがな漢字ヶヵ"},  // no half-width form
      {u"￥", u"\u00A5"},
      {u"\U0001F600", u"\U0001F600"},
  };
  for (const auto& c : cases) EXPECT_EQ(text::MapHalfWidth(c.in), c.out);
}

TEST(WidthMap, HalfAndFullWidthAreInverses) {
  for (char16_t c = 0x20; c <= 0x7E; ++c) {
    const std::u16string s(1, c);
    EXPECT_EQ(text::MapHalfWidth(text::MapFullWidth(s)), s) << static_cast<int>(c);
  }
  for (char16_t c = 0xFF61; c <= 0xFF9F; ++c) {
    const std::u16string s(1, c);
    const std::u16string full = text::MapFullWidth(s);
    ASSERT_EQ(full.size(), 1u);
    EXPECT_EQ(text::MapHalfWidth(full), s) << static_cast<int>(c);
  }
  for (const std::u16string voiced : {u"ガ", u"ゴ", u"ヅ", u"ド", u"ボ", u"ポ", u"ヴ", u"ヺ"}) {
    EXPECT_EQ(text::MapFullWidth(text::MapHalfWidth(voiced)), voiced);
  }
}

TEST(WidthMap, Katakana) {
  EXPECT_EQ(text::MapKatakana(u"ぁあゔゕゖゝゞ"), u"ァアヴヵヶヽヾ");
  // Katakana, the digraph ゟ, marks and other text stay.
  EXPECT_EQ(text::MapKatakana(u"カゟ゛aｱ漢"), u"カゟ゛aｱ漢");
}

}  // namespace
