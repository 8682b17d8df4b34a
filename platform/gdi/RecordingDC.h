// A device context that logs primitives instead of drawing them.
//
// Each primitive becomes a GdiRecord (GdiQt.h) with the caller's logical parameters and
// a copy of the pen, brush, font, colours, background mode, mix and mapping mode of the
// moment. Text measurement is inherited from DeviceContext, so layout code measures the
// same extents here as on a real surface.
#pragma once

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiQt.h"

#include <vector>

namespace gdi {

class RecordingDC : public DeviceContext {
 public:
  explicit RecordingDC(QSize size) : DeviceContext(Type::Recording), size_(size) {}

  bool Draw(const Primitive& p) override;
  QSize DeviceSize() const override { return size_; }

  std::vector<GdiRecord> records;

 private:
  QSize size_;
};

}  // namespace gdi
