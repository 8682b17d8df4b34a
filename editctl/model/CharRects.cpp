#include "editctl/model/CharRects.h"
#include "editctl/model/NodeGeometry.h"

#include <algorithm>
#include <memory>

#include "editctl/model/CharNode.h"
#include "editctl/model/CharNodes.h"
#include "platform/gdi/Gdi.h"

namespace {

// Width of an anchor's link-icon room in the caret shape.
constexpr int kMarkerIconWidth = 14;
constexpr COLORREF kWhite = RGB(255, 255, 255);

RECT Offset(RECT r, LONG dx, LONG dy) { return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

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

struct DcDeleter {
  void operator()(HDC__* dc) const { DeleteDC(dc); }
};

struct ObjectDeleter {
  void operator()(void* object) const { DeleteObject(object); }
};
using ObjectHandle = std::unique_ptr<void, ObjectDeleter>;

// Selects an object for a scope and puts the previous one back.
class ScopedSelect {
 public:
  ScopedSelect(HDC dc, HGDIOBJ object) : dc_(dc), previous_(object ? SelectObject(dc, object) : nullptr) {}
  ~ScopedSelect() {
    if (previous_) SelectObject(dc_, previous_);
  }
  ScopedSelect(const ScopedSelect&) = delete;
  ScopedSelect& operator=(const ScopedSelect&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

}  // namespace

CCharRects::CCharRects(ISpanControl* control, const CCharNode* node) : control_(control), node_(node) {
  if (node_ == nullptr) return;
  ruby_ = node_->IsRubyBox();
  AddRowRects();
}

RECT CCharRects::NodeFullRect(const CCharNode& node) {
  RECT r = node.rect;
  JoinSequences(r, node);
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
      if (k == 0 && i == 0 && anchor) {
        rects_.push_back(node_->rect);
        started = true;
      }
      const CCharNode* child = seq->GetItem(i);
      if (child->IsNull()) continue;
      const RECT r = NodeFullRect(*child);
      if (!started || r.left < previousLeft) {
        rects_.push_back(r);
        started = true;
      } else {
        RECT& row = rects_.back();
        row.left = std::min(row.left, r.left);
        row.top = std::min(row.top, r.top);
        row.right = std::max(row.right, r.right);
        row.bottom = std::max(row.bottom, r.bottom);
      }
      previousLeft = r.left;
    }
  }
  if (node_->links.GetCount() == 0 && node_->spanData && rects_.empty()) rects_.push_back(node_->rect);
}

RECT CCharRects::GetBoundingRect() const {
  RECT bounds{};
  for (const RECT& r : rects_) GrowNodeRect(bounds, r);
  return bounds;
}

HBITMAP CCharRects::CreateMarkerBitmap(POINT* topLeft) const {
  if (rects_.empty()) return nullptr;
  const RECT frame = ruby_ ? node_->rect : GetBoundingRect();
  if (IsNodeRectEmpty(frame)) return nullptr;
  std::unique_ptr<HDC__, DcDeleter> dc(CreateCompatibleDC(nullptr));
  if (!dc) return nullptr;
  const int caretWidth = control_ ? std::max(1, control_->CaretWidth()) : 1;
  HBITMAP bitmap = DrawMarker(dc.get(), frame, caretWidth);
  if (bitmap && topLeft) *topLeft = {frame.left, frame.top};
  return bitmap;
}

HBITMAP CCharRects::DrawMarker(HDC dc, const RECT& frame, int cw) const {
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top + 1;
  HBITMAP bitmap = CreateBitmap(width, height, 1, 1, nullptr);
  if (!bitmap) return nullptr;
  {
    ScopedSelect selectBitmap(dc, bitmap);
    PatBlt(dc, 0, 0, width, height, BLACKNESS);
    // Bitmap coordinates: every screen rectangle shifted by the frame's top-left.
    const LONG dx = -frame.left;
    const LONG dy = -frame.top;
    const RECT first = Offset(rects_.front(), dx, dy);
    if (ruby_) {
      ObjectHandle pen(CreatePen(PS_SOLID, cw, kWhite));
      ScopedSelect selectPen(dc, pen.get());
      const POINT opening[] = {{cw + 1, cw - 1}, {cw - 1, cw - 1}, {cw - 1, first.bottom - 1}, {3, first.bottom - 1}};
      Polyline(dc, opening, 4);
      const RECT last = Offset(rects_.back(), dx, dy);
      const LONG top = last.bottom - first.bottom;
      const POINT closing[] = {{last.right - 2, top}, {last.right, top}, {last.right, last.bottom - 1},
                               {last.right - 3, last.bottom - 1}};
      Polyline(dc, closing, 4);
      // The ruby text's own line, centred over the frame.
      ObjectHandle font(control_ && node_->rubyText ? control_->CreateReducedNodeFont(*node_) : nullptr);
      if (font) {
        ScopedSelect selectFont(dc, font.get());
        SIZE extent{};
        const std::u16string& ruby = *node_->rubyText;
        if (GetTextExtentPoint32W(dc, ruby.c_str(), static_cast<int>(ruby.size()), &extent)) {
          int x0 = (width - extent.cx) / 2;
          if (x0 <= 0) x0 += 2;
          MoveToEx(dc, x0, extent.cy, nullptr);
          LineTo(dc, x0 + extent.cx, extent.cy);
        }
      }
    } else {
      auto* white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
      for (const RECT& row : rects_) {
        const RECT r = Offset(row, dx, dy);
        const RECT strip{r.left, r.bottom - cw, r.right, r.bottom + 1};
        FillRect(dc, &strip, white);
      }
    }
    if (node_->IsAnchor()) {
      const RECT icon = Offset({node_->rect.left, node_->rect.top, node_->rect.left + kMarkerIconWidth,
                                rects_.front().bottom}, dx, dy);
      FillRect(dc, &icon, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
  }
  return bitmap;
}
