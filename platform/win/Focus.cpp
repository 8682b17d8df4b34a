#include "platform/win/Focus.h"

#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"
#include "platform/win/WindowSystem.h"

using namespace win::detail;

HWND SetFocus(HWND hwnd) {
  auto& s = System();
  if (hwnd && !IsWindow(hwnd)) return nullptr;
  HWND old = s.focus;
  if (old == hwnd) return old;
  if (old && IsWindow(old)) SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  // The window losing the focus may have destroyed the one gaining it.
  if (hwnd && !IsWindow(hwnd)) {
    System().focus = nullptr;
    Notify([&](HostObserver& o) { o.FocusChanged(old, nullptr); });
    return old;
  }
  System().focus = hwnd;
  Notify([&](HostObserver& o) { o.FocusChanged(old, hwnd); });
  if (hwnd) SendMessageW(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return old;
}

HWND GetFocus() { return System().focus; }

HWND SetCapture(HWND hwnd) {
  auto& s = System();
  if (!IsWindow(hwnd)) return nullptr;
  HWND old = s.capture;
  s.capture = hwnd;
  if (old && old != hwnd && IsWindow(old)) SendMessageW(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  return old;
}

BOOL ReleaseCapture() {
  auto& s = System();
  HWND old = s.capture;
  s.capture = nullptr;
  if (old && IsWindow(old)) SendMessageW(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() { return System().capture; }

namespace win::detail {

void ForgetWindowFocus(HWND hwnd) {
  auto& s = System();
  if (s.focus == hwnd) {
    s.focus = nullptr;
    Notify([&](HostObserver& o) { o.FocusChanged(hwnd, nullptr); });
  }
  if (s.capture == hwnd) s.capture = nullptr;
}

}  // namespace win::detail
