// Shows message boxes as QMessageBox, which assistive technology announces as an alert.
//
// The buttons keep the Windows order of the box type (not the desktop's button order),
// carry the toolkit's translated standard texts unless relabelled, and answer the Windows
// ids. The window title is the caption and the text is also the accessible description.
// Without a QApplication no box can be shown: the answer is 0, as for a box Windows refuses.
#pragma once

#include "platform/ui/MessageBox.h"

namespace ui {

class QtMessageBoxPresenter : public MessageBoxPresenter {
 public:
  MessageBoxAnswer Present(const MessageBoxRequest& request) override;
};

}  // namespace ui
