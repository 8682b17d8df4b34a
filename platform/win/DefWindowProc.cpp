// The default answers to messages a window procedure does not handle itself.
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <array>

#include "platform/win/Ime.h"
#include "platform/win/Input.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Paint.h"
#include "platform/win/SystemMetrics.h"
#include "platform/win/Window.h"
#include "platform/win/WindowSystem.h"

using namespace win::detail;

namespace {

using Handler = LRESULT (*)(HWND, WindowData&, WPARAM, LPARAM);

LRESULT OnNcCreate(HWND, WindowData& w, WPARAM, LPARAM lParam) {
  const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
  if (cs && cs->lpszName) w.text = cs->lpszName;
  return TRUE;
}

LRESULT OnSetText(HWND hwnd, WindowData& w, WPARAM, LPARAM lParam) {
  const auto* text = reinterpret_cast<const char16_t*>(lParam);
  w.text = text ? text : u"";
  InvalidateRect(hwnd, nullptr, TRUE);
  return TRUE;
}

LRESULT OnGetText(HWND, WindowData& w, WPARAM wParam, LPARAM lParam) {
  auto* buffer = reinterpret_cast<char16_t*>(lParam);
  const int size = static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFF));
  if (!buffer || size <= 0) return 0;
  const int n = std::min(static_cast<int>(w.text.size()), size - 1);
  std::copy_n(w.text.data(), n, buffer);
  buffer[n] = 0;
  return n;
}

LRESULT OnGetTextLength(HWND, WindowData& w, WPARAM, LPARAM) { return static_cast<LRESULT>(w.text.size()); }

LRESULT OnSetRedraw(HWND hwnd, WindowData& w, WPARAM wParam, LPARAM) {
  w.redraw = wParam != 0;
  if (w.redraw && !w.invalid.isEmpty()) InvalidateRect(hwnd, nullptr, FALSE);  // tell the host
  return 0;
}

// Fills the area being painted with the class background (a system colour index + 1 or
// a brush that platform/gdi resolves); answers 0 when the class has no background.
LRESULT OnEraseBackground(HWND, WindowData& w, WPARAM, LPARAM) {
  HBRUSH brush = w.cls->background;
  if (!brush) return 0;
  COLORREF color = 0;
  const auto value = reinterpret_cast<std::uintptr_t>(brush);
  if (value <= 31) color = GetSysColor(static_cast<int>(value) - 1);
  else if (!win::CurrentDcProvider().brushColor || !win::CurrentDcProvider().brushColor(brush, &color)) return 0;
  QImage& image = Backing(w);
  QPainter painter(&image);
  if (!w.invalid.isEmpty()) painter.setClipRegion(w.invalid);
  painter.fillRect(image.rect(), QColor(GetRValue(color), GetGValue(color), GetBValue(color)));
  return 1;
}

LRESULT OnPaint(HWND hwnd, WindowData&, WPARAM, LPARAM) {
  PAINTSTRUCT ps;
  BeginPaint(hwnd, &ps);
  EndPaint(hwnd, &ps);
  return 0;
}

LRESULT OnClose(HWND hwnd, WindowData&, WPARAM, LPARAM) {
  DestroyWindow(hwnd);
  return 0;
}

LRESULT OnImeComposition(HWND hwnd, WindowData& w, WPARAM, LPARAM lParam) {
  if (!(static_cast<DWORD>(lParam) & GCS_RESULTSTR)) return 0;
  const std::u16string result = w.ime.result;
  for (char16_t c : result) {
    if (!IsWindow(hwnd)) break;
    SendMessageW(hwnd, WM_IME_CHAR, c, 1);
  }
  return 0;
}

LRESULT OnImeChar(HWND hwnd, WindowData&, WPARAM wParam, LPARAM lParam) {
  PostMessageW(hwnd, WM_CHAR, wParam, lParam);
  return 0;
}

LRESULT OnNcDestroy(HWND, WindowData&, WPARAM, LPARAM) { return 0; }

// Shift+F10 asks the window for its context menu at the keyboard's place, as the menu key does.
LRESULT OnSysKeyUp(HWND hwnd, WindowData&, WPARAM wParam, LPARAM) {
  if (wParam == VK_F10 && GetKeyState(VK_SHIFT) < 0 && GetKeyState(VK_CONTROL) >= 0) {
    return SendMessageW(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(-1, -1));
  }
  return 0;
}

struct Entry {
  UINT message;
  Handler handler;
};

constexpr std::array kDefaults{
    Entry{WM_NCCREATE, OnNcCreate},
    Entry{WM_SETTEXT, OnSetText},
    Entry{WM_GETTEXT, OnGetText},
    Entry{WM_GETTEXTLENGTH, OnGetTextLength},
    Entry{WM_SETREDRAW, OnSetRedraw},
    Entry{WM_ERASEBKGND, OnEraseBackground},
    Entry{WM_PAINT, OnPaint},
    Entry{WM_CLOSE, OnClose},
    Entry{WM_IME_COMPOSITION, OnImeComposition},
    Entry{WM_IME_CHAR, OnImeChar},
    Entry{WM_NCDESTROY, OnNcDestroy},
    Entry{WM_SYSKEYUP, OnSysKeyUp},
};

}  // namespace

LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<WindowData> w = FindShared(hwnd);
  if (!w) return 0;
  if (message == WM_MOUSEWHEEL || message == WM_MOUSEHWHEEL || message == WM_CONTEXTMENU) {
    // Passed up the parent chain (wheel and context-menu positions are screen positions).
    return w->parent && (w->style & WS_CHILD) ? SendMessageW(w->parent, message, wParam, lParam) : 0;
  }
  for (const Entry& e : kDefaults)
    if (e.message == message) return e.handler(hwnd, *w, wParam, lParam);
  return 0;
}
