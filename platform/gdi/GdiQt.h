// The bridge between platform/gdi and Qt, for the window layer and for tests.
//
// The window layer paints a window's backing image through CreateDCForImage; the caret
// and the selection code read bitmaps and regions as Qt values. Tests draw on a
// recording device context, which logs every primitive with its parameters and the
// drawing state of the moment, and measures text with the same fonts as a real one.
#pragma once

#include "platform/gdi/GdiTypes.h"

#include <QFont>
#include <QImage>
#include <QRegion>

#include <string>
#include <vector>

// A device context drawing on `image` (not owned; it must outlive the DC). Device pixel
// (0, 0) is image pixel `origin`; the system clip (the part of the image this DC may
// touch, in device coordinates) starts as the whole image. Formats other than RGB32 and
// ARGB32_Premultiplied are converted in place to RGB32.
HDC CreateDCForImage(QImage* image, QPoint origin = {});
void GdiSetSystemClip(HDC dc, const QRegion& clip);
// A device context keeps its painter open on the image between drawing calls; this ends
// it (on any image when null) before the image is read, painted, resized or freed other
// than through a device context.
void GdiFinishDrawing(const QImage* image);
// Antialiasing of shapes (off by default, as on a Windows screen).
void GdiSetAntialias(HDC dc, bool on);

// A device context that draws nothing and logs each primitive. Its "device" is a 96-dpi
// surface of the given size.
HDC CreateRecordingDC(int width = 1024, int height = 768);

// One logged primitive. Coordinates are logical, as the caller passed them.
struct GdiRecord {
  std::string call;               // the function name: "Rectangle", "ExtTextOutW", ...
  std::vector<POINT> points;      // the points or the corners of the primitive
  std::vector<long long> values;  // further numbers: options, raster operation, ...
  std::u16string text;
  // The state the primitive was drawn with.
  LOGPEN pen;
  LOGBRUSH brush;
  LOGFONTW font;
  COLORREF textColor = 0;
  COLORREF bkColor = 0;
  int bkMode = 0;
  int rop2 = 0;
  int mapMode = 0;
};
const std::vector<GdiRecord>* GdiRecordsOf(HDC dc);  // null for other DCs
void GdiClearRecords(HDC dc);

// The pixels of a bitmap (RGB32; a monochrome bitmap holds only black and white).
const QImage* GdiBitmapImage(HBITMAP bitmap);
bool GdiBitmapIsMonochrome(HBITMAP bitmap);
HBITMAP GdiCreateBitmapFromImage(const QImage& image);  // 32-bit colour

// The colour of a solid brush (stock or made); false for other brushes and bad handles.
bool GdiBrushColor(HBRUSH brush, COLORREF* out);

QRegion GdiRegionOf(HRGN region);  // empty for a bad handle
HRGN GdiCreateRegion(const QRegion& region);

// The Qt font a LOGFONT resolves to at 96 dpi in MM_TEXT (needs a QGuiApplication).
QFont GdiResolveFont(const LOGFONTW& lf);

HICON GdiCreateIconFromImage(const QImage& image);  // alpha is transparency
// Draws the pixels into the logical rectangle (x, y, width, height) with their alpha
// (nearest-pixel scaling: callers that want smooth scaling scale to the device size
// first). FALSE for a bad DC or a null image.
BOOL GdiDrawImage(HDC dc, int x, int y, int width, int height, const QImage& image);
const QImage* GdiIconImage(HICON icon);
