// The control's commands: WM_COMMAND from the context menu, the host and the candidate
// box, and QLM_EXECCOMMAND.
#include "editctl/window/EditCtrl.h"

// Not served yet: no command acts.
LRESULT CEditCtrl::OnCommand(int, int, HWND) { return 0; }
bool CEditCtrl::ExecCommand(int) { return false; }
bool CEditCtrl::InsertCandidateText(const std::string&) { return false; }
