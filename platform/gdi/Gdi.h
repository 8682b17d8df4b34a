// GDI drawing functions over QPainter.
//
// Stands in for the Windows GDI (device contexts, fonts, pens, brushes, regions, bitmaps,
// raster operations, enhanced metafiles) and the icon and image-list functions of the
// common controls. What it keeps of Windows:
// - logical coordinates mapped to device pixels by the mapping mode, origins and extents;
//   96 dpi; antialiasing off unless a font asks for it or GdiSetAntialias turns it on;
// - the pixel rules of the primitives: rectangles and ellipses exclude their right and
//   bottom edges, lines exclude their last point;
// - mix modes (SetROP2) and raster operations (BitBlt) apply bit-wise to RGB, so that an
//   XOR drawing drawn twice restores the pixels exactly;
// - monochrome bitmaps: blitting one onto colour maps black to the text colour and white
//   to the background colour; blitting colour onto one maps the source's background
//   colour to white and everything else to black;
// - an object selected into a device context is not deleted (DeleteObject refuses, as
//   Windows does); stock objects are never deleted; stale handles are refused.
// Text needs a running QGuiApplication (Qt's fonts do); without one, text functions
// fail and draw nothing. Device contexts are made by CreateCompatibleDC, by the metafile
// recorder, and by the Qt bridge (GdiQt.h: on a QImage, or recording for tests).
#pragma once

#include "platform/gdi/GdiTypes.h"

// Objects.
HFONT CreateFontIndirectW(const LOGFONTW* lf);
HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight,
                  DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet,
                  DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, const char16_t* face);
HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* lp);
HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount,
                  const DWORD* styles);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int hatch, COLORREF color);
HBRUSH CreatePatternBrush(HBITMAP bitmap);  // copies the bitmap's pixels
HBRUSH CreateBrushIndirect(const LOGBRUSH* lb);
// bits: rows padded to 16 bits; 1 bpp is most significant bit first, 1 = white;
// 32 bpp is B, G, R, unused. Only 1 and 32 bits per pixel are made.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
HGDIOBJ GetStockObject(int index);
BOOL DeleteObject(HGDIOBJ object);
int GetObjectW(HGDIOBJ object, int size, void* out);
DWORD GetObjectType(HGDIOBJ object);

// Device contexts.
HDC CreateCompatibleDC(HDC dc);  // null: compatible with the screen (32-bit colour)
BOOL DeleteDC(HDC dc);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
HGDIOBJ GetCurrentObject(HDC dc, UINT type);
int SaveDC(HDC dc);
BOOL RestoreDC(HDC dc, int saved);  // a positive level, or -1 for the last saved state
int GetDeviceCaps(HDC dc, int index);

COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
int SetROP2(HDC dc, int mode);
int GetROP2(HDC dc);
UINT SetTextAlign(HDC dc, UINT align);
UINT GetTextAlign(HDC dc);
int SetPolyFillMode(HDC dc, int mode);
int GetPolyFillMode(HDC dc);
int SetStretchBltMode(HDC dc, int mode);
BOOL SetBrushOrgEx(HDC dc, int x, int y, POINT* previous);

// Mapping.
int SetMapMode(HDC dc, int mode);
int GetMapMode(HDC dc);
BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* previous);
BOOL GetWindowOrgEx(HDC dc, POINT* out);
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* previous);
BOOL GetViewportOrgEx(HDC dc, POINT* out);
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* previous);
BOOL OffsetWindowOrgEx(HDC dc, int dx, int dy, POINT* previous);
BOOL SetWindowExtEx(HDC dc, int x, int y, SIZE* previous);  // MM_ISOTROPIC, MM_ANISOTROPIC
BOOL GetWindowExtEx(HDC dc, SIZE* out);
BOOL SetViewportExtEx(HDC dc, int x, int y, SIZE* previous);
BOOL GetViewportExtEx(HDC dc, SIZE* out);
BOOL LPtoDP(HDC dc, POINT* points, int count);
BOOL DPtoLP(HDC dc, POINT* points, int count);

// Lines and shapes, in logical coordinates, with the selected pen and brush and the mix.
BOOL MoveToEx(HDC dc, int x, int y, POINT* previous);
BOOL GetCurrentPositionEx(HDC dc, POINT* out);
BOOL LineTo(HDC dc, int x, int y);
BOOL Polyline(HDC dc, const POINT* points, int count);
BOOL Polygon(HDC dc, const POINT* points, int count);
BOOL PolyBezier(HDC dc, const POINT* points, DWORD count);  // 1 + 3n points
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height);
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
// The arc runs in the arc direction (counter-clockwise on screen) from the radial
// through (xs, ys) to the radial through (xe, ye); equal radials give the whole ellipse.
BOOL Arc(HDC dc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye);
BOOL Pie(HDC dc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye);
BOOL Chord(HDC dc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye);
int SetArcDirection(HDC dc, int direction);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC dc, int x, int y);  // CLR_INVALID outside the bitmap or clip

// Rectangles, with a given brush; they ignore the mix mode.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL InvertRect(HDC dc, const RECT* rect);
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);

// Bitmaps. A negative width or height of StretchBlt's destination mirrors the image.
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int sx, int sy, DWORD rop);
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int sx, int sy,
                int sw, int sh, DWORD rop);

// Text. Counts are in UTF-16 units; -1 means up to the terminating zero.
BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* out);
BOOL GetTextExtentPoint32W(HDC dc, const char16_t* text, int count, SIZE* out);
BOOL GetTextExtentPointW(HDC dc, const char16_t* text, int count, SIZE* out);
int GetTextFaceW(HDC dc, int size, char16_t* out);
BOOL TextOutW(HDC dc, int x, int y, const char16_t* text, int count);
// dx, when given, holds the advance of each character in logical units.
BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, const char16_t* text,
                 UINT count, const int* dx);
// Returns the height of the text drawn (or measured with DT_CALCRECT, which changes the
// rectangle's right and bottom and draws nothing); 0 on failure.
int DrawTextW(HDC dc, const char16_t* text, int count, RECT* rect, UINT format);
int DrawTextExW(HDC dc, const char16_t* text, int count, RECT* rect, UINT format,
                DRAWTEXTPARAMS* params);

// Regions (device coordinates for clipping, logical for painting).
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height);
HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode);
BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom);
int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode);  // b is unused for RGN_COPY
int OffsetRgn(HRGN region, int dx, int dy);
int GetRgnBox(HRGN region, RECT* out);
BOOL PtInRegion(HRGN region, int x, int y);
BOOL RectInRegion(HRGN region, const RECT* rect);
BOOL EqualRgn(HRGN a, HRGN b);
BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush);
BOOL FrameRgn(HDC dc, HRGN region, HBRUSH brush, int width, int height);
BOOL InvertRgn(HDC dc, HRGN region);
BOOL PaintRgn(HDC dc, HRGN region);
int SelectClipRgn(HDC dc, HRGN region);  // null removes the clip; the region is copied
int ExtSelectClipRgn(HDC dc, HRGN region, int mode);
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
int GetClipBox(HDC dc, RECT* out);
int GetClipRgn(HDC dc, HRGN out);  // 1 with a clip, 0 without, -1 on error

// Enhanced metafiles. The frame is in 0.01 mm; null frames the drawing's bounds. Files
// are not written: a metafile lives in memory only, and file names are refused.
HDC CreateEnhMetaFileW(HDC reference, const char16_t* fileName, const RECT* frame,
                       const char16_t* description);
HENHMETAFILE CloseEnhMetaFile(HDC dc);
BOOL PlayEnhMetaFile(HDC dc, HENHMETAFILE metafile, const RECT* rect);
HENHMETAFILE CopyEnhMetaFileW(HENHMETAFILE metafile, const char16_t* fileName);
BOOL DeleteEnhMetaFile(HENHMETAFILE metafile);
UINT GetEnhMetaFileHeader(HENHMETAFILE metafile, UINT size, ENHMETAHEADER* out);

// Icons and image lists.
HICON CreateIconIndirect(const ICONINFO* info);
BOOL DestroyIcon(HICON icon);
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);
BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT step,
                HBRUSH flickerFree, UINT flags);
// Only DST_ICON and DST_BITMAP pictures; data is the handle; no callback.
BOOL DrawStateW(HDC dc, HBRUSH brush, void* callback, LPARAM data, WPARAM wdata, int x, int y,
                int width, int height, UINT flags);

HIMAGELIST ImageList_Create(int width, int height, UINT flags, int initial, int grow);
BOOL ImageList_Destroy(HIMAGELIST list);
int ImageList_GetImageCount(HIMAGELIST list);
BOOL ImageList_GetIconSize(HIMAGELIST list, int* width, int* height);
// A strip of images as wide as the bitmap; mask white = transparent. Returns the index of
// the first image added, or -1.
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);
int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF maskColor);
int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon);  // -1 appends
inline int ImageList_AddIcon(HIMAGELIST list, HICON icon) {
  return ImageList_ReplaceIcon(list, -1, icon);
}
BOOL ImageList_Remove(HIMAGELIST list, int index);  // -1 removes all
COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF color);
BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style);
HICON ImageList_GetIcon(HIMAGELIST list, int index, UINT flags);

// The names without the W suffix, as code written for Windows spells them (this layer is
// wide-only: narrow text is converted by the caller). DrawStateA draws no text, so it is
// the same as DrawStateW.
inline HFONT CreateFontIndirect(const LOGFONTW* lf) { return CreateFontIndirectW(lf); }
inline int GetObject(HGDIOBJ object, int size, void* out) { return GetObjectW(object, size, out); }
inline BOOL GetTextMetrics(HDC dc, TEXTMETRICW* out) { return GetTextMetricsW(dc, out); }
inline BOOL GetTextExtentPoint32(HDC dc, const char16_t* text, int count, SIZE* out) {
  return GetTextExtentPoint32W(dc, text, count, out);
}
inline BOOL TextOut(HDC dc, int x, int y, const char16_t* text, int count) {
  return TextOutW(dc, x, y, text, count);
}
inline BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, const char16_t* text,
                       UINT count, const int* dx) {
  return ExtTextOutW(dc, x, y, options, rect, text, count, dx);
}
inline int DrawText(HDC dc, const char16_t* text, int count, RECT* rect, UINT format) {
  return DrawTextW(dc, text, count, rect, format);
}
inline int DrawTextEx(HDC dc, const char16_t* text, int count, RECT* rect, UINT format,
                      DRAWTEXTPARAMS* params) {
  return DrawTextExW(dc, text, count, rect, format, params);
}
inline HDC CreateEnhMetaFile(HDC reference, const char16_t* fileName, const RECT* frame,
                             const char16_t* description) {
  return CreateEnhMetaFileW(reference, fileName, frame, description);
}
inline BOOL DrawStateA(HDC dc, HBRUSH brush, void* callback, LPARAM data, WPARAM wdata, int x,
                       int y, int width, int height, UINT flags) {
  return DrawStateW(dc, brush, callback, data, wdata, x, y, width, height, flags);
}
