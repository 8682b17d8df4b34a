// Invalidation and painting on a backing image per window.
//
// Each window keeps an invalid region (client coordinates) and a backing QImage of its
// client size; painting draws into the image and the Qt host shows it. BeginPaint takes
// the invalid region (sending WM_ERASEBKGND first when an erase was asked), validates it
// and returns a device context clipped to it; EndPaint releases the context. The device
// contexts come from a WindowDcProvider: by default platform/gdi's, drawing on the
// backing image; a provider without `acquire` makes BeginPaint and GetDC return null
// while everything else (regions, rcPaint, the image) still works. WM_SETREDRAW FALSE keeps invalidations but paints nothing until TRUE.
#pragma once

#include "platform/win/types.h"

class QImage;
class QRegion;

struct PAINTSTRUCT {
  HDC hdc = nullptr;
  BOOL fErase = FALSE;  // TRUE when the background still needs erasing
  RECT rcPaint;
};

inline constexpr UINT RDW_INVALIDATE = 0x0001;
inline constexpr UINT RDW_ERASE = 0x0004;
inline constexpr UINT RDW_UPDATENOW = 0x0100;

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL InvalidateRgn(HWND hwnd, HRGN region, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT* rect);
BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase);
BOOL UpdateWindow(HWND hwnd);
BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags);
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint);
HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);

// The window's backing image, sized to its client area (Format_RGB32, white when new;
// a resize keeps the top-left pixels). Null for an invalid window.
QImage* WindowBackingImage(HWND hwnd);

namespace win {

// Hooks through which platform/gdi supplies device contexts over backing images and
// resolves its own handles. Every member may be null.
struct WindowDcProvider {
  // A device context drawing on image, clipped to clip (client coordinates).
  HDC (*acquire)(HWND hwnd, QImage* image, const QRegion& clip) = nullptr;
  void (*release)(HWND hwnd, HDC dc) = nullptr;
  // The area of a region handle, for InvalidateRgn.
  bool (*regionArea)(HRGN region, QRegion* out) = nullptr;
  // The colour of a brush handle, for erasing with a class background brush.
  bool (*brushColor)(HBRUSH brush, COLORREF* out) = nullptr;
  // The shape of a caret bitmap: set pixels are inverted.
  bool (*bitmapImage)(HBITMAP bitmap, QImage* out) = nullptr;
  // Ends drawing a device context keeps open on a backing image, before the window
  // layer reads, paints, resizes or frees the image itself.
  void (*finishDrawing)(const QImage* image) = nullptr;
};
// Installs the provider (copied); null restores the default, which draws through
// platform/gdi.
void SetWindowDcProvider(const WindowDcProvider* provider);
WindowDcProvider GdiWindowDcProvider();
const WindowDcProvider& CurrentDcProvider();

// The invalid region of a window (client coordinates).
QRegion UpdateRegion(HWND hwnd);

}  // namespace win
