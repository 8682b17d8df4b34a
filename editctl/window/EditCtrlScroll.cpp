// Scrolling of the control (WM_VSCROLL, WM_HSCROLL): the new position from the request,
// the pixels moved with ScrollWindow, what is kept in client coordinates shifted with
// them, and the host told. A request that leaves the position where it is changes
// nothing and tells nobody.
#include <algorithm>

#include "editctl/window/EditCtrl.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/Messages.h"
#include "platform/win/Paint.h"
#include "platform/win/Rect.h"
#include "platform/win/Window.h"

LRESULT CEditCtrl::OnScroll(bool vertical, int request) {
  SCROLLINFO& record = vertical ? verticalScroll : horizontalScroll;
  const int bar = vertical ? SB_VERT : SB_HORZ;
  if (hwnd != nullptr) {
    SCROLLINFO current;
    current.fMask = SIF_ALL;
    if (GetScrollInfo(hwnd, bar, &current)) record = current;
  }
  const int page = static_cast<int>(record.nPage);
  int position = record.nPos;
  switch (request) {
    case SB_LINEUP: position -= kScrollLine; break;
    case SB_LINEDOWN: position += kScrollLine; break;
    case SB_PAGEUP: position -= page; break;
    case SB_PAGEDOWN: position += page; break;
    case SB_THUMBTRACK: position = record.nTrackPos; break;
    case SB_TOP: position = 0; break;
    case SB_BOTTOM: position = record.nMax - page; break;
    case SB_ENDSCROLL:
    default: break;
  }
  // The position stays within the range, as the scroll bar keeps it.
  position = std::clamp(position, record.nMin, std::max(record.nMin, record.nMax - std::max(page - 1, 0)));
  if (position == record.nPos) return 0;

  const int before = record.nPos;
  SCROLLINFO out;
  out.fMask = SIF_POS;
  out.nPos = position;
  SetScrollInfo(bar, out, true);
  record.nPos = position;
  if (hwnd != nullptr && scrollBarLock == 0) {
    SCROLLINFO back;
    back.fMask = SIF_ALL;
    if (GetScrollInfo(hwnd, bar, &back)) record = back;
  }
  const int moved = record.nPos - before;
  if (moved == 0) return 0;

  // The pixels move the other way; what is kept in client coordinates moves with them.
  const int dx = vertical ? 0 : -moved;
  const int dy = vertical ? -moved : 0;
  if (!IsRectEmpty(&caretRect)) OffsetRect(&caretRect, dx, dy);
  resizeHandles.Offset(dx, dy);
  for (HGDIOBJ region : selectionObjects) {
    if (region != nullptr && GetObjectType(region) == OBJ_REGION) OffsetRgn(static_cast<HRGN>(region), dx, dy);
  }
  if (highlightMode) {
    for (HRGN region : markedRegions) {
      if (region != nullptr) OffsetRgn(region, dx, dy);
    }
  }
  ScrollWindow(dx, dy);
  UpdateWindow();
  SetSelection(caretNode, anchorNode, 0, 0);
  NotifyParent(vertical ? EN_VSCROLL : EN_HSCROLL);
  return 0;
}
