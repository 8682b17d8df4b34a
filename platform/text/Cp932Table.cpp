#include "platform/text/Cp932Table.h"

#include <iconv.h>

#include <cstddef>

#include "platform/text/Encoding.h"

namespace text::detail {

namespace {

// Which of several codes for one character Windows encodes: lower wins.
int DuplicateRank(unsigned char lead) {
  if (lead == 0x87) return 1;                   // NEC row 13
  if (lead >= 0xFA && lead <= 0xFC) return 2;   // IBM extension
  if (lead == 0xED || lead == 0xEE) return 3;   // NEC-selected IBM extension
  return 0;                                     // JIS X 0208 and the user-defined area
}

// Scoped iconv descriptor.
class IconvHandle {
 public:
  IconvHandle(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~IconvHandle() {
    if (valid()) iconv_close(cd_);
  }
  IconvHandle(const IconvHandle&) = delete;
  IconvHandle& operator=(const IconvHandle&) = delete;

  bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // One CP932 pair to one UTF-16 unit; 0 when it does not decode to exactly one unit.
  char16_t DecodePair(unsigned char lead, unsigned char trail) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    unsigned char out[8] = {};
    char* inPtr = in;
    char* outPtr = reinterpret_cast<char*>(out);
    std::size_t inLeft = sizeof in;
    std::size_t outLeft = sizeof out;
    if (iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) return 0;
    if (inLeft != 0 || sizeof out - outLeft != 2) return 0;
    return static_cast<char16_t>(out[0] | (out[1] << 8));
  }

 private:
  iconv_t cd_;
};

}  // namespace

const Cp932Table& Cp932Table::Get() {
  static const Cp932Table table;
  return table;
}

Cp932Table::Cp932Table() {
  encode_.fill(kNoCode);
  for (unsigned b = 0; b < 0x80; ++b) {
    single_[b] = static_cast<char16_t>(b);
    encode_[b] = static_cast<std::uint16_t>(b);
  }
  // Half-width katakana.
  for (unsigned b = 0xA1; b <= 0xDF; ++b) {
    const auto ch = static_cast<char16_t>(0xFF61 + (b - 0xA1));
    single_[b] = ch;
    encode_[ch] = static_cast<std::uint16_t>(b);
  }
  LoadDoubleBytes();
}

void Cp932Table::LoadDoubleBytes() {
  IconvHandle cd("UTF-16LE", "CP932");
  if (!cd.valid()) return;
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (!IsAnsiLeadByte(static_cast<unsigned char>(lead))) continue;
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      if (!IsTrailByte(static_cast<unsigned char>(trail))) continue;
      const char16_t ch = cd.DecodePair(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail));
      // A pair never stands for a surrogate half or for a character a single byte holds.
      if (ch == 0 || (ch >= 0xD800 && ch <= 0xDFFF) || encode_[ch] < 0x100) continue;
      double_[LeadIndex(static_cast<unsigned char>(lead)) * kTrailCount + (trail - 0x40)] = ch;
      const auto code = static_cast<std::uint16_t>(lead << 8 | trail);
      const std::uint16_t held = encode_[ch];
      if (held == kNoCode || DuplicateRank(static_cast<unsigned char>(lead)) <
                                 DuplicateRank(static_cast<unsigned char>(held >> 8))) {
        encode_[ch] = code;
      }
    }
  }
}

char16_t Cp932Table::DecodeDouble(unsigned char lead, unsigned char trail) const {
  if (!IsAnsiLeadByte(lead) || !IsTrailByte(trail)) return 0;
  return double_[LeadIndex(lead) * kTrailCount + (trail - 0x40)];
}

}  // namespace text::detail
