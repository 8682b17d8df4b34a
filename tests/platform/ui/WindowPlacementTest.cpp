// Fitting windows on the display monitors, and their placement saved and restored
// through a profile (offscreen).
#include <QApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/profile/AppProfile.h"
#include "platform/ui/DisplayMonitors.h"
#include "platform/ui/WindowPlacement.h"

namespace {

MONITORINFO Monitor(RECT monitor, RECT work, bool primary) {
  MONITORINFO info;
  info.rcMonitor = monitor;
  info.rcWork = work;
  info.dwFlags = primary ? MONITORINFOF_PRIMARY : 0;
  return info;
}

// Two monitors side by side; the primary one on the right, with a task bar at its bottom.
CDisplayMonitors TwoMonitors() {
  CDisplayMonitors monitors(false);
  monitors.AddMonitor(Monitor({-1280, 0, 0, 1024}, {-1280, 0, 0, 1024}, false));
  monitors.AddMonitor(Monitor({0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true));
  return monitors;
}

TEST(CDisplayMonitors, FitsRectanglesIntoThePrimaryWorkArea) {
  struct Case {
    RECT in;
    RECT out;
    bool moved;
  };
  const Case cases[] = {
      {{-1000, 100, -500, 400}, {-1000, 100, -500, 400}, false},   // wholly on the second monitor
      {{100, 100, 600, 400}, {100, 100, 600, 400}, false},         // wholly on the primary one
      {{-300, 100, 300, 400}, {0, 100, 600, 400}, true},           // half on each
      {{1700, 900, 2100, 1200}, {1520, 740, 1920, 1040}, true},    // past the task bar and the right edge
      {{100, -50, 400, 100}, {100, 0, 400, 150}, true},            // above every monitor
      {{-100, 10, 2100, 200}, {0, 10, 2200, 200}, true},           // wider than the area: its left edge inside
      {{100, 50, 400, 1250}, {100, 0, 400, 1200}, true},           // taller: its title stays on the screen
      {{-1500, 100, -1300, 300}, {0, 100, 200, 300}, true},        // beyond the left monitor
  };
  const CDisplayMonitors monitors = TwoMonitors();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    RECT rect = cases[i].in;
    int x = rect.left, y = rect.top;
    EXPECT_EQ(monitors.AdjustPosition(x, y, rect.right - rect.left, rect.bottom - rect.top), cases[i].moved);
    EXPECT_EQ(monitors.AdjustRect(rect), TRUE);
    EXPECT_EQ(rect, cases[i].out);
    EXPECT_EQ(x, cases[i].out.left);
    EXPECT_EQ(y, cases[i].out.top);
  }
}

TEST(CDisplayMonitors, LookupsOutOfRangeAndEmptyLists) {
  const CDisplayMonitors monitors = TwoMonitors();
  EXPECT_EQ(monitors.GetCount(), 2);
  EXPECT_EQ(monitors.GetMonitor(1).dwFlags, MONITORINFOF_PRIMARY);
  for (int index : {-1, 2}) {
    const MONITORINFO none = monitors.GetMonitor(index);
    EXPECT_EQ(none.cbSize, 0u);
    EXPECT_EQ(none.rcWork, RECT());
    EXPECT_EQ(none.dwFlags, 0u);
  }

  const CDisplayMonitors empty(false);
  RECT rect{-5000, -5000, -4000, -4000};
  EXPECT_EQ(empty.AdjustRect(rect), TRUE);
  EXPECT_EQ(rect, (RECT{-5000, -5000, -4000, -4000}));

  // Without a monitor flagged primary the first one takes its place.
  CDisplayMonitors unflagged(false);
  unflagged.AddMonitor(Monitor({0, 0, 800, 600}, {0, 0, 800, 600}, false));
  rect = {700, 500, 900, 700};
  unflagged.AdjustRect(rect);
  EXPECT_EQ(rect, (RECT{600, 400, 800, 600}));
}

TEST(CDisplayMonitors, TheWindowSystemReportsAPrimaryScreen) {
  const CDisplayMonitors monitors(true);
  ASSERT_GE(monitors.GetCount(), 1);
  EXPECT_EQ(monitors.GetMonitor(0).cbSize, 40u);
  EXPECT_EQ(monitors.GetMonitor(0).dwFlags, MONITORINFOF_PRIMARY);
}

class WindowPlacementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::filesystem::path folder = std::filesystem::path(SAYVANE_TEST_OUTPUT_DIR) / "ui-window-placement";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    settings_.UseIniFile((folder / "Placement.ini").u16string());
    window_.setGeometry(40, 50, 300, 200);
  }

  std::u16string Stored() const { return settings_.GetProfileString(u"PictureSettingDialog", u"Position", u""); }
  void Store(const char16_t* text) { settings_.WriteProfileString(u"PictureSettingDialog", u"Position", text); }
  int Load(int showCommand) {
    return ui::LoadWindowPlacement(settings_, &window_, u"PictureSettingDialog", u"Position", showCommand, 1);
  }

  profile::AppProfile settings_;
  QWidget window_;
};

TEST_F(WindowPlacementTest, SavedPlacementRestoresUnchanged) {
  ASSERT_EQ(ui::SaveWindowPlacement(settings_, &window_, u"PictureSettingDialog", u"Position"), 1);
  EXPECT_EQ(Stored(), u"40,50,300,200,1");
  window_.setGeometry(0, 0, 10, 10);
  EXPECT_EQ(Load(1), 1);
  EXPECT_EQ(window_.geometry(), QRect(40, 50, 300, 200));
  ui::SaveWindowPlacement(settings_, &window_, u"PictureSettingDialog", u"Position");
  EXPECT_EQ(Stored(), u"40,50,300,200,1");  // save, restore, save is a fixed point
}

// A window restored before it is shown, at every start of a program, keeps its frame
// where it was when it was saved: its client area neither grows by the frame's margins
// nor moves by them.
TEST_F(WindowPlacementTest, AWindowRestoredBeforeItIsShownKeepsItsFrameAtEveryStart) {
  Store(u"120,90,400,300,1");
  for (int start = 0; start < 3; ++start) {
    SCOPED_TRACE(start);
    QWidget window;
    ASSERT_EQ(ui::LoadWindowPlacement(settings_, &window, u"PictureSettingDialog", u"Position", -1, 1), 1);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();
    EXPECT_EQ(window.frameGeometry(), QRect(120, 90, 400, 300));
    ui::SaveWindowPlacement(settings_, &window, u"PictureSettingDialog", u"Position");
    EXPECT_EQ(Stored(), u"120,90,400,300,1");
  }
}

TEST_F(WindowPlacementTest, RestoredWindowsAreFittedAndNeverMinimised) {
  Store(u"-5000, -5000,300,200,2");
  EXPECT_EQ(Load(-1), 1);  // a negative show command is the start-up one
  EXPECT_FALSE(window_.isMinimized());
  const CDisplayMonitors monitors(true);
  const RECT work = monitors.GetMonitor(0).rcWork;
  EXPECT_EQ(window_.geometry(), QRect(work.left, work.top, 300, 200));

  Store(u"10,20,300,200,3");
  EXPECT_EQ(Load(1), 1);
  EXPECT_TRUE(window_.windowState() & Qt::WindowMaximized);
}

TEST_F(WindowPlacementTest, UnreadableEntriesRestoreNothing) {
  for (const char16_t* text : {u"10,20,300", u"a,b,c,d,e", u"10;20;300;200;1"}) {
    Store(text);
    EXPECT_EQ(Load(1), 0);
    EXPECT_EQ(window_.geometry(), QRect(40, 50, 300, 200));
  }
  EXPECT_EQ(ui::SaveWindowPlacement(settings_, nullptr, u"S", u"E"), 0);
  EXPECT_EQ(ui::LoadWindowPlacement(settings_, nullptr, u"S", u"E", 1, 1), 0);
}

TEST_F(WindowPlacementTest, WithoutAnEntryTheCurrentPlacementIsFitted) {
  window_.setGeometry(-4000, 30, 300, 200);
  EXPECT_EQ(Load(1), 1);
  const RECT work = CDisplayMonitors(true).GetMonitor(0).rcWork;
  EXPECT_EQ(window_.geometry(), QRect(work.left, 30, 300, 200));
}

}  // namespace
