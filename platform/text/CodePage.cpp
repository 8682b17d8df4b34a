/*
 * Guesses which code pages a byte string could be in, decodes it from a chosen one to UTF-16 and
 * names code pages for display. Detection looks for a byte order mark first and otherwise tests
 * whether the bytes are valid in each candidate. Decoding gives no value only for a code page it
 * does not know. The switch in DecodeCodePage and the table kDescriptions list the same code pages
 * and must be kept in step when one is added.
 */
#include "platform/text/CodePage.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "platform/text/Encoding.h"

namespace text {

namespace {

// Windows-1252 at 0x80..0x9F; the five bytes the code page leaves unassigned decode to
// the C1 control of the same value, as Windows decodes them.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

struct Description {
  CodePage codePage;
  const char16_t* text;
};
constexpr Description kDescriptions[] = {
    {kCodePageUtf16LE, u"Unicode"},
    {kCodePageUtf16BE, u"Unicode (Big-Endian)"},
    {kCodePageUtf8, u"Unicode (UTF-8)"},
    {kCodePageCp932, u"Japanese (Shift-JIS)"},
    {kCodePageUsAscii, u"US-ASCII"},
    {kCodePageWindows1252, u"Western European (Windows)"},
};

bool StartsWithBytes(std::string_view bytes, std::string_view prefix) {
  return bytes.substr(0, prefix.size()) == prefix;
}

bool IsAscii(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Well-formed: decoding meets no U+FFFD but an encoded one.
bool IsValidUtf8(std::string_view bytes) {
  constexpr std::string_view kEncodedReplacement = "\xEF\xBF\xBD";
  for (std::size_t pos = 0; pos < bytes.size();) {
    const std::size_t start = pos;
    // A U+FFFD properly encoded in the input is legal, so the bytes just read tell it from one
    // that marks an error.
    if (NextCodePoint(bytes, pos) == kReplacementChar && bytes.substr(start, pos - start) != kEncodedReplacement) {
      return false;
    }
  }
  return true;
}

// CP932 holds no U+FFFD, so any in the decoded text marks an invalid byte.
bool IsValidCp932(std::string_view bytes) {
  return Cp932ToUtf16(bytes).find(kReplacementChar) == std::u16string::npos;
}

// Pairs are joined by hand, whatever the machine's byte order: 41 00 is 0x0041 little-endian and
// 0x4100 big-endian. A byte order mark is kept as U+FEFF.
std::u16string DecodeUtf16(std::string_view bytes, bool bigEndian) {
  std::u16string out(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto first = static_cast<unsigned char>(bytes[2 * i]);
    const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
    out[i] = static_cast<char16_t>(bigEndian ? (first << 8 | second) : (second << 8 | first));
  }
  if (bytes.size() % 2 != 0) out.push_back(kReplacementChar);
  return out;
}

std::u16string DecodeUsAscii(std::string_view bytes) {
  std::u16string out(bytes.size(), u'\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    out[i] = b < 0x80 ? static_cast<char16_t>(b) : kReplacementChar;
  }
  return out;
}

std::u16string DecodeWindows1252(std::string_view bytes) {
  std::u16string out(bytes.size(), u'\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    // Outside the table a byte is its own code point: 0xE9 gives U+00E9, while 0x80 picks entry 0,
    // U+20AC.
    out[i] = (b >= 0x80 && b <= 0x9F) ? kWindows1252High[b - 0x80] : static_cast<char16_t>(b);
  }
  return out;
}

}  // namespace

// UTF-8 comes before CP932 when both fit, as for C3 A9, which is also two half-width katakana. 82
// A0 is no UTF-8 and gives CP932 and Windows-1252. Windows-1252 closes every list made without a
// mark, since each byte decodes in it.
std::vector<CodePage> DetectCodePages(std::string_view bytes) {
  // A mark settles the matter alone; the rest of the bytes is not checked.
  if (StartsWithBytes(bytes, "\xFF\xFE")) return {kCodePageUtf16LE};
  if (StartsWithBytes(bytes, "\xFE\xFF")) return {kCodePageUtf16BE};
  if (StartsWithBytes(bytes, "\xEF\xBB\xBF")) return {kCodePageUtf8};
  // Empty input counts as ASCII too.
  if (IsAscii(bytes)) return {kCodePageCp932, kCodePageUtf8, kCodePageWindows1252};
  const bool cp932 = IsValidCp932(bytes);
  if (IsValidUtf8(bytes)) {
    if (cp932) return {kCodePageUtf8, kCodePageCp932, kCodePageWindows1252};
    return {kCodePageUtf8, kCodePageWindows1252};
  }
  if (cp932) return {kCodePageCp932, kCodePageWindows1252};
  return {kCodePageWindows1252};
}

// No value means an unknown code page, which keeps it apart from empty input, whose result is an
// empty string.
std::optional<std::u16string> DecodeCodePage(std::string_view bytes, unsigned codePage) {
  switch (codePage) {
    case kCodePageUtf16LE: return DecodeUtf16(bytes, false);
    case kCodePageUtf16BE: return DecodeUtf16(bytes, true);
    case kCodePageUtf8: return Utf8ToUtf16(bytes);
    case kCodePageCp932: return Cp932ToUtf16(bytes);
    case kCodePageUsAscii: return DecodeUsAscii(bytes);
    case kCodePageWindows1252: return DecodeWindows1252(bytes);
    default: return std::nullopt;
  }
}

// An unlisted code page gives an empty string.
std::u16string CodePageDescription(unsigned codePage) {
  for (const Description& d : kDescriptions) {
    if (d.codePage == codePage) return d.text;
  }
  return {};
}

}  // namespace text
