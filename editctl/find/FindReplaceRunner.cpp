// The handlers of QLM_FINDREPLACE and QLM_CLEARMARKS.
#include "editctl/find/PlainFindDialogs.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/gdi/Gdi.h"

namespace {

// INTEGRATION STUB: kinds 0 and 1 open CFindAndReplaceDialog, built beside this file
// (FindAndReplaceDialog.h: int RunFindAndReplaceDialog(CEditCtrl& target, bool replaceMode),
// IDOK or IDCANCEL). Until it is merged the dialog counts as cancelled.
int RunFindAndReplaceDialogStub(CEditCtrl& /*target*/, bool /*replaceMode*/) { return IDCANCEL; }

constexpr int kTemplates[] = {plain_find::kTextFindDialog, plain_find::kTextReplaceDialog,
                              plain_find::kMathCharFindDialog, plain_find::kMathCharReplaceDialog};

// The document changed while the dialog ran: a record was pushed or the modified mark set.
struct ChangeWatch {
  explicit ChangeWatch(const CEditCtrl& c)
      : control(c),
        top(c.undoManager.UndoRecords().Count() > 0
                ? c.undoManager.UndoRecords().At(c.undoManager.UndoRecords().Count() - 1)
                : nullptr),
        count(c.undoManager.UndoRecords().Count()),
        modified((c.styleWord & SW_MODIFIED) != 0) {}
  bool Changed() const {
    const UndoStack& undo = control.undoManager.UndoRecords();
    const UndoRecord* now = undo.Count() > 0 ? undo.At(undo.Count() - 1) : nullptr;
    return now != top || undo.Count() != count || (!modified && (control.styleWord & SW_MODIFIED) != 0);
  }
  const CEditCtrl& control;
  const UndoRecord* top;
  int count;
  bool modified;
};

}  // namespace

int CEditCtrl::RunFindReplaceDialog(UINT kind) {
  const bool readOnly = (styleFlags & QLS_READONLY) != 0;
  if (kind == 0 || kind == 1) {
    const ChangeWatch watch(*this);
    findReplaceRunning = true;
    int result = IDCANCEL;
    try {
      result = RunFindAndReplaceDialogStub(*this, kind == 1);
    } catch (...) {
      findReplaceRunning = false;
      throw;
    }
    findReplaceRunning = false;
    if (result != IDOK) return 0;
    // Only a changed document is marked modified: a search that ran to the end changed nothing.
    if (watch.Changed()) NotifyParent(EN_UPDATE);
    return 1;
  }
  if (kind > 5) return 0;
  if (readOnly && (kind == 3 || kind == 5)) return 0;
  return RunPlainFindDialog(kTemplates[kind - 2], *this);
}

void CEditCtrl::ClearMarkedRanges(bool first, bool second) {
  const bool which[2] = {first, second};
  for (int k = 0; k < 2; ++k) {
    if (!which[k]) continue;
    if (markedRegions[k] != nullptr) {
      InvalidateRgn(markedRegions[k], true);
      DeleteObject(markedRegions[k]);
      markedRegions[k] = nullptr;
    }
    MarkedRange& range = markedRanges[k];
    range.startLine = range.startIndex = range.endLine = range.endIndex = -1;
    range.kept[1] = 0;
  }
  UpdateWindow();
}
