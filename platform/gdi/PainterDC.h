// The device context that draws with QPainter: on a window's image, on the bitmap
// selected into a memory DC, or into a QPicture while a metafile is recorded.
//
// Shapes drawn with a mix other than R2_COPYPEN are painted into a transparent layer
// first and then combined pixel by pixel (RasterOps.h), so that the pen and the brush
// of one shape touch each pixel once and XOR drawings undo exactly. A QPicture has no
// pixels: there mixes and raster operations fall back to QPainter's raster operations,
// and so they do on a printer (PrinterDC.h).
//
// Opening a QPainter costs more than most single drawing calls, so the painter of a
// colour surface drawn with R2_COPYPEN is kept open from one call to the next: begun on
// first use, set up for the DC's mapping, background and clip (again only when they
// change), each call drawing between save() and restore() of that (so a call sees the
// painter as a fresh one set up so), and ended when the DC goes, when its bitmap is
// selected out, before anything reads or writes the surface's pixels directly, and
// before another DC begins a painter (one DC per thread keeps one at a time, which also
// keeps two painters off one image). Code outside that touches a surface while a DC on
// it may live calls FinishDrawingOn first (GdiFinishDrawing for the window layer).
#pragma once

#include <QPainter>
#include <QPicture>
#include <functional>
#include <memory>

#include "platform/gdi/DeviceContext.h"

namespace gdi {

class PainterDC : public DeviceContext {
 public:
  // On an outside image; device (0, 0) is image pixel `origin`.
  PainterDC(QImage* image, QPoint origin);
  // A memory DC, holding its own 1 x 1 monochrome default bitmap.
  PainterDC();
  // A metafile recorder; `frame` in device pixels, empty to take the drawing's bounds.
  explicit PainterDC(const QRect& frame);
  ~PainterDC() override;

  bool Draw(const Primitive& p) override;
  COLORREF Pixel(QPoint device) const override;
  QSize DeviceSize() const override;
  int BitsPerPixel() const override;
  int Technology() const override;
  QImage Grab(const QRect& device) const override;

  bool antialias = false;
  void FinishDrawing() override;
  // Ends the recording and hands over the picture (metafile recorders only).
  std::unique_ptr<EnhMetaFile> TakeMetafile();

 protected:
  // A DC on a device of this size whose painter comes later (SetVectorPainter); until
  // then nothing is drawn. Mixes and raster operations fall back as in a metafile.
  PainterDC(Type type, QSize deviceSize);
  // Replaces the painter drawing goes to; null stops drawing. The old one is destroyed.
  void SetVectorPainter(std::unique_ptr<QPainter> painter);
  QPainter* VectorPainter() const { return vectorPainter_.get(); }

 private:
  friend void FinishDrawingOn(const QImage* image);
  using Handler = bool (PainterDC::*)(const Primitive&);
  static const Handler kHandlers[];

  QImage* Surface() const;
  // The painter kept open on the surface (begun here when needed).
  QPainter& KeptPainter(QImage& surface);
  // Gives the kept painter the mapping, background and clip of the DC's state.
  void SetUpKeptPainter(QPainter& p);
  bool Mono() const;
  QRegion ImageClip() const;  // where drawing may touch the surface, image coordinates
  // Runs `paint` with a painter in device coordinates; shapes pass useMix. A `paint` that
  // leaves the painter's state as it found it says so with restoresPainter.
  void Paint(const QRect& deviceBounds, bool useMix, const std::function<void(QPainter&)>& paint,
             bool restoresPainter = false);
  void SetUpPainter(QPainter& p) const;
  QPen MakePen() const;
  QBrush MakeBrush(const Brush* brush) const;
  QRect ShapeBounds(const QRect& device) const;
  QImage PatternImage(const QRect& device) const;
  bool ApplyToRegion(const QRegion& device, DWORD rop);
  // A SRCCOPY between the colour surfaces of two painter DCs at one size: the pixels
  // copied straight across. False when the general blit must do it.
  bool CopySurface(const Primitive& p, QPoint d0, QPoint d1);

  bool DrawLineTo(const Primitive& p);
  bool DrawPolyline(const Primitive& p);
  bool DrawPolygon(const Primitive& p);
  bool DrawBezier(const Primitive& p);
  bool DrawRectangle(const Primitive& p);
  bool DrawRoundRect(const Primitive& p);
  bool DrawEllipse(const Primitive& p);
  bool DrawArcFamily(const Primitive& p);
  bool DrawSetPixel(const Primitive& p);
  bool DrawFillRect(const Primitive& p);
  bool DrawFrameRect(const Primitive& p);
  bool DrawInvertRect(const Primitive& p);
  bool DrawPatBlt(const Primitive& p);
  bool DrawBlt(const Primitive& p);
  bool DrawText(const Primitive& p);
  bool DrawFillRgn(const Primitive& p);
  bool DrawFrameRgn(const Primitive& p);
  bool DrawInvertRgn(const Primitive& p);
  bool DrawPaintRgn(const Primitive& p);
  bool DrawMetafile(const Primitive& p);
  bool DrawImage(const Primitive& p);

  QImage* image_ = nullptr;  // outside image (Type::Image)
  QPoint origin_;
  Bitmap* defaultBitmap_ = nullptr;    // Type::Memory
  std::unique_ptr<QPicture> picture_;  // Type::Metafile
  // Draws where there are no pixels to combine: into the QPicture, or on a printer.
  std::unique_ptr<QPainter> vectorPainter_;
  QRect frame_;
  std::unique_ptr<QPainter> kept_;  // open on keptOn_ between calls, or null
  QImage* keptOn_ = nullptr;
  // What the kept painter is set up for, in a state saved over the painter as begun
  // (none yet: the painter is as begun). Set again only when the DC's state changes.
  struct KeptSetup {
    std::optional<QRegion> clip;
    std::optional<QRegion> systemClip;
    int bkMode = OPAQUE;
    COLORREF bkColor = 0;
    POINT brushOrg;
    bool antialias = false;
    bool operator==(const KeptSetup&) const = default;
  };
  std::optional<KeptSetup> keptSetup_;
};

// Ends the painter a DC of this thread keeps open on `image` (on any image when null),
// so that the image may be read, changed, resized or freed directly.
void FinishDrawingOn(const QImage* image);

}  // namespace gdi
