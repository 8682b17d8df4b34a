// Tab-table layout: grid geometry written on the tr/td element, cell alignment, hit
// tests on edges and boundaries, row and column bounds, the outer cell of a nested
// table and the selection rectangle of an empty cell.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "editctl/render/NodeLayout.h"
#include "editctl/tables/TabTableHitTest.h"
#include "editctl/tables/TabTableLayout.h"
#include "editctl/tables/TrTdElement.h"
#include "platform/text/Encoding.h"
#include "platform/xml/Dom.h"
#include "tests/editctl/tables/TabTableFixture.h"

using namespace tables_test;

namespace {

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new CodeTableEnvironment);

xml::Node Parse(const std::string& markup) {
  static std::vector<xml::Document> keep;
  xml::Document doc;
  EXPECT_TRUE(doc.loadXML(std::string_view(markup))) << markup;
  keep.push_back(doc);
  return doc.documentElement();
}

std::string Attr(const xml::Node& node, const char* name) {
  return text::Utf16ToUtf8(node.getAttribute(std::string_view(name)));
}

// "<table><tr><td a/><td b/></tr>...</table>" from rows of td attribute texts.
xml::Node TableElement(const std::vector<std::vector<std::string>>& rows) {
  std::string markup = "<table>";
  for (const auto& row : rows) {
    markup += "<tr>";
    for (const std::string& td : row) markup += "<td " + td + "/>";
    markup += "</tr>";
  }
  return Parse(markup + "</table>");
}

constexpr int kTableLeft = 100;
constexpr int kTableTop = 50;
constexpr int kHeight = 12;

// Lays the content out as the line layout does before the grid step: one run from the
// table's left, every node kHeight high; separators 2 wide, 'W' 38, other nodes 10.
void PlaceRun(TableLine& t, const std::map<char32_t, int>& widths = {}) {
  t.table->rect = RECT{kTableLeft, kTableTop, kTableLeft + 8, kTableTop + kHeight};
  int x = kTableLeft + 8;
  for (int i = 0; i < t.content->GetCount(); ++i) {
    CCharNode* node = t.content->GetItem(i);
    int w = IsCellSeparator(node) || node->IsNull() ? 2 : 10;
    if (node->GetCharCode() == u'W') w = 38;
    if (auto it = widths.find(node->GetCharCode()); it != widths.end()) w = it->second;
    node->rect = RECT{x, kTableTop, x + w, kTableTop + kHeight};
    x += w;
  }
}

TableLine LaidOutTable(std::u16string_view compact, const std::vector<std::vector<std::string>>& tds) {
  TableLine t = MakeTableLine(compact);
  t.content->element = TableElement(tds);
  PlaceRun(t);
  EXPECT_TRUE(LayoutTabTable(t.table));
  return t;
}

const std::vector<std::vector<std::string>> k2x2{{"", ""}, {"", ""}};

TEST(TabTableLayoutTest, EmptyTwoByTwoGridGeometry) {
  TableLine t = LaidOutTable(u"|/|/", k2x2);
  const xml::Node& table = t.content->element;
  EXPECT_EQ(Attr(table, "table_size"), "24,32");
  EXPECT_EQ(Attr(table, "row_positions"), "0,16,32");
  EXPECT_EQ(Attr(table, "col_positions"), "0,12,24");
  EXPECT_EQ(t.table->rect.bottom, kTableTop + 32);

  // Empty cells: the separator is a 1-pixel caret mark centred in its cell.
  const CCharNode* tab = t.content->GetItem(0);
  const CCharNode* newLine = t.content->GetItem(1);
  EXPECT_EQ(newLine->rect.left, kTableLeft + 12 + 6);
  EXPECT_EQ(newLine->rect.right, newLine->rect.left + 1);
  EXPECT_EQ(newLine->rect.top, kTableTop + 2);
  EXPECT_EQ(newLine->rect.bottom, kTableTop + 2 + kHeight);
  // The Tab reaches across to the next cell of its row.
  EXPECT_EQ(tab->rect.left, kTableLeft + 6);
  EXPECT_EQ(tab->rect.right, newLine->rect.left);
  EXPECT_EQ(t.content->GetItem(2)->rect.top, kTableTop + 16 + 2);

  const CCharNode* end = t.content->GetLast();
  EXPECT_EQ(end->rect.left, kTableLeft + 24);
  EXPECT_EQ(end->rect.right, kTableLeft + 25);
}

// Row heights grow with their content and never fall below an empty row's (12 + 4):
// content between 8 and 12 high must not give a row lower than an empty one.
TEST(TabTableLayoutTest, RowHeightGrowsWithContent) {
  struct Case {
    int contentHeight;
    const char* rows;
  } cases[] = {{0, "0,16,32"}, {7, "0,16,32"}, {9, "0,16,32"}, {11, "0,16,32"}, {14, "0,18,34"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.contentHeight);
    TableLine t = MakeTableLine(c.contentHeight > 0 ? u"a/|/" : u"/|/");
    t.content->element = TableElement({{""}, {"", ""}});
    PlaceRun(t);
    if (c.contentHeight > 0) t.content->GetFirst()->rect.bottom = kTableTop + c.contentHeight;
    ASSERT_TRUE(LayoutTabTable(t.table));
    EXPECT_EQ(Attr(t.content->element, "row_positions"), c.rows);
  }
}

TEST(TabTableLayoutTest, RefusesNodesThatCannotFormAGrid) {
  TableLine noElement = MakeTableLine(u"a|b/");
  PlaceRun(noElement);
  EXPECT_FALSE(LayoutTabTable(noElement.table));
  TableLine empty = MakeTableLine(u"", false);
  empty.content->element = TableElement({});
  EXPECT_FALSE(LayoutTabTable(empty.table));
  TableLine t = MakeTableLine(u"a/");
  t.content->element = TableElement({{""}});
  EXPECT_FALSE(LayoutTabTable(t.line->GetFirst()));  // no table node
  EXPECT_FALSE(LayoutTabTable(nullptr));
}

TEST(TabTableLayoutTest, HolderHookLaysOutTables) {
  LayoutHolder holder;
  InstallTabTableLayout(holder);
  ASSERT_TRUE(holder.layoutTabTable);
  TableLine t = MakeTableLine(u"|/|/");
  t.content->element = TableElement(k2x2);
  PlaceRun(t);
  EXPECT_TRUE(holder.layoutTabTable(*t.table));
  EXPECT_EQ(Attr(t.content->element, "table_size"), "24,32");
  EXPECT_FALSE(holder.layoutTabTable(*t.line->GetFirst()));
}

// Column 0 is 50 wide (the 38-wide W plus the 12 gap), row 0 is 16 high.
TEST(TabTableLayoutTest, CellContentFollowsItsAlignment) {
  struct Case {
    std::string td;
    int dx;  // content left - cell left
    int dy;  // content top - cell top
  } cases[] = {
      {"horz_align='right'", 16, 2},
      {"horz_align='left' vert_align='top'", 4, 4},
      {"horz_align='center' vert_align='bottom'", 10, 0},
      {"vert_align='middle'", 10, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.td);
    TableLine t = LaidOutTable(u"abc/W/", {{c.td}, {""}});
    EXPECT_EQ(Attr(t.content->element, "col_positions"), "0,50");
    EXPECT_EQ(Attr(t.content->element, "row_positions"), "0,16,32");
    const RECT& a = NodeOf(*t.content, u'a')->rect;
    EXPECT_EQ(a.left, kTableLeft + c.dx);
    EXPECT_EQ(a.top, kTableTop + c.dy);
    EXPECT_EQ(NodeOf(*t.content, u'c')->rect.left, a.left + 20);  // the cell moves as a block
  }
}

TEST(TabTableLayoutTest, CellWithoutTdIsPlacedAtItsCorner) {
  TableLine t = LaidOutTable(u"ab|c/", {{""}});  // no td for column 1
  const RECT& c = NodeOf(*t.content, u'c')->rect;
  EXPECT_EQ(c.left, kTableLeft + 20 + 12);
  EXPECT_EQ(c.top, kTableTop);
}

TEST(TabTableLayoutTest, SetCellAlignmentWritesTheCellItEnds) {
  TableLine t = MakeTableLine(u"ab|c/d|e/");
  t.content->element = TableElement(k2x2);
  const xml::Node& table = t.content->element;
  EXPECT_TRUE(SetTabCellAlignment(NodeOf(*t.content, u'b'), 2));
  EXPECT_EQ(Attr(GetTdElement(table, 0, 0), "horz_align"), "right");
  EXPECT_FALSE(SetTabCellAlignment(NodeOf(*t.content, u'a'), 2));  // unchanged
  EXPECT_TRUE(SetTabCellAlignment(t.content->GetItem(2), 0));     // the Tab ends cell (0, 0)
  EXPECT_EQ(Attr(GetTdElement(table, 0, 0), "horz_align"), "left");
  EXPECT_TRUE(SetTabCellAlignment(t.content->GetItem(4), 7));  // the NewLine ends cell (0, 1)
  EXPECT_EQ(Attr(GetTdElement(table, 0, 1), "horz_align"), "center");
  EXPECT_FALSE(SetTabCellAlignment(t.line->GetFirst(), 0));
}

TEST(TabTableLayoutTest, ParsesCommaLists) {
  struct Case {
    std::u16string text;
    std::vector<int> values;
  } cases[] = {
      {u"0,16,32", {0, 16, 32}},  {u"", {}},         {u" -5 , 7", {-5, 7}},
      {u"1,,x,2,", {1, 2}},       {u"3,9999999999", {3}},
  };
  for (const Case& c : cases) {
    std::vector<int> values{42};  // appended to, never cleared
    EXPECT_EQ(ParseCommaIntListW(c.text, values), static_cast<int>(c.values.size()));
    std::vector<int> expected{42};
    expected.insert(expected.end(), c.values.begin(), c.values.end());
    EXPECT_EQ(values, expected) << text::Utf16ToUtf8(c.text);
  }
  std::u16string longList;
  for (int i = 0; i < kMaxPositionListCount + 10; ++i) longList += u"1,";
  std::vector<int> values;
  EXPECT_EQ(ParseCommaIntListW(longList, values), kMaxPositionListCount);

  std::vector<int> rows;
  std::vector<int> columns;
  EXPECT_FALSE(ReadTablePositions(Parse("<table row_positions='0,5'/>"), rows, columns));
  EXPECT_TRUE(ReadTablePositions(Parse("<table row_positions='0,5' col_positions='0'/>"), rows, columns));
  EXPECT_EQ(columns, std::vector<int>{0});
}

TEST(TabTableLayoutTest, HitTestsEdgesAndBoundaries) {
  TableLine t = LaidOutTable(u"|/|/", k2x2);
  const CCharNodes& c = *t.content;
  struct Case {
    int x;
    int y;
    int hit;  // content index, -1 for none
  } cases[] = {
      {0, 0, 0},     {11, 15, 0},  {12, 0, 1},   {0, 16, 2},   // a boundary belongs to the later band
      {23, 31, 3},   {24, 5, -1},  {5, 32, -1},  {-1, 5, -1},  {5, -1, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.x << "," << k.y);
    const CCharNode* hit = HitTestTabTable(t.table, POINT{kTableLeft + k.x, kTableTop + k.y});
    EXPECT_EQ(hit, k.hit < 0 ? nullptr : c.GetItem(k.hit));
  }
}

TEST(TabTableLayoutTest, HitTestTakesNearestNodeOfTheCellNestedOnesIncluded) {
  TableLine t = MakeTableLine(u"ab|c/");
  CCharNode* b = NodeOf(*t.content, u'b');
  CCharNodes* script = AddChild(*b, LK_RSUP, {c(u'2')});
  t.content->element = TableElement({{"", ""}});
  PlaceRun(t);
  script->GetItem(0)->rect = RECT{b->rect.right, kTableTop - 6, b->rect.right + 6, kTableTop + 2};
  script->GetItem(1)->rect = RECT{b->rect.right + 6, kTableTop - 6, b->rect.right + 7, kTableTop + 2};
  ASSERT_TRUE(LayoutTabTable(t.table));
  const RECT& a = NodeOf(*t.content, u'a')->rect;
  EXPECT_EQ(HitTestTabTable(t.table, POINT{a.left + 1, a.top + 1}), NodeOf(*t.content, u'a'));
  const RECT& two = script->GetItem(0)->rect;
  EXPECT_EQ(HitTestTabTable(t.table, POINT{two.left + 2, two.top + 4}), script->GetItem(0));
  EXPECT_EQ(HitTestTabTable(t.table, POINT{b->rect.left + 5, b->rect.top + 6}), b);
}

TEST(TabTableLayoutTest, HitTestNeedsRecordedGeometry) {
  TableLine t = LaidOutTable(u"|/|/", k2x2);
  const POINT inside{kTableLeft + 1, kTableTop + 1};
  ASSERT_NE(HitTestTabTable(t.table, inside), nullptr);
  t.content->element.setAttribute(std::string_view("table_size"), std::string_view("24"));
  EXPECT_EQ(HitTestTabTable(t.table, inside), nullptr);
  t.content->element.setAttribute(std::string_view("table_size"), std::string_view("24,32"));
  t.content->element.removeAttribute(std::string_view("col_positions"));
  EXPECT_EQ(HitTestTabTable(t.table, inside), nullptr);
}

TEST(TabTableLayoutTest, SelectionOfAnEmptyCellCoversTheCell) {
  TableLine t = LaidOutTable(u"|a/|/", k2x2);
  const CCharNodes& c = *t.content;
  RECT r{};
  // Cell (0, 0) is its Tab alone; the range runs from the node after it back to it.
  ASSERT_TRUE(GetEmptyCellSelectionRect(c.GetItem(1), c.GetItem(0), &r));
  EXPECT_EQ(r.left, kTableLeft + 2);
  EXPECT_EQ(r.top, kTableTop + 2);
  EXPECT_EQ(r.right, kTableLeft + 12 - 2);
  EXPECT_EQ(r.bottom, kTableTop + 16 - 2);
  // Cell (1, 1): the NewLine after the row's Tab.
  ASSERT_TRUE(GetEmptyCellSelectionRect(c.GetItem(5), c.GetItem(4), &r));
  EXPECT_EQ(r.left, kTableLeft + 12 + 2);
  EXPECT_EQ(r.top, kTableTop + 16 + 2);
  // Not a lone separator, not the end, or no geometry: nothing.
  EXPECT_FALSE(GetEmptyCellSelectionRect(c.GetItem(3), c.GetItem(2), &r));  // 'a' then '/'
  EXPECT_FALSE(GetEmptyCellSelectionRect(c.GetItem(1), c.GetItem(1), &r));
  t.content->element.removeAttribute(std::string_view("row_positions"));
  EXPECT_FALSE(GetEmptyCellSelectionRect(c.GetItem(1), c.GetItem(0), &r));
}

// A 3 x 3 grid of cells 20 apart whose contents are 10 x 10 at each cell's top-left.
void PlaceGrid(CCharNodes& content) {
  int row = 0;
  int column = 0;
  for (int i = 0; i < content.GetCount(); ++i) {
    CCharNode* node = content.GetItem(i);
    const int x = column * 20 + (IsCellSeparator(node) ? 10 : 0);
    node->rect = RECT{x, row * 20, x + (IsCellSeparator(node) ? 0 : 10), row * 20 + 10};
    if (IsTabSeparator(node)) ++column;
    if (IsNewLineSeparator(node)) {
      ++row;
      column = 0;
    }
  }
}

TEST(TabTableLayoutTest, RowAndColumnBounds) {
  TableLine t = MakeTableLine(u"a|b|c/d||f/g|h|i/");
  PlaceGrid(*t.content);
  RECT r{};
  ASSERT_TRUE(GetTabRowBounds(*t.content, &r, 1));
  EXPECT_EQ(r.top, 20);
  EXPECT_EQ(r.bottom, 30);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.right, 50);  // the row's NewLine
  ASSERT_TRUE(GetTabColumnBounds(*t.content, &r, 1));
  EXPECT_EQ(r.left, 20);
  EXPECT_EQ(r.right, 30);  // content only
  EXPECT_EQ(r.bottom, 50);
  for (int bad : {-1, 3}) {
    EXPECT_FALSE(GetTabRowBounds(*t.content, &r, bad));
    EXPECT_FALSE(GetTabColumnBounds(*t.content, &r, bad));
  }
  // A column with no content: its first separator, no wider than a line.
  TableLine hollow = MakeTableLine(u"a|/b|/");
  PlaceGrid(*hollow.content);
  ASSERT_TRUE(GetTabColumnBounds(*hollow.content, &r, 1));
  EXPECT_EQ(r.left, 30);
  EXPECT_EQ(r.right, 30);
}

TEST(TabTableLayoutTest, OuterCellRectOfANestedTable) {
  TableLine t = MakeTableLine(u"a|b|c/d|e|f/g|h|i/");
  PlaceGrid(*t.content);
  t.table->rect = RECT{-5, -5, 0, 0};
  CCharNode* middle = NodeOf(*t.content, u'e');
  CCharNode* corner = NodeOf(*t.content, u'a');
  for (CCharNode* nested : {middle, corner}) {
    nested->SetCodeData(FindEntityRecord("Table"));
    ASSERT_TRUE(IsTabTableNode(nested));
  }
  RECT r{};
  ASSERT_TRUE(GetTabCellRect(middle, &r));
  EXPECT_EQ(r.left, 15);
  EXPECT_EQ(r.top, 15);
  EXPECT_EQ(r.right, 35);
  EXPECT_EQ(r.bottom, 35);
  // On the outer table's top and left edges, those come from the outer table node.
  ASSERT_TRUE(GetTabCellRect(corner, &r));
  EXPECT_EQ(r.left, -5);
  EXPECT_EQ(r.top, -5);
  EXPECT_EQ(r.right, 15);
  EXPECT_EQ(r.bottom, 15);
  r = RECT{1, 2, 3, 4};
  EXPECT_FALSE(GetTabCellRect(t.table, &r));  // not inside a table
  EXPECT_EQ(r.left, 1);
}

}  // namespace
