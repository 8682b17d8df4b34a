// The colour option page (181): the twelve display colours of the edit control in a list
// whose items show their colour on the background colour; a double click (or Enter)
// chooses an item's colour, "Restore defaults" puts the library's colours back. Apply
// sends the record to the active view and stores it as the 48-byte value `Colors`.
#pragma once

#include <array>

#include "app/OptionSheet.h"
#include "editctl/window/ColorInfo.h"

namespace option_color {
inline constexpr int kColorList = 8320;
inline constexpr int kDefaults = 8321;
inline constexpr int kItemHeight = 20;
// The record's field (in tagQLCOLORINFO order) of each list item: the list puts
// mathematics before the TeX colour of text and chemical formulas sixth.
inline constexpr std::array<int, 12> kFieldOfItem = {0, 1, 3, 2, 4, 11, 5, 6, 7, 8, 9, 10};
}  // namespace option_color

class COptionPageColor : public ui::PropertyPage {
 public:
  explicit COptionPageColor(app::OptionSheetHost& host);

  bool OnApply() override;
  // The colours as the list holds them, in record order.
  tagQLCOLORINFO Colors() const;

 protected:
  void OnInitPage() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FillItems(const tagQLCOLORINFO& colors);
  void ChooseColor();
  void RestoreDefaults();

  app::OptionSheetHost& host_;
  tagQLCOLORINFO start_{};
};
