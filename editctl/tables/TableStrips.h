// The pixel geometry of a cell-form table in the table view: one strip per axis.
//
//   CTableStrip   one rectangle per column (orientation kColumnStrip, laid left to right)
//                 or per row (kRowStrip, top to bottom). Each rectangle is the numbered
//                 header box of its column or row; its extent along the axis is the
//                 column's width or the row's height, and a cell's rectangle takes its
//                 left and right from the column entries and its top and bottom from the
//                 row entries.
//
// Entries touch: each starts where the previous one ends, so every change of one entry's
// size moves all entries after it. No resize makes an entry smaller than the minimum,
// which is also the width of the grab zone at each edge of a header box. Every index that
// comes from outside is bounded at both ends: a call with an index outside the entries
// changes nothing and answers false (or the "none" value its comment gives).
#pragma once

#include <optional>
#include <vector>

#include "editctl/tables/TableModel.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/xml/Node.h"

inline constexpr int kRowStrip = 0;
inline constexpr int kColumnStrip = 1;

// Where the view puts its strips: the column header band along the top starting right of
// the row header band, the row header band down the left below it.
struct TableStripSettings {
  int originX = 0;
  int originY = 0;
  int defaultWidth = 0;
  int defaultHeight = 0;
  int minimum = 0;
};
inline constexpr TableStripSettings kViewColumnStrip{50, 0, kDefaultColumnWidth, 30, kMinContentStripSize};
inline constexpr TableStripSettings kViewRowStrip{0, 30, 50, kDefaultRowHeight, kMinContentStripSize};

// The notification code (high word of WM_COMMAND's wParam) a border drag sends the view's
// parent after a column or row was resized.
inline constexpr WORD kTableViewSizeChanged = 0x2001;

// What a press on a header box grabs.
enum class StripZone : int { Middle = 0, LeftEdge = 1, RightEdge = 2, TopEdge = 3, BottomEdge = 4 };

class CTableStrip {
 public:
  // count entries of the default size; a count below 0 makes none, one past the table
  // limits is bounded to them.
  void Init(int orientation, const TableStripSettings& settings, int count);
  // The entries from the `col` (column strip) or `row` children of the table element, in
  // document order, each of its `width` (`height`), the default size when absent. With
  // no such children the entries stay as they were.
  void Load(int orientation, const TableStripSettings& settings, xml::Node table);
  // One entry per size, in order (sizes below the minimum are raised to it).
  void InitSizes(int orientation, const TableStripSettings& settings, const std::vector<int>& sizes);
  // Appends a `col` (`row`) element per entry with pos from 1 and its width (height);
  // false when the element is null.
  bool WriteElements(xml::Node table) const;

  // A new default-size entry before index, later entries moving on; appended when index
  // is at or past the end (or the strip is empty). An index below 0 inserts first.
  void InsertAt(int index);
  bool Remove(int index);
  // Moves the far edge (right, bottom) by delta and every later entry with it; an entry
  // left below the minimum gets the minimum. False, changing nothing, for a bad index or
  // a delta that would put the far edge before the near one.
  bool Resize(int index, int delta);
  bool SetSize(int index, int size);
  void EnforceMinimum();
  // The entries become the rectangles (the minimum enforced).
  void Assign(const std::vector<RECT>& entries);
  // Moves every entry from index on.
  void Offset(int index, int dx, int dy);

  int Count() const { return static_cast<int>(entries_.size()); }
  int Orientation() const { return orientation_; }
  const TableStripSettings& Settings() const { return settings_; }
  // The rectangle; all four -1 for an index outside the entries.
  RECT GetEntry(int index) const;
  // The size along the axis of each entry.
  std::vector<int> Sizes() const;
  // First entry's left and top, last entry's right and bottom; all 0 without entries.
  RECT GetExtent() const;
  // The first entry holding the point (left <= x < right, top <= y < bottom); -1 none.
  int FindEntry(int x, int y) const;
  // FindEntry at the coordinate along the axis, probing just inside the header band.
  int HitTestAxis(int coordinate) const;
  // The entry holding the point and the zone of it pressed; none outside every entry.
  std::optional<std::pair<int, StripZone>> HitTestBorder(int x, int y) const;
  // The entry a press at the point starts to resize: the one whose far edge is grabbed
  // (the one before, for a near edge; entry 0 for the first near edge); -1 when the
  // press is in the middle of a box or outside the strip.
  int BorderDragEntry(int x, int y) const;

  // A range outside the entries clears the highlight and the active flag.
  void SetHighlight(int first, int last, bool active);
  std::pair<int, int> Highlight() const { return {highlightFirst_, highlightLast_}; }
  bool Active() const { return active_; }
  // The first highlighted entry while active, -1 otherwise.
  int GetDragIndex() const { return active_ ? highlightFirst_ : -1; }
  bool Changed() const { return changed_; }
  void ClearChanged() { changed_ = false; }

  // The header boxes that meet the paint rectangle, each with its 1-based number.
  void Draw(HDC dc, const RECT& paint) const;
  // A press at start (client pixels of the view; the pointer when null) on a border of a
  // header box: the entry before the border follows the pointer until the left button
  // is released, a dotted frame showing it across the cells (tableRect, logical pixels)
  // and the view repainted at each move. The view's mapping is dc's; clientRect is its
  // client area. When the size changed, the view's parent gets WM_COMMAND with
  // kTableViewSizeChanged; true then. TableStripDrag.cpp.
  bool TrackBorder(HWND view, HDC dc, const RECT& tableRect, const RECT& clientRect, const POINT* start = nullptr);

 private:
  int Near(const RECT& r) const { return orientation_ == kColumnStrip ? r.left : r.top; }
  int Far(const RECT& r) const { return orientation_ == kColumnStrip ? r.right : r.bottom; }
  // Sets the entry's size, moving later entries; the far edge it ends at.
  int DragTo(int index, int coordinate);
  // An entry starting at `start` along the axis, `size` long.
  RECT MakeEntry(int start, int size) const;
  // Moves entries from index on along the axis.
  void Shift(int index, int delta);
  bool Valid(int index) const { return index >= 0 && index < Count(); }

  int orientation_ = kColumnStrip;
  bool active_ = false;
  bool changed_ = false;
  std::vector<RECT> entries_;
  TableStripSettings settings_{};
  int highlightFirst_ = -1;
  int highlightLast_ = -1;
};

// Whether the two rectangles share a pixel.
constexpr bool RectsMeet(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// --- cells on the strips ---

// The cell's pixel rectangle: its first column entry's left and row entry's top, its last
// column entry's right and row entry's bottom. A span reaching past the strips ends at
// their last entry; none when the cell's top-left slot is outside the strips.
std::optional<RECT> CellRect(const CellFormCell& cell, const CTableStrip& columns, const CTableStrip& rows);
// The slot (row, column) under the point; none outside the strips.
std::optional<std::pair<int, int>> HitTestSlot(const CTableStrip& columns, const CTableStrip& rows, int x, int y);
// The rectangle of the cell covering the slot; none when no cell does.
std::optional<RECT> CellRectAt(const CTableModel& model, int row, int column, const CTableStrip& columns,
                               const CTableStrip& rows);
// The union of the selected cells' rectangles; an empty rectangle when nothing is
// selected.
RECT SelectionRect(const CTableModel& model, const CTableStrip& columns, const CTableStrip& rows);
// The frame the view shows round the selection: SelectionRect, widened to the whole
// column (row) entry when a whole column (row) is selected.
RECT SelectionFrame(const CTableModel& model, const CTableStrip& columns, const CTableStrip& rows);

// Builds both strips of the view for a table element the model has loaded: sizes from
// its `col` and `row` elements when they match the declared counts, otherwise default
// sizes widened to the content (measure). False, leaving the strips, when the element
// declares no usable size.
bool LoadTableStrips(const CTableModel& model, xml::Node table, const CellContentMeasure& measure, CTableStrip& columns,
                     CTableStrip& rows);
