/*
 * Converts text between UTF-8, UTF-16 and CP932, and answers size and membership questions about
 * CP932, one code point at a time. The NextCodePoint overloads are the decoders the UTF-8 and
 * UTF-16 readers step with, so malformed input is already U+FFFD before it is measured or encoded.
 * The CP932 functions share the process-wide Cp932Table, built on first use. Encoding, counting
 * and cutting look characters up through EncodeCodePoint, which keeps their byte counts in
 * agreement.
 */
#include "platform/text/Encoding.h"

#include <cstdint>

#include "platform/text/Cp932Table.h"

namespace text {

namespace {

using detail::Cp932Table;

bool IsHighSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Both AppendCodePoint overloads pass through here first, so their bit arithmetic below only meets
// values that fit in two UTF-16 units or four UTF-8 bytes.
char32_t ScalarOrReplacement(char32_t cp) {
  return cp > 0x10FFFF || IsHighSurrogate(cp) || IsLowSurrogate(cp) ? kReplacementChar : cp;
}

// Bytes a CP932 code takes (kNoCode: the one byte of "?").
std::size_t CodeLength(std::uint16_t code) {
  // kNoCode is 0xFFFF, so a bare test for more than 0xFF would count two bytes for a character
  // that is written as one "?".
  return code != Cp932Table::kNoCode && code > 0xFF ? 2 : 1;
}

// The table is indexed by a single UTF-16 unit. Without the range test the cast would cut U+1F600
// down to U+F600 and look up an unrelated character.
std::uint16_t EncodeCodePoint(const Cp932Table& table, char32_t cp) {
  return cp < 0x10000 ? table.Encode(static_cast<char16_t>(cp)) : Cp932Table::kNoCode;
}

}  // namespace

void AppendCodePoint(std::u16string& out, char32_t cp) {
  cp = ScalarOrReplacement(cp);
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    // The 20 bits left after the subtraction are split into halves of ten: U+1F600 leaves 0xF600,
    // which gives 0xD83D and 0xDE00.
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

void AppendCodePoint(std::string& out, char32_t cp) {
  cp = ScalarOrReplacement(cp);
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    // Four, six and six bits go into the three bytes: U+3042 becomes E3 81 82.
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// UTF-8 per the Unicode "maximal subpart" practice: the second byte's range depends on the
// first (this excludes overlongs, surrogates and values above U+10FFFF); a sequence cut
// short yields one U+FFFD and decoding resumes at the byte that broke it.
char32_t NextCodePoint(std::string_view utf8, std::size_t& pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
  const unsigned char b0 = byte(pos++);
  if (b0 < 0x80) return b0;

  int more = 0;
  unsigned char lo = 0x80, hi = 0xBF;
  char32_t cp = 0;
  // C0 and C1 could only begin overlong forms, so they fall to the last branch together with stray
  // continuation bytes and F5 to FF.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    more = 1;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    more = 2;
    cp = b0 & 0x0F;
    // A second byte below A0 after E0 would encode a value under U+0800, and one above 9F after ED
    // a surrogate. The F0 and F4 limits below likewise keep the value within U+10000 to U+10FFFF.
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    more = 3;
    cp = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return kReplacementChar;
  }
  for (int i = 0; i < more; ++i) {
    if (pos >= utf8.size()) return kReplacementChar;
    const unsigned char b = byte(pos);
    // The offending byte is not consumed: E3 81 41 yields U+FFFD with pos at 41, and the next call
    // returns "A".
    if (b < lo || b > hi) return kReplacementChar;
    // Only the second byte has a narrowed range; any later one may be anything from 80 to BF.
    lo = 0x80;
    hi = 0xBF;
    cp = (cp << 6) | (b & 0x3F);
    ++pos;
  }
  return cp;
}

char32_t NextCodePoint(std::u16string_view utf16, std::size_t& pos) {
  const char16_t u = utf16[pos++];
  // A high surrogate without a low one after it is consumed alone, so the unit that follows is
  // decoded by the next call and not lost.
  if (IsHighSurrogate(u) && pos < utf16.size() && IsLowSurrogate(utf16[pos])) {
    const char16_t low = utf16[pos++];
    return 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (low - 0xDC00);
  }
  if (IsHighSurrogate(u) || IsLowSurrogate(u)) return kReplacementChar;
  return u;
}

// Both converters write into a result sized once: every name and text the DOM hands out
// passes through them, so they must cost little more than the copy.
std::u16string Utf8ToUtf16(std::string_view utf8) {
  // Never more UTF-16 units than UTF-8 bytes: a four-byte sequence gives two units, any
  // shorter one (or an invalid subpart) one.
  std::u16string out(utf8.size(), u'\0');
  // Writes through this pointer are not bounds-checked; they rely on the size bound above. A
  // change that lets one sequence yield more units than it has bytes would overrun the string.
  char16_t* w = out.data();
  for (std::size_t pos = 0; pos < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[pos]);
    if (b < 0x80) {
      *w++ = b;
      ++pos;
      continue;
    }
    const char32_t cp = NextCodePoint(utf8, pos);  // a scalar value or U+FFFD
    if (cp < 0x10000) {
      *w++ = static_cast<char16_t>(cp);
    } else {
      *w++ = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      *w++ = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    }
  }
  // Drops the unused tail: the three bytes E3 81 82 reserve three units but fill one.
  out.resize(static_cast<std::size_t>(w - out.data()));
  return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  // The first pass only measures. It decodes exactly as the second does, so an unpaired surrogate
  // is counted as the three bytes of U+FFFD and the reserve fits.
  std::size_t bytes = 0;
  for (std::size_t pos = 0; pos < utf16.size();) {
    const char32_t cp = NextCodePoint(utf16, pos);
    bytes += cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
  }
  std::string out;
  out.reserve(bytes);
  for (std::size_t pos = 0; pos < utf16.size();) {
    const char16_t u = utf16[pos];
    if (u < 0x80) {
      out.push_back(static_cast<char>(u));
      ++pos;
      continue;
    }
    AppendCodePoint(out, NextCodePoint(utf16, pos));
  }
  return out;
}

std::u16string Cp932ToUtf16(std::string_view cp932) {
  const Cp932Table& table = Cp932Table::Get();
  std::u16string out;
  out.reserve(cp932.size());
  for (std::size_t pos = 0; pos < cp932.size();) {
    const auto b = static_cast<unsigned char>(cp932[pos++]);
    // This must be asked before looking at the character, because DecodeSingle returns 0 both for
    // byte 0x00 and for a byte that stands for nothing alone.
    if (table.IsSingleByte(b)) {
      out.push_back(table.DecodeSingle(b));
      continue;
    }
    // Catches bytes that are neither a character nor a lead, such as 0x80 or 0xA0, and a lead byte
    // that ends the input.
    if (!IsAnsiLeadByte(b) || pos >= cp932.size()) {
      out.push_back(kReplacementChar);
      continue;
    }
    const auto trail = static_cast<unsigned char>(cp932[pos]);
    if (!Cp932Table::IsTrailByte(trail)) {
      out.push_back(kReplacementChar);  // the trail is decoded on its own
      continue;
    }
    const char16_t ch = table.DecodeDouble(b, trail);
    if (ch != 0) {
      out.push_back(ch);
      ++pos;
    } else {
      out.push_back(kReplacementChar);
      // Without the step a high trail byte could be taken for the lead of the next pair and shift
      // the decoding of what follows.
      if (trail >= 0x80) ++pos;  // an ASCII trail is decoded on its own
    }
  }
  return out;
}

std::string Utf16ToCp932(std::u16string_view utf16, bool* usedDefault) {
  const Cp932Table& table = Cp932Table::Get();
  bool defaulted = false;
  std::string out;
  out.reserve(utf16.size() * 2);
  for (std::size_t pos = 0; pos < utf16.size();) {
    // A surrogate pair is read as one code point, so it produces one "?" and not two.
    const std::uint16_t code = EncodeCodePoint(table, NextCodePoint(utf16, pos));
    if (code == Cp932Table::kNoCode) {
      out.push_back('?');
      defaulted = true;
    } else if (code > 0xFF) {
      out.push_back(static_cast<char>(code >> 8));
      out.push_back(static_cast<char>(code & 0xFF));
    } else {
      out.push_back(static_cast<char>(code));
    }
  }
  // Written on success too, so the caller need not initialise it. A "?" already in the text does
  // not set it.
  if (usedDefault) *usedDefault = defaulted;
  return out;
}

std::size_t AnsiByteLength(std::u16string_view utf16) {
  const Cp932Table& table = Cp932Table::Get();
  std::size_t bytes = 0;
  for (std::size_t pos = 0; pos < utf16.size();) {
    bytes += CodeLength(EncodeCodePoint(table, NextCodePoint(utf16, pos)));
  }
  return bytes;
}

bool IsAnsiRepresentable(char32_t ch) {
  // U+FFFD is never in CP932, so a lone surrogate decoded as U+FFFD also answers no.
  if (ch >= 0x10000 || (ch >= 0xD800 && ch <= 0xDFFF)) return false;
  return Cp932Table::Get().Encode(static_cast<char16_t>(ch)) != Cp932Table::kNoCode;
}

bool IsAnsiRepresentable(std::u16string_view utf16) {
  const Cp932Table& table = Cp932Table::Get();
  for (std::size_t pos = 0; pos < utf16.size();) {
    // An unpaired surrogate arrives here as U+FFFD, which has no code, so it makes the answer no.
    if (EncodeCodePoint(table, NextCodePoint(utf16, pos)) == Cp932Table::kNoCode) return false;
  }
  return true;
}

std::u16string CutAtAnsiBytes(std::u16string_view utf16, std::size_t maxBytes) {
  const Cp932Table& table = Cp932Table::Get();
  std::size_t bytes = 0;
  std::size_t pos = 0;
  while (pos < utf16.size()) {
    // Stepping a copy leaves pos before the character that overflows. With maxBytes 2, "aあb"
    // counts 1, then 3, and stops with "a"; the "b" is not tried, since the result must be a
    // prefix.
    std::size_t next = pos;
    bytes += CodeLength(EncodeCodePoint(table, NextCodePoint(utf16, next)));
    if (bytes > maxBytes) break;
    pos = next;
  }
  return std::u16string(utf16.substr(0, pos));
}

}  // namespace text
