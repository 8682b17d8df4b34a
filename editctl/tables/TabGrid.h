// CTabGrid: a temporary grid of rows and cells over the content sequence of a tab
// table (TabTable.h), or, with the owner check skipped, over any array sequence whose
// cells are separated by Tab and NewLine nodes (an equation array).
//
// Copy mode: a read-only view. Each cell lists its nodes ending with its separator; the
// sequence is untouched and the grid owns no node. Editing a copy-mode grid is refused.
//
// Move mode: the cell nodes leave the sequence and belong to the grid; separators and
// the end node stay until StoreToLine, which writes the cells back as a rectangular
// table (short rows padded, new separators and a new end node) and hands the nodes
// back. Nodes after the last NewLine (typed past the grid) are kept in the
// bottom-right cell rather than lost. The destructor stores a move-mode grid that was
// not stored yet, then frees rows and cells.
//
// Every row holds exactly GetColumnCount() cells. A grid that cannot form (link kind
// not 0, owner not a table node when checked, no rows, more than kMaxTableRows rows or
// kMaxTableColumns columns, or no memory) is empty: 0 rows and 0 columns.
#pragma once

#include <memory>
#include <vector>

#include "platform/win/types.h"

class CCharNode;
class CCharNodes;

class CTabCell {
 public:
  // A cell that owns its nodes frees them with itself (a move-mode cell).
  explicit CTabCell(bool ownsNodes = false) : ownsNodes_(ownsNodes) {}
  ~CTabCell();
  CTabCell(const CTabCell&) = delete;
  CTabCell& operator=(const CTabCell&) = delete;

  int GetNodeCount() const { return static_cast<int>(nodes_.size()); }
  bool IsEmpty() const { return nodes_.empty(); }
  CCharNode* GetNode(int index) const;  // null outside the range
  CCharNode* GetFirstNode() const { return GetNode(0); }
  CCharNode* GetLastNode() const { return GetNode(GetNodeCount() - 1); }
  // Appends; false (nothing changed) when the array cannot grow.
  bool AddNode(CCharNode* node);
  // Makes room for count nodes (throws std::bad_alloc when it cannot).
  void Reserve(int count);
  // Hands the nodes out, in order; an owning cell gives up their ownership.
  std::vector<CCharNode*> TakeNodes();
  bool OwnsNodes() const { return ownsNodes_; }

  // The union of the cell's node rectangles with their child sequences; with
  // rightAtLastNodeLeft the right edge is the last node's left edge. Empty cell: an
  // empty rectangle.
  RECT GetBounds(bool rightAtLastNodeLeft) const;
  // Moves the nodes (the last one excepted with keepLast) right so that the first
  // (last) node's left edge is x; false when the cell is empty or nothing moved.
  bool MoveFirstNodeTo(int x, bool keepLast);
  bool MoveLastNodeTo(int x, bool keepLast);
  // Moves every node by (dx, dy), and when asked and not empty the two rectangles.
  void Offset(int dx, int dy, bool moveCellRect, bool moveContentRect);

  RECT cellRect{};
  RECT contentRect{};

 private:
  bool MoveNodesBy(int dx, bool keepLast);

  std::vector<CCharNode*> nodes_;
  bool ownsNodes_;
};

class CTabRow {
 public:
  // n empty cells (none when n <= 0); a failed allocation leaves fewer.
  explicit CTabRow(int n, bool ownsNodes = false);
  int GetCellCount() const { return static_cast<int>(cells_.size()); }
  CTabCell* GetCell(int index) const;  // null outside the range
  bool AddCell(std::unique_ptr<CTabCell> cell);
  bool InsertCell(int index, std::unique_ptr<CTabCell> cell);
  // Frees the cell at index and closes the gap.
  bool RemoveCell(int index);
  void FreeCells() { cells_.clear(); }

 private:
  std::vector<std::unique_ptr<CTabCell>> cells_;
};

class CTabGrid {
 public:
  CTabGrid(CCharNodes* seq, bool copyMode, bool skipOwnerCheck = false);
  ~CTabGrid();
  CTabGrid(const CTabGrid&) = delete;
  CTabGrid& operator=(const CTabGrid&) = delete;

  int GetRowCount() const { return rowCount_; }
  int GetColumnCount() const { return columnCount_; }
  CTabRow* GetRow(int index) const;  // null outside the range
  CTabCell* GetCell(int row, int column) const;
  bool IsCopyMode() const { return copyMode_; }
  const RECT& GetBoundsRect() const { return bounds_; }
  void SetBoundsRect(const RECT& rect) { bounds_ = rect; }

  // The edits below need a move-mode grid: on a copy-mode grid they are refused
  // (false) since its cells share their nodes with the sequence.
  // Deletes column n (clamped into the grid) in every row, destroying its nodes.
  // Refused when it is the only column: a row needs a cell to end.
  bool DeleteColumn(int n);
  // Deletes row n (clamped), destroying its nodes; refused for the only row.
  bool DeleteRow(int n);
  // A new empty column (row) at max(n, 0), appended when that is past the end;
  // refused at kMaxTableColumns (kMaxTableRows) or when memory runs out.
  bool InsertColumn(int n);
  bool InsertRow(int n);

  // Writes the cells back into the source sequence (see the header comment); false in
  // copy mode and after a previous store.
  bool StoreToLine();
  bool AddRow(std::unique_ptr<CTabRow> row);

  // Sizes the grid from its laid-out nodes (copy mode: every cell ends with its
  // separator) and sets each cell's cellRect, from (0, 0), and contentRect (the cell's
  // nodes but the separator), and the bounds. Moves no node. False for an empty grid.
  // With h the height of cell (0, 0)'s separator: a column is its widest content + h
  // wide, a row its tallest content + h/3 high and never lower than h + h/3.
  // Defined with the table layout (TabTableLayout.cpp).
  bool LayoutCells();

 private:
  void Build(CCharNodes* seq, bool skipOwnerCheck);
  void BuildCopy(CCharNodes& seq);
  void BuildMove(CCharNodes& seq);
  void FreeRows();

  int rowCount_ = 0;
  int columnCount_ = 0;
  std::vector<std::unique_ptr<CTabRow>> rows_;
  CCharNodes* source_ = nullptr;  // move mode until stored; not owned
  RECT bounds_{};
  bool copyMode_;
};
