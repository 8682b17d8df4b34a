// The tr/td table element of a tab table: `table` with one `tr` per row and one `td`
// per cell, kept by the content sequence (TabTable.h) and edited here in step with the
// node grid.
//
//   table  @row_num @column_num  (the counts of tr and of the widest tr)
//          @table_size @row_positions @col_positions  (geometry of the last layout)
//          @id @header_* @matharray* @read_* @no_info_read  (kept from the cell form)
//     tr
//       td @row @col (1-based) @row_num @column_num @border_* @horz_align @vert_align ...
//
// Rows and columns are found by counting element children, never through positional
// selection patterns, so index 0 is always the first `tr` or `td` whatever selection
// language the document speaks. Every operation first checks that the element is named
// `table` (false, nothing changed, otherwise). DOM failures reach the caller as
// xml::DomError.
#pragma once

#include "platform/xml/Dom.h"

// The n-th (0-based) child element named name; null when there is none.
xml::Node NthChildElement(xml::Node parent, std::u16string_view name, int n);
// How many child elements are named name.
int CountChildElements(xml::Node parent, std::u16string_view name);
// `td` of row r, column c (0-based); null when either is missing.
xml::Node GetTdElement(xml::Node table, int row, int column);

// Removes the n-th `td` (n clamped to [0, column_num - 1]) of every `tr` that has one,
// then renumbers. With no columns nothing is removed.
bool DeleteTableElementColumn(xml::Node table, int n);
// Removes `tr` n (clamped to [0, row_num - 1]) and renumbers; false when it is missing.
bool DeleteTableElementRow(xml::Node table, int n);
// A new `td` at k = n clamped to [0, column_num] in every `tr`, taking the attributes
// of its left neighbour (its right one at k = 0); then renumbers.
bool InsertTableElementColumn(xml::Node table, int n);
// A new `tr` of column_num `td`s at k = n clamped to [0, row_num], each taking the
// attributes of the `td` above (below at k = 0); then renumbers. column_num is taken at
// most kMaxTableColumns.
bool InsertTableElementRow(xml::Node table, int n);
// Writes `row` and `col` (1-based) on every `td`, then `row_num` = the `tr` count and
// `column_num` = the widest `tr` (0 without `tr`).
void RenumberTableElement(xml::Node table);
// Copies the attributes of td (rowFrom, colFrom) onto td (rowTo, colTo), clearing the
// target's first; true when at least one was copied, false when either is missing.
bool CopyTdAttributes(xml::Node table, int rowTo, int colTo, int rowFrom, int colFrom);
// Sets every attribute of source on target (after removing target's own when
// clearFirst); the number copied, 0 when either is null.
int CopyElementAttributes(xml::Node target, xml::Node source, bool clearFirst);
