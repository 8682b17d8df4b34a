/*
 * Keeps the nodes of one sequence in order and holds the tree's back links right: a node points to
 * its sequence and a sequence to its owner node, so every climb goes by turns through both. Nodes
 * enter through AppendNode or InsertAt and leave through DeleteNodeAt or DetachNode, after which
 * their indexes are renumbered, since sibling steps depend on them. The enclosing line block keeps
 * a flat list of nodes that has to be cleared or rebuilt when nodes change. Copies and moves first
 * test whether the two sequences lie inside each other, and the searches and comparisons at the
 * end change nothing.
 */
#include "editctl/model/CharNodes.h"

#include <new>
#include <utility>
#include <vector>

#include "editctl/model/CodeTableServices.h"
#include "editctl/model/ItemArrayImpl.h"
#include "editctl/model/LinkKind.h"
#include "editctl/model/ModelServices.h"
#include "platform/text/Encoding.h"

// Compiles the array template's members for CCharNode in this unit, so that units seeing only the
// declarations can link to them.
template class CItemArray<CCharNode>;

namespace {

// Whether inner is outer or lies below one of outer's nodes.
bool IsSequenceInside(const CCharNodes* inner, const CCharNodes* outer) {
  while (inner != nullptr) {
    if (inner == outer) return true;
    inner = inner->parent != nullptr ? inner->parent->parent : nullptr;
  }
  return false;
}

// Relies on an up-to-date index and on GetItem giving null past the end, which is how
// MatchSequence notices that a sequence is finished. A detached node has no sibling.
CCharNode* NextSibling(const CCharNode* node) {
  return node->parent != nullptr ? node->parent->GetItem(node->index + 1) : nullptr;
}

}  // namespace

CCharNodes::CCharNodes() = default;

// A sequence made this way starts with one math node rather than empty. The link kind and owner
// are set first, so they are in place when that node is made and added.
CCharNodes::CCharNodes(int kind, char32_t ch, CCharNode* owner) {
  linkKind = kind;
  parent = owner;
  AppendNewNode(NK_MATH, ch);
}

CCharNodes::~CCharNodes() {
  element = xml::Node();
  FreeAll();
}

// A sequence outside any line has no flat list to clear, so nothing happens then.
void CCharNodes::NotifyLineFlatChanged() {
  if (CCharNodes* line = GetLineBlock()) line->ClearFlatNodes();
}

// Takes ownership and returns a plain pointer that stays owned by the sequence, or null when Add
// refuses. The pointer is taken beforehand because the move empties node.
CCharNode* CCharNodes::AppendNode(std::unique_ptr<CCharNode> node) {
  CCharNode* placed = node.get();
  if (!Add(std::move(node))) return nullptr;
  placed->parent = this;
  placed->SetIndex(GetCount() - 1);
  return placed;
}

CCharNode* CCharNodes::AppendNewNode(int kind, char32_t ch) { return AppendNode(std::make_unique<CCharNode>(ch, kind, this)); }

CCharNode* CCharNodes::AppendNodeFromCodeData(int kind, const tagCODEDATA* code) {
  return AppendNode(CCharNode::FromCode(code, kind, this));
}

// Positions out of range are clamped: in a sequence of 3 nodes, -1 inserts in front and 9 appends
// at 3. If memory runs out the sequence keeps its nodes, the new one is freed and null is
// returned.
CCharNode* CCharNodes::InsertAt(int position, std::unique_ptr<CCharNode> node) {
  if (!node) return nullptr;
  if (position < 0) position = 0;
  if (position > GetCount()) position = GetCount();
  CCharNode* placed = node.get();
  try {
    items.insert(items.begin() + position, std::move(node));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  placed->parent = this;
  // Only the nodes from position on moved; renumbering the whole sequence would make
  // reading content in front of an anchor quadratic in its length.
  for (int i = position; i < GetCount(); ++i) GetItem(i)->SetIndex(i);
  ItemsChanged();
  return placed;
}

CCharNode* CCharNodes::InsertNodeCopy(int position, const CCharNode& src) {
  // Copied while still free, so that copying an ancestor of this sequence cannot see
  // the new node inside its own source.
  auto copy = std::make_unique<CCharNode>();
  copy->CopyFrom(src);
  return InsertAt(position, std::move(copy));
}

CCharNode* CCharNodes::PlaceNew(int position, std::unique_ptr<CCharNode> node, int kind) {
  CCharNode* placed = InsertAt(position, std::move(node));
  if (placed == nullptr) return nullptr;
  // Inside a box that stands in a math node the text kinds are exchanged: a node asked for as
  // NK_TEXT is switched to NK_MATH, and one asked for as NK_TEXTTEX to NK_TEXT. ChangeKind may
  // still refuse, so the caller should read the kind from the node.
  if (kind != NK_MATH && kind != NK_MATHTEX && parent != nullptr && parent->GetBoxStyle() != 0) {
    const CCharNode* boxOwner = parent->GetParentNode();
    if (boxOwner != nullptr && boxOwner->IsMathKind()) placed->ChangeKind(kind == NK_TEXT ? NK_MATH : NK_TEXT, false);
  }
  return placed;
}

CCharNode* CCharNodes::InsertNewNode(int position, int kind, char32_t ch) {
  return PlaceNew(position, std::make_unique<CCharNode>(ch, kind, this), kind);
}

CCharNode* CCharNodes::InsertNewTextNode(int position, int kind, std::u16string_view text) {
  return PlaceNew(position, CCharNode::FromText(text, kind, this), kind);
}

NodeDeletion CCharNodes::DeleteNodeAt(int position, bool allowUnwrap, bool unwrapNull) {
  // The flat list is cleared before the node is freed, so it cannot keep a pointer to it. This
  // happens even when the position turns out to be refused.
  if (CCharNodes* line = GetLineBlock()) {
    line->MarkChanged();
    line->ClearFlatNodes();
  }
  if (!RemoveAt(position)) return NodeDeletion::Refused;
  // Needs both switches. Deleting x from a sequence of x and a Null node then also drops the Null
  // and gives SequenceEmpty; without them the Null stays and the answer is Deleted. The empty
  // sequence itself remains until RemoveIfEmpty is called.
  if (allowUnwrap && unwrapNull && GetCount() == 1 && GetFirst()->IsNull()) RemoveAt(0);
  if (IsEmpty()) return NodeDeletion::SequenceEmpty;
  RenumberNodes();
  return NodeDeletion::Deleted;
}

// Deleted here means that the sequence still has nodes and was left alone. After SequenceRemoved
// the owner has let go of seq, so the caller must not use it again.
NodeDeletion CCharNodes::RemoveIfEmpty(CCharNodes* seq) {
  if (seq == nullptr) return NodeDeletion::Refused;
  if (!seq->IsEmpty()) return NodeDeletion::Deleted;
  CCharNode* owner = seq->parent;
  if (owner == nullptr) return NodeDeletion::SequenceEmpty;
  int position = seq->index;
  // The stored index is only a first guess: if another sequence stands there, the links are
  // searched for the right place, so that no sibling is removed by mistake.
  if (owner->links.GetItem(position) != seq) {
    position = -1;
    for (int k = 0; k < owner->links.GetCount(); ++k) {
      if (owner->links.GetItem(k) == seq) position = k;
    }
  }
  if (position < 0) return NodeDeletion::SequenceEmpty;
  owner->links.RemoveAt(position);
  return NodeDeletion::SequenceRemoved;
}

// Either all nodes of other move here or, on false, both sequences are unchanged. An empty other
// also gives false.
bool CCharNodes::AppendMovedNodes(CItemArray<CCharNode>& other) {
  if (other.IsEmpty() || &other == this) return false;
  // Nested sequences are refused: taking the nodes of a sequence this one lies below
  // would move this sequence into itself, and dropping a Null node of this sequence
  // could free the other one.
  if (const auto* otherSeq = dynamic_cast<const CCharNodes*>(&other);
      otherSeq && (IsSequenceInside(this, otherSeq) || IsSequenceInside(otherSeq, this))) {
    return false;
  }
  // Room is made before anything is changed, so the push_back calls below cannot fail halfway with
  // nodes already taken out of other.
  try {
    items.reserve(items.size() + static_cast<std::size_t>(other.GetCount()));
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Going backwards keeps the positions still to be visited valid. Null nodes of other are kept:
  // a, Null joined with b, Null gives a, b, Null.
  for (int i = GetCount() - 1; i >= 0; --i) {
    if (GetItem(i)->IsNull()) CItemArray<CCharNode>::RemoveAt(i);
  }
  for (std::unique_ptr<CCharNode>& node : other.TakeAll()) {
    node->parent = this;
    items.push_back(std::move(node));  // room reserved above
  }
  RenumberNodes();
  ItemsChanged();
  if (CCharNodes* line = GetLineBlock()) line->RebuildFlatNodes();
  return true;
}

// Hands the node to the caller with its subtree. Its parent and both indexes are reset because
// they would still describe the old place.
std::unique_ptr<CCharNode> CCharNodes::DetachNode(int position) {
  std::unique_ptr<CCharNode> node = Detach(position);
  if (!node) return nullptr;
  node->parent = nullptr;
  node->index = -1;
  node->flatIndex = -1;
  RenumberNodes();
  return node;
}

// Must follow every change that shifts nodes, unless the change numbers them itself as InsertAt
// does.
int CCharNodes::RenumberNodes() {
  for (int i = 0; i < GetCount(); ++i) GetItem(i)->SetIndex(i);
  return GetCount();
}

// Copies nodes, link kind, baseline and flags, but neither the rectangle nor the XML element;
// CopyCharNodes takes those too.
void CCharNodes::CopyNodesFrom(const CCharNodes& src) {
  if (&src == this) return;
  // Clearing this sequence would free a source below it, or change a source above it
  // while it is being copied: copy from a snapshot then.
  if (IsSequenceInside(&src, this) || IsSequenceInside(this, &src)) {
    // The snapshot belongs to no tree, so neither of the two calls can meet the overlap again and
    // the recursion ends.
    CCharNodes aside;
    aside.CopyNodesFrom(src);
    CopyNodesFrom(aside);
    return;
  }
  RemoveAll();
  linkKind = src.linkKind;
  baselineIndex = src.baselineIndex;
  flags = src.flags;
  for (int i = 0; i < src.GetCount(); ++i) {
    auto node = std::make_unique<CCharNode>();
    node->CopyFrom(*src.GetItem(i));
    AppendNode(std::move(node));
  }
}

// The fuller copy: it also takes the rectangle and element, and fills the nodes with AssignFrom
// instead of CopyFrom. The result is true on all paths.
bool CCharNodes::CopyCharNodes(CCharNodes& dst, const CCharNodes& src) {
  if (&src == &dst) return true;
  if (IsSequenceInside(&src, &dst) || IsSequenceInside(&dst, &src)) {
    CCharNodes aside;
    CopyCharNodes(aside, src);
    return CopyCharNodes(dst, aside);
  }
  dst.RemoveAll();
  dst.linkKind = src.linkKind;
  dst.rect = src.rect;
  dst.baselineIndex = src.baselineIndex;
  dst.flags = src.flags;
  if (src.element.isNull()) {
    dst.element = xml::Node();
  } else if (src.element.nodeType() == xml::NodeType::Element) {
    dst.element = src.element.cloneNode(true);
  } else {
    dst.element = src.element;
  }
  for (int i = 0; i < src.GetCount(); ++i) {
    auto node = std::make_unique<CCharNode>();
    node->AssignFrom(*src.GetItem(i));
    CCharNode* placed = node.get();
    // Add is called directly, without the numbering of AppendNode, so the indexes are right only
    // after RenumberNodes below.
    if (dst.Add(std::move(node))) placed->parent = &dst;
  }
  dst.RenumberNodes();
  return true;
}

// A node whose display record is none (a plain text character) keeps the record its
// character gave it: assigning "no record" would erase the character.
void CCharNodes::InsertCodesBeforeLast(const CCharNodes& other) {
  // The pointers are collected first so that other may be this same sequence: the insertions shift
  // positions but do not move the nodes themselves.
  std::vector<const CCharNode*> sources;
  for (int i = 0; i < other.GetCount(); ++i) sources.push_back(other.GetItem(i));
  for (const CCharNode* src : sources) {
    if (src->IsNull()) continue;
    // Each node goes in front of the last one, which keeps the source order: x, Null with a and b
    // inserted becomes x, a, b, Null.
    const int position = GetCount() > 0 ? GetCount() - 1 : 0;
    CCharNode* node = InsertNewNode(position, src->GetEffectiveKind(), src->GetCharCode());
    if (node == nullptr) continue;
    if (const tagCODEDATA* display = src->GetCodeDataForDisplay(true)) node->AssignCodeData(display);
  }
}

// Finds the nearest enclosing line, starting with this sequence itself. Callers must allow for
// null, as a detached sequence may belong to no line.
CCharNodes* CCharNodes::GetLineBlock() {
  for (CCharNodes* seq = this; seq != nullptr; seq = seq->parent != nullptr ? seq->parent->parent : nullptr) {
    if (seq->linkKind == LK_VOID && seq->isLine) return seq;
  }
  return nullptr;
}

// Climbs from the node instead of searching downwards, so the cost depends on the nesting depth
// and not on the size of the tree.
bool CCharNodes::ContainsNode(const CCharNode* node) const {
  return node != nullptr && IsSequenceInside(node->parent, this);
}

const CCharNode* CCharNodes::FindNodeDeep(const CCharNode* node) const { return ContainsNode(node) ? node : nullptr; }

namespace {

// Tests a node before its linked sequences, and those before its next sibling, so the first match
// in reading order is returned.
template <class Pred>
CCharNode* FindDepthFirst(const CCharNodes& seq, const Pred& pred) {
  for (int i = 0; i < seq.GetCount(); ++i) {
    CCharNode* node = seq.GetItem(i);
    if (pred(*node)) return node;
    for (int k = 0; k < node->links.GetCount(); ++k) {
      if (CCharNode* found = FindDepthFirst(*node->links.GetItem(k), pred)) return found;
    }
  }
  return nullptr;
}

}  // namespace

CCharNode* CCharNodes::FindAnchor(std::u16string_view id) const {
  return FindDepthFirst(*this, [id](const CCharNode& node) {
    return node.IsAnchor() && node.SpanData()->HasValue("id", id);
  });
}

CCharNode* CCharNodes::FindBySpanValue(std::string_view key, std::string_view value) const {
  const std::u16string wide = text::Utf8ToUtf16(value);
  return FindDepthFirst(*this, [key, &wide](const CCharNode& node) {
    return node.SpanData() && node.SpanData()->HasValue(key, wide);
  });
}

// Appends to out without clearing it, so texts of several sequences can be gathered in one string.
void CCharNodes::GetText(std::string& out) const {
  for (int i = 0; i < GetCount(); ++i) {
    const CCharNode* node = GetItem(i);
    if (!node->IsNull()) node->GetText(out);
  }
}

void CCharNodes::ClearRects() {
  rect = RECT{};
  for (int i = 0; i < GetCount(); ++i) GetItem(i)->ClearRects();
}

std::string_view CCharNodes::GetLinkKindName(bool secondLevelName) const {
  return LinkKindName(linkKind, ModelServices().CurrentOmlVersion() == 240, secondLevelName);
}

bool CCharNodes::IsLowerScriptLink() const { return IsLowerScriptKind(linkKind); }
bool CCharNodes::IsUpperScriptLink() const { return IsUpperScriptKind(linkKind); }
bool CCharNodes::IsRightSupLink() const { return IsRightSupKind(linkKind); }

bool CCharNodes::IsSpecialArrayBody() const {
  if (linkKind != LK_ARRAY || parent == nullptr) return false;
  const tagCODEDATA* display = parent->GetCodeDataForDisplay(true);
  if (display == nullptr) return false;
  const auto code = display->code;
  return code == CODE_HISSAN_PLUS || code == CODE_HISSAN_MINUS || code == CODE_HISSAN_TIMES || code == CODE_HISSAN_DIV;
}

// Compares node by node with the loose form of CCharNode::IsEqual, whereas IsEqualTo asks
// IsSameTree for each pair. Null nodes count in both.
bool CCharNodes::IsSimilarTo(const CCharNodes& other) const {
  if (GetCount() != other.GetCount()) return false;
  for (int i = 0; i < GetCount(); ++i) {
    if (!CCharNode::IsEqual(GetItem(i), other.GetItem(i), false)) return false;
  }
  return true;
}

bool CCharNodes::IsEqualTo(const CCharNodes& other) const {
  if (GetCount() != other.GetCount()) return false;
  for (int i = GetCount() - 1; i >= 0; --i) {
    if (!GetItem(i)->IsSameTree(other.GetItem(i))) return false;
  }
  return true;
}

// With ignoreTrailingNull one closing Null is dropped on each side separately, so a alone equals
// a, Null. Null nodes further in still count.
bool CCharNodes::IsSameNodeSequence(const CCharNodes& a, const CCharNodes& b, bool ignoreTrailingNull) {
  int countA = a.GetCount();
  int countB = b.GetCount();
  if (ignoreTrailingNull) {
    if (countA > 0 && a.GetLast()->IsNull()) --countA;
    if (countB > 0 && b.GetLast()->IsNull()) --countB;
  }
  if (countA != countB) return false;
  for (int i = 0; i < countA; ++i) {
    if (!CCharNode::IsEqual(a.GetItem(i), b.GetItem(i), false)) return false;
  }
  return true;
}

// Compares up to n siblings from a and b on. Both running out together counts as a match: with n =
// 5 and 3 nodes left on each side the result is true and *last is the third node of b. If only one
// side ends, or a pair differs, *last becomes null.
bool CCharNodes::MatchSequence(CCharNode* a, CCharNode* b, int n, CCharNode** last, bool strict) {
  CCharNode* local = nullptr;
  // The reference stands for the caller's pointer or the local one, so the loop need not test last
  // for null.
  CCharNode*& matched = last != nullptr ? *last : local;
  matched = b;
  CCharNode* x = a;
  CCharNode* y = b;
  for (int step = 0; step < n; ++step) {
    if (x == nullptr && y == nullptr) return true;
    if (x == nullptr || y == nullptr || !CCharNode::IsEqual(x, y, strict)) {
      matched = nullptr;
      return false;
    }
    matched = y;
    x = NextSibling(x);
    y = NextSibling(y);
  }
  return true;
}
