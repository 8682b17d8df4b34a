// The edit-control holder and object: construction defaults per style flag, heading
// numbers, selection ends and the text drawing of both holders.
#include <gtest/gtest.h>

#include <memory>

#include "editctl/window/EditCtrl.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiQt.h"

namespace {

// Builds a control holder without a window: the first argument is null, and the style is the only
// field of the create struct set here, so the style flags are all that a test varies.
std::unique_ptr<CEditCtrl> MakeControl(LONG style) {
  CREATESTRUCTW create;
  create.style = style;
  return std::make_unique<CEditCtrl>(nullptr, &create);
}

// Appends a line of two nodes, an x and a '\r', and then gives it the heading style. The list
// takes over the line, so the returned pointer does not own it and is of use only while the line
// stays in the list.
CLineBlock* AddStyledLine(CEditBase& holder, int style) {
  CLineBlock* line = holder.lines.AddLine(std::make_unique<CLineBlock>(&holder.lines));
  line->AppendNewNode(NK_TEXT, u'x');
  line->AppendNewNode(NK_TEXT, u'\r');
  line->SetLineStyle(style);
  return line;
}

// Joins the three heading levels with dots, so section 2, subsection 1, sub-subsection 1 reads
// "2.1.1"; a level not in use shows as 0.
std::string Numbers(const CLineBlock* line) {
  return std::to_string(line->GetSectionNumber(0)) + "." + std::to_string(line->GetSectionNumber(1)) + "." +
         std::to_string(line->GetSectionNumber(2));
}

// Constructing a control can write the global bShowLineStyleLabels, so a test that builds one
// declares this scope first. The switch then starts out false, and because locals are destroyed in
// reverse order it is put back after the control is gone.
class LabelSwitchScope {
 public:
  LabelSwitchScope() : saved_(bShowLineStyleLabels) { bShowLineStyleLabels = false; }
  ~LabelSwitchScope() { bShowLineStyleLabels = saved_; }

 private:
  bool saved_;
};

}  // namespace

TEST(EditCtrlTest, ConstructionDefaultsFollowTheStyleFlags) {
  LabelSwitchScope labels;
  struct Case {
    LONG style;
    int inputMode;
    bool speechEcho;
    int gapX, gapY;
  };
  // The gap divisors depend on QLS_NOPAGEFRAME alone, the input mode on QLS_MATHINPUT and the echo
  // on QLS_NOSPEECHECHO; the last row sets all three to show that they do not disturb each other.
  const Case cases[] = {
      {0, IM_TEXT, true, 5, 2},
      {QLS_MATHINPUT, IM_MATH, true, 5, 2},
      {QLS_NOSPEECHECHO, IM_TEXT, false, 5, 2},
      {QLS_NOPAGEFRAME, IM_TEXT, true, 10, 10},
      {QLS_NOPAGEFRAME | QLS_MATHINPUT | QLS_NOSPEECHECHO, IM_MATH, false, 10, 10},
  };
  for (const Case& c : cases) {
    auto control = MakeControl(c.style);
    EXPECT_EQ(control->styleFlags, static_cast<std::uint32_t>(c.style));
    EXPECT_EQ(control->inputMode, c.inputMode) << c.style;
    EXPECT_EQ(control->previousInputMode, c.inputMode) << c.style;
    EXPECT_EQ(control->speechEcho, c.speechEcho) << c.style;
    EXPECT_EQ(control->gapDivisorX, c.gapX) << c.style;
    EXPECT_EQ(control->gapDivisorY, c.gapY) << c.style;
    EXPECT_EQ(control->styleWord, SW_MATH_ITALIC);
    // The style word holds SW_MATH_ITALIC in every row, yet input counts as italic in math mode
    // only.
    EXPECT_EQ(control->IsItalicInput(), c.inputMode == IM_MATH);
    EXPECT_FALSE(control->IsBoldInput());
  }
  auto control = MakeControl(0);
  EXPECT_EQ(control->PointSize(), 12);
  EXPECT_EQ(control->FaceName(), "MS UI Gothic");
  EXPECT_EQ(control->firstSectionNumber, 1);
  EXPECT_EQ(control->spaceMode, 4);
  EXPECT_EQ(control->entityMode, 2);
  EXPECT_EQ(control->pageSpacingX, 10);
  EXPECT_EQ(control->mouseTimerPeriod, 100);
  EXPECT_EQ(control->rememberedColumns[0], -1);
  // Element 1 is looked at, not element 0, to show that the defaults reach past the first range.
  EXPECT_EQ(control->markedRanges[1].startLine, -1);
  EXPECT_EQ(control->markedRanges[1].kept[0], 0);
  EXPECT_TRUE(control->layoutSwitch1);
  EXPECT_FALSE(control->layoutSwitch2);
  EXPECT_FALSE(control->chemicalInput);
  EXPECT_EQ(control->verticalScroll.fMask, SIF_ALL);
  EXPECT_EQ(control->background, 0xFFFFFFu);
  COLORREF brushColor = 0;
  EXPECT_TRUE(GdiBrushColor(control->backgroundBrush, &brushColor));
  EXPECT_EQ(brushColor, 0xFFFFFFu);
  // A new empty document: one line holding its line end, the caret on it.
  ASSERT_EQ(control->lines.GetCount(), 1);
  EXPECT_TRUE(IsLineEndNode(control->GetCurrentNode()));
  EXPECT_FALSE(control->HasSelection());
  EXPECT_EQ(control->GetNodeAt(0, 0), control->GetCurrentNode());
  // A line past the end gives null; it is not clamped to the last line.
  EXPECT_EQ(control->GetNodeAt(1, 0), nullptr);
}

TEST(EditCtrlTest, LineStyleLabelSwitch) {
  LabelSwitchScope labels;
  MakeControl(QLS_NOPAGEFRAME);
  EXPECT_FALSE(bShowLineStyleLabels);
  MakeControl(QLS_NOPAGEFRAME | QLS_LINESTYLELABELS | QLS_DIALOG);
  EXPECT_FALSE(bShowLineStyleLabels);  // a dialog field leaves the switch alone
  // The control is a temporary, destroyed at the end of this statement, so the switch keeps its
  // value beyond the control's life.
  MakeControl(QLS_NOPAGEFRAME | QLS_LINESTYLELABELS);
  EXPECT_TRUE(bShowLineStyleLabels);
  // The switch is still true from the step before. Without QLS_NOPAGEFRAME the label flag does not
  // keep it on; constructing this control turns it off.
  MakeControl(QLS_LINESTYLELABELS);
  EXPECT_FALSE(bShowLineStyleLabels);
}

TEST(EditCtrlTest, NumberHeadings) {
  LabelSwitchScope labels;
  auto control = MakeControl(0);
  // A new control already has one line; without it the six lines added below are the whole
  // document.
  control->lines.RemoveAll();
  // Subsections before the first section are numbered under 1, which counts as used.
  CLineBlock* sub1 = AddStyledLine(*control, 2);
  CLineBlock* sub2 = AddStyledLine(*control, 2);
  CLineBlock* plain = AddStyledLine(*control, 0);
  CLineBlock* section = AddStyledLine(*control, 1);
  CLineBlock* subsub = AddStyledLine(*control, 3);
  CLineBlock* title = AddStyledLine(*control, 4);
  title->SetSectionNumbers(7, 7, 7);
  // The result is the last section number used: the implied section took 1, so the real one gets
  // 2.
  EXPECT_EQ(control->NumberHeadings(), 2);
  EXPECT_EQ(Numbers(sub1), "1.1.0");
  EXPECT_EQ(Numbers(sub2), "1.2.0");
  EXPECT_EQ(Numbers(plain), "0.0.0");
  EXPECT_EQ(Numbers(section), "2.0.0");
  EXPECT_EQ(sub2->GetStyleLabel(), "1.2.");
  // A sub-subsection directly under a section has its missing middle level counted as 1.
  EXPECT_EQ(Numbers(subsub), "2.1.1");
  EXPECT_EQ(Numbers(title), "7.7.7");  // other styles keep theirs

  // With a start of 5, the leading subsections use up no section number: the first real section
  // gets 5, not 6.
  control->firstSectionNumber = 5;
  EXPECT_EQ(control->NumberHeadings(), 5);
  EXPECT_EQ(Numbers(section), "5.0.0");

  // A line made a heading, and a heading taken out, number the ones after it again.
  plain->SetLineStyle(1);
  // The new heading stands before the old one, so it takes 5 and pushes the old one to 6.
  EXPECT_EQ(control->NumberHeadings(), 6);
  EXPECT_EQ(Numbers(section), "6.0.0");
  ASSERT_TRUE(control->lines.RemoveAt(plain->index));
  EXPECT_EQ(control->NumberHeadings(), 5);
  EXPECT_EQ(Numbers(section), "5.0.0");
  EXPECT_EQ(Numbers(subsub), "5.1.1");
}

TEST(EditCtrlTest, NoStyledLineNumbersNothing) {
  LabelSwitchScope labels;
  auto control = MakeControl(0);
  control->firstSectionNumber = 3;
  // With no heading at all the result is one less than the first number, here 3 - 1 = 2.
  EXPECT_EQ(control->NumberHeadings(), 2);
  control->Reformat(0, 0);
  EXPECT_EQ(control->lines.GetItem(0)->GetSectionNumber(0), 0);
}

TEST(EditCtrlTest, SelectionEndsInDocumentOrder) {
  LabelSwitchScope labels;
  auto control = MakeControl(0);
  CLineBlock* second = AddStyledLine(*control, 0);
  CCharNode* early = control->lines.GetItem(0)->GetFirst();
  CCharNode* late = second->GetFirst();
  // The ends are passed in reverse, the later node first, and still come back in document order.
  EXPECT_TRUE(control->SetSelection(late, early, 0, 0));
  EXPECT_EQ(control->GetSelectionStart(), early);
  EXPECT_EQ(control->GetSelectionEnd(), late);
  EXPECT_TRUE(control->HasSelection());
  // With a null second end the anchor is kept, but nothing counts as selected.
  control->SetSelection(early, nullptr, 0, 0);
  EXPECT_EQ(control->GetAnchorNode(), early);
  EXPECT_FALSE(control->HasSelection());

  // The plain holder keeps no selection: it refuses the call and its start stays null.
  CEditBase holder(0, 0);
  EXPECT_FALSE(holder.SetSelection(early, late, 0, 0));
  EXPECT_EQ(holder.GetSelectionStart(), nullptr);
}

TEST(EditCtrlTest, LineSettersRedrawThroughTheControl) {
  LabelSwitchScope labels;
  auto control = MakeControl(0);
  control->notifyWindow = nullptr;
  EXPECT_TRUE(control->lines.GetItem(0)->SetAlign(1, true));
  EXPECT_TRUE(control->styleWord & SW_MODIFIED);
  // Cleared by hand, so that the check below shows whether the next setter sets the bit again.
  // With notifications suppressed the setter still succeeds but leaves the document unmarked.
  control->styleWord = 0;
  control->notificationsSuppressed = true;
  EXPECT_TRUE(control->lines.GetItem(0)->SetFontSizeStep(1, true));
  EXPECT_FALSE(control->styleWord & SW_MODIFIED);
}

TEST(EditCtrlTest, ColorsAndChemicalInput) {
  CEditBase holder(0, 0);
  EXPECT_FALSE(holder.GetColorInfo(nullptr));
  EXPECT_FALSE(holder.SetColorInfo(nullptr));
  tagQLCOLORINFO info{};
  EXPECT_TRUE(holder.GetColorInfo(&info));
  // A COLORREF holds blue in its high byte and red in its low one, so this is pure blue, and the
  // chemical colour below is a green.
  EXPECT_EQ(info.math, 0xFF0000u);
  EXPECT_EQ(info.chemical, 0x00A000u);
  EXPECT_TRUE(holder.SetChemicalInput(true));
  // Setting the value it already has answers false, so the result does not tell the current state.
  EXPECT_FALSE(holder.SetChemicalInput(true));
}

TEST(EditCtrlTest, TextOutOfTheHolderAndTheControl) {
  LabelSwitchScope labels;
  HDC dc = CreateRecordingDC();
  const RECT box{10, 20, 30, 40};
  CEditBase holder(0, 0);
  const char16_t wide = u'\u2200';
  // The answer is 1 although nothing is drawn, so only the device's records tell a skipped
  // character from a drawn one.
  EXPECT_EQ(holder.TextOutEx(dc, 0, 0, 0, &box, &wide, 1, true), 1);
  EXPECT_TRUE(GdiRecordsOf(dc)->empty());  // a skipped character draws nothing
  EXPECT_EQ(holder.TextOutEx(dc, 0, 25, 0, &box, u"ab", 2, true), 1);
  ASSERT_EQ(GdiRecordsOf(dc)->size(), 1u);
  EXPECT_EQ(GdiRecordsOf(dc)->front().call, "ExtTextOutW");
  EXPECT_EQ(GdiRecordsOf(dc)->front().text, u"ab");
  EXPECT_EQ(GetTextAlign(dc), static_cast<UINT>(TA_LEFT | TA_TOP));  // restored
  // Records pile up in the context; without clearing them, front() below would still be the
  // holder's call.
  GdiClearRecords(dc);

  auto control = MakeControl(0);
  EXPECT_EQ(control->TextOutEx(dc, 0, 0, 0, &box, u"ab", 2, false), 1);
  ASSERT_FALSE(GdiRecordsOf(dc)->empty());
  EXPECT_EQ(GdiRecordsOf(dc)->front().call, "DrawTextW");
  GdiClearRecords(dc);
  // The character that the holder skipped is drawn by the control, as a single bitmap copy and not
  // as text.
  EXPECT_EQ(control->TextOutEx(dc, 5, 6, 0, &box, &wide, 1, true), 1);
  ASSERT_EQ(GdiRecordsOf(dc)->size(), 1u);
  EXPECT_EQ(GdiRecordsOf(dc)->front().call, "StretchBlt");
  DeleteDC(dc);
}
