/*
 * Translates between the raw option block and LatexOptions. The integer helpers assemble and split
 * values byte by byte, so the stored order does not depend on the machine. ReadLatexOptions starts
 * from the struct's defaults and replaces only what the block holds validly, while writers change
 * single fields in place.
 */
#include "converter/LatexOptions.h"

#include <cstring>

namespace converter {
namespace {

constexpr char kDefaultSeparator[] = "\\qquad";

}  // namespace

std::int32_t ReadBlockInt32(const unsigned char* block, std::size_t at) {
  std::uint32_t u = 0;
  // Each byte is widened to unsigned before the shift, so a top byte of 0x80 or more never shifts
  // into a sign bit.
  for (std::size_t i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(block[at + i]) << (8 * i);
  return static_cast<std::int32_t>(u);
}

std::int16_t ReadBlockInt16(const unsigned char* block, std::size_t at) {
  return static_cast<std::int16_t>(block[at] | (block[at + 1] << 8));
}

void WriteBlockInt32(LatexOptionBlock& block, std::size_t at, std::int32_t value) {
  const auto u = static_cast<std::uint32_t>(value);
  for (std::size_t i = 0; i < 4; ++i) block[at + i] = static_cast<unsigned char>(u >> (8 * i));
}

void WriteBlockInt16(LatexOptionBlock& block, std::size_t at, std::int16_t value) {
  const auto u = static_cast<std::uint16_t>(value);
  block[at] = static_cast<unsigned char>(u);
  block[at + 1] = static_cast<unsigned char>(u >> 8);
}

LatexOptionBlock DefaultLatexOptionBlock() {
  LatexOptionBlock block{};
  for (std::size_t i = 4; i < 8; ++i) block[i] = 1;
  WriteBlockInt32(block, 20, 2);
  WriteBlockInt32(block, 36, 1);
  for (std::size_t i = 48; i < 52; ++i) block[i] = 1;
  // sizeof counts the terminator, so seven bytes are copied for the six characters.
  std::memcpy(block.data() + kLatexSeparatorOffset, kDefaultSeparator, sizeof kDefaultSeparator);
  return block;
}

LatexOptions ReadLatexOptions(const unsigned char* block) {
  LatexOptions options;
  if (block == nullptr) return options;
  const std::int32_t paper = ReadBlockInt32(block, 0);
  // A value outside the range is skipped, which leaves the struct's initial value standing; the
  // other guarded fields work the same way.
  if (paper >= 0 && paper <= 4) options.paper = paper;
  options.title = block[4] != 0;
  options.headings = block[5] != 0;
  options.rubyMacro = block[6] != 0;
  options.tables = block[7] != 0;
  const std::int32_t size = ReadBlockInt32(block, 8);
  if (size == 10 || size == 11 || size == 12) options.fontSize = size;
  // Only exactly 1 means landscape, whereas any nonzero delimiter value at 36 means dollars.
  options.landscape = ReadBlockInt32(block, 12) == 1;
  options.lineBreaks = ReadBlockInt16(block, 16) == 1;
  const std::int32_t engine = ReadBlockInt32(block, 20);
  if (engine >= 0 && engine <= 2) options.engine = static_cast<LatexEngine>(engine);
  const std::int32_t margin = ReadBlockInt32(block, 28);
  if (margin > 0 && margin <= 100) options.marginMm = margin;
  options.dollarDelimiters = ReadBlockInt32(block, 36) != 0;
  options.mathPackages = block[48] != 0;
  options.ulem = block[49] != 0;
  options.graphicx = block[50] != 0;
  options.usePreamble = block[51] != 0;
  // The separator is LaTeX the user chose; a block whose text is not terminated within
  // its 64 bytes keeps the default rather than reading past it.
  const auto* text = reinterpret_cast<const char*>(block + kLatexSeparatorOffset);
  const std::size_t length = strnlen(text, kLatexSeparatorSize);
  if (length < kLatexSeparatorSize) options.equationNumberSeparator.assign(text, length);
  return options;
}

void ResolveEngineByText(LatexOptionBlock& block, bool japaneseText) {
  // An engine number out of range also reads as ByText, so a stored 7 is replaced here just like a
  // 2.
  if (ReadLatexOptions(block.data()).engine != LatexEngine::ByText) return;
  WriteBlockInt32(block, 20,
                  static_cast<std::int32_t>(japaneseText ? LatexEngine::Platex : LatexEngine::PdfLatex));
}

}  // namespace converter
