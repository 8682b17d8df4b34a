// CCharNodes: an owning sequence of nodes: a line (the derived CLineBlock) or one child
// sequence of a node. The map of the model is in NodeModel.h.
//
// Invariants restored by every operation before it returns: each node's `parent` is
// this sequence and its `index` its position. A child sequence never stays empty: an
// operation that empties one reports it (NodeDeletion::SequenceEmpty) and the owner
// removes it; the sequence never frees itself. Every change of a sequence's nodes, and
// of a node's links (CCharLinks), empties the flat list of the line it lies in
// (ItemsChanged), so that no flat list outlives a node it names.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "editctl/model/CharNode.h"
#include "editctl/model/ItemArray.h"
#include "platform/win/types.h"
#include "platform/xml/Node.h"

extern template class CItemArray<CCharNode>;

class CCharNodes : public CItemArray<CCharNode>, public CParentSupport<CCharNode> {
 public:
  // Sequence flag bits.
  static constexpr int SF_EQNARRAY = 0x1;   // the array is an equation array
  static constexpr int SF_NUMBERED = 0x2;   // numbered (`eqnarray` rather than `eqnarray*`)

  // An empty free sequence (kind -1, no owner).
  CCharNodes();
  // A child sequence of owner holding one math node with character ch.
  CCharNodes(int kind, char32_t ch, CCharNode* owner);
  ~CCharNodes() override;

  // --- placing (each returns the placed node, or null when the array could not grow;
  // a node that could not be placed is freed) ---
  CCharNode* AppendNode(std::unique_ptr<CCharNode> node);
  CCharNode* AppendNewNode(int kind, char32_t ch);
  CCharNode* AppendNodeFromCodeData(int kind, const tagCODEDATA* code);
  // Places node at index (clamped to 0..count) and renumbers.
  CCharNode* InsertAt(int index, std::unique_ptr<CCharNode> node);
  CCharNode* InsertNodeCopy(int index, const CCharNode& src);
  CCharNode* InsertNewNode(int index, int kind, char32_t ch);
  CCharNode* InsertNewTextNode(int index, int kind, std::u16string_view text);

  // --- removing ---
  // Deletes the node at index; with both flags, a lone remaining Null node goes too.
  // An emptied sequence is reported, not freed (see NodeDeletion).
  NodeDeletion DeleteNodeAt(int index, bool allowUnwrap, bool unwrapNull);
  // When this child sequence is empty, removes it from its owner node (it is freed:
  // the caller must not use it afterwards) and answers SequenceRemoved; a line or a
  // free sequence that is empty answers SequenceEmpty; otherwise Deleted.
  static NodeDeletion RemoveIfEmpty(CCharNodes* seq);
  // Drops this sequence's Null nodes, then takes all of other's nodes (other is left
  // empty: a child sequence is then removed by RemoveIfEmpty); false when other is
  // empty or one of the two lies below the other.
  bool AppendMovedNodes(CItemArray<CCharNode>& other);
  // Takes the node at index out of the sequence, unowned by it; null for a bad index.
  std::unique_ptr<CCharNode> DetachNode(int index);
  int RenumberNodes();

  // --- copying ---
  void CopyNodesFrom(const CCharNodes& src);
  static bool CopyCharNodes(CCharNodes& dst, const CCharNodes& src);
  void InsertCodesBeforeLast(const CCharNodes& other);

  // --- queries ---
  CCharNode* GetFirst() const { return GetItem(0); }
  CCharNode* GetLast() const { return GetItem(GetCount() - 1); }
  // The line this sequence lies in (itself for a line); null when none.
  CCharNodes* GetLineBlock();
  bool ContainsNode(const CCharNode* node) const;
  const CCharNode* FindNodeDeep(const CCharNode* node) const;
  CCharNode* FindAnchor(std::u16string_view id) const;
  CCharNode* FindBySpanValue(std::string_view key, std::string_view value) const;
  void GetText(std::string& out) const;
  void ClearRects();

  // --- link kind ---
  std::string_view GetLinkKindName(bool secondLevelName) const;
  bool IsLowerScriptLink() const;
  bool IsUpperScriptLink() const;
  bool IsRightSupLink() const;
  bool IsSpecialArrayBody() const;
  bool IsEqnArray() const { return linkKind == 0 && (flags & SF_EQNARRAY) != 0; }
  bool IsNumberedEqnArray() const { return linkKind == 0 && (flags & SF_EQNARRAY) && (flags & SF_NUMBERED); }

  // --- comparison ---
  bool IsSimilarTo(const CCharNodes& other) const;
  bool IsEqualTo(const CCharNodes& other) const;
  static bool IsSameNodeSequence(const CCharNodes& a, const CCharNodes& b, bool ignoreTrailingNull);
  static bool MatchSequence(CCharNode* a, CCharNode* b, int n, CCharNode** last, bool strict);

  // --- line hooks: a line (isLine) overrides them; other sequences ignore them ---
  // Marks the line for relayout.
  virtual void MarkChanged() {}
  // Empties the line's flat node list (collected again on demand) and whatever else
  // names flat positions. Called by every change of the nodes below the line.
  virtual void ClearFlatNodes() {}
  // Collects the line's flat node list again, renumbering.
  virtual void RebuildFlatNodes() {}

  // --- fields ---
  int index = -1;          // position among the owner's links; a line's position in its list
  int baselineIndex = -1;  // array body: index of the element marked `baseline`
  int linkKind = -1;       // LinkKind; -1 for a line or a free sequence
  xml::Node element;       // the kept markup element (a tab-table body's `table`)
  RECT rect{};
  int flags = 0;           // SF_* bits
  bool isLine = false;

 protected:
  // Empties the flat list of the line this sequence lies in.
  void ItemsChanged() override { NotifyLineFlatChanged(); }

 private:
  friend class CCharLinks;
  // The line hooks of the line this sequence lies in, if any.
  void NotifyLineFlatChanged();
  CCharNode* PlaceNew(int index, std::unique_ptr<CCharNode> node, int kind);
};
