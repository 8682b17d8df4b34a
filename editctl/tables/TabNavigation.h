// Caret movement through the cells of a tab table (TabTable.h).
//
// Every function works from the content-level node of its argument: the node itself
// or its ancestor that lies directly in the content sequence of the innermost table
// enclosing it. A separator belongs to the cell it ends; the end node belongs to no
// cell but stops every walk. All of them return null for a node that is in no table.
#pragma once

class CCharNode;

// The ancestor-or-self of node lying directly in the content sequence of the nearest
// table node strictly above node; null when there is none.
CCharNode* GetTabContentLevelNode(const CCharNode* node);

// The first node of the node's cell (for an empty cell, its separator).
CCharNode* GetTabCellFirstNode(const CCharNode* node);
// The Tab, NewLine or Null node that ends the node's cell (the node itself when it is
// one); the last node of the sequence when none follows.
CCharNode* GetTabCellEndSeparator(const CCharNode* node);
// The first node of the node's row.
CCharNode* GetTabRowFirstNode(const CCharNode* node);
// The NewLine that ends the node's row (itself included); the last node when none.
CCharNode* GetTabRowEndNode(const CCharNode* node);
// The first node of the next cell (of the next row after a NewLine); past the last
// cell, the node after the table node in its own sequence (null at its end).
CCharNode* GetNextTabCellNode(const CCharNode* node);
// The node before the cell's first node (the separator ending the previous cell); the
// table node itself from the first cell.
CCharNode* GetPrevTabCellNode(const CCharNode* node);
// For a table node with forward and enter: the first node of its content. Otherwise,
// for a node in a table, forward: GetNextTabCellNode; backward: the first node of the
// previous cell, which from the first cell is the first node of the cell holding the
// table in an outer table, or null for a table not inside a table.
CCharNode* GetTabTableBoundaryNode(const CCharNode* node, bool forward, bool enter);

// Arrow-key code that asks for the cell above; any other key asks for the cell below.
inline constexpr int kTabKeyUp = 38;
// The first node of the cell above (key kTabKeyUp) or below in the same column; null on
// the first (last) row, when that cell has no nodes, or when the node does not lie
// directly in a table's content sequence.
CCharNode* GetVerticalNeighbourCellNode(const CCharNode* node, int key);
