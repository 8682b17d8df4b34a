#include "platform/text/Normalize.h"
#include "platform/text/WidthMap.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  std::u16string input;
  std::u16string expected;
};

TEST(Normalize, ComposesToFormC) {
  const Case cases[] = {
      {u"e\u0301", u"\u00E9"},          // dead acute then e, as typed
      {u"\u00E9", u"\u00E9"},           // already composed
      {u"a\u0308\u0301", u"\u00E4\u0301"},
      {u"\u30AB\u3099", u"\u30AC"},     // katakana with combining voiced mark
      {u"", u""},
      {u"\xD800x", u"\xD800x"},         // an unpaired surrogate is kept, the rest still done
  };
  for (const Case& c : cases) EXPECT_EQ(text::NormalizeNfc(c.input), c.expected);
}

TEST(Normalize, FoldsOnlyTheCompatibilityZone) {
  const Case cases[] = {
      {u"\uFF21\uFF42", u"Ab"},           // full-width Latin
      {u"\uFF76\uFF9E", u"\u30AB\u3099"}, // half-width katakana and voiced mark
      {u"\uF900", u"\u8C48"},             // CJK compatibility ideograph
      {u"\u00B4~", u"\u00B4~"},           // spacing accents lie outside the zone
      {u"\u2460", u"\u2460"},             // circled digit: compatibility, but not the zone
  };
  for (const Case& c : cases) EXPECT_EQ(text::FoldCompatibilityZone(c.input), c.expected);
}

TEST(WidthMap, HiraganaIsTheInverseOfKatakana) {
  EXPECT_EQ(text::MapHiragana(u"\u30AB\u30BF\u30AB\u30CAabc\u30FD"), u"\u304B\u305F\u304B\u306Aabc\u309D");
  EXPECT_EQ(text::MapHiragana(u"\u30F7"), u"\u30F7");  // ヷ has no hiragana form
  const std::u16string hiragana = u"\u3041\u3042\u3094\u3095\u3096\u309D\u309E";
  EXPECT_EQ(text::MapHiragana(text::MapKatakana(hiragana)), hiragana);
}

}  // namespace
