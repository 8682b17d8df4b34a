// The objects behind GDI handles, and the registry that turns handles back into them.
//
// A handle is the address of its object. Every object lives in the registry from its
// creation to its deletion; a handle is resolved only through the registry, so a stale or
// forged handle resolves to null instead of to freed memory. Selection counts keep
// objects that a device context (or one of its saved states) holds from being deleted.
#pragma once

#include "platform/gdi/GdiTypes.h"

#include <QFont>
#include <QImage>
#include <QPicture>
#include <QRegion>

#include <memory>
#include <optional>
#include <vector>

namespace gdi {

enum class Kind { Pen, Brush, Font, Bitmap, Region, DC, EnhMetaFile, Icon, ImageList };

class DeviceContext;
class ResolvedFont;

class Object {
 public:
  explicit Object(Kind kind) : kind_(kind) {}
  virtual ~Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  Kind kind() const { return kind_; }
  bool stock = false;   // never deleted
  int selections = 0;   // device-context states (current and saved) holding it

 private:
  Kind kind_;
};

struct Pen : Object {
  static constexpr Kind kKind = Kind::Pen;
  Pen() : Object(kKind) {}
  UINT style = PS_SOLID;  // full style word: type, end cap, join and line style
  int width = 0;          // logical units; 0 and 1 are one device pixel
  COLORREF color = 0;
  bool extended = false;  // made by ExtCreatePen
  std::vector<DWORD> userStyle;
  UINT lineStyle() const { return style & PS_STYLE_MASK; }
  LOGPEN log() const;
};

struct Brush : Object {
  static constexpr Kind kKind = Kind::Brush;
  Brush() : Object(kKind) {}
  UINT style = BS_SOLID;
  COLORREF color = 0;
  int hatch = 0;
  QImage pattern;     // BS_PATTERN: a copy of the bitmap's pixels
  bool monoPattern = false;  // black pixels take the text colour, white the background
  LOGBRUSH log() const;
};

struct Font : Object {
  static constexpr Kind kKind = Kind::Font;
  Font() : Object(kKind) {}
  LOGFONTW log;  // set when the font is made, never changed after
  // The font resolved at one device height (lfHeight in device pixels, sign kept), with
  // its metrics and measured advances; the record of the last height asked is held.
  ResolvedFont& at(int deviceHeight);

 private:
  std::shared_ptr<ResolvedFont> resolved_;
  int resolvedHeight_ = 0;
};

struct Bitmap : Object {
  static constexpr Kind kKind = Kind::Bitmap;
  Bitmap() : Object(kKind) {}
  QImage image;       // RGB32; a monochrome bitmap holds only 0xFF000000 and 0xFFFFFFFF
  bool mono = false;
  DeviceContext* selectedInto = nullptr;  // a bitmap is selected into one DC at a time
};

struct Region : Object {
  static constexpr Kind kKind = Kind::Region;
  Region() : Object(kKind) {}
  QRegion region;
};

struct EnhMetaFile : Object {
  static constexpr Kind kKind = Kind::EnhMetaFile;
  EnhMetaFile() : Object(kKind) {}
  QPicture picture;
  QRect frame;  // device pixels that PlayEnhMetaFile maps onto its rectangle
};

struct Icon : Object {
  static constexpr Kind kKind = Kind::Icon;
  Icon() : Object(kKind) {}
  QImage image;  // ARGB32_Premultiplied
};

struct ImageList : Object {
  static constexpr Kind kKind = Kind::ImageList;
  ImageList() : Object(kKind) {}
  int width = 0;
  int height = 0;
  UINT flags = 0;
  COLORREF bkColor = CLR_NONE;
  std::vector<QImage> images;  // ARGB32_Premultiplied, width x height each
};

// Takes ownership and returns the handle.
void* Register(std::unique_ptr<Object> object);
// Removes and frees the object; its handle is refused from now on.
void Unregister(Object* object);
Object* Lookup(const void* handle);

template <class T>
T* As(const void* handle) {
  Object* o = Lookup(handle);
  return o && o->kind() == T::kKind ? static_cast<T*>(o) : nullptr;
}

template <class H, class T>
H Make(std::unique_ptr<T> object) {
  return static_cast<H>(Register(std::move(object)));
}

// The stock object of that index, made on first use; null for an unknown index.
Object* Stock(int index);

// 0x00BBGGRR <-> Qt colours.
inline QRgb ToRgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }
inline COLORREF ToColorRef(QRgb c) { return RGB(qRed(c), qGreen(c), qBlue(c)); }

// 96 dpi for images that the layer makes; new images are black RGB32, at least 1 x 1.
inline constexpr int kDotsPerMeter = 3780;
QImage NewImage(int width, int height);

}  // namespace gdi
