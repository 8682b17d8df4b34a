// Resizing a column or row by dragging its header border.
#include "editctl/tables/TableStrips.h"

#include <algorithm>
#include <cstdint>
#include "platform/gdi/Gdi.h"
#include "platform/win/Cursor.h"
#include "platform/win/Focus.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/win/Paint.h"
#include "platform/win/Rect.h"
#include "platform/win/Window.h"

namespace {

// The frame that shows the dragged column or row across the cells, drawn and erased by
// drawing it again (inverting), on a device context of the view with the mapping of the
// one it paints with.
class DragFrame {
 public:
  DragFrame(HWND window, HDC mapping) : window_(window), dc_(GetDC(window)) {
    if (dc_ == nullptr) return;
    saved_ = SaveDC(dc_);
    POINT origin{};
    GetWindowOrgEx(mapping, &origin);
    SetWindowOrgEx(dc_, origin.x, origin.y, nullptr);
    pen_ = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
    SelectObject(dc_, pen_);
    SelectObject(dc_, GetStockObject(NULL_BRUSH));
    SetBkMode(dc_, TRANSPARENT);
    SetROP2(dc_, R2_NOT);
  }
  ~DragFrame() {
    if (dc_ == nullptr) return;
    RestoreDC(dc_, saved_);
    DeleteObject(pen_);
    ReleaseDC(window_, dc_);
  }
  DragFrame(const DragFrame&) = delete;
  DragFrame& operator=(const DragFrame&) = delete;

  // The rectangle's outline on its own pixels, right and bottom included.
  void Toggle(const RECT& r) {
    if (dc_ != nullptr) Rectangle(dc_, r.left, r.top, r.right + 1, r.bottom + 1);
  }
  // A rectangle of logical pixels in the view's client pixels.
  RECT ToClient(RECT r) const {
    if (dc_ == nullptr) return r;
    LPtoDP(dc_, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  // A client point in logical pixels.
  POINT ToLogical(POINT p) const {
    if (dc_ != nullptr) DPtoLP(dc_, &p, 1);
    return p;
  }

 private:
  HWND window_;
  HDC dc_;
  int saved_ = 0;
  HPEN pen_ = nullptr;
};

POINT MessagePoint(const MSG& msg) {
  return POINT{static_cast<std::int16_t>(msg.lParam & 0xFFFF), static_cast<std::int16_t>((msg.lParam >> 16) & 0xFFFF)};
}

}  // namespace

int CTableStrip::DragTo(int index, int coordinate) {
  const RECT entry = entries_[static_cast<std::size_t>(index)];
  if (coordinate < Near(entry) + settings_.minimum) {
    Resize(index, Near(entry) + settings_.minimum - Far(entry));
  } else {
    Resize(index, coordinate - Far(entry));
  }
  return Far(entries_[static_cast<std::size_t>(index)]);
}

bool CTableStrip::TrackBorder(HWND view, HDC dc, const RECT& tableRect, const RECT& clientRect, const POINT* start) {
  if (view == nullptr || dc == nullptr || !IsWindow(view)) return false;
  const bool columns = orientation_ == kColumnStrip;
  DragFrame frame(view, dc);
  // Along the strip the header band scrolls with the cells; across it, it does not.
  const auto probe = [&](POINT client) {
    const POINT logical = frame.ToLogical(client);
    return columns ? POINT{logical.x, client.y} : POINT{client.x, logical.y};
  };
  POINT pressed{};
  if (start != nullptr) {
    pressed = *start;
  } else {
    GetCursorPos(&pressed);
    ScreenToClient(view, &pressed);
  }
  const POINT at = probe(pressed);
  const int index = BorderDragEntry(at.x, at.y);
  if (index < 0) {
    SetHighlight(-1, -1, false);
    return false;
  }
  SetHighlight(index, index, true);

  const RECT entry = entries_[static_cast<std::size_t>(index)];
  RECT outline = columns ? RECT{entry.left, entry.bottom, entry.right - 1, tableRect.bottom - 1}
                         : RECT{entry.right, entry.top, tableRect.right - 1, entry.bottom - 1};
  const auto repaintArea = [&]() {
    const RECT extent = GetExtent();
    return columns ? RECT{clientRect.left, clientRect.top, extent.right, tableRect.bottom}
                   : RECT{clientRect.left, clientRect.top, tableRect.right, extent.bottom};
  };
  RECT repaint = frame.ToClient(repaintArea());
  const auto refresh = [&]() {
    const RECT grown = frame.ToClient(repaintArea());
    repaint.right = std::max(repaint.right, grown.right);
    repaint.bottom = std::max(repaint.bottom, grown.bottom);
    InvalidateRect(view, &repaint, TRUE);
    UpdateWindow(view);
  };

  bool moved = false;
  frame.Toggle(outline);
  SetCapture(view);
  MSG msg{};
  while (GetCapture() == view) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {
      // The quit request belongs to the thread's own loop: hand it on.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (got < 0) break;
    if (msg.message == WM_MOUSEMOVE && msg.hwnd == view) {
      frame.Toggle(outline);
      const POINT p = probe(MessagePoint(msg));
      const int far = DragTo(index, columns ? p.x : p.y);
      (columns ? outline.right : outline.bottom) = far - 1;
      moved = true;
      refresh();
      frame.Toggle(outline);
      continue;
    }
    if (msg.message == WM_LBUTTONUP) break;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  frame.Toggle(outline);
  SetHighlight(-1, -1, false);
  refresh();
  if (GetCapture() == view) ReleaseCapture();
  if (moved) changed_ = true;
  if (moved && GetParent(view) != nullptr) {
    SendMessageW(GetParent(view), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(view)), kTableViewSizeChanged),
                 reinterpret_cast<LPARAM>(view));
  }
  return moved;
}
