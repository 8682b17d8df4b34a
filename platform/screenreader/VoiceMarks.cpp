/*
 * Copies a text code point by code point, leaving out unspoken controls and whatever SkipMark says
 * belongs to a BEL.
 */
#include "platform/screenreader/VoiceMarks.h"

#include "platform/text/Encoding.h"

namespace screenreader {
namespace {

constexpr char kBel = '\x07';

bool IsBlockCharacter(char c) {
  return (c >= '0' && c <= '9') || c == ',' || c == '-' || c == '+' || c == ' ';
}

bool IsSpokenControl(char32_t c) { return c == U'\t' || c == U'\n' || c == U'\r'; }

// Where reading goes on after the mark whose BEL is at pos.
std::size_t SkipMark(std::string_view s, std::size_t pos) {
  if (pos + 1 >= s.size()) return pos + 1;
  switch (s[pos + 1]) {
    case '\x01':
    case '\x02':
    case '\x05':
    case '\x06':
      return pos + 2;
    case '\x03': {
      std::size_t end = pos + 2;
      while (end < s.size() && IsBlockCharacter(s[end])) ++end;
      // The closing BEL belongs to the block: with BEL 3 at 0, "12,5" and a BEL, end runs from 2
      // to 6 and then to 7, where the words go on.
      if (end < s.size() && s[end] == kBel) ++end;
      return end;
    }
    default:
      return pos + 1;
  }
}

}  // namespace

std::string StripVoiceMarks(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    if (utf8[pos] == kBel) {
      pos = SkipMark(utf8, pos);
      continue;
    }
    // On this path only this call moves pos forward, so the loop depends on it to end.
    char32_t cp = text::NextCodePoint(utf8, pos);
    if (cp < 0x20 && !IsSpokenControl(cp)) continue;
    text::AppendCodePoint(out, cp);
  }
  return out;
}

}  // namespace screenreader
