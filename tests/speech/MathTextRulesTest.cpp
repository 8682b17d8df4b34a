// The small text rules of the formula reader: reading annotations made full-width
// katakana, plain-number tests, digits spoken one by one, trimming and BEL 3 data blocks.
#include "speech/MathTextRules.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/text/Encoding.h"

namespace {

std::string Show(std::u16string_view text) { return text::Utf16ToUtf8(text); }

TEST(MathTextRules, NormaliseYomi) {
  const struct {
    std::u16string in, out;
  } cases[] = {
      {u"＜ひらがな＞", u"ヒラガナ"},
      {u"<ｶﾀｶﾅ>", u"カタカナ"},
      {u"ｶﾞｯｺｳ", u"ガッコウ"},  // a half-width kana and its voiced mark make one kana
      {u"ﾊﾟﾝ", u"パン"},
      {u"a<b>c", u"ａ＜ｂ＞ｃ"},  // only the brackets at the ends go
      {u"<<>>", u""},
      {u"", u""},
      {u"漢字 ok", u"漢字　ｏｋ"},
  };
  for (const auto& c : cases) EXPECT_EQ(NormaliseYomi(c.in), c.out) << Show(c.in);
}

TEST(MathTextRules, IsNumberText) {
  const std::u16string block = u"\u0007\u0003data\u0007";
  const struct {
    std::u16string in;
    bool trimLeft, trimRight, number;
  } cases[] = {
      {u"1,234", false, false, true},
      {u" 12 ", true, true, true},
      {u" 12 ", false, false, false},
      {u" 12 ", true, false, false},
      {u"12a", false, false, false},
      {u"1Space2", true, true, false},  // the word is an inner blank, which is no digit
      {u"1space", true, true, true},    // ... but a trailing one is trimmed
      {u"１２", false, false, true},   // full-width digits are digits
      {block, false, false, true},
      {u"12" + block, false, false, true},
      {block + u"3" + block + block, false, false, true},
      {u"1\u0007", false, false, false},  // a BEL that closes nothing
      {u"", false, false, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsNumberText(c.in, c.trimLeft, c.trimRight), c.number)
        << Show(c.in) << " trim " << c.trimLeft << c.trimRight;
  }
}

TEST(MathTextRules, DigitsTrimsAndBlocks) {
  EXPECT_EQ(SpaceOutDigits(u"105"), u"1 0 5 ");
  EXPECT_EQ(SpaceOutDigits(u"1.5"), u"1 .5 ");
  EXPECT_EQ(SpaceOutDigits(u"１x"), u"１x") << "ASCII digits only";
  EXPECT_EQ(SpaceOutDigits(u""), u"");

  EXPECT_EQ(TrimSpaces(u"  a b  "), u"a b");
  EXPECT_EQ(TrimSpaces(u"\ta\u3000"), u"\ta\u3000") << "U+0020 only";
  EXPECT_EQ(TrimSpaces(u"   "), u"");

  EXPECT_EQ(ExtractBel3Block(u"no marks"), u"");
  EXPECT_EQ(ExtractBel3Block(u"a\u0007\u0005b\u0007\u0003one\u0007c\u0007\u0003two\u0007"), u"\u0007\u0003one\u0007")
      << "the first block only, past other marks";
  EXPECT_EQ(ExtractBel3Block(u"a\u0007\u0003open"), u"") << "never closed";
  EXPECT_EQ(ExtractBel3Block(u"\u0007\u0003\u0007"), u"\u0007\u0003\u0007");
}

}  // namespace
