// Node navigation and geometry over hand-placed rectangles: flat order across lines,
// wrapped rows, vertical neighbours, rectangle unions and aligned-array columns.
#include <gtest/gtest.h>

#include "editctl/model/NodeGeometry.h"
#include "platform/win/VirtualKeys.h"
#include "tests/editctl/model/NavigationFixture.h"

namespace model_test {
namespace {

// Runs during static initialisation, so the environment is registered before the tests start.
// gtest takes ownership of the object, and it must not be deleted here.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new CodeTableEnvironment);

// Two lines "pq" and "rs^2"; the script ends with its Null node.
TEST(NodeNavigation, FlatOrderAcrossLines) {
  NavDocument doc;
  NavLine& first = doc.Add({c('p'), c('q')});
  NavLine& second = doc.Add({c('r'), sup(c('s'), {c('2')})});
  CCharNode* p = first.GetItem(0);
  CCharNode* q = first.GetItem(1);
  CCharNode* r = second.GetItem(0);
  CCharNode* s = second.GetItem(1);
  CCharNode* two = s->links.GetItem(0)->GetItem(0);
  CCharNode* closing = s->links.GetItem(0)->GetItem(1);
  // The flat positions are r, s, the 2 and the Null node that ends the script, so a closing Null
  // counts as a stop of its own.
  ASSERT_EQ(second.FlatNodeCount(), 4);
  // The first argument lets a step leave the line, and the second follows flat order instead of
  // staying in the sequence. From s, (false, true) goes down into the script, while (false, false)
  // from r just takes the next sibling.
  struct Case {
    const char* what;
    CCharNode* got;
    CCharNode* expected;
  } cases[] = {
      {"next in line order leaves the line", q->GetNext(true, true), r},
      {"next flat enters a script", s->GetNext(false, true), two},
      {"next in the sequence skips the script", r->GetNext(false, false), s},
      {"last flat node of the last line", closing->GetNext(true, true), nullptr},
      {"last flat node without line order", q->GetNext(false, true), nullptr},
      {"previous in line order enters the previous line", r->GetPrev(true, true), q},
      {"previous flat leaves a script", closing->GetPrev(false, true), two},
      {"first of a sequence has no previous", two->GetPrev(false, false), nullptr},
      {"first line has no previous", p->GetPrev(true, true), nullptr},
  };
  for (const Case& k : cases) EXPECT_EQ(k.got, k.expected) << k.what;

  // This sequence is neither a line nor inside one, so there is no flat list and no neighbouring
  // line to step to; both calls give null.
  CCharNodes free;
  CCharNode* loose = free.AppendNewNode(NK_MATH, 'x');
  EXPECT_EQ(loose->GetNext(true, true), nullptr);
  EXPECT_EQ(loose->GetPrev(false, true), nullptr);
}

TEST(NodeNavigation, WrapRowAndDistance) {
  NavDocument doc;
  NavLine& line = doc.Add({c('a'), c('b'), c('c'), c('d'), c('e'), c('f')});
  // The row starts become 0, 3 and 6, where 6 is only the end mark, so there are two rows: a b c
  // and d e f.
  line.Wrap({3});
  EXPECT_EQ(line.GetItem(1)->GetWrapRow(), 0);
  EXPECT_EQ(line.GetItem(4)->GetWrapRow(), -1) << "the last row";

  CCharNode* a = line.GetItem(0);
  Place(a, 10, 0, 20, 20);
  // The distance is measured from the middle of the left edge, here (10, 10). The three points lie
  // 7 above it, 4 to the right, and 3 right and 4 down, which gives 5.
  EXPECT_EQ(a->DistanceToPoint(POINT{10, 3}), 7.0);
  EXPECT_EQ(a->DistanceToPoint(POINT{14, 10}), 4.0);
  EXPECT_EQ(a->DistanceToPoint(POINT{13, 14}), 5.0);
}

// a frac(xz / y) b, the fraction's parts above and below the line's middle.
class FractionGeometry : public ::testing::Test {
 protected:
  // The Null nodes get rectangles too, because they count in the unions: the one in the numerator
  // extends it to 40. The denominator starts at 22, not at 10, so that the choice of the nearest
  // node can be tested.
  void SetUp() override {
    line = &doc.Add({c('a'), frac({c('x'), c('z')}, {c('y')}), c('b')});
    fraction = line->GetItem(1);
    numerator = fraction->links.FindLink(LK_LIMIT_UPPER);
    denominator = fraction->links.FindLink(LK_LIMIT_UNDER);
    Place(line->GetItem(0), 0, 10, 10, 30);
    Place(fraction, 10, 18, 40, 22);
    Place(numerator->GetItem(0), 10, 0, 20, 15);
    Place(numerator->GetItem(1), 20, 0, 30, 15);
    Place(numerator->GetItem(2), 30, 0, 40, 15);
    Place(denominator->GetItem(0), 22, 25, 32, 40);
    Place(denominator->GetItem(1), 32, 25, 40, 40);
    Place(line->GetItem(2), 40, 10, 50, 30);
  }
  NavDocument doc;
  NavLine* line = nullptr;
  CCharNode* fraction = nullptr;
  CCharNodes* numerator = nullptr;
  CCharNodes* denominator = nullptr;
};

TEST_F(FractionGeometry, NumeratorAndDenominatorAreVerticalNeighbours) {
  CCharNode* x = numerator->GetItem(0);
  CCharNode* z = numerator->GetItem(1);
  CCharNode* y = denominator->GetItem(0);
  EXPECT_EQ(x->FindVerticalNeighbor(VK_DOWN, -1), y);
  // The left edge of y is 22, which falls in z (20 to 30). The given 12 in the next check falls in
  // x (10 to 20), so the same key leads to another node.
  EXPECT_EQ(y->FindVerticalNeighbor(VK_UP, -1), z) << "nearest to y's left edge";
  EXPECT_EQ(y->FindVerticalNeighbor(VK_UP, 12), x) << "keeping the given x";
  EXPECT_EQ(x->FindVerticalNeighbor(VK_UP, -1), nullptr) << "nothing above in a single line";
  EXPECT_EQ(x->FindVerticalNeighbor(VK_LEFT, -1), nullptr);
}

TEST_F(FractionGeometry, RectanglesWithLinks) {
  RECT full{};
  fraction->GetRectWithLinks(full);
  // The union of the bar (10, 18, 40, 22), the numerator (10, 0, 40, 15) and the denominator (22,
  // 25, 40, 40).
  EXPECT_EQ(full, (RECT{10, 0, 40, 40}));
  // SetUp places only nodes, so this sequence rectangle can come only from the call above.
  EXPECT_EQ(numerator->rect, (RECT{10, 0, 40, 15})) << "recomputed on the way";

  RECT withoutScripts{};
  CCharNode* b = line->GetItem(2);
  AddChild(*b, LK_RSUP, {c('2')});
  Place(b->links.GetItem(0)->GetItem(0), 50, 0, 55, 8);
  Place(b->links.GetItem(0)->GetItem(1), 55, 0, 56, 8);
  // With both flags set, the script of b is left out and the result is b's own rectangle. With
  // both clear, the script, 50 to 56 wide and 0 to 8 high, moves the right edge to 56 and the top
  // to 0.
  b->AccumulateRect(withoutScripts, true, true);
  EXPECT_EQ(withoutScripts, (RECT{40, 10, 50, 30}));
  b->AccumulateRect(withoutScripts, false, false);
  EXPECT_EQ(withoutScripts, (RECT{40, 0, 56, 30}));

  // The flag adds a margin above and below. The bar is 22 - 18 = 4 high, so the margin is 1; the
  // height of the whole union, 40, would have given 10.
  fraction->flags |= NF_BASELINE;
  fraction->GetRectWithLinks(full);
  EXPECT_EQ(full, (RECT{10, -1, 40, 41})) << "a quarter of the node's own height (4) each way";

  // The move reaches the nodes below the links as well: the bar goes from (10, 18) to (15, 118)
  // and y from (22, 25) to (27, 125).
  fraction->OffsetRect(5, 100);
  EXPECT_EQ(fraction->rect, (RECT{15, 118, 45, 122}));
  EXPECT_EQ(denominator->GetItem(0)->rect, (RECT{27, 125, 37, 140}));
  EXPECT_EQ(line->GetItem(0)->rect, (RECT{0, 10, 10, 30})) << "siblings stay";

  CCharNodes empty;
  RECT kept{1, 2, 3, 4};
  // An empty sequence must not pull the accumulated rectangle towards 0, 0; it leaves it unchanged
  // and keeps a zero rectangle itself.
  AccumulateSequenceRect(empty, kept, false, true);
  EXPECT_EQ(kept, (RECT{1, 2, 3, 4}));
  EXPECT_EQ(empty.rect, RECT{});
}

TEST(NodeNavigation, UpAndDownAcrossLinesKeepX) {
  NavDocument doc;
  NavLine& first = doc.Add({c('p'), c('q'), c('r')});
  NavLine& second = doc.Add({c('s'), c('t'), c('u')});
  PlaceRow(first, 10, 0, 20);
  PlaceRow(second, 10, 30, 50);
  CCharNode* q = first.GetItem(1);
  CCharNode* t = second.GetItem(1);
  // An x of -1 stands for the left edge of the starting node, while -5 is taken as a real position
  // left of the line. Node edges touch: t starts at 10, where p ends and q begins, and q is the
  // expected answer.
  struct Case {
    const char* what;
    CCharNode* from;
    int key;
    int x;
    CCharNode* expected;
  } cases[] = {
      {"up from t at its left edge", t, VK_UP, -1, q},
      {"up keeping x 25", t, VK_UP, 25, first.GetItem(2)},
      {"up left of every node", t, VK_UP, -5, first.GetItem(0)},
      {"down from q at its left edge: the same column", q, VK_DOWN, -1, t},
      {"down keeping x 5: the node under x", q, VK_DOWN, 5, second.GetItem(0)},
      {"down left of every node: the first node", q, VK_DOWN, -5, second.GetItem(0)},
      {"down right of every node: the last node", q, VK_DOWN, 40, second.GetItem(2)},
      {"down from the last line", t, VK_DOWN, -1, nullptr},
      {"up from the first line", q, VK_UP, -1, nullptr},
  };
  for (const Case& k : cases) EXPECT_EQ(k.from->FindVerticalNeighbor(k.key, k.x), k.expected) << k.what;
}

TEST(NodeNavigation, UpAndDownAcrossWrappedRows) {
  NavDocument doc;
  NavLine& line = doc.Add({c('a'), c('b'), c('c'), c('d'), c('e'), c('f')});
  line.Wrap({3});
  // Both rows belong to one line, so the target must be found by wrapped row and not through the
  // next line. Node 4 gets column 1 and top 30, directly below node 1.
  for (int i = 0; i < 6; ++i) {
    const int column = i % 3;
    const int top = i < 3 ? 0 : 30;
    Place(line.GetItem(i), column * 10, top, column * 10 + 10, top + 20);
  }
  EXPECT_EQ(line.GetItem(4)->FindVerticalNeighbor(VK_UP, -1), line.GetItem(1));
  EXPECT_EQ(line.GetItem(1)->FindVerticalNeighbor(VK_DOWN, -1), line.GetItem(4));
  // The given 15 replaces the left edge of c, which is 20, so the answer is e (10 to 20) and not f
  // below c.
  EXPECT_EQ(line.GetItem(2)->FindVerticalNeighbor(VK_DOWN, 15), line.GetItem(4));
  EXPECT_EQ(line.GetItem(3)->FindVerticalNeighbor(VK_UP, -1), line.GetItem(0)) << "from a row start";
  EXPECT_EQ(line.GetItem(0)->FindVerticalNeighbor(VK_DOWN, -1), line.GetItem(3)) << "row start to row start";
}

TEST(NodeNavigation, BoxedThroughNext) {
  NavDocument doc;
  NavLine& line = doc.Add({fbox({c('z')}), c('a'), fbox({txt(u"w")}), c('b'), c('c')});
  // The three nodes asked about all have a node after them, so the answers differ only through the
  // box and its content.
  EXPECT_TRUE(line.GetItem(0)->IsBoxedThroughNext());
  EXPECT_FALSE(line.GetItem(2)->IsBoxedThroughNext()) << "text inside the box";
  EXPECT_FALSE(line.GetItem(1)->IsBoxedThroughNext()) << "not boxed";
}

// An aligned array whose body is "p \n q r \n s Null": three columns.
class AlignedColumns : public ::testing::Test {
 protected:
  // The body positions are p 0, line feed 1, q 2, r 3, line feed 4, s 5 and Null 6. Each node is
  // 10 wide, so its left edge is its position times 10.
  void SetUp() override {
    line = &doc.Add({aligned({c('p'), c('\n'), c('q'), c('r'), c('\n'), c('s')})});
    array = line->GetItem(0);
    body = array->links.FindLink(LK_ARRAY);
    for (int i = 0; i < body->GetCount(); ++i) Place(body->GetItem(i), i * 10, 0, i * 10 + 10, 20);
    line->host = &host;
  }
  NavDocument doc;
  NavLine* line = nullptr;
  CCharNode* array = nullptr;
  CCharNodes* body = nullptr;
  FakeHost host;
};

TEST_F(AlignedColumns, BoundariesIndexesAndRects) {
  ASSERT_EQ(body->GetCount(), 7);
  // Two line feeds give 3, so the result is the number of columns and not of line feeds.
  EXPECT_EQ(CountSeparators(*body), 3);
  // The end of a column is the line feed that closes it, or the Null node for the last one. Column
  // 1 therefore runs from 2 to 4 and column 2 from 5 to 6, and there is no column 3.
  struct Case {
    int n;
    bool end;
    int expected;  // index in the body, -1 for none
  } cases[] = {{0, false, 0}, {0, true, 1}, {1, false, 2},  {1, true, 4},
               {2, false, 5}, {2, true, 6}, {3, false, -1}, {3, true, -1}};
  for (const Case& k : cases) {
    CCharNode* got = GetColumnBoundary(*body, k.n, k.end);
    EXPECT_EQ(got, k.expected < 0 ? nullptr : body->GetItem(k.expected)) << k.n << " " << k.end;
  }
  EXPECT_EQ(body->GetItem(3)->GetColumnIndex(), 1);
  EXPECT_EQ(body->GetItem(4)->GetColumnIndex(), 1) << "a separator ends its own column";
  // The array node itself stands in the line and not in an aligned body, so it has no column.
  EXPECT_EQ(array->GetColumnIndex(), -1);

  RECT column{};
  // Positions 2 to 4 are joined, 20 to 50, so the closing line feed is part of the column's
  // rectangle.
  GetColumnRect(*body, column, 1, false);
  EXPECT_EQ(column, (RECT{20, 0, 50, 20}));
  // A column that does not exist clears the rectangle; the result of the call before must not
  // remain in it.
  GetColumnRect(*body, column, 3, false);
  EXPECT_EQ(column, RECT{});

  // The body is unchanged, so only the flag on the owning node makes its line feeds act as column
  // ends.
  array->flags &= ~NF_BASELINE;
  EXPECT_EQ(CountSeparators(*body), 0) << "not an aligned array any more";
  EXPECT_EQ(GetColumnBoundary(*body, 0, false), nullptr);
}

TEST_F(AlignedColumns, MoveToNextColumnInsertsASeparator) {
  body->baselineIndex = 1;
  CCharNode* q = body->GetItem(2);
  host.control = true;
  // A line feed goes in directly before q, which moves from position 2 to 3 and now starts column
  // 2. The same node is returned, so the caret stays with it.
  EXPECT_EQ(q->MoveToNextColumn(), q);
  EXPECT_EQ(body->GetItem(2)->ch, u'\n');
  EXPECT_EQ(body->baselineIndex, 1) << "Ctrl held";
  EXPECT_EQ(host.recorded, 1);

  host.control = false;
  // The new line feed shifted r from position 3 to 4 and from column 1 to 2.
  CCharNode* r = body->GetItem(4);
  EXPECT_EQ(r->GetColumnIndex(), 2);
  // Set to the column of r, so that without Ctrl the move to column 3 takes the baseline along.
  body->baselineIndex = 2;
  EXPECT_EQ(r->MoveToNextColumn(), r);
  EXPECT_EQ(body->baselineIndex, 3);
  EXPECT_EQ(CheckInvariants(*line), "");

  // The node is still in an aligned body, so the missing control alone makes the call return null.
  line->host = nullptr;
  EXPECT_EQ(r->MoveToNextColumn(), nullptr) << "no owner control";
  EXPECT_EQ(line->GetItem(0)->MoveToNextColumn(), nullptr) << "not in an aligned body";
}

TEST(NodeNavigation, MoveToNextColumnOfWrittenDivision) {
  NavDocument doc;
  FakeHost host;
  NavLine& line = doc.Add({aligned({c('p'), c('\n'), c('q')}, "HissanDiv")});
  line.host = &host;
  CCharNodes* body = line.GetItem(0)->links.FindLink(LK_ARRAY);
  // This entity steps to the first node of an existing next column, from p to q, without inserting
  // a separator, so no change is recorded.
  EXPECT_EQ(body->GetItem(0)->MoveToNextColumn(), body->GetItem(2)) << "the next column exists";
  EXPECT_EQ(host.recorded, 0);
  const int before = body->GetCount();
  // q is in the last column, so this time the body has to grow: from four nodes, p, line feed, q
  // and Null, to five. The node returned is the last one of the body, and one change is recorded.
  CCharNode* added = body->GetItem(2)->MoveToNextColumn();
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(body->GetCount(), before + 1);
  EXPECT_EQ(added, body->GetLast());
  EXPECT_EQ(host.recorded, 1);
}

}  // namespace
}  // namespace model_test
