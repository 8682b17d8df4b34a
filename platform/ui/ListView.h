// The list view in its report style: rows of column texts under a header, one row
// selected at a time, each row carrying a value (LPARAM) and a small image.
//
// Stands in for the list-view control (SysListView32 with LVS_REPORT, LVS_SINGLESEL,
// LVS_EX_FULLROWSELECT and LVS_EX_GRIDLINES) and the LVM_* calls a dialog makes on it.
// Rows and columns are 0-based; row calls with a row out of range do nothing and answer
// false, -1 or an empty text, as the messages do.
//
// Behaviours kept:
// - Changes made by code notify nothing; the user's selection of another row notifies
//   LVN_ITEMCHANGED, a double click NM_DBLCLK, every key pressed in the list LVN_KEYDOWN
//   (LastKeyDown() says which, as a virtual key) before the list acts on it.
// - The shortcut menu: a right click, the menu key and Shift+F10 notify LVN_CONTEXTMENU;
//   ContextMenuPosition() says where it belongs (the mouse, or the selected row).
// - SortItems orders the rows by their values, keeping the selected row selected.
//
// For screen readers each row's accessible text is the whole row: the first column, the
// name of its image (when the image has one), then "heading: text" for every other
// column that has a text. A reader speaking the focused row so hears every column.
#pragma once

#include <QIcon>
#include <QPoint>
#include <QTreeWidget>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/types.h"

namespace ui {

// Notification codes of the list view (WM_NOTIFY codes, delivered as the dialog's other
// notifications are, by control id and code).
inline constexpr int NM_DBLCLK = -3;
inline constexpr int LVN_ITEMCHANGED = -101;
inline constexpr int LVN_KEYDOWN = -155;
// Ours: the list's WM_CONTEXTMENU, delivered as a notification so that the dialog handles
// the mouse and the keyboard alike.
inline constexpr int LVN_CONTEXTMENU = -199;

// One image of the row images: the picture and what a listener is told of it (empty for
// an image that says nothing worth hearing).
struct ListViewImage {
  QIcon icon;
  std::u16string name;
};

class ListView : public QTreeWidget {
 public:
  explicit ListView(QWidget* parent = nullptr);

  // Columns. alignment: Qt::AlignLeft, Qt::AlignHCenter or Qt::AlignRight.
  int InsertColumn(int column, std::u16string_view heading, int width, Qt::Alignment alignment = Qt::AlignLeft);
  int ColumnCount() const { return columnCount(); }
  std::u16string ColumnHeading(int column) const;
  // Every column as wide as its widest text, heading included (LVSCW_AUTOSIZE).
  void AutoSizeColumns();

  void SetImages(std::vector<ListViewImage> images);

  int ItemCount() const { return topLevelItemCount(); }
  // Inserts a row (at the end for a row past the end); its index, -1 for a negative row.
  int InsertItem(int row, std::u16string_view text, int image = -1);
  bool SetItemText(int row, int column, std::u16string_view text);
  std::u16string ItemText(int row, int column = 0) const;
  bool SetItemData(int row, LPARAM data);
  LPARAM ItemData(int row) const;  // 0 for a row out of range
  bool SetItemImage(int row, int image);
  int ItemImage(int row) const;  // -1 when none
  bool DeleteItem(int row);      // a deleted selected row leaves nothing selected
  void DeleteAllItems();
  // The selected row, -1 when none.
  int SelectedItem() const;
  // Selects and focuses the row, or clears the selection for -1 or a row out of range;
  // notifies nothing.
  void SelectItem(int row);
  void EnsureVisible(int row);
  // Orders the rows by their values: compare answers < 0, 0 or > 0 as LVM_SORTITEMS's
  // callback does; rows that compare equal keep their order.
  void SortItems(const std::function<int(LPARAM, LPARAM)>& compare);
  // The whole row as a listener hears it (see above).
  std::u16string RowAccessibleText(int row) const;

  // The dialog hears the notifications here (Dialog::AddListView connects it).
  void SetNotify(std::function<void(int code)> notify) { notify_ = std::move(notify); }
  BYTE LastKeyDown() const { return lastKey_; }
  QPoint ContextMenuPosition() const { return menuPosition_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  QTreeWidgetItem* Row(int row) const;
  void RefreshAccessibleText(QTreeWidgetItem* item) const;
  void Notify(int code);
  // The point below the selected row's first cell (or the list's corner), global.
  QPoint KeyboardMenuPosition() const;

  std::vector<ListViewImage> images_;
  std::function<void(int)> notify_;
  BYTE lastKey_ = 0;
  QPoint menuPosition_;
  // The row last selected, by the user or by code (compared, never dereferenced): the
  // user's selection notifies only when it names another row.
  const QTreeWidgetItem* selectedRow_ = nullptr;
};

}  // namespace ui
