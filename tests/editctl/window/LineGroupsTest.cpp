// Groups of lines on a real control: a framed group made over the selected lines in the style the
// dialog gives, its style edited, taken away from any of its lines; lists toggled; each one undo step.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "editctl/dialogs/GroupBoxStyleDialog.h"
#include "editctl/base/FrameUi.h"
#include "platform/ui/DialogRunner.h"
#include "tests/editctl/window/EditControlFixture.h"

namespace {

using namespace group_box_style;

class LineGroupsTest : public EditControlFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(EditControlFixture::SetUp());
    const std::filesystem::path folder = std::filesystem::path(SAYVANE_TEST_OUTPUT_DIR) / "line-groups";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    ResetFrameUi(folder);
  }
  LRESULT Send(UINT message) { return SendMessageW(control_, message, 0, 0); }
  void SelectLines(int first, int last) { c_->SetSelection(Node(last, 1), Node(first, 0), 0, 0); }

  ui::ScriptedDialogPresenter dialogs_;
  ui::ScopedDialogPresenter scope_{dialogs_};
};

constexpr char kLines[] = "<p>a</p><p>b</p><p>c</p><p>d</p>";

TEST_F(LineGroupsTest, AGroupIsMadeInTheChosenStyleAndTakenAway) {
  Load(kLines);
  const std::string before = Document();
  SelectLines(0, 2);
  dialogs_.Expect([](ui::DialogRunner& run) { run.Click(IDCANCEL); });
  EXPECT_EQ(Send(QLM_TOGGLEGROUPBOX), FALSE);
  EXPECT_EQ(Document(), before);
  EXPECT_EQ(c_->undoManager.UndoRecords().Count(), 0);

  dialogs_.Expect([](ui::DialogRunner& run) {
    run.SelectString(kIdWidth, u"3px").SelectString(kIdRadius, u"5px").SelectString(kIdColor, u"#FF0000");
    run.Click(IDOK);
  });
  EXPECT_EQ(Send(QLM_TOGGLEGROUPBOX), TRUE);
  const std::string grouped = Document();
  EXPECT_NE(grouped.find("groupstyle=\"width:3px;radius:5px;color:#FF0000;\""), std::string::npos) << grouped;
  EXPECT_EQ(c_->lines.GetItem(0)->GetLineStyle(), 5);
  EXPECT_EQ(c_->lines.GetItem(1)->GetLineStyle(), 0);
  EXPECT_EQ(c_->lines.GetItem(2)->GetLineStyle(), 7);
  EXPECT_EQ(c_->lines.GetItem(3)->GetLineStyle(), 0);
  EXPECT_NE(c_->styleWord & SW_MODIFIED, 0);
  EXPECT_EQ(c_->undoManager.UndoRecords().Count(), 1);
  RoundTrip(before, grouped);

  // From a line inside, the whole group goes.
  c_->SetSelection(Node(1, 0), Node(1, 0), 0, 0);
  EXPECT_EQ(Send(QLM_ISINGROUP), TRUE);
  EXPECT_EQ(Send(QLM_TOGGLEGROUPBOX), TRUE);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(c_->lines.GetItem(i)->GetLineStyle(), 0) << i;
  EXPECT_EQ(Send(QLM_ISINGROUP), FALSE);
  ASSERT_TRUE(c_->undoManager.Undo());
  EXPECT_EQ(Document(), grouped);

  // One line makes no group.
  c_->SetSelection(Node(3, 0), Node(3, 0), 0, 0);
  EXPECT_EQ(Send(QLM_TOGGLEGROUPBOX), FALSE);
  EXPECT_EQ(dialogs_.PendingScripts(), 0u);
}

TEST_F(LineGroupsTest, AGroupsStyleIsEditedFromItsDialog) {
  Load(
      "<p style=\"ExGroupStart\" groupstyle=\"width:2px;radius:0px;color:#000080;\">a</p><p>b</p>"
      "<p style=\"ExGroupEnd\">c</p><p>d</p>");
  const std::string before = Document();
  c_->SetSelection(Node(2, 0), Node(2, 0), 0, 0);
  dialogs_.Expect([](ui::DialogRunner& run) {
    EXPECT_EQ(run.Item(kIdWidth).ItemText(run.Item(kIdWidth).CurSel()), u"2px");
    EXPECT_EQ(run.Item(kIdColor).ItemText(run.Item(kIdColor).CurSel()), u"#000080");
    run.SelectString(kIdWidth, u"6px").Click(IDOK);
  });
  EXPECT_EQ(Send(QLM_EDITGROUPSTYLE), TRUE);
  const std::string after = Document();
  EXPECT_NE(after.find("width:6px;radius:0px;color:#000080;"), std::string::npos) << after;
  RoundTrip(before, after);
  c_->SetSelection(Node(3, 0), Node(3, 0), 0, 0);
  EXPECT_EQ(Send(QLM_EDITGROUPSTYLE), FALSE);  // outside the group: no dialog
  EXPECT_EQ(dialogs_.PendingScripts(), 0u);
}

TEST_F(LineGroupsTest, ListsToggleOverTheSelectedLines) {
  Load(kLines);
  const std::string before = Document();
  c_->SetSelection(Node(3, 0), Node(0, 0), 0, 0);  // reaching line 3 only at its start
  EXPECT_EQ(Send(QLM_TOGGLELIST), TRUE);
  EXPECT_EQ(c_->lines.GetItem(0)->GetLineStyle(), 8);
  EXPECT_EQ(c_->lines.GetItem(1)->GetLineStyle(), 9);
  EXPECT_EQ(c_->lines.GetItem(2)->GetLineStyle(), 10);
  EXPECT_EQ(c_->lines.GetItem(3)->GetLineStyle(), 0);
  EXPECT_EQ(Send(QLM_ISLINEINLIST), FALSE);  // the caret on line 3
  c_->SetSelection(Node(1, 0), Node(1, 0), 0, 0);
  EXPECT_EQ(Send(QLM_ISLINEINLIST), TRUE);
  const std::string listed = Document();
  RoundTrip(before, listed);
  c_->SetSelection(Node(3, 0), Node(0, 0), 0, 0);
  EXPECT_EQ(Send(QLM_TOGGLELIST), TRUE);
  EXPECT_EQ(Document(), before);  // twice gives the plain lines back
}

}  // namespace

namespace {

// Section levels and font size steps of the selected lines, each one undo step.
TEST_F(LineGroupsTest, SectionLevelsAndFontSizesOfTheSelectedLines) {
  Load(kLines);
  const std::string before = Document();
  SelectLines(0, 1);
  EXPECT_EQ(SendMessageW(control_, QLM_SETLINESTYLE, 2, 0), 0);
  EXPECT_EQ(c_->lines.GetItem(0)->GetLineStyle(), 2);
  EXPECT_EQ(c_->lines.GetItem(1)->GetLineStyle(), 2);
  EXPECT_EQ(c_->lines.GetItem(2)->GetLineStyle(), 0);
  EXPECT_EQ(c_->undoManager.UndoRecords().Count(), 1);
  EXPECT_NE(c_->styleWord & SW_MODIFIED, 0);
  const std::string sectioned = Document();
  EXPECT_NE(sectioned.find("style="), std::string::npos) << sectioned;
  RoundTrip(before, sectioned);

  // Exclusive: the style moves to the selected line.
  c_->SetSelection(Node(3, 0), Node(3, 0), 0, 0);
  SendMessageW(control_, QLM_SETLINESTYLE, 2, 1);
  EXPECT_EQ(c_->lines.GetItem(0)->GetLineStyle(), 0);
  EXPECT_EQ(c_->lines.GetItem(3)->GetLineStyle(), 2);
  ASSERT_TRUE(c_->undoManager.Undo());
  EXPECT_EQ(Document(), sectioned);

  SelectLines(0, 1);
  SendMessageW(control_, QLM_SETLINESTYLE, 0, 0);
  EXPECT_EQ(c_->lines.GetItem(0)->GetLineStyle(), 0);

  Load(kLines);
  SelectLines(2, 3);
  EXPECT_EQ(SendMessageW(control_, QLM_SETFONTSIZE, 2, 0), TRUE);
  EXPECT_EQ(c_->lines.GetItem(2)->GetFontSizeStep(), 2);
  EXPECT_EQ(c_->lines.GetItem(3)->GetFontSizeStep(), 2);
  EXPECT_EQ(c_->lines.GetItem(1)->GetFontSizeStep(), 0);
  const std::string larger = Document();
  RoundTrip(before, larger);
  EXPECT_EQ(SendMessageW(control_, QLM_SETFONTSIZE, 2, 0), FALSE);  // no change: nothing recorded
  EXPECT_EQ(SendMessageW(control_, QLM_SETFONTSIZE, 3, 0), FALSE);
  EXPECT_EQ(c_->undoManager.UndoRecords().Count(), 1);
}

}  // namespace

namespace {

// Step-by-step boxes: hiding marks the content of every hidden box, nested ones included, and
// nothing else; showing clears every mark.
TEST_F(LineGroupsTest, StepByStepBoxesHideTheirContentAndShowItAgain) {
  Load("<p>a<box style=\"hide\">b<box>c</box></box><box>d</box></p><p>e</p>");
  const auto hidden = [this](int flat) { return (Node(0, flat)->flags & NF_ANSWERBOX) != 0; };
  EXPECT_EQ(SendMessageW(control_, QLM_SHOWALLSTEPS, FALSE, 0), 0);
  c_->lines.RebuildAllFlatNodes();
  std::string marks;
  for (int flat = 0; Node(0, flat) != nullptr; ++flat) marks += hidden(flat) ? 'h' : '-';
  // a and the hidden box itself stay; its content (b, the box inside with its c, the ends) is marked
  EXPECT_EQ(marks.substr(0, 7), "--hhhhh") << marks;
  EXPECT_EQ(marks.find('h', 7), std::string::npos) << marks;  // the other box and its d stay
  SendMessageW(control_, QLM_SHOWALLSTEPS, TRUE, 0);
  for (int flat = 0; Node(0, flat) != nullptr; ++flat) EXPECT_FALSE(hidden(flat)) << flat;
}

}  // namespace
