#include "editctl/base/ResourceIcons.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiHandles.h"

namespace {

// Every picture is drawn on a 16 x 16 design grid and scaled to the size asked for;
// strokes stay at least one pixel wide. The pictures are plain shapes in a few strong
// colours, so that they read at 16 pixels on any background.
constexpr int kDesign = 16;

constexpr COLORREF kInk = RGB(32, 32, 32);
constexpr COLORREF kPaper = RGB(255, 255, 255);
constexpr COLORREF kBlue = RGB(0, 90, 200);
constexpr COLORREF kRed = RGB(210, 30, 30);
constexpr COLORREF kGreen = RGB(0, 140, 60);
constexpr COLORREF kOrange = RGB(235, 130, 0);
constexpr COLORREF kGrey = RGB(120, 120, 120);

class IconCanvas {
 public:
  IconCanvas(HDC dc, int x, int y, int size) : dc_(dc), x_(x), y_(y), size_(size < 1 ? kDesign : size) {}

  POINT At(int u, int v) const { return POINT{x_ + MulDiv(u, size_, kDesign), y_ + MulDiv(v, size_, kDesign)}; }
  int Stroke(int units) const { return std::max(1, MulDiv(units, size_, kDesign)); }

  // A filled rectangle of design cells [left, right) x [top, bottom), with an outline
  // when `outline` is not kNone.
  void Box(int left, int top, int right, int bottom, COLORREF fill, COLORREF outline = kNone) const {
    const POINT a = At(left, top), b = At(right, bottom);
    if (outline == kNone) {
      // Filled to the edge: a rectangle without a pen would lose its last row and column.
      const RECT r{a.x, a.y, b.x, b.y};
      gdi::OwnedObject brush(CreateSolidBrush(fill));
      FillRect(dc_, &r, static_cast<HBRUSH>(brush.get()));
      return;
    }
    Shape(fill, outline, [&] { Rectangle(dc_, a.x, a.y, b.x, b.y); });
  }
  void Disc(int left, int top, int right, int bottom, COLORREF fill, COLORREF outline = kNone) const {
    Shape(fill, outline, [&] {
      const POINT a = At(left, top), b = At(right, bottom);
      Ellipse(dc_, a.x, a.y, b.x, b.y);
    });
  }
  void Polygon(std::initializer_list<POINT> design, COLORREF fill, COLORREF outline = kNone) const {
    std::vector<POINT> points;
    for (const POINT& p : design) points.push_back(At(p.x, p.y));
    Shape(fill, outline, [&] { ::Polygon(dc_, points.data(), static_cast<int>(points.size())); });
  }
  void Line(std::initializer_list<POINT> design, COLORREF color, int width = 1) const {
    std::vector<POINT> points;
    for (const POINT& p : design) points.push_back(At(p.x, p.y));
    const gdi::ScopedObject pen(dc_, CreatePen(PS_SOLID, Stroke(width), color));
    Polyline(dc_, points.data(), static_cast<int>(points.size()));
  }
  void RoundFrame(int left, int top, int right, int bottom, COLORREF color, int width) const {
    const gdi::ScopedObject pen(dc_, CreatePen(PS_SOLID, Stroke(width), color));
    const gdi::ScopedSelect noBrush(dc_, GetStockObject(NULL_BRUSH));
    const POINT a = At(left, top), b = At(right, bottom);
    const int corner = MulDiv(4, size_, kDesign);
    RoundRect(dc_, a.x, a.y, b.x, b.y, corner, corner);
  }

  static constexpr COLORREF kNone = 0xFFFFFFFFu;

 private:
  template <class Draw>
  void Shape(COLORREF fill, COLORREF outline, Draw draw) const {
    const gdi::ScopedObject brush(dc_, CreateSolidBrush(fill));
    const gdi::ScopedObject pen(dc_, outline == kNone ? nullptr : CreatePen(PS_SOLID, 1, outline));
    const gdi::ScopedSelect noPen(dc_, outline == kNone ? GetStockObject(NULL_PEN) : nullptr);
    draw();
  }

  HDC dc_;
  int x_;
  int y_;
  int size_;
};

// A blue tile with a white "T": a title line.
void DrawTitleStyle(const IconCanvas& c) {
  c.Box(1, 1, 15, 15, kBlue);
  c.Box(4, 4, 12, 6, kPaper);
  c.Box(7, 4, 9, 13, kPaper);
}

// A page with a folded corner and a "#": a page-number line.
void DrawPageNumberStyle(const IconCanvas& c) {
  c.Polygon({{2, 1}, {11, 1}, {14, 4}, {14, 15}, {2, 15}}, kPaper, kInk);
  c.Line({{11, 1}, {11, 4}, {14, 4}}, kInk);
  c.Line({{6, 6}, {5, 13}}, kBlue);
  c.Line({{10, 6}, {9, 13}}, kBlue);
  c.Line({{4, 8}, {12, 8}}, kBlue);
  c.Line({{4, 11}, {12, 11}}, kBlue);
}

// Three bullets with their lines: a list line.
void DrawListLine(const IconCanvas& c) {
  for (const int top : {2, 7, 12}) {
    c.Disc(1, top, 4, top + 3, kGreen);
    c.Box(6, top + 1, 15, top + 2, kInk);
  }
}

// An arrow that stops at a bar: the tab that starts a list item.
void DrawListTab(const IconCanvas& c) {
  c.Box(1, 7, 10, 9, kGreen);
  c.Polygon({{9, 3}, {14, 8}, {9, 13}}, kGreen);
  c.Box(14, 2, 16, 14, kInk);
}

// A grid with a red arrow down its first column: a table read column by column.
void DrawVerticalRead(const IconCanvas& c) {
  c.Box(0, 0, 16, 16, kPaper, kInk);
  c.Line({{0, 5}, {16, 5}}, kGrey);
  c.Line({{0, 10}, {16, 10}}, kGrey);
  c.Line({{6, 0}, {6, 16}}, kGrey);
  c.Line({{11, 0}, {11, 16}}, kGrey);
  c.Box(2, 1, 4, 11, kRed);
  c.Polygon({{0, 10}, {6, 10}, {3, 15}}, kRed);
}

// An orange tile with a two-headed horizontal arrow: the boxes of styles 8 and 9.
void DrawHiddenBox(const IconCanvas& c) {
  c.Box(0, 0, 16, 16, kOrange, kInk);
  c.Box(4, 7, 12, 9, kPaper);
  c.Polygon({{1, 8}, {5, 4}, {5, 12}}, kPaper);
  c.Polygon({{15, 8}, {11, 4}, {11, 12}}, kPaper);
}

// A strip of film with a play arrow: a picture that has frames.
void DrawAnimation(const IconCanvas& c) {
  c.Box(0, 1, 16, 15, kInk);
  for (const int left : {1, 5, 9, 13}) {
    c.Box(left, 2, left + 2, 4, kPaper);
    c.Box(left, 12, left + 2, 14, kPaper);
  }
  c.Polygon({{6, 5}, {11, 8}, {6, 11}}, kOrange);
}

// A pole with a red flag: a link target.
void DrawTarget(const IconCanvas& c) {
  c.Box(3, 1, 5, 15, kInk);
  c.Polygon({{5, 1}, {14, 4}, {5, 8}}, kRed);
}

// Two chain links: a link to somewhere else.
void DrawLink(const IconCanvas& c, int left) {
  c.RoundFrame(left, 5, left + 8, 11, kBlue, 2);
  c.RoundFrame(left + 5, 5, left + 13, 11, kBlue, 2);
}

}  // namespace

bool DrawResourceIcon(HDC dc, int id, int x, int y, int size) {
  if (dc == nullptr) return false;
  const IconCanvas canvas(dc, x, y, size);
  switch (id) {
    case kIconTitleStyle: DrawTitleStyle(canvas); return true;
    case kIconPageNumberStyle: DrawPageNumberStyle(canvas); return true;
    case kIconListLine: DrawListLine(canvas); return true;
    case kIconListTab: DrawListTab(canvas); return true;
    case kIconVerticalRead: DrawVerticalRead(canvas); return true;
    case kIconHiddenBox: DrawHiddenBox(canvas); return true;
    case kIconAnimation: DrawAnimation(canvas); return true;
    default: return false;
  }
}

bool DrawAnchorImage(HDC dc, int index, int x, int y) {
  if (dc == nullptr) return false;
  const IconCanvas canvas(dc, x, y, kDesign);
  switch (index) {
    case 0: DrawTarget(canvas); return true;
    case 1: DrawLink(canvas, 1); return true;
    case 2:
      DrawTarget(IconCanvas(dc, x, y, kDesign / 2 + 4));
      DrawLink(IconCanvas(dc, x + kDesign / 4, y + kDesign / 4, kDesign * 3 / 4), 2);
      return true;
    default: return false;
  }
}
