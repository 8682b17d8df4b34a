// Colour helpers of drawing: blends, the word-division mark colour and type, and the
// colour of a line style's label.
//
// Colours are COLORREF-shaped (0x00BBGGRR). Style tables and profiles hold 0xRRGGBB
// and are turned around here, once, where they are read.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/gdi/GdiTypes.h"

// Each channel a + MulDiv(b - a, numerator, denominator); a denominator of 0 keeps a.
COLORREF BlendColor(COLORREF a, COLORREF b, int numerator, int denominator);
// Each channel (c + 255) / 2.
COLORREF LightenColor(COLORREF color);

// The word-division mark colour: the profile value until set, "0x00A200" by default.
COLORREF GetWakachigakiColor();
// Sets the colour and hands it to the colour writer.
void SetWakachigakiColor(COLORREF color);
// Sets the mark type, kept within 0..7 (the remainder by 8, never negative), and hands
// it to the type writer.
void SetWakachigakiType(int type);
// Where a changed mark type or colour is kept: the library's start installs the writers
// of its profile values; without writers a change lasts for the run.
using WakachigakiTypeWriter = void (*)(int type);
using WakachigakiColorWriter = void (*)(COLORREF color);
void SetWakachigakiWriters(WakachigakiTypeWriter type, WakachigakiColorWriter color);
// The type and colour read from the profile at the start, taken as they are (nothing is
// written back); a type outside 0..7 draws the first mark.
void LoadWakachigakiSettings(int type, COLORREF color);

// The fill of a header cell for a colour text of the table ("#RRGGBB", "rgb(...)",
// "rgba(...)"): the colour, mixed with the background by its opacity when that is 99 %
// or less. A colour given without an opacity is opaque. False when the text is no
// colour.
bool HeaderFillColor(std::string_view colorText, COLORREF background, COLORREF* fill);

// The label colour of line style `style` (12 and above): the style's 0xRRGGBB entry
// of lineTagColors turned into a COLORREF, red for a style past the table's end, and
// false for a style below 12 (no label).
bool LineStyleLabelColor(int style, std::span<const std::uint32_t> lineTagColors, COLORREF* color);
