// The source text the interpreter reads, and how it steps over characters.
//
// The interpreter works on UTF-8 bytes: every caller converts its text first (files in
// CP932 included), so no character is lost on the way. A multi-byte character is
// always stepped over whole, so a scan never stops inside one and a run of text is
// never cut between its bytes. Positions are byte indices.
#pragma once

#include <cstddef>
#include <string_view>

namespace texinterp {

// True for the first byte of a multi-byte UTF-8 character.
constexpr bool IsLeadByte(unsigned char byte) { return byte >= 0xC0; }

// The number of bytes of the character that starts at pos: 1 for ASCII and for a stray
// continuation byte, the sequence's length for a lead byte, never reaching past the text.
inline std::size_t CharLength(std::string_view text, std::size_t pos) {
  if (pos >= text.size()) return 0;
  const auto byte = static_cast<unsigned char>(text[pos]);
  std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
  std::size_t n = 1;
  while (n < length && pos + n < text.size() && (static_cast<unsigned char>(text[pos + n]) & 0xC0) == 0x80) ++n;
  return n;
}

constexpr bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace texinterp
