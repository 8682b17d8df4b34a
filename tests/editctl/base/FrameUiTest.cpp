// Message texts from the resource XML, the library's string resources and its window
// and drawing helpers.
#include <QGuiApplication>
#include <gtest/gtest.h>

#include <filesystem>

#include "editctl/base/FrameUi.h"
#include "editctl/base/LibraryModes.h"
#include "editctl/base/ResourceStrings.h"
#include "editctl/base/UiLanguage.h"
#include "editctl/base/WindowHelpers.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiQt.h"
#include "platform/text/Encoding.h"

namespace {

class ResourceMessages : public ::testing::Test {
 protected:
  void SetUp() override { ResetFrameUi(std::filesystem::path(SAYVANE_TEST_OUTPUT_DIR) / "frame-ui"); }
  void TearDown() override { Qlt_SetResourceXml(nullptr); }

  // Through the export the host calls.
  void SetResources(std::u16string_view text) {
    xml::Document document;
    ASSERT_TRUE(document.loadXML(text));
    ASSERT_EQ(Qlt_SetResourceXml(&document), 1);
  }
};

TEST_F(ResourceMessages, FoundByExactIdentifierWithEscapesAndEveryCharacter) {
  SetResources(uR"(<resource><messages>
    <message id="PhraseListItemReplaceAll">wrong one</message>
    <message id="PhraseListItemReplace">Ersetzen?\n« é € 𝑥 »</message>
    <message id="It's &quot;quoted&quot;">found</message>
  </messages></resource>)");
  std::u16string wide;
  EXPECT_TRUE(GetResourceMessageTextW(u"PhraseListItemReplace", wide, u"Replace?"));
  EXPECT_EQ(wide, u"Ersetzen?\n« é € 𝑥 »");  // none of these survives the ANSI code page
  std::string narrow;
  EXPECT_TRUE(GetResourceMessageTextA("PhraseListItemReplace", narrow, "Replace?"));
  EXPECT_EQ(narrow, "Ersetzen?\n« é € 𝑥 »");
  EXPECT_TRUE(GetResourceMessageTextW(u"It's \"quoted\"", wide, u"default"));
  EXPECT_EQ(wide, u"found");
  EXPECT_FALSE(GetResourceMessageTextW(u"'] | //message[@id='PhraseListItemReplace", wide, u"default"));
  EXPECT_EQ(wide, u"default");
}

TEST_F(ResourceMessages, DefaultsWithoutDocumentOrMessage) {
  std::string narrow = "old";
  EXPECT_FALSE(GetResourceMessageTextA("PhraseListItemDeleteError", narrow, "Cannot delete."));
  EXPECT_EQ(narrow, "Cannot delete.");
  SetResources(u"<resource><message id='Other'>x</message><message id='Empty'/></resource>");
  std::u16string wide;
  EXPECT_FALSE(GetResourceMessageTextW(u"PhraseListItemDeleteError", wide, u"Cannot delete."));
  EXPECT_EQ(wide, u"Cannot delete.");
  EXPECT_FALSE(GetResourceMessageTextW(u"Empty", wide, u"d"));
}

TEST(ResourceStrings, TheLibrarysTableByNumberInTheInterfaceLanguage) {
  SetJapaneseUiOverride(true);
  EXPECT_EQ(LoadResourceStringA(57648), "最小;小;中;大;最大");
  EXPECT_EQ(LoadResourceStringW(2006), u"[数式]");
  EXPECT_EQ(FormatResourceStringW(57646), u"画像の挿入");
  EXPECT_EQ(FormatResourceStringA(23105, 2, 7), "2ページ 7行目");
  SetJapaneseUiOverride(false);
  EXPECT_EQ(LoadResourceStringA(57648), "Smallest;Small;Medium;Large;Largest");
  EXPECT_EQ(LoadResourceStringW(2006), u"[Math]");
  EXPECT_EQ(FormatResourceStringA(23105, 2, 7), "Page 2, line 7");
  SetJapaneseUiOverride(std::nullopt);
  EXPECT_EQ(LoadResourceStringA(1), "");  // missing: empty
  EXPECT_EQ(FormatResourceStringA(1, 5), "");
}

TEST(ResourceStrings, EveryShippedStringHasAnEnglishTextWithoutJapanese) {
  for (const unsigned id : LibraryStrings().Ids()) {
    const std::u16string_view english = LibraryStrings().Text(id, false);
    EXPECT_FALSE(english.empty()) << id;
    for (const char16_t c : english) {
      EXPECT_FALSE((c >= 0x3000 && c <= 0x9FFF) || (c >= 0xFF01 && c <= 0xFFEF)) << id << ": " << text::Utf16ToUtf8(english);
    }
  }
  // A string without an English column is the same in both languages.
  const ResourceStringTable table("1\t[TeX]\n2\t日本語\tEnglish\n");
  EXPECT_EQ(table.Text(1, false), u"[TeX]");
  EXPECT_EQ(table.Text(2, true), u"日本語");
  EXPECT_EQ(table.Text(2, false), u"English");
}

TEST(ResourceStrings, LongStringsAndResultsAreCutBetweenCharacters) {
  const std::string longName(200, 'n');
  const ResourceStringTable table("# comment\n1\t%s|%d\r\n2\t" + longName + "\nbad line\n3\t" +
                                  std::string(130, 'a') + "語\n");
  EXPECT_EQ(table.LoadA(2), std::string(127, 'n'));
  EXPECT_EQ(table.LoadW(2), std::u16string(200, u'n'));
  EXPECT_EQ(table.LoadA(3), std::string(127, 'a'));
  EXPECT_EQ(table.FormatA(1, {}), "|");

  // Hostile arguments: the result stays within 255 ANSI bytes and 511 units, whole characters only.
  const FormatArg wide(std::u16string(1000, u'語'));
  const std::string cutA = table.FormatA(1, std::span<const FormatArg>(&wide, 1));
  EXPECT_EQ(text::AnsiByteLength(text::Utf8ToUtf16(cutA)), 254u);  // 127 double-byte characters
  std::u16string manyPairs;
  for (int i = 0; i < 300; ++i) manyPairs += u"𝑥";
  const FormatArg pairs(manyPairs);
  const std::u16string cutW = table.FormatW(1, std::span<const FormatArg>(&pairs, 1));
  EXPECT_EQ(cutW.size(), 510u);  // the 511th unit would split a pair
  EXPECT_EQ(table.FormatW(1, std::span<const FormatArg>(&wide, 1)).size(), 511u);
}

TEST(WindowHelpers, TextInRectIsCentredOrIndented) {
  HDC dc = CreateRecordingDC();
  SIZE size{};
  GetTextExtentPoint32W(dc, u"ab", 2, &size);
  const RECT rect{10, 20, 110, 60};
  DrawTextInRect(dc, rect, 0, u"ab");
  DrawFormattedText(dc, rect, kDrawTextCentred, u"%s%c", "a", 'b');
  const std::vector<GdiRecord>& log = *GdiRecordsOf(dc);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].points[0], (POINT{12, (20 + 60 - size.cy) / 2}));
  EXPECT_EQ(log[1].text, u"ab");
  EXPECT_EQ(log[1].points[0], (POINT{(10 + 110 - size.cx) / 2, (20 + 60 - size.cy) / 2}));
  DeleteDC(dc);
  EXPECT_EQ(GetScreenDpiY(), 96);
  EXPECT_EQ(GetWindowRectInParent(nullptr), RECT());
}

}  // namespace

// Text measurement needs Qt's fonts, and so a QGuiApplication.
int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
