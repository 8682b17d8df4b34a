// Small window and drawing helpers the library shares: a window's rectangle in its
// parent, the screen's vertical resolution, one line of text drawn in a rectangle, and
// the text of a window.
#pragma once

#include <string>
#include <string_view>

#include "editctl/base/Format.h"
#include "platform/ui/WindowText.h"
#include "platform/win/types.h"

using ui::GetWindowTextString;

// The window's rectangle in its parent's client coordinates; an empty rectangle for a
// window without parent (or no window).
RECT GetWindowRectInParent(HWND window);

// The vertical pixels per inch of the screen's device context.
int GetScreenDpiY();

inline constexpr UINT kDrawTextCentred = 1;

// One line, clipped to the rectangle and drawn opaque, vertically centred; with
// kDrawTextCentred centred horizontally, otherwise 2 pixels right of the left edge.
void DrawTextInRect(HDC dc, const RECT& rect, UINT flags, std::u16string_view text);

// DrawTextInRect of the formatted text (Format.h).
template <typename... Args>
void DrawFormattedText(HDC dc, const RECT& rect, UINT flags, std::u16string_view format, const Args&... args) {
  DrawTextInRect(dc, rect, flags, FormatBstr(format, args...));
}
