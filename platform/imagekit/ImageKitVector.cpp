// Vector pictures drawn as rasters: an enhanced metafile becomes SVG through libemf2svg,
// and Qt SVG draws that on the background colour.
#include <QPainter>
#include <QSvgRenderer>

#include <cstdlib>
#include <emf2svg.h>

#include "platform/imagekit/ImageKitData.h"
#include "platform/imagekit/ImageKitQt.h"

// From libUEMF, which the converter is built on: non-zero when every count and offset
// inside one record (whose size is known to fit the bytes) stays inside that record.
extern "C" int U_emf_record_safe(const char* record);

namespace {

constexpr std::uint32_t kEmfHeader = 1;
constexpr std::uint32_t kEmfEnd = 14;
constexpr std::uint32_t kEmfHeaderFixed = 88;


std::uint32_t U32Le(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// Whether `count` units of `unit` bytes at `offset` lie inside the header record (after
// its fixed part); a count of 0 needs no place.
bool InsideHeader(std::uint64_t count, std::uint64_t unit, std::uint64_t offset, std::uint32_t size) {
  return count == 0 || (offset >= kEmfHeaderFixed && offset + count * unit <= size);
}

// The header's description (UTF-16) and pixel format lie inside it; the record check
// lets a description at offset 0 through, which the converter then reads past the end.
bool EmfHeaderPartsInside(const std::vector<std::uint8_t>& b, std::uint32_t size) {
  if (!InsideHeader(U32Le(b, 64), 2, U32Le(b, 68), size)) return false;
  return size < 100 || InsideHeader(U32Le(b, 88), 1, U32Le(b, 92), size);
}

// The converter trusts every size, count and offset in the records: the records must
// tile the bytes, from the header to the end-of-file record, and each must hold what it
// declares, before it sees them.
bool EmfRecordsHoldTogether(const std::vector<std::uint8_t>& b) {
  std::size_t at = 0;
  bool first = true;
  while (b.size() - at >= 8) {
    const std::uint32_t type = U32Le(b, at), size = U32Le(b, at + 4);
    if (size < 8 || size % 4 != 0 || size > b.size() - at) return false;
    if (first != (type == kEmfHeader)) return false;
    if (type == kEmfHeader && !EmfHeaderPartsInside(b, size)) return false;
    if (U_emf_record_safe(reinterpret_cast<const char*>(b.data() + at)) == 0) return false;
    first = false;
    at += size;
    if (type == kEmfEnd) return size >= 20;
  }
  return false;
}

QImage Fail(IKError error) {
  imagekit::SetError(error);
  return {};
}

}  // namespace

namespace imagekit {

QImage RasterOfVector(const IKImageData& image, QRgb background, QSize size) {
  if (image.vectorType != IK_TYPE_EMF) return Fail(IK_ERROR_VECTOR);  // no Windows metafile drawer here
  if (!SizeAllowed(image.vectorWidth, image.vectorHeight)) return Fail(IK_ERROR_TOO_LARGE);
  if (size.isEmpty()) size = QSize(image.vectorWidth, image.vectorHeight);
  if (!SizeAllowed(size.width(), size.height())) return Fail(IK_ERROR_TOO_LARGE);
  if (!EmfRecordsHoldTogether(image.vector)) return Fail(IK_ERROR_DECODE);
  std::vector<char> contents(image.vector.begin(), image.vector.end());  // the converter takes non-const bytes
  char nameSpace[] = "";
  generatorOptions options{};
  options.nameSpace = nameSpace;
  options.verbose = false;
  options.emfplus = false;
  options.svgDelimiter = true;
  options.imgWidth = image.vectorWidth;
  options.imgHeight = image.vectorHeight;
  char* svg = nullptr;
  std::size_t svgLength = 0;
  const int converted = emf2svg(contents.data(), contents.size(), &svg, &svgLength, &options);
  const QByteArray text(svg != nullptr ? svg : "", svg != nullptr ? static_cast<qsizetype>(svgLength) : 0);
  std::free(svg);
  if (converted == 0 || text.isEmpty()) return Fail(IK_ERROR_VECTOR);
  QSvgRenderer renderer(text);
  if (!renderer.isValid()) return Fail(IK_ERROR_VECTOR);
  QImage out(size, QImage::Format_RGB32);
  out.fill(background);
  QPainter painter(&out);
  renderer.render(&painter, QRectF(0, 0, size.width(), size.height()));
  painter.end();
  SetError(IK_OK);
  return out;
}

}  // namespace imagekit

IKImage IKVectorToRaster(IKImage image, int depth, int red, int green, int blue) {
  if (image == nullptr || depth != 24) {
    imagekit::SetError(IK_ERROR_ARGUMENT);
    return nullptr;
  }
  const QRgb background = qRgb(red & 0xFF, green & 0xFF, blue & 0xFF);
  const QImage raster = image->image.isNull() ? imagekit::RasterOfVector(*image, background)
                                              : imagekit::OnBackground(image->image, background);
  if (raster.isNull()) return nullptr;
  imagekit::SetError(IK_OK);
  return IKImageFromQImage(raster.convertToFormat(QImage::Format_RGB888));
}
