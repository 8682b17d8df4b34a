#include "editctl/base/StyleTags.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/text/Encoding.h"

namespace {

namespace fs = std::filesystem;

class StyleTags : public ::testing::Test {
 protected:
  void SetUp() override {
    FreeStyleTagTables();
    ClearUndefinedStyleTags();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = fs::path(SAYVANE_TEST_OUTPUT_DIR) / "styletags" / info->name();
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override {
    FreeStyleTagTables();
    ClearUndefinedStyleTags();
  }

  // A style tag file from UTF-8 text, stored in CP932 as the library's own.
  fs::path File(std::string_view name, std::string_view utf8) {
    const fs::path path = folder_ / name;
    std::ofstream(path, std::ios::binary) << text::Utf16ToCp932(text::Utf8ToUtf16(utf8));
    return path;
  }

  fs::path folder_;
};

TEST_F(StyleTags, ShippedFileGivesTheStatedTables) {
  ASSERT_TRUE(WriteStyleTagFile(folder_));
  LoadStyleTagTables(folder_ / kStyleTagFileName);
  EXPECT_EQ(lineTagNameNumber, 22);
  ASSERT_EQ(lineTagName.size(), 22u);
  ASSERT_EQ(lineTagColors.size(), 22u);
  EXPECT_EQ(lineTagName[0], "タイトル");
  EXPECT_EQ(lineTagColors[0], 0x808000u);
  EXPECT_EQ(lineTagName[3], "小見出し");
  EXPECT_EQ(lineTagColors[3], 0xFF0000u);
  EXPECT_EQ(lineTagName[12], "テキスト");
  EXPECT_EQ(lineTagColors[12], 0x800080u);
  EXPECT_EQ(lineTagName[21], "ページ番号");
  EXPECT_EQ(lineTagColors[21], 0xA08080u);
  EXPECT_EQ(pszDefaultStyleName, "テキスト");
  EXPECT_EQ(nDefaultStyleNumber, 24);
  EXPECT_EQ(nTitleNumberStyleIndex, 12);
  EXPECT_EQ(nPageNumberStyleIndex, 33);
  EXPECT_EQ(pszEquationNumStyleName, "数式番号");
  EXPECT_EQ(wordTagName,
            (std::vector<std::string>{"箇条書きマーク1", "箇条書きマーク2", "箇条書きマーク3", "数式番号", "Index", "e-mail"}));
  EXPECT_EQ(wordTagNameNumber, 6);
  ASSERT_EQ(nLineStyleMenuPopupInfo, 3);
  EXPECT_EQ(lpLineStyleMenuPopupInfo[0].group, "著者情報");
  EXPECT_EQ(lpLineStyleMenuPopupInfo[0].member, "著者名");
  EXPECT_EQ(lpLineStyleMenuPopupInfo[2].member, "日付");
  EXPECT_EQ(nWordStyleMenuPopupInfo, 0);
  EXPECT_TRUE(noDisplayLineTagName.empty());
  EXPECT_TRUE(noDisplayWordTagName.empty());
  EXPECT_TRUE(centerAlignLineTagName.empty());
}

TEST_F(StyleTags, EnglishVariantHasTheSameStructure) {
  const fs::path path = folder_ / "TagInfo-E.txt";
  std::ofstream(path, std::ios::binary) << EmbeddedStyleTagFile(true);
  LoadStyleTagTables(path);
  EXPECT_EQ(lineTagNameNumber, 22);
  EXPECT_EQ(pszDefaultStyleName, "Text");
  EXPECT_EQ(nDefaultStyleNumber, 24);
  EXPECT_EQ(nTitleNumberStyleIndex, 12);  // DocTitle
  EXPECT_EQ(nPageNumberStyleIndex, 33);   // PageNumber
  EXPECT_EQ(pszEquationNumStyleName, "EqNo.");
  EXPECT_EQ(wordTagNameNumber, 6);
  EXPECT_EQ(nLineStyleMenuPopupInfo, 3);
}

TEST_F(StyleTags, UsersCopyIsNeverOverwritten) {
  const fs::path path = File(kStyleTagFileName, "[LineTagName]\r\nMine\r\n");
  ASSERT_TRUE(WriteStyleTagFile(folder_));
  LoadStyleTagTables(path);
  EXPECT_EQ(lineTagName, std::vector<std::string>{"Mine"});
}

TEST_F(StyleTags, LineTagLines) {
  const fs::path path = File("tags.txt",
                             "[linetagname]\r\n"
                             "OnlyName\r\n"
                             "Green,\t00FF00\r\n"
                             "NoColour,\r\n"
                             "  Spaced  ,\t\tFF0000\r\n"
                             "Bad,\tzz\r\n"
                             "Prefixed,\t0x123456\r\n"
                             ",\t\r\n"
                             "Tab\tNoComma\r\n"
                             "pagenumber,\t1\r\n"
                             "title\r\n"
                             "DOCTITLE\r\n");
  LoadStyleTagTables(path);
  const std::vector<std::string> names{"OnlyName", "Green", "NoColour", "Spaced",    "Bad",     "Prefixed",
                                       "Tab\tNoComma",     "pagenumber", "title", "DOCTITLE"};
  constexpr std::uint32_t none = kNoLineTagColor;
  const std::vector<std::uint32_t> colors{none, 0x00FF00, none, 0xFF0000, none, 0x123456, none, 1, none, none};
  EXPECT_EQ(lineTagName, names);
  EXPECT_EQ(lineTagColors, colors);
  EXPECT_EQ(lineTagNameNumber, 10);
  // Compared without case; the last name that qualifies counts.
  EXPECT_EQ(nPageNumberStyleIndex, 19);
  EXPECT_EQ(nTitleNumberStyleIndex, 21);
  EXPECT_EQ(nDefaultStyleNumber, -1);
  EXPECT_FALSE(pszDefaultStyleName);
}

TEST_F(StyleTags, DefaultAndPopupLines) {
  const fs::path path = File("tags.txt",
                             "[LineTagName]\r\nText\r\nOther\r\nTEXT\r\n"
                             "[DefaultTagName]\r\ntext\r\nignored\r\n"
                             "[PopupWordTagName]\r\nGroup,\tMember\r\nAlone\r\nGroup,\t\r\n , Member\r\nG2,M2,extra\r\n");
  LoadStyleTagTables(path);
  EXPECT_EQ(pszDefaultStyleName, "text");
  EXPECT_EQ(nDefaultStyleNumber, 14);  // the last match, "TEXT" at position 2
  ASSERT_EQ(nWordStyleMenuPopupInfo, 2);
  EXPECT_EQ(lpWordStyleMenuPopupInfo[0].group, "Group");
  EXPECT_EQ(lpWordStyleMenuPopupInfo[0].member, "Member");
  EXPECT_EQ(lpWordStyleMenuPopupInfo[1].group, "G2");
  EXPECT_EQ(lpWordStyleMenuPopupInfo[1].member, "M2");
}

TEST_F(StyleTags, SectionTextPast2048AnsiBytesIsNotRead) {
  // Six CP932 bytes and a NUL per line: 292 lines fill 2044 of the 2046 bytes a cut
  // list may use, and two bytes of the 293rd remain, which is one kana.
  std::string many = "[WordTagName]\r\n";
  for (int i = 0; i < 300; ++i) many += "あいう\r\n";
  LoadStyleTagTables(File("many.txt", many));
  ASSERT_EQ(wordTagNameNumber, 293);
  EXPECT_EQ(wordTagName[291], "あいう");
  EXPECT_EQ(wordTagName[292], "あ");

  // A list that fits (292 * 7 + 1 bytes) is read whole.
  FreeStyleTagTables();
  std::string fits = "[WordTagName]\r\n";
  for (int i = 0; i < 292; ++i) fits += "abcdef\r\n";
  LoadStyleTagTables(File("fits.txt", fits));
  EXPECT_EQ(wordTagNameNumber, 292);
}

TEST_F(StyleTags, SecondLoadKeepsTheFirstTablesUntilFreed) {
  LoadStyleTagTables(File("one.txt", "[LineTagName]\r\nOne\r\n[WordTagName]\r\nW1\r\n"));
  LoadStyleTagTables(File("two.txt", "[LineTagName]\r\nTwo\r\nMore\r\n[WordTagName]\r\nW2\r\n"));
  EXPECT_EQ(lineTagName, std::vector<std::string>{"One"});
  EXPECT_EQ(wordTagName, std::vector<std::string>{"W1"});
  FreeStyleTagTables();
  EXPECT_EQ(lineTagNameNumber, 0);
  EXPECT_TRUE(lineTagName.empty());
  LoadStyleTagTables(folder_ / "two.txt");
  EXPECT_EQ(lineTagName, (std::vector<std::string>{"Two", "More"}));
}

TEST_F(StyleTags, MissingFileLeavesEveryTableEmpty) {
  LoadStyleTagTables(folder_ / "absent.txt");
  EXPECT_EQ(lineTagNameNumber, 0);
  EXPECT_EQ(wordTagNameNumber, 0);
  EXPECT_EQ(nLineStyleMenuPopupInfo, 0);
  EXPECT_EQ(nWordStyleMenuPopupInfo, 0);
  EXPECT_FALSE(pszDefaultStyleName);
  EXPECT_FALSE(pszEquationNumStyleName);
  EXPECT_EQ(nDefaultStyleNumber, -1);
  EXPECT_EQ(nPageNumberStyleIndex, -1);
  EXPECT_EQ(nTitleNumberStyleIndex, -1);
}

TEST_F(StyleTags, UndefinedTagsAreCollectedUniquelyAndCleared) {
  EXPECT_EQ(AddUndefinedLineTag("Lemma2"), 0);
  EXPECT_EQ(AddUndefinedLineTag("Note"), 1);
  EXPECT_EQ(AddUndefinedLineTag("Lemma2"), 0);
  EXPECT_EQ(AddUndefinedLineTag("lemma2"), 2);  // exact comparison
  EXPECT_EQ(undefineLineTagNumber, 3);
  EXPECT_EQ(AddUndefinedWordTag("Mark"), 0);
  EXPECT_EQ(undefineWordTagNumber, 1);
  // Freeing the file's tables leaves them alone.
  FreeStyleTagTables();
  EXPECT_EQ(undefineLineTagNumber, 3);
  ClearUndefinedStyleTags();
  EXPECT_EQ(undefineLineTagNumber, 0);
  EXPECT_EQ(undefineWordTagNumber, 0);
  EXPECT_TRUE(undefineLineTagName.empty());
}

}  // namespace
