#include "editctl/render/RendererShapes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "editctl/model/NodeModel.h"
#include "editctl/render/FontFaces.h"
#include "editctl/render/NodeLayout.h"
#include "editctl/render/NodeLayoutDetail.h"
#include "platform/codetable/CodeGlyphDrawing.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiHandles.h"
#include "platform/ui/MessageBox.h"
#include "platform/win/UiText.h"

namespace {

// The radical sign in a 300 x 540 box.
constexpr std::array<POINT, 9> kRadicalShape{
    {{300, 30}, {300, 0}, {260, 0}, {133, 433}, {68, 312}, {10, 388}, {46, 348}, {131, 513}, {270, 30}}};
// The arrow of vectors: shaft (points 0, 1 and the notch points 2, 6) and head (back
// corners 3 and 5, tip 4), its x measured back from the tip. The head is drawn in a
// square as high as the vector's box at the box's right end.
constexpr std::array<POINT, 7> kArrowShape{
    {{-299, 135}, {-299, 164}, {-99, 164}, {-279, 299}, {0, 150}, {-279, 0}, {-99, 135}}};
// The left half of an under brace, in percent of the half width and of the height: from
// the tip at the middle of the bottom to the end at the top left.
constexpr std::array<POINT, 7> kBraceHalf{{{100, 100}, {100, 50}, {90, 30}, {50, 50}, {10, 70}, {0, 50}, {0, 0}}};
constexpr int kBraceStrokePercent = 5;
constexpr int kBezierSteps = 12;

// Vector heads taller than this many pixels are drawn slimmer: their top and bottom
// corners move in by a fifth of the head's height, their back a third of the way to
// the tip.
constexpr int kSlimHeadAbove = 14;
constexpr int kSlimHeadInset = 5;
constexpr int kSlimHeadShorten = 3;
// Wide hats: pen width a tenth of the box height.
constexpr int kWideHatPenDivisor = 10;

// "lim" marks: the bar a seventh of the box height inside its edge, the word lowered by
// a fifth under a bar over it, pen width the pixel height / 20, arrow heads an eighth of
// the box height long.
constexpr int kLimBarDivisor = 7;
constexpr int kLimLowerDivisor = 5;
constexpr double kLimPenDivisor = 20.0;
constexpr int kLimHeadDivisor = 8;

// Radical strokes and the bars of written calculations: the pixel height / 16.
constexpr int kStrokeDivisor = 16;

// The long division's bracket: 1.2 row heights tall, raised by 0.22 of a row.
constexpr double kDivisionBracketScale = 1.2;
constexpr double kDivisionBracketRaise = 0.22;
// Written calculations with more rows than this after the baseline row get a second bar
// over their last row.
constexpr int kRowsBeforeSecondBar = 3;

// Long arrows stretch the column a fifth into a single arrow, or the middle column.
constexpr int kShaftColumnDivisor = 5;

// The options marker of the holder's text output: the text is drawn top-aligned.
constexpr UINT kTopAlignedTextOut = 0x10000000;

constexpr UiText kPrinterBlitMessage{u"この印刷先は画像を描けないため、図を印刷できません。",
                                     u"This printer cannot draw images, so the pictures cannot be printed."};

constexpr COLORREF kWhite = RGB(255, 255, 255);

RECT Scaled(RECT r, const DrawScale& scale) {
  ScaleRect(r, scale.from, scale.to);
  return r;
}

int PixelHeightOf(const RenderHolder& holder) { return holder.fonts ? holder.fonts->PixelHeight() : 16; }

// Shapes that stand for a mathematical sign: the text colour on paper, the mathematics
// colour on screen.
COLORREF SignColor(const ShapeContext& context) {
  return context.options.printing ? context.holder.colors.text : context.holder.colors.math;
}

std::u16string NodeText(const ShapeContext& context, const CCharNode& node) {
  int length = 0;
  const char16_t* text = node.GetUnicodeText(&length);
  if (text == nullptr || length <= 0) return {};
  return MapHalfwidthText(std::u16string_view(text, static_cast<std::size_t>(length)), context.holder.halfwidthOffset);
}

SIZE TextExtent(HDC dc, std::u16string_view text) {
  SIZE size{};
  GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
  return size;
}

void PutText(HDC dc, int x, int y, std::u16string_view text) {
  TextOutW(dc, x, y, text.data(), static_cast<int>(text.size()));
}

void FillPolygon(HDC dc, const POINT* points, int count, COLORREF color, bool outline) {
  const gdi::SavedDc state(dc);
  const gdi::ScopedObject brush(dc, CreateSolidBrush(color));
  const gdi::ScopedObject pen(dc, outline ? CreatePen(PS_SOLID, 1, color) : nullptr);
  if (!outline) SelectObject(dc, GetStockObject(NULL_PEN));
  SetPolyFillMode(dc, WINDING);
  Polygon(dc, points, count);
}

void FillBar(HDC dc, const RECT& bar, COLORREF color) {
  HBRUSH brush = CreateSolidBrush(color);
  FillRect(dc, &bar, brush);
  DeleteObject(brush);
}

void StrokeLine(HDC dc, POINT a, POINT b, int width, COLORREF color) {
  const gdi::ScopedObject pen(dc, CreatePen(PS_SOLID, std::max(1, width), color));
  MoveToEx(dc, a.x, a.y, nullptr);
  LineTo(dc, b.x, b.y);
}

// ---- accents ----

void FillVectorArrow(HDC dc, const RECT& box, COLORREF color, bool leftward) {
  const int h = Height(box);
  if (h <= 0 || Width(box) <= 0) return;
  std::array<POINT, kArrowShape.size()> p{};
  for (std::size_t i = 0; i < p.size(); ++i) {
    p[i] = POINT{box.right + MulDiv(kArrowShape[i].x, h, 300), box.top + MulDiv(kArrowShape[i].y, h, 300)};
  }
  p[0].x = p[1].x = box.left;
  if (p[1].y <= p[0].y) p[1].y = p[2].y = p[0].y + 1;
  const int head = p[3].y - p[5].y;
  if (head > kSlimHeadAbove) {
    // A large head is kept slim: a tall, blunt head would hide what it stands over.
    p[5].y += head / kSlimHeadInset;
    p[3].y -= head / kSlimHeadInset;
    p[3].x += (p[4].x - p[3].x) / kSlimHeadShorten;
    p[5].x += (p[4].x - p[5].x) / kSlimHeadShorten;
  }
  for (POINT& point : p) {
    point.x = std::max(point.x, static_cast<LONG>(box.left));
    if (leftward) point.x = box.left + box.right - point.x;
  }
  FillPolygon(dc, p.data(), static_cast<int>(p.size()), color, false);
}

POINT BezierPoint(const POINT& a, const POINT& b, const POINT& c, const POINT& d, double t) {
  const double u = 1 - t;
  const double x = u * u * u * a.x + 3 * u * u * t * b.x + 3 * u * t * t * c.x + t * t * t * d.x;
  const double y = u * u * u * a.y + 3 * u * u * t * b.y + 3 * u * t * t * c.y + t * t * t * d.y;
  return POINT{static_cast<LONG>(std::lround(x)), static_cast<LONG>(std::lround(y))};
}

// The closed path of a brace (1 + 3 x 8 Bezier points): the left half out to its end,
// back again a little higher, then the right half mirrored.
std::array<POINT, 25> BracePath(const RECT& box, bool over) {
  std::array<POINT, 25> path{};
  std::size_t n = 0;
  auto add = [&](POINT percent, bool mirrored, int raise) {
    const int half = Width(box) / 2;
    const int px = mirrored ? 200 - percent.x : percent.x;
    const int py = percent.y - raise;
    const int dy = MulDiv(py, Height(box), 100);
    path[n++] = POINT{box.left + MulDiv(px, half, 100), over ? box.bottom - dy : box.top + dy};
  };
  for (int i = 0; i <= 6; ++i) add(kBraceHalf[i], false, 0);
  for (int i = 5; i >= 0; --i) add(kBraceHalf[i], false, kBraceStrokePercent);
  for (int i = 1; i <= 5; ++i) add(kBraceHalf[i], true, kBraceStrokePercent);
  add(kBraceHalf[6], true, 0);
  for (int i = 5; i >= 0; --i) add(kBraceHalf[i], true, 0);
  return path;
}

void DrawBrace(HDC dc, const RECT& box, COLORREF color, bool over) {
  if (Width(box) <= 0 || Height(box) <= 0) return;
  const std::array<POINT, 25> path = BracePath(box, over);
  std::vector<POINT> outline{path[0]};
  for (std::size_t i = 0; i + 3 < path.size(); i += 3) {
    for (int step = 1; step <= kBezierSteps; ++step) {
      outline.push_back(BezierPoint(path[i], path[i + 1], path[i + 2], path[i + 3], double(step) / kBezierSteps));
    }
  }
  FillPolygon(dc, outline.data(), static_cast<int>(outline.size()), color, true);
}

void DrawAccentGlyph(const ShapeContext& context, const CCharNode& node, const RECT& box) {
  const std::u16string text = NodeText(context, node);
  FontEntry* entry = context.holder.fonts
                         ? context.holder.fonts->GetFontEntry(layout_detail::NodeLevel(node), node.GetLimitPlacement(),
                                                              node.GetFontIndex())
                         : nullptr;
  if (text.empty() || entry == nullptr) return;
  // A copy of the node's font without underline or strike-out: the accent is a mark,
  // not text of the run.
  LOGFONTW lf = entry->LogFont();
  lf.lfUnderline = 0;
  lf.lfStrikeOut = 0;
  const gdi::SavedDc state(context.dc);
  const gdi::ScopedObject font(context.dc, CreateFontIndirectW(&lf));
  SetTextColor(context.dc, context.color);
  SetBkMode(context.dc, TRANSPARENT);
  const int count = static_cast<int>(text.size());
  if (context.holder.textOut) {
    context.holder.textOut(context.dc, box.left, box.top, kTopAlignedTextOut, &box, text.data(), count, false);
  } else {
    SetTextAlign(context.dc, TA_CENTER | TA_TOP);
    TextOutW(context.dc, (box.left + box.right) / 2, box.top, text.data(), count);
  }
}

void DrawWideHat(HDC dc, const RECT& box, COLORREF color) {
  const std::array<POINT, 3> points{
      {{box.left, box.bottom}, {(box.left + box.right) / 2, box.top}, {box.right, box.bottom}}};
  const gdi::ScopedObject pen(dc,
                              CreatePen(PS_SOLID, std::max(1, static_cast<int>(Height(box)) / kWideHatPenDivisor), color));
  Polyline(dc, points.data(), static_cast<int>(points.size()));
}

void DrawArcAccent(HDC dc, const RECT& box, COLORREF color) {
  const gdi::SavedDc state(dc);
  const gdi::ScopedObject pen(dc, CreatePen(PS_SOLID, 1, color));
  SetArcDirection(dc, AD_COUNTERCLOCKWISE);
  Arc(dc, box.left, box.top, box.right, 3 * box.bottom - 2 * box.top, box.right, box.bottom, box.left, box.bottom);
}

bool NameIs(const tagCODEDATA* code, const char* name) {
  return code != nullptr && code->entityName != nullptr && std::strcmp(code->entityName, name) == 0;
}

// ---- glyphs stretched through a memory bitmap ----

// A glyph drawn into a white memory bitmap, from which parts are copied onto the
// device context with SRCAND, so that only the glyph's pixels reach it. On paper the
// bitmap holds one bit per pixel, which the copy maps to the glyph's colour.
class GlyphCanvas {
 public:
  GlyphCanvas(HDC dc, HGDIOBJ font, std::u16string_view text, COLORREF color, bool monochrome)
      : dc_(dc), color_(color) {
    const SIZE size = TextExtent(dc, text);
    width_ = std::max<int>(1, size.cx);
    height_ = std::max<int>(1, size.cy);
    memory_ = CreateCompatibleDC(dc);
    if (memory_ == nullptr) return;
    bitmap_ = monochrome ? CreateBitmap(width_, height_, 1, 1, nullptr) : CreateCompatibleBitmap(dc, width_, height_);
    if (bitmap_ == nullptr) return;
    oldBitmap_ = SelectObject(memory_, bitmap_);
    oldFont_ = SelectObject(memory_, font);
    PatBlt(memory_, 0, 0, width_, height_, WHITENESS);
    SetBkMode(memory_, TRANSPARENT);
    SetTextAlign(memory_, TA_LEFT | TA_TOP);
    SetTextColor(memory_, monochrome ? RGB(0, 0, 0) : color);
    PutText(memory_, 0, 0, text);
    FindInk();
  }
  ~GlyphCanvas() {
    if (memory_ == nullptr) return;
    if (oldFont_ != nullptr) SelectObject(memory_, oldFont_);
    if (oldBitmap_ != nullptr) SelectObject(memory_, oldBitmap_);
    if (bitmap_ != nullptr) DeleteObject(bitmap_);
    DeleteDC(memory_);
  }
  GlyphCanvas(const GlyphCanvas&) = delete;
  GlyphCanvas& operator=(const GlyphCanvas&) = delete;

  // The glyph's pixels; empty when nothing was drawn.
  const RECT& Ink() const { return ink_; }
  int Width() const { return width_; }

  // Copies the canvas part `from` onto the device context's `to`, stretched.
  void Copy(const RECT& to, const RECT& from) const {
    const int w = to.right - to.left;
    const int h = to.bottom - to.top;
    const int sw = from.right - from.left;
    const int sh = from.bottom - from.top;
    if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return;
    const COLORREF oldText = SetTextColor(dc_, color_);
    const COLORREF oldBack = SetBkColor(dc_, kWhite);
    const int caps = GetDeviceCaps(dc_, RASTERCAPS);
    if ((caps & RC_STRETCHBLT) != 0) {
      const int oldMode = SetStretchBltMode(dc_, COLORONCOLOR);
      StretchBlt(dc_, to.left, to.top, w, h, memory_, from.left, from.top, sw, sh, SRCAND);
      SetStretchBltMode(dc_, oldMode);
    } else if ((caps & RC_BITBLT) != 0) {
      // Without stretching, a stretched part is built from copies of its first row.
      if (w == sw && h == sh) {
        BitBlt(dc_, to.left, to.top, w, h, memory_, from.left, from.top, SRCAND);
      } else {
        for (int y = 0; y < h; ++y)
          BitBlt(dc_, to.left, to.top + y, std::min(w, sw), 1, memory_, from.left, from.top + y * sh / h, SRCAND);
      }
    } else if (!reported_) {
      reported_ = true;
      MessageBoxW(nullptr, std::u16string(kPrinterBlitMessage.Current()).c_str(), nullptr, MB_OK | MB_ICONERROR);
    }
    SetBkColor(dc_, oldBack);
    SetTextColor(dc_, oldText);
  }

 private:
  void FindInk() {
    RECT ink{width_, height_, 0, 0};
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        if (GetPixel(memory_, x, y) == kWhite) continue;
        ink.left = std::min<LONG>(ink.left, x);
        ink.right = std::max<LONG>(ink.right, x + 1);
        ink.top = std::min<LONG>(ink.top, y);
        ink.bottom = std::max<LONG>(ink.bottom, y + 1);
      }
    }
    if (ink.right > ink.left) ink_ = ink;
  }

  HDC dc_;
  COLORREF color_;
  int width_ = 1;
  int height_ = 1;
  HDC memory_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ oldBitmap_ = nullptr;
  HGDIOBJ oldFont_ = nullptr;
  RECT ink_{};
  mutable bool reported_ = false;
};

enum class Stretch { Whole, Middle, Thirds };

// Fills `box` with the glyph's ink: whole, or with its top and bottom parts kept and the
// rows at the cuts stretched over the room between them.
void StretchGlyphInto(const GlyphCanvas& canvas, const RECT& box, Stretch how) {
  const RECT ink = canvas.Ink();
  if (IsRectEmpty(&ink) || IsRectEmpty(&box)) return;
  const int ih = Height(ink);
  const int bh = Height(box);
  const int w = std::min(canvas.Width(), static_cast<int>(Width(box)));
  if (how == Stretch::Whole) {
    canvas.Copy(box, ink);
    return;
  }
  if (bh <= ih || ih < 4) {
    canvas.Copy(RECT{box.left, box.top, box.left + w, box.bottom}, RECT{0, ink.top, w, ink.bottom});
    return;
  }
  auto rows = [&](int top, int bottom) { return RECT{0, top, w, bottom}; };
  auto at = [&](int top, int height) { return RECT{box.left, top, box.left + w, top + height}; };
  if (how == Stretch::Middle) {
    const int cut = ink.top + ih / 2;
    canvas.Copy(at(box.top, cut - ink.top), rows(ink.top, cut));
    canvas.Copy(at(box.bottom - (ink.bottom - cut), ink.bottom - cut), rows(cut, ink.bottom));
    canvas.Copy(RECT{box.left, box.top + (cut - ink.top), box.left + w, box.bottom - (ink.bottom - cut)},
                rows(cut, cut + 1));
    return;
  }
  // Braces: the hooks at both ends and the point in the middle keep their shape.
  const int q1 = ink.top + ih / 4;
  const int q3 = ink.top + ih * 3 / 4;
  const int middleTop = box.top + (bh - (q3 - q1)) / 2;
  const int bottomTop = box.bottom - (ink.bottom - q3);
  canvas.Copy(at(box.top, q1 - ink.top), rows(ink.top, q1));
  canvas.Copy(at(middleTop, q3 - q1), rows(q1, q3));
  canvas.Copy(at(bottomTop, ink.bottom - q3), rows(q3, ink.bottom));
  canvas.Copy(RECT{box.left, box.top + (q1 - ink.top), box.left + w, middleTop}, rows(q1, q1 + 1));
  canvas.Copy(RECT{box.left, middleTop + (q3 - q1), box.left + w, bottomTop}, rows(q3 - 1, q3));
}

// The array delimiter codes of the code table.
constexpr unsigned kCodeVert = 6524;
constexpr unsigned kCodeDoubleVert = 6525;
constexpr unsigned kCodeLeftParenthesis = 6528;  // then ")", "{", "}", "[" up to
constexpr unsigned kCodeRightBracket = 6533;     // "]"
constexpr unsigned kCodeLeftBrace = 6530;
constexpr unsigned kCodeRightBrace = 6531;
constexpr unsigned kCodeLeftAngle = 6564;
constexpr unsigned kCodeRightAngle = 6565;

bool IsStretchedBracketCode(unsigned code) {
  return code == kCodeVert || code == kCodeDoubleVert || (code >= kCodeLeftParenthesis && code <= kCodeRightBracket);
}
bool IsAngleBracketCode(unsigned code) { return code == kCodeLeftAngle || code == kCodeRightAngle; }

// The brackets and braces around arrays, stretched over the rows.
void DrawStretchedBracket(const ShapeContext& context, const CCharNode& node, const tagCODEDATA* code,
                          const RECT& box) {
  if (code == nullptr) return;
  const tagCODEDATA* plain = code->variant[CODEVAR_PLAIN] != nullptr ? code->variant[CODEVAR_PLAIN] : code;
  const unsigned number = plain->code;
  const bool bracket = IsStretchedBracketCode(number);
  if (!bracket && !IsAngleBracketCode(number)) return;
  const std::u16string text = NodeText(context, node);
  if (text.empty()) return;
  HDC dc = context.dc;
  const bool monochrome = context.options.printing;
  if (context.holder.exactMeasure) {
    const gdi::SavedDc state(dc);
    HGDIOBJ gui = GetStockObject(DEFAULT_GUI_FONT);
    SelectObject(dc, gui);
    const GlyphCanvas canvas(dc, gui, text, context.color, monochrome);
    StretchGlyphInto(canvas, box, Stretch::Whole);
    return;
  }
  const GlyphCanvas canvas(dc, GetCurrentObject(dc, OBJ_FONT), text, context.color, monochrome);
  Stretch how = Stretch::Whole;
  if (bracket) how = (number == kCodeLeftBrace || number == kCodeRightBrace) ? Stretch::Thirds : Stretch::Middle;
  StretchGlyphInto(canvas, box, how);
}

// ---- limits, radicals, functions, integrals ----

enum ExtraLimMark : unsigned { kBarUnder = 0x0400, kBarOver = 0x0800, kArrowRight = 0x1000, kArrowLeft = 0x2000 };

unsigned ExtraLimMarkOf(const tagCODEDATA& code) {
  const unsigned bits = code.attribute & (kBarUnder | kBarOver | kArrowRight | kArrowLeft);
  if (bits != 0) return bits;
  if (code.IsVarLimInf()) return kBarUnder;
  if (code.IsVarLimSup()) return kBarOver;
  if (code.IsVarInjLim()) return kArrowRight;
  if (code.IsVarProjLim()) return kArrowLeft;
  return 0;
}

void DrawExtraLim(const ShapeContext& context, const CCharNode& node, const tagCODEDATA& code, const RECT& box) {
  HDC dc = context.dc;
  const std::u16string text = NodeText(context, node);
  const unsigned mark = ExtraLimMarkOf(code);
  const int h = Height(box);
  const SIZE size = TextExtent(dc, text);
  const int x = box.left + (Width(box) - size.cx) / 2;
  const int y = box.top + ((mark & kBarOver) != 0 ? h / kLimLowerDivisor : 0);
  const gdi::SavedDc state(dc);
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  SetTextColor(dc, context.color);
  PutText(dc, x, y, text);
  const int width = std::max(1, static_cast<int>(std::lround(PixelHeightOf(context.holder) / kLimPenDivisor)));
  const int barY = (mark & kBarOver) != 0 ? box.top + h / kLimBarDivisor : box.bottom - h / kLimBarDivisor;
  const POINT left{x, barY};
  const POINT right{x + size.cx, barY};
  if (mark != 0) StrokeLine(dc, left, right, width, context.color);
  const int head = std::max(2, h / kLimHeadDivisor);
  if ((mark & kArrowRight) != 0) {
    StrokeLine(dc, right, POINT{right.x - head, barY - head}, width, context.color);
    StrokeLine(dc, right, POINT{right.x - head, barY + head}, width, context.color);
  }
  if ((mark & kArrowLeft) != 0) {
    StrokeLine(dc, left, POINT{left.x + head, barY - head}, width, context.color);
    StrokeLine(dc, left, POINT{left.x + head, barY + head}, width, context.color);
  }
}

void StrokeRadical(const ShapeContext& context, const CCharNode& node, const RECT& box) {
  std::array<POINT, kRadicalShape.size()> p{};
  for (std::size_t i = 0; i < p.size(); ++i) {
    p[i] = POINT{box.left + MulDiv(kRadicalShape[i].x, Width(box), 300),
                 box.top + MulDiv(kRadicalShape[i].y, Height(box), 540)};
  }
  const int t = std::max(1, PixelHeightOf(context.holder) / kStrokeDivisor);
  p[0].y = p[8].y = box.top + t;
  if (p[8].x == p[2].x) p[8].x = p[2].x + 1;
  p[3].y = p[7].y - 2 * t;
  p[6].y = p[4].y + 2 * t;
  if (const CCharNodes* radicand = node.links.FindLink(LK_UNDER2)) {
    p[0].x = p[1].x = Scaled(radicand->rect, context.scale).right;
  }
  const int w = context.holder.caretWidth >= 2 ? 2 * t : t;
  const COLORREF color = SignColor(context);
  StrokeLine(context.dc, p[5], p[4], w, color);
  StrokeLine(context.dc, p[4], p[3], 2 * w, color);
  StrokeLine(context.dc, p[3], p[8], w, color);
  StrokeLine(context.dc, p[8], p[0], w, color);
}

void DrawAtTopLeft(const ShapeContext& context, int x, int y, std::u16string_view text) {
  const gdi::SavedDc state(context.dc);
  SetTextAlign(context.dc, TA_LEFT | TA_TOP);
  SetTextColor(context.dc, context.color);
  PutText(context.dc, x, y, text);
}

void DrawIntegral(const ShapeContext& context, const CCharNode& node, const tagCODEDATA& code, const RECT& box) {
  LOGFONTW lf{};
  if (code.logFont != nullptr) {
    lf = CodeLogFontToLogFont(*code.logFont);
  } else {
    GetObjectW(GetCurrentObject(context.dc, OBJ_FONT), sizeof(lf), &lf);
  }
  lf.lfHeight = Height(box);
  lf.lfWidth = 0;
  const gdi::SavedDc state(context.dc);
  const gdi::ScopedObject font(context.dc, CreateFontIndirectW(&lf));
  DrawAtTopLeft(context, box.left, box.top, NodeText(context, node));
}

// ---- aligned arrays ----

// The rows of an aligned array's body (scaled), without the separators that end them.
std::vector<RECT> AlignedRows(const ShapeContext& context, CCharNodes& body) {
  std::vector<RECT> rows;
  RECT row{};
  bool open = false;
  for (int i = 0; i < body.GetCount(); ++i) {
    CCharNode* item = body.GetItem(i);
    if (IsColumnSeparator(*item)) {
      rows.push_back(open ? Scaled(row, context.scale) : RECT{});
      row = RECT{};
      open = false;
      continue;
    }
    RECT r{};
    item->GetRectWithLinks(r);
    if (open) {
      GrowNodeRect(row, r);
    } else {
      row = r;
      open = true;
    }
  }
  if (open) rows.push_back(Scaled(row, context.scale));
  return rows;
}

int BarThickness(const ShapeContext& context) {
  return context.options.printing ? 1 : std::max(1, PixelHeightOf(context.holder) / kStrokeDivisor);
}

// The written long division: the bracket between divisor and dividend, the bar over the
// dividend, and a bar under every product.
void DrawLongDivision(const ShapeContext& context, const std::vector<RECT>& rows) {
  if (rows.size() < 2) return;
  HDC dc = context.dc;
  const RECT& divisor = rows[0];
  const RECT& dividend = rows[1];
  const int rowHeight = Height(divisor) > 0 ? Height(divisor) : Height(dividend);
  const int gap = std::max<int>(1, dividend.left - divisor.right);
  LOGFONTW lf{};
  lf.lfHeight = -static_cast<int>(std::lround(rowHeight * kDivisionBracketScale));
  lf.lfWidth = std::max(1, gap / 2);
  lf.lfWeight = FW_NORMAL;
  gdi::SetFaceName(lf, InstalledFace(kSerifFace));
  {
    const gdi::SavedDc state(dc);
    const gdi::ScopedObject font(dc, CreateFontIndirectW(&lf));
    DrawAtTopLeft(context, divisor.right,
                  dividend.top - static_cast<int>(std::lround(rowHeight * kDivisionBracketRaise)), u")");
  }
  const int t = BarThickness(context);
  FillBar(dc, RECT{divisor.right, dividend.top - t, dividend.right, dividend.top}, context.color);
  for (std::size_t r = 3; r < rows.size(); r += 2) {
    RECT span = rows[r];
    if (r + 1 < rows.size()) ExtendRect(span, rows[r + 1]);
    FillBar(dc, RECT{span.left, rows[r].bottom, span.right, rows[r].bottom + t}, context.color);
  }
}

// Other written calculations: the operator beside the baseline row, the bar under it
// across the array, and a bar over the result when steps stand between.
void DrawWrittenCalculation(const ShapeContext& context, const CCharNode& node, CCharNodes& body,
                            const std::vector<RECT>& rows, const RECT& box) {
  const int baseline =
      body.baselineIndex > 0 && body.baselineIndex < static_cast<int>(rows.size()) ? body.baselineIndex : 0;
  const RECT band = rows.empty() ? box : rows[baseline];
  const std::u16string text = NodeText(context, node);
  DrawAtTopLeft(context, box.left, band.top, text);
  const RECT all = Scaled(body.rect, context.scale);
  const int right = std::max(all.right, box.right);
  const int t = BarThickness(context);
  const int barTop = band.bottom - 3 * t / 4;
  FillBar(context.dc, RECT{box.left, barTop, right, barTop + t}, context.color);
  if (static_cast<int>(rows.size()) - baseline > kRowsBeforeSecondBar) {
    const int top = rows.back().top - t;
    FillBar(context.dc, RECT{box.left, top, right, top + t}, context.color);
  }
}

}  // namespace

bool DrawAccentShape(const ShapeContext& context, CCharNode& node, const RECT& box) {
  if (!node.IsCodeNode()) return false;
  const tagCODEDATA* code = node.GetCodeDataForDisplay(false);
  if (code == nullptr) return false;
  HDC dc = context.dc;
  if (code->IsVector() || NameIs(code, "overrightarrow") || NameIs(code, "overleftarrow")) {
    FillVectorArrow(dc, box, SignColor(context), NameIs(code, "overleftarrow"));
    return true;
  }
  if (!node.IsAccentNode()) return false;
  if (code->code == CODE_UNDERBRACE || code->code == CODE_OVERBRACE) {
    DrawBrace(dc, box, SignColor(context), code->code == CODE_OVERBRACE);
    return true;
  }
  if (!node.IsWideAccent()) {
    // The underline family repeats its mark along the base; the renderer draws it.
    if (node.IsAccentOrFlagged()) return false;
    DrawAccentGlyph(context, node, box);
    return true;
  }
  if (NameIs(code, "widehat")) {
    DrawWideHat(dc, box, SignColor(context));
    return true;
  }
  if (NameIs(code, "arc")) {
    DrawArcAccent(dc, box, SignColor(context));
    return true;
  }
  return false;
}

bool DrawFontShape(const ShapeContext& context, CCharNode& node, const RECT& box) {
  if (!node.IsCodeNode()) return false;
  const tagCODEDATA* code = node.GetCodeDataForDisplay(false);
  if (code == nullptr) return false;
  if (node.IsExtraLim()) {
    DrawExtraLim(context, node, *code, box);
    return true;
  }
  if ((code->attribute & CODEATTR_RADICAL) != 0) {
    StrokeRadical(context, node, box);
    return true;
  }
  if (node.IsFunction()) {
    const int gap = context.holder.fonts ? context.holder.fonts->GapUnit() : 0;
    DrawAtTopLeft(context, box.left + gap, box.top, NodeText(context, node));
    return true;
  }
  if (layout_detail::IsIntegralCode(code)) {
    DrawIntegral(context, node, *code, box);
    return true;
  }
  CCharNodes* body = node.links.FindLink(LK_ARRAY);
  if ((node.flags & NF_BASELINE) != 0 && body != nullptr && !body->IsEmpty()) {
    const std::vector<RECT> rows = AlignedRows(context, *body);
    if (code->code == CODE_HISSAN_DIV) {
      DrawLongDivision(context, rows);
    } else {
      DrawWrittenCalculation(context, node, *body, rows, box);
    }
    return true;
  }
  if ((node.flags & (NF_ARRAYOPEN | NF_ARRAYCLOSE)) != 0) {
    DrawStretchedBracket(context, node, code, box);
    return true;
  }
  if (layout_detail::IsStretchyArrow(code) && node.IsMathKind()) {
    DrawExtensibleArrow(context.dc, node, box, context.holder, context.options.printing);
    return true;
  }
  return false;
}

void DrawExtensibleArrow(HDC dc, const CCharNode& node, const RECT& box, const RenderHolder& holder, bool printing) {
  const tagCODEDATA* code = node.GetCodeDataForDisplay(false);
  if (dc == nullptr || code == nullptr || IsRectEmpty(&box)) return;
  int length = 0;
  const char16_t* raw = node.GetUnicodeText(&length);
  if (raw == nullptr || length <= 0) return;
  const std::u16string text =
      MapHalfwidthText(std::u16string_view(raw, static_cast<std::size_t>(length)), holder.halfwidthOffset);
  const GlyphCanvas canvas(dc, GetCurrentObject(dc, OBJ_FONT), text, GetTextColor(dc), printing);
  const RECT ink = canvas.Ink();
  if (IsRectEmpty(&ink)) return;
  const std::string_view name = code->entityName != nullptr ? code->entityName : "";
  const bool leftHead =
      name.find("leftarrow") != std::string_view::npos || name.find("leftright") != std::string_view::npos;
  const bool rightHead = name.find("rightarrow") != std::string_view::npos ||
                         name.find("leftright") != std::string_view::npos ||
                         name.find("rightleft") != std::string_view::npos;
  const bool bothEnds = name.ends_with("arrows") || (leftHead && rightHead);
  const int iw = Width(ink);
  // The shaft column: behind a single head, or the middle of a double arrow.
  int shaft = ink.left + iw / 2;
  if (!bothEnds) shaft = rightHead ? ink.left + iw / kShaftColumnDivisor : ink.right - 1 - iw / kShaftColumnDivisor;
  const int top = box.top + ink.top;
  const int bottom = box.top + ink.bottom;
  if (Width(box) <= iw) {
    canvas.Copy(RECT{box.left, top, box.right, bottom}, ink);
    return;
  }
  const int leftPart = shaft - ink.left;
  const int rightPart = ink.right - shaft - 1;
  canvas.Copy(RECT{box.left, top, box.left + leftPart, bottom}, RECT{ink.left, ink.top, shaft, ink.bottom});
  canvas.Copy(RECT{box.right - rightPart, top, box.right, bottom}, RECT{shaft + 1, ink.top, ink.right, ink.bottom});
  canvas.Copy(RECT{box.left + leftPart, top, box.right - rightPart, bottom},
              RECT{shaft, ink.top, shaft + 1, ink.bottom});
}
