/*
 * Answers queries for system sizes, colours and parameters without asking the host. Metrics and
 * colours come from constant tables searched by index; the caret width is the one value that can
 * change, and it lives in the state shared through win::detail::System(), so later queries see
 * what was set.
 */
#include "platform/win/SystemMetrics.h"

#include <array>

#include "platform/win/WindowSystem.h"

namespace {

struct Metric {
  int index;
  int value;
};

constexpr std::array kMetrics{
    Metric{SM_CXSCREEN, 1920}, Metric{SM_CYSCREEN, 1080}, Metric{SM_CXVSCROLL, 17},   Metric{SM_CYHSCROLL, 17},
    Metric{SM_CXBORDER, 1},    Metric{SM_CYBORDER, 1},    Metric{SM_CXDOUBLECLK, 4}, Metric{SM_CYDOUBLECLK, 4},
};

struct SysColor {
  int index;
  COLORREF color;
};

constexpr std::array kColors{
    SysColor{COLOR_WINDOW, RGB(255, 255, 255)},       SysColor{COLOR_WINDOWTEXT, RGB(0, 0, 0)},
    SysColor{COLOR_APPWORKSPACE, RGB(171, 171, 171)}, SysColor{COLOR_HIGHLIGHT, RGB(0, 120, 215)},
    SysColor{COLOR_HIGHLIGHTTEXT, RGB(255, 255, 255)}, SysColor{COLOR_BTNFACE, RGB(240, 240, 240)},
    SysColor{COLOR_GRAYTEXT, RGB(109, 109, 109)},
};

}  // namespace

int GetSystemMetrics(int index) {
  for (const Metric& m : kMetrics)
    if (m.index == index) return m.value;
  // No listed metric is 0, so 0 marks an index the table lacks.
  return 0;
}

BOOL SystemParametersInfoW(UINT action, UINT uiParam, void* param, UINT) {
  auto& s = win::detail::System();
  switch (action) {
    case SPI_GETCARETWIDTH:
      if (!param) return FALSE;
      *static_cast<DWORD*>(param) = s.caretWidth;
      return TRUE;
    case SPI_SETCARETWIDTH:
      // The new width arrives by value in uiParam, not through param; zero is refused and the old
      // width stays.
      if (uiParam == 0) return FALSE;
      s.caretWidth = uiParam;
      return TRUE;
    case SPI_GETWHEELSCROLLLINES:
      if (!param) return FALSE;
      *static_cast<DWORD*>(param) = 3;
      return TRUE;
    default:
      return FALSE;
  }
}

COLORREF GetSysColor(int index) {
  for (const SysColor& c : kColors)
    if (c.index == index) return c.color;
  // Unlisted indexes give black, indistinguishable from COLOR_WINDOWTEXT.
  return RGB(0, 0, 0);
}
