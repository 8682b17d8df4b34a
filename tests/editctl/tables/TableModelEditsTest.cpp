// The table model's edits of the grid and of border lines, checked against the markup
// they write.
#include <gtest/gtest.h>

#include <random>

#include "tests/editctl/tables/TableEditSequence.h"
#include "tests/editctl/tables/TableModelFixture.h"

namespace {

using namespace table_model_test;

// Names the structural edits that the grid table below runs as data. The test loop builds a model
// from a case's text, selects its range if it has one, and hands the edit and one number to Apply,
// which makes the matching model call and passes its bool back. The later tests call the model
// directly, since they look at strips, limits, refusals and border lines that one result and one
// grid can't express. The last test swaps hand-written cases for seeded byte sequences.
enum class Edit { InsertColumn, InsertRow, DeleteColumn, DeleteRow, Merge, Unmerge, Split };

// Builds strips with one entry per column and per row, because SplitSelection refuses strips that
// don't match the grid. The equal sizes of 100 and 30 make the cuts easy to work out, and the
// changed strips are dropped here; EqualSplitSplitsStripEntries checks them.
bool Split(CTableModel& model, int columnParts, int rowParts) {
  std::vector<int> widths(static_cast<std::size_t>(model.ColumnCount()), 100);
  std::vector<int> heights(static_cast<std::size_t>(model.RowCount()), 30);
  return model.SplitSelection(columnParts, rowParts, widths, heights);
}

// index: the row or column; for a split, column parts + 10 x row parts.
bool Apply(CTableModel& model, Edit edit, int index) {
  // Merge and unmerge act on the selection alone, so index is ignored for them and their cases
  // pass 0.
  switch (edit) {
    case Edit::InsertColumn:
      return model.InsertColumn(index);
    case Edit::InsertRow:
      return model.InsertRow(index);
    case Edit::DeleteColumn:
      return model.DeleteColumn(index);
    case Edit::DeleteRow:
      return model.DeleteRow(index);
    case Edit::Merge:
      return model.MergeCells();
    case Edit::Unmerge:
      return model.UnmergeCells();
    case Edit::Split:
      // The two part counts are packed into one number: 13 gives 3 column parts and 1 row part, 21
      // gives 1 and 2, and 0 gives 0 and 0. This leaves room for at most 9 column parts.
      return Split(model, index % 10, index / 10);
  }
  // Each enumerator returns above; this return covers a value outside the enum, for which the
  // function would otherwise run off its end.
  return false;
}

TEST(TableModelEditsTest, EveryStructuralEditWritesTheExpectedGrid) {
  struct Case {
    const char* name;
    const char* before;
    // The order is top, left, bottom, right in slots counted from 0, so {0, 0, 0, 2} is the first
    // three slots of the top row.
    SlotRange selection;  // bottom -1: nothing selected
    Edit edit;
    int index;
    bool result;
    const char* after;  // the grid written afterwards
  };
  // The default range has a negative bottom, which the loop below takes as a sign to skip the
  // selection.
  const SlotRange none{};
  // A word repeated in neighbouring slots is one cell spanning them. Inserting column 1 into "a a
  // a" falls between slots that a covers, so a grows to four, while the row below gets a "."
  // between b and c. Inserting at the index just past a cell's span doesn't grow it. For splits,
  // two columns of 100 cut into 2 parts meet at 100, which is already an edge, so the grid gains
  // no column.
  const Case cases[] = {
      // Inserting: spans over the new line grow, other lines get new empty cells.
      {"insert column inside a wide cell", "a a a\nb c d", none, Edit::InsertColumn, 1, true, "a a a a\nb . c d\n"},
      {"insert column past the end appends", "a b\nc d", none, Edit::InsertColumn, 99, true, "a b .\nc d .\n"},
      {"insert column below 0 goes first", "a b\nc d", none, Edit::InsertColumn, -5, true, ". a b\n. c d\n"},
      {"insert row inside a tall cell", "a b\na c", none, Edit::InsertRow, 1, true, "a b\na .\na c\n"},
      {"insert row after a tall cell's end", "a b\na c", none, Edit::InsertRow, 2, true, "a b\na c\n. .\n"},
      {"insert row above a tall cell", "a b\na c", none, Edit::InsertRow, 0, true, ". .\na b\na c\n"},
      {"insert column after a wide cell's end", "a a\nb c", none, Edit::InsertColumn, 2, true, "a a .\nb c .\n"},
      // Deleting: spans over the line shrink, cells only on it go.
      {"delete column inside a wide cell", "a a a\nb c d", none, Edit::DeleteColumn, 1, true, "a a\nb d\n"},
      {"delete first column", "a b\nc d", none, Edit::DeleteColumn, 0, true, "b\nd\n"},
      {"delete first column under a wide cell", "a a\nb c", none, Edit::DeleteColumn, 0, true, "a\nc\n"},
      {"delete column past the end deletes the last", "a b\nc d", none, Edit::DeleteColumn, 2, true, "a\nc\n"},
      {"delete column below 0 deletes the first", "a b\nc d", none, Edit::DeleteColumn, -3, true, "b\nd\n"},
      {"delete the only column", "a\nb", none, Edit::DeleteColumn, 0, false, "a\nb\n"},
      {"delete last row through a tall cell", "a b\na c", none, Edit::DeleteRow, 1, true, "a b\n"},
      {"delete the only row", "a b", none, Edit::DeleteRow, 7, false, "a b\n"},
      // Merging joins every content in reading order; empty cells add nothing.
      {"merge a 2 x 2 block", "a b\nc d", {0, 0, 1, 1}, Edit::Merge, 0, true, "a+b+c+d a+b+c+d\na+b+c+d a+b+c+d\n"},
      {"merge with empty cells", ". b\nc .", {0, 0, 1, 1}, Edit::Merge, 0, true, "b+c b+c\nb+c b+c\n"},
      {"merge a row beside a merged cell", "a a b\nc d e", {0, 0, 0, 2}, Edit::Merge, 0, true, "a+b a+b a+b\nc d e\n"},
      {"merge nothing selected", "a b", none, Edit::Merge, 0, false, "a b\n"},
      // Unmerging: the first slot keeps the content.
      {"unmerge 2 x 3", "a a a\na a a\nb c d", {0, 0, 0, 0}, Edit::Unmerge, 0, true, "a . .\n. . .\nb c d\n"},
      {"unmerge nothing selected", "a a", none, Edit::Unmerge, 0, false, "a a\n"},
      // Equal splits: the first part holds all the block's content.
      {"split one cell into three columns", "a\nb", {0, 0, 0, 0}, Edit::Split, 13, true, "a . .\nb b b\n"},
      {"split a block on its own edge", "a b\nc d", {0, 0, 0, 1}, Edit::Split, 12, true, "a+b .\nc d\n"},
      {"split into rows beside a neighbour", "a b", {0, 0, 0, 0}, Edit::Split, 21, true, "a b\n. b\n"},
      {"split into zero parts is one part", "a b\nc d", {0, 0, 1, 0}, Edit::Split, 0, true, "a+c b\na+c d\n"},
      {"split nothing selected", "a b", none, Edit::Split, 22, false, "a b\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTableModel model = ModelOf(c.before);
    if (c.selection.bottom >= 0) model.SelectRange(c.selection, true);
    // The result and the grid are checked apart, so a case expecting false also proves that the
    // refused edit left the table as it was.
    EXPECT_EQ(Apply(model, c.edit, c.index), c.result);
    EXPECT_EQ(GridOf(model), c.after);
    ExpectFixedPoint(model);
  }
}

TEST(TableModelEditsTest, MergeRefusesASelectionThatIsNoBlock) {
  CTableModel model = ModelOf("a a\nb c");
  // b and a: their box holds c, which is not selected.
  model.SelectRange({1, 0, 1, 0}, true);
  // This adds to the selection and doesn't replace it: b stays selected, and the box around both
  // cells now reaches down to c.
  model.SelectRange({0, 0, 0, 0}, true);
  EXPECT_FALSE(model.MergeCells());
  // Both strips fit the 2 x 2 grid, so a refused split can only come from the shape of the
  // selection.
  std::vector<int> widths{100, 100};
  std::vector<int> heights{30, 30};
  EXPECT_FALSE(model.SplitSelection(2, 2, widths, heights));
  EXPECT_EQ(GridOf(model), "a a\nb c\n");
}

TEST(TableModelEditsTest, EqualSplitSplitsStripEntries) {
  CTableModel model = ModelOf("a\nb");
  model.SelectRange({0, 0, 0, 0}, true);
  std::vector<int> widths{100};
  std::vector<int> heights{30, 30};
  ASSERT_TRUE(model.SplitSelection(3, 1, widths, heights));
  // The ideal cuts are 33.3 and 66.7, each rounded to the nearest pixel. Rounding down would give
  // 33, 33, 34 instead. The parts still add up to the old width of 100.
  EXPECT_EQ(widths, (std::vector<int>{33, 34, 33}));  // edges at 33 and 67
  EXPECT_EQ(heights, (std::vector<int>{30, 30}));

  CTableModel halves = ModelOf("a b");
  halves.SelectRange({0, 0, 0, 1}, true);
  widths = {50, 50};
  heights = {30};
  ASSERT_TRUE(halves.SplitSelection(2, 1, widths, heights));
  // The cut at 50 lands on the edge between a and b, so no strip entry is divided.
  EXPECT_EQ(widths, (std::vector<int>{50, 50}));

  // Parts thinner than a pixel fall together rather than making empty spans.
  CTableModel thin = ModelOf("a");
  thin.SelectRange({0, 0, 0, 0}, true);
  widths = {2};
  heights = {30};
  ASSERT_TRUE(thin.SplitSelection(5, 1, widths, heights));
  // The four cuts at 0.4, 0.8, 1.2 and 1.6 round to 0, 1, 1 and 2. Just one of these positions, 1,
  // lies inside the strip, so five parts end up as two columns.
  EXPECT_EQ(GridOf(thin), "a .\n");
  ExpectFixedPoint(thin);

  // Strips that do not match the grid are refused.
  CTableModel mismatch = ModelOf("a b");
  mismatch.SelectRange({0, 0, 0, 0}, true);
  // The grid has two columns but the strip one entry. The heights still hold one entry for the one
  // row, so the widths alone cause the refusal.
  widths = {100};
  EXPECT_FALSE(mismatch.SplitSelection(2, 1, widths, heights));
}

TEST(TableModelEditsTest, GridStopsAtTheSizeLimit) {
  CTableModel model;
  EXPECT_FALSE(model.NewTable(kMaxCellFormRows + 1, 1));
  EXPECT_FALSE(model.NewTable(1, 0));
  ASSERT_TRUE(model.NewTable(1, kMaxCellFormColumns));
  // The table is already as wide as allowed, so even an insert at a valid index is refused, while
  // a row can still be added.
  EXPECT_FALSE(model.InsertColumn(0));
  EXPECT_EQ(model.ColumnCount(), kMaxCellFormColumns);
  EXPECT_TRUE(model.InsertRow(0));
  model.SelectRange({0, 0, 0, 0}, true);
  std::vector<int> widths(kMaxCellFormColumns, 100);
  std::vector<int> heights{30, 30};
  // Two column parts would need one column beyond the limit. The split into rows that follows
  // reuses the same strips, so it also depends on this refusal leaving their lengths matched to
  // the grid.
  EXPECT_FALSE(model.SplitSelection(2, 1, widths, heights));
  EXPECT_TRUE(model.SplitSelection(1, 2, widths, heights));
  // One row from the start, one from InsertRow and one from the split.
  EXPECT_EQ(model.RowCount(), 3);
}

TEST(TableModelEditsTest, NewTableAndFillHoles) {
  CTableModel model;
  ASSERT_TRUE(model.NewTable(2, 3));
  EXPECT_EQ(GridOf(model), ". . .\n. . .\n");
  EXPECT_EQ(BordersAt(model, 1, 2), "0000");
  ExpectFixedPoint(model);

  CTableModel holes = ModelOf("a b\nc d");
  holes.SetAllSelected(true);
  // Refused in turn: an element without a column count, one that is not named table, and one
  // asking for 2000 columns. The successful call after them still finds the grid at its old size.
  EXPECT_FALSE(holes.FillHoles(ParseElement("<table row_num='3'/>")));
  EXPECT_FALSE(holes.FillHoles(ParseElement("<tab row_num='3' column_num='2'/>")));
  EXPECT_FALSE(holes.FillHoles(ParseElement("<table row_num='3' column_num='2000'/>")));
  ASSERT_TRUE(holes.FillHoles(ParseElement("<table row_num='3' column_num='2'/>")));
  EXPECT_EQ(GridOf(holes), "a b\nc d\n. .\n");
  // Cells added to fill a hole have a line on all four sides, unlike the cells of NewTable above,
  // which have none.
  EXPECT_EQ(BordersAt(holes, 2, 0), "1111");
}

TEST(TableModelEditsTest, NewCellsTakeTheFacingLinesOfTheirNeighbours) {
  CTableModel model = ModelOf("a b\nc d");
  model.SelectRange({0, 0, 1, 0}, true);
  // Border strings read left, top, right, bottom. The dotted line (3) is stored on both sides of
  // the shared edge, as the right of a and the left of b, and the second insert below separates
  // those two.
  ASSERT_TRUE(model.SetSideBorder(TLK_DOT, SIDE_RIGHT, ColorRef{}, false, false));
  model.SetAllSelected(false);
  // Appending first leaves the edge between a and b where it was, so the later insert at 1 still
  // falls on the dotted line.
  ASSERT_TRUE(model.InsertColumn(2));
  EXPECT_EQ(BordersAt(model, 0, 2), "1000");  // left from b's right; no neighbour above
  ASSERT_TRUE(model.InsertColumn(1));
  EXPECT_EQ(BordersAt(model, 0, 1), "3030");  // left from a's right (dotted), right from b's left
}

TEST(TableModelEditsTest, SideBordersFollowCleanEdges) {
  struct Case {
    const char* name;
    const char* grid;
    SlotRange selection;
    int side;
    bool clean;
    int checkRow, checkColumn;  // a cell on the side, and its neighbour across it
    int neighbourRow, neighbourColumn;
    const char* cellBorders;
    const char* neighbourBorders;
  };
  // A dash is 2, so a dashed left side of b reads "2111" and a, facing it, "1121". An edge isn't
  // clean when a neighbour reaches past the selection: with a tall a beside b and c, changing a's
  // right line for b would change it beside c too. On the table edge there is no neighbour, so
  // that case names the same cell twice.
  const Case cases[] = {
      {"left of one cell", "a b\nc d", {0, 1, 0, 1}, SIDE_LEFT, true, 0, 1, 0, 0, "2111", "1121"},
      {"left beside a taller neighbour", "a b\na c", {0, 1, 0, 1}, SIDE_LEFT, false, 0, 1, 0, 0, "1111", "1111"},
      {"top of a row", "a b\nc d", {1, 0, 1, 1}, SIDE_TOP, true, 1, 1, 0, 1, "1211", "1112"},
      {"right of a column", "a b\nc d", {0, 0, 1, 0}, SIDE_RIGHT, true, 1, 0, 1, 1, "1121", "2111"},
      {"bottom under a wider neighbour", "a b\nc c", {0, 0, 0, 0}, SIDE_BOTTOM, false, 0, 0, 1, 0, "1111", "1111"},
      {"bottom on the table edge", "a b\nc d", {1, 0, 1, 1}, SIDE_BOTTOM, true, 1, 1, 1, 1, "1112", "1112"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTableModel model = ModelOf(c.grid);
    model.SelectRange(c.selection, true);
    // The last argument asks only whether the side could be set. It runs before the real call so
    // that the check for "1111" can catch a query that writes.
    EXPECT_EQ(model.SetSideBorder(TLK_DASH, c.side, ColorRef{}, false, true),
              c.clean);  // query changes nothing
    EXPECT_EQ(BordersAt(model, c.checkRow, c.checkColumn), "1111");
    EXPECT_EQ(model.SetSideBorder(TLK_DASH, c.side, ColorRef{}, false, false), c.clean);
    EXPECT_EQ(BordersAt(model, c.checkRow, c.checkColumn), c.cellBorders);
    EXPECT_EQ(BordersAt(model, c.neighbourRow, c.neighbourColumn), c.neighbourBorders);
    CellBorders borders;
    ASSERT_TRUE(model.GetSelectionBorders(borders));
    // The side constants also index kinds. A side that could not be set is reported as not clean
    // rather than with the kind of either cell.
    EXPECT_EQ(borders.kinds[static_cast<std::size_t>(c.side)], c.clean ? TLK_DASH : TLK_NOT_CLEAN);
    ExpectFixedPoint(model);
  }
}

TEST(TableModelEditsTest, BorderArgumentsThatAreNoKindChangeNothing) {
  CTableModel model = ModelOf("a b\nc d");
  model.SelectRange({0, 0, 0, 0}, true);
  // The two special constants are refused here just like numbers out of range, although
  // SetInnerBorders takes kBorderMixed to mean that a line stays.
  for (int kind : {kBorderUnchanged, kBorderMixed, 99, -7}) {
    EXPECT_FALSE(model.SetSideBorder(kind, SIDE_LEFT, ColorRef{}, false, false));
  }
  EXPECT_FALSE(model.SetSideBorder(TLK_DOT, 4, ColorRef{}, false, false));
  EXPECT_FALSE(model.SetSideBorder(TLK_DOT, -1, ColorRef{}, false, false));
  EXPECT_EQ(BordersAt(model, 0, 0), "1111");
  // Refused calls must not mark the model as changed, and neither must selecting.
  EXPECT_FALSE(model.IsModified());

  CTableModel nothing = ModelOf("a");
  CellBorders borders;
  // A value put in beforehand shows that a failed read leaves the caller's struct untouched.
  borders.kinds[0] = 3;
  EXPECT_FALSE(nothing.GetSelectionBorders(borders));
  EXPECT_EQ(borders.kinds[0], 3);
  EXPECT_FALSE(nothing.SetSelectionBorders(borders, {}));
}

TEST(TableModelEditsTest, OuterAndInnerLinesOfABlock) {
  CTableModel model = ModelOf("a b c\nd e f\ng h i");
  model.SelectRange({0, 0, 1, 1}, true);
  CellBorders borders;
  ASSERT_TRUE(model.GetSelectionBorders(borders));
  borders.kinds = {TLK_NONE, TLK_DASH, TLK_DOT, TLK_DASHDOT};
  ASSERT_TRUE(model.SetSelectionBorders(borders, {true, true, true, true}));
  model.SetInnerBorders(TLK_DASHDOTDOT, kBorderMixed);  // vertical inner lines stay
  EXPECT_EQ(BordersAt(model, 0, 0), "0215");
  EXPECT_EQ(BordersAt(model, 1, 1), "1534");
  EXPECT_EQ(BordersAt(model, 0, 2), "3111");  // the right neighbour faces the block
  EXPECT_EQ(BordersAt(model, 2, 1), "1411");  // the one below
  ExpectFixedPoint(model);

  CTableModel one = ModelOf("a b");
  one.SelectRange({0, 0, 0, 0}, true);
  one.SetInnerBorders(TLK_DOT, TLK_DOT);  // one cell has no inner lines
  EXPECT_EQ(BordersAt(one, 0, 0), "1111");
}

TEST(TableModelEditsTest, MergeAndUnmergeCarryTheOuterLines) {
  CTableModel model = ModelOf("a b c\nd e f\ng h i");
  model.SelectRange({0, 0, 1, 1}, true);
  CellBorders borders;
  ASSERT_TRUE(model.GetSelectionBorders(borders));
  borders.kinds = {TLK_DASH, TLK_DASH, TLK_DASH, TLK_DASH};
  ASSERT_TRUE(model.SetSelectionBorders(borders, {}));
  ASSERT_TRUE(model.MergeCells());
  EXPECT_EQ(BordersAt(model, 0, 0), "2222");
  // Merging clears the selection, so the merged cell has to be selected again before it can be
  // unmerged.
  EXPECT_EQ(model.SelectedCount(), 0);

  model.SelectRange({0, 0, 0, 0}, true);
  ASSERT_TRUE(model.UnmergeCells());
  EXPECT_EQ(GridOf(model), "a+b+d+e . c\n. . f\ng h i\n");
  // Each new cell keeps the outer line just where it touches the old outline: the top left one has
  // left and top, "2200". The sides between the four cells are 0, as the inner lines from before
  // the merge don't come back.
  EXPECT_EQ(BordersAt(model, 0, 0), "2200");
  EXPECT_EQ(BordersAt(model, 0, 1), "0220");
  EXPECT_EQ(BordersAt(model, 1, 0), "2002");
  EXPECT_EQ(BordersAt(model, 1, 1), "0022");
  ExpectFixedPoint(model);

  // Unmerging two cells side by side: the line between them stays each cell's own, not
  // the outer line of the whole selection.
  CTableModel pair = ModelOf("a a b b");
  pair.SelectRange({0, 0, 0, 0}, true);
  ASSERT_TRUE(pair.SetSideBorder(TLK_DOT, SIDE_RIGHT, ColorRef{}, false, false));
  pair.SelectRange({0, 0, 0, 3}, true);
  ASSERT_TRUE(pair.UnmergeCells());
  EXPECT_EQ(GridOf(pair), "a . b .\n");
  // The dotted line between the two merged cells ends up on the right of a's last part and the
  // left of b's first part, while the new edges inside each old cell have no line.
  EXPECT_EQ(BordersAt(pair, 0, 1), "0131");
  EXPECT_EQ(BordersAt(pair, 0, 2), "3101");
  EXPECT_EQ(BordersAt(pair, 0, 3), "0111");
}

}  // namespace

namespace {

// The fuzz target's checks over many seeded sequences (see TableEditSequence.h).
TEST(TableModelEditsTest, RandomEditSequencesKeepTheGridTheWordsAndTheFixedPoint) {
  // The standard fixes the output of mt19937 for a given seed, so the seed in a failure message is
  // enough to repeat the run.
  for (std::uint32_t seed = 1; seed <= 120; ++seed) {
    std::mt19937 random(seed);
    // The start table takes 2 bytes plus one per cell, at most 38, which leaves 82 or more for
    // edits. Even a one-cell table leaves 117, and a step takes at least 2, so a run ends when its
    // bytes do, before the limit of 64 steps.
    std::vector<std::uint8_t> bytes(120);
    for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(random());
    const std::string failure = table_edit_sequence::RunEditSequence(bytes);
    ASSERT_TRUE(failure.empty()) << "seed " << seed << ": " << failure;
  }
}

}  // namespace
