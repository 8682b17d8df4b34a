// Objects, device-context state and mapping of Gdi.h.
#include "platform/gdi/Gdi.h"

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/FontResolver.h"
#include "platform/gdi/PainterDC.h"

#include <algorithm>
#include <cstring>

using namespace gdi;

namespace {

// Answers the size needed when out is null, so a caller can ask first and allocate after. A buffer
// smaller than T gets 0 and is left untouched; a larger one receives only sizeof(T) bytes, and
// that count is the result.
template <class T>
int CopyOut(const T& value, int size, void* out) {
  if (!out) return static_cast<int>(sizeof(T));
  if (size < static_cast<int>(sizeof(T))) return 0;
  std::memcpy(out, &value, sizeof(T));
  return static_cast<int>(sizeof(T));
}

// Stores the new value and hands back the old one, which is what the Set functions below return to
// their callers.
template <class T>
T Exchange(T& slot, T value) {
  T previous = slot;
  slot = value;
  return previous;
}

}  // namespace

// --- objects ---

HFONT CreateFontIndirectW(const LOGFONTW* lf) {
  if (!lf) return nullptr;
  auto font = std::make_unique<Font>();
  font->log = *lf;
  // The caller may have filled all LF_FACESIZE units of the name, so the last one is forced to
  // zero and later readers find an end.
  font->log.lfFaceName[LF_FACESIZE - 1] = 0;
  return Make<HFONT>(std::move(font));
}

// Packs the arguments into a LOGFONTW and leaves the rest to CreateFontIndirectW, so both ways of
// making a font share one path. The DWORD flags are cut to their low byte.
HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight,
                  DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet,
                  DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, const char16_t* face) {
  LOGFONTW lf;
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = static_cast<BYTE>(italic);
  lf.lfUnderline = static_cast<BYTE>(underline);
  lf.lfStrikeOut = static_cast<BYTE>(strikeOut);
  lf.lfCharSet = static_cast<BYTE>(charSet);
  lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
  lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
  lf.lfQuality = static_cast<BYTE>(quality);
  lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
  if (face) SetFaceName(lf, face);
  return CreateFontIndirectW(&lf);
}

// Styles outside 0 to PS_INSIDEFRAME are refused, which keeps the type bits and user styles of
// ExtCreatePen out of plain pens. A negative width becomes 0 rather than an error.
HPEN CreatePen(int style, int width, COLORREF color) {
  if (style < 0 || style > static_cast<int>(PS_INSIDEFRAME)) return nullptr;
  auto pen = std::make_unique<Pen>();
  pen->style = static_cast<UINT>(style);
  pen->width = std::max(width, 0);
  // Only the three colour bytes are kept: 0x02FF0000 is stored as 0xFF0000.
  pen->color = color & 0xFFFFFF;
  return Make<HPEN>(std::move(pen));
}

// Only the x part of lopnWidth counts; y is ignored.
HPEN CreatePenIndirect(const LOGPEN* lp) {
  return lp ? CreatePen(static_cast<int>(lp->lopnStyle), lp->lopnWidth.x, lp->lopnColor) : nullptr;
}

// Unlike CreatePen, this keeps the type bits in the stored style and marks the pen as extended,
// which GetObjectType later reports as OBJ_EXTPEN.
HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount,
                  const DWORD* styles) {
  if (!brush) return nullptr;
  bool geometric = (style & PS_TYPE_MASK) == PS_GEOMETRIC;
  // A cosmetic pen is one pixel wide; only solid brushes are drawn.
  if (!geometric && width != 1) return nullptr;
  // A user style needs an array of 1 to 16 entries; the check comes before the copy below, which
  // reads styleCount values from it.
  if ((style & PS_STYLE_MASK) == PS_USERSTYLE && (!styles || styleCount == 0 || styleCount > 16))
    return nullptr;
  auto pen = std::make_unique<Pen>();
  pen->style = style;
  // The unsigned width is capped at 32767 before the cast, so a huge value cannot turn negative.
  pen->width = static_cast<int>(std::min<DWORD>(width, 0x7FFF));
  pen->color = brush->lbStyle == BS_NULL ? 0 : brush->lbColor & 0xFFFFFF;
  // A null brush makes a pen that draws nothing: the style bits are replaced by PS_NULL while the
  // type and the other bits stay as given.
  if (brush->lbStyle == BS_NULL) pen->style = (style & ~PS_STYLE_MASK) | PS_NULL;
  pen->extended = true;
  // The array is copied, so the caller may free its own once this returns.
  if ((style & PS_STYLE_MASK) == PS_USERSTYLE) pen->userStyle.assign(styles, styles + styleCount);
  return Make<HPEN>(std::move(pen));
}

HBRUSH CreateSolidBrush(COLORREF color) {
  auto brush = std::make_unique<Brush>();
  brush->color = color & 0xFFFFFF;
  return Make<HBRUSH>(std::move(brush));
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
  if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return nullptr;
  auto brush = std::make_unique<Brush>();
  brush->style = BS_HATCHED;
  brush->hatch = hatch;
  brush->color = color & 0xFFFFFF;
  return Make<HBRUSH>(std::move(brush));
}

// The brush takes a deep copy of the pixels, so drawing into the bitmap or deleting it afterwards
// does not change the brush. Whether the source was monochrome is remembered beside the copy.
HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  Bitmap* b = As<Bitmap>(bitmap);
  if (!b) return nullptr;
  auto brush = std::make_unique<Brush>();
  brush->style = BS_PATTERN;
  brush->pattern = b->image.copy();
  brush->monoPattern = b->mono;
  return Make<HBRUSH>(std::move(brush));
}

// The meaning of lbHatch depends on the style: a hatch index for BS_HATCHED, a bitmap handle for
// BS_PATTERN. For BS_SOLID and BS_NULL it is not read.
HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
  if (!lb) return nullptr;
  switch (lb->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(lb->lbColor);
    case BS_HATCHED: return CreateHatchBrush(static_cast<int>(lb->lbHatch), lb->lbColor);
    case BS_PATTERN: return CreatePatternBrush(reinterpret_cast<HBITMAP>(lb->lbHatch));
    case BS_NULL: {
      auto brush = std::make_unique<Brush>();
      brush->style = BS_NULL;
      return Make<HBRUSH>(std::move(brush));
    }
    default: return nullptr;
  }
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  if (width < 0 || height < 0 || planes != 1 || (bitsPerPixel != 1 && bitsPerPixel != 32))
    return nullptr;
  // The product is formed in 64 bits because two large ints would overflow. The limit is 2^28
  // pixels: 16384 by 16384 just passes.
  if (static_cast<long long>(width) * height > (1LL << 28)) return nullptr;
  auto bitmap = std::make_unique<Bitmap>();
  bitmap->mono = bitsPerPixel == 1;
  // NewImage raises each side to at least 1 and fills with opaque black. A bitmap made without
  // bits is therefore black, and one asked for as 0 by 0 is really 1 by 1, which is also what
  // GetObjectW reports.
  bitmap->image = NewImage(width, height);
  if (bits && width > 0 && height > 0) {
    auto* bytes = static_cast<const unsigned char*>(bits);
    if (bitmap->mono) {
      // Monochrome rows are padded to whole 16-bit words: a width of 17 gives (32 / 16) * 2 = 4
      // bytes per row, not 3.
      int stride = ((width + 15) / 16) * 2;
      for (int y = 0; y < height; ++y) {
        // The leftmost pixel sits in the highest bit of its byte. For x = 10 the code reads byte 1
        // and shifts by 7 - 2 = 5. A set bit becomes white, a clear one black.
        auto* line = reinterpret_cast<QRgb*>(bitmap->image.scanLine(y));
        for (int x = 0; x < width; ++x)
          line[x] = (bytes[y * stride + x / 8] >> (7 - x % 8)) & 1 ? 0xFFFFFFFFu : 0xFF000000u;
      }
    } else {
      for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(bitmap->image.scanLine(y));
        const unsigned char* row = bytes + static_cast<size_t>(y) * width * 4;
        // Source pixels are stored blue, green, red and a fourth byte that is skipped; qRgb makes
        // the result opaque.
        for (int x = 0; x < width; ++x) line[x] = qRgb(row[x * 4 + 2], row[x * 4 + 1], row[x * 4]);
      }
    }
  }
  return Make<HBITMAP>(std::move(bitmap));
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
  DeviceContext* d = ToDC(dc);
  if (!d) return nullptr;
  // As on Windows: compatible with a memory DC that holds a monochrome bitmap means
  // monochrome.
  return CreateBitmap(width, height, 1, d->BitsPerPixel() == 1 ? 1 : 32, nullptr);
}

// A stock object is built on first request and the same handle is returned from then on. An index
// with no object gives null.
HGDIOBJ GetStockObject(int index) { return Stock(index); }

BOOL DeleteObject(HGDIOBJ object) {
  Object* o = Lookup(object);
  if (!o || o->kind() == Kind::DC || o->kind() == Kind::EnhMetaFile ||
      o->kind() == Kind::Icon || o->kind() == Kind::ImageList)
    return FALSE;
  // Tested before the selection count, so deleting a stock object reports success even while it is
  // selected, and the object stays alive for its other users.
  if (o->stock) return TRUE;
  if (o->selections > 0) return FALSE;  // still selected into a device context
  // This frees the object, so o must not be touched afterwards.
  Unregister(o);
  return TRUE;
}

int GetObjectW(HGDIOBJ object, int size, void* out) {
  Object* o = Lookup(object);
  if (!o) return 0;
  switch (o->kind()) {
    case Kind::Pen: return CopyOut(static_cast<Pen*>(o)->log(), size, out);
    case Kind::Brush: return CopyOut(static_cast<Brush*>(o)->log(), size, out);
    case Kind::Font: return CopyOut(static_cast<Font*>(o)->log, size, out);
    case Kind::Bitmap: {
      auto* b = static_cast<Bitmap*>(o);
      BITMAP bm;
      bm.bmWidth = b->image.width();
      bm.bmHeight = b->image.height();
      bm.bmPlanes = 1;
      bm.bmBitsPixel = b->mono ? 1 : 32;
      // The same row sizes that CreateBitmap expects of its input: a width of 17 gives 4 bytes in
      // monochrome and 68 at 32 bits.
      bm.bmWidthBytes = b->mono ? ((bm.bmWidth + 15) / 16) * 2 : bm.bmWidth * 4;
      return CopyOut(bm, size, out);
    }
    default: return 0;
  }
}

DWORD GetObjectType(HGDIOBJ object) {
  Object* o = Lookup(object);
  if (!o) return 0;
  switch (o->kind()) {
    case Kind::Pen: return static_cast<Pen*>(o)->extended ? OBJ_EXTPEN : OBJ_PEN;
    case Kind::Brush: return OBJ_BRUSH;
    case Kind::Font: return OBJ_FONT;
    case Kind::Bitmap: return OBJ_BITMAP;
    case Kind::Region: return OBJ_REGION;
    case Kind::EnhMetaFile: return OBJ_ENHMETAFILE;
    case Kind::DC: {
      auto t = static_cast<DeviceContext*>(o)->type();
      return t == DeviceContext::Type::Memory ? OBJ_MEMDC
             : t == DeviceContext::Type::Metafile ? OBJ_ENHMETADC : OBJ_DC;
    }
    default: return 0;
  }
}

// --- device contexts ---

HDC CreateCompatibleDC(HDC dc) {
  if (dc && !ToDC(dc)) return nullptr;
  return Make<HDC>(std::make_unique<PainterDC>());
}

BOOL DeleteDC(HDC dc) {
  DeviceContext* d = ToDC(dc);
  if (!d) return FALSE;
  Unregister(d);
  return TRUE;
}

// Callers keep the result and select it again when done, as ScopedSelect does; until then
// DeleteObject refuses the object because its selection count is above zero.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  DeviceContext* d = ToDC(dc);
  Object* o = Lookup(object);
  // Both handles are resolved before anything changes, so a stale one leaves the current selection
  // as it was.
  if (!d || !o) return nullptr;
  if (o->kind() == Kind::Region) {
    // Selecting a region sets the clip and answers the region's complexity.
    return reinterpret_cast<HGDIOBJ>(static_cast<std::intptr_t>(SelectClipRgn(dc, static_cast<HRGN>(object))));
  }
  return d->Select(o);
}

HGDIOBJ GetCurrentObject(HDC dc, UINT type) {
  DeviceContext* d = ToDC(dc);
  if (!d) return nullptr;
  switch (type) {
    case OBJ_PEN: return d->state().pen;
    case OBJ_BRUSH: return d->state().brush;
    case OBJ_FONT: return d->state().font;
    case OBJ_BITMAP: return d->state().bitmap;
    default: return nullptr;
  }
}

// The result is the level to hand to RestoreDC. 0 means failure, and SavedDc then skips the
// restore.
int SaveDC(HDC dc) {
  DeviceContext* d = ToDC(dc);
  return d ? d->Save() : 0;
}

BOOL RestoreDC(HDC dc, int saved) {
  DeviceContext* d = ToDC(dc);
  return d && d->Restore(saved) ? TRUE : FALSE;
}

int GetDeviceCaps(HDC dc, int index) {
  DeviceContext* d = ToDC(dc);
  if (!d) return 0;
  QSize size = d->DeviceSize();
  switch (index) {
    case LOGPIXELSX: return d->DpiX();
    case LOGPIXELSY: return d->DpiY();
    // The whole device is printable: a printer DC spans the paper (PrinterDC.h).
    case HORZRES:
    case PHYSICALWIDTH: return size.width();
    case VERTRES:
    case PHYSICALHEIGHT: return size.height();
    case PHYSICALOFFSETX:
    case PHYSICALOFFSETY: return 0;
    // Pixels to millimetres at 25.4 per inch, scaled by ten to stay in integers: 960 pixels at 96
    // dpi give 960 * 254 / 960 = 254 mm. MulDiv keeps the product from overflowing and rounds.
    case HORZSIZE: return MulDiv(size.width(), 254, d->DpiX() * 10);
    case VERTSIZE: return MulDiv(size.height(), 254, d->DpiY() * 10);
    case BITSPIXEL: return d->BitsPerPixel();
    case PLANES: return 1;
    case NUMCOLORS: return d->BitsPerPixel() == 1 ? 2 : -1;
    case TECHNOLOGY: return d->Technology();
    case RASTERCAPS:
      return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
    default: return 0;
  }
}

UINT SetTextAlign(HDC dc, UINT align) {
  DeviceContext* d = ToDC(dc);
  return d ? Exchange(d->state().textAlign, align) : GDI_ERROR;
}
UINT GetTextAlign(HDC dc) {
  DeviceContext* d = ToDC(dc);
  return d ? d->state().textAlign : GDI_ERROR;
}

COLORREF SetTextColor(HDC dc, COLORREF color) {
  DeviceContext* d = ToDC(dc);
  // Masking the top byte also keeps a stored colour from ever equalling CLR_INVALID, so the old
  // colour returned by a later call cannot be mistaken for failure.
  return d ? Exchange(d->state().textColor, color & 0xFFFFFF) : CLR_INVALID;
}
COLORREF GetTextColor(HDC dc) {
  DeviceContext* d = ToDC(dc);
  return d ? d->state().textColor : CLR_INVALID;
}
COLORREF SetBkColor(HDC dc, COLORREF color) {
  DeviceContext* d = ToDC(dc);
  return d ? Exchange(d->state().bkColor, color & 0xFFFFFF) : CLR_INVALID;
}
COLORREF GetBkColor(HDC dc) {
  DeviceContext* d = ToDC(dc);
  return d ? d->state().bkColor : CLR_INVALID;
}

namespace {

// A mode setter that refuses values outside [low, high] with 0, as Windows does.
int SetMode(HDC dc, int DCState::*field, int value, int low, int high) {
  DeviceContext* d = ToDC(dc);
  // The ranges passed in start at 1, so 0 is free to mean failure. The stored mode is unchanged
  // when a value is refused.
  if (!d || value < low || value > high) return 0;
  return Exchange(d->state().*field, value);
}
int GetMode(HDC dc, int DCState::*field) {
  DeviceContext* d = ToDC(dc);
  return d ? d->state().*field : 0;
}

}  // namespace

// This and the setters below name their field by member pointer and give the first and last
// constant of its range. That works because the constants in each range are consecutive; a new
// mode outside the range needs its bounds widened here.
int SetBkMode(HDC dc, int mode) { return SetMode(dc, &DCState::bkMode, mode, TRANSPARENT, OPAQUE); }
int GetBkMode(HDC dc) { return GetMode(dc, &DCState::bkMode); }
int SetROP2(HDC dc, int mode) { return SetMode(dc, &DCState::rop2, mode, R2_BLACK, R2_WHITE); }
int GetROP2(HDC dc) { return GetMode(dc, &DCState::rop2); }
int SetPolyFillMode(HDC dc, int mode) { return SetMode(dc, &DCState::polyFillMode, mode, ALTERNATE, WINDING); }
int GetPolyFillMode(HDC dc) { return GetMode(dc, &DCState::polyFillMode); }
int SetStretchBltMode(HDC dc, int mode) { return SetMode(dc, &DCState::stretchMode, mode, BLACKONWHITE, HALFTONE); }
int SetArcDirection(HDC dc, int direction) {
  return SetMode(dc, &DCState::arcDirection, direction, AD_COUNTERCLOCKWISE, AD_CLOCKWISE);
}

BOOL SetBrushOrgEx(HDC dc, int x, int y, POINT* previous) {
  DeviceContext* d = ToDC(dc);
  if (!d) return FALSE;
  POINT old = Exchange(d->state().brushOrg, POINT{x, y});
  if (previous) *previous = old;
  return TRUE;
}

// --- mapping ---

int SetMapMode(HDC dc, int mode) {
  DeviceContext* d = ToDC(dc);
  if (!d || mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
  // Read before the call, which replaces it. The change goes through the context's own SetMapMode
  // rather than a plain store like the modes above.
  int previous = d->state().mapMode;
  d->SetMapMode(mode);
  return previous;
}

int GetMapMode(HDC dc) {
  DeviceContext* d = ToDC(dc);
  return d ? d->state().mapMode : 0;
}

namespace {

// Shared by the window and viewport origins. The new value arrives by copy and the old one is
// written out last, so previous may be null.
BOOL SetPoint(HDC dc, POINT DCState::*field, POINT value, POINT* previous) {
  DeviceContext* d = ToDC(dc);
  if (!d) return FALSE;
  POINT old = Exchange(d->state().*field, value);
  if (previous) *previous = old;
  return TRUE;
}

BOOL GetPoint(HDC dc, POINT DCState::*field, POINT* out) {
  DeviceContext* d = ToDC(dc);
  if (!d || !out) return FALSE;
  *out = d->state().*field;
  return TRUE;
}

// Extents change only in the isotropic and anisotropic modes; Windows answers TRUE and
// ignores them in the others.
BOOL SetExtent(HDC dc, SIZE DCState::*field, SIZE value, SIZE* previous) {
  DeviceContext* d = ToDC(dc);
  if (!d) return FALSE;
  // Filled in before the checks, so the caller learns the current extent even when the new one is
  // ignored or refused.
  if (previous) *previous = d->state().*field;
  int mode = d->state().mapMode;
  if (mode != MM_ISOTROPIC && mode != MM_ANISOTROPIC) return TRUE;
  // A zero extent would leave the mapping without a usable scale, so it is refused and the old
  // extent stays.
  if (value.cx == 0 || value.cy == 0) return FALSE;
  d->state().*field = value;
  // Runs after the store so that it sees the new extent, and for either extent, since the
  // isotropic scale depends on both.
  d->FixIsotropic();
  return TRUE;
}

BOOL GetExtent(HDC dc, SIZE DCState::*field, SIZE* out) {
  DeviceContext* d = ToDC(dc);
  if (!d || !out) return FALSE;
  *out = d->state().*field;
  return TRUE;
}

}  // namespace

BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* previous) {
  return SetPoint(dc, &DCState::windowOrg, {x, y}, previous);
}
BOOL GetWindowOrgEx(HDC dc, POINT* out) { return GetPoint(dc, &DCState::windowOrg, out); }
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* previous) {
  return SetPoint(dc, &DCState::viewportOrg, {x, y}, previous);
}
BOOL GetViewportOrgEx(HDC dc, POINT* out) { return GetPoint(dc, &DCState::viewportOrg, out); }
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* previous) {
  DeviceContext* d = ToDC(dc);
  if (!d) return FALSE;
  // The offset is added to the current origin and then set as usual: (10, 20) moved by (5, -5)
  // becomes (15, 15), and previous receives (10, 20).
  POINT o = d->state().viewportOrg;
  return SetViewportOrgEx(dc, o.x + dx, o.y + dy, previous);
}
BOOL OffsetWindowOrgEx(HDC dc, int dx, int dy, POINT* previous) {
  DeviceContext* d = ToDC(dc);
  if (!d) return FALSE;
  POINT o = d->state().windowOrg;
  return SetWindowOrgEx(dc, o.x + dx, o.y + dy, previous);
}
BOOL SetWindowExtEx(HDC dc, int x, int y, SIZE* previous) {
  return SetExtent(dc, &DCState::windowExt, {x, y}, previous);
}
BOOL GetWindowExtEx(HDC dc, SIZE* out) { return GetExtent(dc, &DCState::windowExt, out); }
BOOL SetViewportExtEx(HDC dc, int x, int y, SIZE* previous) {
  return SetExtent(dc, &DCState::viewportExt, {x, y}, previous);
}
BOOL GetViewportExtEx(HDC dc, SIZE* out) { return GetExtent(dc, &DCState::viewportExt, out); }

BOOL LPtoDP(HDC dc, POINT* points, int count) {
  DeviceContext* d = ToDC(dc);
  // A null array is accepted when count is 0, and the call then succeeds without doing anything. A
  // negative count fails.
  if (!d || (!points && count > 0) || count < 0) return FALSE;
  for (int i = 0; i < count; ++i) {
    // Each point is overwritten in place, so a caller that still needs the logical values must
    // keep a copy.
    QPoint p = d->ToDevice(points[i]);
    points[i] = {p.x(), p.y()};
  }
  return TRUE;
}

BOOL DPtoLP(HDC dc, POINT* points, int count) {
  DeviceContext* d = ToDC(dc);
  if (!d || (!points && count > 0) || count < 0) return FALSE;
  // The reverse of LPtoDP, with the same argument rules and also in place.
  for (int i = 0; i < count; ++i) points[i] = d->ToLogical({points[i].x, points[i].y});
  return TRUE;
}
