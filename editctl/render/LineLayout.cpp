#include "editctl/render/LineLayout.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "editctl/base/Css.h"
#include "editctl/model/CharRects.h"
#include "editctl/model/LineBlock.h"
#include "editctl/model/LineBlocks.h"
#include "editctl/model/NodeGeometry.h"
#include "editctl/model/NodeModel.h"
#include "editctl/model/NodeQueryServices.h"
#include "editctl/render/LineBreaking.h"
#include "editctl/render/LineEquationNumbers.h"
#include "platform/codetable/Glyphbank.h"
#include "platform/gdi/Gdi.h"
#include "platform/text/Encoding.h"

bool bLayoutSuspended = false;

namespace {

constexpr int kAlignLeft = 0;
constexpr int kAlignCentre = 1;
constexpr int kAlignRight = 2;
constexpr int kPictureFloatLeft = 3;  // a floating picture is otherwise right-aligned (4)
constexpr int kGroupBoxStyle = 5;  // "ExGroupStart"

// The gap between rows: G = H / 5.
int RowGap(const LineLayoutHolder& holder) {
  const int h = holder.nodes.fonts ? holder.nodes.fonts->PixelHeight() : 0;
  return MulDiv(h, 1, 5);
}
int FloatMargin(const LineLayoutHolder& holder) {
  return holder.nodes.fonts ? holder.nodes.fonts->PixelHeight() / 2 : 0;
}

// Floats: the area they cover at the left (its right edge grows) and at the right (its
// left edge shrinks), in the line's own coordinates.
struct FloatAreas {
  RECT left{};
  RECT right{};
  void Take(int alignment, int width, int bottom) {
    RECT& area = alignment == kPictureFloatLeft ? left : right;
    if (alignment == kPictureFloatLeft) {
      area.right += width;
    } else {
      area.left -= width;
    }
    area.bottom = std::max(area.bottom, bottom);
  }
};

// A floating picture. The picture flag is asked first, inline: the scan of earlier
// lines' floats meets every node of the lines above.
bool IsFloating(const CCharNode& node) { return node.IsPicture() && node.IsFloatingPicture(); }

// Floats of earlier lines on the same layout page whose bottom reaches below y.
void TakeEarlierFloats(const CLineBlock& line, const LineLayoutHolder& holder, int y, FloatAreas& areas) {
  for (const CLineBlock* prev = line.GetPrevLine(); prev != nullptr; prev = prev->GetPrevLine()) {
    if (prev->rect.bottom < y - kFloatLookBack || prev->GetLayoutPage() != line.GetLayoutPage() ||
        prev->GetLayoutPageFlag() != line.GetLayoutPageFlag()) {
      return;
    }
    for (int i = 0; i < prev->GetCount(); ++i) {
      const CCharNode* node = prev->GetItem(i);
      if (!IsFloating(*node)) continue;
      if (node->rect.bottom < y) return;
      // Only the part below y lies beside this line.
      areas.Take(PictureAlignment(holder.nodes, *node), node->rect.right - node->rect.left, node->rect.bottom - y);
    }
  }
}

void SortForFloats(CLineBlock& line) {
  const int count = line.GetCount();
  if (count < 2) return;
  // Most lines hold no floats and keep their order: the sort would move nothing.
  bool inOrder = true;
  for (int i = 0; i + 2 < count && inOrder; ++i) inOrder = !CompareForFloatOrder(line.GetItem(i + 1), line.GetItem(i));
  if (inOrder) {
    line.RebuildFlatNodes();  // numbers the line's nodes first
    return;
  }
  // Each floating picture remembers where it stood, so that the document is written as
  // it was read.
  for (int i = 0; i + 1 < count; ++i) {
    const CCharNode* node = line.GetItem(i);
    if (!IsFloating(*node)) continue;
    if (auto* info = dynamic_cast<IPictureInfo*>(node->Picture()); info != nullptr && info->GetLineHome() < 0) {
      info->SetLineHome(i);
    }
  }
  auto items = line.TakeAll();
  // The line-end node stays last.
  std::stable_sort(items.begin(), items.end() - 1,
                   [](const auto& a, const auto& b) { return CompareForFloatOrder(a.get(), b.get()); });
  for (auto& item : items) line.Add(std::move(item));
  line.RenumberNodes();
  line.RebuildFlatNodes();
}

// The label's size in the label font; zero for a line without a label.
SIZE MeasureLabel(const CLineBlock& line, const LineLayoutHolder& holder, HDC dc) {
  SIZE size{0, 0};
  const std::u16string label = text::Utf8ToUtf16(line.GetStyleLabel());
  FontEntry* entry = LabelFontEntry(holder.nodes, line);
  if (label.empty() || entry == nullptr) return size;
  HGDIOBJ previous = entry->SelectInto(dc);
  GetTextExtentPoint32W(dc, label.data(), static_cast<int>(label.size()), &size);
  SelectObject(dc, previous);
  return size;
}

// Whether a node may start a row (or carries a forced row start) in the scan.
bool IsWrapCandidate(const CLineBlock& line, const CCharNode* t, const CCharNode* u) {
  const bool inTabTable = t->IsInCode3976Node();
  if (!t->IsSpanNode() && !t->IsInArray() && !inTabTable && !t->IsInAlignedArray()) return true;
  if (t->SpanData() && t->SpanData()->IsSafeKey("type=html")) return true;
  if (inTabTable || u == nullptr || !u->HasCodeFlag0010()) return false;
  const CCharNode* uOwner = u->GetParentNode();
  if (t->HasYomi() && uOwner != nullptr && uOwner->IsMathKind()) return false;
  return (t->SpanData() && t->SpanData()->HasVoice()) || (u->kind == NK_TEXT && u->parent == &line);
}

// A node that takes a row of its own when it overflows and no break point is found.
bool IsUnbreakableBlock(const CCharNode* t) {
  return (t->IsMathKind() && t->links.GetCount() > 0) || t->GetBoxStyle() != 0 || t->IsRubyBox() || t->HasTable() ||
         t->IsCode3976Node() || t->IsPicture();
}

// The wrapping scan: rows are cut from the single laid-out row, each moved down under
// the previous one and the rest moved back to the row start.
class RowWrapper {
 public:
  RowWrapper(CLineBlock& line, const LineLayoutHolder& holder, const FloatAreas& areas, int width, int rowStartX,
             int rightLimit, int rowTop)
      : line_(line), holder_(holder), areas_(areas), width_(width), rowStartX_(rowStartX),
        rightLimit_(rightLimit), rowTop_(rowTop), gap_(RowGap(holder)) {}

  void Run() {
    const int count = line_.GetFlatCount();
    line_.rowStarts.assign(1, line_.floatingCount);
    // The rest of the line after each position, as laid out in one row: every row cut
    // moves the whole rest by the same distance, so it is kept as one pending shift
    // (applied to each node when its row is closed) and not moved node by node.
    restLefts_.assign(static_cast<std::size_t>(count) + 1, 0);
    restHas_.assign(static_cast<std::size_t>(count) + 1, false);
    RECT rest{};
    for (int i = count - 1; i >= line_.floatingCount; --i) {
      const CCharNode* node = line_.GetFlatNode(i);
      if (!node->IsSpanNode()) UnionRect(&rest, &rest, &node->rect);
      restLefts_[static_cast<std::size_t>(i)] = rest.left;
      restHas_[static_cast<std::size_t>(i)] = !IsRectEmpty(&rest);
    }
    shiftX_ = 0;
    int steps = 0;
    for (int l = line_.floatingCount; l <= count; ++l) {
      if (++steps > kWrapStepLimit) break;
      if (l == count) break;
      CCharNode* t = line_.GetFlatNode(l);
      CCharNode* u = line_.GetFlatNode(l - 1);
      const int skipTo = t->IsCode3976Node() ? LastFlatOf(t) : l;
      Visit(l, t, u);
      l = std::max(l, skipTo);
    }
    // Whatever stopped the scan, the last row is closed at the flat end.
    if (line_.rowStarts.back() < count || line_.rowStarts.size() == 1) CloseRow(count);
  }

  int RightLimit() const { return rightLimit_; }

 private:
  int LastFlatOf(const CCharNode* node) const {
    const CCharNode* last = node->GetDeepestLastNode();
    return last != nullptr && last->flatIndex >= node->flatIndex ? last->flatIndex : node->flatIndex;
  }

  void Visit(int l, CCharNode* t, CCharNode* u) {
    if (!IsWrapCandidate(line_, t, u)) return;
    RECT r = CCharRects::NodeFullRect(*t);
    OffsetRect(&r, shiftX_, 0);  // t is in the rest, not moved yet
    if (t->IsMathNode() && t->HasCodeFlag0010()) {
      t->kind = NK_TEXT;
      KindChanged(t);
    }
    if (r.left <= rowStartX_) return;
    if (u != nullptr && u->HasCodeFlag0010() && u->parent == t->parent) {
      StartRowAt(t, l);
      return;
    }
    if (r.right <= rightLimit_) return;
    if (!t->IsMathKind() || t->GetDisplayLevel() < 1) {
      // The last break point of the row up to l; only back to the current row's start: a
      // break there would leave an empty row.
      const int j = LastBreakPoint(l);
      if (j >= 0 && !line_.GetFlatNode(j)->HasCodeFlag0008()) {
        CCharNode* k = line_.GetFlatNode(j);
        StartRowAt(k, k->IsPicture() ? l : j);
        return;
      }
    }
    if (IsUnbreakableBlock(t) && l > line_.rowStarts.back()) StartRowAt(t, l);
  }

  // The last position of (row start, l] that is a break point, -1 when none. Every node
  // of a row that overflows asks: the positions are looked at once each, going forwards,
  // so a long row without a break point (a TeX run kept whole) costs time linear in its
  // length, not its square.
  int LastBreakPoint(int l) {
    const int rowStart = line_.rowStarts.back();
    if (breaksScanned_ < rowStart) breaksScanned_ = rowStart;
    if (lastBreak_ <= rowStart) lastBreak_ = -1;
    while (breaksScanned_ < l) {
      ++breaksScanned_;
      if (IsBreakPoint(line_.GetFlatNode(breaksScanned_))) lastBreak_ = breaksScanned_;
    }
    return lastBreak_;
  }

  // A node whose kind the scan changes inside a span may change the span's own kind,
  // and so whether the span is a break point: the positions looked at are looked at again.
  void KindChanged(const CCharNode* t) {
    for (const CCharNode* owner = t->GetParentNode(); owner != nullptr; owner = owner->GetParentNode()) {
      if (!owner->IsSpanNode()) continue;
      breaksScanned_ = -1;
      lastBreak_ = -1;
      return;
    }
  }

  static bool IsBreakPoint(const CCharNode* k) {
    if (k->IsInCode3976Node()) return false;
    const CCharNode* owner = k->GetParentNode();
    if (owner != nullptr && !(owner->IsSpanNode() && !owner->IsInCode3976Node())) return false;
    return CanBreakBefore(k);
  }

  void StartRowAt(CCharNode* node, int position) {
    node->flags |= NF_ROWSTART;
    CloseRow(position);
  }

  void CloseRow(int l) {
    const int s = line_.rowStarts.back();
    // (Only the row's top and bottom are read: the pending shift is horizontal.)
    RECT row = line_.GetFlatRangeRect(s, l);
    const bool hasRest = restHas_[static_cast<std::size_t>(l)];
    const int restLeft = restLefts_[static_cast<std::size_t>(l)] + shiftX_;
    const int dy = rowTop_ - row.top;
    line_.OffsetFlatRange(s, l, shiftX_, dy);
    OffsetRect(&row, 0, dy);
    if (rowStartX_ == areas_.left.right && !IsRectEmpty(&areas_.left) && areas_.left.bottom < row.bottom) {
      rowStartX_ = 0;
    }
    if (rightLimit_ == areas_.right.left && !IsRectEmpty(&areas_.right) && areas_.right.bottom < row.bottom) {
      rightLimit_ = width_;
    }
    rowTop_ = row.bottom + gap_ + (holder_.extraLineSpacing > 0 ? holder_.extraLineSpacing - 1 : 0);
    if (hasRest) shiftX_ += rowStartX_ - restLeft;
    if (l > s || line_.rowStarts.size() == 1) line_.rowStarts.push_back(l);
  }

  // Per flat position: the left of the rest from there (as first laid out) and whether
  // it has any extent; the shift the rest has not been given yet.
  std::vector<int> restLefts_;
  std::vector<bool> restHas_;
  int shiftX_ = 0;
  // The break points looked at so far: every position up to breaksScanned_, the last
  // break point among those of the current row in lastBreak_ (-1: none).
  int breaksScanned_ = -1;
  int lastBreak_ = -1;

  CLineBlock& line_;
  const LineLayoutHolder& holder_;
  const FloatAreas& areas_;
  int width_;
  int rowStartX_;
  int rightLimit_;
  int rowTop_;
  int gap_;
};

void PlaceFloats(CLineBlock& line, const LineLayoutHolder& holder, int width) {
  int x = 0;
  int r = width;
  for (int i = 0; i < line.floatingCount; ++i) {
    CCharNode* node = line.GetItem(i);
    const SIZE size = PictureDisplaySize(holder.nodes, *node);
    if (PictureAlignment(holder.nodes, *node) == kPictureFloatLeft) {
      node->rect = RECT{x, 0, x + size.cx, size.cy};
      x += size.cx;
    } else {
      node->rect = RECT{r - size.cx, 0, r, size.cy};
      r -= size.cx;
    }
  }
}

// A span node shows where its first covered rectangle starts (anchors keep their own
// rectangle, the room of their link icon).
void SettleSpanRects(CLineBlock& line) {
  for (int i = 0; i < line.GetFlatCount(); ++i) {
    CCharNode* node = line.GetFlatNode(i);
    if (!node->IsSpanNode()) continue;
    CCharRects rects(nullptr, node);
    if (rects.GetCount() > 0 && !node->IsAnchor()) {
      const RECT& first = rects[0];
      node->rect = RECT{first.left, first.top, first.left + 1, first.top + 1};
    }
  }
}

RECT RecomputeLineRect(CLineBlock& line, bool withLabel) {
  RECT r{};
  AccumulateSequenceRect(line, r, true, true);
  if (withLabel && line.GetLineStyle() != 0) {
    const POINT label = line.GetLabelPosition();
    r.left = std::min(r.left, label.x);
    r.top = std::min(r.top, label.y);
  }
  line.rect = r;
  return r;
}

// A positive decimal integer, nothing else; 0 for anything else.
int ParsePositiveRadius(const std::string& value) {
  int radius = 0;
  const char* end = value.data() + value.size();
  const auto result = std::from_chars(value.data(), end, radius);
  if (value.empty() || result.ec != std::errc() || result.ptr != end || radius <= 0) return 0;
  return radius;
}

int GroupBoxIndent(const CLineBlock& line) {
  if (line.GetLineStyle() != kGroupBoxStyle || line.GetCount() <= 1 || line.GetAlign() != kAlignLeft) return 0;
  const std::u16string style = line.GetParagraphAttributeText("groupstyle", u"");
  if (style.empty()) return 0;
  CCSS css;
  if (!css.Parse(text::Utf16ToUtf8(style))) return 0;
  std::string radius;
  return css.Lookup("radius", radius) ? ParsePositiveRadius(radius) : 0;
}

void AlignRows(CLineBlock& line, int width) {
  line.rowRects.clear();
  for (int row = 0; row + 1 < static_cast<int>(line.rowStarts.size()); ++row) {
    const int start = line.rowStarts[static_cast<std::size_t>(row)];
    const int end = line.rowStarts[static_cast<std::size_t>(row) + 1];
    RECT r = line.GetFlatRangeRect(start, end);
    int dx = 0;
    if (line.GetAlign() == kAlignCentre) dx = (r.left + width - r.right) / 2;
    if (line.GetAlign() == kAlignRight) dx = r.left + width - r.right;
    if (dx != 0) {
      line.OffsetFlatRange(start, end, dx, 0);
      OffsetRect(&r, dx, 0);
    }
    AppendRowRect(line, r);
  }
}

int GuiSpaceHeight(HDC dc) {
  HGDIOBJ previous = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SIZE size{0, 0};
  GetTextExtentPoint32W(dc, u" ", 1, &size);
  if (previous != nullptr) SelectObject(dc, previous);
  return size.cy;
}

void GrowPageBreakLine(CLineBlock& line, HDC dc) {
  const int grow = MulDiv(GuiSpaceHeight(dc), kPageBreakGrowNumerator, kPageBreakGrowDenominator);
  line.rect.bottom += grow;
  if (CCharNode* last = line.GetLast()) last->rect.bottom = line.rect.bottom;
  if (!line.rowRects.empty()) line.rowRects.back().bottom = line.rect.bottom;
}

}  // namespace

bool CompareForFloatOrder(const CCharNode* a, const CCharNode* b) {
  const bool floatA = IsFloating(*a);
  const bool floatB = IsFloating(*b);
  if (floatA != floatB) return floatA;
  if (floatA) {
    const auto* infoA = dynamic_cast<const IPictureInfo*>(a->Picture());
    const auto* infoB = dynamic_cast<const IPictureInfo*>(b->Picture());
    const int alignA = infoA ? infoA->GetAlignment() : 0;
    const int alignB = infoB ? infoB->GetAlignment() : 0;
    if (alignA != alignB) return alignA < alignB;
  }
  return a->index < b->index;
}

void AppendRowRect(CLineBlock& line, const RECT& rect) { line.rowRects.push_back(rect); }

SIZE PictureDisplaySize(const LayoutHolder& holder, const CCharNode& node) {
  if (!node.Picture() || !holder.pictureGeometry) return SIZE{0, 0};
  const PictureGeometry geometry = holder.pictureGeometry(*node.Picture());
  const int percent = holder.fonts ? holder.fonts->ScalePercent() : 100;
  return SIZE{static_cast<int>(std::lround(geometry.width * percent / 100.0)),
              static_cast<int>(std::lround(geometry.height * percent / 100.0))};
}

int PictureAlignment(const LayoutHolder& holder, const CCharNode& node) {
  if (!node.IsPicture() || !node.Picture()) return 0;
  if (const auto* info = dynamic_cast<const IPictureInfo*>(node.Picture())) return info->GetAlignment();
  return holder.pictureGeometry ? holder.pictureGeometry(*node.Picture()).align : 0;
}

FontEntry* LabelFontEntry(const LayoutHolder& holder, const CLineBlock& line) {
  if (holder.fonts == nullptr) return nullptr;
  const tagCODEDATA* digit = FindUnicode(u'0', 0, 0, nullptr);
  const int index = digit != nullptr ? digit->fontIndex : 0;
  return holder.fonts->GetFontEntry(CFontSet::LevelOfStep(line.GetFontSizeStep()), 0, index);
}

void AlignContinuationRows(CLineBlock& line) {
  if (line.GetRowCount() < 2) return;
  auto isTopLevelEquals = [&line](const CCharNode* node) {
    return node != nullptr && node->parent == &line && node->IsMathNode() && node->CodeData()->unicode == u'=';
  };
  int anchorX = 0;
  bool found = false;
  for (int i = line.rowStarts[0]; i < line.rowStarts[1] && !found; ++i) {
    const CCharNode* node = line.GetFlatNode(i);
    if (isTopLevelEquals(node)) {
      anchorX = node->rect.left;
      found = true;
    }
  }
  if (!found) return;
  for (int row = 1; row < line.GetRowCount(); ++row) {
    const int start = line.rowStarts[static_cast<std::size_t>(row)];
    const int end = line.rowStarts[static_cast<std::size_t>(row) + 1];
    const CCharNode* first = line.GetFlatNode(start);
    if (!isTopLevelEquals(first)) return;
    const int dx = anchorX - first->rect.left;
    int firstTop = -1;
    int lastTop = -1;
    for (int i = start; i < end; ++i) {
      const CCharNode* node = line.GetFlatNode(i);
      if (node->parent != &line) continue;
      if (firstTop < 0) firstTop = node->index;
      lastTop = node->index;
    }
    if (firstTop >= 0) line.OffsetNodeRange(firstTop, lastTop + 1, dx, 0);
    if (static_cast<std::size_t>(row) < line.rowRects.size()) OffsetRect(&line.rowRects[static_cast<std::size_t>(row)], dx, 0);
  }
}

int LayoutLine(CLineBlock& line, const LineLayoutHolder& holder, HDC dc, int x, int y, int width, int /*unused*/,
               bool passThroughFlag, void* passThrough) {
  if (bLayoutSuspended || !line.IsLayoutEnabled() || line.IsEmpty()) return 0;
  if ((holder.options & kLineOptionSingleLine) != 0 && line.GetAlign() == kAlignLeft) width = kNoWrapWidth;

  SortForFloats(line);
  line.nonFloatingCount = line.GetCount();
  line.floatingCount = 0;
  line.equationNumberFlag = false;

  FloatAreas areas;
  areas.right = RECT{width, 0, width, 0};

  const bool styled = line.GetLineStyle() != 0;
  SIZE label{0, 0};
  if (styled) {
    label = MeasureLabel(line, holder, dc);
    line.SetLabelPosition(-label.cx, -label.cy);
  }

  TakeEarlierFloats(line, holder, y, areas);
  for (int i = 0; i < line.GetCount(); ++i) line.GetItem(i)->flags &= ~NF_ROWSTART;
  for (int i = 0; i + 1 < line.GetCount(); ++i) {
    const CCharNode* node = line.GetItem(i);
    if (!IsFloating(*node)) break;
    areas.Take(PictureAlignment(holder.nodes, *node), PictureDisplaySize(holder.nodes, *node).cx,
               PictureDisplaySize(holder.nodes, *node).cy);
    ++line.floatingCount;
    --line.nonFloatingCount;
  }

  const int gap = RowGap(holder);
  const int margin = FloatMargin(holder);
  const bool leftTaken = !IsRectEmpty(&areas.left);
  const bool rightTaken = !IsRectEmpty(&areas.right);
  if (leftTaken) {
    areas.left.right += margin;
    areas.left.bottom += gap;
  }
  if (rightTaken) {
    areas.right.left -= margin;
    areas.right.bottom += gap;
  }
  int rowStartX = areas.left.right;
  int rightLimit = areas.right.left;
  int rowTop = 0;
  if (leftTaken && rightTaken && rightLimit < rowStartX) {
    // No room between the floats: the first row starts under the one that ends first.
    rowTop = std::min(areas.left.bottom, areas.right.bottom);
    if (areas.left.bottom <= areas.right.bottom) {
      rowStartX = 0;
    } else {
      rightLimit = width;
    }
  }
  line.leftFloatArea = areas.left;
  line.rightFloatArea = areas.right;

  line.UpdateSwitchKindNodes();
  if (holder.layoutRow) {
    holder.layoutRow(line, dc, rowStartX, 0);
  } else {
    int penX = rowStartX;
    int penY = 0;
    LayoutCharNodes(holder.nodes, dc, &line, &penX, &penY, 0, true, passThroughFlag, passThrough);
  }
  if (styled) line.SetLabelPosition(line.GetLabelPosition().x, line.GetLast()->rect.top);

  RowWrapper wrapper(line, holder, areas, width, rowStartX, rightLimit, rowTop);
  wrapper.Run();
  PlaceFloats(line, holder, width);
  PlaceEquationNumbers(line, wrapper.RightLimit());
  SettleSpanRects(line);

  // The line's own x = 0 (the left edge of the width) goes to x: rows kept right of
  // an earlier line's float stay there. A box that reaches left of that edge (the label
  // of an equation number at the line's start) brings the line's left edge to x.
  const RECT nodes = RecomputeLineRect(line, false);
  const int overhang = std::min(0, nodes.left);
  line.Offset(x + (styled ? label.cx : 0) - overhang, y - nodes.top);
  const int indent = GroupBoxIndent(line);
  if (indent > 0) line.Offset(indent, 0);
  // Aligning moves node rectangles only; the rectangles of the line and its sequences
  // are recomputed from them once afterwards.
  AlignRows(line, width);
  AlignContinuationRows(line);
  RecomputeLineRect(line, true);
  line.contentIndent = line.rect.left - x;
  if (line.GetPageMark() == kPageBreakAfter) GrowPageBreakLine(line, dc);
  return line.GetRowCount();
}
