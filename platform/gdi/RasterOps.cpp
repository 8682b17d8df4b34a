/*
 * Computes raster operations on 32-bit pixels and applies them to whole images. ApplyRop2 and
 * ApplyRop3 work out one pixel, with shortcuts for common codes and a truth-table loop for the
 * others; CombineLayer and CombineRop3 run them over the rectangles of a clipped region.
 * CopyPixels and ToMonochrome work on pixels directly. The row loops read each pixel as one
 * std::uint32_t, so the images must have a 32-bit format.
 */
#include "platform/gdi/RasterOps.h"

#include <algorithm>

namespace gdi {
namespace {

constexpr std::uint32_t kOpaque = 0xFF000000u;

}  // namespace

std::uint32_t ApplyRop2(int mix, std::uint32_t pen, std::uint32_t dest) {
  // The clamp keeps the table within 0 to 15 for a mix out of range: anything below R2_BLACK acts
  // as R2_BLACK.
  unsigned table = static_cast<unsigned>(std::clamp(mix, R2_BLACK, R2_WHITE) - 1);
  switch (mix) {  // the common ones without the general loop
    case R2_COPYPEN:
      return pen | kOpaque;
    case R2_XORPEN:
      return (pen ^ dest) | kOpaque;
    case R2_MASKPEN:
      return (pen & dest) | kOpaque;
    case R2_MERGEPEN:
      return (pen | dest) | kOpaque;
    case R2_NOT:
      return ~dest | kOpaque;
    case R2_NOP:
      return dest | kOpaque;
    default:
      break;
  }
  std::uint32_t result = 0;
  // Each set bit adds the pixels' bits where P and D have that combination. R2_NOTCOPYPEN is 4, so
  // the table is 3: bits 0 and 1 give (~P & ~D) | (~P & D), which is ~P.
  for (unsigned idx = 0; idx < 4; ++idx) {
    if (!((table >> idx) & 1)) continue;
    result |= ((idx & 2) ? pen : ~pen) & ((idx & 1) ? dest : ~dest);
  }
  return result | kOpaque;
}

std::uint32_t ApplyRop3(DWORD rop, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
  // These cases match the full 32-bit code; the loop below looks only at the third byte.
  switch (rop) {
    case SRCCOPY:
      return s | kOpaque;
    case SRCAND:
      return (s & d) | kOpaque;
    case SRCPAINT:
      return (s | d) | kOpaque;
    case SRCINVERT:
      return (s ^ d) | kOpaque;
    case PATCOPY:
      return p | kOpaque;
    case PATINVERT:
      return (p ^ d) | kOpaque;
    case DSTINVERT:
      return ~d | kOpaque;
    default:
      break;
  }
  unsigned table = (rop >> 16) & 0xFF;
  std::uint32_t result = 0;
  // SRCERASE has the byte 0x44, bits 2 and 6: (~P & S & ~D) | (P & S & ~D), which is S & ~D.
  for (unsigned idx = 0; idx < 8; ++idx) {
    if (!((table >> idx) & 1)) continue;
    result |= ((idx & 4) ? p : ~p) & ((idx & 2) ? s : ~s) & ((idx & 1) ? d : ~d);
  }
  return result | kOpaque;
}

void CombineLayer(QImage& target, const QImage& layer, QPoint origin, int mix, const QRegion& clip) {
  // Clipping to both the layer and the target keeps the unchecked row indexing below within both
  // images.
  QRegion area = clip & QRect(origin, layer.size()) & target.rect();
  for (const QRect& r : area) {
    for (int y = r.top(); y <= r.bottom(); ++y) {
      auto* dst = reinterpret_cast<std::uint32_t*>(target.scanLine(y));
      auto* src = reinterpret_cast<const std::uint32_t*>(layer.constScanLine(y - origin.y()));
      for (int x = r.left(); x <= r.right(); ++x) {
        std::uint32_t pen = src[x - origin.x()];
        // Alpha serves only as a mask: a pixel with any alpha above 0 is mixed at full strength,
        // without blending.
        if ((pen >> 24) == 0) continue;
        dst[x] = ApplyRop2(mix, pen, dst[x]);
      }
    }
  }
}

void CombineRop3(QImage& target, const QRect& area, const QImage& source, const QImage& pattern, DWORD rop,
                 const QRegion& clip) {
  QRegion region = clip & area & target.rect();
  // A null source with SRCCOPY takes the general loop instead, where it reads as 0 and gives
  // opaque black.
  if (rop == SRCCOPY && !source.isNull()) {  // the common copy, row by row
    for (const QRect& r : region) {
      for (int y = r.top(); y <= r.bottom(); ++y) {
        auto* dst = reinterpret_cast<std::uint32_t*>(target.scanLine(y)) + r.left();
        auto* src =
            reinterpret_cast<const std::uint32_t*>(source.constScanLine(y - area.top())) + r.left() - area.left();
        for (int x = 0; x < r.width(); ++x) dst[x] = src[x] | kOpaque;
      }
    }
    return;
  }
  for (const QRect& r : region) {
    for (int y = r.top(); y <= r.bottom(); ++y) {
      auto* dst = reinterpret_cast<std::uint32_t*>(target.scanLine(y));
      // Source and pattern are indexed from the corner of area, not of the clipped rectangle: with
      // area.left() at 10, target column 14 reads column 4.
      int sy = y - area.top();
      auto* src = source.isNull() ? nullptr : reinterpret_cast<const std::uint32_t*>(source.constScanLine(sy));
      auto* pat = pattern.isNull() ? nullptr : reinterpret_cast<const std::uint32_t*>(pattern.constScanLine(sy));
      for (int x = r.left(); x <= r.right(); ++x) {
        int sx = x - area.left();
        dst[x] = ApplyRop3(rop, pat ? pat[sx] : 0, src ? src[sx] : 0, dst[x]);
      }
    }
  }
}

void CopyPixels(QImage& target, const QImage& source, QPoint shift, const QRegion& region) {
  // The rows are reached from the first: scanLine() of a target detaches it again per row.
  uchar* const to = target.bits();
  // Taken after bits(): if both names are the same image, a detach in that call moves the pixels.
  const uchar* const from = source.constBits();
  const qsizetype toStride = target.bytesPerLine(), fromStride = source.bytesPerLine();
  for (const QRect& r : region) {
    // The bounds in locals: the pixels written could alias the rectangle's fields, which
    // would keep the row loop from being vectorised.
    const int left = r.left(), width = r.width(), top = r.top(), bottom = r.bottom();
    for (int y = top; y <= bottom; ++y) {
      auto* dst = reinterpret_cast<std::uint32_t*>(to + y * toStride) + left;
      // With a shift of (-20, 5), target pixel (30, 10) reads source pixel (10, 15). Nothing is
      // clipped here, so the caller's region must fit both images.
      auto* src = reinterpret_cast<const std::uint32_t*>(from + (y + shift.y()) * fromStride) + left + shift.x();
      for (int x = 0; x < width; ++x) dst[x] = src[x] | kOpaque;
    }
  }
}

void ToMonochrome(QImage& image, const QRect& area) {
  QRect r = area & image.rect();
  for (int y = r.top(); y <= r.bottom(); ++y) {
    auto* line = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
    for (int x = r.left(); x <= r.right(); ++x) {
      std::uint32_t c = line[x];
      // The weights add up to 1000, so luma stays within 0 to 255. Pure green gives 149 and turns
      // white, pure red gives 76 and turns black.
      int luma = (qRed(c) * 299 + qGreen(c) * 587 + qBlue(c) * 114) / 1000;
      line[x] = luma >= 128 ? 0xFFFFFFFFu : 0xFF000000u;
    }
  }
}

}  // namespace gdi
