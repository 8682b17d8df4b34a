// CFindAndReplaceDialog: the edit control's own find and replace window (template 1800).
// Two small edit controls hold what to find (the source) and what to put in its place
// (the destination, replace mode only), written as in the document: text, formulas,
// chemical formulas, TeX input and styles. The search is CFindReplaceEngine's; this
// class is the window: its controls and their placement, the toolbars and keys of the
// two controls, the caption and status text of the display mode, the settings kept in
// SETTINGS\FindAndReplace, and the hand-over to the target's host when the document is
// split into sections.
//
// While the dialog is open the target's speech echo is off; statuses ("3 replaced") are
// said through the speech library. The end of a run is told in a message box, after
// which the dialog stays open with its search text; Escape or Cancel closes it. The
// settings are written however the dialog ends.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "editctl/find/ControlLocator.h"
#include "editctl/find/FindReplaceEngine.h"
#include "platform/ui/DialogRs.h"
#include "platform/win/types.h"
#include "platform/xml/Node.h"

class CEditCtrl;
class QLabel;
class QTimer;
class ReadingEditorHost;
namespace win {
class QtWindowHost;
}

namespace find_replace {

enum ControlId : int {
  kIdFind = 1801,
  kIdNext = 1802,
  kIdReplace = 1803,
  kIdReplaceNext = 1804,
  kIdReplaceAll = 1805,
  kIdStyleCheck = 1814,
  kIdSourceLabel = 1821,
  kIdSourceToolbar = 1822,
  kIdSource = 1823,
  kIdDestinationLabel = 1851,
  kIdDestinationToolbar = 1852,
  kIdDestination = 1853,
  kIdStatus = 1001,
};

// Toolbar commands: the source's from kSourceToolbarBase, the destination's 30 higher.
inline constexpr int kSourceToolbarBase = 1824;
inline constexpr int kDestinationToolbarOffset = 30;
enum ToolbarCommand : int {
  kToolText = 0,         // 1824
  kToolMath = 1,         // 1825
  kToolChemical = 2,     // 1826
  kToolTex = 3,          // 1827
  kToolItalic = 4,       // 1828
  kToolBold = 5,         // 1829
  kToolUnderline = 6,    // 1830
  kToolStrike = 7,       // 1831
  kToolSuperscript = 9,  // 1833
  kToolSubscript = 10,   // 1834
};

// Commands of the keys (accelerator table 1800).
enum KeyCommand : int {
  kCmdReading = 1807,
  kCmdRuby = 1808,
  kCmdCycleMode = 1809,
  kCmdItalic = 1810,
  kCmdBold = 1811,
  kCmdUnderline = 1812,
  kCmdStrike = 1813,
  kCmdShortPause = 1816,
  kCmdLongPause = 1817,
  kCmdCopy = 57634,
  kCmdCut = 57635,
  kCmdPaste = 57637,
};

inline constexpr int kTemplateId = 1800;
// Asks the host whether a later section exists (non-zero: yes).
inline constexpr WORD QLN_HASNEXTSECTION = 0x101B;
inline constexpr int kFindAgainTimer = 100;

}  // namespace find_replace

class CFindAndReplaceDialog : public CDialogRs {
 public:
  // target: the control searched and edited, not owned; it must outlive the dialog.
  CFindAndReplaceDialog(bool findMode, QWidget* parent, CEditCtrl* target);
  ~CFindAndReplaceDialog() override;

  // The search commands (Find and Next, Replace Next, Replace All).
  bool FindNextMatch();
  bool ReplaceCurrentMatch(const xml::Node& replacement);
  void OnFindNext(int id);
  void OnReplaceNext(int id);
  void OnReplaceAll();
  // A message box of the dialog: the resource text of key, else the default; "\n" in
  // the text makes a line break. The button pressed.
  int ShowResourceMessage(const char* key, std::u16string_view defaultText, UINT style);
  // Moves the dialog off the target's selection; false when they do not overlap.
  bool MoveAwayFromSelection(int id);
  // Caption, status text and colour of the display mode, after the source or the
  // destination changed.
  void UpdateModeDisplay();
  // 0 find, 1 find one math character, 2 replace, 3 replace one math character.
  int DisplayMode() const;

  bool FindMode() const { return findMode_; }
  // A replacement changed the target while the dialog was open.
  bool Replaced() const { return engine_ != nullptr && engine_->replacedCount > 0; }
  CEditCtrl* SourceControl() const { return sourceCtrl_; }
  CEditCtrl* DestinationControl() const { return destinationCtrl_; }
  CFindReplaceEngine* Engine() const { return engine_.get(); }
  const CControlLocator& Locator() const { return locator_; }
  std::u16string StatusText() const;

 protected:
  bool OnInitDialog() override;
  void done(int result) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void BuildControls();
  QWidget* BuildToolbar(int toolbarId, int base);
  void MakeEditor(int id, QLabel* label, HWND* editor, CEditCtrl** control, win::QtWindowHost** host,
                  std::unique_ptr<ReadingEditorHost>* keeper);
  void PlaceControls();
  void ShowDisplayMode();
  void ApplyModeLayout();
  void RegisterWithLocator();
  void LoadInitialTexts();
  void SaveSettings();
  void OnStyleCheckClicked();
  void OnToolbarCommand(HWND editor, int offset);
  void UpdateToolbarButton(HWND editor, int offset, ui::CommandUpdate& update) const;
  void OnKeyCommand(int command);
  HWND FocusedEditor() const;
  // The Text and Math buttons of the focused field's toolbar take Alt+T and Alt+M.
  void GiveModeKeys(bool destination);
  void InsertPause(bool longPause);
  // The host moves the target on to its next section; false when it does not (or the
  // user keeps unsaved edits from being loaded over). confirmed: the user has already
  // agreed to leave unsaved edits to the host for this run.
  bool MoveToNextSection(bool* confirmed);
  LRESULT AskHost(WORD code) const;
  void StartFindAgainTimer();
  void StayOpenAfterTheRun();
  void Say(const std::u16string& text) const;

  bool findMode_;
  CEditCtrl* target_;
  std::unique_ptr<CFindReplaceEngine> engine_;
  CControlLocator locator_;
  QSize minimumSize_;
  bool speechWasOn_ = false;
  xml::Node initialPattern_;
  int pendingTimer_ = 0;
  QTimer* timer_ = nullptr;
  bool settingsSaved_ = false;

  std::unique_ptr<ReadingEditorHost> sourceKeeper_;
  std::unique_ptr<ReadingEditorHost> destinationKeeper_;
  HWND sourceEditor_ = nullptr;
  HWND destinationEditor_ = nullptr;
  CEditCtrl* sourceCtrl_ = nullptr;
  CEditCtrl* destinationCtrl_ = nullptr;
  win::QtWindowHost* sourceHost_ = nullptr;
  win::QtWindowHost* destinationHost_ = nullptr;
  QLabel* status_ = nullptr;
};

// QLM_FINDREPLACE kinds 0 (find) and 1 (replace): runs the dialog on target. 1 when a
// replacement changed the document, else 0 (a search alone changes nothing, wherever
// it ends).
int RunFindAndReplaceDialog(CEditCtrl& target, bool replaceMode);
