#include "editctl/window/EditCtrl.h"

bool CEditCtrl::CopySelection(int, int) { return false; }
