// Regions and clipping of Gdi.h.
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiQt.h"

#include "platform/gdi/DeviceContext.h"

#include <QPolygon>

#include <algorithm>

using namespace gdi;

namespace {

// Takes the corners in either order and turns the exclusive right and bottom into QRect's
// inclusive ones: (10, 0, 0, 5) covers columns 0 to 9 and rows 0 to 4. Equal edges give an empty
// rectangle.
QRect Normalised(int left, int top, int right, int bottom) {
  return QRect(QPoint(std::min(left, right), std::min(top, bottom)),
               QPoint(std::max(left, right) - 1, std::max(top, bottom) - 1));
}

// The region kind that the combining, clipping and box calls return.
int Complexity(const QRegion& r) {
  if (r.isEmpty()) return NULLREGION;
  return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

HRGN NewRegion(QRegion r) {
  auto region = std::make_unique<Region>();
  region->region = std::move(r);
  return Make<HRGN>(std::move(region));
}

// An ellipse inscribed in the rectangle, as a region of whole pixels.
QRegion EllipseRegion(const QRect& box) {
  if (box.isEmpty()) return {};
  return QRegion(box, QRegion::Ellipse);
}

}  // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  // Equal edges still give a handle, to an empty region.
  return NewRegion(QRegion(Normalised(left, top, right, bottom)));
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
  return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : nullptr;
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
  return NewRegion(EllipseRegion(Normalised(left, top, right, bottom)));
}

// The width and height are those of the full corner ellipse, so each corner is rounded over half
// of them.
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height) {
  QRect box = Normalised(left, top, right, bottom);
  // At the full size of the box the four ellipses coincide and the result is a plain ellipse.
  // Normalised orders the corners, so the upper bounds do not fall below 0.
  int w = std::clamp(width, 0, box.width()), h = std::clamp(height, 0, box.height());
  // An ellipse one pixel wide or high has a half size of 0 and would round nothing.
  if (w < 2 || h < 2) return NewRegion(QRegion(box));
  // The rectangle less its corners, plus the four corner ellipses.
  QRegion r = QRegion(box.adjusted(w / 2, 0, -(w / 2), 0)) | QRegion(box.adjusted(0, h / 2, 0, -(h / 2)));
  QSize corner(w, h);
  r |= EllipseRegion(QRect(box.topLeft(), corner));
  // The + 1 makes up for the inclusive right(): in a box of columns 0 to 99 with w at 20, the
  // ellipse starts at 80 and ends at 99.
  r |= EllipseRegion(QRect(QPoint(box.right() - w + 1, box.top()), corner));
  r |= EllipseRegion(QRect(QPoint(box.left(), box.bottom() - h + 1), corner));
  r |= EllipseRegion(QRect(QPoint(box.right() - w + 1, box.bottom() - h + 1), corner));
  return NewRegion(r & QRegion(box));
}

HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode) {
  if (!points || count < 0) return nullptr;
  QPolygon poly;
  for (int i = 0; i < count; ++i) poly.append(QPoint(points[i].x, points[i].y));
  // Any mode other than WINDING fills by the odd-even rule. A count of 0 gives an empty region.
  return NewRegion(QRegion(poly, fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill));
}

BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom) {
  Region* r = As<Region>(region);
  if (!r) return FALSE;
  // The region is replaced inside its object, so the handle stays the same.
  r->region = QRegion(Normalised(left, top, right, bottom));
  return TRUE;
}

int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode) {
  Region* d = As<Region>(dest);
  Region* ra = As<Region>(a);
  // RGN_COPY reads only a, so b may be null there; standing in ra lets the shared check below
  // pass.
  Region* rb = mode == RGN_COPY ? ra : As<Region>(b);
  if (!d || !ra || !rb) return ERROR;
  // The result is built apart and stored last, so dest may also be a or b, and an unknown mode
  // leaves it unchanged.
  QRegion result;
  switch (mode) {
    case RGN_AND: result = ra->region & rb->region; break;
    case RGN_OR: result = ra->region | rb->region; break;
    case RGN_XOR: result = ra->region ^ rb->region; break;
    case RGN_DIFF: result = ra->region - rb->region; break;
    case RGN_COPY: result = ra->region; break;
    default: return ERROR;
  }
  d->region = result;
  return Complexity(d->region);
}

int OffsetRgn(HRGN region, int dx, int dy) {
  Region* r = As<Region>(region);
  if (!r) return ERROR;
  r->region.translate(dx, dy);
  return Complexity(r->region);
}

int GetRgnBox(HRGN region, RECT* out) {
  Region* r = As<Region>(region);
  if (!r || !out) return ERROR;
  // The box is given with exclusive right and bottom, hence the + 1; an empty region gives all
  // zeros together with NULLREGION.
  QRect box = r->region.boundingRect();
  *out = r->region.isEmpty() ? RECT{} : RECT{box.left(), box.top(), box.right() + 1, box.bottom() + 1};
  return Complexity(r->region);
}

BOOL PtInRegion(HRGN region, int x, int y) {
  Region* r = As<Region>(region);
  // Right and bottom edges lie outside: a region made from (0, 0, 10, 10) contains (9, 9) but not
  // (10, 10).
  return r && r->region.contains(QPoint(x, y)) ? TRUE : FALSE;
}

BOOL RectInRegion(HRGN region, const RECT* rect) {
  Region* r = As<Region>(region);
  if (!r || !rect) return FALSE;
  return r->region.intersects(Normalised(rect->left, rect->top, rect->right, rect->bottom)) ? TRUE : FALSE;
}

BOOL EqualRgn(HRGN a, HRGN b) {
  Region* ra = As<Region>(a);
  Region* rb = As<Region>(b);
  // Two null handles do not compare equal: both have to resolve to a region.
  return ra && rb && ra->region == rb->region ? TRUE : FALSE;
}

namespace {

// Shared path of the four region drawing calls: it checks the handles, packs a Primitive and
// leaves the drawing to the DC's Draw.
BOOL DrawRegion(HDC dc, HRGN region, HBRUSH brush, Op op, const char* name, SIZE frame = {}) {
  DeviceContext* d = ToDC(dc);
  Region* r = As<Region>(region);
  Brush* b = nullptr;
  // Filling and framing need a brush of their own. For the other two the brush stays null, which
  // RecordingDC, for one, takes as the DC's selected brush.
  if (op == Op::FillRgn || op == Op::FrameRgn) {
    b = As<Brush>(brush);
    if (!b) return FALSE;
  }
  if (!d || !r) return FALSE;
  Primitive p;
  p.op = op;
  p.name = name;
  // The region goes over in its own coordinates; no mapping is applied here.
  p.region = r->region;
  p.brush = b;
  p.frame = frame;
  return d->Draw(p) ? TRUE : FALSE;
}

}  // namespace

BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush) {
  return DrawRegion(dc, region, brush, Op::FillRgn, "FillRgn");
}
BOOL FrameRgn(HDC dc, HRGN region, HBRUSH brush, int width, int height) {
  return DrawRegion(dc, region, brush, Op::FrameRgn, "FrameRgn", {width, height});
}
BOOL InvertRgn(HDC dc, HRGN region) { return DrawRegion(dc, region, nullptr, Op::InvertRgn, "InvertRgn"); }
BOOL PaintRgn(HDC dc, HRGN region) { return DrawRegion(dc, region, nullptr, Op::PaintRgn, "PaintRgn"); }

// --- clipping ---

int ExtSelectClipRgn(HDC dc, HRGN region, int mode) {
  DeviceContext* d = ToDC(dc);
  if (!d) return ERROR;
  // An unset clip means no clipping at all, while a set but empty region hides everything.
  std::optional<QRegion>& clip = d->state().clip;
  if (!region) {
    // Only RGN_COPY gives a null region a meaning, that of removing the clip; the other modes need
    // a region to combine with.
    if (mode != RGN_COPY) return ERROR;
    clip.reset();
    return SIMPLEREGION;
  }
  Region* r = As<Region>(region);
  if (!r) return ERROR;
  // Without a clip the whole surface stands in, so RGN_DIFF with the left half of a 100 by 100
  // surface leaves the right half.
  QRegion current = clip ? *clip : QRegion(QRect(QPoint(), d->DeviceSize()));
  switch (mode) {
    case RGN_AND: clip = current & r->region; break;
    case RGN_OR: clip = current | r->region; break;
    case RGN_XOR: clip = current ^ r->region; break;
    case RGN_DIFF: clip = current - r->region; break;
    case RGN_COPY: clip = r->region; break;
    default: return ERROR;
  }
  return Complexity(*clip);
}

int SelectClipRgn(HDC dc, HRGN region) { return ExtSelectClipRgn(dc, region, RGN_COPY); }

namespace {

// Unlike a clip region, which is used as it stands, the rectangle is in logical units and is
// mapped to the device first. The clip is set afterwards, even if it was unset before.
int ClipWithRect(HDC dc, int left, int top, int right, int bottom, bool exclude) {
  DeviceContext* d = ToDC(dc);
  if (!d) return ERROR;
  QRegion rect(d->ToDeviceRect(left, top, right, bottom));
  std::optional<QRegion>& clip = d->state().clip;
  QRegion current = clip ? *clip : QRegion(QRect(QPoint(), d->DeviceSize()));
  clip = exclude ? current - rect : current & rect;
  return Complexity(*clip);
}

}  // namespace

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
  return ClipWithRect(dc, left, top, right, bottom, false);
}

int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom) {
  return ClipWithRect(dc, left, top, right, bottom, true);
}

int GetClipBox(HDC dc, RECT* out) {
  DeviceContext* d = ToDC(dc);
  if (!d || !out) return ERROR;
  // The answer rests on EffectiveClip(), not on state().clip, which GetClipRgn reads.
  std::optional<QRegion> clip = d->EffectiveClip();
  QRegion visible = clip ? *clip : QRegion(QRect(QPoint(), d->DeviceSize()));
  if (visible.isEmpty()) {
    *out = RECT{};
    return NULLREGION;
  }
  QRect box = visible.boundingRect();
  POINT a = d->ToLogical(box.topLeft());
  // The exclusive corner is formed in device pixels before mapping, as one pixel need not be one
  // logical unit.
  POINT b = d->ToLogical(box.bottomRight() + QPoint(1, 1));
  *out = RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  // The mapping may flip an axis, so the corners are put in order again above, while the kind
  // comes from the device region.
  return Complexity(visible);
}

int GetClipRgn(HDC dc, HRGN out) {
  DeviceContext* d = ToDC(dc);
  Region* r = As<Region>(out);
  if (!d || !r) return -1;
  // The result 0 means that no clip is set, and out then keeps its old content.
  if (!d->state().clip) return 0;
  r->region = *d->state().clip;
  return 1;
}

QRegion GdiRegionOf(HRGN region) {
  Region* r = As<Region>(region);
  // A handle that is no region gives an empty region, just as a truly empty one does.
  return r ? r->region : QRegion();
}

HRGN GdiCreateRegion(const QRegion& region) { return NewRegion(region); }
