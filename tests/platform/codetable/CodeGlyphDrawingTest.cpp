// A code's glyph drawn into a box: it lands inside the box, grows with its size, names
// of codes without a character are shrunk to fit, and bad arguments draw nothing.
#include <gtest/gtest.h>

#include <QImage>

#include "platform/codetable/CodeGlyphDrawing.h"
#include "platform/codetable/Glyphbank.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiQt.h"
#include "platform/win/Rect.h"

namespace {

class CodeGlyphDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    image_ = QImage(120, 60, QImage::Format_RGB32);
    image_.fill(Qt::white);
    dc_ = CreateDCForImage(&image_);
  }
  void TearDown() override { DeleteDC(dc_); }

  // The bounding box of the non-white pixels; empty when there are none.
  RECT Ink() const {
    RECT r{image_.width(), image_.height(), 0, 0};
    for (int y = 0; y < image_.height(); ++y) {
      for (int x = 0; x < image_.width(); ++x) {
        if (image_.pixel(x, y) == qRgb(255, 255, 255)) continue;
        r.left = std::min<LONG>(r.left, x);
        r.top = std::min<LONG>(r.top, y);
        r.right = std::max<LONG>(r.right, x + 1);
        r.bottom = std::max<LONG>(r.bottom, y + 1);
      }
    }
    return r.right > r.left ? r : RECT{};
  }
  static bool Inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
  }

  QImage image_;
  HDC dc_ = nullptr;
};

TEST_F(CodeGlyphDrawingTest, GlyphIsDrawnInsideItsRectangleInTheTextColour) {
  const tagCODEDATA* alpha = FindEntity("alpha", 0, 0, nullptr, 0);
  ASSERT_NE(alpha, nullptr);
  SetTextColor(dc_, RGB(0, 0, 255));
  const RECT box{10, 10, 40, 40};
  ASSERT_EQ(DrawOrvaneCodeCharCEx(dc_, &box, alpha, 0, 24), 1);
  image_.save("codeglyph_alpha.png");
  const RECT ink = Ink();
  ASSERT_FALSE(IsRectEmpty(&ink));
  EXPECT_TRUE(Inside(ink, box));
  // Centred: the ink's middle lies near the box's middle.
  EXPECT_NEAR((ink.left + ink.right) / 2, 25, 3);
  EXPECT_NEAR((ink.top + ink.bottom) / 2, 25, 5);
  bool blue = false;
  for (int y = ink.top; y < ink.bottom && !blue; ++y) {
    for (int x = ink.left; x < ink.right && !blue; ++x)
      blue = qBlue(image_.pixel(x, y)) > 200 && qRed(image_.pixel(x, y)) < 60;
  }
  EXPECT_TRUE(blue);
  // The text colour and clip of the context are left as they were.
  EXPECT_EQ(GetTextColor(dc_), RGB(0, 0, 255));
  RECT clip{};
  GetClipBox(dc_, &clip);
  EXPECT_EQ(clip.right, 120);
}

TEST_F(CodeGlyphDrawingTest, ByCodeAtTheCurrentPositionGrowingWithTheSize) {
  const tagCODEDATA* sum = FindEntity("sum", 0, 0, nullptr, 0);
  ASSERT_NE(sum, nullptr);
  MoveToEx(dc_, 5, 5, nullptr);
  ASSERT_EQ(DrawOrvaneCodeCharEx(dc_, 22, sum->code, 0, 10), 1);
  const RECT small = Ink();
  image_.fill(Qt::white);
  ASSERT_EQ(DrawOrvaneCodeCharEx(dc_, 44, sum->code, 0, 36), 1);
  image_.save("codeglyph_sum.png");
  const RECT large = Ink();
  ASSERT_FALSE(IsRectEmpty(&small));
  ASSERT_FALSE(IsRectEmpty(&large));
  EXPECT_TRUE(Inside(small, RECT{5, 5, 27, 27}));
  EXPECT_TRUE(Inside(large, RECT{5, 5, 49, 49}));
  EXPECT_GT(large.bottom - large.top, 2 * (small.bottom - small.top));
}

TEST_F(CodeGlyphDrawingTest, NamedCodeIsShrunkToFitItsBox) {
  const tagCODEDATA* arcsin = FindEntity("arcsin", 0, 0, nullptr, 0);
  ASSERT_NE(arcsin, nullptr);
  EXPECT_EQ(CodeGlyphText(*arcsin), u"arcsin");
  const tagCODEDATA* liminf = FindEntity("varliminf", 0, 0, nullptr, 0);
  ASSERT_NE(liminf, nullptr);
  EXPECT_EQ(CodeGlyphText(*liminf), u"lim");
  const RECT box{2, 2, 24, 24};
  ASSERT_EQ(DrawOrvaneCodeCharCEx(dc_, &box, arcsin, 0, 18), 1);
  const RECT ink = Ink();
  ASSERT_FALSE(IsRectEmpty(&ink));
  EXPECT_TRUE(Inside(ink, box));
  EXPECT_GT(ink.right - ink.left, 12);  // the whole name, smaller, not a clipped part
}

TEST_F(CodeGlyphDrawingTest, RefusesWhatCannotBeDrawn) {
  const tagCODEDATA* alpha = FindEntity("alpha", 0, 0, nullptr, 0);
  const RECT box{0, 0, 20, 20};
  const RECT empty{10, 10, 10, 30};
  EXPECT_EQ(DrawOrvaneCodeCharCEx(nullptr, &box, alpha, 0, 12), 0);
  EXPECT_EQ(DrawOrvaneCodeCharCEx(dc_, nullptr, alpha, 0, 12), 0);
  EXPECT_EQ(DrawOrvaneCodeCharCEx(dc_, &box, nullptr, 0, 12), 0);
  EXPECT_EQ(DrawOrvaneCodeCharCEx(dc_, &empty, alpha, 0, 12), 0);
  EXPECT_EQ(DrawOrvaneCodeCharCEx(dc_, &box, alpha, 0, 0), 0);
  EXPECT_EQ(DrawOrvaneCodeCharEx(dc_, 20, 0x7FFF, 0, 12), 0);
  EXPECT_EQ(DrawOrvaneCodeCharEx(dc_, 0, alpha->code, 0, 12), 0);
  const RECT ink = Ink();
  EXPECT_TRUE(IsRectEmpty(&ink));
}

}  // namespace
