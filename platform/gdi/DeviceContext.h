// The device context: drawing state, coordinate mapping, text measurement, and one
// virtual entry through which every primitive reaches a surface.
//
// The public functions of Gdi.h check their handles, update the state here and hand a
// Primitive (logical coordinates, as the caller gave them) to Draw. PainterDC draws it
// on a QImage or records it into a QPicture; RecordingDC logs it. Text is measured here,
// with real font metrics, for both.
#pragma once

#include "platform/gdi/GdiObjects.h"

#include <QFont>
#include <QRegion>
#include <QTransform>

#include <optional>
#include <string>
#include <vector>

namespace gdi {

enum class Op {
  LineTo, Polyline, Polygon, PolyBezier, Rectangle, RoundRect, Ellipse, Arc, Pie, Chord,
  SetPixel, FillRect, FrameRect, InvertRect, PatBlt, Blt, Text, FillRgn, FrameRgn,
  InvertRgn, PaintRgn, PlayMetaFile, DrawImage,
  Count
};

// One primitive as the caller asked for it. Which fields matter depends on the op.
struct Primitive {
  Op op = Op::LineTo;
  const char* name = "";         // the public function that made it
  std::vector<POINT> points;     // corners, vertices, arc radials, positions
  std::vector<long long> values; // options and extra numbers, logged as they are
  std::u16string text;
  std::vector<int> dx;           // character advances of a text, logical units
  UINT options = 0;              // ETO_* of a text
  RECT rect;                     // opaque/clip rectangle of a text
  COLORREF color = 0;            // SetPixel
  Brush* brush = nullptr;        // FillRect, FrameRect, FillRgn, FrameRgn
  QRegion region;                // logical region of the *Rgn ops
  SIZE frame;                    // FrameRgn frame width and height
  DeviceContext* source = nullptr;  // Blt
  RECT sourceRect;               // Blt: x, y, width, height in source logical units
  DWORD rop = SRCCOPY;
  EnhMetaFile* metafile = nullptr;
  QImage image;                  // DrawImage: drawn with its alpha at points[0], size in
                                 // values[0..1]
};

struct DCState {
  Font* font = nullptr;
  Pen* pen = nullptr;
  Brush* brush = nullptr;
  Bitmap* bitmap = nullptr;  // memory device contexts only
  COLORREF textColor = RGB(0, 0, 0);
  COLORREF bkColor = RGB(255, 255, 255);
  int bkMode = OPAQUE;
  int rop2 = R2_COPYPEN;
  UINT textAlign = TA_LEFT | TA_TOP;
  int mapMode = MM_TEXT;
  POINT windowOrg;
  POINT viewportOrg;
  SIZE windowExt{1, 1};
  SIZE viewportExt{1, 1};
  POINT position;
  int polyFillMode = ALTERNATE;
  int stretchMode = BLACKONWHITE;
  int arcDirection = AD_COUNTERCLOCKWISE;
  POINT brushOrg;
  std::optional<QRegion> clip;  // device coordinates
};

class DeviceContext : public Object {
 public:
  static constexpr Kind kKind = Kind::DC;
  enum class Type { Image, Memory, Metafile, Recording, Printer };

  explicit DeviceContext(Type type);
  ~DeviceContext() override;

  Type type() const { return type_; }
  DCState& state() { return state_; }
  const DCState& state() const { return state_; }

  // Selects an object of the state's kinds; returns the previous one, or null when the
  // object cannot be selected (a bitmap held by another DC, a bitmap in a non-memory DC).
  Object* Select(Object* object);
  int Save();
  bool Restore(int level);

  // Draws (or logs) a primitive; false when nothing could be done.
  virtual bool Draw(const Primitive& p) = 0;
  virtual COLORREF Pixel(QPoint device) const { (void)device; return CLR_INVALID; }
  // The drawing surface in device pixels.
  virtual QSize DeviceSize() const = 0;
  virtual int BitsPerPixel() const { return 32; }
  virtual int Technology() const { return DT_RASDISPLAY; }
  // Pixels per inch of the device: 96 but on a printer.
  virtual int DpiX() const { return 96; }
  virtual int DpiY() const { return 96; }
  // Ends drawing kept open between calls, before the surface changes or is used directly.
  virtual void FinishDrawing() {}
  // The pixels of a source rectangle (device coordinates) for BitBlt; null image when
  // this DC has none.
  virtual QImage Grab(const QRect& device) const { (void)device; return {}; }

  // Mapping.
  QTransform LogicalToDevice() const;
  QPoint ToDevice(POINT p) const;
  POINT ToLogical(QPoint p) const;
  // Normalised device rectangle of the logical corners (left/top inclusive, right/bottom
  // exclusive).
  QRect ToDeviceRect(int left, int top, int right, int bottom) const;
  int ToDeviceWidth(int logical) const;
  int ToDeviceHeight(int logical) const;
  int ToLogicalWidth(int device) const;
  int ToLogicalHeight(int device) const;
  void SetMapMode(int mode);
  void FixIsotropic();

  // Text with the selected font at this DC's mapping. The overloads taking a resolved
  // font save resolving it again; it must be this DC's Resolved().
  ResolvedFont& Resolved() const;
  QFont DeviceFont() const;
  bool Metrics(TEXTMETRICW& out) const;  // logical units; false without fonts
  void Metrics(const ResolvedFont& font, TEXTMETRICW& out) const;
  // Single metrics as Metrics gives them: tmHeight, tmExternalLeading, tmAveCharWidth.
  int TextHeight(const ResolvedFont& font) const;
  int ExternalLeading(const ResolvedFont& font) const;
  int AverageCharWidth(const ResolvedFont& font) const;
  SIZE Extent(std::u16string_view text) const;  // logical units
  SIZE Extent(ResolvedFont& font, std::u16string_view text) const;
  int DeviceExtent(std::u16string_view text) const;

  // The clip that applies to drawing (device coordinates): the DC's clip within its
  // system clip, or none.
  std::optional<QRegion> EffectiveClip() const;
  std::optional<QRegion> systemClip;

 protected:
  void Retain(DCState& s);
  void Release(DCState& s);
  // Lets go of every object the current and saved states hold (they become empty).
  void ReleaseAll();

 private:
  Type type_;
  DCState state_;
  std::vector<DCState> saved_;
};

DeviceContext* ToDC(HDC dc);

}  // namespace gdi
