// The selection written as markup.
#include "editctl/window/EditCtrl.h"

bool CEditCtrl::GetSelectionXml(xml::Node*) { return false; }
