/*
 * Sorts the nodes of a tab-separated sequence into rows and cells, lets columns and rows be
 * edited, and writes the result back. Build measures the sequence and creates all rows, then
 * BuildCopy lists node pointers or BuildMove takes the nodes over. In move mode source_ remembers
 * the sequence, which has to outlive the grid unless StoreToLine ran earlier; storing clears
 * source_, so it happens once. The row and column counts stay 0 until every row exists, so a build
 * that stops early leaves an empty grid.
 */
#include "editctl/tables/TabGrid.h"

#include <algorithm>
#include <new>

#include "editctl/model/NodeModel.h"
#include "editctl/tables/NodeRects.h"
#include "editctl/tables/TabTable.h"

// --- CTabCell ---

CTabCell::~CTabCell() {
  if (!ownsNodes_) return;
  for (CCharNode* node : nodes_) delete node;
}

CCharNode* CTabCell::GetNode(int index) const {
  return index >= 0 && index < GetNodeCount() ? nodes_[static_cast<std::size_t>(index)] : nullptr;
}

void CTabCell::Reserve(int count) { nodes_.reserve(static_cast<std::size_t>(count)); }

bool CTabCell::AddNode(CCharNode* node) {
  if (node == nullptr) return false;
  try {
    nodes_.push_back(node);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

std::vector<CCharNode*> CTabCell::TakeNodes() {
  std::vector<CCharNode*> taken = std::move(nodes_);
  // An owning cell deletes whatever nodes_ still lists, so the list must be empty once its nodes
  // are handed out, or they would be freed twice.
  nodes_.clear();
  return taken;
}

RECT CTabCell::GetBounds(bool rightAtLastNodeLeft) const {
  if (nodes_.empty()) return RECT{};
  RECT bounds{};
  for (const CCharNode* node : nodes_) {
    const RECT r = NodeRectWithLinks(*node);
    UnionRect(&bounds, &bounds, &r);
  }
  // In copy mode the last node is the cell's separator, so its left edge bounds the content alone.
  if (rightAtLastNodeLeft) bounds.right = nodes_.back()->rect.left;
  return bounds;
}

bool CTabCell::MoveNodesBy(int dx, bool keepLast) {
  if (dx == 0) return false;
  // With keepLast the size must be at least 1, or the subtraction wraps round; both callers return
  // early on an empty cell.
  const std::size_t end = keepLast ? nodes_.size() - 1 : nodes_.size();
  for (std::size_t i = 0; i < end; ++i) nodes_[i]->OffsetRect(dx, 0);
  return true;
}

bool CTabCell::MoveFirstNodeTo(int x, bool keepLast) {
  if (nodes_.empty()) return false;
  return MoveNodesBy(x - nodes_.front()->rect.left, keepLast);
}

bool CTabCell::MoveLastNodeTo(int x, bool keepLast) {
  if (nodes_.empty()) return false;
  return MoveNodesBy(x - nodes_.back()->rect.left, keepLast);
}

void CTabCell::Offset(int dx, int dy, bool moveCellRect, bool moveContentRect) {
  for (CCharNode* node : nodes_) node->OffsetRect(dx, dy);
  if (nodes_.empty()) return;
  if (moveCellRect) OffsetRect(&cellRect, dx, dy);
  if (moveContentRect) OffsetRect(&contentRect, dx, dy);
}

// --- CTabRow ---

CTabRow::CTabRow(int n, bool ownsNodes) {
  for (int i = 0; i < n; ++i) {
    if (!AddCell(std::make_unique<CTabCell>(ownsNodes))) break;
  }
}

CTabCell* CTabRow::GetCell(int index) const {
  return index >= 0 && index < GetCellCount() ? cells_[static_cast<std::size_t>(index)].get() : nullptr;
}

bool CTabRow::AddCell(std::unique_ptr<CTabCell> cell) { return InsertCell(GetCellCount(), std::move(cell)); }

bool CTabRow::InsertCell(int index, std::unique_ptr<CTabCell> cell) {
  if (!cell) return false;
  // Out-of-range positions are pulled in: with 3 cells, -2 inserts in front and 9 appends.
  index = std::clamp(index, 0, GetCellCount());
  try {
    cells_.insert(cells_.begin() + index, std::move(cell));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool CTabRow::RemoveCell(int index) {
  if (index < 0 || index >= GetCellCount()) return false;
  cells_.erase(cells_.begin() + index);
  return true;
}

// --- CTabGrid ---

CTabGrid::CTabGrid(CCharNodes* seq, bool copyMode, bool skipOwnerCheck) : copyMode_(copyMode) {
  try {
    Build(seq, skipOwnerCheck);
  } catch (const std::bad_alloc&) {
    // Only a copy-mode build allocates before it takes nodes; a move-mode build has
    // reserved everything it needs first.
    FreeRows();
  }
}

CTabGrid::~CTabGrid() {
  // The store comes first: FreeRows destroys the cells, and owning cells take their nodes with
  // them.
  StoreToLine();
  FreeRows();
}

void CTabGrid::FreeRows() {
  rows_.clear();
  rowCount_ = 0;
  columnCount_ = 0;
}

CTabRow* CTabGrid::GetRow(int index) const {
  return index >= 0 && index < rowCount_ ? rows_[static_cast<std::size_t>(index)].get() : nullptr;
}

CTabCell* CTabGrid::GetCell(int row, int column) const {
  const CTabRow* r = GetRow(row);
  return r != nullptr ? r->GetCell(column) : nullptr;
}

bool CTabGrid::AddRow(std::unique_ptr<CTabRow> row) {
  if (!row) return false;
  try {
    rows_.push_back(std::move(row));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void CTabGrid::Build(CCharNodes* seq, bool skipOwnerCheck) {
  if (seq == nullptr || seq->linkKind != LK_ARRAY) return;
  if (!skipOwnerCheck && !IsTabTableNode(seq->parent)) return;
  int rows = 0;
  int columns = 0;
  if (!CountTabGridSize(*seq, &rows, &columns) || rows < 1) return;
  // Tested before anything is reserved, so an oversized sequence costs no memory and stays
  // untouched.
  if (rows > kMaxTableRows || columns > kMaxTableColumns) return;
  rows_.reserve(static_cast<std::size_t>(rows));
  for (int r = 0; r < rows; ++r) {
    auto row = std::make_unique<CTabRow>(columns, !copyMode_);
    // A short row means a cell could not be added. Dropping the rows while the counts are still 0
    // leaves a proper empty grid.
    if (row->GetCellCount() != columns || !AddRow(std::move(row))) {
      rows_.clear();
      return;
    }
  }
  rowCount_ = rows;
  columnCount_ = columns;
  if (copyMode_) {
    BuildCopy(*seq);
  } else {
    BuildMove(*seq);
  }
}

void CTabGrid::BuildCopy(CCharNodes& seq) {
  int row = 0;
  int column = 0;
  for (int i = 0; i < seq.GetCount(); ++i) {
    CCharNode* node = seq.GetItem(i);
    // Nodes after the last NewLine find row equal to rowCount_ and are left out of the view.
    const bool inside = row < rowCount_ && column < columnCount_;
    if (IsTabSeparator(node)) {
      if (inside) GetCell(row, column)->AddNode(node);
      ++column;
    } else if (IsNewLineSeparator(node)) {
      if (inside) GetCell(row, column)->AddNode(node);
      ++row;
      column = 0;
    } else if (inside && !node->IsNull()) {
      GetCell(row, column)->AddNode(node);
    }
  }
}

void CTabGrid::BuildMove(CCharNodes& seq) {
  // Reserve every cell's room first, so that taking nodes out cannot fail halfway.
  {
    std::vector<int> counts(static_cast<std::size_t>(rowCount_) * static_cast<std::size_t>(columnCount_), 0);
    int row = 0;
    int column = 0;
    for (int i = 0; i < seq.GetCount(); ++i) {
      const CCharNode* node = seq.GetItem(i);
      if (IsTabSeparator(node)) {
        ++column;
      } else if (IsNewLineSeparator(node)) {
        ++row;
        column = 0;
      } else if (!node->IsNull()) {
        // Picks the same cell as the taking loop below; if the two differed, a cell could run out
        // of reserved room. The index is row-major: with 3 columns, row 1 column 2 is counts[5].
        const int r = std::min(row, rowCount_ - 1);
        const int c = row < rowCount_ ? column : columnCount_ - 1;
        ++counts[static_cast<std::size_t>(r) * static_cast<std::size_t>(columnCount_) + static_cast<std::size_t>(c)];
      }
    }
    for (int r = 0; r < rowCount_; ++r) {
      for (int c = 0; c < columnCount_; ++c) {
        GetCell(r, c)->Reserve(
            counts[static_cast<std::size_t>(r) * static_cast<std::size_t>(columnCount_) + static_cast<std::size_t>(c)]);
      }
    }
  }
  // From here the sequence is empty and the nodes are held by taken; separators go back in as the
  // loop meets them.
  std::vector<std::unique_ptr<CCharNode>> taken = seq.TakeAll();
  int row = 0;
  int column = 0;
  for (std::unique_ptr<CCharNode>& node : taken) {
    if (IsTabSeparator(node.get())) {
      ++column;
    } else if (IsNewLineSeparator(node.get())) {
      ++row;
      column = 0;
    } else if (!node->IsNull()) {
      // A node past the last NewLine has no row of its own: it joins the bottom-right
      // cell, so that storing the grid keeps it.
      CTabCell* cell = row < rowCount_ ? GetCell(row, column) : GetCell(rowCount_ - 1, columnCount_ - 1);
      node->parent = nullptr;
      node->index = -1;
      node->flatIndex = -1;
      // Ownership is released before the append, so AddNode must not fail here; the room reserved
      // above ensures that.
      cell->AddNode(node.release());
      continue;
    }
    seq.AppendNode(std::move(node));  // separators and the end node wait for the store
  }
  source_ = &seq;
}

bool CTabGrid::DeleteColumn(int n) {
  if (copyMode_ || columnCount_ <= 1) return false;
  n = std::clamp(n, 0, columnCount_ - 1);
  // Erasing the cell runs its destructor, which deletes the nodes it owns. Each row loses one
  // cell, which keeps the rows equally long.
  for (auto& row : rows_) row->RemoveCell(std::min(n, row->GetCellCount() - 1));
  --columnCount_;
  return true;
}

bool CTabGrid::DeleteRow(int n) {
  if (copyMode_ || rowCount_ <= 1) return false;
  n = std::clamp(n, 0, rowCount_ - 1);
  rows_.erase(rows_.begin() + n);
  --rowCount_;
  return true;
}

bool CTabGrid::InsertColumn(int n) {
  if (copyMode_ || rowCount_ < 1 || columnCount_ >= kMaxTableColumns) return false;
  const int at = std::max(n, 0);
  // All cells first, so that a failure leaves every row as it was.
  std::vector<std::unique_ptr<CTabCell>> fresh;
  try {
    fresh.reserve(rows_.size());
    for (std::size_t i = 0; i < rows_.size(); ++i) fresh.push_back(std::make_unique<CTabCell>(true));
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (!rows_[i]->InsertCell(std::min(at, rows_[i]->GetCellCount()), std::move(fresh[i]))) {
      // Undoes the rows already widened. For 3 columns and at = 7 the cell went in at 3, and with
      // 4 cells now min(7, 3) finds it again.
      for (std::size_t k = 0; k < i; ++k) rows_[k]->RemoveCell(std::min(at, rows_[k]->GetCellCount() - 1));
      return false;
    }
  }
  ++columnCount_;
  return true;
}

bool CTabGrid::InsertRow(int n) {
  if (copyMode_ || rowCount_ < 1 || rowCount_ >= kMaxTableRows) return false;
  try {
    auto row = std::make_unique<CTabRow>(columnCount_, true);
    if (row->GetCellCount() != columnCount_) return false;
    const int at = std::min(std::max(n, 0), rowCount_);
    rows_.insert(rows_.begin() + at, std::move(row));
  } catch (const std::bad_alloc&) {
    return false;
  }
  ++rowCount_;
  return true;
}

bool CTabGrid::StoreToLine() {
  if (source_ == nullptr) return false;
  CCharNodes& seq = *source_;
  // Cleared first, so that a second call, such as the destructor's, returns false and writes
  // nothing.
  source_ = nullptr;
  seq.RemoveAll();  // the old separators and end node
  for (int r = 0; r < rowCount_; ++r) {
    for (int c = 0; c < columnCount_; ++c) {
      // TakeNodes empties the cell, so freeing the rows later does not touch the nodes that the
      // sequence now owns.
      for (CCharNode* node : GetCell(r, c)->TakeNodes()) {
        node->flags |= NF_MARK;
        seq.AppendNode(std::unique_ptr<CCharNode>(node));
      }
      // Each cell ends with a Tab, the last of a row with a NewLine, even when empty: in a
      // 2-column grid a row holding only c is written as c, Tab, NewLine.
      seq.AppendNode(MakeTableSeparator(c + 1 == columnCount_ ? u'\n' : u'\t', &seq));
    }
  }
  seq.AppendNode(MakeTableEndNode(&seq));
  // Moved nodes came in with index -1, and edits may have changed what is there, so positions are
  // numbered afresh before the line rebuilds its flat list.
  seq.RenumberNodes();
  if (CCharNodes* line = seq.GetLineBlock()) {
    line->RebuildFlatNodes();
    line->MarkChanged();
  }
  return true;
}
