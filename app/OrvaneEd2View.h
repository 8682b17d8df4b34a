// The document view: the edit-control window in the main frame. It owns a small window
// of its own (the view window) whose only child is the control; the view window turns
// the control's notifications into calls of the frame, answers QLM_GETDOCPATH and runs
// the edit timer. Everything that concerns the document text goes to the control as a
// message; the view never touches the control's node model.
#pragma once

#include <memory>
#include <string>

#include "app/OrvaneEd2Doc.h"
#include "app/ViewCommands.h"
#include "platform/win/types.h"

namespace ui {
class CommandTarget;
}
namespace win {
class QtWindowHost;
}
class CMainFrame;
class DocumentReading;
class QObject;

// The child-window id of the control (the first pane of a frame).
inline constexpr int kEditControlId = 59648;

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

  // Registers the view's commands and their update rules (ViewCommands.h) on the target
  // the frame routes to first. The view's own accelerators are in force from its creation.
  void AddCommands(ui::CommandTarget& target);
  // A key pressed in the view: true when the view's accelerators ran a command for it.
  bool PreTranslateKey(int qtKey, unsigned qtModifiers);

  // Speaks "line, character" of the caret.
  void SpeakCaretPosition();
  // Reads a range of the document (QLM_GETRANGEDOCUMENT kind) aloud in one utterance,
  // paragraph after paragraph; the whole document a part at a time (DocumentReading.h).
  void ReadRange(int rangeKind);
  static constexpr int kReadWholeDocument = 0;  // the range kind of the whole document
  // What goes between two paragraphs of such a reading, beside their own ends: a blank
  // where the line ends are read, else the pause of the reading strings.
  static std::u16string ParagraphJoiner();
  // Prints through the control with the page frame shown for the time of printing.
  void Print();

  void StartEditTimer();
  bool EditTimerRunning() const { return editTimer_ != 0; }

  // The caret line the bars were last filled for; -1 before the first fill after a load.
  int lastBarLine = -1;
  // Set when the first change after a load has started the edit timer.
  bool changeSeen = false;

  // The view window's procedure (the control's parent).
  static LRESULT ViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  void ApplyDisplaySettings();
  void InstallKeyFilter();
  LRESULT OnNotify(WORD code);
  void OnEditTimer();

  COrvaneEd2Doc& document_;
  CMainFrame* frame_;
  HWND window_ = nullptr;
  HWND control_ = nullptr;
  win::QtWindowHost* host_ = nullptr;  // owned by the frame's widget tree once shown
  std::unique_ptr<win::QtWindowHost> ownedHost_;
  UINT_PTR editTimer_ = 0;
  QObject* keyFilter_ = nullptr;  // owned; translates the view's accelerators
  std::unique_ptr<DocumentReading> reading_;  // the whole document read a part at a time
};

// The view whose window (or control) is hwnd; null for any other window.
COrvaneEd2View* ViewOfWindow(HWND hwnd);
