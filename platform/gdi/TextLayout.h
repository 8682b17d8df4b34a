// Line breaking for DrawText: prefix characters, hard line breaks and word wrapping.
//
// Kept apart from drawing so that it depends only on a width function. Breaks fall
// after runs of spaces (which are dropped at the break) and, unless
// DT_NOFULLWIDTHCHARBREAK is given, before and after every full-width character, as
// Japanese text breaks between any two characters. A word wider than the rectangle
// stays whole and overflows, unless DT_EDITCONTROL asks to break it between characters.
#pragma once

#include "platform/gdi/GdiTypes.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace gdi {

struct TextLine {
  std::u16string text;
  int width = 0;
  int prefix = -1;  // index in `text` of the character to underline, or -1
};

using MeasureText = std::function<int(std::u16string_view)>;

// Removes prefix marks: "&x" underlines x (the last such mark counts), "&&" is "&".
// Returns the index of the underlined character in the result, or -1.
int StripPrefixes(std::u16string& text);

std::vector<TextLine> BreakLines(std::u16string_view text, UINT format, int width,
                                 const MeasureText& measure);

}  // namespace gdi
