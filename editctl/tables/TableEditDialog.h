// The table editor (dialog 6010, "OrvaneTableEditor"): a resizable modal dialog with menu
// 140, a toolbar and a table view control (identifier 500) filling the rest. It edits a
// deep copy of a cell-form `table` element and hands the edited table back after Save;
// besides the table it carries the table's reading direction ("read_direction"
// "vertical", or no attribute for row by row).
//
// The view sits in a small frame window of the window layer (its parent, which hears
// its notifications and hands the focus it gets on to the view) hosted in the dialog.
// Enter and Escape never end the editor: they reach the view; only Save, Close, the close
// box and Yes to the save question do. Besides the editor's own shortcuts the grid takes
// the keys of a table in a document: Ctrl+Shift+H the header dialog, Shift+Enter and
// Shift+Delete a row below or at the current cell (with Ctrl a column). Every dialog the
// editor opens gives the keyboard back to the grid, which says where the caret is.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/CommandRouter.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Menu.h"
#include "platform/ui/ToolBarModel.h"
#include "platform/win/types.h"
#include "platform/xml/Node.h"

class QToolBar;
class QMenuBar;
namespace ui {
class QtMenuRenderer;
}
namespace win {
class QtWindowHost;
}

// Menu 140's and the toolbar's commands.
enum TableEditCommand : int {
  ID_TBE_READ_VERTICAL = 3410,
  ID_TBE_READ_HORIZONTAL = 3411,
  ID_TBE_HEADER_SETTING = 3412,
  ID_TBE_SAVE = 32818,
  ID_TBE_EXIT = 32819,
  ID_TBE_NEW = 32820,
  ID_TBE_CUT = 32821,
  ID_TBE_COPY = 32822,
  ID_TBE_PASTE = 32823,
  ID_TBE_DELETE = 32824,
  ID_TBE_SELECT_ALL = 32825,
  ID_TBE_ALIGN_LEFT = 32832,
  ID_TBE_ALIGN_CENTER = 32833,
  ID_TBE_ALIGN_RIGHT = 32835,
  ID_TBE_MERGE = 32839,
  ID_TBE_SPLIT = 32840,
  ID_TBE_UNMERGE = 32842,
  ID_TBE_CELL_FORMAT = 32843,
  ID_TBE_GUIDE = 32844,
  ID_TBE_LINE_COLOR = 40033,
};

inline constexpr int kTableEditorViewId = 500;
inline constexpr int kTableEditorToolBarId = 1015;

class COrvaneTableEditDlg : public ui::Dialog {
 public:
  // arrayTable: the table is an in-line table (no merging, splitting or line colour).
  COrvaneTableEditDlg(QWidget* parent, bool arrayTable);
  ~COrvaneTableEditDlg() override;

  // Keeps a deep copy; 0 (keeping nothing) for a null element or one not named "table",
  // and for a table the editor cannot read whole (a cell it would drop holds content, or
  // the grid cannot be completed): saving it would write over what it could not read.
  // Refusal() then says why, in the interface language.
  int SetTableElement(const xml::Node& element);
  const std::u16string& Refusal() const { return refusal_; }
  // The face of the document the table belongs to (see COrvaneTableViewCtrl).
  void SetDocumentFace(std::u16string face) { documentFace_ = std::move(face); }
  // A deep copy of the held element with its reading direction; 0 when out is null or
  // nothing is held (Save could not fetch the table from the view).
  int GetTableElement(xml::Node* out) const;

  // A command of the menu or toolbar, as the user gives it; false when none handles it.
  bool Command(int id);
  const ui::Menu& MenuModel() const { return menu_; }
  const ui::ToolBarModel& ToolBar() const { return toolbar_; }
  // The view's window while the editor is open; null before and after.
  HWND View() const { return view_; }
  bool Modified() const { return modified_; }
  bool ReadsVertically() const { return vertical_; }

  // The frame window's notice of a view notification (TBVN_* code).
  void ViewNotified(int code);

 protected:
  bool OnInitDialog() override;
  // A change of the desktop's colours reaches the view's selection.
  void changeEvent(QEvent* event) override;

 private:
  void BuildMenu();
  void PassSelectionColors();
  void BuildToolBar();
  void BuildTargets();
  void UpdateMenuAndToolBar();
  bool ViewModified();
  LRESULT SendView(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  bool TakeKey(UINT key);
  // A row (column) inserted after, or deleted at, the view's current cell.
  void LineAtCurrentCell(bool insert, bool column);
  // Fetches the view's table into the held element (a message on failure).
  void FetchTable();
  void EndWith(int result);
  void OnSave();
  void OnClose();
  void OnNewTable();
  void OnHeaderSetting();

  bool arrayTable_;
  std::u16string refusal_;
  std::u16string documentFace_;
  bool modified_ = false;
  bool vertical_ = false;
  xml::Node held_;
  ui::Menu menu_;
  ui::ToolBarModel toolbar_;
  ui::CommandTarget target_;
  ui::CommandRouter router_;
  QMenuBar* menuBar_ = nullptr;
  QToolBar* toolBarWidget_ = nullptr;
  std::unique_ptr<ui::QtMenuRenderer> renderer_;
  HWND frame_ = nullptr;
  HWND view_ = nullptr;
  win::QtWindowHost* host_ = nullptr;
  // The rows and columns the new-table dialog offered last.
  int newRows_ = 3;
  int newColumns_ = 3;
};
