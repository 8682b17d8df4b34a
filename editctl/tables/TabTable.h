// Tables in a document line, tab form: the structure, its counting and its lookups.
//
// A tab table is one table node in the line (code "Table", kind 0, flag NF_ARRAYOPEN,
// neither picture nor own text). Its child sequence of link kind 0, the content
// sequence, holds the cells as ordinary nodes with separators between them:
//
//   content:  a  Tab  b  NewLine  c  Tab  d  NewLine  End
//             |cell 0,0| |cell 0,1 |  |cell 1,0| |cell 1,1|
//
//   Tab      character 9, ends a cell that is not the last of its row;
//   NewLine  character 10, ends the last cell of a row (every row, the last included);
//   End      one Null node with NF_ARRAYCLOSE, always last, in no cell.
//
// An empty cell is just its separator. Rows may be short (fewer cells than the widest
// row); every rebuild from a grid (TabGrid.h) makes them full. Separators and the end
// node have kind 0. Rows and columns are 0-based here and in positional lookups of the
// tr/td element, 1-based in the markup attributes `row`, `col` and `pos`.
//
// The content sequence keeps the tr/td table element in `element` (TrTdElement.h): it
// mirrors the grid, one `tr` per row and one `td` per cell, and keeps what the nodes
// cannot say (spans, borders, colours, alignment, header settings, geometry).
//
// Size: rows = NewLine nodes (1 when there is none in a non-empty sequence, 0 for an
// empty one); columns = the largest Tab count of a row plus one, at least 1, the text
// after the last NewLine included in that maximum.
#pragma once

#include <memory>

class CCharNode;
class CCharNodes;

// The largest table this library builds or edits. Documents and typing may ask for
// more; a grid over a larger content refuses to form, new tables and inserted rows or
// columns stop at these counts, and cell-form cells beyond them are rejected.
inline constexpr int kMaxTableRows = 500;
inline constexpr int kMaxTableColumns = 100;

// --- the nodes of the structure ---
bool IsTabSeparator(const CCharNode* node);      // character 9, not a picture or text node
bool IsNewLineSeparator(const CCharNode* node);  // character 10, not a picture or text node
inline bool IsCellSeparator(const CCharNode* node) { return IsTabSeparator(node) || IsNewLineSeparator(node); }
// Tab, NewLine or a Null node: where a cell stops.
bool IsCellStop(const CCharNode* node);
// A table node: code "Table", neither picture nor own text.
bool IsTabTableNode(const CCharNode* node);
// The content sequence of a table node (its link-kind-0 sequence); null when the node
// is no table node or has none.
CCharNodes* GetTabTableContent(const CCharNode* tableNode);
// The nearest table node strictly above node; null when the node is in no table.
CCharNode* GetEnclosingTableNode(const CCharNode* node);

// A new separator for seq: Tab for '\t', NewLine for '\n'; kind 0, flag NF_MARK.
std::unique_ptr<CCharNode> MakeTableSeparator(char16_t which, CCharNodes* seq);
// A new end node for seq: a Null node, kind 0, flags NF_ARRAYCLOSE | NF_MARK.
std::unique_ptr<CCharNode> MakeTableEndNode(CCharNodes* seq);

// --- counting and lookups; every one fails on a sequence of link kind other than 0 ---

// Rows and columns of the sequence (see the size above). False, outputs untouched,
// when the sequence's link kind is not 0.
bool CountTabGridSize(const CCharNodes& seq, int* rows, int* columns);
// GetTabCellIndexInLine on the node's own sequence; false when it has none or that is
// not of link kind 0.
bool GetTabCellIndexOfNode(const CCharNode* node, int* row, int* column);
// Walks the sequence counting Tabs as column steps and NewLines as row steps (column
// back to 0), the node itself counted before the comparison: an ordinary node gets its
// own cell, a Tab the next cell of its row, a NewLine the first cell of the next row.
// False (outputs hold the totals) when the node is not in the sequence.
bool GetTabCellIndexInLine(const CCharNodes& seq, const CCharNode* node, int* row, int* column);
// The cell (separators belong to the cell they end) of a node that lies directly in
// the content sequence of its nearest enclosing table. On any failure both outputs
// are 0 and the result is false.
bool FindNodeInTabTable(const CCharNode* node, int* row, int* column);
// The first node of cell (row, column), both clamped into the grid; for an empty cell
// its separator; null for a cell missing from a short row, or when the node is no
// table node or its grid is empty.
CCharNode* GetTabCellNodeAt(const CCharNode* tableNode, int row, int column);
// CountTabGridSize of the nearest table node at or above node; false when none.
bool CountEnclosingTabTable(const CCharNode* node, int* rows, int* columns);
// Pads every short row with Tab nodes before its NewLine up to the table's column
// count; false unless the node is a table node with a content sequence.
bool PadTabTableRows(CCharNode* tableNode);
