// The font and colours page of the cell settings dialog (page 136). The caller presets the
// fields before the dialog runs and reads them after OK; the page only collects.
//
// A colour counts as chosen once the user picked it in the colour dialog; with one cell
// edited the buttons show the cell's colours at once, with several they stay plain until a
// colour is chosen. Each colour button's accessible name says which colour it sets and what
// it shows. The font size is the number at the start of the size box's text ("12pt" is 12).
#pragma once

#include <string>

#include "editctl/tables/TableColors.h"
#include "platform/ui/Dialog.h"

namespace cell_color {

enum ControlId : int {
  kIdCellColor = 1010,
  kIdTextColor = 1011,
  kIdFormulaColor = 1012,
  kIdFontName = 1013,
  kIdFontSize = 1014,
};

}  // namespace cell_color

class CCellColorSettingDlg : public ui::Dialog {
 public:
  explicit CCellColorSettingDlg(QWidget* parent = nullptr);

  ColorRef cellColor;
  ColorRef textColor;
  ColorRef formulaColor;
  bool oneCell = false;  // one cell is edited: its colours are shown as they are
  bool cellColorChosen = false;
  bool textColorChosen = false;
  bool formulaColorChosen = false;
  int fontSize = 0;
  std::u16string fontName;

  // Takes the size box's number (when it has text) and the selected font (when one is);
  // what the page does as the host closes.
  void TakeFontChoice();
  // The accessible name of a colour button in the interface language.
  std::u16string ColorButtonName(int id) const;

 protected:
  bool OnInitDialog() override;

 private:
  void ChooseColor(int id);
  void RefreshColorButtons();
};
