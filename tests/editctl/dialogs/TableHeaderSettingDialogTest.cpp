// The table header dialog on a table element: what it reads from the element and limits,
// the controls it enables, lowering a count typed past its limit, OK writing the element in
// place (removing what is 0 or unticked) and Cancel leaving it untouched.
#include <gtest/gtest.h>

#include "editctl/dialogs/TableDialogParts.h"
#include "editctl/dialogs/TableHeaderSettingDialog.h"
#include "platform/ui/ColorDialog.h"
#include "platform/ui/DialogRunner.h"
#include "platform/xml/Dom.h"
#include "tests/editctl/dialogs/TableDialogsTestSupport.h"

namespace {

using namespace table_header;
using ui::DialogRunner;

class TableHeaderSettingDialogTest : public TableDialogTest {
 protected:
  xml::Node Table(const std::string& attributes) {
    EXPECT_TRUE(document_.loadXML("<table " + attributes + "><tr><td/></tr></table>"));
    return document_.documentElement();
  }
  static std::u16string Attribute(const xml::Node& element, const char* name) {
    return element.hasAttribute(std::string_view(name)) ? element.getAttribute(std::string_view(name)) : u"(none)";
  }
  xml::Document document_;
};

TEST_F(TableHeaderSettingDialogTest, OneRowDisablesTheRowControlsAndCountsStayWithinTheTable) {
  xml::Node table = Table(R"x(column_num="3" row_num="1" header_column_num="5" header_row_num="1")x");
  CTableHeaderSettingDlg dialog(nullptr, table);
  EXPECT_EQ(dialog.headerCols, 2);
  EXPECT_EQ(dialog.headerRows, 0);
  EXPECT_FALSE(dialog.useBackground);
  DialogRunner run(dialog);
  for (const int id : {kIdRowsLabel, kIdRows, kIdRowsSpin}) EXPECT_FALSE(run.Item(id).IsEnabled()) << id;
  for (const int id : {kIdColsLabel, kIdCols, kIdColsSpin}) EXPECT_TRUE(run.Item(id).IsEnabled()) << id;
  EXPECT_TRUE(run.Item(IDOK).IsEnabled());
  EXPECT_EQ(run.Item(kIdCols).Text(), u"2");
  EXPECT_EQ(table_dialogs::UpDownOf(dialog, kIdColsSpin)->High(), 2);
  EXPECT_TRUE(dialog.UnnamedItems().empty());

  run.Type(kIdCols, u"9");
  EXPECT_EQ(run.Item(kIdCols).Text(), u"2");
  run.Type(kIdCols, u"x");
  EXPECT_EQ(run.Item(kIdCols).Text(), u"0");
  EXPECT_FALSE(run.Item(kIdUseBackground).IsEnabled());  // no header left
  run.Type(kIdCols, u"-4");
  EXPECT_EQ(run.Item(kIdCols).Text(), u"0");
}

TEST_F(TableHeaderSettingDialogTest, AColourWithOpacityOpensHalftoneAndOkWritesTheElement) {
  xml::Node table = Table(
      R"x(column_num="4" row_num="4" header_column_num="1" header_row_num="2" header_color="rgba(255,0,0,0.5)")x");
  CTableHeaderSettingDlg dialog(nullptr, table);
  DialogRunner run(dialog);
  EXPECT_EQ(run.Item(kIdUseBackground).Check(), BST_CHECKED);
  EXPECT_EQ(run.Item(kIdHalftone).Check(), BST_CHECKED);
  EXPECT_EQ(dialog.color, 0x0000FFu);
  EXPECT_TRUE(run.Item(kIdChooseColor).IsEnabled());
  EXPECT_EQ(run.Item(kIdSample).AccessibleName(), u"見本: 赤 255、緑 0、青 0、半透過");

  ui::ScriptedColorDialogPresenter colors;
  ui::ScopedColorDialogPresenter scope(colors);
  colors.Choose(0x00FF00);
  run.Click(kIdChooseColor).Click(kIdHalftone).Type(kIdCols, u"0").Type(kIdRows, u"3").Click(IDOK);
  EXPECT_EQ(colors.Asked().at(0).initial, 0x0000FFu);
  EXPECT_EQ(run.Result(), IDOK);
  EXPECT_EQ(Attribute(table, "header_column_num"), u"(none)");  // 0 removes it
  EXPECT_EQ(Attribute(table, "header_row_num"), u"3");
  EXPECT_EQ(Attribute(table, "header_color"), u"rgb(0,255,0)");
}

TEST_F(TableHeaderSettingDialogTest, UntickedBackgroundRemovesTheColourAndCancelLeavesTheElement) {
  const std::string attributes = R"(column_num="3" row_num="3" header_row_num="1" header_color="#AADDFF")";
  xml::Node table = Table(attributes);
  {
    CTableHeaderSettingDlg dialog(nullptr, table);
    DialogRunner run(dialog);
    EXPECT_EQ(run.Item(kIdHalftone).Check(), BST_UNCHECKED);
    run.Type(kIdRows, u"2").Click(kIdUseBackground).Escape();
    EXPECT_EQ(run.Result(), IDCANCEL);
  }
  EXPECT_EQ(Attribute(table, "header_row_num"), u"1");
  EXPECT_EQ(Attribute(table, "header_color"), u"#AADDFF");

  CTableHeaderSettingDlg dialog(nullptr, table);
  DialogRunner run(dialog);
  run.Click(kIdUseBackground);
  EXPECT_FALSE(run.Item(kIdColorGroup).IsEnabled());
  EXPECT_FALSE(run.Item(kIdSample).IsEnabled());
  run.Click(IDOK);
  EXPECT_EQ(Attribute(table, "header_color"), u"(none)");
  EXPECT_EQ(Attribute(table, "header_row_num"), u"1");
}

TEST_F(TableHeaderSettingDialogTest, WithoutAnElementItClosesWithCancel) {
  CTableHeaderSettingDlg dialog(nullptr, xml::Node());
  DialogRunner run(dialog);
  EXPECT_TRUE(run.Ended());
  EXPECT_EQ(run.Result(), IDCANCEL);
}

TEST_F(TableHeaderSettingDialogTest, TheEnglishInterfaceAsksInEnglish) {
  SetJapaneseUiOverride(false);
  xml::Node table = Table(R"x(column_num="3" row_num="3" header_color="rgb(10,20,30)")x");
  CTableHeaderSettingDlg dialog(nullptr, table);
  DialogRunner run(dialog);
  EXPECT_EQ(dialog.Caption(), u"Table Header Setting");
  EXPECT_EQ(run.Item(kIdRows).AccessibleName(), u"Header Rows");
  EXPECT_EQ(run.Item(kIdSample).AccessibleName(), u"Sample: red 10, green 20, blue 30");
  EXPECT_TRUE(dialog.UnnamedItems().empty());
}

}  // namespace
