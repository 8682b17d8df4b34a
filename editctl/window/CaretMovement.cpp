// Caret movement: one step left or right, one step up or down, cell and row steps in
// tab tables.
//
// Movement is structural. A formula is a tree: a node's child sequences are reached
// through link kinds, and the caret walks into and out of them in the order of the
// node's link order (the link kinds its extra entity command names, sorted as the
// fraction mode wants), or by the script fallbacks below for characters without one.
// A child sequence the caret enters that does not exist yet is made with one empty
// placeholder; the key handler takes such a placeholder away again when the caret
// leaves it empty.
//
// What must stay true: every operation returns a node of the lines (or null), and
// nothing but FindOrAddLink / EnsureLink changes the document.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <vector>

#include "editctl/base/FractionMode.h"
#include "editctl/dialogs/EntityInsertMarkup.h"
#include "editctl/model/CharLinks.h"
#include "editctl/model/CharNode.h"
#include "editctl/model/CharNodes.h"
#include "editctl/model/LineBlock.h"
#include "editctl/model/LineBlocks.h"
#include "editctl/model/LinkKind.h"
#include "editctl/tables/TabNavigation.h"
#include "editctl/tables/TabTable.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/SpokenTexts.h"
#include "platform/codetable/CodeData.h"
#include "platform/win/Input.h"
#include "platform/win/VirtualKeys.h"
#include "speech/ReadStrings.h"
#include "speech/SpeechOutput.h"

namespace {

constexpr std::uint32_t kNoCharacter = NF_SPAN;      // 0x400000: the node stands for a span, not a character
constexpr std::uint32_t kAlignedArray = NF_BASELINE; // 0x100000

bool IsRightSubscriptKind(int kind) { return kind == LK_RSUB || kind == LK_RRSUB; }
bool IsRightSuperscriptKind(int kind) { return kind == LK_RSUP || kind == LK_RRSUP; }
bool IsRightScriptKind(int kind) { return IsRightSubscriptKind(kind) || IsRightSuperscriptKind(kind); }

// The link kinds of the node's code in the order of movement; empty without one.
std::vector<int> LinkOrder(const CCharNode* node) {
  std::vector<int> kinds;
  if (node == nullptr || !node->IsMathNode() || node->CodeData() == nullptr) return kinds;
  const char* name = node->CodeData()->entityName;
  if (name == nullptr || *name == '\0') return kinds;
  if (ResolveExtraEntityCommand(name, kinds, true) <= 0) kinds.clear();
  return kinds;
}

bool IsLineEnd(const CCharNode* node) { return node != nullptr && node->HasCodeFlag0008(); }

bool IsSpace(const CCharNode* node) { return node != nullptr && node->ch == u' '; }

bool HasBox(const CCharNode* node) { return node != nullptr && !node->IsPicture() && node->GetBoxStyle() != 0; }

// Nested: the node lies in a child sequence of another node.
CCharNode* OwnerOf(const CCharNode* node) { return node != nullptr ? node->GetParentNode() : nullptr; }

CCharNode* TopLevel(CCharNode* node) {
  while (CCharNode* owner = OwnerOf(node)) node = owner;
  return node;
}

// The flat neighbours, across lines.
CCharNode* FlatNext(const CCharNode* node) { return node->GetNext(true, true); }
CCharNode* FlatPrev(const CCharNode* node) { return node->GetPrev(true, true); }

// The node after node's owner, for leaving a structure to the right (the owner itself
// when it is the last of its sequence).
CCharNode* AfterOwner(CCharNode* owner) {
  CCharNode* next = owner->parent != nullptr ? owner->parent->GetItem(owner->index + 1) : nullptr;
  return next != nullptr ? next : owner;
}

bool IsWordSeparator(const CCharNode* node) {
  if (node->IsPicture() || node->HasCodeFlag0001() || node->HasCodeFlag0010()) return true;
  static constexpr std::u16string_view kSeparators = u",.、。，．　";
  return kSeparators.find(static_cast<char16_t>(node->ch)) != std::u16string_view::npos;
}

bool InRubyBase(const CCharNode* node) {
  const CCharNode* owner = OwnerOf(node);
  return owner != nullptr && owner->IsRubyBox() && node->parent->linkKind == LK_UNDER;
}

// Ctrl+Right: behind the formula or word the node begins.
CCharNode* WordRight(CCharNode* p, bool shift) {
  if (CCharNode* inCell = GetTabContentLevelNode(p); inCell != nullptr && shift) {
    // Shift runs to the end of the cells up to the next column separator, tab or placeholder.
    CCharNode* n = inCell;
    while (n != nullptr && !n->HasCodeFlag0010() && !n->IsTab() && !n->IsNull() && !IsLineEnd(n)) {
      n = n->parent->GetItem(n->index + 1);
    }
    return n != nullptr ? n : inCell;
  }
  if (OwnerOf(p) != nullptr && OwnerOf(p)->IsSpanNode() && OwnerOf(p)->HasYomi()) {
    return p->parent->GetLast();  // inside a reading annotation: its last node
  }
  p = TopLevel(p);
  CCharNodes* seq = p->parent;
  if (IsLineEnd(p)) {
    CCharNode* next = FlatNext(p);
    return next != nullptr ? next : p;
  }
  int i = p->index;
  if (p->IsMathNode()) {
    while (i < seq->GetCount() && seq->GetItem(i)->IsMathNode() && !IsLineEnd(seq->GetItem(i))) ++i;
    if (i < seq->GetCount() && seq->GetItem(i)->HasCodeFlag0001() && !IsLineEnd(seq->GetItem(i))) ++i;
    return seq->GetItem(i) != nullptr ? seq->GetItem(i) : seq->GetLast();
  }
  while (i < seq->GetCount()) {
    CCharNode* n = seq->GetItem(i);
    if (IsLineEnd(n) || n->IsMathNode()) return n;
    ++i;
    if (IsWordSeparator(n)) break;
  }
  return seq->GetItem(i) != nullptr ? seq->GetItem(i) : seq->GetLast();
}

// Ctrl+Left: to the start of the formula or word before the node.
CCharNode* WordLeft(CCharNode* p) {
  p = TopLevel(p);
  CCharNodes* seq = p->parent;
  if (p->index == 0) {
    CCharNode* prev = FlatPrev(p);  // the end of the previous line
    if (prev == nullptr) return p;
    p = prev;
    seq = p->parent;
  }
  int i = p->index;
  if (i > 0 && seq->GetItem(i - 1)->IsMathNode()) {
    while (i > 0 && seq->GetItem(i - 1)->IsMathNode() && !IsLineEnd(seq->GetItem(i - 1))) --i;
    return seq->GetItem(i);
  }
  bool moved = false;
  while (i > 0) {
    CCharNode* before = seq->GetItem(i - 1);
    if (before->IsMathNode() || (moved && before->HasCodeFlag0001())) break;
    --i;
    moved = true;
  }
  return seq->GetItem(i);
}

// A matrix is the array body (link 0) of a fenced or plain array: a Tab node ends each
// cell but the last of a row, a NewLine node ends each row, and the closing delimiter
// slot (NF_ARRAYCLOSE) ends the body. Tab tables, aligned arrays and written
// calculations have array bodies too, with their own rules for cells.
bool IsMatrixBody(const CCharNodes* seq) {
  if (seq == nullptr || seq->isLine || seq->linkKind != LK_ARRAY || seq->IsSpecialArrayBody()) return false;
  const CCharNode* owner = seq->parent;
  return owner != nullptr && !owner->IsCode3976Node() && (owner->flags & kAlignedArray) == 0;
}

// The ancestor-or-self of node lying directly in the nearest array body above it, when
// that body is a matrix; null otherwise.
CCharNode* MatrixLevelNode(CCharNode* node) {
  for (CCharNode* n = node; n != nullptr && n->parent != nullptr; n = OwnerOf(n)) {
    if (!n->parent->isLine && n->parent->linkKind == LK_ARRAY) return IsMatrixBody(n->parent) ? n : nullptr;
  }
  return nullptr;
}

bool IsMatrixClose(const CCharNode* n) { return (n->flags & NF_ARRAYCLOSE) != 0; }
bool EndsMatrixCell(const CCharNode* n) { return n->IsTab() || n->HasCodeFlag0010() || IsMatrixClose(n); }

// The first node of the cell that holds n (for an empty cell, its separator).
CCharNode* MatrixCellFirst(CCharNode* n) {
  CCharNodes* body = n->parent;
  int i = n->index;
  while (i > 0 && !EndsMatrixCell(body->GetItem(i - 1))) --i;
  return body->GetItem(i);
}

// The first node of each cell, row by row; the closing slot belongs to no cell.
std::vector<std::vector<CCharNode*>> MatrixCells(CCharNodes& body) {
  std::vector<std::vector<CCharNode*>> rows(1);
  bool cellStart = true;
  for (int i = 0; i < body.GetCount(); ++i) {
    CCharNode* n = body.GetItem(i);
    if (IsMatrixClose(n)) break;
    if (cellStart) rows.back().push_back(n);
    cellStart = EndsMatrixCell(n);
    if (n->HasCodeFlag0010()) rows.emplace_back();
  }
  if (rows.back().empty()) rows.pop_back();
  return rows;
}

// Up or Down from a node directly in a matrix body: the first node of the cell in the same
// column of the row above or below (the row's last cell when that row is shorter); null
// on the first or last row.
CCharNode* MatrixRowNeighbour(CCharNode* p, bool up) {
  if (IsMatrixClose(p)) return nullptr;
  const std::vector<std::vector<CCharNode*>> rows = MatrixCells(*p->parent);
  const CCharNode* first = MatrixCellFirst(p);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t col = 0; col < rows[r].size(); ++col) {
      if (rows[r][col] != first) continue;
      const std::size_t target = up ? r - 1 : r + 1;
      if ((up && r == 0) || target >= rows.size() || rows[target].empty()) return nullptr;
      return rows[target][std::min(col, rows[target].size() - 1)];
    }
  }
  return nullptr;
}

}  // namespace

CCharNode* FindNearestVerticalNode(int key, CCharNode* node) {
  if (node == nullptr || node->parent == nullptr || key != VK_DOWN) return nullptr;
  const RECT& r = node->rect;
  const double cx = (r.left + r.right) / 2.0;
  const double cy = (r.top + r.bottom) / 2.0;
  CCharNode* best = nullptr;
  double bestDistance = std::numeric_limits<double>::max();
  for (int i = 0; i < node->parent->GetCount(); ++i) {
    CCharNode* candidate = node->parent->GetItem(i);
    const RECT& c = candidate->rect;
    if (candidate == node || (c.top + c.bottom) / 2.0 <= r.bottom) continue;
    const double dx = (c.left + c.right) / 2.0 - cx;
    const double dy = c.top - cy;
    const double distance = std::sqrt(dx * dx + dy * dy);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = candidate;
    }
  }
  return best;
}

CCharNodes* CEditCtrl::EnsureLink(CCharNode* node, int kind) {
  if (node == nullptr) return nullptr;
  if (CCharNodes* seq = node->links.FindLink(kind)) return seq;
  if (node->links.AddNodeToLink(kind, 0) == nullptr) return nullptr;
  if (CLineBlock* line = static_cast<CLineBlock*>(node->GetLineBlock())) {
    line->RebuildFlatNodes();
    line->MarkChanged();
  }
  return node->links.FindLink(kind);
}

CCharNodes* CEditCtrl::FindOrAddLink(CCharNode* node, int kind, bool create) {
  if (node == nullptr) return nullptr;
  if (CCharNodes* seq = node->links.FindLink(kind)) return seq;
  if (!create) return nullptr;
  CCharNodes* seq = EnsureLink(node, kind);
  if (seq != nullptr) Reformat(1, 1);
  return seq;
}

namespace {

// Enters link kind of node: its last node, or its first with first. Null when the link
// is missing and may not be made.
CCharNode* Enter(CEditCtrl& control, CCharNode* node, int kind, bool create, bool first = false) {
  if (node == nullptr) return nullptr;
  CCharNodes* seq = control.FindOrAddLink(node, kind, create);
  if (seq == nullptr || seq->GetCount() == 0) return nullptr;
  return first ? seq->GetFirst() : seq->GetLast();
}

// Right from a nested placeholder: the next link of the owner's order.
CCharNode* NextLinkOfOwner(CEditCtrl& control, CCharNode* p) {
  CCharNode* owner = OwnerOf(p);
  const int own = p->parent->linkKind;
  const std::vector<int> order = LinkOrder(owner);
  if (order.empty()) return nullptr;
  if (Qlt_GetFracMode() == 1 && own == LK_LIMIT_UNDER) return Enter(control, owner, LK_LIMIT_UPPER, true, true);
  if (Qlt_GetFracMode() == 1 && own == LK_LIMIT_UPPER) {
    if (order.size() == 2 && order[0] == LK_LIMIT_UNDER) return AfterOwner(owner);
  }
  for (int kind : order) {
    if (kind > own) return Enter(control, owner, kind, true, true);
  }
  return nullptr;
}

// Left from the first node of a child sequence: the previous link of the owner.
CCharNode* PreviousLinkOfOwner(CEditCtrl& control, CCharNode* p) {
  CCharNode* owner = OwnerOf(p);
  const int own = p->parent->linkKind;
  if (HasBox(owner) && IsRightScriptKind(own)) {
    CCharNodes* content = owner->links.FindLink(LK_UNDER);
    return content != nullptr && content->GetCount() > 0 ? content->GetLast() : owner;
  }
  if (HasBox(owner) && own == LK_UNDER) return owner;
  const std::vector<int> order = LinkOrder(owner);
  if (!order.empty()) {
    if (Qlt_GetFracMode() == 1 && own == LK_LIMIT_UPPER) return Enter(control, owner, LK_LIMIT_UNDER, true);
    if (Qlt_GetFracMode() == 1 && own == LK_LIMIT_UNDER && order[0] == LK_LIMIT_UNDER) return owner;
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
      if (*it < own) return Enter(control, owner, *it, true);
    }
    return nullptr;
  }
  const auto firstPresent = [owner](std::initializer_list<int> kinds, int otherwise) {
    for (int kind : kinds) {
      if (owner->links.FindLink(kind) != nullptr) return kind;
    }
    return otherwise;
  };
  int target = -1;
  if (IsRightSuperscriptKind(own)) {
    target = firstPresent({LK_RSUB, LK_RRSUB}, LK_LSUP);
  } else if (IsRightSubscriptKind(own)) {
    target = firstPresent({LK_LSUP, LK_LLSUP}, LK_LSUB);
  } else if (own == LK_LIMIT_UPPER || own == LK_UPPER) {
    target = LK_LSUP;
  } else if (own == LK_LIMIT_UNDER || own == LK_UNDER || own == 112) {
    target = LK_LSUB;
  }
  return target >= 0 ? Enter(control, owner, target, true) : nullptr;
}

}  // namespace

CCharNode* CEditCtrl::MoveHorizontal(CCharNode* node, int key) {
  return MoveHorizontal(node, key, GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_SHIFT) < 0);
}

CCharNode* CEditCtrl::MoveHorizontal(CCharNode* p, int key, bool ctrl, bool shift) {
  if (p == nullptr || p->parent == nullptr) return nullptr;
  // With Ctrl taken by Up and Down for the scripts, Ctrl with Left or Right in a formula
  // steps as the plain key does.
  if (ctrlAndUpDownSuper && ctrl && p->IsMathKind()) ctrl = shift = false;
  CCharNode* owner = OwnerOf(p);
  if (key == VK_RIGHT) {
    if (ctrl) {
      if (p->IsCode3976Node() || p->IsInCode3976Node()) {
        if (CCharNode* boundary = GetTabTableBoundaryNode(p, true, true)) return boundary;
      }
      return WordRight(p, shift);
    }
    if (!LinkOrder(p).empty()) return Enter(*this, p, LinkOrder(p).front(), true, true);
    // An array (a matrix, a tab table) is entered at its first cell, as Left enters it
    // from behind at its end.
    if (CCharNodes* body = p->links.FindLink(LK_ARRAY); body != nullptr && body->GetCount() > 0 && !p->IsPicture()) {
      return body->GetFirst();
    }
    if (owner != nullptr && p->IsNull() && (p->flags & kNoCharacter) == 0) {
      if (CCharNode* next = NextLinkOfOwner(*this, p)) return next;
    }
    if (HasBox(p)) {
      if (CCharNodes* content = p->links.FindLink(LK_UNDER); content != nullptr && content->GetCount() > 0) {
        return content->GetFirst();
      }
    }
    if (p->IsInCode3976Node() && GetTabContentLevelNode(p) == p && IsLineEnd(p) && p->index + 1 == p->parent->GetCount()) {
      // The last node of the table: out behind the table node.
      CCharNode* table = OwnerOf(p);
      if (table != nullptr && table->parent->GetItem(table->index + 1) != nullptr) {
        return table->parent->GetItem(table->index + 1);
      }
    }
    CCharNode* next = p->parent->GetItem(p->index + 1);
    if (next == nullptr) next = FlatNext(p);
    while (next != nullptr && next->IsNull() && InRubyBase(next)) next = FlatNext(next);
    return next;
  }
  if (key != VK_LEFT) return nullptr;
  if (ctrl) {
    if (p->IsInCode3976Node()) {
      if (CCharNode* boundary = GetTabTableBoundaryNode(p, false, true)) return boundary;
    }
    return WordLeft(p);
  }
  const bool firstOfLine = p->flatIndex == 0;
  if (!firstOfLine && (owner == nullptr || p->index > 0)) {
    if (CCharNode* prev = p->parent->GetItem(p->index - 1); prev != nullptr && prev->IsMathNode()) {
      if (const std::vector<int> order = LinkOrder(prev); !order.empty()) return Enter(*this, prev, order.back(), true);
    }
  }
  if (owner != nullptr && p->index == 0 && !firstOfLine && !InRubyBase(p)) {
    if (CCharNode* target = PreviousLinkOfOwner(*this, p)) return target;
  }
  CCharNode* prev = FlatPrev(p);
  while (prev != nullptr && prev->IsNull() &&
         (InRubyBase(prev) || (prev->IsInCode3976Node() && GetTabCellFirstNode(prev) == prev &&
                               GetTabContentLevelNode(prev) == prev))) {
    prev = FlatPrev(prev);
  }
  return prev;
}

namespace {

// The rules of the first Up or Down of a series; null when none applies.
class VerticalStep {
 public:
  VerticalStep(CEditCtrl& control, CCharNode* p, bool up, bool ctrl, bool scripts)
      : c_(control), p_(p), up_(up), ctrl_(ctrl), scripts_(scripts),
        prev_(p->parent->GetItem(p->index - 1)), owner_(OwnerOf(p)) {}

  CCharNode* Run() {
    for (CCharNode* (VerticalStep::*rule)() : {&VerticalStep::LineStart, &VerticalStep::AlignedArray,
                                               &VerticalStep::Box, &VerticalStep::Attribute,
                                               &VerticalStep::TabTable, &VerticalStep::Counter,
                                               &VerticalStep::FromScript, &VerticalStep::FromDeeper}) {
      if (CCharNode* target = (this->*rule)()) return target;
    }
    return nullptr;
  }

 private:
  int Script() const { return up_ ? LK_RSUP : LK_RSUB; }
  bool Opposite(int kind) const { return up_ ? IsLowerScriptKind(kind) : IsUpperScriptKind(kind); }
  bool Toward(int kind) const { return up_ ? IsUpperScriptKind(kind) : IsLowerScriptKind(kind); }

  CCharNode* LineStart() {
    if (owner_ != nullptr || p_->index != 0 || !p_->parent->isLine) return nullptr;
    CLineBlock* line = static_cast<CLineBlock*>(p_->parent);
    CLineBlock* other = up_ ? line->GetPrevLine() : line->GetNextLine();
    CLineBlock* single = up_ ? other : line;
    if (other == nullptr || single->GetRowCount() > 1) return nullptr;
    return other->GetFirst();
  }

  CCharNode* AlignedArray() {
    if (up_ || owner_ == nullptr || (owner_->flags & kAlignedArray) == 0) return nullptr;
    return FindNearestVerticalNode(VK_DOWN, p_);
  }

  CCharNode* Box() { return HasBox(prev_) ? Enter(c_, prev_, Script(), true) : nullptr; }

  CCharNode* Attribute() {
    if (!up_ || prev_ == nullptr || !prev_->HasCodeFlag0020()) return nullptr;
    if (c_.ctrlAndUpDownSuper && !ctrl_) return nullptr;
    return Enter(c_, prev_, LK_RSUP, true);
  }

  CCharNode* TabTable() {
    if (!p_->IsInCode3976Node()) return nullptr;
    if (prev_ != nullptr && prev_->IsMathNode() && !prev_->IsRubyBox() && (prev_->flags & kNoCharacter) == 0 &&
        !prev_->IsTab() && !prev_->HasCodeFlag0010() && !IsLineEnd(prev_)) {
      if (CCharNode* target = Enter(c_, prev_, Script(), scripts_, true)) return target;
    }
    return GetVerticalNeighbourCellNode(p_, up_ ? kTabKeyUp : VK_DOWN);
  }

  CCharNode* Counter() {
    if ((p_->flags & NF_ROWSTART) != 0 || c_.verticalRepeat != (up_ ? -1 : 1)) return nullptr;
    if (prev_ == nullptr || !prev_->IsMathNode() || (prev_->flags & kAlignedArray) != 0) return nullptr;
    const std::vector<int> order = LinkOrder(prev_);
    if (!order.empty()) {
      for (auto it = order.rbegin(); it != order.rend(); ++it) {
        if (Toward(*it)) return Enter(c_, prev_, *it, scripts_);
      }
      return owner_;
    }
    if (!scripts_ || IsSpace(prev_) || prev_->IsControl()) return nullptr;
    if (up_ && (ctrl_ || prev_->IsRubyBox() || (prev_->flags & kNoCharacter) != 0)) return nullptr;
    if (!up_ && owner_ != nullptr && (owner_->flags & kAlignedArray) != 0) return nullptr;
    return Enter(c_, prev_, Script(), true);
  }

  // The mapping from a script sequence of kind to the one on the other side of owner.
  CCharNode* Across(CCharNode* owner, int kind) {
    int target = -1;
    if (up_) {
      if (kind == LK_LSUB || kind == LK_LLSUB) target = LK_LSUP;
      if (kind == LK_LIMIT_UNDER) target = LK_LIMIT_UPPER;
      if (IsRightSubscriptKind(kind)) target = LK_RSUP;
      if (kind == LK_UNDER) return AfterOwner(owner);
    } else {
      if (kind == LK_LSUP || kind == LK_LLSUP) target = LK_LSUB;
      if (kind == LK_LIMIT_UPPER) target = LK_LIMIT_UNDER;
      if (IsRightSuperscriptKind(kind)) target = LK_RSUB;
      if (kind == LK_UPPER) return AfterOwner(owner);
    }
    return target >= 0 ? Enter(c_, owner, target, scripts_) : nullptr;
  }

  CCharNode* FromScript() {
    const int own = p_->parent->linkKind;
    if (owner_ == nullptr || !p_->IsMathKind() || !Opposite(own)) return nullptr;
    if (scripts_ && prev_ != nullptr && !IsSpace(prev_) && LinkOrder(prev_).empty()) {
      if (CCharNode* target = Enter(c_, prev_, Script(), true)) return target;
    }
    if (const std::vector<int> order = LinkOrder(owner_); !order.empty()) {
      for (auto it = order.rbegin(); it != order.rend(); ++it) {
        if (Toward(*it)) return Enter(c_, owner_, *it, scripts_);
      }
      return owner_;
    }
    return Across(owner_, own);
  }

  CCharNode* FromDeeper() {
    if (up_ && !p_->IsNull() && p_->parent->linkKind == LK_LIMIT_UPPER) {
      if (CCharNode* target = prev_ != nullptr ? Enter(c_, prev_, LK_RSUP, true) : Enter(c_, p_, LK_LSUP, true)) {
        return target;
      }
    }
    CCharNode* grand = OwnerOf(owner_);
    if (grand == nullptr) return nullptr;
    const int kind = owner_->parent->linkKind;
    if (kind == 112 || !Opposite(kind)) return nullptr;
    return Across(grand, kind);
  }

  CEditCtrl& c_;
  CCharNode* p_;
  bool up_;
  bool ctrl_;
  bool scripts_;
  CCharNode* prev_;
  CCharNode* owner_;
};

}  // namespace

CCharNode* CEditCtrl::MoveVertical(CCharNode* p, int key, bool ctrl, bool shift, bool alt, bool scripts) {
  (void)alt;
  if (p == nullptr || p->parent == nullptr || (key != VK_UP && key != VK_DOWN)) return nullptr;
  if (goalX < 0) goalX = p->rect.left;
  // In a matrix of rows every Up and Down goes between its rows, and past its first or last
  // row by the goal x: it makes no script on an entry. A bracket of one row (a fenced
  // group) keeps the script rules.
  if (!shift && IsMatrixBody(p->parent) && MatrixCells(*p->parent).size() > 1) {
    goalValid = true;
    if (CCharNode* target = MatrixRowNeighbour(p, key == VK_UP)) return target;
    return p->FindVerticalNeighbor(key, goalX);
  }
  if (!shift && !goalValid) {
    goalValid = true;
    if (CCharNode* target = VerticalStep(*this, p, key == VK_UP, ctrl, scripts).Run()) return target;
  }
  // In the text of a tab table every Up and Down of a series goes to the cell above or below,
  // as the first one does; past the first or last row it leaves the table by the goal x. The
  // search by position alone finds nothing below a cell's row, and the caret stayed put as if
  // the document ended there.
  if (CCharNode* table = p->GetParentNode(); !shift && table != nullptr && IsTabTableNode(table)) {
    if (CCharNode* cell = GetVerticalNeighbourCellNode(p, key == VK_UP ? kTabKeyUp : VK_DOWN)) return cell;
    return table->FindVerticalNeighbor(key, goalX);
  }
  return p->FindVerticalNeighbor(key, goalX);
}

CCharNode* CEditCtrl::MoveToMatrixCell(CCharNode* node, bool forward) {
  CCharNode* m = MatrixLevelNode(node);
  if (m == nullptr) return nullptr;
  CCharNodes* body = m->parent;
  // A bracket of one cell has no cells to go to: there Tab makes one.
  const std::vector<std::vector<CCharNode*>> cells = MatrixCells(*body);
  if (cells.size() < 2 && (cells.empty() || cells.front().size() < 2)) return nullptr;
  CCharNode* matrix = body->parent;
  if (!forward) {
    CCharNode* first = MatrixCellFirst(m);
    return first->index == 0 ? matrix : MatrixCellFirst(body->GetItem(first->index - 1));
  }
  int i = m->index;
  while (!EndsMatrixCell(body->GetItem(i))) ++i;
  CCharNode* next = IsMatrixClose(body->GetItem(i)) ? nullptr : body->GetItem(i + 1);
  if (next != nullptr && !IsMatrixClose(next)) return next;
  // Past the last cell: out behind the matrix.
  if (CCharNode* after = matrix->parent->GetItem(matrix->index + 1)) return after;
  CCharNode* after = FlatNext(body->GetLast());
  return after != nullptr ? after : body->GetLast();
}

bool CEditCtrl::SelectTableCells(int key, bool ctrl, bool shift) {
  if (caretNode == nullptr || anchorNode == nullptr || (key != VK_LEFT && key != VK_RIGHT)) return false;
  CCharNode* at = GetTabContentLevelNode(anchorNode);
  if (at == nullptr) return false;
  CCharNode* cellFirst = GetTabCellFirstNode(at);
  CCharNode* cellLast = GetTabCellEndSeparator(at);
  CCharNode* rowFirst = GetTabRowFirstNode(at);
  CCharNode* rowLast = GetTabRowEndNode(at);
  if (cellFirst == nullptr || cellLast == nullptr || rowFirst == nullptr || rowLast == nullptr) return false;
  CCharNode* caret = caretNode;
  CCharNode* anchor = anchorNode;
  bool row = false;
  if (shift) {
    // At the row's edge the whole row, elsewhere the whole cell, from its far end back.
    const bool left = key == VK_LEFT;
    row = at == (left ? rowFirst : rowLast);
    CCharNode* first = row ? rowFirst : cellFirst;
    CCharNode* last = row ? rowLast : cellLast;
    caret = left ? last : first;
    anchor = left ? first : last;
  } else if (ctrl) {
    CCharNode* target = key == VK_RIGHT ? GetNextTabCellNode(at) : GetTabTableBoundaryNode(at, false, false);
    while (target != nullptr && target->IsNull() && target->IsInCode3976Node()) target = GetNextTabCellNode(target);
    if (target == nullptr) return false;
    caret = anchor = target;
  } else {
    return false;
  }
  tableRowSelected = row;
  if (row && speechEcho && IsSpeechStarted()) OrvaneVXR_ReadTextW(QRDSTR_ReadTableRowSelect, 1, 1);
  SetSelection(caret, anchor, 1, 0);
  UpdateWindow();
  return true;
}
