// The table model: loading, writing, queries, selection and cell attributes.
#include "editctl/tables/TableModel.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "editctl/base/DomHelpers.h"

namespace {

// The horizontal and vertical nibbles of bits that are set replace the cell's.
int MergeAlign(int current, int bits) {
  // A zero nibble in bits means "leave as is", so bits holding only a horizontal flag keep the
  // cell's vertical alignment.
  if ((bits & kAlignHorzMask) != 0) current = (current & ~kAlignHorzMask) | (bits & kAlignHorzMask);
  if ((bits & kAlignVertMask) != 0) current = (current & ~kAlignVertMask) | (bits & kAlignVertMask);
  return current;
}

// A size below 1 or an empty face leaves that attribute alone, so either can be set separately.
// The size is kept twice, as text on the body (12 becomes "12pt") and as a number in the cell, and
// the two must stay in step.
void SetCellFont(CellFormCell& cell, std::u16string_view face, int size) {
  if (cell.content.isNull()) cell.content = NewCellContent(true);
  xml::Node body = CellContentBody(cell.content);
  if (!body.isNull()) {
    if (size >= 1) {
      body.setAttribute(std::string_view("fontsize"), std::string_view(std::to_string(size) + "pt"));
      cell.fontSize = size;
    }
    if (!face.empty()) body.setAttribute(std::u16string_view(u"fontface"), face);
  }
  cell.changed = true;
}

}  // namespace

// --- loading and writing ---

CellFormLoadResult CTableModel::LoadTable(xml::Node element) {
  // Loading goes into a local table first, so a failed load leaves the present table and its
  // selection as they were.
  CellFormTable loaded;
  CellFormLoadResult result = LoadCellFormTable(element, loaded);
  if (!result.ok) return result;
  table_ = std::move(loaded);
  ShapeChanged();
  selecting_ = false;
  wholeRow_ = -1;
  wholeColumn_ = -1;
  return result;
}

bool CTableModel::WriteTable(xml::Node element) const { return WriteCellFormTable(table_, element); }

bool CTableModel::WriteSelection(xml::Node element) const {
  // Indexes are collected in table order, not in reading order.
  std::vector<int> selected;
  for (int i = 0; i < CellCount(); ++i) {
    if (Cell(i).selected) selected.push_back(i);
  }
  return WriteCellFormSelection(table_, selected, element);
}

int CTableModel::ColumnContentWidth(int column, const CellContentMeasure& measure) const {
  int widest = 0;
  // Only cells that start in this column count, and a spanning cell's whole content width is
  // charged to its first column. A column without content gives 0.
  for (const CellFormCell& cell : table_.cells) {
    if (cell.column == column && !cell.empty) widest = std::max(widest, measure(cell).width);
  }
  return widest;
}

int CTableModel::RowContentHeight(int row, const CellContentMeasure& measure) const {
  int tallest = 0;
  for (const CellFormCell& cell : table_.cells) {
    if (cell.row == row && !cell.empty) tallest = std::max(tallest, measure(cell).height);
  }
  return tallest;
}

std::optional<std::vector<int>> CTableModel::StripSizes(xml::Node element, bool columns,
                                                        const CellContentMeasure& measure) const {
  // Without a measuring function the strip sizes come from the element alone; otherwise the reader
  // can ask for the content size of a strip by its index.
  if (!measure) return ReadStripSizes(element, columns);
  return ReadStripSizes(element, columns, [&](int index) {
    return columns ? ColumnContentWidth(index, measure) : RowContentHeight(index, measure);
  });
}

// --- queries ---

const CellFormCell& CTableModel::Cell(int index) const {
  // An index out of range, such as the -1 of a failed search, yields one shared default cell, so
  // the returned reference is valid for any index.
  static const CellFormCell kNoCell;
  if (index < 0 || index >= CellCount()) return kNoCell;
  return table_.cells[static_cast<std::size_t>(index)];
}

// Builds a row-major map from each slot to the cell covering it, so lookups need no scan. With 4
// columns, slot (2, 1) is entry 2 * 4 + 1 = 9. The map describes one shape of the table only, so a
// change of rows, columns or spans must invalidate it.
void CTableModel::BuildSlotIndex() const {
  slotIndexValid_ = true;
  slotIndexRows_ = RowCount();
  slotIndexColumns_ = ColumnCount();
  const long long slots = static_cast<long long>(slotIndexRows_) * slotIndexColumns_;
  long long covered = 0;
  for (const CellFormCell& cell : table_.cells) covered += static_cast<long long>(cell.rowSpan) * cell.columnSpan;
  // Cells that read are inside the limits, so only overlaps can make filling slow.
  if (covered > 2 * slots + 1024) {
    slotIndexColumns_ = -1;
    slotIndex_.clear();
    return;
  }
  slotIndex_.assign(static_cast<std::size_t>(slots), -1);
  for (int i = 0; i < CellCount(); ++i) {
    const CellFormCell& cell = Cell(i);
    for (int r = std::max(cell.row, 0); r < cell.row + cell.rowSpan; ++r) {
      for (int c = std::max(cell.column, 0); c < cell.column + cell.columnSpan; ++c) {
        int& slot = slotIndex_[static_cast<std::size_t>(r) * static_cast<std::size_t>(slotIndexColumns_) +
                               static_cast<std::size_t>(c)];
        // The first cell in table order keeps a contested slot, which matches what the scan in
        // FindCell returns.
        if (slot < 0) slot = i;
      }
    }
  }
}

// Finds the cell that covers a slot, not just one that starts there. Slots off the grid give -1,
// and the movement and selection code relies on this when it steps past an edge without checking
// first.
int CTableModel::FindCell(int row, int column) const {
  if (row < 0 || column < 0) return -1;
  if (!slotIndexValid_) BuildSlotIndex();
  if (slotIndexColumns_ < 0) {
    for (int i = 0; i < CellCount(); ++i) {
      if (Cell(i).Covers(row, column)) return i;
    }
    return -1;
  }
  if (row >= slotIndexRows_ || column >= slotIndexColumns_) return -1;
  return slotIndex_[static_cast<std::size_t>(row) * static_cast<std::size_t>(slotIndexColumns_) +
                    static_cast<std::size_t>(column)];
}

int CTableModel::FindCurrent() const {
  for (int i = 0; i < CellCount(); ++i) {
    if (Cell(i).current) return i;
  }
  return -1;
}

bool CTableModel::IsModified() const {
  return std::any_of(table_.cells.begin(), table_.cells.end(), [](const CellFormCell& c) { return c.changed; });
}

xml::Document CTableModel::GetCellContent(int row, int column) const {
  // A null document means that no cell covers the slot. A cell that has no content yet gives a
  // fresh blank document, and the cell itself stays without one.
  const int index = FindCell(row, column);
  if (index < 0) return xml::Document::null();
  const xml::Document& content = Cell(index).content;
  return content.isNull() ? NewCellContent(true) : CopyCellContent(content);
}

std::u16string CTableModel::GetCellMarkup(int index) const {
  if (index < 0 || index >= CellCount() || Cell(index).content.isNull()) return {};
  return Cell(index).content.xml();
}

// --- selection queries ---

int CTableModel::FirstSelected() const {
  int first = -1;
  for (int i = 0; i < CellCount(); ++i) {
    if (!Cell(i).selected) continue;
    // A later cell takes over only if it is neither lower nor further right. With (0, 1) found
    // first, (1, 0) does not replace it, but (0, 0) does.
    if (first < 0 || (Cell(i).row <= Cell(first).row && Cell(i).column <= Cell(first).column)) first = i;
  }
  return first;
}

int CTableModel::LastSelected() const {
  // The largest start row and the largest start column are taken separately and may come from
  // different cells. With single cells at (0, 0) and (1, 0) and a two-row cell at (0, 1), they
  // give slot (1, 1), which the tall cell covers, so that cell is the answer.
  int row = -1;
  int column = -1;
  for (const CellFormCell& cell : table_.cells) {
    if (!cell.selected) continue;
    row = std::max(row, cell.row);
    column = std::max(column, cell.column);
  }
  return row < 0 ? -1 : FindCell(row, column);
}

int CTableModel::LastSelectedRight() const {
  int last = FirstSelected();
  if (last < 0) return -1;
  for (;;) {
    // Stepping by the span lands just past the current cell. The walk continues from the start row
    // of the cell it finds, and ends at the grid's edge or at the first unselected cell.
    const int next = FindCell(Cell(last).row, Cell(last).column + Cell(last).columnSpan);
    if (next < 0 || !Cell(next).selected) return last;
    last = next;
  }
}

int CTableModel::LastSelectedDown() const {
  int last = FirstSelected();
  if (last < 0) return -1;
  for (;;) {
    const int next = FindCell(Cell(last).row + Cell(last).rowSpan, Cell(last).column);
    if (next < 0 || !Cell(next).selected) return last;
    last = next;
  }
}

// Measures in slots, not cells, along the selected run to the right of the first selected cell and
// the run below it. A cell two columns wide followed by a single one gives a width of 3. The pair
// is width first, then height.
std::pair<int, int> CTableModel::GetSelectionSize() const {
  const int first = FirstSelected();
  if (first < 0) return {0, 0};
  int width = Cell(first).columnSpan;
  for (int at = first;;) {
    const int next = FindCell(Cell(at).row, Cell(at).column + Cell(at).columnSpan);
    if (next < 0 || !Cell(next).selected) break;
    width += Cell(next).columnSpan;
    at = next;
  }
  int height = Cell(first).rowSpan;
  for (int at = first;;) {
    const int next = FindCell(Cell(at).row + Cell(at).rowSpan, Cell(at).column);
    if (next < 0 || !Cell(next).selected) break;
    height += Cell(next).rowSpan;
    at = next;
  }
  return {width, height};
}

int CTableModel::SelectedCount() const {
  return static_cast<int>(
      std::count_if(table_.cells.begin(), table_.cells.end(), [](const CellFormCell& c) { return c.selected; }));
}

bool CTableModel::HasSelectedContent() const {
  return std::any_of(table_.cells.begin(), table_.cells.end(),
                     [](const CellFormCell& c) { return c.selected && !c.empty; });
}

bool CTableModel::HasSelectedMergedCell() const {
  return std::any_of(table_.cells.begin(), table_.cells.end(),
                     [](const CellFormCell& c) { return c.selected && (c.rowSpan > 1 || c.columnSpan > 1); });
}

std::optional<SlotRange> CTableModel::SelectedBlock() const {
  // The extreme starting values let the first selected cell set all four edges; a bottom still at
  // -1 means nothing was selected.
  SlotRange box{INT32_MAX, INT32_MAX, -1, -1};
  long long area = 0;
  for (const CellFormCell& cell : table_.cells) {
    if (!cell.selected) continue;
    box.top = std::min(box.top, cell.row);
    box.left = std::min(box.left, cell.column);
    box.bottom = std::max(box.bottom, cell.row + cell.rowSpan - 1);
    box.right = std::max(box.right, cell.column + cell.columnSpan - 1);
    area += static_cast<long long>(cell.rowSpan) * cell.columnSpan;
  }
  if (box.bottom < 0) return std::nullopt;
  // Whole cells only: no other cell reaches into the box, and the selected ones cover
  // it without overlapping.
  for (const CellFormCell& cell : table_.cells) {
    if (cell.selected) continue;
    if (cell.row <= box.bottom && cell.row + cell.rowSpan > box.top && cell.column <= box.right &&
        cell.column + cell.columnSpan > box.left) {
      return std::nullopt;
    }
  }
  // Comparing areas catches what the loop above cannot: selected cells that overlap, or slots in
  // the box that no cell covers. A box of 2 by 3 slots needs spans adding up to exactly 6.
  const long long boxArea =
      static_cast<long long>(box.bottom - box.top + 1) * static_cast<long long>(box.right - box.left + 1);
  if (area != boxArea) return std::nullopt;
  return box;
}

CellColors CTableModel::GetSelectionColors() const {
  const int first = FirstSelected();
  if (first < 0) return CellColors{};
  return CellColors{Cell(first).cellColor, Cell(first).textColor, Cell(first).mathColor};
}

int CTableModel::GetSelectionAlign() const {
  const int first = FirstSelected();
  // Without a selection the answer is left and middle, so callers always get a usable alignment.
  return first < 0 ? kAlignLeft | kAlignMiddle : Cell(first).align;
}

int CTableModel::GetSelectionFont(std::u16string* face) const {
  const int first = FirstSelected();
  // The face is cleared first, so it never keeps an old value when nothing is selected or the cell
  // has no body. It is read from the content, while the size comes from the cell's own field.
  if (face != nullptr) face->clear();
  if (first < 0) return 0;
  if (face != nullptr) {
    if (xml::Node body = CellContentBody(Cell(first).content); !body.isNull()) {
      *face = body.getAttribute(std::string_view("fontface"));
    }
  }
  return Cell(first).fontSize;
}

std::vector<int> CTableModel::SelectedInReadingOrder() const {
  std::vector<int> order;
  for (int i = 0; i < CellCount(); ++i) {
    if (Cell(i).selected) order.push_back(i);
  }
  // Sorts by start row, then start column; cells with the same start keep their table order.
  std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
    return Cell(a).row != Cell(b).row ? Cell(a).row < Cell(b).row : Cell(a).column < Cell(b).column;
  });
  return order;
}

// --- selection ---

void CTableModel::SetAllSelected(bool selected) {
  for (CellFormCell& cell : table_.cells) cell.selected = selected;
}

void CTableModel::SelectRange(const SlotRange& range, bool selected) {
  // The range is cut to the grid, and a cell counts as soon as one of its slots lies inside. Cells
  // outside keep their state, so callers that want only this range selected clear the selection
  // first.
  const int top = std::max(range.top, 0);
  const int left = std::max(range.left, 0);
  const int bottom = std::min(range.bottom, RowCount() - 1);
  const int right = std::min(range.right, ColumnCount() - 1);
  for (CellFormCell& cell : table_.cells) {
    if (cell.row <= bottom && cell.row + cell.rowSpan > top && cell.column <= right &&
        cell.column + cell.columnSpan > left) {
      cell.selected = selected;
    }
  }
}

void CTableModel::SelectColumn(int column, bool selected) {
  for (CellFormCell& cell : table_.cells) {
    if (column >= cell.column && column < cell.column + cell.columnSpan) cell.selected = selected;
  }
}

void CTableModel::SelectRow(int row, bool selected) {
  for (CellFormCell& cell : table_.cells) {
    if (row >= cell.row && row < cell.row + cell.rowSpan) cell.selected = selected;
  }
}

std::optional<SlotRange> CTableModel::SelectCell(int row, int column) {
  // The old selection goes before the lookup, so a slot without a cell leaves nothing selected,
  // while the current mark and the selection mode stay as they were.
  SetAllSelected(false);
  const int index = FindCell(row, column);
  if (index < 0) return std::nullopt;
  ClearCurrent();
  CellFormCell& cell = At(index);
  cell.selected = true;
  cell.current = true;
  selecting_ = true;
  wholeRow_ = -1;
  wholeColumn_ = -1;
  return SlotRange{cell.row, cell.column, cell.row + cell.rowSpan - 1, cell.column + cell.columnSpan - 1};
}

// Unlike SelectCell, this adds the cell to the existing selection and leaves the mode alone.
// SelectDrag depends on that to mark its anchor inside a range already selected.
bool CTableModel::SetCurrentCell(int row, int column) {
  const int index = FindCell(row, column);
  if (index < 0) return false;
  ClearCurrent();
  At(index).selected = true;
  At(index).current = true;
  return true;
}

void CTableModel::ClearCurrent() {
  for (CellFormCell& cell : table_.cells) cell.current = false;
}

void CTableModel::SetSelectionMode(bool selecting, int row, int column) {
  selecting_ = selecting;
  // A -1 stands for the whole line in the other direction: row 2 with column -1 is all of row 2.
  // Giving both a row and a column, leaving selection mode, or passing a value outside the grid
  // resets both fields to -1.
  const bool whole = row < 0 || column < 0;
  if (selecting && whole && row >= -1 && column >= -1 && row < RowCount() && column < ColumnCount()) {
    wholeRow_ = row;
    wholeColumn_ = column;
  } else {
    wholeRow_ = -1;
    wholeColumn_ = -1;
  }
}

SlotRange CTableModel::ExpandRange(int first, int second) const {
  if (first < 0 || first >= CellCount() || second < 0 || second >= CellCount()) return SlotRange{};
  const CellFormCell& a = Cell(first);
  const CellFormCell& b = Cell(second);
  SlotRange range{std::min(a.row, b.row), std::min(a.column, b.column),
                  std::max(a.row + a.rowSpan, b.row + b.rowSpan) - 1,
                  std::max(a.column + a.columnSpan, b.column + b.columnSpan) - 1};
  // Repeats until no cell straddles the edge, because growing for one cell can cut into another
  // checked earlier. From (0, 0) to (0, 2), a two-row cell at (0, 1) extends the range to row 1; a
  // cell at (1, 2) two columns wide then extends it to column 3. The range only grows, and never
  // past the cells' own edges, so the loop ends.
  for (bool grown = true; grown;) {
    grown = false;
    for (const CellFormCell& cell : table_.cells) {
      const int bottom = cell.row + cell.rowSpan - 1;
      const int right = cell.column + cell.columnSpan - 1;
      if (cell.row > range.bottom || bottom < range.top || cell.column > range.right || right < range.left) continue;
      if (cell.row < range.top || bottom > range.bottom || cell.column < range.left || right > range.right) {
        range = SlotRange{std::min(range.top, cell.row), std::min(range.left, cell.column),
                          std::max(range.bottom, bottom), std::max(range.right, right)};
        grown = true;
      }
    }
  }
  return range;
}

std::optional<SlotRange> CTableModel::SelectDrag(int anchorRow, int anchorColumn, int row, int column) {
  // The drag may run in any direction, so its corners are sorted first: from (3, 1) to (1, 4) the
  // range runs from (1, 1) to (3, 4). Every lookup comes before the first change, so a drag off
  // the grid leaves the selection as it was.
  const int first = FindCell(std::min(anchorRow, row), std::min(anchorColumn, column));
  const int second = FindCell(std::max(anchorRow, row), std::max(anchorColumn, column));
  if (first < 0 || second < 0 || FindCell(anchorRow, anchorColumn) < 0) return std::nullopt;
  const SlotRange range = ExpandRange(first, second);
  SetAllSelected(false);
  SelectRange(range, true);
  // The anchor, not the top left cell, becomes current; ExtendSelection later uses it as the fixed
  // end.
  SetCurrentCell(anchorRow, anchorColumn);
  selecting_ = true;
  wholeRow_ = -1;
  wholeColumn_ = -1;
  return range;
}

std::optional<SlotRange> CTableModel::MoveByKey(TableMove move) {
  if (table_.cells.empty()) return std::nullopt;
  // Movement starts at the current cell, or at the first selected one if none is current. With
  // neither, the cell at (0, 0) is selected whatever the direction.
  int start = FindCurrent();
  if (start < 0) start = FirstSelected();
  int row = 0;
  int column = 0;
  if (start >= 0) {
    const CellFormCell& from = Cell(start);
    row = from.row;
    column = from.column;
    int toRow = row;
    int toColumn = column;
    switch (move) {
      case TableMove::Left:
        toColumn = column - 1;
        break;
      case TableMove::Right:
        toColumn = column + from.columnSpan;
        break;
      case TableMove::Up:
        toRow = row - 1;
        break;
      case TableMove::Down:
        toRow = row + from.rowSpan;
        break;
    }
    // Going right from a cell at column 2 that spans two columns looks at column 4. The position
    // then snaps to the start of the cell found, so entering a tall cell from its second row
    // continues from its top row. At an edge nothing is found and the same cell is selected again.
    const int target = FindCell(toRow, toColumn);
    if (target >= 0) {
      row = Cell(target).row;
      column = Cell(target).column;
    }
  }
  return SelectCell(row, column);
}

// Moves one edge of the selection while the current cell stays fixed. If the selection reaches
// beyond that cell on the side opposite to the move, that edge is pulled in; otherwise the near
// edge is pushed out. With the anchor in column 1 and columns 1 to 3 selected, Left gives 1 to 2,
// then 1 alone, then 0 to 1.
std::optional<SlotRange> CTableModel::ExtendSelection(TableMove move) {
  const int f = FirstSelected();
  if (f < 0) return SelectCell(0, 0);
  const int r = LastSelectedRight();
  const int l = LastSelected();
  const int a = FindCurrent();
  if (r < 0 || l < 0 || a < 0) return std::nullopt;
  const CellFormCell& first = Cell(f);
  const CellFormCell& right = Cell(r);
  const CellFormCell& last = Cell(l);
  const CellFormCell& anchor = Cell(a);
  int top = first.row;
  int left = first.column;
  int bottom = last.row;
  int rightColumn = last.column;
  // Moves an edge to the cell found at the slot; a step that finds none leaves it.
  auto columnAt = [this](int row, int column, int& edge) {
    if (const int i = FindCell(row, column); i >= 0) edge = Cell(i).column;
  };
  auto rowAt = [this](int row, int column, int& edge) {
    if (const int i = FindCell(row, column); i >= 0) edge = Cell(i).row;
  };
  switch (move) {
    case TableMove::Left:
      if (anchor.column < right.column) {
        columnAt(right.row, right.column - 1, rightColumn);
      } else {
        columnAt(first.row, first.column - 1, left);
      }
      break;
    case TableMove::Right:
      if (first.column < anchor.column) {
        columnAt(first.row, first.column + first.columnSpan, left);
      } else {
        columnAt(right.row, right.column + right.columnSpan, rightColumn);
      }
      break;
    case TableMove::Up:
      if (anchor.row < last.row) {
        rowAt(last.row - 1, last.column, bottom);
      } else {
        rowAt(first.row - 1, first.column, top);
      }
      break;
    case TableMove::Down:
      if (first.row < anchor.row) {
        rowAt(first.row + first.rowSpan, first.column, top);
      } else {
        rowAt(last.row + last.rowSpan, last.column, bottom);
      }
      break;
  }
  const int from = FindCell(top, left);
  const int to = FindCell(bottom, rightColumn);
  if (from < 0 || to < 0) return std::nullopt;
  // The moved edge may cut through a merged cell, so the range is widened to whole cells before
  // the old selection is dropped. Clearing the selection does not touch the current mark, so the
  // anchor survives for the next key.
  const SlotRange range = ExpandRange(from, to);
  SetAllSelected(false);
  SelectRange(range, true);
  return range;
}

// --- cell attributes ---

void CTableModel::SetSelectionAlign(int bits) {
  for (CellFormCell& cell : table_.cells) {
    if (!cell.selected) continue;
    // The cell counts as changed even if its alignment comes out the same, unlike with the colours
    // below.
    cell.align = MergeAlign(cell.align, bits);
    cell.changed = true;
  }
}

// The member pointer picks which colour is set, so the three setters share one rule: applying the
// colour a cell already has does not mark it as changed.
void CTableModel::SetSelectionColor(ColorRef CellFormCell::*which, ColorRef color) {
  for (CellFormCell& cell : table_.cells) {
    if (cell.selected && cell.*which != color) {
      cell.*which = color;
      cell.changed = true;
    }
  }
}

void CTableModel::SetSelectionCellColor(ColorRef color) { SetSelectionColor(&CellFormCell::cellColor, color); }
void CTableModel::SetSelectionTextColor(ColorRef color) { SetSelectionColor(&CellFormCell::textColor, color); }
void CTableModel::SetSelectionMathColor(ColorRef color) { SetSelectionColor(&CellFormCell::mathColor, color); }

void CTableModel::SetSelectionFont(std::u16string_view face, int size) {
  for (CellFormCell& cell : table_.cells) {
    if (cell.selected) SetCellFont(cell, face, size);
  }
}

void CTableModel::ClearSelectedContents() {
  for (CellFormCell& cell : table_.cells) {
    if (!cell.selected) continue;
    if (cell.content.isNull()) cell.content = NewCellContent(true);
    xml::Node body = CellContentBody(cell.content);
    // The first child is fetched again on each round because the previous one has just been
    // removed. Only children go, so font attributes on the body stay, and the new empty paragraph
    // keeps the body from being left without one.
    for (xml::Node p = body.firstChild(); !p.isNull(); p = body.firstChild()) body.removeChild(p);
    xml::Node p = body.appendChild(cell.content.createElement(std::string_view("p")));
    p.setAttribute(std::string_view("align"), std::string_view("left"));
    cell.empty = true;
    cell.changed = true;
  }
}

void CTableModel::SetAlign(int bits, int row, int column) {
  const int rows = RowCount();
  const int columns = ColumnCount();
  // A -1 widens the target: row -1 with column 2 is all of column 2, and -1 for both is the whole
  // table. Anything else outside the grid is ignored.
  if (row < -1 || column < -1 || row >= rows || column >= columns) return;
  auto apply = [&](int index) {
    if (index < 0) return;
    At(index).align = MergeAlign(At(index).align, bits);
    At(index).changed = true;
  };
  if (row < 0 && column < 0) {
    for (int i = 0; i < CellCount(); ++i) apply(i);
  } else if (row < 0) {
    // A merged cell can come up several times in this walk; that does no harm, since merging the
    // same bits again gives the same alignment.
    for (int r = 0; r < rows; ++r) apply(FindCell(r, column));
  } else if (column < 0) {
    for (int c = 0; c < columns; ++c) apply(FindCell(row, c));
  } else {
    apply(FindCell(row, column));
  }
}

bool CTableModel::SetCellContent(int row, int column, const xml::Document& content) {
  const int index = FindCell(row, column);
  if (index < 0) return false;
  CellFormCell& cell = At(index);
  cell.changed = true;
  xml::Node body = CellContentBody(content);
  // Content without a body still blanks the cell and marks it as changed, so false does not mean
  // that the cell was left alone.
  if (body.isNull()) {
    cell.content = NewCellContent(true);
    cell.empty = true;
    return false;
  }
  cell.content = CopyCellContent(content);
  // As the reader gives a cell's paragraphs (the cell's own alignment places them), so
  // that the content written and read again is the same.
  for (xml::Node p = CellContentBody(cell.content).firstChild(); !p.isNull(); p = p.nextSibling()) {
    if (p.isElementNamed(u"p")) p.setAttribute(std::string_view("align"), std::string_view("left"));
  }
  // A missing font size, or one below 1, keeps the cell's previous size.
  if (const int size = ReadAttributeInt(body, "fontsize", 0); size >= 1) cell.fontSize = size;
  cell.empty = CellContentIsEmpty(cell.content);
  return true;
}

// Only builds a single-slot cell; the caller has to put it into the table. It starts out marked as
// changed, and its borders take the table's line colour.
CellFormCell CTableModel::NewCell(int row, int column) const {
  CellFormCell cell;
  cell.row = row;
  cell.column = column;
  cell.rowSpan = 1;
  cell.columnSpan = 1;
  cell.borderColors.fill(table_.lineColor);
  cell.changed = true;  // the content document is made when first needed
  return cell;
}
