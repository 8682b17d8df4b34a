// The editing keyboard of the control: WM_KEYDOWN's key table, the delayed reading after
// a caret move, Ctrl and Shift pressed alone, and Alt with the arrows.
#include "editctl/window/EditCtrl.h"

// A move lands: the selection takes the new ends. The rest of the common ending (the
// placeholder left behind, the IME font, the delayed reading, the line-change
// notification) comes with the key table.
LRESULT CEditCtrl::FinishKeyMove(UINT key, CCharNode* t, CCharNode* a) {
  if (t != nullptr) SetSelection(t, a != nullptr ? a : t, 1, 0);
  return static_cast<LRESULT>(key);
}
