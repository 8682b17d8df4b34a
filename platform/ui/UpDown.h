// Up and down arrows ("msctls_updown32") bound to a number edit of a dialog: up adds one,
// down takes one, within the range; a text that is no number becomes the range's low end.
// Typed numbers are not limited by it (the dialog checks those). The arrows take no focus:
// the edit keeps the arrow keys.
#pragma once

#include <QWidget>
#include <string_view>

#include "platform/ui/Dialog.h"

namespace ui {

class UpDown : public QWidget {
 public:
  UpDown(Dialog& dialog, int buddyId, QWidget* parent);

  void SetRange(int low, int high);
  int Low() const { return low_; }
  int High() const { return high_; }
  // Writes the value, kept within the range, into the edit.
  void SetPos(int value);
  void Step(int delta);

 private:
  Dialog& dialog_;
  int buddyId_;
  int low_ = 0;
  int high_ = 100;
};

// Registers an up-down under `id`, named for the screen reader after its edit's label.
UpDown* AddUpDown(Dialog& dialog, int id, int buddyId, std::u16string_view name);
// The up-down registered under id, or null.
UpDown* UpDownOf(const Dialog& dialog, int id);

}  // namespace ui
