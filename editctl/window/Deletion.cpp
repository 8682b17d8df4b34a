// Deleting the selection.
#include "editctl/window/EditCtrl.h"

bool CEditCtrl::Delete(bool, bool, bool) { return false; }
