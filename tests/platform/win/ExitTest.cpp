// A window still held by a static when the program ends is destroyed by that static's
// destructor, after main returns. The holder here is made before the window system is
// first used, so it goes after the window system's own statics: DestroyWindow must still
// find its tables then and tell the window procedure (this process ends cleanly, or the
// test fails on its exit status).
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/win/Window.h"

namespace {

int g_destroyed = 0;

LRESULT CountingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) ++g_destroyed;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

struct WindowHolder {
  HWND hwnd = nullptr;
  // Past main a failure can only show in the exit status.
  ~WindowHolder() {
    if (hwnd != nullptr && (!DestroyWindow(hwnd) || g_destroyed != 1 || IsWindow(hwnd))) std::_Exit(1);
  }
};

WindowHolder& Held() {
  static WindowHolder holder;
  return holder;
}

TEST(WindowExitTest, WindowHeldByAStaticIsDestroyedAfterMainReturns) {
  WindowHolder& holder = Held();  // before any window call of this process
  WNDCLASSEXW wc{};
  wc.lpfnWndProc = CountingProc;
  wc.lpszClassName = u"ExitTestWindow";
  ASSERT_NE(RegisterClassExW(&wc), 0);
  holder.hwnd = CreateWindowExW(0, u"ExitTestWindow", u"", WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                                nullptr);
  ASSERT_TRUE(IsWindow(holder.hwnd));
  EXPECT_EQ(g_destroyed, 0);
}

}  // namespace
