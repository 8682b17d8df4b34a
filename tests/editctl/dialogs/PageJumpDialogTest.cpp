// The page selection list: one entry per page, opened on the caret's page or else the first,
// and the chosen index after Jump.
#include <gtest/gtest.h>

#include "editctl/dialogs/PageJumpDialog.h"
#include "platform/ui/DialogRunner.h"
#include "tests/editctl/dialogs/TableDialogsTestSupport.h"

namespace {

using namespace page_jump;
using ui::DialogRunner;

using PageJumpDialogTest = TableDialogTest;

TEST_F(PageJumpDialogTest, FourPagesOpenOnTheThird) {
  CPageJumpDlg dialog(nullptr, 4, 2);
  DialogRunner run(dialog);
  EXPECT_EQ(dialog.Caption(), u"ページ選択");
  ASSERT_EQ(run.Item(kIdPages).Count(), 4);
  EXPECT_EQ(run.Item(kIdPages).ItemText(0), u" 1ページ");
  EXPECT_EQ(run.Item(kIdPages).CurSel(), 2);
  EXPECT_EQ(dialog.FocusItem().Id(), kIdPages);
  EXPECT_TRUE(dialog.UnnamedItems().empty());
  run.Select(kIdPages, 3).Click(IDOK);
  EXPECT_EQ(run.Result(), IDOK);
  EXPECT_EQ(dialog.selected, 3);
}

TEST_F(PageJumpDialogTest, AnIndexBeyondTheListOpensOnTheFirstPage) {
  for (const int current : {9, -1}) {
    CPageJumpDlg dialog(nullptr, 3, current);
    DialogRunner run(dialog);
    EXPECT_EQ(run.Item(kIdPages).CurSel(), 0) << current;
    run.Click(IDOK);
    EXPECT_EQ(dialog.selected, 0);
  }
}

TEST_F(PageJumpDialogTest, TheEnglishInterfaceListsPagesInEnglish) {
  SetJapaneseUiOverride(false);
  CPageJumpDlg dialog(nullptr, 2, 0);
  DialogRunner run(dialog);
  EXPECT_EQ(dialog.Caption(), u"Go to Page");
  EXPECT_EQ(run.Item(kIdPages).ItemText(1), u" Page 2");
  EXPECT_EQ(run.Item(kIdPages).AccessibleName(), u"Pages");
  EXPECT_EQ(run.Item(IDOK).Text(), u"Go");
  run.Escape();
  EXPECT_EQ(run.Result(), IDCANCEL);
}

}  // namespace
