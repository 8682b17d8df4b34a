// The image kit: pictures read from PNG, JPEG, BMP and GIF bytes, enhanced metafiles
// drawn as rasters, converted, resized, cut, pasted, drawn on device contexts and
// written as PNG and JPEG files. It stands in for the outside image-processing kit of the
// original product and keeps that kit's names and calling habits: every operation that
// makes a picture returns a new image the caller owns (null on failure) and leaves its
// input untouched; images go back with IKFreeImage.
//
// Pixel formats (IKImageFormat): one bit per pixel (black and white), 8-bit grey,
// 8-bit palette (at most 256 colours, each with its own alpha), 24-bit colour and
// 32-bit colour with alpha. A format is kept by every operation unless its description
// says otherwise.
//
// Colours are red, green, blue bytes. Paths are UTF-8. Images live in memory as
// QImage (ImageKitQt.h reaches them); a metafile stays a vector image (its bytes) until
// IKVectorToRaster draws it. Nothing here needs a display, but drawing a metafile's
// text needs the application's fonts.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/GdiTypes.h"

struct IKImageData;
// A kit image; null for none.
using IKImage = IKImageData*;

enum IKImageFormat : int {
  IK_FORMAT_NONE = 0,
  IK_FORMAT_BW1 = 1,       // black and white, one bit per pixel
  IK_FORMAT_GRAY8 = 2,     // 256 shades of grey
  IK_FORMAT_PALETTE8 = 3,  // up to 256 colours from a table (alpha per entry)
  IK_FORMAT_RGB24 = 4,     // 24-bit colour
  IK_FORMAT_RGBA32 = 5,    // 32-bit colour with alpha
};

// Target modes of IKConvertColor, as the kit numbers them.
enum IKConvertMode : int {
  IK_CONVERT_BW = 1,         // black and white; value: the threshold (0 means 128)
  IK_CONVERT_BW_DITHER = 2,  // black and white by error diffusion around the threshold (value, 0 means 128)
  IK_CONVERT_REDUCE = 4,     // a palette of the picture's colours; value: most colours (0 means 256)
  IK_CONVERT_TRUECOLOR = 24, // 24-bit colour
  IK_CONVERT_GRAY8 = 80,     // 8-bit grey
};

// Resize filters of IKResizeEx.
enum IKResizeMode : int {
  IK_RESIZE_NEAREST = 0,
  IK_RESIZE_SMOOTH = 1,  // area averaging when shrinking, interpolation when growing
};

// Type codes of picture files (IKFileInfo::type). 0: no format the kit reads.
enum IKFileTypeCode : int {
  IK_TYPE_UNKNOWN = 0,
  IK_TYPE_BMP = 1,
  IK_TYPE_JPEG = 4,
  IK_TYPE_GIF = 6,
  IK_TYPE_PNG = 15,
  IK_TYPE_WMF = 20,  // Windows metafile (vector)
  IK_TYPE_EMF = 21,  // enhanced metafile (vector)
};

// The last error of the kit (IKGetErrorStatus).
enum IKError : int {
  IK_OK = 0,
  IK_ERROR_ARGUMENT = 1,   // a null image, an empty path or a bad value
  IK_ERROR_FORMAT = 2,     // bytes of no format the kit reads
  IK_ERROR_DECODE = 3,     // a known format whose bytes are damaged or cut short
  IK_ERROR_TOO_LARGE = 4,  // a declared size beyond what the kit will allocate
  IK_ERROR_FILE = 5,       // a file that cannot be read or written
  IK_ERROR_VECTOR = 6,     // a vector picture that cannot be drawn
};

// What the header of a picture file says.
struct IKFileInfo {
  int type = IK_TYPE_UNKNOWN;  // IKFileTypeCode
  int bitsPerPixel = 0;        // bits of one pixel as stored (PNG: 32 for RGBA, 64 for 16-bit RGBA); 24 for vectors
  int dpi = 0;                 // horizontal resolution; 0 when the header gives none
  int width = 0;               // in pixels (vectors: their drawn size)
  int height = 0;
  std::string comment;         // IKFileType only: a PNG's "Comment" text chunk (UTF-8)
};

struct IKImageInfo {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;  // 1, 8, 24 or 32
  IKImageFormat format = IK_FORMAT_NONE;
};

// The pixels of a platform/gdi bitmap: a monochrome bitmap gives a black-and-white
// image, any other a 24-bit colour one. Null for a bad handle or an empty bitmap.
IKImage IKDibFromBitmap(HBITMAP bitmap);

// Size and format; false (info untouched) for a null image or null info.
bool IKGetImageType(IKImage image, IKImageInfo* info);

// A converted copy (see IKConvertMode); null for an unknown mode or a null image.
// IK_CONVERT_REDUCE keeps every colour when they fit the limit and otherwise dithers to
// the limit.
IKImage IKConvertColor(IKImage image, int mode, int value = 0);

// A copy of width x height pixels (both at least 1); null otherwise. Grey, 24-bit and
// 32-bit images keep their format; black-and-white and palette images resized smoothly
// come out in 24-bit colour (their in-between shades need it).
IKImage IKResizeEx(IKImage image, int width, int height, int mode);

// The part of the image inside rect (right and bottom exclusive), clipped to the image;
// null when nothing of it lies inside.
IKImage IKSelectImageEx(IKImage image, const RECT& rect);

// A white image (opaque) of the size and format; null for a size below 1 or format NONE.
IKImage IKCreateImage(int width, int height, IKImageFormat format);

// Paints source into target so that the source's centre (its width / 2, height / 2,
// rounded down) lands on `centre`; what falls outside target is cut. The source is
// converted to the target's format first (a palette target takes the source's colours
// into free entries of its table, else their nearest entries). False for a null image.
bool IKPasteImage(IKImage target, IKImage source, POINT centre);

// A copy with the chosen channels inverted (v becomes 255 - v); alpha is kept. Inverting
// only some channels of a grey or black-and-white image gives a 24-bit colour one.
IKImage IKRGBRev(IKImage image, bool red, bool green, bool blue);

// Writes the image as a PNG file. With `transparent`, every pixel of the key colour is
// written fully transparent (through the palette when the image has one). A non-empty
// `comment` is stored as the text chunk "Comment" (UTF-8). False when nothing was
// written; an existing file at path is then left as it was.
bool IKPngFileSave(const std::string& path, IKImage image, bool transparent, int red, int green, int blue,
                   std::string_view comment);

// Frees an image of the kit; null is ignored.
void IKFreeImage(IKImage image);
// The same, under the kit's general name for what it hands out.
void IKFreeMemory(IKImage image);

// ---- Picture files ----
//
// Every call below records its outcome for IKGetErrorStatus. Bytes of an unknown format
// are reported as such (IK_TYPE_UNKNOWN, IK_ERROR_FORMAT) and never changed: callers
// keep them as they are. A damaged or cut-short picture is refused (null), never
// handed out partly decoded.

// Sniffs the header: true, with `info` filled, for PNG, JPEG, BMP, GIF, EMF and WMF
// headers that hold together; false (info: type 0) otherwise. Only the header is read,
// so a true answer does not promise that the pixels decode.
bool IKFileTypeMem(std::span<const std::uint8_t> bytes, IKFileInfo* info);
// The same for a file, plus the PNG comment text. False when the file cannot be read.
bool IKFileType(const std::string& path, IKFileInfo* info);

// The picture in the bytes: a raster image in the nearest kit format, or for EMF and
// WMF a vector image (see IKVectorToRaster). Null on failure.
IKImage IKFileLoadMem(std::span<const std::uint8_t> bytes);
IKImage IKFileLoad(const std::string& path);
// A PNG only, alpha kept (32-bit when the file has alpha). Null for anything else.
IKImage IKPngFileLoadMem(std::span<const std::uint8_t> bytes);

// An independent copy (raster or vector); null for null.
IKImage IKCopyImage(IKImage image);

// A 24-bit raster of the picture drawn on the background colour: a vector image at its
// header's size; a raster image composed over the background. Null (and IK_ERROR_VECTOR)
// when the vector picture cannot be drawn; `depth` must be 24.
IKImage IKVectorToRaster(IKImage image, int depth, int red, int green, int blue);

// A 32-bit bitmap of platform/gdi holding the pixels; null for a null or vector image.
HBITMAP IKBitmapFromDib(IKImage image);

// Draws the picture with its top-left corner at (x, y) of the device context, at its
// own size (a vector image drawn on white). False when nothing was drawn.
bool IKImageOut(HDC dc, int x, int y, IKImage image);

// Draws the picture stretched onto the logical rectangle of the device context: a
// raster image scaled smoothly to the rectangle's device size and drawn with its alpha
// over what is there; a vector image drawn at that size on the background colour. The
// DC's clip applies. False when nothing was drawn (a vector picture the kit cannot
// draw, an empty rectangle).
bool IKImageOutRect(HDC dc, const RECT& rect, IKImage image, int red, int green, int blue);

// JPEG at quality 1..100; false when nothing was written (the old file stays).
bool IKJpegFileSave(const std::string& path, IKImage image, int quality);
// A BMP file (24-bit, or 32-bit when the image has alpha); false when nothing was written.
bool IKBmpFileSave(const std::string& path, IKImage image);
// The PNG encoding of the image into `out` (replaced); false on failure.
bool IKPngFileSaveMem(IKImage image, std::vector<std::uint8_t>* out);

// The outcome of the last kit call that records one (IKError).
int IKGetErrorStatus();

// Ownership of a kit image for C++ callers: frees it on every way out.
struct IKImageDeleter {
  void operator()(IKImage image) const { IKFreeImage(image); }
};
using IKImagePtr = std::unique_ptr<IKImageData, IKImageDeleter>;
