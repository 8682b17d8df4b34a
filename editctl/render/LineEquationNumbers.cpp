#include "editctl/render/LineEquationNumbers.h"

#include "editctl/model/LineBlock.h"
#include "editctl/model/NodeModel.h"

namespace {

constexpr char16_t kLineFeed = u'\n';
constexpr char16_t kCarriageReturn = u'\r';
// Line styles whose alignment a placed number resets to left: none, the page title,
// and the group, list and tag styles.
bool ResetsAlignment(int style) { return style == 0 || style == 4 || style >= 5; }

bool IsBreak(const CCharNode* node) {
  const char32_t ch = node->GetCharCode();
  return ch == kLineFeed || ch == kCarriageReturn;
}
bool IsFormula(const CCharNode* node) {
  return node->IsMathKind() || (node->GetBoxStyle() != 0 && node->IsBoxedThroughNext());
}

// A walk over the top-level nodes of one text line, from `from` in steps of `step`.
struct Walk {
  int first = -1;      // first formula met
  int last = -1;       // last formula met
  int stop = -1;       // where the walk ended (the stopping node, or the last visited)
  bool atRowStart = false;
};

Walk WalkTextLine(CLineBlock& line, int from, int step) {
  Walk walk;
  for (int i = from; i >= line.floatingCount && i < line.GetCount(); i += step) {
    CCharNode* node = line.GetItem(i);
    walk.stop = i;
    if ((node->flags & NF_ROWSTART) != 0) {
      walk.atRowStart = true;
      break;
    }
    if (IsBreak(node)) break;
    if (IsFormula(node)) {
      if (walk.first < 0) walk.first = i;
      walk.last = i;
    }
  }
  return walk;
}

void ResetAlignment(CLineBlock& line) {
  if (ResetsAlignment(line.GetLineStyle())) line.SetAlign(0, false);
}

// Returns the index after the moved nodes, or -1 when nothing moved.
int PlaceLeftNumber(CLineBlock& line, int u, int rightLimit) {
  const Walk walk = WalkTextLine(line, u + 1, 1);
  if (walk.first < 0 || walk.atRowStart) return -1;
  const RECT& f = line.GetItem(walk.first)->rect;
  const RECT& s = line.GetItem(walk.stop)->rect;
  const int offset = rightLimit / 2 - (s.right - f.left) / 2 - f.left;
  if (walk.first > 0 && f.left + offset < line.GetItem(walk.first - 1)->rect.right) return -1;
  int end = walk.first;
  while (end < line.GetCount() && line.GetItem(end)->GetCharCode() != kLineFeed) ++end;
  if (end < line.GetCount()) ++end;  // the U+000A node moves with the run
  line.OffsetNodeRange(walk.first, end, offset, 0);
  ResetAlignment(line);
  line.GetItem(u)->SetBoxStyle(QLBOX_LEQNO);
  return end;
}

void PlaceRightNumber(CLineBlock& line, int u, int rightLimit) {
  const Walk walk = WalkTextLine(line, u - 1, -1);
  if (walk.first < 0 || walk.atRowStart) return;
  const int r = walk.first;  // walking backwards: the first met is the rightmost
  const int l = walk.last;
  const bool hasNext = u + 1 < line.GetCount();
  const int edge = hasNext ? line.GetItem(u + 1)->rect.right : line.GetItem(u)->rect.right;
  const int d = rightLimit - edge;
  const int moveEnd = hasNext ? u + 2 : u + 1;
  line.OffsetNodeRange(r + 1, moveEnd, d, 0);
  const RECT& lr = line.GetItem(l)->rect;
  const RECT& rr = line.GetItem(r)->rect;
  const int offset = rightLimit / 2 - ((rr.right - lr.left) / 2 + lr.left);
  const bool hitsBefore = l > line.floatingCount && lr.left + offset < line.GetItem(l - 1)->rect.right;
  const bool hitsAfter = r + 1 < line.GetCount() && rr.right + offset > line.GetItem(r + 1)->rect.left;
  if (hitsBefore || hitsAfter) {
    line.OffsetNodeRange(r + 1, moveEnd, -d, 0);
    return;
  }
  line.OffsetNodeRange(l, r + 1, offset, 0);
  ResetAlignment(line);
}

}  // namespace

void PlaceEquationNumbers(CLineBlock& line, int rightLimit) {
  for (int i = line.floatingCount; i < line.GetCount(); ++i) {
    CCharNode* u = line.GetItem(i);
    const int style = u->GetBoxStyle();
    if (style != QLBOX_EQNO && style != QLBOX_LEQNO) continue;
    line.equationNumberFlag = true;
    u->SetBoxStyle(QLBOX_EQNO);
    const CCharNode* p = i > line.floatingCount ? line.GetItem(i - 1) : nullptr;
    const CCharNode* q = line.GetItem(i + 1);
    if ((p == nullptr || p->GetCharCode() == kLineFeed) && q != nullptr && !IsBreak(q)) {
      const int next = PlaceLeftNumber(line, i, rightLimit);
      if (next > i) i = next - 1;
    } else if (p != nullptr && p->GetCharCode() != kLineFeed && (q == nullptr || IsBreak(q))) {
      PlaceRightNumber(line, i, rightLimit);
    } else {
      u->SetBoxStyle(style);  // a number in the middle of its line keeps the side it was given
    }
  }
}
