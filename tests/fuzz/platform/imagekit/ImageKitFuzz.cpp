// Picture bytes from outside (documents, phrase files, the clipboard): sniffing, decoding
// and drawing vector pictures must take any bytes without crashing or taking memory for
// sizes a header merely declares, and what they report must agree.
#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "platform/imagekit/ImageKit.h"
#include "platform/imagekit/ImageKitQt.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

// Pictures larger than this are still sniffed and refused or accepted by the kit's own
// cap, but not drawn here: a full-size drawing per input would starve the search.
constexpr long long kDrawnPixels = 1LL << 20;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication* application = new QGuiApplication(*argc, *argv);  // fonts for metafile text
  (void)application;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  IKFileInfo info;
  const bool known = IKFileTypeMem(bytes, &info);
  Check(known == (info.type != IK_TYPE_UNKNOWN));
  if (!known) {
    Check(IKGetErrorStatus() == IK_ERROR_FORMAT);
    Check(IKFileLoadMem(bytes) == nullptr);
    return 0;
  }
  if (static_cast<long long>(info.width) * info.height > kDrawnPixels) return 0;
  const IKImagePtr image(IKFileLoadMem(bytes));
  Check((image != nullptr) == (IKGetErrorStatus() == IK_OK));
  if (!image) return 0;
  const bool vector = info.type == IK_TYPE_EMF || info.type == IK_TYPE_WMF;
  IKImageInfo raster;
  Check(IKGetImageType(image.get(), &raster) != vector);
  const IKImagePtr drawn(IKVectorToRaster(image.get(), 24, 255, 255, 255));
  Check((drawn != nullptr) == (IKGetErrorStatus() == IK_OK));
  if (!drawn) return 0;
  Check(IKGetImageType(drawn.get(), &raster) && raster.format == IK_FORMAT_RGB24);
  if (vector) Check(raster.width == info.width && raster.height == info.height);
  // What the kit writes it reads back whole.
  std::vector<std::uint8_t> png;
  Check(IKPngFileSaveMem(drawn.get(), &png));
  const IKImagePtr again(IKPngFileLoadMem(png));
  Check(again != nullptr && *IKQImage(again.get()) == *IKQImage(drawn.get()));
  return 0;
}
