/*
 * Copies the plain shape into the table model's options and hands back the element that the markup
 * builder fills in.
 */
#include "editctl/tables/NewTableEntry.h"

#include "editctl/tables/CellFormTable.h"
#include "editctl/tables/TableColors.h"

xml::Node MakeNewTableElement(const NewTableShape& shape) {
  NewTableOptions options;
  options.rows = shape.rows;
  options.columns = shape.columns;
  options.arrayTable = shape.arrayTable;
  options.headerRows = shape.headerRows;
  options.headerColumns = shape.headerColumns;
  // The mask keeps the low 24 bits: 0xFF123456 becomes 0x123456.
  if (shape.headerRgb) options.headerColor = CssRgb{*shape.headerRgb & 0xFFFFFF};
  options.halfTransparent = shape.halfTransparent;
  xml::Node table;
  return BuildNewTableMarkup(&table, options) != 0 ? table : xml::Node();
}
