// Regions of marked ranges: one node, runs along a line split at row starts, whole
// lines between the ends, silent spans and Null nodes, an empty table cell, and the move
// to the screen.
#include <gtest/gtest.h>

#include <memory>

#include "editctl/model/LineBlock.h"
#include "editctl/model/LineBlocks.h"
#include "editctl/tables/SelectionRegion.h"
#include "platform/gdi/Gdi.h"
#include "platform/xml/Dom.h"
#include "tests/editctl/tables/TabTableFixture.h"

using namespace tables_test;

namespace {

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new CodeTableEnvironment);

// Owns a region handle for the test's scope.
struct Region {
  HRGN handle = nullptr;
  ~Region() {
    if (handle != nullptr) DeleteObject(handle);
  }
  RECT Box() const {
    RECT r{};
    GetRgnBox(handle, &r);
    return r;
  }
  bool Has(int x, int y) const { return PtInRegion(handle, x, y) != 0; }
};

const SelectionRegionOrigin kNoMove{POINT{0, 0}, POINT{0, 0}};

class SelectionRegionTest : public ::testing::Test {
 protected:
  // Line k holds count nodes 10 wide at y = 20 k, each 10 high; the line rectangle is
  // the row's band (0..200 wide).
  CLineBlock* AddLine(int count) {
    auto* line = lines.AddLine(std::make_unique<CLineBlock>(&lines));
    const int y = 20 * line->index;
    for (int i = 0; i < count; ++i) line->AppendNewNode(NK_TEXT, static_cast<char16_t>(u'a' + i))->rect = RECT{10 * i, y, 10 * i + 10, y + 10};
    line->rect = RECT{0, y, 200, y + 10};
    line->RebuildFlatNodes();
    return line;
  }
  CLineBlocks lines;
};

TEST_F(SelectionRegionTest, OneNodeGrowsByOnePixelAndMovesToTheScreen) {
  CLineBlock* line = AddLine(3);
  Region region;
  region.handle = CreateRectRgn(0, 0, 5, 5);  // the old region is replaced
  BuildSelectionRegion(SelectionRegionOrigin{POINT{100, 40}, POINT{30, 10}}, line->GetItem(1), line->GetItem(1),
                       &region.handle, false);
  EXPECT_EQ(region.Box(), (RECT{10 - 1 + 70, -1 + 30, 20 + 1 + 70, 10 + 1 + 30}));
  BuildSelectionRegion(kNoMove, nullptr, line->GetItem(1), &region.handle, false);
  EXPECT_EQ(region.handle, nullptr);
}

TEST_F(SelectionRegionTest, RangeAcrossLinesTakesWholeMiddleLines) {
  CLineBlock* first = AddLine(5);
  AddLine(2);
  CLineBlock* last = AddLine(5);
  Region region;
  BuildSelectionRegion(kNoMove, first->GetItem(2), last->GetItem(1), &region.handle, false);
  EXPECT_FALSE(region.Has(15, 5));   // before the start
  EXPECT_TRUE(region.Has(25, 5));    // the start
  EXPECT_TRUE(region.Has(49, 5));    // the rest of the first line
  EXPECT_TRUE(region.Has(150, 25));  // the middle line, past its nodes
  EXPECT_TRUE(region.Has(15, 45));   // the end
  EXPECT_FALSE(region.Has(25, 45));  // after the end
}

TEST_F(SelectionRegionTest, RowStartsSplitRunsAndSilentOrNullNodesAddNothing) {
  CLineBlock* line = AddLine(4);
  // d wraps to a second display row; c is a silent span far off to the right.
  line->GetItem(3)->flags |= NF_ROWSTART;
  line->GetItem(3)->rect = RECT{0, 30, 10, 40};
  CCharNode* silent = line->GetItem(2);
  silent->flags |= NF_SPAN;
  silent->SetSpanData(std::make_unique<CSpanData>(silent));
  silent->SpanData()->SetValue("silent", u"1");
  silent->rect = RECT{150, 0, 160, 10};
  line->AppendNewNode(NK_TEXT, 0)->rect = RECT{180, 30, 190, 40};  // a Null node
  line->RebuildFlatNodes();
  Region region;
  BuildSelectionRegion(kNoMove, line->GetItem(0), line->GetItem(4), &region.handle, false);
  EXPECT_TRUE(region.Has(15, 5));
  EXPECT_TRUE(region.Has(5, 35));
  EXPECT_FALSE(region.Has(5, 20));   // between the two runs
  EXPECT_FALSE(region.Has(155, 5));  // the silent span
  EXPECT_FALSE(region.Has(185, 35));  // the Null node
}

TEST_F(SelectionRegionTest, EmptyCellCoversItsCell) {
  // A 2 x 2 table of empty cells at (100, 50) whose grid is 24 x 32.
  CLineBlock* line = lines.AddLine(std::make_unique<CLineBlock>(&lines));
  TableLine t = MakeTableLine(u"|/|/");
  CCharNode* table = line->AppendNode(t.line->DetachNode(1));
  ASSERT_NE(table, nullptr);
  table->rect = RECT{100, 50, 108, 82};
  xml::Document doc;
  ASSERT_TRUE(doc.loadXML(std::string_view(
      "<table table_size='24,32' row_positions='0,16,32' col_positions='0,12,24'>"
      "<tr><td/><td/></tr><tr><td/><td/></tr></table>")));
  CCharNodes* content = GetTabTableContent(table);
  content->element = doc.documentElement();
  for (int i = 0; i < content->GetCount(); ++i) content->GetItem(i)->rect = RECT{106, 52, 107, 64};
  line->RebuildFlatNodes();
  Region region;
  // From the node after cell (1, 0)'s Tab back to that Tab.
  BuildSelectionRegion(kNoMove, content->GetItem(3), content->GetItem(2), &region.handle, false);
  EXPECT_EQ(region.Box(), (RECT{100 + 2 - 1, 50 + 16 + 2 - 1, 100 + 12 - 2 + 1, 50 + 32 - 2 + 1}));
}

}  // namespace
