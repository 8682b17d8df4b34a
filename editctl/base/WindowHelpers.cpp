#include "editctl/base/WindowHelpers.h"

#include <algorithm>
#include <climits>

#include "platform/gdi/Gdi.h"
#include "platform/win/Window.h"

namespace {

constexpr int kLeftMargin = 2;  // pixels between the left edge and a left-aligned text

}  // namespace

RECT GetWindowRectInParent(HWND window) {
  const HWND parent = window != nullptr ? GetParent(window) : nullptr;
  RECT rect{};
  if (parent == nullptr || !GetWindowRect(window, &rect)) return {};
  POINT topLeft{rect.left, rect.top};
  POINT bottomRight{rect.right, rect.bottom};
  ScreenToClient(parent, &topLeft);
  ScreenToClient(parent, &bottomRight);
  return {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

int GetScreenDpiY() {
  HDC screen = CreateCompatibleDC(nullptr);
  if (screen == nullptr) return 96;
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  DeleteDC(screen);
  return dpi;
}

void DrawTextInRect(HDC dc, const RECT& rect, UINT flags, std::u16string_view text) {
  const int count = static_cast<int>(std::min<std::size_t>(text.size(), INT_MAX));
  SIZE size{};
  GetTextExtentPoint32W(dc, text.data(), count, &size);
  const int y = (rect.top + rect.bottom - size.cy) / 2;
  const int x = (flags & kDrawTextCentred) ? (rect.left + rect.right - size.cx) / 2 : rect.left + kLeftMargin;
  ExtTextOutW(dc, x, y, ETO_CLIPPED | ETO_OPAQUE, &rect, text.data(), count, nullptr);
}
