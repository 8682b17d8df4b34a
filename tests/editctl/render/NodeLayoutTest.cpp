// Geometry of laid-out sequences: where scripts, limits, fraction parts, radicands,
// array columns and the pen end up, checked as relations between rectangles.
#include "editctl/render/NodeLayout.h"
#include "editctl/render/LongDivision.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "editctl/render/FontSet.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiQt.h"
#include "tests/editctl/model/ModelFixture.h"
#include "tests/editctl/render/RenderFixture.h"

namespace {

using namespace model_test;
using render_test::NullDivisionHost;

int CentreY(const RECT& r) { return (r.top + r.bottom) / 2; }
int CentreX(const RECT& r) { return (r.left + r.right) / 2; }

class NodeLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dc_ = CreateRecordingDC();
    fonts_.SetFaceName("MS UI Gothic");
    fonts_.CreateFonts(dc_, 12);  // H = 16, G = 2
    holder_.fonts = &fonts_;
  }
  void TearDown() override { DeleteDC(dc_); }

  // Lays out seq with the pen at (x, y); the pen's x afterwards.
  int Layout(CCharNodes& seq, int x = 0, int y = 0) {
    LayoutCharNodes(holder_, dc_, &seq, &x, &y, 0, true, false, nullptr);
    return x;
  }
  RECT Child(CCharNode* node, int kind) {
    CCharNodes* seq = node->links.FindLink(kind);
    EXPECT_NE(seq, nullptr) << "link " << kind;
    return seq ? seq->rect : RECT{};
  }

  HDC dc_ = nullptr;
  CFontSet fonts_;
  LayoutHolder holder_;
};

TEST_F(NodeLayoutTest, SpaceWidthsFollowTheFontSetHeight) {
  ASSERT_EQ(fonts_.PixelHeight(), 16);
  const struct {
    const char* entity;
    int width;
  } cases[] = {{"DoubleSpace", 16}, {"HalfSpace", 8}, {"QuarterSpace", 4}, {"Space", 6}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.entity);
    auto l = line({ent(row.entity)});
    Layout(*l, 10, 0);
    const RECT r = l->GetItem(0)->rect;
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.right - r.left, row.width);
    EXPECT_EQ(r.bottom - r.top, fonts_.GetSpaceHeight(2, 0, 0));
  }
}

// A character beyond U+FFFF is measured as one character, its UTF-16 pair: as wide as
// the same pair held as own text, in text and in a formula.
TEST_F(NodeLayoutTest, CharacterBeyondTheBmpIsMeasuredAsItsPair) {
  for (const int kind : {NK_TEXT, NK_MATH}) {
    SCOPED_TRACE(kind);
    auto single = line({c(U'\U0001D465', kind)});
    auto asText = line({txt(u"\U0001D465", kind)});
    const int width = Layout(*single);
    EXPECT_GT(width, 0);
    EXPECT_EQ(width, Layout(*asText));
  }
}

TEST_F(NodeLayoutTest, TabStopsByTheUnitAndSkipsACloseStop) {
  // S = 16, G = 2: unit 36; at x = 30 the stop at 36 is closer than 8, so 72.
  EXPECT_EQ(TabStopWidth(30, 16, 2, false), 42);
  EXPECT_EQ(TabStopWidth(30, 16, 2, true), 36);
  EXPECT_EQ(TabStopWidth(0, 16, 2, false), 36);
  EXPECT_EQ(TabStopWidth(20, 16, 2, false), 16);
  // A font set not built yet gives a unit of 0: no division by it.
  EXPECT_EQ(TabStopWidth(30, 0, 0, false), 0);
  EXPECT_EQ(TabStopWidth(30, 0, 0, true), 0);

  auto l = line({ent("Tab")});
  Layout(*l, 30, 0);
  const int s = fonts_.GetSpaceHeight(2, 0, 0);
  const RECT r = l->GetItem(0)->rect;
  EXPECT_EQ(r.left, 30);
  EXPECT_EQ(r.right, 30 + TabStopWidth(30, s, fonts_.GapUnit(), false));
}

// A character's scripts sit on the character: a superscript's middle a quarter of the
// character's cell below its top, a subscript's a third above its bottom, after a gap.
TEST_F(NodeLayoutTest, ScriptsOfACharacterSitOnItAfterAGap) {
  auto l = line({sup(c('x'), {c('2')}), sub(c('y'), {c('i')})});
  Layout(*l);
  CCharNode* x = l->GetItem(0);
  const RECT s = Child(x, LK_RSUP);
  EXPECT_NEAR(CentreY(s), x->rect.top + (x->rect.bottom - x->rect.top) / 4, 1);
  EXPECT_EQ(s.left, x->rect.right + fonts_.GapUnit());
  CCharNode* y = l->GetItem(1);
  const RECT b = Child(y, LK_RSUB);
  EXPECT_NEAR(CentreY(b), y->rect.bottom - (y->rect.bottom - y->rect.top) / 3, 1);
  EXPECT_GE(y->rect.left, s.right);  // the pen went past the script
}

TEST_F(NodeLayoutTest, FractionPartsStandAboveAndBelowTheBarCentred) {
  auto l = line({frac({c('x'), c('+'), c('1')}, {c('y')})});
  Layout(*l);
  CCharNode* bar = l->GetItem(0);
  const RECT num = Child(bar, LK_LIMIT_UPPER);
  const RECT den = Child(bar, LK_LIMIT_UNDER);
  EXPECT_LE(num.bottom, bar->rect.top);
  EXPECT_GE(den.top, bar->rect.bottom);
  EXPECT_NEAR(CentreX(num), CentreX(bar->rect), 1);
  EXPECT_NEAR(CentreX(den), CentreX(bar->rect), 1);
  EXPECT_GE(bar->rect.right, num.right);  // the bar spans the wider part
  EXPECT_EQ(bar->rect.bottom - bar->rect.top, MulDiv(16, 3, 15));
}

TEST_F(NodeLayoutTest, IntegralScriptsSitFurtherLeftThanOnOtherSymbols) {
  auto integral = line({sub(sup(ent("int"), {c('b')}), {c('a')})});
  auto sum = line({sub(sup(ent("sum"), {c('b')}), {c('a')})});
  Layout(*integral);
  Layout(*sum);
  CCharNode* i = integral->GetItem(0);
  CCharNode* s = sum->GetItem(0);
  const int w = i->rect.right - i->rect.left;
  const int gap = fonts_.GapUnit();
  // Right edge reached + G, less 1/16 (superscript) and 1/2 (subscript) of the width.
  EXPECT_EQ(Child(i, LK_RSUP).left, i->rect.right + gap - MulDiv(w, 1, 16));
  EXPECT_EQ(Child(i, LK_RSUB).left, i->rect.right + gap - MulDiv(w, 1, 2));
  EXPECT_EQ(Child(s, LK_RSUP).left, s->rect.right + gap);
  EXPECT_LT(Child(i, LK_RSUP).top, Child(i, LK_RSUB).top);
}

TEST_F(NodeLayoutTest, RadicalEnclosesItsRadicand) {
  auto l = line({script(LK_UNDER2, ent("sqrt"), {c('x'), c('+'), c('1')}), c('y')});
  const int penAfter = Layout(*l);
  CCharNode* root = l->GetItem(0);
  const RECT radicand = Child(root, LK_UNDER2);
  EXPECT_EQ(root->rect.top, radicand.top - fonts_.GapUnit());
  EXPECT_EQ(root->rect.bottom, radicand.bottom);
  EXPECT_GE(radicand.left, root->rect.right);
  EXPECT_GE(l->GetItem(1)->rect.left, radicand.right + 2 * fonts_.GapUnit());
  EXPECT_GT(penAfter, radicand.right);
}

TEST_F(NodeLayoutTest, OperatorMovesByOneGapAndAdvancesThree) {
  auto l = line({c('a'), ent("plus"), c('b')});
  Layout(*l);
  const int gap = fonts_.GapUnit();
  CCharNode* a = l->GetItem(0);
  CCharNode* plus = l->GetItem(1);
  CCharNode* b = l->GetItem(2);
  const int penBefore = a->rect.right + holder_.mathSpacing;
  EXPECT_EQ(plus->rect.left, penBefore + gap);
  EXPECT_EQ(b->rect.left, plus->rect.right - gap + 3 * gap);
}

TEST_F(NodeLayoutTest, ArrayColumnsOfTabSeparatedRowsLineUp) {
  // Three rows "a<tab>b", "www<tab>c", "d<tab>e" in the body of an array node.
  auto l = line({[](CCharNodes& seq) {
    CCharNode* node = seq.AppendNode(CCharNode::FromEntity("Table", NK_MATH, &seq));
    AddChild(*node, LK_ARRAY,
             {c('a'), ent("Tab"), c('b'), ent("NewLine"), c('w'), c('w'), c('w'), ent("Tab"), c('c'),
              ent("NewLine"), c('d'), ent("Tab"), c('e')});
    return node;
  }});
  Layout(*l);
  CCharNodes* body = l->GetItem(0)->links.FindLink(LK_ARRAY);
  ASSERT_NE(body, nullptr);
  const RECT b = body->GetItem(2)->rect;
  const RECT cc = body->GetItem(8)->rect;
  const RECT e = body->GetItem(12)->rect;
  EXPECT_EQ(b.left, cc.left);
  EXPECT_EQ(b.left, e.left);
  // Rows stacked downwards, first columns starting together.
  EXPECT_LT(body->GetItem(0)->rect.top, body->GetItem(4)->rect.top);
  EXPECT_LT(body->GetItem(4)->rect.top, body->GetItem(10)->rect.top);
  EXPECT_EQ(body->GetItem(0)->rect.left, body->GetItem(4)->rect.left);
  EXPECT_GT(body->GetItem(3)->rect.top, body->GetItem(0)->rect.top - 1);
}

TEST_F(NodeLayoutTest, EquationArrayRightAlignsTheFirstColumn) {
  // "x<tab>=<tab>1" over "wwx<tab>=<tab>22" in an equation array body.
  auto l = line({[](CCharNodes& seq) {
    CCharNode* node = seq.AppendNode(CCharNode::FromEntity("Table", NK_MATH, &seq));
    CCharNodes* body = AddChild(*node, LK_ARRAY,
                                {c('x'), ent("Tab"), c('='), ent("Tab"), c('1'), ent("NewLine"), c('w'), c('w'),
                                 c('x'), ent("Tab"), c('='), ent("Tab"), c('2'), c('2')});
    body->flags |= CCharNodes::SF_EQNARRAY;
    return node;
  }});
  Layout(*l);
  CCharNodes* body = l->GetItem(0)->links.FindLink(LK_ARRAY);
  ASSERT_NE(body, nullptr);
  auto at = [&](int i) { return body->GetItem(i)->rect; };
  EXPECT_EQ(at(0).right, at(8).right);  // x under x: right-aligned first column
  EXPECT_EQ(at(2).left, at(10).left);   // the "=" column starts together
  EXPECT_EQ(at(4).left, at(12).left);   // and so does the last one
  EXPECT_LT(at(6).left, at(0).left);    // "ww" reaches further left
}

TEST_F(NodeLayoutTest, ANodeThatThrowsIsSkippedAndThePenStillAdvances) {
  holder_.showLineStyleLabels = true;
  int thrown = 0;
  holder_.wordStyleLabel = [&](int) -> std::u16string {
    ++thrown;
    throw std::runtime_error("label");
  };
  auto l = line({c('a'), fbox({c('x')}, NK_MATH, 20), c('b')});
  const int pen = Layout(*l);
  EXPECT_EQ(thrown, 1);
  CCharNode* box = l->GetItem(1);
  CCharNode* b = l->GetItem(2);
  EXPECT_GT(box->rect.right, box->rect.left);
  EXPECT_GE(b->rect.left, box->rect.right);
  EXPECT_GT(pen, b->rect.left);
}

TEST_F(NodeLayoutTest, EquationNumberReservesItsLabelOnTheLeft) {
  // The label's room lies inside the box, between the node before it and the number.
  auto plain = line({c('3'), fbox({c('x')}, NK_MATH, QLBOX_NORMAL)});
  auto numbered = line({c('3'), fbox({c('x')}, NK_MATH, QLBOX_EQNO)});
  Layout(*plain, 100);
  Layout(*numbered, 100);
  const CCharNode* box = numbered->GetItem(1);
  const CCharNode* number = box->links.FindLink(LK_UNDER)->GetItem(0);
  const CCharNode* plainNumber = plain->GetItem(1)->links.FindLink(LK_UNDER)->GetItem(0);
  EXPECT_GE(box->rect.left, numbered->GetItem(0)->rect.right);
  EXPECT_GT(number->rect.left, plainNumber->rect.left);
  EXPECT_GT(box->rect.bottom, plain->GetItem(1)->rect.bottom);
}

TEST_F(NodeLayoutTest, PicturesTakeTheirScaledSizeByAlignment) {
  struct Case {
    int align;
    bool advances;
  };
  for (const Case row : {Case{0, true}, Case{2, true}, Case{4, false}}) {
    SCOPED_TRACE(row.align);
    holder_.pictureGeometry = [&](const IPictureData&) { return PictureGeometry{40, 30, row.align}; };
    auto l = line({c('a')});
    l->GetItem(0)->InsertPictureBefore(NK_TEXT, std::make_unique<FakePicture>(1));
    const int y = 50;
    int x = 10;
    int penY = y;
    LayoutCharNodes(holder_, dc_, l.get(), &x, &penY, 0, true, false, nullptr);
    const RECT r = l->GetItem(0)->rect;
    EXPECT_EQ(r.right - r.left, 40);
    EXPECT_EQ(r.bottom - r.top, 30);
    if (row.align == 0) {
      EXPECT_EQ(r.top, y);
    }
    if (row.align == 2) {
      EXPECT_EQ(r.bottom, y + fonts_.GetSpaceHeight(2, 0, 0));
    }
    EXPECT_EQ(l->GetItem(1)->rect.left >= r.right, row.advances);
  }
}

TEST_F(NodeLayoutTest, WakachigakiMarkTextsByType) {
  int length = 0;
  EXPECT_EQ(std::u16string(GetWakachigakiMarkText(4, true, &length)), u"A");
  EXPECT_EQ(length, 1);
  EXPECT_EQ(std::u16string(GetWakachigakiMarkText(99, false, nullptr)), u"0");
}

TEST_F(NodeLayoutTest, LongDivisionRowsStandInTheirColumns) {
  auto l = line({render_test::DivisionOf126By4()});
  NullDivisionHost host;
  ASSERT_TRUE(CompleteLongDivision(host, l->GetItem(0)));
  Layout(*l, 40, 20);
  CCharNodes* body = l->GetItem(0)->links.FindLink(LK_ARRAY);
  ASSERT_NE(body, nullptr);
  auto at = [&](int i) { return body->GetItem(i)->rect; };
  // 0 "4" | 2-4 "126" | 6-8 " 31", 10 "2" | 12-14 "12 " | 16-18 "  6" | ...
  EXPECT_LE(at(0).right, at(2).left);   // divisor left of the dividend
  EXPECT_EQ(at(0).top, at(2).top);      // on the same line
  EXPECT_EQ(at(7).left, at(3).left);    // quotient 3 over the 2
  EXPECT_EQ(at(8).left, at(4).left);    // quotient 1 over the 6
  EXPECT_LE(at(7).bottom, at(3).top);
  EXPECT_EQ(at(12).left, at(2).left);   // product 12 under 12
  EXPECT_GT(at(12).top, at(2).bottom);
  EXPECT_EQ(at(18).left, at(4).left);   // 6 brought down under the 6
  EXPECT_GT(at(18).top, at(12).bottom);
}

TEST(LayoutRects, ScaleAndExtend) {
  RECT r{10, 20, 30, 40};
  EXPECT_FALSE(ScaleRect(r, POINT{96, 96}, POINT{96, 96}));
  EXPECT_FALSE(ScaleRect(r, POINT{0, 96}, POINT{192, 192}));
  EXPECT_TRUE(ScaleRect(r, POINT{96, 96}, POINT{192, 48}));
  EXPECT_EQ(r.left, 20);
  EXPECT_EQ(r.right, 60);
  EXPECT_EQ(r.top, 10);
  EXPECT_EQ(r.bottom, 20);
  RECT empty{};
  ExtendRect(empty, RECT{1, 2, 3, 4});
  EXPECT_EQ(empty.right, 3);
  ExtendRect(empty, RECT{-5, 0, 2, 10});
  EXPECT_EQ(empty.left, -5);
  EXPECT_EQ(empty.bottom, 10);
}

}  // namespace
