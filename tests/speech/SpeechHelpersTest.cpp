/*
 * Checks the small helpers the speech code shares: attribute readers that fall back to a default,
 * writers that create parameters from a path, formatting, the thread locale, and loading text
 * files in several code pages.
 */
#include "speech/SpeechHelpers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/text/CodePage.h"
#include "platform/win/ThreadLocale.h"
#include "platform/xml/Document.h"

namespace {

namespace fs = std::filesystem;

// The whole text must be a number in range, though blanks around it are allowed: " 7 " gives 7,
// "12px" gives the default. 99999999999 is above the 32-bit limit of 2147483647.
TEST(SpeechHelpers, AttributeReadersGiveTheDefaultForAnythingElse) {
  xml::Document doc;
  ASSERT_TRUE(doc.loadXML(std::string_view("<r n=\"12\" big=\"99999999999\" d=\"2.5\" w=\"12px\" s=\" 7 \">text</r>")));
  const xml::Node r = doc.documentElement();
  EXPECT_EQ(GetAttributeInt(r, "n", -1), 12);
  EXPECT_EQ(GetAttributeInt(r, "s", -1), 7);
  EXPECT_EQ(GetAttributeInt(r, "missing", -1), -1);
  EXPECT_EQ(GetAttributeInt(r, "w", -1), -1) << "not wholly a number";
  EXPECT_EQ(GetAttributeInt(r, "big", -1), -1) << "out of range";
  EXPECT_EQ(GetAttributeInt(r.firstChild(), "n", -1), -1) << "a text node";
  EXPECT_EQ(GetAttributeInt(xml::Node(), "n", -1), -1);
  EXPECT_DOUBLE_EQ(GetAttributeDouble(r, "d", 0), 2.5);
  EXPECT_DOUBLE_EQ(GetAttributeDouble(r, "w", 1.5), 1.5);
  EXPECT_EQ(GetAttributeText(r, "w", u"x"), u"12px");
  EXPECT_EQ(GetAttributeText(r, "missing", u"x"), u"x");
}

// A missing step of the path is created, its name attribute taken from the predicate, and followed
// by a line break. The second call finds the parameter and only changes 2 to 3.
TEST(SpeechHelpers, ParamWritersMakeWhatIsMissing) {
  xml::Document doc;
  ASSERT_TRUE(doc.loadXML(std::string_view("<head/>")));
  const xml::Node head = doc.documentElement();
  SetParamValue(head, "./sound_setting/param[@name='version']", u"2");
  EXPECT_EQ(head.xml(), u"<head><sound_setting><param name=\"version\" value=\"2\"/>\r\n</sound_setting>\r\n</head>");
  SetParamValue(head, "./sound_setting/param[@name='version']", u"3");
  SetParamBool(head, "./sound_setting/param[@name='split_comma']", true);
  EXPECT_EQ(head.xml(), u"<head><sound_setting><param name=\"version\" value=\"3\"/>\r\n"
                        u"<param name=\"split_comma\" value=\"true\"/>\r\n</sound_setting>\r\n</head>");
}

TEST(SpeechHelpers, FormattingAndLocale) {
  EXPECT_EQ(FormatString("%d,%s", 3, "x"), "3,x");
  EXPECT_EQ(FormatStringW("(%d)", 12), u"(12)");
  // 1033 is US English and 1041 Japanese. The locale belongs to the thread and would outlast the
  // test, hence the reset at the end.
  SetSpeechThreadLocale(1033);
  EXPECT_FALSE(IsJapaneseThreadLocale());
  SetSpeechThreadLocale(1041);
  EXPECT_TRUE(IsJapaneseThreadLocale());
  ResetThreadLocale();
}

// Text files in the code pages a read-setting file comes in, each decoded in its own:
// a Windows-1252 file is read as Windows-1252, not as UTF-16 bytes.
TEST(SpeechHelpers, TextFilesAreDecodedInTheirCodePage) {
  const fs::path folder = fs::path(SAYVANE_TEST_OUTPUT_DIR) / "speech-textfiles";
  fs::create_directories(folder);
  const struct {
    const char* name;
    // The UTF-16 bytes contain zeros, so their length of 6 is passed explicitly, and the literal
    // is split because "a" would otherwise continue the hex escape. The last two files have no
    // byte order mark; 0xE9 before a space is valid in neither UTF-8 nor code page 932.
    std::string bytes;
    std::u16string text;
    unsigned codePage;
  } cases[] = {
      {"utf16.txt", std::string("\xFF\xFE" "a\0\xE9\0", 6), u"a\u00E9", text::kCodePageUtf16LE},
      {"utf8.txt", "\xEF\xBB\xBF" "\xE5\x88\x86\xE5\xAD\x90", u"分子", text::kCodePageUtf8},
      {"cp932.txt", "\x95\xAA\x8E\x71", u"分子", text::kCodePageCp932},
      {"cp1252.txt", "caf\xE9 \x80", u"caf\u00E9 \u20AC", text::kCodePageWindows1252},
  };
  for (const auto& c : cases) {
    const fs::path path = folder / c.name;
    // The temporary stream closes at the end of this statement, so the bytes are on file before
    // the load.
    std::ofstream(path, std::ios::binary) << c.bytes;
    unsigned codePage = 0;
    std::u16string description;
    const std::optional<std::u16string> text = LoadTextFileAsUnicode(path.string(), &codePage, &description);
    // Fatal, since the next line dereferences the result.
    ASSERT_TRUE(text.has_value()) << c.name;
    EXPECT_EQ(*text, c.text) << c.name;
    EXPECT_EQ(codePage, c.codePage) << c.name;
    EXPECT_FALSE(description.empty()) << c.name;
  }
  EXPECT_FALSE(LoadTextFileAsUnicode((folder / "missing.txt").string()).has_value());
  fs::remove_all(folder);
}

}  // namespace
