// Markup drawn for callers without a control: scaled into the caller's viewport, into
// bitmaps (one centred on its math axis), and through kept rendering objects drawn in
// place or moved. Pictures of the drawings go to the test output folder (drawexports_*).
#include "editctl/window/DrawingExports.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "editctl/render/LineLayout.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiQt.h"
#include "platform/xml/Document.h"
#include "tests/support/WhiteCanvas.h"

namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;

xml::Document Doc(const std::string& paragraphs) {
  xml::Document doc;
  EXPECT_TRUE(doc.loadXML("<OrvaneDocument><head/><body>" + paragraphs + "</body></OrvaneDocument>"));
  return doc;
}

std::string U(const std::string& ch) { return "<munit>" + ch + "</munit>"; }
std::string Math(const std::string& units) { return "<p><mblock>" + units + "</mblock></p>"; }
std::string Frac(const std::string& upper, const std::string& under) {
  return "<munit entity=\"1\">frac<mlink type=\"upper\">" + upper + "</mlink><mlink type=\"under\">" + under +
         "</mlink></munit>";
}
std::string Script(const std::string& base, const std::string& kind, const std::string& script) {
  return "<munit>" + base + "<mlink type=\"" + kind + "\">" + script + "</mlink></munit>";
}

// The rectangle holding every pixel that is not white; empty when there is none.
QRect Ink(const QImage& image, QRect within = {}) {
  if (within.isNull()) within = image.rect();
  int left = within.right() + 1, top = within.bottom() + 1, right = within.left() - 1, bottom = within.top() - 1;
  for (int y = within.top(); y <= within.bottom(); ++y) {
    for (int x = within.left(); x <= within.right(); ++x) {
      if (image.pixel(x, y) == kWhite) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  return right < left ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// Runs of rows holding ink, as [first, last] pairs.
std::vector<std::pair<int, int>> InkBands(const QImage& image) {
  std::vector<std::pair<int, int>> bands;
  bool open = false;
  for (int y = 0; y < image.height(); ++y) {
    bool ink = false;
    for (int x = 0; x < image.width() && !ink; ++x) ink = image.pixel(x, y) != kWhite;
    if (ink && !open) bands.push_back({y, y});
    if (ink) bands.back().second = y;
    open = ink;
  }
  return bands;
}

void Save(const QImage& image, const std::string& name) {
  std::filesystem::create_directories(SAYVANE_TEST_OUTPUT_DIR);
  const std::string path = std::string(SAYVANE_TEST_OUTPUT_DIR) + "/drawexports_" + name + ".png";
  EXPECT_TRUE(image.save(QString::fromStdString(path), "PNG")) << path;
}

using Canvas = test_support::WhiteCanvas;

// Every text a recording device context was given to draw.
std::u16string DrawnText(HDC recording) {
  std::u16string all;
  for (const GdiRecord& r : *GdiRecordsOf(recording)) all += r.text;
  return all;
}

QImage BitmapImage(HBITMAP bitmap) {
  const QImage* image = GdiBitmapImage(bitmap);
  return image != nullptr ? *image : QImage();
}

const std::string kFormula = Math(U("x") + U("=") + Frac(U("a") + U("+") + U("b"), U("c")));

TEST(DrawingExports, FormulaFillsTheCallersViewportAndTheContextComesBackAsItWas) {
  const xml::Document doc = Doc(kFormula);
  const xml::Node node = doc.asNode();
  for (bool ole : {false, true}) {
    // Laid out at 96 points, the formula is far larger than the viewport and is scaled
    // down to fill it on both axes (a viewport of the drawing's proportions here).
    SIZE size{};
    HDC recording = CreateRecordingDC();
    ASSERT_EQ((ole ? Qlt_OleDraw : Qlt_Draw)(recording, &node, &size, 0), 1);
    DeleteDC(recording);
    ASSERT_GT(size.cx, 300);
    const QRect viewport(40, 30, 300, 300 * size.cy / size.cx);
    Canvas canvas(400, viewport.bottom() + 30);
    HDC dc = canvas.dc();
    SetMapMode(dc, MM_ANISOTROPIC);
    SetViewportOrgEx(dc, viewport.x(), viewport.y(), nullptr);
    SetViewportExtEx(dc, viewport.width(), viewport.height(), nullptr);
    ASSERT_EQ((ole ? Qlt_OleDraw : Qlt_Draw)(dc, &node, nullptr, 0), 1);
    Save(canvas.image(), ole ? "oledraw_viewport" : "draw_viewport");
    const QRect ink = Ink(canvas.image());
    ASSERT_FALSE(ink.isNull());
    EXPECT_TRUE(viewport.contains(ink)) << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
    EXPECT_GT(ink.width(), viewport.width() * 3 / 4);
    EXPECT_GT(ink.height(), viewport.height() * 3 / 5);

    EXPECT_EQ(GetMapMode(dc), MM_ANISOTROPIC);
    SIZE extent{};
    POINT origin{};
    GetViewportExtEx(dc, &extent);
    GetViewportOrgEx(dc, &origin);
    EXPECT_EQ(extent, (SIZE{viewport.width(), viewport.height()}));
    EXPECT_EQ(origin.x, 40);
    GetWindowOrgEx(dc, &origin);
    EXPECT_EQ(origin.x, 0);
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
  }
}

TEST(DrawingExports, ContextWithoutAViewportGetsTheDrawingAtItsOwnSize) {
  const xml::Document doc = Doc(kFormula);
  const xml::Node node = doc.asNode();
  SIZE size{};
  Canvas probe(8, 8);
  ASSERT_EQ(Qlt_Draw(probe.dc(), &node, &size, 0), 1);
  Canvas canvas(size.cx + 10, size.cy + 10);
  ASSERT_EQ(Qlt_Draw(canvas.dc(), &node, nullptr, 0), 1);
  const QRect ink = Ink(canvas.image());
  ASSERT_FALSE(ink.isNull());
  EXPECT_LE(ink.right(), size.cx);
  EXPECT_LE(ink.bottom(), size.cy);
  EXPECT_GT(ink.width(), size.cx / 2) << "drawn at its size, not squeezed into a pixel";
  EXPECT_EQ(GetMapMode(canvas.dc()), MM_TEXT);
}

// Characters U+00A0..U+00DF were once moved by a half-width offset into half-width
// katakana that layout never measured; they must reach the device as themselves.
TEST(DrawingExports, MultiplicationAndPlusMinusSignsDrawAsThemselves) {
  const xml::Document doc = Doc("<p>3×4±1°</p>" + Math(U("a") + U("×") + U("b") + U("±") + U("c")));
  const xml::Node node = doc.asNode();
  auto check = [](HDC recording, const char* what) {
    const std::u16string text = DrawnText(recording);
    EXPECT_NE(text.find(u'×'), std::u16string::npos) << what;
    EXPECT_NE(text.find(u'±'), std::u16string::npos) << what;
    EXPECT_EQ(std::count_if(text.begin(), text.end(), [](char16_t ch) { return ch >= 0xFF61 && ch <= 0xFF9F; }), 0)
        << what;
  };
  for (bool ole : {false, true}) {
    HDC recording = CreateRecordingDC();
    ASSERT_EQ((ole ? Qlt_OleDraw : Qlt_Draw)(recording, &node, nullptr, 0), 1);
    check(recording, ole ? "Qlt_OleDraw" : "Qlt_Draw");
    DeleteDC(recording);
  }
  for (unsigned char exact : {0, 1}) {
    OmlDataObject* object = OmlData_Create(&node, 12, exact);
    ASSERT_NE(object, nullptr);
    HDC recording = CreateRecordingDC();
    ASSERT_EQ(OmlData_Draw(recording, object, 0), 1);
    check(recording, exact ? "exact OmlData_Draw" : "OmlData_Draw");
    DeleteDC(recording);
    OmlData_Delete(object);
  }
}

TEST(DrawingExports, NullHandlesAndDocumentsWithoutRootAreRefused) {
  xml::Document empty;
  const xml::Node noRoot = empty.asNode();
  Canvas canvas(10, 10);
  SIZE size{7, 7};
  EXPECT_EQ(Qlt_Draw(canvas.dc(), nullptr, &size, 0), 0);
  EXPECT_EQ(Qlt_OleDraw(canvas.dc(), &noRoot, &size, 0), 0);
  EXPECT_EQ(size, (SIZE{7, 7}));
  EXPECT_EQ(Qlt_GetImage(&noRoot, 200, 12), nullptr);
  EXPECT_EQ(Qlt_GetImageEx2(nullptr, nullptr, 200, 12), nullptr);

  tagQLCOLORINFO colors{};
  EXPECT_EQ(OmlData_Delete(nullptr), 0);
  EXPECT_EQ(OmlData_Draw(canvas.dc(), nullptr, 0), 0);
  EXPECT_EQ(OmlData_DrawEx(canvas.dc(), nullptr, 1, 1, 0), 0);
  EXPECT_EQ(OmlData_GetColors(nullptr, &colors), 0);
  EXPECT_EQ(OmlData_SetColors(nullptr, &colors), 0);
  EXPECT_EQ(OmlData_GetDrawSize(nullptr, &size), -1);
  EXPECT_EQ(OmlData_GetDrawSizeEx(nullptr, &size, nullptr, nullptr), 0);
  EXPECT_EQ(OmlData_GetFontSize(nullptr), 0);
  EXPECT_EQ(OmlData_SetFontFace(nullptr, "MS UI Gothic"), 0);
  EXPECT_EQ(OmlData_SetFontSize(nullptr, 20), 0);

  OmlDataObject* object = OmlData_CreateEx(nullptr, "MS UI Gothic", 12, 0);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(OmlData_GetColors(object, nullptr), 0);
  OmlData_Delete(object);
}

TEST(DrawingExports, ObjectWithoutNodeDrawsNothingAndSaysSo) {
  OmlDataObject* object = OmlData_CreateEx(nullptr, "MS UI Gothic", 12, 0);
  ASSERT_NE(object, nullptr);
  Canvas canvas(100, 60);
  EXPECT_EQ(OmlData_Draw(canvas.dc(), object, 0), 1);
  EXPECT_EQ(OmlData_DrawEx(canvas.dc(), object, 5, 5, 0), 1);
  EXPECT_TRUE(Ink(canvas.image()).isNull());
  SIZE size{9, 9};
  EXPECT_EQ(OmlData_GetDrawSize(object, &size), 0);
  EXPECT_EQ(size, (SIZE{0, 0}));
  int baseline = -7;
  EXPECT_EQ(OmlData_GetDrawSizeEx(object, &size, &baseline, nullptr), 0);
  EXPECT_EQ(baseline, -7);
  EXPECT_EQ(OmlData_SetFontFace(object, "MS UI Gothic"), 0);
  EXPECT_EQ(OmlData_SetFontSize(object, 20), 12);
  EXPECT_EQ(OmlData_GetFontSize(object), 20);
  EXPECT_EQ(OmlData_Delete(object), 1);
}

// A body without paragraphs has a drawing box of 0 x 0: nothing may be scaled by it.
TEST(DrawingExports, EmptyBodyDrawsNothingButStillAnswers) {
  const xml::Document doc = Doc("");
  const xml::Node node = doc.asNode();
  Canvas canvas(50, 50);
  SetMapMode(canvas.dc(), MM_ANISOTROPIC);
  SetViewportExtEx(canvas.dc(), 50, 50, nullptr);
  SIZE size{7, 7};
  EXPECT_EQ(Qlt_Draw(canvas.dc(), &node, &size, 0), 1);
  EXPECT_EQ(size, (SIZE{0, 0}));
  EXPECT_TRUE(Ink(canvas.image()).isNull());
  SIZE window{};
  GetWindowExtEx(canvas.dc(), &window);
  EXPECT_EQ(window, (SIZE{1, 1}));
  HBITMAP bitmap = Qlt_GetImageEx2(&node, nullptr, 200, 12);
  ASSERT_NE(bitmap, nullptr) << "a bitmap whenever the document has a root";
  EXPECT_FALSE(BitmapImage(bitmap).isNull());
  DeleteObject(bitmap);
}

TEST(DrawingExports, DrawSizePacksHeightAboveWidthAndFollowsTheFontSize) {
  const xml::Document doc = Doc(kFormula);
  const xml::Node node = doc.asNode();
  OmlDataObject* object = OmlData_Create(&node, 12, 0);
  ASSERT_NE(object, nullptr);
  SIZE size{};
  const int packed = OmlData_GetDrawSize(object, &size);
  EXPECT_GT(size.cx, 0);
  EXPECT_GT(size.cy, 0);
  EXPECT_EQ(packed, (size.cy << 16) | size.cx);
  EXPECT_EQ(OmlData_GetDrawSize(object, nullptr), packed);

  SIZE sizeEx{};
  int baseline = 0;
  int markHeight = 0;
  ASSERT_EQ(OmlData_GetDrawSizeEx(object, &sizeEx, &baseline, &markHeight), 1);
  EXPECT_EQ(sizeEx, size);
  EXPECT_GT(markHeight, 0);
  EXPECT_GT(baseline, markHeight / 2) << "the fraction reaches above the line's text";
  EXPECT_LE(baseline, size.cy);

  // Rebuilt at twice the size, the object is laid out again; SetFontFace answers 0 even
  // when it worked.
  EXPECT_EQ(OmlData_SetFontSize(object, 24), 12);
  SIZE larger{};
  OmlData_GetDrawSize(object, &larger);
  EXPECT_GT(larger.cx, size.cx * 3 / 2);
  EXPECT_GT(larger.cy, size.cy * 3 / 2);
  EXPECT_EQ(OmlData_SetFontFace(object, "MS UI Gothic"), 0);
  SIZE after{};
  OmlData_GetDrawSize(object, &after);
  EXPECT_EQ(after, larger);

  tagQLCOLORINFO colors{};
  ASSERT_EQ(OmlData_GetColors(object, &colors), 1);
  colors.math = RGB(0, 128, 0);
  ASSERT_EQ(OmlData_SetColors(object, &colors), 1);
  tagQLCOLORINFO back{};
  OmlData_GetColors(object, &back);
  EXPECT_EQ(back.math, RGB(0, 128, 0));
  OmlData_Delete(object);
}

// While a control loads a document, line layout is held off library-wide; the drawing
// exports lay out their own holders regardless, and leave the hold as it was.
TEST(DrawingExports, LayOutWhileAControlHoldsLayoutOff) {
  const xml::Document doc = Doc(kFormula);
  const xml::Node node = doc.asNode();
  const CLayoutSuspension loading;
  OmlDataObject* object = OmlData_Create(&node, 12, 0);
  ASSERT_NE(object, nullptr);
  EXPECT_GT(OmlData_GetDrawSize(object, nullptr), 0);
  HBITMAP bitmap = Qlt_GetImage(&node, 600, 12);
  EXPECT_FALSE(Ink(BitmapImage(bitmap)).isNull());
  DeleteObject(bitmap);
  EXPECT_TRUE(bLayoutSuspended);
  OmlData_Delete(object);
}

// DrawEx once put every line's top-left at the same point, so the lines overprinted, and
// left the lines moved, so that a later Draw drew at a stale place.
TEST(DrawingExports, DrawExMovesTheWholeDrawingAndLeavesTheObjectAsItWas) {
  const xml::Document doc = Doc("<p>first line</p>" + kFormula);
  const xml::Node node = doc.asNode();
  OmlDataObject* object = OmlData_Create(&node, 16, 0);
  ASSERT_NE(object, nullptr);
  SIZE size{};
  OmlData_GetDrawSize(object, &size);

  Canvas before(size.cx + 120, size.cy + 80);
  ASSERT_EQ(OmlData_Draw(before.dc(), object, 0), 1);
  Canvas moved(size.cx + 120, size.cy + 80);
  ASSERT_EQ(OmlData_DrawEx(moved.dc(), object, 50, 40, 0), 1);
  Canvas after(size.cx + 120, size.cy + 80);
  ASSERT_EQ(OmlData_Draw(after.dc(), object, 0), 1);
  Save(before.image(), "omldata_draw");
  Save(moved.image(), "omldata_drawex");

  // Both lines show, one under the other.
  const auto bands = InkBands(moved.image());
  ASSERT_GE(bands.size(), 2u);
  const QRect ink = Ink(moved.image());
  EXPECT_GE(ink.left(), 50);
  EXPECT_GE(ink.top(), 40);
  EXPECT_LT(ink.top(), 40 + size.cy / 4);

  // The moved drawing is the drawing in place, shifted as a whole.
  const QRect inPlace = Ink(before.image());
  const QPoint shift = ink.topLeft() - inPlace.topLeft();
  EXPECT_EQ(ink.size(), inPlace.size());
  int differing = 0;
  for (int y = inPlace.top(); y <= inPlace.bottom(); ++y) {
    for (int x = inPlace.left(); x <= inPlace.right(); ++x) {
      differing += before.image().pixel(x, y) != moved.image().pixel(x + shift.x(), y + shift.y());
    }
  }
  EXPECT_EQ(differing, 0);

  EXPECT_EQ(after.image(), before.image()) << "Draw after DrawEx draws where it drew before";
  SIZE again{};
  OmlData_GetDrawSize(object, &again);
  EXPECT_EQ(again, size);
  OmlData_Delete(object);
}

TEST(DrawingExports, ImageHasTheLinesSizeOnTheBackgroundColour) {
  const xml::Document doc = Doc(kFormula);
  const xml::Node node = doc.asNode();
  HBITMAP plain = Qlt_GetImage(&node, 600, 12);
  ASSERT_NE(plain, nullptr);
  const QImage image = BitmapImage(plain);
  Save(image, "getimage");
  const QRect ink = Ink(image);
  ASSERT_FALSE(ink.isNull());
  EXPECT_GT(ink.width(), image.width() / 2);
  EXPECT_EQ(image.pixel(0, image.height() - 1), kWhite);

  tagQLCOLORINFO colors{};
  colors.background = RGB(255, 255, 192);
  colors.math = RGB(0, 0, 0);
  HBITMAP coloured = Qlt_GetImageEx(&node, &colors, 600, 12);
  ASSERT_NE(coloured, nullptr);
  const QImage other = BitmapImage(coloured);
  EXPECT_EQ(other.size(), image.size());
  EXPECT_EQ(other.pixel(0, 0), qRgb(255, 255, 192));
  DeleteObject(plain);
  DeleteObject(coloured);
}

// Qlt_GetImageEx2 puts the math axis (the middle of the end-of-line mark) on the middle
// row, padding below a formula that reaches up and above one that reaches down: the
// base letter then sits at the same height relative to the middle, whatever its scripts.
TEST(DrawingExports, CentredImageHasTheMathAxisOnItsMiddleRow) {
  // Scripts holding fractions, so that the formula reaches well above or below its letter.
  const std::string up = Script("a", "rsup", Frac(U("1"), Frac(U("2"), U("3"))));
  const std::string down = Script("a", "rsub", Frac(Frac(U("1"), U("2")), U("3")));
  struct Drawn {
    QImage centred;
    QImage plain;
  };
  auto draw = [](const std::string& units) {
    const xml::Document doc = Doc(Math(units));
    const xml::Node node = doc.asNode();
    HBITMAP centred = Qlt_GetImageEx2(&node, nullptr, 600, 24);
    HBITMAP plain = Qlt_GetImageEx(&node, nullptr, 600, 24);
    Drawn out{BitmapImage(centred), BitmapImage(plain)};
    DeleteObject(centred);
    DeleteObject(plain);
    return out;
  };
  const Drawn alone = draw(U("a"));
  const Drawn raised = draw(up);
  const Drawn lowered = draw(down);
  Save(raised.centred, "getimageex2_sup");
  Save(lowered.centred, "getimageex2_sub");

  // The base letter's ink: the leftmost glyph, as wide as the letter drawn alone.
  const QRect letter = Ink(alone.centred);
  ASSERT_FALSE(letter.isNull());
  auto offset = [&](const QImage& image) {
    const QRect left = Ink(image);
    const QRect base = Ink(image, QRect(left.left(), 0, letter.width(), image.height()));
    return (base.top() + base.bottom()) - image.height();  // twice the distance from the middle
  };
  const int expected = offset(alone.centred);
  EXPECT_NEAR(offset(raised.centred), expected, 2);
  EXPECT_NEAR(offset(lowered.centred), expected, 2);
  EXPECT_GT(raised.centred.height(), raised.plain.height()) << "rows added below";
  EXPECT_GT(lowered.centred.height(), lowered.plain.height()) << "rows added above";
  EXPECT_GT(std::abs(offset(raised.plain) - expected), 4) << "without centring the letter sits off the middle";
}

}  // namespace
