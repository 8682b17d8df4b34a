// The window class OrvaneMathEditorControl and its window procedure OrvaneEditProc: the
// only door into an edit control. Messages are looked up in the message table
// (MessageTable.h) and handed to the CEditCtrl kept in window long 0.
//
// Dispatch order (must stay): QLM_GETINSTANCE first; while the internal-failure box is up
// only QLM_SAVEDOCUMENT, QLM_GETRANGEDOCUMENT and QLM_GETRECOVERYPATH reach the control; without an object
// WM_CREATE makes one (-1 refuses the window when that fails) and anything else goes to
// DefWindowProc; the current message is recorded and its handler runs inside one guard:
// an exception escaping it opens the internal-failure box ("continue" or "save and quit":
// a recovery copy is written to the user's state folder, QLN_SAVEANDQUIT is sent, and the
// process goes on; the host decides when to quit).
#pragma once

#include <memory>

#include "platform/win/Window.h"

class CEditCtrl;

inline constexpr char16_t kEditControlClassName[] = u"OrvaneMathEditorControl";

LRESULT OrvaneEditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Registers the class (double clicks, one pointer of extra window bytes). True when the
// class is registered afterwards, also when it already was.
bool RegisterEditControlClass();
void UnregisterEditControlClass();
// The module handle QLM_GETINSTANCE answers and the class is registered with.
HINSTANCE EditControlInstance();
// The control object of an edit-control window; null for another window or none yet.
CEditCtrl* GetEditControl(HWND hwnd);
// True while the internal-failure box is up (library-wide).
bool InInternalFailure();
// Writes the control's document as it stands to a new file of the user's recovery folder
// and keeps its path in the control (empty when nothing could be written).
void WriteRecoveryCopy(CEditCtrl& control);

// How a control is made at WM_CREATE. Tests replace it to make creation fail.
using EditControlFactory = std::unique_ptr<CEditCtrl> (*)(HWND hwnd, const CREATESTRUCTW* create);

class ScopedEditControlFactory {
 public:
  explicit ScopedEditControlFactory(EditControlFactory factory);
  ~ScopedEditControlFactory();
  ScopedEditControlFactory(const ScopedEditControlFactory&) = delete;
  ScopedEditControlFactory& operator=(const ScopedEditControlFactory&) = delete;

 private:
  EditControlFactory previous_;
};

// Replaces the handler of one message for the scope (tests: a handler that fails).
class ScopedEditMessageOverride {
 public:
  ScopedEditMessageOverride(UINT message, LRESULT (*handler)(CEditCtrl&, WPARAM, LPARAM));
  ~ScopedEditMessageOverride();
  ScopedEditMessageOverride(const ScopedEditMessageOverride&) = delete;
  ScopedEditMessageOverride& operator=(const ScopedEditMessageOverride&) = delete;

 private:
  UINT message_;
};
