// What the kit's source files share: the image behind a handle and the last error.
#pragma once

#include <QImage>

#include <cstdint>
#include <vector>

#include "platform/imagekit/ImageKit.h"

// One image of the kit. A raster image's QImage is always in one of the five kit formats;
// a vector image (an enhanced metafile or a Windows metafile) keeps its bytes untouched
// and has a null QImage, so raster operations on it fail instead of meeting garbage.
struct IKImageData {
  QImage image;
  std::vector<std::uint8_t> vector;  // the metafile's bytes, for a vector image
  int vectorType = 0;                // IK_TYPE_EMF or IK_TYPE_WMF, else 0
  int vectorWidth = 0;               // its size in pixels, from its header
  int vectorHeight = 0;
};

namespace imagekit {

// No picture the kit makes or decodes may hold more pixels than this: a header may
// declare any size, and such a picture is refused before memory is taken for it.
constexpr long long kMaxPixels = 1LL << 25;

inline bool SizeAllowed(long long width, long long height) {
  return width > 0 && height > 0 && width <= 65535 && height <= 65535 && width * height <= kMaxPixels;
}

// Records the outcome of the kit call now running (IK_OK on success).
void SetError(IKError error);

// The image composed over an opaque background colour, in 32-bit colour without alpha.
QImage OnBackground(const QImage& image, QRgb background);

// The vector picture drawn on the background (RGB32), at its own size or scaled to
// `size` when that is given; null, with the error recorded, when it cannot be drawn.
QImage RasterOfVector(const IKImageData& image, QRgb background, QSize size = {});

// Writes the image in `format` ("png", "jpeg") beside path and puts it in place only
// when whole; quality -1 for the writer's default.
bool WriteWhole(const std::string& path, const QImage& image, const char* format, int quality);

}  // namespace imagekit
