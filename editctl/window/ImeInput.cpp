// Text committed by the input method: inserted in the current input mode and styles as
// one undo step and spoken; the open state of the input method kept per input mode.
#include "editctl/window/EditCtrl.h"

// Not served yet: compositions go on as characters.
LRESULT CEditCtrl::OnImeComposition(WPARAM, LPARAM) { return 0; }
LRESULT CEditCtrl::OnImeNotify(WPARAM, LPARAM) { return 0; }
bool CEditCtrl::InsertImeText(const std::u16string&) { return false; }
