// The view's column and row strips: sizes, edits that move later entries, hit tests at
// entry edges, and the rectangles of cells and selections over spans at the table's
// edges.
#include "editctl/tables/TableStrips.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/Rect.h"
#include "tests/editctl/tables/TableModelFixture.h"

namespace {

using table_model_test::ModelOf;
using table_model_test::ParseElement;

// Entries run from the view's origin at x 50, so widths {100, 80, 60} give edges at 50, 150, 230
// and 290.
CTableStrip Columns(const std::vector<int>& widths) {
  CTableStrip strip;
  strip.InitSizes(kColumnStrip, kViewColumnStrip, widths);
  return strip;
}

// Rows start at y 30, below the column header: heights {30, 40} give edges at 30, 60 and 100.
CTableStrip Rows(const std::vector<int>& heights) {
  CTableStrip strip;
  strip.InitSizes(kRowStrip, kViewRowStrip, heights);
  return strip;
}

// Every entry starts where the one before it ends, from the origin.
void ExpectContiguous(const CTableStrip& strip) {
  // The walk follows the axis the strip runs along. The far edge of one entry becomes the near
  // edge expected of the next, so an edit that fails to move a later entry shows up as a gap or
  // overlap.
  int at = strip.Orientation() == kColumnStrip ? strip.Settings().originX : strip.Settings().originY;
  for (int i = 0; i < strip.Count(); ++i) {
    const RECT r = strip.GetEntry(i);
    EXPECT_EQ(strip.Orientation() == kColumnStrip ? r.left : r.top, at) << "entry " << i;
    at = strip.Orientation() == kColumnStrip ? r.right : r.bottom;
  }
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(TableStrips, ViewStripsPutTheCellAreaBelowAndRightOfTheHeaderBands) {
  CTableStrip columns;
  columns.Init(kColumnStrip, kViewColumnStrip, 3);
  CTableStrip rows;
  rows.Init(kRowStrip, kViewRowStrip, 2);
  // The column band is 30 high and the row band 50 wide, and each strip starts where the other's
  // band ends, which puts the first cell's corner at (50, 30). Default entries are 100 wide and 30
  // high.
  EXPECT_TRUE(SameRect(columns.GetEntry(0), RECT{50, 0, 150, 30}));
  EXPECT_TRUE(SameRect(columns.GetEntry(2), RECT{250, 0, 350, 30}));
  EXPECT_TRUE(SameRect(rows.GetEntry(1), RECT{0, 60, 50, 90}));
  EXPECT_TRUE(SameRect(columns.GetExtent(), RECT{50, 0, 350, 30}));
  EXPECT_FALSE(columns.Changed());
  for (const int bad : {-1, 3}) EXPECT_TRUE(SameRect(columns.GetEntry(bad), RECT{-1, -1, -1, -1})) << bad;
  EXPECT_TRUE(SameRect(CTableStrip{}.GetExtent(), RECT{}));
  columns.Init(kColumnStrip, kViewColumnStrip, -3);
  EXPECT_EQ(columns.Count(), 0);
  columns.Init(kColumnStrip, kViewColumnStrip, 2000000000);
  EXPECT_EQ(columns.Count(), kMaxCellFormColumns);
}

TEST(TableStrips, ResizingKeepsTheMinimumAndMovesLaterEntries) {
  struct Case {
    const char* name;
    bool setSize;
    int index;
    int value;
    bool ok;
    std::vector<int> sizes;
  };
  // SetSize takes the new size, Resize the change. Either way a size from 0 to 4 becomes 5: 100 -
  // 97 = 3 ends at 5. A change that turns the entry inside out, 100 - 200, is refused. A change of
  // 0 succeeds even for index 7, which is no entry.
  const Case cases[] = {
      {"set below the minimum", true, 0, 3, true, {5, 80, 60}},
      {"set", true, 1, 120, true, {100, 120, 60}},
      {"set past the end", true, 3, 50, false, {100, 80, 60}},
      {"set before the start", true, -1, 50, false, {100, 80, 60}},
      {"grow", false, 2, 15, true, {100, 80, 75}},
      {"shrink under the minimum", false, 0, -97, true, {5, 80, 60}},
      {"inside out", false, 0, -200, false, {100, 80, 60}},
      {"zero", false, 7, 0, true, {100, 80, 60}},
      {"past the end", false, 3, 10, false, {100, 80, 60}},
      {"before the start", false, -1, 10, false, {100, 80, 60}},
  };
  for (const Case& c : cases) {
    CTableStrip strip = Columns({100, 80, 60});
    EXPECT_EQ(c.setSize ? strip.SetSize(c.index, c.value) : strip.Resize(c.index, c.value), c.ok) << c.name;
    EXPECT_EQ(strip.Sizes(), c.sizes) << c.name;
    ExpectContiguous(strip);
  }
}

TEST(TableStrips, InsertingAndRemovingMoveTheEntriesAfter) {
  CTableStrip columns = Columns({100, 80, 60});
  columns.InsertAt(1);
  EXPECT_EQ(columns.Sizes(), (std::vector<int>{100, 100, 80, 60}));
  // An insert index outside the strip is moved to the nearer end, so -4 puts an entry in front and
  // 99 one at the end, both with the default 100.
  columns.InsertAt(-4);
  columns.InsertAt(99);
  EXPECT_EQ(columns.Sizes(), (std::vector<int>{100, 100, 100, 80, 60, 100}));
  EXPECT_TRUE(columns.Changed());
  ExpectContiguous(columns);

  CTableStrip rows = Rows({30, 40, 50});
  // Row 2 starts at 30 + 30 + 40 = 100; once the 40 high row before it is gone, it starts at 60 as
  // row 1.
  const RECT last = rows.GetEntry(2);
  EXPECT_TRUE(rows.Remove(1));
  EXPECT_EQ(rows.Sizes(), (std::vector<int>{30, 50}));
  EXPECT_EQ(rows.GetEntry(1).top, last.top - 40);
  EXPECT_FALSE(rows.Remove(2));
  EXPECT_FALSE(rows.Remove(-1));
  EXPECT_EQ(rows.Count(), 2);

  // A strip initialized with no entries still keeps its settings: the first insert lands at y 30
  // with the band's width of 50.
  CTableStrip empty;
  empty.Init(kRowStrip, kViewRowStrip, 0);
  empty.InsertAt(0);
  EXPECT_TRUE(SameRect(empty.GetEntry(0), RECT{0, 30, 50, 60}));
}

TEST(TableStrips, HitTestsFindTheEntryUpToButNotIncludingItsFarEdge) {
  const CTableStrip columns = Columns({100, 80});  // x 50..150, 150..230
  const CTableStrip rows = Rows({30, 40});         // y 30..60, 60..100
  struct Case {
    int coordinate;
    int column;
    int row;
  };
  // The same number is tried as x and as y. An edge belongs to the entry that starts there: 150 is
  // column 1, and 60 is row 1. The last far edge, x 230 or y 100, has no entry after it and gives
  // -1.
  const Case cases[] = {{-5, -1, -1}, {29, -1, -1}, {30, -1, 0},  {49, -1, 0},  {50, 0, 0},   {59, 0, 0},   {60, 0, 1},
                        {99, 0, 1},   {100, 0, -1}, {149, 0, -1}, {150, 1, -1}, {229, 1, -1}, {230, -1, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(columns.HitTestAxis(c.coordinate), c.column) << "x " << c.coordinate;
    EXPECT_EQ(rows.HitTestAxis(c.coordinate), c.row) << "y " << c.coordinate;
  }
  // Outside the header band across the axis nothing is found.
  EXPECT_EQ(columns.FindEntry(60, 30), -1);
  EXPECT_EQ(columns.FindEntry(60, -1), -1);
}

TEST(TableStrips, APressNearABorderGrabsTheEntryBeforeIt) {
  const CTableStrip columns = Columns({100, 100, 100});  // column 2 starts at x 250
  struct Case {
    int x;
    int y;
    int dragged;
  };
  // Two entries share a border, and dragging it resizes the one before. A press at 253 is on
  // column 2's left edge and so drags column 1, as does 247 on column 1's own right edge. Column 0
  // has nothing before it, so 52 takes column 0 itself. The last border can be grabbed from
  // inside, at 349, but not at 350.
  const Case cases[] = {
      {253, 10, 1},   // 3 pixels right of column 2's left edge
      {300, 10, -1},  // the middle of a box
      {247, 10, 1},   // just left of the same border
      {52, 10, 0},    // the first box's left edge
      {349, 10, 2},   // the last box's right edge
      {350, 10, -1},  // past the strip
      {253, 40, -1},  // below the header band
  };
  for (const Case& c : cases) EXPECT_EQ(columns.BorderDragEntry(c.x, c.y), c.dragged) << c.x << "," << c.y;

  const CTableStrip rows = Rows({30, 30});
  // Row 1 starts at y 60, so 62 is on its top edge and 58 on the bottom edge of row 0; a drag from
  // 62 still takes row 0. At x 60 the press is outside the 50 wide band.
  EXPECT_EQ(rows.HitTestBorder(10, 62)->second, StripZone::TopEdge);
  EXPECT_EQ(rows.HitTestBorder(10, 58)->second, StripZone::BottomEdge);
  EXPECT_EQ(rows.BorderDragEntry(10, 62), 0);
  EXPECT_FALSE(rows.HitTestBorder(60, 40).has_value());
}

TEST(TableStrips, HighlightOutsideTheEntriesIsCleared) {
  CTableStrip strip = Columns({100, 100, 100});
  strip.SetHighlight(2, 0, true);
  EXPECT_EQ(strip.Highlight(), (std::pair{0, 2}));
  EXPECT_EQ(strip.GetDragIndex(), 0);
  for (const auto& [first, last] : std::vector<std::pair<int, int>>{{-1, 1}, {0, 3}, {3, 3}, {1, -5}}) {
    // A valid highlight is set before each bad one, so a call that merely ignored the bad pair
    // would leave 0..1 standing and fail the check.
    strip.SetHighlight(0, 1, true);
    strip.SetHighlight(first, last, true);
    EXPECT_EQ(strip.Highlight(), (std::pair{-1, -1})) << first << "," << last;
    EXPECT_EQ(strip.GetDragIndex(), -1);
  }
  // Removing the highlighted last entry would leave index 2 pointing past the two that remain, so
  // the highlight goes with it.
  strip.SetHighlight(2, 2, true);
  EXPECT_TRUE(strip.Remove(2));
  EXPECT_EQ(strip.Highlight(), (std::pair{-1, -1}));
}

TEST(TableStrips, LoadsAndWritesColAndRowElements) {
  CTableStrip columns;
  columns.Load(kColumnStrip, kViewColumnStrip,
               ParseElement("<table><col pos='1'/><col pos='2' width='40'/><col width='-9'/><row height='7'/>"
                            "<col width='99999999'/></table>"));
  ASSERT_EQ(columns.Count(), 4);
  EXPECT_EQ(columns.Sizes()[0], 100);  // no width: the default
  EXPECT_EQ(columns.Sizes()[1], 40);
  EXPECT_EQ(columns.Sizes()[2], 5);         // below the minimum
  EXPECT_LT(columns.Sizes()[3], 99999999);  // bounded, so that sums stay in range
  ExpectContiguous(columns);

  CTableStrip rows = Rows({30, 45});
  rows.Load(kRowStrip, kViewRowStrip, ParseElement("<table><col width='3'/></table>"));
  EXPECT_EQ(rows.Sizes(), (std::vector<int>{30, 45}));  // no row elements: kept

  xml::Node out = ParseElement("<table/>");
  EXPECT_TRUE(rows.WriteElements(out));
  EXPECT_TRUE(Columns({70}).WriteElements(out));
  EXPECT_EQ(text::Utf16ToUtf8(out.xml()),
            "<table><row pos=\"1\" height=\"30\"/><row pos=\"2\" height=\"45\"/><col pos=\"1\" width=\"70\"/></table>");
  EXPECT_FALSE(rows.WriteElements(xml::Node()));
}

TEST(TableStrips, ContentWidensStripsWithoutSizes) {
  const CTableModel model = ModelOf("a b\nc d");
  // Content sizes by the cell's first letter: b is wide, c is tall.
  const CellContentMeasure measure = [&model](const CellFormCell& cell) {
    // The cell's index is worked out from its address, which holds only while the measure is
    // handed the model's own cells, stored side by side. A copy of a cell would give a meaningless
    // index.
    const std::string text = text::Utf16ToUtf8(model.GetCellMarkup(static_cast<int>(&cell - &model.Cell(0))));
    if (text.find(">b<") != std::string::npos) return CellContentSize{230, 10};
    if (text.find(">c<") != std::string::npos) return CellContentSize{2, 77};
    return CellContentSize{20, 10};
  };
  CTableStrip columns;
  CTableStrip rows;
  ASSERT_TRUE(LoadTableStrips(model, ParseElement("<table row_num='2' column_num='2'/>"), measure, columns, rows));
  // Column 1 takes the wider of b and d, 230 over 20; row 1 takes the taller of c and d, 77 over
  // 10.
  EXPECT_EQ(columns.Sizes(), (std::vector<int>{20, 230}));
  EXPECT_EQ(rows.Sizes(), (std::vector<int>{10, 77}));

  ASSERT_TRUE(LoadTableStrips(
      model, ParseElement("<table row_num='2' column_num='2'><col width='60'/><col width='61'/></table>"), measure,
      columns, rows));
  EXPECT_EQ(columns.Sizes(), (std::vector<int>{60, 61}));
  EXPECT_EQ(columns.GetEntry(0).left, 50);
  EXPECT_EQ(rows.GetEntry(0).top, 30);
  EXPECT_FALSE(LoadTableStrips(model, ParseElement("<table column_num='2'/>"), measure, columns, rows));
}

TEST(TableStrips, CellRectanglesOfSpansAtTheEdges) {
  const CTableStrip columns = Columns({100, 80, 60});  // x 50 150 230 290
  const CTableStrip rows = Rows({30, 40});             // y 30 60 100
  struct Case {
    const char* name;
    int row, column, rowSpan, columnSpan;
    bool placed;
    RECT rect;
  };
  // The rectangle runs from the near edge of the first slot to the far edge of the last, which is
  // held to the end of the strips: spans of 5 and 9 from (1, 1) stop at x 290 and y 100. At the
  // int limit, row + span would overflow, so the span must be bounded before it is added. A span
  // of 0 counts as 1, while a first slot outside the strips gives no rectangle.
  const Case cases[] = {
      {"first slot", 0, 0, 1, 1, true, {50, 30, 150, 60}},
      {"last slot", 1, 2, 1, 1, true, {230, 60, 290, 100}},
      {"whole table", 0, 0, 2, 3, true, {50, 30, 290, 100}},
      {"span to the right edge", 0, 1, 1, 2, true, {150, 30, 290, 60}},
      {"span past the strips", 1, 1, 5, 9, true, {150, 60, 290, 100}},
      {"span at the int limit", 1, 2, 2147483647, 2147483647, true, {230, 60, 290, 100}},
      {"no span", 0, 0, 0, 0, true, {50, 30, 150, 60}},
      {"column past the end", 0, 3, 1, 1, false, {}},
      {"row past the end", 2, 0, 1, 1, false, {}},
      {"unplaced", -1, -1, 1, 1, false, {}},
  };
  for (const Case& c : cases) {
    CellFormCell cell;
    cell.row = c.row;
    cell.column = c.column;
    cell.rowSpan = c.rowSpan;
    cell.columnSpan = c.columnSpan;
    const auto rect = CellRect(cell, columns, rows);
    ASSERT_EQ(rect.has_value(), c.placed) << c.name;
    if (rect) {
      EXPECT_TRUE(SameRect(*rect, c.rect)) << c.name;
    }
  }
}

TEST(TableStrips, SlotsAndSelectionsOverMergedCells) {
  CTableModel model = ModelOf("a b b\nc b b\nd e f");
  const CTableStrip columns = Columns({100, 80, 60});  // x 50 150 230 290
  const CTableStrip rows = Rows({30, 40, 50});         // y 30 60 100 150

  EXPECT_EQ(HitTestSlot(columns, rows, 289, 149), (std::pair{2, 2}));
  EXPECT_FALSE(HitTestSlot(columns, rows, 290, 149));
  EXPECT_FALSE(HitTestSlot(columns, rows, 100, 29));
  const auto merged = CellRectAt(model, 1, 2, columns, rows);
  ASSERT_TRUE(merged);
  EXPECT_TRUE(SameRect(*merged, RECT{150, 30, 290, 100}));
  EXPECT_FALSE(CellRectAt(model, 3, 0, columns, rows));
  EXPECT_FALSE(CellRectAt(model, -1, 0, columns, rows));

  const RECT none = SelectionRect(model, columns, rows);
  EXPECT_TRUE(IsRectEmpty(&none));
  model.SelectRange(SlotRange{1, 0, 2, 1}, true);  // c, d, e, and b reaching over row 1
  // b is selected through its slot in row 1 but pulls the rectangle up to y 30 and right to x 290,
  // so the result also takes in a and f, which are not selected.
  const RECT selection = SelectionRect(model, columns, rows);
  EXPECT_TRUE(SameRect(selection, RECT{50, 30, 290, 150}));

  // A whole column picked in its header frames that column's width only.
  model.SetSelectionMode(true, -1, 1);
  EXPECT_TRUE(SameRect(SelectionFrame(model, columns, rows), RECT{150, 30, 230, 150}));
  model.SetSelectionMode(true, 2, -1);
  EXPECT_TRUE(SameRect(SelectionFrame(model, columns, rows), RECT{50, 100, 290, 150}));
}

}  // namespace
