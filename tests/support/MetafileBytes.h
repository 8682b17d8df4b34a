// Hand-made metafile bytes for tests of pictures: a small enhanced metafile that draws
// something, and a placeable Windows metafile with an empty body.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace test_support {

// Little-endian writer for hand-made metafiles.
struct MetafileWriter {
  std::vector<std::uint8_t> bytes;
  void U16(std::uint32_t v) {
    bytes.push_back(static_cast<std::uint8_t>(v));
    bytes.push_back(static_cast<std::uint8_t>(v >> 8));
  }
  void U32(std::uint32_t v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
  }
  void Record(std::uint32_t type, std::initializer_list<std::uint32_t> fields) {
    U32(type);
    U32(static_cast<std::uint32_t>(8 + 4 * fields.size()));
    for (std::uint32_t f : fields) U32(f);
  }
};

constexpr std::uint32_t Colour(int r, int g, int b) { return static_cast<std::uint32_t>(r | (g << 8) | (b << 16)); }

// A 100 x 80 pixel enhanced metafile: a red rectangle (10,10)-(50,40) without outline,
// then a blue line from (70,10) down to (70,70).
inline std::vector<std::uint8_t> SmallEmf() {
  MetafileWriter w;
  // Header: bounds, frame (hundredths of a millimetre at 96 dpi), signature, version,
  // total size and record count (patched below), handles, description, palette, device
  // size in pixels and in millimetres.
  w.Record(1, {0, 0, 99, 79, 0, 0, 2646, 2117, 0x464D4520, 0x10000, 0, 0, 3, 0, 0, 0, 1024, 768, 271, 203});
  w.Record(39, {1, 0 /*BS_SOLID*/, Colour(255, 0, 0), 0});  // CREATEBRUSHINDIRECT
  w.Record(37, {1});                                        // SELECTOBJECT brush
  w.Record(37, {0x80000008});                               // SELECTOBJECT NULL_PEN
  w.Record(43, {10, 10, 50, 40});                           // RECTANGLE
  w.Record(38, {2, 0 /*PS_SOLID*/, 1, 0, Colour(0, 0, 255)});  // CREATEPEN
  w.Record(37, {2});                                        // SELECTOBJECT pen
  w.Record(27, {70, 10});                                   // MOVETOEX
  w.Record(54, {70, 70});                                   // LINETO
  w.Record(14, {0, 16, 20});                                // EOF
  const auto size = static_cast<std::uint32_t>(w.bytes.size());
  for (int i = 0; i < 4; ++i) w.bytes[48 + i] = static_cast<std::uint8_t>(size >> (8 * i));
  w.bytes[52] = 10;  // records
  return w.bytes;
}

// A placeable Windows metafile header (1 inch = 1440 units, 2 x 1 inches) and an empty body.
inline std::vector<std::uint8_t> SmallWmf() {
  MetafileWriter w;
  w.U32(0x9AC6CDD7);
  w.U16(0);
  for (std::uint32_t v : {0u, 0u, 2880u, 1440u, 1440u}) w.U16(v);
  w.U32(0);
  w.U16(0);
  for (std::uint32_t v : {1u, 9u, 0x300u, 12u, 0u, 0u, 3u, 0u, 0u}) w.U16(v);  // 9-word header
  for (std::uint32_t v : {3u, 0u, 0u}) w.U16(v);                            // end record
  return w.bytes;
}

}  // namespace test_support
