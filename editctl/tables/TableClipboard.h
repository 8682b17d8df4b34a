// Copy and paste of the table model's cells through the system clipboard
// (platform/clipboard), for the table editor and for other programs.
//
// A copy offers the selection in every flavour a reader may want:
//   "OML Data Format Unicode", "OML Data Format"   the first selected cell's
//   content
//                                    document (UTF-16LE; CP932), as the edit
//                                    control reads it
//   "OML Table Data Format"          more than one cell selected: UTF-16LE text
//   of
//                                    <OrvaneDocument
//                                    version="2.5"><body><p><table> holding the
//                                    selected block from row 1, column 1
//   "Csv"                            the block's texts, RFC 4180, UTF-8
//   CF_TEXT                          the block as LaTeX (a tabular), UTF-8
//   CF_UNICODETEXT                   the block's texts, tab-separated, as
//   spreadsheets read it
// A cell's text is its paragraphs joined by line feeds, formulas as their TeX;
// in the block a merged cell's text stands in its top-left slot and its other
// slots are empty.
//
// A paste takes the richest flavour present (table, markup, CSV, plain text),
// contents only: colours, lines and alignment stay the target's.
// - A block of more than one cell (a table, CSV, text with Tabs: a spreadsheet's
//   values, taken as they stand) is written into the model from the current cell
//   (else the first selected).
// - One cell's content (a table of one cell, a markup document) becomes the whole
//   content of every selected cell (else of the current cell).
// - Text without a Tab is TeX: the interpreter's paragraphs take the place of the
//   first paragraph of every selected cell; a text it makes nothing of pastes
//   nothing.
//
// What must stay true for a paste:
// - Nothing is written outside the table. A block reaching past its edges grows
// the
//   table by whole rows and columns at the end, up to kMaxCellFormRows x
//   kMaxCellFormColumns; a block that would pass them is refused with a message
//   in the interface's language, and the model is left as it was.
// - Every slot of the block takes the block's content: a target cell starting
// in the
//   block takes the source cell starting at the same place, or becomes empty
//   when the source has none there (a merged source cell, a hole). A source
//   cell that lands in the middle of a merged target cell adds its paragraphs
//   to that cell, so no pasted text is lost.
// - A paste is one step the caller can take back: the result carries what it
// replaced
//   and the rows and columns it added, and UndoTablePaste puts them back.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "editctl/tables/TableModel.h"
#include "platform/win/types.h"
#include "platform/xml/Dom.h"

// Texts of a block of slots, row by row; rows may differ in length.
using TableTextGrid = std::vector<std::vector<std::u16string>>;

// --- copy ---
// The selected cells as a whole document: OrvaneDocument version 2.5, its
// body's one `p` holding the `table` (the whole table when every cell is
// selected); null when nothing is selected.
xml::Document SelectionTableDocument(const CTableModel& model);
// The texts of the table element's slots (see above).
TableTextGrid TableTexts(xml::Node table);
// RFC 4180: records end with CR LF; a field holding a comma, a quote or a line
// break is quoted, its quotes doubled; a line break inside a cell is a line
// feed.
std::string CsvText(const TableTextGrid& grid);
// Tab-separated lines ending with CR LF; a tab or line break inside a cell,
// which the format cannot hold, becomes a blank.
std::u16string TabSeparatedText(const TableTextGrid& grid);
// Puts the selection on the clipboard for owner; false (the clipboard
// untouched) when nothing is selected or the clipboard cannot be opened.
bool CopyTableCells(const CTableModel& model, HWND owner);

// --- paste ---
// What a paste replaced, for taking it back.
struct TablePasteUndo {
  struct Replaced {
    int row = 0;
    int column = 0;
    xml::Document content = xml::Document::null();
    int fontSize = kDefaultCellFontSize;
  };
  int rowsAdded = 0;
  int columnsAdded = 0;
  std::vector<Replaced> replaced;
};

struct TablePasteResult {
  bool pasted = false;
  std::u16string message;  // why a paste was refused; empty when there was nothing to paste
  TablePasteUndo undo;
};

// The block from line-separated records of tab-separated fields (a
// spreadsheet's text).
TableTextGrid GridFromTabSeparated(std::u16string_view text);
// The block from CSV bytes: UTF-8 when they are well-formed UTF-8, else CP932.
TableTextGrid GridFromCsv(std::string_view bytes);
// A model holding the texts, one cell per slot (a field's line breaks start new
// paragraphs); false when the grid is empty or past the limits.
bool ModelFromTexts(const TableTextGrid& grid, CTableModel& block);

// Writes the block into model from the current cell (else the first selected).
TablePasteResult PasteTableBlock(CTableModel& model, const CTableModel& block);
// The clipboard's richest flavour, pasted as the header says.
TablePasteResult PasteTableCells(CTableModel& model);
// Whether the clipboard holds a flavour PasteTableCells reads.
bool CanPasteTableCells();
// Takes a paste back: the replaced contents return and the added rows and
// columns go.
void UndoTablePaste(CTableModel& model, const TablePasteUndo& undo);
