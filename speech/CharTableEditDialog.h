// The reading-characters table editor: every character of the code table, grouped by
// category, with its glyph, its name and its plain, detailed and smooth reading from the
// main character reading table. A listener hears every move (the cell, the row, the
// category), types an own reading into a cell, and OK writes the readings back into the
// current read-setting file as overrides of the table's lines.
//
// The dialog works on a copy of the main table (the working table). OK first saves that
// copy into the file; only when the file took it does the main table become the copy, so
// that the reading engine never speaks what the file does not hold. A failed save tells
// the user why, keeps the dialog open and leaves the main table as it was. Cancel drops
// the copy.
//
// Text typed into a cell is outside input: it loses every character that would end a
// line of the table's file (line breaks, NULs and other controls but BEL and tab, which
// the line format escapes) and the blanks next to "=", so no reading can split or break a
// line of the file, and what the cell shows is what the file gives back.
//
// Settings (the speech library's INI file): [Settings] AllCategory (1: every category
// listed, each with a check box that says whether it is shown when AllCategory is 0) and
// [Categorys] with one "key name=0|1" line per category; a category not listed is shown.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Dialog.h"
#include "platform/ui/Menu.h"
#include "speech/MathReadTable.h"

class QLineEdit;
class QMenuBar;
class QStatusBar;
struct tagCODECATEGORY;
struct tagCODEDATA;
namespace ui {
class CommandRouter;
class CommandTarget;
class ListView;
class QtMenuRenderer;
}  // namespace ui

namespace char_table_edit {

enum ControlId : int {
  kIdAdd = 3,  // kept hidden, as it has nothing to do
  kIdStatusBar = 1001,
  kIdCategoryList = 4000,
  kIdItemList = 4001,
  kIdCellEdit = 4002,
  kIdShowAll = 32771,
  kIdReset = 32772,
  kIdImport = 32777,  // a menu item without action
};

// The columns of the item list: 0 the number, 1 the glyph and name, 2..4 the readings.
inline constexpr int kColumnNumber = 0;
inline constexpr int kColumnName = 1;
inline constexpr int kColumnPlain = 2;
inline constexpr int kColumnDetail = 3;
inline constexpr int kColumnSmooth = 4;

// The text a cell may hold: "\a" (backslash, a) becomes BEL; line breaks, NULs and
// every other control character but BEL and tab are dropped, and so are blanks next to
// "=" (the file's INI reading would drop them).
std::u16string CleanCellText(std::u16string_view typed);

}  // namespace char_table_edit

// A category of the code table as the editor lists it.
struct tagTECATEGORYINFO {
  std::u16string name;  // the category's key name
  tagCODECATEGORY* category = nullptr;
  bool visible = true;
};

// The data of one row of the item list: a category label (code null, number 0) or a
// character.
struct tagTEITEMINFO {
  tagCODECATEGORY* category = nullptr;
  tagCODEDATA* code = nullptr;
  int number = 0;                 // 1-based within the category; 0 for a label row
  int categoryRow = 0;            // the row of the category in the category list
  std::u16string texts[3];        // plain, detailed, smooth as shown
  bool overridden[3] = {};        // the shown text is an override
  bool changed[3] = {};           // the text was typed in this dialog
  CMathReadChar* line = nullptr;  // the working table's line, or null
};

class CTableEditDlg : public ui::Dialog {
 public:
  CTableEditDlg(QWidget* parent, bool readOnly);
  ~CTableEditDlg() override;

  void FillLists();
  // Speaks the cell of the current column in the row (-1: the selected row) and shows it
  // in the status bar.
  void SpeakCell(int row = -1);
  void SpeakRowSummary(int row = -1);
  void CopyCell();
  void PasteCell();
  void BeginCellEdit(int row, int column);
  // Gives the cell of (row, column) the text; false when it could not.
  bool CommitCell(int row, int column, std::u16string_view text);
  void LoadRowTexts(tagTEITEMINFO& item);

  // For tests and the delegate.
  ui::ListView& ItemList() const { return *items_; }
  ui::ListView& CategoryList() const { return *categories_; }
  const tagTEITEMINFO* RowInfo(int row) const;
  int CurrentColumn() const { return currentColumn_; }
  bool IsModified() const { return modified_; }
  bool ShowAll() const { return showAll_; }
  const std::vector<tagTECATEGORYINFO>& Categories() const { return categoryInfos_; }
  CMathReadTable& WorkingTable() { return working_; }
  std::u16string StatusText() const;
  // The first character row of a category (by its key name), -1 when it is not listed.
  int FirstRowOfCategory(std::u16string_view keyName) const;
  bool IsEditing() const { return editRow_ >= 0; }

 protected:
  bool OnInitDialog() override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  void BuildMenu();
  void LayOut();
  int SelectedRow() const;
  tagTEITEMINFO* Row(int row);
  void RedrawRow(int row);
  void ShowStatus(const std::u16string& text);
  bool ItemListKey(int key, Qt::KeyboardModifiers modifiers);
  bool CategoryListKey(int key);
  void ToggleCategory(int row, bool speak);
  void OnItemSelected();
  void OnCategorySelected();
  void OnItemListFocus();
  void OnCategoryListFocus();
  std::u16string CategoryLabel(const tagTECATEGORYINFO& info) const;
  void MoveColumn(int column);
  void EndCellEdit(bool commit);
  void OnOK();
  void OnCancel();
  void OnReset();
  void OnShowAll();
  void SaveSettings();
  void ShowReadOnlyMessage();

  bool readOnly_;
  bool showAll_ = true;
  bool modified_ = false;
  int currentColumn_ = char_table_edit::kColumnName;
  int editRow_ = -1;
  int editColumn_ = 0;
  bool filling_ = false;
  CMathReadTable working_;
  std::vector<tagTECATEGORYINFO> categoryInfos_;
  // The rows of the item list (their item data point here); rebuilt by FillLists.
  std::vector<std::unique_ptr<tagTEITEMINFO>> rows_;

  ui::ListView* categories_ = nullptr;
  ui::ListView* items_ = nullptr;
  QLineEdit* edit_ = nullptr;
  QStatusBar* statusBar_ = nullptr;
  QMenuBar* menuBar_ = nullptr;
  ui::Menu menu_;
  std::unique_ptr<ui::CommandRouter> router_;
  std::unique_ptr<ui::CommandTarget> target_;
  std::unique_ptr<ui::QtMenuRenderer> renderer_;
};

// Runs the editor modally over the application's active window; true when it ended with OK.
bool RunCharTableEditor(bool readOnly);
