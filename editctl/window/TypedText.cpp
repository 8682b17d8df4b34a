// Typed text and backslash commands turned into fragments for the insertion core.
#include "editctl/window/EditCtrl.h"

bool CEditCtrl::TextToFragment(const char*) { return false; }
