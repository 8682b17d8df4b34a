// Code pages of text files: detection from content, and decoding by code page number.
//
// Stands in for the Windows multi-language service (MLang): DetectInputCodepage,
// ConvertStringToUnicode and the code page descriptions. Code pages keep their Windows
// numbers, since callers store and compare them. Only the code pages this system meets
// are known: UTF-16 in both byte orders, UTF-8, CP932, US-ASCII and Windows-1252.
//
// Detection looks at the bytes only and is deterministic:
//   byte-order mark FF FE / FE FF / EF BB BF  ->  1200 / 1201 / 65001 alone;
//   only ASCII bytes                          ->  932, 65001, 1252 (CP932 first, so that a
//                                                 file of the ANSI code page that happens to
//                                                 hold only ASCII is written back as CP932);
//   well-formed UTF-8 with non-ASCII          ->  65001, then 932 when also valid, then 1252;
//   valid CP932                               ->  932, 1252;
//   anything else                             ->  1252, which decodes every byte.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace text {

enum CodePage : unsigned {
  kCodePageUtf16LE = 1200,
  kCodePageUtf16BE = 1201,
  kCodePageUtf8 = 65001,
  kCodePageCp932 = 932,
  kCodePageUsAscii = 20127,
  kCodePageWindows1252 = 1252,
};

// Candidate code pages of the bytes, most likely first; never empty.
std::vector<CodePage> DetectCodePages(std::string_view bytes);

// The bytes as UTF-16 in the given code page; nothing only when the code page is unknown.
// Malformed input loses only its bad bytes, each maximal bad sequence becoming U+FFFD (as
// the converters of Encoding.h; an odd last byte of UTF-16; a byte above 0x7F in
// US-ASCII), so that a file whose detected code page does not quite fit it, such as a
// UTF-16 file cut short after its byte-order mark, is still read. A byte-order mark is
// kept as U+FEFF: the caller drops it.
std::optional<std::u16string> DecodeCodePage(std::string_view bytes, unsigned codePage);

// The code page's description as Windows names it ("Japanese (Shift-JIS)"); empty when
// unknown.
std::u16string CodePageDescription(unsigned codePage);

}  // namespace text
