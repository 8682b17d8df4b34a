#include "editctl/render/Renderer.h"

#include <algorithm>
#include <array>

#include "editctl/model/NodeModel.h"
#include "editctl/render/NodeLayout.h"
#include "editctl/render/NodeLayoutDetail.h"
#include "editctl/render/RenderColors.h"
#include "platform/gdi/Gdi.h"

namespace {

// The bar of fractions, overlines and vectors in a 300 x 200 box.
constexpr std::array<POINT, 5> kBarShape{{{0, 80}, {300, 80}, {300, 120}, {0, 120}, {0, 80}}};
// The radical sign in a 300 x 540 box.
constexpr std::array<POINT, 9> kRadicalShape{
    {{300, 30}, {300, 0}, {260, 0}, {133, 433}, {68, 312}, {10, 388}, {46, 348}, {131, 513}, {270, 30}}};

POINT MapPoint(const POINT& p, const RECT& box, int designHeight) {
  return POINT{box.left + MulDiv(p.x, box.right - box.left, 300), box.top + MulDiv(p.y, box.bottom - box.top, designHeight)};
}

RECT Scaled(RECT r, const DrawScale& scale) {
  ScaleRect(r, scale.from, scale.to);
  return r;
}

void FillBar(HDC dc, const RECT& box, COLORREF color) {
  std::array<POINT, kBarShape.size()> points{};
  for (std::size_t i = 0; i < points.size(); ++i) points[i] = MapPoint(kBarShape[i], box, 200);
  if (points[2].y <= points[1].y) points[2].y = points[3].y = points[1].y + 1;
  HBRUSH brush = CreateSolidBrush(color);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  Polygon(dc, points.data(), static_cast<int>(points.size()));
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(brush);
}

void StrokeRadical(const RenderHolder& holder, HDC dc, const RECT& box, const RECT* radicand, COLORREF color) {
  std::array<POINT, kRadicalShape.size()> p{};
  for (std::size_t i = 0; i < p.size(); ++i) p[i] = MapPoint(kRadicalShape[i], box, 540);
  const int pixelHeight = holder.fonts ? holder.fonts->PixelHeight() : 16;
  const int t = std::max(1, pixelHeight / 16);
  p[0].y = p[8].y = box.top + t;
  if (p[8].x == p[2].x) p[8].x = p[2].x + 1;
  p[3].y = p[7].y - 2 * t;
  p[6].y = p[4].y + 2 * t;
  if (radicand != nullptr) p[0].x = p[1].x = radicand->right;
  const int w = holder.caretWidth >= 2 ? 2 * t : t;
  auto stroke = [&](int a, int b, int width) {
    HPEN pen = CreatePen(PS_SOLID, width, color);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, p[a].x, p[a].y, nullptr);
    LineTo(dc, p[b].x, p[b].y);
    SelectObject(dc, old);
    DeleteObject(pen);
  };
  stroke(5, 4, w);
  stroke(4, 3, 2 * w);
  stroke(3, 8, w);
  stroke(8, 0, w);
}

// Box styles drawn as frames; the box's own text is not drawn.
void DrawBoxFrame(const RenderHolder& holder, HDC dc, const RECT& box, int style, COLORREF color) {
  const int pixelHeight = holder.fonts ? holder.fonts->PixelHeight() : 16;
  const int width = pixelHeight < 32 ? 1 : std::max(1, MulDiv(pixelHeight, 1, 20));
  if (style == QLBOX_WAKA_REMARK) {
    HBRUSH brush = CreateSolidBrush(RGB(255, 200, 200));
    FillRect(dc, &box, brush);
    DeleteObject(brush);
    return;
  }
  HPEN pen = CreatePen(style == QLBOX_TEMPORARY ? PS_DOT : PS_SOLID, style == QLBOX_BROUND ? 2 * width : width, color);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  switch (style) {
    case QLBOX_DOUBLE:
      Rectangle(dc, box.left, box.top, box.right, box.bottom);
      Rectangle(dc, box.left + 2 * width, box.top + 2 * width, box.right - 2 * width, box.bottom - 2 * width);
      break;
    case QLBOX_ROUND:
    case QLBOX_BROUND:
      RoundRect(dc, box.left, box.top, box.right, box.bottom, pixelHeight / 2, pixelHeight / 2);
      break;
    case QLBOX_SHADOW:
      Rectangle(dc, box.left, box.top, box.right, box.bottom);
      Rectangle(dc, box.left, box.top, box.right - width, box.bottom - width);
      break;
    case QLBOX_TEMPORARY:
      Rectangle(dc, box.left, box.top + 1, box.right, box.bottom - 2);
      break;
    default:
      if (style > 0 && style < QLBOX_EQNO) Rectangle(dc, box.left, box.top, box.right, box.bottom);
      break;
  }
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
}

void DrawRuby(const RenderHolder& holder, HDC dc, const DrawScale& scale, CCharNode& node, const RECT& box,
              bool printing) {
  const auto& ruby = node.RubyText();
  if (!ruby || ruby->empty()) return;
  LayoutHolder layout;
  layout.fonts = holder.fonts;
  HFONT font = CreateReducedNodeFont(layout, &node, &scale.from, &scale.to);
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  SetTextColor(dc, printing ? holder.colors.text : (node.IsMathKind() ? holder.colors.math : holder.colors.ruby));
  SIZE size{};
  GetTextExtentPoint32W(dc, ruby->data(), static_cast<int>(ruby->size()), &size);
  int x = box.left;
  if (size.cx < box.right - box.left) x = box.left + (box.right - box.left - size.cx) / 2;
  TextOutW(dc, x, box.top, ruby->data(), static_cast<int>(ruby->size()));
  if (old) SelectObject(dc, old);
  if (font) DeleteObject(font);
}

void DrawNodeText(HDC dc, const CCharNode& node, const RECT& box) {
  int length = 0;
  const char16_t* text = node.GetUnicodeText(&length);
  if (text == nullptr || length <= 0) return;
  TextOutW(dc, box.left, box.top, text, length);
}

}  // namespace

bool IsSecondLevelScript(const CCharNodes& seq) {
  return seq.linkKind == 17 || seq.linkKind == 33 || seq.linkKind == 129 || seq.linkKind == 146;
}

void DrawUnderlineRuns(const RenderHolder& holder, HDC dc, const DrawScale& scale, CCharNodes& seq) {
  HBRUSH brush = CreateSolidBrush(holder.colors.text);
  RECT run{};
  bool open = false;
  int previousLeft = 0;
  auto flush = [&] {
    if (!open) return;
    RECT bar = Scaled(run, scale);
    bar.top = bar.bottom;
    bar.bottom += 1;
    bar.top += 1;
    bar.bottom += 1;
    FillRect(dc, &bar, brush);
    open = false;
  };
  for (int i = 0; i < seq.GetCount(); ++i) {
    const CCharNode* node = seq.GetItem(i);
    if (!node->IsUnderline() || (open && node->rect.left < previousLeft)) flush();
    if (node->IsUnderline()) {
      if (open) {
        ExtendRect(run, node->rect);
      } else {
        run = node->rect;
        open = true;
      }
      previousLeft = node->rect.left;
    }
  }
  flush();
  DeleteObject(brush);
}

void DrawStrikeoutRuns(const RenderHolder&, HDC, const DrawScale&, CCharNodes&) {}

void DrawLineStyleLabel(const RenderHolder&, HDC, const DrawScale&, const CCharNodes&, int, int) {}

std::u16string MapHalfwidthText(std::u16string_view text, std::uint16_t offset) {
  std::u16string mapped(text);
  if (offset == 0) return mapped;
  for (char16_t& ch : mapped) {
    if (ch >= 160 && ch <= 223) ch = static_cast<char16_t>(ch + offset);
  }
  return mapped;
}


COLORREF NodeColor(const RenderHolder& holder, const CCharNode& node, bool printing) {
  const RenderColors& c = holder.colors;
  if (printing) return c.text;
  if (node.IsControl() && !node.IsKind1Or5()) return c.controlChars;
  if ((node.flags & NF_ERROR) != 0) return RGB(255, 0, 0);
  if (node.IsHtmlSpan()) return RGB(0, 64, 128);
  const int kind = node.GetEffectiveKind();
  COLORREF color = RGB(255, 0, 0);
  switch (kind) {
    case NK_TEXTTEX: color = c.texInText; break;
    case NK_MATH: color = (node.flags & NF_CHEMICAL) != 0 ? c.chemical : c.math; break;
    case NK_MATHTEX: color = c.texInMath; break;
    case NK_TEXT:
    case NK_TEXTSUP:
    case NK_TEXTSUB: color = c.text; break;
    default: break;
  }
  if (node.parent != nullptr && IsSecondLevelScript(*node.parent)) color = RGB(160, 0, 160);
  if (node.level >= holder.highlightLevel && (kind <= NK_MATH && kind != NK_TEXTTEX)) color = RGB(255, 0, 0);
  return color;
}

int DrawCharNodes(const RenderHolder& holder, HDC dc, const DrawScale& scale, CCharNodes* seq, const RECT& area,
                  const DrawOptions& options) {
  if (seq == nullptr || dc == nullptr) return 0;
  const bool printing = options.printing;
  const int saved = SaveDC(dc);
  SetBkMode(dc, TRANSPARENT);
  int handled = 0;
  bool anyUnderline = false;
  for (int i = 0; i < seq->GetCount(); ++i) {
    CCharNode* node = seq->GetItem(i);
    ++handled;
    const RECT box = Scaled(node->rect, scale);
    if (node->IsCode3976Node()) DrawTabTableBackground(holder, dc, *node, scale);
    const bool visible = box.top < area.bottom && box.bottom > area.top;
    anyUnderline = anyUnderline || node->IsUnderline();
    const tagCODEDATA* code = node->GetCodeDataForDisplay(false);
    const COLORREF color = NodeColor(holder, *node, printing);
    if (visible && !node->IsPicture()) {
      if (node->IsRubyBox()) {
        DrawRuby(holder, dc, scale, *node, box, printing);
      } else if (node->IsOverUnderStructure()) {
        const CCharNodes* upper = node->links.FindLink(LK_LIMIT_UPPER);
        const CCharNodes* under = node->links.FindLink(LK_UNDER);
        if (under == nullptr) under = node->links.FindLink(LK_LIMIT_UNDER);
        RECT span = node->rect;
        if (upper != nullptr && under != nullptr) {
          span.left = std::min(upper->rect.left, under->rect.left);
          span.right = std::max(upper->rect.right, under->rect.right);
        } else if (upper != nullptr || under != nullptr) {
          ExtendRect(span, (upper ? upper : under)->rect);
        }
        RECT bar = Scaled(RECT{span.left, node->rect.top, span.right, node->rect.bottom}, scale);
        if (holder.fonts && holder.fonts->IsBold()) {
          const int middle = (bar.top + bar.bottom) / 2;
          bar.top = middle - 2;
          bar.bottom = middle + 2;
        }
        FillBar(dc, bar, printing ? holder.colors.text : ((node->flags & NF_CHEMICAL) ? holder.colors.chemical : holder.colors.math));
      } else if (code != nullptr && (code->attribute & CODEATTR_RADICAL) != 0) {
        const CCharNodes* radicand = node->links.FindLink(LK_UNDER2);
        RECT r = radicand ? Scaled(radicand->rect, scale) : RECT{};
        StrokeRadical(holder, dc, box, radicand ? &r : nullptr, printing ? holder.colors.text : holder.colors.math);
      } else if (code != nullptr && (code->attribute & 0x4000) != 0) {
        DrawBoxFrame(holder, dc, box, node->GetBoxStyle(), printing ? holder.colors.text : color);
      } else if (!(printing && node->IsControl()) && !(node->IsControl() && (holder.styleFlags & 2) != 0) &&
                 !node->IsNull() && !(code != nullptr && (code->attribute & CODEATTR_SPACE) != 0)) {
        FontEntry* entry = holder.fonts ? holder.fonts->GetFontEntry(layout_detail::NodeLevel(*node), node->GetLimitPlacement(), node->GetFontIndex()) : nullptr;
        HGDIOBJ old = entry ? entry->SelectInto(dc) : nullptr;
        const bool reject = code != nullptr && (code->attribute & CODEATTR_REJECT) != 0 && !printing;
        SetTextColor(dc, reject ? RGB(255, 0, 0) : color);
        DrawNodeText(dc, *node, box);
        if (old) SelectObject(dc, old);
      }
    }
    for (int k = 0; k < node->links.GetCount(); ++k) {
      DrawCharNodes(holder, dc, scale, node->links.GetItem(k), area, options);
    }
    if (node->IsCode3976Node()) DrawTabTableGrid(holder, dc, *node, scale);
  }
  if (anyUnderline && seq->parent == nullptr) DrawUnderlineRuns(holder, dc, scale, *seq);
  RestoreDC(dc, saved);
  return handled;
}
