// Pieces the table dialogs share: the up-down arrows bound to a number edit, reading a
// number the way the dialog class's data exchange does (with its message when the text is
// not one), the Japanese font list and the point-size box, and the colour sample with its
// half-tone corner.
#pragma once

#include <QWidget>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Dialog.h"
#include "platform/ui/UpDown.h"
#include "platform/win/types.h"

class QPainter;
class QPalette;

namespace table_dialogs {

// The up-down arrows of the table dialogs are the dialog layer's.
using ui::AddUpDown;
using ui::UpDown;
using ui::UpDownOf;

// The edit's text as a whole number, as the dialog class's data exchange reads it. When it
// is not one (or negative where nonNegative asks otherwise), the standard message is shown,
// the edit gets the focus with its text selected, and the answer is false.
bool ExchangeInt(ui::Dialog& dialog, int id, int* value, bool nonNegative);

// The screen's font families with Japanese characters, without the vertical-writing ones
// (whose names begin with "@").
std::vector<std::u16string> JapaneseFontFamilies();

// The entries of a point-size box, each carrying its number.
inline constexpr int kPointSizes[] = {9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 28, 32};
// Fills an editable combo with the sizes and shows `preset`: its entry, or else (when a
// size is preset) the text "%dpt".
void FillSizeBox(const ui::DialogItem& box, int preset);
// The number at the start of a size text ("12pt" gives 12); 0 when it starts with none.
int LeadingNumber(std::u16string_view text);

// A colour sample: the colour when enabled, the button face otherwise; with `halftone`
// (and enabled) the triangle below the diagonal from the top-right to the bottom-left
// corner shows the colour mixed half and half with white.
void PaintColorSample(QPainter& painter, const QRect& rect, const QPalette& palette, bool enabled, COLORREF color,
                      bool halftone);
QColor ToQColor(COLORREF color);

}  // namespace table_dialogs
