// Text encodings: UTF-8, UTF-16 and the ANSI code page 932 (CP932, Shift_JIS as Windows
// extends it).
//
// Stands in for MultiByteToWideChar/WideCharToMultiByte. Wide text is UTF-16 in
// std::u16string; narrow text in memory is UTF-8. CP932 is used only where a rule counts
// ANSI bytes, cuts text at a byte count, asks whether a character exists in the ANSI
// code page, or where a file is stored as Shift_JIS. No function here depends on the
// process locale, and none throws on bad input.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace text {

// Invalid sequences (stray continuation bytes, overlongs, surrogates encoded in UTF-8,
// truncated sequences) become U+FFFD, one per maximal invalid subpart.
std::u16string Utf8ToUtf16(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);

// CP932 bytes to UTF-16; bytes that are not valid CP932 become U+FFFD (a lead byte with
// an invalid trail byte yields one U+FFFD for the lead and decodes the trail on its own).
std::u16string Cp932ToUtf16(std::string_view cp932);
// UTF-16 to CP932; each character CP932 cannot hold becomes the Windows default
// character "?". *usedDefault (when given) is set to whether that happened.
std::string Utf16ToCp932(std::u16string_view utf16, bool* usedDefault = nullptr);

// Bytes the text takes in CP932 (a character CP932 cannot hold counts as the one byte
// of its "?").
std::size_t AnsiByteLength(std::u16string_view utf16);
// Whether CP932 holds this character (a lone surrogate: no).
bool IsAnsiRepresentable(char32_t ch);
bool IsAnsiRepresentable(std::u16string_view utf16);
// The longest prefix whose CP932 form takes at most maxBytes, never splitting a
// character or a surrogate pair.
std::u16string CutAtAnsiBytes(std::u16string_view utf16, std::size_t maxBytes);

}  // namespace text
