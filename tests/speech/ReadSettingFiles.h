// A small reader of read-setting files for the tests of the shipped speech data.
//
// It applies the INI rules through the platform's own INI reader and, on top of them,
// the two line formats the speech library reads: the value of a reading-string line
// (three variants for the plain, detailed and smooth modes) and a character-table line
// (eight comma fields). It is a test helper, not the library's loader: it reports a
// line it cannot read instead of guessing, so that the data stays within the formats.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/profile/IniFile.h"

namespace speech_test {

// The bytes of a file, or nothing when it cannot be read.
std::optional<std::string> ReadBytes(const std::string& path);

// Variants of a reading string: [0] plain, [1] detailed, [2] smooth.
using ReadStringVariants = std::array<std::u16string, 3>;

// The texts of a reading-string line after its first equals sign, with the line's
// escapes already replaced. Variants are separated by ",", ":" or ";" outside double
// quotes (a run of separators counts as one); each loses its blanks and then its
// double quotes at both ends; a missing second or third variant repeats the first.
// Nothing when a double quote is left open.
std::optional<ReadStringVariants> ParseReadStringValue(std::u16string_view value);

// "\s" (first occurrence only) becomes BEL 5 (U+0007 U+0005), every "\n" CR LF.
std::u16string ReplaceReadStringEscapes(std::u16string_view line);

// One line of the character table: entity name, style name, plain, detailed, smooth
// reading and the three user overrides.
using ReadCharFields = std::array<std::u16string, 8>;

// Fields separated by commas outside double quotes; a quoted field loses its quotes and
// a doubled quote inside stands for one; "\a", "\t", "\r", "\n" in fields 3 to 8 become
// BEL, tab, CR and LF. Nothing when the line has more than eight fields, a quote left
// open, or text after a field's closing quote.
std::optional<ReadCharFields> ParseReadCharLine(std::u16string_view line);

struct ReadStringLine {
  std::u16string key;
  ReadStringVariants variants;
};

struct ReadSettingFile {
  profile::IniFile ini;
  bool utf16 = false;                       // starts with FF FE
  std::vector<ReadStringLine> strings;      // [ReadStrings] in file order
  std::vector<ReadCharFields> chars;        // [MathReadingCharacters] in file order
  std::vector<std::u16string> errors;       // lines that failed to parse, with their section
};

// Nothing when the file cannot be read.
std::optional<ReadSettingFile> LoadReadSettingFile(const std::string& path);

// The reading string of a key, or nothing.
const ReadStringVariants* FindReadString(const ReadSettingFile& file, std::u16string_view key);
// The character line with these two keys (an empty style for the plain character).
const ReadCharFields* FindReadChar(const ReadSettingFile& file, std::u16string_view entity,
                                   std::u16string_view style);

}  // namespace speech_test
