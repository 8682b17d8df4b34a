// Caret movement over nodes: next and previous in a sequence, in the line's flat order
// and across lines; wrapped rows; and the vertical neighbour for the Up and Down keys.
//
// The vertical search keeps the caret's horizontal position x. A candidate lies above
// when its bottom is above this node's top, below when its top is below this node's
// bottom; among candidates the nearest to the anchor point (x, middle of this node)
// wins, the first of equals in scan order.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "editctl/model/CharNode.h"
#include "editctl/model/CharNodes.h"
#include "editctl/model/CodeTableServices.h"
#include "editctl/model/LineNavigation.h"
#include "editctl/model/NodeGeometry.h"
#include "platform/win/VirtualKeys.h"

ILineNavigation* LineNavigationOf(const CCharNodes* line) {
  if (line == nullptr || !line->isLine) return nullptr;
  return dynamic_cast<ILineNavigation*>(const_cast<CCharNodes*>(line));
}

namespace {

int MiddleY(const RECT& r) { return (r.top + r.bottom) / 2; }

bool IsNestedMath(const CCharNode& node) { return node.GetDisplayLevel() > 0 && node.IsMathKind(); }

// The node's line with its flat list collected (so that flatIndex is current); null
// for a node in no line.
ILineNavigation* FlatLineOf(const CCharNode& node) {
  ILineNavigation* line = LineNavigationOf(node.GetLineBlock());
  if (line != nullptr) line->FlatNodeCount();
  return line;
}

bool IsRowStartNode(const CCharNode& node) { return (node.flags & NF_ROWSTART) != 0; }

// The row of the line holding flat position `position`; -1 when none.
int RowOf(ILineNavigation& line, int position) {
  const int rows = line.WrapRowCount();
  for (int row = 0; row < rows; ++row) {
    if (line.WrapRowStart(row) <= position && position < line.WrapRowStart(row + 1)) return row;
  }
  return -1;
}

// Picks the nearest candidate on the wanted side of `from`.
class NearestCandidate {
 public:
  NearestCandidate(const CCharNode& from, bool up, POINT anchor) : from_(from), up_(up), anchor_(anchor) {}
  void Consider(CCharNode* node) {
    if (node == nullptr || node == &from_) return;
    const bool onSide = up_ ? node->rect.bottom < from_.rect.top : node->rect.top > from_.rect.bottom;
    if (!onSide) return;
    const double distance = node->DistanceToPoint(anchor_);
    if (best_ == nullptr || distance < bestDistance_) {
      best_ = node;
      bestDistance_ = distance;
    }
  }
  CCharNode* Best() const { return best_; }

 private:
  const CCharNode& from_;
  bool up_;
  POINT anchor_;
  CCharNode* best_ = nullptr;
  double bestDistance_ = 0;
};

CCharNode* FindInMath(const CCharNode& node, bool up, int key, int x, POINT anchor) {
  NearestCandidate nearest(node, up, anchor);
  const CCharNodes* seq = node.parent;
  CCharNode* owner = node.GetParentNode();
  if (seq != nullptr && (seq->isLine || seq->linkKind == LK_ARRAY)) {
    if (up) {
      for (int i = node.index - 1; i >= 0; --i) nearest.Consider(seq->GetItem(i));
    } else {
      for (int i = node.index + 1; i < seq->GetCount(); ++i) nearest.Consider(seq->GetItem(i));
    }
  } else if (owner != nullptr && (!up || owner->GetBoxStyle() == 0)) {
    for (int k = 0; k < owner->links.GetCount(); ++k) {
      const CCharNodes* child = owner->links.GetItem(k);
      for (int i = 0; i < child->GetCount(); ++i) nearest.Consider(child->GetItem(i));
    }
  }
  if (nearest.Best() != nullptr) return nearest.Best();
  return owner != nullptr ? owner->FindVerticalNeighbor(key, x) : nullptr;
}

bool MayCrossLines(const CCharNode& node, bool up) {
  const CCharNodes* seq = node.parent;
  return seq == nullptr || seq->isLine || (up && seq->linkKind == LK_LIMIT_UPPER);
}

CCharNode* UpAcrossLines(ILineNavigation& line, int x) {
  ILineNavigation* previous = LineNavigationOf(line.PrevLine());
  if (previous == nullptr) return nullptr;
  for (int i = previous->FlatNodeCount() - 1; i >= 0; --i) {
    CCharNode* candidate = previous->FlatNodeAt(i);
    if (candidate != nullptr && candidate->GetDisplayLevel() == 0 && candidate->rect.left <= x) return candidate;
  }
  return line.PrevLine()->GetFirst();
}

CCharNode* FindUp(const CCharNode& node, ILineNavigation& line, int x) {
  CCharNode* found = nullptr;
  if (!IsRowStartNode(node)) {
    bool entered = false;
    for (int i = node.flatIndex - 1; i >= 0 && found == nullptr; --i) {
      CCharNode* candidate = line.FlatNodeAt(i);
      if (candidate == nullptr || IsNestedMath(*candidate)) continue;
      if (!entered && candidate->rect.left > node.rect.left) entered = true;
      if (entered && candidate->rect.left <= x) found = candidate;
    }
    if (found == nullptr && entered) found = node.GetLineBlock()->GetFirst();
  } else {
    for (int i = node.flatIndex - 1; i >= 0 && found == nullptr; --i) {
      CCharNode* candidate = line.FlatNodeAt(i);
      if (candidate != nullptr && IsRowStartNode(*candidate)) found = candidate;
    }
    if (found == nullptr && node.flatIndex > 0) found = node.GetLineBlock()->GetFirst();
  }
  if (found == &node) found = nullptr;
  if (found == nullptr && MayCrossLines(node, true)) found = UpAcrossLines(line, x);
  return found;
}

// Nodes skipped when looking into the next wrapped row.
bool SkippedInRow(const CCharNode& node) {
  return IsNestedMath(node) || node.IsSpanNode() || node.IsRubyBox() || node.GetBoxStyle() != 0;
}

// The flat nodes of the row after the node's row, or of the whole next line from the
// last row, whose full rectangle's top-left corner is nearest to the node's.
CCharNode* NearestCornerBelow(const CCharNode& node, ILineNavigation& line) {
  ILineNavigation* source = &line;
  int begin = 0;
  int end = 0;
  const int row = RowOf(line, node.flatIndex);
  if (row >= 0 && row + 1 < line.WrapRowCount()) {
    begin = line.WrapRowStart(row + 1);
    end = line.WrapRowStart(row + 2);
  } else {
    source = LineNavigationOf(line.NextLine());
    if (source == nullptr) return nullptr;
    end = source->FlatNodeCount();
  }
  CCharNode* best = nullptr;
  long long bestDistance = 0;
  for (int i = begin; i < end; ++i) {
    CCharNode* candidate = source->FlatNodeAt(i);
    if (candidate == nullptr) continue;
    RECT full{};
    candidate->GetRectWithLinks(full);
    const long long dx = full.left - node.rect.left;
    const long long dy = full.top - node.rect.top;
    const long long distance = dx * dx + dy * dy;
    if (best == nullptr || distance < bestDistance) {
      best = candidate;
      bestDistance = distance;
    }
  }
  return best;
}

CCharNode* DownAcrossLines(ILineNavigation& line, int x) {
  ILineNavigation* next = LineNavigationOf(line.NextLine());
  if (next == nullptr) return nullptr;
  const int begin = next->WrapRowCount() > 0 ? next->WrapRowStart(0) : 0;
  const int end = next->WrapRowCount() > 0 ? next->WrapRowStart(1) : next->FlatNodeCount();
  // As Up does: the last node whose left edge is at most x, so the caret keeps its column
  // (taking the first node right of x moved it one place on at every line).
  CCharNode* firstAtLevel0 = nullptr;
  CCharNode* atX = nullptr;
  for (int i = begin; i < end; ++i) {
    CCharNode* candidate = next->FlatNodeAt(i);
    if (candidate == nullptr || candidate->GetDisplayLevel() != 0) continue;
    if (firstAtLevel0 == nullptr) firstAtLevel0 = candidate;
    if (candidate->rect.left > x) break;
    atX = candidate;
  }
  return atX != nullptr ? atX : firstAtLevel0;
}

CCharNode* FindDown(const CCharNode& node, ILineNavigation& line, int x) {
  CCharNode* found = nullptr;
  const int rows = line.WrapRowCount();
  if (IsRowStartNode(node) && node.level == 0) {
    for (int i = node.flatIndex + 1; i < line.FlatNodeCount() && found == nullptr; ++i) {
      CCharNode* candidate = line.FlatNodeAt(i);
      if (candidate != nullptr && IsRowStartNode(*candidate)) found = candidate;
    }
  } else if (rows > 0) {
    const int row = RowOf(line, node.flatIndex);
    if (row >= 0 && row + 1 < rows) {
      for (int i = line.WrapRowStart(row + 1); i < line.WrapRowStart(row + 2); ++i) {
        CCharNode* candidate = line.FlatNodeAt(i);
        if (candidate == nullptr || SkippedInRow(*candidate)) continue;
        if (candidate->rect.left <= x) found = candidate;
      }
    }
  } else if (node.parent != nullptr) {
    // The mirror of the upward walk: past the first node left of this one the walk
    // has entered the next row; there the last node left of x is taken.
    const CCharNodes& seq = *node.parent;
    bool entered = false;
    int i = node.index + 1;
    for (; i < seq.GetCount(); ++i) {
      CCharNode* candidate = seq.GetItem(i);
      if (IsNestedMath(*candidate)) continue;
      if (!entered && candidate->rect.left < node.rect.left) entered = true;
      if (!entered) continue;
      if (candidate->rect.left > x) break;
      found = candidate;
    }
    if (found == nullptr && i >= seq.GetCount() && !seq.isLine) found = NearestCornerBelow(node, line);
  }
  if (found == nullptr && MayCrossLines(node, false)) found = DownAcrossLines(line, x);
  return found;
}

// A result that holds an array body gives way to the body's node nearest to `from`.
CCharNode* SettleInArrayBody(const CCharNode& from, CCharNode* result) {
  const CCharNodes* body = result->links.FindLink(LK_ARRAY);
  ILineNavigation* line = FlatLineOf(*result);
  if (body == nullptr || body->IsEmpty() || line == nullptr) return result;
  const int begin = body->GetFirst()->flatIndex;
  const int end = result->GetDeepestLastNode()->flatIndex;
  const long long cx = (from.rect.left + from.rect.right) / 2;
  const long long cy = MiddleY(from.rect);
  CCharNode* best = nullptr;
  long long bestDistance = 0;
  for (int i = begin; i <= end; ++i) {
    CCharNode* candidate = line->FlatNodeAt(i);
    if (candidate == nullptr) continue;
    const long long dx = (candidate->rect.left + candidate->rect.right) / 2 - cx;
    const long long dy = MiddleY(candidate->rect) - cy;
    const long long distance = dx * dx + dy * dy;
    if (best == nullptr || distance < bestDistance) {
      best = candidate;
      bestDistance = distance;
    }
  }
  if (best == nullptr) return result;
  if (best == &from) return from.GetParentNode() != nullptr ? from.GetParentNode() : result;
  return best;
}

bool EndsTabCell(const CCharNode& node) {
  return node.IsTab() || node.HasCodeFlag0010() || IsCode(node.CodeData(), CODE_NULL) || node.IsNull();
}

// The cell of a node of a tab table: the number of cell ends before its body node.
int TabCellOf(const CCharNode& cellChild) {
  int cell = 0;
  for (int i = 0; i < cellChild.index; ++i) {
    if (EndsTabCell(*cellChild.parent->GetItem(i))) ++cell;
  }
  return cell;
}

// A result in another cell of the same tab table moves to the first node of its cell.
CCharNode* SettleInTabCell(const CCharNode& from, CCharNode* result) {
  CCharNode* table = from.GetCode3976Node();
  if (table == nullptr || table == &from || table != result->GetCode3976Node() || table == result) return result;
  CCharNode* fromChild = from.GetCode3976Child();
  CCharNode* resultChild = result->GetCode3976Child();
  if (fromChild == nullptr || resultChild == nullptr || fromChild->parent != resultChild->parent) return result;
  if (fromChild->parent->linkKind != LK_ARRAY || TabCellOf(*fromChild) == TabCellOf(*resultChild)) return result;
  CCharNode* first = resultChild;
  while (first->index > 0 && !EndsTabCell(*first->parent->GetItem(first->index - 1))) {
    first = first->parent->GetItem(first->index - 1);
  }
  return first;
}

}  // namespace

CCharNode* CCharNode::GetNext(bool lineOrder, bool flat) const {
  if (lineOrder || flat) {
    ILineNavigation* line = FlatLineOf(*this);
    if (line == nullptr || flatIndex < 0) return nullptr;
    if (lineOrder && flatIndex >= line->FlatNodeCount() - 1) {
      ILineNavigation* next = LineNavigationOf(line->NextLine());
      if (next == nullptr) return nullptr;
      return next->FlatNodeAt(next->WrapRowCount() > 0 ? next->WrapRowStart(0) : 0);
    }
    if (flat) return line->FlatNodeAt(flatIndex + 1);
  }
  return parent != nullptr ? parent->GetItem(index + 1) : nullptr;
}

CCharNode* CCharNode::GetPrev(bool lineOrder, bool flat) const {
  if (lineOrder || flat) {
    ILineNavigation* line = FlatLineOf(*this);
    if (line == nullptr || flatIndex < 0) return nullptr;
    if (lineOrder && flatIndex == 0) {
      CCharNodes* previous = line->PrevLine();
      return previous != nullptr ? previous->GetLast() : nullptr;
    }
    if (flat) return line->FlatNodeAt(flatIndex - 1);
  }
  return (parent != nullptr && index > 0) ? parent->GetItem(index - 1) : nullptr;
}

int CCharNode::GetWrapRow() const {
  ILineNavigation* line = FlatLineOf(*this);
  if (line == nullptr) return -1;
  const int row = RowOf(*line, flatIndex);
  return row + 1 < line->WrapRowCount() ? row : -1;
}

double CCharNode::DistanceToPoint(const POINT& p) const {
  const double dx = std::abs(static_cast<double>(rect.left) - p.x);
  const double dy = std::abs(static_cast<double>(MiddleY(rect)) - p.y);
  if (dx == 0) return dy;
  if (dy == 0) return dx;
  return std::sqrt(dx * dx + dy * dy);
}

CCharNode* CCharNode::FindVerticalNeighbor(int key, int x) const {
  if (key != VK_UP && key != VK_DOWN) return nullptr;
  const bool up = key == VK_UP;
  const int anchorX = x == -1 ? static_cast<int>(rect.left) : x;
  CCharNode* result = nullptr;
  if (IsNestedMath(*this)) {
    result = FindInMath(*this, up, key, x, POINT{anchorX, MiddleY(rect)});
  } else if (ILineNavigation* line = FlatLineOf(*this); line != nullptr && flatIndex >= 0) {
    result = up ? FindUp(*this, *line, anchorX) : FindDown(*this, *line, anchorX);
  }
  if (result == nullptr) return nullptr;
  result = SettleInArrayBody(*this, result);
  return SettleInTabCell(*this, result);
}
