#include "editctl/window/MathBlockImages.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>
#include <system_error>

#include "editctl/base/DomHelpers.h"
#include "editctl/base/LibraryModes.h"
#include "editctl/base/LineText.h"
#include "editctl/base/OmlTemplates.h"
#include "editctl/base/WindowHelpers.h"
#include "editctl/markup/OmlMarkup.h"
#include "editctl/model/CharNode.h"
#include "editctl/model/LineBlock.h"
#include "editctl/render/Renderer.h"
#include "editctl/window/EditBase.h"
#include "editctl/window/HolderDrawing.h"
#include "platform/gdi/Gdi.h"
#include "platform/text/Encoding.h"
#include "platform/xml/Document.h"
#include "speech/ReadingExports.h"

namespace {

constexpr std::u16string_view kMathBlockLong = u"MathBlock";
constexpr std::u16string_view kMathBlockShort = u"mblock";
constexpr std::string_view kSavePathAttribute = "image_save_path";
constexpr std::string_view kHissanAttribute = "hissan";  // a written calculation: centred on the whole line
constexpr std::string_view kImagesSuffix = "_images";
constexpr char kNumberedName[] = "math%03d.png";

// The holder: read-only, plain display without pages.
constexpr std::uint32_t kHolderStyle = QLS_READONLY | QLS_NOPAGEFRAME;
constexpr int kDefaultPointSize = 12;
constexpr int kLargestSizeStep = 2;  // a paragraph's font-size steps run -2..2
constexpr int kLayoutWidth = 10000;
constexpr int kLayoutHeight = 100000;
// Pictures are drawn at twice their size and halved, which smooths their edges.
constexpr int kDrawMagnification = 2;
// Each line is drawn this far right of the bitmap's left edge, so that the column before
// its first ink is always blank.
constexpr int kLineShiftX = 20;
// Blank rows above and below a line at drawing size: after halving, the picture keeps
// the one white row above and below its ink that the rectangles' widening asks for.
constexpr int kLineMarginY = 2;
// Where the TeX text of a picture is cut, in UTF-16 units.
constexpr std::size_t kTexTextLimit = 512;

const COLORREF kWhite = RGB(255, 255, 255);

// Black on white: every ink colour black, and white where nothing must show.
tagQLCOLORINFO PictureColors() {
  tagQLCOLORINFO c;
  c.background = kWhite;
  c.text = c.texInText = c.math = c.texInMath = c.commandInput = 0;
  c.controlChars = kWhite;
  c.ruby = c.reading = 0;
  c.highlightText = c.highlightBackground = kWhite;
  c.chemical = 0;
  return c;
}

xml::Node RequiredNode(const xml::Node& from, std::string_view path) {
  xml::Node node = from.selectSingleNode(path);
  if (node.isNull()) throw xml::DomError(xml::DomErrorCode::NotFound, "no " + std::string(path));
  return node;
}

xml::Node NearestAncestorNamed(const xml::Node& node, std::u16string_view name) {
  for (xml::Node up = node.parentNode(); !up.isNull(); up = up.parentNode()) {
    if (up.isElementNamed(name)) return up;
  }
  return {};
}

// Children move before the element, in order, and the element goes.
void Unwrap(const xml::Node& element) {
  xml::Node parent = element.parentNode();
  if (parent.isNull()) return;
  while (!element.firstChild().isNull()) parent.insertBefore(element.firstChild(), element);
  parent.removeChild(element);
}

// A fresh document holding the source's head and its body's attributes, with every
// block as the one content of its own paragraph (a paragraph size kept), no spans and
// no line ends.
// Returns the new body.
xml::Node BuildPictureDocument(const xml::Node& source, const CMathBlockList& blocks, xml::Document& fresh) {
  Qlt_GetOrvaneDoc(&fresh);  // on failure the document stays empty and the lookups below raise
  const xml::Node freshRoot = fresh.asNode();
  xml::Node head = RequiredNode(freshRoot, "/OrvaneDocument/head");
  xml::Node body = RequiredNode(freshRoot, "/OrvaneDocument/body");
  head.parentNode().replaceChild(RequiredNode(source, "/OrvaneDocument/head").cloneNode(true), head);
  body.parentNode().replaceChild(RequiredNode(source, "/OrvaneDocument/body").cloneNode(false), body);
  body = RequiredNode(freshRoot, "/OrvaneDocument/body");
  for (int i = 0; i < blocks.GetCount(); ++i) {
    const xml::Node block = blocks.GetAt(i);
    xml::Node p = body.appendNewElement(oml::kParagraph);
    const xml::Node paragraph = NearestAncestorNamed(block, oml::kParagraph);
    if (!paragraph.isNull() && paragraph.hasAttribute(oml::kAttrFontSize)) {
      // Read by its leading number, as the paragraph's size always was for pictures: a
      // size written in points ("14pt") still enlarges the formula, as far as the
      // largest step goes.
      const int step = std::clamp(ReadAttributeInt(paragraph, "fontsize", 0), -kLargestSizeStep, kLargestSizeStep);
      p.setAttribute(std::string_view("fontsize"), std::string_view(std::to_string(step)));
    }
    p.appendChild(block.cloneNode(true));
  }
  for (const xml::Node& span : body.selectNodes(std::string_view(".//span"))) Unwrap(span);
  // A line end inside a formula is where its source line ended (TeX reads it as a
  // space): the picture holds the whole formula on one line, and each block stays one
  // line of the holder, so that the k-th picture is the k-th block's.
  for (const xml::Node& br : body.selectNodes(std::string_view(".//br"))) br.parentNode().removeChild(br);
  return body;
}

// The size the fonts are built at, in points: the body's size at the screen's
// resolution, magnified. A picture comes out `scale` times the body's size: below 2 it
// is drawn at twice that and halved (which smooths it), from 2 on it is drawn at its
// size. (Drawing at twice the scaled size without halving would make a scale of 2 four
// times as large.)
int FontPointSize(const xml::Node& body, int scale) {
  const long long size = std::max(1, ReadAttributeInt(body, "fontsize", kDefaultPointSize));
  const int dpi = GetScreenDpiY();
  const long long magnification = scale < kDrawMagnification ? kDrawMagnification : scale;
  const long long points = magnification * (size * 96 / (dpi > 0 ? dpi : 96));
  return static_cast<int>(std::clamp<long long>(points, 1, CFontSet::kMaxPointSize));
}

double ReductionFactor(int scale) { return scale < kDrawMagnification ? 1.0 / kDrawMagnification : 1.0; }

// A device context on a white one-bit bitmap, both freed at the end of the scope.
class MonochromeCanvas {
 public:
  MonochromeCanvas(int width, int height) : width_(width), height_(height) {
    bitmap_ = CreateBitmap(width, height, 1, 1, nullptr);
    dc_ = CreateCompatibleDC(nullptr);
    if (bitmap_ != nullptr && dc_ != nullptr) {
      previous_ = SelectObject(dc_, bitmap_);
      PatBlt(dc_, 0, 0, width, height, WHITENESS);
    }
  }
  ~MonochromeCanvas() {
    if (dc_ != nullptr) {
      if (previous_ != nullptr) SelectObject(dc_, previous_);
      DeleteDC(dc_);
    }
    if (bitmap_ != nullptr) DeleteObject(bitmap_);
  }
  MonochromeCanvas(const MonochromeCanvas&) = delete;
  MonochromeCanvas& operator=(const MonochromeCanvas&) = delete;

  bool Ready() const { return bitmap_ != nullptr && dc_ != nullptr && previous_ != nullptr; }
  HDC dc() const { return dc_; }
  HBITMAP bitmap() const { return bitmap_; }
  RECT Area() const { return RECT{0, 0, width_, height_}; }

 private:
  int width_;
  int height_;
  HBITMAP bitmap_ = nullptr;
  HDC dc_ = nullptr;
  HGDIOBJ previous_ = nullptr;
};

// The first column in [from, to) holding a pixel other than white between top and
// bottom; -1 when there is none.
int FirstInkColumn(HDC dc, int from, int to, int top, int bottom) {
  for (int x = from; x < to; ++x) {
    for (int y = top; y < bottom; ++y) {
      const COLORREF c = GetPixel(dc, x, y);
      if (c != CLR_INVALID && c != kWhite) return x;
    }
  }
  return -1;
}

RECT ScaledRect(const RECT& r, double factor) {
  if (factor == 1.0) return r;
  return RECT{RoundDoubleToInt(r.left * factor), RoundDoubleToInt(r.top * factor) - 1,
              RoundDoubleToInt(r.right * factor), RoundDoubleToInt(r.bottom * factor) + 1};
}

std::u16string WithoutLineBreaks(std::u16string text) {
  std::erase_if(text, [](char16_t c) { return c == u'\r' || c == u'\n'; });
  return text;
}

// The formula's text for its picture: its spoken reading when alternative texts are
// read, else its TeX source (cut to kTexTextLimit units); empty when neither is had.
// Line breaks are taken out: they separate the fields of the text chunk.
std::string FormulaText(const xml::Node& block) {
  std::u16string text;
  if (ImageAltTextReading() != 0) {
    // The reading writes its results into what it reads: a copy keeps the caller's
    // document as it was.
    xml::Node reading;
    if (OrvaneVXR_GetReadString(block.cloneNode(true), &reading, 1) && !reading.isNull()) text = reading.text();
  } else if (MathBlockTexText(block, text)) {
    if (text.size() > kTexTextLimit) {
      std::size_t cut = kTexTextLimit;
      if (cut > 0 && text[cut - 1] >= 0xD800 && text[cut - 1] <= 0xDBFF) --cut;  // never half a pair
      text.resize(cut);
    }
  } else {
    text.clear();
  }
  return text::Utf16ToUtf8(WithoutLineBreaks(std::move(text)));
}

// Draws one laid-out line at its drawing size on a one-bit bitmap, halves it as the
// scale asks and saves its picture. False when it could not be drawn, cut or saved.
// Every line gets a bitmap of its own, sized to it: one bitmap under all lines would
// grow with the document and, past the bitmap size limit, lose every picture at once.
bool SaveLinePicture(CEditBase& holder, CLineBlock& line, const xml::Node& block, const std::filesystem::path& path,
                     int scale, int transparency, bool invert) {
  if (line.GetCount() == 0) return false;
  line.Offset(kLineShiftX, kLineMarginY - line.rect.top);
  const RECT lineRect = line.rect;
  MonochromeCanvas canvas(lineRect.right, lineRect.bottom + kLineMarginY);
  if (!canvas.Ready()) return false;
  DrawOptions options;
  options.childFlag = true;
  DrawCharNodes(RenderHolderFor(holder), canvas.dc(), DrawScale{}, &line, canvas.Area(), options);

  // Ink: from the column before the first one that holds ink (looked for up to the
  // first node's right edge) to the end-of-line mark, over the line's whole height.
  const CCharNode* last = line.GetLast();
  RECT ink = lineRect;
  ink.right = last->rect.left;
  const int column = FirstInkColumn(canvas.dc(), lineRect.left, line.GetFirst()->rect.right, lineRect.top,
                                    lineRect.bottom);
  if (column >= 0) ink.left = column - 1;
  // The math axis runs through the middle of the end-of-line mark; a written
  // calculation is centred as a whole.
  const RECT axis = ReadAttributeInt(block, kHissanAttribute, 0) != 0 ? lineRect : last->rect;

  IKImagePtr drawn(IKDibFromBitmap(canvas.bitmap()));
  if (!drawn) return false;
  const double factor = ReductionFactor(scale);
  IKImage scaled = ScaleImage(drawn.get(), factor, false);
  IKImagePtr picture(scaled == drawn.get() ? drawn.release() : scaled);
  return SavePictureCentered(path, MathImageText(FormulaText(block)), picture.get(), ScaledRect(ink, factor),
                             ScaledRect(axis, factor), transparency, invert);
}

}  // namespace

// ---- CMathBlockList

int CMathBlockList::Collect(const xml::Node& root, std::u16string_view name, std::u16string_view otherName) {
  blocks_.clear();
  if (!root.isNull()) Walk(root, name, otherName);
  return GetCount();
}

void CMathBlockList::Walk(const xml::Node& node, std::u16string_view name, std::u16string_view otherName) {
  if (node.nodeType() == xml::NodeType::Element && (node.isElementNamed(name) || node.isElementNamed(otherName))) {
    if (blocks_.size() == blocks_.capacity()) blocks_.reserve(blocks_.size() + kGrowBy);
    blocks_.push_back(node);
    return;
  }
  for (xml::Node child = node.firstChild(); !child.isNull(); child = child.nextSibling()) {
    if (child.nodeType() == xml::NodeType::Element) Walk(child, name, otherName);
  }
}

xml::Node CMathBlockList::GetAt(int index) const {
  if (index < 0 || index >= GetCount()) return {};
  return blocks_[static_cast<std::size_t>(index)];
}

// ---- names and texts

std::filesystem::path MathImageFolder(std::string_view documentPath) {
  std::filesystem::path folder(documentPath);
  folder.replace_extension();
  folder += kImagesSuffix;
  return folder;
}

std::filesystem::path MathImagePath(const std::filesystem::path& folder, int number, const xml::Node& block) {
  char name[32];
  std::snprintf(name, sizeof name, kNumberedName, number);
  const std::filesystem::path numbered = folder / name;
  if (block.isNull() || !block.hasAttribute(kSavePathAttribute)) return numbered;
  std::string wanted = text::Utf16ToUtf8(block.getAttribute(kSavePathAttribute));
  // Documents written on Windows separate with backslashes; a drive letter or any root
  // makes the name absolute, which is never honoured.
  std::replace(wanted.begin(), wanted.end(), '\\', '/');
  if (wanted.empty() || wanted.front() == '/' || wanted.find(':') != std::string::npos) return numbered;
  const std::filesystem::path relative = std::filesystem::path(wanted).lexically_normal();
  if (relative.empty() || relative.is_absolute() || !relative.has_filename() || relative == ".") return numbered;
  if (*relative.begin() == "..") return numbered;  // climbs out of the folder
  return folder / relative;
}

std::string MathImageText(std::string_view formulaText) {
  // Fields: the maker's user name (left empty: pictures are published), a reserved
  // field, then the formula's text.
  std::string text = "OrvaneEditor MathImage\r";
  text += "\r";
  text += "\rOrvaneProject\r\n";
  text += formulaText;
  text += "\r";
  return text;
}

// ---- image steps

int RoundDoubleToInt(double value) {
  if (std::isnan(value)) return 0;
  const double rounded = std::round(value);  // halves away from zero
  if (rounded >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (rounded <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(rounded);
}

IKImage ScaleImage(IKImage image, double factor, bool reduce) {
  IKImagePtr current(IKConvertColor(image, IK_CONVERT_GRAY8));
  if (!current) return image;
  if (factor != 1.0) {
    IKImageInfo info;
    if (!IKGetImageType(current.get(), &info)) return image;
    IKImagePtr resized(IKResizeEx(current.get(), RoundDoubleToInt(info.width * factor),
                                  RoundDoubleToInt(info.height * factor), IK_RESIZE_SMOOTH));
    if (!resized) return image;
    current = std::move(resized);
  }
  if (reduce) {
    if (IKImagePtr reduced(IKConvertColor(current.get(), IK_CONVERT_REDUCE)); reduced) current = std::move(reduced);
  }
  return current.release();
}

IKImage ReduceImageColors(IKImage image, int depth) {
  IKImage reduced = IKConvertColor(image, IK_CONVERT_REDUCE, depth);
  if (reduced == nullptr) return image;
  IKFreeImage(image);
  return reduced;
}

int ReverseImageRgb(IKImage* image) {
  if (image == nullptr) return 0;
  IKImage reversed = IKRGBRev(*image, true, true, true);
  if (reversed == nullptr) return 0;
  IKFreeImage(*image);
  *image = reversed;
  return 1;
}

bool SavePictureCentered(const std::filesystem::path& path, std::string_view text, IKImage image, const RECT& ink,
                         const RECT& axisRect, int transparency, bool invert) {
  IKImageInfo info;
  if (!IKGetImageType(image, &info)) return false;
  // What lies outside the image cannot be cut; the centring works on what is cut.
  RECT cut = ink;
  cut.left = std::max(cut.left, static_cast<LONG>(0));
  cut.top = std::max(cut.top, static_cast<LONG>(0));
  cut.right = std::min(cut.right, static_cast<LONG>(info.width));
  cut.bottom = std::min(cut.bottom, static_cast<LONG>(info.height));
  IKImage picture = IKSelectImageEx(image, cut);
  if (picture == nullptr) return false;

  const int width = static_cast<int>(cut.right - cut.left);
  const int inkHeight = static_cast<int>(cut.bottom - cut.top);
  const int axis = static_cast<int>((axisRect.top + axisRect.bottom) / 2);
  const int above = axis - static_cast<int>(cut.top);
  const int below = static_cast<int>(cut.bottom) - axis;
  const int height = 2 * std::max(above, below);
  if (height != inkHeight) {
    IKImageInfo cutInfo;
    IKGetImageType(picture, &cutInfo);
    IKImage padded = IKCreateImage(width, height, cutInfo.format);
    // The cut-out goes to the top when the ink reaches further above the axis, else to
    // the bottom: either way the axis lands on the middle row.
    const POINT centre{width / 2, inkHeight / 2 + (above < below ? height - inkHeight : 0)};
    if (padded != nullptr && IKPasteImage(padded, picture, centre)) {
      IKFreeImage(picture);
      picture = padded;
    } else {
      IKFreeImage(padded);
    }
  }
  picture = ReduceImageColors(picture, 0);

  std::error_code error;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), error);
  int key = 255;
  if (invert && ReverseImageRgb(&picture) != 0) key = 0;
  const bool written = IKPngFileSave(path.string(), picture, transparency == 1, key, key, key, text);
  IKFreeImage(picture);
  return written;
}

// ---- exports

extern "C" int Qlt_MathBlockToImage(const xml::Node* document, const char* path, const tagQLCOLORINFO* colors) {
  return Qlt_MathBlockToImageEx(document, path, 1, 0, 0, colors, 1);
}

extern "C" int Qlt_MathBlockToImageEx(const xml::Node* document, const char* path, int transparency, int invert,
                                      int bold, const tagQLCOLORINFO* colors, int scale) {
  if (document == nullptr || document->isNull() || path == nullptr) return 0;
  CMathBlockList blocks;
  const int count = blocks.Collect(*document, kMathBlockLong, kMathBlockShort);
  if (count == 0) return 0;
  scale = std::max(scale, 1);

  CEditBase holder(kHolderStyle, 0);
  holder.halfwidthOffset = 0;
  const tagQLCOLORINFO pictureColors = PictureColors();
  holder.SetColorInfo(colors != nullptr ? colors : &pictureColors);

  xml::Document fresh;
  const xml::Node body = BuildPictureDocument(*document, blocks, fresh);
  const std::u16string face = ReadAttributeText(body, "fontface");
  if (!face.empty()) holder.SetFaceName(text::Utf16ToUtf8(face));
  HDC screen = CreateCompatibleDC(nullptr);
  holder.CreateFonts(screen, FontPointSize(body, scale), -1, -1, bold != 0);
  if (holder.LoadBody(body) == 0) holder.Layout(screen, 0, false, kLayoutWidth, kLayoutHeight);
  DeleteDC(screen);

  // One line per block, in order; a block whose picture fails is skipped and still
  // counted, as the converter numbers its pictures by the blocks.
  const std::filesystem::path folder = MathImageFolder(path);
  for (int k = 0; k < count && k < holder.lines.GetCount(); ++k) {
    const xml::Node block = blocks.GetAt(k);
    SaveLinePicture(holder, *holder.lines.GetItem(k), block, MathImagePath(folder, k + 1, block), scale, transparency,
                    invert != 0);
  }
  return count;
}
