// Arbitrary bytes decoded as the compact form of a math block (and, as Base64 text, through
// the decoding export). Decoding must not crash, leak, hang or read past the bytes; what
// decodes must encode again, and that form must decode to the same element.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "editctl/render/CompactMathForm.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 64 * 1024) return 0;
  const std::span<const std::uint8_t> bytes(data, size);
  xml::Node decoded;
  if (DecodeMathBlockBytes(bytes, &decoded)) {
    // Not every decoded block encodes (an empty string may be listed, indexes may run
    // past their lists), but one that does must be a fixed point.
    const auto text = EncodeMathBlockText(decoded);
    if (text && !text->empty()) {
      xml::Node again;
      const std::u16string wide(text->begin(), text->end());
      if (!DecodeMathBlockText(wide, &again) || again.xml() != decoded.xml()) std::abort();
    }
  }
  const std::u16string asText(data, data + size);
  xml::Node out;
  OmlData_DecodingOML(asText.c_str(), &out);
  return 0;
}
