/*
 * Runs the row and column edits through one routine, in a fixed order: check the caret, drop the
 * line's flat nodes, refuse what the size forbids, edit the nodes through a grid, find the new
 * caret, and last edit the tr/td element. One index n, chosen at the grid edit, is reused for the
 * element, which keeps the two in step.
 */
#include "editctl/tables/TabTableEdits.h"

#include "editctl/model/NodeModel.h"
#include "editctl/tables/TabGrid.h"
#include "editctl/tables/TabTable.h"
#include "editctl/tables/TrTdElement.h"

namespace {

enum class Edit { DeleteColumn, DeleteRow, InsertColumn, InsertRow };

void ClearLineFlatNodes(CCharNodes& body) {
  if (CCharNodes* line = body.GetLineBlock()) line->ClearFlatNodes();
}

// The common start and the grid edit; the element edit follows only when the nodes
// changed.
bool EditAt(CCharNodes& body, CCharNode* node, Edit edit, bool after, CCharNode** caret) {
  if (body.linkKind != LK_ARRAY || node == nullptr || node->parent != &body) return false;
  CCharNode* table = body.parent;
  if (!IsTabTableNode(table)) return false;
  ClearLineFlatNodes(body);
  int rows = 0;
  int columns = 0;
  CountTabGridSize(body, &rows, &columns);
  // Refusals are decided before the grid takes the nodes, so a refused edit leaves
  // the sequence exactly as it was.
  if (edit == Edit::DeleteColumn && columns <= 1) return false;
  if (edit == Edit::DeleteRow && rows <= 1) return false;
  if (edit == Edit::InsertColumn && columns >= kMaxTableColumns) return false;
  if (edit == Edit::InsertRow && rows >= kMaxTableRows) return false;
  int r = 0;
  int c = 0;
  // The end node lies in the sequence but in no cell, so a caret on it gets no edit.
  if (!FindNodeInTabTable(node, &r, &c)) return false;

  int n = 0;
  int caretRow = r;
  int caretColumn = c;
  {
    // This block ends the moving grid before GetTabCellNodeAt builds its own grid over the same
    // content, which must have its nodes back by then.
    CTabGrid grid(&body, false);
    if (grid.GetRowCount() < 1 || grid.GetColumnCount() < 1) return false;
    bool done = false;
    switch (edit) {
      case Edit::DeleteColumn:
        n = c;
        done = grid.DeleteColumn(n);
        break;
      case Edit::DeleteRow:
        n = r;
        done = grid.DeleteRow(n);
        break;
      case Edit::InsertColumn:
        n = after ? c + 1 : c;
        done = grid.InsertColumn(n);
        // Inserting before column 1 moves the old cell to column 2 and the caret stays with it;
        // inserting after column 1 makes the new column 2 and the caret enters it.
        caretColumn = c + 1;
        break;
      case Edit::InsertRow:
        n = after ? r + 1 : r;
        done = grid.InsertRow(n);
        caretRow = r + 1;
        break;
    }
    if (!done) return false;  // out of memory only; the grid stores its cells back
    grid.StoreToLine();
  }
  // After deleting column 2 of columns 0 to 2 the caret column is still 2; the lookup clamps it to
  // 1.
  if (caret != nullptr) *caret = GetTabCellNodeAt(table, caretRow, caretColumn);
  ClearLineFlatNodes(body);

  if (!body.element.isNull()) {
    switch (edit) {
      case Edit::DeleteColumn:
        DeleteTableElementColumn(body.element, n);
        break;
      case Edit::DeleteRow:
        DeleteTableElementRow(body.element, n);
        break;
      case Edit::InsertColumn:
        InsertTableElementColumn(body.element, n);
        break;
      case Edit::InsertRow:
        InsertTableElementRow(body.element, n);
        break;
    }
  }
  return true;
}

}  // namespace

bool DeleteTableColumnAt(CCharNodes& body, CCharNode* node, CCharNode** caret) {
  return EditAt(body, node, Edit::DeleteColumn, false, caret);
}

bool DeleteTableRowAt(CCharNodes& body, CCharNode* node, CCharNode** caret) {
  return EditAt(body, node, Edit::DeleteRow, false, caret);
}

bool InsertTableColumnAt(CCharNodes& body, CCharNode* node, bool after, CCharNode** caret) {
  return EditAt(body, node, Edit::InsertColumn, after, caret);
}

bool InsertTableRowAt(CCharNodes& body, CCharNode* node, bool after, CCharNode** caret) {
  return EditAt(body, node, Edit::InsertRow, after, caret);
}
