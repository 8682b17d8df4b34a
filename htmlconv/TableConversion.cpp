// OML cell-form tables as HTML tables.
//
// The OML table names its cells by position with spans; HTML lists them row by row and
// leaves out the positions another cell's span covers. The grid below records for every
// position which cell starts there or covers it, so that spans are written whether the
// cell has paragraphs or not, never reach past the table and never overlap: a cell whose
// position an earlier span already covers gives its paragraphs to the covering cell.
// Positions no cell names stay as empty cells, so every row keeps the table's width.
#include <vector>

#include "htmlconv/Conversion.h"

namespace htmlconv {

namespace {

// OML border flags: every cell draws its own right and bottom line; only the first
// column and row draw left and top lines, so neighbours never double a line.
constexpr char kLeft[] = "border-left:black solid 1px;";
constexpr char kTop[] = "border-top:black solid 1px;";
constexpr char kRight[] = "border-right:black solid 1px;";
constexpr char kBottom[] = "border-bottom:black solid 1px;";
// Tables above this many positions are not laid out (a damaged count, not a table).
constexpr long long kLargestGrid = 1'000'000;

std::string VerticalAlign(const std::string& value) {
  if (value == "top" || value == "bottom" || value == "middle") return value;
  if (value == "center") return "middle";
  return {};
}

std::string HorizontalAlign(const std::string& value) {
  if (value == "left" || value == "right" || value == "center" || value == "justify") return value;
  return {};
}

struct GridCell {
  int owner = -1;  // index of the cell that starts at or covers this position
};

}  // namespace

void ConvertTable(const xml::Node& table, HtmlNode& target, ConversionContext& context) {
  const int width = AttributeInt(table, "disp_width", 0);
  const int height = AttributeInt(table, "disp_height", 0);
  int rows = AttributeInt(table, "row_num", 0);
  int columns = AttributeInt(table, "column_num", 0);
  if (rows <= 0 || columns <= 0 || static_cast<long long>(rows) * columns > kLargestGrid) rows = columns = 0;

  // Built aside and appended whole: a damaged number further in leaves no half table.
  std::unique_ptr<HtmlNode> built = HtmlNode::Element("table");
  HtmlNode* html = built.get();
  html->setAttribute("class", "oml");
  std::string style;
  if (width > 0) style += "width:" + std::to_string(width) + "px;";
  if (height > 0) style += "height:" + std::to_string(height) + "px;";
  if (!style.empty()) html->setAttribute("style", style);

  std::vector<xml::Node> colElements;
  std::vector<xml::Node> rowElements;
  std::vector<xml::Node> cells;
  for (xml::Node child = table.firstChild(); child; child = child.nextSibling()) {
    if (child.isElementNamed(u"col")) {
      colElements.push_back(child);
    } else if (child.isElementNamed(u"row")) {
      rowElements.push_back(child);
    } else if (child.isElementNamed(u"cell")) {
      cells.push_back(child);
    }
  }
  // Column widths only when they describe the table's columns: a page whose column
  // markup names columns no cell starts in is not a valid table.
  if (rows > 0 && !colElements.empty() && static_cast<int>(colElements.size()) == columns) {
    HtmlNode* colgroup = html->appendElement("colgroup");
    for (const xml::Node& column : colElements) {
      colgroup->appendElement("col")->setAttribute("style",
                                                   "width:" + std::to_string(AttributeInt(column, "width", 0)) + "pt;");
    }
  }
  HtmlNode* tbody = html->appendElement("tbody");

  std::vector<HtmlNode*> trs;
  for (int r = 1; r <= rows; ++r) {
    HtmlNode* tr = tbody->appendElement("tr");
    tr->setAttribute("data-row", std::to_string(r));
    for (const xml::Node& row : rowElements) {
      if (row.hasAttribute(std::string_view("pos")) && AttributeInt(row, "pos", 0) == r) {
        tr->setAttribute("style", "height:" + std::to_string(AttributeInt(row, "height", 0)) + "pt;");
        break;
      }
    }
    trs.push_back(tr);
  }

  std::vector<GridCell> grid(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns));
  const auto at = [&](int r, int c) -> GridCell& {
    return grid[static_cast<std::size_t>(r - 1) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(c - 1)];
  };
  struct Placed {
    int row, column, rowSpan, columnSpan;
    std::unique_ptr<HtmlNode> td;
  };
  std::vector<Placed> placed;

  for (const xml::Node& cell : cells) {
    const int r = AttributeInt(cell, "row", 0);
    const int c = AttributeInt(cell, "col", 0);
    if (r < 1 || c < 1 || r > rows || c > columns) continue;  // outside the grid
    int rowSpan = std::max(1, AttributeInt(cell, "row_num", 1));
    int columnSpan = std::max(1, AttributeInt(cell, "column_num", 1));
    const bool left = AttributeInt(cell, "border_left", 1) != 0;
    const bool top = AttributeInt(cell, "border_top", 1) != 0;
    const bool right = AttributeInt(cell, "border_right", 1) != 0;
    const bool bottom = AttributeInt(cell, "border_bottom", 1) != 0;

    GridCell& slot = at(r, c);
    Placed* owner = slot.owner >= 0 ? &placed[static_cast<std::size_t>(slot.owner)] : nullptr;
    if (owner == nullptr) {
      // Spans stop at the table's edge and before positions already taken.
      rowSpan = std::min(rowSpan, rows - r + 1);
      columnSpan = std::min(columnSpan, columns - c + 1);
      for (int cc = c + 1; cc < c + columnSpan; ++cc) {
        if (at(r, cc).owner >= 0) {
          columnSpan = cc - c;
          break;
        }
      }
      for (int rr = r + 1; rr < r + rowSpan; ++rr) {
        bool free = true;
        for (int cc = c; cc < c + columnSpan; ++cc) free = free && at(rr, cc).owner < 0;
        if (!free) {
          rowSpan = rr - r;
          break;
        }
      }
      const int index = static_cast<int>(placed.size());
      placed.push_back(Placed{r, c, rowSpan, columnSpan, HtmlNode::Element("td")});
      for (int rr = r; rr < r + rowSpan; ++rr) {
        for (int cc = c; cc < c + columnSpan; ++cc) at(rr, cc).owner = index;
      }
      owner = &placed.back();
      if (rowSpan > 1) owner->td->setAttribute("rowspan", std::to_string(rowSpan));
      if (columnSpan > 1) owner->td->setAttribute("colspan", std::to_string(columnSpan));
    }
    HtmlNode& td = *owner->td;
    std::string cellStyle;
    if (const std::string v = VerticalAlign(AttributeText(cell, "vert_align", "center")); !v.empty()) {
      cellStyle += "vertical-align:" + v + ";";
    }
    if (const std::string h = HorizontalAlign(AttributeText(cell, "horz_align", "center")); !h.empty()) {
      cellStyle += "text-align:" + h + ";";
    }
    if (owner->column == 1 && left) cellStyle += kLeft;
    if (owner->row == 1 && top) cellStyle += kTop;
    if (right) cellStyle += kRight;
    if (bottom) cellStyle += kBottom;
    td.setAttribute("style", cellStyle);
    for (xml::Node p = cell.firstChild(); p; p = p.nextSibling()) {
      if (!p.isElementNamed(u"p")) continue;
      HtmlNode* paragraph = td.appendElement(HoldsTable(p) ? "div" : "p");
      if (paragraph->name() == "div") paragraph->setAttribute("class", "p");
      ConvertOmlElement(p, *paragraph, context);
    }
  }

  // Rows in order: each position gets the cell that starts there, an empty cell when
  // nobody names it, nothing when a span covers it.
  std::vector<std::unique_ptr<HtmlNode>*> owned(grid.size(), nullptr);
  for (Placed& cell : placed) {
    owned[static_cast<std::size_t>(cell.row - 1) * static_cast<std::size_t>(columns) +
          static_cast<std::size_t>(cell.column - 1)] = &cell.td;
  }
  for (int r = 1; r <= rows; ++r) {
    HtmlNode* tr = trs[static_cast<std::size_t>(r - 1)];
    for (int c = 1; c <= columns; ++c) {
      const std::size_t index =
          static_cast<std::size_t>(r - 1) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(c - 1);
      if (owned[index] != nullptr) {
        HtmlNode* td = tr->append(std::move(*owned[index]));
        td->setAttribute("data-col", std::to_string(c));
      } else if (grid[index].owner < 0) {
        tr->appendElement("td")->setAttribute("data-col", std::to_string(c));
      }
    }
  }
  target.append(std::move(built));
}

}  // namespace htmlconv
