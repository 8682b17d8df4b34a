// CDisplayMonitors: the display monitors with their work areas, and fitting a window's
// rectangle wholly inside one of them.
//
// Stands in for the monitor list built from EnumDisplayMonitors/GetMonitorInfo; the
// monitors come from Qt's screens (geometry as the monitor rectangle, available geometry
// as the work area, the primary screen flagged). A list can also be built by hand, as
// tests do for a layout of their own.
#pragma once

#include <vector>

#include "platform/win/types.h"

inline constexpr DWORD MONITORINFOF_PRIMARY = 1;

struct MONITORINFO {
  DWORD cbSize = 40;
  RECT rcMonitor;
  RECT rcWork;
  DWORD dwFlags = 0;  // MONITORINFOF_PRIMARY marks the primary monitor
  friend bool operator==(const MONITORINFO&, const MONITORINFO&) = default;
};

class CDisplayMonitors {
 public:
  // With `enumerate`, lists every screen the window system reports.
  explicit CDisplayMonitors(bool enumerate);
  virtual ~CDisplayMonitors() = default;

  bool AddMonitor(const MONITORINFO& monitor);
  int GetCount() const { return static_cast<int>(monitors_.size()); }
  // The record at the index; an all-zero record for an index out of range.
  MONITORINFO GetMonitor(int index) const;

  // Leaves a rectangle that lies wholly inside one work area where it is (false).
  // Otherwise shifts it, keeping its size, into the primary monitor's work area (the
  // first monitor's when none is flagged primary): down when its top is above the
  // area's, right when its left is left of the area's, then up when its bottom is below
  // the area's and left when its right is right of the area's, so a rectangle larger
  // than the area ends on the area's bottom and right edges (true). Without monitors
  // nothing changes (false).
  bool AdjustPosition(int& x, int& y, int width, int height) const;
  // AdjustPosition on the rectangle's position and size; always TRUE.
  BOOL AdjustRect(RECT& rect) const;

 private:
  std::vector<MONITORINFO> monitors_;
};
