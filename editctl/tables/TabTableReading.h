// Reading tab tables aloud as the caret moves into, through and out of them.
//
// The words are the speech library's reading strings, templates whose placeholders are
// filled here:
//   QRDSTR_ReadTableStart     the caret stands on a table node (entering it)   %ROWS %COLS
//   QRDSTR_ReadTableEnd       right arrow onto the table's end node (past its last row);
//                             any other move that puts a table node just before the
//                             caret (left it; going right, the node there is read)
//   QRDSTR_ReadTableCellInfo  the caret reached a cell's start (or its end, going left)
//                                                                           %ROW %COL %CELL
//   QRDSTR_ReadTableCellEnd   right arrow onto a Tab
//   QRDSTR_ReadTableRowEnd    right arrow onto a NewLine
// A cell's content follows its cell words, read by the speech library from the cell's
// paragraph markup, so formulas are said by their readings.
#pragma once

#include <string>
#include <string_view>

#include "platform/xml/Dom.h"

class CCharNode;

// The spreadsheet-style name of a cell: the column as capital letters (1 A, 26 Z, 27
// AA, 53 BA) followed by the row as a decimal number; row 3, column 2 gives "B3".
// Counts below 1 give an empty text.
std::u16string MakeCellName(int row, int column);

// Every placeholder of the template replaced, in the order %ROWS, %COLS, %ROW, %COL,
// %CELL, so the longer names are never cut by the shorter ones; %ROWS and %COLS may be
// followed by their words for one and for more ("%ROWS{ row| rows}", FillReadingCount).
// A number below 1 (not known in that case) becomes the empty text, and so does the
// cell name then.
std::u16string FillTableReading(std::u16string_view text, int rows, int columns, int row, int column);

// A `p` element in a new document written from the nodes of the cell holding node (its
// first node up to, not including, the separator ending it), in the markup the speech
// library reads; null when the cell is empty or node lies directly in no table's content.
xml::Node MakeTabCellParagraph(const CCharNode* node);

// Speaks what the caret's arrival at node means in a tab table. key is the virtual key
// of the caret move (VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN); Ctrl held with VK_LEFT inside a
// cell reads the whole cell. True when it spoke; false when the move is not a table's
// business, and the caller reads in its usual way.
bool ReadTableAloud(CCharNode* node, int key);
