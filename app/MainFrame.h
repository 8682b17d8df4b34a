// The main window: menus, the main toolbar, the status bar with the caret position, the
// reading, LaTeX and braille bars, and the view in the middle. It receives the edit
// control's notifications (through the view) and routes commands: the view first, then
// the document, then the application.
#pragma once

#include <QIcon>
#include <QMainWindow>
#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/DocumentLock.h"
#include "app/KeyBindings.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/Menu.h"
#include "platform/ui/ToolBarModel.h"
#include "platform/win/types.h"

namespace ui {
class QtMenuRenderer;
}

class COrvaneEd2Doc;
class COrvaneEd2View;
namespace app {
class ExportCommands;
struct ShortcutRow;
}
class COrvaneEditApp;
class InfoBar;
class ProgressPane;
class QAction;
class QKeyEvent;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;

// Frame and document commands.
inline constexpr UINT ID_FILE_NEW = 57600;
inline constexpr UINT ID_FILE_OPEN = 57601;
inline constexpr UINT ID_FILE_SAVE = 57603;
inline constexpr UINT ID_FILE_SAVE_AS = 57604;
inline constexpr UINT ID_APP_EXIT = 57665;
inline constexpr UINT ID_VIEW_READ_BAR = 32846;
inline constexpr UINT ID_VIEW_LATEX_BAR = 32847;
inline constexpr UINT ID_VIEW_BRAILLE_BAR = 32848;
inline constexpr UINT ID_FOCUS_READ_BAR = 32850;
inline constexpr UINT ID_FOCUS_LATEX_BAR = 32851;
inline constexpr UINT ID_FOCUS_BRAILLE_BAR = 32855;
inline constexpr UINT ID_LAST_READING = 32849;
inline constexpr UINT ID_TOOL_OPTIONS = 9313;
inline constexpr UINT ID_SPEECH_SETTING = 32857;
inline constexpr UINT ID_FRAME_IGNORED = 32856;
inline constexpr UINT ID_FONT_SIZE = 5410;
inline constexpr UINT ID_FONT_SIZE_SMALLEST = 5411;  // .. 5415, steps -2 .. 2
inline constexpr UINT ID_FONT_SIZE_SMALLER = 5420;
inline constexpr UINT ID_FONT_SIZE_LARGER = 5421;


class CMainFrame : public QMainWindow {
  Q_OBJECT

 public:
  CMainFrame(COrvaneEditApp& app, COrvaneEd2Doc& document);
  ~CMainFrame() override;

  COrvaneEd2View* GetActiveView() const { return view_.get(); }
  COrvaneEd2Doc& GetActiveDocument() const { return document_; }
  InfoBar* ReadBar() const { return readBar_; }
  InfoBar* LatexBar() const { return latexBar_; }
  InfoBar* BrailleBar() const { return brailleBar_; }
  QString CaretPaneText() const;
  // The menu action of a command; null when the menu has none.
  QAction* Action(UINT id) const;
  ui::Menu& MainMenu() { return menu_; }
  ui::CommandRouter& Router() { return router_; }
  // The export and LaTeX commands with the console bar and the TeX log window.
  app::ExportCommands& Exports() { return *exports_; }

  // Routes a command: view, document, application. True when someone served it. announce
  // false for a step of another command, whose outcome is not told on its own.
  bool ExecuteCommand(UINT id, bool announce = true);
  // The edit control's notifications (WM_COMMAND codes), from the view.
  void OnControlNotify(WORD code);
  // Refills the LaTeX and braille bars for the caret line when it changed (or always with
  // force) and the caret position pane.
  void RefreshBars(bool force);
  // Brings the toolbar buttons' enabled and checked states up to date once the events now
  // waiting are handled (as the class library does when the message queue runs empty).
  void ScheduleIdleUpdate();
  // Title from the document: "<name> - Sayvane", with "*" when modified.
  void UpdateTitle();
  // Writes the bar and window settings (the frame's end).
  void SaveFrameSettings();
  // Closes the window once the current message is handled, without the question about
  // unsaved changes (the program ends after an internal failure).
  void QuitWithoutQuestion();
  bool IsQuitting() const { return quitting_; }
  // The command a key press runs through the frame's accelerator table; 0 when none.
  int CommandForKey(int qtKey, unsigned qtModifiers) const;
  // The rows of the shortcut list: every key of the view's and the frame's tables that
  // runs a command, in the interface's language.
  std::vector<app::ShortcutRow> ShortcutRows();

  // Replaces the view by a new one on the same document (a setting the view applies at
  // creation changed); unsaved edits are carried over into the new view.
  void RecreateView();
  // The option commands: the option sheet, opened at the command's page (9313 and the
  // editor switches with Ctrl and Shift: the first; 180-183 their own; 32803 the LaTeX
  // output page). With Ctrl held (and not Shift) the program's folder is shown in the
  // file manager instead.
  void ShowOptionSheet(UINT id);
  // Shows a folder in the desktop's file manager; tests replace it (empty: xdg-open).
  static void SetFolderOpener(std::function<void(const std::filesystem::path&)> opener);

  // Status pane 0 as a progress display: "n,d" draws n/d of the pane highlighted; reset
  // empties it.
  void SetProgressPane(std::u16string_view text);
  void ResetProgressPane();
  QWidget* ProgressPaneWidget() const;
  // The input-mode pane; a click opens the input-mode popup above it.
  QToolButton* ModePane() const { return modePane_; }
  void ShowInputModePopup();
  QMenu* InputModePopup() const { return modeMenu_; }

  QToolBar* MainToolBar() const { return toolbar_; }
  QToolBar* FontSizeBar() const { return fontSizeBar_; }
  // The popup of a drop-down button of the main toolbar; null for other buttons.
  QMenu* DropDownMenu(UINT buttonId) const;
  // The command image of font-size step -2..2 (the buttons 5411-5415), -1 when unknown;
  // its icon when the menu's item has one.
  int FontSizeImage(int step) const;
  QIcon FontSizeIcon(int step) const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildMenus();
  void BuildBars();
  void ToggleBar(InfoBar* bar);
  // The document's zoom: Ctrl with plus or minus (or the wheel) steps it, Ctrl+0 gives
  // 100 % back; the new zoom is said. False when the key or wheel is no zoom.
  bool ZoomKey(const QKeyEvent& key);
  void Zoom(int step);
  static constexpr int kZoomStep = 10;  // percent
  void FocusBar(InfoBar* bar);
  void BuildTargets();
  void AdaptMenu();
  void BuildToolBars();
  void AddDropDown(int buttonId, ui::Menu* model);
  void UpdateModePane(int mode);
  void ShowView();

  COrvaneEditApp& app_;
  COrvaneEd2Doc& document_;
  std::unique_ptr<COrvaneEd2View> view_;
  std::unique_ptr<app::ExportCommands> exports_;
  QToolBar* toolbar_ = nullptr;
  QToolBar* fontSizeBar_ = nullptr;
  QLabel* caretPane_ = nullptr;
  QToolButton* modePane_ = nullptr;
  QMenu* modeMenu_ = nullptr;
  ProgressPane* progressPane_ = nullptr;
  std::map<int, QMenu*> dropDowns_;
  std::array<int, 5> fontSizeImages_{-1, -1, -1, -1, -1};
  InfoBar* readBar_ = nullptr;
  InfoBar* latexBar_ = nullptr;
  InfoBar* brailleBar_ = nullptr;
  HWND readBarWindow_ = nullptr;
  ui::Menu menu_;
  ui::Menu formatPopups_;  // the popups the buttons and the mode pane open
  ui::ToolBarModel toolbarModel_;
  ui::ToolBarModel fontSizeModel_;
  ui::AcceleratorTable accelerators_;
  ui::CommandRouter router_;
  ui::CommandTarget viewTarget_;
  ui::CommandTarget frameTarget_;
  ui::CommandTarget appTarget_;
  ui::QtMenuRenderer* renderer_ = nullptr;
  ui::QtMenuRenderer* fontSizeRenderer_ = nullptr;
  bool idleUpdatePending_ = false;
  bool settingsSaved_ = false;
  // The program's other windows at this one's start; this window's place is moved by
  // kSecondWindowShift for each, and the move taken back when the place is stored.
  app::RunningInstance running_;
  static constexpr int kSecondWindowShift = 32;
  int placementShift_ = 0;
  bool quitting_ = false;  // closing without the question about unsaved changes
};
