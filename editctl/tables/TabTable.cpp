/*
 * Recognises and builds the nodes that give a table its shape, and turns positions in its content
 * sequence into cells and back. Two kinds of lookup live here: plain walks that count separators,
 * which need only a sequence, and lookups through a CTabGrid built for the call over a table's
 * content. They place a separator differently, so their results are not interchangeable. Nothing
 * is cached here, so each lookup works on the nodes as they stand.
 */
#include "editctl/tables/TabTable.h"

#include <algorithm>

#include "editctl/model/NodeModel.h"
#include "editctl/tables/TabGrid.h"

namespace {

// A picture or text node is ruled out before its code is compared, so one that carries character 9
// or 10 does not split a cell or row.
bool IsPlainCharacter(const CCharNode* node, char16_t ch) {
  return node != nullptr && !node->IsPicture() && !node->IsTextNode() && node->GetCharCode() == ch;
}

// A node of kind 0 made from an entity of the code table, or from the bare character
// when the table lacks the entity.
std::unique_ptr<CCharNode> MakeStructureNode(const char* entity, char16_t fallback, CCharNodes* seq) {
  std::unique_ptr<CCharNode> node;
  if (const tagCODEDATA* record = FindEntityRecord(entity)) {
    node = CCharNode::FromCode(record, NK_TEXT, seq);
  } else {
    node = std::make_unique<CCharNode>(fallback, NK_TEXT, seq);
    node->parent = nullptr;
  }
  // Covers the node made by FromCode too, so a structure node has kind NK_TEXT whichever branch
  // made it.
  node->kind = NK_TEXT;
  return node;
}

}  // namespace

bool IsTabSeparator(const CCharNode* node) { return IsPlainCharacter(node, u'\t'); }

bool IsNewLineSeparator(const CCharNode* node) { return IsPlainCharacter(node, u'\n'); }

bool IsCellStop(const CCharNode* node) { return IsCellSeparator(node) || (node != nullptr && node->IsNull()); }

bool IsTabTableNode(const CCharNode* node) { return node != nullptr && node->IsCode3976Node(); }

CCharNodes* GetTabTableContent(const CCharNode* tableNode) {
  if (!IsTabTableNode(tableNode)) return nullptr;
  CCharNodes* seq = tableNode->links.FindLink(LK_ARRAY);
  return seq != nullptr && seq->linkKind == LK_ARRAY ? seq : nullptr;
}

CCharNode* GetEnclosingTableNode(const CCharNode* node) {
  // Starting at the parent keeps a table node from being its own answer: for a nested table the
  // outer one is found.
  for (CCharNode* owner = node != nullptr ? node->GetParentNode() : nullptr; owner != nullptr;
       owner = owner->GetParentNode()) {
    if (IsTabTableNode(owner)) return owner;
  }
  return nullptr;
}

std::unique_ptr<CCharNode> MakeTableSeparator(char16_t which, CCharNodes* seq) {
  auto node = which == u'\t' ? MakeStructureNode("Tab", u'\t', seq) : MakeStructureNode("NewLine", u'\n', seq);
  node->flags |= NF_MARK;
  return node;
}

std::unique_ptr<CCharNode> MakeTableEndNode(CCharNodes* seq) {
  auto node = MakeStructureNode("Null", 0, seq);
  node->flags |= NF_ARRAYCLOSE | NF_MARK;
  return node;
}

bool CountTabGridSize(const CCharNodes& seq, int* rows, int* columns) {
  if (seq.linkKind != LK_ARRAY) return false;
  int newLines = 0;
  int tabsInRow = 0;
  int widest = 0;
  for (int i = 0; i < seq.GetCount(); ++i) {
    const CCharNode* node = seq.GetItem(i);
    if (IsTabSeparator(node)) {
      ++tabsInRow;
    } else if (IsNewLineSeparator(node)) {
      ++newLines;
      widest = std::max(widest, tabsInRow + 1);
      tabsInRow = 0;
    }
  }
  widest = std::max(widest, tabsInRow + 1);  // the text after the last NewLine
  // Only NewLines count as rows once there is one: a Tab b NewLine c gives 1 row, while c still
  // counts towards the columns.
  if (rows != nullptr) *rows = newLines > 0 ? newLines : (seq.IsEmpty() ? 0 : 1);
  if (columns != nullptr) *columns = std::max(widest, 1);
  return true;
}

bool GetTabCellIndexInLine(const CCharNodes& seq, const CCharNode* node, int* row, int* column) {
  int r = 0;
  int c = 0;
  bool found = false;
  for (int i = 0; i < seq.GetCount(); ++i) {
    const CCharNode* current = seq.GetItem(i);
    if (IsTabSeparator(current)) {
      ++c;
    } else if (IsNewLineSeparator(current)) {
      ++r;
      c = 0;
    }
    // The node's own step has been taken by now, so in a Tab b the Tab is reported as column 1,
    // where FindNodeInTabTable gives column 0.
    if (current == node) {
      found = true;
      break;
    }
  }
  if (row != nullptr) *row = r;
  if (column != nullptr) *column = c;
  return found;
}

bool GetTabCellIndexOfNode(const CCharNode* node, int* row, int* column) {
  if (node == nullptr || node->parent == nullptr || node->parent->linkKind != LK_ARRAY) return false;
  return GetTabCellIndexInLine(*node->parent, node, row, column);
}

bool FindNodeInTabTable(const CCharNode* node, int* row, int* column) {
  if (row != nullptr) *row = 0;
  if (column != nullptr) *column = 0;
  CCharNodes* content = GetTabTableContent(GetEnclosingTableNode(node));
  if (content == nullptr || node->parent != content) return false;
  CTabGrid grid(content, true);
  for (int r = 0; r < grid.GetRowCount(); ++r) {
    for (int c = 0; c < grid.GetColumnCount(); ++c) {
      const CTabCell* cell = grid.GetCell(r, c);
      for (int i = 0; i < cell->GetNodeCount(); ++i) {
        if (cell->GetNode(i) != node) continue;
        if (row != nullptr) *row = r;
        if (column != nullptr) *column = c;
        return true;
      }
    }
  }
  return false;
}

CCharNode* GetTabCellNodeAt(const CCharNode* tableNode, int row, int column) {
  CCharNodes* content = GetTabTableContent(tableNode);
  if (content == nullptr) return nullptr;
  CTabGrid grid(content, true);
  // std::clamp needs a lower bound that is not above its upper one, so an empty grid has to leave
  // before the calls below.
  if (grid.GetRowCount() < 1 || grid.GetColumnCount() < 1) return nullptr;
  row = std::clamp(row, 0, grid.GetRowCount() - 1);
  column = std::clamp(column, 0, grid.GetColumnCount() - 1);
  return grid.GetCell(row, column)->GetFirstNode();
}

bool CountEnclosingTabTable(const CCharNode* node, int* rows, int* columns) {
  const CCharNode* table = IsTabTableNode(node) ? node : GetEnclosingTableNode(node);
  const CCharNodes* content = GetTabTableContent(table);
  return content != nullptr && CountTabGridSize(*content, rows, columns);
}

bool PadTabTableRows(CCharNode* tableNode) {
  CCharNodes* content = GetTabTableContent(tableNode);
  if (content == nullptr) return false;
  int rows = 0;
  int columns = 0;
  CountTabGridSize(*content, &rows, &columns);
  int cellsInRow = 1;
  for (int i = 0; i < content->GetCount(); ++i) {
    CCharNode* node = content->GetItem(i);
    if (IsTabSeparator(node)) {
      ++cellsInRow;
    } else if (IsNewLineSeparator(node)) {
      // Each new Tab goes in at the NewLine's index and i moves on with it. With 3 columns and a
      // NewLine at index 1, Tabs land at 1 and 2 and i ends at 3, again on the NewLine, so the
      // outer loop neither recounts them nor pads the row twice.
      for (; cellsInRow < columns; ++cellsInRow, ++i) {
        if (content->InsertAt(i, MakeTableSeparator(u'\t', content)) == nullptr) return false;
      }
      cellsInRow = 1;
    }
  }
  return true;
}
