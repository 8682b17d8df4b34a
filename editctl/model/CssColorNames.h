// The CSS named colours that span styles may use: the 140 names of CSS Color level 3
// (the HTML 4 names and the X11 extension) with every grey spelled "gray" except
// "lightgrey". The other level-3 spellings (grey, darkgrey, dimgrey, darkslategrey,
// lightslategrey, slategrey, lightgray) and "transparent" are not names here.
#pragma once

#include <span>
#include <string_view>

#include "platform/win/types.h"

struct CssColorName {
  std::u16string_view name;  // lower case
  COLORREF color;            // 0x00BBGGRR
};

// The colour of a name, letter case ignored; 0xFFFFFFFF (-1) when it is not a name.
COLORREF LookupColorName(std::u16string_view name);

// The table, sorted by name.
std::span<const CssColorName> CssColorNames();
