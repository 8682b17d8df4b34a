#include "platform/win/Cursor.h"

#include <algorithm>
#include <array>

#include "platform/win/Window.h"
#include "platform/win/WindowSystem.h"

using namespace win::detail;

namespace {

constexpr std::array<int, 11> kSystemCursors = {IDC_ARROW,   IDC_IBEAM,  IDC_WAIT,    IDC_CROSS,
                                                IDC_SIZENWSE, IDC_SIZENESW, IDC_SIZEWE, IDC_SIZENS,
                                                IDC_SIZEALL, IDC_NO,     IDC_HAND};

bool IsSystemCursorId(int id) { return std::find(kSystemCursors.begin(), kSystemCursors.end(), id) != kSystemCursors.end(); }

}  // namespace

HCURSOR LoadCursorW(HINSTANCE instance, int id) {
  if (instance != nullptr || !IsSystemCursorId(id)) return nullptr;
  // The id itself is the token: no cursor object needs to live anywhere.
  return reinterpret_cast<HCURSOR>(static_cast<std::uintptr_t>(id));
}

HCURSOR SetCursor(HCURSOR cursor) {
  auto& s = System();
  HCURSOR previous = s.cursor;
  if (previous == cursor) return previous;
  s.cursor = cursor;
  Notify([cursor](HostObserver& o) { o.CursorChanged(cursor); });
  return previous;
}

HCURSOR GetCursor() { return System().cursor; }

BOOL GetCursorPos(POINT* point) {
  if (point == nullptr) return FALSE;
  *point = System().cursorPos;
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  System().cursorPos = POINT{x, y};
  return TRUE;
}

namespace win {

int SystemCursorId(HCURSOR cursor) {
  const auto id = static_cast<int>(reinterpret_cast<std::uintptr_t>(cursor));
  return cursor != nullptr && IsSystemCursorId(id) ? id : 0;
}

}  // namespace win

namespace win::detail {

void NoteMousePosition(HWND hwnd, UINT message, LPARAM lParam) {
  if (message < WM_MOUSEFIRST || message > WM_MOUSELAST) return;
  POINT point{static_cast<std::int16_t>(lParam & 0xFFFF), static_cast<std::int16_t>((lParam >> 16) & 0xFFFF)};
  if (message != WM_MOUSEWHEEL && message != WM_MOUSEHWHEEL && hwnd != nullptr) ClientToScreen(hwnd, &point);
  System().cursorPos = point;
}

}  // namespace win::detail
