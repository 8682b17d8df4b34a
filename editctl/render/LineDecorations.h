// What a line draws beside its nodes: the heading label (its section number) left of
// the line, and the reading-mode mark in the holder's left margin.
#pragma once

#include <functional>

#include "editctl/render/LineLayout.h"
#include "platform/gdi/GdiTypes.h"

class CLineBlock;

// Label backgrounds (0x00BBGGRR) of the three heading styles.
inline constexpr COLORREF kSectionLabelBackground = 0xE0E0FF;
inline constexpr COLORREF kSubsectionLabelBackground = 0xE0FFE0;
inline constexpr COLORREF kSubsubsectionLabelBackground = 0xE0FFFF;
inline constexpr COLORREF kPrintedLabelBackground = 0xFFFFFF;

// Reading-mode marks: icon resources by `read_mode` 0, 1, 2, and the braille mark.
inline constexpr int kReadModeIconBase = 150;
inline constexpr int kBrailleIcon = 153;
inline constexpr int kMarkIconSize = 8;
inline constexpr int kMarginBarWidth = 10;
inline constexpr COLORREF kBrailleBarColor = 0x00FFFF;
inline constexpr COLORREF kBrailleModifiedBarColor = 0x00C0FF;

// Draws a styled line's label at its label position, opaque, clipped to the label's
// width from the line's left edge over the line's height. scaleFrom and scaleTo (both
// or neither) scale the line for printing; the background is then white. Text colour,
// background, mode and font of the device context are put back. False for a line
// without a style.
bool DrawStyleLabel(const CLineBlock& line, const LineLayoutHolder& holder, HDC dc, const POINT* scaleFrom,
                    const POINT* scaleTo, int unused, bool scaled);

// The icon of a reading-mode mark by resource number (150-153); the caller destroys
// it. Null for other numbers.
HICON CreateReadModeIcon(int resource);

// Draws the line's reading-mode icons (and the braille bar) in the holder's left
// margin; true when an icon was drawn. icons: where the icons come from; unset, the
// built-in ones (CreateReadModeIcon).
bool DrawReadModeMark(const CLineBlock& line, const LineLayoutHolder& holder, HDC dc,
                      const std::function<HICON(int resource)>& icons = {});
