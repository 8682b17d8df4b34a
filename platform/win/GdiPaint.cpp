// The window layer's device contexts come from platform/gdi: a paint DC draws on the
// window's backing image, clipped to the area being painted.
#include <QImage>
#include <QRegion>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiQt.h"
#include "platform/win/Paint.h"

namespace win {

namespace {

HDC AcquireImageDc(HWND, QImage* image, const QRegion& clip) {
  HDC dc = CreateDCForImage(image);
  if (dc) GdiSetSystemClip(dc, clip);
  return dc;
}

void ReleaseImageDc(HWND, HDC dc) { DeleteDC(dc); }

bool RegionArea(HRGN region, QRegion* out) {
  *out = GdiRegionOf(region);
  return true;
}

bool BitmapImage(HBITMAP bitmap, QImage* out) {
  const QImage* image = GdiBitmapImage(bitmap);
  if (!image) return false;
  *out = *image;
  return true;
}

}  // namespace

WindowDcProvider GdiWindowDcProvider() {
  WindowDcProvider provider;
  provider.acquire = AcquireImageDc;
  provider.release = ReleaseImageDc;
  provider.regionArea = RegionArea;
  provider.brushColor = GdiBrushColor;
  provider.bitmapImage = BitmapImage;
  provider.finishDrawing = GdiFinishDrawing;
  return provider;
}

}  // namespace win
