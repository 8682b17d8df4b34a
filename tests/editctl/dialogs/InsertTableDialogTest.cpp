// The new-table dialog run by the scripted runner: its first values, the header limits
// that follow the row and column counts, the controls it enables, what its two insert
// buttons store and choose, and the size cap that keeps it open.
#include <gtest/gtest.h>

#include <filesystem>

#include "editctl/base/FrameUi.h"
#include "editctl/base/LibraryModes.h"
#include "editctl/base/UiLanguage.h"
#include "editctl/dialogs/InsertTableDialog.h"
#include "editctl/tables/TabTable.h"
#include "platform/ui/ColorDialog.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/ScriptedMessageBoxPresenter.h"

namespace {

namespace fs = std::filesystem;
using namespace insert_table;
using ui::DialogRunner;

class InsertTableDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path folder = fs::path(SAYVANE_TEST_OUTPUT_DIR) / "insert-table-dialog";
    fs::remove_all(folder);
    fs::create_directories(folder);
    ResetFrameUi(folder);
    SetJapaneseUiOverride(true);
    Qlt_SetArrayTableMode(false);
  }
  void TearDown() override {
    SetJapaneseUiOverride(std::nullopt);
    Qlt_SetArrayTableMode(false);
  }

  static std::u16string Stored(const char16_t* key) { return FrameUi().profile.GetProfileString(kSection, key, u"-"); }

  ui::ScriptedMessageBoxPresenter boxes_;
  ui::ScopedMessageBoxPresenter boxScope_{boxes_};
};

TEST_F(InsertTableDialogTest, FirstUseShowsTheDefaultsAndTheFirstInsertStoresThem) {
  CInsertTableDialog dialog;
  DialogRunner run(dialog);
  EXPECT_EQ(dialog.Caption(), u"新しい表の作成");
  EXPECT_EQ(run.Item(kIdRows).Text(), u"2");
  EXPECT_EQ(run.Item(kIdColumns).Text(), u"2");
  EXPECT_EQ(run.Item(kIdHeaderRows).Text(), u"1");
  EXPECT_EQ(run.Item(kIdHeaderColumns).Text(), u"1");
  EXPECT_EQ(run.Item(kIdUseBackground).Check(), BST_CHECKED);
  EXPECT_EQ(run.Item(kIdUseHalftone).Check(), BST_CHECKED);
  EXPECT_TRUE(dialog.UnnamedItems().empty());
  run.Click(kIdInsertInLine);
  EXPECT_EQ(run.Result(), IDOK);
  EXPECT_TRUE(Qlt_IsArrayTableMode());
  EXPECT_EQ(dialog.BackgroundColor(), 0xAADDFFu);
  EXPECT_EQ(Stored(kColorKey), u"AADDFF");
  EXPECT_EQ(Stored(kRowsKey), u"2");
  EXPECT_EQ(Stored(kHeaderColumnsKey), u"1");
  EXPECT_EQ(Stored(kUseHalftoneKey), u"1");
}

TEST_F(InsertTableDialogTest, TheEditorButtonTurnsTheArrayModeOffAndStoresAChosenColour) {
  Qlt_SetArrayTableMode(true);
  ui::ScriptedColorDialogPresenter colors;
  ui::ScopedColorDialogPresenter colorScope(colors);
  colors.Choose(0x0000FF);  // COLORREF red
  CInsertTableDialog dialog;
  DialogRunner run(dialog);
  run.Type(kIdRows, u"4").Type(kIdColumns, u"3").Click(kIdChooseColor).Click(kIdUseHalftone);
  run.Click(kIdInsertForEditor);
  EXPECT_EQ(run.Result(), IDOK);
  EXPECT_FALSE(Qlt_IsArrayTableMode());
  EXPECT_EQ(dialog.Rows(), 4);
  EXPECT_EQ(dialog.Columns(), 3);
  EXPECT_FALSE(dialog.UseHalftone());
  EXPECT_EQ(dialog.BackgroundColor(), 0xFF0000u);
  EXPECT_EQ(Stored(kColorKey), u"FF0000");
  EXPECT_EQ(Stored(kUseHalftoneKey), u"0");
  // The next run starts from what was stored.
  CInsertTableDialog again;
  DialogRunner second(again);
  EXPECT_EQ(second.Item(kIdRows).Text(), u"4");
  EXPECT_EQ(again.BackgroundColor(), 0xFF0000u);
}

TEST_F(InsertTableDialogTest, HeaderCountsStayBelowTheRowAndColumnCounts) {
  FrameUi().profile.WriteProfileInt(kSection, kHeaderColumnsKey, 5);
  FrameUi().profile.WriteProfileInt(kSection, kColumnsKey, 8);
  CInsertTableDialog dialog;
  DialogRunner run(dialog);
  EXPECT_EQ(run.Item(kIdHeaderColumns).Text(), u"5");
  run.Type(kIdColumns, u"3");
  EXPECT_EQ(run.Item(kIdHeaderColumns).Text(), u"2");
  // Text that is no number counts as none; a negative count is above every limit.
  run.Type(kIdHeaderRows, u"x");
  EXPECT_EQ(run.Item(kIdHeaderRows).Text(), u"0");
  run.Type(kIdHeaderColumns, u"-3");
  EXPECT_EQ(run.Item(kIdHeaderColumns).Text(), u"2");
  // One row: no header rows to set.
  run.Type(kIdRows, u"1");
  EXPECT_FALSE(run.Item(kIdHeaderRows).IsEnabled());
  EXPECT_FALSE(run.Item(kIdHeaderRowsLabel).IsEnabled());
  EXPECT_TRUE(run.Item(kIdHeaderColumns).IsEnabled());
}

TEST_F(InsertTableDialogTest, WithoutHeadersTheColourControlsAreOffButTheChoiceStays) {
  CInsertTableDialog dialog;
  DialogRunner run(dialog);
  run.Type(kIdHeaderRows, u"0").Type(kIdHeaderColumns, u"0");
  for (const int id : {kIdUseBackground, kIdColorGroup, kIdColorSample, kIdChooseColor, kIdUseHalftone}) {
    EXPECT_FALSE(run.Item(id).IsEnabled()) << id;
  }
  run.Type(kIdHeaderRows, u"1");
  EXPECT_TRUE(run.Item(kIdChooseColor).IsEnabled());
  run.Click(kIdUseBackground);  // off: the colour controls go, the box stays
  EXPECT_TRUE(run.Item(kIdUseBackground).IsEnabled());
  EXPECT_FALSE(run.Item(kIdChooseColor).IsEnabled());
  run.Click(kIdUseBackground).Type(kIdHeaderRows, u"0").Click(kIdInsertForEditor);
  EXPECT_TRUE(dialog.UseBackground());
  EXPECT_EQ(Stored(kUseBackgroundKey), u"1");
}

// Ten thousand rows by ten thousand columns would stall the control; the dialog says
// how far it goes, in the interface language, and keeps everything as it was.
TEST_F(InsertTableDialogTest, ATableTooLargeIsRefusedWithAMessageAndTheDialogStaysOpen) {
  const struct {
    bool japanese;
    const char16_t* rows;
    const char16_t* columns;
    int focus;
  } cases[] = {
      {true, u"10000", u"10000", kIdRows},
      {false, u"501", u"2", kIdRows},
      {false, u"2", u"101", kIdColumns},
      {true, u"99999999999", u"2", kIdRows},  // beyond any int
  };
  int index = 0;
  for (const auto& t : cases) {
    SCOPED_TRACE(index++);
    SetJapaneseUiOverride(t.japanese);
    Qlt_SetArrayTableMode(false);
    CInsertTableDialog dialog;
    DialogRunner run(dialog);
    boxes_.Answer(IDOK);
    run.Type(kIdRows, t.rows).Type(kIdColumns, t.columns).Click(kIdInsertInLine);
    EXPECT_FALSE(run.Ended());
    ASSERT_FALSE(boxes_.Asked().empty());
    const std::u16string& text = boxes_.Asked().back().text;
    EXPECT_NE(text.find(u"500"), std::u16string::npos);
    EXPECT_NE(text.find(u"100"), std::u16string::npos);
    EXPECT_EQ(text.find(u"行") != std::u16string::npos, t.japanese);
    EXPECT_FALSE(Qlt_IsArrayTableMode());
    EXPECT_NE(Stored(kRowsKey), std::u16string(t.rows));
    // The largest table goes in.
    run.Type(kIdRows, u"500").Type(kIdColumns, u"100").Click(kIdInsertInLine);
    EXPECT_EQ(run.Result(), IDOK);
    EXPECT_EQ(dialog.Rows(), kMaxTableRows);
    EXPECT_EQ(dialog.Columns(), kMaxTableColumns);
  }
}

TEST_F(InsertTableDialogTest, CancelStoresNothing) {
  CInsertTableDialog dialog;
  DialogRunner run(dialog);
  run.Type(kIdRows, u"7").Click(IDCANCEL);
  EXPECT_EQ(run.Result(), IDCANCEL);
  EXPECT_EQ(Stored(kRowsKey), u"-");
}

TEST_F(InsertTableDialogTest, EnglishInterfaceShowsEnglishTexts) {
  SetJapaneseUiOverride(false);
  CInsertTableDialog dialog;
  DialogRunner run(dialog);
  EXPECT_EQ(dialog.Caption(), u"New Table");
  EXPECT_EQ(run.Item(kIdInsertInLine).Text(), u"&2. Insert a table edited in place");
  EXPECT_EQ(run.Item(kIdHeaderRowsLabel).Text(), u"Header rows");
}

}  // namespace
