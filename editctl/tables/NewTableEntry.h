// The new-table command's way to the cell-form markup of a new table (BuildNewTableMarkup
// in CellFormTable.h), for callers whose own headers must not meet the table model's.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/xml/Dom.h"

struct NewTableShape {
  int rows = 0;
  int columns = 0;
  bool arrayTable = false;  // a tab table in the line; else a table picture
  int headerRows = 0;
  int headerColumns = 0;
  std::optional<std::uint32_t> headerRgb;  // 0xRRGGBB; none: no header colour
  bool halfTransparent = false;
};

// The new `table` element; null when the shape is refused (a count below 1 or past the
// limits of tables in lines).
xml::Node MakeNewTableElement(const NewTableShape& shape);
