// Shared pieces of the drawing tests: a Qt application for fonts, a white canvas with
// its device context, and pixel probes in COLORREF terms.
#pragma once

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiQt.h"

#include <QImage>

inline COLORREF ToColor(QRgb c) { return RGB(qRed(c), qGreen(c), qBlue(c)); }

// Qt's fonts need a QGuiApplication; made once for the whole test program.
void EnsureGuiApp();

// A canvas of the given size filled with a colour, and a device context on it.
class Canvas {
 public:
  Canvas(int width, int height, COLORREF fill = RGB(255, 255, 255));
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  HDC dc() const { return dc_; }
  QImage& image() { return image_; }
  COLORREF At(int x, int y) const;
  // Number of pixels in [left, right) x [top, bottom) that differ from `color`.
  int CountNot(const RECT& area, COLORREF color) const;

 private:
  QImage image_;
  HDC dc_;
};
