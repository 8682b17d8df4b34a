// The cell-form `table` element of the document markup, as records with their reader
// and writers. A table is a grid of slots; every `cell` covers a rectangle of slots
// (its top-left slot and its spans) and holds OML paragraphs.
//
//   table @column_num @row_num           grid size (readers need both to fill holes)
//         @header_column_num @header_row_num @header_color (CSS text)
//         @line_color (hex)  @use_marray_data ("1", new tables in array mode only)
//     cell* @row @col (1-based) @row_num @column_num (spans >= 1; 1 when absent)
//           @border_left @border_top @border_right @border_bottom (file line codes)
//           @cell_color @text_color @math_color (hex) @horz_align @vert_align
//           @fontface @fontsize ("%dpt")       p+  (the content)
//     col*  @pos @width     row*  @pos @height  (in column / row order; pos not read)
//
// Every value is attribute text; numbers are decimal. Colours: TableColors.h.
//
// Line codes. In a record a border is a line kind: 0 solid, 1 dashed, 2 dotted,
// 3 dash-dot, 4 dash-dot-dot, 5 none (-1 "not a clean edge" is written as none). The
// file writes kind k in 0..4 as k + 1 and anything else as 0; it reads 1..5 as 0..4
// and anything else as none.
//
// The line colour belongs to each table (CellFormTable::lineColor), read from its own
// `line_color`, never shared with other tables.
//
// Limits: sizes come from the document, so a table may have at most kMaxCellFormRows
// rows and kMaxCellFormColumns columns. A table that declares more, or holds a cell
// reaching past them, is not loaded at all (reported as a load problem) rather than
// allocated.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "editctl/markup/LoadProblem.h"
#include "editctl/tables/TableColors.h"
#include "platform/xml/Dom.h"

// Border line kinds.
enum TableLineKind : int {
  TLK_NOT_CLEAN = -1,
  TLK_SOLID = 0,
  TLK_DASH = 1,
  TLK_DOT = 2,
  TLK_DASHDOT = 3,
  TLK_DASHDOTDOT = 4,
  TLK_NONE = 5,
};
int LineKindToFileCode(int kind);
int LineKindFromFileCode(int code);

// Alignment bits of a cell: one horizontal and one vertical.
inline constexpr int kAlignLeft = 0x01;
inline constexpr int kAlignCenter = 0x02;
inline constexpr int kAlignRight = 0x04;
inline constexpr int kAlignHorzMask = 0x0F;
inline constexpr int kAlignTop = 0x10;
inline constexpr int kAlignMiddle = 0x20;
inline constexpr int kAlignBottom = 0x40;
inline constexpr int kAlignVertMask = 0xF0;

inline constexpr int kDefaultCellFontSize = 12;
inline constexpr int kDefaultColumnWidth = 100;
inline constexpr int kDefaultRowHeight = 30;
inline constexpr int kMinContentStripSize = 5;
inline constexpr int kMaxCellFormRows = 1000;
inline constexpr int kMaxCellFormColumns = 1000;

// Sides of a cell, in the order of the border attributes.
enum CellSide : int { SIDE_LEFT = 0, SIDE_TOP = 1, SIDE_RIGHT = 2, SIDE_BOTTOM = 3 };

struct CellFormCell {
  int row = -1;     // 0-based top-left slot; -1 none
  int column = -1;
  int rowSpan = 0;  // >= 1 in a cell that read
  int columnSpan = 0;
  std::array<int, 4> borders{TLK_NONE, TLK_NONE, TLK_NONE, TLK_NONE};
  // Colours that travel with the line kinds through border edits; neither drawn nor
  // written (every line is drawn in the table's line colour).
  std::array<ColorRef, 4> borderColors{SystemWindowTextColor(), SystemWindowTextColor(), SystemWindowTextColor(),
                                       SystemWindowTextColor()};
  ColorRef cellColor = SystemWindowColor();
  ColorRef textColor = SystemWindowTextColor();
  ColorRef mathColor = kDefaultMathColor;
  int align = kAlignLeft | kAlignMiddle;
  int fontSize = kDefaultCellFontSize;
  // The content: a whole OML document <OrvaneDocument version="2.5"><body><p/>...;
  // null in a cell with nothing in it (one empty paragraph): read so, added by
  // FillHoles or made by an edit. The document is made when content is first set.
  xml::Document content = xml::Document::null();
  bool empty = true;  // no paragraph holds anything
  // Editing state of the table model; never written.
  bool selected = false;
  bool current = false;  // the anchor of keyboard selection
  bool changed = false;

  bool Covers(int r, int c) const {
    return r >= row && r < row + rowSpan && c >= column && c < column + columnSpan;
  }
};

struct CellFormTable {
  int headerColumns = 0;
  int headerRows = 0;
  std::u16string headerColor;  // the stored CSS text; empty: header cells white
  ColorRef lineColor = SystemWindowTextColor();
  std::vector<CellFormCell> cells;  // model order: a slot belongs to the first cell covering it

  // The largest column end and row end over the cells.
  int ColumnCount() const;
  int RowCount() const;
  // The first cell covering the slot; null when none.
  const CellFormCell* CellAt(int row, int column) const;
};

// A new empty content document (with one `p` when withParagraph); `p` carries
// align="left".
xml::Document NewCellContent(bool withParagraph);

// The content's `body`; null for a null content.
xml::Node CellContentBody(const xml::Document& content);
// Whether no paragraph of the content holds anything (a null content is empty).
bool CellContentIsEmpty(const xml::Document& content);
// A deep copy; null stays null.
xml::Document CopyCellContent(const xml::Document& content);
// Appends deep copies of from's paragraphs to to's content; an empty to first loses its
// empty paragraphs. Nothing happens when from is empty.
void AppendCellContent(CellFormCell& to, const CellFormCell& from);

// --- reading ---
struct CellFormLoadResult {
  bool ok = false;
  int rejectedCells = 0;
  // Rejected cells that held content: the loaded table lacks it, so writing the loaded
  // table over the element would lose it.
  int lostCells = 0;
  std::string message;  // why the load failed, or which cells were rejected
  std::vector<LoadProblem> problems;  // the same, one record each (element "cell" or "table")
};

// Reads one `cell` element into cell (a fresh default cell); a span that is missing is 1.
// False when it is rejected: not named "cell", a position missing, a position below 1, a
// span below 1, or slots past the limits; why in *reason when given (cell.content then
// holds what the cell held). *beyondLimits, when given, tells the last case apart.
bool ReadCellElement(xml::Node element, CellFormCell& cell, std::string* reason = nullptr,
                     bool* beyondLimits = nullptr);
// Reads a `table` element into a fresh record. Cells that are rejected are dropped and
// counted; when any was, the grid is completed (FillHoles) from the declared
// `column_num` and `row_num`, which must then both be >= 1 or the load fails. A table
// past the limits fails with no cells.
CellFormLoadResult LoadCellFormTable(xml::Node element, CellFormTable& table);
// Adds an empty default cell (solid borders, no content document yet) for every slot
// of the rows x columns grid that no cell covers. False, adding nothing, when either
// count is below 1 or past the limits.
bool FillHoles(CellFormTable& table, int rows, int columns);

// The column widths (columns true) or row heights of the element's strips. When the
// count of `col` (`row`) children equals `column_num` (`row_num`), each child gives
// its `width` (`height`; default 100 / 30) in order; otherwise that many strips of the
// default size, each widened to contentExtent(index) when that is above 0 (at least
// kMinContentStripSize). None when the declared count is missing, below 1 or past the
// limits.
std::optional<std::vector<int>> ReadStripSizes(xml::Node element, bool columns,
                                               const std::function<int(int)>& contentExtent = {});

// --- writing ---
// A `cell` element in doc for cell, its slot taken relative to (originRow, originColumn).
xml::Node WriteCellElement(const CellFormCell& cell, const xml::Document& doc, int originRow, int originColumn);
// Writes the whole table onto element: sizes, header attributes (removed when unset),
// line colour, then every cell in model order.
bool WriteCellFormTable(const CellFormTable& table, xml::Node element);
// Writes the selected cells (indices into table.cells, in model order) as a table of
// their own: its size is the selection's bounding box and its top-left slot (the first
// selected cell's in a rectangle of whole cells) is the origin, so the block starts at
// row 1, column 1; header counts only when > 0. False when nothing is selected.
bool WriteCellFormSelection(const CellFormTable& table, const std::vector<int>& selected, xml::Node element);
// Appends `col` and `row` elements (pos from 1) for the given strip sizes.
void WriteStripElements(xml::Node element, const std::vector<int>& columnWidths,
                        const std::vector<int>& rowHeights);

// --- new tables ---
struct NewTableOptions {
  int rows = 0;
  int columns = 0;
  bool arrayTable = false;  // writes use_marray_data="1"
  int headerRows = 0;
  int headerColumns = 0;
  std::optional<CssRgb> headerColor;
  bool halfTransparent = false;
};
// A default `cell` element for slot (row, column), 0-based, in doc.
xml::Node CreateNewCellElement(const xml::Document& doc, int row, int column);
// A new `table` element in a new document; null when rows or columns is below 1 or
// above the limits of tables in lines (kMaxTableRows, kMaxTableColumns), since a new
// table may become one.
xml::Node CreateNewTableElement(const NewTableOptions& options);
// The new-table command's entry: 0, building nothing, when out is null or rows or
// columns is below 1; otherwise 1 with the new element in *out, or 0 when it could not
// be made.
int BuildNewTableMarkup(xml::Node* out, const NewTableOptions& options);
