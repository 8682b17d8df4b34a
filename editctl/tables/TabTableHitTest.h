// Reading a laid-out tab table back (TabTableLayout.h): which node a point hits, the
// bounds of a row or column, the rectangle of the outer cell around a nested table, and
// the rectangle that marks an empty cell in a selection.
#pragma once

#include "platform/win/types.h"

class CCharNode;
class CCharNodes;

// The node of the cell under point whose rectangle centre is nearest to it (the
// earliest of equals, nodes nested in the cell included); null outside the table (its
// right and bottom edges are outside), when the table has no recorded geometry, or
// when that cell has no nodes. A point on a row or column boundary belongs to the
// later row or column.
CCharNode* HitTestTabTable(const CCharNode* tableNode, POINT point);

// The bounds of the content nodes of column `column` (separators left out); for a
// column without content, the first node met in it with its right edge at its left
// edge. False for a column outside the grid or when nothing is found.
bool GetTabColumnBounds(const CCharNodes& seq, RECT* out, int column);
// The bounds of every node of row `row`, its Tabs and ending NewLine included; false
// for a row outside the grid or an empty row.
bool GetTabRowBounds(const CCharNodes& seq, RECT* out, int row);

// For a table nested in a cell of an outer tab table: the outer cell's rectangle with
// edges halfway between the cell's bounds and its neighbours', or, on the outer table's
// edge, taken from the nearest ancestor table (or enclosing node) not on that edge.
// False, out untouched, when the node's own sequence is not a table's content.
bool GetTabCellRect(const CCharNode* tableNode, RECT* out);

// The rectangle that marks a selection of exactly one empty cell: when end is the
// separator standing alone as a cell and start is the node right after it, the cell's
// recorded grid rectangle less 2 pixels on each side. False otherwise, or when the
// geometry is missing or does not reach the cell.
bool GetEmptyCellSelectionRect(const CCharNode* start, const CCharNode* end, RECT* out);
