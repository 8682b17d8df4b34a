#include "editctl/model/CharLinks.h"

#include <algorithm>
#include <string>

#include "editctl/frame/DomHelpers.h"
#include "editctl/model/CharNode.h"
#include "editctl/model/CharNodes.h"
#include "editctl/model/CodeTableServices.h"
#include "editctl/model/ItemArrayImpl.h"
#include "editctl/model/LinkKind.h"
#include "editctl/model/ModelServices.h"

template class CItemArray<CCharNodes>;

CCharLinks::~CCharLinks() = default;

void CCharLinks::ItemsChanged() {
  if (parent != nullptr && parent->parent != nullptr) parent->parent->NotifyLineFlatChanged();
}

bool CCharLinks::RemoveAt(int position) {
  if (!CItemArray<CCharNodes>::RemoveAt(position)) return false;
  for (int k = 0; k < GetCount(); ++k) items[static_cast<std::size_t>(k)]->index = k;
  return true;
}

CCharNodes* CCharLinks::FindLink(int kind, int* position) const {
  for (int k = 0; k < GetCount(); ++k) {
    CCharNodes* seq = items[static_cast<std::size_t>(k)].get();
    if (LinkKindMatches(seq->linkKind, kind)) {
      if (position != nullptr) *position = k;
      return seq;
    }
  }
  return nullptr;
}

void CCharLinks::SortAndRenumber() {
  std::stable_sort(items.begin(), items.end(), [](const std::unique_ptr<CCharNodes>& a, const std::unique_ptr<CCharNodes>& b) {
    return a->linkKind < b->linkKind;
  });
  for (int k = 0; k < GetCount(); ++k) {
    CCharNodes* seq = items[static_cast<std::size_t>(k)].get();
    seq->index = k;
    seq->parent = parent;
  }
  ItemsChanged();
}

bool CCharLinks::AddSorted(std::unique_ptr<CCharNodes> seq) {
  if (!seq) return false;
  seq->parent = parent;
  if (!Add(std::move(seq))) return false;
  SortAndRenumber();
  return true;
}

CCharNodes* CCharLinks::GetOrAddLink(int kind) {
  if (CCharNodes* found = FindLink(kind)) return found;
  auto seq = std::make_unique<CCharNodes>();
  seq->linkKind = kind;
  CCharNodes* added = seq.get();
  return AddSorted(std::move(seq)) ? added : nullptr;
}

CCharNode* CCharLinks::AddNodeToLink(int kind, char32_t ch) {
  if (CCharNodes* found = FindLink(kind)) return found->AppendNewNode(NK_MATH, ch);
  auto seq = std::make_unique<CCharNodes>(kind, ch, parent);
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
  if (element.isNull() || parent == nullptr) return nullptr;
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
  int kind = ReadLinkKind(element, parent->GetCodeDataForDisplay(true), fallback);
  // Span content is never a void sequence, whatever (or however little) `type` says.
  if (fallback == LK_SPAN && kind == LK_VOID) kind = LK_SPAN;
  std::unique_ptr<CCharNodes> seq = reader.ReadChildSequence(element, *parent, kind, passed);
  if (!seq || seq->IsEmpty()) return nullptr;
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
  if (&src == this) return;
  RemoveAll();
  for (int k = 0; k < src.GetCount(); ++k) {
    auto seq = std::make_unique<CCharNodes>();
    seq->parent = parent;
    seq->CopyNodesFrom(*src.GetItem(k));
    seq->index = GetCount();
    Add(std::move(seq));
  }
}

bool CCharLinks::AssignFrom(const CCharLinks& src) {
  if (&src == this) return true;
  RemoveAll();
  for (int k = 0; k < src.GetCount(); ++k) {
    auto seq = std::make_unique<CCharNodes>();
    seq->parent = parent;
    CCharNodes::CopyCharNodes(*seq, *src.GetItem(k));
    seq->index = GetCount();
    Add(std::move(seq));
  }
  return true;
}

bool CCharLinks::MoveFrom(CCharLinks& src) {
  if (&src == this) return true;
  RemoveAll();
  items = std::move(src.items);
  src.items.clear();
  for (int k = 0; k < GetCount(); ++k) {
    CCharNodes* seq = items[static_cast<std::size_t>(k)].get();
    seq->parent = parent;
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
  if (GetCount() != other.GetCount()) return false;
  for (int k = GetCount() - 1; k >= 0; --k) {
    const CCharNodes* mine = GetItem(k);
    const CCharNodes* theirs = other.FindLink(mine->linkKind);
    if (theirs == nullptr || !mine->IsEqualTo(*theirs)) return false;
  }
  return true;
}
