// CCharLinks: the child sequences of one node, embedded in every CCharNode, and the
// keeper of the node's side record.
//
// Owns its sequences. Invariants kept by every operation here: the sequences are sorted
// by link kind (ascending, stable), each sequence's `index` is its position and its
// `parent` is the node, and the operations that add a sequence create at most one per
// kind (a second markup link of a kind already present is merged into it). Every
// change of the list (a sequence added, removed, replaced, moved or re-sorted) empties
// the flat list of the line the node lies in (ItemsChanged).
//
// Size: one word per node, which also keeps the node's code record. Most nodes of a
// document are plain characters with no child sequence and none of the rarely used
// fields (own text, picture, span data, ...), so both live in a side record made on
// first use. While there is none the word is the code record, tagged in its lowest bits
// (which a record's alignment leaves clear): bit 0 says "no side record", bit 1 "a
// scratch list of no node"; the owning node is the one the list is embedded in. Once
// there is a side record the word is the side record, which keeps the code record and
// names the owner. A side record, once made, stays until the node goes.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/xml/Node.h"

struct tagCODEDATA;
struct TextRunStyle;
struct NodeExtras;
class CCharNode;
class CCharNodes;
class IModelMarkupReader;

class CCharLinks {
 public:
  // A list of no node (a scratch list: what it holds names no owner).
  CCharLinks() = default;
  // The list of owner, which embeds it as its `links` (CCharNode::links).
  explicit CCharLinks(CCharNode* owner);
  ~CCharLinks() {
    if (side() != nullptr) FreeSide();
  }
  CCharLinks(const CCharLinks&) = delete;
  CCharLinks& operator=(const CCharLinks&) = delete;

  // The node the sequences belong to; null for a scratch list.
  CCharNode* GetParent() const;

  // The owner's code record (CCharNode::CodeData); null for none.
  const tagCODEDATA* Code() const {
    const Side* s = side();
    return s != nullptr ? s->code : reinterpret_cast<const tagCODEDATA*>(word_ & ~kTagBits);
  }
  void SetCode(const tagCODEDATA* code) {
    if (Side* s = side()) {
      s->code = code;
    } else {
      word_ = reinterpret_cast<std::uintptr_t>(code) | (word_ & kTagBits);
    }
  }

  // --- the list (as CItemArray's: every change ends in ItemsChanged) ---
  int GetCount() const {
    const Side* s = side();
    return s != nullptr ? static_cast<int>(s->items.size()) : 0;
  }
  bool IsEmpty() const { return GetCount() == 0; }
  // The sequence at index, or null when index is outside 0..count-1.
  CCharNodes* GetItem(int index) const {
    if (index < 0 || index >= GetCount()) return nullptr;
    return side()->items[static_cast<std::size_t>(index)].get();
  }
  // Appends the sequence and takes ownership (no sorting, no renumbering); false (the
  // sequence freed) for a null sequence or when the list cannot grow.
  bool Add(std::unique_ptr<CCharNodes> seq);
  // Frees the sequence at index, closes the gap and renumbers the rest.
  bool RemoveAt(int index);
  // Takes the sequence at index out without freeing it; null for a bad index.
  std::unique_ptr<CCharNodes> Detach(int index);
  // Takes every sequence out, in order, leaving the list empty.
  std::vector<std::unique_ptr<CCharNodes>> TakeAll();
  // Frees every sequence, the last first.
  void RemoveAll();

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

 private:
  friend class CCharNode;
  static constexpr std::uintptr_t kNoSide = 1;
  static constexpr std::uintptr_t kScratch = 2;
  static constexpr std::uintptr_t kTagBits = 7;
  // What a node keeps outside its fixed fields; made on first use.
  struct Side {
    CCharNode* owner = nullptr;
    const tagCODEDATA* code = nullptr;
    std::vector<std::unique_ptr<CCharNodes>> items;
    std::unique_ptr<NodeExtras> extras;
  };

  // The side record, or null while there is none.
  Side* side() const { return (word_ & kNoSide) != 0 ? nullptr : reinterpret_cast<Side*>(word_); }
  // The side record, made when missing; throws std::bad_alloc.
  Side& EnsureSide();
  std::vector<std::unique_ptr<CCharNodes>>* Items() const;
  // The owner's rarely used fields: null while none was set (CCharNode's accessors).
  NodeExtras* Extras() const {
    const Side* s = side();
    return s != nullptr ? s->extras.get() : nullptr;
  }
  NodeExtras& EnsureExtras();
  // Empties the flat list of the line the node lies in.
  void ItemsChanged();
  // Frees every sequence, the last first, without ItemsChanged.
  void FreeAll();
  // Frees the sequences and the side record (the destructor's rare half).
  void FreeSide();
  bool AddSorted(std::unique_ptr<CCharNodes> seq);

  std::uintptr_t word_ = kNoSide | kScratch;  // a scratch list: no owner, no side record, no code
};
