// Conversion between the cell-form `table` of the document markup (CellFormTable.h) and
// the tab form of a table node in a line (TabTable.h), with its tr/td element
// (TrTdElement.h).
//
// Reading: BuildTabTableFromCells fills the table node's content sequence from the
// cells, then BuildTrTdTableElement keeps the cells' attributes on the tr/td element
// (less the spans and borders of 1 that writing appends again: a td without one
// means 1).
// Writing: WriteTableElement makes a cell-form `table` again (optionally with reading
// marks in empty cells) and ApplyTdAttributesToCells puts the kept attributes back.
//
// What must stay true:
//  - Every slot of the declared grid has its own cell in the tab form, also a slot that
//    no `cell` starts (covered by a merged cell, or missing): it becomes an empty cell,
//    so later cells keep their row and column. Writing leaves out an empty cell whose
//    slot a merged cell covers, so the merged cell comes back as it was.
//  - Every paragraph of a cell is read: the paragraphs are joined by a space (a `br`
//    would become a NewLine node, which ends a row of the tab form).
//    Nodes typed after the last NewLine are written as one more paragraph of the last
//    cell, and a last row without its NewLine still ends its cells.
//  - Reading leaves the caller's document as it was: whatever is built for reading is
//    created in the element's document but never attached to its tree.
//  - Declared sizes are taken at most kMaxTableRows by kMaxTableColumns.
//
// Cell contents are read and written by the paragraph reader and writer, which live
// above the tables; they are reached through ITableCellMarkup. DOM failures are
// xml::DomError and reach the caller, which catches them around the whole element.
#pragma once

#include "platform/xml/Dom.h"

class CCharNode;
class CCharNodes;

// The paragraph writer's options but the caret (a table writes no caret), passed
// through unchanged. A nonzero readMode (reading markup) also switches on the reading
// marks of empty cells.
struct TableWriterOptions {
  int ocrMode = 0;
  bool markLines = false;
  int readMode = 0;
  bool keepOcrData = false;
  bool embedPictures = false;
};

// The paragraph reader and writer as the table conversion needs them.
class ITableCellMarkup {
 public:
  virtual ~ITableCellMarkup() = default;
  // Reads the content of paragraph (a `p` element) and appends its nodes to seq.
  virtual void AppendParagraphNodes(CCharNodes& seq, const xml::Node& paragraph) = 0;
  // Writes all of nodes as a `p` element created in document (no caret node); null when
  // it cannot.
  virtual xml::Node WriteParagraph(CCharNodes& nodes, const xml::Document& document,
                                   const TableWriterOptions& options) = 0;
};

// Makes node a table node (kind 0, code "Table", NF_ARRAYOPEN; NF_VERTICALREAD when
// `read_direction` is "vertical") whose content sequence holds the cells of element,
// ended by the end node. A declared size below 1 gives an empty 2 x 2 table. False,
// node unchanged, when node is null or element is not a `table`.
bool BuildTabTableFromCells(CCharNode* node, const xml::Node& element, ITableCellMarkup& markup);

// The tr/td element of the cell-form cellTable, created in its document (unattached)
// and stored in out (its previous element released). False when cellTable is not a
// `table`.
bool BuildTrTdTableElement(const xml::Node& cellTable, xml::Node& out);

// Writes the table node as a cell-form `table` created in document into out. False
// when the node has no content sequence or the document is null.
bool WriteTableElement(const CCharNode* tableNode, xml::Node& out, const xml::Document& document,
                       const TableWriterOptions& options, ITableCellMarkup& markup);

// Attributes of trTdTable that cellTable lacks are set on it; every cell takes all of
// its td's attributes (its own cleared), then the spans and borders the td leaves out,
// as 1, keeping its position when the td lacks it.
void ApplyTdAttributesToCells(const xml::Node& cellTable, const xml::Node& trTdTable);

// `row`, `col`, `row_num` = rowSpan, `column_num` = colSpan, the four borders 1. False
// for a null cell.
bool InitCellElement(const xml::Node& cell, int row, int col, int rowSpan, int colSpan);
// `row_num`, `column_num` and `use_marray_data` = 1. False for a null element.
bool SetTableSizeAttributes(const xml::Node& table, int rows, int cols);
// Writes `empty` = 1 on every `p` of each `cell` whose text, without half-width and
// full-width spaces, is empty; true when at least one `p` was marked.
bool MarkEmptyCells(const xml::Node& table);
