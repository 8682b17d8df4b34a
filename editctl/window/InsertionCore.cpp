// The insertion core: every fragment of markup enters the document here.
#include "editctl/window/EditCtrl.h"

int CEditCtrl::InsertFragment(int, const xml::Node&, bool, CCharNodes**, bool) { return 0; }
bool CEditCtrl::InsertParagraphsFragment(const xml::Node&) { return false; }
