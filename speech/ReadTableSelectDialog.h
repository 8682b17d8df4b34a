// The read table select dialog: every read-setting file of ReadSettings/ beside the
// library, one row each with its description, language, version, file name and date,
// read-only files first. OK (after a question) makes the chosen file current; the other
// commands show or change a file's properties, clone, import or delete a file and show
// it in its folder. Property, Create Clone, Delete and Open Folder are also the list's
// shortcut menu (right click, the menu key, Shift+F10); Space in the list opens the
// properties.
//
// A listener hears where they are: each time another row becomes selected (and when the
// dialog opens) the library says the row's description, and that the file is read-only
// where it is; each row's accessible text holds all its columns. The status bar shows the
// selected file's full path.
//
// The current file changes only by OK, by an import the user enables, or by giving the
// current file a new name (the library follows it). The current file cannot be deleted:
// the user is told to choose another first.
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "platform/ui/Dialog.h"
#include "speech/ReadSettingFiles.h"

class QStatusBar;
namespace ui {
class ListView;
}

namespace read_table_select {

enum ControlId : int {
  kIdStatusBar = 1001,
  kIdProperty = 2100,
  kIdCreateClone = 2101,
  kIdDelete = 2102,
  kIdImport = 2103,
  kIdList = 4053,
  kIdOpenFolder = 32776,  // a command of the shortcut menu only
};

enum Column : int { kColumnDescription, kColumnLanguage, kColumnVersion, kColumnFileName, kColumnDate };
enum Image : int { kImageReadOnly, kImageWritable };

// The row order: read-only files before writable ones, then by file name in the
// locale's order (case counts), then by full path without regard to case. < 0, 0, > 0.
int CompareReadSettingRows(const ReadSettingFileStatus& a, const ReadSettingFileStatus& b);
// The date column: "%Y/%m/%d %H:%M:%S" for the Japanese interface, the "%c" form
// otherwise, in local time.
std::u16string ReadSettingDateText(std::filesystem::file_time_type time, bool japanese);

}  // namespace read_table_select

class CReadTableSelectDlg : public ui::Dialog {
 public:
  explicit CReadTableSelectDlg(QWidget* parent = nullptr);
  ~CReadTableSelectDlg() override;

  // Scans the folder again and rebuilds every row; the current file's row is selected.
  void RefillList();
  // Reads one row's file status and [Settings] values again.
  void UpdateRow(int row);
  // The record a row stands for; null for a row out of range.
  ReadSettingFileStatus* RowRecord(int row) const;
  ui::ListView& List() const { return *list_; }

 protected:
  bool OnInitDialog() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void BuildControls();
  void LayOut();
  int SelectedRow() const;
  int AddRow(ReadSettingFileStatus& record);
  void FillRow(int row);
  void SortRows();
  // Says the selected row, and shows its path in the status bar.
  void AnnounceSelection();
  bool CanChoose(int row) const;

  void OnOK();
  void OnProperty();
  void OnCreateClone();
  void OnDelete();
  void OnImport();
  void OnOpenFolder();
  void OnListKey();
  void ShowEditMenu();

  ui::ListView* list_ = nullptr;
  QStatusBar* statusBar_ = nullptr;
  // The records the rows point to (their item data); each stays where it is while it lives.
  std::vector<std::unique_ptr<ReadSettingFileStatus>> files_;
};
