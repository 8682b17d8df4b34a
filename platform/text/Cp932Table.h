// The CP932 code table, built once from glibc's CP932 decoder on first use.
//
// Internal to platform/text. Only decoding is taken from iconv; the encoding direction is
// the inverse of decoding (see Encoding.h for how duplicates are resolved), so a character
// is encodable exactly when it round-trips. Should iconv lack CP932, the table still holds
// the single-byte part (ASCII and half-width katakana), which needs no outside data.
#pragma once

#include <array>
#include <cstdint>

namespace text::detail {

class Cp932Table {
 public:
  // The table of the process, built on first call (thread-safe).
  static const Cp932Table& Get();

  // No CP932 code for this UTF-16 unit.
  static constexpr std::uint16_t kNoCode = 0xFFFF;

  // A single byte's character, or 0 when the byte is a lead byte or unassigned
  // (0x00 itself decodes through IsSingleByte).
  char16_t DecodeSingle(unsigned char byte) const { return single_[byte]; }
  bool IsSingleByte(unsigned char byte) const { return byte == 0 || single_[byte] != 0; }
  // A double-byte character, or 0 when the pair is unassigned or not a pair.
  char16_t DecodeDouble(unsigned char lead, unsigned char trail) const;
  // The CP932 code of a BMP character: below 0x100 a single byte, otherwise lead << 8 |
  // trail; kNoCode when CP932 cannot hold it.
  std::uint16_t Encode(char16_t ch) const { return encode_[ch]; }

  static constexpr bool IsTrailByte(unsigned char byte) {
    return byte >= 0x40 && byte <= 0xFC && byte != 0x7F;
  }

 private:
  Cp932Table();
  void LoadDoubleBytes();

  static constexpr int kLeadCount = (0x9F - 0x81 + 1) + (0xFC - 0xE0 + 1);
  static constexpr int kTrailCount = 0xFC - 0x40 + 1;
  static int LeadIndex(unsigned char lead) { return lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + 31; }

  std::array<char16_t, 256> single_{};
  std::array<char16_t, kLeadCount * kTrailCount> double_{};
  std::array<std::uint16_t, 0x10000> encode_{};
};

}  // namespace text::detail
