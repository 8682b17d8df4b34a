#include "platform/text/CharClass.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

TEST(CharClass, ClassesFollowUnicodeNotTheLocale) {
  std::setlocale(LC_ALL, "C");  // what a process gets before Qt sets it: must not matter
  for (char32_t c : {U'a', U'Z', U'é', U'α', U'Я', U'あ', U'ア', U'漢', U'ａ'}) EXPECT_TRUE(text::IsAlpha(c)) << static_cast<unsigned>(c);
  for (char32_t c : {U'1', U'１', U' ', U'+', U'・', U'\u3000'}) EXPECT_FALSE(text::IsAlpha(c)) << static_cast<unsigned>(c);

  for (char32_t c : {U'0', U'9', U'０', U'９', U'\u0663'}) EXPECT_TRUE(text::IsDigit(c)) << static_cast<unsigned>(c);
  for (char32_t c : {U'a', U'\u00B2', U'\u2167', U'一'}) EXPECT_FALSE(text::IsDigit(c)) << static_cast<unsigned>(c);
  EXPECT_TRUE(text::IsAlnum(U'１'));
  EXPECT_TRUE(text::IsAlnum(U'x'));
  EXPECT_FALSE(text::IsAlnum(U'_'));

  for (char32_t c : {U' ', U'\t', U'\n', U'\r', U'\u00A0', U'\u3000', U'\u2028'}) EXPECT_TRUE(text::IsSpace(c)) << static_cast<unsigned>(c);
  for (char32_t c : {U'a', U'\u200B', U'\0'}) EXPECT_FALSE(text::IsSpace(c)) << static_cast<unsigned>(c);

  for (char32_t c : {U'a', U' ', U'あ', U'\u3000', U'\U0001D400'}) EXPECT_TRUE(text::IsPrint(c)) << static_cast<unsigned>(c);
  for (char32_t c : {U'\a', U'\x7F', U'\u200B', U'\uE000', char32_t{0xD800}, char32_t{0x0378}}) {
    EXPECT_FALSE(text::IsPrint(c)) << static_cast<unsigned>(c);
  }
}

TEST(CharClass, CaseMappingIsSimpleAndPerCodePoint) {
  EXPECT_EQ(text::ToUpper(u"abcαäａi\u00DF\U0001F600"), u"ABCΑÄＡI\u00DF\U0001F600");
  EXPECT_EQ(text::ToLower(u"ABCΑÄＡI"), u"abcαäａi");
  EXPECT_EQ(text::ToUpper(std::string("ctrl+ä")), "CTRL+Ä");
  EXPECT_EQ(text::ToUpper(std::string("a\xFF")), "A\xEF\xBF\xBD");  // invalid UTF-8 as U+FFFD
  EXPECT_EQ(text::ToUpper(U'ｚ'), U'Ｚ');
  EXPECT_EQ(text::ToLower(U'1'), U'1');
}

TEST(CharClass, ComparisonsIgnoringCase) {
  EXPECT_TRUE(text::EqualsIgnoreCase(u"Times New Roman", u"TIMES NEW ROMAN"));
  EXPECT_TRUE(text::EqualsIgnoreCase(u"ａＢ", u"Ａｂ"));
  EXPECT_FALSE(text::EqualsIgnoreCase(u"abc", u"abcd"));
  // The Kelvin sign folds to k: equal though the UTF-8 lengths differ.
  EXPECT_TRUE(text::EqualsIgnoreCase(std::string("\xE2\x84\xAA" "b"), std::string("kB")));

  EXPECT_LT(text::CompareIgnoreCase(std::string("_x"), std::string("Ax")), 0);  // as lower-casing orders
  EXPECT_LT(text::CompareIgnoreCase(u"a", u"B"), 0);
  EXPECT_GT(text::CompareIgnoreCase(u"ab", u"A"), 0);
  EXPECT_EQ(text::CompareIgnoreCase(std::string("File.TXT"), std::string("file.txt")), 0);

  EXPECT_TRUE(text::StartsWithIgnoreCase(std::string("DVIPDFMX.EXE -x"), std::string("dvipdfmx.exe")));
  EXPECT_FALSE(text::StartsWithIgnoreCase(std::string("dvi"), std::string("dvipdfmx")));
  EXPECT_TRUE(text::StartsWithIgnoreCase(u"MailTo:x@y", u"mailto:"));
  EXPECT_TRUE(text::StartsWithIgnoreCase(u"x", u""));

  EXPECT_TRUE(text::EndsWithIgnoreCase(std::string("scan.TIFF"), std::string(".tiff")));
  EXPECT_FALSE(text::EndsWithIgnoreCase(std::string("a.tif"), std::string(".tiff")));
  EXPECT_TRUE(text::EndsWithIgnoreCase(u"読み.Txt", u".txt"));
}

TEST(CharClass, FindIgnoringCaseGivesUnitIndices) {
  EXPECT_EQ(text::FindIgnoreCase(u"File Version 3", u"version "), 5u);
  EXPECT_EQ(text::FindIgnoreCase(std::string("\xC3\x84\xC3\x96version"), std::string("VERSION")), 4u);
  EXPECT_EQ(text::FindIgnoreCase(u"abcABC", u"abc", 1), 3u);
  EXPECT_EQ(text::FindIgnoreCase(u"abc", u"abcd"), std::u16string_view::npos);
  EXPECT_EQ(text::FindIgnoreCase(u"abc", u"x", 9), std::u16string_view::npos);
  EXPECT_EQ(text::FindIgnoreCase(u"abc", u"", 2), 2u);
  EXPECT_EQ(text::FindIgnoreCase(u"ab", u"B"), 1u);  // a match that ends the text
}

}  // namespace
