// The child sequences of a node placed around it by link kind, its right scripts, and
// the finishing rules of special shapes (radicals, arrows, boxes and their labels,
// integrals, arrays).
#include <algorithm>
#include <string>

#include "editctl/base/DomHelpers.h"
#include "editctl/model/NodeGeometry.h"
#include "editctl/render/NodeLayoutDetail.h"
#include "platform/gdi/Gdi.h"
#include "platform/text/CharClass.h"

namespace layout_detail {
namespace {

// The stock GUI font's height is scaled by this for box labels.
constexpr int kLabelScaleNum = 4;
constexpr int kLabelScaleDen = 5;
constexpr char16_t kDefaultEquationLabel[] = u"eqno";

int CentreY(const RECT& r) { return (r.top + r.bottom) / 2; }
int CentreX(const RECT& r) { return (r.left + r.right) / 2; }

bool IsRightScriptKind(int kind) {
  return kind == LK_RSUB || kind == LK_RRSUB || kind == LK_RSUP || kind == LK_RRSUP;
}
bool IsUpperOrUnderKind(int kind) {
  return kind == LK_LIMIT_UPPER || kind == LK_UPPER || kind == LK_LIMIT_UNDER || kind == LK_UNDER;
}

// Moves the node's right scripts (both levels) by dy.
void MoveRightScripts(CCharNode& node, int dx, int dy, bool subscripts, bool superscripts) {
  for (int k = 0; k < node.links.GetCount(); ++k) {
    CCharNodes* child = node.links.GetItem(k);
    const bool sub = child->linkKind == LK_RSUB || child->linkKind == LK_RRSUB;
    const bool sup = child->linkKind == LK_RSUP || child->linkKind == LK_RRSUP;
    if ((sub && subscripts) || (sup && superscripts)) OffsetSequence(*child, dx, dy);
  }
}

void MoveLeftSuperscripts(CCharNode& node, int dy) {
  for (int k = 0; k < node.links.GetCount(); ++k) {
    CCharNodes* child = node.links.GetItem(k);
    if (child->linkKind == LK_LSUP || child->linkKind == LK_LLSUP) OffsetSequence(*child, 0, dy);
  }
}

// Places one child sequence (already laid out at the node's corner) by its link kind;
// returns how far it moved down. w: the node's measured width.
int MoveByLinkKind(CCharNode& node, CCharNodes& child, int w) {
  const RECT n = node.rect;
  const RECT c = SequenceRect(child);
  int dx = 0;
  int dy = 0;
  switch (child.linkKind) {
    case LK_ARRAY: dx = Width(n); break;
    case LK_LSUB:
    case LK_LLSUB:
      dx = -Width(c);
      dy = n.bottom - CentreY(c);
      break;
    case LK_LSUP:
    case LK_LLSUP:
      dx = -Width(c) + (node.HasCodeFlag0020() ? w / 2 : 0);
      dy = n.top - CentreY(c);
      break;
    case LK_LIMIT_UPPER:
    case LK_UPPER: dy = n.top - c.bottom; break;
    case LK_LIMIT_UNDER: dy = n.bottom - c.top; break;
    case LK_UNDER:
      if (!node.HasCodeFlag4000() && !node.HasCodeFlag8000()) dy = n.bottom - c.top;
      break;
    case LK_UNDER2: dx = Width(n); break;
    default: break;
  }
  if (dx != 0 || dy != 0) OffsetSequence(child, dx, dy);
  return dy;
}

// The node's right edge after its upper and under parts: a little past them.
void SettleRightEdge(CCharNode& node, const tagCODEDATA* code, const Metrics& mt) {
  const bool settles = node.HasCodeFlag4000() || node.HasCodeFlag8000() || node.IsOverUnderStructure() ||
                       node.IsAccentOrFlagged() || node.IsWideAccent() || node.IsCode6593();
  if (!settles) return;
  const RECT u = FullRect(node, true);
  node.rect.right = u.right + (node.HasCodeFlag0080() ? 0 : mt.H / 4);
  if (Width(node.rect) <= 0) node.rect.right = node.rect.left + mt.H / 2;
  if (code != nullptr && code->IsVector()) {
    node.rect.right = std::max(node.rect.left + mt.H / 2, node.rect.right - mt.H / 2);
  }
}

void CentreUpperAndUnder(CCharNode& node) {
  const RECT u = FullRect(node, true);
  bool allUpperOrUnder = node.links.GetCount() > 0;
  for (int k = 0; k < node.links.GetCount(); ++k) {
    CCharNodes* child = node.links.GetItem(k);
    if (!IsUpperOrUnderKind(child->linkKind)) {
      allUpperOrUnder = false;
      continue;
    }
    if (child->linkKind == LK_UNDER && (node.HasCodeFlag4000() || node.HasCodeFlag8000())) continue;
    const RECT c = SequenceRect(*child);
    OffsetSequence(*child, CentreX(u) - CentreX(c), 0);
  }
  const bool narrowAccent = node.IsAccentNode() && !node.IsWideAccent();
  if (allUpperOrUnder && !narrowAccent && Width(node.rect) < Width(u)) {
    OffsetRect(&node.rect, CentreX(u) - CentreX(node.rect), 0);
  }
}

// The reference part of an accent node for its right scripts: the upper part of
// accent-like codes, the under part of others.
CCharNodes* AccentReference(CCharNode& node) {
  return node.links.FindLink(node.IsAccentOrFlagged() ? LK_UPPER : LK_UNDER);
}

// A character's scripts sit on the character itself, as a printed formula has them: a
// character's box is its font's whole cell, taller than its ink by the leading and the
// room for descenders, so scripts centred on the cell's edges would float above a
// letter (x²) and sink below the line (H₂O). A superscript's middle stands a quarter of
// the cell below its top, its foot on the letter's x-height; a subscript's a third of the
// cell above its bottom, its top at the middle of a capital. Other nodes (big symbols,
// fractions, accents) keep their scripts at their edges.
bool IsPlainCharacterBase(const CCharNode& node) {
  if (node.IsBigSymbol() || node.IsAccentNode()) return false;
  for (int k = 0; k < node.links.GetCount(); ++k) {
    if (!IsRightScriptKind(node.links.GetItem(k)->linkKind)) return false;
  }
  return true;
}

void PlaceRightScripts(CCharNode& node, const tagCODEDATA* code, int rightReached, const Metrics& mt) {
  const RECT n = node.rect;
  const bool integral = IsIntegralCode(code);
  const bool accent = node.IsAccentNode();
  const bool plain = !integral && IsPlainCharacterBase(node);
  const int x = rightReached + mt.G;
  for (int k = 0; k < node.links.GetCount(); ++k) {
    CCharNodes* child = node.links.GetItem(k);
    if (!IsRightScriptKind(child->linkKind)) continue;
    const RECT c = SequenceRect(*child);
    int dx = x - c.left;
    int dy = 0;
    const bool sub = child->linkKind == LK_RSUB || child->linkKind == LK_RRSUB;
    CCharNodes* reference = accent ? AccentReference(node) : nullptr;
    if (sub) {
      if (accent) {
        dy = reference ? SequenceRect(*reference).bottom - CentreY(c) : n.bottom - c.top;
      } else if (plain) {
        dy = n.bottom - Height(n) / 3 - CentreY(c);
      } else if (integral) {
        // The lower limit beside the sign's foot, as the upper one beside its top.
        dy = n.bottom - MulDiv(Height(n), 1, 8) - CentreY(c);
      } else {
        dy = n.bottom - CentreY(c);
      }
      if (integral) dx -= MulDiv(Width(n), 1, 2);
    } else {
      if (accent && reference) {
        dy = SequenceRect(*reference).top - CentreY(c);
      } else if (plain) {
        dy = n.top + Height(n) / 4 - CentreY(c);
      } else if (integral) {
        // The sign's box reaches above its ink by a quarter of its height (and the sign
        // moves down an eighth once placed): the upper limit beside the sign's top.
        dy = n.top + MulDiv(Height(n), 3, 8) - CentreY(c);
      } else {
        dy = n.top - CentreY(c);
      }
      if (integral) dx -= MulDiv(Width(n), 1, 16);
      CCharNodes* upper = node.links.FindLink(LK_LIMIT_UPPER);
      if (node.HasCodeFlag0040() && upper != nullptr) dy += 2 * Height(c) / 5 - Height(SequenceRect(*upper));
    }
    OffsetSequence(*child, dx, dy);
  }
}

// A label font: the stock GUI font at 4/5 of its height. The caller deletes it.
HFONT CreateLabelFont() {
  LOGFONTW lf{};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
  lf.lfHeight = MulDiv(lf.lfHeight, kLabelScaleNum, kLabelScaleDen);
  return CreateFontIndirectW(&lf);
}

SIZE MeasureLabel(const LayoutHolder& holder, HDC dc, const std::u16string& label) {
  HFONT font = CreateLabelFont();
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  SIZE size = MeasureText(holder, dc, label.data(), static_cast<int>(label.size()));
  if (old) SelectObject(dc, old);
  if (font) DeleteObject(font);
  return size;
}

void FinishBox(const LayoutHolder& holder, HDC dc, CCharNode& node, const Metrics& mt) {
  CCharNodes* content = node.links.FindLink(LK_UNDER);
  if (content == nullptr) return;
  const RECT c = SequenceRect(*content);
  const int dy = (c.top - mt.G) - node.rect.top;
  node.rect.top = c.top - mt.G;
  node.rect.bottom = c.bottom;
  MoveLeftSuperscripts(node, dy);
  MoveRightScripts(node, 0, dy, false, true);
  const int style = node.GetBoxStyle();
  const bool equationNumber = style == QLBOX_EQNO || style == QLBOX_LEQNO;
  if (!equationNumber && !holder.showLineStyleLabels) return;
  if (equationNumber) {
    const std::u16string label =
        holder.equationNumStyleName.empty() ? std::u16string(kDefaultEquationLabel) : holder.equationNumStyleName;
    const SIZE size = MeasureLabel(holder, dc, label);
    // The label's room opens at the pen and the number moves right past it: room taken
    // left of the pen would put the label over the node before the box.
    node.OffsetRect(size.cx, 0);
    node.rect.left -= size.cx;
    node.rect.bottom += size.cy / 2;
  } else if (style > QLBOX_ADDITIONALSTART && holder.wordStyleLabel) {
    const std::u16string label = holder.wordStyleLabel(style);
    if (label.empty()) return;
    const SIZE size = MeasureLabel(holder, dc, label);
    node.rect.right += size.cx;
    node.rect.bottom += size.cy;
  }
}

// h: the arrow's measured height.
void FinishExtensibleArrow(CCharNode& node, const tagCODEDATA* code, int h) {
  const RECT all = FullRect(node, false);
  const int q = Height(all) / 4;
  CCharNodes* upper = node.links.FindLink(LK_UPPER);
  CCharNodes* under = node.links.FindLink(LK_UNDER);
  RECT box = node.rect;
  int right = box.right;
  for (CCharNodes* part : {upper, under}) {
    if (part == nullptr) continue;
    const RECT c = SequenceRect(*part);
    box.left = std::min(box.left, c.left);
    RECT joined = node.rect;
    GrowNodeRect(joined, c);
    right = std::max(right, joined.right + q);
  }
  box.right = right;
  node.rect = box;
  int shift = 0;
  if (text::EqualsIgnoreAsciiCase(code->entityName, "longleftarrow")) shift = h / 6;
  if (text::EqualsIgnoreAsciiCase(code->entityName, "longrightarrow")) shift = -h / 6;
  if (upper != nullptr) {
    const RECT c = SequenceRect(*upper);
    OffsetSequence(*upper, CentreX(box) - CentreX(c) + shift, Height(box) / 3);
  }
  if (under != nullptr) {
    const RECT c = SequenceRect(*under);
    OffsetSequence(*under, CentreX(box) - CentreX(c) + shift, -Height(box) / 4);
  }
}

void FinishRadical(CCharNode& node, const Metrics& mt) {
  CCharNodes* radicand = node.links.FindLink(LK_UNDER2);
  if (radicand == nullptr) return;
  const RECT c = SequenceRect(*radicand);
  const int dy = (c.top - mt.G) - node.rect.top;
  node.rect.top = c.top - mt.G;
  node.rect.bottom = c.bottom;
  MoveLeftSuperscripts(node, dy);
  MoveRightScripts(node, 0, dy, false, true);
}

void FinishNarrowAccent(CCharNode& node) {
  RECT parts{};
  for (int kind : {LK_UPPER, LK_UNDER}) {
    if (CCharNodes* part = node.links.FindLink(kind)) GrowNodeRect(parts, SequenceRect(*part));
  }
  if (IsRectEmpty(&parts)) return;
  OffsetRect(&node.rect, CentreX(parts) - CentreX(node.rect), 0);
  if (node.HasCodeFlag0080()) {
    if (CCharNodes* under = node.links.FindLink(LK_UNDER)) {
      node.rect.right = std::min(node.rect.right, SequenceRect(*under).right);
    }
  }
}

// An overline or vector hangs its base below the line's band. A base that reaches above
// its own pen line (a fraction, a superscript) is thereby pushed down: the node moves
// back up so that the base's pen line, where it was laid out, is the pen line again and
// the base lines up with its neighbours. A base that starts at its pen line needs nothing.
void FinishOverLine(CCharNode& node, const tagCODEDATA* code, int penY, int basePenLine) {
  if (code == nullptr || !(code->IsOverLine() || code->IsVector())) return;
  CCharNodes* base = node.links.FindLink(LK_UNDER);
  const CCharNode* first = base != nullptr ? base->GetFirst() : nullptr;
  if (first == nullptr || first->rect.top <= penY) return;
  node.OffsetRect(0, penY - basePenLine);
}

void FinishIntegral(CCharNode& node) {
  const int dy = Height(node.rect) / 8;
  node.rect.top += dy;
  node.rect.bottom += dy;
}

// extent: the node's measured size. basePenLine: where the pen line of the node's under
// part (link 80) ended up.
void FinishShapes(const LayoutHolder& holder, HDC dc, CCharNode& node, const tagCODEDATA* code, const SIZE& extent,
                  int penY, int basePenLine, const Metrics& mt) {
  if (node.links.GetCount() == 0) {
    // Every other finisher works on child sequences.
    if (IsIntegralCode(code)) FinishIntegral(node);
    return;
  }
  if (node.IsAccentNode() && !node.IsWideAccent()) FinishNarrowAccent(node);
  FinishOverLine(node, code, penY, basePenLine);
  if (node.IsAccentOrFlagged()) {
    if (CCharNodes* upper = node.links.FindLink(LK_UPPER)) {
      const CCharNode* last = upper->GetLast();
      if (last != nullptr && last->rect.bottom < penY) node.OffsetRect(0, penY - last->rect.bottom);
    }
  }
  if (node.HasCodeFlag0020()) FinishRadical(node, mt);
  if (IsStretchyArrow(code)) FinishExtensibleArrow(node, code, extent.cy);
  if (node.HasCodeFlag4000() || node.HasCodeFlag8000()) FinishBox(holder, dc, node, mt);
  if (IsIntegralCode(code)) FinishIntegral(node);
  if (code != nullptr && code->unicode == u'f' && code->IsItalic()) {
    MoveRightScripts(node, Width(node.rect) / 2, 0, false, true);
  }
  if ((node.flags & NF_BASELINE) != 0) {
    LayoutAlignedArray(holder, dc, &node, node.rect.left, penY);
  } else if (node.links.FindLink(LK_ARRAY) != nullptr) {
    LayoutPlainArray(holder, dc, node, penY);
  }
}

}  // namespace

int PlaceChildren(const LayoutHolder& holder, HDC dc, CCharNode& node, const tagCODEDATA* code, const SIZE& extent,
                  int penX, int penY, int depth, bool returnAsPoint, bool passThroughFlag, void* passThrough) {
  const Metrics mt = MetricsOf(holder);
  int basePenLine = penY;
  for (int k = 0; k < node.links.GetCount(); ++k) {
    CCharNodes* child = node.links.GetItem(k);
    int x = node.rect.left;
    int y = node.rect.top;
    const int layoutLine = y;
    LayoutCharNodes(holder, dc, child, &x, &y, depth + 1, returnAsPoint, passThroughFlag, passThrough);
    const int dy = MoveByLinkKind(node, *child, extent.cx);
    if (child->linkKind == LK_UNDER) basePenLine = layoutLine + dy;
  }
  SettleRightEdge(node, code, mt);
  if (node.IsAnchor() && node.IsSpanNode()) {
    node.rect.left -= 19;
    if (CCharNodes* content = node.links.FindLink(LK_SPAN)) OffsetSequence(*content, 19, 0);
  }
  if (node.links.GetCount() > 0) {
    CentreUpperAndUnder(node);
    PlaceRightScripts(node, code, FullRect(node, true).right, mt);
  }
  if (node.links.GetCount() == 0 && IsRectEmpty(&node.rect)) node.rect.right = node.rect.left + extent.cx;
  const RECT all = FullRect(node, false);
  if (!IsRectEmpty(&all) && all.left < penX) node.OffsetRect(penX - all.left, 0);
  FinishShapes(holder, dc, node, code, extent, penY, basePenLine, mt);
  return std::max(FullRect(node, false).right, node.rect.right);
}

}  // namespace layout_detail
