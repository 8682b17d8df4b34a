// The one picture a node draws of itself: the mark of a table read down its columns.
#include "editctl/base/ResourceIcons.h"
#include "editctl/model/CharNode.h"

bool CCharNode::DrawVerticalReadIcon(HDC dc) const {
  if ((flags & NF_VERTICALREAD) == 0 || (!HasTable() && !IsCode3976Node())) return false;
  DrawResourceIcon(dc, kIconVerticalRead, rect.left, rect.top, 16);
  return true;
}
