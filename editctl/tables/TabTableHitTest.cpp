/*
 * Connects points and rectangles with the cells of a laid-out table. Geometry comes from two
 * sources: finding the node under a point and marking an empty cell read the size and strip
 * positions kept in the table element, relative to the table node's rectangle, while row, column
 * and cell bounds are computed from the nodes' own rectangles. Both need a finished layout. The
 * cell rectangle is built edge by edge from the bounds of neighbouring rows and columns, climbing
 * to outer tables where a neighbour is missing.
 */
#include "editctl/tables/TabTableHitTest.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "editctl/model/NodeModel.h"
#include "editctl/tables/NodeRects.h"
#include "editctl/tables/TabGrid.h"
#include "editctl/tables/TabNavigation.h"
#include "editctl/tables/TabTable.h"
#include "editctl/tables/TabTableLayout.h"

namespace {

// How far the marked rectangle of an empty cell keeps inside the cell's edges.
constexpr int kEmptyCellMarkInset = 2;

// Right and bottom edges lie outside, so a point on the line shared by two adjoining rectangles
// belongs to only one of them.
bool Contains(const RECT& r, const POINT& p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// The nodes of seq depth first, each before its child sequences.
void CollectDepthFirst(const CCharNodes& seq, std::vector<CCharNode*>& list) {
  for (int i = 0; i < seq.GetCount(); ++i) {
    CCharNode* node = seq.GetItem(i);
    list.push_back(node);
    // Placing a node ahead of its descendants makes a cell one unbroken run of the list, which
    // HitTestTabTable relies on to take it as a range.
    for (int k = 0; k < node->links.GetCount(); ++k) CollectDepthFirst(*node->links.GetItem(k), list);
  }
}

// The first index i in [0, count - 2] with origin + bands[i] <= v < origin + bands[i + 1]; -1 for none.
int FindBand(const std::vector<int>& bands, int origin, int v) {
  // Positions 0, 20, 45 from origin 100 make two bands: 119 falls in band 0, 120 in band 1, and
  // 145 in none. Fewer than two positions make no band.
  for (std::size_t i = 0; i + 1 < bands.size(); ++i) {
    if (v >= origin + bands[i] && v < origin + bands[i + 1]) return static_cast<int>(i);
  }
  return -1;
}

// The table's size from `table_size`: exactly two numbers.
bool ReadTableSize(const xml::Node& element, int* width, int* height) {
  if (element.isNull()) return false;
  std::vector<int> size;
  if (ParseCommaIntListW(element.getAttribute(std::string_view("table_size")), size) != 2) return false;
  *width = size[0];
  *height = size[1];
  return true;
}

// Bounds that take zero-width nodes (separators, caret marks) into account.
void Extend(RECT& r, const RECT& add, bool& any) {
  r = any ? BoundingRect(r, add) : add;
  any = true;
}

// Calls visit(node, row, column) for every node of the grid's rows, separators counted
// in the cell they end; stops after the last row.
void WalkCells(const CCharNodes& seq, const std::function<void(CCharNode*, int, int)>& visit) {
  int rows = 0;
  CountTabGridSize(seq, &rows, nullptr);
  int row = 0;
  int column = 0;
  for (int i = 0; i < seq.GetCount() && row < rows; ++i) {
    CCharNode* node = seq.GetItem(i);
    // Visiting before stepping puts a separator in the cell it ends. In a NewLine End there is 1
    // row, so the walk stops after the NewLine and the end node adds nothing to the bounds.
    visit(node, row, column);
    if (IsTabSeparator(node)) {
      ++column;
    } else if (IsNewLineSeparator(node)) {
      ++row;
      column = 0;
    }
  }
}

// One axis of GetTabCellRect: rows (vertical) or columns.
struct Axis {
  bool vertical;
  int Count(const CCharNodes& seq) const {
    int rows = 0;
    int columns = 0;
    CountTabGridSize(seq, &rows, &columns);
    return vertical ? rows : columns;
  }
  bool Bounds(const CCharNodes& seq, int n, RECT* r) const {
    return vertical ? GetTabRowBounds(seq, r, n) : GetTabColumnBounds(seq, r, n);
  }
  int Low(const RECT& r) const { return vertical ? r.top : r.left; }
  int High(const RECT& r) const { return vertical ? r.bottom : r.right; }
};

// The boundary halfway between band n and its neighbour (before it when low, after it
// otherwise) in table content seq; false when the neighbour is missing.
bool MidBoundary(const CCharNodes& seq, const Axis& axis, int n, bool low, int* out) {
  const int other = low ? n - 1 : n + 1;
  if (n < 0 || other < 0 || other >= axis.Count(seq)) return false;
  RECT own{};
  RECT next{};
  // Both bands must have bounds, for the boundary is the middle of the gap between them: a column
  // ending at 40 and the next starting at 50 meet at 45.
  if (!axis.Bounds(seq, n, &own) || !axis.Bounds(seq, other, &next)) return false;
  *out = low ? (axis.High(next) + axis.Low(own)) / 2 : (axis.High(own) + axis.Low(next)) / 2;
  return true;
}

// One edge of the cell around node, climbing to outer tables past the edges.
int CellEdge(const CCharNode* node, const Axis& axis, bool low) {
  const CCharNode* at = node;
  while (at != nullptr) {
    const CCharNodes* content = GetTabTableContent(GetEnclosingTableNode(at));
    if (content != nullptr && at->parent == content) {
      int row = 0;
      int column = 0;
      GetTabCellIndexInLine(*content, at, &row, &column);
      int edge = 0;
      if (MidBoundary(*content, axis, axis.vertical ? row : column, low, &edge)) return edge;
    } else if (content == nullptr) {
      const RECT r = NodeRectWithLinks(*at);
      return low ? axis.Low(r) : axis.High(r);
    }
    // At a table's outer edge, or below content level, the search goes on from the parent. A cell
    // in the last column of a nested table thus takes its right edge from the outer cell, and with
    // no outer table from the rectangle of the table node.
    at = at->GetParentNode();
  }
  return 0;
}

}  // namespace

CCharNode* HitTestTabTable(const CCharNode* tableNode, POINT point) {
  CCharNodes* content = GetTabTableContent(tableNode);
  if (content == nullptr) return nullptr;
  int width = 0;
  int height = 0;
  if (!ReadTableSize(content->element, &width, &height)) return nullptr;
  const RECT& at = tableNode->rect;
  if (!Contains(RECT{at.left, at.top, at.left + width, at.top + height}, point)) return nullptr;
  std::vector<int> ys;
  std::vector<int> xs;
  if (!ReadTablePositions(content->element, ys, xs)) return nullptr;
  const int row = FindBand(ys, at.top, point.y);
  const int column = FindBand(xs, at.left, point.x);
  if (row < 0 || column < 0) return nullptr;
  const CTabGrid grid(content, true);
  const CTabCell* cell = grid.GetCell(row, column);
  if (cell == nullptr || cell->IsEmpty()) return nullptr;
  std::vector<CCharNode*> flat;
  CollectDepthFirst(*content, flat);
  const auto first = std::find(flat.begin(), flat.end(), cell->GetFirstNode());
  const auto last = std::find(first, flat.end(), cell->GetLastNode());
  if (last == flat.end()) return nullptr;
  CCharNode* best = nullptr;
  std::int64_t bestDistance = 0;
  for (auto it = first; it <= last; ++it) {
    const RECT& r = (*it)->rect;
    // Left plus right is twice the centre, so the point is doubled as well and nothing is lost to
    // halving: a node from 4 to 12 and a point at 10 give 16 - 20 = -4. The 64-bit type leaves
    // room for the squares.
    const std::int64_t dx = static_cast<std::int64_t>(r.left) + r.right - 2 * static_cast<std::int64_t>(point.x);
    const std::int64_t dy = static_cast<std::int64_t>(r.top) + r.bottom - 2 * static_cast<std::int64_t>(point.y);
    const std::int64_t distance = dx * dx + dy * dy;  // of the doubled offsets: the same order
    // Strictly less, so of equally near nodes the earliest in the cell wins.
    if (best == nullptr || distance < bestDistance) {
      best = *it;
      bestDistance = distance;
    }
  }
  return best;
}

bool GetTabColumnBounds(const CCharNodes& seq, RECT* out, int column) {
  int columns = 0;
  if (out == nullptr || column < 0 || !CountTabGridSize(seq, nullptr, &columns) || column >= columns) return false;
  RECT bounds{};
  bool any = false;
  const CCharNode* firstMet = nullptr;
  WalkCells(seq, [&](CCharNode* node, int, int c) {
    if (c != column) return;
    if (firstMet == nullptr) firstMet = node;
    if (!IsCellSeparator(node)) Extend(bounds, NodeRectWithLinks(*node), any);
  });
  // A column of separators alone still gets a place: the left edge of the first one, with no
  // width. A column that only text after the last NewLine reaches is not visited and has no
  // bounds.
  if (!any) {
    if (firstMet == nullptr) return false;
    bounds = firstMet->rect;
    bounds.right = bounds.left;
  }
  *out = bounds;
  return true;
}

bool GetTabRowBounds(const CCharNodes& seq, RECT* out, int row) {
  int rows = 0;
  if (out == nullptr || row < 0 || !CountTabGridSize(seq, &rows, nullptr) || row >= rows) return false;
  RECT bounds{};
  bool any = false;
  WalkCells(seq, [&](CCharNode* node, int r, int) {
    if (r == row) Extend(bounds, NodeRectWithLinks(*node), any);
  });
  if (any) *out = bounds;
  return any;
}

bool GetTabCellRect(const CCharNode* tableNode, RECT* out) {
  if (out == nullptr || tableNode == nullptr) return false;
  const CCharNodes* content = GetTabTableContent(GetEnclosingTableNode(tableNode));
  if (content == nullptr || tableNode->parent != content) return false;
  const Axis rows{true};
  const Axis columns{false};
  *out = RECT{CellEdge(tableNode, columns, true), CellEdge(tableNode, rows, true), CellEdge(tableNode, columns, false),
              CellEdge(tableNode, rows, false)};
  return true;
}

bool GetEmptyCellSelectionRect(const CCharNode* start, const CCharNode* end, RECT* out) {
  if (start == nullptr || end == nullptr || out == nullptr || start->parent == nullptr || start->index < 1) return false;
  // The marked cell lies before the start node: the selection's end must be the separator just
  // ahead of its start.
  CCharNode* separator = start->parent->GetItem(start->index - 1);
  if (separator != end || !IsCellSeparator(separator)) return false;
  // A cell whose first node is also its end separator is an empty one.
  if (GetTabCellFirstNode(separator) != separator || GetTabCellEndSeparator(separator) != separator) return false;
  const CCharNode* table = GetEnclosingTableNode(separator);
  const CCharNodes* content = GetTabTableContent(table);
  int width = 0;
  int height = 0;
  if (content == nullptr || !ReadTableSize(content->element, &width, &height)) return false;
  std::vector<int> ys;
  std::vector<int> xs;
  int row = 0;
  int column = 0;
  if (!ReadTablePositions(content->element, ys, xs) || !FindNodeInTabTable(separator, &row, &column)) return false;
  if (row + 1 >= static_cast<int>(ys.size()) || column + 1 >= static_cast<int>(xs.size())) return false;
  const RECT& at = table->rect;
  const std::size_t r = static_cast<std::size_t>(row);
  const std::size_t c = static_cast<std::size_t>(column);
  const int inset = kEmptyCellMarkInset;
  const RECT cell{at.left + xs[c] + inset, at.top + ys[r] + inset, at.left + xs[c + 1] - inset,
                  at.top + ys[r + 1] - inset};
  // A cell 4 units wide has nothing left after 2 are taken from each side and gets no rectangle.
  if (cell.right <= cell.left || cell.bottom <= cell.top) return false;
  *out = cell;
  return true;
}
