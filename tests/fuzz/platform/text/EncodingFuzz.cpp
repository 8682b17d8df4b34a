// Decoders of outside bytes (UTF-8, CP932, UTF-16, code page detection) and what is built on them: each must
// accept any input, and the invariants between the functions must hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/text/CharClass.h"
#include "platform/text/CodePage.h"
#include "platform/text/Encoding.h"
#include "platform/text/WidthMap.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

bool HasLoneSurrogate(std::u16string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char16_t u = s[i];
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 1 >= s.size() || s[i + 1] < 0xDC00 || s[i + 1] > 0xDFFF) return true;
      ++i;
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      return true;
    }
  }
  return false;
}

// The first code point boundary at or after half the text, so that the tail decodes
// exactly as it does inside the whole.
template <typename View>
std::size_t BoundaryNearHalf(View s) {
  std::size_t pos = 0;
  while (pos < s.size() / 2) text::NextCodePoint(s, pos);
  return pos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  // UTF-8: decoding gives well-formed UTF-16 that survives the round trip.
  const std::u16string fromUtf8 = text::Utf8ToUtf16(bytes);
  Check(!HasLoneSurrogate(fromUtf8));
  Check(text::Utf8ToUtf16(text::Utf16ToUtf8(fromUtf8)) == fromUtf8);

  // CP932: what decodes re-encodes to bytes that decode the same, with each U+FFFD
  // written as "?"; the byte count and the cut agree with the encoder.
  const std::u16string fromAnsi = text::Cp932ToUtf16(bytes);
  bool defaulted = false;
  const std::string ansi = text::Utf16ToCp932(fromAnsi, &defaulted);
  std::u16string expected = fromAnsi;
  for (char16_t& c : expected) {
    if (c == text::kReplacementChar) c = u'?';
  }
  Check(text::Cp932ToUtf16(ansi) == expected);
  Check(defaulted == (expected != fromAnsi));
  Check(text::AnsiByteLength(fromAnsi) == ansi.size());
  const std::size_t limit = size ? data[0] : 0;
  const std::u16string cut = text::CutAtAnsiBytes(fromAnsi, limit);
  Check(fromAnsi.compare(0, cut.size(), cut) == 0);
  Check(text::AnsiByteLength(cut) <= limit);

  // File detection: the first candidate always decodes the file.
  const auto candidates = text::DetectCodePages(bytes);
  Check(!candidates.empty() && text::DecodeCodePage(bytes, candidates.front()).has_value());

  // Raw UTF-16 with any surrogates: every consumer must take it.
  std::u16string raw(size / 2, u'\0');
  for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
  Check(!HasLoneSurrogate(text::Utf8ToUtf16(text::Utf16ToUtf8(raw))));
  Check(text::IsAnsiRepresentable(raw) == (text::Utf16ToCp932(raw, &defaulted), !defaulted));
  Check(text::MapHalfWidth(text::MapFullWidth(text::MapKatakana(raw))).size() <= 2 * raw.size());
  Check(text::ToUpper(raw).size() <= 2 * raw.size() + 2);

  const std::u16string_view haystack(raw);
  const std::size_t half = BoundaryNearHalf(haystack);
  const std::u16string_view needle = haystack.substr(half);
  const std::size_t found = text::FindIgnoreCase(haystack, needle);
  Check(found != std::u16string_view::npos && found <= half);
  Check(text::EqualsIgnoreCase(text::ToUpper(haystack), text::ToLower(haystack)) ==
        (text::CompareIgnoreCase(text::ToUpper(haystack), text::ToLower(haystack)) == 0));
  const std::size_t byteHalf = BoundaryNearHalf(bytes);
  Check(text::FindIgnoreCase(bytes, bytes.substr(byteHalf)) <= byteHalf);
  return 0;
}
