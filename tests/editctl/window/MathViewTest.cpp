// The read-only math view driven as a host drives it: a window of the class, markup
// handed over with MVM_SETMARKUP, the window painted and its pixels looked at. Pictures
// go to the test output folder (mathview_*).
#include "editctl/window/MathView.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <filesystem>
#include <string>

#include "editctl/model/LineBlock.h"
#include "editctl/window/EditProc.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Paint.h"
#include "platform/xml/Document.h"
#include "tests/platform/win/TestWindow.h"

namespace {

// Checks a child window that shows one piece of markup as a centred formula, mainly by comparing
// the pixels it paints. Each test starts with a fresh view made in SetUp; markup is parsed, sent
// to the view as a node pointer, painted, and returned as a copied image. Ink then reduces an
// image to the rectangle holding its non-white pixels, which serves for blank, size and centring
// checks. Other tests compare whole images, or read the view object directly for its line and
// colours.
constexpr QRgb kWhite = 0xFFFFFFFF;

// Bounding box of every pixel that is not exactly white, so faint antialiased edges count too. The
// bounds start inverted, and right stays -1 when nothing is found, which yields a null rectangle.
QRect Ink(const QImage& image) {
  int left = image.width(), top = image.height(), right = -1, bottom = -1;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) == kWhite) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  // Both corners are inclusive: a single inked pixel gives a 1 by 1 rectangle.
  return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// A parse failure is recorded but does not stop the test; the document is returned either way.
xml::Document Parse(const std::string& markup) {
  xml::Document doc;
  EXPECT_TRUE(doc.loadXML(markup)) << markup;
  return doc;
}

class MathViewTest : public wintest::WindowTestBase {
 protected:
  void SetUp() override {
    WindowTestBase::SetUp();
    ASSERT_TRUE(RegisterMathViewClass());
    parent_ = wintest::CreateTestWindow(nullptr, 0, WS_VISIBLE, 500, 300);
    view_ = CreateWindowExW(0, kMathViewClassName, u"", WS_CHILD | WS_VISIBLE, 0, 0, 300, 120, parent_, nullptr,
                            nullptr, nullptr);
    ASSERT_NE(view_, nullptr);
    ASSERT_NE(GetMathView(view_), nullptr);
  }

  // Hands the view a node and paints it; the picture of its client area.
  QImage Show(const xml::Node& node) {
    EXPECT_EQ(SendMessageW(view_, MVM_SETMARKUP, 0, reinterpret_cast<LPARAM>(&node)), 0);
    return Painted();
  }
  // The document dies when this returns, yet some tests repaint the view afterwards, so they also
  // rely on the view not needing the node any more.
  QImage ShowElement(const std::string& markup) {
    const xml::Document doc = Parse(markup);
    return Show(doc.documentElement());
  }
  // The copy keeps an earlier picture unchanged when the view paints again, which the image
  // comparisons need.
  QImage Painted() {
    UpdateWindow(view_);
    const QImage* image = WindowBackingImage(view_);
    return image != nullptr ? image->copy() : QImage();
  }
  void Save(const QImage& image, const std::string& name) {
    std::filesystem::create_directories(SAYVANE_TEST_OUTPUT_DIR);
    const std::string path = std::string(SAYVANE_TEST_OUTPUT_DIR) + "/mathview_" + name + ".png";
    EXPECT_TRUE(image.save(QString::fromStdString(path), "PNG")) << path;
  }
  // The tolerances absorb integer halving and uneven glyph shapes: in a 300 by 120 image the ink's
  // centre may lie at x 147 to 153 and y 56 to 64.
  static void ExpectCentred(const QImage& image, const QRect& ink) {
    ASSERT_FALSE(ink.isNull());
    EXPECT_NEAR(ink.center().x(), image.width() / 2, 3);
    EXPECT_NEAR(ink.center().y(), image.height() / 2, 4);
  }

  HWND parent_ = nullptr;
  HWND view_ = nullptr;
};

const std::string kFraction =
    "<p><mblock><munit>y</munit><munit>=</munit><munit entity=\"1\">frac<mlink type=\"upper\"><munit>1</munit>"
    "</mlink><mlink type=\"under\"><munit>x</munit><munit>+</munit><munit>1</munit></mlink></munit></mblock></p>";

TEST_F(MathViewTest, FormulaIsPaintedInTheMiddleOfTheWindow) {
  const QImage image = ShowElement(kFraction);
  Save(image, "fraction");
  ASSERT_EQ(image.size(), QSize(300, 120));
  const QRect ink = Ink(image);
  ExpectCentred(image, ink);
  EXPECT_GT(ink.width(), 30);
  EXPECT_GT(ink.height(), 25) << "numerator and denominator on two levels";
}

TEST_F(MathViewTest, LoneUnitShowsAsTheFormulaOfItsOwnParagraph) {
  const QImage wrapped = ShowElement("<p><mblock><munit>x</munit></mblock></p>");
  const QImage lone = ShowElement("<munit>x</munit>");
  const QImage block = ShowElement("<mblock><munit>x</munit></mblock>");
  // Without this check, blank pictures would satisfy the comparisons below.
  ASSERT_FALSE(Ink(lone).isNull());
  EXPECT_EQ(lone, wrapped);
  EXPECT_EQ(block, wrapped);
  // Elements that name no paragraph empty the view.
  EXPECT_TRUE(Ink(ShowElement("<head/>")).isNull());
}

TEST_F(MathViewTest, WholeDocumentShowsOnlyItsFirstParagraph) {
  const xml::Document doc =
      Parse("<OrvaneDocument><head/><body>" + kFraction + "<p>second paragraph</p></body></OrvaneDocument>");
  // Passes the document node itself, not its root element as ShowElement does.
  const QImage whole = Show(doc.asNode());
  const QImage first = ShowElement(kFraction);
  EXPECT_EQ(whole, first);
}

TEST_F(MathViewTest, ResizingKeepsTheFormulaCentredWithoutMeasuringItAgain) {
  ShowElement(kFraction);
  // The same line object is read before and after the move; only its size is compared, since
  // centring may shift its position.
  const CLineBlock* line = GetMathView(view_)->Line();
  ASSERT_NE(line, nullptr);
  const RECT before = line->rect;
  ASSERT_TRUE(MoveWindow(view_, 0, 0, 420, 200, TRUE));
  const RECT after = line->rect;
  EXPECT_EQ(after.right - after.left, before.right - before.left);
  EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
  const QImage image = Painted();
  Save(image, "resized");
  ASSERT_EQ(image.size(), QSize(420, 200));
  ExpectCentred(image, Ink(image));
}

// Tabs are drawn as marks in the control-character colour, which the view makes the
// background colour: they take their room and do not show.
TEST_F(MathViewTest, ControlCharactersDoNotShow) {
  auto reddish = [](const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QRgb p = image.pixel(x, y);
        // A blend such as (255, 100, 100) counts as red; white fails on green and blue.
        count += qRed(p) > 200 && qGreen(p) < 120 && qBlue(p) < 120;
      }
    }
    return count;
  };
  // One tab is an entity inside the formula, the other a literal character in the text.
  const QImage shown = ShowElement("<p><mblock><munit>x</munit><munit entity=\"1\">Tab</munit><munit>y</munit>"
                                   "</mblock>a\tb</p>");
  EXPECT_EQ(reddish(shown), 0);
  EXPECT_FALSE(Ink(shown).isNull());
  GetMathView(view_)->controlChars = RGB(255, 0, 0);  // what the marks would look like
  // UpdateWindow paints only an invalidated area, so the new colour needs this to show.
  InvalidateRect(view_, nullptr, TRUE);
  EXPECT_GT(reddish(Painted()), 0);
}

TEST_F(MathViewTest, ClassIsRegisteredOnceAndGoesWhenUnregistered) {
  // SetUp has already registered the class; a repeated call must still succeed.
  EXPECT_TRUE(RegisterMathViewClass());
  WNDCLASSEXW info;
  EXPECT_NE(GetClassInfoExW(EditControlInstance(), kMathViewClassName, &info), 0);
  // Windows refuses to unregister a class while a window of it exists, so the view goes first.
  DestroyWindow(view_);
  UnregisterMathViewClass();
  EXPECT_EQ(CreateWindowExW(0, kMathViewClassName, u"", WS_CHILD, 0, 0, 10, 10, parent_, nullptr, nullptr, nullptr),
            nullptr);
}

}  // namespace
