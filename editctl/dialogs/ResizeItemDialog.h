// The size dialog of the table view (dialog 146): one row height or column width in pixels.
// The caller presets `value` and reads it after IDOK; a text that is not a non-negative
// whole number keeps the dialog open with the standard message.
#pragma once

#include <string>

#include "platform/ui/Dialog.h"

namespace resize_item {

enum ControlId : int { kIdLabel = 1072, kIdValue = 1074 };
enum Kind : int { kColumnWidth = 0, kRowHeight = 1 };

}  // namespace resize_item

class CResizeItemDlg : public ui::Dialog {
 public:
  explicit CResizeItemDlg(int kind, QWidget* parent = nullptr);

  std::u16string label;  // the label and caption, set from the kind on opening
  int kind = resize_item::kColumnWidth;
  int value = 0;

 protected:
  bool OnInitDialog() override;

 private:
  void OnOK();
};
