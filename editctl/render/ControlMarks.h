// The marks of the edit control's own fonts, drawn with lines and shapes.
//
// The control writes two kinds of marks as single characters of private fonts that are
// not installed here: the word-division marks (characters "0"-"7" and "@"-"G" of its
// control font, a first and a second mark for each of the eight mark types) and the
// heads of extensible arrows (characters "!", "\"", "#", "$", "2", "3" of the arrows'
// code font). Code keeps asking for a mark by its character, as it would ask the font,
// and this unit measures and draws the mark in its place. The two sets overlap in "2"
// and "3", so the caller names the set.
//
// Geometry: a mark is as high as the cell height it is asked at and as wide as its own
// share of that height (its advance); shapes scale with the height, bars and strokes
// stay at least one pixel thick. An arrow head carries the start of its shaft, so that a
// column of it can be stretched across the gap between two heads: the columns from 45 %
// to 55 % of its advance are plain shaft in every head, and a single head's shaft runs
// on from there to its tail end. Shafts run at half height; the two arrows of a pair
// ("2" left end, "3" right end: a right arrow over a left arrow) at one third and two
// thirds.
#pragma once

#include "platform/gdi/GdiTypes.h"

enum class MarkSet {
  WordDivision,  // the control font's word-division marks
  ArrowHead,     // the heads of the extensible arrows
};

// Whether `ch` is a mark of the set.
bool IsControlMark(MarkSet set, char16_t ch);

// Advance and height of the mark at a cell height in pixels; {0, 0} for a character
// that is not a mark of the set or a height below 1.
SIZE MeasureControlMark(MarkSet set, char16_t ch, int height);

// Draws the mark with its cell's top-left corner at (x, y) in `color`. The device
// context's pen and brush are put back, and the objects made for the mark deleted,
// before it returns. False, drawing nothing, where MeasureControlMark gives {0, 0}.
bool DrawControlMark(HDC dc, MarkSet set, char16_t ch, int x, int y, int height,
                     COLORREF color);
