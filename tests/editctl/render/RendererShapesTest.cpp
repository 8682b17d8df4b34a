// The shapes fonts cannot give, drawn for laid-out formulas: arrows over symbols point
// the right way, braces open towards their content, wide hats peak in the middle, lim
// marks sit where their kind puts them, integrals fill their box, brackets cover their
// rows, long arrows span their box and the long division gets its bracket and bars.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <string>

#include "editctl/render/FontSet.h"
#include "editctl/render/LongDivision.h"
#include "editctl/render/NodeLayout.h"
#include "editctl/render/RendererShapes.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiQt.h"
#include "platform/win/Rect.h"
#include "tests/editctl/model/ModelFixture.h"
#include "tests/editctl/render/RenderFixture.h"

namespace {

using namespace model_test;
using render_test::NullDivisionHost;

constexpr QRgb kMath = qRgb(0, 0, 255);
constexpr QRgb kWhite = qRgb(255, 255, 255);

class RendererShapesTest : public render_test::RenderFixture {
 protected:
  RendererShapesTest() : RenderFixture(640, 400) {}

  void Layout(CCharNodes& seq, int x = 20, int y = 80) { LayoutAt(seq, x, y); }
  // Draws through the renderer, so that the shapes are reached the way a document's are.
  void Draw(CCharNodes& seq) { DrawCharNodes(holder_, dc_, scale_, &seq, Whole(), options_); }
  void LayoutAndDraw(CCharNodes& seq, const char* name, int y = 80) {
    Layout(seq, 20, y);
    Draw(seq);
    image_.save(QString::fromUtf8(name) + ".png");
  }

  bool Ink(int x, int y) const {
    return x >= 0 && y >= 0 && x < image_.width() && y < image_.height() && image_.pixel(x, y) != kWhite;
  }
  // Inked rows of column x within [top, bottom).
  int InkInColumn(int x, int top, int bottom) const {
    int count = 0;
    for (int y = top; y < bottom; ++y) count += Ink(x, y);
    return count;
  }
  int InkInRow(int y, int left, int right) const {
    int count = 0;
    for (int x = left; x < right; ++x) count += Ink(x, y);
    return count;
  }
  // The topmost (or bottommost) inked row of column x within [top, bottom); -1 when none.
  int FirstInk(int x, int top, int bottom, bool fromBottom = false) const {
    for (int i = 0; i < bottom - top; ++i) {
      const int y = fromBottom ? bottom - 1 - i : top + i;
      if (Ink(x, y)) return y;
    }
    return -1;
  }
  // The bounding box of the ink inside r.
  RECT InkBox(const RECT& r) const {
    RECT ink{r.right, r.bottom, r.left, r.top};
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) {
        if (!Ink(x, y)) continue;
        ink.left = std::min<LONG>(ink.left, x);
        ink.right = std::max<LONG>(ink.right, x + 1);
        ink.top = std::min<LONG>(ink.top, y);
        ink.bottom = std::max<LONG>(ink.bottom, y + 1);
      }
    }
    return ink.right > ink.left ? ink : RECT{};
  }

  DrawScale scale_;
  DrawOptions options_;
};

TEST_F(RendererShapesTest, VectorArrowsPointAlongTheirSymbols) {
  // At a small size and a large one, where the head is drawn slimmer.
  for (const int points : {24, 72}) {
    image_.fill(Qt::white);
    fonts_.CreateFonts(dc_, points);
    auto l = line({script(LK_UNDER, ent("vec"), {c('x'), c('y'), c('z')}), c(' '),
                   script(LK_UNDER, ent("overleftarrow"), {c('A'), c('B'), c('C')})});
    LayoutAndDraw(*l, points == 24 ? "shapes_vectors" : "shapes_vectors_large", 150);
    for (const int index : {0, 2}) {
      SCOPED_TRACE(std::to_string(points) + " pt, node " + std::to_string(index));
      const CCharNode* node = l->GetItem(index);
      const RECT box = node->rect;
      const RECT content = node->links.FindLink(LK_UNDER)->rect;
      ASSERT_GT(box.right - box.left, 10);
      // The arrow lies over its content, not on it.
      EXPECT_LE(box.bottom, content.top + 1);
      const RECT ink = InkBox(RECT{box.left, box.top - 2, box.right, box.bottom});
      ASSERT_FALSE(IsRectEmpty(&ink));
      EXPECT_LE(ink.left, box.left + 1);
      EXPECT_GE(ink.right, box.right - 1);
      EXPECT_EQ(image_.pixel(ink.left + (ink.right - ink.left) / 2,
                             FirstInk((ink.left + ink.right) / 2, box.top, box.bottom)),
                kMath);
      // The shaft is thin; the head, at the end the arrow points to, is tall.
      const bool right = index == 0;
      const int tail = right ? box.left + 2 : box.right - 3;
      const int head = right ? box.right - 3 : box.left + 2;
      const int behindHead = right ? box.right - (box.bottom - box.top) / 2 : box.left + (box.bottom - box.top) / 2;
      EXPECT_LE(InkInColumn(tail, box.top, box.bottom), std::max(3, static_cast<int>(box.bottom - box.top) / 4));
      EXPECT_GT(InkInColumn(behindHead, box.top, box.bottom), InkInColumn(tail, box.top, box.bottom) + 1);
      EXPECT_GE(InkInColumn(head, box.top, box.bottom), 1);
    }
  }
}

TEST_F(RendererShapesTest, BracesOpenTowardsTheirContent) {
  auto l = line({script(LK_UNDER, ent("overbrace"), {c('a'), c('b'), c('c'), c('d')}), c(' '),
                 script(LK_UPPER, ent("underbrace"), {c('a'), c('b'), c('c'), c('d')})});
  LayoutAndDraw(*l, "shapes_braces");
  struct Case {
    int index;
    int link;
    bool over;
  };
  for (const Case row : {Case{0, LK_UNDER, true}, Case{2, LK_UPPER, false}}) {
    SCOPED_TRACE(row.index);
    const CCharNode* node = l->GetItem(row.index);
    const RECT box = node->rect;
    const RECT content = node->links.FindLink(row.link)->rect;
    if (row.over) {
      EXPECT_LE(box.bottom, content.top + 1);
    } else {
      EXPECT_GE(box.top, content.bottom - 1);
    }
    const int centre = (box.left + box.right) / 2;
    const int quarter = box.left + (box.right - box.left) / 4;
    const int end = box.left + 1;
    // Over a brace the point is its highest part and the ends its lowest; under it the
    // other way round.
    const int tipY = FirstInk(centre, box.top, box.bottom, !row.over);
    const int quarterY = FirstInk(quarter, box.top, box.bottom, !row.over);
    const int endY = FirstInk(end, box.top, box.bottom, !row.over);
    ASSERT_GE(tipY, 0);
    ASSERT_GE(quarterY, 0);
    ASSERT_GE(endY, 0);
    if (row.over) {
      EXPECT_LT(tipY, quarterY);
      EXPECT_LT(quarterY, endY);
    } else {
      EXPECT_GT(tipY, quarterY);
      EXPECT_GT(quarterY, endY);
    }
    // The two halves mirror each other.
    const int mirrored = FirstInk(box.right - (quarter - box.left) - 1, box.top, box.bottom, !row.over);
    EXPECT_NEAR(mirrored, quarterY, 1);
  }
}

TEST_F(RendererShapesTest, WideHatPeaksOverTheCentreAndAccentsStandOverTheirBase) {
  auto l =
      line({script(LK_UNDER, ent("widehat"), {c('x'), c('y'), c('z')}), c(' '),
            script(LK_UNDER, ent("arc"), {c('A'), c('B'), c('C')}), c(' '), script(LK_UNDER, ent("tilde"), {c('a')})});
  LayoutAndDraw(*l, "shapes_accents");
  for (const int index : {0, 2}) {
    SCOPED_TRACE(index);
    const RECT box = l->GetItem(index)->rect;
    const int centre = (box.left + box.right) / 2;
    const int apex = FirstInk(centre, box.top - 1, box.bottom + 1);
    const int side = FirstInk(box.left + (box.right - box.left) / 8, box.top - 1, box.bottom + 1);
    ASSERT_GE(apex, 0);
    ASSERT_GE(side, 0);
    EXPECT_LT(apex, side);
    EXPECT_LE(apex, box.top + 2);
  }
  // A narrow accent's glyph is centred over its base.
  const CCharNode* tilde = l->GetItem(4);
  const RECT base = tilde->links.FindLink(LK_UNDER)->rect;
  const RECT ink = InkBox(RECT{base.left - 10, tilde->rect.top - 20, base.right + 10, base.top + 4});
  ASSERT_FALSE(IsRectEmpty(&ink));
  EXPECT_NEAR((ink.left + ink.right) / 2, (base.left + base.right) / 2, 3);
}

TEST_F(RendererShapesTest, LimMarksByKind) {
  auto l = line({ent("varliminf"), c(' '), ent("varlimsup"), c(' '), ent("varinjlim"), c(' '), ent("varprojlim")});
  LayoutAndDraw(*l, "shapes_lim");
  const RECT inf = l->GetItem(0)->rect;
  const RECT sup = l->GetItem(2)->rect;
  // The bar over "lim" gets its room above the line, so "lim" stays on the line.
  EXPECT_LT(sup.top, inf.top);
  EXPECT_LT(sup.bottom, inf.bottom);
  struct Case {
    int index;
    bool over;
    int arrow;  // 0 none, 1 right, -1 left
  };
  for (const Case row : {Case{0, false, 0}, Case{2, true, 0}, Case{4, false, 1}, Case{6, false, -1}}) {
    SCOPED_TRACE(row.index);
    const RECT box = l->GetItem(row.index)->rect;
    const int h = box.bottom - box.top;
    const int barY = row.over ? box.top + h / 7 : box.bottom - h / 7;
    const RECT text = InkBox(RECT{box.left, box.top, box.right, box.bottom});
    ASSERT_FALSE(IsRectEmpty(&text));
    // The bar runs under (or over) the whole word.
    int best = 0;
    for (int y = barY - 1; y <= barY + 1; ++y) best = std::max(best, InkInRow(y, box.left, box.right));
    EXPECT_GT(best, (text.right - text.left) * 7 / 10);
    // An arrow head widens the bar at its end only.
    const int left = FirstInk(text.left + 1, barY - h / 4, barY + h / 4) >= 0
                         ? InkInColumn(text.left + 1, barY - h / 4, barY + h / 4)
                         : 0;
    const int right = InkInColumn(text.right - 2, barY - h / 4, barY + h / 4);
    if (row.arrow == 1) {
      EXPECT_GT(right, left + 1);
    }
    if (row.arrow == -1) {
      EXPECT_GT(left, right + 1);
    }
  }
}

TEST_F(RendererShapesTest, IntegralFillsItsBox) {
  auto l = line({ent("int"), c('x')});
  LayoutAndDraw(*l, "shapes_integral");
  const RECT box = l->GetItem(0)->rect;
  const RECT ink = InkBox(RECT{box.left - 4, box.top - 4, box.right + 4, box.bottom + 4});
  ASSERT_FALSE(IsRectEmpty(&ink));
  EXPECT_GE(ink.bottom - ink.top, (box.bottom - box.top) * 7 / 10);
  EXPECT_GE(ink.top, box.top - 1);
  EXPECT_LE(ink.bottom, box.bottom + 1);
}

// A three-row array in the brackets of the entity, its closing bracket last.
Spec BracketedColumn(const char* open, const char* close) {
  return [=](CCharNodes& seq) {
    CCharNode* node = seq.AppendNode(CCharNode::FromEntity(open, NK_MATH, &seq));
    node->flags |= NF_ARRAYOPEN;
    CCharNodes* body = node->links.GetOrAddLink(LK_ARRAY);
    AppendAll(*body, {c('a'), ent("NewLine"), frac({c('b')}, {c('c')}), ent("NewLine"), c('d'), ent("NewLine")});
    CCharNode* closing = body->AppendNode(CCharNode::FromEntity(close, NK_MATH, body));
    closing->flags |= NF_ARRAYCLOSE;
    return node;
  };
}

TEST_F(RendererShapesTest, StretchedBracketsCoverTheirRows) {
  for (const bool printing : {false, true}) {
    SCOPED_TRACE(printing);
    image_.fill(Qt::white);
    options_.printing = printing;
    auto l = line({BracketedColumn("leftpar", "rightpar"), c(' '), BracketedColumn("middleleftpar", "middlerightpar"),
                   c(' '), BracketedColumn("langle", "rangle")});
    LayoutAndDraw(*l, printing ? "shapes_brackets_printed" : "shapes_brackets", 200);
    for (const int index : {0, 2, 4}) {
      SCOPED_TRACE(index);
      const CCharNode* open = l->GetItem(index);
      CCharNodes* body = open->links.FindLink(LK_ARRAY);
      const CCharNode* close = body->GetLast();
      RECT rows{};
      for (int i = 0; i + 1 < body->GetCount(); ++i) {
        if (body->GetItem(i)->GetCharCode() == 10) continue;
        RECT r{};
        body->GetItem(i)->GetRectWithLinks(r);
        ExtendRect(rows, r);
      }
      ASSERT_GT(rows.bottom - rows.top, 3 * fonts_.PixelHeight() / 2);
      for (const CCharNode* bracket : {open, close}) {
        const RECT box = bracket->rect;
        const RECT ink = InkBox(box);
        ASSERT_FALSE(IsRectEmpty(&ink));
        EXPECT_LE(ink.top, rows.top + 3);
        EXPECT_GE(ink.bottom, rows.bottom - 3);
        // Stretched, not cut: there is ink in every quarter of the height.
        for (int q = 1; q <= 3; ++q) {
          const int y = box.top + (box.bottom - box.top) * q / 4;
          EXPECT_GT(InkInRow(y, box.left, box.right), 0) << "quarter " << q;
        }
        const QRgb expected = printing ? qRgb(0, 0, 0) : kMath;
        const int y = (box.top + box.bottom) / 2;
        int x = box.left;
        while (x < box.right && !Ink(x, y)) ++x;
        if (index != 4) {
          EXPECT_EQ(image_.pixel(x, y), expected);
        }
      }
    }
    // The brace points outwards in the middle: its leftmost ink is at half height.
    const RECT brace = l->GetItem(2)->rect;
    auto leftmost = [&](int y) {
      for (int x = brace.left; x < brace.right; ++x) {
        if (Ink(x, y)) return x;
      }
      return static_cast<int>(brace.right);
    };
    const int middle = (brace.top + brace.bottom) / 2;
    int point = brace.right;
    for (int y = middle - 3; y <= middle + 3; ++y) point = std::min(point, leftmost(y));
    EXPECT_LT(point, leftmost(brace.top + (brace.bottom - brace.top) / 4));
  }
}

TEST_F(RendererShapesTest, ExtensibleArrowSpansItsBox) {
  auto l = line({script(LK_UPPER, ent("xrightarrow"), {c('a'), c('b'), c('c'), c('d'), c('e'), c('f')}), c(' '),
                 script(LK_UPPER, ent("xleftrightarrow"), {c('a'), c('b'), c('c'), c('d'), c('e'), c('f')})});
  LayoutAndDraw(*l, "shapes_xarrows");
  for (const int index : {0, 2}) {
    SCOPED_TRACE(index);
    const CCharNode* node = l->GetItem(index);
    const RECT box = node->rect;
    const RECT upper = node->links.FindLink(LK_UPPER)->rect;
    ASSERT_GE(box.right - box.left, upper.right - upper.left);
    const RECT ink = InkBox(RECT{box.left, upper.bottom, box.right, box.bottom});
    ASSERT_FALSE(IsRectEmpty(&ink));
    EXPECT_LE(ink.left, box.left + 2);
    EXPECT_GE(ink.right, box.right - 2);
    // One unbroken shaft from end to end.
    int shaftY = -1;
    int longest = 0;
    for (int y = ink.top; y < ink.bottom; ++y) {
      const int run = InkInRow(y, ink.left, ink.right);
      if (run > longest) {
        longest = run;
        shaftY = y;
      }
    }
    EXPECT_GE(longest, (ink.right - ink.left) * 9 / 10);
    // Heads are taller than the shaft.
    const int mid = (ink.left + ink.right) / 2;
    EXPECT_GT(InkInColumn(ink.right - 3, ink.top, ink.bottom), InkInColumn(mid, ink.top, ink.bottom));
    const bool leftHead = index == 2;
    EXPECT_EQ(InkInColumn(ink.left + 3, ink.top, ink.bottom) > InkInColumn(mid, ink.top, ink.bottom), leftHead);
    EXPECT_GE(shaftY, 0);
  }
}

TEST_F(RendererShapesTest, LongDivisionBracketAndBars) {
  auto l = line({render_test::DivisionOf126By4()});
  NullDivisionHost host;
  ASSERT_TRUE(CompleteLongDivision(host, l->GetItem(0)));
  LayoutAndDraw(*l, "shapes_longdivision");
  CCharNodes* body = l->GetItem(0)->links.FindLink(LK_ARRAY);
  auto at = [&](int i) { return body->GetItem(i)->rect; };
  // 0 "4" | 2-4 "126" | 6-8 " 31", 10 "2" | 12-14 "12 " | 16-18 "  6" | ...
  const RECT divisor = at(0);
  RECT dividend = at(2);
  ExtendRect(dividend, at(4));
  RECT product = at(12);
  ExtendRect(product, at(13));
  const int rowHeight = divisor.bottom - divisor.top;
  // The bracket stands between divisor and dividend, as tall as the row.
  const RECT bracket =
      InkBox(RECT{divisor.right, dividend.top - rowHeight / 2, dividend.left, dividend.bottom + rowHeight / 2});
  ASSERT_FALSE(IsRectEmpty(&bracket));
  EXPECT_GE(bracket.bottom - bracket.top, rowHeight * 8 / 10);
  // The bar over the dividend runs from the bracket to the dividend's end, and the bar
  // under the first product as wide as that product with the difference below it.
  EXPECT_GE(InkInRow(dividend.top - 1, divisor.right + 1, dividend.right), (dividend.right - divisor.right) * 9 / 10);
  EXPECT_EQ(InkInRow(dividend.top - 1, dividend.right + 2, dividend.right + 12), 0);
  EXPECT_GE(InkInRow(product.bottom, product.left, product.right), (product.right - product.left) * 9 / 10);
}

TEST_F(RendererShapesTest, WrittenAdditionOperatorAndBar) {
  auto l = line({[](CCharNodes& seq) {
    CCharNode* node = seq.AppendNode(CCharNode::FromEntity("HissanPlus", NK_MATH, &seq));
    node->flags |= NF_BASELINE;
    CCharNodes* body =
        AddChild(*node, LK_ARRAY, {c('1'), c('2'), ent("NewLine"), c('3'), c('4'), ent("NewLine"), c('4'), c('6')});
    body->baselineIndex = 1;
    return node;
  }});
  LayoutAndDraw(*l, "shapes_addition");
  const CCharNode* node = l->GetItem(0);
  CCharNodes* body = node->links.FindLink(LK_ARRAY);
  RECT second = body->GetItem(3)->rect;
  ExtendRect(second, body->GetItem(4)->rect);
  const RECT result = body->GetItem(6)->rect;
  // The operator stands left of the second operand, on its band.
  const RECT plus = InkBox(RECT{node->rect.left, second.top, second.left, second.bottom});
  ASSERT_FALSE(IsRectEmpty(&plus));
  // The bar runs between the second operand and the result, from the operator to the end.
  int barY = -1;
  for (int y = second.bottom - 4; y < result.top + 2 && barY < 0; ++y) {
    if (InkInRow(y, plus.left, second.right) >= (second.right - plus.left) * 9 / 10) barY = y;
  }
  EXPECT_GE(barY, 0);
}

}  // namespace
