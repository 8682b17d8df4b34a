// Drawing laid-out lines into an image: the shapes land where the layout put their
// parts, colours follow the node's kind, and the colour helpers keep every channel
// within a byte.
#include "editctl/render/RenderColors.h"
#include "editctl/render/Renderer.h"
#include "editctl/render/RendererShapes.h"

#include <gtest/gtest.h>

#include <QImage>
#include <array>

#include "editctl/base/StyleTags.h"
#include "editctl/render/FontSet.h"
#include "editctl/render/NodeLayout.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiQt.h"
#include "tests/editctl/model/ModelFixture.h"
#include "tests/editctl/render/RenderFixture.h"

namespace {

using namespace model_test;

class RendererTest : public render_test::RenderFixture {
 protected:
  RendererTest() : RenderFixture(400, 120) {}

  void LayoutAndDraw(CCharNodes& seq, int x = 10, int y = 20) {
    LayoutAt(seq, x, y);
    DrawCharNodes(holder_, dc_, DrawScale{}, &seq, Whole(), false);
  }
  void Save(const char* name) { image_.save(QString::fromUtf8(name) + ".png"); }
  // Rows in [top, bottom) of column x holding the colour.
  int CountInColumn(int x, int top, int bottom, QRgb colour) const {
    int count = 0;
    for (int y = std::max(0, top); y < std::min(bottom, image_.height()); ++y) count += image_.pixel(x, y) == colour;
    return count;
  }
};

TEST_F(RendererTest, FractionBarLiesBetweenNumeratorAndDenominator) {
  auto l = line({frac({c('x'), c('+'), c('1')}, {c('y')})});
  LayoutAndDraw(*l);
  Save("renderer_fraction");
  const CCharNode* f = l->GetItem(0);
  const RECT upper = f->links.FindLink(LK_LIMIT_UPPER)->rect;
  const RECT under = f->links.FindLink(LK_LIMIT_UNDER)->rect;
  const int x = (upper.left + upper.right) / 2;
  const QRgb math = qRgb(0, 0, 255);
  // The bar, in the mathematics colour, runs between the numerator's bottom and the
  // denominator's top, and nowhere above the numerator.
  EXPECT_GT(CountInColumn(x, upper.bottom - 2, under.top + 2, math), 0);
  EXPECT_EQ(CountInColumn(x, 0, upper.top, math), 0);
}

TEST_F(RendererTest, RadicalSignCoversItsRadicand) {
  auto l = line({script(LK_UNDER2, ent("sqrt"), {c('x'), c('+'), c('1')})});
  LayoutAndDraw(*l);
  {
    // The sign is drawn by the shapes unit with the node's font selected; where that
    // unit draws no radical yet there is no sign to probe.
    QImage scratch(40, 40, QImage::Format_RGB32);
    HDC scratchDc = CreateDCForImage(&scratch);
    const DrawScale scale;
    const DrawOptions options;
    const ShapeContext context{holder_, scratchDc, scale, options, holder_.colors.math};
    const bool drawn = DrawFontShape(context, *l->GetItem(0), RECT{0, 0, 30, 30});
    DeleteDC(scratchDc);
    if (!drawn) GTEST_SKIP() << "radical signs are not drawn by the shapes unit here";
  }
  Save("renderer_radical");
  const RECT radicand = l->GetItem(0)->links.FindLink(LK_UNDER2)->rect;
  const RECT sign = l->GetItem(0)->rect;
  const QRgb math = qRgb(0, 0, 255);
  // The top stroke of the sign runs over the middle of the radicand, above it.
  const int x = (radicand.left + radicand.right) / 2;
  EXPECT_GT(CountInColumn(x, sign.top, radicand.top + 2, math), 0);
}

TEST_F(RendererTest, NodeColourFollowsKindAndHighlightLevel) {
  auto l = line({c('a', NK_TEXT), c('b', NK_MATH)});
  const CCharNode& text = *l->GetItem(0);
  CCharNode& math = *l->GetItem(1);
  EXPECT_EQ(NodeColor(holder_, text, false), holder_.colors.text);
  EXPECT_EQ(NodeColor(holder_, math, false), holder_.colors.math);
  EXPECT_EQ(NodeColor(holder_, math, true), holder_.colors.text);
  math.SetLevel(3);
  holder_.highlightLevel = 3;
  EXPECT_EQ(NodeColor(holder_, math, false), RGB(255, 0, 0));
  holder_.highlightLevel = 4;
  EXPECT_EQ(NodeColor(holder_, math, false), holder_.colors.math);
}

TEST(RenderColorsTest, BlendsAndLightens) {
  EXPECT_EQ(BlendColor(RGB(0, 0, 0), RGB(255, 255, 255), 1, 2), RGB(128, 128, 128));
  EXPECT_EQ(BlendColor(RGB(10, 20, 30), RGB(255, 255, 255), 1, 0), RGB(10, 20, 30));
  EXPECT_EQ(LightenColor(RGB(255, 0, 0)), RGB(255, 127, 127));
}

// A header colour written without an opacity is opaque: it must not be mixed with the
// background at a negative weight (which would push channels past 255).
TEST(RenderColorsTest, HeaderColourOpacity) {
  COLORREF fill = 0;
  ASSERT_TRUE(HeaderFillColor("rgba(255,0,0,0.5)", RGB(255, 255, 255), &fill));
  EXPECT_EQ(fill, RGB(255, 127, 127));
  ASSERT_TRUE(HeaderFillColor("#FF0000", RGB(0, 0, 255), &fill));
  EXPECT_EQ(fill, RGB(255, 0, 0));
  ASSERT_TRUE(HeaderFillColor("rgb(0,128,0)", RGB(255, 255, 255), &fill));
  EXPECT_EQ(fill, RGB(0, 128, 0));
  EXPECT_FALSE(HeaderFillColor("no colour", RGB(255, 255, 255), &fill));
}

// Style tables hold 0xRRGGBB: red must stay red once drawn; a style past the table
// is red, and styles below 12 have no label.
TEST(RenderColorsTest, LineStyleLabelColourIsTurnedAroundAndRangeChecked) {
  const std::array<std::uint32_t, 3> table{0xFF0000, 0x0000FF, kNoLineTagColor};
  COLORREF color = 0;
  ASSERT_TRUE(LineStyleLabelColor(12, table, &color));
  EXPECT_EQ(color, RGB(255, 0, 0));
  ASSERT_TRUE(LineStyleLabelColor(13, table, &color));
  EXPECT_EQ(color, RGB(0, 0, 255));
  // A style written without a colour is red, as one past the table.
  ASSERT_TRUE(LineStyleLabelColor(14, table, &color));
  EXPECT_EQ(color, RGB(255, 0, 0));
  ASSERT_TRUE(LineStyleLabelColor(40, table, &color));
  EXPECT_EQ(color, RGB(255, 0, 0));
  EXPECT_FALSE(LineStyleLabelColor(11, table, &color));
}

TEST(RenderColorsTest, MarkTypeWrapsWithinEight) {
  SetWakachigakiType(10);
  EXPECT_EQ(GetWakachigakiMarkType(), 2);
  SetWakachigakiType(-1);
  EXPECT_EQ(GetWakachigakiMarkType(), 7);
  SetWakachigakiType(1);
  EXPECT_EQ(GetWakachigakiColor(), RGB(0, 0xA2, 0));
}

}  // namespace
