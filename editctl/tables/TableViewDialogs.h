// The dialogs the table view and the table editor open, reached through settable hooks
// so that the tables layer does not know the dialog classes (they live above it). The
// library installs the real dialogs at start; tests install fakes.
//
// Every hook answers true when the user confirmed, and then has written its results into
// its arguments. An unset hook counts as a dialog the user cancelled.
#pragma once

#include <functional>
#include <string>

#include "editctl/tables/TableModel.h"
#include "platform/win/types.h"
#include "platform/xml/Document.h"
#include "platform/xml/Node.h"

// What the cell settings dialog shows and gives back. On the way in: the selection's
// outer line kinds (kBorderMixed for a side of several cells, TLK_NOT_CLEAN for no clean
// edge), inner kinds (kBorderUnchanged when not applicable, else kBorderMixed), the
// alignment bits and font (0 and empty: not preset), the colours. On the way out the
// dialog sets the *Chosen flags of what the user picked.
struct CellFormatValues {
  bool singleCell = false;
  CellBorders borders;
  int innerHorizontal = kBorderMixed;
  int innerVertical = kBorderMixed;
  int align = 0;
  int fontSize = 0;
  std::u16string fontFace;
  CellColors colors;
  bool cellColorChosen = false;
  bool textColorChosen = false;
  bool mathColorChosen = false;
  bool fontChosen = false;
  std::array<bool, 4> borderColorChosen{};
};

// What the table header settings dialog gives back.
struct TableHeaderValues {
  int headerRows = 0;
  int headerColumns = 0;
  bool colorTicked = false;
  bool colorSet = false;
  COLORREF color = 0;
  bool halfTone = false;
};

enum class SplitDialogMode { Split, NewTable };

struct TableViewDialogs {
  // The split and new-table dialog: rows and columns in and out.
  std::function<bool(HWND parent, int& rows, int& columns, SplitDialogMode mode)> split;
  std::function<bool(HWND parent, CellFormatValues& values, bool arrayTable)> cellFormat;
  // The size of a column (column true) or row in pixels, in and out.
  std::function<bool(HWND parent, int& size, bool column)> resizeItem;
  // The cell content dialog: the content document in, the edited one out.
  std::function<bool(HWND parent, xml::Document& content)> cellContent;
  // The table header settings dialog on the table element written from the view.
  std::function<bool(HWND parent, xml::Node table, TableHeaderValues& values)> headerSetting;
};

const TableViewDialogs& GetTableViewDialogs();
// Replaces the hooks; returns the previous ones.
TableViewDialogs SetTableViewDialogs(TableViewDialogs dialogs);
