// The formula-input candidate box: a drop-down list of every command of the combo data,
// opened at the caret by a backslash, each entry drawn with its kind and spoken as the
// user moves to it.
#include "editctl/window/EditCtrl.h"

// Not served yet: the box never opens.
BOOL CEditCtrl::ShowCandidateBox() { return 1; }
void CEditCtrl::HideCandidateBox() {}
LRESULT CEditCtrl::OnDrawItem(int, const DRAWITEMSTRUCT*) { return 0; }
LRESULT CEditCtrl::OnCtlColorEdit(HDC, HWND) { return 0; }
