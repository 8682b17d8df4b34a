/*
 * Walks a node's child sequences depth first, growing one rectangle; a node without links gives
 * back its own rect unchanged.
 */
#include "editctl/tables/NodeRects.h"

#include "editctl/model/NodeModel.h"

RECT NodeRectWithLinks(const CCharNode& node) {
  RECT result = node.rect;
  for (int k = 0; k < node.links.GetCount(); ++k) {
    const CCharNodes* seq = node.links.GetItem(k);
    for (int i = 0; i < seq->GetCount(); ++i) {
      const RECT child = NodeRectWithLinks(*seq->GetItem(i));
      UnionRect(&result, &result, &child);
    }
  }
  return result;
}
