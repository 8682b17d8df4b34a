// The cell settings dialog (dialog 6012): a tab control over the borders and text position
// page and, unless the table is an array table, the font and colours page. The caller
// presets the pages' fields before running it and reads them after IDOK; Cancel leaves the
// caller's table as it was, since only the caller changes it.
#pragma once

#include "editctl/dialogs/CellColorSettingDialog.h"
#include "editctl/dialogs/CellFormatSettingDialog.h"
#include "platform/ui/Dialog.h"

namespace cell_propaty {

enum ControlId : int { kIdTabs = 1009 };

}  // namespace cell_propaty

class QTabWidget;

class CCellPropatyDlg : public ui::Dialog {
 public:
  CCellPropatyDlg(QWidget* parent, bool arrayTable);

  CCellFormatSettingDlg formatPage;  // page 132
  CCellColorSettingDlg colorPage;    // page 136, only offered for a table that is no array table
  const bool arrayTable;

  int PageCount() const;
  // Shows page `index` (0 the borders page), as choosing its tab does.
  void ChoosePage(int index);
  int CurrentPage() const;

 protected:
  bool OnInitDialog() override;

 private:
  void OnOK();

  QTabWidget* tabs_ = nullptr;
};
