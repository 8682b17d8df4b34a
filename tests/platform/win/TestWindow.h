// A window class for tests: it records every message it receives and lets a test attach
// behaviour to single messages.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/win/Clock.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"

namespace wintest {

struct Logged {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

using Behaviour = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

// log keeps the messages of all windows of the class in arrival order. A behaviour in on takes
// over its message from DefWindowProcW. The ignored list affects Messages() alone, so log and Of()
// still show creation messages such as WM_SIZE.
struct Recorder {
  std::vector<Logged> log;
  std::map<UINT, Behaviour> on;
  std::vector<UINT> ignored{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW, WM_NCDESTROY,
                            WM_DESTROY, WM_PAINT, WM_ERASEBKGND, WM_GETTEXT, WM_GETTEXTLENGTH};

  // Messages received, without the bookkeeping ones of creation and painting.
  std::vector<UINT> Messages(HWND hwnd = nullptr) const {
    std::vector<UINT> out;
    for (const Logged& l : log) {
      // A null hwnd selects the messages of every window.
      if (hwnd && l.hwnd != hwnd) continue;
      if (std::find(ignored.begin(), ignored.end(), l.message) != ignored.end()) continue;
      out.push_back(l.message);
    }
    return out;
  }
  std::vector<Logged> Of(UINT message) const {
    std::vector<Logged> out;
    for (const Logged& l : log)
      if (l.message == message) out.push_back(l);
    return out;
  }
};

// A window procedure is a plain function and cannot capture a recorder, so procedure and tests
// meet in this one static object.
inline Recorder& TheRecorder() {
  static Recorder recorder;
  return recorder;
}

inline LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Recorder& r = TheRecorder();
  // Logged before the lookup, so a message is on record even if its behaviour destroys the window,
  // and messages sent from inside a behaviour come after the one that caused them.
  r.log.push_back({hwnd, message, wParam, lParam});
  auto it = r.on.find(message);
  // The behaviour's result is the whole answer. One that also wants the default handling has to
  // call DefWindowProcW itself.
  if (it != r.on.end()) return it->second(hwnd, message, wParam, lParam);
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

inline constexpr char16_t kClass[] = u"SayvaneTestWindow";

inline void RegisterTestClass(UINT style = 0, int extraBytes = 4) {
  WNDCLASSEXW wc;
  wc.style = style;
  wc.lpfnWndProc = RecordingProc;
  wc.cbWndExtra = extraBytes;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(5 + 1));  // COLOR_WINDOW + 1
  wc.lpszClassName = kClass;
  ASSERT_NE(RegisterClassExW(&wc), 0);
}

inline HWND CreateTestWindow(HWND parent = nullptr, int id = 0, DWORD style = WS_VISIBLE, int w = 200, int h = 100) {
  // With a parent the window becomes a child, and the menu argument below then carries its control
  // id.
  if (parent) style |= WS_CHILD;
  return CreateWindowExW(0, kClass, u"test", style, 0, 0, w, h, parent,
                         reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr, nullptr);
}

// Fresh window system, recorder and fake clock per test.
class WindowTestBase : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reset comes before the new recorder, so nothing it might send reaches the fresh log, and
    // before the registration, so the class belongs to the fresh system.
    win::ResetWindowSystem();
    TheRecorder() = Recorder{};
    win::SetClock(&clock_);
    RegisterTestClass();
  }
  void TearDown() override {
    win::ResetWindowSystem();
    TheRecorder() = Recorder{};
    // clock_ dies with the fixture, so its pointer is withdrawn here.
    win::SetClock(nullptr);
  }
  Recorder& rec() { return TheRecorder(); }
  win::FakeClock clock_;
};

}  // namespace wintest
