#include "platform/text/Encoding.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;

std::string Bytes(std::initializer_list<unsigned> bytes) {
  std::string s;
  for (unsigned b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

constexpr char16_t R = text::kReplacementChar;

// --- UTF-8 / UTF-16 ---------------------------------------------------------------

struct Utf8Case {
  const char* name;
  std::string utf8;
  std::u16string utf16;
};

TEST(Utf8ToUtf16, DecodesValidAndReplacesEachMaximalInvalidSubpart) {
  const std::vector<Utf8Case> cases = {
      {"ascii with NUL", "a\0b"s, u"a\0b"s},
      {"two to four bytes", "\xC3\xA9\xE3\x81\x82\xF0\x9F\x98\x80", u"é\u3042\U0001F600"},
      {"stray continuation", "\x80", {R}},
      {"overlong lead C0", "\xC0\xAF", {R, R}},
      {"overlong three bytes", "\xE0\x80\xAF", {R, R, R}},
      {"encoded surrogate", "\xED\xA0\x80", {R, R, R}},
      {"above U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
      {"truncated at end", "\xE2\x82", {R}},
      {"truncated before ascii", "\xE2\x82" "A", {R, u'A'}},
      {"F5 and FF never lead", "\xF5\xFF", {R, R}},
      // The example of the Unicode standard's U+FFFD substitution practice.
      {"unicode example", "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
       {u'a', R, R, R, u'b', R, u'c', R, R, u'd'}},
  };
  for (const auto& c : cases) EXPECT_EQ(text::Utf8ToUtf16(c.utf8), c.utf16) << c.name;
}

TEST(Utf16ToUtf8, ReplacesUnpairedSurrogates) {
  EXPECT_EQ(text::Utf16ToUtf8(u"a\U0001F600"), "a\xF0\x9F\x98\x80");
  const std::string fffd = "\xEF\xBF\xBD";
  EXPECT_EQ(text::Utf16ToUtf8(std::u16string{0xD83D}), fffd);                  // high at end
  EXPECT_EQ(text::Utf16ToUtf8(std::u16string{0xDE00, u'x'}), fffd + "x");      // lone low
  EXPECT_EQ(text::Utf16ToUtf8(std::u16string{0xDE00, 0xD83D}), fffd + fffd);   // reversed pair
}

TEST(Utf8Utf16, EveryScalarValueRoundTrips) {
  std::u16string all;
  for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    text::AppendCodePoint(all, cp);
  }
  const std::string utf8 = text::Utf16ToUtf8(all);
  EXPECT_EQ(text::Utf8ToUtf16(utf8), all);
  std::size_t pos = 0, count = 0;
  while (pos < utf8.size()) {
    text::NextCodePoint(std::string_view(utf8), pos);
    ++count;
  }
  EXPECT_EQ(count, 0x110000u - 0x800u);
}

TEST(AppendCodePoint, WritesReplacementForNonScalarValues) {
  for (char32_t bad : {char32_t{0xD800}, char32_t{0xDFFF}, char32_t{0x110000}, char32_t{0xFFFFFFFF}}) {
    std::u16string wide;
    std::string narrow;
    text::AppendCodePoint(wide, bad);
    text::AppendCodePoint(narrow, bad);
    EXPECT_EQ(wide, std::u16string(1, R));
    EXPECT_EQ(narrow, "\xEF\xBF\xBD");
  }
}

// --- CP932 decoding ----------------------------------------------------------------

TEST(Cp932ToUtf16, DecodesTheWindowsTable) {
  struct Case {
    std::string bytes;
    char16_t ch;
  };
  const std::vector<Case> cases = {
      {"\x5C", u'\\'},                  // backslash, not yen
      {"\x7E", u'~'},                   // tilde, not overline
      {Bytes({0xA1}), 0xFF61},          // half-width katakana
      {Bytes({0xDF}), 0xFF9F},
      {Bytes({0x82, 0xA0}), u'あ'},
      {Bytes({0x81, 0x5F}), 0xFF3C},    // full-width backslash
      {Bytes({0x81, 0x60}), 0xFF5E},    // Windows: full-width tilde, not wave dash
      {Bytes({0x81, 0x61}), 0x2225},
      {Bytes({0x81, 0x7C}), 0xFF0D},
      {Bytes({0x81, 0x5C}), 0x2015},
      {Bytes({0x87, 0x54}), 0x2160},    // NEC row 13
      {Bytes({0xFA, 0x40}), 0x2170},    // IBM extension
      {Bytes({0xEE, 0xF9}), 0xFFE2},    // NEC-selected IBM extension
      {Bytes({0xF0, 0x40}), 0xE000},    // user-defined area
      {Bytes({0xF9, 0xFC}), 0xE757},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text::Cp932ToUtf16(c.bytes), std::u16string(1, c.ch)) << std::hex << static_cast<int>(c.ch);
  }
}

TEST(Cp932ToUtf16, ReplacesInvalidBytesWithoutSwallowingAsciiTrails) {
  const std::vector<Utf8Case> cases = {
      {"unassigned single bytes", Bytes({0x80, 0xA0, 0xFD, 0xFE, 0xFF}), {R, R, R, R, R}},
      {"lead at end", Bytes({u'a', 0x82}), {u'a', R}},
      {"lead then invalid trail", Bytes({0x82, 0x20}), {R, u' '}},
      {"lead then DEL", Bytes({0x82, 0x7F}), {R, 0x7F}},
      {"unassigned pair, ascii trail", Bytes({0x85, 0x5C}), {R, u'\\'}},
      {"unassigned pair, non-ascii trail", Bytes({0x85, 0x9F, u'x'}), {R, u'x'}},
      {"pair then lone byte", Bytes({0x82, 0x82, 0xA0}), {0xFF42, R}},
      {"embedded NUL kept", "a\0b"s, u"a\0b"s},
  };
  for (const auto& c : cases) EXPECT_EQ(text::Cp932ToUtf16(c.utf8), c.utf16) << c.name;
}

// --- CP932 encoding ----------------------------------------------------------------

TEST(Utf16ToCp932, ChoosesTheCodeWindowsChoosesForDuplicates) {
  EXPECT_EQ(text::Utf16ToCp932(u"\u2252"), Bytes({0x81, 0xE0}));  // JIS before NEC row 13
  EXPECT_EQ(text::Utf16ToCp932(u"\u2160"), Bytes({0x87, 0x54}));  // NEC row 13 before IBM
  EXPECT_EQ(text::Utf16ToCp932(u"\u2170"), Bytes({0xFA, 0x40}));  // IBM before NEC-selected
  EXPECT_EQ(text::Utf16ToCp932(u"\uFFE2"), Bytes({0x81, 0xCA}));
  EXPECT_EQ(text::Utf16ToCp932(u"\u2235"), Bytes({0x81, 0xE6}));
}

TEST(Utf16ToCp932, WritesDefaultCharacterWithoutBestFit) {
  struct Case {
    std::u16string in;
    std::string out;
    bool defaulted;
  };
  const std::vector<Case> cases = {
      {u"aあｱ", Bytes({u'a', 0x82, 0xA0, 0xB1}), false},
      {u"", "", false},
      {u"\u00A5", "?", true},            // no best fit to the backslash byte
      {u"\u2014", "?", true},            // em dash: CP932 has U+2015 only
      {u"\u301C", "?", true},            // wave dash: CP932 has U+FF5E only
      {u"x\U0001F600y", "x?y", true},    // a pair is one character, one "?"
      {std::u16string{u'a', 0xD800, u'b'}, "a?b", true},
      {u"\uFFFD", "?", true},
  };
  for (const auto& c : cases) {
    bool defaulted = !c.defaulted;
    EXPECT_EQ(text::Utf16ToCp932(c.in, &defaulted), c.out);
    EXPECT_EQ(defaulted, c.defaulted) << c.out;
  }
}

// Every character glibc decodes from CP932 encodes back to the code glibc's own encoder
// gives it (glibc follows the Windows table here; only its best-fit extras differ), and
// the bytes we write decode to the same character.
TEST(Cp932, WholeTableRoundTripsAndAgreesWithIconv) {
  iconv_t enc = iconv_open("CP932", "UTF-16LE");
  ASSERT_NE(enc, reinterpret_cast<iconv_t>(-1));
  int representable = 0;
  for (char32_t ch = 1; ch < 0x10000; ++ch) {
    if (ch >= 0xD800 && ch <= 0xDFFF) continue;
    if (!text::IsAnsiRepresentable(ch)) continue;
    ++representable;
    const std::u16string s(1, static_cast<char16_t>(ch));
    const std::string ours = text::Utf16ToCp932(s);
    ASSERT_EQ(text::Cp932ToUtf16(ours), s) << std::hex << static_cast<unsigned>(ch);
    ASSERT_EQ(text::AnsiByteLength(s), ours.size());

    iconv(enc, nullptr, nullptr, nullptr, nullptr);
    char in[2] = {static_cast<char>(ch & 0xFF), static_cast<char>(ch >> 8)};
    char out[8];
    char* ip = in;
    char* op = out;
    std::size_t il = 2, ol = sizeof out;
    ASSERT_NE(iconv(enc, &ip, &il, &op, &ol), static_cast<std::size_t>(-1)) << std::hex << static_cast<unsigned>(ch);
    EXPECT_EQ(ours, std::string(out, op)) << std::hex << static_cast<unsigned>(ch);
  }
  iconv_close(enc);
  // ASCII less NUL, 63 half-width katakana, the JIS/NEC/IBM double bytes, 1880 user-defined.
  EXPECT_GT(representable, 9000);
}

TEST(Cp932, ByteLengthRepresentabilityAndCut) {
  const std::u16string mixed = u"aあ\U0001F600\u00A5";  // 1 + 2 + "?" + "?"
  EXPECT_EQ(text::AnsiByteLength(mixed), 5u);
  EXPECT_EQ(text::AnsiByteLength(u""), 0u);

  EXPECT_TRUE(text::IsAnsiRepresentable(u""));
  EXPECT_TRUE(text::IsAnsiRepresentable(u"漢字ｶﾅ\\~"));
  EXPECT_FALSE(text::IsAnsiRepresentable(mixed));
  EXPECT_FALSE(text::IsAnsiRepresentable(char32_t{0xD800}));
  EXPECT_FALSE(text::IsAnsiRepresentable(char32_t{0x1F600}));
  EXPECT_FALSE(text::IsAnsiRepresentable(char32_t{0x110000}));

  struct Case {
    std::size_t maxBytes;
    std::u16string prefix;
  };
  const std::u16string s = u"aあ\U0001F600b";  // bytes: 1, 2, 1, 1
  for (const Case& c : std::vector<Case>{{0, u""},
                                         {1, u"a"},
                                         {2, u"a"},  // never half of あ
                                         {3, u"aあ"},
                                         {4, u"aあ\U0001F600"},  // the pair stays whole
                                         {5, s},
                                         {100, s}}) {
    EXPECT_EQ(text::CutAtAnsiBytes(s, c.maxBytes), c.prefix) << c.maxBytes;
  }
}

TEST(Cp932, LeadByteTestMatchesTheRuntime) {
  for (unsigned b = 0; b < 256; ++b) {
    const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    EXPECT_EQ(text::IsAnsiLeadByte(static_cast<unsigned char>(b)), lead) << b;
  }
}

}  // namespace
