/*
 * Checks how the content of a span or ruby box is gathered into one rectangle per display row, and
 * how a monochrome marker bitmap is drawn from those rows. No layout runs: the tests set node
 * rectangles by hand, build a CCharRects from the node, then read its rows or probe single pixels.
 * Bitmap pixels count from the top-left corner that CreateMarkerBitmap reports, so a screen
 * position has to be shifted by that corner before it is probed.
 */
#include "editctl/model/CharRects.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>

#include <memory>

#include "ModelFixture.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiQt.h"

namespace {

using model_test::ParseElement;

// A span node whose content wraps over three display rows, with hand-set rectangles:
//   row 1: icon room of the node (10..20), then letters 20..30 and 30..40 at y 10..30
//   row 2: letters 0..10 and 10..20 at y 40..62
//   row 3: a letter 0..10 at y 70..90, then the Null placeholder (no rectangle)
struct SpanFixture {
  explicit SpanFixture(const char* markup = "<span/>") {
    node.flags |= NF_SPAN;
    node.rect = {10, 10, 20, 30};
    node.SetSpanData(std::make_unique<CSpanData>(&node, ParseElement(markup)));
    content = node.links.GetOrAddLink(LK_SPAN);
    // Letters within a row differ in height on purpose, such as 10..30 beside 12..28, so a row's
    // rectangle must be the union of its letters and not a copy of the first.
    const RECT rects[] = {{20, 10, 30, 30}, {30, 12, 40, 28}, {0, 40, 10, 60}, {10, 40, 20, 62}, {0, 70, 10, 90}};
    for (const RECT& r : rects) content->AppendNewNode(NK_TEXT, u'a')->rect = r;
    // Its empty rectangle must neither start a fourth row nor pull the bounding top from 10 up to
    // 0.
    content->AppendNewNode(NK_MATH, 0);
  }
  CCharNode node;
  CCharNodes* content = nullptr;
};

class FakeControl : public ISpanControl {
 public:
  HFONT CreateReducedNodeFont(const CCharNode& node) override {
    // A negative height asks GDI for a character height of 12, not a cell height. Nodes other than
    // ruby boxes get no reduced font.
    return node.IsRubyBox() ? CreateFontW(-12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, u"DejaVu Sans") : nullptr;
  }
  int CaretWidth() const override { return caretWidth; }
  HIMAGELIST LinkIcons() const override { return nullptr; }
  int caretWidth = 1;
};

// Owns a bitmap for a test.
struct BitmapHolder {
  explicit BitmapHolder(HBITMAP h) : bitmap(h) {}
  ~BitmapHolder() {
    if (bitmap) DeleteObject(bitmap);
  }
  // The mask drops the alpha byte, so an opaque white pixel, 0xFFFFFFFF, still compares equal.
  bool White(int x, int y) const { return (GdiBitmapImage(bitmap)->pixel(x, y) & 0xFFFFFF) == 0xFFFFFF; }
  HBITMAP bitmap;
};

TEST(CharRectsTest, SpanOverThreeRows) {
  SpanFixture span;
  CCharRects rects(nullptr, &span.node);
  ASSERT_EQ(rects.GetCount(), 3);
  // The node's own rectangle, 10..20, is left out because a plain span has no icon; the anchor
  // test expects this row to start at 10 instead.
  EXPECT_EQ(rects[0], (RECT{20, 10, 40, 30}));
  EXPECT_EQ(rects[1], (RECT{0, 40, 20, 62}));
  EXPECT_EQ(rects[2], (RECT{0, 70, 10, 90}));
  EXPECT_EQ(rects.GetBoundingRect(), (RECT{0, 10, 40, 90}));
  EXPECT_FALSE(rects.IsRuby());
}

TEST(CharRectsTest, AnchorFirstRowHoldsTheIconRoom) {
  SpanFixture span("<span type=\"anchor\" href=\"h\"/>");
  CCharRects rects(nullptr, &span.node);
  ASSERT_EQ(rects.GetCount(), 3);
  EXPECT_EQ(rects[0], (RECT{10, 10, 40, 30}));
}

TEST(CharRectsTest, FullRectanglesOfNestedContent) {
  SpanFixture span;
  // A script below the second letter reaches further right and down.
  CCharNode* letter = span.content->GetItem(1);
  CCharNodes* script = letter->links.GetOrAddLink(LK_RSUP);
  script->AppendNewNode(NK_MATH, u'2')->rect = {40, 5, 46, 15};
  CCharRects rects(nullptr, &span.node);
  // The second letter ends at x 40 and starts at y 12; its script extends the row to x 46 and
  // lifts the top to 5. The bottom remains 30, from the first letter.
  EXPECT_EQ(rects[0], (RECT{20, 5, 46, 30}));

  CCharNode baseline;
  baseline.rect = {0, 0, 10, 20};
  baseline.flags |= NF_BASELINE;
  // A node flagged NF_BASELINE and 20 high gains 5 above and 5 below, with its width unchanged.
  EXPECT_EQ(CCharRects::NodeFullRect(baseline), (RECT{0, -5, 10, 25}));
}

TEST(CharRectsTest, NodeWithoutContent) {
  CCharNode plain;
  plain.rect = {1, 2, 3, 4};
  EXPECT_EQ(CCharRects(nullptr, &plain).GetCount(), 0);
  EXPECT_EQ(CCharRects(nullptr, nullptr).GetBoundingRect(), RECT{});
  plain.SetSpanData(std::make_unique<CSpanData>(&plain));
  // Span data without any content makes the node's own rectangle the single row; without span data
  // there were no rows.
  CCharRects own(nullptr, &plain);
  ASSERT_EQ(own.GetCount(), 1);
  EXPECT_EQ(own[0], (RECT{1, 2, 3, 4}));
}

TEST(CharRectsTest, MarkerWithoutRowsIsNull) {
  CCharNode plain;
  POINT topLeft{7, 7};
  EXPECT_EQ(CCharRects(nullptr, &plain).CreateMarkerBitmap(&topLeft), nullptr);
  // A call that yields no bitmap must leave the caller's point untouched.
  EXPECT_EQ(topLeft, (POINT{7, 7}));
  plain.SetSpanData(std::make_unique<CSpanData>(&plain));  // an empty own rectangle
  EXPECT_EQ(CCharRects(nullptr, &plain).CreateMarkerBitmap(&topLeft), nullptr);
}

TEST(CharRectsTest, MarkerUnderlinesEveryRow) {
  SpanFixture span;
  FakeControl control;
  control.caretWidth = 2;
  POINT topLeft{};
  BitmapHolder marker(CCharRects(&control, &span.node).CreateMarkerBitmap(&topLeft));
  ASSERT_NE(marker.bitmap, nullptr);
  EXPECT_TRUE(GdiBitmapIsMonochrome(marker.bitmap));
  EXPECT_EQ(topLeft, (POINT{0, 10}));
  const QImage* image = GdiBitmapImage(marker.bitmap);
  // The bounds are 40 by 80; the extra pixel row holds the part of the last strip that lies below
  // the bottom edge.
  EXPECT_EQ(image->size(), QSize(40, 81));
  // Row 1 is 20..40 by 10..30: a strip of caret width ending one below its bottom.
  struct Probe {
    int x, y;
    bool white;
  };
  // Shifted by the top-left (0, 10), row bottoms 30, 62 and 90 become 20, 52 and 80. With a caret
  // width of 2 the strips cover 18..20, 50..52 and 78..80, each only as wide as its row. The last
  // probe hits the icon room, which stays black for a plain span.
  const Probe probes[] = {
      {25, 17, false}, {25, 18, true}, {25, 20, true}, {39, 19, true}, {19, 19, false}, {25, 21, false},
      {5, 49, false},  {5, 50, true},  {19, 52, true}, {5, 78, true},  {5, 80, true},   {15, 80, false},
      {10, 5, false},
  };
  for (const Probe& p : probes) EXPECT_EQ(marker.White(p.x, p.y), p.white) << p.x << "," << p.y;
}

TEST(CharRectsTest, MarkerOfAnchorWhitensTheIconRoom) {
  SpanFixture span("<span type=\"anchor\"/>");
  POINT topLeft{};
  BitmapHolder marker(CCharRects(nullptr, &span.node).CreateMarkerBitmap(&topLeft));
  ASSERT_NE(marker.bitmap, nullptr);
  EXPECT_EQ(topLeft, (POINT{0, 10}));
  // Icon room: x 10..24, y 10..30 on screen.
  EXPECT_TRUE(marker.White(10, 0));
  // Only y shifts, by 10, so the icon room covers x 10..23 and y 0..19 in the bitmap; the next two
  // probes sit just outside it.
  EXPECT_TRUE(marker.White(23, 19));
  EXPECT_FALSE(marker.White(24, 5));
  EXPECT_FALSE(marker.White(9, 5));
  EXPECT_TRUE(marker.White(30, 20));  // the underline strip
}

TEST(CharRectsTest, MarkerOfRubyDrawsBracketsAndTextLine) {
  CCharNode ruby;
  // The box style is a field inside the flags word, so the value must be shifted into place before
  // IsRuby can recognise it.
  ruby.flags |= static_cast<std::uint32_t>(QLBOX_RUBY) << NF_BOXSTYLE_SHIFT;
  ruby.rect = {100, 50, 140, 80};
  ruby.SetRubyText(u"よみ");
  CCharNodes* base = ruby.links.GetOrAddLink(LK_UNDER);
  // The base letters start at y 60 while the box starts at 50, which leaves ten pixels above them
  // for the ruby text.
  base->AppendNewNode(NK_TEXT, u'a')->rect = {100, 60, 120, 80};
  base->AppendNewNode(NK_TEXT, u'b')->rect = {120, 60, 140, 80};
  FakeControl control;
  CCharRects rects(&control, &ruby);
  ASSERT_TRUE(rects.IsRuby());
  POINT topLeft{};
  BitmapHolder marker(rects.CreateMarkerBitmap(&topLeft));
  ASSERT_NE(marker.bitmap, nullptr);
  EXPECT_EQ(topLeft, (POINT{100, 50}));
  EXPECT_EQ(GdiBitmapImage(marker.bitmap)->size(), QSize(40, 31));
  // Opening bracket: (2,0) (0,0) (0,29) (3,29); closing: (38,0) (40,0) (40,29) (37,29).
  EXPECT_TRUE(marker.White(1, 0));
  EXPECT_TRUE(marker.White(0, 15));
  EXPECT_TRUE(marker.White(1, 29));
  EXPECT_FALSE(marker.White(5, 15));
  // The bitmap's columns end at 39, so the closing bracket is probed on its horizontal ends and
  // not on its stroke at x 40.
  EXPECT_TRUE(marker.White(39, 29));
  EXPECT_TRUE(marker.White(38, 0));
  // The ruby text line: one row of white, centred, at the text's height.
  int lineRow = -1;
  // The row depends on the font's metrics, so it is searched for in the middle column, between the
  // bracket ends at 0 and 29. A result of -1 means no line was drawn.
  for (int y = 1; y < 29 && lineRow < 0; ++y) {
    if (marker.White(20, y)) lineRow = y;
  }
  ASSERT_GT(lineRow, 0);
  EXPECT_FALSE(marker.White(20, lineRow + 1));
  // Column 6 is clear of the bracket but left of the centred text, which shows that the line spans
  // the text and not the whole box.
  EXPECT_FALSE(marker.White(6, lineRow));
}

}  // namespace

int main(int argc, char** argv) {
  // Qt needs the application object before fonts are used, and it has to outlive the tests, so it
  // is created first and stays on main's stack.
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
