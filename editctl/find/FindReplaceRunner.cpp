// The handlers of QLM_FINDREPLACE and QLM_CLEARMARKS.
#include "editctl/find/FindAndReplaceDialog.h"
#include "editctl/find/PlainFindDialogs.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/gdi/Gdi.h"

namespace {

constexpr int kTemplates[] = {plain_find::kTextFindDialog, plain_find::kTextReplaceDialog,
                              plain_find::kMathCharFindDialog, plain_find::kMathCharReplaceDialog};

}  // namespace

int CEditCtrl::RunFindReplaceDialog(UINT kind) {
  const bool readOnly = (styleFlags & QLS_READONLY) != 0;
  // The find and replace dialog answers 1 only when a replacement changed the document.
  if (kind == 0 || kind == 1) return RunFindAndReplaceDialog(*this, kind == 1);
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
