// Math blocks written as PNG pictures, for web pages that show formulas as images.
//
// The HTML converter loads the library by name, looks up Qlt_MathBlockToImage and calls
// it once per document with the HTML file's path. What it relies on: afterwards every
// math block (`mblock` or `MathBlock`) of the document has a picture in the folder named
// after the HTML file with "_images" in place of its extension, "math001.png",
// "math002.png", ... in document order of the blocks, and the result is the number of
// blocks found. A block's "image_save_path" attribute may name its picture instead, but
// only as a relative name inside that folder (a document must not choose where files
// are written); any other value keeps the numbered name.
//
// Each picture is the formula drawn at twice its size and halved (which smooths it), cut
// to its ink and padded with rows so that the formula's math axis is the middle row. The
// key colour (white, or black with the invert flag) can be written as transparent. A
// text chunk "Comment" holds "OrvaneEditor MathImage\r<user>\r\rOrvaneProject\r\n<text>\r"
// where <text> is the formula's spoken reading (image alternative-text reading on) or
// its TeX source; the user field is always left empty, as a published picture must not
// carry the login name of whoever made it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "editctl/window/ColorInfo.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/imagekit/ImageKit.h"
#include "platform/xml/Node.h"

// The elements under a root named either of two names, in document order, found by a
// depth-first walk in which a matching element is not searched further.
class CMathBlockList {
 public:
  static constexpr std::size_t kGrowBy = 20;

  // Replaces the list by the matches under root (root itself included); their count.
  int Collect(const xml::Node& root, std::u16string_view name, std::u16string_view otherName);
  int GetCount() const { return static_cast<int>(blocks_.size()); }
  // Null outside 0..GetCount()-1.
  xml::Node GetAt(int index) const;

 private:
  void Walk(const xml::Node& node, std::u16string_view name, std::u16string_view otherName);
  std::vector<xml::Node> blocks_;
};

extern "C" {
// Qlt_MathBlockToImageEx(document, path, 1, 0, 0, colors, 1).
int Qlt_MathBlockToImage(const xml::Node* document, const char* path, const tagQLCOLORINFO* colors);
// Writes every math block of the document (a document node) as a PNG picture beside
// `path` (UTF-8, the HTML file). transparency 1 writes the key colour as transparent;
// invert turns the colours round and makes black the key colour; bold builds every font
// bold; colors null means black on white; a scale below 1 counts as 1 and scales the
// pictures. Returns the number of blocks found (0 for none or a null argument), also
// when some picture could not be written. A document without /OrvaneDocument/head or
// body raises xml::DomError, as a failing DOM call does.
int Qlt_MathBlockToImageEx(const xml::Node* document, const char* path, int transparency, int invert, int bold,
                           const tagQLCOLORINFO* colors, int scale);
}

// The folder the pictures of the document at path go into: the path with its extension
// replaced by "_images".
std::filesystem::path MathImageFolder(std::string_view documentPath);
// Where picture `number` (from 1) of block goes: folder/"math%03d.png", or the block's
// "image_save_path" when that is a relative name that stays inside the folder.
std::filesystem::path MathImagePath(const std::filesystem::path& folder, int number, const xml::Node& block);
// The text chunk of a picture around the formula's text (UTF-8).
std::string MathImageText(std::string_view formulaText);

// The image in 8-bit grey, resized by factor (sizes rounded half away from zero; a
// factor of 1 resizes nothing) and, with reduce, reduced to a palette. The input stays
// the caller's; the result is a new image, or the input itself when a step fails.
IKImage ScaleImage(IKImage image, double factor, bool reduce);
// The image reduced to a palette (the kit's colour reduction with depth): the new image,
// the input then freed; or the input itself when the reduction fails.
IKImage ReduceImageColors(IKImage image, int depth);
// Cuts ink out of image, pads it with white rows above or below so that the middle of
// axis (top + bottom) / 2 is the picture's middle row, reduces its colours, inverts them
// when asked (black then becomes the key colour, else white) and writes it as a PNG at
// path with the text chunk; the folder is made when missing. False when nothing could be
// cut out or written. The image stays the caller's.
bool SavePictureCentered(const std::filesystem::path& path, std::string_view text, IKImage image, const RECT& ink,
                         const RECT& axis, int transparency, bool invert);
// Rounds half away from zero, within the range of int.
int RoundDoubleToInt(double value);
// Inverts red, green and blue of *image: the inverted image replaces it (the old one is
// freed) and the result is 1; 0 with the image unchanged when that fails.
int ReverseImageRgb(IKImage* image);
