// The row height or column width dialog: its caption and label by kind, the preset value,
// and texts that are no non-negative whole number keeping it open.
#include <gtest/gtest.h>

#include "editctl/dialogs/ResizeItemDialog.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ScriptedMessageBoxPresenter.h"
#include "tests/editctl/dialogs/TableDialogsTestSupport.h"

namespace {

using namespace resize_item;
using ui::DialogRunner;

using ResizeItemDialogTest = TableDialogTest;

TEST_F(ResizeItemDialogTest, TheKindNamesWhatIsAskedFor) {
  struct Case {
    int kind;
    bool japanese;
    std::u16string caption;
  };
  const Case cases[] = {
      {kRowHeight, true, u"行の高さ(ピクセル)"},
      {kColumnWidth, true, u"列の幅(ピクセル)"},
      {kRowHeight, false, u"Row height (pixels)"},
      {kColumnWidth, false, u"Column width (pixels)"},
  };
  for (const Case& c : cases) {
    SetJapaneseUiOverride(c.japanese);
    CResizeItemDlg dialog(c.kind);
    dialog.value = 25;
    DialogRunner run(dialog);
    EXPECT_EQ(dialog.Caption(), c.caption);
    EXPECT_EQ(run.Item(kIdLabel).Text(), c.caption);
    EXPECT_EQ(run.Item(kIdValue).AccessibleName(), c.caption);
    EXPECT_EQ(run.Item(kIdValue).Text(), u"25");
    EXPECT_TRUE(dialog.UnnamedItems().empty());
  }
}

TEST_F(ResizeItemDialogTest, OkTakesOnlyANonNegativeWholeNumber) {
  ui::ScriptedMessageBoxPresenter boxes;
  ui::ScopedMessageBoxPresenter scope(boxes);
  boxes.Answer(IDOK).Answer(IDOK);
  CResizeItemDlg dialog(kColumnWidth);
  dialog.value = 80;
  DialogRunner run(dialog);
  run.Type(kIdValue, u"-3").Click(IDOK);
  EXPECT_FALSE(run.Ended());
  run.Type(kIdValue, u"12px").Click(IDOK);
  EXPECT_FALSE(run.Ended());
  EXPECT_EQ(boxes.Asked().size(), 2u);
  EXPECT_EQ(dialog.value, 80);
  run.Type(kIdValue, u"0").Click(IDOK);
  EXPECT_EQ(run.Result(), IDOK);
  EXPECT_EQ(dialog.value, 0);

  CResizeItemDlg cancelled(kRowHeight);
  cancelled.value = 30;
  DialogRunner again(cancelled);
  again.Type(kIdValue, u"44").Escape();
  EXPECT_EQ(cancelled.value, 30);
}

}  // namespace
