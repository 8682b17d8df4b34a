// The split and new-table size dialog: the stored defaults it starts from and writes back,
// the array-table mode each button sets, the split mode's single button, refused numbers and
// Cancel changing nothing.
#include <gtest/gtest.h>

#include "editctl/dialogs/CellDisintegrateSettingDialog.h"
#include "editctl/dialogs/TableDialogParts.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ScriptedMessageBoxPresenter.h"
#include "tests/editctl/dialogs/TableDialogsTestSupport.h"

namespace {

using namespace cell_disintegrate;
using ui::DialogRunner;

class CellDisintegrateSettingDialogTest : public TableDialogTest {
 protected:
  static int Stored(const char16_t* key) {
    return static_cast<int>(FrameUi().profile.GetProfileInt(kSection, key, -1));
  }
};

TEST_F(CellDisintegrateSettingDialogTest, SplittingStoresTheDefaultsAndTurnsArrayModeOff) {
  Qlt_SetArrayTableMode(1);
  CCellDisintegrateSettingDlg dialog(nullptr, kSplit);
  DialogRunner run(dialog);
  EXPECT_EQ(dialog.Caption(), u"セルの等分割");
  EXPECT_EQ(run.Item(kIdRows).Text(), u"2");  // nothing stored: the defaults
  EXPECT_EQ(run.Item(kIdCols).Text(), u"2");
  EXPECT_EQ(run.Item(kIdEditorTable).Text(), u"決定");
  EXPECT_FALSE(run.Item(kIdArrayTable).IsVisible());
  EXPECT_TRUE(dialog.UnnamedItems().empty());
  run.Type(kIdRows, u"3").Type(kIdCols, u"4").Click(kIdEditorTable);
  EXPECT_EQ(run.Result(), IDOK);
  EXPECT_EQ(dialog.rows, 3);
  EXPECT_EQ(dialog.cols, 4);
  EXPECT_EQ(Stored(kRowsKey), 3);
  EXPECT_EQ(Stored(kColsKey), 4);
  EXPECT_FALSE(Qlt_IsArrayTableMode());
}

TEST_F(CellDisintegrateSettingDialogTest, NewTableButtonsChooseTheArrayTableMode) {
  FrameUi().profile.WriteProfileInt(kSection, kRowsKey, 5);
  FrameUi().profile.WriteProfileInt(kSection, kColsKey, 6);
  for (const int button : {kIdArrayTable, kIdEditorTable}) {
    Qlt_SetArrayTableMode(button == kIdArrayTable ? 0 : 1);
    CCellDisintegrateSettingDlg dialog(nullptr, kNewTable);
    DialogRunner run(dialog);
    EXPECT_EQ(dialog.Caption(), u"新しい表の作成");
    EXPECT_TRUE(run.Item(kIdArrayTable).IsVisible());
    EXPECT_EQ(run.Item(kIdEditorTable).Text(), u"&1.高度に編集可能な表を挿入");
    EXPECT_EQ(run.Item(kIdRows).Text(), u"5");
    EXPECT_EQ(run.Item(kIdCols).Text(), u"6");
    run.Click(button);
    EXPECT_EQ(run.Result(), IDOK);
    EXPECT_EQ(Qlt_IsArrayTableMode(), button == kIdArrayTable);
  }
}

// A refused number shows the standard message and changes neither the mode nor the defaults;
// Cancel changes nothing either.
TEST_F(CellDisintegrateSettingDialogTest, RefusedNumbersAndCancelChangeNothing) {
  ui::ScriptedMessageBoxPresenter boxes;
  ui::ScopedMessageBoxPresenter scope(boxes);
  boxes.Answer(IDOK);
  CCellDisintegrateSettingDlg dialog(nullptr, kNewTable);
  DialogRunner run(dialog);
  run.Type(kIdCols, u"abc").Click(kIdArrayTable);
  EXPECT_FALSE(run.Ended());
  ASSERT_EQ(boxes.Asked().size(), 1u);
  EXPECT_EQ(boxes.Asked()[0].text, u"整数を入力してください。");
  EXPECT_EQ(dialog.FocusItem().Id(), kIdCols);
  EXPECT_FALSE(Qlt_IsArrayTableMode());
  EXPECT_EQ(Stored(kColsKey), -1);
  run.Type(kIdCols, u"7").Escape();
  EXPECT_EQ(run.Result(), IDCANCEL);
  EXPECT_EQ(Stored(kColsKey), -1);
  EXPECT_FALSE(Qlt_IsArrayTableMode());
}

// The arrows step within 1 to 10000; typed numbers are taken as they are.
TEST_F(CellDisintegrateSettingDialogTest, ArrowsStepWithinTheirRange) {
  CCellDisintegrateSettingDlg dialog(nullptr, kNewTable);
  DialogRunner run(dialog);
  table_dialogs::UpDown* rows = table_dialogs::UpDownOf(dialog, kIdRowsSpin);
  ASSERT_NE(rows, nullptr);
  run.Type(kIdRows, u"1");
  rows->Step(-1);
  EXPECT_EQ(run.Item(kIdRows).Text(), u"1");
  run.Type(kIdRows, u"10000");
  rows->Step(1);
  EXPECT_EQ(run.Item(kIdRows).Text(), u"10000");
  run.Type(kIdRows, u"20000").Click(kIdEditorTable);
  EXPECT_EQ(dialog.rows, 20000);
}

TEST_F(CellDisintegrateSettingDialogTest, TheEnglishInterfaceAsksInEnglish) {
  SetJapaneseUiOverride(false);
  CCellDisintegrateSettingDlg split(nullptr, kSplit);
  DialogRunner run(split);
  EXPECT_EQ(split.Caption(), u"Split Cells Evenly");
  EXPECT_EQ(run.Item(kIdRows).AccessibleName(), u"Rows");
  EXPECT_EQ(run.Item(kIdEditorTable).Text(), u"OK");
  EXPECT_TRUE(split.UnnamedItems().empty());
  CCellDisintegrateSettingDlg table(nullptr, kNewTable);
  DialogRunner again(table);
  EXPECT_EQ(table.Caption(), u"Create a New Table");
  EXPECT_EQ(again.Item(kIdArrayTable).Text(), u"&2. Insert a table edited in place");
}

}  // namespace
