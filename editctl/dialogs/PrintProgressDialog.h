// The progress dialog of a print job (dialog 108): "Printing page n of m" and a Cancel
// button, shown without blocking while the pages go out. Cancel (the button, Escape or the
// window's close) only raises the flag the print loop reads between pages; the loop then
// aborts the job. The owner window is disabled while the dialog lives, so no edit can
// change the document in the middle of a job.
#pragma once

#include "platform/ui/Dialog.h"
#include "platform/win/types.h"

namespace print_progress {
enum ControlId : int { kIdText = 1019 };
}  // namespace print_progress

class CPrintProgressDlg : public ui::Dialog {
 public:
  // Shows the dialog at once and disables owner (re-enabled when the dialog goes).
  explicit CPrintProgressDlg(HWND owner);
  ~CPrintProgressDlg() override;
  CPrintProgressDlg(const CPrintProgressDlg&) = delete;
  CPrintProgressDlg& operator=(const CPrintProgressDlg&) = delete;

  // "n/mページを印刷中" for page (0-based) of count.
  void ShowPage(int page, int count);
  // Lets waiting input through (a click on Cancel among it); true once the user cancelled.
  bool PumpAndCheckCancel();
  bool Cancelled() const { return cancelled_; }
  // What Cancel does, for a caller acting as the user.
  void Cancel();

 private:
  HWND owner_;
  bool ownerWasEnabled_ = false;
  bool cancelled_ = false;
};
