// The reading strings: the fixed phrases spoken around the content (entering and leaving
// a numerator, input modes, read-mode announcements, table reading, the character
// table editor's texts). Each is an exported wide-text pointer QRDSTR_<key>, never null:
// the empty text until a read-setting file gives it one.
//
// Their texts come from the ReadStrings section of the current read-setting file, one
// "key=value" line each, the value holding up to three variants (plain, detailed,
// smooth) separated by ",", ":" or ";" outside double quotes. Switching the read mode
// points every string at that mode's text.
#pragma once

#include <string>
#include <string_view>

extern "C" {
#define READ_STRING(key) extern const char16_t* QRDSTR_##key;
#include "speech/ReadStringKeys.def"
#undef READ_STRING
}

// Read modes as the reading strings take them.
inline constexpr int kReadModeDetailed = 0;
inline constexpr int kReadModePlain = 1;
inline constexpr int kReadModeSmooth = 2;

// Loads the ReadStrings section of the read-setting file (UTF-16 with its byte-order
// mark, UTF-8 with its mark, or CP932) and selects readMode. A missing file or section
// leaves every string empty; a key the file lacks is empty, a key the table lacks is
// ignored, keys compare case-sensitively.
void LoadReadStrings(std::u16string_view file, int readMode);
// Gives back the loaded texts; every string is empty again.
void FreeReadStrings();
// Points every string at its text of the mode (0 detailed, 1 plain, 2 smooth; any other
// value changes nothing), then lets an empty second-level script string (InLeftSuper2,
// InRightSuper2, InLeftSub2, InRightSub2) take its first-level text.
void SelectReadStringMode(int mode);

// The three texts of one value, as a line of the section gives them.
struct ReadStringVariants {
  std::u16string plain;
  std::u16string detailed;
  std::u16string smooth;
};
ReadStringVariants ParseReadStringValue(std::u16string_view value);
// A line with its escapes replaced: the first "\s" by the mark BEL 5, every "\n" by CR LF.
std::u16string ReplaceReadStringEscapes(std::u16string_view line);
// The text of the string named by key in the current mode; null for an unknown key.
const char16_t* ReadStringText(std::u16string_view key);
// A reading string with a count filled in: every `placeholder` (such as "%ROWS") becomes
// `number`, the count as said; a placeholder followed by "{one|other}" also says the
// first text after a count of 1 and the second after any other ("%ROWS{ row| rows}" says
// "1 row", "2 rows"), for the languages whose words change with the number.
std::u16string FillReadingCount(std::u16string text, std::u16string_view placeholder, int count,
                                std::u16string_view number);
