/*
 * Turns the laid-out rectangles of a node's descendants into one rectangle per display row, and
 * draws the caret bitmap from those rows. The constructor collects the rows once, and the queries
 * and the drawing read them afterwards. Drawing also goes back to the node for its rectangle, ruby
 * text and anchor state, so the node, and the control when given, must outlive the object.
 */
#include "editctl/model/CharRects.h"
#include "editctl/model/NodeGeometry.h"

#include <algorithm>

#include "editctl/model/CharNode.h"
#include "editctl/model/CharNodes.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiHandles.h"

namespace {

// Width of an anchor's link-icon room in the caret shape.
constexpr int kMarkerIconWidth = 14;
constexpr COLORREF kWhite = RGB(255, 255, 255);

// Recurses through every level and takes in Null nodes too, which AddRowRects skips among the
// direct children only.
void JoinSequences(RECT& r, const CCharNode& node) {
  for (int k = 0; k < node.links.GetCount(); ++k) {
    const CCharNodes* seq = node.links.GetItem(k);
    for (int i = 0; i < seq->GetCount(); ++i) {
      const CCharNode* child = seq->GetItem(i);
      GrowNodeRect(r, child->rect);
      JoinSequences(r, *child);
    }
  }
}

}  // namespace

CCharRects::CCharRects(ISpanControl* control, const CCharNode* node) : control_(control), node_(node) {
  if (node_ == nullptr) return;
  ruby_ = node_->IsRubyBox();
  AddRowRects();
}

RECT CCharRects::NodeFullRect(const CCharNode& node) {
  RECT r = node.rect;
  JoinSequences(r, node);
  // The quarter comes from the node's own height, not the joined one: a height of 40 adds 10 above
  // and 10 below. Nested NF_BASELINE nodes have been joined without widening.
  if ((node.flags & NF_BASELINE) != 0) {
    const int quarter = MulDiv(node.rect.bottom - node.rect.top, 1, 4);
    r.top -= quarter;
    r.bottom += quarter;
  }
  return r;
}

void CCharRects::AddRowRects() {
  const bool anchor = node_->IsAnchor();
  bool started = false;
  LONG previousLeft = 0;  // so that an anchor's first child joins the icon room
  for (int k = 0; k < node_->links.GetCount(); ++k) {
    const CCharNodes* seq = node_->links.GetItem(k);
    for (int i = 0; i < seq->GetCount(); ++i) {
      // This comes before the Null test, so an anchor holding only a Null node still gets a row.
      if (k == 0 && i == 0 && anchor) {
        rects_.push_back(node_->rect);
        started = true;
      }
      const CCharNode* child = seq->GetItem(i);
      if (child->IsNull()) continue;
      const RECT r = NodeFullRect(*child);
      // The comparison is with the node just before, not with the row's start: left edges 10, 30,
      // 50, 12, 25 give two rows, and an equal left edge stays in the row.
      if (!started || r.left < previousLeft) {
        rects_.push_back(r);
        started = true;
      } else {
        rects_.back() = BoundingRect(rects_.back(), r);
      }
      previousLeft = r.left;
    }
  }
  if (node_->links.GetCount() == 0 && node_->SpanData() && rects_.empty()) rects_.push_back(node_->rect);
}

RECT CCharRects::GetBoundingRect() const {
  RECT bounds{};
  for (const RECT& r : rects_) GrowNodeRect(bounds, r);
  return bounds;
}

HBITMAP CCharRects::CreateMarkerBitmap(POINT* topLeft) const {
  // DrawMarker reads the first and last row unchecked, so an empty list has to stop here.
  if (rects_.empty()) return nullptr;
  const RECT frame = ruby_ ? node_->rect : GetBoundingRect();
  if (IsRectEmpty(&frame)) return nullptr;
  const gdi::OwnedDc dc(CreateCompatibleDC(nullptr));
  if (!dc) return nullptr;
  const int caretWidth = control_ ? std::max(1, control_->CaretWidth()) : 1;
  HBITMAP bitmap = DrawMarker(dc.get(), frame, caretWidth);
  if (bitmap && topLeft) *topLeft = {frame.left, frame.top};
  return bitmap;
}

HBITMAP CCharRects::DrawMarker(HDC dc, const RECT& frame, int cw) const {
  const int width = frame.right - frame.left;
  // The extra pixel row holds the lower edge of the strips: with a frame 20 high and cw 2, the
  // bottom strip fills rows 18 to 20.
  const int height = frame.bottom - frame.top + 1;
  HBITMAP bitmap = CreateBitmap(width, height, 1, 1, nullptr);
  if (!bitmap) return nullptr;
  {
    gdi::ScopedSelect selectBitmap(dc, bitmap);
    // CreateBitmap without initial bits leaves the pixels undefined.
    PatBlt(dc, 0, 0, width, height, BLACKNESS);
    // Bitmap coordinates: every screen rectangle shifted by the frame's top-left.
    const LONG dx = -frame.left;
    const LONG dy = -frame.top;
    const RECT first = ShiftedRect(rects_.front(), dx, dy);
    if (ruby_) {
      gdi::OwnedObject pen(CreatePen(PS_SOLID, cw, kWhite));
      gdi::ScopedSelect selectPen(dc, pen.get());
      const POINT opening[] = {{cw + 1, cw - 1}, {cw - 1, cw - 1}, {cw - 1, first.bottom - 1}, {3, first.bottom - 1}};
      Polyline(dc, opening, 4);
      const RECT last = ShiftedRect(rects_.back(), dx, dy);
      // Makes the closing bracket end its own row: row bottoms 20 and 45 put it from 25 to 44,
      // while a single row gives 0.
      const LONG top = last.bottom - first.bottom;
      const POINT closing[] = {{last.right - 2, top}, {last.right, top}, {last.right, last.bottom - 1},
                               {last.right - 3, last.bottom - 1}};
      Polyline(dc, closing, 4);
      // The ruby text's own line, centred over the frame.
      gdi::OwnedObject font(control_ && node_->RubyText() ? control_->CreateReducedNodeFont(*node_) : nullptr);
      if (font) {
        gdi::ScopedSelect selectFont(dc, font.get());
        SIZE extent{};
        const std::u16string& ruby = *node_->RubyText();
        if (GetTextExtentPoint32W(dc, ruby.c_str(), static_cast<int>(ruby.size()), &extent)) {
          int x0 = (width - extent.cx) / 2;
          // Width 60 and text 40 start at 10; when both are 40 the start moves from 0 to 2.
          if (x0 <= 0) x0 += 2;
          MoveToEx(dc, x0, extent.cy, nullptr);
          LineTo(dc, x0 + extent.cx, extent.cy);
        }
      }
    } else {
      auto* white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
      for (const RECT& row : rects_) {
        const RECT r = ShiftedRect(row, dx, dy);
        const RECT strip{r.left, r.bottom - cw, r.right, r.bottom + 1};
        FillRect(dc, &strip, white);
      }
    }
    if (node_->IsAnchor()) {
      const RECT icon = ShiftedRect({node_->rect.left, node_->rect.top, node_->rect.left + kMarkerIconWidth,
                                     rects_.front().bottom}, dx, dy);
      FillRect(dc, &icon, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
  }
  return bitmap;
}
