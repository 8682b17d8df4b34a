// Enter in all its forms (line, soft line, page and row breaks, the step to the next cell
// or out of a structure), the page-break message and the character-width toggle.
#include "editctl/window/EditCtrl.h"

// Enter, the page-break message and the width toggle are not served yet: each answers
// that it did nothing.
LRESULT CEditCtrl::OnEnterKey(bool, bool) { return 0; }
bool CEditCtrl::InsertPageBreak() { return false; }
bool CEditCtrl::ToggleCharWidth() { return false; }
