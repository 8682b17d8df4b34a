// Math blocks written as PNG pictures: the files read back as the HTML converter and a
// browser see them (names, sizes, transparency, the text chunk), the confinement of a
// block's own save path to the images folder, and the centring on the math axis.
#include "editctl/window/MathBlockImages.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>

#include <climits>
#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>

#include "editctl/base/LibraryModes.h"
#include "editctl/base/OmlTemplates.h"
#include "editctl/window/SpokenTexts.h"
#include "platform/imagekit/ImageKitQt.h"
#include "platform/xml/Document.h"
#include "speech/ReadingExports.h"
#include "speech/SpeechLibrary.h"
#include "tests/editctl/window/SpeakingControlFixture.h"
#include "tests/speech/SpeechTestFolder.h"

namespace {

namespace fs = std::filesystem;

constexpr char kSquare[] = "<mblock><munit>x<mlink type=\"rsup\"><munit>2</munit></mlink></munit></mblock>";
constexpr char kHalf[] =
    "<mblock><munit entity=\"1\">frac<mlink type=\"upper\"><munit>1</munit></mlink>"
    "<mlink type=\"under\"><munit>2</munit></mlink></munit></mblock>";
constexpr char kSum[] = "<mblock><munit>a</munit><munit>+</munit><munit>b</munit></mblock>";

class MathBlockImagesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const fs::path templates = fs::path(SAYVANE_TEST_OUTPUT_DIR) / "mathimages" / "templates";
    fs::create_directories(templates);
    ASSERT_TRUE(WriteTemplateFiles(templates, false));
    SetTemplateFolder(templates);
  }
  static void TearDownTestSuite() { ResetOmlTemplateState(); }

  void SetUp() override {
    out_ = fs::path(SAYVANE_TEST_OUTPUT_DIR) / "mathimages" /
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(out_);
    fs::create_directories(out_);
    Qlt_ImageAltTextReadChange(0);
  }

  static xml::Document Doc(const std::string& paragraphs) {
    xml::Document doc;
    EXPECT_TRUE(doc.loadXML("<OrvaneDocument version=\"2.5\"><head><paper oriantation=\"vert\"/></head>"
                            "<body fontsize=\"12pt\">" +
                            paragraphs + "</body></OrvaneDocument>"));
    return doc;
  }

  // Writes the document's pictures beside <out>/<name>.html; the count.
  int Write(const xml::Document& doc, const std::string& name = "page", int transparency = 1, int invert = 0,
            int scale = 1) {
    const xml::Node node = doc.asNode();
    const std::string html = (out_ / (name + ".html")).string();
    return Qlt_MathBlockToImageEx(&node, html.c_str(), transparency, invert, 0, nullptr, scale);
  }
  fs::path Picture(const std::string& name, int number, const std::string& page = "page") const {
    char file[16];
    std::snprintf(file, sizeof file, "math%03d.png", number);
    return out_ / (page + "_images") / (name.empty() ? std::string(file) : name);
  }
  static QImage Read(const fs::path& path) {
    QImageReader reader(QString::fromStdString(path.string()));
    QImage image = reader.read();
    EXPECT_FALSE(image.isNull()) << path << ": " << reader.errorString().toStdString();
    return image;
  }

  fs::path out_;
};

// Counts of the opaque pixels that are pure black and pure white.
struct InkCount {
  int black = 0;
  int white = 0;
  int transparent = 0;
};
InkCount CountInk(const QImage& image) {
  InkCount n;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.alpha() == 0) {
        ++n.transparent;
      } else if (c.rgb() == qRgb(0, 0, 0)) {
        ++n.black;
      } else if (c.rgb() == qRgb(255, 255, 255)) {
        ++n.white;
      }
    }
  }
  return n;
}

TEST_F(MathBlockImagesTest, ThreeBlocksInTwoParagraphsGiveNumberedPictures) {
  const xml::Document doc = Doc(std::string("<p>square ") + kSquare + " and half " + kHalf + "</p><p>" + kSum + "</p>");
  const std::u16string before = doc.asNode().xml();
  const xml::Node node = doc.asNode();
  const std::string html = (out_ / "page.html").string();
  EXPECT_EQ(Qlt_MathBlockToImage(&node, html.c_str(), nullptr), 3);
  EXPECT_EQ(doc.asNode().xml(), before);  // the caller's document is left as it was

  int files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(out_ / "page_images")) ++files;
  EXPECT_EQ(files, 3);
  QSize sizes[3];
  for (int k = 1; k <= 3; ++k) {
    SCOPED_TRACE(k);
    const QImage image = Read(Picture("", k));
    ASSERT_FALSE(image.isNull());
    sizes[k - 1] = image.size();
    EXPECT_GT(image.width(), 4);
    EXPECT_GT(image.height(), 8);
    EXPECT_EQ(image.height() % 2, 0);  // the axis is the middle row
    const InkCount ink = CountInk(image);
    EXPECT_GT(ink.black, 0);
    EXPECT_GT(ink.transparent, 0);
    EXPECT_EQ(ink.white, 0);
    // The formula's TeX text; the maker's name is never written.
    static const char* const kTex[] = {"x^{2}", "\\frac{1}{2}", "a+b"};
    EXPECT_EQ(image.text(QStringLiteral("Comment")).toStdString(),
              std::string("OrvaneEditor MathImage\r\r\rOrvaneProject\r\n") + kTex[k - 1] + "\r");
  }
  // The fraction stands taller than the plain sum, which lies on the axis.
  EXPECT_GT(sizes[1].height(), sizes[2].height());

  EXPECT_EQ(Write(Doc("<p>no formula</p>"), "plain"), 0);
  EXPECT_FALSE(fs::exists(out_ / "plain_images"));
  EXPECT_EQ(Qlt_MathBlockToImageEx(nullptr, html.c_str(), 1, 0, 0, nullptr, 1), 0);
}

TEST_F(MathBlockImagesTest, SavePathStaysInsideTheImagesFolder) {
  struct Case {
    const char* value;
    const char* expected;  // relative to the folder
  } cases[] = {
      {"sub/eq.png", "sub/eq.png"},  {"sub\\win.png", "sub/win.png"},   {"./own.png", "own.png"},
      {"../escape.png", "math007.png"}, {"a/../../x.png", "math007.png"}, {"/tmp/abs.png", "math007.png"},
      {"C:\\x\\y.png", "math007.png"}, {"sub/", "math007.png"},          {"", "math007.png"},
  };
  xml::Document doc = Doc("<p><mblock/></p>");
  xml::Node block = doc.selectSingleNode(std::string_view("//mblock"));
  const fs::path folder = out_ / "page_images";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    block.setAttribute(std::string_view("image_save_path"), std::string_view(c.value));
    EXPECT_EQ(MathImagePath(folder, 7, block), folder / c.expected);
  }
  EXPECT_EQ(MathImageFolder("/w/site/page.html"), fs::path("/w/site/page_images"));
  EXPECT_EQ(MathImageFolder("/w/site/page"), fs::path("/w/site/page_images"));

  // Through the export: a name inside is honoured (its folder made), one outside falls
  // back to the block's number, and the other blocks keep theirs.
  const fs::path outside = out_ / "escape.png";
  const std::string absolute = (out_ / "absolute.png").string();
  const xml::Document three =
      Doc(std::string("<p>") + kSum + "</p><p><mblock image_save_path=\"deep/eq.png\"><munit>y</munit></mblock>" +
          "<mblock image_save_path=\"../escape.png\"><munit>z</munit></mblock>" + "<mblock image_save_path=\"" +
          absolute + "\"><munit>w</munit></mblock></p>");
  EXPECT_EQ(Write(three), 4);
  EXPECT_TRUE(fs::exists(Picture("", 1)));
  EXPECT_FALSE(fs::exists(Picture("", 2)));
  EXPECT_FALSE(Read(Picture("deep/eq.png", 0)).isNull());
  EXPECT_TRUE(fs::exists(Picture("", 3)));
  EXPECT_TRUE(fs::exists(Picture("", 4)));
  EXPECT_FALSE(fs::exists(outside));
  EXPECT_FALSE(fs::exists(absolute));
}

// A picture that cannot be written (its name is taken by a folder) or has nothing to
// cut (an empty block) is skipped; the count stays the number of blocks, and the blocks
// after it keep their numbers.
TEST_F(MathBlockImagesTest, FailedPictureIsSkippedButCounted) {
  fs::create_directories(out_ / "page_images" / "math001.png");
  EXPECT_EQ(Write(Doc(std::string("<p>") + kSum + "<mblock/>" + kHalf + "</p>")), 3);
  EXPECT_TRUE(fs::is_directory(Picture("", 1)));
  EXPECT_FALSE(fs::exists(Picture("", 2)));
  EXPECT_FALSE(Read(Picture("", 3)).isNull());
}

TEST_F(MathBlockImagesTest, ParagraphSizeAndScaleFactorEnlargeThePicture) {
  EXPECT_EQ(Write(Doc(std::string("<p>") + kHalf + "</p><p fontsize=\"14pt\">" + kHalf + "</p>")), 2);
  const QImage plain = Read(Picture("", 1));
  const QImage larger = Read(Picture("", 2));
  EXPECT_GT(larger.width(), plain.width());
  EXPECT_GT(larger.height(), plain.height());

  // Scale 2: drawn at twice the size and not halved, so twice as large.
  EXPECT_EQ(Write(Doc(std::string("<p>") + kHalf + "</p>"), "double", 1, 0, 2), 1);
  const QImage doubled = Read(Picture("", 1, "double"));
  EXPECT_NEAR(doubled.width(), 2 * plain.width(), 3);
  // The halved picture keeps a white row above and below its ink, which the picture
  // drawn at size does not need: two rows each way, once doubled.
  EXPECT_NEAR(doubled.height(), 2 * (plain.height() - 2), 4);
  EXPECT_EQ(Write(Doc(std::string("<p>") + kHalf + "</p>"), "below", 1, 0, -5), 1);  // counts as 1
  EXPECT_EQ(Read(Picture("", 1, "below")).size(), plain.size());
}

TEST_F(MathBlockImagesTest, SpansDoNotReachThePicture) {
  EXPECT_EQ(Write(Doc("<p><mblock><span yomi=\"a long reading of the letter\"><munit>x</munit><munit>+</munit>"
                      "</span><span color=\"FF0000\"><munit>y</munit></span></mblock></p>"
                      "<p><mblock><munit>x</munit><munit>+</munit><munit>y</munit></mblock></p>")),
            2);
  const QImage withSpans = Read(Picture("", 1));
  const QImage without = Read(Picture("", 2));
  ASSERT_EQ(withSpans.size(), without.size());
  EXPECT_EQ(withSpans.convertToFormat(QImage::Format_ARGB32), without.convertToFormat(QImage::Format_ARGB32));
}

// A formula with a line end («C_i=\bigcup_j», a line end, «C_{i(j)}») gave a picture of
// its first line only, and every later picture showed the line of the block before it.
TEST_F(MathBlockImagesTest, AFormulaWithALineEndIsOnePicture) {
  EXPECT_EQ(Write(Doc("<p><mblock><munit>x</munit><munit>+</munit><br/><munit>y</munit></mblock></p>"
                      "<p><mblock><munit>x</munit><munit>+</munit><munit>y</munit></mblock></p>" +
                      std::string("<p>") + kHalf + "</p>")),
            3);
  const QImage broken = Read(Picture("", 1));
  const QImage whole = Read(Picture("", 2));
  ASSERT_EQ(broken.size(), whole.size());
  EXPECT_EQ(broken.convertToFormat(QImage::Format_ARGB32), whole.convertToFormat(QImage::Format_ARGB32));
  // The third picture is the third block's: the fraction, taller than the sum.
  EXPECT_GT(Read(Picture("", 3)).height(), whole.height());
}

TEST_F(MathBlockImagesTest, TransparencyAndInversion) {
  struct Case {
    const char* name;
    int transparency;
    int invert;
    bool alpha;
    bool whiteInk;
  } cases[] = {
      {"plain", 1, 0, true, false},
      {"inverted", 1, 1, true, true},
      {"opaque", 0, 0, false, false},
      {"opaqueinverted", 0, 1, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Write(Doc(std::string("<p>") + kHalf + "</p>"), c.name, c.transparency, c.invert), 1);
    const QImage image = Read(Picture("", 1, c.name));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.hasAlphaChannel(), c.alpha);
    const InkCount ink = CountInk(image);
    const QColor corner = image.pixelColor(0, 0);
    if (c.alpha) {
      EXPECT_EQ(corner.alpha(), 0);
      EXPECT_GT(ink.transparent, 0);
      // The ink stays opaque in its own colour; the background colour is all transparent.
      EXPECT_GT(c.whiteInk ? ink.white : ink.black, 0);
      EXPECT_EQ(c.whiteInk ? ink.black : ink.white, 0);
    } else {
      EXPECT_EQ(ink.transparent, 0);
      EXPECT_EQ(corner.rgb(), c.whiteInk ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
      EXPECT_GT(ink.black, 0);
      EXPECT_GT(ink.white, 0);
    }
  }
}

// A grey picture 20 wide: rows [5, 15) black between columns 4 and 16, white elsewhere.
IKImagePtr InkBand() {
  QImage q(20, 20, QImage::Format_Grayscale8);
  q.fill(255);
  for (int y = 5; y < 15; ++y) {
    for (int x = 4; x < 16; ++x) q.setPixel(x, y, 0);
  }
  return IKImagePtr(IKImageFromQImage(q));
}

TEST_F(MathBlockImagesTest, PictureIsCentredOnTheAxis) {
  const IKImagePtr band = InkBand();
  const RECT ink{2, 5, 18, 15};
  struct Case {
    const char* name;
    int axisTop, axisBottom;
    int height;       // of the picture
    int firstInkRow;  // where the ink's top lands
  } cases[] = {
      {"even", 8, 12, 10, 0},   // axis 10: 5 rows above, 5 below: the ink's own size
      {"low", 6, 8, 16, 6},     // axis 7: 2 above, 8 below: 6 rows added above
      {"high", 11, 13, 14, 0},  // axis 12: 7 above, 3 below: 4 rows added below
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = out_ / "centred" / (std::string(c.name) + ".png");
    ASSERT_TRUE(SavePictureCentered(path, "t", band.get(), ink, RECT{0, c.axisTop, 4, c.axisBottom}, 0, false));
    const QImage image = Read(path);
    EXPECT_EQ(image.size(), QSize(16, c.height));
    for (int y = 0; y < image.height(); ++y) {
      const bool inked = y >= c.firstInkRow && y < c.firstInkRow + 10;
      EXPECT_EQ(image.pixelColor(8, y).rgb(), inked ? qRgb(0, 0, 0) : qRgb(255, 255, 255)) << y;
    }
    // The axis row of the source is the picture's middle row.
    EXPECT_EQ((c.axisTop + c.axisBottom) / 2 - ink.top + c.firstInkRow, c.height / 2);
  }
  // Nothing to cut: no file.
  EXPECT_FALSE(SavePictureCentered(out_ / "none.png", "", band.get(), RECT{30, 0, 40, 10}, RECT{0, 0, 1, 1}, 1, false));
  EXPECT_FALSE(fs::exists(out_ / "none.png"));
}

TEST(MathBlockImageHelpers, RoundingAndColourSteps) {
  struct Case {
    double value;
    int expected;
  } cases[] = {{2.5, 3},  {-2.5, -3}, {0.49999999999999994, 0}, {-0.5, -1}, {-0.4, 0},
               {1e300, INT_MAX}, {-1e300, INT_MIN}, {std::nan(""), 0}, {7.0, 7}};
  for (const Case& c : cases) EXPECT_EQ(RoundDoubleToInt(c.value), c.expected) << c.value;

  IKImagePtr band = InkBand();
  IKImage reduced = ScaleImage(band.get(), 0.5, true);
  ASSERT_NE(reduced, band.get());
  IKImageInfo info;
  ASSERT_TRUE(IKGetImageType(reduced, &info));
  EXPECT_EQ(info.width, 10);
  EXPECT_EQ(info.height, 10);
  EXPECT_EQ(info.format, IK_FORMAT_PALETTE8);
  EXPECT_EQ(ReverseImageRgb(&reduced), 1);
  EXPECT_EQ(IKQImage(reduced)->pixel(0, 0), qRgb(0, 0, 0));
  IKFreeImage(reduced);
  IKImage same = ScaleImage(band.get(), 1.0, false);  // grey already: a grey copy
  ASSERT_TRUE(IKGetImageType(same, &info));
  EXPECT_EQ(info.width, 20);
  IKFreeImage(same);
  EXPECT_EQ(ScaleImage(nullptr, 0.5, false), nullptr);
  EXPECT_EQ(ReverseImageRgb(nullptr), 0);

  CMathBlockList list;
  xml::Document doc;
  ASSERT_TRUE(doc.loadXML(std::string_view(
      "<r><MathBlock><mblock/></MathBlock><p><mblock/><x><MathBlock/></x></p></r>")));
  EXPECT_EQ(list.Collect(doc.asNode(), u"MathBlock", u"mblock"), 3);  // a match is not searched further
  EXPECT_EQ(list.GetAt(0).nodeName(), u"MathBlock");
  EXPECT_EQ(list.GetAt(1).nodeName(), u"mblock");
  EXPECT_TRUE(list.GetAt(3).isNull());
  EXPECT_TRUE(list.GetAt(-1).isNull());
}

// With alternative texts read, the text chunk holds the formula's reading; the reading
// does not write into the caller's document.
TEST_F(MathBlockImagesTest, SpokenReadingAsText) {
  const ShippedSpeechFolder library("mathimages-speech");
  ASSERT_TRUE(library.Attach());
  ASSERT_NE(InitializeSpeech(), 0);

  Qlt_ImageAltTextReadChange(1);
  const xml::Document doc = Doc(std::string("<p>") + kSum + "</p>");
  const std::u16string before = doc.asNode().xml();
  EXPECT_EQ(Write(doc), 1);
  EXPECT_EQ(doc.asNode().xml(), before);
  const std::string text = Read(Picture("", 1)).text(QStringLiteral("Comment")).toStdString();
  const std::string head = "OrvaneEditor MathImage\r\r\rOrvaneProject\r\n";
  ASSERT_GT(text.size(), head.size() + 1);
  EXPECT_EQ(text.substr(0, head.size()), head);
  const std::string reading = text.substr(head.size(), text.size() - head.size() - 1);
  EXPECT_EQ(reading.find_first_of("\r\n"), std::string::npos);
  EXPECT_NE(reading.find("\xE3\x83\x97\xE3\x83\xA9\xE3\x82\xB9"), std::string::npos) << reading;  // "plus"
  Qlt_ImageAltTextReadChange(0);
  TerminateSpeech();
}

}  // namespace
