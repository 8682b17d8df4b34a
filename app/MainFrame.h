// The main window: menus, the main toolbar, the status bar with the caret position, the
// reading, LaTeX and braille bars, and the view in the middle. It receives the edit
// control's notifications (through the view) and routes commands: the view first, then
// the document, then the application.
#pragma once

#include <QMainWindow>
#include <map>
#include <memory>
#include <string>

#include "platform/win/types.h"

class COrvaneEd2Doc;
class COrvaneEd2View;
class COrvaneEditApp;
class InfoBar;
class QAction;
class QLabel;
class QToolBar;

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

// The caret position pane's format (line, column; both from 1).
inline constexpr char kCaretPositionFormat[] = " %d行, %d列";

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
  QAction* Action(UINT id) const;

  // Routes a command: view, document, application. True when someone served it.
  bool ExecuteCommand(UINT id);
  // The edit control's notifications (WM_COMMAND codes), from the view.
  void OnControlNotify(WORD code);
  // Refills the LaTeX and braille bars for the caret line when it changed (or always with
  // force) and the caret position pane.
  void RefreshBars(bool force);
  // Title from the document: "<name> - Sayvane", with "*" when modified.
  void UpdateTitle();
  // Writes the bar and window settings (the frame's end).
  void SaveFrameSettings();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildMenus();
  void BuildBars();
  void ToggleBar(InfoBar* bar);
  void FocusBar(InfoBar* bar);
  void UpdateCommandStates();
  QAction* AddCommand(class QMenu* menu, UINT id, const QString& text, const QKeySequence& key);

  COrvaneEditApp& app_;
  COrvaneEd2Doc& document_;
  std::unique_ptr<COrvaneEd2View> view_;
  QToolBar* toolbar_ = nullptr;
  QLabel* caretPane_ = nullptr;
  QLabel* modePane_ = nullptr;
  InfoBar* readBar_ = nullptr;
  InfoBar* latexBar_ = nullptr;
  InfoBar* brailleBar_ = nullptr;
  HWND readBarWindow_ = nullptr;
  std::map<UINT, QAction*> actions_;
  bool settingsSaved_ = false;
};
