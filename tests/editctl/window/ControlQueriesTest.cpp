// The query and setting messages of a real control: set/get round trips, the values
// the setters refuse, the 16-bit selection messages beside their wide form, and the hit
// test on a laid-out document.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "editctl/window/CaretInfo.h"
#include "editctl/window/ControlQueries.h"
#include "platform/win/Rect.h"
#include "tests/editctl/window/EditControlFixture.h"

namespace {

class ControlQueriesTest : public EditControlFixture {
 protected:
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return SendMessageW(control_, message, wParam, lParam);
  }
};

TEST_F(ControlQueriesTest, SettersAndGettersRoundTrip) {
  struct Case {
    const char* name;
    UINT set;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT setResult;
    UINT get;
    LRESULT got;
  };
  const HWND notify = parent_;
  const Case cases[] = {
      {"mouse timer", QLM_SETMOUSETIMER, 250, 0, 100, QLM_GETMOUSETIMER, 250},
      {"zoom", QLM_SETZOOM, 0, 150, 150, QLM_GETZOOM, 150},
      {"zoom relative, clamped low", QLM_SETZOOM, TRUE, -2000, 10, QLM_GETZOOM, 10},
      {"zoom clamped high", QLM_SETZOOM, 0, 5000, 1000, QLM_GETZOOM, 1000},
      {"speech echo off", QLM_SETSPEECHECHO, 0, 0, FALSE, QLM_GETSPEECHECHO, FALSE},
      {"speech echo on", QLM_SETSPEECHECHO, 1, 0, TRUE, QLM_GETSPEECHECHO, TRUE},
      {"same notify window", QLM_SETNOTIFYWINDOW, reinterpret_cast<WPARAM>(notify), 0, FALSE, QLM_GETNOTIFYWINDOW,
       reinterpret_cast<LRESULT>(notify)},
      {"same space mode", QLM_SETSPACEMODE, 4, 1, FALSE, QLM_GETSPACEMODE, 4},
      {"space mode, low bits", QLM_SETSPACEMODE, 9, 1, TRUE, QLM_GETSPACEMODE, 1},
      {"page spacing while pages are shown", QLM_SETPAGESPACING, 33, 44, 0, QLM_GETPAGESPACING, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Send(c.set, c.wParam, c.lParam), c.setResult) << c.name;
    EXPECT_EQ(Send(c.get), c.got) << c.name;
  }
  EXPECT_EQ(c_->pageSpacingX, CEditCtrl::kDefaultPageSpacing);

  // The plain display has page spacing; a negative vertical value means the horizontal one.
  EXPECT_EQ(Send(QLM_SETPAGEFRAME, FALSE), TRUE);
  Send(QLM_SETPAGESPACING, 33, -1);
  EXPECT_EQ(Send(QLM_GETPAGESPACING), 33);
  EXPECT_EQ(c_->pageSpacingY, 33);
  EXPECT_EQ(Send(QLM_SETPAGEFRAME, TRUE), TRUE);
  EXPECT_EQ(Send(QLM_GETPAGESPACING), 0);
}

TEST_F(ControlQueriesTest, ZoomIsNotifiedAndRebuildsTheFonts) {
  Load("<p>ab</p>");
  const int before = c_->CharHeight(2, 0);
  EXPECT_EQ(Send(QLM_SETZOOM, 0, 200), 200);
  EXPECT_GT(c_->CharHeight(2, 0), before);
  bool notified = false;
  for (const wintest::Logged& l : wintest::TheRecorder().Of(WM_COMMAND)) {
    notified = notified || (l.hwnd == parent_ && HIWORD(l.wParam) == QLN_ZOOMCHANGE);
  }
  EXPECT_TRUE(notified);
}

TEST_F(ControlQueriesTest, RefusedValuesLeaveTheSetting) {
  // A period of 0 would fire the step timer without pause.
  EXPECT_EQ(Send(QLM_SETMOUSETIMER, 0), 0);
  EXPECT_EQ(Send(QLM_GETMOUSETIMER), 100);
  EXPECT_EQ(Send(QLM_SETENTITYMODE, 3), FALSE);
  EXPECT_EQ(Send(QLM_GETENTITYMODE), 2);
  EXPECT_EQ(Send(QLM_SETSELRANGE), FALSE);
  EXPECT_EQ(Send(QLM_GETSELRANGE), FALSE);
  EXPECT_EQ(Send(QLM_GETCARETFORMAT), FALSE);
  EXPECT_EQ(Send(QLM_GETSELECTIONRECT), FALSE);
  EXPECT_EQ(Send(QLM_GOTOANCHOR), FALSE);
  EXPECT_EQ(Send(QLM_GOTOANCHOR, 0, reinterpret_cast<LPARAM>("nowhere")), FALSE);
}

TEST_F(ControlQueriesTest, CaretQueriesInPlainText) {
  Load("<p align=\"center\">ab</p>");
  EXPECT_EQ(Send(QLM_GETSCRIPTSTYLE), -1);  // the main sequence
  EXPECT_EQ(Send(QLM_ISINTABLE), FALSE);
  EXPECT_EQ(Send(QLM_ISINPHRASE), FALSE);
  QLCARETFORMAT format;
  format.reserved = 99;
  ASSERT_EQ(Send(QLM_GETCARETFORMAT, 0, reinterpret_cast<LPARAM>(&format)), TRUE);
  EXPECT_EQ(format.inputMode, Send(QLM_GETINPUTMODE));
  EXPECT_EQ(format.align, Send(QLM_GETALIGN));
  EXPECT_EQ(format.reserved, 0);
  RECT r{};
  ASSERT_EQ(Send(QLM_GETSELECTIONRECT, 0, reinterpret_cast<LPARAM>(&r)), TRUE);
  EXPECT_FALSE(IsRectEmpty(&r));
}

// EM_GETSEL packs 16 bits a position: past that it answers -1 and 0xFFFFFFFF instead of a
// cut value; QLM_GETSELRANGE / QLM_SETSELRANGE carry whole positions.
TEST_F(ControlQueriesTest, NarrowSelectionNeverCutsAndTheWideFormCarriesLargePositions) {
  // Built in the model: laying out 70000 characters would only slow the test.
  c_->caretNode = c_->anchorNode = nullptr;
  c_->lines.RemoveAll();
  for (int count : {1, 70000}) {
    CLineBlock* line = c_->lines.AddLine(std::make_unique<CLineBlock>(&c_->lines));
    for (int i = 0; i < count; ++i) line->AppendNewNode(NK_TEXT, u'x');
    line->AppendNewNode(NK_TEXT, u'\r');
    line->RebuildFlatNodes();
  }
  c_->caretNode = c_->anchorNode = c_->lines.GetItem(0)->GetFlatNode(0);
  QLSELRANGE set{1, 69999, 1, 3};
  ASSERT_EQ(Send(QLM_SETSELRANGE, 0, reinterpret_cast<LPARAM>(&set)), TRUE);
  QLSELRANGE got{};
  ASSERT_EQ(Send(QLM_GETSELRANGE, 0, reinterpret_cast<LPARAM>(&got)), TRUE);
  EXPECT_EQ(got.caretIndex, 69999);
  EXPECT_EQ(got.caretLine, 1);
  EXPECT_EQ(got.anchorIndex, 3);

  DWORD caret = 0, anchor = 0;
  EXPECT_EQ(Send(EM_GETSEL, reinterpret_cast<WPARAM>(&caret), reinterpret_cast<LPARAM>(&anchor)), -1);
  EXPECT_EQ(caret, 0xFFFFFFFFu);
  EXPECT_EQ(anchor, MAKELONG(3, 1));  // the anchor fits and is given

  // Within 16 bits both forms agree.
  set = {1, 40000, 1, 40000};
  ASSERT_EQ(Send(QLM_SETSELRANGE, 0, reinterpret_cast<LPARAM>(&set)), TRUE);
  EXPECT_EQ(Send(EM_GETSEL, reinterpret_cast<WPARAM>(&caret), 0), TRUE);
  EXPECT_EQ(caret, MAKELONG(40000, 1));

  // All four -1 select the whole document.
  set = {-1, -1, -1, -1};
  ASSERT_EQ(Send(QLM_SETSELRANGE, 0, reinterpret_cast<LPARAM>(&set)), TRUE);
  Send(QLM_GETSELRANGE, 0, reinterpret_cast<LPARAM>(&got));
  EXPECT_EQ(got.caretLine, 0);
  EXPECT_EQ(got.anchorLine, 1);
  EXPECT_EQ(got.anchorIndex, 70000);
}

TEST_F(ControlQueriesTest, NodeFromPointOnALaidOutDocument) {
  Load("<p>abc</p><p>de</p>");
  c_->Reformat(0, 1);
  CCharNode* b = Node(0, 1);
  CCharNode* c = Node(0, 2);
  ASSERT_GT(b->rect.right, b->rect.left);
  const int midY = (b->rect.top + b->rect.bottom) / 2;
  const int width = b->rect.right - b->rect.left;

  // Left two fifths: the character itself; right three fifths: the caret goes after it.
  EXPECT_EQ(c_->NodeFromPoint(b->rect.left, midY, false), b);
  EXPECT_EQ(c_->NodeFromPoint(b->rect.left + width * 4 / 5, midY, false), c);
  // Client coordinates are shifted by the view origin.
  const POINT origin = c_->ViewOrigin();
  EXPECT_EQ(c_->NodeFromPoint(b->rect.left - origin.x, midY - origin.y, true), b);
  // Far right of the first line: its nearest node, the line end.
  EXPECT_EQ(c_->NodeFromPoint(b->rect.right + 5000, midY, false), Node(0, 3));
  // Below the document: the last line; above it: the first.
  CCharNode* d = Node(1, 0);
  EXPECT_EQ(c_->NodeFromPoint(d->rect.left, d->rect.bottom + 100000, false), d);
  EXPECT_EQ(c_->NodeFromPoint(Node(0, 0)->rect.left, -100000, false), Node(0, 0));
}

}  // namespace
