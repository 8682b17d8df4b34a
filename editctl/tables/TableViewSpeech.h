// What the table view says as the user moves and edits: a cell as its position, its
// content read as the document reader reads it (formulas by their readings) and the
// contents of its header cells where the table has header rows or columns; the words of
// selections and edits. Texts are in the interface language; readings come from the
// speech library.
#pragma once

#include <string>
#include <string_view>

#include "editctl/tables/TableModel.h"
#include "editctl/tables/TableViewClass.h"

enum class TableViewWord {
  Blank,
  ColumnHeader,
  RowHeader,
  ColumnSelected,
  RowSelected,
  RangeSelected,
  AllSelected,
  Merged,
  Unmerged,
  Split,
  ColumnInserted,
  RowInserted,
  ColumnDeleted,
  RowDeleted,
  Cleared,
  Pasted,
  Cut,
};

std::u16string TableViewText(TableViewWord word);
// "row 2, column 3" ("2行3列"); row and column 0-based.
std::u16string CellPositionText(int row, int column);
// The reading of a content document's paragraphs, one after another with a pause between
// them; empty when it holds nothing to read.
std::u16string ContentReading(const xml::Document& content);
// The cell covering the slot: position, content (or the blank word) and, below header
// rows and right of header columns, the header cells' contents.
std::u16string CellReading(const CTableModel& model, int row, int column);
// "column 2 selected" and the like; index 0-based.
std::u16string LineSelectedText(bool column, int index);
// "selected row 1, column 1 to row 2, column 3".
std::u16string RangeSelectedText(const SlotRange& range);
// Hands the text to the speech library; nothing for an empty text, or while the gate
// (TableViewClass.h) says speech is off.
void SpeakTableView(std::u16string_view text);
