// Keyboard focus and mouse capture.
//
// SetFocus sends WM_KILLFOCUS to the window losing the focus (wParam: the window gaining
// it) and then WM_SETFOCUS to the window gaining it (wParam: the window losing it); it
// returns the previous focus window. SetCapture and ReleaseCapture send WM_CAPTURECHANGED
// to the window losing the capture (lParam: the new capture window). While a window has
// the capture, the Qt host sends it every mouse message.
#pragma once

#include "platform/win/types.h"

HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();
