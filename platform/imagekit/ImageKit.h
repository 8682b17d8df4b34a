// The image kit: raster pictures held by the kit, converted, resized, cut, pasted and
// written as PNG files. It stands in for the outside image-processing kit of the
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
// QImage (ImageKitQt.h reaches them); nothing here needs a display.
#pragma once

#include <memory>
#include <string>
#include <string_view>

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
  IK_CONVERT_REDUCE = 4,     // a palette of the picture's colours; value: most colours (0 means 256)
  IK_CONVERT_TRUECOLOR = 24, // 24-bit colour
  IK_CONVERT_GRAY8 = 80,     // 8-bit grey
};

// Resize filters of IKResizeEx.
enum IKResizeMode : int {
  IK_RESIZE_NEAREST = 0,
  IK_RESIZE_SMOOTH = 1,  // area averaging when shrinking, interpolation when growing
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

// Ownership of a kit image for C++ callers: frees it on every way out.
struct IKImageDeleter {
  void operator()(IKImage image) const { IKFreeImage(image); }
};
using IKImagePtr = std::unique_ptr<IKImageData, IKImageDeleter>;
