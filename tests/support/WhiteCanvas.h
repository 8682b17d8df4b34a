// A white image with a device context on it, for tests that draw and then probe pixels.
#pragma once

#include <QImage>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiQt.h"

namespace test_support {

class WhiteCanvas {
 public:
  WhiteCanvas(int width, int height) : image_(width, height, QImage::Format_RGB32) {
    image_.fill(Qt::white);
    dc_ = CreateDCForImage(&image_);
  }
  ~WhiteCanvas() { DeleteDC(dc_); }
  WhiteCanvas(const WhiteCanvas&) = delete;
  WhiteCanvas& operator=(const WhiteCanvas&) = delete;
  HDC dc() const { return dc_; }
  const QImage& image() const { return image_; }
  bool Inked(int x, int y) const { return image_.pixel(x, y) != qRgb(255, 255, 255); }

 private:
  QImage image_;
  HDC dc_ = nullptr;
};

}  // namespace test_support
