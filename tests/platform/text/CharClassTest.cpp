#include "platform/text/CharClass.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <utility>

#include "platform/text/Encoding.h"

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

  for (char32_t c : {U'a', U'ß', U'α', U'ａ', U'𝑎'}) EXPECT_TRUE(text::IsLower(c)) << static_cast<unsigned>(c);
  for (char32_t c : {U'A', U'1', U'あ', U'∼'}) EXPECT_FALSE(text::IsLower(c)) << static_cast<unsigned>(c);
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

// ASCII keys: only A-Z fold, so no non-ASCII look-alike matches a key.
TEST(CharClass, AsciiCaseFoldsOnlyAsciiLetters) {
  struct Case {
    std::u16string_view a, b;
    bool equal;
  };
  const Case cases[] = {
      {u"Background-Color", u"background-color", true},
      {u"rgb(", u"RGB(", true},
      {u"", u"", true},
      {u"red", u"reds", false},
      {u"\u212Aey", u"key", false},      // Kelvin sign: Unicode folding would equate it with k
      {u"cla\u017Fs", u"class", false},  // long s
      {u"\uFF32ed", u"Red", false},      // full-width R
      {u"[", u"{", false},               // '[' + 32 is '{': only letters move
      {u"\u00C4", u"\u00E4", false},     // not ASCII
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text::EqualsIgnoreAsciiCase(c.a, c.b), c.equal) << text::Utf16ToUtf8(c.a);
    EXPECT_EQ(text::EqualsIgnoreAsciiCase(text::Utf16ToUtf8(c.a), text::Utf16ToUtf8(c.b)), c.equal)
        << text::Utf16ToUtf8(c.a);
  }

  EXPECT_EQ(text::AsciiToLower(u"Ab\u00C4Z[\u212A"), u"ab\u00C4z[\u212A");
  EXPECT_EQ(text::AsciiToLower(std::string_view("Greek \xC3\x84Z")), "greek \xC3\x84z");
  EXPECT_EQ(text::AsciiToLower('@'), '@');
  EXPECT_EQ(text::AsciiToLower(u'Q'), u'q');

  EXPECT_TRUE(text::StartsWithIgnoreAsciiCase(u"Orvane Font 3", u"orvane font"));
  EXPECT_FALSE(text::StartsWithIgnoreAsciiCase(u"Orvane", u"orvane font"));
  EXPECT_TRUE(text::StartsWithIgnoreAsciiCase(u"x", u""));

  EXPECT_EQ(text::FindIgnoreAsciiCase(u"<!-- VERSION 1.2 -->", u"Version "), 5u);
  EXPECT_EQ(text::FindIgnoreAsciiCase(std::string_view("color: RGBA(1,2,3,0.5)"), "rgba"), 7u);
  EXPECT_EQ(text::FindIgnoreAsciiCase(u"rg", u"rgb"), std::u16string_view::npos);
  EXPECT_EQ(text::FindIgnoreAsciiCase(u"ver\u017Fion", u"version"), std::u16string_view::npos);
  EXPECT_EQ(text::FindIgnoreAsciiCase(u"abc", u""), 0u);
}

// Unlike IsDigit and IsAlpha, the ASCII classes take no other script's digits or letters.
TEST(CharClass, AsciiClassesAndHexDigitsTakeAsciiOnly) {
  struct Case {
    char32_t c;
    bool digit, letter;
  };
  const Case classes[] = {
      {U'0', true, false},       {U'9', true, false},       {U'a', false, true},       {U'Z', false, true},
      {U'@', false, false},      {U'[', false, false},      {U'`', false, false},      {U'{', false, false},
      {U'\uFF11', false, false}, {U'\u0663', false, false}, {U'\u00E9', false, false}, {U'\uFF41', false, false},
  };
  for (const Case& c : classes) {
    EXPECT_EQ(text::IsAsciiDigit(c.c), c.digit) << static_cast<unsigned>(c.c);
    EXPECT_EQ(text::IsAsciiLetter(c.c), c.letter) << static_cast<unsigned>(c.c);
  }

  const std::pair<char32_t, int> cases[] = {
      {U'0', 0},  {U'9', 9},  {U'a', 10}, {U'f', 15}, {U'A', 10}, {U'F', 15},
      {U'g', -1}, {U'G', -1}, {U'/', -1}, {U':', -1}, {U'@', -1}, {U'`', -1},
      {U'\uFF11', -1},  // full-width 1
      {U'\uFF41', -1},  // full-width a
  };
  for (const auto& [c, value] : cases) EXPECT_EQ(text::HexDigitValue(c), value) << static_cast<unsigned>(c);
  EXPECT_EQ(text::HexDigitValue(static_cast<char>(0xE3)), -1);  // a UTF-8 lead byte, negative as char
  EXPECT_EQ(text::HexDigitValue(u'b'), 11);
  EXPECT_FALSE(text::IsAsciiDigit(static_cast<char>(0xB9)));  // a continuation byte, negative as char
}

}  // namespace
