/*
 * Keeps an invalid region for a window and hands out device contexts that draw on its backing
 * image. Invalidation clips an area to the client rectangle, adds it to the region and tells the
 * host observers. UpdateWindow dispatches WM_PAINT; the handler's BeginPaint empties the region
 * and EndPaint reports the painted rectangle. GetDC and ReleaseDC work outside that cycle and
 * compare image cache keys to see whether anything was drawn. One provider, shared by all windows,
 * supplies and releases the contexts.
 */
#include "platform/win/Paint.h"

#include <QImage>
#include <QRegion>
#include <unordered_map>

#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"
#include "platform/win/WindowSystem.h"

using namespace win::detail;

namespace {

win::WindowDcProvider& Provider() {
  // Never destroyed, as the window system: windows may still go at exit.
  static auto* const provider = new win::WindowDcProvider(win::GdiWindowDcProvider());
  return *provider;
}

// The key of the window image each DC from GetDC began on, until ReleaseDC.
std::unordered_map<HDC, qint64>& ImageKeys() {
  static auto* const keys = new std::unordered_map<HDC, qint64>();
  return *keys;
}

QRect ClientQRect(const WindowData& w) { return QRect(0, 0, ClientWidth(w), ClientHeight(w)); }

// A RECT excludes its right and bottom edges while QRect's corner points are inclusive, hence the
// minus one: {0, 0, 10, 5} becomes the corners (0, 0) and (9, 4), 10 wide and 5 high.
QRect ToQRect(const RECT& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }

RECT ToRect(const QRect& r) {
  if (r.isEmpty()) return RECT{};
  return RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

// When nothing of the area lies in the client rectangle, the region, the erase flag and the
// observers are left alone. The erase request is sticky: a later call with erase false does not
// withdraw it.
void AddInvalid(HWND hwnd, const QRegion& area, bool erase) {
  WindowData* w = Find(hwnd);
  if (!w) return;
  const QRegion clipped = area.intersected(ClientQRect(*w));
  if (clipped.isEmpty()) return;
  w->invalid += clipped;
  if (erase) w->erasePending = true;
  EnsureQtPump();
  Notify([&](HostObserver& o) { o.Invalidated(hwnd, &clipped); });
}

}  // namespace

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  WindowData* w = Find(hwnd);
  if (!w) return FALSE;
  AddInvalid(hwnd, rect ? QRegion(ToQRect(*rect)) : QRegion(ClientQRect(*w)), erase != FALSE);
  return TRUE;
}

BOOL InvalidateRgn(HWND hwnd, HRGN region, BOOL erase) {
  WindowData* w = Find(hwnd);
  if (!w) return FALSE;
  if (!region) return InvalidateRect(hwnd, nullptr, erase);
  QRegion area;
  // Without platform/gdi to resolve the region, the whole client area is the safe answer.
  if (!Provider().regionArea || !Provider().regionArea(region, &area)) area = QRegion(ClientQRect(*w));
  AddInvalid(hwnd, area, erase != FALSE);
  return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
  WindowData* w = Find(hwnd);
  if (!w) return FALSE;
  if (rect) w->invalid -= QRegion(ToQRect(*rect));
  else w->invalid = QRegion();
  // An erase is owed only while something is invalid, so emptying the region cancels it.
  if (w->invalid.isEmpty()) w->erasePending = false;
  return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL) {
  WindowData* w = Find(hwnd);
  if (!w) return FALSE;
  if (rect) *rect = ToRect(w->invalid.boundingRect());
  return w->invalid.isEmpty() ? FALSE : TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
  WindowData* w = Find(hwnd);
  if (!w) return FALSE;
  // The message goes straight to the window, so its handler has run when this returns. With redraw
  // off or the window hidden, the region is kept for a later call.
  if (!w->invalid.isEmpty() && w->redraw && IsWindowVisible(hwnd)) {
    MSG paint{hwnd, WM_PAINT, 0, 0, 0, {}, 0};
    DispatchMessageW(&paint);
  }
  return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags) {
  if (!Find(hwnd)) return FALSE;
  if (flags & RDW_INVALIDATE) {
    const BOOL erase = (flags & RDW_ERASE) ? TRUE : FALSE;
    if (region) InvalidateRgn(hwnd, region, erase);
    else InvalidateRect(hwnd, rect, erase);
  }
  // Comes after the invalidation, so that the area just added is painted by the same call.
  if (flags & RDW_UPDATENOW) UpdateWindow(hwnd);
  return TRUE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
  WindowData* w = Find(hwnd);
  if (!w || !paint) return nullptr;
  const QRegion area = w->invalid;
  paint->rcPaint = ToRect(area.boundingRect());
  QImage& image = Backing(*w);
  HDC dc = Provider().acquire ? Provider().acquire(hwnd, &image, area) : nullptr;
  paint->hdc = dc;
  paint->fErase = FALSE;
  if (w->erasePending) {
    // Cleared before sending, so that a BeginPaint nested in the handler does not ask for the
    // erase again.
    w->erasePending = false;
    paint->fErase = SendMessageW(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
  }
  // The erase handler may have destroyed the window, so it is looked up again. Areas invalidated
  // during the erase are dropped with the rest.
  if ((w = Find(hwnd)) != nullptr) {
    w->invalid = QRegion();
    w->erasePending = false;
  }
  return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
  if (!paint) return FALSE;
  if (paint->hdc && Provider().release) Provider().release(hwnd, paint->hdc);
  // The host shows the new pixels: those of the area painted.
  if (const QRect painted = ToQRect(paint->rcPaint); !painted.isEmpty()) {
    const QRegion area(painted);
    Notify([&](HostObserver& o) { o.Invalidated(hwnd, &area); });
  }
  return TRUE;
}

HDC GetDC(HWND hwnd) {
  WindowData* w = Find(hwnd);
  if (!w || !Provider().acquire) return nullptr;
  QImage& image = Backing(*w);
  HDC dc = Provider().acquire(hwnd, &image, QRegion(ClientQRect(*w)));
  // The key is read after acquire, so a change made to the image while acquiring does not count as
  // drawing.
  if (dc) ImageKeys()[dc] = image.cacheKey();
  return dc;
}

int ReleaseDC(HWND hwnd, HDC dc) {
  if (!dc) return 0;
  if (Provider().release) Provider().release(hwnd, dc);
  // A DC that only measured leaves the image as it was (drawing changes its key): the
  // host has nothing new to show.
  const auto key = ImageKeys().find(dc);
  WindowData* w = Find(hwnd);
  // In doubt the host repaints: a context without a recorded key, such as one from BeginPaint, or
  // a window that is gone counts as drawn.
  const bool drawn = key == ImageKeys().end() || w == nullptr || w->backing.cacheKey() != key->second;
  if (key != ImageKeys().end()) ImageKeys().erase(key);
  if (drawn) Notify([&](HostObserver& o) { o.Invalidated(hwnd, nullptr); });
  return 1;
}

QImage* WindowBackingImage(HWND hwnd) {
  WindowData* w = Find(hwnd);
  return w ? &Backing(*w) : nullptr;
}

namespace win {

void SetWindowDcProvider(const WindowDcProvider* provider) {
  Provider() = provider ? *provider : GdiWindowDcProvider();
}

const WindowDcProvider& CurrentDcProvider() { return Provider(); }

QRegion UpdateRegion(HWND hwnd) {
  detail::WindowData* w = detail::Find(hwnd);
  return w ? w->invalid : QRegion();
}

}  // namespace win
