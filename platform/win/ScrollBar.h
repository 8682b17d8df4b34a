// The standard scroll bars of a window (SB_HORZ, SB_VERT) and window scrolling.
//
// A bar appears when its range becomes non-empty (nMax - nMin + 1 greater than the page)
// and disappears when it becomes empty, unless SIF_DISABLENOSCROLL keeps it; appearing
// and disappearing changes the client area and sends WM_SIZE. The page is clamped to the
// range size and the position to nMin .. nMax - max(nPage - 1, 0). The Qt host shows the
// bars and turns their use into WM_HSCROLL/WM_VSCROLL.
#pragma once

#include "platform/win/Messages.h"
#include "platform/win/types.h"

struct SCROLLINFO {
  UINT cbSize = sizeof(SCROLLINFO);
  UINT fMask = 0;
  int nMin = 0;
  int nMax = 0;
  UINT nPage = 0;
  int nPos = 0;
  int nTrackPos = 0;
};

// Returns the new position.
int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw);
BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info);
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);
int GetScrollPos(HWND hwnd, int bar);
BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw);
BOOL GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos);
BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show);

// Moves the pixels of the client area (or of scrollRect) by dx, dy, keeps the invalid
// area with them and invalidates what was uncovered. With no scrollRect the child windows
// move too.
BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scrollRect, const RECT* clipRect);

namespace win {

bool IsScrollBarVisible(HWND hwnd, int bar);
// The thumb position while the user drags it (SIF_TRACKPOS); the host sets it.
void SetScrollTrackPos(HWND hwnd, int bar, int pos);

// Pixels kept for a client area: a scroll bar that comes or goes changes the area by its
// width, as a long line placed or a document opened can do at any time. Pixels made a
// bar larger each way serve both areas, where new ones would be fresh memory, which the
// system hands over page by page (slowly in a virtual machine).
struct PixelArea {
  int width = 0;
  int height = 0;
};
// The size to make for a client area of width x height: a bar larger each way; an
// empty area stays empty.
PixelArea AreaWithScrollBars(int width, int height);
// Whether pixels made at `made` serve a client area of width x height: they cover it
// and are at most two bars larger each way.
bool AreaServes(PixelArea made, int width, int height);

}  // namespace win
