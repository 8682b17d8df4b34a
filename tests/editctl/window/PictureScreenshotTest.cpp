// Pictures as a user sees them: a document with Japanese and English paragraphs and
// pictures of every kind (a PNG with transparency, a JPEG, a GIF, an enhanced metafile,
// bytes of an unknown format, an animation; pictures standing in a line at the top,
// middle and bottom, and floating left and right with text beside them), saved as a
// file and loaded through the control's own message with the libraries started as a
// host starts them. The control is painted in its Qt host as pages and as the plain
// display; picture_document_*.png in the test output folder are for a person to look
// at, and the pixels a reader relies on are probed: each picture's own colours inside
// its box, text clear of a floating picture, the placeholder's frame and title, the
// animation's mark, and a selected picture shown with its handles, not inverted.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "editctl/base/Base64.h"
#include "editctl/library/LibraryInitialize.h"
#include "editctl/library/QuorletLibrary.h"
#include "editctl/model/CharNode.h"
#include "editctl/model/LineBlock.h"
#include "editctl/render/PictureData.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/EditProc.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/screenreader/ScreenReader.h"
#include "platform/text/Encoding.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Paint.h"
#include "platform/win/QtHost.h"
#include "platform/win/Rect.h"
#include "platform/win/Window.h"
#include "platform/xml/Document.h"
#include "speech/SpeechLibrary.h"
#include "tests/support/ControlScreenshotFixture.h"
#include "tests/support/GifBytes.h"
#include "tests/support/MetafileBytes.h"
#include "tests/support/StartedLibraries.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The libraries started once for the suite, as a host starts them.
class PictureLibrary : public test_support::StartedLibraries {
 public:
  PictureLibrary() : StartedLibraries("picturescreenshot") {}
};

const auto* const kLibrary = ::testing::AddGlobalTestEnvironment(new PictureLibrary);

Bytes Encode(const QImage& image, const char* format) {
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, format, 90));
  return Bytes(out.begin(), out.end());
}

// Transparent paper with an opaque red disc and a half-transparent blue bar across it.
Bytes PngWithAlpha() {
  QImage image(120, 80, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(220, 30, 30));
  painter.drawEllipse(QPoint(60, 40), 34, 34);
  painter.setBrush(QColor(0, 0, 255, 128));
  painter.drawRect(0, 60, 120, 12);
  painter.end();
  return Encode(image, "PNG");
}

// A gradient from red on the left to blue on the right.
Bytes JpegGradient() {
  QImage image(160, 80, QImage::Format_RGB32);
  for (int x = 0; x < image.width(); ++x) {
    const int t = 255 * x / (image.width() - 1);
    for (int y = 0; y < image.height(); ++y) image.setPixel(x, y, qRgb(255 - t, 40, t));
  }
  return Encode(image, "JPEG");
}

// Four quadrants: yellow, green / magenta, cyan.
Bytes GifQuadrants() {
  constexpr int w = 64, h = 48;
  std::vector<std::uint8_t> pixels;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) pixels.push_back(static_cast<std::uint8_t>((y < h / 2 ? 0 : 2) + (x < w / 2 ? 0 : 1)));
  }
  return test_support::GifOfIndices(w, h, {{255, 220, 0}, {0, 160, 0}, {200, 0, 200}, {0, 200, 220}}, pixels);
}

Bytes Solid(int width, int height, QRgb colour) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  return Encode(image, "PNG");
}

std::string Base64(const Bytes& bytes) { return Base64EncodeA(bytes, 80); }
std::string Img(const std::string& attributes, const Bytes& bytes, const std::string& inside = {}) {
  return "<img " + attributes + ">" + Base64(bytes) + inside + "</img>";
}

constexpr QRgb kFloatLeftColour = qRgb(0, 128, 128);
constexpr QRgb kFloatRightColour = qRgb(230, 120, 0);
constexpr QRgb kAnimationColour = qRgb(60, 180, 60);

std::string PictureDocument() {
  const Bytes unknown{'S', 'K', 'E', 'T', 'C', 'H', 0, 1, 2, 3, 0xFE, 0xFF, 'e', 'n', 'd'};
  return "<p style=\"section\">図のある文書 Pictures in a document</p>"
         "<p>本文の中に写真と図を置きます。A PNG with transparency " +
         Img("title=\"png\" alt=\"赤い円 a red disc\"", PngWithAlpha()) + " and a JPEG gradient " +
         Img("title=\"jpeg\"", JpegGradient()) + " stand in the line.</p>"
         "<p>GIF " + Img("title=\"gif\" width=\"96\" height=\"72\"", GifQuadrants()) + " EMF " +
         Img("title=\"emf\" filename=\"drawing.emf\" width=\"26.45833mm\" height=\"21.16667mm\"",
             test_support::SmallEmf()) +
         " 不明な形式 " + Img("title=\"謎の図 Mystery\" filename=\"figure.xyz\" width=\"120\" height=\"60\"", unknown) +
         " アニメーション " +
         Img("title=\"animation\" width=\"48\" height=\"48\"", Solid(48, 48, kAnimationColour),
             Img("", Solid(48, 48, qRgb(240, 200, 0))) + Img("", Solid(48, 48, qRgb(200, 60, 60)))) +
         "</p>"
         "<p>Aligned in the line 行の中で: top " + Img("title=\"top\" align=\"top\" width=\"24\" height=\"40\"",
                                                       Solid(24, 40, qRgb(90, 90, 220))) +
         " middle " + Img("title=\"middle\" align=\"middle\" width=\"24\" height=\"40\"", Solid(24, 40, qRgb(90, 90, 220))) +
         " bottom " + Img("title=\"bottom\" align=\"bottom\" width=\"24\" height=\"40\"", Solid(24, 40, qRgb(90, 90, 220))) +
         " and the text goes on.</p>"
         "<p>" + Img("title=\"left\" align=\"left\" width=\"90\" height=\"70\"", Solid(90, 70, kFloatLeftColour)) +
         "左に浮かぶ図の横を文章が流れます。The text of this paragraph flows beside the picture that floats at "
         "the left edge, and it wraps onto further rows while the picture stands beside it.</p>"
         "<p>" + Img("title=\"right\" align=\"right\" width=\"90\" height=\"70\"", Solid(90, 70, kFloatRightColour)) +
         "右に浮かぶ図。This paragraph has its picture floating at the right edge, and its text keeps to the left "
         "of it row after row until the picture ends.</p>"
         "<p>最後の段落 The last paragraph.</p>";
}

int Distance(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

class PictureScreenshotTest : public ControlScreenshotFixture {
 protected:
  void SetUp() override {
    win::ResetWindowSystem();
    ASSERT_TRUE(RegisterEditControlClass());
    ASSERT_TRUE(folder_.isValid());
    // The document as a user saved it, in a folder of its own.
    documentPath_ = fs::path(folder_.path().toStdString()) / "pictures.oml";
    std::ofstream(documentPath_, std::ios::binary)
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><OrvaneDocument version=\"2.6\"><head><title>図 Pictures"
           "</title><paper pagenumber=\"1\"/></head><body fontsize=\"12pt\">"
        << PictureDocument() << "</body></OrvaneDocument>";
  }
  void Show(DWORD style, int width, int height) {
    xml::Document doc;
    ASSERT_TRUE(doc.load(documentPath_.string()));
    ShowDocument(style, width, height, doc);
  }
  QImage Shown() const { return *WindowBackingImage(control_); }

  // The picture node whose title is given.
  CCharNode* Picture(const std::u16string& title) {
    c_->lines.RebuildAllFlatNodes();
    for (int i = 0; i < c_->lines.GetCount(); ++i) {
      CLineBlock* line = c_->lines.GetItem(i);
      for (int k = 0; k < line->GetFlatCount(); ++k) {
        CCharNode* node = line->GetFlatNode(k);
        const auto* data = node->IsPicture() ? dynamic_cast<const CPictureData*>(node->Picture()) : nullptr;
        if (data != nullptr && data->m_bstrTitle == title) return node;
      }
    }
    ADD_FAILURE() << "no picture titled " << std::string(title.begin(), title.end());
    return nullptr;
  }
  RECT Box(const CCharNode& node) const {
    RECT r = node.rect;
    const POINT origin = c_->ViewOrigin();
    OffsetRect(&r, -origin.x, -origin.y);
    return r;
  }
  // The share of the box's inner pixels (one pixel in) near colour.
  double ShareNear(const QImage& image, const RECT& box, QRgb colour, int tolerance = 24) const {
    int near = 0, all = 0;
    for (int y = box.top + 1; y < box.bottom - 1; ++y) {
      for (int x = box.left + 1; x < box.right - 1; ++x) {
        near += Distance(image.pixel(x, y), colour) <= tolerance ? 1 : 0;
        ++all;
      }
    }
    return all == 0 ? 0 : static_cast<double>(near) / all;
  }

  // What every screenshot of the document must show.
  void ExpectPicturesAsTheyAre() {
    const QImage image = Shown();
    // Every picture has its box, inside the window.
    for (const char16_t* title : {u"png", u"jpeg", u"gif", u"emf", u"謎の図 Mystery", u"animation", u"top", u"middle",
                                  u"bottom", u"left", u"right"}) {
      CCharNode* node = Picture(title);
      ASSERT_NE(node, nullptr);
      const RECT box = Box(*node);
      EXPECT_GT(box.right - box.left, 10) << text::Utf16ToUtf8(title);
      EXPECT_TRUE(box.left >= 0 && box.top >= 0 && box.right <= image.width() && box.bottom <= image.height())
          << text::Utf16ToUtf8(title) << " lies outside the window";
    }

    // The PNG: its red disc in the middle, its transparent corner shows the paper, the
    // half-transparent bar blue over paper.
    const RECT png = Box(*Picture(u"png"));
    EXPECT_EQ(png.right - png.left, 96);  // one whole inch at 96 dpi
    const int cx = (png.left + png.right) / 2;
    const int cy = (png.top + png.bottom) / 2;
    EXPECT_LE(Distance(image.pixel(cx, cy), qRgb(220, 30, 30)), 12) << std::hex << image.pixel(cx, cy);
    EXPECT_LE(Distance(image.pixel(png.left + 2, png.top + 2), Paper()), 6) << std::hex << image.pixel(png.left + 2, png.top + 2);
    const QRgb bar = image.pixel(png.left + 2, png.top + (png.bottom - png.top) * 66 / 80);
    EXPECT_LE(Distance(bar, qRgb(127, 127, 255)), 30) << std::hex << bar;

    // The JPEG: red on the left, blue on the right.
    const RECT jpeg = Box(*Picture(u"jpeg"));
    const QRgb left = image.pixel(jpeg.left + 3, (jpeg.top + jpeg.bottom) / 2);
    const QRgb right = image.pixel(jpeg.right - 4, (jpeg.top + jpeg.bottom) / 2);
    EXPECT_GT(qRed(left), 200);
    EXPECT_LT(qBlue(left), 60);
    EXPECT_GT(qBlue(right), 200);
    EXPECT_LT(qRed(right), 60);

    // The GIF's four quadrants, each its own colour.
    const RECT gif = Box(*Picture(u"gif"));
    EXPECT_EQ(gif.right - gif.left, 96);
    const int gw = gif.right - gif.left, gh = gif.bottom - gif.top;
    EXPECT_LE(Distance(image.pixel(gif.left + gw / 4, gif.top + gh / 4), qRgb(255, 220, 0)), 6);
    EXPECT_LE(Distance(image.pixel(gif.left + 3 * gw / 4, gif.top + gh / 4), qRgb(0, 160, 0)), 6);
    EXPECT_LE(Distance(image.pixel(gif.left + gw / 4, gif.top + 3 * gh / 4), qRgb(200, 0, 200)), 6);
    EXPECT_LE(Distance(image.pixel(gif.left + 3 * gw / 4, gif.top + 3 * gh / 4), qRgb(0, 200, 220)), 6);

    // The metafile's red rectangle (10,10)-(50,40) of 100 x 80 and its blue line at x 70.
    const RECT emf = Box(*Picture(u"emf"));
    EXPECT_LE(Distance(image.pixel(emf.left + 30, emf.top + 25), qRgb(255, 0, 0)), 30)
        << std::hex << image.pixel(emf.left + 30, emf.top + 25);
    bool blue = false;
    for (int x = emf.left + 68; x <= emf.left + 72; ++x) {
      const QRgb p = image.pixel(x, emf.top + 40);
      blue = blue || (qBlue(p) > 200 && qRed(p) < 100 && qGreen(p) < 100);  // a thin line, smoothed
    }
    EXPECT_TRUE(blue) << "no blue line in the metafile";
    EXPECT_LE(Distance(image.pixel(emf.left + 85, emf.top + 60), Paper()), 6) << "the metafile is drawn on the paper";

    // The unknown format: a grey frame around its box, its title written inside.
    const RECT unknown = Box(*Picture(u"謎の図 Mystery"));
    const QRgb grey = qRgb(128, 128, 128);
    EXPECT_EQ(image.pixel(unknown.left, (unknown.top + unknown.bottom) / 2) & 0xFFFFFF, grey & 0xFFFFFF);
    EXPECT_EQ(image.pixel(unknown.right - 1, (unknown.top + unknown.bottom) / 2) & 0xFFFFFF, grey & 0xFFFFFF);
    EXPECT_EQ(image.pixel((unknown.left + unknown.right) / 2, unknown.top) & 0xFFFFFF, grey & 0xFFFFFF);
    EXPECT_EQ(image.pixel((unknown.left + unknown.right) / 2, unknown.bottom - 1) & 0xFFFFFF, grey & 0xFFFFFF);
    const RECT inside{unknown.left + 2, unknown.top + 2, unknown.right - 2, unknown.bottom - 2};
    EXPECT_LT(ShareNear(image, inside, Paper(), 0), 0.99) << "no title in the placeholder";
    EXPECT_GT(ShareNear(image, inside, Paper(), 0), 0.5);

    // The animation: its first picture, with the 16 x 16 mark at the top-left corner.
    const RECT animation = Box(*Picture(u"animation"));
    EXPECT_LE(Distance(image.pixel(animation.right - 6, animation.bottom - 6), kAnimationColour), 6);
    const RECT mark{animation.left, animation.top, animation.left + 16, animation.top + 16};
    EXPECT_LT(ShareNear(image, mark, kAnimationColour, 6), 0.9) << "no animation mark";

    // In the line, pictures of one height taller than the text: the top one hangs from the
    // text's top, the middle one is centred on it, the bottom one stands on the baseline.
    const RECT top = Box(*Picture(u"top"));
    const RECT middle = Box(*Picture(u"middle"));
    const RECT bottom = Box(*Picture(u"bottom"));
    EXPECT_GT(top.top, middle.top);
    EXPECT_GT(middle.top, bottom.top);

    // Floating pictures: whole in their colour (no text drawn over them), at their edges
    // of the text, and the text of their paragraphs beside them, not on them.
    for (const auto& [title, colour] : {std::pair{u"left", kFloatLeftColour}, std::pair{u"right", kFloatRightColour}}) {
      CCharNode* node = Picture(title);
      const RECT box = Box(*node);
      EXPECT_GT(ShareNear(image, box, colour, 6), 0.999) << text::Utf16ToUtf8(title) << " has ink over it";
      const auto* line = static_cast<const CLineBlock*>(node->GetLineBlock());
      int beside = 0;
      for (int k = 0; k < line->GetFlatCount(); ++k) {
        const CCharNode* other = line->GetFlatNode(k);
        if (other == node || other->IsControl()) continue;
        const RECT r = Box(*other);
        const bool overlaps = r.left < box.right && box.left < r.right && r.top < box.bottom && box.top < r.bottom;
        EXPECT_FALSE(overlaps) << text::Utf16ToUtf8(title) << " node " << k;
        beside += r.top < box.bottom && r.bottom > box.top ? 1 : 0;
      }
      EXPECT_GT(beside, 10) << "no text beside the " << text::Utf16ToUtf8(title) << " picture";
    }
    EXPECT_LT(Box(*Picture(u"left")).left, Box(*Picture(u"right")).left);
  }

  QTemporaryDir folder_;
  fs::path documentPath_;
};

TEST_F(PictureScreenshotTest, PagesShowEveryKindOfPicture) {
  Show(0, 900, 900);
  Save("picture_document_pages.png");
  ExpectPicturesAsTheyAre();
}

TEST_F(PictureScreenshotTest, PlainDisplayShowsThePicturesAndASelectedOneWithItsHandles) {
  Show(QLS_NOPAGEFRAME, 760, 720);
  Save("picture_document_plain.png");
  ExpectPicturesAsTheyAre();

  // A click on the PNG selects it: its frame and handles are drawn over it, its area
  // darkened along the frame's diagonal lines; the picture itself is not inverted.
  const RECT png = Box(*Picture(u"png"));
  const int cx = (png.left + png.right) / 2;
  const int cy = (png.top + png.bottom) / 2;
  const QImage before = Shown();
  SendMessageW(control_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(cx, cy));
  SendMessageW(control_, WM_LBUTTONUP, 0, MAKELPARAM(cx, cy));
  ASSERT_TRUE(c_->resizeHandles.IsVisible());
  EXPECT_EQ(c_->resizeHandles.GetFrame(), png);
  Repaint();
  Save("picture_document_selected.png");
  const QImage after = Shown();
  int kept = 0, darkened = 0, other = 0;
  for (int y = png.top + 10; y < png.bottom - 10; ++y) {
    for (int x = png.left + 10; x < png.right - 10; ++x) {
      const QRgb was = before.pixel(x, y) & 0xFFFFFF;
      const QRgb now = after.pixel(x, y) & 0xFFFFFF;
      if (now == was) ++kept;
      else if (now == 0) ++darkened;
      else ++other;
    }
  }
  EXPECT_GT(kept, 2 * darkened) << "the selected picture is hidden or inverted";
  EXPECT_GT(darkened, 0) << "the selected picture's area is not marked";
  EXPECT_EQ(other, 0) << "the selected picture's colours changed";
  // The bottom-right handle: white inside, black edge.
  EXPECT_EQ(after.pixel(png.right - 4, png.bottom - 4) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(after.pixel(png.right - 1, png.bottom - 4) & 0xFFFFFF, 0u);
  // The text beside it is not selected.
  const RECT jpeg = Box(*Picture(u"jpeg"));
  EXPECT_EQ(after.pixel(jpeg.left + 3, (jpeg.top + jpeg.bottom) / 2), before.pixel(jpeg.left + 3, (jpeg.top + jpeg.bottom) / 2));
}

}  // namespace
