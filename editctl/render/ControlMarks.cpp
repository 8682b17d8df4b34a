#include "editctl/render/ControlMarks.h"

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiHandles.h"

#include <algorithm>
#include <span>

namespace {

// Shapes are written in hundredths of the cell height, x from the left edge of the
// mark, y from the top of the cell.
enum class Shape {
  Band,     // horizontal bar from p[0] to p[1] (same y), `thick` high
  Bar,      // vertical bar from p[0] to p[1] (same x), `thick` wide
  Polygon,  // p[0..count), filled or outlined
  Ellipse,  // bounded by p[0] and p[1], filled or outlined
  Stroke,   // polyline through p[0..count), `thick` wide
};

struct Part {
  Shape shape;
  int count;
  POINT p[4];
  bool filled = false;
  int thick = 6;
};

struct Mark {
  MarkSet set;
  char16_t ch;
  int advance;  // hundredths of the cell height
  std::span<const Part> parts;
  bool mirrored = false;  // drawn right to left
};

// Word-division marks: first and second mark of each type, 0.5 em wide, low in the cell
// where the space they stand for lies.
constexpr Part kTriangle[] = {{Shape::Polygon, 3, {{10, 88}, {40, 88}, {25, 62}}}};
constexpr Part kTriangleFilled[] = {{Shape::Polygon, 3, {{10, 88}, {40, 88}, {25, 62}}, true}};
constexpr Part kBar[] = {{Shape::Bar, 2, {{25, 45}, {25, 90}}, false, 7}};
constexpr Part kDoubleBar[] = {{Shape::Bar, 2, {{17, 45}, {17, 90}}, false, 7},
                               {Shape::Bar, 2, {{33, 45}, {33, 90}}, false, 7}};
constexpr Part kCircle[] = {{Shape::Ellipse, 2, {{12, 62}, {38, 88}}}};
constexpr Part kCircleFilled[] = {{Shape::Ellipse, 2, {{12, 62}, {38, 88}}, true}};
constexpr Part kSquare[] = {{Shape::Polygon, 4, {{13, 63}, {37, 63}, {37, 87}, {13, 87}}}};
constexpr Part kSquareFilled[] = {
    {Shape::Polygon, 4, {{13, 63}, {37, 63}, {37, 87}, {13, 87}}, true}};
constexpr Part kBracket[] = {{Shape::Stroke, 4, {{8, 70}, {8, 88}, {42, 88}, {42, 70}}}};
constexpr Part kDoubleBracket[] = {{Shape::Stroke, 4, {{6, 68}, {6, 90}, {44, 90}, {44, 68}}},
                                   {Shape::Stroke, 4, {{16, 68}, {16, 81}, {34, 81}, {34, 68}}}};
constexpr Part kDiamond[] = {{Shape::Polygon, 4, {{25, 58}, {40, 74}, {25, 90}, {10, 74}}}};
constexpr Part kDiamondFilled[] = {
    {Shape::Polygon, 4, {{25, 58}, {40, 74}, {25, 90}, {10, 74}}, true}};
constexpr Part kDot[] = {{Shape::Ellipse, 2, {{19, 78}, {31, 90}}, true}};
constexpr Part kTwoDots[] = {{Shape::Ellipse, 2, {{8, 78}, {20, 90}}, true},
                             {Shape::Ellipse, 2, {{30, 78}, {42, 90}}, true}};
constexpr Part kSlash[] = {{Shape::Stroke, 2, {{12, 90}, {38, 55}}}};
constexpr Part kDoubleSlash[] = {{Shape::Stroke, 2, {{6, 90}, {28, 55}}},
                                 {Shape::Stroke, 2, {{22, 90}, {44, 55}}}};

// Arrow heads, one em wide, tip at the right (mirrored for the left heads).
constexpr Part kHead[] = {{Shape::Band, 2, {{0, 50}, {60, 50}}},
                          {Shape::Polygon, 3, {{55, 32}, {100, 50}, {55, 68}}, true}};
constexpr Part kDoubleHead[] = {{Shape::Band, 2, {{0, 42}, {82, 42}}, false, 5},
                                {Shape::Band, 2, {{0, 58}, {82, 58}}, false, 5},
                                {Shape::Stroke, 3, {{58, 24}, {100, 50}, {58, 76}}}};
// The ends of a right arrow over a left arrow.
constexpr Part kPairLeftEnd[] = {{Shape::Band, 2, {{0, 33}, {100, 33}}},
                                 {Shape::Band, 2, {{40, 67}, {100, 67}}},
                                 {Shape::Polygon, 3, {{45, 51}, {0, 67}, {45, 83}}, true}};
constexpr Part kPairRightEnd[] = {{Shape::Band, 2, {{0, 33}, {60, 33}}},
                                  {Shape::Polygon, 3, {{55, 17}, {100, 33}, {55, 49}}, true},
                                  {Shape::Band, 2, {{0, 67}, {100, 67}}}};

constexpr Mark kMarks[] = {
    {MarkSet::WordDivision, u'0', 50, kTriangle},
    {MarkSet::WordDivision, u'1', 50, kTriangleFilled},
    {MarkSet::WordDivision, u'2', 50, kBar},
    {MarkSet::WordDivision, u'3', 50, kDoubleBar},
    {MarkSet::WordDivision, u'4', 50, kCircle},
    {MarkSet::WordDivision, u'5', 50, kCircleFilled},
    {MarkSet::WordDivision, u'6', 50, kSquare},
    {MarkSet::WordDivision, u'7', 50, kSquareFilled},
    {MarkSet::WordDivision, u'@', 50, kBracket},
    {MarkSet::WordDivision, u'A', 50, kDoubleBracket},
    {MarkSet::WordDivision, u'B', 50, kDiamond},
    {MarkSet::WordDivision, u'C', 50, kDiamondFilled},
    {MarkSet::WordDivision, u'D', 50, kDot},
    {MarkSet::WordDivision, u'E', 50, kTwoDots},
    {MarkSet::WordDivision, u'F', 50, kSlash},
    {MarkSet::WordDivision, u'G', 50, kDoubleSlash},
    {MarkSet::ArrowHead, u'!', 100, kHead, true},
    {MarkSet::ArrowHead, u'"', 100, kHead},
    {MarkSet::ArrowHead, u'#', 100, kDoubleHead, true},
    {MarkSet::ArrowHead, u'$', 100, kDoubleHead},
    {MarkSet::ArrowHead, u'2', 100, kPairLeftEnd},
    {MarkSet::ArrowHead, u'3', 100, kPairRightEnd},
};

const Mark* Find(MarkSet set, char16_t ch) {
  for (const Mark& m : kMarks)
    if (m.set == set && m.ch == ch) return &m;
  return nullptr;
}

// Maps mark units into device coordinates of one drawing.
class Placement {
 public:
  Placement(const Mark& m, int x, int y, int height) : m_(m), x_(x), y_(y), h_(height) {}
  int X(LONG u) const { return x_ + MulDiv(m_.mirrored ? m_.advance - u : u, h_, 100); }
  int Y(LONG u) const { return y_ + MulDiv(u, h_, 100); }
  POINT At(POINT u) const { return {X(u.x), Y(u.y)}; }
  int Thickness(int units) const { return std::max(1, MulDiv(units, h_, 100)); }

 private:
  const Mark& m_;
  int x_, y_, h_;
};

void DrawPart(HDC dc, const Part& part, const Placement& at, COLORREF color) {
  switch (part.shape) {
    case Shape::Band:
    case Shape::Bar: {
      int t = at.Thickness(part.thick);
      RECT r;
      if (part.shape == Shape::Band) {
        int x0 = at.X(part.p[0].x), x1 = at.X(part.p[1].x);
        r.left = std::min(x0, x1);
        r.right = std::max(x0, x1);
        r.top = at.Y(part.p[0].y) - t / 2;
        r.bottom = r.top + t;
      } else {
        r.left = at.X(part.p[0].x) - t / 2;
        r.right = r.left + t;
        r.top = at.Y(part.p[0].y);
        r.bottom = at.Y(part.p[1].y);
      }
      HBRUSH brush = CreateSolidBrush(color);
      FillRect(dc, &r, brush);
      DeleteObject(brush);
      return;
    }
    case Shape::Polygon:
    case Shape::Ellipse:
    case Shape::Stroke: {
      // A filled shape is outlined with a one-pixel pen of its colour, so that it covers
      // its edges as a glyph would.
      int width = part.filled ? 1 : at.Thickness(part.thick);
      const gdi::ScopedObject pen(dc, CreatePen(PS_SOLID, width, color));
      const gdi::ScopedObject brush(dc, part.filled ? CreateSolidBrush(color) : nullptr);
      const gdi::ScopedSelect noBrush(dc, part.filled ? nullptr : GetStockObject(NULL_BRUSH));
      POINT pts[4];
      for (int i = 0; i < part.count; ++i) pts[i] = at.At(part.p[i]);
      if (part.shape == Shape::Polygon) {
        Polygon(dc, pts, part.count);
      } else if (part.shape == Shape::Stroke) {
        Polyline(dc, pts, part.count);
      } else {
        Ellipse(dc, std::min(pts[0].x, pts[1].x), pts[0].y, std::max(pts[0].x, pts[1].x) + 1,
                pts[1].y + 1);
      }
      return;
    }
  }
}

}  // namespace

bool IsControlMark(MarkSet set, char16_t ch) { return Find(set, ch) != nullptr; }

SIZE MeasureControlMark(MarkSet set, char16_t ch, int height) {
  const Mark* m = Find(set, ch);
  if (!m || height < 1) return {0, 0};
  return {std::max(1, MulDiv(m->advance, height, 100)), height};
}

bool DrawControlMark(HDC dc, MarkSet set, char16_t ch, int x, int y, int height,
                     COLORREF color) {
  const Mark* m = Find(set, ch);
  if (!m || height < 1) return false;
  Placement at(*m, x, y, height);
  for (const Part& part : m->parts) DrawPart(dc, part, at, color);
  return true;
}
