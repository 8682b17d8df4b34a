// The selection frame of a picture: handle geometry, cursors, drawing, and the modal drag
// driven by mouse messages queued before it starts.
#include "editctl/render/ResizeHandles.h"

#include <gtest/gtest.h>

#include <QImage>

#include "platform/win/Cursor.h"
#include "platform/win/Focus.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Paint.h"
#include "platform/win/Window.h"
#include "tests/platform/win/TestWindow.h"
#include "tests/support/WhiteCanvas.h"

namespace {

LPARAM At(int x, int y) {
  return MAKELPARAM(static_cast<WORD>(static_cast<std::int16_t>(x)), static_cast<WORD>(static_cast<std::int16_t>(y)));
}

int CursorId(HCURSOR cursor) { return win::SystemCursorId(cursor); }

TEST(ResizeHandlesTest, HandlesLieInsideTheNormalisedFrame) {
  CResizeHandles handles;
  EXPECT_FALSE(handles.IsVisible());
  ASSERT_TRUE(handles.SetFrame(RECT{110, 80, 10, 20}, false));  // right < left, bottom < top
  ASSERT_TRUE(handles.IsVisible());
  EXPECT_EQ(handles.GetFrame(), (RECT{10, 20, 110, 80}));
  EXPECT_EQ(handles.GetHandle(0), (RECT{10, 20, 18, 28}));
  EXPECT_EQ(handles.GetHandle(1), (RECT{56, 20, 64, 28}));
  EXPECT_EQ(handles.GetHandle(3), (RECT{10, 46, 18, 54}));
  EXPECT_EQ(handles.GetHandle(8), (RECT{102, 72, 110, 80}));

  // An empty frame hides the handles and leaves no rectangle behind.
  EXPECT_TRUE(handles.SetFrame(RECT{10, 20, 10, 80}, false));
  EXPECT_FALSE(handles.IsVisible());
  EXPECT_EQ(handles.GetHandle(1), RECT{});
  EXPECT_EQ(handles.HitTest(10, 20), nullptr);
}

TEST(ResizeHandlesTest, EveryHandleHasItsCursorAndTheFrameTheArrow) {
  CResizeHandles handles;
  handles.SetFrame(RECT{10, 20, 110, 80}, false);
  const struct {
    int x, y, cursor;
  } cases[] = {
      {12, 22, IDC_SIZENWSE}, {60, 22, IDC_SIZENS},   {105, 22, IDC_SIZENESW}, {12, 50, IDC_SIZEWE},
      {105, 50, IDC_SIZEWE},  {12, 78, IDC_SIZENESW}, {60, 78, IDC_SIZENS},    {105, 78, IDC_SIZENWSE},
      {40, 40, IDC_ARROW},    {5, 5, 0},              {110, 80, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CursorId(handles.HitTest(c.x, c.y)), c.cursor) << c.x << "," << c.y;
  }
  EXPECT_TRUE(handles.Offset(5, -5));
  EXPECT_EQ(handles.GetFrame(), (RECT{15, 15, 115, 75}));
  EXPECT_EQ(CursorId(handles.HitTest(16, 16)), IDC_SIZENWSE);
}

TEST(ResizeHandlesTest, CornersKeepTheFrameRatioAndEdgesMoveOneSide) {
  const RECT frame{0, 0, 100, 50};
  const struct {
    int entry;
    POINT to;
    RECT expected;
    int cursor;
  } cases[] = {
      // Slope 0.3 below the ratio 0.5: the height follows the width.
      {8, {200, 60}, {0, 0, 200, 100}, IDC_SIZENWSE},
      // Slope 2 above it: the width follows the height.
      {8, {50, 100}, {0, 0, 200, 100}, IDC_SIZENWSE},
      // Straight down: an infinite slope.
      {8, {0, 30}, {0, 0, 60, 30}, IDC_SIZENWSE},
      // Across the anchor the rectangle flips and the other diagonal shows.
      {8, {-40, 10}, {-40, 0, 0, 20}, IDC_SIZENESW},
      {8, {-40, -10}, {-40, -20, 0, 0}, IDC_SIZENWSE},
      // The top-left corner keeps the bottom-right one.
      {0, {50, 40}, {50, 25, 100, 50}, IDC_SIZENWSE},
      // Edges: only their side moves, the smaller coordinate first.
      {1, {7, 70}, {0, 50, 100, 70}, 0},
      {7, {7, 20}, {0, 0, 100, 20}, 0},
      {3, {130, 7}, {100, 0, 130, 50}, 0},
      {5, {-10, 7}, {-10, 0, 0, 50}, 0},
  };
  for (const auto& c : cases) {
    int cursor = 0;
    EXPECT_EQ(CResizeHandles::DraggedRect(frame, c.entry, c.to, &cursor), c.expected)
        << "entry " << c.entry << " to " << c.to.x << "," << c.to.y;
    EXPECT_EQ(cursor, c.cursor) << "entry " << c.entry;
  }
}

TEST(ResizeHandlesTest, DrawDarkensAlongDiagonalsAndDrawsHandlesUnlessFrameOnly) {
  for (const bool frameOnly : {false, true}) {
    test_support::WhiteCanvas canvas(120, 80);
    CResizeHandles handles;
    EXPECT_FALSE(handles.Draw(canvas.dc()));  // hidden
    handles.SetFrame(RECT{10, 10, 110, 70}, frameOnly);
    ASSERT_TRUE(handles.Draw(canvas.dc()));
    const QImage& image = canvas.image();
    // The outline is black; outside stays white.
    EXPECT_EQ(image.pixel(60, 10), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(10, 40), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(60, 5), qRgb(255, 255, 255));
    // Inside: a quarter of the pixels along diagonal lines are darkened, the rest kept.
    int dark = 0, total = 0;
    for (int y = 30; y < 50; ++y) {
      for (int x = 30; x < 90; ++x) {
        ++total;
        if (image.pixel(x, y) == qRgb(0, 0, 0)) ++dark;
        else EXPECT_EQ(image.pixel(x, y), qRgb(255, 255, 255));
      }
    }
    EXPECT_EQ(dark * 4, total);
    // A dark pixel's neighbour one step down-left along the line is dark too.
    for (int x = 31; x < 40; ++x) {
      if (image.pixel(x, 30) == qRgb(0, 0, 0)) {
        EXPECT_TRUE(image.pixel(x - 1, 31) == qRgb(0, 0, 0) || image.pixel(x + 1, 31) == qRgb(0, 0, 0));
      }
    }
    // The handle images: white squares with a black outline, only with handles.
    bool whiteInside = true, blackRightEdge = true;
    for (int y = 11; y < 17; ++y) {
      blackRightEdge = blackRightEdge && image.pixel(17, y) == qRgb(0, 0, 0);
      for (int x = 11; x < 17; ++x) whiteInside = whiteInside && image.pixel(x, y) == qRgb(255, 255, 255);
    }
    EXPECT_EQ(whiteInside, !frameOnly);
    EXPECT_EQ(blackRightEdge, !frameOnly);
    // The context is given back as it was.
    EXPECT_EQ(GetROP2(canvas.dc()), R2_COPYPEN);
    EXPECT_EQ(GetBkMode(canvas.dc()), OPAQUE);
  }
}

class ResizeHandlesDragTest : public wintest::WindowTestBase {
 protected:
  void SetUp() override {
    WindowTestBase::SetUp();
    window_ = wintest::CreateTestWindow(nullptr, 0, WS_VISIBLE, 300, 200);
    ASSERT_NE(window_, nullptr);
    handles_.SetFrame(RECT{0, 0, 100, 50}, false);
  }
  void Post(UINT message, int x, int y) { PostMessageW(window_, message, 0, At(x, y)); }

  HWND window_ = nullptr;
  CResizeHandles handles_;
  QImage before_;
};

TEST_F(ResizeHandlesDragTest, LeftButtonUpEndsTheDragWithTheRatioKept) {
  SetCursor(LoadCursorW(nullptr, IDC_IBEAM));
  before_ = WindowBackingImage(window_)->copy();
  QImage during;
  wintest::TheRecorder().on[WM_USER] = [&during](HWND hwnd, UINT, WPARAM, LPARAM) -> LRESULT {
    during = WindowBackingImage(hwnd)->copy();
    return 0;
  };
  Post(WM_MOUSEMOVE, 150, 20);
  PostMessageW(window_, WM_USER, 0, 0);
  Post(WM_MOUSEMOVE, 180, 50);
  Post(WM_LBUTTONUP, 200, 60);
  const POINT start{96, 46};
  ASSERT_TRUE(handles_.TrackDrag(window_, &start));
  EXPECT_EQ(handles_.GetFrame(), (RECT{0, 0, 200, 100}));
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(CursorId(GetCursor()), IDC_IBEAM);  // the cursor from before
  // The XOR outline was erased: the window's pixels are as before the drag.
  const QImage* image = WindowBackingImage(window_);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(*image, before_);
  // While dragging, the working rectangle (0, 0, 150, 75) showed as a dotted outline.
  ASSERT_FALSE(during.isNull());
  int inverted = 0;
  for (int x = 0; x < 150; ++x) inverted += during.pixel(x, 74) != before_.pixel(x, 74) ? 1 : 0;
  EXPECT_GT(inverted, 30);
  EXPECT_LT(inverted, 150);
  EXPECT_EQ(during.pixel(75, 40), before_.pixel(75, 40));  // the inside shows through
  wintest::TheRecorder().on.erase(WM_USER);
}

TEST_F(ResizeHandlesDragTest, RightButtonCancelsAndOtherMessagesAreDispatched) {
  wintest::TheRecorder().log.clear();
  Post(WM_MOUSEMOVE, 150, 20);
  Post(WM_KEYDOWN, 0, 0);
  Post(WM_RBUTTONUP, 150, 20);
  Post(WM_LBUTTONUP, 200, 60);  // after the cancel: left for the window
  const POINT start{96, 46};
  EXPECT_FALSE(handles_.TrackDrag(window_, &start));
  EXPECT_EQ(handles_.GetFrame(), (RECT{0, 0, 100, 50}));
  EXPECT_EQ(wintest::TheRecorder().Of(WM_KEYDOWN).size(), 1u);
  EXPECT_EQ(wintest::TheRecorder().Of(WM_MOUSEMOVE).size(), 0u);  // the drag's own
  MSG left{};
  EXPECT_TRUE(PeekMessageW(&left, window_, WM_LBUTTONUP, WM_LBUTTONUP, PM_REMOVE));
}

TEST_F(ResizeHandlesDragTest, NoDragInsideTheFrameOrInFrameOnlyMode) {
  Post(WM_LBUTTONUP, 200, 60);
  const POINT inside{50, 25};
  EXPECT_FALSE(handles_.TrackDrag(window_, &inside));
  const POINT outside{150, 150};
  EXPECT_FALSE(handles_.TrackDrag(window_, &outside));
  handles_.SetFrame(RECT{0, 0, 100, 50}, true);
  const POINT corner{96, 46};
  EXPECT_FALSE(handles_.TrackDrag(window_, &corner));
  EXPECT_EQ(GetCapture(), nullptr);
  MSG left{};
  EXPECT_TRUE(PeekMessageW(&left, window_, WM_LBUTTONUP, WM_LBUTTONUP, PM_REMOVE));  // never taken
}

TEST_F(ResizeHandlesDragTest, LosingTheCaptureEndsTheDragUnchanged) {
  HWND other = wintest::CreateTestWindow(nullptr, 0, WS_VISIBLE, 50, 50);
  wintest::TheRecorder().on[WM_USER] = [other](HWND, UINT, WPARAM, LPARAM) -> LRESULT {
    SetCapture(other);
    return 0;
  };
  Post(WM_MOUSEMOVE, 150, 20);
  PostMessageW(window_, WM_USER, 0, 0);
  Post(WM_LBUTTONUP, 200, 60);
  const POINT start{96, 46};
  EXPECT_FALSE(handles_.TrackDrag(window_, &start));
  EXPECT_EQ(handles_.GetFrame(), (RECT{0, 0, 100, 50}));
  EXPECT_EQ(GetCapture(), other);
  wintest::TheRecorder().on.erase(WM_USER);
  ReleaseCapture();
}

TEST_F(ResizeHandlesDragTest, TheStartComesFromThePointerWhenNotGiven) {
  POINT screen{96, 46};
  ClientToScreen(window_, &screen);
  SetCursorPos(screen.x, screen.y);
  Post(WM_LBUTTONUP, 50, 100);
  ASSERT_TRUE(handles_.TrackDrag(window_));
  EXPECT_EQ(handles_.GetFrame(), (RECT{0, 0, 200, 100}));
}

TEST_F(ResizeHandlesDragTest, HideInvalidatesTheFormerFrame) {
  ValidateRect(window_, nullptr);
  handles_.Hide(window_);
  EXPECT_FALSE(handles_.IsVisible());
  RECT update{};
  ASSERT_TRUE(GetUpdateRect(window_, &update, FALSE));
  EXPECT_EQ(update, (RECT{0, 0, 100, 50}));
  handles_.Hide(window_);  // hidden already: nothing more
}

}  // namespace
