/*
 * Turns a tab table whose nodes stand as one run into a grid and records the grid's geometry on
 * its table element. CTabGrid::LayoutCells measures the cells and gives them rectangles starting
 * at 0,0; LayoutTabTable writes those positions down, then shifts the rectangles to the table
 * node's place and moves the nodes into them. So the attributes are relative to the table, while
 * the node rectangles are not. ReadTablePositions reads the recorded lists back.
 */
#include "editctl/tables/TabTableLayout.h"

#include <algorithm>
#include <string>

#include "editctl/model/NodeModel.h"
#include "editctl/render/NodeLayout.h"
#include "editctl/tables/NodeRects.h"
#include "editctl/tables/TabGrid.h"
#include "editctl/tables/TabTable.h"
#include "editctl/tables/TrTdElement.h"
#include "platform/text/Encoding.h"

namespace {

// The cell's nodes but its ending separator, joined with their child sequences.
RECT ContentRect(const CTabCell& cell) {
  // UnionRect passes over empty rectangles, so starting from zeros does not pull the result to the
  // origin. A cell holding only its separator keeps the all-zero rectangle, with width and height
  // 0.
  RECT content{};
  int count = cell.GetNodeCount();
  if (count > 0 && IsCellSeparator(cell.GetLastNode())) --count;
  for (int i = 0; i < count; ++i) {
    const RECT node = NodeRectWithLinks(*cell.GetNode(i));
    UnionRect(&content, &content, &node);
  }
  return content;
}

// An empty cell still owns its separator; a cell with no nodes at all is another case, which
// LayoutTabTable skips before asking here.
bool IsEmptyCell(const CTabCell& cell) {
  return cell.GetNodeCount() == 1 && IsCellSeparator(cell.GetFirstNode());
}

std::string PositionList(const std::vector<int>& values) {
  std::string text;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) text += ',';
    text += std::to_string(values[i]);
  }
  return text;
}

std::u16string Attribute(const xml::Node& element, const char* name) {
  return element.isNull() ? std::u16string() : element.getAttribute(std::string_view(name));
}

// Where a span of `size` lands in a cell edge range [low, high) by the alignment value:
// the near edge, the far edge (both kTabCellInset in) or the middle.
int AlignedStart(const std::u16string& align, const char16_t* nearName, const char16_t* farName, int low, int high,
                 int size) {
  // For a range of 0 to 100 and a size of 40, the near edge gives 4, the far edge 56, and an empty
  // or unknown value 30.
  if (align == nearName) return low + kTabCellInset;
  if (align == farName) return high - size - kTabCellInset;
  return low + (high - low - size) / 2;
}

// The separator itself is placed and narrowed to one pixel, so right alignment subtracts no width:
// in a cell from 10 to 50 it starts at 46, and without a td at 30.
void PlaceEmptyCell(CCharNode& separator, const RECT& cell, const xml::Node& td) {
  const int hh = Height(separator.rect);
  int left = (cell.left + cell.right) / 2;
  int top = (cell.top + cell.bottom - hh) / 2;
  if (!td.isNull()) {
    const std::u16string horz = Attribute(td, "horz_align");
    if (horz == u"left") left = cell.left + kTabCellInset;
    if (horz == u"right") left = cell.right - kTabCellInset;
    const std::u16string vert = Attribute(td, "vert_align");
    if (vert == u"top") top = cell.top + kTabCellInset;
    if (vert == u"bottom") top = cell.bottom - hh - kTabCellInset;
  }
  separator.OffsetRect(left - separator.rect.left, top - separator.rect.top);
  separator.rect.right = separator.rect.left + 1;
}

// The cell's rectangle must already be in document pixels, as contentRect is, because the block
// moves by the difference of the two. Without a td the content goes to the top-left corner with no
// inset.
void PlaceCell(CTabCell& cell, const xml::Node& td) {
  const RECT& box = cell.cellRect;
  const RECT& content = cell.contentRect;
  int x = box.left;
  int y = box.top;
  if (!td.isNull()) {
    x = AlignedStart(Attribute(td, "horz_align"), u"left", u"right", box.left, box.right, Width(content));
    y = AlignedStart(Attribute(td, "vert_align"), u"top", u"bottom", box.top, box.bottom, Height(content));
  }
  cell.Offset(x - content.left, y - content.top, false, true);
}

}  // namespace

bool CTabGrid::LayoutCells() {
  if (rowCount_ < 1 || columnCount_ < 1) return false;
  // The height of the first cell's last node sets all spacing. With h = 21, gap is 21 and third is
  // 7, so content 50 wide and 24 high asks for a column of 71 and a row of 31.
  const CCharNode* mark = GetCell(0, 0)->GetLastNode();
  const int h = mark != nullptr ? Height(mark->rect) : 0;
  const int gap = MulDiv(h, 2, 2);
  const int third = MulDiv(h, 1, 3);
  std::vector<int> widths(static_cast<std::size_t>(columnCount_), 0);
  std::vector<int> heights(static_cast<std::size_t>(rowCount_), 0);
  for (int r = 0; r < rowCount_; ++r) {
    int& height = heights[static_cast<std::size_t>(r)];
    for (int c = 0; c < columnCount_; ++c) {
      CTabCell* cell = GetCell(r, c);
      cell->contentRect = ContentRect(*cell);
      int& width = widths[static_cast<std::size_t>(c)];
      width = std::max(width, Width(cell->contentRect) + gap);
      // Every row is at least as high as an empty one (h + third), so that a row never
      // comes out lower for taller content.
      height = std::max({height, Height(cell->contentRect) + third, h + third});
    }
  }
  // Column widths and row heights are final only after every cell was measured, hence a second
  // pass. Columns of 71 and 40 put the second cell's left at 71 and the grid's right edge at 111.
  int top = 0;
  for (int r = 0; r < rowCount_; ++r) {
    const int bottom = top + heights[static_cast<std::size_t>(r)];
    int left = 0;
    for (int c = 0; c < columnCount_; ++c) {
      const int right = left + widths[static_cast<std::size_t>(c)];
      GetCell(r, c)->cellRect = RECT{left, top, right, bottom};
      left = right;
    }
    top = bottom;
  }
  const RECT& last = GetCell(rowCount_ - 1, columnCount_ - 1)->cellRect;
  bounds_ = RECT{0, 0, last.right, last.bottom};
  return true;
}

bool LayoutTabTable(CCharNode* tableNode) {
  CCharNodes* content = GetTabTableContent(tableNode);
  if (content == nullptr || content->element.isNull() || content->element.nodeName() != u"table") return false;
  CTabGrid grid(content, true);
  if (!grid.LayoutCells()) return false;
  const int rows = grid.GetRowCount();
  const int columns = grid.GetColumnCount();
  const RECT bounds = grid.GetBoundsRect();
  std::vector<int> ys;
  std::vector<int> xs;
  // Read before the rectangles are shifted below, so the numbers stay relative to the table. The
  // closing edge makes one number more than there are rows: heights 31 and 28 give 0,31,59.
  for (int r = 0; r < rows; ++r) ys.push_back(grid.GetCell(r, 0)->cellRect.top);
  ys.push_back(grid.GetCell(rows - 1, 0)->cellRect.bottom);
  for (int c = 0; c < columns; ++c) xs.push_back(grid.GetCell(0, c)->cellRect.left);
  xs.push_back(grid.GetCell(0, columns - 1)->cellRect.right);
  xml::Node& element = content->element;
  // Comes before any node is moved: if an attribute cannot be written, the nodes still stand where
  // the line layout put them.
  try {
    element.setAttribute(std::string_view("row_positions"), PositionList(ys));
    element.setAttribute(std::string_view("col_positions"), PositionList(xs));
    element.setAttribute(std::string_view("table_size"), PositionList({Width(bounds), Height(bounds)}));
  } catch (const xml::DomError&) {
    return false;  // the caller lays the node out as an ordinary array
  }

  const int originX = tableNode->rect.left;
  const int originY = tableNode->rect.top;
  tableNode->rect.bottom = originY + Height(bounds);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      CTabCell* cell = grid.GetCell(r, c);
      RECT& box = cell->cellRect;
      box = RECT{box.left + originX, box.top + originY, box.right + originX, box.bottom + originY};
      if (cell->IsEmpty()) continue;  // missing from a short row
      const xml::Node td = GetTdElement(element, r, c);
      if (IsEmptyCell(*cell)) {
        PlaceEmptyCell(*cell->GetFirstNode(), box, td);
      } else {
        PlaceCell(*cell, td);
      }
      // The previous cell's Tab reaches across the gap to this cell.
      CCharNode* first = cell->GetFirstNode();
      // Done once this cell is placed, since its left edge is not final earlier. It also replaces
      // the one-pixel width that the Tab of an empty cell was given.
      CCharNode* before = first->index > 0 ? content->GetItem(first->index - 1) : nullptr;
      if (IsTabSeparator(before)) before->rect.right = first->rect.left;
    }
  }
  CCharNode* end = content->GetLast();
  if (end != nullptr && end->IsNull()) {
    end->rect.left = originX + Width(bounds);
    end->rect.right = end->rect.left + 1;
  }
  return true;
}

void InstallTabTableLayout(LayoutHolder& holder) {
  holder.layoutTabTable = [](CCharNode& node) { return LayoutTabTable(&node); };
}

bool SetTabCellAlignment(const CCharNode* node, int align) {
  const CCharNode* table = GetEnclosingTableNode(node);
  const CCharNodes* content = GetTabTableContent(table);
  if (content == nullptr || content->element.isNull()) return false;
  // Climbs to the ancestor lying directly in the table's content, so that a node deep inside a
  // cell still finds its row and column.
  const CCharNode* level = node;
  while (level != nullptr && level->parent != content) level = level->GetParentNode();
  int row = 0;
  int column = 0;
  if (level == nullptr || !FindNodeInTabTable(level, &row, &column)) return false;
  xml::Node td = GetTdElement(content->element, row, column);
  if (td.isNull()) return false;
  const char16_t* value = align == 0 ? u"left" : (align == 2 ? u"right" : u"center");
  // An unchanged value reports false, which spares the caller a needless layout.
  if (td.getAttribute(std::string_view("horz_align")) == value) return false;
  td.setAttribute(std::u16string_view(u"horz_align"), std::u16string_view(value));
  return true;
}

int ParseCommaIntListW(std::u16string_view text, std::vector<int>& values) {
  // For "5, x,-12" the values 5 and -12 are appended and 2 is returned; an empty text returns 0.
  int added = 0;
  std::size_t start = 0;
  while (start <= text.size() && added < kMaxPositionListCount) {
    std::size_t comma = text.find(u',', start);
    if (comma == std::u16string_view::npos) comma = text.size();
    std::u16string_view piece = text.substr(start, comma - start);
    while (!piece.empty() && piece.front() == u' ') piece.remove_prefix(1);
    while (!piece.empty() && piece.back() == u' ') piece.remove_suffix(1);
    bool negative = false;
    if (!piece.empty() && (piece.front() == u'-' || piece.front() == u'+')) {
      negative = piece.front() == u'-';
      piece.remove_prefix(1);
    }
    long long value = 0;
    bool number = !piece.empty() && piece.size() <= 9;  // stays well inside int
    for (const char16_t ch : piece) {
      if (ch < u'0' || ch > u'9') {
        number = false;
        break;
      }
      value = value * 10 + (ch - u'0');
    }
    if (number) {
      values.push_back(static_cast<int>(negative ? -value : value));
      ++added;
    }
    start = comma + 1;
  }
  return added;
}

bool ReadTablePositions(const xml::Node& element, std::vector<int>& rows, std::vector<int>& columns) {
  // Both lists are read before the test, so the arrays may have grown even when the answer is
  // false. A null element reads as empty text and gives false.
  const int rowCount = ParseCommaIntListW(Attribute(element, "row_positions"), rows);
  const int columnCount = ParseCommaIntListW(Attribute(element, "col_positions"), columns);
  return rowCount > 0 && columnCount > 0;
}
