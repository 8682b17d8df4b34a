#include "editctl/render/ControlMarks.h"

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiQt.h"
#include "tests/support/WhiteCanvas.h"

#include <QImage>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr char16_t kWordDivisionMarks[] = u"01234567@ABCDEFG";
constexpr char16_t kArrowHeads[] = u"!\"#$23";
constexpr COLORREF kInk = RGB(0, 162, 0);

std::string Name(char16_t ch) { return std::string(1, static_cast<char>(ch)); }

// A white image with a device context on it; the mark is drawn at a margin so that
// anything outside its cell shows.
class Canvas : public test_support::WhiteCanvas {
 public:
  using WhiteCanvas::WhiteCanvas;
  // The inked rows of column x, as a string of '#' and '.'.
  std::string Column(int x) const {
    std::string s;
    for (int y = 0; y < image().height(); ++y) s += Inked(x, y) ? '#' : '.';
    return s;
  }
};

int Runs(const std::string& column) {
  int runs = 0;
  for (size_t i = 0; i < column.size(); ++i)
    runs += column[i] == '#' && (i == 0 || column[i - 1] != '#');
  return runs;
}

TEST(ControlMarks, SizesBySet) {
  for (char16_t ch : std::u16string_view(kWordDivisionMarks)) {
    SCOPED_TRACE(Name(ch));
    EXPECT_TRUE(IsControlMark(MarkSet::WordDivision, ch));
    SIZE s = MeasureControlMark(MarkSet::WordDivision, ch, 24);
    EXPECT_EQ(s.cx, 12);
    EXPECT_EQ(s.cy, 24);
  }
  for (char16_t ch : std::u16string_view(kArrowHeads)) {
    SCOPED_TRACE(Name(ch));
    SIZE s = MeasureControlMark(MarkSet::ArrowHead, ch, 24);
    EXPECT_EQ(s.cx, 24);
    EXPECT_EQ(s.cy, 24);
  }
  // "2" is in both sets, with different shapes; the set decides.
  EXPECT_EQ(MeasureControlMark(MarkSet::WordDivision, u'2', 24).cx, 12);
  EXPECT_EQ(MeasureControlMark(MarkSet::ArrowHead, u'2', 24).cx, 24);
  // Characters of no mark, and heights below one pixel.
  for (auto [set, ch] : {std::pair{MarkSet::WordDivision, u'8'}, {MarkSet::WordDivision, u'!'},
                         {MarkSet::ArrowHead, u'0'}, {MarkSet::ArrowHead, u'%'}}) {
    EXPECT_FALSE(IsControlMark(set, ch)) << Name(ch);
    SIZE s = MeasureControlMark(set, ch, 24);
    EXPECT_EQ(s.cx, 0);
    EXPECT_EQ(s.cy, 0);
  }
  EXPECT_EQ(MeasureControlMark(MarkSet::WordDivision, u'0', 0).cx, 0);
  EXPECT_EQ(MeasureControlMark(MarkSet::WordDivision, u'0', 1).cx, 1);  // never zero wide
}

// Every mark inks only its own cell, in its colour, leaves the device context's pen and
// brush as they were, and no two word-division marks look the same.
TEST(ControlMarks, DrawsInsideItsCellAndRestoresTheContext) {
  constexpr int kMargin = 5, kHeight = 32;
  std::vector<QImage> wordMarks;
  struct Item {
    MarkSet set;
    char16_t ch;
  };
  std::vector<Item> items;
  for (char16_t ch : std::u16string_view(kWordDivisionMarks)) items.push_back({MarkSet::WordDivision, ch});
  for (char16_t ch : std::u16string_view(kArrowHeads)) items.push_back({MarkSet::ArrowHead, ch});
  for (const Item& item : items) {
    SCOPED_TRACE(Name(item.ch));
    Canvas canvas(kHeight * 2, kHeight * 2);
    HGDIOBJ pen = GetCurrentObject(canvas.dc(), OBJ_PEN);
    HGDIOBJ brush = GetCurrentObject(canvas.dc(), OBJ_BRUSH);
    ASSERT_TRUE(DrawControlMark(canvas.dc(), item.set, item.ch, kMargin, kMargin, kHeight, kInk));
    EXPECT_EQ(GetCurrentObject(canvas.dc(), OBJ_PEN), pen);
    EXPECT_EQ(GetCurrentObject(canvas.dc(), OBJ_BRUSH), brush);

    SIZE size = MeasureControlMark(item.set, item.ch, kHeight);
    int inked = 0, outside = 0, otherColour = 0;
    for (int y = 0; y < canvas.image().height(); ++y) {
      for (int x = 0; x < canvas.image().width(); ++x) {
        if (!canvas.Inked(x, y)) continue;
        ++inked;
        // Strokes may reach half their width past the cell's edge.
        bool inCell = x >= kMargin - 1 && x <= kMargin + size.cx && y >= kMargin - 1 &&
                      y <= kMargin + size.cy;
        outside += !inCell;
        otherColour += canvas.image().pixel(x, y) != qRgb(0, 162, 0);
      }
    }
    EXPECT_GT(inked, 8);
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(otherColour, 0);
    if (item.set == MarkSet::WordDivision) wordMarks.push_back(canvas.image());
  }
  for (size_t i = 0; i < wordMarks.size(); ++i)
    for (size_t j = i + 1; j < wordMarks.size(); ++j)
      EXPECT_NE(wordMarks[i], wordMarks[j]) << Name(kWordDivisionMarks[i]) << " "
                                             << Name(kWordDivisionMarks[j]);
}

TEST(ControlMarks, NoMarkDrawsNothing) {
  Canvas canvas(40, 40);
  EXPECT_FALSE(DrawControlMark(canvas.dc(), MarkSet::ArrowHead, u'x', 0, 0, 30, kInk));
  EXPECT_FALSE(DrawControlMark(canvas.dc(), MarkSet::WordDivision, u'0', 0, 0, 0, kInk));
  for (int x = 0; x < 40; ++x) EXPECT_EQ(canvas.Column(x).find('#'), std::string::npos);
}

// The heads point the right way, and their middle columns are plain shaft, so that a
// column there stretched across a gap joins two heads into one arrow.
TEST(ControlMarks, ArrowHeadsPointOutwardAndCarryTheirShaft) {
  constexpr int kHeight = 40;
  struct Case {
    char16_t ch;
    int tipX;      // the column of the tip, within the head
    int tipRow;    // a row the tip inks
    int shafts;    // shaft bars in the middle columns
  };
  const Case cases[] = {{u'!', 0, 20, 1},  {u'"', 39, 20, 1}, {u'#', 1, 20, 2},
                        {u'$', 38, 20, 2}, {u'2', 0, 27, 2},  {u'3', 39, 13, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(Name(c.ch));
    Canvas canvas(kHeight, kHeight);
    ASSERT_TRUE(DrawControlMark(canvas.dc(), MarkSet::ArrowHead, c.ch, 0, 0, kHeight, kInk));
    EXPECT_TRUE(canvas.Inked(c.tipX, c.tipRow));
    std::string middle = canvas.Column(20);
    EXPECT_EQ(canvas.Column(19), middle);
    EXPECT_EQ(canvas.Column(21), middle);
    EXPECT_EQ(Runs(middle), c.shafts);
    // A bar is thin: at most a tenth of the height.
    EXPECT_LE(static_cast<int>(std::count(middle.begin(), middle.end(), '#')), c.shafts * 4);
  }
  // A single head's shaft runs on to its tail end.
  Canvas right(kHeight, kHeight);
  DrawControlMark(right.dc(), MarkSet::ArrowHead, u'"', 0, 0, kHeight, kInk);
  EXPECT_EQ(right.Column(1), right.Column(20));
  Canvas left(kHeight, kHeight);
  DrawControlMark(left.dc(), MarkSet::ArrowHead, u'!', 0, 0, kHeight, kInk);
  EXPECT_EQ(left.Column(38), left.Column(20));
}

TEST(ControlMarks, TinyHeightsKeepBarsVisible) {
  Canvas canvas(20, 20);
  ASSERT_TRUE(DrawControlMark(canvas.dc(), MarkSet::ArrowHead, u'"', 0, 0, 6, kInk));
  EXPECT_EQ(Runs(canvas.Column(1)), 1);  // one pixel of shaft, not nothing
  ASSERT_TRUE(DrawControlMark(canvas.dc(), MarkSet::WordDivision, u'2', 10, 0, 6, kInk));
  int bars = 0;
  for (int x = 10; x < 13; ++x) bars += Runs(canvas.Column(x));
  EXPECT_EQ(bars, 1);
}

}  // namespace
