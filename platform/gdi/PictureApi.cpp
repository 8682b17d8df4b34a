// Enhanced metafiles, icons and image lists of Gdi.h, and the Qt bridge of GdiQt.h.
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiQt.h"

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/FontResolver.h"
#include "platform/gdi/PainterDC.h"
#include "platform/gdi/RecordingDC.h"

#include <QPainter>

#include <algorithm>

using namespace gdi;

namespace {

// One inch is 25.4 mm, or 2540 hundredths. Together with 96 pixels per inch it converts metafile
// frames to pixels and back.
constexpr int kHundredthsMmPerInch = 2540;

// Icons, state drawings, image list cells and GdiDrawImage all end here. The call becomes one
// Op::DrawImage primitive with the top left corner in points and the target size in values, and
// the DC behind the handle decides how to carry it out. A null image is refused here, so callers
// pass on the result of a conversion unchecked.
BOOL DrawPicture(HDC dc, const char* name, int x, int y, int width, int height, QImage image) {
  DeviceContext* d = ToDC(dc);
  if (!d || image.isNull()) return FALSE;
  Primitive p;
  p.op = Op::DrawImage;
  p.name = name;
  p.points = {{x, y}};
  p.values = {width, height};
  p.image = std::move(image);
  return d->Draw(p) ? TRUE : FALSE;
}

// Image pixels with the mask applied: mask white (or mask colour) becomes transparent.
QImage Masked(const QImage& image, const QImage* mask, std::optional<QRgb> maskColor) {
  // The conversion also gives a copy of its own to write in, so the caller's image keeps its
  // pixels.
  QImage out = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < out.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) {
      bool clear = false;
      // Pixels beyond the edge of a smaller mask are not cleared. The alpha byte is left out of
      // the test, so only the mask's colour counts.
      if (mask && x < mask->width() && y < mask->height()) clear = (mask->pixel(x, y) & 0xFFFFFF) != 0;
      // A mask colour overrides what the mask decided for the pixel; the callers here pass at most
      // one of the two.
      if (maskColor) clear = (line[x] & 0xFFFFFF) == (*maskColor & 0xFFFFFF);
      // In a premultiplied format a transparent pixel must have zero colour as well, hence the
      // whole value and not just the alpha.
      if (clear) line[x] = 0;
    }
  }
  return out;
}

// Blends the image half (or a quarter) towards the highlight colour, as ILD_BLEND does.
QImage Blended(QImage image, int percent) {
  QPainter p(&image);
  // SourceAtop keeps the alpha of what is already there, so the tint reaches only the visible
  // pixels and the cell's outline stays as it was.
  p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
  p.setOpacity(percent / 100.0);
  p.fillRect(image.rect(), QColor(0, 120, 215));
  return image;
}

QImage Disabled(QImage image) {
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      int a = qAlpha(line[x]);
      if (!a) continue;
      // Two parts of full brightness to one part of the pixel's own grey: opaque black gives (0 +
      // 510) / 3 = 170, opaque white stays 255. The alpha is then halved, 255 becoming 127.
      int grey = (qGray(line[x]) + 2 * a) / 3;  // lighter grey
      line[x] = qPremultiply(qRgba(grey, grey, grey, a / 2));
    }
  }
  return image;
}

}  // namespace

// --- enhanced metafiles ---

HDC CreateEnhMetaFileW(HDC reference, const char16_t* fileName, const RECT* frame,
                       const char16_t* /*description*/) {
  // The reference DC is only checked for being valid. Its resolution is not used, as frames are
  // converted at a fixed 96 pixels per inch.
  if (reference && !ToDC(reference)) return nullptr;
  if (fileName && *fileName) return nullptr;  // in memory only (see Gdi.h)
  QRect pixels;
  if (frame) {
    auto px = [](int hundredthsMm) { return MulDiv(hundredthsMm, 96, kHundredthsMmPerInch); };
    // QRect takes its bottom right corner as inside the rectangle, hence the - 1: a frame from 0
    // to 2540 becomes pixels 0 to 95, 96 wide.
    pixels = QRect(QPoint(px(frame->left), px(frame->top)),
                   QPoint(px(frame->right) - 1, px(frame->bottom) - 1)).normalized();
  }
  return Make<HDC>(std::make_unique<PainterDC>(pixels));
}

HENHMETAFILE CloseEnhMetaFile(HDC dc) {
  auto* d = dynamic_cast<PainterDC*>(ToDC(dc));
  if (!d || d->type() != DeviceContext::Type::Metafile) return nullptr;
  // The picture belongs to the DC until it is taken, so this has to come before the DC is
  // unregistered.
  std::unique_ptr<EnhMetaFile> metafile = d->TakeMetafile();
  Unregister(d);
  return Make<HENHMETAFILE>(std::move(metafile));
}

BOOL PlayEnhMetaFile(HDC dc, HENHMETAFILE metafile, const RECT* rect) {
  DeviceContext* d = ToDC(dc);
  EnhMetaFile* m = As<EnhMetaFile>(metafile);
  if (!d || !m || !rect) return FALSE;
  Primitive p;
  p.op = Op::PlayMetaFile;
  p.name = "PlayEnhMetaFile";
  p.points = {{rect->left, rect->top}, {rect->right, rect->bottom}};
  p.metafile = m;
  return d->Draw(p) ? TRUE : FALSE;
}

HENHMETAFILE CopyEnhMetaFileW(HENHMETAFILE metafile, const char16_t* fileName) {
  EnhMetaFile* m = As<EnhMetaFile>(metafile);
  if (!m || (fileName && *fileName)) return nullptr;
  auto copy = std::make_unique<EnhMetaFile>();
  // QPicture shares its data implicitly, so the copy is cheap and yet does not depend on the
  // handle it came from.
  copy->picture = m->picture;
  copy->frame = m->frame;
  return Make<HENHMETAFILE>(std::move(copy));
}

BOOL DeleteEnhMetaFile(HENHMETAFILE metafile) {
  EnhMetaFile* m = As<EnhMetaFile>(metafile);
  if (!m) return FALSE;
  Unregister(m);
  return TRUE;
}

UINT GetEnhMetaFileHeader(HENHMETAFILE metafile, UINT size, ENHMETAHEADER* out) {
  EnhMetaFile* m = As<EnhMetaFile>(metafile);
  if (!m) return 0;
  // Without a buffer the call answers with the size needed; a buffer that is too small gets 0 and
  // is not written to.
  if (!out) return sizeof(ENHMETAHEADER);
  if (size < sizeof(ENHMETAHEADER)) return 0;
  QRect b = m->picture.boundingRect();
  QRect f = m->frame;
  auto mm = [](int px) { return MulDiv(px, kHundredthsMmPerInch, 96); };
  *out = ENHMETAHEADER{};
  out->rclBounds = b.isEmpty() ? RECT{} : RECT{b.left(), b.top(), b.right(), b.bottom()};
  // The + 1 undoes the inclusive corner set at creation: pixels 0 to 95 give mm(96) = 2540 again.
  // The bounds above stay inclusive and in pixels.
  out->rclFrame = RECT{mm(f.left()), mm(f.top()), mm(f.right() + 1), mm(f.bottom() + 1)};
  out->szlDevice = {1920, 1080};
  // Millimetres of the fixed device size at 96 pixels per inch: 1920 * 254 / 960 = 508.
  out->szlMillimeters = {MulDiv(1920, 254, 960), MulDiv(1080, 254, 960)};
  return sizeof(ENHMETAHEADER);
}

// --- icons ---

HICON CreateIconIndirect(const ICONINFO* info) {
  if (!info) return nullptr;
  Bitmap* mask = As<Bitmap>(info->hbmMask);
  Bitmap* color = As<Bitmap>(info->hbmColor);
  // The mask is required even with a colour bitmap. Without a usable colour bitmap the mask alone
  // has to hold both halves of the icon.
  if (!mask) return nullptr;
  QImage image;
  if (color) {
    image = Masked(color->image, &mask->image, std::nullopt);
  } else {
    // A monochrome icon: the mask's upper half is the AND mask, the lower the image.
    int h = mask->image.height() / 2;
    // A 32 x 64 mask gives h = 32: rows 0 to 31 are the mask, rows 32 to 63 the picture. A mask
    // less than two rows high cannot be split.
    if (h < 1) return nullptr;
    QImage andMask = mask->image.copy(0, 0, mask->image.width(), h);
    image = Masked(mask->image.copy(0, h, mask->image.width(), h), &andMask, std::nullopt);
  }
  return GdiCreateIconFromImage(image);
}

BOOL DestroyIcon(HICON icon) {
  Icon* i = As<Icon>(icon);
  if (!i) return FALSE;
  Unregister(i);
  return TRUE;
}

BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT /*step*/,
                HBRUSH flickerFree, UINT flags) {
  Icon* i = As<Icon>(icon);
  if (!i) return FALSE;
  // A width or height of zero or less means the icon's own size, each decided separately.
  int w = width > 0 ? width : i->image.width();
  int h = height > 0 ? height : i->image.height();
  // With a valid brush the target is filled first, so the brush shows through the icon's
  // transparent parts.
  if (As<Brush>(flickerFree)) {
    RECT r{x, y, x + w, y + h};
    FillRect(dc, &r, flickerFree);
  }
  QImage image = i->image;
  // Only the mask bit without the image bit draws the mask: black where the icon has any alpha,
  // white elsewhere. Other flags draw the picture with its alpha.
  if ((flags & DI_NORMAL) == DI_MASK) {
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int yy = 0; yy < image.height(); ++yy)
      for (int xx = 0; xx < image.width(); ++xx)
        image.setPixel(xx, yy, qAlpha(image.pixel(xx, yy)) ? 0xFF000000u : 0xFFFFFFFFu);
  }
  return DrawPicture(dc, "DrawIconEx", x, y, w, h, std::move(image));
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) {
  Icon* i = As<Icon>(icon);
  if (!i) return FALSE;
  return DrawPicture(dc, "DrawIcon", x, y, i->image.width(), i->image.height(), i->image);
}

BOOL DrawStateW(HDC dc, HBRUSH /*brush*/, void* callback, LPARAM data, WPARAM /*wdata*/, int x,
                int y, int width, int height, UINT flags) {
  if (callback) return FALSE;
  QImage image;
  // The low four bits of the flags hold the kind of drawing, the bits above them the state. Kinds
  // other than icon and bitmap, text among them, are refused.
  UINT kind = flags & 0xF;
  if (kind == DST_ICON) {
    Icon* i = As<Icon>(reinterpret_cast<HICON>(data));
    if (!i) return FALSE;
    image = i->image;
  } else if (kind == DST_BITMAP) {
    Bitmap* b = As<Bitmap>(reinterpret_cast<HBITMAP>(data));
    if (!b) return FALSE;
    // Disabled walks the pixels as 32-bit premultiplied values, so a bitmap is converted first.
    // Icons are stored in that format already.
    image = b->image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  } else {
    return FALSE;
  }
  if (flags & DSS_DISABLED) image = Disabled(image);
  int w = width > 0 ? width : image.width();
  int h = height > 0 ? height : image.height();
  return DrawPicture(dc, "DrawStateW", x, y, w, h, std::move(image));
}

// --- image lists ---

HIMAGELIST ImageList_Create(int width, int height, UINT flags, int /*initial*/, int /*grow*/) {
  // AddStrip steps by the cell width, so a width of zero would keep its loop from ending.
  if (width <= 0 || height <= 0 || width > 4096 || height > 4096) return nullptr;
  auto list = std::make_unique<ImageList>();
  list->width = width;
  list->height = height;
  list->flags = flags;
  return Make<HIMAGELIST>(std::move(list));
}

BOOL ImageList_Destroy(HIMAGELIST list) {
  ImageList* l = As<ImageList>(list);
  if (!l) return FALSE;
  Unregister(l);
  return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST list) {
  ImageList* l = As<ImageList>(list);
  return l ? static_cast<int>(l->images.size()) : 0;
}

BOOL ImageList_GetIconSize(HIMAGELIST list, int* width, int* height) {
  ImageList* l = As<ImageList>(list);
  if (!l || !width || !height) return FALSE;
  *width = l->width;
  *height = l->height;
  return TRUE;
}

namespace {

// Cuts the strip into cells from left to right and returns the index of the first one added, or -1
// when not even one cell fits. With 16 pixel cells a strip 50 wide gives cells at 0, 16 and 32,
// and the last 2 columns are dropped.
int AddStrip(ImageList* l, const QImage& strip) {
  if (strip.width() < l->width) return -1;
  int first = static_cast<int>(l->images.size());
  for (int x = 0; x + l->width <= strip.width(); x += l->width) {
    QImage cell(l->width, l->height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, and a strip lower than the cell leaves the bottom rows
    // uncovered.
    cell.fill(Qt::transparent);
    QPainter p(&cell);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, strip, x, 0, l->width, std::min(l->height, strip.height()));
    // The painter must let go of the cell before it is moved into the list.
    p.end();
    l->images.push_back(std::move(cell));
  }
  return first;
}

}  // namespace

int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask) {
  ImageList* l = As<ImageList>(list);
  Bitmap* b = As<Bitmap>(image);
  if (!l || !b) return -1;
  // A mask counts only if the list was created with ILC_MASK. It goes into the alpha of the cells,
  // as the list stores no mask of its own.
  Bitmap* m = (l->flags & ILC_MASK) ? As<Bitmap>(mask) : nullptr;
  return AddStrip(l, Masked(b->image, m ? &m->image : nullptr, std::nullopt));
}

int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF maskColor) {
  ImageList* l = As<ImageList>(list);
  Bitmap* b = As<Bitmap>(image);
  if (!l || !b) return -1;
  // COLORREF has red in its low byte and QRgb has blue there, so the colour is converted before
  // pixels are compared with it.
  return AddStrip(l, Masked(b->image, nullptr, ToRgb(maskColor)));
}

int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon) {
  ImageList* l = As<ImageList>(list);
  Icon* i = As<Icon>(icon);
  // Index -1 appends; an index equal to the count is refused.
  if (!l || !i || index < -1 || index >= static_cast<int>(l->images.size())) return -1;
  // The icon is stretched to fill the cell, whatever its proportions.
  QImage cell = i->image.scaled(l->width, l->height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                    .convertToFormat(QImage::Format_ARGB32_Premultiplied);
  if (index == -1) {
    l->images.push_back(std::move(cell));
    return static_cast<int>(l->images.size()) - 1;
  }
  l->images[index] = std::move(cell);
  return index;
}

BOOL ImageList_Remove(HIMAGELIST list, int index) {
  ImageList* l = As<ImageList>(list);
  if (!l || index < -1 || index >= static_cast<int>(l->images.size())) return FALSE;
  // -1 empties the list. Removing a single image moves the later ones down by one, so indices held
  // by callers shift.
  if (index == -1) l->images.clear();
  else l->images.erase(l->images.begin() + index);
  return TRUE;
}

COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF color) {
  ImageList* l = As<ImageList>(list);
  // CLR_NONE can also be a real previous colour, so the result does not tell a bad handle apart.
  if (!l) return CLR_NONE;
  COLORREF previous = l->bkColor;
  l->bkColor = color;
  return previous;
}

BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style) {
  ImageList* l = As<ImageList>(list);
  if (!l || index < 0 || index >= static_cast<int>(l->images.size())) return FALSE;
  // The copy shares its pixels until it is written to, so the effects below leave the stored cell
  // alone.
  QImage image = l->images[index];
  // If both blend bits are set, the 50 percent one wins. Blending keeps the alpha, so a mask drawn
  // afterwards comes out the same.
  if (style & ILD_BLEND50) image = Blended(image, 50);
  else if (style & ILD_BLEND25) image = Blended(image, 25);
  if (style & ILD_MASK) {
    for (int yy = 0; yy < image.height(); ++yy)
      for (int xx = 0; xx < image.width(); ++xx)
        image.setPixel(xx, yy, qAlpha(image.pixel(xx, yy)) ? 0xFF000000u : 0xFFFFFFFFu);
  } else if (!(style & ILD_TRANSPARENT) && l->bkColor != CLR_NONE) {
    // With a background colour the cell is flattened onto it and covers its whole rectangle.
    // ILD_TRANSPARENT or CLR_NONE keeps the alpha instead.
    QImage filled(image.size(), QImage::Format_ARGB32_Premultiplied);
    filled.fill(QColor(ToRgb(l->bkColor)));
    QPainter p(&filled);
    p.drawImage(0, 0, image);
    p.end();
    image = filled;
  }
  return DrawPicture(dc, "ImageList_Draw", x, y, l->width, l->height, std::move(image));
}

HICON ImageList_GetIcon(HIMAGELIST list, int index, UINT /*flags*/) {
  ImageList* l = As<ImageList>(list);
  if (!l || index < 0 || index >= static_cast<int>(l->images.size())) return nullptr;
  return GdiCreateIconFromImage(l->images[index]);
}

// --- the Qt bridge ---

HDC CreateDCForImage(QImage* image, QPoint origin) {
  // The DC keeps the pointer and not a copy, so the image must outlive the DC.
  if (!image || image->isNull()) return nullptr;
  return Make<HDC>(std::make_unique<PainterDC>(image, origin));
}

void GdiSetSystemClip(HDC dc, const QRegion& clip) {
  // The clip is part of the state a kept painter is compared with, so a change made between two
  // drawing calls applies from the next one.
  if (DeviceContext* d = ToDC(dc)) d->systemClip = clip;
}

void GdiSetAntialias(HDC dc, bool on) {
  if (auto* d = dynamic_cast<PainterDC*>(ToDC(dc))) d->antialias = on;
}

HDC CreateRecordingDC(int width, int height) {
  return Make<HDC>(std::make_unique<RecordingDC>(QSize(std::max(width, 1), std::max(height, 1))));
}

const std::vector<GdiRecord>* GdiRecordsOf(HDC dc) {
  auto* d = dynamic_cast<RecordingDC*>(ToDC(dc));
  // The records stay the DC's own: the pointer is good only while the DC lives, and
  // GdiClearRecords empties the same vector.
  return d ? &d->records : nullptr;
}

void GdiClearRecords(HDC dc) {
  if (auto* d = dynamic_cast<RecordingDC*>(ToDC(dc))) d->records.clear();
}

const QImage* GdiBitmapImage(HBITMAP bitmap) {
  Bitmap* b = As<Bitmap>(bitmap);
  if (!b) return nullptr;
  // A DC may still hold a painter open on this bitmap, which has to end before the pixels are
  // read. Drawing later can open one again, so a caller that keeps the pointer calls
  // GdiFinishDrawing before reading again.
  FinishDrawingOn(&b->image);
  return &b->image;
}

void GdiFinishDrawing(const QImage* image) { FinishDrawingOn(image); }

bool GdiBitmapIsMonochrome(HBITMAP bitmap) {
  Bitmap* b = As<Bitmap>(bitmap);
  return b && b->mono;
}

bool GdiBrushColor(HBRUSH brush, COLORREF* out) {
  Brush* b = As<Brush>(brush);
  // Only solid brushes have a single colour to report; for others the output is left untouched.
  if (!b || !out || b->style != BS_SOLID) return false;
  *out = b->color;
  return true;
}

HBITMAP GdiCreateBitmapFromImage(const QImage& image) {
  if (image.isNull()) return nullptr;
  auto bitmap = std::make_unique<Bitmap>();
  // RGB32 has no alpha, so transparency in the source is not kept.
  bitmap->image = image.convertToFormat(QImage::Format_RGB32);
  // QPainter sizes point fonts by the image's resolution, so the one that came with the source is
  // replaced.
  bitmap->image.setDotsPerMeterX(kDotsPerMeter);
  bitmap->image.setDotsPerMeterY(kDotsPerMeter);
  return Make<HBITMAP>(std::move(bitmap));
}

// No DC is involved, so the height is passed on without any mapping.
QFont GdiResolveFont(const LOGFONTW& lf) { return ResolveFont(lf, lf.lfHeight); }

HICON GdiCreateIconFromImage(const QImage& image) {
  if (image.isNull()) return nullptr;
  auto icon = std::make_unique<Icon>();
  // CreateIconIndirect and ImageList_GetIcon come through here too, which gives their icons the
  // premultiplied format that Disabled relies on.
  icon->image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  return Make<HICON>(std::move(icon));
}

BOOL GdiDrawImage(HDC dc, int x, int y, int width, int height, const QImage& image) {
  return DrawPicture(dc, "GdiDrawImage", x, y, width, height,
                     image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

const QImage* GdiIconImage(HICON icon) {
  Icon* i = As<Icon>(icon);
  // The image still belongs to the icon, so the pointer must not be used after DestroyIcon.
  return i ? &i->image : nullptr;
}
