#include "platform/ui/DisplayMonitors.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace {

RECT ToRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

bool Contains(const RECT& area, const RECT& r) {
  return r.left < r.right && r.top < r.bottom && r.left >= area.left && r.top >= area.top && r.right <= area.right &&
         r.bottom <= area.bottom;
}

}  // namespace

CDisplayMonitors::CDisplayMonitors(bool enumerate) {
  if (!enumerate || QGuiApplication::instance() == nullptr) return;
  const QScreen* primary = QGuiApplication::primaryScreen();
  for (const QScreen* screen : QGuiApplication::screens()) {
    MONITORINFO monitor;
    monitor.rcMonitor = ToRect(screen->geometry());
    monitor.rcWork = ToRect(screen->availableGeometry());
    monitor.dwFlags = screen == primary ? MONITORINFOF_PRIMARY : 0;
    AddMonitor(monitor);
  }
}

bool CDisplayMonitors::AddMonitor(const MONITORINFO& monitor) {
  monitors_.push_back(monitor);
  return true;
}

MONITORINFO CDisplayMonitors::GetMonitor(int index) const {
  if (index < 0 || index >= GetCount()) {
    MONITORINFO none;
    none.cbSize = 0;
    return none;
  }
  return monitors_[static_cast<std::size_t>(index)];
}

bool CDisplayMonitors::AdjustPosition(int& x, int& y, int width, int height) const {
  if (monitors_.empty()) return false;
  const RECT rect{x, y, x + width, y + height};
  for (const MONITORINFO& monitor : monitors_)
    if (Contains(monitor.rcWork, rect)) return false;
  const auto primary = std::find_if(monitors_.begin(), monitors_.end(),
                                    [](const MONITORINFO& m) { return m.dwFlags & MONITORINFOF_PRIMARY; });
  const RECT& area = (primary != monitors_.end() ? *primary : monitors_.front()).rcWork;
  // The far edges first: a window larger than the area keeps its top left corner (its
  // title and menu bar) inside it.
  if (y + height > area.bottom) y = area.bottom - height;
  if (x + width > area.right) x = area.right - width;
  if (y < area.top) y = area.top;
  if (x < area.left) x = area.left;
  return true;
}

BOOL CDisplayMonitors::AdjustRect(RECT& rect) const {
  int x = rect.left, y = rect.top;
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  if (AdjustPosition(x, y, width, height)) rect = {x, y, x + width, y + height};
  return TRUE;
}
