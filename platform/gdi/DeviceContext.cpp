/*
 * Holds the drawing state of a device context: the selected objects, the mapping between logical
 * and device coordinates, and text measurement with the selected font. Each state, current or
 * saved, counts as one selection of the objects it points to, so selecting, saving, restoring and
 * tearing down must keep those counts balanced. Text calls scale the font height to device pixels,
 * resolve a font for it and convert the measured pixels back to logical units. The mapping
 * therefore affects both which font is measured and the numbers reported. Surfaces are left to
 * derived classes, which are told through FinishDrawing before the selected bitmap changes.
 */
#include "platform/gdi/DeviceContext.h"

#include "platform/gdi/FontResolver.h"
#include "platform/gdi/ResolvedFont.h"

#include <algorithm>
#include <cstdlib>

namespace gdi {
namespace {

void Hold(Object* o) {
  if (o) ++o->selections;
}

// The bitmap's owner is cleared only when the last selection goes. A bitmap that a saved state
// still holds stays tied to its device context, so another one cannot select it in the meantime.
void Drop(Object* o) {
  if (!o) return;
  --o->selections;
  if (o->selections <= 0 && o->kind() == Kind::Bitmap) static_cast<Bitmap*>(o)->selectedInto = nullptr;
}

// Logical units per inch of the metric mapping modes; the device has 96 pixels per inch
// and y grows upwards in them.
struct MetricMode {
  int mode;
  int unitsPerInch;
};
constexpr MetricMode kMetricModes[] = {
    {MM_LOMETRIC, 254}, {MM_HIMETRIC, 2540}, {MM_LOENGLISH, 100},
    {MM_HIENGLISH, 1000}, {MM_TWIPS, 1440},
};

int Sign(int v) { return v < 0 ? -1 : 1; }

}  // namespace

// The stock defaults are retained like any other selection, so that the Drop made when Select
// replaces them has a matching Hold. The bitmap slot stays null, which Hold and Drop accept.
DeviceContext::DeviceContext(Type type) : Object(kKind), type_(type) {
  state_.font = static_cast<Font*>(Stock(SYSTEM_FONT));
  state_.pen = static_cast<Pen*>(Stock(BLACK_PEN));
  state_.brush = static_cast<Brush*>(Stock(WHITE_BRUSH));
  Retain(state_);
}

DeviceContext::~DeviceContext() { ReleaseAll(); }

// Slots are nulled and the saved list emptied after the release, so a second call, such as the
// destructor's after a derived class has already called this, drops nothing twice.
void DeviceContext::ReleaseAll() {
  Release(state_);
  state_.font = nullptr;
  state_.pen = nullptr;
  state_.brush = nullptr;
  state_.bitmap = nullptr;
  for (DCState& s : saved_) Release(s);
  saved_.clear();
}

void DeviceContext::Retain(DCState& s) {
  Hold(s.font);
  Hold(s.pen);
  Hold(s.brush);
  Hold(s.bitmap);
}

void DeviceContext::Release(DCState& s) {
  Drop(s.font);
  Drop(s.pen);
  Drop(s.brush);
  Drop(s.bitmap);
}

Object* DeviceContext::Select(Object* object) {
  if (!object) return nullptr;
  auto swap = [&](auto*& slot, auto* next) -> Object* {
    Object* previous = slot;
    // Hold comes before Drop because the same object may be selected again. Its count then goes 1,
    // 2, 1; the other way round it would touch 0, and a bitmap would lose its owner while still
    // selected.
    Hold(next);
    slot = next;
    Drop(previous);
    return previous;
  };
  switch (object->kind()) {
    case Kind::Font: return swap(state_.font, static_cast<Font*>(object));
    case Kind::Pen: return swap(state_.pen, static_cast<Pen*>(object));
    case Kind::Brush: return swap(state_.brush, static_cast<Brush*>(object));
    case Kind::Bitmap: {
      auto* bitmap = static_cast<Bitmap*>(object);
      if (type_ != Type::Memory) return nullptr;
      // A bitmap already tied to this context passes, whether it is current or held by a saved
      // state.
      if (bitmap->selectedInto && bitmap->selectedInto != this) return nullptr;
      if (bitmap != state_.bitmap) FinishDrawing();
      bitmap->selectedInto = this;
      return swap(state_.bitmap, bitmap);
    }
    default: return nullptr;
  }
}

// The copied pointers need their own references, hence Retain on the new entry. The returned level
// is 1 for the first save and grows by one with each nested save.
int DeviceContext::Save() {
  saved_.push_back(state_);
  Retain(saved_.back());
  return static_cast<int>(saved_.size());
}

bool DeviceContext::Restore(int level) {
  // A negative level counts back from the newest save: with 3 saved states, -1 gives index 3 and
  // -3 gives index 1. Zero would give 4 and is refused, as is anything outside 1 to 3.
  long long index = level > 0 ? level : static_cast<long long>(saved_.size()) + level + 1;
  if (level == 0 || index < 1 || index > static_cast<long long>(saved_.size())) return false;
  if (saved_[index - 1].bitmap != state_.bitmap) FinishDrawing();
  Release(state_);
  state_ = saved_[index - 1];  // its references move to the current state
  // The loop starts after the restored entry, whose references now belong to state_. Restoring
  // level 2 of 3 takes saved_[1], releases only saved_[2] and leaves one saved state; releasing
  // saved_[1] too would drop its objects twice.
  for (size_t i = index; i < saved_.size(); ++i) Release(saved_[i]);
  saved_.resize(index - 1);
  return true;
}

// The same mapping as ToDevice, but unrounded, for use as a matrix. The window origin is scaled
// before it is subtracted, so that it lands exactly on the viewport origin. Window extents must
// not be zero.
QTransform DeviceContext::LogicalToDevice() const {
  const DCState& s = state_;
  double sx = static_cast<double>(s.viewportExt.cx) / s.windowExt.cx;
  double sy = static_cast<double>(s.viewportExt.cy) / s.windowExt.cy;
  return QTransform(sx, 0, 0, sy, s.viewportOrg.x - s.windowOrg.x * sx,
                    s.viewportOrg.y - s.windowOrg.y * sy);
}

QPoint DeviceContext::ToDevice(POINT p) const {
  const DCState& s = state_;
  if (s.mapMode == MM_TEXT)
    return {p.x - s.windowOrg.x + s.viewportOrg.x, p.y - s.windowOrg.y + s.viewportOrg.y};
  // The offset from the window origin is scaled first and the viewport origin added afterwards,
  // since that origin is already in device pixels. ToLogical undoes these steps in reverse order.
  return {MulDiv(p.x - s.windowOrg.x, s.viewportExt.cx, s.windowExt.cx) + s.viewportOrg.x,
          MulDiv(p.y - s.windowOrg.y, s.viewportExt.cy, s.windowExt.cy) + s.viewportOrg.y};
}

POINT DeviceContext::ToLogical(QPoint p) const {
  const DCState& s = state_;
  if (s.mapMode == MM_TEXT)
    return {p.x() - s.viewportOrg.x + s.windowOrg.x, p.y() - s.viewportOrg.y + s.windowOrg.y};
  return {MulDiv(p.x() - s.viewportOrg.x, s.windowExt.cx, s.viewportExt.cx) + s.windowOrg.x,
          MulDiv(p.y() - s.viewportOrg.y, s.windowExt.cy, s.viewportExt.cy) + s.windowOrg.y};
}

// Sorting the corners is needed because a metric mode flips y. In MM_LOENGLISH with zero origins,
// the corners (0,0) and (100,100) map to (0,0) and (96,-96), giving a rectangle at (0,-96) of 96
// by 96.
QRect DeviceContext::ToDeviceRect(int left, int top, int right, int bottom) const {
  QPoint a = ToDevice({left, top});
  QPoint b = ToDevice({right, bottom});
  int l = std::min(a.x(), b.x()), r = std::max(a.x(), b.x());
  int t = std::min(a.y(), b.y()), bt = std::max(a.y(), b.y());
  return QRect(l, t, r - l, bt - t);
}

// Lengths ignore the origins and, outside MM_TEXT, come back without a sign, so a flipped axis
// does not yield negative sizes. MM_TEXT returns the argument unchanged, sign included. The three
// functions below follow the same rule.
int DeviceContext::ToDeviceWidth(int logical) const {
  if (state_.mapMode == MM_TEXT) return logical;
  return std::abs(MulDiv(logical, state_.viewportExt.cx, state_.windowExt.cx));
}

int DeviceContext::ToDeviceHeight(int logical) const {
  if (state_.mapMode == MM_TEXT) return logical;
  return std::abs(MulDiv(logical, state_.viewportExt.cy, state_.windowExt.cy));
}

int DeviceContext::ToLogicalWidth(int device) const {
  if (state_.mapMode == MM_TEXT) return device;
  return std::abs(MulDiv(device, state_.windowExt.cx, state_.viewportExt.cx));
}

int DeviceContext::ToLogicalHeight(int device) const {
  if (state_.mapMode == MM_TEXT) return device;
  return std::abs(MulDiv(device, state_.windowExt.cy, state_.viewportExt.cy));
}

// Origins are left alone. A mode handled by none of the branches, such as MM_ANISOTROPIC, keeps
// the extents already in force.
void DeviceContext::SetMapMode(int mode) {
  DCState& s = state_;
  s.mapMode = mode;
  if (mode == MM_TEXT) {
    s.windowExt = {1, 1};
    s.viewportExt = {1, 1};
    return;
  }
  for (const MetricMode& m : kMetricModes) {
    if (m.mode == mode) {
      s.windowExt = {m.unitsPerInch, m.unitsPerInch};
      s.viewportExt = {96, -96};
      return;
    }
  }
  if (mode == MM_ISOTROPIC) {
    // Windows starts an isotropic mapping at the LOMETRIC scale.
    s.windowExt = {254, 254};
    s.viewportExt = {96, -96};
  }
}

// Only the viewport extent is adjusted, and its sign is kept so the axis direction survives. With
// window 100 by 100 and viewport 200 by -50 the scales are 2 and 0.5, so the viewport becomes 50
// by -50.
void DeviceContext::FixIsotropic() {
  DCState& s = state_;
  if (s.mapMode != MM_ISOTROPIC) return;
  // Equal units on both axes: the axis with the smaller scale sets the scale of both.
  double sx = std::abs(static_cast<double>(s.viewportExt.cx) / s.windowExt.cx);
  double sy = std::abs(static_cast<double>(s.viewportExt.cy) / s.windowExt.cy);
  if (sx < sy) {
    s.viewportExt.cy = Sign(s.viewportExt.cy) *
                       std::abs(MulDiv(s.windowExt.cy, std::abs(s.viewportExt.cx), std::abs(s.windowExt.cx)));
  } else if (sy < sx) {
    s.viewportExt.cx = Sign(s.viewportExt.cx) *
                       std::abs(MulDiv(s.windowExt.cx, std::abs(s.viewportExt.cy), std::abs(s.windowExt.cy)));
  }
}

ResolvedFont& DeviceContext::Resolved() const {
  Font* f = state_.font ? state_.font : static_cast<Font*>(Stock(SYSTEM_FONT));
  int h = f->log.lfHeight;
  int device = h == 0 ? 0 : (h < 0 ? -ToDeviceHeight(-h) : ToDeviceHeight(h));
  // A height that rounds to nothing must not become 0, which ResolveFont reads as the default
  // size. In MM_HIMETRIC a height of -1 scales to 0 pixels and is passed on as -1.
  if (h != 0 && device == 0) device = h < 0 ? -1 : 1;
  return f->at(device);
}

QFont DeviceContext::DeviceFont() const { return Resolved().font(); }

bool DeviceContext::Metrics(TEXTMETRICW& out) const {
  if (!FontsAvailable()) return false;
  Metrics(Resolved(), out);
  return true;
}

void DeviceContext::Metrics(const ResolvedFont& font, TEXTMETRICW& out) const {
  const LOGFONTW& lf = state_.font->log;
  out = TEXTMETRICW{};
  out.tmAscent = ToLogicalHeight(font.ascent);
  out.tmDescent = ToLogicalHeight(font.descent);
  out.tmHeight = TextHeight(font);
  out.tmInternalLeading = std::max(0, out.tmHeight - ToLogicalHeight(font.font().pixelSize()));
  out.tmExternalLeading = ExternalLeading(font);
  out.tmAveCharWidth = AverageCharWidth(font);
  out.tmMaxCharWidth = ToLogicalWidth(font.maxWidth);
  out.tmWeight = lf.lfWeight <= 0 ? FW_NORMAL : lf.lfWeight;
  out.tmDigitizedAspectX = 96;
  out.tmDigitizedAspectY = 96;
  out.tmFirstChar = 0x20;
  out.tmLastChar = 0xFFFC;
  out.tmDefaultChar = 0x30FB;
  out.tmBreakChar = 0x20;
  out.tmItalic = lf.lfItalic ? 1 : 0;
  out.tmUnderlined = lf.lfUnderline ? 1 : 0;
  out.tmStruckOut = lf.lfStrikeOut ? 1 : 0;
  // As in Windows, the low bit set means a variable-pitch font.
  out.tmPitchAndFamily = static_cast<BYTE>((lf.lfPitchAndFamily & 0xF0) | (font.fixedPitch ? 0 : 1) | 0x06);
  out.tmCharSet = lf.lfCharSet;
}

// Ascent and descent are converted separately, so that tmHeight equals tmAscent plus tmDescent
// exactly. Extent adds first and converts once: in MM_LOMETRIC, 12 and 4 pixels give 32 + 11 = 43
// here but 42 there.
int DeviceContext::TextHeight(const ResolvedFont& font) const {
  return ToLogicalHeight(font.ascent) + ToLogicalHeight(font.descent);
}

int DeviceContext::ExternalLeading(const ResolvedFont& font) const { return ToLogicalHeight(std::max(0, font.leading)); }

int DeviceContext::AverageCharWidth(const ResolvedFont& font) const { return ToLogicalWidth(font.averageCharWidth); }

int DeviceContext::DeviceExtent(std::u16string_view text) const { return Resolved().Advance(text); }

SIZE DeviceContext::Extent(std::u16string_view text) const { return Extent(Resolved(), text); }

SIZE DeviceContext::Extent(ResolvedFont& font, std::u16string_view text) const {
  return {ToLogicalWidth(font.Advance(text)), ToLogicalHeight(font.ascent + font.descent)};
}

// No value means unclipped. Two clips that do not overlap give an empty region instead, which
// excludes everything, so callers must not treat the two alike.
std::optional<QRegion> DeviceContext::EffectiveClip() const {
  if (state_.clip && systemClip) return *state_.clip & *systemClip;
  if (state_.clip) return state_.clip;
  return systemClip;
}

DeviceContext* ToDC(HDC dc) { return As<DeviceContext>(dc); }

}  // namespace gdi
