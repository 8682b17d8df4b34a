// The image kit: bitmaps taken in, colours converted, smooth halving, cutting, pasting
// around a centre, channel inversion, and PNG files read back with their transparency
// and text.
#include "platform/imagekit/ImageKit.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImageReader>

#include <cstring>
#include <string>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiQt.h"
#include "platform/imagekit/ImageKitQt.h"

namespace {

// Owns the handle returned by a kit call and releases it at the end of the scope; a null result
// becomes an empty pointer.
IKImagePtr Own(IKImage image) { return IKImagePtr(image); }

// A failed query is recorded but does not stop the test, since ASSERT cannot be used in a function
// returning a value.
IKImageInfo Info(IKImage image) {
  IKImageInfo info;
  EXPECT_TRUE(IKGetImageType(image, &info));
  return info;
}

// QImage looks palette indexes up in the colour table, so images of different formats can be
// compared by colour. The coordinates must lie inside the image.
QRgb At(IKImage image, int x, int y) { return IKQImage(image)->pixel(x, y); }

// A grey image from rows of '#' (black) and '.' (white).
IKImagePtr Picture(std::initializer_list<const char*> rows) {
  const int height = static_cast<int>(rows.size());
  // The first row sets the width, so the list must not be empty and later rows must be at least as
  // long.
  const int width = static_cast<int>(std::strlen(*rows.begin()));
  QImage q(width, height, QImage::Format_Grayscale8);
  int y = 0;
  for (const char* row : rows) {
    for (int x = 0; x < width; ++x) q.setPixel(x, y, row[x] == '#' ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    ++y;
  }
  return Own(IKImageFromQImage(q));
}

std::string OutputPath(const char* name) {
  const QString folder = QStringLiteral(SAYVANE_TEST_OUTPUT_DIR "/imagekit");
  // Makes the output folder itself but no subfolder that name may contain, which the failed-save
  // test relies on.
  QDir().mkpath(folder);
  return (folder + u'/' + QString::fromUtf8(name)).toStdString();
}

TEST(ImageKitTest, MonochromeBitmapHalvedSmoothlyIntoGrey) {
  // 4 x 2 bitmap: the left 2 x 2 block black, the right block a black-white checker.
  HBITMAP bitmap = CreateBitmap(4, 2, 1, 1, nullptr);
  QImage pixels(4, 2, QImage::Format_RGB32);
  pixels.fill(Qt::white);
  // Row 0 becomes "###." and row 1 "##.#".
  for (QPoint p : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1), QPoint(2, 0), QPoint(3, 1)}) {
    pixels.setPixel(p, qRgb(0, 0, 0));
  }
  HBITMAP colour = GdiCreateBitmapFromImage(pixels);
  HDC from = CreateCompatibleDC(nullptr);
  HDC to = CreateCompatibleDC(nullptr);
  HGDIOBJ oldFrom = SelectObject(from, colour);
  HGDIOBJ oldTo = SelectObject(to, bitmap);
  // The monochrome bitmap was created without bits, so this copy is what gives its pixels a
  // defined value, turning the colour picture into one bit per pixel.
  BitBlt(to, 0, 0, 4, 2, from, 0, 0, SRCCOPY);
  // Both bitmaps are taken out of their DCs before these are deleted, leaving them free to be read
  // and later deleted.
  SelectObject(from, oldFrom);
  SelectObject(to, oldTo);
  DeleteDC(from);
  DeleteDC(to);

  IKImagePtr bw = Own(IKDibFromBitmap(bitmap));
  ASSERT_TRUE(bw);
  EXPECT_EQ(Info(bw.get()).format, IK_FORMAT_BW1);
  EXPECT_EQ(Info(bw.get()).bitsPerPixel, 1);
  // Grey has to come before the halving: one bit per pixel could not hold the mid grey that the
  // checker averages to.
  IKImagePtr grey = Own(IKConvertColor(bw.get(), IK_CONVERT_GRAY8));
  ASSERT_TRUE(grey);
  EXPECT_EQ(Info(grey.get()).format, IK_FORMAT_GRAY8);
  // Each result pixel stands for a 2 x 2 block: four blacks give 0, while two blacks and two
  // whites give 127.5, hence the tolerance below.
  IKImagePtr half = Own(IKResizeEx(grey.get(), 2, 1, IK_RESIZE_SMOOTH));
  ASSERT_TRUE(half);
  EXPECT_EQ(Info(half.get()).format, IK_FORMAT_GRAY8);
  EXPECT_EQ(At(half.get(), 0, 0), qRgb(0, 0, 0));
  EXPECT_NEAR(qGray(At(half.get(), 1, 0)), 128, 2);  // the checker averages to mid grey
  EXPECT_EQ(IKResizeEx(grey.get(), 0, 1, IK_RESIZE_SMOOTH), nullptr);
  EXPECT_EQ(IKDibFromBitmap(nullptr), nullptr);
  DeleteObject(bitmap);
  DeleteObject(colour);
}

TEST(ImageKitTest, ConversionsKeepThePicture) {
  // Black and white only, so each format in the chain, down to one bit, can hold the picture
  // without loss.
  IKImagePtr grey = Picture({"#..", ".#."});
  IKImagePtr colour = Own(IKConvertColor(grey.get(), IK_CONVERT_TRUECOLOR));
  EXPECT_EQ(Info(colour.get()).format, IK_FORMAT_RGB24);
  EXPECT_EQ(Info(colour.get()).bitsPerPixel, 24);
  IKImagePtr palette = Own(IKConvertColor(colour.get(), IK_CONVERT_REDUCE));
  ASSERT_TRUE(palette);
  EXPECT_EQ(Info(palette.get()).format, IK_FORMAT_PALETTE8);
  EXPECT_EQ(IKQImage(palette.get())->colorCount(), 2);  // exactly the picture's colours
  // Made from the palette image, not from the grey one, so a wrong colour table would show up here
  // too.
  IKImagePtr bw = Own(IKConvertColor(palette.get(), IK_CONVERT_BW));
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      EXPECT_EQ(At(palette.get(), x, y), At(grey.get(), x, y));
      EXPECT_EQ(At(bw.get(), x, y), At(grey.get(), x, y));
    }
  }
  // More colours than a palette holds are dithered into one.
  QImage ramp(300, 1, QImage::Format_RGB888);
  // Red wraps round at 256 but green keeps rising, so the 300 colours are all different: x = 0
  // gives (0, 0, 7) and x = 256 gives (0, 128, 7).
  for (int x = 0; x < 300; ++x) ramp.setPixel(x, 0, qRgb(x % 256, x / 2, 7));
  IKImagePtr many = Own(IKImageFromQImage(ramp));
  IKImagePtr reduced = Own(IKConvertColor(many.get(), IK_CONVERT_REDUCE));
  ASSERT_TRUE(reduced);
  EXPECT_LE(IKQImage(reduced.get())->colorCount(), 256);
  // An unknown conversion code and a null image are both answered with null.
  EXPECT_EQ(IKConvertColor(grey.get(), 12345), nullptr);
  EXPECT_EQ(IKConvertColor(nullptr, IK_CONVERT_GRAY8), nullptr);
}

TEST(ImageKitTest, SelectClipsAndPastePutsTheCentreOnThePoint) {
  IKImagePtr source = Picture({"##", "##"});
  IKImagePtr canvas = Own(IKCreateImage(6, 6, IK_FORMAT_GRAY8));
  ASSERT_TRUE(canvas);
  // A new image starts out white.
  EXPECT_EQ(At(canvas.get(), 5, 5), qRgb(255, 255, 255));
  // The point is where the source's centre goes: half of 2 is 1, so the top left corner lands on
  // (2, 2) and the paste covers columns and rows 2 to 3.
  ASSERT_TRUE(IKPasteImage(canvas.get(), source.get(), POINT{3, 3}));
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 6; ++x) {
      const bool inside = x >= 2 && x <= 3 && y >= 2 && y <= 3;
      EXPECT_EQ(At(canvas.get(), x, y), inside ? qRgb(0, 0, 0) : qRgb(255, 255, 255)) << x << "," << y;
    }
  }
  // Cut from (-1, 1) to (2, 4): clipped to the image, 2 x 3 from (0, 1).
  IKImagePtr cut = Own(IKSelectImageEx(canvas.get(), RECT{-1, 1, 3, 4}));
  ASSERT_TRUE(cut);
  // A RECT's right and bottom edges are exclusive, so after clipping columns 0 to 2 and rows 1 to
  // 3 remain.
  EXPECT_EQ(Info(cut.get()).width, 3);
  EXPECT_EQ(Info(cut.get()).height, 3);
  // Cut coordinates start at canvas (0, 1), so this is canvas pixel (2, 2), the pasted square's
  // first.
  EXPECT_EQ(At(cut.get(), 2, 1), qRgb(0, 0, 0));
  // Starts just past the last column, 5, so clipping leaves nothing; the next rectangle has no
  // width to begin with. Both give null, not an empty image.
  EXPECT_EQ(IKSelectImageEx(canvas.get(), RECT{6, 0, 9, 3}), nullptr);
  EXPECT_EQ(IKSelectImageEx(canvas.get(), RECT{2, 2, 2, 3}), nullptr);

  // A colour source pasted into a palette image takes its colours into the table.
  IKImagePtr palette = Own(IKCreateImage(4, 4, IK_FORMAT_PALETTE8));
  QImage red(2, 2, QImage::Format_RGB888);
  red.fill(Qt::red);
  IKImagePtr redImage = Own(IKImageFromQImage(red));
  // Centred on (0, 0), the 2 x 2 source starts at (-1, -1), and only its bottom right pixel falls
  // on the canvas. The white around it must survive the new table entry.
  ASSERT_TRUE(IKPasteImage(palette.get(), redImage.get(), POINT{0, 0}));  // a corner only
  EXPECT_EQ(At(palette.get(), 0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(At(palette.get(), 1, 1), qRgb(255, 255, 255));
  EXPECT_FALSE(IKPasteImage(nullptr, redImage.get(), POINT{0, 0}));
  EXPECT_EQ(IKCreateImage(0, 3, IK_FORMAT_GRAY8), nullptr);
}

TEST(ImageKitTest, ChannelInversion) {
  IKImagePtr grey = Picture({"#."});
  // Inverting all three channels keeps grey values grey, so the format need not change.
  IKImagePtr all = Own(IKRGBRev(grey.get(), true, true, true));
  EXPECT_EQ(Info(all.get()).format, IK_FORMAT_GRAY8);
  EXPECT_EQ(At(all.get(), 0, 0), qRgb(255, 255, 255));
  EXPECT_EQ(At(all.get(), 1, 0), qRgb(0, 0, 0));
  // Inverting red alone turns black into (255, 0, 0) and white into (0, 255, 255), which a grey
  // image cannot hold, so the result widens to 24 bits.
  IKImagePtr redOnly = Own(IKRGBRev(grey.get(), true, false, false));
  EXPECT_EQ(Info(redOnly.get()).format, IK_FORMAT_RGB24);
  EXPECT_EQ(At(redOnly.get(), 0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(At(redOnly.get(), 1, 0), qRgb(0, 255, 255));
  IKImagePtr palette = Own(IKConvertColor(grey.get(), IK_CONVERT_REDUCE));
  IKImagePtr turned = Own(IKRGBRev(palette.get(), true, true, true));
  EXPECT_EQ(Info(turned.get()).format, IK_FORMAT_PALETTE8);
  EXPECT_EQ(At(turned.get(), 0, 0), qRgb(255, 255, 255));
  EXPECT_EQ(At(grey.get(), 0, 0), qRgb(0, 0, 0));  // the input is untouched
}

TEST(ImageKitTest, PngKeepsPixelsKeyTransparencyAndText) {
  IKImagePtr grey = Picture({"#.#", "..."});
  // Mixes repeated carriage returns, a CR LF pair, UTF-8 bytes and a trailing carriage return, all
  // of which must be read back unchanged.
  const std::string comment = "OrvaneEditor MathImage\r\r\rOrvaneProject\r\n\xE6\x95\xB0\xE5\xBC\x8F x^2\r";
  struct Case {
    const char* name;
    // Borrowed: the owning pointers in the test outlive the loop.
    IKImage image;
    bool transparent;
  };
  IKImagePtr palette = Own(IKConvertColor(grey.get(), IK_CONVERT_REDUCE));
  IKImagePtr colour = Own(IKConvertColor(grey.get(), IK_CONVERT_TRUECOLOR));
  for (const Case& c : {Case{"kit_grey_key.png", grey.get(), true}, Case{"kit_palette_key.png", palette.get(), true},
                        Case{"kit_colour_key.png", colour.get(), true}, Case{"kit_grey.png", grey.get(), false}}) {
    SCOPED_TRACE(c.name);
    const std::string path = OutputPath(c.name);
    // The three numbers are the key colour, here white; they matter only when the flag before them
    // is true.
    ASSERT_TRUE(IKPngFileSave(path, c.image, c.transparent, 255, 255, 255, comment));
    // Read with Qt instead of the kit's own loader, so a mistake shared by its saving and loading
    // cannot hide.
    QImageReader reader(QString::fromStdString(path));
    const QImage back = reader.read();
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.size(), QSize(3, 2));
    EXPECT_EQ(back.hasAlphaChannel(), c.transparent);
    EXPECT_EQ(back.pixelColor(0, 0), QColor(0, 0, 0));
    EXPECT_EQ(back.pixelColor(1, 0).alpha(), c.transparent ? 0 : 255);
    // The mask drops the alpha, showing that a keyed pixel keeps its white colour even though it
    // is transparent.
    EXPECT_EQ(back.pixelColor(1, 0).rgb() & RGB_MASK, 0xFFFFFFu);
    EXPECT_EQ(back.text(QStringLiteral("Comment")).toStdString(), comment);
  }
  // Black as the key.
  const std::string path = OutputPath("kit_black_key.png");
  // The reverse of the white key: now the black pixel turns transparent and the white one stays
  // opaque.
  ASSERT_TRUE(IKPngFileSave(path, grey.get(), true, 0, 0, 0, ""));
  const QImage back(QString::fromStdString(path));
  EXPECT_EQ(back.pixelColor(0, 0).alpha(), 0);
  EXPECT_EQ(back.pixelColor(1, 0).alpha(), 255);
  EXPECT_TRUE(back.text(QStringLiteral("Comment")).isEmpty());
}

TEST(ImageKitTest, FailedPngSaveLeavesNothingBehind) {
  IKImagePtr grey = Picture({"#"});
  // The subfolder does not exist, so the file cannot be created.
  EXPECT_FALSE(IKPngFileSave(OutputPath("missing-folder/x.png"), grey.get(), false, 0, 0, 0, ""));
  EXPECT_FALSE(IKPngFileSave(OutputPath("none.png"), nullptr, false, 0, 0, 0, ""));
  // A null image has to be refused before the target is opened, or an empty file would remain.
  EXPECT_FALSE(QFile::exists(QString::fromStdString(OutputPath("none.png"))));
}

// Dithering spreads a mid grey into black and white dots in proportion to its
// brightness, where a plain threshold makes it one colour; the threshold moves the mix.
TEST(ImageKitTest, DitheredBlackAndWhiteKeepsTheAverageBrightness) {
  QImage grey(32, 32, QImage::Format_Grayscale8);
  grey.fill(qRgb(64, 64, 64));
  IKImagePtr image = Own(IKImageFromQImage(grey));
  // Share of pure white among the 32 x 32 = 1024 pixels.
  const auto whiteShare = [](IKImage bw) {
    int white = 0;
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) white += qGray(At(bw, x, y)) == 255 ? 1 : 0;
    }
    return white / 1024.0;
  };
  IKImagePtr plain = Own(IKConvertColor(image.get(), IK_CONVERT_BW, 128));
  IKImagePtr dithered = Own(IKConvertColor(image.get(), IK_CONVERT_BW_DITHER, 128));
  ASSERT_TRUE(plain && dithered);
  EXPECT_EQ(Info(dithered.get()).format, IK_FORMAT_BW1);
  // 64 lies below the threshold of 128 everywhere, so no pixel turns white.
  EXPECT_EQ(whiteShare(plain.get()), 0.0);
  // 64 / 255 is about 0.25, or some 257 white dots; the tolerance allows about 30 either way.
  EXPECT_NEAR(whiteShare(dithered.get()), 64 / 255.0, 0.03);
  IKImagePtr darker = Own(IKConvertColor(image.get(), IK_CONVERT_BW_DITHER, 250));
  // Raising the threshold to 250 makes white harder to reach, so fewer dots are white.
  EXPECT_LT(whiteShare(darker.get()), whiteShare(dithered.get()));
}

}  // namespace
