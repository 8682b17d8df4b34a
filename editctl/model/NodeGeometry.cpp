/*
 * Builds rectangles from the bottom up, moves whole subtrees, and finds the columns of aligned
 * arrays by counting separators. Accumulating is not a pure query: it rewrites the stored
 * rectangle of each sequence it visits. Columns are not stored anywhere; boundaries, column
 * rectangles and column indexes are all counted afresh from the body's nodes. The column move
 * builds on those counts and is the one operation here that inserts nodes.
 */
#include "editctl/model/NodeGeometry.h"

#include "editctl/model/CharNode.h"
#include "editctl/model/CharNodes.h"
#include "editctl/model/CodeTableServices.h"
#include "editctl/model/LineNavigation.h"

namespace {

constexpr int kBaselineMarginDivisor = 4;  // an aligned array reaches a quarter of its height further

// The node at end itself is not counted, so a separator belongs to the column it closes.
int SeparatorOrdinalBefore(const CCharNodes& seq, int end) {
  int count = 0;
  for (int i = 0; i < end && i < seq.GetCount(); ++i) {
    if (IsColumnSeparator(*seq.GetItem(i))) ++count;
  }
  return count;
}

}  // namespace

void GrowNodeRect(RECT& r, const RECT& add) {
  if (!IsRectEmpty(&add)) UnionRect(&r, &r, &add);
}

void AccumulateSequenceRect(CCharNodes& seq, RECT& r, bool replace, bool recurse) {
  seq.rect = RECT{};
  for (int i = 0; i < seq.GetCount(); ++i) {
    CCharNode* node = seq.GetItem(i);
    if (i == 0) {
      // Plain assignment keeps the first node's position even when its rectangle is empty; growing
      // from the zeroed rectangle would lose it.
      seq.rect = node->rect;
    } else {
      GrowNodeRect(seq.rect, node->rect);
    }
    if (recurse) {
      // The child recomputes its own rectangle and then widens this sequence's, so deeper levels
      // reach the top through each parent in turn.
      for (int k = 0; k < node->links.GetCount(); ++k) AccumulateSequenceRect(*node->links.GetItem(k), seq.rect, false, true);
    }
  }
  if (replace) {
    r = seq.rect;
  } else {
    GrowNodeRect(r, seq.rect);
  }
}

// Alternates with CCharNode::OffsetRect down the tree until nodes have no links, so stored
// rectangles at every depth shift by the same amount.
void OffsetSequence(CCharNodes& seq, int dx, int dy) {
  ::OffsetRect(&seq.rect, dx, dy);
  for (int i = 0; i < seq.GetCount(); ++i) seq.GetItem(i)->OffsetRect(dx, dy);
}

void CCharNode::AccumulateRect(RECT& r, bool replace, bool skipRightScripts) {
  if (replace) {
    r = rect;
  } else {
    GrowNodeRect(r, rect);
  }
  for (int k = 0; k < links.GetCount(); ++k) {
    CCharNodes* seq = links.GetItem(k);
    const int kind = seq->linkKind;
    // Only right scripts attached directly to this node are left out; those deeper inside its
    // other links still count.
    if (skipRightScripts && (kind == LK_RSUB || kind == LK_RRSUB || kind == LK_RSUP || kind == LK_RRSUP)) continue;
    AccumulateSequenceRect(*seq, r, false, true);
  }
  if ((flags & NF_BASELINE) != 0) {
    // The margin comes from the node's own height, not from the accumulated one: a height of 40
    // moves top and bottom out by 10 each.
    const int margin = MulDiv(rect.bottom - rect.top, 1, kBaselineMarginDivisor);
    r.top -= margin;
    r.bottom += margin;
  }
}

void CCharNode::OffsetRect(int dx, int dy) {
  ::OffsetRect(&rect, dx, dy);
  for (int k = 0; k < links.GetCount(); ++k) OffsetSequence(*links.GetItem(k), dx, dy);
}

// --- aligned arrays ---

bool IsAlignedArrayBody(const CCharNodes& seq) {
  return seq.linkKind == LK_ARRAY && seq.parent != nullptr && (seq.parent->flags & NF_BASELINE) != 0;
}

bool IsColumnSeparator(const CCharNode& node) { return node.HasCodeFlag0010() || node.IsNull(); }

int CountSeparators(const CCharNodes& seq) {
  // Since the closing Null counts too, [a][sep][b][Null] gives 2, which is also its number of
  // columns.
  return IsAlignedArrayBody(seq) ? SeparatorOrdinalBefore(seq, seq.GetCount()) : 0;
}

CCharNode* GetColumnBoundary(const CCharNodes& seq, int n, bool end) {
  if (!IsAlignedArrayBody(seq) || n < 0) return nullptr;
  // Column n starts after separator number n (counted from 1) and ends at number n + 1.
  const int wanted = end ? n + 1 : n;
  if (wanted == 0) return seq.GetFirst();
  int seen = 0;
  for (int i = 0; i < seq.GetCount(); ++i) {
    if (!IsColumnSeparator(*seq.GetItem(i))) continue;
    if (++seen == wanted) return end ? seq.GetItem(i) : seq.GetItem(i + 1);
  }
  return nullptr;
}

void GetColumnRect(const CCharNodes& seq, RECT& out, int n, bool extend) {
  out = RECT{};
  CCharNode* first = GetColumnBoundary(seq, n, false);
  CCharNode* last = GetColumnBoundary(seq, n, true);
  if (first == nullptr || last == nullptr || first->index > last->index) return;
  int start = first->index;
  if (extend) {
    // Stops on the last node of the leading run: with space-like nodes at 4, 5 and 6 and a letter
    // at 7, start becomes 6. A single leading one is kept.
    while (start < last->index && seq.GetItem(start)->HasCodeFlag0001() && seq.GetItem(start + 1)->HasCodeFlag0001()) {
      ++start;
    }
  }
  bool taken = false;
  for (int i = start; i <= last->index; ++i) {
    RECT full{};
    // Measures the node with its child sequences, right scripts included, and refreshes those
    // sequences' stored rectangles on the way.
    seq.GetItem(i)->AccumulateRect(full, true, false);
    if (!taken && !IsRectEmpty(&full)) {
      out = full;
      taken = true;
    } else {
      GrowNodeRect(out, full);
    }
  }
}

int CCharNode::GetColumnIndex() const {
  if (!IsInAlignedArray()) return -1;
  return SeparatorOrdinalBefore(*parent, index);
}

// In a division array this moves to the next column, adding a separator at the end if there is
// none. In other arrays it splits the column before this node, which thereby lands in the next
// column. Without a host it returns null before changing anything.
CCharNode* CCharNode::MoveToNextColumn() {
  if (!IsInAlignedArray()) return nullptr;
  CCharNodes* line = GetLineBlock();
  ILineNavigation* navigation = LineNavigationOf(line);
  IColumnEditHost* host = navigation != nullptr ? navigation->OwnerControl() : nullptr;
  if (host == nullptr) return nullptr;
  CCharNodes* body = parent;
  CCharNode* array = GetParentNode();
  const int column = GetColumnIndex();
  const tagCODEDATA* display = array->GetCodeDataForDisplay(false);
  if (IsCode(display, CODE_HISSAN_DIV)) {
    if (CCharNode* next = GetColumnBoundary(*body, column + 1, false)) return next;
    // The line is recorded before the insertion, so that the host sees its state before the
    // change.
    host->RecordLineChange(*line);
    CCharNode* separator = body->InsertNewNode(body->GetCount(), NK_MATH, u'\n');
    line->MarkChanged();
    return separator;
  }
  host->RecordLineChange(*line);
  const int at = index;
  if (body->InsertNewNode(at, NK_MATH, u'\n') == nullptr) return nullptr;
  // A split at or before the baseline column pushes that column one place on: with baselineIndex
  // 1, a split in column 0 makes it 2, and one in column 2 leaves it. Holding Control or Shift
  // keeps the index as it is.
  if (!host->IsControlKeyDown() && !host->IsShiftKeyDown() && column <= body->baselineIndex) ++body->baselineIndex;
  line->MarkChanged();
  return this;
}
