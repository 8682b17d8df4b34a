// The tab grid: copy-mode views, move-mode edits and writing back.
#include <gtest/gtest.h>

#include "editctl/tables/TabGrid.h"
#include "tests/editctl/tables/TabTableFixture.h"

using namespace tables_test;

namespace {

// Registered while the program's statics are set up, before the tests run. GoogleTest takes
// ownership of the environment, so nothing here deletes it.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new CodeTableEnvironment);

// The nodes of every cell, row by row: "a|" "b/" ; cells separated by spaces.
std::string CellsOf(const CTabGrid& grid) {
  std::string out;
  for (int r = 0; r < grid.GetRowCount(); ++r) {
    for (int c = 0; c < grid.GetColumnCount(); ++c) {
      if (!out.empty()) out += ' ';
      // The loops stay within the grid's counts, where a slot missing from a short row is still a
      // cell object, one with no nodes.
      const CTabCell* cell = grid.GetCell(r, c);
      CCharNodes scratch;
      std::string text;
      for (int i = 0; i < cell->GetNodeCount(); ++i) {
        const CCharNode* node = cell->GetNode(i);
        // The cast to char is enough for the ASCII letters these tests use; other characters would
        // not come through it intact.
        text += IsTabSeparator(node) ? '|' : IsNewLineSeparator(node) ? '/' : static_cast<char>(node->GetCharCode());
      }
      out += text.empty() ? "-" : text;
    }
  }
  return out;
}

TEST(TabGridTest, CopyModeListsCellsEndingWithTheirSeparator) {
  // The first row is "ab" and "c", the second just "d". The grid is as wide as its widest row, so
  // it is 2 x 2.
  TableLine t = MakeTableLine(u"ab|c/d/");
  CTabGrid grid(t.content, true);
  ASSERT_EQ(grid.GetRowCount(), 2);
  ASSERT_EQ(grid.GetColumnCount(), 2);
  EXPECT_EQ(CellsOf(grid), "ab| c/ d/ -");  // the short row's missing cell has no nodes
  EXPECT_EQ(grid.GetRow(2), nullptr);
  EXPECT_EQ(grid.GetCell(0, 2), nullptr);
  EXPECT_EQ(Compact(*t.content), "ab|c/d/$");  // untouched
  EXPECT_FALSE(grid.InsertRow(0));             // a view cannot be edited
  EXPECT_FALSE(grid.DeleteColumn(0));
  EXPECT_FALSE(grid.StoreToLine());
}

TEST(TabGridTest, CopyModeBoundsSeparatorsAfterTheLastNewLine) {
  // A Tab typed after the last NewLine would be counted in row 1 of a one-row grid.
  TableLine t = MakeTableLine(u"a|b/c|d", true);
  // One NewLine means one row. The nodes after it, "c|d", belong to no row and must not show up in
  // the cells.
  CTabGrid grid(t.content, true);
  ASSERT_EQ(grid.GetRowCount(), 1);
  EXPECT_EQ(CellsOf(grid), "a| b/");
}

TEST(TabGridTest, RefusedGridsAreEmpty) {
  TableLine t = MakeTableLine(u"a|b/");
  CCharNodes free;
  free.linkKind = LK_ARRAY;
  AppendCompact(free, u"a|b/");
  // Content that no table node owns is refused unless the third argument waives that check.
  CTabGrid noOwner(&free, true);
  EXPECT_EQ(noOwner.GetRowCount(), 0);
  EXPECT_EQ(noOwner.GetColumnCount(), 0);
  CTabGrid skipped(&free, true, true);  // an equation array's view
  EXPECT_EQ(skipped.GetRowCount(), 1);
  CTabGrid none(nullptr, true);
  EXPECT_EQ(none.GetRowCount(), 0);
  TableLine empty = MakeTableLine(u"", false);
  // Without a NewLine there is no row, so the grid is empty in move mode too.
  CTabGrid zero(empty.content, false);
  EXPECT_EQ(zero.GetRowCount(), 0);
}

TEST(TabGridTest, GridsBeyondTheLimitDoNotForm) {
  // A row with kMaxTableColumns Tabs has one column more than that, because the NewLine closes a
  // further cell.
  std::u16string wide(static_cast<std::size_t>(kMaxTableColumns), u'|');
  TableLine t = MakeTableLine(wide + u"/");
  CTabGrid grid(t.content, false);
  EXPECT_EQ(grid.GetRowCount(), 0);
  // The two extra characters are the NewLine and the "$" of the end node. A refused move-mode grid
  // must leave the content whole.
  EXPECT_EQ(Compact(*t.content).size(), wide.size() + 2);  // nothing taken
}

TEST(TabGridTest, MoveGridStoresBackPaddedWithNewSeparators) {
  TableLine t = MakeTableLine(u"a|b/c/");
  CCharNode* oldEnd = t.content->GetLast();
  CCharNode* a = t.content->GetFirst();
  // The mark is cleared first, so finding it set after the store proves that storing set it.
  a->flags &= ~NF_MARK;
  {
    CTabGrid grid(t.content, false);
    ASSERT_EQ(grid.GetRowCount(), 2);
    EXPECT_EQ(Compact(*t.content), "|//$");  // cell nodes taken, separators wait
    ASSERT_TRUE(grid.StoreToLine());
    // A grid stores once; the second call is refused, as the cells have already gone back.
    EXPECT_FALSE(grid.StoreToLine());
  }
  // The short second row is padded to the grid's width, which adds the Tab after "c".
  EXPECT_EQ(Compact(*t.content), "a|b/c|/$");
  EXPECT_EQ(CheckInvariants(*t.content, t.table), "");
  EXPECT_EQ(t.content->GetFirst(), a);  // the same cell node, marked changed
  EXPECT_NE(a->flags & NF_MARK, 0u);
  CCharNode* end = t.content->GetLast();
  // The old end node is used just as an address to compare with. Pointers to separators or the end
  // node taken before a store should not be used after it.
  EXPECT_NE(end, oldEnd);
  EXPECT_EQ(end->flags & (NF_ARRAYCLOSE | NF_MARK), NF_ARRAYCLOSE | NF_MARK);
  EXPECT_GE(t.line->flatRebuilt, 1);
  EXPECT_GE(t.line->changed, 1);
}

TEST(TabGridTest, DestructorStoresAnUnstoredMoveGrid) {
  TableLine t = MakeTableLine(u"a|b/c|d/");
  {
    CTabGrid grid(t.content, false);
    // Column 1 goes in between the two existing ones, so each row gains one empty cell there.
    ASSERT_TRUE(grid.InsertColumn(1));
  }
  EXPECT_EQ(Compact(*t.content), "a||b/c||d/$");
}

TEST(TabGridTest, StoreKeepsNodesTypedAfterTheLastNewLine) {
  TableLine t = MakeTableLine(u"a|b/c|d/ef");
  {
    CTabGrid grid(t.content, false);
    ASSERT_EQ(grid.GetRowCount(), 2);
  }
  // The loose "ef" ends up in the last cell, before its NewLine, so text typed after the table's
  // last row is not lost.
  EXPECT_EQ(Compact(*t.content), "a|b/c|def/$");
  EXPECT_EQ(CheckInvariants(*t.content, t.table), "");
}

TEST(TabGridTest, EditsClampTheirIndex) {
  struct Case {
    std::u16string compact;
    std::function<bool(CTabGrid&)> edit;
    std::string after;
  };
  // A delete clamps to an existing index, so 7 removes the last column. An insert may also go one
  // past the end, so 40 appends a row and 5 a column. Negative values mean the first position in
  // both.
  const Case cases[] = {
      {u"a|b/c|d/", [](CTabGrid& g) { return g.DeleteColumn(7); }, "a/c/$"},
      {u"a|b/c|d/", [](CTabGrid& g) { return g.DeleteColumn(-2); }, "b/d/$"},
      {u"a|b/c|d/", [](CTabGrid& g) { return g.DeleteRow(9); }, "a|b/$"},
      {u"a|b/c|d/", [](CTabGrid& g) { return g.InsertRow(-3); }, "|/a|b/c|d/$"},
      {u"a|b/c|d/", [](CTabGrid& g) { return g.InsertRow(40); }, "a|b/c|d/|/$"},
      {u"a|b/c|d/", [](CTabGrid& g) { return g.InsertColumn(-1); }, "|a|b/|c|d/$"},
      {u"a|b/c|d/", [](CTabGrid& g) { return g.InsertColumn(5); }, "a|b|/c|d|/$"},
  };
  for (const Case& c : cases) {
    TableLine t = MakeTableLine(c.compact);
    {
      // The grid must go out of scope before the content is compared, because its destructor does
      // the storing.
      CTabGrid grid(t.content, false);
      EXPECT_TRUE(c.edit(grid));
    }
    EXPECT_EQ(Compact(*t.content), c.after);
    EXPECT_EQ(CheckInvariants(*t.content, t.table), "");
  }
}

TEST(TabGridTest, TheOnlyRowOrColumnIsNotDeleted) {
  TableLine t = MakeTableLine(u"a/");
  {
    CTabGrid grid(t.content, false);
    // A refused delete leaves the grid as it was, and the destructor then stores the same single
    // cell.
    EXPECT_FALSE(grid.DeleteColumn(0));
    EXPECT_FALSE(grid.DeleteRow(0));
  }
  EXPECT_EQ(Compact(*t.content), "a/$");
}

TEST(TabGridTest, InsertStopsAtTheLimit) {
  // One Tab fewer than the limit, plus the cell closed by the NewLine, makes exactly
  // kMaxTableColumns columns.
  std::u16string row(static_cast<std::size_t>(kMaxTableColumns - 1), u'|');
  TableLine t = MakeTableLine(row + u"/");
  CTabGrid grid(t.content, false);
  ASSERT_EQ(grid.GetColumnCount(), kMaxTableColumns);
  EXPECT_FALSE(grid.InsertColumn(0));
  EXPECT_EQ(grid.GetColumnCount(), kMaxTableColumns);
}

TEST(TabGridTest, CellBoundsAndMoves) {
  TableLine t = MakeTableLine(u"ab|");
  CCharNode* a = t.content->GetItem(0);
  CCharNode* b = t.content->GetItem(1);
  CCharNode* tab = t.content->GetItem(2);
  a->rect = {10, 0, 20, 12};
  b->rect = {20, 2, 30, 14};
  tab->rect = {30, 0, 31, 12};
  // The script hangs on b and reaches beyond it, up to -4 and right to 36, so the bounds and moves
  // below show whether nested nodes are counted.
  AddChild(*b, LK_RSUP, {c(u'2')});
  b->links.GetItem(0)->GetFirst()->rect = {30, -4, 36, 4};
  CTabGrid grid(t.content, true, true);
  CTabCell* cell = grid.GetCell(0, 0);
  // The union of a, b, the script and the Tab: top -4 and right 36 come from the script, bottom 14
  // from b.
  EXPECT_EQ(cell->GetBounds(false), (RECT{10, -4, 36, 14}));
  // With true the right edge stops at 30, though the script still raises the top to -4.
  EXPECT_EQ(cell->GetBounds(true), (RECT{10, -4, 30, 14}));
  EXPECT_EQ(grid.GetCell(0, 1)->GetBounds(false), RECT{});  // an empty cell

  EXPECT_FALSE(cell->MoveFirstNodeTo(10, true));  // already there
  // The cell moves by the distance its first node has to go, here 5, so the script goes from 30 to
  // 35. With true the closing Tab stays at 30.
  EXPECT_TRUE(cell->MoveFirstNodeTo(15, true));
  EXPECT_EQ(a->rect.left, 15);
  EXPECT_EQ(b->links.GetItem(0)->GetFirst()->rect.left, 35);  // with its script
  EXPECT_EQ(tab->rect.left, 30);                              // kept
  // The last node is the Tab. Taking it from 30 to 40 shifts the rest by 10 as well, so a goes
  // from 15 to 25.
  EXPECT_TRUE(cell->MoveLastNodeTo(40, false));
  EXPECT_EQ(tab->rect.left, 40);
  EXPECT_EQ(a->rect.left, 25);
  cell->cellRect = {0, 0, 5, 5};
  // The offset applies to the nodes and to cellRect alike: a's top goes from 0 to 2, and the
  // rectangle moves by (1, 2) without changing size.
  cell->Offset(1, 2, true, false);
  EXPECT_EQ(a->rect.top, 2);
  EXPECT_EQ(cell->cellRect, (RECT{1, 2, 6, 7}));
}

}  // namespace
