// CCharLinks: the child sequences of one node, embedded in every CCharNode.
//
// Owns its sequences. Invariants kept by every operation here: the sequences are sorted
// by link kind (ascending, stable), each sequence's `index` is its position and its
// `parent` is the node, and the operations that add a sequence create at most one per
// kind (a second markup link of a kind already present is merged into it). Every
// change of the list (a sequence added, removed, replaced, moved or re-sorted) empties
// the flat list of the line the node lies in (ItemsChanged).
#pragma once

#include "editctl/model/ItemArray.h"
#include "platform/xml/Node.h"

struct tagCODEDATA;
struct TextRunStyle;
class CCharNode;
class CCharNodes;
class IModelMarkupReader;

extern template class CItemArray<CCharNodes>;

class CCharLinks : public CItemArray<CCharNodes>, public CParentSupport<CCharNode> {
 public:
  CCharLinks() = default;
  ~CCharLinks() override;

  // Frees the sequence at index, closes the gap and renumbers the rest.
  bool RemoveAt(int index) override;

  // The first sequence of the kind (or its second-level partner for a first-level
  // kind); its position in *position when asked. Null when none.
  CCharNodes* FindLink(int kind, int* position = nullptr) const;
  // FindLink, or a new empty sequence of that kind (sorted in); null when it could not
  // be added.
  CCharNodes* GetOrAddLink(int kind);
  // Appends a new math node with character ch to the sequence of the kind, creating
  // the sequence when missing; the new node, or null.
  CCharNode* AddNodeToLink(int kind, char32_t ch);
  // Reads one link element into a new sequence through the markup reader (see the
  // .cpp for the rules). Returns the sequence when it was added; null when nothing was
  // read, when it was merged into an existing sequence of its kind, or when it could
  // not be added. DOM failures reach the caller as xml::DomError.
  CCharNodes* ReadLinkElement(const xml::Node& element, int kindOverride, const TextRunStyle* style,
                              IModelMarkupReader& reader);
  // The link kind of a `MathLink`/`mlink` element from its `type` and `mode`,
  // adjusted by the base symbol's record (limit placement 0x0040: 80->64, 97->49;
  // else 0x0020: 80->112), unless the base is an underline.
  static int ReadLinkKind(const xml::Node& element, const tagCODEDATA* base, int fallback);

  CCharNodes* GetLeftSup() const { return FindLink(32); }
  CCharNodes* GetRightSub() const { return FindLink(128); }
  CCharNodes* GetRightSup() const { return FindLink(145); }
  // The first of kinds 16, 17, 64, 80, 112 that is present.
  CCharNodes* FindLowerLink() const;

  // Deep copies with CCharNodes::CopyNodesFrom, in the source order (no re-sorting).
  void CopyFrom(const CCharLinks& src);
  // Deep copies with CCharNodes::CopyCharNodes (rectangles and elements too).
  bool AssignFrom(const CCharLinks& src);
  // Takes over src's sequences; they name this list's node as owner; src is left empty.
  bool MoveFrom(CCharLinks& src);

  // Same count and each pair, by position, similar (loose node comparison).
  bool IsSimilarTo(const CCharLinks& other, bool strict) const;
  // Same count, and every sequence has a matching sequence of its kind in other that
  // is equal under CCharNodes::IsEqualTo.
  bool IsEqualTo(const CCharLinks& other) const;

  // Sorts by kind and renumbers: the invariant after a sequence was added.
  void SortAndRenumber();

 protected:
  // Empties the flat list of the line the node lies in.
  void ItemsChanged() override;

 private:
  bool AddSorted(std::unique_ptr<CCharNodes> seq);
};
