// The phrase editor (dialog 6230): one phrase written in an edit control of its own
// (control 210, class OrvaneMathEditorControl), under a toolbar of input modes and text
// styles (control 209) and above a status bar (control 1001).
//
// The editor takes the owner control's colours, speech switch and the read mode of its
// caret line, so the phrase looks and sounds as it will in the document. OK is offered
// only once the phrase was changed: an editor closed without a change counts as
// cancelled. After OK, Document() is the edited phrase as a whole markup document.
#pragma once

#include <QPointer>
#include <map>
#include <memory>

#include "platform/ui/DialogRs.h"
#include "platform/win/types.h"
#include "platform/xml/Document.h"

class CEditCtrl;
class QAction;
class QStatusBar;
class QToolBar;
class ReadingEditorHost;
namespace win {
class QtWindowHost;
}

namespace phrase_item_edit {

enum ControlId : int {
  kIdToolBar = 209,
  kIdEditor = 210,
  kIdStatusBar = 1001,
};

enum Command : int {
  kCmdSwitchMode = 6232,  // Ctrl+Space: text, math, chemical formula in turn
  kCmdText = 6233,
  kCmdMath = 6234,
  kCmdChemical = 6235,
  kCmdTex = 6236,
  kCmdItalic = 6237,
  kCmdBold = 6238,
  kCmdUnderline = 6239,
  kCmdStrikeout = 6240,
  kCmdSuperscript = 6241,
  kCmdSubscript = 6242,
  kCmdRuby = 6243,
  kCmdYomi = 6244,
  kCmdShortPause = 1310,
  kCmdLongPause = 1311,
};

// Input modes of the edit control (QLM_GETINPUTMODE).
inline constexpr int kModeText = 0;
inline constexpr int kModeTextTex = 1;
inline constexpr int kModeSuperscript = 2;
inline constexpr int kModeSubscript = 3;
inline constexpr int kModeMath = 4;
inline constexpr int kModeMathTex = 5;

}  // namespace phrase_item_edit

class CPhraseItemEdit : public CDialogRs {
 public:
  // owner: the control the phrase is for (may be null); item: the phrase (a copy is edited).
  CPhraseItemEdit(QWidget* parent, CEditCtrl* owner, bool speech, const xml::Document& item);
  ~CPhraseItemEdit() override;

  // The edited phrase after OK (a new document; the one given is never changed); the
  // phrase as given otherwise.
  const xml::Document& Document() const { return item_; }
  HWND Editor() const { return editor_; }
  // Runs a command as its button or key does.
  void RunCommand(int id) { SendCommand(id, BN_CLICKED); }
  // Whether the command's button shows pressed now.
  bool IsPressed(int id) const;

 protected:
  bool OnInitDialog() override;

 private:
  void BuildToolBar();
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  void SwitchMode();
  void SetChemicalMode(int mode, bool chemical);
  void Toggle(UINT getMessage, UINT setMessage);
  void InsertPause(bool longPause);
  void RefreshButtons();
  void OnOK();

  CEditCtrl* owner_;
  bool speech_;
  xml::Document item_;
  std::unique_ptr<ReadingEditorHost> editorWindow_;
  win::QtWindowHost* host_ = nullptr;
  HWND editor_ = nullptr;
  QPointer<QToolBar> toolbar_;
  QPointer<QStatusBar> statusBar_;
  std::map<int, QAction*> actions_;
};

// The accelerator tables of the phrase list (6200) and the phrase editor (6230) in the
// library's resources; the dialogs register them before they load them.
void RegisterPhraseAccelerators();
