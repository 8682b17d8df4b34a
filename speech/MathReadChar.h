// One line of the character reading table: how one character of the code table is
// spoken in each read mode, and the user's own readings that override the shipped ones.
//
// A line is one line of the MathReadingCharacters section of a read-setting file:
//
//     line    = field { "," field }                  at most eight fields are kept
//     field   = { plain | quoted }
//     quoted  = '"' { any but '"' | '""' } [ '"' ]   '""' inside stands for one '"'
//     plain   = any but '"' and ","                  blanks belong to the field
//
// The fields in order: entity name, second key (the code record's style name, empty for
// the plain character), plain, detailed and smooth reading, and the user's plain,
// detailed and smooth override. Missing trailing fields are empty. In fields 3 to 8
// "\a", "\t", "\r" and "\n" stand for BEL, tab, CR and LF; a backslash before anything
// else stays. A line beginning with "/" or ";" is a comment (the table skips it).
//
// The written form (FormatReadCharLine) puts every non-empty field in double quotes with
// inner quotes doubled, writes an empty field as nothing, stops after the last non-empty
// field, and writes BEL, tab, CR and LF as their escapes, so that writing a parsed line
// and parsing it again gives the same texts.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "speech/ReadStrings.h"

struct tagCODEDATA;

// The eight texts of a line, in field order; an empty text is an absent one.
using ReadCharFields = std::array<std::u16string, 8>;

inline constexpr std::size_t kReadCharEntity = 0;
inline constexpr std::size_t kReadCharStyle = 1;
inline constexpr std::size_t kReadCharPlain = 2;
inline constexpr std::size_t kReadCharDetail = 3;
inline constexpr std::size_t kReadCharSmooth = 4;
inline constexpr std::size_t kReadCharPlainOverride = 5;
inline constexpr std::size_t kReadCharDetailOverride = 6;
inline constexpr std::size_t kReadCharSmoothOverride = 7;

// The read mode that -1 stands for in CMathReadChar::GetReading (0 detailed, 1 plain,
// 2 smooth): the library's read mode.
int CurrentCharReadMode();
void SetCurrentCharReadMode(int mode);

// Splits a line into its fields: quotes removed, doubled quotes collapsed, fields past
// the eighth dropped.
ReadCharFields SplitReadCharFields(std::u16string_view line);
// The split fields with the escapes of fields 3 to 8 replaced.
ReadCharFields ParseReadCharFields(std::u16string_view line);
// "\a", "\t", "\r", "\n" to BEL, tab, CR, LF; any other backslash stays.
std::u16string UnescapeControlCharsW(std::u16string_view text);
// BEL, tab, CR, LF to "\a", "\t", "\r", "\n".
std::u16string EscapeControlCharsW(std::u16string_view text);

// The data of a line. The code record belongs to the code-table library and is null
// when no record has the line's keys; the texts are the line's own.
struct tagMATHREADDATA {
  tagCODEDATA* codeData = nullptr;
  ReadCharFields texts;
  int index = -1;  // position in the table's file order; -1 until added to a table
};

// A line with value semantics: copies own their texts.
class CMathReadChar : public tagMATHREADDATA {
 public:
  CMathReadChar() = default;
  // Parses one line of the section and binds its code record.
  explicit CMathReadChar(std::u16string_view line);
  // A line for a code record: its entity and style name as keys, no readings.
  CMathReadChar(tagCODEDATA* record, int index);

  const std::u16string& EntityName() const { return texts[kReadCharEntity]; }
  const std::u16string& StyleName() const { return texts[kReadCharStyle]; }
  const std::u16string& GetPlainReading() const { return texts[kReadCharPlain]; }
  const std::u16string& GetDetailReading() const { return texts[kReadCharDetail]; }
  const std::u16string& GetSmoothReading() const { return texts[kReadCharSmooth]; }
  const std::u16string& GetPlainOverride() const { return texts[kReadCharPlainOverride]; }
  const std::u16string& GetDetailOverride() const { return texts[kReadCharDetailOverride]; }
  const std::u16string& GetSmoothOverride() const { return texts[kReadCharSmoothOverride]; }

  // An empty text clears the override. Always true.
  bool SetPlainOverride(std::u16string_view text);
  bool SetDetailOverride(std::u16string_view text);
  bool SetSmoothOverride(std::u16string_view text);
  bool ClearOverrides();

  // The text to speak in a read mode (0 detailed, 1 plain, 2 smooth, -1 the current
  // mode): the user's override before the shipped reading; an empty smooth answer falls
  // back to the detailed one, an empty detailed answer to the plain one.
  const std::u16string& GetReading(int mode) const;
};

// Looks up the code record of (entity name, style name): by entity and style first,
// else the first record whose own name is the entity name. Null when none.
tagCODEDATA* BindReadCharCode(std::u16string_view entity, std::u16string_view style);

// The line in its written form (an empty text when all eight fields are empty).
std::u16string FormatReadCharLine(const tagMATHREADDATA& line);
std::u16string FormatReadCharFields(const ReadCharFields& fields);
