#include "platform/text/CodePage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/Encoding.h"

namespace {

using namespace std::string_literals;

using text::CodePage;

struct DetectCase {
  const char* name;
  std::string bytes;
  std::vector<CodePage> candidates;
};

TEST(CodePage, DetectsFromContent) {
  const std::string sjis = text::Utf16ToCp932(u"[Settings]\r\nモード=数式\r\n");
  const std::string utf8 = text::Utf16ToUtf8(u"モード=数式");
  const std::vector<DetectCase> cases = {
      {"utf-16le mark", "\xFF\xFE[\0S\0"s, {text::kCodePageUtf16LE}},
      {"utf-16be mark", "\xFE\xFF\0[\0S"s, {text::kCodePageUtf16BE}},
      {"utf-8 mark", "\xEF\xBB\xBF" "abc", {text::kCodePageUtf8}},
      {"ascii stays with the ANSI code page", "[Settings]\r\nx=1\r\n",
       {text::kCodePageCp932, text::kCodePageUtf8, text::kCodePageWindows1252}},
      {"empty", "", {text::kCodePageCp932, text::kCodePageUtf8, text::kCodePageWindows1252}},
      {"shift_jis", sjis, {text::kCodePageCp932, text::kCodePageWindows1252}},
      {"utf-8 without mark", utf8, {text::kCodePageUtf8, text::kCodePageWindows1252}},
      {"latin text", "caf\xE9 na\xEFve", {text::kCodePageWindows1252}},
  };
  for (const auto& c : cases) EXPECT_EQ(text::DetectCodePages(c.bytes), c.candidates) << c.name;
}

TEST(CodePage, EveryDetectedFirstCandidateDecodes) {
  for (const std::string& bytes : {"\xFF\xFEx\0"s, "plain"s, text::Utf16ToCp932(u"漢字"), "\x81\x8D\xFF"s}) {
    const auto candidates = text::DetectCodePages(bytes);
    ASSERT_FALSE(candidates.empty());
    EXPECT_TRUE(text::DecodeCodePage(bytes, candidates.front()).has_value()) << bytes;
  }
}

TEST(CodePage, DecodesAndKeepsTheMark) {
  EXPECT_EQ(text::DecodeCodePage("\xFF\xFE" "A\0\x42\x30"s, text::kCodePageUtf16LE), u"\uFEFFAあ");
  EXPECT_EQ(text::DecodeCodePage("\xFE\xFF\0A"s, text::kCodePageUtf16BE), u"\uFEFFA");
  EXPECT_EQ(text::DecodeCodePage("\xEF\xBF\xBD", text::kCodePageUtf8), u"\uFFFD");  // a real U+FFFD
  EXPECT_EQ(text::DecodeCodePage(text::Utf16ToCp932(u"ｶﾅ漢"), text::kCodePageCp932), u"ｶﾅ漢");
  // A 1252 file is read as 1252, not as UTF-16 bytes.
  EXPECT_EQ(text::DecodeCodePage("\x80 caf\xE9\x81", text::kCodePageWindows1252), u"€ café\u0081");

  EXPECT_EQ(text::DecodeCodePage("ok", text::kCodePageUsAscii), u"ok");
  EXPECT_FALSE(text::DecodeCodePage("ok", 50220));  // not a code page this system knows
}

// A file whose marked encoding does not quite fit loses only the bad bytes, rather than
// leaving the loader with no candidate that reads it.
TEST(CodePage, MarkedButMalformedFileStillReads) {
  const struct {
    std::string bytes;
    std::u16string text;
  } cases[] = {
      {"\xFF\xFE" "A\0B"s, u"\uFEFFA\uFFFD"},          // UTF-16 cut short: odd last byte
      {"\xFE\xFF\0A\0"s, u"\uFEFFA\uFFFD"},
      {"\xEF\xBB\xBF" "a\xC3" "b", u"\uFEFFa\uFFFDb"},  // UTF-8 with one bad sequence
  };
  for (const auto& c : cases) {
    const auto candidates = text::DetectCodePages(c.bytes);
    ASSERT_EQ(candidates.size(), 1u);
    EXPECT_EQ(text::DecodeCodePage(c.bytes, candidates.front()), c.text);
  }
  EXPECT_EQ(text::DecodeCodePage("\x82", text::kCodePageCp932), u"\uFFFD");
  EXPECT_EQ(text::DecodeCodePage("a\x80", text::kCodePageUsAscii), u"a\uFFFD");
}

TEST(CodePage, Descriptions) {
  EXPECT_EQ(text::CodePageDescription(text::kCodePageCp932), u"Japanese (Shift-JIS)");
  EXPECT_EQ(text::CodePageDescription(text::kCodePageUtf16LE), u"Unicode");
  EXPECT_EQ(text::CodePageDescription(12345), u"");
  for (unsigned cp : {1200u, 1201u, 65001u, 932u, 20127u, 1252u}) {
    EXPECT_LE(text::CodePageDescription(cp).size(), 64u);  // callers keep at most 64
  }
}

}  // namespace
