// Raster operations on RGB32 pixels, bit by bit as Windows defines them.
//
// A binary mix (R2_*) combines pen P and destination D; a ternary operation (SRCCOPY,
// SRCAND, ...) combines pattern P, source S and destination D. The operation code is the
// truth table: bit (P*2 + D) of R2 code - 1, bit (P*4 + S*2 + D) of the ternary code's
// third byte. Alpha stays opaque.
#pragma once

#include <QImage>
#include <QRegion>
#include <cstdint>

#include "platform/gdi/GdiTypes.h"

namespace gdi {

std::uint32_t ApplyRop2(int mix, std::uint32_t pen, std::uint32_t dest);
std::uint32_t ApplyRop3(DWORD rop, std::uint32_t pattern, std::uint32_t source, std::uint32_t dest);
inline bool Rop3UsesSource(DWORD rop) {
  DWORD t = (rop >> 16) & 0xFF;
  return ((t >> 2) & 0x33) != (t & 0x33);
}
inline bool Rop3UsesPattern(DWORD rop) {
  DWORD t = (rop >> 16) & 0xFF;
  return ((t >> 4) & 0x0F) != (t & 0x0F);
}

// Combines every pixel of `layer` that is not fully transparent into `target` at
// `origin` with the mix, inside `clip` (target coordinates).
void CombineLayer(QImage& target, const QImage& layer, QPoint origin, int mix, const QRegion& clip);

// Combines `source` and `pattern` (both the size of `area`, or null images when the
// operation does not use them) into `target` at `area`, inside `clip`.
void CombineRop3(QImage& target, const QRect& area, const QImage& source, const QImage& pattern, DWORD rop,
                 const QRegion& clip);

// SRCCOPY from another image: every pixel of `region` (target coordinates, inside the
// target) takes the source pixel at its place + `shift` (inside the source), made opaque.
void CopyPixels(QImage& target, const QImage& source, QPoint shift, const QRegion& region);

// Makes the pixels of `area` pure black or white (luminance at or above half is white).
void ToMonochrome(QImage& image, const QRect& area);

}  // namespace gdi
