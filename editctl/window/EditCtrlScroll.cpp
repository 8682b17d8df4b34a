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
  ScrollToPosition(vertical, position);
  return 0;
}

bool CEditCtrl::ScrollToPosition(bool vertical, int position) {
  SCROLLINFO& record = vertical ? verticalScroll : horizontalScroll;
  const int bar = vertical ? SB_VERT : SB_HORZ;
  const int page = static_cast<int>(record.nPage);
  // The position stays within the range, as the scroll bar keeps it.
  position = std::clamp(position, record.nMin, std::max(record.nMin, record.nMax - std::max(page - 1, 0)));
  if (position == record.nPos) return false;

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
  if (moved == 0) return false;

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
  // The caret follows the pixels; scrolling it back into view would undo the scroll.
  SetSelection(caretNode, anchorNode, 0, 1);
  NotifyParent(vertical ? EN_VSCROLL : EN_HSCROLL);
  return true;
}
