/*
 * Renders DeviceContext primitives through Qt, onto a caller's image, a memory DC's selected
 * bitmap, or a vector painter such as the one recording into a QPicture. Draw picks a handler by
 * op; it converts logical points to device pixels, builds Qt pens and brushes from the current
 * state, and ends in Paint, ApplyToRegion, the blit code or a straight surface copy. Plain drawing
 * on colour pixels goes through a painter left open between calls, at most one per thread. Code
 * that touches an image's pixels directly must first end that painter with FinishDrawingOn.
 */
#include "platform/gdi/PainterDC.h"

#include <QFontMetrics>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "platform/gdi/RasterOps.h"
#include "platform/gdi/ResolvedFont.h"

namespace gdi {
namespace {

// Hatch patterns, 8 x 8, one byte per row, most significant bit leftmost.
constexpr unsigned char kHatches[6][8] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF},  // HS_HORIZONTAL
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},  // HS_VERTICAL
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // HS_FDIAGONAL "\"
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // HS_BDIAGONAL "/"
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0xFF},  // HS_CROSS
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // HS_DIAGCROSS
};

// Dash patterns in pixels of a one-pixel pen (cosmetic), and in pen widths of a
// geometric pen, by line style.
struct DashPattern {
  // Matched against the pen's style word masked to its line style.
  UINT style;
  // Alternating dash and gap lengths. Qt counts them in pen widths, which equal pixels here
  // because the cosmetic pen is one pixel wide.
  QList<qreal> cosmetic;
  QList<qreal> geometric;
};
// Styles without an entry, such as PS_SOLID and PS_INSIDEFRAME, leave the QPen solid.
const DashPattern kDashes[] = {
    {PS_DASH, {18, 6}, {3, 1}},
    {PS_DOT, {3, 3}, {1, 1}},
    {PS_DASHDOT, {9, 6, 3, 6}, {3, 1, 1, 1}},
    {PS_DASHDOTDOT, {9, 3, 3, 3, 3, 3}, {3, 1, 1, 1, 1, 1}},
    {PS_ALTERNATE, {1, 1}, {1, 1}},
};

// Serves the vector painter only, which has no pixels to combine; pixel surfaces get their mix
// modes from CombineLayer. Modes not listed here draw with ordinary source-over.
QPainter::CompositionMode PictureMix(int mix) {
  switch (mix) {
    case R2_XORPEN:
      return QPainter::RasterOp_SourceXorDestination;
    case R2_MASKPEN:
      return QPainter::RasterOp_SourceAndDestination;
    case R2_MERGEPEN:
      return QPainter::RasterOp_SourceOrDestination;
    case R2_NOT:
      return QPainter::RasterOp_NotDestination;
    case R2_NOTCOPYPEN:
      return QPainter::RasterOp_NotSource;
    case R2_NOTXORPEN:
      return QPainter::RasterOp_NotSourceXorDestination;
    default:
      return QPainter::CompositionMode_SourceOver;
  }
}

// The vector counterpart of CombineRop3 for blits. Codes not listed replace the destination with
// the source.
QPainter::CompositionMode PictureRop(DWORD rop) {
  switch (rop) {
    case SRCAND:
      return QPainter::RasterOp_SourceAndDestination;
    case SRCPAINT:
      return QPainter::RasterOp_SourceOrDestination;
    case SRCINVERT:
      return QPainter::RasterOp_SourceXorDestination;
    case NOTSRCCOPY:
      return QPainter::RasterOp_NotSource;
    default:
      return QPainter::CompositionMode_Source;
  }
}

// The pixels a blit covers from corner a towards the exclusive corner b; a negative
// extent runs leftwards (or upwards) from a, which mirrors the image.
QRect BlitRect(QPoint a, QPoint b) {
  // The corner a is always inside and b always outside. From 10 to 15 this covers pixels 10 to 14,
  // from 10 to 5 it covers 6 to 10, five pixels either way. Equal corners give right = left - 1,
  // an empty rectangle.
  int l = b.x() < a.x() ? b.x() + 1 : a.x(), r = b.x() < a.x() ? a.x() : b.x() - 1;
  int t = b.y() < a.y() ? b.y() + 1 : a.y(), bt = b.y() < a.y() ? a.y() : b.y() - 1;
  return QRect(QPoint(l, t), QPoint(r, bt));
}

QPolygon DevicePolygon(const DeviceContext& dc, const std::vector<POINT>& points) {
  QPolygon poly;
  poly.reserve(static_cast<int>(points.size()));
  for (POINT p : points) poly.append(dc.ToDevice(p));
  return poly;
}

// The parametric angle (degrees, counter-clockwise on screen) of the point where the
// radial from the centre of `box` through `p` meets the ellipse.
qreal RadialAngle(const QRectF& box, QPoint p) {
  // The radii are kept at 0.5 or more because they divide below. Dividing each offset by its
  // radius turns the ellipse into a circle, so atan2 yields the parametric angle that QPainterPath
  // arcs expect; y is negated because device y grows downwards.
  qreal rx = std::max<qreal>(box.width() / 2, 0.5), ry = std::max<qreal>(box.height() / 2, 0.5);
  QPointF c = box.center();
  return std::atan2(-(p.y() - c.y()) / ry, (p.x() - c.x()) / rx) * 180.0 / M_PI;
}

// The DC of this thread whose painter is open between calls, if any.
thread_local PainterDC* t_keeper = nullptr;

}  // namespace

void FinishDrawingOn(const QImage* image) {
  // Only the calling thread's open painter can be ended here. A null image matches whatever
  // surface it is on.
  if (t_keeper != nullptr && (image == nullptr || t_keeper->keptOn_ == image)) t_keeper->FinishDrawing();
}

// Indexed by the numeric value of Op, so the entries must stay in the enum's order; the assertion
// in Draw checks the count but not the order. The arc entries share one handler, which tells them
// apart by p.op.
const PainterDC::Handler PainterDC::kHandlers[] = {
    &PainterDC::DrawLineTo,    &PainterDC::DrawPolyline,   &PainterDC::DrawPolygon,  &PainterDC::DrawBezier,
    &PainterDC::DrawRectangle, &PainterDC::DrawRoundRect,  &PainterDC::DrawEllipse,  &PainterDC::DrawArcFamily,
    &PainterDC::DrawArcFamily, &PainterDC::DrawArcFamily,  &PainterDC::DrawSetPixel, &PainterDC::DrawFillRect,
    &PainterDC::DrawFrameRect, &PainterDC::DrawInvertRect, &PainterDC::DrawPatBlt,   &PainterDC::DrawBlt,
    &PainterDC::DrawText,      &PainterDC::DrawFillRgn,    &PainterDC::DrawFrameRgn, &PainterDC::DrawInvertRgn,
    &PainterDC::DrawPaintRgn,  &PainterDC::DrawMetafile,   &PainterDC::DrawImage,
};

PainterDC::PainterDC(QImage* image, QPoint origin) : DeviceContext(Type::Image), image_(image), origin_(origin) {
  // Another DC may still have its painter open on this image, and convertTo below can replace the
  // pixel buffer under it.
  FinishDrawingOn(image_);
  if (image_->format() != QImage::Format_RGB32 && image_->format() != QImage::Format_ARGB32_Premultiplied) {
    image_->convertTo(QImage::Format_RGB32);
  }
}

// A memory DC starts with a 1 x 1 monochrome bitmap selected, so it has a surface before the
// caller selects one. The registry owns the bitmap; the raw pointer is kept so that the destructor
// can unregister it.
PainterDC::PainterDC() : DeviceContext(Type::Memory) {
  auto bitmap = std::make_unique<Bitmap>();
  bitmap->image = NewImage(1, 1);
  bitmap->mono = true;
  bitmap->stock = true;  // the caller cannot delete it; it goes with this DC
  defaultBitmap_ = bitmap.get();
  Register(std::move(bitmap));
  Select(defaultBitmap_);
}

// Records into a QPicture. An empty frame is allowed: TakeMetafile then uses the bounds of what
// was drawn.
PainterDC::PainterDC(const QRect& frame)
    : DeviceContext(Type::Metafile), picture_(std::make_unique<QPicture>()), frame_(frame) {
  vectorPainter_ = std::make_unique<QPainter>(picture_.get());
}

// Painters are ended first, while the surfaces they draw on still exist; only then is the default
// bitmap let go and freed.
PainterDC::~PainterDC() {
  FinishDrawing();
  if (vectorPainter_) vectorPainter_->end();
  if (defaultBitmap_) {
    ReleaseAll();  // no state may hold the default bitmap once it is gone
    Unregister(defaultBitmap_);
  }
}

// Ends the recording and hands it over, so it works once: a second call, or a call on a DC that
// records no picture, returns null. The painter must end before the picture is read or moved.
// Afterwards this DC has neither painter nor picture.
std::unique_ptr<EnhMetaFile> PainterDC::TakeMetafile() {
  if (!picture_) return nullptr;
  vectorPainter_->end();
  vectorPainter_.reset();
  auto metafile = std::make_unique<EnhMetaFile>();
  QRect bounds = picture_->boundingRect();
  metafile->frame = frame_.isEmpty() ? bounds : frame_;
  metafile->picture = std::move(*picture_);
  picture_.reset();
  return metafile;
}

void PainterDC::FinishDrawing() {
  if (!kept_) return;
  // A set keptSetup_ means exactly one save() from SetUpKeptPainter is outstanding, and it is
  // balanced before the painter ends.
  if (keptSetup_) kept_->restore();
  keptSetup_.reset();
  kept_->end();
  kept_.reset();
  keptOn_ = nullptr;
  if (t_keeper == this) t_keeper = nullptr;
}

// Returns the open painter if it is already on this surface, otherwise ends the thread's open one
// and begins anew. kept_, keptOn_ and t_keeper are set together here and cleared together in
// FinishDrawing, so t_keeper names the DC that holds an open painter.
QPainter& PainterDC::KeptPainter(QImage& surface) {
  if (kept_ && keptOn_ == &surface) return *kept_;
  FinishDrawingOn(nullptr);  // this DC's painter on another surface, or another DC's
  kept_ = std::make_unique<QPainter>(&surface);
  keptOn_ = &surface;
  t_keeper = this;
  return *kept_;
}

void PainterDC::SetUpKeptPainter(QPainter& p) {
  // The key for everything the setup below depends on. A state value newly used in SetUpPainter or
  // in the clip must be added to it, or the open painter would go on drawing with the old value.
  KeptSetup now{state().clip, systemClip, state().bkMode, state().bkColor, state().brushOrg, antialias};
  if (keptSetup_ == now) return;
  if (keptSetup_) p.restore();  // back to the painter as begun
  p.save();
  p.translate(origin_);
  SetUpPainter(p);
  // The painter already works in device coordinates, so the clip is moved back from image pixels.
  // With origin (10, 20), image pixel (10, 20) is device pixel (0, 0).
  p.setClipRegion(ImageClip().translated(-origin_));
  keptSetup_ = std::move(now);
}

// The image that receives pixels, or null for a DC that has only a vector painter. A memory DC's
// surface changes whenever another bitmap is selected, so callers ask again for each operation.
QImage* PainterDC::Surface() const {
  if (image_) return image_;
  if (type() == Type::Memory && state().bitmap) return &state().bitmap->image;
  return nullptr;
}

bool PainterDC::Mono() const { return type() == Type::Memory && state().bitmap && state().bitmap->mono; }

QSize PainterDC::DeviceSize() const {
  // Only the part of the image right of and below the origin counts: an 800 x 600 image with
  // origin (10, 20) reports 790 x 580.
  if (QImage* s = Surface()) return image_ ? s->size() - QSize(origin_.x(), origin_.y()) : s->size();
  return frame_.size();
}

int PainterDC::BitsPerPixel() const { return Mono() ? 1 : 32; }

int PainterDC::Technology() const { return picture_ ? DT_METAFILE : DT_RASDISPLAY; }

// Leaves the DC without a surface; it draws once SetVectorPainter has given it a painter. The size
// is kept in frame_, from which DeviceSize reports it.
PainterDC::PainterDC(Type type, QSize deviceSize) : DeviceContext(type), frame_(QPoint(0, 0), deviceSize) {}

void PainterDC::SetVectorPainter(std::unique_ptr<QPainter> painter) { vectorPainter_ = std::move(painter); }

// The drawable area in image pixels, not device coordinates. It is cut to the image in every case,
// so the code that writes pixels directly can rely on it for its bounds.
QRegion PainterDC::ImageClip() const {
  QImage* s = Surface();
  if (!s) return {};
  std::optional<QRegion> clip = EffectiveClip();
  QRegion r = clip ? clip->translated(origin_) : QRegion(s->rect());
  return r & s->rect();
}

COLORREF PainterDC::Pixel(QPoint device) const {
  QImage* s = Surface();
  QPoint at = device + origin_;
  // A point outside the clip is refused even when the image has a pixel there.
  if (!s || !ImageClip().contains(at)) return CLR_INVALID;
  FinishDrawingOn(s);
  return ToColorRef(s->pixel(at));
}

// Copies device pixels into a new image of the requested size; whatever lies outside the surface
// stays black. Because the result is a copy, a blit may afterwards write to the same surface. It
// is null only when there is no surface.
QImage PainterDC::Grab(const QRect& device) const {
  QImage* s = Surface();
  if (!s) return {};
  QImage out = NewImage(device.width(), device.height());
  QRect from = device.translated(origin_) & s->rect();
  if (from.isEmpty()) return out;
  FinishDrawingOn(s);
  QPainter p(&out);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  // Places the part that exists at its offset within the request. Asking for x from -2 with width
  // 5 at origin 0 finds columns 0 to 2 and draws them at x = 2.
  p.drawImage(from.topLeft() - origin_ - device.topLeft(), *s, from);
  return out;
}

// The state shared by the painters used for drawing: kept, temporary and vector. Clip and
// translation are left to the caller because they differ by target.
void PainterDC::SetUpPainter(QPainter& p) const {
  p.setRenderHint(QPainter::Antialiasing, antialias);
  p.setBackgroundMode(state().bkMode == OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
  p.setBackground(QColor(ToRgb(state().bkColor)));
  p.setBrushOrigin(state().brushOrg.x, state().brushOrg.y);
}

// Runs a drawing callback, which works in device coordinates, on the right target for the mix mode
// and surface. deviceBounds must cover all that the callback draws: mixed drawing outside it is
// lost, and on a monochrome bitmap pixels outside it are not reduced to black and white.
// restoresPainter promises that the callback undoes its own changes, which saves a save and
// restore on the kept painter.
void PainterDC::Paint(const QRect& deviceBounds, bool useMix, const std::function<void(QPainter&)>& paint,
                      bool restoresPainter) {
  int mix = useMix ? state().rop2 : R2_COPYPEN;
  if (mix == R2_NOP) return;
  if (vectorPainter_) {
    QPainter& p = *vectorPainter_;
    p.save();
    SetUpPainter(p);
    if (std::optional<QRegion> clip = EffectiveClip()) p.setClipRegion(*clip);
    p.setCompositionMode(PictureMix(mix));
    paint(p);
    p.restore();
    return;
  }
  QImage* surface = Surface();
  if (!surface) return;
  // The fast path: a plain copy onto colour pixels needs no work after painting, so the painter
  // can stay open for the next call.
  if (mix == R2_COPYPEN && !Mono()) {
    QPainter& p = KeptPainter(*surface);
    SetUpKeptPainter(p);
    if (restoresPainter) {
      paint(p);
      return;
    }
    p.save();
    paint(p);
    p.restore();
    return;
  }
  // The pixels are combined (or made monochrome) directly below.
  FinishDrawingOn(surface);
  QRegion clip = ImageClip();
  // Monochrome with a plain copy: paint in colour straight onto the bitmap. The painter's scope
  // ends before ToMonochrome rewrites the pixels.
  if (mix == R2_COPYPEN) {
    QPainter p(surface);
    p.translate(origin_);
    SetUpPainter(p);
    p.setClipRegion(clip.translated(-origin_));
    paint(p);
  } else {
    QRect area = deviceBounds.translated(origin_) & clip.boundingRect();
    if (area.isEmpty()) return;
    // Other mix modes paint on a transparent layer first, so that CombineLayer can tell painted
    // pixels from untouched ones and apply the mix to the surface.
    QImage layer(area.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
      QPainter p(&layer);
      // Shifts device coordinates so that the area's corner lands on layer pixel (0, 0): with
      // origin (0, 0) and an area starting at (30, 40), device point (30, 40) is drawn at the
      // layer's corner.
      p.translate(origin_ - area.topLeft());
      SetUpPainter(p);
      paint(p);
    }
    CombineLayer(*surface, layer, area.topLeft(), mix, clip);
  }
  if (Mono()) ToMonochrome(*surface, deviceBounds.translated(origin_));
}

// Translates the selected pen at the moment of drawing, because its width depends on the current
// mapping. No pen and PS_NULL both give a pen that draws nothing.
QPen PainterDC::MakePen() const {
  const Pen* pen = state().pen;
  if (!pen || pen->lineStyle() == PS_NULL) return QPen(Qt::NoPen);
  bool geometric = (pen->style & PS_TYPE_MASK) == PS_GEOMETRIC;
  // Width 0 or 1 stays one pixel under any mapping unless the pen is geometric; other widths are
  // scaled and never fall below one pixel.
  int width = pen->width <= 1 && !geometric ? 1 : std::max(1, ToDeviceWidth(pen->width));
  QPen q(QColor(ToRgb(pen->color)));
  q.setWidth(width);
  if (width == 1 && !geometric) {
    q.setCapStyle(Qt::FlatCap);  // a line leaves out its last pixel
    q.setJoinStyle(Qt::MiterJoin);
  } else {
    static constexpr Qt::PenCapStyle kCaps[] = {Qt::RoundCap, Qt::SquareCap, Qt::FlatCap};
    static constexpr Qt::PenJoinStyle kJoins[] = {Qt::RoundJoin, Qt::BevelJoin, Qt::MiterJoin};
    // The style bits shift down to an index: PS_ENDCAP_FLAT, 0x200, becomes 2 and picks FlatCap.
    // Larger values are held at 2 to stay inside the table; joins work the same way.
    q.setCapStyle(kCaps[std::min<UINT>((pen->style & PS_ENDCAP_MASK) >> 8, 2)]);
    q.setJoinStyle(kJoins[std::min<UINT>((pen->style & PS_JOIN_MASK) >> 12, 2)]);
  }
  UINT style = pen->lineStyle();
  // Pens of CreatePen draw dashes only when they are one pixel wide.
  bool dashes = pen->extended || width == 1;
  if (style == PS_USERSTYLE && !pen->userStyle.empty()) {
    QList<qreal> pattern;
    // Qt measures dashes in pen widths, so a geometric entry is divided by the width: 12 with a
    // 4-pixel pen becomes 3. An entry of zero counts as 1.
    for (DWORD d : pen->userStyle) pattern.append(std::max<qreal>(d, 1) / (geometric ? width : 1));
    // Qt needs dash and gap in pairs, so an odd list repeats its last entry: 5, 3, 2 becomes 5, 3,
    // 2, 2.
    if (pattern.size() % 2) pattern.append(pattern.back());
    q.setDashPattern(pattern);
  } else if (dashes) {
    for (const DashPattern& d : kDashes) {
      if (d.style == style) q.setDashPattern(geometric ? d.geometric : d.cosmetic);
    }
  }
  return q;
}

// Hatched and monochrome pattern brushes take colours from the DC's state, so the QBrush is built
// for each drawing call and must not be kept across a change of text or background colour or mode.
// A null brush paints nothing.
QBrush PainterDC::MakeBrush(const Brush* brush) const {
  if (!brush || brush->style == BS_NULL) return QBrush(Qt::NoBrush);
  if (brush->style == BS_SOLID) return QBrush(QColor(ToRgb(brush->color)));
  bool opaque = state().bkMode == OPAQUE;
  QRgb fore = ToRgb(brush->color) | 0xFF000000u;
  // In transparent mode the gaps of a hatch are fully transparent pixels, so what lies beneath
  // stays visible.
  QRgb back = opaque ? ToRgb(state().bkColor) | 0xFF000000u : 0u;
  if (brush->style == BS_HATCHED) {
    QImage tile(8, 8, QImage::Format_ARGB32_Premultiplied);
    // An unknown hatch number is clamped to the nearest valid row of the table.
    const unsigned char* rows = kHatches[std::clamp(brush->hatch, 0, 5)];
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) tile.setPixel(x, y, (rows[y] >> (7 - x)) & 1 ? fore : back);
    return QBrush(tile);
  }
  if (brush->monoPattern) {
    QImage tile = brush->pattern.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QRgb text = ToRgb(state().textColor) | 0xFF000000u;
    QRgb bk = ToRgb(state().bkColor) | 0xFF000000u;
    for (int y = 0; y < tile.height(); ++y)
      for (int x = 0; x < tile.width(); ++x) tile.setPixel(x, y, qRed(tile.pixel(x, y)) ? bk : text);
    return QBrush(tile);
  }
  return QBrush(brush->pattern);
}

// Widens a shape's rectangle by the full pen width and a small margin, so that Paint's bounds also
// hold the outline. With a one-pixel pen, edges 10 and 20 become 8 and 23. Corners may come in
// either order.
QRect PainterDC::ShapeBounds(const QRect& device) const {
  int w = state().pen ? std::max(1, ToDeviceWidth(state().pen->width)) : 1;
  return device.normalized().adjusted(-w - 1, -w - 1, w + 2, w + 2);
}

QImage PainterDC::PatternImage(const QRect& device) const {
  QImage out(device.size(), QImage::Format_RGB32);
  // Where the brush leaves pixels unpainted, such as the gaps of a transparent hatch or a null
  // brush, the raster operation sees the background colour.
  out.fill(ToRgb(state().bkColor));
  QPainter p(&out);
  // Painting in device coordinates keeps the tiling aligned to the brush origin, so neighbouring
  // blits join without a seam.
  p.translate(-device.topLeft());
  p.setBrushOrigin(state().brushOrg.x, state().brushOrg.y);
  p.fillRect(device, MakeBrush(state().brush));
  return out;
}

// Applies a raster operation that has no source to a device region. A vector painter distinguishes
// only DSTINVERT; other codes become a brush fill. Returns false when there is nothing to draw on.
bool PainterDC::ApplyToRegion(const QRegion& device, DWORD rop) {
  if (vectorPainter_) {
    QPainter& p = *vectorPainter_;
    p.save();
    if (std::optional<QRegion> clip = EffectiveClip()) p.setClipRegion(*clip);
    p.setCompositionMode(rop == DSTINVERT ? QPainter::RasterOp_NotDestination : QPainter::CompositionMode_SourceOver);
    // The brush colour is irrelevant for the inversion, since that mode looks only at the
    // destination.
    for (const QRect& r : device) p.fillRect(r, rop == DSTINVERT ? QBrush(Qt::black) : MakeBrush(state().brush));
    p.restore();
    return true;
  }
  QImage* surface = Surface();
  if (!surface) return false;
  FinishDrawingOn(surface);
  QRect box = device.boundingRect();
  QImage pattern = Rop3UsesPattern(rop) ? PatternImage(box) : QImage();
  // The pattern covers the bounding box, while the region itself goes into the clip, so pixels of
  // the box outside the region stay unchanged.
  CombineRop3(*surface, box.translated(origin_), QImage(), pattern, rop, ImageClip() & device.translated(origin_));
  if (Mono()) ToMonochrome(*surface, box.translated(origin_));
  return true;
}

bool PainterDC::Draw(const Primitive& p) {
  static_assert(std::size(kHandlers) == static_cast<size_t>(Op::Count), "one handler per op");
  auto index = static_cast<size_t>(p.op);
  if (index >= std::size(kHandlers)) return false;
  return (this->*kHandlers[index])(p);
}

bool PainterDC::DrawLineTo(const Primitive& p) {
  QPoint a = ToDevice(p.points[0]), b = ToDevice(p.points[1]);
  QPen pen = MakePen();
  // The pen is built before the callback runs and captured by it; the same holds for pens and
  // brushes in the other shape handlers.
  Paint(ShapeBounds(QRect(a, b)), true, [&](QPainter& q) {
    q.setPen(pen);
    q.drawLine(a, b);
  });
  return true;
}

bool PainterDC::DrawPolyline(const Primitive& p) {
  QPolygon poly = DevicePolygon(*this, p.points);
  QPen pen = MakePen();
  Paint(ShapeBounds(poly.boundingRect()), true, [&](QPainter& q) {
    q.setPen(pen);
    q.drawPolyline(poly);
  });
  return true;
}

bool PainterDC::DrawPolygon(const Primitive& p) {
  QPolygon poly = DevicePolygon(*this, p.points);
  QPen pen = MakePen();
  QBrush brush = MakeBrush(state().brush);
  Qt::FillRule rule = state().polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill;
  Paint(ShapeBounds(poly.boundingRect()), true, [&](QPainter& q) {
    q.setPen(pen);
    q.setBrush(brush);
    q.drawPolygon(poly, rule);
  });
  return true;
}

bool PainterDC::DrawBezier(const Primitive& p) {
  QPolygon poly = DevicePolygon(*this, p.points);
  QPainterPath path(poly[0]);
  // The first point starts the curve and each further three are two control points and an end.
  // Seven points make two curves; one or two left over are ignored. At least one point must be
  // present.
  for (int i = 1; i + 2 < poly.size(); i += 3) path.cubicTo(poly[i], poly[i + 1], poly[i + 2]);
  QPen pen = MakePen();
  // A Bezier curve stays within the hull of its control points, so their bounding box is enough.
  Paint(ShapeBounds(poly.boundingRect()), true, [&](QPainter& q) {
    q.setPen(pen);
    q.setBrush(Qt::NoBrush);
    q.drawPath(path);
  });
  return true;
}

bool PainterDC::DrawRectangle(const Primitive& p) {
  QRect r = ToDeviceRect(p.points[0].x, p.points[0].y, p.points[1].x, p.points[1].y);
  // A rectangle less than two pixels wide or high draws nothing but still counts as success.
  if (r.width() < 2 || r.height() < 2) return true;
  QPen pen = MakePen();
  QBrush brush = MakeBrush(state().brush);
  if (state().pen && state().pen->lineStyle() == PS_INSIDEFRAME && pen.width() > 1) {
    // PS_INSIDEFRAME keeps a wide outline within the rectangle: a 4-pixel pen moves the path in by
    // 2 on each side.
    int inset = pen.width() / 2;
    r.adjust(inset, inset, -inset, -inset);
  }
  Paint(ShapeBounds(r), true, [&](QPainter& q) {
    q.setPen(pen);
    q.setBrush(brush);
    // Qt's outline of a w x h rectangle reaches one pixel further right and down. For a
    // 10-pixel-wide rectangle at 0, passing width 9 puts the outline on pixels 0 to 9.
    q.drawRect(r.adjusted(0, 0, -1, -1));
  });
  return true;
}

bool PainterDC::DrawRoundRect(const Primitive& p) {
  QRect r = ToDeviceRect(p.points[0].x, p.points[0].y, p.points[1].x, p.points[1].y);
  if (r.width() < 2 || r.height() < 2) return true;
  // The third point holds the width and height of the corner ellipse, so halves are the radii: 20
  // gives 10.
  qreal rx = ToDeviceWidth(p.points[2].x) / 2.0, ry = ToDeviceHeight(p.points[2].y) / 2.0;
  QPen pen = MakePen();
  QBrush brush = MakeBrush(state().brush);
  Paint(ShapeBounds(r), true, [&](QPainter& q) {
    q.setPen(pen);
    q.setBrush(brush);
    q.drawRoundedRect(QRectF(r.adjusted(0, 0, -1, -1)), rx, ry);
  });
  return true;
}

bool PainterDC::DrawEllipse(const Primitive& p) {
  QRect r = ToDeviceRect(p.points[0].x, p.points[0].y, p.points[1].x, p.points[1].y);
  if (r.width() < 2 || r.height() < 2) return true;
  QPen pen = MakePen();
  QBrush brush = MakeBrush(state().brush);
  Paint(ShapeBounds(r), true, [&](QPainter& q) {
    q.setPen(pen);
    q.setBrush(brush);
    q.drawEllipse(r.adjusted(0, 0, -1, -1));
  });
  return true;
}

// Draws Arc, Chord and Pie. Points 0 and 1 bound the ellipse; points 2 and 3 give the start and
// end radials and need not lie on the curve.
bool PainterDC::DrawArcFamily(const Primitive& p) {
  QRectF box = QRectF(ToDeviceRect(p.points[0].x, p.points[0].y, p.points[1].x, p.points[1].y)).adjusted(0, 0, -1, -1);
  if (box.width() < 1 || box.height() < 1) return true;
  qreal start = RadialAngle(box, ToDevice(p.points[2]));
  qreal end = RadialAngle(box, ToDevice(p.points[3]));
  qreal sweep = end - start;
  bool clockwise = state().arcDirection == AD_CLOCKWISE;
  // A mapping that flips one axis turns the drawing direction round on the device.
  QTransform t = LogicalToDevice();
  if ((t.m11() < 0) != (t.m22() < 0)) clockwise = !clockwise;
  // Qt sweeps counter-clockwise for positive angles. From 90 to 0 degrees the difference is -90:
  // clockwise keeps it, counter-clockwise makes it 270. Equal radials give a full turn instead of
  // nothing.
  if (clockwise) {
    while (sweep >= 0) sweep -= 360;
  } else {
    while (sweep <= 0) sweep += 360;
  }
  QPainterPath path;
  if (p.op == Op::Pie) {
    path.moveTo(box.center());
    path.arcTo(box, start, sweep);
    path.closeSubpath();
  } else {
    // Begins at the arc's own start; without this arcTo would first draw a line from the path's
    // origin.
    path.arcMoveTo(box, start);
    path.arcTo(box, start, sweep);
    if (p.op == Op::Chord) path.closeSubpath();
  }
  QPen pen = MakePen();
  QBrush brush = p.op == Op::Arc ? QBrush(Qt::NoBrush) : MakeBrush(state().brush);
  Paint(ShapeBounds(box.toAlignedRect()), true, [&](QPainter& q) {
    q.setPen(pen);
    q.setBrush(brush);
    q.drawPath(path);
  });
  return true;
}

bool PainterDC::DrawSetPixel(const Primitive& p) {
  QPoint at = ToDevice(p.points[0]);
  QColor color(ToRgb(p.color));
  // Passes false for the mix, so the pixel takes the colour whatever the current raster operation
  // is.
  Paint(QRect(at, QSize(1, 1)), false, [&](QPainter& q) { q.fillRect(QRect(at, QSize(1, 1)), color); });
  return true;
}

bool PainterDC::DrawFillRect(const Primitive& p) {
  QRect r = ToDeviceRect(p.points[0].x, p.points[0].y, p.points[1].x, p.points[1].y);
  // The brush comes with the call; the selected brush is not used.
  QBrush brush = MakeBrush(p.brush);
  Paint(r, false, [&](QPainter& q) { q.fillRect(r, brush); });
  return true;
}

bool PainterDC::DrawFrameRect(const Primitive& p) {
  QRect r = ToDeviceRect(p.points[0].x, p.points[0].y, p.points[1].x, p.points[1].y);
  if (r.isEmpty()) return true;
  QBrush brush = MakeBrush(p.brush);
  int w = std::max(1, ToDeviceWidth(1)), h = std::max(1, ToDeviceHeight(1));
  // The frame is one logical unit thick but at least one pixel. In a rectangle too small to have
  // an interior, such as 2 x 2 with a one-pixel frame, the subtracted part is empty and the whole
  // rectangle is filled.
  QRegion frame = QRegion(r) - QRegion(r.adjusted(w, h, -w, -h));
  Paint(r, false, [&](QPainter& q) {
    for (const QRect& part : frame) q.fillRect(part, brush);
  });
  return true;
}

bool PainterDC::DrawInvertRect(const Primitive& p) {
  QRect r = ToDeviceRect(p.points[0].x, p.points[0].y, p.points[1].x, p.points[1].y);
  return ApplyToRegion(QRegion(r), DSTINVERT);
}

bool PainterDC::DrawPatBlt(const Primitive& p) {
  // Here the second point is an extent, not a corner as in the rectangle handlers.
  QRect r = ToDeviceRect(p.points[0].x, p.points[0].y, p.points[0].x + p.points[1].x, p.points[0].y + p.points[1].y);
  return ApplyToRegion(QRegion(r), p.rop);
}

// Tries the direct copy first. Otherwise it grabs the source, converts between monochrome and
// colour, scales and mirrors it to the destination size, and then combines it with destination and
// pattern.
bool PainterDC::DrawBlt(const Primitive& p) {
  POINT at = p.points[0];
  SIZE size{p.points[1].x, p.points[1].y};
  QPoint d0 = ToDevice(at), d1 = ToDevice({at.x + size.cx, at.y + size.cy});
  QRect dest = BlitRect(d0, d1);
  if (dest.isEmpty()) return true;

  if (p.rop == SRCCOPY && CopySurface(p, d0, d1)) return true;

  QImage source;
  if (Rop3UsesSource(p.rop)) {
    DeviceContext* src = p.source;
    if (!src) return false;
    const RECT& sr = p.sourceRect;
    QPoint s0 = src->ToDevice({sr.left, sr.top});
    // The right and bottom fields of sourceRect carry width and height, so they are added to the
    // corner before mapping.
    QPoint s1 = src->ToDevice({sr.left + sr.right, sr.top + sr.bottom});
    QRect from = BlitRect(s0, s1);
    // Mirroring on both sides cancels out; the image is flipped only when source and destination
    // run in opposite directions.
    bool flipX = (s1.x() < s0.x()) != (d1.x() < d0.x());
    bool flipY = (s1.y() < s0.y()) != (d1.y() < d0.y());
    source = src->Grab(from);
    if (source.isNull()) return false;
    // Colour conversion between monochrome and colour surfaces.
    bool srcMono = src->BitsPerPixel() == 1, destMono = BitsPerPixel() == 1;
    if (srcMono && !destMono) {
      // Monochrome to colour uses the destination's colours: white pixels become its background
      // colour and black ones its text colour.
      QRgb white = ToRgb(state().bkColor), black = ToRgb(state().textColor);
      for (int y = 0; y < source.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(source.scanLine(y));
        for (int x = 0; x < source.width(); ++x) line[x] = (line[x] & 0xFFFFFF) ? white : black;
      }
    } else if (!srcMono && destMono) {
      // Colour to monochrome uses the source's background colour: pixels that match it exactly
      // become white, the rest black.
      QRgb bk = ToRgb(src->state().bkColor) & 0xFFFFFF;
      for (int y = 0; y < source.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(source.scanLine(y));
        for (int x = 0; x < source.width(); ++x) line[x] = (line[x] & 0xFFFFFF) == bk ? 0xFFFFFFFFu : 0xFF000000u;
      }
    }
    if (source.size() != dest.size())
      source = source.scaled(dest.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (flipX || flipY) source = source.mirrored(flipX, flipY);
  }

  if (vectorPainter_) {
    QPainter& q = *vectorPainter_;
    q.save();
    if (std::optional<QRegion> clip = EffectiveClip()) q.setClipRegion(*clip);
    q.setCompositionMode(PictureRop(p.rop));
    // A needed but absent source has already returned false, so a null image here means that the
    // operation uses none, and the brush is painted instead.
    if (source.isNull())
      q.fillRect(dest, MakeBrush(state().brush));
    else
      q.drawImage(dest.topLeft(), source);
    q.restore();
    return true;
  }
  QImage* surface = Surface();
  if (!surface) return false;
  FinishDrawingOn(surface);
  QImage pattern = Rop3UsesPattern(p.rop) ? PatternImage(dest) : QImage();
  CombineRop3(*surface, dest.translated(origin_), source, pattern, p.rop, ImageClip());
  if (Mono()) ToMonochrome(*surface, dest.translated(origin_));
  return true;
}

// The shortcut for SRCCOPY between two colour surfaces. False means only that the conditions are
// not met and that nothing was touched; DrawBlt then takes the general route.
bool PainterDC::CopySurface(const Primitive& p, QPoint d0, QPoint d1) {
  auto* src = dynamic_cast<PainterDC*>(p.source);
  if (src == nullptr || vectorPainter_ || src->vectorPainter_ || Mono() || src->Mono()) return false;
  QImage* from = src->Surface();
  QImage* to = Surface();
  // A surface copied onto itself may overlap: the general blit takes the source first.
  if (from == nullptr || to == nullptr || from == to || from->format() != QImage::Format_RGB32) return false;
  const RECT& sr = p.sourceRect;
  QPoint s0 = src->ToDevice({sr.left, sr.top});
  QPoint s1 = src->ToDevice({sr.left + sr.right, sr.top + sr.bottom});
  // Only forwards, unstretched and unmirrored.
  if (d1.x() <= d0.x() || d1.y() <= d0.y() || s1 - s0 != d1 - d0) return false;
  QRect source = BlitRect(s0, s1).translated(src->origin_);
  // A source reaching past its image goes the general way, where Grab fills the outside with
  // black.
  if (!from->rect().contains(source)) return false;
  QRect dest = BlitRect(d0, d1).translated(origin_);
  FinishDrawingOn(from);
  FinishDrawingOn(to);
  // The offset leads from a destination pixel to its source pixel: for destination (100, 50) and
  // source (10, 5) it is (-90, -45). The clip limits which pixels are written.
  CopyPixels(*to, *from, source.topLeft() - dest.topLeft(), ImageClip() & dest);
  return true;
}

bool PainterDC::DrawText(const Primitive& p) {
  ResolvedFont& resolved = Resolved();
  const QFont& font = resolved.font();
  const QFontMetrics& m = resolved.metrics();
  QPoint at = ToDevice(p.points[0]);
  std::vector<int> advances;
  int width = 0;
  if (!p.dx.empty()) {
    for (int d : p.dx) {
      // Each advance is rounded to device pixels by itself and the rounded values are summed, so
      // the width used for alignment equals the distance the drawing loop moves.
      advances.push_back(ToDeviceWidth(d));
      width += advances.back();
    }
  } else {
    width = resolved.Advance(p.text);
  }
  // values: options, alignment, index of the prefix-underlined character or -1.
  UINT align = static_cast<UINT>(p.values.at(1));
  // TA_CENTER contains the TA_RIGHT bit, so the full mask is compared, centre first. With width 50
  // at x = 100 the text starts at 75 when centred and at 50 when right-aligned.
  if ((align & TA_CENTER) == TA_CENTER)
    at.rx() -= width / 2;
  else if ((align & TA_CENTER) == TA_RIGHT)
    at.rx() -= width;
  // With ascent 12, descent 3 and y = 20, the baseline is 32 for top alignment, 20 for baseline
  // alignment and 17 for bottom alignment.
  int baseline = at.y() + resolved.ascent;
  if ((align & TA_BASELINE) == TA_BASELINE)
    baseline = at.y();
  else if ((align & TA_BASELINE) == TA_BOTTOM)
    baseline = at.y() - resolved.descent;
  int top = baseline - resolved.ascent;

  QRect box;
  if (p.options & (ETO_OPAQUE | ETO_CLIPPED)) box = ToDeviceRect(p.rect.left, p.rect.top, p.rect.right, p.rect.bottom);
  QRect cell(at.x(), top, width, resolved.ascent + resolved.descent);
  // The two-pixel margin leaves room for glyphs that reach slightly beyond their cell.
  QRect bounds = cell.united(box).adjusted(-2, -2, 2, 2);
  int prefix = static_cast<int>(p.values.at(2));
  QColor textColor(ToRgb(state().textColor)), bkColor(ToRgb(state().bkColor));
  bool opaqueCell = state().bkMode == OPAQUE;
  // On pixels the shaped glyphs are kept and drawn as they are; a recording or a printer
  // keeps the text itself.
  const bool glyphs = !vectorPainter_;

  // The text's glyphs with the pen at x on the baseline.
  bool fontSet = false;
  // Falls back to drawText when recording or when Glyphs returns null. Only that branch changes
  // the painter's font, which fontSet records for the clean-up.
  auto show = [&](QPainter& q, int x, std::u16string_view part) {
    if (const std::vector<QGlyphRun>* runs = glyphs ? resolved.Glyphs(part) : nullptr) {
      for (const QGlyphRun& run : *runs) q.drawGlyphRun(QPointF(x, baseline), run);
      return;
    }
    fontSet = true;
    q.setFont(font);
    q.drawText(QPoint(x, baseline), QString::fromUtf16(part.data(), static_cast<qsizetype>(part.size())));
  };
  // A text is the most frequent call: it puts back what it changes of the painter itself,
  // which costs less than saving and restoring the painter's whole state.
  Paint(bounds, false, [&](QPainter& q) {
    // The opaque box is filled before the clip and the cell background, so the text's own
    // background lies on top of it.
    if (p.options & ETO_OPAQUE) q.fillRect(box, bkColor);
    const bool clipped = p.options & ETO_CLIPPED;
    if (clipped) {
      q.save();
      q.setClipRect(box, Qt::IntersectClip);
    }
    if (opaqueCell) q.fillRect(cell, bkColor);
    const QPen pen = q.pen();
    const Qt::BGMode mode = q.backgroundMode();
    const QFont painterFont = q.font();
    q.setPen(textColor);
    // The cell has been filled above if needed; leaving Qt in opaque mode would make it paint a
    // text background of its own.
    q.setBackgroundMode(Qt::TransparentMode);
    if (advances.empty()) {
      show(q, at.x(), p.text);
    } else {
      int x = at.x();
      for (size_t i = 0; i < p.text.size(); ++i) {
        // A surrogate pair is one character and is drawn in one piece, yet it has two entries in
        // dx, and both move the pen.
        size_t n = QChar::isHighSurrogate(p.text[i]) && i + 1 < p.text.size() ? 2 : 1;
        show(q, x, std::u16string_view(p.text).substr(i, n));
        for (size_t k = 0; k < n && i + k < advances.size(); ++k) x += advances[i + k];
        i += n - 1;
      }
    }
    // The index -1, or one past the text, draws no underline.
    if (prefix >= 0 && prefix < static_cast<int>(p.text.size())) {
      QString text = QString::fromStdU16String(p.text);
      int x = at.x() + m.horizontalAdvance(text.left(prefix));
      int w = m.horizontalAdvance(text.mid(prefix, 1));
      q.fillRect(QRect(x, baseline + 1, w, std::max(1, m.lineWidth())), textColor);
    }
    // When clipped, restore() puts back pen, mode and font along with the clip; otherwise they are
    // put back one by one, as promised to Paint by its last argument.
    if (clipped) {
      q.restore();
    } else {
      q.setPen(pen);
      q.setBackgroundMode(mode);
      if (fontSet) q.setFont(painterFont);
    }
  }, true);
  return true;
}

bool PainterDC::DrawFillRgn(const Primitive& p) {
  QRegion device = LogicalToDevice().map(p.region);
  QBrush brush = MakeBrush(p.brush);
  Paint(device.boundingRect(), false, [&](QPainter& q) {
    for (const QRect& r : device) q.fillRect(r, brush);
  });
  return true;
}

bool PainterDC::DrawFrameRgn(const Primitive& p) {
  QRegion device = LogicalToDevice().map(p.region);
  int w = std::max(1, ToDeviceWidth(p.frame.cx)), h = std::max(1, ToDeviceHeight(p.frame.cy));
  // A pixel is interior when the pixels w to its left and right and h above and below also belong
  // to the region. This works for any shape; a 10 x 10 square with w = h = 1 keeps an 8 x 8
  // interior and gets a one-pixel ring.
  QRegion inner =
      device & device.translated(w, 0) & device.translated(-w, 0) & device.translated(0, h) & device.translated(0, -h);
  QRegion frame = device - inner;
  QBrush brush = MakeBrush(p.brush);
  Paint(device.boundingRect(), false, [&](QPainter& q) {
    for (const QRect& r : frame) q.fillRect(r, brush);
  });
  return true;
}

bool PainterDC::DrawInvertRgn(const Primitive& p) { return ApplyToRegion(LogicalToDevice().map(p.region), DSTINVERT); }

// Unlike DrawFillRgn, this uses the selected brush and obeys the current mix mode.
bool PainterDC::DrawPaintRgn(const Primitive& p) {
  QRegion device = LogicalToDevice().map(p.region);
  QBrush brush = MakeBrush(state().brush);
  Paint(device.boundingRect(), true, [&](QPainter& q) {
    for (const QRect& r : device) q.fillRect(r, brush);
  });
  return true;
}

bool PainterDC::DrawMetafile(const Primitive& p) {
  if (!p.metafile) return false;
  QRect target = ToDeviceRect(p.points[0].x, p.points[0].y, p.points[1].x, p.points[1].y);
  QRect frame = p.metafile->frame;
  if (target.isEmpty() || frame.isEmpty()) return true;
  Paint(target, false, [&](QPainter& q) {
    // Qt applies the last transformation to the points first: the frame's corner moves to zero, is
    // scaled, and then moves to the target. A 100 x 50 frame on a 200 x 100 target is doubled.
    q.translate(target.topLeft());
    q.scale(static_cast<qreal>(target.width()) / frame.width(), static_cast<qreal>(target.height()) / frame.height());
    q.translate(-frame.topLeft());
    // Qt plays a picture at the device's resolution; the frame is in the recording's
    // pixels already (a printer would blow the picture up by its resolution again).
    const QPaintDevice* device = q.device();
    if (device != nullptr && device->logicalDpiX() > 0 && device->logicalDpiY() > 0) {
      // Cancels the factor that drawPicture applies: for a 96-dpi picture on a 600-dpi device Qt
      // enlarges by 6.25, and this scales by 0.16.
      q.scale(static_cast<qreal>(p.metafile->picture.logicalDpiX()) / device->logicalDpiX(),
              static_cast<qreal>(p.metafile->picture.logicalDpiY()) / device->logicalDpiY());
    }
    q.drawPicture(0, 0, p.metafile->picture);
  });
  return true;
}

bool PainterDC::DrawImage(const Primitive& p) {
  QPoint at = ToDevice(p.points[0]);
  // The two values are the logical width and height. If either maps to zero or less, the target is
  // empty and nothing is drawn.
  QRect target(at, QSize(ToDeviceWidth(static_cast<int>(p.values[0])), ToDeviceHeight(static_cast<int>(p.values[1]))));
  if (target.isEmpty()) return true;
  Paint(target, false, [&](QPainter& q) {
    q.setRenderHint(QPainter::SmoothPixmapTransform, false);
    q.drawImage(target, p.image);
  });
  return true;
}

}  // namespace gdi
