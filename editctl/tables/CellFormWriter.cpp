// The writers of the cell-form table: whole tables, selections, strips, new tables.
#include <algorithm>
#include <string>

#include "editctl/tables/CellFormTable.h"
#include "editctl/tables/TabTable.h"
#include "platform/text/Encoding.h"

namespace {

// Turns cell records back into markup. Whole tables, selections and new tables all pass through
// WriteCellElement, which places a cell relative to an origin, so a selection can start at row 1,
// column 1. The table writers append to the element they are given and leave its existing children
// in place. They write no `col` or `row` elements; WriteStripElements adds those in a separate
// call. New tables go from BuildNewTableMarkup through CreateNewTableElement, which builds the
// cells from default records and then adds the strips.
void SetInt(xml::Node element, std::string_view name, int value) {
  element.setAttribute(name, std::string_view(std::to_string(value)));
}

void SetText(xml::Node element, std::string_view name, std::string_view value) {
  element.setAttribute(name, value);
}

std::string_view HorzAlignText(int align) {
  // The mask removes the vertical bits first: 0x42, centred and at the bottom, gives 0x02 here. A
  // value with no known horizontal bit is written as "left", which is also what the reader
  // assumes.
  switch (align & kAlignHorzMask) {
    case kAlignCenter:
      return "center";
    case kAlignRight:
      return "right";
    default:
      return "left";
  }
}

std::string_view VertAlignText(int align) {
  switch (align & kAlignVertMask) {
    case kAlignTop:
      return "top";
    case kAlignBottom:
      return "bottom";
    // kAlignMiddle is written as "center", which the reader turns back into kAlignMiddle.
    default:
      return "center";
  }
}

// Indexed by side like cell.borders, so the order must stay left, top, right, bottom, as in the
// reader.
constexpr std::string_view kBorderNames[4] = {"border_left", "border_top", "border_right", "border_bottom"};

// The header attributes: set when the count is at least minimum, else removed.
void WriteHeaderCount(xml::Node element, std::string_view name, int count, bool removeWhenUnset) {
  // Removal matters for an element that already carries the attribute: a count that fell to 0
  // would otherwise leave the old number in place.
  if (count >= 1) {
    SetInt(element, name, count);
  } else if (removeWhenUnset) {
    element.removeAttribute(name);
  }
}

}  // namespace

xml::Node WriteCellElement(const CellFormCell& cell, const xml::Document& doc, int originRow, int originColumn) {
  xml::Node element = doc.createElement(std::string_view("cell"));
  // A null content gives a null body, which skips the font and the paragraph copy; the cell then
  // gets its single blank paragraph at the end.
  xml::Node body =
      cell.content.isNull() ? xml::Node() : cell.content.documentElement().selectSingleNode(std::string_view("body"));
  if (!body.isNull()) {
    for (std::string_view name : {std::string_view("fontface"), std::string_view("fontsize")}) {
      // The font is taken from the content, not from cell.fontSize, so a size changed only in the
      // record is not written.
      if (body.hasAttribute(name)) element.setAttribute(name, std::string_view(text::Utf16ToUtf8(body.getAttribute(name))));
    }
  }
  // Records count from 0 and the file from 1: row 4 with origin 3 is written as 2, and with origin
  // 0 as 5.
  SetInt(element, "row", cell.row - originRow + 1);
  SetInt(element, "col", cell.column - originColumn + 1);
  SetInt(element, "row_num", cell.rowSpan);
  SetInt(element, "column_num", cell.columnSpan);
  for (int side = 0; side < 4; ++side) {
    SetInt(element, kBorderNames[side], LineKindToFileCode(cell.borders[static_cast<std::size_t>(side)]));
  }
  SetText(element, "cell_color", FormatHexColor(cell.cellColor));
  SetText(element, "text_color", FormatHexColor(cell.textColor));
  SetText(element, "math_color", FormatHexColor(cell.mathColor));
  SetText(element, "horz_align", HorzAlignText(cell.align));
  SetText(element, "vert_align", VertAlignText(cell.align));
  if (!body.isNull()) {
    for (xml::Node p = body.firstChild(); !p.isNull(); p = p.nextSibling()) {
      // Appends a clone because a node has only one parent: appending the paragraph itself would
      // take it out of the cell's content.
      if (p.nodeType() == xml::NodeType::Element && p.nodeName() == u"p") element.appendChild(p.cloneNode(true));
    }
  }
  if (!element.selectSingleNode(std::string_view("p"))) {
    // As a cell with an empty content reads back, so that writing again changes nothing.
    xml::Node p = element.appendChild(doc.createElement(std::string_view("p")));
    p.setAttribute(std::string_view("align"), std::string_view("left"));
  }
  return element;
}

bool WriteCellFormTable(const CellFormTable& table, xml::Node element) {
  xml::Document doc = element.ownerDocument();
  // The size comes from the cells, not from what the markup declared when it was read, so outer
  // rows or columns that no cell reaches are not counted.
  SetInt(element, "column_num", table.ColumnCount());
  SetInt(element, "row_num", table.RowCount());
  WriteHeaderCount(element, "header_column_num", table.headerColumns, true);
  WriteHeaderCount(element, "header_row_num", table.headerRows, true);
  if (!table.headerColor.empty()) {
    element.setAttribute(std::u16string_view(u"header_color"), std::u16string_view(table.headerColor));
  } else {
    element.removeAttribute(std::string_view("header_color"));
  }
  SetText(element, "line_color", FormatHexColor(table.lineColor));
  for (const CellFormCell& cell : table.cells) element.appendChild(WriteCellElement(cell, doc, 0, 0));
  return true;
}

bool WriteCellFormSelection(const CellFormTable& table, const std::vector<int>& selected, xml::Node element) {
  std::vector<const CellFormCell*> cells;
  for (const int index : selected) {
    // Indices outside the table are skipped, so a selection made only of such indices ends as an
    // empty one and returns false before element is touched.
    if (index >= 0 && index < static_cast<int>(table.cells.size())) {
      cells.push_back(&table.cells[static_cast<std::size_t>(index)]);
    }
  }
  if (cells.empty()) return false;
  int top = cells.front()->row;
  int left = cells.front()->column;
  int bottom = top;
  int right = left;
  for (const CellFormCell* cell : cells) {
    top = std::min(top, cell->row);
    left = std::min(left, cell->column);
    // bottom and right are ends one past the last slot, so the size is a plain difference. Single
    // cells at (1, 2) and (2, 3) give top 1, left 2, bottom 3, right 4: 2 rows and 2 columns.
    bottom = std::max(bottom, cell->row + cell->rowSpan);
    right = std::max(right, cell->column + cell->columnSpan);
  }
  xml::Document doc = element.ownerDocument();
  SetInt(element, "column_num", right - left);
  SetInt(element, "row_num", bottom - top);
  WriteHeaderCount(element, "header_column_num", table.headerColumns, false);
  WriteHeaderCount(element, "header_row_num", table.headerRows, false);
  // Header columns bring the attribute even when the colour text is empty; header rows alone bring
  // it only with a colour. CreateNewTableElement draws the same line.
  if (table.headerColumns > 0 || (table.headerRows > 0 && !table.headerColor.empty())) {
    element.setAttribute(std::u16string_view(u"header_color"), std::u16string_view(table.headerColor));
  }
  SetText(element, "line_color", FormatHexColor(table.lineColor));
  for (const CellFormCell* cell : cells) element.appendChild(WriteCellElement(*cell, doc, top, left));
  return true;
}

void WriteStripElements(xml::Node element, const std::vector<int>& columnWidths,
                        const std::vector<int>& rowHeights) {
  xml::Document doc = element.ownerDocument();
  for (std::size_t i = 0; i < columnWidths.size(); ++i) {
    xml::Node col = element.appendChild(doc.createElement(std::string_view("col")));
    // pos is written for the file's sake; ReadStripSizes goes by the order of the elements, so
    // they must be appended in strip order.
    SetInt(col, "pos", static_cast<int>(i) + 1);
    SetInt(col, "width", columnWidths[i]);
  }
  for (std::size_t i = 0; i < rowHeights.size(); ++i) {
    xml::Node row = element.appendChild(doc.createElement(std::string_view("row")));
    SetInt(row, "pos", static_cast<int>(i) + 1);
    SetInt(row, "height", rowHeights[i]);
  }
}

xml::Node CreateNewCellElement(const xml::Document& doc, int row, int column) {
  CellFormCell cell;
  cell.row = row;
  cell.column = column;
  cell.rowSpan = 1;
  cell.columnSpan = 1;
  // A default record has no borders, so a new cell has to be given its solid lines here.
  cell.borders = {TLK_SOLID, TLK_SOLID, TLK_SOLID, TLK_SOLID};
  xml::Node element = WriteCellElement(cell, doc, 0, 0);
  // A new table's paragraphs carry no alignment.
  element.selectSingleNode(std::string_view("p")).removeAttribute(std::string_view("align"));
  return element;
}

xml::Node CreateNewTableElement(const NewTableOptions& options) {
  if (options.rows < 1 || options.columns < 1) return xml::Node();
  if (options.rows > kMaxTableRows || options.columns > kMaxTableColumns) return xml::Node();
  try {
    xml::Document doc;
    xml::Node table = doc.createElement(std::string_view("table"));
    // The table becomes the document's root before its children are added.
    doc.appendChild(table);
    SetInt(table, "column_num", options.columns);
    SetInt(table, "row_num", options.rows);
    if (options.headerColumns >= 1) SetInt(table, "header_column_num", options.headerColumns);
    if (options.headerRows >= 1) SetInt(table, "header_row_num", options.headerRows);
    if (options.headerColumns >= 1 || (options.headerRows >= 1 && options.headerColor)) {
      SetText(table, "header_color", FormatHeaderColor(options.headerColor, options.halfTransparent));
    }
    if (options.arrayTable) SetText(table, "use_marray_data", "1");
    SetText(table, "line_color", FormatHexColor(SystemWindowTextColor()));
    for (int r = 0; r < options.rows; ++r) {
      for (int c = 0; c < options.columns; ++c) table.appendChild(CreateNewCellElement(doc, r, c));
    }
    // Two calls, each with one list empty, put the `row` elements before the `col` elements; a
    // single call would write the columns first.
    WriteStripElements(table, {}, std::vector<int>(static_cast<std::size_t>(options.rows), kDefaultRowHeight));
    WriteStripElements(table, std::vector<int>(static_cast<std::size_t>(options.columns), kDefaultColumnWidth), {});
    return table;
  } catch (const xml::DomError&) {
    // A DOM failure at any step gives up the whole table and comes out as a null node. Other
    // exceptions pass through to the caller.
    return xml::Node();
  }
}

int BuildNewTableMarkup(xml::Node* out, const NewTableOptions& options) {
  // On this return *out keeps its old value. Past it *out is overwritten, with a null node when
  // the table could not be made.
  if (out == nullptr || options.rows < 1 || options.columns < 1) return 0;
  *out = CreateNewTableElement(options);
  return out->isNull() ? 0 : 1;
}
