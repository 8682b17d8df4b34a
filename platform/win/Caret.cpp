#include "platform/win/Caret.h"

#include "platform/win/SystemMetrics.h"
#include "platform/win/Window.h"
#include "platform/win/WindowSystem.h"

using namespace win::detail;

namespace {

void Changed() {
  auto& s = System();
  s.caret.visible = s.caret.owner && s.caretHideCount == 0;
  Notify([](HostObserver& o) { o.CaretChanged(); });
}

}  // namespace

BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height) {
  if (!IsWindow(hwnd)) return FALSE;
  auto& s = System();
  if (width <= 0) width = GetSystemMetrics(SM_CXBORDER);
  if (height <= 0) height = GetSystemMetrics(SM_CYBORDER);
  const POINT at{s.caret.rect.left, s.caret.rect.top};
  s.caret.owner = hwnd;
  s.caret.bitmap = bitmap;
  s.caret.rect = RECT{at.x, at.y, at.x + width, at.y + height};
  s.caretHideCount = 1;
  Changed();
  return TRUE;
}

BOOL DestroyCaret() {
  auto& s = System();
  if (!s.caret.owner) return FALSE;
  s.caret = win::CaretState{};
  s.caretHideCount = 1;
  Changed();
  return TRUE;
}

BOOL ShowCaret(HWND hwnd) {
  auto& s = System();
  if (!s.caret.owner || (hwnd && hwnd != s.caret.owner) || s.caretHideCount == 0) return FALSE;
  --s.caretHideCount;
  Changed();
  return TRUE;
}

BOOL HideCaret(HWND hwnd) {
  auto& s = System();
  if (!s.caret.owner || (hwnd && hwnd != s.caret.owner)) return FALSE;
  ++s.caretHideCount;
  Changed();
  return TRUE;
}

BOOL SetCaretPos(int x, int y) {
  auto& s = System();
  if (!s.caret.owner) return FALSE;
  RECT& r = s.caret.rect;
  r = RECT{x, y, x + (r.right - r.left), y + (r.bottom - r.top)};
  Changed();
  return TRUE;
}

BOOL GetCaretPos(POINT* point) {
  auto& s = System();
  if (!point || !s.caret.owner) return FALSE;
  *point = POINT{s.caret.rect.left, s.caret.rect.top};
  return TRUE;
}

UINT GetCaretBlinkTime() { return System().caretBlinkTime; }

BOOL SetCaretBlinkTime(UINT milliseconds) {
  System().caretBlinkTime = milliseconds;
  Notify([](HostObserver& o) { o.CaretChanged(); });
  return TRUE;
}

namespace win {

CaretState GetCaretState() { return detail::System().caret; }

}  // namespace win

namespace win::detail {

void ForgetWindowCaret(HWND hwnd) {
  if (System().caret.owner == hwnd) DestroyCaret();
}

}  // namespace win::detail
