// Shared parts of the renderer's units (Renderer.cpp: the pass and the node dispatch;
// RendererBoxes.cpp: frames, ruby, bars, labels and equation numbers; RendererMarks.cpp:
// space marks, control characters, tabs, text and the underline and strike-out runs).
// Not for other callers.
#pragma once

#include <string>
#include <string_view>

#include "editctl/render/NodeLayout.h"
#include "editctl/render/Renderer.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiHandles.h"
#include "platform/win/Rect.h"

namespace render_detail {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kUnset = static_cast<COLORREF>(-1);
constexpr int kIconSize = 16;
constexpr int kStyleNoDecorations = 1;  // style bit 0

// One drawing pass: what every node of one DrawCharNodes call is drawn with.
struct Pass {
  const RenderHolder& holder;
  HDC dc;
  const DrawScale& scale;
  const RECT& area;
  const DrawOptions& options;

  bool Printing() const { return options.printing; }
  const RenderColors& Colors() const { return holder.colors; }
  RECT Scaled(RECT r) const {
    ScaleRect(r, scale.from, scale.to);
    return r;
  }
  int PixelHeight() const { return holder.fonts ? holder.fonts->PixelHeight() : 16; }
};

HFONT CreateFaceFont(std::u16string_view face, int height, int weight = FW_NORMAL);

inline SIZE TextSize(HDC dc, std::u16string_view text) {
  SIZE size{};
  GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
  return size;
}

inline void PlainText(HDC dc, int x, int y, std::u16string_view text) {
  ExtTextOutW(dc, x, y, 0, nullptr, text.data(), static_cast<UINT>(text.size()), nullptr);
}

// Text centred in r (both ways) in the font selected.
inline void CentredText(HDC dc, const RECT& r, std::u16string_view text) {
  const SIZE size = TextSize(dc, text);
  PlainText(dc, r.left + (Width(r) - size.cx) / 2, r.top + (Height(r) - size.cy) / 2, text);
}

inline void FillBox(HDC dc, const RECT& r, COLORREF color) {
  gdi::OwnedObject brush(CreateSolidBrush(color));
  FillRect(dc, &r, static_cast<HBRUSH>(brush.get()));
}

// A pen and brush for the scope: a null brush unless fill is set.
class ShapeTools {
 public:
  ShapeTools(HDC dc, int penStyle, int width, COLORREF pen, COLORREF fill = kUnset)
      : pen_(CreatePen(penStyle, width, pen)),
        brush_(fill == kUnset ? nullptr : CreateSolidBrush(fill)),
        selectPen_(dc, pen_.get()),
        selectBrush_(dc, brush_ ? brush_.get() : GetStockObject(NULL_BRUSH)) {}

 private:
  gdi::OwnedObject pen_;
  gdi::OwnedObject brush_;
  gdi::ScopedSelect selectPen_;
  gdi::ScopedSelect selectBrush_;
};

// The node's font entry. The level comes from the line's font-size step, which
// documents may set to anything: it is kept within the font set's levels here too, so
// that no entry outside the table is ever asked for.
FontEntry* NodeFontEntry(const RenderHolder& holder, const CCharNode& node, int variant);

std::u16string NodeText(const CCharNode& node);

// --- RendererMarks.cpp ---

// True when the node was drawn as a marked space.
bool DrawSpaceMarks(const Pass& pass, const CCharNode& node, const RECT& box);
// The plain path of a node once its font is selected and its colour set.
void DrawCharacter(const Pass& pass, CCharNode& node, const RECT& box, COLORREF color, std::u16string_view text);

// --- RendererBoxes.cpp ---

// A structure symbol: a double frame with the symbol's text in its middle.
void DrawStructure(const Pass& pass, const CCharNode& node, const RECT& box, COLORREF color);
// Framed structures by box style; the box's own text is not drawn.
void DrawFramedBox(const Pass& pass, const CCharNode& node, const RECT& frame);
void DrawFramedCircle(const Pass& pass, const CCharNode& node, const RECT& box);
void DrawRuby(const Pass& pass, CCharNode& node, const RECT& box);
void DrawRubyGuide(const Pass& pass, const RECT& box);
void DrawOverUnderBar(const Pass& pass, const CCharNode& node);
void DrawEquationNumbers(const Pass& pass, const CCharNodes& body);

}  // namespace render_detail
