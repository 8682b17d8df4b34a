#include "editctl/tables/NodeRects.h"

#include "editctl/model/NodeGeometry.h"
#include "editctl/model/NodeModel.h"

RECT UnionRects(const RECT& a, const RECT& b) {
  RECT result = IsNodeRectEmpty(a) ? RECT{} : a;
  GrowNodeRect(result, b);
  return result;
}

RECT NodeRectWithLinks(const CCharNode& node) {
  RECT result = node.rect;
  for (int k = 0; k < node.links.GetCount(); ++k) {
    const CCharNodes* seq = node.links.GetItem(k);
    for (int i = 0; i < seq->GetCount(); ++i) result = UnionRects(result, NodeRectWithLinks(*seq->GetItem(i)));
  }
  return result;
}

void OffsetNodeWithLinks(CCharNode& node, int dx, int dy) {
  node.rect.left += dx;
  node.rect.right += dx;
  node.rect.top += dy;
  node.rect.bottom += dy;
  for (int k = 0; k < node.links.GetCount(); ++k) {
    CCharNodes* seq = node.links.GetItem(k);
    seq->rect.left += dx;
    seq->rect.right += dx;
    seq->rect.top += dy;
    seq->rect.bottom += dy;
    for (int i = 0; i < seq->GetCount(); ++i) OffsetNodeWithLinks(*seq->GetItem(i), dx, dy);
  }
}
