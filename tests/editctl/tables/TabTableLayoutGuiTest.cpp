// A tab table through the sequence layout with the grid layout installed on the holder:
// the line layout places the content, the hook turns it into a grid, the pen continues
// after the table.
#include <gtest/gtest.h>

#include "editctl/render/FontSet.h"
#include "editctl/render/NodeLayout.h"
#include "editctl/tables/TabTableHitTest.h"
#include "editctl/tables/TabTableLayout.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiQt.h"
#include "platform/text/Encoding.h"
#include "platform/xml/Dom.h"
#include "tests/editctl/tables/TabTableFixture.h"

using namespace tables_test;

namespace {

TEST(TabTableLayoutGuiTest, SequenceLayoutUsesTheInstalledGridLayout) {
  HDC dc = CreateRecordingDC();
  CFontSet fonts;
  fonts.SetFaceName("MS UI Gothic");
  fonts.CreateFonts(dc, 12);
  LayoutHolder holder;
  holder.fonts = &fonts;
  InstallTabTableLayout(holder);

  xml::Document doc;
  ASSERT_TRUE(doc.loadXML(std::string_view("<table><tr><td/><td/></tr><tr><td/><td/></tr></table>")));
  TableLine t = MakeTableLine(u"|/|/");
  t.content->element = doc.documentElement();
  int x = 0;
  int y = 0;
  LayoutCharNodes(holder, dc, t.line.get(), &x, &y, 0, true, false, nullptr);
  DeleteDC(dc);

  // Every empty cell is one separator: columns are h wide and rows h + h/3 high.
  const CCharNode* tab = t.content->GetFirst();
  const int h = tab->rect.bottom - tab->rect.top;
  ASSERT_GT(h, 0);
  const int row = h + MulDiv(h, 1, 3);
  const std::string size = std::to_string(2 * h) + "," + std::to_string(2 * row);
  EXPECT_EQ(text::Utf16ToUtf8(t.content->element.getAttribute(std::string_view("table_size"))), size);
  EXPECT_EQ(t.table->rect.bottom - t.table->rect.top, 2 * row);
  EXPECT_EQ(tab->rect.right - tab->rect.left, h);  // reaches to the next cell's caret mark

  const CCharNode* end = t.content->GetLast();
  EXPECT_EQ(end->rect.left, t.table->rect.left + 2 * h);
  EXPECT_GT(t.line->GetItem(2)->rect.left, end->rect.left);  // the text after the table
  EXPECT_EQ(HitTestTabTable(t.table, POINT{t.table->rect.left + 1, t.table->rect.top + row}), t.content->GetItem(2));
}

}  // namespace
