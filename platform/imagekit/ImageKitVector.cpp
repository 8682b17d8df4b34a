// Vector pictures drawn as rasters: an enhanced metafile becomes SVG through libemf2svg,
// and Qt SVG draws that on the background colour.
#include <QPainter>
#include <QSvgRenderer>

#include <cstdlib>
#include <emf2svg.h>

#include "platform/imagekit/ImageKitData.h"
#include "platform/imagekit/ImageKitQt.h"

namespace {

constexpr std::uint32_t kEmfHeader = 1;
constexpr std::uint32_t kEmfEnd = 14;

std::uint32_t U32Le(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// The converter trusts record sizes: the records must tile the bytes exactly, from the
// header to the end-of-file record, before it sees them.
bool EmfRecordsHoldTogether(const std::vector<std::uint8_t>& b) {
  std::size_t at = 0;
  bool first = true;
  while (b.size() - at >= 8) {
    const std::uint32_t type = U32Le(b, at), size = U32Le(b, at + 4);
    if (size < 8 || size % 4 != 0 || size > b.size() - at) return false;
    if (first != (type == kEmfHeader)) return false;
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

QImage RasterOfVector(const IKImageData& image, QRgb background) {
  if (image.vectorType != IK_TYPE_EMF) return Fail(IK_ERROR_VECTOR);  // no Windows metafile drawer here
  if (!SizeAllowed(image.vectorWidth, image.vectorHeight)) return Fail(IK_ERROR_TOO_LARGE);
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
  QImage out(image.vectorWidth, image.vectorHeight, QImage::Format_RGB32);
  out.fill(background);
  QPainter painter(&out);
  renderer.render(&painter, QRectF(0, 0, image.vectorWidth, image.vectorHeight));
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
