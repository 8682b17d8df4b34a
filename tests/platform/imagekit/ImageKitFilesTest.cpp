// The image kit's picture files: header sniffing, decoding, refusing damaged bytes,
// writing and reading back, enhanced metafiles drawn on a background, and drawing on a
// device context.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QImageWriter>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiQt.h"
#include "platform/imagekit/ImageKit.h"
#include "platform/imagekit/ImageKitQt.h"
#include "tests/support/MetafileBytes.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Takes ownership of the raw handle a kit call returns, so the image is released even when an
// ASSERT leaves the test early. A null handle gives an empty pointer, which lets ASSERT_TRUE
// double as the success check.
IKImagePtr Own(IKImage image) { return IKImagePtr(image); }

// Only the folder is made here, on each call; the named file is not touched. Files stay after a
// run, so a save may be writing over an earlier run's output.
std::string OutputPath(const char* name) {
  const QString folder = QStringLiteral(SAYVANE_TEST_OUTPUT_DIR "/imagekit");
  QDir().mkpath(folder);
  return (folder + u'/' + QString::fromUtf8(name)).toStdString();
}

// Eight columns of distinct colours over six rows, at 96 dpi.
QImage Sample() {
  QImage q(8, 6, QImage::Format_RGB32);
  for (int y = 0; y < q.height(); ++y) {
    // Red runs from 0 to 210 with x, green from 0 to 200 with y and blue from 255 down to 115, so
    // a flipped, shifted or channel-swapped picture cannot compare equal.
    for (int x = 0; x < q.width(); ++x) q.setPixel(x, y, qRgb(x * 30, y * 40, 255 - x * 20));
  }
  // The unit is dots per metre: 3780 x 0.0254 is 96.01, which the header test expects back as 96
  // dpi.
  q.setDotsPerMeterX(3780);
  q.setDotsPerMeterY(3780);
  return q;
}

// Encodes with Qt rather than the kit, so the loaders are tested on bytes the kit did not write. A
// negative quality keeps the writer's default. EXPECT is used because ASSERT cannot appear in a
// function that returns a value.
Bytes Encode(const QImage& image, const char* format, int quality = -1) {
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  if (quality >= 0) writer.setQuality(quality);
  EXPECT_TRUE(writer.write(image)) << format;
  return {data.begin(), data.end()};
}

using test_support::SmallEmf;
using test_support::SmallWmf;

// The largest difference in any one colour channel; alpha is ignored. For example (255, 0, 0)
// against (250, 3, 0) gives 5.
int Distance(QRgb a, QRgb b) {
  return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

TEST(ImageKitFilesTest, HeadersSniffed) {
  // The pixels stay opaque; it is the format's alpha channel that makes the PNG 32 bits per pixel
  // instead of 24.
  QImage alpha = Sample().convertToFormat(QImage::Format_ARGB32);
  struct Case {
    const char* name;
    Bytes bytes;
    int type, width, height, bitsPerPixel, dpi;
  };
  // Starts like a GIF but the version is neither 87a nor 89a, so matching the first four letters
  // is not enough to accept it.
  const Bytes garbage{'G', 'I', 'F', '8', '8', 'x', 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  // The gif entry is a screen header followed directly by the end byte, with no colour table or
  // picture data. It passes only if the type and size come from the header, without decoding.
  const Case cases[] = {
      {"png", Encode(Sample(), "png"), IK_TYPE_PNG, 8, 6, 24, 96},
      {"png with alpha", Encode(alpha, "png"), IK_TYPE_PNG, 8, 6, 32, 96},
      {"jpeg", Encode(Sample(), "jpeg"), IK_TYPE_JPEG, 8, 6, 24, 96},
      {"bmp", Encode(Sample(), "bmp"), IK_TYPE_BMP, 8, 6, 24, 96},
      {"gif", Bytes{'G', 'I', 'F', '8', '9', 'a', 8, 0, 6, 0, 0xF7, 0, 0, 0x3B}, IK_TYPE_GIF, 8, 6, 8, 0},
      {"emf", SmallEmf(), IK_TYPE_EMF, 100, 80, 24, 96},
      {"wmf", SmallWmf(), IK_TYPE_WMF, 192, 96, 24, 0},
      {"garbage", garbage, IK_TYPE_UNKNOWN, 0, 0, 0, 0},
      {"empty", Bytes{}, IK_TYPE_UNKNOWN, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IKFileInfo info;
    // The return value, the status and the fields must agree. Unknown bytes give false and
    // IK_ERROR_FORMAT with zero fields, and info is new for each case so nothing carries over from
    // the previous one.
    EXPECT_EQ(IKFileTypeMem(c.bytes, &info), c.type != IK_TYPE_UNKNOWN);
    EXPECT_EQ(IKGetErrorStatus(), c.type != IK_TYPE_UNKNOWN ? IK_OK : IK_ERROR_FORMAT);
    EXPECT_EQ(info.type, c.type);
    EXPECT_EQ(info.width, c.width);
    EXPECT_EQ(info.height, c.height);
    EXPECT_EQ(info.bitsPerPixel, c.bitsPerPixel);
    EXPECT_EQ(info.dpi, c.dpi);
  }
}

TEST(ImageKitFilesTest, RasterFilesRoundTrip) {
  const QImage sample = Sample();
  IKImagePtr image = Own(IKImageFromQImage(sample));
  struct Case {
    const char* format;
    Bytes bytes;
    int tolerance;
  };
  std::vector<std::uint8_t> png;
  ASSERT_TRUE(IKPngFileSaveMem(image.get(), &png));
  const std::string jpegPath = OutputPath("roundtrip.jpg");
  ASSERT_TRUE(IKJpegFileSave(jpegPath, image.get(), 95));
  // Covers loading by path. The same file is then read as plain bytes, so that its pixels are
  // compared through the memory loader along with the other formats.
  IKImagePtr fromJpegFile = Own(IKFileLoad(jpegPath));
  ASSERT_TRUE(fromJpegFile);
  std::vector<std::uint8_t> jpeg;
  {
    QFile file(QString::fromStdString(jpegPath));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    jpeg.assign(data.begin(), data.end());
  }
  // PNG and BMP are lossless and must match exactly. JPEG may be off by up to 40 in a channel,
  // since the sample's steep colour steps do not survive its compression unchanged.
  const Case cases[] = {{"png", png, 0}, {"bmp", Encode(sample, "bmp"), 0}, {"jpeg", jpeg, 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    IKImagePtr loaded = Own(IKFileLoadMem(c.bytes));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(IKGetErrorStatus(), IK_OK);
    const QImage* pixels = IKQImage(loaded.get());
    // Must stop the test on a mismatch, because the loops below read loaded pixels at the sample's
    // coordinates.
    ASSERT_EQ(pixels->size(), sample.size());
    int worst = 0;
    for (int y = 0; y < sample.height(); ++y) {
      for (int x = 0; x < sample.width(); ++x) worst = std::max(worst, Distance(pixels->pixel(x, y), sample.pixel(x, y)));
    }
    EXPECT_LE(worst, c.tolerance);
    // Written again, the picture reads back the same: the load is a fixed point.
    std::vector<std::uint8_t> again;
    ASSERT_TRUE(IKPngFileSaveMem(loaded.get(), &again));
    IKImagePtr reloaded = Own(IKPngFileLoadMem(again));
    ASSERT_TRUE(reloaded);
    // QImage equality also compares the pixel format, so both sides are brought to RGB32 to
    // compare colours alone.
    EXPECT_EQ(IKQImage(reloaded.get())->convertToFormat(QImage::Format_RGB32),
              pixels->convertToFormat(QImage::Format_RGB32));
  }
}

TEST(ImageKitFilesTest, DamagedOrUnknownBytesRefused) {
  const Bytes png = Encode(Sample(), "png");
  const Bytes jpeg = Encode(Sample(), "jpeg");
  Bytes huge = png;
  // The big-endian width starts at byte 16, after the 8-byte signature and the header chunk's
  // length and type, so this turns 8 into 0x7F000008. The chunk's checksum no longer fits either,
  // yet the size error is the one expected, so the size has to be judged first.
  huge[16] = 0x7F;  // width 2^30 and more: refused before any pixel memory is taken
  struct Case {
    const char* name;
    Bytes bytes;
    int error;
  };
  // The end chunk is exactly 12 bytes: length, type and checksum, with no data. Cutting it leaves
  // the pixel data complete, and the file must still be refused rather than loaded as far as it
  // goes.
  const Case cases[] = {
      {"png cut in half", Bytes(png.begin(), png.begin() + static_cast<long>(png.size() / 2)), IK_ERROR_DECODE},
      {"png without its end chunk", Bytes(png.begin(), png.end() - 12), IK_ERROR_DECODE},
      {"jpeg cut short", Bytes(jpeg.begin(), jpeg.end() - 20), IK_ERROR_DECODE},
      {"huge png", huge, IK_ERROR_TOO_LARGE},
      {"text", Bytes{'h', 'e', 'l', 'l', 'o'}, IK_ERROR_FORMAT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IKFileLoadMem(c.bytes), nullptr);
    // The status describes the latest kit call, so it is read before anything else is loaded.
    EXPECT_EQ(IKGetErrorStatus(), c.error);
  }
  EXPECT_EQ(IKPngFileLoadMem(jpeg), nullptr);  // the PNG loader takes PNG only
  EXPECT_EQ(IKGetErrorStatus(), IK_ERROR_FORMAT);
}

TEST(ImageKitFilesTest, PngCommentReadBackByFileType) {
  IKImagePtr image = Own(IKImageFromQImage(Sample()));
  const std::string path = OutputPath("comment.png");
  // Markup characters and a non-ASCII sign must both come back byte for byte.
  const std::string formula = "<math><mi>x</mi><mo>≤</mo><mn>2</mn></math>";
  ASSERT_TRUE(IKPngFileSave(path, image.get(), false, 0, 0, 0, formula));
  IKFileInfo info;
  ASSERT_TRUE(IKFileType(path, &info));
  EXPECT_EQ(info.type, IK_TYPE_PNG);
  EXPECT_EQ(info.comment, formula);
  // Fields separated by line breaks come back as written, not with the breaks simplified.
  const std::string fields = "OrvaneEditor MathImage\r\r\rOrvaneProject\r\nx  squared\r";
  // Saves over the same path, so the longer-lived info must also lose the first comment when it is
  // filled again.
  ASSERT_TRUE(IKPngFileSave(path, image.get(), false, 0, 0, 0, fields));
  ASSERT_TRUE(IKFileType(path, &info));
  EXPECT_EQ(info.comment, fields);
  // A file that cannot be opened is told apart from one whose contents are not recognised, which
  // gives IK_ERROR_FORMAT.
  EXPECT_FALSE(IKFileType(OutputPath("missing.png"), &info));
  EXPECT_EQ(IKGetErrorStatus(), IK_ERROR_FILE);
}

TEST(ImageKitFilesTest, EnhancedMetafileDrawnOnBackground) {
  const Bytes emf = SmallEmf();
  IKImagePtr vector = Own(IKFileLoadMem(emf));
  ASSERT_TRUE(vector);
  IKImageInfo rasterInfo;
  EXPECT_FALSE(IKGetImageType(vector.get(), &rasterInfo));  // no pixels until drawn
  // Asks for 24 bits on a pure green background, a colour neither shape uses, so undrawn pixels
  // are easy to tell from drawn ones.
  IKImagePtr raster = Own(IKVectorToRaster(vector.get(), 24, 0, 255, 0));
  ASSERT_TRUE(raster) << IKGetErrorStatus();
  ASSERT_TRUE(IKGetImageType(raster.get(), &rasterInfo));
  EXPECT_EQ(rasterInfo.format, IK_FORMAT_RGB24);
  const QImage* pixels = IKQImage(raster.get());
  // The raster takes the size that the header sniffing reports for the same metafile.
  ASSERT_EQ(pixels->size(), QSize(100, 80));
  EXPECT_LE(Distance(pixels->pixel(30, 25), qRgb(255, 0, 0)), 8);  // inside the rectangle
  // The line is drawn smoothly: its strongest pixel across the row is clearly blue.
  int nearest = 255;
  // Smoothing can share the line between neighbouring columns and leave none of them pure blue, so
  // the closest match from 67 to 73 counts.
  for (int x = 67; x <= 73; ++x) nearest = std::min(nearest, Distance(pixels->pixel(x, 55), qRgb(0, 0, 255)));
  EXPECT_LE(nearest, 64);
  // Compared exactly: a pixel three columns left of the scanned range must have no trace of the
  // line.
  EXPECT_EQ(pixels->pixel(64, 55), qRgb(0, 255, 0));
  EXPECT_EQ(pixels->pixel(85, 70), qRgb(0, 255, 0));                // background
  EXPECT_EQ(pixels->pixel(30, 60), qRgb(0, 255, 0));

  // A copy draws the same; a metafile whose records overrun its bytes is refused.
  IKImagePtr copy = Own(IKCopyImage(vector.get()));
  IKImagePtr again = Own(IKVectorToRaster(copy.get(), 24, 0, 255, 0));
  ASSERT_TRUE(again);
  EXPECT_EQ(*IKQImage(again.get()), *pixels);
  Bytes broken = emf;
  // The header record takes 88 bytes, and a record's size field follows its 4-byte type, which
  // puts the second record's size at byte 92.
  broken[92] = 0xF0;  // the second record claims more bytes than there are
  IKImagePtr brokenVector = Own(IKFileLoadMem(broken));
  // Loading succeeds although the records are damaged; they are checked when the metafile is
  // drawn, so the refusal comes from IKVectorToRaster.
  ASSERT_TRUE(brokenVector);
  EXPECT_EQ(IKVectorToRaster(brokenVector.get(), 24, 255, 255, 255), nullptr);
  EXPECT_EQ(IKGetErrorStatus(), IK_ERROR_DECODE);
}

TEST(ImageKitFilesTest, PictureDrawnOnDeviceContextAndBitmapsRoundTrip) {
  QImage red(4, 3, QImage::Format_RGB32);
  red.fill(qRgb(255, 0, 0));
  IKImagePtr image = Own(IKImageFromQImage(red));
  QImage canvas(10, 10, QImage::Format_RGB32);
  canvas.fill(Qt::white);
  HDC dc = CreateDCForImage(&canvas);
  ASSERT_TRUE(IKImageOut(dc, 2, 3, image.get()));
  DeleteDC(dc);
  // The 4 x 3 picture at (2, 3) covers columns 2 to 5 and rows 3 to 5. The first two checks are
  // its opposite corners, the next two lie one pixel past its right and bottom edges.
  EXPECT_EQ(canvas.pixel(2, 3), qRgb(255, 0, 0));
  EXPECT_EQ(canvas.pixel(5, 5), qRgb(255, 0, 0));
  EXPECT_EQ(canvas.pixel(6, 5), qRgb(255, 255, 255));
  EXPECT_EQ(canvas.pixel(2, 6), qRgb(255, 255, 255));

  HBITMAP bitmap = IKBitmapFromDib(image.get());
  ASSERT_NE(bitmap, nullptr);
  IKImagePtr back = Own(IKDibFromBitmap(bitmap));
  // Deleted before the pixels are compared, so the image made from the bitmap must not depend on
  // it.
  DeleteObject(bitmap);
  ASSERT_TRUE(back);
  EXPECT_EQ(IKQImage(back.get())->convertToFormat(QImage::Format_RGB32), red);
}

// Stretch-drawing into a rectangle: a raster smoothly to the rectangle's device size
// with its alpha over what is there, a metafile drawn at that size, a Windows metafile
// (no drawer here) and an empty rectangle refused.
TEST(ImageKitFilesTest, PictureStretchedIntoARectangle) {
  QImage half(2, 1, QImage::Format_ARGB32);
  // One opaque and one fully transparent pixel: stretched, the left part must paint red and the
  // right part must leave the canvas visible.
  half.setPixel(0, 0, qRgba(255, 0, 0, 255));
  half.setPixel(1, 0, qRgba(0, 0, 0, 0));
  IKImagePtr raster = Own(IKImageFromQImage(half));
  IKImagePtr emf = Own(IKFileLoadMem(SmallEmf()));
  IKImagePtr wmf = Own(IKFileLoadMem(SmallWmf()));
  ASSERT_TRUE(raster && emf && wmf);

  QImage canvas(300, 200, QImage::Format_RGB32);
  canvas.fill(qRgb(0, 255, 0));
  HDC dc = CreateDCForImage(&canvas);
  SetViewportOrgEx(dc, 5, 5, nullptr);  // logical rectangles land 5 pixels further
  // With the origin moved, this covers device columns 5 to 44 and rows 5 to 14.
  EXPECT_TRUE(IKImageOutRect(dc, RECT{0, 0, 40, 10}, raster.get(), 255, 255, 255));
  EXPECT_TRUE(IKImageOutRect(dc, RECT{50, 0, 250, 160}, emf.get(), 255, 255, 255));  // twice its size
  EXPECT_FALSE(IKImageOutRect(dc, RECT{0, 170, 20, 190}, wmf.get(), 255, 255, 255));
  EXPECT_FALSE(IKImageOutRect(dc, RECT{0, 0, 0, 10}, raster.get(), 255, 255, 255));
  DeleteDC(dc);

  // Smooth stretching blends the two source pixels around the middle, so the samples are taken
  // close to the left and right ends, where the colours are still pure.
  EXPECT_EQ(canvas.pixel(6, 10), qRgb(255, 0, 0));
  EXPECT_EQ(canvas.pixel(43, 10), qRgb(0, 255, 0));  // transparent: the canvas shows
  EXPECT_EQ(canvas.pixel(46, 10), qRgb(0, 255, 0));  // past the rectangle
  // Drawing coordinates are doubled and then moved by the rectangle's device corner (55, 5): (30,
  // 25) becomes (60, 50) and lands on (115, 55).
  EXPECT_LE(Distance(canvas.pixel(55 + 60, 5 + 50), qRgb(255, 0, 0)), 8);  // (30, 25) of the drawing
  // Point (85, 70) of the drawing, doubled. The metafile's background is filled with the given
  // white, whereas the transparent raster above let the green canvas through.
  EXPECT_EQ(canvas.pixel(55 + 170, 5 + 140), qRgb(255, 255, 255));      // its background
  // Inside the rectangle of the refused Windows metafile: a refusal must leave the canvas
  // untouched.
  EXPECT_EQ(canvas.pixel(10, 180), qRgb(0, 255, 0));
}

TEST(ImageKitFilesTest, BmpWrittenAndReadBack) {
  IKImagePtr image = Own(IKImageFromQImage(Sample()));
  const std::string path = OutputPath("sample.bmp");
  ASSERT_TRUE(IKBmpFileSave(path, image.get()));
  IKFileInfo info;
  ASSERT_TRUE(IKFileType(path, &info));
  EXPECT_EQ(info.type, IK_TYPE_BMP);
  IKImagePtr back = Own(IKFileLoad(path));
  ASSERT_TRUE(back);
  // BMP is lossless, so equality is exact; both sides are converted because the loader may choose
  // another pixel format.
  EXPECT_EQ(IKQImage(back.get())->convertToFormat(QImage::Format_RGB32), Sample().convertToFormat(QImage::Format_RGB32));
  EXPECT_FALSE(IKBmpFileSave(path, nullptr));
}

}  // namespace
