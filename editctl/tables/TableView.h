// The table view control: a child window ("OrvaneTableViewControl") showing one
// cell-form table as a grid framed by a column header band (30 pixels high) and a row
// header band (50 pixels wide). It owns one CTableModel and its two CTableStrips; the
// table editor and CreateTableImage drive it only by the TBVM_* messages below, and it
// reports to its parent with WM_COMMAND carrying a TBVN_* code in the high word.
//
// Coordinates: in table coordinates the grid starts at (50, 30). Client coordinates are
// table coordinates less the scroll position; the column band scrolls only
// horizontally, the row band only vertically, the corner never.
//
// Every move the user makes (arrows, header selection, extension, structural edits,
// clearing) is spoken: the cell's position, its content as the reader reads it and its
// header cells' contents (TableViewSpeech.h).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "editctl/tables/TableDrawing.h"
#include "editctl/tables/TableModel.h"
#include "editctl/tables/TableStrips.h"
#include "editctl/tables/TableViewClass.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"
#include "platform/win/types.h"

inline constexpr UINT TBVM_SETTABLE = WM_USER + 11;
inline constexpr UINT TBVM_GETTABLE = WM_USER + 12;
inline constexpr UINT TBVM_NEWTABLE = WM_USER + 13;
inline constexpr UINT TBVM_INSERTCOLUMN = WM_USER + 14;
inline constexpr UINT TBVM_INSERTROW = WM_USER + 15;
inline constexpr UINT TBVM_DELETECOLUMN = WM_USER + 16;
inline constexpr UINT TBVM_DELETEROW = WM_USER + 17;
inline constexpr UINT TBVM_SELECTCOLUMNS = WM_USER + 18;
inline constexpr UINT TBVM_SELECTROWS = WM_USER + 19;
inline constexpr UINT TBVM_MERGECELLS = WM_USER + 20;
inline constexpr UINT TBVM_UNMERGECELLS = WM_USER + 21;
inline constexpr UINT TBVM_SPLITCELL = WM_USER + 22;
inline constexpr UINT TBVM_SETCELLALIGN = WM_USER + 23;
inline constexpr UINT TBVM_RENDERIMAGE = WM_USER + 24;
inline constexpr UINT TBVM_CLEARCELLS = WM_USER + 25;
inline constexpr UINT TBVM_ISMODIFIED = WM_USER + 26;
inline constexpr UINT TBVM_GETSELCOUNT = WM_USER + 27;
inline constexpr UINT TBVM_CUT = WM_USER + 28;
inline constexpr UINT TBVM_COPY = WM_USER + 29;
inline constexpr UINT TBVM_PASTE = WM_USER + 30;
inline constexpr UINT TBVM_SELECTALL = WM_USER + 31;
inline constexpr UINT TBVM_CELLFORMATDIALOG = WM_USER + 32;
inline constexpr UINT TBVM_CANUNMERGE = WM_USER + 33;
inline constexpr UINT TBVM_CANPASTE = WM_USER + 34;
inline constexpr UINT TBVM_SETGUIDE = WM_USER + 35;
inline constexpr UINT TBVM_GETGUIDE = WM_USER + 36;
inline constexpr UINT TBVM_GETSIZE = WM_USER + 37;
inline constexpr UINT TBVM_LINECOLORDIALOG = WM_USER + 38;
inline constexpr UINT TBVM_SETCOLUMNWIDTH = WM_USER + 39;
inline constexpr UINT TBVM_SETROWHEIGHT = WM_USER + 40;
inline constexpr UINT TBVM_RESIZEDIALOG = WM_USER + 41;
inline constexpr UINT TBVM_ENSUREVISIBLE = WM_USER + 42;

inline constexpr WORD TBVN_MOUSESELECT = 0x2000;
inline constexpr WORD TBVN_SIZECHANGED = kTableViewSizeChanged;
inline constexpr WORD TBVN_LINECOLORCHANGED = 0x2002;
inline constexpr WORD TBVN_KEYSELECT = 0x2003;

// Context menu 130's commands.
enum TableViewCommand : int {
  ID_TBV_INSERT_HERE = 32800,
  ID_TBV_INSERT_AFTER = 32801,
  ID_TBV_DELETE_LINE = 32802,
  ID_TBV_MERGE = 32803,
  ID_TBV_SPLIT = 32804,
  ID_TBV_UNMERGE = 32805,
  ID_TBV_ALIGN_LEFT = 32806,
  ID_TBV_ALIGN_CENTER = 32807,
  ID_TBV_ALIGN_RIGHT = 32808,
  ID_TBV_ALIGN_TOP = 32809,
  ID_TBV_ALIGN_MIDDLE = 32810,
  ID_TBV_ALIGN_BOTTOM = 32811,
  ID_TBV_CELL_FORMAT = 32812,
  ID_TBV_CLEAR = 32813,
  ID_TBV_COPY = 32814,
  ID_TBV_PASTE = 32816,
  ID_TBV_CUT = 32817,
  ID_TBV_RESIZE = 40035,
};

class COrvaneTableViewCtrl;
// The view object of a window of the class; null for any other window.
COrvaneTableViewCtrl* GetTableView(HWND hwnd);

// Read access for the editor and tests.
class COrvaneTableViewCtrl {
 public:
  COrvaneTableViewCtrl(HWND hwnd, SIZE size);
  ~COrvaneTableViewCtrl();
  COrvaneTableViewCtrl(const COrvaneTableViewCtrl&) = delete;
  COrvaneTableViewCtrl& operator=(const COrvaneTableViewCtrl&) = delete;

  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

  const CTableModel& Model() const { return model_; }
  CTableModel& Model() { return model_; }
  const CTableStrip& Columns() const { return columns_; }
  const CTableStrip& Rows() const { return rows_; }
  POINT ScrollPosition() const { return scroll_; }
  // The editor that holds the view edits an in-line table: the cell settings dialog then
  // hides its font and colour page.
  void SetArrayTableFlag(bool on) { arrayTable_ = on; }
  // The holder's look at each key before the view's own (the editor's shortcuts, as its
  // PreTranslateMessage would); true when it took the key.
  void SetKeyFilter(std::function<bool(UINT key)> filter) { keyFilter_ = std::move(filter); }
  // The colours selected cells are drawn in (the desktop's highlight, from the holder).
  void SetSelectionColors(SelectionColors colors) {
    drawing_.SetSelectionColors(colors);
    Repaint();
  }
  // The face of the document the table belongs to: a cell whose content names no face
  // opens in the cell content dialog with it, so that what the user writes there takes
  // the document's face rather than the dialog's own.
  void SetDocumentFace(std::u16string face) { documentFace_ = std::move(face); }
  // After a dialog (or a message box) the view or its holder opened: the keyboard is the
  // grid's again, and the user hears `said` and then where the caret is.
  void TakeFocusBack(std::u16string_view said = {});
  // The reading of the current cell (else the first selected); empty when none.
  std::u16string PlaceReading() const;

 private:
  struct HitState {
    int area = 0;  // 0 none or the corner, 1 column band, 2 row band, 3 cells
    int index = -1;
    int part = -1;
  };
  // Message handlers (TableView.cpp, TableViewInput.cpp).
  LRESULT SetTable(WPARAM wParam);
  LRESULT GetTable(WPARAM wParam);
  LRESULT NewTable(int rows, int columns);
  LRESULT InsertLine(bool column, int index);
  LRESULT DeleteLine(bool column, int index);
  LRESULT SelectLines(bool column, WPARAM range);
  LRESULT SplitCell();
  LRESULT CellFormatDialog();
  LRESULT ResizeDialog();
  LRESULT LineColorDialog();
  LRESULT RenderImage(WPARAM wParam, LPARAM lParam);
  LRESULT GetSize(WPARAM wParam);
  LRESULT Paste();
  void SelectAll();
  void EnsureVisible();

  void Paint();
  void OnSize(int width, int height);
  void Scroll(int bar, int code);
  void ScrollTo(int bar, int position);
  void OnKeyDown(UINT key);
  void OnKeyUp(UINT key);
  void ArrowKey(UINT key);
  void ResizeByKey(UINT key);
  void EndResize();
  void OnLButtonDown(POINT client);
  void OnMouseMove(POINT client);
  void OnLButtonUp();
  void OnDoubleClick(POINT client);
  void OnContextMenu(POINT client, bool fromKey);
  void OnCommand(int id);
  void SetCursorAt();
  void HitTest(POINT table);
  void SelectHeader(bool column, int index);
  void SelectCurrentLine(bool column);

  // The common tails of operations (see TableView.cpp).
  void Reselect();
  void Reset();
  // Reset, then the cell at the slot (when there is one) selected and current.
  void ResetTo(int row, int column);
  void Repaint();
  void RecomputeScroll() { OnSize(0, 0); }
  void Notify(WORD code);
  int Centre(bool column, int index) const;
  POINT ToTable(POINT client) const { return POINT{client.x + scroll_.x, client.y + scroll_.y}; }
  std::optional<std::pair<int, int>> SlotAt(POINT table) const;
  RECT TableOuter() const;
  CellContentMeasure Measure();

  HWND hwnd_;
  CTableModel model_;
  CTableStrip columns_;
  CTableStrip rows_;
  CTableDrawing drawing_;
  RECT corner_{0, 0, 50, 30};
  HitState hit_;
  int resizeStep_ = 2;
  bool busy_ = false;
  bool guides_ = true;
  SIZE bitmapSize_{};
  POINT scroll_{};
  // The drag of a left-button selection in the cell area.
  bool selectingByMouse_ = false;
  std::pair<int, int> anchor_{-1, -1};
  // The Ctrl-arrow resize: the axis being resized (0 none, 1 column, 2 row) and the key
  // that resized last.
  int resizeAxis_ = 0;
  // Shift-arrow extension under way: the first step starts from the current cell alone.
  bool extending_ = false;
  bool arrayTable_ = false;
  std::u16string documentFace_;
  std::function<bool(UINT key)> keyFilter_;
  UINT lastResizeKey_ = 0;
};
