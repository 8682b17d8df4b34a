// Caret movement through tab-table cells: cell and row ends, next and previous cells,
// table boundaries, nested nodes and tables, and the vertical neighbours.
#include <gtest/gtest.h>

#include <functional>

#include "editctl/tables/TabNavigation.h"
#include "tests/editctl/tables/TabTableFixture.h"

using namespace tables_test;

namespace {

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new CodeTableEnvironment);

// content: a b | c / | d / $   (indices 0..8); the line is x <table> y.
class TabNavigationTest : public ::testing::Test {
 protected:
  TableLine t = MakeTableLine(u"ab|c/|d/");
  CCharNode* At(int i) const { return t.content->GetItem(i); }
  CCharNode* Y() const { return t.line->GetItem(2); }
};

TEST_F(TabNavigationTest, CellAndRowWalks) {
  using Walk = std::function<CCharNode*(const CCharNode*)>;
  const struct Case {
    const char* name;
    Walk walk;
    int from;
    int to;  // content index; -1 the table node, -2 the node after it
  } cases[] = {
      {"first of b", GetTabCellFirstNode, 1, 0},
      {"first of Tab", GetTabCellFirstNode, 2, 0},
      {"first of c", GetTabCellFirstNode, 3, 3},
      {"first of empty cell", GetTabCellFirstNode, 5, 5},
      {"end of a", GetTabCellEndSeparator, 0, 2},
      {"end of c", GetTabCellEndSeparator, 3, 4},
      {"end of end node", GetTabCellEndSeparator, 8, 8},
      {"row first of c", GetTabRowFirstNode, 3, 0},
      {"row first of d", GetTabRowFirstNode, 6, 5},
      {"row end of a", GetTabRowEndNode, 0, 4},
      {"row end of d", GetTabRowEndNode, 6, 7},
      {"next of a", GetNextTabCellNode, 0, 3},
      {"next of c: next row", GetNextTabCellNode, 3, 5},
      {"next of d: after the table", GetNextTabCellNode, 6, -2},
      {"prev of c", GetPrevTabCellNode, 3, 2},
      {"prev of empty cell", GetPrevTabCellNode, 5, 4},
      {"prev of first cell: the table", GetPrevTabCellNode, 1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CCharNode* expected = c.to == -1 ? t.table : (c.to == -2 ? Y() : At(c.to));
    EXPECT_EQ(c.walk(At(c.from)), expected);
  }
}

TEST_F(TabNavigationTest, OutsideATableEverythingIsNull) {
  const CCharNode* x = t.line->GetFirst();
  for (auto walk : {GetTabCellFirstNode, GetTabCellEndSeparator, GetTabRowFirstNode, GetTabRowEndNode,
                    GetNextTabCellNode, GetPrevTabCellNode, GetTabContentLevelNode}) {
    EXPECT_EQ(walk(x), nullptr);
    EXPECT_EQ(walk(t.table), nullptr);
    EXPECT_EQ(walk(nullptr), nullptr);
  }
  EXPECT_EQ(GetTabTableBoundaryNode(x, true, false), nullptr);
  EXPECT_EQ(GetTabTableBoundaryNode(x, false, false), nullptr);
}

TEST_F(TabNavigationTest, TableBoundaries) {
  EXPECT_EQ(GetTabTableBoundaryNode(t.table, true, true), At(0));
  EXPECT_EQ(GetTabTableBoundaryNode(At(0), false, false), nullptr);  // first cell, top-level table
  EXPECT_EQ(GetTabTableBoundaryNode(At(6), true, false), Y());        // last cell
  EXPECT_EQ(GetTabTableBoundaryNode(At(6), false, false), At(5));     // first node of the previous cell
  EXPECT_EQ(GetTabTableBoundaryNode(At(3), false, true), At(0));
  EXPECT_EQ(GetTabTableBoundaryNode(At(0), true, true), At(3));
}

TEST_F(TabNavigationTest, NestedNodesWalkFromTheirContentLevelNode) {
  CCharNodes* script = AddChild(*At(3), LK_RSUP, {c(u'2')});
  const CCharNode* two = script->GetFirst();
  EXPECT_EQ(GetTabContentLevelNode(two), At(3));
  EXPECT_EQ(GetTabCellEndSeparator(two), At(4));
  EXPECT_EQ(GetNextTabCellNode(two), At(5));
}

TEST_F(TabNavigationTest, NestedTableReturnsToTheOuterCell) {
  // An inner table in cell (0, 1) of the outer one: leaving its first cell backward
  // lands on the first node of the outer cell that holds it.
  TableLine inner = MakeTableLine(u"p|q/");
  CCharNodes* outer = t.content;
  auto moved = inner.line->DetachNode(1);
  ASSERT_NE(moved, nullptr);
  CCharNode* table = outer->InsertAt(3, std::move(moved));  // before c
  ASSERT_NE(table, nullptr);
  const CCharNodes* content = GetTabTableContent(table);
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(GetPrevTabCellNode(content->GetFirst()), table);
  EXPECT_EQ(GetTabTableBoundaryNode(content->GetFirst(), false, false), table);
  EXPECT_EQ(GetTabTableBoundaryNode(content->GetItem(2), true, false), outer->GetItem(4));  // c
  EXPECT_EQ(GetTabCellFirstNode(content->GetItem(2)), content->GetItem(2));
}

TEST_F(TabNavigationTest, VerticalNeighbours) {
  const struct {
    int from;
    int key;
    int to;  // -1 none
  } cases[] = {
      {3, 40, 6},  {4, 40, 6},  {6, 38, 3},  {7, 38, 3},  {5, 38, 0},
      {0, 38, -1}, {6, 40, -1}, {5, 40, -1}, {8, 38, -1},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.from << " key " << k.key);
    EXPECT_EQ(GetVerticalNeighbourCellNode(At(k.from), k.key), k.to < 0 ? nullptr : At(k.to));
  }
  EXPECT_EQ(GetVerticalNeighbourCellNode(t.line->GetFirst(), 40), nullptr);
  // A node nested in a cell is not directly in the table.
  CCharNodes* script = AddChild(*At(3), LK_RSUP, {c(u'2')});
  EXPECT_EQ(GetVerticalNeighbourCellNode(script->GetFirst(), 40), nullptr);
}

TEST(TabNavigationShortRows, NeighbourCellMissingFromAShortRowIsNull) {
  TableLine t = MakeTableLine(u"a|b/c/");
  EXPECT_EQ(GetVerticalNeighbourCellNode(NodeOf(*t.content, u'b'), 40), nullptr);
  EXPECT_EQ(GetVerticalNeighbourCellNode(NodeOf(*t.content, u'a'), 40), NodeOf(*t.content, u'c'));
}

}  // namespace
