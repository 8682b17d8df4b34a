// How the node model calls the code-table library: the code numbers it compares, and
// lookups with the defaults it always passes. Records belong to the library and stay
// valid while it is loaded; the model never frees or changes them.
#pragma once

#include <cstdint>

#include "platform/codetable/Glyphbank.h"

// Code numbers with a fixed meaning for the model.
inline constexpr std::uint16_t CODE_A = 321;           // its font draws plain delimiters
inline constexpr std::uint16_t CODE_DOUBLESPACE = 3714;
inline constexpr std::uint16_t CODE_HALFSPACE = 3715;  // a space that keeps its kind
inline constexpr std::uint16_t CODE_QUARTERSPACE = 3716;
inline constexpr std::uint16_t CODE_NULL = 3719;       // the empty placeholder
inline constexpr std::uint16_t CODE_SPACE = 3722;      // control code that counts as ordinary
inline constexpr std::uint16_t CODE_TABLE = 3976;      // tab table
inline constexpr std::uint16_t CODE_MINUS = 6326;
inline constexpr std::uint16_t CODE_UNDERBRACE = 6593;
inline constexpr std::uint16_t CODE_OVERBRACE = 6594;
// The left codes of the written-calculation arrays "plus", "minus", "times", "div".
inline constexpr std::uint16_t CODE_HISSAN_PLUS = 7211;
inline constexpr std::uint16_t CODE_HISSAN_MINUS = 7213;
inline constexpr std::uint16_t CODE_HISSAN_TIMES = 7298;
inline constexpr std::uint16_t CODE_HISSAN_DIV = 7299;

// The unstyled plain record of an entity; null when unknown or the table is not loaded.
inline const tagCODEDATA* FindEntityRecord(const char* name) { return FindEntity(name, 0, 0, nullptr, 0); }
// The first record of a Unicode value with the given style bits.
inline const tagCODEDATA* FindUnicodeRecord(char16_t unicode, bool italic = false, bool bold = false) {
  return FindUnicode(unicode, italic ? 1 : 0, bold ? 1 : 0, nullptr);
}
inline bool HasCodeAttribute(const tagCODEDATA* record, std::uint16_t bits) {
  return record != nullptr && (record->attribute & bits) != 0;
}
inline bool IsCode(const tagCODEDATA* record, std::uint16_t code) { return record != nullptr && record->code == code; }
