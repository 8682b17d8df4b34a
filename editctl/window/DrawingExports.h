// Drawing OML markup for callers that have no edit control: into the caller's device
// context scaled to its viewport (Qlt_Draw, Qlt_OleDraw), into a new bitmap (Qlt_GetImage
// and its two variants), through a kept rendering object laid out once and drawn as
// often as wanted (OmlData_*), and into the metafile of a table kept as a picture.
//
// Each builds a document holder (CEditBase) without a window, loads the markup's body
// into it, lays it out and draws its lines. The holder's box is the union of its lines'
// rectangles after layout; it is what a drawing's size is.
//
// What must stay true:
//  - text is drawn as it was measured: our text is Unicode throughout, so no character
//    is moved into another range before output (a half-width offset of 0), and "×" or
//    "±" reach the device as themselves;
//  - drawing never changes a rendering object: OmlData_DrawEx moves the drawing, not the
//    object, so a later OmlData_Draw or size query sees the object as it was;
//  - the caller's device context is handed back with its modes, origins, extents and
//    objects as they were;
//  - no exception leaves these functions; null handles and documents without a root
//    element are answered as documented below.
#pragma once

#include <memory>

#include "editctl/tables/TableViewClass.h"
#include "editctl/window/ColorInfo.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/xml/Node.h"

class IPictureData;

// The picture of a table kept as a picture: the cell-form `table` element (the reader's
// prepared copy) recorded by a hidden table view (CreateTableImage) at the table's own
// size, shown at its display size; a table without a declared size is laid out as the
// in-line table it would read as instead. Null when the table draws nothing.
std::unique_ptr<IPictureData> DrawTablePicture(const xml::Node& table);
// How the table view draws a cell's content: laid out by the control's own holder.
CellContentRenderer TableCellContentRenderer();
// Makes DrawTablePicture the markup readers' way of drawing such tables.
void InstallTableDrawingHook();

// The picture of a selection copied as a picture: the document laid out `width` wide at
// pointSize in the colours given and drawn into a bitmap reaching to its ink, the ink
// being the union of every drawn node but the line ends, tabs and placeholders. Nothing
// is drawn (tooLarge set) when the bitmap would hold more than maxPixels; the bitmap is
// null, too, when there is no ink or it cannot be made. The caller deletes the bitmap.
struct MarkupPicture {
  HBITMAP bitmap = nullptr;
  RECT ink{};
  bool tooLarge = false;
};
MarkupPicture DrawMarkupPicture(const xml::Node& document, const tagQLCOLORINFO& colors, int width, int pointSize,
                                long long maxPixels);

// A laid-out rendering object (its holder and its lines); opaque to callers, made by
// OmlData_Create or OmlData_CreateEx and freed by OmlData_Delete.
struct OmlDataObject;

// The common body of Qlt_Draw and Qlt_OleDraw: the document's first paragraph laid out
// at 96 points and drawn into dc under an anisotropic mapping whose window is the
// drawing's box, so that the caller's viewport (origin and extent) decides where and how
// large it appears. A device context still in MM_TEXT has no viewport to speak of: the
// drawing is then placed at its own size. size (may be null) receives the box's width
// and height. 1 drawn; 0 without a document root element or device context.
int DrawNodeToDC(HDC dc, const xml::Node* document, SIZE* size, int unused, bool exactMeasure);

extern "C" {
// DrawNodeToDC without (Qlt_Draw) and with (Qlt_OleDraw) text measured by its extent.
int Qlt_Draw(HDC dc, const xml::Node* document, SIZE* size, int unused);
int Qlt_OleDraw(HDC dc, const xml::Node* document, SIZE* size, int unused);

// The document's body laid out `width` pixels wide at pointSize on the screen's
// resolution and drawn into a new 32-bit bitmap as large as its lines, on the
// background colour; the caller deletes the bitmap. Qlt_GetImage uses the default
// colours, Qlt_GetImageEx the record given (the defaults for null). Null when the
// document has no root element. A width of 0 or less lays out without a width limit.
HBITMAP Qlt_GetImage(const xml::Node* document, int width, int pointSize);
HBITMAP Qlt_GetImageEx(const xml::Node* document, const tagQLCOLORINFO* colors, int width, int pointSize);
// As Qlt_GetImageEx, but a single line is cut at its end-of-line mark and padded above
// or below so that its math axis (the middle of the end-of-line mark) is the bitmap's
// middle row.
HBITMAP Qlt_GetImageEx2(const xml::Node* document, const tagQLCOLORINFO* colors, int width, int pointSize);

// A rendering object for markup (a document, or an element holding the `body`) at
// pointSize; the face comes from /OrvaneDocument/body/@fontface when present. With a
// null node (OmlData_CreateEx only) the object has no lines. exactMeasure: text
// measured by its extent and drawn under an anisotropic mapping.
OmlDataObject* OmlData_Create(const xml::Node* markup, int pointSize, unsigned char exactMeasure);
OmlDataObject* OmlData_CreateEx(const xml::Node* markup, const char* faceName, int pointSize,
                                unsigned char exactMeasure);
int OmlData_Delete(OmlDataObject* object);  // 1; 0 for null
// Draws the object at its own place (its box filled with the background colour unless
// that is white or -1). 1 drawn, also with no lines; 0 for null or on failure.
int OmlData_Draw(HDC dc, OmlDataObject* object, int print);
// Draws the object moved so that its box's top-left lies at (x, y), lines keeping their
// places relative to each other; no background. The object is not changed.
int OmlData_DrawEx(HDC dc, OmlDataObject* object, int x, int y, int print);
int OmlData_GetColors(OmlDataObject* object, tagQLCOLORINFO* out);      // 0 when either is null
int OmlData_SetColors(OmlDataObject* object, const tagQLCOLORINFO* in);  // 0 for null
// (height << 16) | (width & 0xFFFF), size (may be null) receiving both; -1 for null; 0
// for an object without lines.
int OmlData_GetDrawSize(OmlDataObject* object, SIZE* size);
// Size, the baseline (bottom of the first line's end-of-line mark less the line's top)
// and the height of that mark; each out may be null. 0 for null or without lines.
int OmlData_GetDrawSizeEx(OmlDataObject* object, SIZE* size, int* baseline, int* lastNodeHeight);
int OmlData_GetFontSize(OmlDataObject* object);  // 0 for null
// Rebuilds the fonts with the face and lays the lines out again; always 0.
int OmlData_SetFontFace(OmlDataObject* object, const char* faceName);
// Rebuilds the fonts at the size and, when the object has lines, lays them out again.
// The previous size; 0 for null or on failure.
int OmlData_SetFontSize(OmlDataObject* object, int pointSize);
}
