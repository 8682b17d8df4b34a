// The table header dialog (dialog 3600): how many leading rows and columns of a cell-form
// table are headers, and their background colour. It reads a shallow copy of the table
// element it is given and writes the given element itself only on OK, so Cancel leaves the
// table untouched. Header counts stay within 0 and one less than the table's rows or
// columns; a count of 0 removes its attribute, and so does an unticked background for
// "header_color".
#pragma once

#include "platform/ui/DialogRs.h"
#include "platform/win/types.h"
#include "platform/xml/Dom.h"

namespace table_header {

enum ControlId : int {
  kIdRowsLabel = 3601,
  kIdRows = 3602,
  kIdRowsSpin = 3603,
  kIdColsLabel = 3604,
  kIdCols = 3605,
  kIdColsSpin = 3606,
  kIdUseBackground = 3607,
  kIdColorGroup = 3608,
  kIdSample = 3609,
  kIdChooseColor = 3610,
  kIdHalftone = 3611,
};

inline constexpr int kTemplateId = 3600;
inline constexpr COLORREF kDefaultColor = 0xFFDDAA;  // red 170, green 221, blue 255
inline constexpr int kHalftoneOpacity = 50;

}  // namespace table_header

class CTableHeaderSettingDlg : public CDialogRs {
 public:
  // element: the table element, or null (the dialog then ends with Cancel on opening).
  explicit CTableHeaderSettingDlg(QWidget* parent, const xml::Node& element);

  int cols = 10;
  int rows = 10;
  int headerCols = 1;
  int headerRows = 1;
  bool useBackground = false;
  bool halftone = false;
  COLORREF color = table_header::kDefaultColor;

 protected:
  bool OnInitDialog() override;

 private:
  void OnCountChanged();
  void OnChooseColor();
  void OnOK();
  void RefreshSample();

  xml::Node element_;  // written on OK
  xml::Node copy_;     // read
  bool initialised_ = false;
  bool inCountCheck_ = false;
};
