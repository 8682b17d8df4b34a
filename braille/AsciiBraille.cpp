#include "braille/AsciiBraille.h"

namespace braille {

namespace {
// Indexed by the cell's dot bits (dot 1 = bit 0 .. dot 6 = bit 5).
constexpr std::string_view kNorthAmericanBrailleAscii =
    " A1B'K2L@CIF/MSP\"E3H9O6R^DJG>NTQ,*5<-U8V.%[$+X!&;:4\\0Z7(_?W]#Y)=";
static_assert(kNorthAmericanBrailleAscii.size() == 64);
constexpr char32_t kBrailleBase = 0x2800;
}  // namespace

std::optional<std::string> CellsToAsciiBraille(std::u32string_view cells) {
  std::string out;
  out.reserve(cells.size());
  for (char32_t c : cells) {
    if (c == U'\n') {
      out.push_back('\n');
    } else if (c >= kBrailleBase && c < kBrailleBase + 64) {
      out.push_back(kNorthAmericanBrailleAscii[c - kBrailleBase]);
    } else {
      return std::nullopt;
    }
  }
  return out;
}

}  // namespace braille
