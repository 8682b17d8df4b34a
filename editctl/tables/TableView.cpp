/*
 * Implements the table view window: a window procedure creates one view object at WM_CREATE, keeps
 * its pointer in the window's extra bytes and sends later messages to Handle until WM_DESTROY
 * deletes it. An edit changes the model first and then the column or row strip to match, because
 * cells are placed by looking up their slots in the strips. The usual tail after an edit makes
 * drawing_ forget what it holds, settles the selection, repaints and speaks the outcome. The cell
 * renderer, the dialog callbacks and the last split answer are shared by all views in the process.
 */
#include "editctl/tables/TableView.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "editctl/base/WindowHelpers.h"
#include "editctl/tables/TableClipboard.h"
#include "editctl/tables/TableViewDialogs.h"
#include "editctl/tables/TableViewSpeech.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiHandles.h"
#include "platform/ui/ColorDialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/win/Focus.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Paint.h"
#include "platform/win/ScrollBar.h"
#include "platform/win/SystemMetrics.h"
#include "platform/win/Window.h"
#include "platform/xml/Document.h"

namespace {

// CreateEnhMetaFileW takes its frame in hundredths of a millimetre, and an inch is 25.4 mm.
constexpr int kHundredthsMmPerInch = 2540;
// The pixels a line of scrolling moves.
constexpr int kScrollLine = 10;

// Built on first use, so it can be set before any view exists. An empty function is a valid state
// and means that cells have no picture.
CellContentRenderer& Renderer() {
  static CellContentRenderer renderer;
  return renderer;
}

TableViewDialogs& Dialogs() {
  static TableViewDialogs dialogs;
  return dialogs;
}

// The rows and columns the split dialog offered last.
struct StoredSplit {
  int rows = 1;
  int columns = 2;
};
// One answer for all views, so a split accepted in one view is offered first in the next. Until
// then the dialog starts at 1 row and 2 columns.
StoredSplit& LastSplit() {
  static StoredSplit stored;
  return stored;
}

// Slot 0 of the extra bytes decides the path: zero means no view exists yet or it is already gone,
// anything else is the view that handles the message.
LRESULT TableViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* view = reinterpret_cast<COrvaneTableViewCtrl*>(GetWindowLongPtrW(hwnd, 0));
  if (view == nullptr) {
    // Windows sends messages such as WM_NCCREATE before WM_CREATE, and WM_NCDESTROY after
    // WM_DESTROY. With no view to take them they must get default handling.
    if (message != WM_CREATE) return DefWindowProcW(hwnd, message, wParam, lParam);
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    try {
      view =
          new COrvaneTableViewCtrl(hwnd, SIZE{create != nullptr ? create->cx : 0, create != nullptr ? create->cy : 0});
    } catch (...) {
      // Answering -1 to WM_CREATE makes window creation fail, so the creator gets a null handle
      // instead of a window without a view.
      return -1;
    }
    SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(view));
  }
  if (message == WM_DESTROY) {
    // Cleared before the delete: the destructor may release the mouse capture, which sends
    // WM_CAPTURECHANGED back into this procedure. That message then finds zero and not a
    // half-destroyed view.
    SetWindowLongPtrW(hwnd, 0, 0);
    delete view;
    return 0;
  }
  // No exception may leave a window procedure, since the system's calling frames cannot pass it
  // on.
  try {
    return view->Handle(message, wParam, lParam);
  } catch (...) {
    // A failing DOM call or drawing leaves the table as far as it got.
    return 0;
  }
}

}  // namespace

const TableViewDialogs& GetTableViewDialogs() { return Dialogs(); }

// Hands back the callbacks that were in place, so a caller can put them back later. All views see
// the change the next time they open a dialog.
TableViewDialogs SetTableViewDialogs(TableViewDialogs dialogs) {
  TableViewDialogs previous = std::move(Dialogs());
  Dialogs() = std::move(dialogs);
  return previous;
}

void SetTableCellRenderer(CellContentRenderer renderer) { Renderer() = std::move(renderer); }
const CellContentRenderer& TableCellRenderer() { return Renderer(); }

// Answers 0 both when the class already exists and when registration fails, so 0 alone does not
// tell the caller that the class is unusable.
ATOM RegisterTableViewClass(HINSTANCE instance) {
  WNDCLASSEXW existing;
  if (GetClassInfoExW(instance, kTableViewClassName, &existing) != 0) return 0;
  WNDCLASSEXW wc;
  // Without CS_DBLCLKS the window would never get WM_LBUTTONDBLCLK. The two redraw styles
  // invalidate the whole client area when its width or height changes.
  wc.style = CS_GLOBALCLASS | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = TableViewProc;
  // Room for exactly the view pointer that TableViewProc and GetTableView read at offset 0.
  // Windows fills it with zero, which both take as "no view".
  wc.cbWndExtra = sizeof(LONG_PTR);
  wc.hInstance = instance;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::intptr_t>(COLOR_WINDOW + 1));
  wc.lpszClassName = kTableViewClassName;
  return RegisterClassExW(&wc);
}

void UnregisterTableViewClass(HINSTANCE instance) { UnregisterClassW(kTableViewClassName, instance); }

// The class name is checked first because another class may keep something else in its extra
// bytes, or have none. Null also comes back for a table view window that has no view object at the
// moment.
COrvaneTableViewCtrl* GetTableView(HWND hwnd) {
  char16_t name[64] = {};
  if (hwnd == nullptr || GetClassNameW(hwnd, name, 64) == 0 || std::u16string_view(name) != kTableViewClassName) {
    return nullptr;
  }
  return reinterpret_cast<COrvaneTableViewCtrl*>(GetWindowLongPtrW(hwnd, 0));
}

COrvaneTableViewCtrl::COrvaneTableViewCtrl(HWND hwnd, SIZE size)
    : hwnd_(hwnd), drawing_([](const xml::Document& content, int fontSize) -> std::unique_ptr<CellContentPicture> {
        // The shared renderer is looked up at each call and not copied here, so one set after this
        // view was created still takes effect.
        return Renderer() ? Renderer()(content, fontSize) : nullptr;
      }) {
  bitmapSize_ = size;
  // Both strips start with no entries but with their orientation and origin set. TBVM_SETTABLE or
  // TBVM_NEWTABLE fills them.
  columns_.Init(kColumnStrip, kViewColumnStrip, 0);
  rows_.Init(kRowStrip, kViewRowStrip, 0);
}

COrvaneTableViewCtrl::~COrvaneTableViewCtrl() {
  // Only a capture this window holds is released; another window's capture must stay.
  if (GetCapture() == hwnd_) ReleaseCapture();
}

LRESULT COrvaneTableViewCtrl::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  // The coordinates are read as signed values: while the mouse is captured it can be left of or
  // above the client area, where x or y is negative.
  const auto at = [lParam] { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; };
  switch (message) {
    case WM_CREATE:
      return 0;
    case WM_GETDLGCODE:
      // Asks a dialog for the arrow keys and characters, which it would otherwise use for moving
      // between controls.
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_ERASEBKGND:
      return 1;  // painting fills the background itself
    case WM_PAINT:
      Paint();
      return 0;
    case WM_SIZE:
      OnSize(LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_HSCROLL:
      Scroll(SB_HORZ, LOWORD(wParam));
      return 0;
    case WM_VSCROLL:
      Scroll(SB_VERT, LOWORD(wParam));
      return 0;
    case WM_MOUSEWHEEL:
      // Only the sign of the wheel delta counts, so a delta of 120 and one of 240 each scroll a
      // single line up. The cast to a signed 16-bit value is needed to see a negative delta.
      Scroll(SB_VERT, static_cast<std::int16_t>(HIWORD(wParam)) > 0 ? SB_LINEUP : SB_LINEDOWN);
      return 0;
    case WM_SETCURSOR:
      SetCursorAt();
      // TRUE stops further processing, so the default handler does not put the class cursor back.
      return TRUE;
    case WM_KEYDOWN:
      // The filter sees each key first, and a true answer keeps the key from the view.
      if (keyFilter_ && keyFilter_(static_cast<UINT>(wParam))) return 0;
      OnKeyDown(static_cast<UINT>(wParam));
      return 0;
    case WM_KEYUP:
      OnKeyUp(static_cast<UINT>(wParam));
      return 0;
    case WM_LBUTTONDOWN:
      OnLButtonDown(at());
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(at());
      return 0;
    case WM_LBUTTONUP:
      OnLButtonUp();
      return 0;
    case WM_LBUTTONDBLCLK:
      OnDoubleClick(at());
      return 0;
    case WM_RBUTTONDOWN:
      OnContextMenu(at(), false);
      return 0;
    case WM_COMMAND:
      OnCommand(LOWORD(wParam));
      return 0;
    case TBVM_SETTABLE:
      return SetTable(wParam);
    case TBVM_GETTABLE:
      return GetTable(wParam);
    case TBVM_NEWTABLE:
      return NewTable(static_cast<int>(wParam), static_cast<int>(lParam));
    case TBVM_INSERTCOLUMN:
      return InsertLine(true, static_cast<int>(wParam));
    case TBVM_INSERTROW:
      return InsertLine(false, static_cast<int>(wParam));
    case TBVM_DELETECOLUMN:
      return DeleteLine(true, static_cast<int>(wParam));
    case TBVM_DELETEROW:
      return DeleteLine(false, static_cast<int>(wParam));
    case TBVM_SELECTCOLUMNS:
      return SelectLines(true, wParam);
    case TBVM_SELECTROWS:
      return SelectLines(false, wParam);
    case TBVM_MERGECELLS:
    case TBVM_UNMERGECELLS: {
      // The anchor is copied before the edit, because merging or unmerging can change the cell
      // list that the index refers to.
      const int first = model_.FirstSelected();
      const CellFormCell anchor = first >= 0 ? model_.Cell(first) : CellFormCell{};
      const bool merge = message == TBVM_MERGECELLS;
      const bool done = merge ? model_.MergeCells() : model_.UnmergeCells();
      drawing_.ForgetAll();
      ResetTo(anchor.row, anchor.column);
      Repaint();
      // Spoken after ResetTo, so that PlaceReading describes the cell the keyboard now stands on.
      // A refused merge or unmerge is silent, though the message still answers 1.
      if (done) SpeakTableView(TableViewText(merge ? TableViewWord::Merged : TableViewWord::Unmerged) + u' ' + PlaceReading());
      return 1;
    }
    case TBVM_SPLITCELL:
      return SplitCell();
    case TBVM_SETCELLALIGN:
      model_.SetSelectionAlign(static_cast<int>(wParam));
      Repaint();
      return 1;
    case TBVM_RENDERIMAGE:
      return RenderImage(wParam, lParam);
    case TBVM_CLEARCELLS:
      model_.ClearSelectedContents();
      drawing_.ForgetAll();
      Reselect();
      Repaint();
      SpeakTableView(TableViewText(TableViewWord::Cleared));
      return 1;
    case TBVM_ISMODIFIED:
      // Sizes live in the strips and not in the model, so a table whose only change is a dragged
      // border counts as modified through the strip flags.
      return model_.IsModified() || columns_.Changed() || rows_.Changed() ? 1 : 0;
    case TBVM_GETSELCOUNT:
      return model_.SelectedCount();
    case TBVM_CUT:
      // The copy has to come first, since the next call empties the cells it reads.
      CopyTableCells(model_, hwnd_);
      model_.ClearSelectedContents();
      drawing_.ForgetAll();
      Reselect();
      Repaint();
      SpeakTableView(TableViewText(TableViewWord::Cut));
      return 1;
    case TBVM_COPY:
      CopyTableCells(model_, hwnd_);
      return 1;
    case TBVM_PASTE:
      return Paste();
    case TBVM_SELECTALL:
      SelectAll();
      return 1;
    case TBVM_CELLFORMATDIALOG:
      return CellFormatDialog();
    case TBVM_CANUNMERGE:
      return model_.HasSelectedMergedCell() ? 1 : 0;
    case TBVM_CANPASTE:
      return CanPasteTableCells() ? 1 : 0;
    case TBVM_SETGUIDE: {
      // The answer is the former setting, so a caller can switch the guides for a while and then
      // restore them.
      const bool previous = guides_;
      guides_ = wParam != 0;
      Repaint();
      return previous ? 1 : 0;
    }
    case TBVM_GETGUIDE:
      return guides_ ? 1 : 0;
    case TBVM_GETSIZE:
      return GetSize(wParam);
    case TBVM_LINECOLORDIALOG:
      return LineColorDialog();
    case TBVM_SETCOLUMNWIDTH:
    case TBVM_SETROWHEIGHT:
      if (lParam < 0) return 0;
      (message == TBVM_SETCOLUMNWIDTH ? columns_ : rows_).SetSize(static_cast<int>(wParam), static_cast<int>(lParam));
      return 1;
    case TBVM_RESIZEDIALOG:
      return ResizeDialog();
    case TBVM_ENSUREVISIBLE:
      EnsureVisible();
      return 1;
    default:
      return DefWindowProcW(hwnd_, message, wParam, lParam);
  }
}

// --- the common tails ---

void COrvaneTableViewCtrl::Reselect() {
  // Shrinks the selection to one cell: the current one, or the cell at row 0, column 0 when none
  // is current. Both header highlights and a running extension of the selection end as well.
  extending_ = false;
  columns_.SetHighlight(-1, -1, false);
  rows_.SetHighlight(-1, -1, false);
  model_.SetAllSelected(false);
  const int current = model_.FindCurrent();
  if (current >= 0) {
    const CellFormCell& cell = model_.Cell(current);
    model_.SelectCell(cell.row, cell.column);
  } else {
    model_.SelectCell(0, 0);
  }
}

void COrvaneTableViewCtrl::Reset() {
  // Unlike Reselect, this leaves no cell current or selected. A caller that wants the keyboard to
  // go on from some place uses ResetTo.
  extending_ = false;
  columns_.SetHighlight(-1, -1, false);
  rows_.SetHighlight(-1, -1, false);
  model_.ClearCurrent();
  model_.SetAllSelected(false);
  model_.SetSelectionMode(false, -1, -1);
}

void COrvaneTableViewCtrl::ResetTo(int row, int column) {
  Reset();
  // The keyboard goes on from the cell the edit was made at, not from the table's start.
  if (row >= 0 && column >= 0) model_.SelectCell(row, column);
}

std::u16string COrvaneTableViewCtrl::PlaceReading() const {
  // The current cell is preferred, then the first selected one; with neither the reading is empty,
  // which TakeFocusBack allows for.
  int at = model_.FindCurrent();
  if (at < 0) at = model_.FirstSelected();
  if (at < 0) return {};
  return CellReading(model_, model_.Cell(at).row, model_.Cell(at).column);
}

void COrvaneTableViewCtrl::TakeFocusBack(std::u16string_view said) {
  // Called after a dialog or message box, which took the focus. The words and the place are spoken
  // as one text, with a space between them only when both are present.
  SetFocus(hwnd_);
  std::u16string words(said);
  const std::u16string place = PlaceReading();
  if (!words.empty() && !place.empty()) words += u' ';
  SpeakTableView(words + place);
}

void COrvaneTableViewCtrl::Repaint() {
  // FALSE skips erasing, as painting fills the background. UpdateWindow then sends WM_PAINT at
  // once, so the new state is on screen before the caller goes on.
  InvalidateRect(hwnd_, nullptr, FALSE);
  UpdateWindow(hwnd_);
}

void COrvaneTableViewCtrl::Notify(WORD code) {
  const HWND parent = GetParent(hwnd_);
  if (parent == nullptr) return;
  // Sent and not posted, so the parent has dealt with the notification before this returns. As
  // with standard controls, the low word is the control id, the high word the code, and lParam the
  // window.
  SendMessageW(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(hwnd_)), code),
               reinterpret_cast<LPARAM>(hwnd_));
}

CellContentMeasure COrvaneTableViewCtrl::Measure() { return drawing_.Measure(model_); }

RECT COrvaneTableViewCtrl::TableOuter() const {
  // Each strip knows the table's extent along its own axis only. Two columns of 100 pixels
  // starting at 50 and rows from 30 to 90 give left 50, top 30, right 250, bottom 90.
  const RECT c = columns_.GetExtent();
  const RECT r = rows_.GetExtent();
  return RECT{c.left, r.top, c.right, r.bottom};
}

// --- loading and writing ---

LRESULT COrvaneTableViewCtrl::SetTable(WPARAM wParam) {
  // wParam carries a pointer to the caller's node, so the sender must be in this process and keep
  // the node alive during the call.
  const auto* given = reinterpret_cast<const xml::Node*>(wParam);
  if (given == nullptr || given->isNull() || given->nodeType() != xml::NodeType::Element) return 0;
  const xml::Node element = *given;
  // Refused before the model loads, so that the model and its strips never disagree.
  if (!element.hasAttribute(std::string_view("column_num")) || !element.hasAttribute(std::string_view("row_num"))) {
    return 0;
  }
  const CellFormLoadResult loaded = model_.LoadTable(element);
  drawing_.ForgetAll();
  if (loaded.ok) {
    // Strips that match the model: a failed load keeps the table it had.
    LoadTableStrips(model_, element, Measure(), columns_, rows_);
  }
  // The box where the header bands meet: as wide as a row header (50) and as high as a column
  // header (30). It must follow kViewRowStrip and kViewColumnStrip if those change.
  corner_ = RECT{0, 0, 50, 30};
  if (loaded.ok) RecomputeScroll();
  columns_.ClearChanged();
  rows_.ClearChanged();
  Repaint();
  return loaded.ok ? 1 : 0;
}

LRESULT COrvaneTableViewCtrl::GetTable(WPARAM wParam) {
  auto* out = reinterpret_cast<xml::Node*>(wParam);
  if (out == nullptr) return 0;
  xml::Document doc;
  xml::Node table = doc.createElement(std::string_view("table"));
  // The three writers run in this order, table first, then the column and row elements. If one
  // fails the rest are skipped and the caller's node is left untouched.
  if (!model_.WriteTable(table) || !columns_.WriteElements(table) || !rows_.WriteElements(table)) return 0;
  // The written widths and heights are pixels, so the resolution goes with them to give them a
  // physical size.
  table.setAttribute(std::string_view("pixel_par_inch"), std::to_string(GetScreenDpiY()));
  *out = table;
  return 1;
}

LRESULT COrvaneTableViewCtrl::NewTable(int rows, int columns) {
  const bool ok = model_.NewTable(rows, columns);
  if (ok) {
    // A refused size keeps the table and its strips together.
    columns_.Init(kColumnStrip, kViewColumnStrip, columns);
    rows_.Init(kRowStrip, kViewRowStrip, rows);
    drawing_.ForgetAll();
  }
  corner_ = RECT{0, 0, 50, 30};
  if (ok) RecomputeScroll();
  Repaint();
  return ok ? 1 : 0;
}

// --- rows and columns ---

LRESULT COrvaneTableViewCtrl::InsertLine(bool column, int index) {
  const int current = model_.FindCurrent();
  // The place is kept as row and column numbers, because the insert can renumber the cell list. A
  // pair of -1 means that no cell was current.
  const std::pair<int, int> at =
      current >= 0 ? std::pair{model_.Cell(current).row, model_.Cell(current).column} : std::pair{-1, -1};
  CTableStrip& strip = column ? columns_ : rows_;
  const std::vector<int> before = strip.Sizes();
  const bool inserted = column ? model_.InsertColumn(index) : model_.InsertRow(index);
  // The strip grows only when the model did; otherwise the entry count and the table's column or
  // row count would part.
  if (inserted) {
    strip.InsertAt(index);
  }
  drawing_.ForgetAll();
  RecomputeScroll();
  model_.ClearCurrent();
  // The old numbers are set again unchanged: the current place stays at the same row and column
  // while the cells after the new line move on.
  if (at.first >= 0) model_.SetCurrentCell(at.first, at.second);
  Reselect();
  Repaint();
  if (inserted) {
    std::u16string said = TableViewText(column ? TableViewWord::ColumnInserted : TableViewWord::RowInserted);
    const int now = model_.FindCurrent();
    if (now >= 0) said += u' ' + CellReading(model_, model_.Cell(now).row, model_.Cell(now).column);
    SpeakTableView(said);
  }
  return 1;
}

LRESULT COrvaneTableViewCtrl::DeleteLine(bool column, int index) {
  const int count = column ? model_.ColumnCount() : model_.RowCount();
  // The last remaining column or row cannot be deleted, so a table never becomes empty this way.
  // The answer is then 0.
  if (count <= 1) return 0;
  const int current = model_.FindCurrent();
  std::pair<int, int> at =
      current >= 0 ? std::pair{model_.Cell(current).row, model_.Cell(current).column} : std::pair{-1, -1};
  CTableStrip& strip = column ? columns_ : rows_;
  // An index outside the table means its nearest line: with 3 columns, -1 becomes 0 and 7 becomes
  // 2. The model and the strip must both get this same bounded value.
  const int bounded = std::clamp(index, 0, count - 1);
  const bool deleted = column ? model_.DeleteColumn(bounded) : model_.DeleteRow(bounded);
  if (deleted) strip.Remove(bounded);
  drawing_.ForgetAll();
  RecomputeScroll();
  if (at.first >= 0) {
    int& moved = column ? at.second : at.first;
    // Steps back when the deleted line left the place past the end. With 3 columns and the current
    // cell in column 2, deleting one leaves columns 0 and 1, so 2 becomes 1.
    if (moved >= (column ? model_.ColumnCount() : model_.RowCount())) --moved;
    model_.ClearCurrent();
    model_.SetCurrentCell(at.first, at.second);
  }
  Reselect();
  Repaint();
  if (deleted) {
    std::u16string said = TableViewText(column ? TableViewWord::ColumnDeleted : TableViewWord::RowDeleted);
    const int now = model_.FindCurrent();
    if (now >= 0) said += u' ' + CellReading(model_, model_.Cell(now).row, model_.Cell(now).column);
    SpeakTableView(said);
  }
  return 1;
}

LRESULT COrvaneTableViewCtrl::SelectLines(bool column, WPARAM range) {
  // The words are read as signed, so 0xFFFF arrives as -1 and clears the highlight. The order is
  // free: 3 in the high word and 1 in the low word select 1 to 3.
  int first = static_cast<std::int16_t>(HIWORD(range));
  int last = static_cast<std::int16_t>(LOWORD(range));
  if (first > last) std::swap(first, last);
  CTableStrip& strip = column ? columns_ : rows_;
  if (first < 0 || last >= strip.Count()) {
    strip.SetHighlight(-1, -1, false);
  } else {
    // Highlighted but not active, so GetDragIndex stays -1 and ResizeDialog does not take this
    // line as its target.
    strip.SetHighlight(first, last, false);
  }
  return 1;
}

void COrvaneTableViewCtrl::SelectAll() {
  extending_ = false;
  // On a strip without entries the range is 0 to -1, which SetHighlight treats as outside and
  // clears.
  columns_.SetHighlight(0, columns_.Count() - 1, false);
  rows_.SetHighlight(0, rows_.Count() - 1, false);
  model_.SetAllSelected(true);
  Repaint();
  SpeakTableView(TableViewText(TableViewWord::AllSelected));
}

// --- dialogs ---

LRESULT COrvaneTableViewCtrl::SplitCell() {
  StoredSplit& stored = LastSplit();
  // The dialog works on copies, so cancelling it leaves the remembered answer as it was.
  int rows = stored.rows;
  int columns = stored.columns;
  const auto& split = GetTableViewDialogs().split;
  if (!split || !split(hwnd_, rows, columns, SplitDialogMode::Split)) {
    TakeFocusBack();
    return 0;
  }
  stored = StoredSplit{rows, columns};
  std::u16string said;
  // One row by one column would split nothing; the model is left alone and only the focus comes
  // back.
  if (rows > 1 || columns > 1) {
    // Read before the split, which can change the selection; its top-left slot is where the
    // keyboard resumes.
    const std::optional<SlotRange> block = model_.SelectedBlock();
    std::vector<int> columnSizes = columns_.Sizes();
    std::vector<int> rowSizes = rows_.Sizes();
    // The model gets copies of the sizes, and the strips are rebuilt from them only on success, so
    // a refused split leaves both strips alone.
    if (model_.SplitSelection(columns, rows, columnSizes, rowSizes)) {
      columns_.InitSizes(kColumnStrip, kViewColumnStrip, columnSizes);
      rows_.InitSizes(kRowStrip, kViewRowStrip, rowSizes);
      said = TableViewText(TableViewWord::Split);
    }
    drawing_.ForgetAll();
    // The split block's first part: the keyboard goes on from there.
    if (block) {
      ResetTo(block->top, block->left);
    } else {
      Reset();
    }
    RecomputeScroll();
    Repaint();
  }
  TakeFocusBack(said);
  return 1;
}

LRESULT COrvaneTableViewCtrl::CellFormatDialog() {
  CellFormatValues values;
  model_.GetSelectionBorders(values.borders);
  values.singleCell = model_.SelectedCount() == 1;
  // One cell has a definite alignment, font and colour set to show. It has no inner borders, so
  // those are marked unchanged.
  if (values.singleCell) {
    values.align = model_.GetSelectionAlign();
    values.innerHorizontal = kBorderUnchanged;
    values.innerVertical = kBorderUnchanged;
    values.fontSize = model_.GetSelectionFont(&values.fontFace);
    values.colors = model_.GetSelectionColors();
  } else {
    const auto [width, height] = model_.GetSelectionSize();
    // A side made of several cells' edges is shown as mixed and not as one kind, except for
    // TLK_NOT_CLEAN, which is kept. A selection of width 3 and height 1 changes top and bottom but
    // keeps left and right as read.
    auto mixed = [](int& kind) {
      if (kind != TLK_NOT_CLEAN) kind = kBorderMixed;
    };
    if (width > 1) {
      mixed(values.borders.kinds[SIDE_TOP]);
      mixed(values.borders.kinds[SIDE_BOTTOM]);
    }
    if (height > 1) {
      mixed(values.borders.kinds[SIDE_LEFT]);
      mixed(values.borders.kinds[SIDE_RIGHT]);
    }
  }
  const auto& dialog = GetTableViewDialogs().cellFormat;
  if (dialog && dialog(hwnd_, values, arrayTable_)) {
    // The dialog writes its answers into values. Zero alignment and the unset "chosen" flags mean
    // that the user left that property alone, so cells that differ keep their own settings.
    if (values.align != 0) model_.SetSelectionAlign(values.align);
    model_.SetSelectionBorders(values.borders, values.borderColorChosen);
    if (values.cellColorChosen) model_.SetSelectionCellColor(values.colors.cell);
    if (values.textColorChosen) model_.SetSelectionTextColor(values.colors.text);
    if (values.mathColorChosen) model_.SetSelectionMathColor(values.colors.math);
    if (values.fontChosen) model_.SetSelectionFont(values.fontFace, values.fontSize);
    model_.SetInnerBorders(values.innerHorizontal, values.innerVertical);
    drawing_.ForgetAll();
    // The formatted cells stay selected, so that the user can go on with them.
    Repaint();
  }
  TakeFocusBack();
  return 1;
}

LRESULT COrvaneTableViewCtrl::ResizeDialog() {
  // The target is the first highlighted entry of the active strip, columns being asked before
  // rows. Without an active strip nothing opens and the answer is 0.
  const bool column = columns_.GetDragIndex() >= 0;
  const int index = column ? columns_.GetDragIndex() : rows_.GetDragIndex();
  if (index < 0) return 0;
  CTableStrip& strip = column ? columns_ : rows_;
  const RECT entry = strip.GetEntry(index);
  int size = column ? entry.right - entry.left : entry.bottom - entry.top;
  const auto& dialog = GetTableViewDialogs().resizeItem;
  if (dialog && dialog(hwnd_, size, column)) {
    // The dialog's number may be below the minimum, and is raised to it here before it reaches the
    // strip.
    strip.SetSize(index, std::max(size, strip.Settings().minimum));
    RecomputeScroll();
    Repaint();
  }
  TakeFocusBack();
  return 1;
}

LRESULT COrvaneTableViewCtrl::LineColorDialog() {
  ui::ColorDialogRequest request;
  request.owner = hwnd_;
  request.initial = RGB(0, 0, 0);
  const ui::ColorDialogAnswer answer = ui::ShowColorDialog(request);
  // The focus returns before the answer is looked at, so cancelling gives it back too.
  TakeFocusBack();
  // Picking the colour already in use counts as no change: the model is not touched and the parent
  // hears nothing.
  if (!answer.ok || ColorRef{answer.color} == model_.Table().lineColor) return 0;
  model_.SetLineColor(ColorRef{answer.color});
  Repaint();
  // Comes last, so a parent that asks for the table while handling it gets the new colour.
  Notify(TBVN_LINECOLORCHANGED);
  return 1;
}

LRESULT COrvaneTableViewCtrl::Paste() {
  // Three outcomes: pasted, refused with a message to show, or refused without one, which passes
  // silently. The answer is 1 for each.
  const TablePasteResult result = PasteTableCells(model_);
  if (result.pasted) {
    // A block past the edges grew the table: the strips grow with it.
    while (columns_.Count() < model_.ColumnCount()) columns_.InsertAt(columns_.Count());
    while (rows_.Count() < model_.RowCount()) rows_.InsertAt(rows_.Count());
    drawing_.ForgetAll();
    RecomputeScroll();
    Reselect();
    Repaint();
    SpeakTableView(TableViewText(TableViewWord::Pasted));
  } else if (!result.message.empty()) {
    ui::MessageBoxRequest box;
    box.owner = hwnd_;
    box.text = result.message;
    box.caption = u"OrvaneTableEditor";
    box.type = MB_OK | MB_ICONWARNING;
    ui::ShowMessageBox(std::move(box));
    TakeFocusBack();
  }
  return 1;
}

// --- sizes and pictures ---

LRESULT COrvaneTableViewCtrl::GetSize(WPARAM wParam) {
  // The caller passes an array of two ints, width first and then height. Columns running from 50
  // to 250 give 250 - 50 + 1 = 201.
  auto* out = reinterpret_cast<int*>(wParam);
  if (out == nullptr) return 0;
  const RECT c = columns_.GetExtent();
  const RECT r = rows_.GetExtent();
  out[0] = c.right - c.left + 1;
  out[1] = r.bottom - r.top + 1;
  return 1;
}

LRESULT COrvaneTableViewCtrl::RenderImage(WPARAM wParam, LPARAM lParam) {
  auto* out = reinterpret_cast<HENHMETAFILE*>(wParam);
  if (out == nullptr) return 0;
  // The size is in pixels, width in the high word and height in the low word: 0x00C90065 asks for
  // 201 by 101.
  const int width = HIWORD(static_cast<std::uintptr_t>(lParam));
  const int height = LOWORD(static_cast<std::uintptr_t>(lParam));
  const gdi::OwnedDc screen(CreateCompatibleDC(nullptr));
  // At least 1, because the value is the divisor in the MulDiv calls below.
  const int dpiX = std::max(1, GetDeviceCaps(screen.get(), LOGPIXELSX));
  const int dpiY = std::max(1, GetDeviceCaps(screen.get(), LOGPIXELSY));
  // At 96 dots per inch a width of 192 pixels becomes 192 * 2540 / 96 = 5080, which is 50.8 mm.
  const RECT frame{0, 0, MulDiv(width, kHundredthsMmPerInch, dpiX), MulDiv(height, kHundredthsMmPerInch, dpiY)};
  // This clears the view's real selection, and it is not put back afterwards.
  Reset();  // the picture shows no selection
  HDC meta = CreateEnhMetaFileW(screen.get(), nullptr, &frame, u"OrvaneTableImage");
  if (meta == nullptr) {
    *out = nullptr;
    // The answer is 1 here as well, so the caller must check the handle for null.
    return 1;
  }
  const RECT all{0, 0, width, height};
  {
    // A metafile starts with no background, so the window colour is recorded first, beneath the
    // cells.
    const gdi::OwnedObject brush(CreateSolidBrush(GetSysColor(COLOR_WINDOW)));
    FillRect(meta, &all, static_cast<HBRUSH>(brush.get()));
  }
  // The table's top-left corner lands at (1, 1).
  SetWindowOrgEx(meta, kViewColumnStrip.originX - 1, kViewRowStrip.originY - 1, nullptr);
  // A paint rectangle far larger than the picture, so that cells are not left out as lying outside
  // the area to paint.
  const RECT everything{-100000, -100000, 100000, 100000};
  drawing_.Draw(meta, model_, columns_, rows_, everything, false);
  *out = CloseEnhMetaFile(meta);
  // The finished metafile handle now belongs to the caller, who frees it with DeleteEnhMetaFile.
  return 1;
}
