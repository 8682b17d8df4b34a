// The validity of an edit control's node model, checked from outside after any edit:
//  - every line is owned by the control's line list and linked to its neighbours;
//  - every node names the sequence that holds it (parent) and its place there (index);
//    every child sequence names its node as owner and its place in the node's links,
//    is not empty, and the links are sorted by kind; no node lies in two places;
//  - every line ends in its one line-end node;
//  - each line's flat list is the one the tree gives: rebuilding every flat list
//    (CLineBlocks::RebuildAllFlatNodes) changes none, and each node's flatIndex names
//    its place in it;
//  - the caret and anchor nodes lie in the document (both set while it holds a node).
// CheckModel answers an empty text for a valid model, else a readable list of faults
// (the first few of each kind). It rebuilds the flat lists, as any edit may.
#pragma once

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "editctl/model/CharLinks.h"
#include "editctl/model/CharNode.h"
#include "editctl/model/CharNodes.h"
#include "editctl/model/LineBlock.h"
#include "editctl/model/LineBlocks.h"
#include "editctl/window/EditCtrl.h"

namespace test_support {

namespace model_invariants_detail {

struct Walk {
  std::ostringstream faults;
  int count = 0;
  std::set<const CCharNode*> seen;

  template <typename... T>
  void Fault(const T&... parts) {
    if (++count > 20) return;  // enough to read
    ((faults << parts), ...);
    faults << '\n';
  }

  // Checks seq and what hangs below it; where names the place for the fault text.
  void Sequence(const CCharNodes& seq, const std::string& where) {
    for (int i = 0; i < seq.GetCount(); ++i) {
      const CCharNode* node = seq.GetItem(i);
      const std::string at = where + "/" + std::to_string(i);
      if (node == nullptr) {
        Fault(at, ": null node");
        continue;
      }
      if (!seen.insert(node).second) Fault(at, ": node lies in two places");
      if (node->GetParentNodes() != &seq) Fault(at, ": parent is not the sequence that holds the node");
      if (node->index != i) Fault(at, ": index ", node->index, " where the node stands at ", i);
      const CCharLinks& links = node->links;
      for (int k = 0; k < links.GetCount(); ++k) {
        const CCharNodes* child = links.GetItem(k);
        const std::string link = at + "[link " + std::to_string(k) + "]";
        if (child == nullptr) {
          Fault(link, ": null sequence");
          continue;
        }
        if (child->parent != node) Fault(link, ": the sequence does not name its node as owner");
        if (child->index != k) Fault(link, ": index ", child->index, " where the sequence stands at ", k);
        if (child->GetCount() == 0) Fault(link, ": empty child sequence (kind ", child->linkKind, ")");
        if (k > 0 && links.GetItem(k - 1) != nullptr && links.GetItem(k - 1)->linkKind > child->linkKind) {
          Fault(link, ": links not sorted by kind");
        }
        Sequence(*child, link + "(kind " + std::to_string(child->linkKind) + ")");
      }
    }
  }
};

}  // namespace model_invariants_detail

inline std::string CheckModel(CEditCtrl& control) {
  model_invariants_detail::Walk w;
  CLineBlocks& lines = control.lines;
  const int count = lines.GetCount();

  // The flat lists as the edits left them, before a rebuild makes them anew.
  std::vector<std::vector<const CCharNode*>> flat(static_cast<std::size_t>(count));
  for (int l = 0; l < count; ++l) {
    const CLineBlock* line = lines.GetItem(l);
    if (line == nullptr) continue;
    for (int i = 0; i < line->GetFlatCount(); ++i) flat[static_cast<std::size_t>(l)].push_back(line->GetFlatNode(i));
  }

  for (int l = 0; l < count; ++l) {
    const CLineBlock* line = lines.GetItem(l);
    const std::string where = "line " + std::to_string(l);
    if (line == nullptr) {
      w.Fault(where, ": null line");
      continue;
    }
    if (line->GetOwner() != &lines) w.Fault(where, ": not owned by the control's lines");
    if (line->parent != nullptr) w.Fault(where, ": a line names an owner node");
    if (l + 1 < count && line->GetNextLine() != lines.GetItem(l + 1)) w.Fault(where, ": next line is not the next");
    if (l > 0 && line->GetPrevLine() != lines.GetItem(l - 1)) w.Fault(where, ": previous line is not the previous");
    w.Sequence(*line, where);
    if (line->GetCount() == 0 || !IsLineEndNode(line->GetLast())) w.Fault(where, ": does not end in a line end");
    for (int i = 0; i + 1 < line->GetCount(); ++i) {
      if (IsLineEndNode(line->GetItem(i))) w.Fault(where, "/", i, ": a line end inside the line");
    }
  }

  lines.RebuildAllFlatNodes();
  for (int l = 0; l < count; ++l) {
    const CLineBlock* line = lines.GetItem(l);
    if (line == nullptr) continue;
    std::vector<const CCharNode*> rebuilt;
    for (int i = 0; i < line->GetFlatCount(); ++i) {
      const CCharNode* node = line->GetFlatNode(i);
      rebuilt.push_back(node);
      if (node != nullptr && node->flatIndex != i) {
        w.Fault("line ", l, " flat ", i, ": flatIndex is ", node->flatIndex);
      }
      if (node != nullptr && w.seen.count(node) == 0) w.Fault("line ", l, " flat ", i, ": names a node not in the tree");
    }
    const auto& before = flat[static_cast<std::size_t>(l)];
    // A list the edits emptied is made on demand; one they left must be the tree's.
    if (!before.empty() && before != rebuilt) {
      w.Fault("line ", l, ": flat list (", before.size(), " nodes) differs from the tree's (", rebuilt.size(),
              " nodes)");
    }
  }

  const CCharNode* caret = control.caretNode;
  const CCharNode* anchor = control.anchorNode;
  if (!w.seen.empty() && (caret == nullptr || anchor == nullptr)) w.Fault("no caret or anchor in a document with nodes");
  if (caret != nullptr && w.seen.count(caret) == 0) w.Fault("the caret node is not in the document");
  if (anchor != nullptr && w.seen.count(anchor) == 0) w.Fault("the anchor node is not in the document");
  return w.faults.str();
}

}  // namespace test_support
