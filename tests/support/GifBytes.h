// Hand-made GIF bytes for tests of pictures (Qt writes no GIF): an image of palette
// indices, LZW-coded without compression. Every code is a literal, and a clear code
// comes before the table would need wider codes, so the codes stay one bit wider than
// the palette's indices.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace test_support {

struct GifColour {
  std::uint8_t r, g, b;
};

// A GIF89a of width x height pixels; pixels holds palette indices row by row. The
// palette is padded to 256 entries (black).
inline std::vector<std::uint8_t> GifOfIndices(int width, int height, const std::vector<GifColour>& palette,
                                              const std::vector<std::uint8_t>& pixels) {
  std::vector<std::uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
  const auto u16 = [&out](int v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
  };
  u16(width);
  u16(height);
  out.insert(out.end(), {0xF7, 0, 0});  // a global table of 256 colours
  for (int i = 0; i < 256; ++i) {
    const GifColour c = i < static_cast<int>(palette.size()) ? palette[static_cast<std::size_t>(i)] : GifColour{0, 0, 0};
    out.insert(out.end(), {c.r, c.g, c.b});
  }
  out.push_back(',');
  u16(0);
  u16(0);
  u16(width);
  u16(height);
  out.push_back(0);
  constexpr int kMinCodeSize = 8;
  constexpr int kClear = 1 << kMinCodeSize;
  constexpr int kEnd = kClear + 1;
  constexpr int kCodeBits = kMinCodeSize + 1;
  out.push_back(kMinCodeSize);
  // The codes, packed least significant bit first.
  std::vector<std::uint8_t> data;
  std::uint32_t buffer = 0;
  int bits = 0;
  const auto code = [&](int c) {
    buffer |= static_cast<std::uint32_t>(c) << bits;
    bits += kCodeBits;
    while (bits >= 8) {
      data.push_back(static_cast<std::uint8_t>(buffer & 0xFF));
      buffer >>= 8;
      bits -= 8;
    }
  };
  // The decoder adds a table entry per code after the first; 9-bit codes reach 511.
  constexpr int kLiteralsPerClear = (1 << kCodeBits) - kClear - 3;
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    if (i % kLiteralsPerClear == 0) code(kClear);
    code(pixels[i]);
  }
  code(kEnd);
  if (bits > 0) data.push_back(static_cast<std::uint8_t>(buffer & 0xFF));
  for (std::size_t at = 0; at < data.size(); at += 255) {
    const std::size_t size = std::min<std::size_t>(255, data.size() - at);
    out.push_back(static_cast<std::uint8_t>(size));
    out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
               data.begin() + static_cast<std::ptrdiff_t>(at + size));
  }
  out.push_back(0);
  out.push_back(';');
  return out;
}

}  // namespace test_support
