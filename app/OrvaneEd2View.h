// The document view: the edit-control window in the main frame. It owns a small window
// of its own (the view window) whose only child is the control; the view window turns
// the control's notifications into calls of the frame, answers QLM_GETDOCPATH and runs
// the edit timer. Everything that concerns the document text goes to the control as a
// message; the view never touches the control's node model.
#pragma once

#include <memory>
#include <string>

#include "app/OrvaneEd2Doc.h"
#include "platform/win/types.h"

namespace win {
class QtWindowHost;
}
class CMainFrame;

// The child-window id of the control (the first pane of a frame).
inline constexpr int kEditControlId = 59648;

// View commands served here.
inline constexpr UINT ID_EDIT_UNDO = 57643;
inline constexpr UINT ID_EDIT_REDO = 57644;
inline constexpr UINT ID_EDIT_CUT = 57635;
inline constexpr UINT ID_EDIT_COPY = 57634;
inline constexpr UINT ID_EDIT_PASTE = 57637;
inline constexpr UINT ID_EDIT_CLEAR = 57632;
inline constexpr UINT ID_EDIT_SELECT_ALL = 57642;
inline constexpr UINT ID_SPEAK_CARET_CHAR = 5915;
inline constexpr UINT ID_SPEAK_CARET_POSITION = 5916;
inline constexpr UINT ID_SPEAK_SELECTION = 5917;
inline constexpr UINT ID_SPEAK_LINE = 5918;
inline constexpr UINT ID_SPEAK_PARAGRAPH = 5919;
inline constexpr UINT ID_SPEAK_DOCUMENT = 5920;
inline constexpr UINT ID_SPEAK_FROM_CARET = 5921;

// The edit timer (kEditTimerId): started on the first change after a load, it has the
// document write the backup of the edited text every interval, so a crash loses at most
// that much typing.
class COrvaneEd2View : public DocumentViewLink {
 public:
  // Creates the view window and the control in it, and the Qt widget that shows them.
  // The control is registered with the document as its view.
  COrvaneEd2View(COrvaneEd2Doc& document, CMainFrame* frame);
  ~COrvaneEd2View() override;
  COrvaneEd2View(const COrvaneEd2View&) = delete;
  COrvaneEd2View& operator=(const COrvaneEd2View&) = delete;

  bool IsCreated() const { return control_ != nullptr; }
  HWND Control() const { return control_; }
  HWND Window() const { return window_; }
  win::QtWindowHost* Host() const { return host_; }
  COrvaneEd2Doc& GetDocument() const { return document_; }
  CMainFrame* Frame() const { return frame_; }

  // DocumentViewLink: the control, the timer, and the display settings after a load.
  HWND EditControl() const override { return control_; }
  void KillEditTimers() override;
  void OnDocumentLoaded() override;

  // True when the command is the view's (it has then been carried out).
  bool OnCommand(UINT id);
  // Enabled state of a view command; nullopt-like -1 when the view does not serve it.
  int CommandEnabled(UINT id) const;

  void StartEditTimer();
  bool EditTimerRunning() const { return editTimer_ != 0; }

  // The caret line the bars were last filled for; -1 before the first fill after a load.
  int lastBarLine = -1;
  // Set when the first change after a load has started the edit timer.
  bool changeSeen = false;

  // The view window's procedure (the control's parent).
  static LRESULT ViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  void ReadRange(int rangeKind);
  void SpeakCaretPosition();
  LRESULT OnNotify(WORD code);
  void OnEditTimer();

  COrvaneEd2Doc& document_;
  CMainFrame* frame_;
  HWND window_ = nullptr;
  HWND control_ = nullptr;
  win::QtWindowHost* host_ = nullptr;  // owned by the frame's widget tree once shown
  std::unique_ptr<win::QtWindowHost> ownedHost_;
  UINT_PTR editTimer_ = 0;
};

// The view whose window (or control) is hwnd; null for any other window.
COrvaneEd2View* ViewOfWindow(HWND hwnd);
