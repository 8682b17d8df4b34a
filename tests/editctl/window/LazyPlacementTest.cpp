// Lines below what the window shows wait to be placed: the load, Enter, Backspace
// joining lines, a committed composition and a paste place the lines down to a screen past the view and the
// caret and leave the rest waiting; whatever then asks for them (a message that reads
// positions, painting further down, the queue's blocks) gets them exactly where a pass
// over every line puts them, on pages and on the plain sheet.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "editctl/model/LineBlock.h"
#include "editctl/window/PrivateMessages.h"
#include "editctl/window/UndoManager.h"
#include "platform/win/Ime.h"
#include "platform/win/Input.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/win/Paint.h"
#include "platform/win/ScrollBar.h"
#include "tests/editctl/window/EditControlFixture.h"

namespace {

constexpr int kParagraphs = 1200;
// Enough lines below a caret near the top for a pass to leave some waiting.
constexpr int kFewestWaiting = 700;
constexpr int kNearTheTop = 120;

std::string Paragraphs(int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    std::string text = "Paragraph " + std::to_string(i);
    for (int k = 0; k < i % 4; ++k) text += " with more words that wrap in the narrow control";
    if (i % 7 == 3) text += " and x<mblock><munit>x</munit><munit entity=\"1\">equal</munit><munit>1</munit></mblock>";
    out += "<p>" + text + "</p>";
  }
  return out;
}

// A line's rectangle, page, column and row tops.
using LinePlace = std::tuple<int, int, int, int, int, bool, std::vector<int>>;

class LazyPlacementTest : public EditControlFixture, public ::testing::WithParamInterface<DWORD> {
 protected:
  std::vector<LinePlace> Where(int count) const {
    std::vector<LinePlace> out;
    for (int i = 0; i < count; ++i) {
      const CLineBlock* line = c_->lines.GetItem(i);
      std::vector<int> rows;
      for (const RECT& r : line->rowRects) rows.push_back(r.top);
      out.emplace_back(line->rect.left, line->rect.top, line->rect.right, line->rect.bottom, line->GetLayoutPage(),
                       line->GetLayoutPageFlag(), rows);
    }
    return out;
  }
  // The placed lines stand as a whole pass puts them; asked for, so do all the others.
  void ExpectExactOncePlaced(const std::string& step) {
    ASSERT_FALSE(c_->AllLinesPlaced()) << step << ": nothing was left waiting";
    const int placed = c_->PlacedLineCount();
    const std::vector<LinePlace> before = Where(placed);
    c_->EnsureAllPlaced();
    ASSERT_TRUE(c_->AllLinesPlaced()) << step;
    const std::vector<LinePlace> resolved = Where(c_->lines.GetCount());
    const int pages = c_->pageCount;
    c_->Reformat(0, 0);
    const std::vector<LinePlace> whole = Where(c_->lines.GetCount());
    EXPECT_EQ(pages, c_->pageCount) << step;
    for (int i = 0; i < placed; ++i) EXPECT_EQ(before[i], whole[i]) << step << ", placed line " << i;
    ASSERT_EQ(resolved.size(), whole.size());
    for (std::size_t i = 0; i < whole.size(); ++i) EXPECT_EQ(resolved[i], whole[i]) << step << ", line " << i;
  }
  void Key(BYTE key) {
    SendMessageW(control_, WM_KEYDOWN, key, 1);
    SendMessageW(control_, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
  }
  void Caret(int line, int flat) {
    CCharNode* at = Node(line, flat);
    ASSERT_NE(at, nullptr);
    c_->SetSelection(at, at, 0, 0);
  }
  // Only the timers this control set itself are served: the placing blocks, one a tick.
  void RunQueuedBlocks() {
    MSG msg;
    for (int i = 0; i < 1000 && !c_->AllLinesPlaced() && GetMessageW(&msg, control_, WM_TIMER, WM_TIMER) > 0; ++i) {
      DispatchMessageW(&msg);
    }
  }
};

TEST_P(LazyPlacementTest, LoadPlacesTheFirstScreensAndTheRestExactlyWhenAsked) {
  CreateControl(GetParam());
  const int laidOut = c_->linesLaidOut;
  Load(Paragraphs(kParagraphs));
  EXPECT_LT(c_->linesLaidOut - laidOut, kParagraphs / 4) << "the load laid out far more than the window shows";
  // The plain sheet's vertical bar stands before its lines are laid out, so none is laid
  // out a second time in the narrower width.
  EXPECT_EQ(c_->linesLaidOut - laidOut, c_->PlacedLineCount()) << "a line was laid out twice";
  EXPECT_TRUE(win::IsScrollBarVisible(control_, SB_VERT));
  ExpectExactOncePlaced("load");
}

TEST_P(LazyPlacementTest, EditsPlaceTheLinesNearTheCaretAndTheRestWaits) {
  CreateControl(GetParam());
  Load(Paragraphs(kParagraphs));
  c_->EnsureAllPlaced();
  const int middle = kParagraphs / 2;
  Caret(middle, 4);
  Key(VK_RETURN);
  ASSERT_EQ(c_->lines.GetCount(), kParagraphs + 1);
  ExpectExactOncePlaced("Enter in the middle");
  Caret(middle + 1, 0);
  Key(VK_BACK);
  ASSERT_EQ(c_->lines.GetCount(), kParagraphs);
  ExpectExactOncePlaced("Backspace joining lines");
  // Enter twice and a character typed: the lines below still only wait.
  Caret(middle, 2);
  Key(VK_RETURN);
  Key(VK_RETURN);
  SendMessageW(control_, WM_CHAR, 'q', 1);
  ExpectExactOncePlaced("two Enters and a character");
  // Text committed by the input method goes in at the caret as a typed character does:
  // the lines an Enter left waiting still wait.
  Caret(middle, 2);
  Key(VK_RETURN);
  SendMessageW(control_, WM_IME_STARTCOMPOSITION, 0, 0);
  SendMessageW(control_, WM_IME_NOTIFY, IMN_SETOPENSTATUS, 0);
  win::SetImeResultString(control_, u"かな");
  SendMessageW(control_, WM_IME_COMPOSITION, u'な', GCS_RESULTSTR);
  SendMessageW(control_, WM_IME_ENDCOMPOSITION, 0, 0);
  EXPECT_EQ(Node(middle + 1, 0)->GetCharCode(), u'か');
  ExpectExactOncePlaced("a committed composition");
  // A line changed above the waiting ones, then every line asked for: the pass lays the
  // changed line out and goes on with the waiting lines.
  Caret(middle, 2);
  Key(VK_RETURN);
  c_->lines.GetItem(3)->MarkChanged();
  ExpectExactOncePlaced("a changed line above the waiting ones");
}

TEST_P(LazyPlacementTest, WhatAsksForWaitingLinesGetsThemPlaced) {
  CreateControl(GetParam());
  Load(Paragraphs(kParagraphs));
  ASSERT_FALSE(c_->AllLinesPlaced());
  // A message that reads positions (the end of the document, here) finds them placed.
  SendMessageW(control_, QLM_MOVETODOCEND, 0, 0);
  EXPECT_TRUE(c_->AllLinesPlaced());
  // The arrows, Home and End reach only lines near the caret: the rest still waits.
  Load(Paragraphs(kParagraphs));
  for (const BYTE key : {VK_END, VK_RIGHT, VK_DOWN, VK_LEFT, VK_HOME, VK_UP}) Key(key);
  EXPECT_FALSE(c_->AllLinesPlaced());

  // The caret put far below the placed lines brings its line with it.
  Load(Paragraphs(kParagraphs));
  ASSERT_FALSE(c_->AllLinesPlaced());
  Caret(kParagraphs - 2, 0);
  EXPECT_GE(c_->PlacedLineCount(), kParagraphs - 1);

  // The queue places the rest a block at a time, and the scroll range ends up exact.
  Load(Paragraphs(kParagraphs));
  ASSERT_FALSE(c_->AllLinesPlaced());
  RunQueuedBlocks();
  EXPECT_TRUE(c_->AllLinesPlaced());
  SCROLLINFO queued{};
  queued.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(control_, SB_VERT, &queued));
  c_->Reformat(0, 0);
  c_->UpdateScrollInfo();
  SCROLLINFO whole{};
  whole.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(control_, SB_VERT, &whole));
  EXPECT_EQ(queued.nMax, whole.nMax);
}

// Lines that carry tags (centred, larger) are given back by undo as they were: a
// character typed and taken back lays out its own line, not the document.
TEST_P(LazyPlacementTest, TypingAndUndoAmongTaggedLinesLayOutTheChangedLineOnly) {
  CreateControl(GetParam());
  std::string body;
  for (int i = 0; i < 300; ++i) {
    body += std::string("<p") + (i % 3 == 0 ? " align=\"center\"" : "") + (i % 5 == 0 ? " fontsize=\"1\"" : "") +
            ">Paragraph " + std::to_string(i) + "</p>";
  }
  Load(body);
  c_->EnsureAllPlaced();
  ASSERT_EQ(c_->lines.GetItem(150)->GetAlign(), 1);
  Caret(150, 2);
  int before = c_->linesLaidOut;
  SendMessageW(control_, WM_CHAR, 'q', 1);
  EXPECT_LT(c_->linesLaidOut - before, 5) << "typing";
  before = c_->linesLaidOut;
  ASSERT_NE(SendMessageW(control_, EM_UNDO, 0, 0), 0);
  EXPECT_LT(c_->linesLaidOut - before, 5) << "undo";
  EXPECT_EQ(c_->lines.GetItem(150)->GetAlign(), 1);
  EXPECT_EQ(c_->lines.GetItem(150)->GetFontSizeStep(), 1);
  const std::vector<LinePlace> placed = Where(c_->lines.GetCount());
  c_->Reformat(0, 0);
  EXPECT_EQ(placed, Where(c_->lines.GetCount()));
}

// The paint a change asks for comes before any line waiting below it is placed: the
// first message the queue gives after Enter is the paint, which leaves the lines below
// the view waiting; the blocks follow on the control's timer.
TEST_P(LazyPlacementTest, ThePaintComesBeforeTheWaitingLinesArePlaced) {
  CreateControl(GetParam());
  Load(Paragraphs(kFewestWaiting));
  c_->EnsureAllPlaced();
  Caret(kNearTheTop, 4);
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  Key(VK_RETURN);
  ASSERT_FALSE(c_->AllLinesPlaced());
  const int waiting = c_->lines.GetCount() - c_->PlacedLineCount();
  ASSERT_TRUE(PeekMessageW(&msg, control_, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_PAINT));
  DispatchMessageW(&msg);
  EXPECT_EQ(c_->lines.GetCount() - c_->PlacedLineCount(), waiting) << "the paint placed the waiting lines";
  RunQueuedBlocks();
  EXPECT_TRUE(c_->AllLinesPlaced());
}

// Undo and redo of a line break, a join and a paste among headings and styled lines lay
// out the lines they change, not the document, and their records keep the tags of those
// lines only; the lines they move below wait and are placed exactly where a whole pass
// puts them.
TEST_P(LazyPlacementTest, UndoAndRedoOfStructuralEditsLayOutTheirOwnLines) {
  CreateControl(GetParam());
  std::string body;
  for (int i = 0; i < kFewestWaiting; ++i) {
    body += std::string("<p") + (i % 100 == 0 ? " style=\"section\"" : i % 7 == 0 ? " align=\"center\"" : "") +
            ">Paragraph " + std::to_string(i) + "</p>";
  }
  xml::Document pasted;
  ASSERT_TRUE(pasted.loadXML("<body><p>one</p><p style=\"subsection\">two</p><p>three</p></body>"));
  const int middle = kNearTheTop + 3;
  const struct {
    const char* what;
    std::function<void()> edit;
  } edits[] = {
      {"Enter", [&] { Caret(middle, 4); Key(VK_RETURN); }},
      {"a join", [&] { Caret(middle, 0); Key(VK_BACK); }},
      {"a paste", [&] {
         Caret(middle, 2);
         c_->InsertFragment(CEditCtrl::kInsertAtCaret, pasted.documentElement(), true, nullptr, true);
       }},
  };
  for (const auto& e : edits) {
    SCOPED_TRACE(e.what);
    Load(body);
    c_->EnsureAllPlaced();
    e.edit();
    ASSERT_EQ(c_->undoManager.UndoRecords().Count(), 1);
    EXPECT_LT(c_->undoManager.UndoRecords().At(0)->lineTags.LineCount(), 10) << "the record keeps every line's tags";
    RunQueuedBlocks();
    for (const UINT step : {UINT{EM_UNDO}, UINT{QLM_REDO}}) {
      const int laidOut = c_->linesLaidOut;
      ASSERT_NE(SendMessageW(control_, step, 0, 0), 0);
      EXPECT_LT(c_->linesLaidOut - laidOut, 10) << (step == EM_UNDO ? "undo" : "redo");
      if (!c_->AllLinesPlaced()) ExpectExactOncePlaced(step == EM_UNDO ? "undo" : "redo");
      RunQueuedBlocks();
    }
  }
}

// A hit test answers what a walk over every line from the last answers: the first row
// (from the last line) that holds the point, else the row whose middle is nearest, a later
// line winning a tie; the blocks it passes over never hold that row.
TEST_P(LazyPlacementTest, HitTestFindsTheLineAWalkOverEveryLineFinds) {
  CreateControl(GetParam());
  Load(Paragraphs(300));
  c_->EnsureAllPlaced();
  const int count = c_->lines.GetCount();
  const int top = c_->lines.GetItem(0)->rect.top;
  const int bottom = c_->lines.GetItem(count - 1)->rect.bottom;
  const auto walk = [&](POINT p) -> const CLineBlock* {
    const CLineBlock* first = c_->lines.GetItem(0);
    const CLineBlock* last = c_->lines.GetItem(count - 1);
    if (p.y < first->rect.top) p.y = (first->rect.top + first->rect.bottom) / 2;
    if (p.y >= last->rect.bottom) p.y = (last->rect.top + last->rect.bottom) / 2;
    const CLineBlock* nearest = nullptr;
    long long best = std::numeric_limits<long long>::max();
    for (int l = count - 1; l >= 0; --l) {
      const CLineBlock* line = c_->lines.GetItem(l);
      std::vector<RECT> rows(line->rowRects.begin(),
                             line->rowRects.begin() + std::min<std::size_t>(line->rowRects.size(), line->GetRowCount()));
      if (rows.empty()) rows.push_back(line->rect);
      for (const RECT& r : rows) {
        if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) return line;
        const long long d = std::llabs(static_cast<long long>(r.top + r.bottom) / 2 - p.y);
        if (d < best) {
          best = d;
          nearest = line;
        }
      }
    }
    return nearest;
  };
  for (int y = top - 40; y < bottom + 40; y += 53) {
    for (const int x : {-20, 40, 150, 600}) {
      const CCharNode* hit = c_->NodeFromPoint(x, y, false);
      ASSERT_NE(hit, nullptr) << x << "," << y;
      EXPECT_EQ(hit->GetLineBlock(), walk(POINT{x, y})) << x << "," << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(PagesAndPlainSheet, LazyPlacementTest, ::testing::Values(DWORD{0}, DWORD{QLS_NOPAGEFRAME}));

}  // namespace
