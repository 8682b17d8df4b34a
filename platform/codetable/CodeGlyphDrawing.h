// Drawing a code's glyph at a given size: the picture of a code that lists and menus
// show beside its name (the reading-table editor's rows, owner-drawn code menus).
//
// A record is drawn from its own font (the code font it names; the first code font for
// records that use the editor's fonts) with its drawn character: the glyph code point,
// else the display character, else the Unicode value. Codes that have no character
// (functions and other named codes) show their replacement text, else their name. The
// text is centred in its box and shrunk so that it fits the box's width; nothing is
// drawn outside the box. Drawing uses the device context's text colour over a
// transparent background and leaves the context's state as it was.
#pragma once

#include <string>

#include "platform/codetable/CodeData.h"
#include "platform/gdi/GdiTypes.h"

// A code font as a LOGFONT (lfHeight as the table stores it).
LOGFONTW CodeLogFontToLogFont(const tagCODELOGFONT& font);

// The text a record shows: its character, or for a code without one its replacement
// text or name.
std::u16string CodeGlyphText(const tagCODEDATA& record);

extern "C" {

// Draws code number `code` with character height `size` pixels into the square of side
// boxSize whose top-left corner is the device context's current position (MoveToEx).
// 1 when drawn; 0 for a null device context, an unknown code or a size below 1.
int DrawOrvaneCodeCharEx(HDC dc, int boxSize, unsigned code, int reserved, int size);

// Draws the record with character height `height` pixels into the rectangle. 1 when
// drawn; 0 for a null device context, rectangle or record, an empty rectangle or a
// height below 1.
int DrawOrvaneCodeCharCEx(HDC dc, const RECT* rect, const tagCODEDATA* record, int reserved, int height);

}  // extern "C"
