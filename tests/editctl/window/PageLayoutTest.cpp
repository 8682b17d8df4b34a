// The control's layout pass over pages and the plain sheet, and scrolling by messages:
// where lines land on pages and columns, the page count, the scroll ranges that follow,
// the re-layout when a scroll bar vanishes, and the painted lines following the scroll
// position.
#include <gtest/gtest.h>

#include <QImage>

#include <string>
#include <vector>

#include "editctl/model/LineBlock.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/Paint.h"
#include "platform/win/Rect.h"
#include "platform/win/ScrollBar.h"
#include "tests/editctl/window/EditControlFixture.h"

namespace {

std::string Paragraphs(int count, const std::string& text) {
  std::string out;
  for (int i = 0; i < count; ++i) out += "<p>" + text + " " + std::to_string(i) + "</p>";
  return out;
}

class PageLayoutTest : public EditControlFixture {
 protected:
  CLineBlock* Line(int i) { return c_->lines.GetItem(i); }
  int LineCount() { return c_->lines.GetCount(); }
  int ScrollNotifications(WORD code) {
    int count = 0;
    for (const wintest::Logged& l : wintest::TheRecorder().Of(WM_COMMAND)) {
      if (HIWORD(l.wParam) == code) ++count;
    }
    return count;
  }
  // Whether the client area shows anything but the background within r (client
  // coordinates).
  bool InkIn(RECT r) {
    const QImage* image = WindowBackingImage(control_);
    if (image == nullptr) return false;
    const QRgb paper = qRgb(GetRValue(c_->background), GetGValue(c_->background), GetBValue(c_->background));
    for (int y = std::max(0, static_cast<int>(r.top)); y < std::min(image->height(), static_cast<int>(r.bottom)); ++y) {
      for (int x = std::max(0, static_cast<int>(r.left)); x < std::min(image->width(), static_cast<int>(r.right)); ++x) {
        if ((image->pixel(x, y) & 0xFFFFFF) != (paper & 0xFFFFFF)) return true;
      }
    }
    return false;
  }
};

// The last line ending exactly at the page's text bottom leaves no empty page after it;
// one pixel less and that line moves to a second page.
TEST_F(PageLayoutTest, LastLineEndingAtThePageBottomAddsNoPage) {
  Load(Paragraphs(3, "Line"));
  ASSERT_EQ(c_->pageCount, 1);
  const int bottom = Line(2)->rowRects.back().bottom;
  c_->pageSettings.printableRect.bottom = bottom;
  c_->Reformat(0, 0);
  EXPECT_EQ(c_->pageCount, 1);
  EXPECT_EQ(Line(2)->GetLayoutPage(), 0);

  c_->pageSettings.printableRect.bottom = bottom - 1;
  c_->Reformat(0, 0);
  EXPECT_EQ(c_->pageCount, 2);
  EXPECT_EQ(Line(2)->GetLayoutPage(), 1);
  const CEditCtrl::PageFrame frame = c_->GetPageFrame();
  EXPECT_EQ(Line(2)->rect.top, frame.pageStride + frame.text.top);
}

// A paragraph that passes the page bottom is broken row by row: the rows that do not fit
// start the next page, the paragraph keeps its first page, and a pass over changed
// lines puts the rows back where the full pass put them.
TEST_F(PageLayoutTest, ParagraphPassingThePageBottomContinuesOnTheNextPage) {
  std::string words;
  for (int i = 0; i < 60; ++i) words += "word" + std::to_string(i) + " ";
  Load("<p>Before</p><p>" + words + "</p><p>After</p>");
  CLineBlock* paragraph = Line(1);
  ASSERT_GE(paragraph->GetRowCount(), 4);
  // The page ends in the middle of the paragraph's last row but one.
  const std::size_t moved = paragraph->rowRects.size() - 2;
  const RECT cut = paragraph->rowRects[moved];
  c_->pageSettings.printableRect.bottom = (cut.top + cut.bottom) / 2;
  c_->Reformat(0, 0);
  const CEditCtrl::PageFrame frame = c_->GetPageFrame();
  EXPECT_EQ(paragraph->GetLayoutPage(), 0);
  EXPECT_LE(paragraph->rowRects[moved - 1].bottom, frame.text.bottom);
  EXPECT_EQ(paragraph->rowRects[moved].top, frame.pageStride + frame.text.top);
  EXPECT_GT(paragraph->rowRects[moved + 1].top, paragraph->rowRects[moved].top);
  EXPECT_EQ(Line(2)->GetLayoutPage(), 1);
  EXPECT_EQ(c_->pageCount, 2);

  const std::vector<RECT> rows = paragraph->rowRects;
  const RECT after = Line(2)->rect;
  c_->Reformat(1, 0);
  ASSERT_EQ(paragraph->rowRects.size(), rows.size());
  for (std::size_t r = 0; r < rows.size(); ++r) EXPECT_EQ(paragraph->rowRects[r].top, rows[r].top) << r;
  EXPECT_EQ(Line(2)->rect.top, after.top);

  // The line above grows by a row: the pass over changed lines breaks the paragraph
  // where a full pass breaks it.
  Line(0)->InsertNewNode(0, NK_TEXT, U'\n');
  Line(0)->InsertNewNode(0, NK_TEXT, U'x');
  Line(0)->RebuildFlatNodes();
  c_->Reformat(1, 0);
  const std::vector<RECT> changedOnly = paragraph->rowRects;
  const int pagesChangedOnly = c_->pageCount;
  c_->Reformat(0, 0);
  ASSERT_EQ(paragraph->rowRects.size(), changedOnly.size());
  for (std::size_t r = 0; r < changedOnly.size(); ++r) {
    EXPECT_EQ(paragraph->rowRects[r].top, changedOnly[r].top) << r;
    EXPECT_EQ(paragraph->rowRects[r].left, changedOnly[r].left) << r;
  }
  EXPECT_EQ(c_->pageCount, pagesChangedOnly);
}

// A line after a page-break line starts the next page although the first has room.
TEST_F(PageLayoutTest, LineAfterAPageBreakStartsANewPage) {
  Load("<p>first</p><page/><p>second</p><p>third</p>");
  ASSERT_EQ(LineCount(), 3);
  const CEditCtrl::PageFrame frame = c_->GetPageFrame();
  EXPECT_EQ(Line(0)->GetLayoutPage(), 0);
  EXPECT_EQ(Line(0)->GetPageMark(), kPageBreakAfter);
  EXPECT_EQ(Line(1)->GetLayoutPage(), 1);
  EXPECT_EQ(Line(1)->rect.top, frame.pageStride + frame.text.top);
  EXPECT_EQ(Line(2)->GetLayoutPage(), 1);
  EXPECT_EQ(c_->pageCount, 2);
  // The page-break line takes the column's width.
  EXPECT_EQ(Line(0)->rect.left, frame.text.left);
  EXPECT_EQ(Line(0)->rect.right, frame.text.right);
}

// Two-column pages fill the left column first, "reverse" ones the right; the other
// column follows on the same page before the next page begins.
TEST_F(PageLayoutTest, TwoColumnPagesFillTheirColumnsInOrder) {
  Load(Paragraphs(80, "Column text"));
  for (const int split : {kSplitTwoColumns, kSplitRightToLeft}) {
    SCOPED_TRACE(split);
    c_->pageSettings.SetSplitMode(split);
    c_->Reformat(0, 0);
    const CEditCtrl::PageFrame frame = c_->GetPageFrame();
    ASSERT_TRUE(frame.twoColumns);
    const int centre = (frame.text.left + frame.text.right) / 2;
    const bool rightFirst = split == kSplitRightToLeft;
    EXPECT_EQ(Line(0)->rect.left >= centre, rightFirst);
    EXPECT_FALSE(Line(0)->GetLayoutPageFlag());
    int secondColumn = -1;
    for (int i = 0; i < LineCount() && secondColumn < 0; ++i) {
      if (Line(i)->GetLayoutPageFlag()) secondColumn = i;
    }
    ASSERT_GT(secondColumn, 0);
    const CLineBlock* other = Line(secondColumn);
    EXPECT_EQ(other->GetLayoutPage(), 0);
    EXPECT_EQ(other->rect.left >= centre, !rightFirst);
    EXPECT_EQ(other->rect.top, frame.text.top);
    EXPECT_LE(other->rect.right - other->rect.left, frame.columnWidth);
    EXPECT_GE(c_->pageCount, 2);

    // A pass over one changed line keeps every line where the full pass put it.
    std::vector<RECT> full;
    for (int i = 0; i < LineCount(); ++i) full.push_back(Line(i)->rect);
    Line(secondColumn / 2)->MarkChanged();
    c_->Reformat(1, 0);
    for (int i = 0; i < LineCount(); ++i) {
      EXPECT_EQ(Line(i)->rect.left, full[static_cast<std::size_t>(i)].left) << i;
      EXPECT_EQ(Line(i)->rect.top, full[static_cast<std::size_t>(i)].top) << i;
    }
  }
}

// Mode 1 lays out only the changed line; the lines after it move by its growth.
TEST_F(PageLayoutTest, ChangedLinePassMovesTheLinesAfterIt) {
  Load(Paragraphs(6, "Short"));
  const RECT before = Line(4)->rect;
  const RECT first = Line(0)->rect;
  const int wide = Line(1)->rect.right;
  // A longer line of the same height: laid out again, and nothing after it moves.
  ASSERT_NE(Line(1)->InsertNewNode(0, NK_TEXT, U'W'), nullptr);
  Line(1)->RebuildFlatNodes();
  c_->Reformat(1, 0);
  EXPECT_GT(Line(1)->rect.right, wide);
  EXPECT_EQ(Line(4)->rect.top, before.top);
  EXPECT_EQ(Line(4)->rect.left, before.left);
  // A taller one: the lines after it move down by its growth, those before stay.
  const int height = Line(1)->rect.bottom - Line(1)->rect.top;
  for (int i = 0; i < 3; ++i) Line(1)->InsertNewNode(0, NK_TEXT, U'\n');
  Line(1)->InsertNewNode(0, NK_MATH, U'x');
  Line(1)->RebuildFlatNodes();
  c_->Reformat(1, 0);
  const int grown = (Line(1)->rect.bottom - Line(1)->rect.top) - height;
  EXPECT_EQ(Line(0)->rect.top, first.top);
  EXPECT_EQ(Line(4)->rect.top, before.top + grown);
}

// Making the plain display tall enough hides the vertical bar; the wider client area
// then takes one more pass, and the lines wrap in the new width.
TEST_F(PageLayoutTest, VerticalBarVanishingRelaysOutOnce) {
  CreateControl(QLS_NOPAGEFRAME);
  Load(Paragraphs(12, "Plain display line"));
  ASSERT_TRUE(win::IsScrollBarVisible(control_, SB_VERT));
  RECT client{};
  GetClientRect(control_, &client);
  const int narrow = client.right;
  const int passes = c_->layoutPasses;

  MoveWindow(control_, 0, 0, 300, 1000, TRUE);
  EXPECT_FALSE(win::IsScrollBarVisible(control_, SB_VERT));
  EXPECT_EQ(c_->layoutPasses, passes + 1);
  GetClientRect(control_, &client);
  EXPECT_GT(client.right, narrow);
  EXPECT_EQ(c_->layoutWidth, client.right - 2 * c_->pageSpacingX);
}

// SB_LINEDOWN moves 20 pixels and tells the host; at the end of the range it neither
// moves nor tells.
TEST_F(PageLayoutTest, LineDownAtTheEndSendsNoNotification) {
  Load(Paragraphs(4, "Page"));
  wintest::TheRecorder().log.clear();
  SendMessageW(control_, WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(GetScrollPos(control_, SB_VERT), CEditCtrl::kScrollLine);
  EXPECT_EQ(ScrollNotifications(EN_VSCROLL), 1);

  // Line by line to the end of the range: the request that finds the end moves nothing
  // and tells nobody.
  int position = GetScrollPos(control_, SB_VERT);
  for (int guard = 0; guard < 1000; ++guard) {
    wintest::TheRecorder().log.clear();
    SendMessageW(control_, WM_VSCROLL, SB_LINEDOWN, 0);
    const int now = GetScrollPos(control_, SB_VERT);
    if (now == position) break;
    EXPECT_EQ(ScrollNotifications(EN_VSCROLL), 1);
    position = now;
  }
  EXPECT_GT(position, CEditCtrl::kScrollLine);
  EXPECT_EQ(ScrollNotifications(EN_VSCROLL), 0);
  SendMessageW(control_, WM_VSCROLL, SB_ENDSCROLL, 0);
  EXPECT_EQ(GetScrollPos(control_, SB_VERT), position);
  EXPECT_EQ(ScrollNotifications(EN_VSCROLL), 0);
}

// Scrolling by messages: each request sets the position it names, and the painted
// window shows a line where its document place less the view origin puts it.
TEST_F(PageLayoutTest, PaintedLinesFollowTheScrollPosition) {
  CreateControl(QLS_NOPAGEFRAME);
  Load(Paragraphs(60, "Scrolled line"));
  SCROLLINFO info;
  info.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(control_, SB_VERT, &info));
  const int page = static_cast<int>(info.nPage);
  struct Step {
    WORD request;
    int expected;
  };
  const Step steps[] = {{SB_PAGEDOWN, page}, {SB_LINEDOWN, page + 20}, {SB_LINEUP, page},
                        {SB_PAGEUP, 0},      {SB_BOTTOM, info.nMax - page}, {SB_TOP, 0}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.request);
    SendMessageW(control_, WM_VSCROLL, step.request, 0);
    EXPECT_EQ(GetScrollPos(control_, SB_VERT), step.expected);
  }
  win::SetScrollTrackPos(control_, SB_VERT, 300);
  SendMessageW(control_, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 300), 0);
  EXPECT_EQ(GetScrollPos(control_, SB_VERT), 300);
  UpdateWindow(control_);

  // The line at the top of the view is painted there, and the gap between two lines
  // stays blank.
  const POINT origin = c_->ViewOrigin();
  EXPECT_EQ(origin.y, 300);
  int shown = -1;
  for (int i = 0; i < LineCount() && shown < 0; ++i) {
    if (Line(i)->rect.top >= origin.y + 10) shown = i;
  }
  ASSERT_GT(shown, 0);
  RECT inView = Line(shown)->rect;
  OffsetRect(&inView, -origin.x, -origin.y);
  EXPECT_TRUE(InkIn(inView));
  RECT gap{inView.left, Line(shown - 1)->rect.bottom - origin.y + 1, inView.right, inView.top - 1};
  if (gap.bottom > gap.top) {
    EXPECT_FALSE(InkIn(gap));
  }
}

}  // namespace
