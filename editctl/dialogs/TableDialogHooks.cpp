/*
 * Stands between the table hooks and the dialog classes. Each adapter resolves the owner window,
 * builds a dialog, fills in what it takes, runs it modally and copies the fields back after IDOK.
 * With another answer it returns false and the caller's values stay as they were.
 * InstallTableDialogs hands the set over in one call.
 */
#include "editctl/dialogs/TableDialogHooks.h"

#include <cstddef>

#include "editctl/dialogs/CellDisintegrateSettingDialog.h"
#include "editctl/dialogs/CellPropatyDialog.h"
#include "editctl/dialogs/ResizeItemDialog.h"
#include "editctl/dialogs/TableHeaderSettingDialog.h"
#include "editctl/tables/CellContentDialog.h"
#include "editctl/tables/TableViewDialogs.h"
#include "platform/ui/OwnerWindow.h"

namespace {

// rows and columns are outputs: they are not read, and they are set only after OK. A mode other
// than Split opens the dialog for a new table.
bool Split(HWND parent, int& rows, int& columns, SplitDialogMode mode) {
  // The dialog opens on the stored defaults of the next new table, not on the caller's numbers.
  CCellDisintegrateSettingDlg dialog(ui::ResolveOwner(parent), mode == SplitDialogMode::Split
                                                                   ? cell_disintegrate::kSplit
                                                                   : cell_disintegrate::kNewTable);
  if (dialog.DoModal() != IDOK) return false;
  rows = dialog.rows;
  columns = dialog.cols;
  return true;
}

bool CellFormat(HWND parent, CellFormatValues& values, bool arrayTable) {
  using namespace cell_format;
  CCellPropatyDlg dialog(ui::ResolveOwner(parent), arrayTable);
  CCellFormatSettingDlg& borders = dialog.formatPage;
  // The page and values.borders share one index for the four outer sides. The two inner lines are
  // separate members of values, so they are copied on their own.
  for (const Side side : {kLeft, kTop, kRight, kBottom}) {
    borders.kinds[side] = values.borders.kinds[static_cast<std::size_t>(side)];
    borders.colors[side] = values.borders.colors[static_cast<std::size_t>(side)];
  }
  borders.kinds[kInnerHorz] = values.innerHorizontal;
  borders.kinds[kInnerVert] = values.innerVertical;
  borders.alignment = values.align;
  CCellColorSettingDlg& colors = dialog.colorPage;
  colors.oneCell = values.singleCell;
  colors.cellColor = values.colors.cell;
  colors.textColor = values.colors.text;
  colors.formulaColor = values.colors.math;
  colors.fontSize = values.fontSize;
  colors.fontName = values.fontFace;
  if (dialog.DoModal() != IDOK) return false;

  values.align = borders.ResultAlignment();
  values.borders = borders.ResultBorders();
  values.innerHorizontal = borders.kinds[kInnerHorz];
  values.innerVertical = borders.kinds[kInnerVert];
  if (arrayTable) return true;  // no colour and font page: nothing of it was chosen
  values.colors = {colors.cellColor, colors.textColor, colors.formulaColor};
  values.cellColorChosen = colors.cellColorChosen;
  values.textColorChosen = colors.textColorChosen;
  values.mathColorChosen = colors.formulaColorChosen;
  values.fontSize = colors.fontSize;
  values.fontFace = colors.fontName;
  // Either part is enough: size 12 with an empty name counts as chosen, size 0 with an empty name
  // does not.
  values.fontChosen = colors.fontSize > 0 || !colors.fontName.empty();
  return true;
}

bool ResizeItem(HWND parent, int& size, bool column) {
  CResizeItemDlg dialog(column ? resize_item::kColumnWidth : resize_item::kRowHeight, ui::ResolveOwner(parent));
  dialog.value = size;
  if (dialog.DoModal() != IDOK) return false;
  size = dialog.value;
  return true;
}

// On IDOK the dialog has already written the header attributes to the table, so values reports the
// outcome. colorSet is true after each OK, while colorTicked tells whether a background was asked
// for. A null table makes the dialog cancel itself, which gives false here.
bool HeaderSetting(HWND parent, xml::Node table, TableHeaderValues& values) {
  CTableHeaderSettingDlg dialog(ui::ResolveOwner(parent), table);
  if (dialog.DoModal() != IDOK) return false;
  values.headerRows = dialog.headerRows;
  values.headerColumns = dialog.headerCols;
  values.colorTicked = dialog.useBackground;
  values.colorSet = true;
  values.color = dialog.color;
  values.halfTone = dialog.halftone;
  return true;
}

}  // namespace

// Designated initializers have to keep the order in which the struct declares its members.
void InstallTableDialogs() {
  SetTableViewDialogs({.split = Split,
                       .cellFormat = CellFormat,
                       .resizeItem = ResizeItem,
                       .cellContent = RunCellContentDialog,
                       .headerSetting = HeaderSetting});
}
