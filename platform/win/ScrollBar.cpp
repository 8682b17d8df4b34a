/*
 * Keeps the range, page and position of a window's two standard bars in its WindowData and scrolls
 * the window's stored pixels. SetScrollInfo does the main work: it copies the fields named in the
 * mask, clamps them, shows or hides the bar by comparing range with page, and tells the host
 * observers; SetScrollPos and SetScrollRange go through it. ShowScrollBar uses the same
 * SetVisible, which sends WM_SIZE, so a window's handler can run in the middle of these calls.
 * ScrollWindow works on the backing image and the invalid region, and the functions at the end
 * size pixel buffers with room for a bar.
 */
#include "platform/win/ScrollBar.h"

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <algorithm>

#include "platform/win/MessageQueue.h"
#include "platform/win/Paint.h"
#include "platform/win/SystemMetrics.h"
#include "platform/win/Window.h"
#include "platform/win/WindowSystem.h"

using namespace win::detail;

namespace {

ScrollBarState* Bar(HWND hwnd, int bar) {
  WindowData* w = Find(hwnd);
  // SB_BOTH and other values are refused here, because the value is used as the index into bars.
  if (!w || (bar != SB_HORZ && bar != SB_VERT)) return nullptr;
  return &w->bars[static_cast<std::size_t>(bar)];
}

DWORD StyleBit(int bar) { return bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL; }

// The order matters: the range limits the page, and both limit the positions. With nMin 0, nMax 99
// and nPage 10 the last position is 99 - 9 = 90, so 95 becomes 90. A page of 0 lets the position
// reach nMax.
void Clamp(SCROLLINFO& si) {
  if (si.nMax < si.nMin) si.nMax = si.nMin;
  // Computed in 64 bits, since a range across all of int has more values than an int can hold.
  const long long rangeSize = static_cast<long long>(si.nMax) - si.nMin + 1;
  if (static_cast<long long>(si.nPage) > rangeSize) si.nPage = static_cast<UINT>(rangeSize);
  const long long maxPos = std::max<long long>(si.nMin, si.nMax - std::max<long long>(static_cast<long long>(si.nPage) - 1, 0));
  si.nPos = static_cast<int>(std::clamp<long long>(si.nPos, si.nMin, maxPos));
  si.nTrackPos = static_cast<int>(std::clamp<long long>(si.nTrackPos, si.nMin, maxPos));
}

// Shows or hides a bar; the client area changes, so the window hears WM_SIZE.
void SetVisible(HWND hwnd, int bar, bool visible) {
  WindowData* w = Find(hwnd);
  ScrollBarState* b = Bar(hwnd, bar);
  // An unchanged bar sends no WM_SIZE; this also ends the recursion when a WM_SIZE handler sets
  // the same scroll info again.
  if (!w || !b || b->visible == visible) return;
  // The flag and the style change before SendSize, so that the handler measures the new client
  // area.
  b->visible = visible;
  w->style = visible ? (w->style | StyleBit(bar)) : (w->style & ~StyleBit(bar));
  Notify([&](HostObserver& o) { o.ScrollBarsChanged(hwnd); });
  SendSize(hwnd);
  InvalidateRect(hwnd, nullptr, TRUE);
}

}  // namespace

int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL) {
  ScrollBarState* b = Bar(hwnd, bar);
  if (!b || !info) return 0;
  SCROLLINFO& si = b->info;
  if (info->fMask & SIF_RANGE) {
    si.nMin = info->nMin;
    si.nMax = info->nMax;
  }
  if (info->fMask & SIF_PAGE) si.nPage = info->nPage;
  if (info->fMask & SIF_POS) si.nPos = info->nPos;
  Clamp(si);
  // Taken before SetVisible, whose WM_SIZE may lead the window to change its bars again or go
  // away; b and si are not read after that call.
  const int pos = si.nPos;
  if (info->fMask & (SIF_RANGE | SIF_PAGE)) {
    const long long rangeSize = static_cast<long long>(si.nMax) - si.nMin + 1;
    // A range of 0..99 needs no bar with a page of 100, but does with a page of 99.
    const bool needed = si.nMax > si.nMin && rangeSize > static_cast<long long>(si.nPage);
    const bool keep = (info->fMask & SIF_DISABLENOSCROLL) != 0 && b->visible;
    SetVisible(hwnd, bar, needed || keep);
  }
  Notify([&](HostObserver& o) { o.ScrollBarsChanged(hwnd); });
  return pos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info) {
  ScrollBarState* b = Bar(hwnd, bar);
  // A mask that asks for no known field fails; fields not asked for keep the caller's values.
  if (!b || !info || !(info->fMask & SIF_ALL)) return FALSE;
  const SCROLLINFO& si = b->info;
  if (info->fMask & SIF_RANGE) {
    info->nMin = si.nMin;
    info->nMax = si.nMax;
  }
  if (info->fMask & SIF_PAGE) info->nPage = si.nPage;
  if (info->fMask & SIF_POS) info->nPos = si.nPos;
  if (info->fMask & SIF_TRACKPOS) info->nTrackPos = si.nTrackPos;
  return TRUE;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
  ScrollBarState* b = Bar(hwnd, bar);
  if (!b) return 0;
  // The result is the position before the call, unlike that of SetScrollInfo, which is the new
  // clamped one.
  const int old = b->info.nPos;
  SCROLLINFO si;
  si.fMask = SIF_POS;
  si.nPos = pos;
  SetScrollInfo(hwnd, bar, &si, redraw);
  return old;
}

int GetScrollPos(HWND hwnd, int bar) {
  ScrollBarState* b = Bar(hwnd, bar);
  return b ? b->info.nPos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw) {
  if (!Bar(hwnd, bar)) return FALSE;
  SCROLLINFO si;
  si.fMask = SIF_RANGE;
  si.nMin = minPos;
  si.nMax = maxPos;
  SetScrollInfo(hwnd, bar, &si, redraw);
  return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos) {
  ScrollBarState* b = Bar(hwnd, bar);
  if (!b || !minPos || !maxPos) return FALSE;
  *minPos = b->info.nMin;
  *maxPos = b->info.nMax;
  return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
  if (!Find(hwnd)) return FALSE;
  if (bar == SB_BOTH) {
    SetVisible(hwnd, SB_HORZ, show != FALSE);
    SetVisible(hwnd, SB_VERT, show != FALSE);
    return TRUE;
  }
  if (!Bar(hwnd, bar)) return FALSE;
  SetVisible(hwnd, bar, show != FALSE);
  return TRUE;
}

BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scrollRect, const RECT* clipRect) {
  WindowData* w = Find(hwnd);
  if (!w) return FALSE;
  const QRect client(0, 0, ClientWidth(*w), ClientHeight(*w));
  // A RECT excludes its right and bottom edges while QRect's corners are inclusive: 0..10 becomes
  // 0..9, still 10 pixels wide.
  auto toQ = [](const RECT& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); };
  const QRect area = scrollRect ? toQ(*scrollRect).intersected(client) : client;
  const QRect clip = clipRect ? toQ(*clipRect).intersected(client) : client;
  if (area.isEmpty() || (dx == 0 && dy == 0)) return TRUE;

  QImage& image = Backing(*w);
  // A deep copy, because source and target overlap; drawing from the image itself could read
  // pixels already moved.
  const QImage before = image.copy();
  {
    QPainter painter(&image);
    painter.setClipRect(area.intersected(clip));
    painter.drawImage(area.topLeft() + QPoint(dx, dy), before, area);
  }
  // The invalid area inside the scrolled rectangle moves with its pixels.
  const QRegion inside = w->invalid.intersected(area);
  w->invalid = (w->invalid - inside) + inside.translated(dx, dy).intersected(clip);
  // With an area 100 wide and dx = -10, this is the strip from x = 90 to 99.
  const QRegion uncovered = (QRegion(area) - QRegion(area.translated(dx, dy))).intersected(clip);

  if (!scrollRect) {
    // Iterates over a copy and finds each child again, since moving one may run code that changes
    // the list.
    std::vector<HWND> children = w->children;
    for (HWND child : children) {
      WindowData* c = Find(child);
      if (!c) continue;
      MoveWindow(child, c->rect.left + dx, c->rect.top + dy, c->rect.right - c->rect.left, c->rect.bottom - c->rect.top,
                 TRUE);
    }
  }
  for (const QRect& r : uncovered) {
    RECT rect{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    InvalidateRect(hwnd, &rect, TRUE);
  }
  Notify([&](HostObserver& o) { o.Invalidated(hwnd, nullptr); });
  return TRUE;
}

namespace win {

bool IsScrollBarVisible(HWND hwnd, int bar) {
  ScrollBarState* b = Bar(hwnd, bar);
  return b && b->visible;
}

void SetScrollTrackPos(HWND hwnd, int bar, int pos) {
  if (ScrollBarState* b = Bar(hwnd, bar)) {
    // The position itself stays; the dragged one is held to the same limits.
    b->info.nTrackPos = pos;
    Clamp(b->info);
  }
}

namespace {
PixelArea ScrollBarSizes() {
  return {std::max(GetSystemMetrics(SM_CXVSCROLL), 0), std::max(GetSystemMetrics(SM_CYHSCROLL), 0)};
}
}  // namespace

PixelArea AreaWithScrollBars(int width, int height) {
  if (width <= 0 || height <= 0) return {std::max(width, 0), std::max(height, 0)};
  const PixelArea bars = ScrollBarSizes();
  return {width + bars.width, height + bars.height};
}

// With bars 17 wide, pixels made 117 wide serve widths from 83 to 117.
bool AreaServes(PixelArea made, int width, int height) {
  const PixelArea bars = ScrollBarSizes();
  return made.width >= width && made.height >= height && made.width <= width + 2 * bars.width &&
         made.height <= height + 2 * bars.height;
}

}  // namespace win
