// Layout of one document line: floating pictures take room at the left and right
// edges, the nodes are laid out once in a single long row and then wrapped into display
// rows (CanBreakBefore), equation numbers are placed, a group box is indented, the rows
// are aligned, continuation rows starting with "=" line up, and the line moves to its
// place. The holder's layout pass calls it line by line and stacks the lines.
//
// Measure once, then move: node rectangles are measured by a single row layout and
// only offset afterwards. Results are written to the line (rows, row rectangles, float
// areas, label position, content indent, row-start marks NF_ROWSTART).
//
// Coordinates: device pixels, y downward. Inside the line, before its final move, the
// first row's top is 0 and x = 0 is the left edge of the available width.
#pragma once

#include <cstdint>
#include <functional>

#include "editctl/render/NodeLayout.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/win/types.h"

class CCharNode;
class CLineBlock;

// Library-wide: while set, line layout does nothing. The document loader holds it while
// it builds lines; the drawing exports clear it while they lay out their own holder.
extern bool bLayoutSuspended;

// Sets (or clears) the layout lock for a scope and puts the previous value back.
class CLayoutSuspension {
 public:
  explicit CLayoutSuspension(bool suspend = true) : previous_(bLayoutSuspended) { bLayoutSuspended = suspend; }
  ~CLayoutSuspension() { bLayoutSuspended = previous_; }
  CLayoutSuspension(const CLayoutSuspension&) = delete;
  CLayoutSuspension& operator=(const CLayoutSuspension&) = delete;

 private:
  bool previous_;
};

// Holder option bit: a single-line control (a left-aligned line never wraps).
inline constexpr std::uint32_t kLineOptionSingleLine = 0x2;

// Floats of earlier lines still count this far above the line's top.
inline constexpr int kFloatLookBack = 800;
// Width a single-line control lays a left-aligned line out in.
inline constexpr int kNoWrapWidth = 10000000;
// The wrapping scan stops after this many steps, whatever the line holds.
inline constexpr int kWrapStepLimit = 200000;
// A page-break line grows by this fraction of a space's height in the GUI font.
inline constexpr int kPageBreakGrowNumerator = 12;
inline constexpr int kPageBreakGrowDenominator = 10;

// What line layout reads of the holder (CEditBase and the drawing exports' holders).
struct LineLayoutHolder {
  // Fonts, spacing and the node measurer hooks; nodes.fonts gives H (its pixel height).
  LayoutHolder nodes;
  std::uint32_t options = 0;  // kLineOptionSingleLine
  int extraLineSpacing = 0;   // added (less one) between rows when positive
  int leftMargin = 0;         // x of the margin marks
  COLORREF textColor = 0;
  // Lays every node of the line out in one row with the pen at (x, y). Unset: the node
  // renderer (LayoutCharNodes) with the two pass-through options.
  std::function<void(CLineBlock& line, HDC dc, int x, int y)> layoutRow;
};

// Lays out the line with its top-left at (x, y) within `width`. `unused` is accepted
// and ignored; passThroughFlag and passThrough go to LayoutCharNodes unchanged.
// Returns the number of display rows; 0, changing nothing, while bLayoutSuspended is
// set or the line's layout is disabled.
int LayoutLine(CLineBlock& line, const LineLayoutHolder& holder, HDC dc, int x, int y, int width, int unused,
               bool passThroughFlag, void* passThrough);

// The order of the top-level nodes layout works in: floating pictures first (left
// floats before right floats), everything else by its position. Equal alignments keep
// their position order, so repeated layouts never reorder the document.
bool CompareForFloatOrder(const CCharNode* a, const CCharNode* b);

// Lines up rows that begin with a top-level "=" under the first "=" of the first row.
void AlignContinuationRows(CLineBlock& line);

void AppendRowRect(CLineBlock& line, const RECT& rect);

// The display size of a picture node as the node renderer gives it (scale included).
SIZE PictureDisplaySize(const LayoutHolder& holder, const CCharNode& node);
// The picture alignment of a picture node (0 top ... 4 floating right); 0 otherwise.
int PictureAlignment(const LayoutHolder& holder, const CCharNode& node);

// The font of a line's label (the holder's font of the line's size level, style 0,
// the font of the digits' code record); null without a font set.
FontEntry* LabelFontEntry(const LayoutHolder& holder, const CLineBlock& line);
