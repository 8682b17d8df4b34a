/*
 * Moves the caret from cell to cell by walking the table's content sequence one index at a time,
 * with separators as the marks of where cells and rows end. A walk first climbs to the node lying
 * directly in the content sequence, so a caret deep in a child sequence still starts in the right
 * cell. The next-cell and previous-cell steps build on the walks to the cell's ends; only the
 * vertical step builds a grid.
 */
#include "editctl/tables/TabNavigation.h"

#include "editctl/model/NodeModel.h"
#include "editctl/tables/TabGrid.h"
#include "editctl/tables/TabTable.h"

namespace {

CCharNode* PreviousInSequence(const CCharNode* node) {
  return node->index > 0 ? node->parent->GetItem(node->index - 1) : nullptr;
}

CCharNode* NextInSequence(const CCharNode* node) { return node->parent->GetItem(node->index + 1); }

}  // namespace

CCharNode* GetTabContentLevelNode(const CCharNode* node) {
  const CCharNodes* content = GetTabTableContent(GetEnclosingTableNode(node));
  if (content == nullptr) return nullptr;
  for (const CCharNode* n = node; n != nullptr; n = n->GetParentNode()) {
    if (n->parent == content) return const_cast<CCharNode*>(n);
  }
  return nullptr;
}

CCharNode* GetTabCellFirstNode(const CCharNode* node) {
  CCharNode* n = GetTabContentLevelNode(node);
  if (n == nullptr) return nullptr;
  // Looking at the node before, not at n, lets a walk begin on a separator and stay in the cell it
  // ends: in a Tab b c NewLine both c and the NewLine lead back to b.
  for (CCharNode* prev = PreviousInSequence(n); prev != nullptr && !IsCellStop(prev); prev = PreviousInSequence(n)) {
    n = prev;
  }
  return n;
}

CCharNode* GetTabCellEndSeparator(const CCharNode* node) {
  CCharNode* n = GetTabContentLevelNode(node);
  if (n == nullptr) return nullptr;
  while (!IsCellStop(n)) {
    CCharNode* next = NextInSequence(n);
    if (next == nullptr) break;
    n = next;
  }
  return n;
}

CCharNode* GetTabRowFirstNode(const CCharNode* node) {
  CCharNode* n = GetTabContentLevelNode(node);
  if (n == nullptr) return nullptr;
  for (CCharNode* prev = PreviousInSequence(n); prev != nullptr && !IsNewLineSeparator(prev);
       prev = PreviousInSequence(n)) {
    n = prev;
  }
  return n;
}

CCharNode* GetTabRowEndNode(const CCharNode* node) {
  CCharNode* n = GetTabContentLevelNode(node);
  if (n == nullptr) return nullptr;
  while (!IsNewLineSeparator(n)) {
    CCharNode* next = NextInSequence(n);
    if (next == nullptr) break;
    n = next;
  }
  return n;
}

CCharNode* GetNextTabCellNode(const CCharNode* node) {
  CCharNode* end = GetTabCellEndSeparator(node);
  if (end == nullptr) return nullptr;
  CCharNode* after = NextInSequence(end);
  // The Null end node is no cell, so reaching it counts as leaving the table, just as running out
  // of nodes does.
  if (after != nullptr && !after->IsNull()) return after;
  const CCharNode* table = GetEnclosingTableNode(end);
  return table->parent != nullptr ? NextInSequence(table) : nullptr;
}

CCharNode* GetPrevTabCellNode(const CCharNode* node) {
  CCharNode* first = GetTabCellFirstNode(node);
  if (first == nullptr) return nullptr;
  CCharNode* before = PreviousInSequence(first);
  return before != nullptr ? before : GetEnclosingTableNode(first);
}

CCharNode* GetTabTableBoundaryNode(const CCharNode* node, bool forward, bool enter) {
  if (forward && enter && IsTabTableNode(node)) {
    const CCharNodes* content = GetTabTableContent(node);
    return content != nullptr ? content->GetFirst() : nullptr;
  }
  if (forward) return GetNextTabCellNode(node);
  // From the first cell the inner call gives the table node, whose own enclosing table, if there
  // is one, supplies the cell; without one the null passes through.
  return GetTabCellFirstNode(GetPrevTabCellNode(node));
}

CCharNode* GetVerticalNeighbourCellNode(const CCharNode* node, int key) {
  if (node == nullptr || !IsTabTableNode(node->GetParentNode())) return nullptr;
  CCharNodes* content = GetTabTableContent(node->GetParentNode());
  if (content == nullptr || node->parent != content) return nullptr;
  const CTabGrid grid(content, true);
  for (int r = 0; r < grid.GetRowCount(); ++r) {
    for (int c = 0; c < grid.GetColumnCount(); ++c) {
      const CTabCell* cell = grid.GetCell(r, c);
      for (int i = 0; i < cell->GetNodeCount(); ++i) {
        if (cell->GetNode(i) != node) continue;
        // Up from the first row gives -1 and down from the last gives the row count; GetCell's
        // null for these is the answer at the table's edge.
        const int target = key == kTabKeyUp ? r - 1 : r + 1;
        const CTabCell* neighbour = grid.GetCell(target, c);
        return neighbour != nullptr ? neighbour->GetFirstNode() : nullptr;
      }
    }
  }
  return nullptr;
}
