// Layout of a tab table (TabTable.h) as a grid, after the line layout has placed its
// content nodes as one run: columns and rows are sized from the cells' contents, each
// cell's nodes move as a block to their grid position with the cell's alignment, and
// the geometry is recorded on the tr/td table element (TrTdElement.h):
//
//   table_size     "w,h"            the grid's width and height
//   row_positions  "y0,y1,...,yn"   row tops, then the last row's bottom
//   col_positions  "x0,x1,...,xm"   column lefts, then the last column's right
//
// Positions are relative to the table node's top-left; everything is document pixels.
// Hit testing and the cell rectangles of selections read that geometry back
// (TabTableHitTest.h).
#pragma once

#include <string_view>
#include <vector>

#include "platform/xml/Dom.h"

class CCharNode;
struct LayoutHolder;

// Space between a cell's edge and content aligned to that edge.
inline constexpr int kTabCellInset = 4;
// The most numbers ParseCommaIntListW takes from one text: a position list of the
// largest table and some room.
inline constexpr int kMaxPositionListCount = 1024;

// Lays out the table node's content as a grid (see above) and writes the geometry;
// false, nothing changed, unless the node is a table node whose content sequence keeps
// a `table` element and has at least one row.
bool LayoutTabTable(CCharNode* tableNode);
// Makes the holder lay out tab tables as grids (its layoutTabTable hook).
void InstallTabTableLayout(LayoutHolder& holder);

// Sets `horz_align` of the td of the cell holding node (a separator counts for the cell
// it ends) to "left" (align 0), "right" (2) or "center" (any other value); true only
// when the value changed. The caller lays the table out again.
bool SetTabCellAlignment(const CCharNode* node, int align);

// Splits text at commas and appends each piece read as a decimal integer (surrounding
// spaces allowed) to values; pieces that are not numbers are passed over, and at most
// kMaxPositionListCount numbers are taken. Returns how many were appended.
int ParseCommaIntListW(std::u16string_view text, std::vector<int>& values);
// `row_positions` and `col_positions` of the element, appended to the arrays; true when
// both give at least one number.
bool ReadTablePositions(const xml::Node& element, std::vector<int>& rows, std::vector<int>& columns);
