// Lines, shapes, rectangles and blits of Gdi.h: argument checks, then one Primitive.
#include "platform/gdi/Gdi.h"

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/RasterOps.h"

#include <algorithm>

using namespace gdi;

namespace {

// A handle that yields no device context and a Draw that reports failure both end as FALSE, so
// callers need not check the destination themselves.
BOOL Send(HDC dc, Primitive p) {
  DeviceContext* d = ToDC(dc);
  return d && d->Draw(p) ? TRUE : FALSE;
}

// Fields not set here keep the defaults of Primitive. Callers that need a brush, colour, raster
// operation or source fill it in before sending.
Primitive Shape(Op op, const char* name, std::vector<POINT> points) {
  Primitive p;
  p.op = op;
  p.name = name;
  p.points = std::move(points);
  return p;
}

// The order of the points is fixed: two corners of the bounding box, then the start radial, then
// the end radial.
BOOL ArcShape(HDC dc, Op op, const char* name, int l, int t, int r, int b, int xs, int ys,
              int xe, int ye) {
  return Send(dc, Shape(op, name, {{l, t}, {r, b}, {xs, ys}, {xe, ye}}));
}

}  // namespace

BOOL MoveToEx(HDC dc, int x, int y, POINT* previous) {
  DeviceContext* d = ToDC(dc);
  if (!d) return FALSE;
  if (previous) *previous = d->state().position;
  d->state().position = {x, y};
  return TRUE;
}

BOOL GetCurrentPositionEx(HDC dc, POINT* out) {
  DeviceContext* d = ToDC(dc);
  if (!d || !out) return FALSE;
  *out = d->state().position;
  return TRUE;
}

// The start point is copied before the position moves. The position advances even when Draw fails,
// so a following LineTo continues from the requested end point.
BOOL LineTo(HDC dc, int x, int y) {
  DeviceContext* d = ToDC(dc);
  if (!d) return FALSE;
  POINT from = d->state().position;
  d->state().position = {x, y};
  return d->Draw(Shape(Op::LineTo, "LineTo", {from, {x, y}})) ? TRUE : FALSE;
}

// Unlike LineTo, this neither starts from the current position nor moves it.
BOOL Polyline(HDC dc, const POINT* points, int count) {
  if (!points || count < 2) return FALSE;
  return Send(dc, Shape(Op::Polyline, "Polyline", std::vector<POINT>(points, points + count)));
}

BOOL Polygon(HDC dc, const POINT* points, int count) {
  if (!points || count < 2) return FALSE;
  return Send(dc, Shape(Op::Polygon, "Polygon", std::vector<POINT>(points, points + count)));
}

BOOL PolyBezier(HDC dc, const POINT* points, DWORD count) {
  // Accepts 4, 7, 10 and so on; 5 fails because 4 % 3 is 1. The test for fewer than 4 must stay:
  // count is unsigned, so 0 - 1 wraps to 4294967295, which is divisible by 3 and would pass.
  if (!points || count < 4 || (count - 1) % 3 != 0) return FALSE;
  return Send(dc, Shape(Op::PolyBezier, "PolyBezier", std::vector<POINT>(points, points + count)));
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
  return Send(dc, Shape(Op::Rectangle, "Rectangle", {{left, top}, {right, bottom}}));
}

// The third point carries the corner width and height, not a position, so the origins must not be
// applied to it.
BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height) {
  return Send(dc, Shape(Op::RoundRect, "RoundRect", {{left, top}, {right, bottom}, {width, height}}));
}

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) {
  return Send(dc, Shape(Op::Ellipse, "Ellipse", {{left, top}, {right, bottom}}));
}

BOOL Arc(HDC dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return ArcShape(dc, Op::Arc, "Arc", l, t, r, b, xs, ys, xe, ye);
}

BOOL Pie(HDC dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return ArcShape(dc, Op::Pie, "Pie", l, t, r, b, xs, ys, xe, ye);
}

BOOL Chord(HDC dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return ArcShape(dc, Op::Chord, "Chord", l, t, r, b, xs, ys, xe, ye);
}

// The top byte of the colour is dropped. Success returns the colour asked for, not one read back
// from the surface.
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
  Primitive p = Shape(Op::SetPixel, "SetPixel", {{x, y}});
  p.color = color & 0xFFFFFF;
  return Send(dc, p) ? color & 0xFFFFFF : CLR_INVALID;
}

COLORREF GetPixel(HDC dc, int x, int y) {
  DeviceContext* d = ToDC(dc);
  return d ? d->Pixel(d->ToDevice({x, y})) : CLR_INVALID;
}

// The primitive only borrows the brush pointer for the duration of the call. The result is 1 or 0
// from Send.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  Brush* b = As<Brush>(brush);
  if (!rect || !b) return 0;
  Primitive p = Shape(Op::FillRect, "FillRect", {{rect->left, rect->top}, {rect->right, rect->bottom}});
  p.brush = b;
  return Send(dc, p);
}

int FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
  Brush* b = As<Brush>(brush);
  if (!rect || !b) return 0;
  Primitive p = Shape(Op::FrameRect, "FrameRect", {{rect->left, rect->top}, {rect->right, rect->bottom}});
  p.brush = b;
  return Send(dc, p);
}

BOOL InvertRect(HDC dc, const RECT* rect) {
  if (!rect) return FALSE;
  return Send(dc, Shape(Op::InvertRect, "InvertRect", {{rect->left, rect->top}, {rect->right, rect->bottom}}));
}

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
  // There is no source device context to read from, so an operation that needs one is refused. The
  // second point below is a size, not a corner.
  if (Rop3UsesSource(rop)) return FALSE;
  Primitive p = Shape(Op::PatBlt, "PatBlt", {{x, y}, {width, height}});
  p.rop = rop;
  return Send(dc, p);
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int sx, int sy,
                int sw, int sh, DWORD rop) {
  DeviceContext* s = nullptr;
  // The source handle is looked at only when the raster operation reads a source. Otherwise src is
  // ignored, may be null, and the primitive goes out with a null source.
  if (Rop3UsesSource(rop)) {
    s = ToDC(src);
    if (!s || sw == 0 || sh == 0) return FALSE;
  }
  Primitive p = Shape(Op::Blt, "StretchBlt", {{x, y}, {width, height}});
  p.source = s;
  // The RECT holds x, y, width and height rather than edges: sx 10 and sw 20 store a right of 20,
  // not 30.
  p.sourceRect = RECT{sx, sy, sw, sh};
  p.rop = rop;
  return Send(dest, p);
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int sx, int sy, DWORD rop) {
  DeviceContext* s = nullptr;
  if (Rop3UsesSource(rop)) {
    s = ToDC(src);
    if (!s) return FALSE;
  }
  Primitive p = Shape(Op::Blt, "BitBlt", {{x, y}, {width, height}});
  p.source = s;
  // The source size repeats the destination numbers, but they are read in the source's logical
  // units. Contexts with different mappings can therefore cover different pixel sizes.
  p.sourceRect = RECT{sx, sy, width, height};
  p.rop = rop;
  return Send(dest, p);
}
