// Each table dialog shown for real under the offscreen platform in both interface languages,
// and saved as a picture a person can look at.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "editctl/dialogs/CellDisintegrateSettingDialog.h"
#include "editctl/dialogs/CellPropatyDialog.h"
#include "editctl/dialogs/PageJumpDialog.h"
#include "editctl/dialogs/ResizeItemDialog.h"
#include "editctl/dialogs/TableHeaderSettingDialog.h"
#include "platform/xml/Dom.h"
#include "tests/editctl/dialogs/TableDialogsTestSupport.h"
#include "tests/support/DialogScreenshot.h"

namespace {

using TableDialogsShownTest = TableDialogTest;

TEST_F(TableDialogsShownTest, EachDialogOpensInBothLanguages) {
  xml::Document document;
  ASSERT_TRUE(document.loadXML(
      std::string(R"x(<table column_num="3" row_num="3" header_row_num="1" header_color="rgba(170,221,255,0.5)"/>)x")));
  const xml::Node table = document.documentElement();
  const std::pair<const char*, std::function<std::unique_ptr<ui::Dialog>()>> dialogs[] = {
      {"cell_settings", [] { return std::make_unique<CCellPropatyDlg>(nullptr, false); }},
      {"cell_split", [] { return std::make_unique<CCellDisintegrateSettingDlg>(nullptr, cell_disintegrate::kSplit); }},
      {"new_table",
       [] { return std::make_unique<CCellDisintegrateSettingDlg>(nullptr, cell_disintegrate::kNewTable); }},
      {"table_header", [&] { return std::make_unique<CTableHeaderSettingDlg>(nullptr, table); }},
      {"row_height", [] { return std::make_unique<CResizeItemDlg>(resize_item::kRowHeight); }},
      {"page_jump", [] { return std::make_unique<CPageJumpDlg>(nullptr, 4, 1); }},
  };
  for (const bool japanese : {true, false}) {
    SetJapaneseUiOverride(japanese);
    for (const auto& [name, make] : dialogs) {
      SCOPED_TRACE(name);
      std::unique_ptr<ui::Dialog> dialog = make();
      const QString path = QStringLiteral(SAYVANE_TEST_OUTPUT_DIR "/table_dialogs/%1_%2.png")
                               .arg(QString::fromUtf8(name), japanese ? QStringLiteral("ja") : QStringLiteral("en"));
      EXPECT_TRUE(test_support::ShowAndSave(*dialog, path));
      EXPECT_TRUE(dialog->UnnamedItems().empty());
    }
  }
}

}  // namespace
