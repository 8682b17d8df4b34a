// Tab-form table structure: size, cell indices, cell lookups and padding.
#include <gtest/gtest.h>

#include "editctl/tables/TabTable.h"
#include "tests/editctl/tables/TabTableFixture.h"

using namespace tables_test;

namespace {

// The namespace-scope initialiser makes the call run before main, so the environment is registered
// by the time the tests start. googletest takes ownership of the pointer, so nothing here may
// delete it.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new CodeTableEnvironment);

TEST(TabTableTest, SeparatorsAndTableNodeAreRecognised) {
  TableLine t = MakeTableLine(u"a|b/");
  EXPECT_TRUE(IsTabTableNode(t.table));
  EXPECT_FALSE(IsTabTableNode(t.line->GetFirst()));
  EXPECT_EQ(GetTabTableContent(t.table), t.content);
  EXPECT_TRUE(IsTabSeparator(t.content->GetItem(1)));
  EXPECT_TRUE(IsNewLineSeparator(t.content->GetItem(3)));
  const CCharNode* end = t.content->GetLast();
  EXPECT_TRUE(end->IsNull());
  EXPECT_EQ(end->flags & (NF_ARRAYCLOSE | NF_MARK), NF_ARRAYCLOSE | NF_MARK);
  for (int i = 1; i < t.content->GetCount(); i += 2) EXPECT_EQ(t.content->GetItem(i)->kind, NK_TEXT);
  EXPECT_EQ(GetEnclosingTableNode(t.content->GetFirst()), t.table);
  // The table node lies in the plain line, outside its own content, so the lookup does not return
  // the node itself.
  EXPECT_EQ(GetEnclosingTableNode(t.table), nullptr);
}

TEST(TabTableTest, CountsRowsAndColumns) {
  struct Case {
    std::u16string compact;
    bool withEnd;
    int rows;
    int columns;
  };
  // Columns are the largest Tab count of a row plus one, which gives an empty content one column.
  // Rows are the NewLines, except that text with no NewLine counts as one row. In "a/b|c|d" the
  // tail after the NewLine adds no row, yet its two Tabs still make three columns.
  const Case cases[] = {
      {u"a|b/c/", true, 2, 2},   // short second row
      {u"", false, 0, 1},        // an empty content is 0 x 1
      {u"a|b", false, 1, 2},     // no NewLine: one row
      {u"a/b|c|d", false, 1, 3}, // the text after the last NewLine widens the table
      {u"|||/", true, 1, 4},     // empty cells
  };
  for (const Case& c : cases) {
    TableLine t = MakeTableLine(c.compact, c.withEnd);
    int rows = -1;
    int columns = -1;
    ASSERT_TRUE(CountTabGridSize(*t.content, &rows, &columns));
    EXPECT_EQ(rows, c.rows) << Compact(*t.content);
    EXPECT_EQ(columns, c.columns) << Compact(*t.content);
    int enclosingRows = -1;
    int enclosingColumns = -1;
    // Given a table node, this measures that node's own content, although GetEnclosingTableNode
    // returns null for the same node.
    EXPECT_TRUE(CountEnclosingTabTable(t.table, &enclosingRows, &enclosingColumns));
    EXPECT_EQ(enclosingRows, c.rows);
  }
}

TEST(TabTableTest, SequenceOfOtherLinkKindIsNoTable) {
  TableLine t = MakeTableLine(u"a|b/");
  // Only the link kind changes; the nodes stay a well-formed grid, so each refusal below comes
  // from the kind alone. A refused size count leaves its outputs at 7, while the failed node
  // lookup leaves the row at 0.
  t.content->linkKind = LK_UNDER;
  int rows = 7;
  int columns = 7;
  EXPECT_FALSE(CountTabGridSize(*t.content, &rows, &columns));
  EXPECT_EQ(rows, 7);
  EXPECT_FALSE(GetTabCellIndexOfNode(t.content->GetFirst(), &rows, &columns));
  EXPECT_FALSE(FindNodeInTabTable(t.content->GetFirst(), &rows, &columns));
  EXPECT_EQ(rows, 0);
  EXPECT_EQ(GetTabCellNodeAt(t.table, 0, 0), nullptr);
  EXPECT_FALSE(PadTabTableRows(t.table));
  EXPECT_FALSE(CountEnclosingTabTable(t.table, &rows, &columns));
}

TEST(TabTableTest, CellIndexCountsTheNodeItself) {
  TableLine t = MakeTableLine(u"a|b/c/");
  struct Case {
    int position;
    int row;
    int column;
  };
  // a -> (0,0); first Tab -> (0,1); b -> (0,1); first NewLine -> (1,0)
  const Case cases[] = {{0, 0, 0}, {1, 0, 1}, {2, 0, 1}, {3, 1, 0}, {4, 1, 0}, {5, 2, 0}};
  for (const Case& c : cases) {
    int row = -1;
    int column = -1;
    EXPECT_TRUE(GetTabCellIndexOfNode(t.content->GetItem(c.position), &row, &column));
    EXPECT_EQ(row, c.row) << c.position;
    EXPECT_EQ(column, c.column) << c.position;
  }
  int row = -1;
  int column = -1;
  // The node is never met, so the walk runs through both NewLines and leaves row 2 behind despite
  // returning false.
  EXPECT_FALSE(GetTabCellIndexInLine(*t.content, t.line->GetFirst(), &row, &column));
  EXPECT_EQ(row, 2);  // the totals
}

TEST(TabTableTest, FindNodeGivesTheCellASeparatorEnds) {
  TableLine t = MakeTableLine(u"a|b/c|d/");
  struct Case {
    int position;
    int row;
    int column;
  };
  // Here a separator belongs to the cell it closes: the Tab at position 1 gives (0, 0), where
  // GetTabCellIndexOfNode gives (0, 1).
  const Case cases[] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 1}, {3, 0, 1}, {4, 1, 0}, {6, 1, 1}, {7, 1, 1}};
  for (const Case& c : cases) {
    int row = -1;
    int column = -1;
    EXPECT_TRUE(FindNodeInTabTable(t.content->GetItem(c.position), &row, &column)) << c.position;
    EXPECT_EQ(row, c.row) << c.position;
    EXPECT_EQ(column, c.column) << c.position;
  }
  int row = -1;
  int column = -1;
  EXPECT_FALSE(FindNodeInTabTable(t.content->GetLast(), &row, &column));  // the end node is in no cell
  EXPECT_FALSE(FindNodeInTabTable(t.line->GetFirst(), &row, &column));    // not in a table
  // A node below a cell node is not directly in the content.
  CCharNode* a = t.content->GetFirst();
  AddChild(*a, LK_RSUP, {c(u'2')});
  EXPECT_FALSE(FindNodeInTabTable(a->links.GetItem(0)->GetFirst(), &row, &column));
  EXPECT_EQ(row, 0);
  EXPECT_EQ(column, 0);
}

TEST(TabTableTest, CellNodeAtClampsIntoTheGrid) {
  TableLine t = MakeTableLine(u"a|b|c/d|e|f/g|h|i/");
  // Each index is clamped separately: (-5, 99) becomes (0, 2), and (99, -1) below becomes (2, 0).
  EXPECT_EQ(GetTabCellNodeAt(t.table, -5, 99), NodeOf(*t.content, u'c'));
  EXPECT_EQ(GetTabCellNodeAt(t.table, 1, 1), NodeOf(*t.content, u'e'));
  EXPECT_EQ(GetTabCellNodeAt(t.table, 99, -1), NodeOf(*t.content, u'g'));
  EXPECT_EQ(GetTabCellNodeAt(t.line->GetFirst(), 0, 0), nullptr);

  TableLine empty = MakeTableLine(u"||/");
  EXPECT_EQ(GetTabCellNodeAt(empty.table, 0, 1), empty.content->GetItem(1));  // its separator

  TableLine shortRow = MakeTableLine(u"a|b/c/");
  // Clamping uses the width of the whole table, so column 1 is in range, but row 1 holds only "c".
  // Callers must expect null even for indices inside the grid.
  EXPECT_EQ(GetTabCellNodeAt(shortRow.table, 1, 1), nullptr);  // missing from a short row
}

TEST(TabTableTest, PadsShortRowsBeforeTheirNewLine) {
  TableLine t = MakeTableLine(u"a|b/c/");
  ASSERT_TRUE(PadTabTableRows(t.table));
  EXPECT_EQ(Compact(*t.content), "a|b/c|/$");
  EXPECT_EQ(CheckInvariants(*t.content, t.table), "");

  TableLine wide = MakeTableLine(u"/a||b/c/");
  ASSERT_TRUE(PadTabTableRows(wide.table));
  // The widest row has two Tabs, so each shorter row gains two just before its NewLine. Existing
  // content keeps its column, and the end node does not count as a row to pad.
  EXPECT_EQ(Compact(*wide.content), "||/a||b/c||/$");
  EXPECT_FALSE(PadTabTableRows(wide.line->GetFirst()));
}

}  // namespace
