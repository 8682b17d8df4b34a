// Shows message boxes as QMessageBox, which assistive technology announces as an alert.
//
// The buttons keep the Windows order of the box type (not the desktop's button order),
// carry the toolkit's translated standard texts unless relabelled, and answer the Windows
// ids. The window title is the caption and the text is also the accessible description.
// Without a QApplication no box can be shown: the answer is 0, as for a box Windows refuses.
#pragma once

#include <string>

#include "platform/ui/MessageBox.h"

namespace ui {

// What a listener hears of a box, in the thread's interface language: its text (line
// breaks become spaces), its check boxes, then its buttons as they are labelled, without
// mnemonics ("Save changes? Yes, No, Cancel").
std::u16string MessageBoxSpokenText(const MessageBoxRequest& request);

class QtMessageBoxPresenter : public MessageBoxPresenter {
 public:
  MessageBoxAnswer Present(const MessageBoxRequest& request) override;
};

}  // namespace ui
