// The size dialog of the table editor (dialog 131): how many rows and columns a cell is split
// into evenly, or a new table has. Its numbers start from, and on either insert button are
// stored as, the defaults of the next new table (the library's settings, section "Settings",
// "TableCreateCols" and "TableCreateRows"); the button chosen also sets the library-wide
// array-table mode: off for 1079 (a table edited in the table editor), on for 3 (a table
// edited in place), in split mode too. Cancel changes nothing.
#pragma once

#include "platform/ui/Dialog.h"

namespace cell_disintegrate {

enum ControlId : int {
  kIdRowsSpin = 1000,
  kIdColsSpin = 1001,
  kIdRows = 1002,
  kIdCols = 1003,
  kIdEditorTable = 1079,  // "&1." a table for the table editor; in split mode the OK button
  kIdArrayTable = 3,      // "&2." a table edited in place
};

enum Mode : int { kSplit = 0, kNewTable = 1 };

inline constexpr char16_t kSection[] = u"Settings";
inline constexpr char16_t kColsKey[] = u"TableCreateCols";
inline constexpr char16_t kRowsKey[] = u"TableCreateRows";
inline constexpr int kDefaultSize = 2;
inline constexpr int kSpinLow = 1;
inline constexpr int kSpinHigh = 10000;

}  // namespace cell_disintegrate

class CCellDisintegrateSettingDlg : public ui::Dialog {
 public:
  explicit CCellDisintegrateSettingDlg(QWidget* parent = nullptr, int mode = cell_disintegrate::kSplit);

  int cols = cell_disintegrate::kDefaultSize;
  int rows = cell_disintegrate::kDefaultSize;
  int mode = cell_disintegrate::kSplit;

 protected:
  bool OnInitDialog() override;
  // The handler of both insert buttons: the mode, the numbers, the stored defaults, OK.
  virtual void OnSizeChoice(int buttonId);
};
