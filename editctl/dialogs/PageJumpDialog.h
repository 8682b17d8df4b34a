// The page selection dialog (dialog 139): a list of the document's pages, opened on the
// caret's page; after IDOK `selected` is the chosen page's 0-based index (-1 when none).
#pragma once

#include "platform/ui/Dialog.h"
#include "platform/win/types.h"

namespace page_jump {

enum ControlId : int { kIdPages = 1064 };

}  // namespace page_jump

class CPageJumpDlg : public ui::Dialog {
 public:
  // current: the caret page's index; one outside the list opens on the first page.
  CPageJumpDlg(QWidget* parent, int pageCount, int current);

  int pageCount = 0;
  int selected = -1;

 protected:
  bool OnInitDialog() override;

 private:
  void OnOK();
};

// Runs the dialog over owner; the chosen index after Jump, -1 after Cancel.
int AskPageJump(HWND owner, int pageCount, int current);
