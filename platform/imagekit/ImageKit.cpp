/*
 * Implements the image kit's handles on top of QImage: creating, converting, resizing, cropping,
 * pasting, inverting and saving as PNG. Operations that return a handle build a new image and
 * leave their argument as it was, while IKPasteImage writes into its target. New images pass
 * through Wrap, which turns a null QImage into a null handle, so a failed conversion reaches the
 * caller as nullptr. The caller owns each returned handle and gives it back once through one of
 * the free functions at the end.
 */
#include "platform/imagekit/ImageKit.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/gdi/GdiQt.h"
#include "platform/imagekit/ImageKitData.h"
#include "platform/imagekit/ImageKitQt.h"

namespace {

const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kBlack = qRgb(0, 0, 0);
constexpr int kPaletteSize = 256;

// The one place where handles are allocated. A null image allocates nothing, so callers can wrap a
// result without testing it first.
IKImage Wrap(QImage image) {
  if (image.isNull()) return nullptr;
  auto* out = new IKImageData;
  out->image = std::move(image);
  return out;
}

// IK_FORMAT_NONE means that the kit has no name for the QImage format; Normalised relies on this
// to decide whether to convert.
IKImageFormat FormatOf(const QImage& image) {
  switch (image.format()) {
    case QImage::Format_Mono: return IK_FORMAT_BW1;
    case QImage::Format_Grayscale8: return IK_FORMAT_GRAY8;
    case QImage::Format_Indexed8: return IK_FORMAT_PALETTE8;
    case QImage::Format_RGB888: return IK_FORMAT_RGB24;
    case QImage::Format_ARGB32: return IK_FORMAT_RGBA32;
    default: return IK_FORMAT_NONE;
  }
}

// The image in the kit format nearest to its own.
QImage Normalised(const QImage& image) {
  // Images already in a kit format come back unconverted, keeping their colour table.
  if (image.isNull() || FormatOf(image) != IK_FORMAT_NONE) return image;
  switch (image.format()) {
    case QImage::Format_MonoLSB: return image.convertToFormat(QImage::Format_Mono);
    case QImage::Format_Grayscale16: return image.convertToFormat(QImage::Format_Grayscale8);
    default: break;
  }
  // The alpha channel decides: premultiplied formats end as ARGB32, and RGB32, whose fourth byte
  // carries nothing, as RGB888.
  return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB888);
}

// Integer brightness from 0 to 255. The weights add up to 1000, so white gives exactly 255, while
// pure red gives 76245 / 1000 = 76. Alpha is ignored.
int Luma(QRgb c) { return (qRed(c) * 299 + qGreen(c) * 587 + qBlue(c) * 114) / 1000; }

// Index 0 is black and 1 is white. The threshold itself counts as white: at 128, a grey of 128
// turns white and one of 127 black.
QImage BlackAndWhite(const QImage& source, int threshold) {
  const QImage rgb = source.convertToFormat(QImage::Format_RGB32);
  QImage out(source.size(), QImage::Format_Mono);
  out.setColorTable({kBlack, kWhite});
  // Starting all black means that the loop only has to set the white bits.
  out.fill(0);
  for (int y = 0; y < rgb.height(); ++y) {
    const auto* from = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    uchar* bits = out.scanLine(y);  // most significant bit first
    for (int x = 0; x < rgb.width(); ++x) {
      // Eight pixels share a byte: x = 10 lies in byte 1 under the mask 0x80 >> 2 = 0x20.
      if (Luma(from[x]) >= threshold) bits[x >> 3] |= static_cast<uchar>(0x80u >> (x & 7));
    }
  }
  return out;
}

// Black and white by Floyd-Steinberg error diffusion: each pixel's luma plus the error
// carried to it is set against the threshold, and what that choice misses is passed on
// to the right and below, so that areas keep their average brightness.
QImage DitheredBlackAndWhite(const QImage& source, int threshold) {
  const QImage rgb = source.convertToFormat(QImage::Format_RGB32);
  const int width = rgb.width();
  QImage out(source.size(), QImage::Format_Mono);
  out.setColorTable({kBlack, kWhite});
  out.fill(0);
  // Errors are kept in sixteenths. Pixel x has its slot at x + 1, and the spare slot at either end
  // takes what the first and last pixels pass beyond the edge, so the loop needs no border tests.
  std::vector<int> here(static_cast<std::size_t>(width) + 2, 0), below(here.size(), 0);
  for (int y = 0; y < rgb.height(); ++y) {
    const auto* from = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    uchar* bits = out.scanLine(y);
    // After the swap this buffer holds the errors of the row already done; left in place, they
    // would be added a second time.
    std::fill(below.begin(), below.end(), 0);
    for (int x = 0; x < width; ++x) {
      const int value = Luma(from[x]) + here[static_cast<std::size_t>(x) + 1] / 16;
      const bool white = value >= threshold;
      if (white) bits[x >> 3] |= static_cast<uchar>(0x80u >> (x & 7));
      // A luma of 100 under threshold 128 turns black and leaves an error of 100, of which the
      // right neighbour gets 700 / 16 = 43. A luma of 200 turns white and leaves -55, which
      // darkens the neighbours.
      const int error = value - (white ? 255 : 0);
      here[static_cast<std::size_t>(x) + 2] += error * 7;
      below[static_cast<std::size_t>(x)] += error * 3;
      below[static_cast<std::size_t>(x) + 1] += error * 5;
      // The shares 7, 3, 5 and 1 add up to 16, so inside the image the whole error is passed on.
      below[static_cast<std::size_t>(x) + 2] += error;
    }
    std::swap(here, below);
  }
  return out;
}

// Squared distance over all four channels, alpha included. On a tie the lowest index wins; an
// empty table gives 0.
int NearestEntry(const QList<QRgb>& table, QRgb colour) {
  int best = 0;
  long long bestDistance = -1;
  for (int i = 0; i < static_cast<int>(table.size()); ++i) {
    const QRgb e = table[i];
    const long long dr = qRed(e) - qRed(colour), dg = qGreen(e) - qGreen(colour), db = qBlue(e) - qBlue(colour),
                    da = qAlpha(e) - qAlpha(colour);
    const long long distance = dr * dr + dg * dg + db * db + da * da;
    if (bestDistance < 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

// Colours of source as entries of table: an exact entry, else a new one while the table
// has room (when it may grow), else the nearest.
class PaletteMapper {
 public:
  // Walking backwards lets the lowest index win when the table holds a colour twice. The table is
  // held by reference, so it must outlive the mapper, and growth shows in the caller's list.
  PaletteMapper(QList<QRgb>& table, bool grow) : table_(table), grow_(grow) {
    for (int i = static_cast<int>(table_.size()) - 1; i >= 0; --i) known_[table_[i]] = i;
  }
  int IndexOf(QRgb colour) {
    if (auto it = known_.find(colour); it != known_.end()) return it->second;
    int index = 0;
    if (grow_ && table_.size() < kPaletteSize) {
      table_.append(colour);
      index = static_cast<int>(table_.size()) - 1;
    } else {
      index = NearestEntry(table_, colour);
    }
    // Nearest matches are remembered too. That stays right because they are made only when the
    // table can no longer grow.
    known_[colour] = index;
    return index;
  }

 private:
  QList<QRgb>& table_;
  bool grow_;
  std::unordered_map<QRgb, int> known_;
};

// Every colour of the image in a palette, when there are at most `limit`; null otherwise.
QImage ExactPalette(const QImage& source, int limit) {
  const QImage argb = source.convertToFormat(QImage::Format_ARGB32);
  QList<QRgb> table;
  std::unordered_map<QRgb, int> index;
  for (int y = 0; y < argb.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    for (int x = 0; x < argb.width(); ++x) {
      // The emplace both looks up and numbers a colour. With a limit of 256, the 257th distinct
      // colour ends the search with a null image.
      if (index.emplace(line[x], static_cast<int>(table.size())).second) {
        if (table.size() == limit) return {};
        table.append(line[x]);
      }
    }
  }
  QImage out(argb.size(), QImage::Format_Indexed8);
  out.setColorTable(table);
  for (int y = 0; y < argb.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    uchar* target = out.scanLine(y);
    for (int x = 0; x < argb.width(); ++x) target[x] = static_cast<uchar>(index[line[x]]);
  }
  return out;
}

// Exact colours are preferred; dithering to a palette is the fallback for images with more than
// 256 colours.
QImage Reduced(const QImage& source) {
  if (source.format() == QImage::Format_Indexed8) return source;
  QImage exact = ExactPalette(source, kPaletteSize);
  if (!exact.isNull()) return exact;
  return source.convertToFormat(QImage::Format_Indexed8, Qt::DiffuseDither);
}

// Alpha is kept, so inverting does not change what is transparent.
QRgb Inverted(QRgb c, bool red, bool green, bool blue) {
  return qRgba(red ? 255 - qRed(c) : qRed(c), green ? 255 - qGreen(c) : qGreen(c), blue ? 255 - qBlue(c) : qBlue(c),
               qAlpha(c));
}

// The source in the target's format, pixel for pixel, ready to be copied as bytes.
QImage InFormatOf(const QImage& source, QImage& target) {
  switch (target.format()) {
    case QImage::Format_Mono: {
      QImage bw = BlackAndWhite(source, 128);
      // The target's table may hold black and white in either order.
      QList<QRgb> table = target.colorTable();
      // With a table of {white, black}, black is 1 and white 0, so each bit is rewritten to the
      // target's order. IKRGBRev produces such tables by inverting the table of a black and white
      // image.
      const int black = NearestEntry(table, kBlack), white = NearestEntry(table, kWhite);
      for (int y = 0; y < bw.height(); ++y) {
        for (int x = 0; x < bw.width(); ++x) bw.setPixel(x, y, bw.pixelIndex(x, y) == 1 ? white : black);
      }
      bw.setColorTable(table);
      return bw;
    }
    case QImage::Format_Indexed8: {
      QList<QRgb> table = target.colorTable();
      // Free entries take the source's exact colours; once 256 are in use, the nearest entry
      // stands in.
      PaletteMapper mapper(table, true);
      QImage out(source.size(), QImage::Format_Indexed8);
      for (int y = 0; y < source.height(); ++y) {
        uchar* line = out.scanLine(y);
        for (int x = 0; x < source.width(); ++x) line[x] = static_cast<uchar>(mapper.IndexOf(source.pixel(x, y)));
      }
      // New colours are only appended, so the indices already stored in the target keep their
      // meaning.
      target.setColorTable(table);
      out.setColorTable(table);
      return out;
    }
    default: return source.convertToFormat(target.format());
  }
}

}  // namespace

IKImage IKImageFromQImage(const QImage& image) { return Wrap(Normalised(image)); }

// The pointer leads into the handle's own image and is valid only while the handle lives.
const QImage* IKQImage(IKImage image) { return image != nullptr ? &image->image : nullptr; }

IKImage IKDibFromBitmap(HBITMAP bitmap) {
  const QImage* pixels = GdiBitmapImage(bitmap);
  if (pixels == nullptr || pixels->isNull()) return nullptr;
  // Monochrome bitmaps become 1-bit images cut at the middle grey; all others become 24-bit,
  // without alpha.
  if (GdiBitmapIsMonochrome(bitmap)) return Wrap(BlackAndWhite(*pixels, 128));
  return Wrap(pixels->convertToFormat(QImage::Format_RGB888));
}

bool IKGetImageType(IKImage image, IKImageInfo* info) {
  // On failure the info structure is left untouched.
  if (image == nullptr || info == nullptr || image->image.isNull()) return false;
  const QImage& q = image->image;
  info->width = q.width();
  info->height = q.height();
  info->format = FormatOf(q);
  info->bitsPerPixel = q.depth();
  return true;
}

// For the two black and white modes value is the threshold, with 128 used for 0 or less. Reducing
// to a palette accepts only 0; the remaining modes ignore it.
IKImage IKConvertColor(IKImage image, int mode, int value) {
  if (image == nullptr) return nullptr;
  const QImage& q = image->image;
  switch (mode) {
    case IK_CONVERT_BW: return Wrap(BlackAndWhite(q, value > 0 ? value : 128));
    case IK_CONVERT_BW_DITHER: return Wrap(DitheredBlackAndWhite(q, value > 0 ? value : 128));
    case IK_CONVERT_REDUCE: return value == 0 ? Wrap(Reduced(q)) : nullptr;
    case IK_CONVERT_TRUECOLOR: return Wrap(q.convertToFormat(QImage::Format_RGB888));
    case IK_CONVERT_GRAY8: return Wrap(q.convertToFormat(QImage::Format_Grayscale8));
    default: return nullptr;
  }
}

IKImage IKResizeEx(IKImage image, int width, int height, int mode) {
  if (image == nullptr || width < 1 || height < 1) return nullptr;
  const QImage& q = image->image;
  if (mode != IK_RESIZE_SMOOTH) {
    // Fast scaling picks existing pixels and mixes none. Normalised brings whatever format Qt
    // hands back into one the kit can name.
    return Wrap(Normalised(q.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
  }
  // Qt filters 32-bit pixels; the result goes back to the source's own format where that
  // holds the in-between shades.
  const bool alpha = q.hasAlphaChannel();
  // Premultiplied pixels keep the hidden colour of transparent areas from bleeding into visible
  // edges when neighbours are averaged.
  const QImage scaled = q.convertToFormat(alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32)
                            .scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  switch (FormatOf(q)) {
    case IK_FORMAT_GRAY8: return Wrap(scaled.convertToFormat(QImage::Format_Grayscale8));
    case IK_FORMAT_RGB24: return Wrap(scaled.convertToFormat(QImage::Format_RGB888));
    // Black and white and palette images end here: their tables lack the blended shades, so the
    // result is 24-bit, or 32-bit with alpha.
    default: return Wrap(scaled.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB888));
  }
}

IKImage IKSelectImageEx(IKImage image, const RECT& rect) {
  if (image == nullptr || rect.right <= rect.left || rect.bottom <= rect.top) return nullptr;
  // A RECT excludes its right and bottom edges while QRect's corner points are included, hence the
  // -1: left 10 and right 20 select columns 10 to 19.
  const QRect wanted(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1));
  // A selection reaching past the image is trimmed, so the result may be smaller than the
  // rectangle; one wholly outside gives nullptr.
  const QRect inside = wanted & image->image.rect();
  if (inside.isEmpty()) return nullptr;
  return Wrap(image->image.copy(inside));
}

// The new image is opaque white in every format. If Qt cannot allocate the pixels, the image is
// null and so is the handle.
IKImage IKCreateImage(int width, int height, IKImageFormat format) {
  if (width < 1 || height < 1) return nullptr;
  QImage out;
  switch (format) {
    case IK_FORMAT_BW1:
      out = QImage(width, height, QImage::Format_Mono);
      out.setColorTable({kBlack, kWhite});
      out.fill(1);
      break;
    case IK_FORMAT_GRAY8:
      out = QImage(width, height, QImage::Format_Grayscale8);
      out.fill(255);
      break;
    case IK_FORMAT_PALETTE8:
      out = QImage(width, height, QImage::Format_Indexed8);
      // A single entry leaves 255 free for the colours that later pastes bring.
      out.setColorTable({kWhite});
      out.fill(0);
      break;
    case IK_FORMAT_RGB24:
      out = QImage(width, height, QImage::Format_RGB888);
      out.fill(Qt::white);
      break;
    case IK_FORMAT_RGBA32:
      out = QImage(width, height, QImage::Format_ARGB32);
      out.fill(kWhite);
      break;
    default: return nullptr;
  }
  return Wrap(std::move(out));
}

// Replaces the target's pixels, alpha included, without blending. Parts outside the target are cut
// off, and a paste that misses it entirely still counts as success.
bool IKPasteImage(IKImage target, IKImage source, POINT centre) {
  if (target == nullptr || source == nullptr || target->image.isNull() || source->image.isNull()) return false;
  QImage& t = target->image;
  const QImage s = InFormatOf(source->image, t);
  // A source 5 wide centred on 10 covers columns 8 to 12; one 4 wide covers 8 to 11, the extra
  // pixel lying on the left.
  const QPoint topLeft(centre.x - s.width() / 2, centre.y - s.height() / 2);
  const QRect area = QRect(topLeft, s.size()) & t.rect();
  if (area.isEmpty()) return true;
  // At one bit per pixel, source and target columns may sit at different bits of a byte, so rows
  // cannot be copied as bytes.
  if (t.depth() == 1) {
    for (int y = area.top(); y <= area.bottom(); ++y) {
      for (int x = area.left(); x <= area.right(); ++x) {
        t.setPixel(x, y, static_cast<uint>(s.pixelIndex(x - topLeft.x(), y - topLeft.y())));
      }
    }
    return true;
  }
  const int bytes = t.depth() / 8;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    // InFormatOf gave both images the same pixel size, so one byte count serves both. Should s
    // still share its pixels with the target, scanLine detaches the target first, and s keeps the
    // old data.
    const uchar* from = s.constScanLine(y - topLeft.y()) + (area.left() - topLeft.x()) * bytes;
    std::memcpy(t.scanLine(y) + area.left() * bytes, from, static_cast<std::size_t>(area.width()) * bytes);
  }
  return true;
}

IKImage IKRGBRev(IKImage image, bool red, bool green, bool blue) {
  if (image == nullptr) return nullptr;
  // The copy shares its pixels until the first write, when Qt detaches it; the source image stays
  // unchanged.
  QImage out = image->image;
  const bool all = red && green && blue;
  const IKImageFormat format = FormatOf(out);
  if (!red && !green && !blue) return Wrap(out);
  // Inverting the table inverts every pixel without touching the indices. Black and white
  // qualifies only when all three channels flip, since then it stays black and white.
  if (format == IK_FORMAT_PALETTE8 || (all && format == IK_FORMAT_BW1)) {
    QList<QRgb> table = out.colorTable();
    for (QRgb& entry : table) entry = Inverted(entry, red, green, blue);
    out.setColorTable(table);
    return Wrap(std::move(out));
  }
  if (all && format == IK_FORMAT_GRAY8) {
    out.invertPixels();
    return Wrap(std::move(out));
  }
  // Inverting only some channels of a grey or 1-bit image produces real colours, so it needs 24
  // bits.
  if (format != IK_FORMAT_RGBA32) out = out.convertToFormat(QImage::Format_RGB888);
  for (int y = 0; y < out.height(); ++y) {
    if (out.format() == QImage::Format_RGB888) {
      // RGB888 stores red, green and blue in that order. The pointer starts afresh on each row
      // because Qt pads scan lines to four bytes.
      uchar* p = out.scanLine(y);
      for (int x = 0; x < out.width(); ++x, p += 3) {
        if (red) p[0] = static_cast<uchar>(255 - p[0]);
        if (green) p[1] = static_cast<uchar>(255 - p[1]);
        if (blue) p[2] = static_cast<uchar>(255 - p[2]);
      }
    } else {
      auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
      for (int x = 0; x < out.width(); ++x) line[x] = Inverted(line[x], red, green, blue);
    }
  }
  return Wrap(std::move(out));
}

bool IKPngFileSave(const std::string& path, IKImage image, bool transparent, int red, int green, int blue,
                   std::string_view comment) {
  if (image == nullptr || path.empty()) return false;
  QImage out = image->image;
  if (transparent) {
    // Each component is reduced to its low byte, so 256 acts as 0.
    const QRgb key = qRgb(red & 0xFF, green & 0xFF, blue & 0xFF);
    // One key colour: a palette image marks its entries (the PNG then carries a small
    // transparency table); any other image gets an alpha channel.
    if (out.format() == QImage::Format_Mono) out = out.convertToFormat(QImage::Format_Indexed8);
    if (out.format() == QImage::Format_Grayscale8) {
      QList<QRgb> greys;
      for (int i = 0; i < kPaletteSize; ++i) greys.append(qRgb(i, i, i));
      // The bytes stay as they are and become indices; with entry i set to grey i, every pixel
      // keeps its shade.
      out.reinterpretAsFormat(QImage::Format_Indexed8);
      out.setColorTable(greys);
    }
    if (out.format() == QImage::Format_Indexed8) {
      QList<QRgb> table = out.colorTable();
      for (QRgb& entry : table) {
        // All entries of the key colour turn transparent, duplicates included. The comparison
        // leaves out alpha, and the entry keeps its RGB value.
        if ((entry & RGB_MASK) == (key & RGB_MASK)) entry = qRgba(qRed(entry), qGreen(entry), qBlue(entry), 0);
      }
      out.setColorTable(table);
    } else {
      out = out.convertToFormat(QImage::Format_ARGB32);
      for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
          // Masking clears only the alpha byte; pixels of other colours keep the alpha they had.
          if ((line[x] & RGB_MASK) == (key & RGB_MASK)) line[x] &= RGB_MASK;
        }
      }
    }
  }
  if (!comment.empty()) {
    // Qt's PNG writer stores this as a text entry of the file, under the keyword given here.
    out.setText(QStringLiteral("Comment"), QString::fromUtf8(comment.data(), static_cast<qsizetype>(comment.size())));
  }
  return imagekit::WriteWhole(path, out, "png", -1);
}

// A null handle is allowed, as deleting null does nothing. Pointers obtained from IKQImage end
// with the handle.
void IKFreeImage(IKImage image) { delete image; }

// Does the same as IKFreeImage, so a handle goes to one of the two, never to both.
void IKFreeMemory(IKImage image) { delete image; }
