// Text encodings: UTF-8, UTF-16 and the ANSI code page 932 (CP932, Shift_JIS as Windows
// extends it).
//
// Stands in for MultiByteToWideChar/WideCharToMultiByte and the C runtime's multibyte
// lead-byte test. Wide text is UTF-16 in std::u16string; narrow text in memory is UTF-8.
// CP932 is used only where a rule counts ANSI bytes, cuts text at a byte count, asks
// whether a character exists in the ANSI code page, or where a file is stored as
// Shift_JIS. No function here depends on the process locale, and none throws on bad input.
//
// CP932 here is the Windows table without best-fit: a character "exists" in CP932 only
// when it survives the round trip. (glibc's own CP932 encoder best-fits, e.g. U+00A5 to
// the backslash byte; we never use it.) Where several CP932 codes decode to one character,
// encoding picks the one Windows picks: JIS X 0208 rows, then NEC row 13, then the IBM
// extension (FA-FC), then the NEC-selected IBM extension (ED-EE).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace text {

inline constexpr char16_t kReplacementChar = 0xFFFD;

// Invalid sequences (stray continuation bytes, overlongs, surrogates encoded in UTF-8,
// truncated sequences) become U+FFFD, one per maximal invalid subpart.
std::u16string Utf8ToUtf16(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);

// The code point that starts at pos; pos moves past it. Invalid input decodes to U+FFFD
// as in the converters above, so stepping always advances. pos must be below size().
char32_t NextCodePoint(std::string_view utf8, std::size_t& pos);
char32_t NextCodePoint(std::u16string_view utf16, std::size_t& pos);
// Appends a code point in the string's encoding; a surrogate or a value above U+10FFFF
// is written as U+FFFD.
void AppendCodePoint(std::u16string& utf16, char32_t cp);
void AppendCodePoint(std::string& utf8, char32_t cp);

// CP932 bytes to UTF-16; bytes that are not valid CP932 become U+FFFD (a lead byte with
// an invalid trail byte yields one U+FFFD for the lead and decodes the trail on its own;
// a well-formed pair that CP932 leaves unassigned yields one U+FFFD for both bytes,
// except that an ASCII trail byte is decoded on its own, so that an unassigned pair never
// hides a backslash, quote or bracket).
std::u16string Cp932ToUtf16(std::string_view cp932);
// UTF-16 to CP932; each character CP932 cannot hold becomes the Windows default
// character "?". *usedDefault (when given) is set to whether that happened.
std::string Utf16ToCp932(std::u16string_view utf16, bool* usedDefault = nullptr);

// Bytes the text takes in CP932 (a character CP932 cannot hold counts as the one byte
// of its "?").
std::size_t AnsiByteLength(std::u16string_view utf16);
// Whether CP932 holds this character (a lone surrogate: no).
bool IsAnsiRepresentable(char32_t ch);
// Whether CP932 holds every character of the text (the empty text: yes).
bool IsAnsiRepresentable(std::u16string_view utf16);
// The longest prefix whose CP932 form takes at most maxBytes, never splitting a
// character or a surrogate pair.
std::u16string CutAtAnsiBytes(std::u16string_view utf16, std::size_t maxBytes);

// The C runtime's lead-byte test for code page 932: 0x81-0x9F and 0xE0-0xFC. Scanners of
// CP932 byte strings step over the byte after a lead byte, so that a trail byte 0x5C is
// never taken for a backslash.
constexpr bool IsAnsiLeadByte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

}  // namespace text
