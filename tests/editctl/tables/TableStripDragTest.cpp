// Dragging a header border in a view window: the column follows posted pointer
// messages, never below the minimum, the view's parent hears of a change, and a press
// away from a border starts nothing.
#include "editctl/tables/TableStrips.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/win/Focus.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Paint.h"
#include "platform/win/Window.h"
#include "tests/platform/win/TestWindow.h"

namespace {

constexpr int kViewId = 77;
constexpr RECT kTableRect{50, 30, 350, 150};
constexpr RECT kClientRect{0, 0, 500, 250};

LPARAM At(int x, int y) {
  return MAKELPARAM(static_cast<WORD>(static_cast<std::int16_t>(x)), static_cast<WORD>(static_cast<std::int16_t>(y)));
}

class TableStripDragTest : public wintest::WindowTestBase {
 protected:
  void SetUp() override {
    WindowTestBase::SetUp();
    parent_ = wintest::CreateTestWindow(nullptr, 0, WS_VISIBLE, 600, 300);
    view_ = wintest::CreateTestWindow(parent_, kViewId, WS_VISIBLE, 500, 250);
    ASSERT_NE(view_, nullptr);
    dc_ = GetDC(view_);
    columns_.Init(kColumnStrip, kViewColumnStrip, 3);  // x 50..150..250..350
  }
  void TearDown() override {
    if (dc_ != nullptr) ReleaseDC(view_, dc_);
    WindowTestBase::TearDown();
  }
  void Post(UINT message, int x, int y) { PostMessageW(view_, message, 0, At(x, y)); }
  bool Drag(POINT start) { return columns_.TrackBorder(view_, dc_, kTableRect, kClientRect, &start); }
  std::vector<wintest::Logged> SizeNotices() const {
    std::vector<wintest::Logged> out;
    for (const wintest::Logged& l : rec().Of(WM_COMMAND)) {
      if (l.hwnd == parent_ && HIWORD(l.wParam) == kTableViewSizeChanged) out.push_back(l);
    }
    return out;
  }
  const wintest::Recorder& rec() const { return wintest::TheRecorder(); }

  HWND parent_ = nullptr;
  HWND view_ = nullptr;
  HDC dc_ = nullptr;
  CTableStrip columns_;
};

TEST_F(TableStripDragTest, TheColumnFollowsThePointerAndTheParentHears) {
  Post(WM_MOUSEMOVE, 300, 10);
  Post(WM_MOUSEMOVE, 280, 90);  // below the header band: only x counts
  Post(WM_LBUTTONUP, 280, 90);
  ASSERT_TRUE(Drag(POINT{253, 10}));  // just right of column 2's left edge: column 1
  EXPECT_EQ(columns_.Sizes(), (std::vector<int>{100, 130, 100}));
  EXPECT_TRUE(columns_.Changed());
  EXPECT_EQ(columns_.Highlight(), (std::pair{-1, -1}));
  EXPECT_FALSE(columns_.Active());
  EXPECT_EQ(GetCapture(), nullptr);
  const auto notices = SizeNotices();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(LOWORD(notices[0].wParam), kViewId);
  EXPECT_EQ(notices[0].lParam, reinterpret_cast<LPARAM>(view_));
}

TEST_F(TableStripDragTest, DraggingPastTheNearEdgeLeavesTheMinimum) {
  Post(WM_MOUSEMOVE, 20, 10);
  Post(WM_LBUTTONUP, 20, 10);
  ASSERT_TRUE(Drag(POINT{148, 10}));
  EXPECT_EQ(columns_.Sizes(), (std::vector<int>{5, 100, 100}));
  EXPECT_EQ(columns_.GetEntry(2).left, 155);
}

TEST_F(TableStripDragTest, ARowFollowsThePointerDown) {
  CTableStrip rows;
  rows.Init(kRowStrip, kViewRowStrip, 3);  // y 30..60..90..120
  Post(WM_MOUSEMOVE, 400, 100);            // right of the header band: only y counts
  Post(WM_LBUTTONUP, 400, 100);
  const POINT start{10, 58};  // row 0's bottom border
  ASSERT_TRUE(rows.TrackBorder(view_, dc_, kTableRect, kClientRect, &start));
  EXPECT_EQ(rows.Sizes(), (std::vector<int>{70, 30, 30}));
  EXPECT_EQ(SizeNotices().size(), 1u);
}

TEST_F(TableStripDragTest, AScrolledViewDragsTheColumnUnderThePointer) {
  SetWindowOrgEx(dc_, 100, 0, nullptr);  // the cells scrolled 100 pixels left
  Post(WM_MOUSEMOVE, 170, 10);
  Post(WM_LBUTTONUP, 170, 10);
  ASSERT_TRUE(Drag(POINT{148, 10}));  // logical x 248: column 1's right edge
  EXPECT_EQ(columns_.Sizes(), (std::vector<int>{100, 120, 100}));
}

TEST_F(TableStripDragTest, NoDragAwayFromABorderOrWithoutAMove) {
  columns_.SetHighlight(0, 2, true);
  EXPECT_FALSE(Drag(POINT{200, 10}));  // the middle of a box
  EXPECT_EQ(columns_.Highlight(), (std::pair{-1, -1}));
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_FALSE(Drag(POINT{400, 10}));  // past the strip
  EXPECT_FALSE(columns_.TrackBorder(nullptr, dc_, kTableRect, kClientRect, nullptr));
  EXPECT_FALSE(columns_.TrackBorder(view_, nullptr, kTableRect, kClientRect, nullptr));

  Post(WM_LBUTTONUP, 248, 10);
  EXPECT_FALSE(Drag(POINT{248, 10}));
  EXPECT_EQ(columns_.Sizes(), (std::vector<int>{100, 100, 100}));
  EXPECT_FALSE(columns_.Changed());
  EXPECT_TRUE(SizeNotices().empty());
}

}  // namespace
