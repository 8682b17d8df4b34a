// The reading strings loaded from a read-setting file's ReadStrings section, in each of
// the three read modes.
#include "speech/ReadStrings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/text/Encoding.h"

namespace {

namespace fs = std::filesystem;

// A read-setting file in the test output folder, written as UTF-16 with its mark or as
// UTF-8 with its mark.
class SettingFile {
 public:
  SettingFile(const std::string& name, const std::u16string& content, bool utf16)
      : path_(fs::path(SAYVANE_TEST_OUTPUT_DIR) / name) {
    // An ofstream makes no folders, so the output folder has to exist before the file is opened.
    fs::create_directories(path_.parent_path());
    std::ofstream out(path_, std::ios::binary);
    if (utf16) {
      out.write("\xFF\xFE", 2);
      for (char16_t c : content) {
        // Low byte first, as the FF FE mark promises: 分 is U+5206 and goes out as 06 52.
        const char bytes[2] = {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
        out.write(bytes, 2);
      }
    } else {
      out << "\xEF\xBB\xBF" << text::Utf16ToUtf8(content);
    }
  }
  // A loop below uses the same name on each pass, so every object takes its own file away.
  ~SettingFile() { fs::remove(path_); }
  std::u16string Path() const { return text::Utf8ToUtf16(path_.string()); }

 private:
  fs::path path_;
};

class ReadStrings : public ::testing::Test {
 protected:
  // The loaded strings outlive a test; freeing them keeps one test's texts out of the next.
  void TearDown() override { FreeReadStrings(); }
};

TEST_F(ReadStrings, EmptyNeverNullBeforeAnyFile) {
  // Another test in the same run may have loaded a file, so the empty state is made here and not
  // assumed.
  FreeReadStrings();
  EXPECT_NE(QRDSTR_InNumerator, nullptr);
  EXPECT_EQ(std::u16string(QRDSTR_InNumerator), u"");
  EXPECT_EQ(std::u16string(QRDSTR_PauseBeforeBlankLine), u"");
  // A lookup by an unknown key does answer null, unlike the named strings, which are empty text.
  EXPECT_EQ(ReadStringText(u"NoSuchKey"), nullptr);
}

TEST_F(ReadStrings, VariantsFollowTheReadMode) {
  for (bool utf16 : {true, false}) {
    // The lower-case innumerator stands after InNumerator, so it would win if keys were matched
    // without regard to case. InBox appears only under another section, and InLeftSuper2 is not in
    // the file at all.
    SettingFile file("readstrings.txt",
                     u"[Settings]\r\nlanguage=ja\r\n"
                     u"[ReadStrings]\r\n"
                     u"InNumerator = \"分子\", \"分子 の はじめ\", \"ぶんし\"\r\n"
                     u"InDenominator=分母\r\n"
                     u"EndNumerator=end;detail\r\n"
                     u"InRadical=\"a, b\":c\r\n"
                     u"Space=\\n\\s。\\s\r\n"
                     u"InLeftSuper=左上\r\n"
                     u"innumerator=wrong case\r\n"
                     u"NotAKey=ignored\r\n"
                     u"[Other]\r\nInBox=not here\r\n",
                     utf16);
    LoadReadStrings(file.Path(), kReadModePlain);
    EXPECT_EQ(std::u16string(QRDSTR_InNumerator), u"分子");
    EXPECT_EQ(std::u16string(QRDSTR_InDenominator), u"分母");
    EXPECT_EQ(std::u16string(QRDSTR_EndNumerator), u"end");
    EXPECT_EQ(std::u16string(QRDSTR_InRadical), u"a, b");
    // Each \n becomes CR and LF, but only the first \s becomes the pair U+0007 U+0005; the second
    // stays as the two characters written.
    EXPECT_EQ(std::u16string(QRDSTR_Space), u"\r\n\u0007\u0005。\\s");
    EXPECT_EQ(std::u16string(QRDSTR_InBox), u"") << "another section's key";
    EXPECT_EQ(std::u16string(QRDSTR_InLeftSuper2), u"左上") << "a second-level script falls back";

    // Nothing is loaded between the modes, so all three variants have to be kept from the single
    // load above.
    SelectReadStringMode(kReadModeDetailed);
    EXPECT_EQ(std::u16string(QRDSTR_InNumerator), u"分子 の はじめ");
    EXPECT_EQ(std::u16string(QRDSTR_EndNumerator), u"detail");
    // The comma inside the quotes separates nothing: "a, b" is the plain text, and the colon
    // starts the detailed one.
    EXPECT_EQ(std::u16string(QRDSTR_InRadical), u"c");
    SelectReadStringMode(kReadModeSmooth);
    EXPECT_EQ(std::u16string(QRDSTR_InNumerator), u"ぶんし");
    EXPECT_EQ(std::u16string(QRDSTR_EndNumerator), u"end") << "a missing third variant repeats the first";
    SelectReadStringMode(7);
    EXPECT_EQ(std::u16string(QRDSTR_InNumerator), u"ぶんし") << "an unknown mode changes nothing";
    EXPECT_EQ(std::u16string(QRDSTR_InLeftSuper2), u"左上");
  }
}

TEST_F(ReadStrings, MissingFileOrSectionLeavesEverythingEmpty) {
  LoadReadStrings(u"/nonexistent/ReadSetting_x.txt", kReadModePlain);
  EXPECT_EQ(std::u16string(QRDSTR_InNumerator), u"");
  SettingFile file("nosection.txt", u"[Settings]\r\nlanguage=en\r\n", false);
  // This file can be read but has no [ReadStrings] section, which gives the same empty strings as
  // no file.
  LoadReadStrings(file.Path(), kReadModeSmooth);
  EXPECT_EQ(std::u16string(QRDSTR_InNumerator), u"");
}

// The shipped files, as the library reads them: every reading string has its text in
// each mode, and the mathematics voice marks sit where the voices switch.
TEST_F(ReadStrings, ShippedFilesGiveEveryString) {
  const fs::path folder = fs::path(SAYVANE_SPEECH_DATA_DIR) / "ReadSettings";
  const struct {
    fs::path file;
    std::u16string numerator;  // plain
  } files[] = {
      {folder / u"ReadSetting_日本語.txt", u"分子"},
      {folder / "English" / "ReadSetting_English.txt", u"numerator"},
  };
  for (const auto& f : files) {
    ASSERT_TRUE(fs::exists(f.file)) << f.file;
    const std::u16string path = text::Utf8ToUtf16(f.file.string());
    for (int mode : {kReadModeDetailed, kReadModePlain, kReadModeSmooth}) {
      LoadReadStrings(path, mode);
      EXPECT_NE(std::u16string(QRDSTR_InNumerator), u"") << f.file << " mode " << mode;
      EXPECT_NE(std::u16string(QRDSTR_PauseBeforeBlankLine), u"") << f.file << " mode " << mode;
      // U+0002 has to be the last character of the start text, however long that is, while U+0001
      // has to be the second character of the end text.
      EXPECT_EQ(QRDSTR_ReadMathStart[std::char_traits<char16_t>::length(QRDSTR_ReadMathStart) - 1], u'\u0002');
      EXPECT_EQ(QRDSTR_ReadMathEnd[1], u'\u0001');
    }
    // The loop above ends in smooth mode, and f.numerator is the plain variant, so the file is
    // loaded once more.
    LoadReadStrings(path, kReadModePlain);
    EXPECT_EQ(std::u16string(QRDSTR_InNumerator), f.numerator);
    // A table of one row and one column is said in the singular.
    for (int mode : {kReadModeDetailed, kReadModePlain, kReadModeSmooth}) {
      LoadReadStrings(path, mode);
      // The inner call fills %ROWS and hands its result to the outer one for %COLS; the count goes
      // in both as a number and as text. No brace or bar may be left in the result.
      const std::u16string start =
          FillReadingCount(FillReadingCount(QRDSTR_ReadTableStart, u"%ROWS", 1, u"1"), u"%COLS", 1, u"1");
      SCOPED_TRACE(text::Utf16ToUtf8(start));
      for (std::u16string_view wrong : {u"1 rows", u"1 columns", u"{", u"|"}) EXPECT_EQ(start.find(wrong), std::u16string::npos);
      const std::u16string two =
          FillReadingCount(FillReadingCount(QRDSTR_ReadTableStart, u"%ROWS", 2, u"2"), u"%COLS", 3, u"3");
      // The space after "row" matters: "2 rows" passes, while "2 row " would be the singular said
      // of two.
      EXPECT_EQ(two.find(u"2 row "), std::u16string::npos) << text::Utf16ToUtf8(two);
    }
  }
}

// A variant that is not given repeats the plain one: "a" gives a three times, and "a;b" gives a,
// b, a. Quotes keep separators and outer spaces as part of the text.
TEST(ReadStringValue, SeparatorsQuotesAndEscapes) {
  const struct {
    std::u16string value;
    std::u16string plain, detailed, smooth;
  } cases[] = {
      {u"a,b,c", u"a", u"b", u"c"},
      {u"a", u"a", u"a", u"a"},
      {u"a;b", u"a", u"b", u"a"},
      {u"a,,;b", u"a", u"b", u"a"},  // a run of separators is one
      {u"\" x y \",z", u" x y ", u"z", u" x y "},
      {u"\"1,2\",\"3:4\"", u"1,2", u"3:4", u"1,2"},
      {u"", u"", u"", u""},
  };
  for (const auto& c : cases) {
    const ReadStringVariants v = ParseReadStringValue(c.value);
    EXPECT_EQ(v.plain, c.plain) << text::Utf16ToUtf8(c.value);
    EXPECT_EQ(v.detailed, c.detailed) << text::Utf16ToUtf8(c.value);
    EXPECT_EQ(v.smooth, c.smooth) << text::Utf16ToUtf8(c.value);
  }
  // Both \n are replaced but only the first \s, and a backslash before another letter, as in \x,
  // is left alone.
  EXPECT_EQ(ReplaceReadStringEscapes(u"a\\sb\\sc\\nd\\ne\\x"), u"a\u0007\u0005b\\sc\r\nd\r\ne\\x");
}

}  // namespace
