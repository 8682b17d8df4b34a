/*
 * Pins down the rectangle helpers on plain values, without a window: when a rectangle counts as
 * empty, how edges move, and how two rectangles combine. Null pointers are part of the contract: a
 * null rectangle is empty, and the changing functions return FALSE for one.
 */
#include "platform/win/Rect.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

TEST(Rect, EmptyMeansNoWidthOrNoHeight) {
  const std::pair<RECT, bool> cases[] = {
      {RECT{0, 0, 1, 1}, false},
      {RECT{-4, -4, -2, -1}, false},
      {RECT{}, true},
      {RECT{5, 5, 5, 20}, true},  // no width
      {RECT{5, 5, 20, 5}, true},  // no height
      {RECT{9, 0, 3, 4}, true},   // inverted
  };
  for (const auto& [r, empty] : cases) EXPECT_EQ(IsRectEmpty(&r) != FALSE, empty) << r.left << "," << r.right;
  EXPECT_TRUE(IsRectEmpty(nullptr));
  // The width is right minus left without clamping: 3 - 9 = -6 for an inverted rectangle.
  EXPECT_EQ(Width(RECT{9, 0, 3, 4}), -6);
  EXPECT_EQ(Height(RECT{0, 2, 0, 7}), 5);
}

TEST(Rect, OffsetAndInflateMoveTheEdges) {
  // The same rectangle passes through the steps below, so each expected value builds on the one
  // before.
  RECT r{1, 2, 3, 4};
  EXPECT_TRUE(OffsetRect(&r, 10, -5));
  EXPECT_EQ(r, (RECT{11, -3, 13, -1}));
  EXPECT_TRUE(InflateRect(&r, 2, 1));
  EXPECT_EQ(r, (RECT{9, -4, 15, 0}));
  EXPECT_TRUE(InflateRect(&r, -3, 0));  // shrinking past zero width inverts it
  EXPECT_EQ(r, (RECT{12, -4, 12, 0}));
  EXPECT_FALSE(OffsetRect(nullptr, 1, 1));
  EXPECT_FALSE(InflateRect(nullptr, 1, 1));
  // Takes the rectangle by value and returns the moved one.
  EXPECT_EQ(ShiftedRect(RECT{1, 2, 3, 4}, -1, 1), (RECT{0, 3, 2, 5}));
}

// UnionRect passes over empty rectangles; BoundingRect counts their edges.
TEST(Rect, UnionPassesOverEmptyRectanglesBoundingCountsThem) {
  struct Case {
    RECT a, b;
    RECT unionRect;
    BOOL unionResult;
    RECT bounds;
  };
  const Case cases[] = {
      {{0, 0, 10, 10}, {5, 5, 20, 8}, {0, 0, 20, 10}, TRUE, {0, 0, 20, 10}},
      {{0, 0, 10, 10}, {30, 2, 30, 40}, {0, 0, 10, 10}, TRUE, {0, 0, 30, 40}},     // b has no width
      {{7, 7, 7, 9}, {1, 2, 3, 4}, {1, 2, 3, 4}, TRUE, {1, 2, 7, 9}},              // a has no width
      {{7, 7, 7, 9}, {50, 1, 60, 1}, {0, 0, 0, 0}, FALSE, {7, 1, 60, 9}},          // both empty
      {{-5, -5, -1, -1}, {2, 2, 4, 4}, {-5, -5, 4, 4}, TRUE, {-5, -5, 4, 4}},
  };
  for (const Case& c : cases) {
    // The filler shows that the result is written even when UnionRect returns FALSE: with two
    // empty operands it must become all zeros.
    RECT out{99, 99, 99, 99};
    EXPECT_EQ(UnionRect(&out, &c.a, &c.b), c.unionResult);
    EXPECT_EQ(out, c.unionRect);
    EXPECT_EQ(BoundingRect(c.a, c.b), c.bounds);
  }
  RECT r{0, 0, 1, 1};
  const RECT add{4, 4, 6, 6};
  EXPECT_TRUE(UnionRect(&r, &r, &add));  // the result may be an operand
  EXPECT_EQ(r, (RECT{0, 0, 6, 6}));
  EXPECT_FALSE(UnionRect(nullptr, &r, &add));
}

}  // namespace
