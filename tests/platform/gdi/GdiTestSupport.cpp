/*
 * Starts the Qt application once and gives tests a filled image with a device context on it, whose
 * pixels they read back as COLORREF values.
 */
#include "GdiTestSupport.h"

#include <QGuiApplication>

void EnsureGuiApp() {
  // QGuiApplication keeps referring to argc and argv, so they are static and outlive this call.
  static int argc = 1;
  static char name[] = "test_gdi";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = QGuiApplication::instance() ? nullptr : new QGuiApplication(argc, argv);
  (void)app;
}

Canvas::Canvas(int width, int height, COLORREF fill)
    : image_(width, height, QImage::Format_RGB32) {
  image_.fill(QColor(GetRValue(fill), GetGValue(fill), GetBValue(fill)));
  dc_ = CreateDCForImage(&image_);
}

// Runs before image_ is destroyed, so the DC never outlives its pixels.
Canvas::~Canvas() { DeleteDC(dc_); }

COLORREF Canvas::At(int x, int y) const {
  QRgb c = image_.pixel(x, y);
  return RGB(qRed(c), qGreen(c), qBlue(c));
}

int Canvas::CountNot(const RECT& area, COLORREF color) const {
  int n = 0;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) n += At(x, y) != color;
  return n;
}
