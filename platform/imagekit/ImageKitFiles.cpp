// Picture files: header sniffing, decoding from bytes and files, writing PNG and JPEG,
// drawing on a device context, and the kit's last error.
#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiQt.h"
#include "platform/imagekit/ImageKitData.h"
#include "platform/imagekit/ImageKitQt.h"

namespace {

// Kept per thread, so a kit call on one thread does not overwrite the outcome another thread is
// about to read.
thread_local IKError lastError = IK_OK;

using Bytes = std::span<const std::uint8_t>;

// None of these readers checks bounds: the caller must already know that all two or four bytes at
// `at` lie inside the span. The bytes 34 12 read as 0x1234 here and as 0x3412 through U16Be.
std::uint32_t U16Le(Bytes b, std::size_t at) { return b[at] | (b[at + 1] << 8); }
std::uint32_t U32Le(Bytes b, std::size_t at) { return U16Le(b, at) | (U16Le(b, at + 2) << 16); }
// The same four bytes taken as signed, so FF FF FF FF is -1. Bitmap heights and metafile
// rectangles may be negative and need this.
std::int32_t I32Le(Bytes b, std::size_t at) { return static_cast<std::int32_t>(U32Le(b, at)); }
std::int16_t I16Le(Bytes b, std::size_t at) { return static_cast<std::int16_t>(U16Le(b, at)); }
std::uint32_t U16Be(Bytes b, std::size_t at) { return (b[at] << 8) | b[at + 1]; }
std::uint32_t U32Be(Bytes b, std::size_t at) { return (U16Be(b, at) << 16) | U16Be(b, at + 2); }

// The length test comes first, so a short span is a plain mismatch and memcmp stays inside the
// bytes.
bool StartsWith(Bytes b, std::string_view head) {
  return b.size() >= head.size() && std::memcmp(b.data(), head.data(), head.size()) == 0;
}

// One inch is 0.0254 m: 2835 pixels per metre give 72.009, rounded to 72. Zero, negative and
// implausibly large values become 0, which IKFileInfo uses for "no resolution given".
int DpiFromPerMetre(long long perMetre) {
  return perMetre > 0 && perMetre < 1000000 ? static_cast<int>(std::lround(perMetre * 0.0254)) : 0;
}

constexpr std::string_view kPngSignature("\x89PNG\r\n\x1a\n", 8);

// Calls visit(type, data offset, length) for each whole PNG chunk until it returns false
// or IEND is met; true when the chunks reach IEND inside the bytes.
template <typename Visit>
bool WalkPngChunks(Bytes b, Visit visit) {
  // The span must hold at least the 8 signature bytes, or the unsigned subtraction below would
  // wrap. Both callers run only after SniffPng's size test.
  std::size_t at = kPngSignature.size();
  while (b.size() - at >= 12) {
    const std::uint32_t length = U32Be(b, at);
    // Twelve bytes frame a chunk's data: length, type and checksum, four each. The loop condition
    // guarantees them, so this subtraction cannot wrap, and `at` never moves past the end. The
    // checksum itself is not verified here.
    if (length > b.size() - at - 12) return false;
    const std::string_view type(reinterpret_cast<const char*>(b.data()) + at + 4, 4);
    if (type == "IEND") return true;
    // A visitor that stops early gives the same false as a cut-short file, so the result tells
    // whether the file is whole only when the visitor always returns true.
    if (!visit(type, at + 8, length)) return false;
    at += 12 + static_cast<std::size_t>(length);
  }
  return false;
}

bool SniffPng(Bytes b, IKFileInfo* info) {
  // 33 bytes are the signature (8) plus a complete IHDR chunk (12 + 13). This one test covers
  // every fixed offset read below.
  if (!StartsWith(b, kPngSignature) || b.size() < 33 || U32Be(b, 8) != 13 || !StartsWith(b.subspan(12), "IHDR")) {
    return false;
  }
  // Bits per pixel are depth times channels: colour type 6 at depth 8 gives 4 * 8 = 32. A palette
  // picture (type 3) stores one index per pixel and so counts as one channel.
  const int depth = b[24], colourType = b[25];
  int channels = 0;
  switch (colourType) {
    case 0: case 3: channels = 1; break;
    case 2: channels = 3; break;
    case 4: channels = 2; break;
    case 6: channels = 4; break;
    default: return false;
  }
  if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16) return false;
  info->type = IK_TYPE_PNG;
  // The header field is unsigned 32-bit. Clamping keeps a huge value from turning negative as an
  // int, and SizeAllowed then refuses it when decoding.
  info->width = static_cast<int>(std::min<std::uint32_t>(U32Be(b, 16), INT32_MAX));
  info->height = static_cast<int>(std::min<std::uint32_t>(U32Be(b, 20), INT32_MAX));
  info->bitsPerPixel = depth * channels;
  // Looks only for the resolution, whose chunk precedes the pixel data, so the walk ends at the
  // first IDAT. The result is ignored on purpose: a file cut short after its header is still
  // recognised as a PNG. Unit 1 means pixels per metre; with another unit dpi stays 0.
  WalkPngChunks(b, [&](std::string_view type, std::size_t at, std::uint32_t length) {
    if (type == "pHYs" && length == 9 && b[at + 8] == 1) info->dpi = DpiFromPerMetre(U32Be(b, at));
    return type != "IDAT";
  });
  return true;
}

bool IsJpegStartOfFrame(int marker) {
  // C4, C8 and CC lie within the frame-header range but mark other segments (Huffman tables, a
  // reserved code, arithmetic coding), so reading a size from them would give nonsense.
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Walks JPEG markers. Sniffing stops at the frame header; `whole` asks for the walk to
// go through the entropy-coded data to the end-of-image marker.
bool WalkJpeg(Bytes b, IKFileInfo* info, bool whole) {
  if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8 || b[2] != 0xFF) return false;
  // Starts just after the start-of-image marker. On each turn of the loop `at` must stand on the
  // FF of a marker.
  std::size_t at = 2;
  bool frame = false;
  while (at + 1 < b.size()) {
    if (b[at] != 0xFF) return false;
    while (at + 1 < b.size() && b[at + 1] == 0xFF) ++at;  // fill bytes
    if (at + 1 >= b.size()) return false;
    const int marker = b[at + 1];
    at += 2;
    // The end marker counts as success only after a frame header, so a file with no picture in it
    // is refused.
    if (marker == 0xD9) return frame;
    // These markers stand alone without a length field; reading one would misplace every later
    // step.
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
    if (at + 2 > b.size()) return false;
    const std::size_t length = U16Be(b, at);
    // The length counts its own two bytes, so less than 2 is invalid, and `at + length` is the
    // next marker.
    if (length < 2 || length > b.size() - at) return false;
    // A length of 16 keeps the unit and density bytes inside the segment. The view's explicit
    // length of 5 makes the terminating zero part of the comparison.
    if (marker == 0xE0 && length >= 16 && StartsWith(b.subspan(at + 2), std::string_view("JFIF\0", 5))) {
      const int units = b[at + 9];
      const int density = static_cast<int>(U16Be(b, at + 10));
      // Unit 1 is dots per inch, unit 2 dots per centimetre: 118 * 2.54 = 299.72 becomes 300. Any
      // other unit gives only an aspect ratio, so dpi is 0.
      info->dpi = units == 1 ? density : units == 2 ? static_cast<int>(std::lround(density * 2.54)) : 0;
    }
    if (IsJpegStartOfFrame(marker)) {
      if (length < 8) return false;
      frame = true;
      // Sample precision times component count: 8 * 3 = 24 for ordinary colour. The height is
      // stored before the width.
      info->bitsPerPixel = b[at + 2] * b[at + 7];
      info->height = static_cast<int>(U16Be(b, at + 3));
      info->width = static_cast<int>(U16Be(b, at + 5));
      if (!whole) return true;
    }
    at += length;
    // A scan header is followed by data of no declared length, so it has to be searched. The
    // search stops on the next marker's FF, where the outer loop carries on; this also handles
    // files with several scans. If the bytes run out first, the loop ends and the walk returns
    // false.
    if (marker == 0xDA) {
      // Entropy-coded data runs to the next marker that is neither a stuffed zero nor a
      // restart marker.
      while (at + 1 < b.size() && !(b[at] == 0xFF && b[at + 1] != 0 && (b[at + 1] < 0xD0 || b[at + 1] > 0xD7))) ++at;
    }
  }
  return false;
}

bool SniffJpeg(Bytes b, IKFileInfo* info) {
  // Filled separately because the walk may set the resolution and then fail; the caller's info
  // goes on to the next sniffer and must not keep such leftovers.
  IKFileInfo found;
  if (!WalkJpeg(b, &found, false)) return false;
  found.type = IK_TYPE_JPEG;
  *info = found;
  return true;
}

bool SniffBmp(Bytes b, IKFileInfo* info) {
  // 26 bytes are the 14-byte file header plus the smallest, 12-byte, picture header. The larger
  // headers need 54 bytes, tested in their own branch.
  if (!StartsWith(b, "BM") || b.size() < 26) return false;
  const std::uint32_t header = U32Le(b, 14);
  long long width = 0, height = 0;
  int bits = 0;
  if (header == 12) {
    width = U16Le(b, 18);
    height = U16Le(b, 20);
    bits = static_cast<int>(U16Le(b, 24));
  } else if (header >= 40 && header <= 124 && b.size() >= 54) {
    width = I32Le(b, 18);
    // Widened before taking the absolute value, because -2147483648 has no positive 32-bit
    // counterpart. It becomes 2147483648 here and the range test below refuses it.
    height = std::llabs(static_cast<long long>(I32Le(b, 22)));  // negative: rows top-down
    bits = static_cast<int>(U16Le(b, 28));
    info->dpi = DpiFromPerMetre(I32Le(b, 38));
  } else {
    return false;
  }
  if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX) return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  info->type = IK_TYPE_BMP;
  info->width = static_cast<int>(width);
  info->height = static_cast<int>(height);
  info->bitsPerPixel = bits;
  return true;
}

bool SniffGif(Bytes b, IKFileInfo* info) {
  if (!(StartsWith(b, "GIF87a") || StartsWith(b, "GIF89a")) || b.size() < 13) return false;
  info->type = IK_TYPE_GIF;
  info->width = static_cast<int>(U16Le(b, 6));
  info->height = static_cast<int>(U16Le(b, 8));
  // The low three bits hold the colour table's size as a power of two less one: 7 means 8 bits, or
  // 256 colours.
  info->bitsPerPixel = (b[10] & 7) + 1;
  return true;
}

constexpr std::uint32_t kEmfSignature = 0x464D4520;  // " EMF"

bool SniffEmf(Bytes b, IKFileInfo* info) {
  // 88 bytes is the smallest header accepted and covers every offset read below, the last field
  // being at 84.
  if (b.size() < 88 || U32Le(b, 0) != 1 || U32Le(b, 4) < 88 || U32Le(b, 40) != kEmfSignature) return false;
  // The bounds are in device pixels, inclusive; when a writer left them empty the frame
  // (hundredths of a millimetre) gives the size through the reference device.
  long long width = static_cast<long long>(I32Le(b, 16)) - I32Le(b, 8) + 1;
  // Inclusive edges need the + 1: 0 to 99 is 100 pixels. All-zero bounds therefore come out as 1,
  // which is why the fallback below tests for <= 1 and not for 0.
  long long height = static_cast<long long>(I32Le(b, 20)) - I32Le(b, 12) + 1;
  const long long deviceX = I32Le(b, 72), millimetresX = I32Le(b, 80);
  const long long deviceY = I32Le(b, 76), millimetresY = I32Le(b, 84);
  if (deviceX > 0 && millimetresX > 0) info->dpi = static_cast<int>(std::lround(deviceX * 25.4 / millimetresX));
  if (width <= 1 || height <= 1) {
    const long long frameX = static_cast<long long>(I32Le(b, 32)) - I32Le(b, 24);
    const long long frameY = static_cast<long long>(I32Le(b, 36)) - I32Le(b, 28);
    // Device pixels per hundredth of a millimetre: 1920 pixels over 508 mm give about 0.0378, so a
    // frame 2540 wide (one inch) becomes 96 pixels. Without a usable reference device, 96 dpi is
    // assumed, 2540 hundredths being one inch.
    const double perHundredthX = deviceX > 0 && millimetresX > 0 ? deviceX / (millimetresX * 100.0) : 96 / 2540.0;
    const double perHundredthY = deviceY > 0 && millimetresY > 0 ? deviceY / (millimetresY * 100.0) : 96 / 2540.0;
    width = std::llround(frameX * perHundredthX);
    height = std::llround(frameY * perHundredthY);
  }
  info->type = IK_TYPE_EMF;
  info->bitsPerPixel = 24;
  // A reversed frame would give a negative size; it is stored as 0 and the file still counts as an
  // enhanced metafile.
  info->width = static_cast<int>(std::clamp<long long>(width, 0, INT32_MAX));
  info->height = static_cast<int>(std::clamp<long long>(height, 0, INT32_MAX));
  return true;
}

bool WmfHeaderAt(Bytes b, std::size_t at) {
  if (b.size() < at + 18) return false;
  const std::uint32_t type = U16Le(b, at), words = U16Le(b, at + 2), version = U16Le(b, at + 4);
  // The header gives its own size in 16-bit words, so 9 words are the 18 bytes required above.
  // With no real signature to test, type, size and version must all fit.
  return (type == 1 || type == 2) && words == 9 && (version == 0x100 || version == 0x300);
}

bool SniffWmf(Bytes b, IKFileInfo* info) {
  if (b.size() >= 22 && U32Le(b, 0) == 0x9AC6CDD7) {
    // Placeable header: a bounding box in units of which `inch` make an inch.
    if (!WmfHeaderAt(b, 22)) return false;
    const int inch = static_cast<int>(U16Le(b, 14));
    const long long width = static_cast<long long>(I16Le(b, 10)) - I16Le(b, 6);
    const long long height = static_cast<long long>(I16Le(b, 12)) - I16Le(b, 8);
    // Converted at 96 pixels per inch: a box 2880 units wide at 1440 units per inch is 192 pixels.
    // The box may be mirrored, hence the absolute values; an inch of 0 leaves the size at 0 and
    // avoids dividing by it.
    if (inch > 0) {
      info->width = static_cast<int>(std::llabs(width) * 96 / inch);
      info->height = static_cast<int>(std::llabs(height) * 96 / inch);
    }
  } else if (!WmfHeaderAt(b, 0)) {
    return false;
  }
  // A metafile without the placeable header states no size, so width and height stay 0 although
  // the type is known.
  info->type = IK_TYPE_WMF;
  info->bitsPerPixel = 24;
  return true;
}

// `ok` tells an unreadable file from an empty one: an empty file is read successfully and fails
// later, as an unknown format.
std::vector<std::uint8_t> ReadFile(const std::string& path, bool* ok) {
  QFile file(QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())));
  *ok = !path.empty() && file.open(QIODevice::ReadOnly);
  if (!*ok) return {};
  const QByteArray data = file.readAll();
  return {data.begin(), data.end()};
}

IKImage Fail(IKError error) {
  imagekit::SetError(error);
  return nullptr;
}

IKImage DecodeRaster(Bytes bytes, const IKFileInfo& info) {
  // Runs before the decoder so that a header declaring a huge picture costs no memory. A width or
  // height of 0 is refused here too, with the same error.
  if (!imagekit::SizeAllowed(info.width, info.height)) return Fail(IK_ERROR_TOO_LARGE);
  // Decoders fill what a cut-short file lacks; such a picture is refused here instead.
  if (info.type == IK_TYPE_PNG && !WalkPngChunks(bytes, [](std::string_view, std::size_t, std::uint32_t) { return true; })) {
    return Fail(IK_ERROR_DECODE);
  }
  // Only the walk's verdict matters; this info is a place for it to write and is then dropped.
  IKFileInfo whole;
  if (info.type == IK_TYPE_JPEG && !WalkJpeg(bytes, &whole, true)) return Fail(IK_ERROR_DECODE);
  // Wraps the caller's bytes without copying them, so they must outlive the buffer and the reader.
  // Both are local to this call.
  QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                            static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  const char* format = info.type == IK_TYPE_PNG    ? "png"
                       : info.type == IK_TYPE_JPEG ? "jpeg"
                       : info.type == IK_TYPE_BMP  ? "bmp"
                                                   : "gif";
  QImageReader reader(&buffer, format);
  // The sniffed format is binding: the reader may not choose another decoder from the content.
  // Orientation tags are not applied either, so the picture keeps its stored width and height.
  reader.setDecideFormatFromContent(false);
  reader.setAutoTransform(false);
  QImage image;
  if (!reader.read(&image) || image.isNull()) return Fail(IK_ERROR_DECODE);
  // Checked again because this size comes from the decoder, not from the sniffed header.
  if (!imagekit::SizeAllowed(image.width(), image.height())) return Fail(IK_ERROR_TOO_LARGE);
  IKImage out = IKImageFromQImage(image);
  if (out == nullptr) return Fail(IK_ERROR_DECODE);
  imagekit::SetError(IK_OK);
  return out;
}

}  // namespace

namespace imagekit {

void SetError(IKError error) { lastError = error; }

QImage OnBackground(const QImage& image, QRgb background) {
  // The target has no alpha, so painting blends each pixel into the fill: half-transparent black
  // over white ends up mid-grey, and fully transparent pixels show the background.
  QImage out(image.size(), QImage::Format_RGB32);
  out.fill(background);
  QPainter painter(&out);
  painter.drawImage(0, 0, image);
  return out;
}

bool WriteWhole(const std::string& path, const QImage& image, const char* format, int quality) {
  if (path.empty() || image.isNull()) {
    SetError(IK_ERROR_ARGUMENT);
    return false;
  }
  // QSaveFile writes to a temporary file and replaces the target only in commit(). Until then a
  // file already at path is untouched.
  QSaveFile file(QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())));
  QImageWriter writer(&file, format);
  if (quality >= 0) writer.setQuality(quality);
  // Opening must come before writing, and the short circuit keeps that order. After a failure the
  // temporary file is discarded.
  if (!file.open(QIODevice::WriteOnly) || !writer.write(image)) {
    file.cancelWriting();
    SetError(IK_ERROR_FILE);
    return false;
  }
  // Putting the file in place can fail even after a good write, so success is known only here.
  const bool written = file.commit();
  SetError(written ? IK_OK : IK_ERROR_FILE);
  return written;
}

}  // namespace imagekit

// Reading does not reset the value; it stays until this thread's next recording call.
int IKGetErrorStatus() { return lastError; }

bool IKFileTypeMem(std::span<const std::uint8_t> bytes, IKFileInfo* info) {
  if (info == nullptr) {
    imagekit::SetError(IK_ERROR_ARGUMENT);
    return false;
  }
  IKFileInfo found;
  // The first match wins. The plain WMF test, which has no signature to go by, comes last.
  const bool known = SniffPng(bytes, &found) || SniffJpeg(bytes, &found) ||
                     SniffBmp(bytes, &found) || SniffGif(bytes, &found) || SniffEmf(bytes, &found) ||
                     SniffWmf(bytes, &found);
  *info = known ? std::move(found) : IKFileInfo{};
  imagekit::SetError(known ? IK_OK : IK_ERROR_FORMAT);
  return known;
}

bool IKFileType(const std::string& path, IKFileInfo* info) {
  bool read = false;
  const std::vector<std::uint8_t> bytes = ReadFile(path, &read);
  if (!read) {
    if (info != nullptr) *info = IKFileInfo{};
    imagekit::SetError(IK_ERROR_FILE);
    return false;
  }
  // A null info is refused inside this call, so `info` can be dereferenced below.
  if (!IKFileTypeMem(bytes, info)) return false;
  if (info->type == IK_TYPE_PNG) {
    // The whole picture is decoded just to reach its text. If that fails, the null image yields an
    // empty comment and the call still succeeds, since the header was good.
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    // The reader's header texts have their white space simplified; the decoded image
    // keeps the chunk as written (its line breaks separate fields).
    info->comment = reader.read().text(QStringLiteral("Comment")).toStdString();
  }
  return true;
}

IKImage IKFileLoadMem(std::span<const std::uint8_t> bytes) {
  IKFileInfo info;
  if (!IKFileTypeMem(bytes, &info)) return nullptr;
  if (info.type == IK_TYPE_EMF || info.type == IK_TYPE_WMF) {
    imagekit::SetError(IK_OK);
    // The bytes are copied, so the caller's buffer may go away afterwards. The values follow the
    // field order of IKImageData and must change with it. No size limit applies here, as nothing
    // is drawn yet.
    return new IKImageData{QImage(), {bytes.begin(), bytes.end()}, info.type, info.width, info.height};
  }
  return DecodeRaster(bytes, info);
}

IKImage IKFileLoad(const std::string& path) {
  bool read = false;
  const std::vector<std::uint8_t> bytes = ReadFile(path, &read);
  if (!read) return Fail(IK_ERROR_FILE);
  return IKFileLoadMem(bytes);
}

IKImage IKPngFileLoadMem(std::span<const std::uint8_t> bytes) {
  IKFileInfo info;
  // Asks the PNG sniffer alone, so even a valid picture of another format ends as IK_ERROR_FORMAT.
  if (!SniffPng(bytes, &info)) return Fail(IK_ERROR_FORMAT);
  return DecodeRaster(bytes, info);
}

IKImage IKCopyImage(IKImage image) {
  if (image == nullptr) return Fail(IK_ERROR_ARGUMENT);
  imagekit::SetError(IK_OK);
  // The metafile bytes are duplicated, while QImage shares its pixels until one side is modified;
  // either way a change to one image does not show in the other.
  return new IKImageData(*image);
}

HBITMAP IKBitmapFromDib(IKImage image) {
  // A vector image has a null QImage, so this test refuses it along with null handles. The save
  // functions below rely on the same test.
  if (image == nullptr || image->image.isNull()) {
    imagekit::SetError(IK_ERROR_ARGUMENT);
    return nullptr;
  }
  imagekit::SetError(IK_OK);
  return GdiCreateBitmapFromImage(image->image);
}

bool IKImageOut(HDC dc, int x, int y, IKImage image) {
  if (dc == nullptr || image == nullptr) {
    imagekit::SetError(IK_ERROR_ARGUMENT);
    return false;
  }
  const QRgb white = qRgb(255, 255, 255);
  // Both branches give opaque pixels, because the SRCCOPY below copies without blending.
  const QImage pixels = image->image.isNull() ? imagekit::RasterOfVector(*image, white)
                                              : imagekit::OnBackground(image->image, white);
  if (pixels.isNull()) return false;
  HBITMAP bitmap = GdiCreateBitmapFromImage(pixels);
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, bitmap);
  const bool drawn = BitBlt(dc, x, y, pixels.width(), pixels.height(), memory, 0, 0, SRCCOPY) != 0;
  // The previous object goes back first: a bitmap still selected into a device context cannot be
  // deleted properly.
  SelectObject(memory, old);
  DeleteDC(memory);
  DeleteObject(bitmap);
  imagekit::SetError(drawn ? IK_OK : IK_ERROR_ARGUMENT);
  return drawn;
}

bool IKImageOutRect(HDC dc, const RECT& rect, IKImage image, int red, int green, int blue) {
  if (dc == nullptr || image == nullptr) {
    imagekit::SetError(IK_ERROR_ARGUMENT);
    return false;
  }
  // Scaled once to the pixels the rectangle covers, so that the device draws them 1:1
  // (a printer's device size is larger than the screen's).
  POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
  LPtoDP(dc, corners, 2);
  // A mapping mode may flip an axis, so the second corner can come out smaller: device y from 100
  // to 0 is still a height of 100.
  const int width = std::abs(corners[1].x - corners[0].x);
  const int height = std::abs(corners[1].y - corners[0].y);
  if (width == 0 || height == 0) {
    imagekit::SetError(IK_ERROR_ARGUMENT);
    return false;
  }
  // Only the low byte of each channel counts: 256 becomes 0 and -1 becomes 255. The colour is used
  // for vector images only; rasters keep their alpha for the final draw.
  const QRgb background = qRgb(red & 0xFF, green & 0xFF, blue & 0xFF);
  QImage pixels;
  if (image->image.isNull()) {
    pixels = imagekit::RasterOfVector(*image, background, QSize(width, height));
  } else if (image->image.size() == QSize(width, height)) {
    pixels = image->image;
  } else if (imagekit::SizeAllowed(width, height)) {
    const IKImagePtr scaled(IKResizeEx(image, width, height, IK_RESIZE_SMOOTH));
    // The scaled image is freed at the end of this block, but `pixels` shares its
    // reference-counted data and keeps it alive.
    if (scaled) pixels = scaled->image;
  } else {
    imagekit::SetError(IK_ERROR_TOO_LARGE);
  }
  if (pixels.isNull()) return false;
  // Takes the logical rectangle, not the device size computed above, since the device context
  // applies its own mapping.
  const bool drawn =
      GdiDrawImage(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, pixels) != FALSE;
  imagekit::SetError(drawn ? IK_OK : IK_ERROR_ARGUMENT);
  return drawn;
}

bool IKBmpFileSave(const std::string& path, IKImage image) {
  if (image == nullptr || image->image.isNull()) {
    imagekit::SetError(IK_ERROR_ARGUMENT);
    return false;
  }
  return imagekit::WriteWhole(path, image->image, "bmp", -1);
}

bool IKJpegFileSave(const std::string& path, IKImage image, int quality) {
  if (image == nullptr || image->image.isNull() || quality < 1 || quality > 100) {
    imagekit::SetError(IK_ERROR_ARGUMENT);
    return false;
  }
  // JPEG has no alpha: what is transparent shows white, as on a page.
  return imagekit::WriteWhole(path, imagekit::OnBackground(image->image, qRgb(255, 255, 255)), "jpeg", quality);
}

namespace {

bool EncodeInMemory(const QImage& image, const char* format, int quality, std::vector<std::uint8_t>* out) {
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  // Here 0 selects the writer's default, whereas WriteWhole uses a negative number for it.
  if (quality > 0) writer.setQuality(quality);
  if (!writer.write(image)) {
    imagekit::SetError(IK_ERROR_FILE);
    return false;
  }
  // `out` is replaced only after the encoding succeeded, so a failure leaves the caller's old
  // contents in place.
  out->assign(data.begin(), data.end());
  imagekit::SetError(IK_OK);
  return true;
}

}  // namespace

bool IKPngFileSaveMem(IKImage image, std::vector<std::uint8_t>* out) {
  if (image == nullptr || image->image.isNull() || out == nullptr) {
    imagekit::SetError(IK_ERROR_ARGUMENT);
    return false;
  }
  return EncodeInMemory(image->image, "png", 0, out);
}

bool IKJpegFileSaveMem(IKImage image, int quality, std::vector<std::uint8_t>* out) {
  if (image == nullptr || image->image.isNull() || out == nullptr || quality < 1 || quality > 100) {
    imagekit::SetError(IK_ERROR_ARGUMENT);
    return false;
  }
  // Flattened onto white like IKJpegFileSave, so the bytes in memory and the file show transparent
  // areas alike.
  return EncodeInMemory(imagekit::OnBackground(image->image, qRgb(255, 255, 255)), "jpeg", quality, out);
}
