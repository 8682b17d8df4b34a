// North American Braille ASCII: the six-dot cells as the printable ASCII characters
// braille editors, embossers and liblouis's display read (Japanese braille files use the
// same dot-to-character table), indexed by the cell's dot bits (dot 1 = bit 0 .. dot 6 =
// bit 5). Readers take 0x60-0x7F as 0x40-0x5F.
#pragma once

#include <string_view>

namespace text {

inline constexpr std::string_view kBrailleAscii =
    " A1B'K2L@CIF/MSP\"E3H9O6R^DJG>NTQ,*5<-U8V.%[$+X!&;:4\\0Z7(_?W]#Y)=";
static_assert(kBrailleAscii.size() == 64);

// The Unicode braille cell (U+2800 + dots) of a braille ASCII character; 0 for a
// character that is no cell.
inline char16_t UnicodeBrailleCell(char ascii) {
  const auto code = static_cast<unsigned char>(ascii);
  const char cell = code >= 0x60 && code <= 0x7F ? static_cast<char>(code - 0x20) : ascii;
  const std::size_t dots = cell == '\0' ? std::string_view::npos : kBrailleAscii.find(cell);
  return dots == std::string_view::npos ? char16_t{0} : static_cast<char16_t>(0x2800 + dots);
}

}  // namespace text
