#include "braille/AsciiBraille.h"

#include "platform/text/BrailleAscii.h"

namespace braille {

namespace {
constexpr char32_t kBrailleBase = 0x2800;
}  // namespace

std::optional<std::string> CellsToAsciiBraille(std::u32string_view cells) {
  std::string out;
  out.reserve(cells.size());
  for (char32_t c : cells) {
    if (c == U'\n') {
      out.push_back('\n');
    } else if (c >= kBrailleBase && c < kBrailleBase + 64) {
      out.push_back(text::kBrailleAscii[c - kBrailleBase]);
    } else {
      return std::nullopt;
    }
  }
  return out;
}

}  // namespace braille
