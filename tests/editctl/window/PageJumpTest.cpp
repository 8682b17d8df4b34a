// The page jump command: no list for a document of one page, the list opened on the caret's
// page, and the caret on the first node of the chosen page with a Home key posted after.
#include <gtest/gtest.h>

#include <string>

#include "editctl/dialogs/PageJumpDialog.h"
#include "editctl/model/LineBlock.h"
#include "editctl/window/PageJump.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/ui/DialogRunner.h"
#include "tests/editctl/window/EditControlFixture.h"

namespace {

class PageJumpTest : public EditControlFixture {
 protected:
  // Six paragraphs laid out on pages of two lines each.
  void LoadThreePages() {
    std::string paragraphs;
    for (int i = 0; i < 6; ++i) paragraphs += "<p>Line " + std::to_string(i) + "</p>";
    Load(paragraphs);
    c_->pageSettings.printableRect.bottom = c_->lines.GetItem(1)->rowRects.back().bottom;
    c_->Reformat(0, 0);
  }
  int CaretLine() { return static_cast<const CLineBlock*>(c_->caretNode->GetLineBlock())->index; }
};

TEST_F(PageJumpTest, OnePageOpensNoList) {
  Load("<p>a</p><p>b</p>");
  ASSERT_EQ(PagesOfLines(c_->lines).size(), 1u);
  CancellingDialogPresenter presenter;
  const ui::ScopedDialogPresenter scope(presenter);
  EXPECT_EQ(SendMessageW(control_, QLM_PAGEJUMP, 0, 0), FALSE);
  EXPECT_EQ(presenter.runs, 0);
}

TEST_F(PageJumpTest, TheCaretGoesToTheFirstNodeOfTheChosenPage) {
  LoadThreePages();
  const std::vector<int> pages = PagesOfLines(c_->lines);
  ASSERT_EQ(pages.size(), 3u);
  c_->caretNode = c_->anchorNode = c_->lines.GetItem(3)->GetFirst();  // on the second page
  ui::ScriptedDialogPresenter presenter;
  const ui::ScopedDialogPresenter scope(presenter);
  int shownSelection = -2;
  presenter.Expect([&](ui::DialogRunner& run) {
    shownSelection = run.Item(page_jump::kIdPages).CurSel();
    EXPECT_EQ(run.Item(page_jump::kIdPages).Count(), 3);
    run.Select(page_jump::kIdPages, 2).Click(IDOK);
  });
  EXPECT_EQ(SendMessageW(control_, QLM_PAGEJUMP, 0, 0), TRUE);
  EXPECT_EQ(shownSelection, 1);
  const int first = [&] {
    for (int i = 0; i < c_->lines.GetCount(); ++i) {
      if (c_->lines.GetItem(i)->GetLayoutPage() == pages[2]) return i;
    }
    return -1;
  }();
  EXPECT_EQ(CaretLine(), first);
  EXPECT_EQ(c_->caretNode, c_->lines.GetItem(first)->GetFirst());
  EXPECT_EQ(c_->anchorNode, c_->caretNode);
  EXPECT_TRUE(c_->speechEcho);

  // Cancel, and choosing the caret's own page, leave the caret where it is.
  for (const bool cancel : {true, false}) {
    presenter.Expect([&](ui::DialogRunner& run) {
      if (cancel) {
        run.Escape();
      } else {
        run.Click(IDOK);
      }
    });
    EXPECT_EQ(SendMessageW(control_, QLM_PAGEJUMP, 0, 0), FALSE);
    EXPECT_EQ(CaretLine(), first);
  }
}

}  // namespace
