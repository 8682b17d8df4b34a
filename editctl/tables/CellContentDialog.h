// The cell content dialog (dialog 202, CDrawMathDlg): a cell's small document of
// paragraphs and formulas edited in a whole edit control (window class
// "OrvaneMathEditorControl"), with menu 202, toolbar 209, a font-size bar, accelerators,
// input modes, boxes, pauses and the math level.
//
// The dialog works on a deep copy of the caller's document: Cancel changes nothing, and
// after OK the caller takes the edit control's document (GetContent). Escape in the edit
// control is Cancel, once the user said whether a changed content is kept (the control
// keeps Escape only inside a table, which it leaves with it). The dialog talks
// to the edit control by its messages only; when the control's class is not registered
// the dialog still opens, with nothing to edit.
//
// The handwriting pad of the specified dialog needs an outside library that this system
// does not have: LoadHandWritingLibrary answers false, and the pad, its buttons and its
// menu item and toolbar button are not offered.
#pragma once

#include <QMenuBar>
#include <QPointer>
#include <QToolBar>
#include <memory>
#include <string>

#include "editctl/tables/CellContentDialogMenu.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/Dialog.h"
#include "platform/win/types.h"
#include "platform/xml/Document.h"

namespace ui {
class QtMenuRenderer;
}
namespace win {
class QtWindowHost;
}

namespace cell_content {
// The edit control's message numbers that the dialog sends (the control's external
// interface; these stay equal to the control's own list).
namespace editor_messages {
inline constexpr UINT QLM_CANPASTE = 1074;
inline constexpr UINT QLM_REDO = 1108;
inline constexpr UINT QLM_CANREDO = 1109;
inline constexpr UINT QLM_LOADDOCUMENT = 1325;
inline constexpr UINT QLM_SAVEDOCUMENT = 1326;
inline constexpr UINT QLM_INSERTMARKUP = 1327;
inline constexpr UINT QLM_SETFONT = 1334;
inline constexpr UINT QLM_GETFONT = 1335;
inline constexpr UINT QLM_SETINPUTMODE = 1346;
inline constexpr UINT QLM_GETINPUTMODE = 1347;
inline constexpr UINT QLM_SETITALIC = 1348;
inline constexpr UINT QLM_GETITALIC = 1349;
inline constexpr UINT QLM_SETBOLD = 1350;
inline constexpr UINT QLM_GETBOLD = 1351;
inline constexpr UINT QLM_SETUNDERLINE = 1354;
inline constexpr UINT QLM_GETUNDERLINE = 1355;
inline constexpr UINT QLM_SETSTRIKEOUT = 1356;
inline constexpr UINT QLM_GETSTRIKEOUT = 1357;
inline constexpr UINT QLM_SETBOXSTYLE = 1380;
inline constexpr UINT QLM_GETBOXSTYLE = 1381;
inline constexpr UINT QLM_INSERTPICTURE = 1394;
inline constexpr UINT QLM_ISINTABLE = 1396;
inline constexpr UINT QLM_COPYASPICTURE = 1444;
inline constexpr UINT QLM_SETLINESTYLELABELS = 1534;
inline constexpr UINT QLM_RUBY = 1638;
inline constexpr UINT QLM_YOMI = 1639;
inline constexpr UINT QLM_INSERTHIGHLIGHTSPLIT = 1754;
inline constexpr UINT QLM_INSERTHIGHLIGHTSPLITEX = 1755;
inline constexpr UINT QLM_SETCHEMICALMODE = 1764;
inline constexpr UINT QLM_GETCHEMICALMODE = 1765;
// The silence switch's pair, which the control does not answer (both give 0).
inline constexpr UINT kSetSilence = 1736;
inline constexpr UINT kGetSilence = 1737;
inline constexpr WORD QLN_MODECHANGE = 0x1000;
}  // namespace editor_messages

// The style the edit control is made with: plain display without pages.
inline constexpr DWORD kEditorStyle = 0x4;
}  // namespace cell_content

// The handwriting library is not part of this system: always false.
bool LoadHandWritingLibrary();

class CDrawMathDlg : public ui::Dialog {
 public:
  // content: the cell's document; the dialog keeps a deep copy. instance: the module
  // the resources come from (unused: they are built in).
  CDrawMathDlg(HWND parent, const xml::Document& content, void* instance = nullptr);
  ~CDrawMathDlg() override;

  // The document after OK (the copy the dialog began with when the edit control could not
  // write its own). Throws xml::DomError when the dialog holds none.
  xml::Document GetContent() const;

  HWND Editor() const { return editor_; }
  ui::Menu& MenuModel() { return menu_; }
  const ui::ToolBarModel& ToolBarModel() const { return toolbarModel_; }
  QMenuBar* MenuBar() const { return menuBar_; }
  QToolBar* ToolBar() const { return toolbar_; }
  QToolBar* FontSizeBar() const { return fontSizeBar_; }
  // Runs a command as its menu item, button or accelerator does; false when nothing
  // handles it.
  bool RunCommand(int id);
  // The command state as the menu and the toolbar would show it now.
  ui::CommandUpdate CommandState(int id) const { return router_.Update(id); }

 protected:
  bool OnInitDialog() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct EditorState {
    int mode = 0;
    bool chemical = false;
    bool italic = false;
    bool bold = false;
    bool underline = false;
    bool strikeout = false;
    bool canPaste = false;
    bool canPasteMetafile = false;
    bool canUndo = false;
    bool canRedo = false;
    bool TexMode() const { return mode == 1 || mode == 5; }
  };

  void CreateEditor();
  void BuildCommands();
  void BuildCommandStates();
  void LoadContent();
  // The accelerator table first, then the Ctrl keys the dialog handles itself; true when
  // the key was taken.
  bool PreTranslateKey(int virtualKey, std::uint8_t modifiers);
  void OnOK();
  // Escape in the edit control: Cancel, after asking whether to keep what was changed.
  void OnEscape();
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  void SwitchFlag(UINT getMessage, UINT setMessage);
  void ChangeInputMode(int command);
  void ToggleMathMode();
  void SetBox(int command);
  void InsertMarkup(std::u16string_view markup);
  void ChooseFont();
  void StepFontSize(int step);
  int FontSize() const;
  void RenewCaption();
  // Reads the edit control's state and brings menu ticks and buttons up to date.
  void RefreshStates();
  static LRESULT FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  xml::Document content_ = xml::Document::null();
  ui::Menu menu_;
  ui::ToolBarModel toolbarModel_;
  ui::ToolBarModel fontSizeModel_;
  ui::AcceleratorTable accelerators_;
  ui::CommandRouter router_;
  ui::CommandTarget target_;
  std::unique_ptr<ui::QtMenuRenderer> renderer_;
  std::unique_ptr<ui::QtMenuRenderer> fontSizeRenderer_;
  QPointer<QMenuBar> menuBar_;
  QPointer<QToolBar> toolbar_;
  QPointer<QToolBar> fontSizeBar_;
  win::QtWindowHost* host_ = nullptr;
  HWND frame_ = nullptr;  // the window that holds the edit control and hears its notices
  HWND editor_ = nullptr;
  std::u16string caption_;  // the caption as the resource gives it
  bool lineStyleLabels_ = false;
  EditorState state_;
};

// Runs the cell content dialog on `content` with `parent` as owner. On OK, content becomes
// the edited document and the result is true; on Cancel (or when no document comes back)
// content is left as it was and the result is false.
bool RunCellContentDialog(HWND parent, xml::Document& content);
