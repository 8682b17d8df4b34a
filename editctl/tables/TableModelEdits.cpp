// The table model: edits of the grid's shape and of the selection's border lines.
#include <algorithm>

#include "editctl/base/DomHelpers.h"
#include "editctl/tables/TableModel.h"

namespace {

// The columns flag picks the axis, so one body serves both columns and rows; passing !columns
// gives the axis across. Both helpers return references, because the callers change the cell
// through them.
int& Start(CellFormCell& cell, bool columns) { return columns ? cell.column : cell.row; }
int& Span(CellFormCell& cell, bool columns) { return columns ? cell.columnSpan : cell.rowSpan; }

// The range is inclusive, so TLK_NONE counts as a line kind: setting it removes a line, whereas
// kBorderUnchanged and kBorderMixed fall outside the range and leave the line alone.
bool IsLineKind(int kind) { return kind >= TLK_SOLID && kind <= TLK_NONE; }

// A side that was no clean edge of a selection is drawn and written as none.
int CellKind(int kind) { return kind == TLK_NOT_CLEAN ? TLK_NONE : kind; }

// With setColor false the side keeps its old colour. The changed mark is set even when the new
// kind equals the old one.
void SetSide(CellFormCell& cell, int side, int kind, ColorRef color, bool setColor) {
  cell.borders[static_cast<std::size_t>(side)] = kind;
  if (setColor) cell.borderColors[static_cast<std::size_t>(side)] = color;
  cell.changed = true;
}

// Rounds number * numerator / denominator to the nearest integer (halves up); the
// operands are non-negative.
long long MulDivRound(long long number, long long numerator, long long denominator) {
  // Adding half the divisor before dividing does the rounding, and doubling both sides keeps that
  // half an integer. For 5 * 1 / 2 this is (10 + 2) / 4 = 3, and for 100 * 1 / 3 it is (200 + 3) /
  // 6 = 33. The denominator must not be zero.
  return (2 * number * numerator + denominator) / (2 * denominator);
}

}  // namespace

// --- grid shape ---

bool CTableModel::NewTable(int rows, int columns) {
  // The limits are tested before the old cells are cleared, so a refused size leaves the present
  // table as it was.
  if (rows < 1 || columns < 1 || rows > kMaxCellFormRows || columns > kMaxCellFormColumns) return false;
  table_.cells.clear();
  table_.cells.reserve(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns));
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) table_.cells.push_back(NewCell(r, c));
  }
  ShapeChanged();
  // The header-box selection refers to rows and columns of the old grid, so it is reset with it.
  // Line colour and header settings are kept.
  selecting_ = false;
  wholeRow_ = -1;
  wholeColumn_ = -1;
  return true;
}

bool CTableModel::InsertColumn(int index) { return InsertLine(true, index); }
bool CTableModel::InsertRow(int index) { return InsertLine(false, index); }
bool CTableModel::DeleteColumn(int index) { return DeleteLine(true, index); }
bool CTableModel::DeleteRow(int index) { return DeleteLine(false, index); }

// Shared body of InsertColumn and InsertRow. Existing cells are moved or widened first, then each
// line across that no widened cell covers gets a new cell, which keeps every slot of a complete
// grid covered once.
bool CTableModel::InsertLine(bool columns, int index) {
  const int count = columns ? ColumnCount() : RowCount();
  const int cross = columns ? RowCount() : ColumnCount();
  if (table_.cells.empty() || count >= (columns ? kMaxCellFormColumns : kMaxCellFormRows)) return false;
  // An index equal to count appends: no cell then starts at or after it or reaches over it, so
  // each line across gets a new cell.
  const int at = std::clamp(index, 0, count);
  // Lines across that a widened cell already covers at the new line.
  std::vector<bool> covered(static_cast<std::size_t>(cross), false);
  for (CellFormCell& cell : table_.cells) {
    // A cell starting at the new line moves on, while one that starts before and reaches over it
    // grows instead. Inserting at 2, a cell on 1..2 becomes 1..3, but a cell on 0..1 stays as it
    // is and its lines across get new cells at 2.
    if (Start(cell, columns) >= at) {
      ++Start(cell, columns);
    } else if (at < Start(cell, columns) + Span(cell, columns)) {
      ++Span(cell, columns);
      for (int i = Start(cell, !columns); i < Start(cell, !columns) + Span(cell, !columns); ++i) {
        covered[static_cast<std::size_t>(i)] = true;
      }
    }
  }
  // New cells go to the end of the list, so they are exactly the indices from here on, and the
  // indices of existing cells do not move.
  const int firstNew = CellCount();
  for (int i = 0; i < cross; ++i) {
    if (!covered[static_cast<std::size_t>(i)]) table_.cells.push_back(columns ? NewCell(i, at) : NewCell(at, i));
  }
  // This must come before the loop below, which looks up neighbours through FindCell and would
  // otherwise read the slots of the old shape. Two new cells that touch keep no line between them,
  // as both start without lines.
  ShapeChanged();
  for (int i = firstNew; i < CellCount(); ++i) InheritNeighbourBorders(i);
  return true;
}

// Shared body of DeleteColumn and DeleteRow. No cell has to be added: cells after the line move
// back and cells over it shrink, which closes the gap.
bool CTableModel::DeleteLine(bool columns, int index) {
  const int count = columns ? ColumnCount() : RowCount();
  if (count <= 1) return false;  // a table keeps at least one row and one column
  const int at = std::clamp(index, 0, count - 1);
  for (CellFormCell& cell : table_.cells) {
    if (Start(cell, columns) > at) {
      --Start(cell, columns);
    } else if (at < Start(cell, columns) + Span(cell, columns)) {
      --Span(cell, columns);
    }
  }
  // A span of 0 marks a cell that lay wholly in the deleted line; its content goes with it.
  std::erase_if(table_.cells, [](const CellFormCell& cell) { return cell.rowSpan < 1 || cell.columnSpan < 1; });
  ShapeChanged();
  return true;
}

bool CTableModel::MergeCells() {
  const std::optional<SlotRange> block = SelectedBlock();
  if (!block) return false;
  CellBorders borders;
  borders.colors.fill(table_.lineColor);
  // The outer lines have to be read while the selected cells still have their old spans and
  // selection marks, since both decide which cells are first and last and which sides are clean.
  GetSelectionBorders(borders);
  const std::vector<int> order = SelectedInReadingOrder();
  // This reference points into the cell list. Appending content leaves the list alone, but the
  // erase below can move cells, so it must not be used after that.
  CellFormCell& merged = At(order.front());  // the block's top-left cell
  for (std::size_t i = 1; i < order.size(); ++i) AppendCellContent(merged, Cell(order[i]));
  merged.rowSpan = block->bottom - block->top + 1;
  merged.columnSpan = block->right - block->left + 1;
  for (std::size_t side = 0; side < 4; ++side) {
    merged.borders[side] = CellKind(borders.kinds[side]);
    merged.borderColors[side] = borders.colors[side];
  }
  merged.changed = true;
  merged.selected = false;  // kept; the other selected cells go
  std::erase_if(table_.cells, [](const CellFormCell& cell) { return cell.selected; });
  ShapeChanged();
  // The erase may have shifted indices, so the merged cell is looked up again by its slot. A
  // neighbour's facing line replaces the line set above; the selection's own lines last only on
  // sides without a neighbour, such as the table's edge.
  InheritNeighbourBorders(FindCell(block->top, block->left));
  SetAllSelected(false);
  return true;
}

// The selection need not be a block here. Cells of one slot are just deselected, and the result is
// true even if none of the selected cells was merged.
bool CTableModel::UnmergeCells() {
  const std::vector<int> order = SelectedInReadingOrder();
  if (order.empty()) return false;
  // Each cell's new cells take its own outer lines: a side of the whole selection would
  // draw an outer line inside it when several merged cells are split at once.
  for (const int index : order) {
    // The reference is good only until the first push_back below, which may move the list.
    // Everything the new cells need is therefore copied out first, the line kinds before the right
    // and bottom ones are cleared. The indices in order stay valid because cells are only
    // appended.
    CellFormCell& cell = At(index);
    cell.selected = false;
    const int row = cell.row;
    const int column = cell.column;
    const int rowSpan = cell.rowSpan;
    const int columnSpan = cell.columnSpan;
    if (rowSpan == 1 && columnSpan == 1) continue;
    const std::array<int, 4> kinds = cell.borders;
    const int align = cell.align;
    if (columnSpan > 1) cell.borders[SIDE_RIGHT] = TLK_NONE;
    if (rowSpan > 1) cell.borders[SIDE_BOTTOM] = TLK_NONE;
    cell.rowSpan = 1;
    cell.columnSpan = 1;
    cell.changed = true;
    // Each new cell gets an outer line just where it touches the old cell's edge. A 2 x 2 cell at
    // row 1, column 2 adds (1,3) with the top and right lines, (2,2) with the left and bottom, and
    // (2,3) with the bottom and right.
    for (int r = row; r < row + rowSpan; ++r) {
      for (int c = column; c < column + columnSpan; ++c) {
        if (r == row && c == column) continue;
        CellFormCell added = NewCell(r, c);
        added.align = align;
        added.borders[SIDE_TOP] = r == row ? kinds[SIDE_TOP] : TLK_NONE;
        added.borders[SIDE_LEFT] = c == column ? kinds[SIDE_LEFT] : TLK_NONE;
        added.borders[SIDE_BOTTOM] = r == row + rowSpan - 1 ? kinds[SIDE_BOTTOM] : TLK_NONE;
        added.borders[SIDE_RIGHT] = c == column + columnSpan - 1 ? kinds[SIDE_RIGHT] : TLK_NONE;
        table_.cells.push_back(std::move(added));
      }
    }
  }
  // One call after the loop is enough, as nothing inside it looks up a slot.
  ShapeChanged();
  return true;
}

// Unlike InsertLine this adds no cells: the entry becomes two, and whatever covered it now covers
// both. With n = 1, a cell on 1 alone becomes 1..2 and a cell at 2 moves to 3. The caller splits
// the matching strip size itself.
void CTableModel::EntrySplit(bool columns, int n) {
  const int count = columns ? ColumnCount() : RowCount();
  // The refusal is silent, so a caller that has already split its strip must make sure beforehand
  // that the index is in the grid and there is room for one more entry.
  if (n < 0 || n >= count || count >= (columns ? kMaxCellFormColumns : kMaxCellFormRows)) return;
  for (CellFormCell& cell : table_.cells) {
    if (Start(cell, columns) > n) {
      ++Start(cell, columns);
    } else if (n < Start(cell, columns) + Span(cell, columns)) {
      ++Span(cell, columns);
    }
  }
  ShapeChanged();
}

void CTableModel::ColumnEntrySplit(int n) { EntrySplit(true, n); }
void CTableModel::RowEntrySplit(int n) { EntrySplit(false, n); }

// Works in three steps: gather the block's lines and content, cut the strips where part edges
// fall, then replace the block's cells by the parts. All the refusals come before the first
// change, so a false result leaves the model and both strips untouched.
bool CTableModel::SplitSelection(int columnParts, int rowParts, std::vector<int>& columnSizes,
                                 std::vector<int>& rowSizes) {
  const std::optional<SlotRange> block = SelectedBlock();
  if (!block) return false;
  if (static_cast<int>(columnSizes.size()) != ColumnCount() || static_cast<int>(rowSizes.size()) != RowCount()) {
    return false;
  }
  columnParts = std::clamp(columnParts, 1, kMaxCellFormColumns);
  rowParts = std::clamp(rowParts, 1, kMaxCellFormRows);
  // Each of the parts - 1 inner edges can add at most one entry, so this is the worst case.
  // Checking it here also keeps EntrySplit from refusing midway, which would leave the strips
  // longer than the grid.
  if (ColumnCount() + columnParts - 1 > kMaxCellFormColumns || RowCount() + rowParts - 1 > kMaxCellFormRows) {
    return false;
  }
  CellBorders borders;
  borders.colors.fill(table_.lineColor);
  GetSelectionBorders(borders);
  std::array<int, 4> kinds{};
  for (std::size_t side = 0; side < 4; ++side) kinds[side] = CellKind(borders.kinds[side]);

  // All the block's content goes to the first part, in reading order.
  const std::vector<int> order = SelectedInReadingOrder();
  // A copy, because the original is erased before the parts are built. The copy shares its content
  // document with the original.
  CellFormCell first = Cell(order.front());
  for (std::size_t i = 1; i < order.size(); ++i) AppendCellContent(first, Cell(order[i]));

  // The last entry (column or row) of each part, splitting entries where a part edge
  // falls inside one. Parts narrower than a pixel fall together.
  auto partEnds = [this](bool columns, int start, int last, int parts, std::vector<int>& sizes) {
    // Negative sizes count as 0, so positions along the strip never run backwards.
    for (int& size : sizes) size = std::max(size, 0);
    long long x0 = 0;
    for (int u = 0; u < start; ++u) x0 += sizes[static_cast<std::size_t>(u)];
    long long extent = 0;
    for (int u = start; u <= last; ++u) extent += sizes[static_cast<std::size_t>(u)];
    std::vector<int> ends;
    auto addEnd = [&ends](int u) {
      // Two edges that round to the same pixel give the same end, and the closing addEnd may name
      // an entry already listed; a repeated end would make a part of span 0.
      if (ends.empty() || ends.back() != u) ends.push_back(u);
    };
    // Throughout the loop, left is the pixel where entry u starts. The edges never decrease, so
    // the walk only goes forward.
    int u = start;
    long long left = x0;
    for (int k = 1; k < parts; ++k) {
      // Edges are computed from the whole extent, so rounding errors do not add up. One column of
      // 100 pixels in 3 parts has edges at 33 and 67: the first cut gives 33 and 67, the second
      // cuts the 67 into 34 and 33, and the ends are entries 0, 1 and 2.
      const long long x = x0 + MulDivRound(extent, k, parts);
      while (u < last && x > left + sizes[static_cast<std::size_t>(u)]) left += sizes[static_cast<std::size_t>(u++)];
      const long long right = left + sizes[static_cast<std::size_t>(u)];
      // The edge already lies on a boundary between entries, so nothing is cut. Two columns of 50
      // in 2 parts keep their sizes, with the first part ending at entry 0.
      if (x == right) {
        addEnd(u);
      } else if (x > left && x < right) {
        // The size entry and the cells are split together so that strip and grid keep the same
        // length. EntrySplit also widens cells outside the block in this column or row, and last
        // moves on because the block has grown by one entry.
        sizes[static_cast<std::size_t>(u)] = static_cast<int>(x - left);
        sizes.insert(sizes.begin() + u + 1, static_cast<int>(right - x));
        EntrySplit(columns, u);
        ++last;
        addEnd(u);
      }
    }
    // The last part takes whatever entries remain, so the parts fill the block exactly.
    addEnd(last);
    return ends;
  };
  // The column pass changes only column starts and spans, so the block's top and bottom still hold
  // for the row pass. Cuts fall at or after the block's start, so its left and top stay valid for
  // placing the parts.
  const std::vector<int> columnEnds = partEnds(true, block->left, block->right, columnParts, columnSizes);
  const int blockBottom = block->bottom;
  const std::vector<int> rowEnds = partEnds(false, block->top, blockBottom, rowParts, rowSizes);

  // The old cells must stay until both passes are done: the grid's size comes from the cells, and
  // without a block at the table's edge EntrySplit could find its index outside the grid.
  std::erase_if(table_.cells, [](const CellFormCell& cell) { return cell.selected; });
  for (std::size_t j = 0; j < rowEnds.size(); ++j) {
    for (std::size_t k = 0; k < columnEnds.size(); ++k) {
      // A part starts one past the end of the part before it and may span several entries. Three
      // columns of 40 in 2 parts have their edge at 60, which cuts the middle one into 20 and 20;
      // the ends are 1 and 3, so each part spans two columns.
      const int row = j == 0 ? block->top : rowEnds[j - 1] + 1;
      const int column = k == 0 ? block->left : columnEnds[k - 1] + 1;
      CellFormCell part = NewCell(row, column);
      if (j == 0 && k == 0) {
        part.content = first.content;
        part.fontSize = first.fontSize;
        part.empty = CellContentIsEmpty(part.content);
      }
      part.rowSpan = rowEnds[j] - row + 1;
      part.columnSpan = columnEnds[k] - column + 1;
      part.align = first.align;
      // Only parts on the block's rim take its outer lines; the edges between parts start without
      // a line.
      part.borders[SIDE_TOP] = j == 0 ? kinds[SIDE_TOP] : TLK_NONE;
      part.borders[SIDE_LEFT] = k == 0 ? kinds[SIDE_LEFT] : TLK_NONE;
      part.borders[SIDE_BOTTOM] = j + 1 == rowEnds.size() ? kinds[SIDE_BOTTOM] : TLK_NONE;
      part.borders[SIDE_RIGHT] = k + 1 == columnEnds.size() ? kinds[SIDE_RIGHT] : TLK_NONE;
      table_.cells.push_back(std::move(part));
    }
  }
  ShapeChanged();
  return true;
}

bool CTableModel::FillHoles(xml::Node element) {
  if (element.isNull() || element.nodeName() != u"table") return false;
  if (!element.hasAttribute(std::string_view("column_num")) || !element.hasAttribute(std::string_view("row_num"))) {
    return false;
  }
  // Cells from this index on are treated as the added ones.
  const int firstNew = CellCount();
  if (!::FillHoles(table_, ReadAttributeInt(element, "row_num", 0), ReadAttributeInt(element, "column_num", 0))) {
    return false;
  }
  ShapeChanged();
  for (int i = firstNew; i < CellCount(); ++i) {
    // The table's line colour is the fallback; the next call replaces it on each side that has a
    // neighbour.
    At(i).borderColors.fill(table_.lineColor);
    InheritNeighbourBorders(i);
  }
  return true;
}

// Reads the neighbours but does not change them. A bad index is ignored, so the result of FindCell
// can be passed straight in. The slot lookup must already match the current shape.
void CTableModel::InheritNeighbourBorders(int index) {
  if (index < 0 || index >= CellCount()) return;
  CellFormCell& cell = At(index);
  auto take = [&](int side, int neighbour, int facing) {
    // Without a neighbour, as at the table's edge, the side keeps the line and colour it had.
    if (neighbour < 0 || neighbour == index) return;
    cell.borders[static_cast<std::size_t>(side)] = Cell(neighbour).borders[static_cast<std::size_t>(facing)];
    cell.borderColors[static_cast<std::size_t>(side)] = Cell(neighbour).borderColors[static_cast<std::size_t>(facing)];
  };
  // One slot is looked at per side, in line with the cell's top-left slot. For a cell at row 2,
  // column 1 spanning 2 rows and 3 columns these are (1,1), (4,1), (2,0) and (2,4).
  take(SIDE_TOP, FindCell(cell.row - 1, cell.column), SIDE_BOTTOM);
  take(SIDE_BOTTOM, FindCell(cell.row + cell.rowSpan, cell.column), SIDE_TOP);
  take(SIDE_LEFT, FindCell(cell.row, cell.column - 1), SIDE_RIGHT);
  take(SIDE_RIGHT, FindCell(cell.row, cell.column + cell.columnSpan), SIDE_LEFT);
}

// --- borders ---

bool CTableModel::SideIsClean(int side) const {
  // A side is judged by its two ends: the neighbour at its start must begin on the same line as
  // the selection and the neighbour at its end must finish on the same line. A side with no
  // neighbour at its start, as at the table's edge, is clean.
  const int f = FirstSelected();
  const int l = LastSelected();
  if (f < 0 || l < 0) return false;
  const CellFormCell& first = Cell(f);
  const CellFormCell& last = Cell(l);
  // The other two corners are found by slot, since the cell there may be merged and start
  // elsewhere than the first or last selected cell does.
  const int bl = FindCell(last.row + last.rowSpan - 1, first.column);
  const int tr = FindCell(first.row, last.column + last.columnSpan - 1);
  if (bl < 0 || tr < 0) return false;
  const CellFormCell& bottomLeft = Cell(bl);
  const CellFormCell& topRight = Cell(tr);
  auto endsAtRow = [this](int index, int end) { return index >= 0 && Cell(index).row + Cell(index).rowSpan == end; };
  auto endsAtColumn = [this](int index, int end) {
    return index >= 0 && Cell(index).column + Cell(index).columnSpan == end;
  };
  switch (side) {
    case SIDE_LEFT: {
      // With rows 1..2 of column 1 selected, a cell in column 0 covering rows 0..1 starts above
      // the selection, so the left side is not clean: a line set on that cell would run past the
      // selection.
      const int n1 = FindCell(first.row, first.column - 1);
      const int bottom = bottomLeft.row + bottomLeft.rowSpan;
      return n1 < 0 || (Cell(n1).row == first.row && endsAtRow(FindCell(bottom - 1, bottomLeft.column - 1), bottom));
    }
    case SIDE_TOP: {
      const int n1 = FindCell(first.row - 1, first.column);
      const int right = topRight.column + topRight.columnSpan;
      return n1 < 0 || (Cell(n1).column == first.column && endsAtColumn(FindCell(topRight.row - 1, right - 1), right));
    }
    case SIDE_RIGHT: {
      const int n1 = FindCell(topRight.row, topRight.column + topRight.columnSpan);
      const int bottom = last.row + last.rowSpan;
      return n1 < 0 ||
             (Cell(n1).row == topRight.row && endsAtRow(FindCell(bottom - 1, last.column + last.columnSpan), bottom));
    }
    case SIDE_BOTTOM: {
      const int n1 = FindCell(bottomLeft.row + bottomLeft.rowSpan, bottomLeft.column);
      const int right = last.column + last.columnSpan;
      return n1 < 0 || (Cell(n1).column == bottomLeft.column &&
                        endsAtColumn(FindCell(last.row + last.rowSpan, right - 1), right));
    }
    default:
      return false;
  }
}

bool CTableModel::GetSelectionBorders(CellBorders& borders) const {
  const int f = FirstSelected();
  if (f < 0) return false;
  const CellFormCell& first = Cell(f);
  borders.kinds = first.borders;
  borders.colors = first.borderColors;
  if (const int l = LastSelected(); l >= 0) {
    borders.kinds[SIDE_RIGHT] = Cell(l).borders[SIDE_RIGHT];
    borders.kinds[SIDE_BOTTOM] = Cell(l).borders[SIDE_BOTTOM];
  }
  // The mark replaces the kind read above, while the colour stays. MergeCells and SplitSelection
  // turn it into no line through CellKind.
  for (int side = 0; side < 4; ++side) {
    if (!SideIsClean(side)) borders.kinds[static_cast<std::size_t>(side)] = TLK_NOT_CLEAN;
  }
  return true;
}

// Each side is tried on its own: one that is not clean or gets no line kind stays as it is, and
// the result is still true.
bool CTableModel::SetSelectionBorders(const CellBorders& borders, const std::array<bool, 4>& setColor) {
  if (FirstSelected() < 0) return false;
  for (int side = 0; side < 4; ++side) {
    const auto s = static_cast<std::size_t>(side);
    SetSideBorder(borders.kinds[s], side, borders.colors[s], setColor[s], false);
  }
  return true;
}

bool CTableModel::SetSideBorder(int kind, int side, ColorRef color, bool setColor, bool queryOnly) {
  if (side < SIDE_LEFT || side > SIDE_BOTTOM) return false;
  // A query skips this test, so it may pass any kind.
  if (!queryOnly && !IsLineKind(kind)) return false;
  const bool clean = SideIsClean(side);
  if (!clean || queryOnly) return clean;
  const int f = FirstSelected();
  const int l = LastSelected();
  const CellFormCell& first = Cell(f);
  const CellFormCell& last = Cell(l);
  // The walk along the side: where it starts, how it steps, and which neighbours face
  // it.
  const bool vertical = side == SIDE_LEFT || side == SIDE_RIGHT;
  // The left and top walks start at the first selected cell; the right one starts at the top-right
  // corner and the bottom one at the bottom-left.
  int index = f;
  if (side == SIDE_RIGHT) index = FindCell(first.row, last.column + last.columnSpan - 1);
  if (side == SIDE_BOTTOM) index = FindCell(last.row + last.rowSpan - 1, first.column);
  // Sides are numbered left, top, right, bottom, so the opposite one is two further round: left 0
  // gives right 2, and bottom 3 gives (3 + 2) % 4 = 1, top.
  const int facing = (side + 2) % 4;
  // The walk ends at the first cell outside the selection or past the grid. Each step goes on by
  // the cell's own span, which is at least 1, so it always advances.
  while (index >= 0 && Cell(index).selected) {
    SetSide(At(index), side, kind, color, setColor);
    const CellFormCell cell = Cell(index);
    const int count = vertical ? cell.rowSpan : cell.columnSpan;
    // A merged cell can face several smaller ones, so each slot along its side is looked up. A
    // neighbour covering two of these slots is simply set twice to the same values.
    for (int i = 0; i < count; ++i) {
      int neighbour = -1;
      switch (side) {
        case SIDE_LEFT:
          neighbour = FindCell(cell.row + i, cell.column - 1);
          break;
        case SIDE_TOP:
          neighbour = FindCell(cell.row - 1, cell.column + i);
          break;
        case SIDE_RIGHT:
          neighbour = FindCell(cell.row + i, cell.column + cell.columnSpan);
          break;
        default:
          neighbour = FindCell(cell.row + cell.rowSpan, cell.column + i);
          break;
      }
      // The line between two cells is stored in both of them; setting one alone would leave them
      // disagreeing, and later reads would depend on which cell was asked.
      if (neighbour >= 0) SetSide(At(neighbour), facing, kind, color, setColor);
    }
    index =
        vertical ? FindCell(cell.row + cell.rowSpan, cell.column) : FindCell(cell.row, cell.column + cell.columnSpan);
  }
  return true;
}

void CTableModel::SetInnerBorders(int horizontal, int vertical) {
  // A single cell has no inner lines. Past this test there is a selection, so the first and last
  // selected cells exist.
  if (SelectedCount() <= 1) return;
  const bool setHorizontal = IsLineKind(horizontal);
  const bool setVertical = IsLineKind(vertical);
  if (!setHorizontal && !setVertical) return;
  const CellFormCell& first = Cell(FirstSelected());
  const CellFormCell& last = Cell(LastSelected());
  const int firstRow = first.row;
  const int firstColumn = first.column;
  const int lastRow = last.row + last.rowSpan - 1;
  const int lastColumn = last.column + last.columnSpan - 1;
  for (CellFormCell& cell : table_.cells) {
    if (!cell.selected) continue;
    if (setHorizontal) {
      // Comparing the cell's last row, not its start, keeps a merged cell that reaches the
      // selection's bottom from getting a line there. With single-row cells in rows 1..3 selected,
      // row 1 gets a bottom line, row 2 both, and row 3 a top line. The empty colour is ignored,
      // as setColor is false.
      if (cell.row + cell.rowSpan - 1 != lastRow) SetSide(cell, SIDE_BOTTOM, horizontal, {}, false);
      if (cell.row != firstRow) SetSide(cell, SIDE_TOP, horizontal, {}, false);
    }
    if (setVertical) {
      // Both cells beside an inner line are selected, so each sets its own side and the two agree
      // without a neighbour lookup.
      if (cell.column != firstColumn) SetSide(cell, SIDE_LEFT, vertical, {}, false);
      if (cell.column + cell.columnSpan - 1 != lastColumn) SetSide(cell, SIDE_RIGHT, vertical, {}, false);
    }
  }
}
