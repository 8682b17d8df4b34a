// The table model: one cell-form table (CellFormTable.h) as the table editor edits it.
//
//   CTableModel
//     table     the records: cells in model order (load or creation order, not
//               sorted), header counts and colour, line colour
//     selecting a selection is shown; whole-row / whole-column index (-1 none)
//   CellFormCell::selected / current / changed   per-cell editing state
//
// What stays true after every edit: each slot of the grid is covered by exactly one
// cell and every span is >= 1 (a table loaded with holes or overlaps keeps them, and a
// slot then belongs to the first cell covering it); the grid is at most
// kMaxCellFormRows x kMaxCellFormColumns; the grid's size is the largest column and row
// end over the cells. Slots, rows and columns are 0-based; every index that comes from
// outside is bounded at both ends before it is used.
//
// Content is never lost except by a delete: a merge joins the merged cells' paragraphs
// in reading order (row, then column of their top-left slots), a split leaves all of
// them in its first cell. Only deleting a row or column and clearing the selected
// contents drop content.
//
// Pixel geometry lives in the view's two strips (one size per column and per row); the
// equal split takes their sizes and splits entries where its parts need new edges. The
// model draws nothing and sends nothing: the selection calls return the slot range they
// selected, for the view to show and announce.
#pragma once

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "editctl/tables/CellFormTable.h"

// An inclusive rectangle of slots.
struct SlotRange {
  int top = 0;
  int left = 0;
  int bottom = -1;
  int right = -1;
  friend bool operator==(const SlotRange&, const SlotRange&) = default;
};

// Line kinds (left, top, right, bottom; TableLineKind, TLK_NOT_CLEAN on a side of a
// selection that is not a clean edge) and their colours.
struct CellBorders {
  std::array<int, 4> kinds{TLK_NONE, TLK_NONE, TLK_NONE, TLK_NONE};
  std::array<ColorRef, 4> colors{};
};

// Border arguments that leave a side as it is (the cell settings dialog offers the
// second for sides whose cells differ).
inline constexpr int kBorderUnchanged = -1;
inline constexpr int kBorderMixed = 6;

enum class TableMove { Left, Up, Right, Down };

struct CellColors {
  ColorRef cell = SystemWindowColor();
  ColorRef text = SystemWindowTextColor();
  ColorRef math = kDefaultMathColor;
};

struct CellContentSize {
  int width = 0;
  int height = 0;
};
// Measures a cell's content in pixels (the drawing layer lays it out).
using CellContentMeasure = std::function<CellContentSize(const CellFormCell&)>;

class CTableModel {
 public:
  CTableModel() = default;
  // Cells share their content documents when copied, so a model is moved, never copied.
  CTableModel(const CTableModel&) = delete;
  CTableModel& operator=(const CTableModel&) = delete;
  CTableModel(CTableModel&&) = default;
  CTableModel& operator=(CTableModel&&) = default;

  // --- loading and writing (the markup of CellFormTable.h) ---
  // Replaces the model by the table; on failure the model is left as it was.
  CellFormLoadResult LoadTable(xml::Node element);
  // The whole table onto element (sizes, header attributes, line colour, cells).
  bool WriteTable(xml::Node element) const;
  // The selected cells as a block of their own starting at row 1, column 1; false when
  // nothing is selected.
  bool WriteSelection(xml::Node element) const;
  // Column widths (columns true) or row heights for the element's strips, widening
  // strips without sizes to the widest (tallest) non-empty content starting there.
  std::optional<std::vector<int>> StripSizes(xml::Node element, bool columns, const CellContentMeasure& measure) const;
  int ColumnContentWidth(int column, const CellContentMeasure& measure) const;
  int RowContentHeight(int row, const CellContentMeasure& measure) const;

  // --- queries ---
  const CellFormTable& Table() const { return table_; }
  int CellCount() const { return static_cast<int>(table_.cells.size()); }
  // The cell at the index; an empty unplaced cell (row and column -1) past either end.
  const CellFormCell& Cell(int index) const;
  int ColumnCount() const { return table_.ColumnCount(); }
  int RowCount() const { return table_.RowCount(); }
  // The index of the first cell covering the slot; -1 when none.
  int FindCell(int row, int column) const;
  int FindCurrent() const;
  bool IsModified() const;
  // A deep copy of the content of the cell at the slot; null when there is none.
  xml::Document GetCellContent(int row, int column) const;
  // The cell's content as markup text; empty for a bad index.
  std::u16string GetCellMarkup(int index) const;

  // --- selection queries ---
  // The top-left selected cell: the first in model order, replaced by each later one
  // whose row and column are both not greater; -1 when nothing is selected.
  int FirstSelected() const;
  // The cell at (largest row, largest column) over the selected cells' top-left slots.
  int LastSelected() const;
  // From the first selected cell, the last selected cell reached going right (down).
  int LastSelectedRight() const;
  int LastSelectedDown() const;
  // Width and height in slots of the selection walked from its first cell; 0, 0 when
  // nothing is selected.
  std::pair<int, int> GetSelectionSize() const;
  int SelectedCount() const;
  bool HasSelectedContent() const;
  bool HasSelectedMergedCell() const;
  // The selected cells' bounding box when they fill it exactly as whole cells (what
  // merging and splitting need); none otherwise.
  std::optional<SlotRange> SelectedBlock() const;
  // The first selected cell's colours, alignment bits and font size with its face; the
  // defaults (alignment left and middle, size 0) when nothing is selected.
  CellColors GetSelectionColors() const;
  int GetSelectionAlign() const;
  int GetSelectionFont(std::u16string* face) const;
  bool Selecting() const { return selecting_; }
  int WholeRow() const { return wholeRow_; }
  int WholeColumn() const { return wholeColumn_; }

  // --- selection ---
  void SetAllSelected(bool selected);
  void SelectRange(const SlotRange& range, bool selected);
  void SelectColumn(int column, bool selected);
  void SelectRow(int row, bool selected);
  // Only the cell at the slot selected and current; its range, none when no cell is
  // there (the selection is then empty).
  std::optional<SlotRange> SelectCell(int row, int column);
  bool SetCurrentCell(int row, int column);
  void ClearCurrent();
  // Whole row or column through the header boxes: an index of -1 stands for "all".
  void SetSelectionMode(bool selecting, int row, int column);
  // The smallest range from the first cell's top-left to the second cell's bottom-right
  // that no cell crosses; an empty range (bottom -1) when either index is no cell.
  SlotRange ExpandRange(int first, int second) const;
  // A drag from the anchor slot to the slot: the range between them, grown over merged
  // cells, becomes the selection; none (nothing changed) when either slot has no cell.
  std::optional<SlotRange> SelectDrag(int anchorRow, int anchorColumn, int row, int column);
  // An arrow key without Shift: the neighbour of the current cell (or the first
  // selected) becomes the only selected and current cell; at an edge the cell stays.
  std::optional<SlotRange> MoveByKey(TableMove move);
  // An arrow key with Shift: one edge of the selection moves by a cell; the current
  // cell stays.
  std::optional<SlotRange> ExtendSelection(TableMove move);

  // --- cell attributes (each selected cell) ---
  // Both nibbles of bits replace the cell's when both are set, else only the one set.
  void SetSelectionAlign(int bits);
  void SetSelectionCellColor(ColorRef color);
  void SetSelectionTextColor(ColorRef color);
  void SetSelectionMathColor(ColorRef color);
  // A size >= 1 and a non-empty face are set on the content.
  void SetSelectionFont(std::u16string_view face, int size);
  // Leaves each selected cell one empty paragraph.
  void ClearSelectedContents();
  // Alignment of all cells (row and column -1), of a column (row -1), of a row (column
  // -1) or of one cell; an index past the grid does nothing.
  void SetAlign(int bits, int row, int column);
  // A deep copy of content becomes the content of the cell at the slot, its paragraphs
  // aligned left as the reader gives them; false (the cell then holds one empty
  // paragraph) when content is null, false without a cell.
  bool SetCellContent(int row, int column, const xml::Document& content);
  // The drawing font size of the cell at the slot (a paste taken back puts it back);
  // false without a cell.
  bool SetCellFontSize(int row, int column, int size) {
    const int index = FindCell(row, column);
    if (index < 0) return false;
    At(index).fontSize = size;
    return true;
  }

  // The table's line colour and header settings; neither marks the table changed (the
  // editor tracks them itself).
  void SetLineColor(ColorRef color) { table_.lineColor = color; }
  void SetHeader(int rows, int columns, std::u16string color) {
    table_.headerRows = std::max(0, rows);
    table_.headerColumns = std::max(0, columns);
    table_.headerColor = std::move(color);
  }

  // --- grid shape (TableModelEdits.cpp) ---
  // rows x columns empty cells without lines; false when either is below 1 or past the
  // limits.
  bool NewTable(int rows, int columns);
  // Before index (below 0: before the first; past the end: appended); false at the
  // limit.
  bool InsertColumn(int index);
  bool InsertRow(int index);
  // The column (row) index, bounded to the grid; false, deleting nothing, when it is
  // the only one.
  bool DeleteColumn(int index);
  bool DeleteRow(int index);
  // The selected block becomes its top-left cell, holding every merged cell's content
  // in reading order; false when the selection is no block of whole cells.
  bool MergeCells();
  // Every selected merged cell becomes one cell per slot; the first keeps the content.
  bool UnmergeCells();
  // The selected block becomes columnParts x rowParts cells of equal pixel size,
  // splitting strip entries (columnSizes, rowSizes: one size per column and row) where
  // a part edge needs one; the first part holds all the block's content. Parts are
  // bounded to 1 .. the limits; false when the selection is no block, the strips do not
  // match the grid, or the grid would grow past the limits.
  bool SplitSelection(int columnParts, int rowParts, std::vector<int>& columnSizes, std::vector<int>& rowSizes);
  // After strip entry n was split in two: cells after n move on, cells over n grow.
  void ColumnEntrySplit(int n);
  void RowEntrySplit(int n);
  // Completes the grid of the table element's declared size with empty cells.
  bool FillHoles(xml::Node element);
  // The cell's sides take the facing lines of the cells beside its first row and
  // column.
  void InheritNeighbourBorders(int index);

  // --- borders ---
  // The selection's outer lines: the first selected cell's, its last cell's right and
  // bottom, TLK_NOT_CLEAN on a side that is no clean edge. False (borders untouched)
  // when nothing is selected.
  bool GetSelectionBorders(CellBorders& borders) const;
  // Each side of the set, in the order left, top, right, bottom; setColor per side.
  bool SetSelectionBorders(const CellBorders& borders, const std::array<bool, 4>& setColor);
  // Whether the side (CellSide) of the selection is a clean edge; unless queryOnly, a
  // clean side gets the kind on the selection and the facing side of its neighbours. A
  // kind of kBorderUnchanged, kBorderMixed or no kind changes nothing and answers
  // false.
  bool SetSideBorder(int kind, int side, ColorRef color, bool setColor, bool queryOnly);
  // Inner lines of the selection: horizontal and vertical kinds, each unchanged when it
  // is no kind (kBorderUnchanged, kBorderMixed).
  void SetInnerBorders(int horizontal, int vertical);

 private:
  CellFormCell& At(int index) { return table_.cells[static_cast<std::size_t>(index)]; }
  // A new placed cell: empty (no content document yet), no lines, the changed mark.
  CellFormCell NewCell(int row, int column) const;
  void SetSelectionColor(ColorRef CellFormCell::*which, ColorRef color);
  bool InsertLine(bool columns, int index);
  bool DeleteLine(bool columns, int index);
  void EntrySplit(bool columns, int n);
  // Whether a side (CellSide) of the selection lies on a line no cell crosses.
  bool SideIsClean(int side) const;
  // Every change of a cell's slot, span, or of the list of cells calls this before the
  // next FindCell.
  void ShapeChanged() { slotIndexValid_ = false; }
  void BuildSlotIndex() const;
  std::vector<int> SelectedInReadingOrder() const;

  CellFormTable table_;
  bool selecting_ = false;
  int wholeRow_ = -1;
  int wholeColumn_ = -1;
  // The first cell covering each slot, row-major over the grid, so that finding the
  // cell at a slot does not walk every cell; rebuilt lazily after a shape change. A
  // table whose cells overlap too much to index is searched cell by cell instead
  // (slotIndexColumns_ -1).
  mutable std::vector<int> slotIndex_;
  mutable int slotIndexRows_ = 0;
  mutable int slotIndexColumns_ = 0;
  mutable bool slotIndexValid_ = false;
};
