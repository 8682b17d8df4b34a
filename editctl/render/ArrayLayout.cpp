// Arrays: the rows of ordinary array bodies, the columns of equation arrays and of
// tab-separated rows, and the column layout of aligned arrays (the written long
// division among them).
#include <algorithm>
#include <vector>

#include "editctl/model/NodeGeometry.h"
#include "editctl/render/NodeLayoutDetail.h"
#include "platform/gdi/Gdi.h"

using namespace layout_detail;

namespace {

// A run of nodes [first, last] of a sequence; last < first for an empty run.
struct Run {
  int first = 0;
  int last = -1;
  int tab = -1;  // the tab that ends a cell, or -1
};

bool IsNewline(const CCharNode& node) { return node.GetCharCode() == 10; }

RECT RunRect(CCharNodes& seq, const Run& run) {
  RECT r{};
  for (int i = run.first; i <= run.last; ++i) GrowNodeRect(r, FullRect(*seq.GetItem(i), false));
  return r;
}

void MoveRun(CCharNodes& seq, int first, int last, int dx, int dy) {
  if (dx == 0 && dy == 0) return;
  for (int i = first; i <= last; ++i) seq.GetItem(i)->OffsetRect(dx, dy);
}

// The closing node of an array body (the right bracket the reader appends after the
// last row's newline, a Null node where the array has none): it ends the body but is
// no row of its own, and stands after the rows on their band. -1 when the body has
// none, as in written calculations, whose last row ends with it.
int ClosingIndex(const CCharNodes& seq) {
  const CCharNode* last = seq.GetLast();
  if (last == nullptr || (last->flags & NF_ARRAYCLOSE) == 0 || IsNewline(*last) || seq.IsSpecialArrayBody()) return -1;
  return seq.GetCount() - 1;
}

// The end of the rows: the closing node, or the end of the body.
int RowsEnd(const CCharNodes& seq) {
  const int closing = ClosingIndex(seq);
  return closing >= 0 ? closing : seq.GetCount();
}

// Rows end at newline nodes (the newline belongs to its row).
std::vector<Run> SplitRows(const CCharNodes& seq) {
  std::vector<Run> rows;
  Run row;
  const int end = RowsEnd(seq);
  for (int i = 0; i < end; ++i) {
    row.last = i;
    if (IsNewline(*seq.GetItem(i))) {
      rows.push_back(row);
      row = Run{i + 1, i};
    }
  }
  if (row.last >= row.first) rows.push_back(row);
  return rows;
}

// Cells of a row end at tab nodes (the tab belongs to its cell); the row's newline
// stays out of its last cell.
std::vector<Run> SplitCells(const CCharNodes& seq, const Run& row) {
  std::vector<Run> cells;
  Run cell{row.first, row.first - 1};
  for (int i = row.first; i <= row.last; ++i) {
    const CCharNode& node = *seq.GetItem(i);
    if (IsNewline(node)) break;
    cell.last = i;
    if (node.IsTab()) {
      cell.tab = i;
      cells.push_back(cell);
      cell = Run{i + 1, i};
    }
  }
  if (cell.last >= cell.first) cells.push_back(cell);
  return cells;
}

// The content of a cell without its closing tab.
int ContentRight(CCharNodes& seq, const Run& cell, int fallback) {
  int right = fallback;
  bool any = false;
  for (int i = cell.first; i <= cell.last; ++i) {
    if (i == cell.tab) continue;
    const RECT r = FullRect(*seq.GetItem(i), false);
    right = any ? std::max(right, r.right) : r.right;
    any = true;
  }
  return right;
}

void SetWidthShifting(CCharNodes& seq, int index, int width, int rowLast) {
  CCharNode* node = seq.GetItem(index);
  const int change = node->rect.left + width - node->rect.right;
  node->rect.right += change;
  MoveRun(seq, index + 1, rowLast, change, 0);
}

int AlignEquationArray(CCharNodes& seq, int tabWidth) {
  const std::vector<Run> rows = SplitRows(seq);
  const CCharNode* first = seq.GetFirst();
  const int gap = (first ? Height(first->rect) / 4 : 0) + 3;
  std::vector<std::vector<Run>> grid;
  int start = 0;
  bool haveStart = false;
  for (const Run& row : rows) {
    grid.push_back(SplitCells(seq, row));
    if (row.last >= row.first) {
      const int left = seq.GetItem(row.first)->rect.left;
      start = haveStart ? std::min(start, left) : left;
      haveStart = true;
    }
  }
  std::size_t columns = 0;
  for (const auto& cells : grid) columns = std::max(columns, cells.size());
  int columnStart = start;
  for (std::size_t col = 0; col < columns; ++col) {
    int widest = 0;
    for (const auto& cells : grid) {
      if (col >= cells.size()) continue;
      const Run& cell = cells[col];
      const int left = seq.GetItem(cell.first)->rect.left;
      widest = std::max(widest, ContentRight(seq, cell, left) - left);
    }
    const int nextStart = columnStart + widest + gap;
    for (std::size_t r = 0; r < grid.size(); ++r) {
      if (col >= grid[r].size()) continue;
      const Run& cell = grid[r][col];
      const int rowLast = rows[r].last;
      const CCharNode* head = seq.GetItem(cell.first);
      int dx = 0;
      if (cell.first == cell.tab) {
        dx = start - head->rect.left;
      } else if (col == 0) {
        dx = columnStart + widest - ContentRight(seq, cell, head->rect.left);
      } else {
        dx = columnStart - head->rect.left;
      }
      MoveRun(seq, cell.first, rowLast, dx, 0);
      if (cell.tab >= 0) SetWidthShifting(seq, cell.tab, std::max(0, nextStart - seq.GetItem(cell.tab)->rect.left), rowLast);
    }
    columnStart = nextStart;
  }
  // The separators that end the rows take half the first node's height; a numbered
  // array keeps room for its numbers there, so its separators all reach its right edge.
  const bool numbered = seq.IsNumberedEqnArray();
  const int separatorWidth = (first ? Height(first->rect) / 2 : 0) + (numbered ? 2 * tabWidth : 0);
  int right = 0;
  for (const Run& row : rows) {
    for (int i = row.first; i <= row.last; ++i) {
      CCharNode* node = seq.GetItem(i);
      if (node->HasCodeFlag0010()) node->rect.right = node->rect.left + separatorWidth;
    }
    right = std::max(right, RunRect(seq, row).right);
  }
  if (numbered) {
    for (const Run& row : rows) {
      CCharNode* end = seq.GetItem(row.last);
      if (end->HasCodeFlag0010()) end->rect.right = right;
    }
  }
  return 1;
}

void AlignTabRows(CCharNodes& seq, int tabWidth) {
  const std::vector<Run> rows = SplitRows(seq);
  std::vector<std::vector<Run>> grid;
  for (const Run& row : rows) {
    std::vector<Run> cells = SplitCells(seq, row);
    for (const Run& cell : cells) {
      if (cell.tab >= 0) SetWidthShifting(seq, cell.tab, tabWidth, row.last);
    }
    grid.push_back(std::move(cells));
  }
  std::size_t columns = 0;
  for (const auto& cells : grid) columns = std::max(columns, cells.size());
  for (std::size_t col = 0; col < columns; ++col) {
    int stop = 0;
    bool any = false;
    for (const auto& cells : grid) {
      if (col >= cells.size() || cells[col].tab < 0) continue;
      const RECT r = RunRect(seq, cells[col]);
      stop = any ? std::max(stop, r.right) : r.right;
      any = true;
    }
    if (!any) continue;
    for (std::size_t r = 0; r < grid.size(); ++r) {
      if (col >= grid[r].size() || grid[r][col].tab < 0) continue;
      const Run& cell = grid[r][col];
      CCharNode* tab = seq.GetItem(cell.tab);
      const int content = ContentRight(seq, cell, tab->rect.left);
      int dx = stop - tab->rect.right;
      if (cell.tab > cell.first && tab->rect.left + dx <= content) dx = content + 1 - tab->rect.left;
      MoveRun(seq, cell.tab, rows[r].last, dx, 0);
      if (cell.tab > cell.first) tab->rect.left = std::max(content + 1, tab->rect.left - dx);
    }
  }
}

// The rows of an aligned array: runs ending at column separators and Null nodes.
std::vector<Run> SplitAlignedRows(const CCharNodes& seq) {
  std::vector<Run> rows;
  Run row;
  const int end = RowsEnd(seq);
  for (int i = 0; i < end; ++i) {
    row.last = i;
    if (IsColumnSeparator(*seq.GetItem(i))) {
      rows.push_back(row);
      row = Run{i + 1, i};
    }
  }
  if (row.last >= row.first) rows.push_back(row);
  return rows;
}

// A row's extent without its closing separator.
RECT RowRect(CCharNodes& seq, const Run& row) {
  Run content = row;
  if (content.last >= content.first && IsColumnSeparator(*seq.GetItem(content.last))) --content.last;
  RECT r = RunRect(seq, content);
  if (IsRectEmpty(&r) && row.last >= row.first) r = seq.GetItem(row.first)->rect;
  return r;
}

SIZE CellSize(const LayoutHolder& holder, HDC dc, const CCharNode& node) {
  SIZE size{};
  if (holder.fonts == nullptr) return size;
  const tagCODEDATA* zero = FindUnicodeRecord(u'0');
  FontEntry* entry =
      holder.fonts->GetFontEntry(NodeLevel(node), node.GetLimitPlacement(), zero ? zero->fontIndex : 0);
  if (entry == nullptr) return size;
  HGDIOBJ old = entry->SelectInto(dc);
  GetTextExtentPoint32W(dc, u"0", 1, &size);
  SelectObject(dc, old);
  return size;
}

void PlaceLongDivisionRows(CCharNode& node, CCharNodes& body, const std::vector<Run>& rows, int gap) {
  if (rows.empty()) return;
  const RECT row0 = RowRect(body, rows[0]);
  MoveRun(body, rows[0].first, rows[0].last, node.rect.left - row0.right, 0);
  if (rows.size() > 1) {
    const RECT row1 = RowRect(body, rows[1]);
    MoveRun(body, rows[1].first, rows[1].last, node.rect.right - row1.left, node.rect.top - row1.top);
  }
  RECT top01 = RowRect(body, rows[0]);
  if (rows.size() > 1) GrowNodeRect(top01, RowRect(body, rows[1]));
  if (rows.size() > 2) {
    // The quotient stands directly above divisor and dividend.
    const RECT row2 = RowRect(body, rows[2]);
    MoveRun(body, rows[2].first, rows[2].last, node.rect.right - row2.left, top01.top - row2.bottom);
  }
  int previousBottom = top01.bottom;
  for (std::size_t r = 3; r < rows.size(); ++r) {
    const RECT row = RowRect(body, rows[r]);
    MoveRun(body, rows[r].first, rows[r].last, node.rect.right - row.left, previousBottom + gap - row.top);
    previousBottom = RowRect(body, rows[r]).bottom;
  }
  const int dx = node.rect.left - body.GetFirst()->rect.left;
  node.OffsetRect(dx, -4);
}

void PlaceAlignedRows(CCharNodes& body, const std::vector<Run>& rows) {
  if (rows.empty()) return;
  int widestRight = 0;
  int widest = -1;
  for (const Run& row : rows) {
    const RECT r = RowRect(body, row);
    if (Width(r) > widest) {
      widest = Width(r);
      widestRight = r.left + Width(r);
    }
  }
  const RECT first = RowRect(body, rows[0]);
  const int row0Bottom = first.bottom;
  int previousBottom = first.top;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const RECT row = RowRect(body, rows[r]);
    const int dy = r == 0 ? 0 : previousBottom - row.top;
    MoveRun(body, rows[r].first, rows[r].last, widestRight - row.right, dy);
    previousBottom = RowRect(body, rows[r]).bottom;
  }
  if (body.baselineIndex > 0 && body.baselineIndex < static_cast<int>(rows.size())) {
    const RECT baseline = RowRect(body, rows[body.baselineIndex]);
    OffsetSequence(body, 0, row0Bottom - baseline.bottom);
  }
}

// The extent of the rows, without the closing node.
RECT RowsRect(CCharNodes& seq) { return RunRect(seq, Run{0, RowsEnd(seq) - 1}); }

// Puts the closing node `gap` right of the rows, over their whole band, like the
// opening node it answers.
void PlaceClosingNode(CCharNodes& seq, int gap) {
  const int closing = ClosingIndex(seq);
  if (closing <= 0) return;
  const RECT rows = RowsRect(seq);
  CCharNode* node = seq.GetItem(closing);
  node->OffsetRect(rows.right + gap - node->rect.left, 0);
  node->rect.top = rows.top;
  node->rect.bottom = rows.bottom;
}

// The gap between the last node before the closing node and the closing node, as the
// body was laid out in one run.
int ClosingGap(const CCharNodes& seq) {
  const int closing = ClosingIndex(seq);
  if (closing <= 0) return 0;
  return std::max(0, seq.GetItem(closing)->rect.left - seq.GetItem(closing - 1)->rect.right);
}

}  // namespace

void LayoutAlignedArray(const LayoutHolder& holder, HDC dc, CCharNode* node, int /*penX*/, int /*penY*/) {
  if (node == nullptr) return;
  CCharNodes* body = node->links.FindLink(LK_ARRAY);
  if (body == nullptr || body->IsEmpty()) return;
  const Metrics mt = MetricsOf(holder);
  const SIZE cell = CellSize(holder, dc, *node);
  // Every cell at least a digit wide, so that columns of digits line up.
  const int rowsEnd = RowsEnd(*body);
  for (int i = 0; i < rowsEnd; ++i) {
    CCharNode* item = body->GetItem(i);
    if (item->HasCodeFlag0010() || item->IsNull()) continue;
    const int width = Width(item->rect);
    int wanted = width;
    if (width < cell.cx || item->IsTab()) {
      wanted = cell.cx;
    } else if (item->GetBoxStyle() != 0) {
      wanted = std::max(width, static_cast<int>(cell.cx));
    }
    if (wanted != width) {
      item->rect.right = item->rect.left + wanted;
      MoveRun(*body, i + 1, body->GetCount() - 1, wanted - width, 0);
    }
  }
  CCharNode* last = body->GetLast();
  if (last->IsNull() && last->index > 0) {
    const int previousRight = body->GetItem(last->index - 1)->rect.right;
    last->rect = RECT{previousRight + mt.G, last->rect.top, previousRight + mt.G + 1, last->rect.bottom};
  }
  const std::vector<Run> rows = SplitAlignedRows(*body);
  if (IsCode(node->GetCodeDataForDisplay(false), CODE_HISSAN_DIV)) {
    PlaceLongDivisionRows(*node, *body, rows, cell.cy / 8);
  } else {
    PlaceAlignedRows(*body, rows);
  }
  PlaceClosingNode(*body, mt.G);
  GrowNodeRect(node->rect, SequenceRect(*body));
}

int AlignArrayColumns(CCharNodes* seq, int tabWidth) {
  if (seq == nullptr || seq->IsEmpty() || seq->IsSpecialArrayBody()) return 0;
  if (seq->IsEqnArray()) return AlignEquationArray(*seq, tabWidth);
  int newlines = 0;
  int tabs = 0;
  for (int i = 0; i < seq->GetCount(); ++i) {
    if (IsNewline(*seq->GetItem(i))) ++newlines;
    if (seq->GetItem(i)->IsTab()) ++tabs;
  }
  if (newlines >= 2 && tabs >= 1) AlignTabRows(*seq, tabWidth);
  return 0;
}

namespace layout_detail {

void LayoutPlainArray(const LayoutHolder& holder, HDC dc, CCharNode& node, int penY) {
  CCharNodes* body = node.links.FindLink(LK_ARRAY);
  if (body == nullptr || body->IsEmpty()) return;
  const Metrics mt = MetricsOf(holder);
  const int closingGap = ClosingGap(*body);
  const std::vector<Run> rows = SplitRows(*body);
  if (!rows.empty()) {
    const RECT first = RunRect(*body, rows[0]);
    int previousBottom = first.bottom;
    for (std::size_t r = 1; r < rows.size(); ++r) {
      const RECT row = RunRect(*body, rows[r]);
      MoveRun(*body, rows[r].first, rows[r].last, first.left - row.left, previousBottom + 2 * mt.G - row.top);
      previousBottom = RunRect(*body, rows[r]).bottom;
    }
  }
  const int s = SpaceHeightFor(holder, node, 0);
  const bool eqnArray = body->IsEqnArray();
  AlignArrayColumns(body, 2 * (s + MulDiv(mt.G, 1, 2)));
  PlaceClosingNode(*body, closingGap);
  // The node's box is the band of the rows, which the brackets span.
  const RECT band = rows.empty() ? body->GetFirst()->rect : RowsRect(*body);
  node.rect.top = band.top;
  node.rect.bottom = band.bottom;
  const RECT box = node.rect;
  // Right scripts stand after the whole array, its closing bracket included.
  const int scriptX = FullRect(node, true).right + mt.G;
  for (int k = 0; k < node.links.GetCount(); ++k) {
    CCharNodes* child = node.links.GetItem(k);
    const RECT c = SequenceRect(*child);
    switch (child->linkKind) {
      case LK_RSUP:
      case LK_RRSUP: OffsetSequence(*child, scriptX - c.left, box.top - (c.top + c.bottom) / 2); break;
      case LK_RSUB:
      case LK_RRSUB: OffsetSequence(*child, scriptX - c.left, box.bottom - (c.top + c.bottom) / 2); break;
      case LK_LSUB: OffsetSequence(*child, box.left - c.right, box.bottom - (c.top + c.bottom) / 2); break;
      default: break;
    }
  }
  if (eqnArray || holder.fonts == nullptr) return;
  // Centre the array on the pen line: its middle where the middle of a digit would be.
  FontEntry* face = holder.fonts->GetFontEntry(NodeLevel(node), 0, CodeLogFontCount());
  SIZE zero{};
  if (face != nullptr) {
    HGDIOBJ old = face->SelectInto(dc);
    GetTextExtentPoint32W(dc, u"0", 1, &zero);
    SelectObject(dc, old);
  }
  // The box alone: scripts that reach above or below it must not move it off the line.
  node.OffsetRect(0, penY - box.top - (Height(box) - zero.cy) / 2);
}

}  // namespace layout_detail
