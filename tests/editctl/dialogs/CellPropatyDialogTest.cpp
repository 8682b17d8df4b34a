// The cell settings dialog and its pages: side buttons toggling their kind and naming it,
// the text position radios and their alignment flags, the colour buttons showing a single
// cell's colours at once, the size box's number, and the array-table flag leaving only the
// borders page.
#include <gtest/gtest.h>

#include "editctl/dialogs/CellPropatyDialog.h"
#include "editctl/dialogs/TableDialogParts.h"
#include "platform/ui/ColorDialog.h"
#include "platform/ui/DialogRunner.h"
#include "tests/editctl/dialogs/TableDialogsTestSupport.h"

namespace {

using ui::DialogRunner;

using CellPropatyDialogTest = TableDialogTest;

TEST_F(CellPropatyDialogTest, ASideButtonTogglesBetweenTheCurrentKindAndNone) {
  using namespace cell_format;
  SetJapaneseUiOverride(false);
  CCellFormatSettingDlg page;
  page.kinds = {5, 0, 5, kKindNotApplicable, 6, 6};
  DialogRunner run(page);
  EXPECT_EQ(page.currentKind, 0);  // the first entry is chosen on opening
  EXPECT_FALSE(run.Item(kIdBottomSide).IsEnabled());
  EXPECT_EQ(run.Item(kIdBottomSide).AccessibleName(), u"Bottom border: not applicable");
  EXPECT_EQ(run.Item(kIdInnerHorzSide).AccessibleName(), u"Inner horizontal lines: mixed");
  EXPECT_EQ(run.Item(kIdLineKind).ItemText(5), u"No Line");
  EXPECT_TRUE(page.UnnamedItems().empty());

  run.Click(kIdTopSide);  // already solid: none
  EXPECT_EQ(page.kinds[kTop], 5);
  EXPECT_EQ(run.Item(kIdTopSide).AccessibleName(), u"Top border: none");
  run.Select(kIdLineKind, 1).Click(kIdTopSide);
  EXPECT_EQ(page.kinds[kTop], 1);
  EXPECT_EQ(run.Item(kIdTopSide).AccessibleName(), u"Top border: dashed");
  run.Click(kIdTopSide);
  EXPECT_EQ(page.kinds[kTop], 5);
  run.Click(kIdInnerHorzSide).Click(kIdLeftSide);
  EXPECT_EQ(page.kinds[kInnerHorz], 1);
  const CellBorders borders = page.ResultBorders();
  EXPECT_EQ(borders.kinds, (std::array<int, 4>{1, 5, 5, kKindNotApplicable}));
}

TEST_F(CellPropatyDialogTest, TextPositionRadiosGiveTheAlignmentFlags) {
  using namespace cell_format;
  struct Case {
    int preset;
    int checkedHorizontal, checkedVertical;  // ids, 0 for none
  };
  const Case cases[] = {{2 | 64, kIdCentreAlign, kIdBottomAlign},
                        {1 | 16, kIdLeftAlign, kIdTopAlign},
                        {4 | 32, kIdRightAlign, kIdMiddleAlign},
                        {0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.preset);
    CCellFormatSettingDlg page;
    page.alignment = c.preset;
    DialogRunner run(page);
    for (int id = kIdLeftAlign; id <= kIdBottomAlign; ++id) {
      EXPECT_EQ(run.Item(id).Check() == BST_CHECKED, id == c.checkedHorizontal || id == c.checkedVertical) << id;
    }
    EXPECT_EQ(page.ResultAlignment(), c.preset);
  }
  CCellFormatSettingDlg page;
  DialogRunner run(page);
  run.Click(kIdRightAlign);
  EXPECT_EQ(page.ResultAlignment(), 4);
  run.Click(kIdMiddleAlign);
  EXPECT_EQ(page.ResultAlignment(), 4 | 32);
}

TEST_F(CellPropatyDialogTest, OneCellShowsItsColoursAtOnceSeveralOnlyOnceChosen) {
  using namespace cell_color;
  SetJapaneseUiOverride(false);
  CCellColorSettingDlg one;
  one.oneCell = true;
  one.cellColor = ColorRef{0x0000FF};
  DialogRunner run(one);
  EXPECT_EQ(run.Item(kIdCellColor).AccessibleName(), u"Background colour: red 255, green 0, blue 0");
  EXPECT_TRUE(one.UnnamedItems().empty());

  CCellColorSettingDlg several;
  DialogRunner again(several);
  EXPECT_EQ(again.Item(kIdTextColor).AccessibleName(), u"Text colour: not chosen");
  ui::ScriptedColorDialogPresenter colors;
  ui::ScopedColorDialogPresenter scope(colors);
  colors.Cancel().Choose(0xFF0000);
  again.Click(kIdTextColor);
  EXPECT_FALSE(several.textColorChosen);
  again.Click(kIdTextColor);
  EXPECT_EQ(colors.Asked().at(0).initial, 0u);  // the colour dialog opens on black
  EXPECT_TRUE(several.textColorChosen);
  EXPECT_EQ(several.textColor, ColorRef{0xFF0000});
  EXPECT_EQ(again.Item(kIdTextColor).AccessibleName(), u"Text colour: red 0, green 0, blue 255");
  EXPECT_FALSE(several.cellColorChosen);
}

TEST_F(CellPropatyDialogTest, TheSizeBoxGivesTheNumberItStartsWith) {
  using namespace cell_color;
  struct Case {
    int preset;
    std::u16string shown;
    int selected;
  };
  const Case cases[] = {{12, u"12pt", 3}, {13, u"13pt", -1}, {0, u"", -1}};
  for (const Case& c : cases) {
    CCellColorSettingDlg page;
    page.fontSize = c.preset;
    DialogRunner run(page);
    EXPECT_EQ(run.Item(kIdFontSize).Text(), c.shown) << c.preset;
    EXPECT_EQ(run.Item(kIdFontSize).CurSel(), c.selected) << c.preset;
    EXPECT_EQ(page.FocusItem().Id(), kIdFontName);
  }
  CCellColorSettingDlg page;
  page.fontSize = 9;
  page.fontName = u"(no such font)";
  DialogRunner run(page);
  run.Type(kIdFontSize, u"12pt");
  page.TakeFontChoice();
  EXPECT_EQ(page.fontSize, 12);
  EXPECT_EQ(page.fontName, u"(no such font)");  // nothing selected: the name stays
  EXPECT_EQ(table_dialogs::LeadingNumber(u"pt12"), 0);
}

TEST_F(CellPropatyDialogTest, TheArrayTableFlagLeavesOnlyTheBordersPage) {
  CCellPropatyDlg dialog(nullptr, true);
  dialog.colorPage.fontSize = 10;
  DialogRunner run(dialog);
  EXPECT_EQ(dialog.Caption(), u"セルの設定");
  EXPECT_EQ(dialog.PageCount(), 1);
  run.Click(IDOK);
  EXPECT_EQ(run.Result(), IDOK);
  EXPECT_EQ(dialog.colorPage.fontSize, 10);
  EXPECT_FALSE(dialog.colorPage.cellColorChosen);
  EXPECT_FALSE(dialog.colorPage.textColorChosen);
  EXPECT_FALSE(dialog.colorPage.formulaColorChosen);
}

TEST_F(CellPropatyDialogTest, OkReadsTheFontPageAsTheDialogCloses) {
  CCellPropatyDlg dialog(nullptr, false);
  dialog.colorPage.fontSize = 10;
  dialog.formatPage.alignment = 2;
  DialogRunner run(dialog);
  EXPECT_EQ(dialog.PageCount(), 2);
  EXPECT_EQ(dialog.CurrentPage(), 0);
  EXPECT_TRUE(dialog.UnnamedItems().empty());
  dialog.ChoosePage(1);
  EXPECT_EQ(dialog.CurrentPage(), 1);
  dialog.colorPage.Item(cell_color::kIdFontSize).SetText(u"16pt");
  run.Click(IDOK);
  EXPECT_EQ(dialog.colorPage.fontSize, 16);
  EXPECT_EQ(dialog.formatPage.ResultAlignment(), 2);
}

}  // namespace
