/*
 * Manages the child sequences of one node, all reached through a single tagged word. The first
 * operation that needs storage calls EnsureSide, which replaces the tagged code record with a heap
 * record holding owner, code and list. Sequences built here mostly enter through AddSorted, which
 * appends and then restores order, index and parent; Add and Detach alone leave the numbering to
 * their caller. Changes end in ItemsChanged, which tells the owner's line; FreeAll skips that, so
 * the destructor path notifies nobody.
 */
#include "editctl/model/CharLinks.h"

#include <algorithm>
#include <cassert>
#include <string>

#include "editctl/base/DomHelpers.h"
#include "editctl/model/CharNode.h"
#include "editctl/model/CharNodes.h"
#include "editctl/model/CodeTableServices.h"
#include "editctl/model/LinkKind.h"
#include "editctl/model/ModelServices.h"

#include <new>
#include <utility>

// FreeAll comes first because it finds the list through word_. Afterwards word_ still holds the
// deleted address, so nothing may use the list again.
void CCharLinks::FreeSide() {
  Side* s = side();
  FreeAll();
  delete s;
}

// The assert matters because GetParent later derives the owner from this list's own address, which
// works only for a list embedded as the node's links.
CCharLinks::CCharLinks(CCharNode* owner) : word_(owner != nullptr ? kNoSide : kNoSide | kScratch) {
  assert(owner == nullptr || &owner->links == this);
}

CCharNode* CCharLinks::GetParent() const {
  // The side record is asked first: once word_ holds its address, the scratch bit is clear and a
  // scratch list would pass for an owned one.
  if (const Side* s = side()) return s->owner;
  if ((word_ & kScratch) != 0) return nullptr;
  return CCharNode::OwnerOfLinks(this);
}

CCharLinks::Side& CCharLinks::EnsureSide() {
  if (Side* s = side()) return *s;
  auto* made = new Side;
  // Owner and code must be read while word_ still has its tagged form, since the assignment below
  // overwrites both the tags and the code address. If the allocation throws, word_ is unchanged.
  made->owner = GetParent();
  made->code = Code();
  word_ = reinterpret_cast<std::uintptr_t>(made);
  return *made;
}

std::vector<std::unique_ptr<CCharNodes>>* CCharLinks::Items() const {
  Side* s = side();
  return s != nullptr ? &s->items : nullptr;
}

NodeExtras& CCharLinks::EnsureExtras() {
  Side& s = EnsureSide();
  if (!s.extras) s.extras = std::make_unique<NodeExtras>();
  return *s.extras;
}

bool CCharLinks::Add(std::unique_ptr<CCharNodes> seq) {
  if (!seq) return false;
  try {
    EnsureSide().items.push_back(std::move(seq));
  } catch (const std::bad_alloc&) {
    // A failed allocation leaves the sequence with the parameter, which frees it on return.
    return false;
  }
  ItemsChanged();
  return true;
}

// The remaining sequences keep their old index values: taking 1 out of 0, 1, 2 leaves 0 and 2
// until someone renumbers, as RemoveAt does.
std::unique_ptr<CCharNodes> CCharLinks::Detach(int position) {
  if (position < 0 || position >= GetCount()) return nullptr;
  auto& items = *Items();
  std::unique_ptr<CCharNodes> seq = std::move(items[static_cast<std::size_t>(position)]);
  items.erase(items.begin() + position);
  ItemsChanged();
  return seq;
}

std::vector<std::unique_ptr<CCharNodes>> CCharLinks::TakeAll() {
  std::vector<std::unique_ptr<CCharNodes>> taken;
  if (auto* items = Items()) {
    taken = std::move(*items);
    // A vector that was moved from by assignment has an unspecified content, so it is emptied
    // explicitly.
    items->clear();
  }
  ItemsChanged();
  return taken;
}

void CCharLinks::RemoveAll() {
  FreeAll();
  ItemsChanged();
}

void CCharLinks::FreeAll() {
  auto* items = Items();
  if (items == nullptr) return;
  // The last first, and out of the list before it is freed, so that a destructor that
  // looks at the list never sees a half-destroyed sequence.
  while (!items->empty()) {
    std::unique_ptr<CCharNodes> last = std::move(items->back());
    items->pop_back();
    last.reset();
  }
  // The side record outlives RemoveAll, so the unused capacity would otherwise stay with the node.
  items->shrink_to_fit();
}

void CCharLinks::ItemsChanged() {
  CCharNode* owner = GetParent();
  if (owner != nullptr && owner->parent != nullptr) owner->parent->NotifyLineFlatChanged();
}

bool CCharLinks::RemoveAt(int position) {
  // The detached sequence is a temporary, freed at the end of this condition, before the
  // renumbering starts.
  if (!Detach(position)) return false;
  for (int k = 0; k < GetCount(); ++k) GetItem(k)->index = k;
  return true;
}

CCharNodes* CCharLinks::FindLink(int kind, int* position) const {
  for (int k = 0; k < GetCount(); ++k) {
    CCharNodes* seq = GetItem(k);
    if (LinkKindMatches(seq->linkKind, kind)) {
      if (position != nullptr) *position = k;
      return seq;
    }
  }
  return nullptr;
}

// With kinds 32 and 145 in the list and 128 appended, the order becomes 32, 128, 145 with indexes
// 0, 1, 2.
void CCharLinks::SortAndRenumber() {
  if (auto* items = Items()) {
    std::stable_sort(items->begin(), items->end(),
                     [](const std::unique_ptr<CCharNodes>& a, const std::unique_ptr<CCharNodes>& b) {
                       return a->linkKind < b->linkKind;
                     });
  }
  CCharNode* owner = GetParent();
  for (int k = 0; k < GetCount(); ++k) {
    CCharNodes* seq = GetItem(k);
    seq->index = k;
    seq->parent = owner;
  }
  ItemsChanged();
}

bool CCharLinks::AddSorted(std::unique_ptr<CCharNodes> seq) {
  if (!seq) return false;
  seq->parent = GetParent();
  if (!Add(std::move(seq))) return false;
  SortAndRenumber();
  return true;
}

CCharNodes* CCharLinks::GetOrAddLink(int kind) {
  if (CCharNodes* found = FindLink(kind)) return found;
  auto seq = std::make_unique<CCharNodes>();
  seq->linkKind = kind;
  // The plain pointer survives the sort, which moves the owning pointers and not the sequences
  // themselves.
  CCharNodes* added = seq.get();
  return AddSorted(std::move(seq)) ? added : nullptr;
}

CCharNode* CCharLinks::AddNodeToLink(int kind, char32_t ch) {
  if (CCharNodes* found = FindLink(kind)) return found->AppendNewNode(NK_MATH, ch);
  auto seq = std::make_unique<CCharNodes>(kind, ch, GetParent());
  CCharNodes* added = seq.get();
  if (added->IsEmpty() || !AddSorted(std::move(seq))) return nullptr;
  return added->GetFirst();
}

// Link elements by tag: script links read with the run style, boxes and ruby parts
// without it, span content as the span kind unless its type names a link. A second link of a kind the
// node already has is merged into the existing sequence. An empty result is dropped,
// so that no child sequence is left empty.
CCharNodes* CCharLinks::ReadLinkElement(const xml::Node& element, int kindOverride, const TextRunStyle* style,
                                        IModelMarkupReader& reader) {
  CCharNode* owner = GetParent();
  if (element.isNull() || owner == nullptr) return nullptr;
  const std::u16string tag = element.nodeName();
  int fallback = LK_VOID;
  const TextRunStyle* passed = nullptr;
  if (tag == u"MathLink" || tag == u"mlink" || tag == u"blink") {
    passed = style;
  } else if (tag == u"box" || tag == u"rt" || tag == u"rb") {
  } else if (tag == u"span" || tag == u"yomi") {
    fallback = LK_SPAN;
  } else {
    return nullptr;
  }
  int kind = ReadLinkKind(element, owner->GetCodeDataForDisplay(true), fallback);
  // Span content is never a void sequence, whatever (or however little) `type` says.
  if (fallback == LK_SPAN && kind == LK_VOID) kind = LK_SPAN;
  std::unique_ptr<CCharNodes> seq = reader.ReadChildSequence(element, *owner, kind, passed);
  if (!seq || seq->IsEmpty()) return nullptr;
  // An override (anything but -1) replaces the kind only after reading; the reader was given the
  // kind derived from the markup.
  seq->linkKind = kindOverride != -1 ? kindOverride : kind;
  if (CCharNodes* existing = FindLink(seq->linkKind)) {
    existing->InsertCodesBeforeLast(*seq);
    return nullptr;
  }
  CCharNodes* added = seq.get();
  return AddSorted(std::move(seq)) ? added : nullptr;
}

int CCharLinks::ReadLinkKind(const xml::Node& element, const tagCODEDATA* base, int fallback) {
  const std::u16string type = ReadAttributeText(element, "type");
  const int mode = ReadAttributeInt(element, "mode", 0);
  int kind = LinkKindFromType(type, mode, fallback);
  // The fraction attribute is tested first, so a base with both attributes turns kind 80 into 64,
  // never 112.
  if (base != nullptr && !base->IsUnderLine()) {
    if (base->attribute & CODEATTR_FRACTION) {
      if (kind == LK_UNDER) kind = LK_LIMIT_UNDER;
      if (kind == LK_UPPER) kind = LK_LIMIT_UPPER;
    } else if (base->attribute & CODEATTR_RADICAL) {
      if (kind == LK_UNDER) kind = LK_UNDER2;
    }
  }
  return kind;
}

CCharNodes* CCharLinks::FindLowerLink() const {
  for (int kind : {LK_LSUB, LK_LLSUB, LK_LIMIT_UNDER, LK_UNDER, LK_UNDER2}) {
    if (CCharNodes* found = FindLink(kind)) return found;
  }
  return nullptr;
}

void CCharLinks::CopyFrom(const CCharLinks& src) {
  // Without this test RemoveAll would free the very sequences about to be copied.
  if (&src == this) return;
  RemoveAll();
  for (int k = 0; k < src.GetCount(); ++k) {
    auto seq = std::make_unique<CCharNodes>();
    seq->parent = GetParent();
    seq->CopyNodesFrom(*src.GetItem(k));
    // Taken before Add, the count is the position the sequence is about to get: 0 for the first, 1
    // for the second.
    seq->index = GetCount();
    Add(std::move(seq));
  }
}

bool CCharLinks::AssignFrom(const CCharLinks& src) {
  if (&src == this) return true;
  RemoveAll();
  for (int k = 0; k < src.GetCount(); ++k) {
    auto seq = std::make_unique<CCharNodes>();
    seq->parent = GetParent();
    CCharNodes::CopyCharNodes(*seq, *src.GetItem(k));
    seq->index = GetCount();
    Add(std::move(seq));
  }
  return true;
}

bool CCharLinks::MoveFrom(CCharLinks& src) {
  if (&src == this) return true;
  RemoveAll();
  if (auto* taken = src.Items(); taken != nullptr && !taken->empty()) {
    try {
      // EnsureSide may throw, but it runs before src's list is touched. This list has already been
      // emptied by then.
      EnsureSide().items = std::move(*taken);
    } catch (const std::bad_alloc&) {
      return false;  // src keeps its sequences
    }
    taken->clear();
  }
  CCharNode* owner = GetParent();
  for (int k = 0; k < GetCount(); ++k) {
    CCharNodes* seq = GetItem(k);
    seq->parent = owner;
    seq->index = k;
  }
  // Both lines named the moved nodes in their flat lists (when the nodes lie in one).
  src.ItemsChanged();
  ItemsChanged();
  return true;
}

bool CCharLinks::IsSimilarTo(const CCharLinks& other, bool /*strict*/) const {
  if (GetCount() != other.GetCount()) return false;
  for (int k = 0; k < GetCount(); ++k) {
    if (!GetItem(k)->IsSimilarTo(*other.GetItem(k))) return false;
  }
  return true;
}

bool CCharLinks::IsEqualTo(const CCharLinks& other) const {
  // The loop looks only for this list's kinds, so the count is what tells 32, 128 from 32, 128,
  // 145.
  if (GetCount() != other.GetCount()) return false;
  for (int k = GetCount() - 1; k >= 0; --k) {
    const CCharNodes* mine = GetItem(k);
    const CCharNodes* theirs = other.FindLink(mine->linkKind);
    if (theirs == nullptr || !mine->IsEqualTo(*theirs)) return false;
  }
  return true;
}
