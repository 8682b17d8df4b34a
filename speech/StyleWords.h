// The styled runs (italic, bold, underline, strike-through, superscript, subscript, TeX)
// that the text reader and the inline formula reader both speak as their content between
// two reading strings. One table serves both, so a run reads the same in a paragraph and
// inside a formula's text.
#pragma once

#include <string_view>

// The strings are held as the addresses of their exported pointers and read at the time
// of reading: switching the read mode moves the pointers, never the table.
struct StyleWords {
  std::u16string_view tag;
  const char16_t* const* start;
  const char16_t* const* end;
};

// The reading strings of the styled run named tag, or null for any other element.
const StyleWords* FindStyleWords(std::u16string_view tag);
