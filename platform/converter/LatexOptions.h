// The 120-byte LaTeX option block that a document keeps per page-frame and style mode
// and hands unchanged to the converter. Its layout is the converter's: the offsets and
// the initial contents are fixed by the document that stores it.
#pragma once

#include <array>
#include <cstdint>

namespace converter {

inline constexpr std::size_t kLatexOptionBlockSize = 120;
using LatexOptionBlock = std::array<unsigned char, kLatexOptionBlockSize>;

// The block as a document starts it.
LatexOptionBlock DefaultLatexOptionBlock();

}  // namespace converter
