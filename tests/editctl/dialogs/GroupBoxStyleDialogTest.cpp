// The group box style dialog run by the scripted runner: what a style text preselects, the stored
// choice where the text says nothing, OK storing the choice and Cancel nothing, the colour entries'
// reading, both languages named for screen readers, and a real showing of each saved as a picture.
#include <gtest/gtest.h>

#include <filesystem>

#include "editctl/dialogs/GroupBoxStyleDialog.h"
#include "editctl/base/FrameUi.h"
#include "editctl/base/UiLanguage.h"
#include "platform/ui/DialogRunner.h"
#include "tests/support/DialogScreenshot.h"

namespace {

namespace fs = std::filesystem;
using namespace group_box_style;
using ui::DialogRunner;

class GroupBoxStyleDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path folder = fs::path(SAYVANE_TEST_OUTPUT_DIR) / "group-box-style-dialog";
    fs::remove_all(folder);
    fs::create_directories(folder);
    ResetFrameUi(folder);
    SetJapaneseUiOverride(true);
  }
  void TearDown() override { SetJapaneseUiOverride(std::nullopt); }

  static void Store(const char16_t* width, const char16_t* radius, const char16_t* color) {
    FrameUi().profile.WriteProfileString(kSection, kWidthKey, width);
    FrameUi().profile.WriteProfileString(kSection, kRadiusKey, radius);
    FrameUi().profile.WriteProfileString(kSection, kColorKey, color);
  }
  static std::u16string Stored(const char16_t* key) { return FrameUi().profile.GetProfileString(kSection, key, u"-"); }
  static std::u16string Shown(DialogRunner& run, int id) { return run.Item(id).ItemText(run.Item(id).CurSel()); }
};

TEST_F(GroupBoxStyleDialogTest, AStyleTextPreselectsItsEntries) {
  struct Case {
    const char* style;
    std::u16string width, radius, color;
  };
  const Case cases[] = {
      {"width:3px;radius:5px;color:#FF0000;", u"3px", u"5px", u"#FF0000"},
      {"width: 3px;", u"1px", u"4px", u"#008080"},     // a kept space matches no entry
      {"color:#0000FF;", u"2px", u"4px", u"#0000FF"},  // the rest as stored
      {"", u"2px", u"4px", u"#008080"},
      {nullptr, u"2px", u"4px", u"#008080"},
  };
  Store(u"2px", u"4px", u"#008080");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style != nullptr ? c.style : "(null)");
    CGroupBoxStyleDialog dialog(nullptr, c.style);
    DialogRunner run(dialog);
    EXPECT_EQ(Shown(run, kIdWidth), c.width);
    EXPECT_EQ(Shown(run, kIdRadius), c.radius);
    EXPECT_EQ(Shown(run, kIdColor), c.color);
    EXPECT_EQ(dialog.FocusItem().Id(), kIdWidth);
    run.Click(IDCANCEL);
  }
  EXPECT_EQ(Stored(kWidthKey), u"2px");
}

TEST_F(GroupBoxStyleDialogTest, OkStoresTheChoiceAndGivesItsStyleText) {
  CGroupBoxStyleDialog dialog;
  DialogRunner run(dialog);
  EXPECT_EQ(dialog.Caption(), u"グループボックス スタイル設定");
  EXPECT_EQ(Shown(run, kIdWidth), u"1px");  // nothing stored yet: the first entries
  EXPECT_EQ(run.Item(kIdWidth).Count(), 10);
  EXPECT_EQ(run.Item(kIdRadius).Count(), 21);
  EXPECT_EQ(run.Item(kIdColor).Count(), 16);
  EXPECT_TRUE(dialog.UnnamedItems().empty());
  run.SelectString(kIdWidth, u"4px").SelectString(kIdRadius, u"0px").SelectString(kIdColor, u"#800080");
  run.Click(IDOK);
  EXPECT_EQ(run.Result(), IDOK);
  EXPECT_EQ(dialog.StyleText(), "width:4px;radius:0px;color:#800080;");
  EXPECT_EQ(Stored(kWidthKey), u"4px");
  EXPECT_EQ(Stored(kRadiusKey), u"0px");
  EXPECT_EQ(Stored(kColorKey), u"#800080");

  CGroupBoxStyleDialog cancelled;
  DialogRunner again(cancelled);
  EXPECT_EQ(Shown(again, kIdWidth), u"4px");
  again.SelectString(kIdWidth, u"9px").Escape();
  EXPECT_EQ(again.Result(), IDCANCEL);
  EXPECT_EQ(Stored(kWidthKey), u"4px");
}

TEST_F(GroupBoxStyleDialogTest, EntryColoursAreReadAsHexadecimal) {
  unsigned rgb = 0;
  EXPECT_TRUE(ParseEntryColor("#FF8000", &rgb));
  EXPECT_EQ(rgb, 0xFF8000u);
  EXPECT_TRUE(ParseEntryColor("x00ff00", &rgb));
  EXPECT_EQ(rgb, 0x00FF00u);
  EXPECT_TRUE(ParseEntryColor("#x0000FF", &rgb));
  EXPECT_EQ(rgb, 0x0000FFu);
  EXPECT_FALSE(ParseEntryColor("#red", &rgb));
  EXPECT_FALSE(ParseEntryColor("", &rgb));
}

TEST_F(GroupBoxStyleDialogTest, TheEnglishInterfaceAsksInEnglish) {
  SetJapaneseUiOverride(false);
  CGroupBoxStyleDialog dialog;
  DialogRunner run(dialog);
  EXPECT_EQ(dialog.Caption(), u"Group Box Style");
  EXPECT_EQ(run.Item(kIdColor).AccessibleName(), u"Line Colour");
  EXPECT_TRUE(dialog.UnnamedItems().empty());
  run.Click(IDCANCEL);
}

TEST_F(GroupBoxStyleDialogTest, ShownDialogIsSavedForALook) {
  for (const bool japanese : {true, false}) {
    SetJapaneseUiOverride(japanese);
    CGroupBoxStyleDialog dialog(nullptr, "width:3px;radius:5px;color:#FF0000;");
    const QString path = QStringLiteral(SAYVANE_TEST_OUTPUT_DIR "/group_box_style_dialog_%1.png")
                             .arg(japanese ? QStringLiteral("ja") : QStringLiteral("en"));
    EXPECT_TRUE(test_support::ShowAndSave(dialog, path));
  }
}

}  // namespace
