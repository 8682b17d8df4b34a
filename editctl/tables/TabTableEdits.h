// Row and column edits of a tab table at the caret: the same edit on the node grid
// (a move-mode CTabGrid) and on the tr/td table element, so that the two stay alike.
//
// body is the table's content sequence and node the caret's node, lying directly in
// it. Each returns true when the table changed; on false nothing changed. The caret
// output receives the first node of the cell where the caret goes (its index in
// body is caret->index): deleting, the same cell (clamped); inserting a column, the
// cell right of the caret's old cell position; inserting a row, the cell below it.
// Deleting the only column or row is refused. DOM failures of the element edit reach
// the caller as xml::DomError after the nodes were changed.
#pragma once

class CCharNode;
class CCharNodes;

bool DeleteTableColumnAt(CCharNodes& body, CCharNode* node, CCharNode** caret = nullptr);
bool DeleteTableRowAt(CCharNodes& body, CCharNode* node, CCharNode** caret = nullptr);
// Inserts before the caret's cell, or after it (right of it, below it) with after.
bool InsertTableColumnAt(CCharNodes& body, CCharNode* node, bool after, CCharNode** caret = nullptr);
bool InsertTableRowAt(CCharNodes& body, CCharNode* node, bool after, CCharNode** caret = nullptr);
