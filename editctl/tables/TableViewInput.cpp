// The table view's painting, scrolling, keyboard, mouse and context menu.
#include <QPoint>
#include <algorithm>

#include "editctl/base/LibraryModes.h"
#include "editctl/tables/TableView.h"
#include "editctl/tables/TableViewDialogs.h"
#include "editctl/tables/TableViewSpeech.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiHandles.h"
#include "platform/ui/Menu.h"
#include "platform/ui/PopupMenu.h"
#include "platform/win/Cursor.h"
#include "platform/win/Focus.h"
#include "platform/win/Input.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Paint.h"
#include "platform/win/ScrollBar.h"
#include "platform/win/SystemMetrics.h"
#include "platform/win/UiText.h"
#include "platform/win/VirtualKeys.h"
#include "platform/win/Window.h"

namespace {

constexpr int kScrollLine = 10;
// The two band sizes must agree with corner_ in TableView.h, {0, 0, 50, 30}, and with the grid's
// start at (50, 30) in table coordinates. Painting, hit testing and EnsureVisible all depend on
// them.
constexpr int kBandWidth = 50;   // the row header band
constexpr int kBandHeight = 30;  // the column header band
constexpr int kColorButtonShadow = 16;
constexpr UINT VK_F2_KEY = 0x71;

// The right and bottom edges are outside: for the corner {0, 0, 50, 30} the point (49, 29) is
// inside and (50, 29) is not, so neighbouring areas never both claim a pixel.
bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// GetKeyState sets the high bit while the key is held, which makes the SHORT negative; the toggle
// state in the low bit does not matter here.
bool Down(int key) { return GetKeyState(key) < 0; }

// Menu 130's texts.
struct MenuText {
  int id;
  UiText text;
};
// Looked up by id, so the order is free, but an id that the menus below use without an entry here
// would show an empty text.
constexpr MenuText kMenuTexts[] = {
    {ID_TBV_INSERT_HERE, {u"ここにセルを挿入(&H)", u"Insert Cell &Here"}},
    {ID_TBV_INSERT_AFTER, {u"後ろにセルを挿入(&A)", u"Insert Cell &After"}},
    {ID_TBV_DELETE_LINE, {u"セルを削除(&D)", u"&Delete Cell"}},
    {ID_TBV_RESIZE, {u"セルのサイズ変更", u"&Change Cell Size"}},
    {ID_TBV_ALIGN_LEFT, {u"左(&L)", u"&Left"}},
    {ID_TBV_ALIGN_CENTER, {u"中央(&C)", u"&Center"}},
    {ID_TBV_ALIGN_RIGHT, {u"右(&R)", u"&Right"}},
    {ID_TBV_ALIGN_TOP, {u"上(&T)", u"&Top"}},
    {ID_TBV_ALIGN_MIDDLE, {u"中央(&C)", u"&Center"}},
    {ID_TBV_ALIGN_BOTTOM, {u"下(&B)", u"&Bottom"}},
    {ID_TBV_MERGE, {u"セルの結合(&M)", u"&Merge Cell"}},
    {ID_TBV_UNMERGE, {u"セルの結合解除(&U)", u"&Unmerge Cell"}},
    {ID_TBV_SPLIT, {u"セルの等分割(&S)", u"&Split Cell"}},
    {ID_TBV_CUT, {u"切り取り(&T)", u"Cu&t"}},
    {ID_TBV_COPY, {u"コピー(&C)", u"&Copy"}},
    {ID_TBV_PASTE, {u"貼り付け(&P)", u"&Paste"}},
    {ID_TBV_CLEAR, {u"削除(&L)", u"&Delete"}},
    {ID_TBV_CELL_FORMAT, {u"セルの書式設定(&F)", u"Set Cell &Format"}},
};
constexpr UiText kPositionMenu{u"文字列の位置(&E)", u"S&et Position"};
constexpr UiText kHorizontalMenu{u"横位置(&H)", u"&Horizontal"};
constexpr UiText kVerticalMenu{u"縦位置(&V)", u"&Vertical"};

// Picks the text for the current UI language at the time of the call; the menus are built anew for
// each opening. An unknown id gives an empty view.
std::u16string_view Text(int id) {
  for (const MenuText& t : kMenuTexts) {
    if (t.id == id) return t.text.Current();
  }
  return {};
}

void AddCommand(ui::Menu& menu, int id) { menu.AppendCommand(id, Text(id)); }

void AddPositionMenu(ui::Menu& menu) {
  ui::Menu& position = menu.AppendPopup(kPositionMenu.Current());
  ui::Menu& horizontal = position.AppendPopup(kHorizontalMenu.Current());
  for (int id : {ID_TBV_ALIGN_LEFT, ID_TBV_ALIGN_CENTER, ID_TBV_ALIGN_RIGHT}) AddCommand(horizontal, id);
  ui::Menu& vertical = position.AppendPopup(kVerticalMenu.Current());
  for (int id : {ID_TBV_ALIGN_TOP, ID_TBV_ALIGN_MIDDLE, ID_TBV_ALIGN_BOTTOM}) AddCommand(vertical, id);
}

// The first sub-menu of menu 130: inserting, deleting and sizing columns or rows.
ui::Menu HeaderMenu() {
  ui::Menu menu;
  for (int id : {ID_TBV_INSERT_HERE, ID_TBV_INSERT_AFTER, ID_TBV_DELETE_LINE}) AddCommand(menu, id);
  menu.AppendSeparator();
  AddCommand(menu, ID_TBV_RESIZE);
  menu.AppendSeparator();
  AddPositionMenu(menu);
  return menu;
}

// The second sub-menu: the cells.
ui::Menu CellMenu() {
  ui::Menu menu;
  for (int id : {ID_TBV_MERGE, ID_TBV_UNMERGE, ID_TBV_SPLIT}) AddCommand(menu, id);
  menu.AppendSeparator();
  for (int id : {ID_TBV_CUT, ID_TBV_COPY, ID_TBV_PASTE, ID_TBV_CLEAR}) AddCommand(menu, id);
  AddPositionMenu(menu);
  menu.AppendSeparator();
  AddCommand(menu, ID_TBV_CELL_FORMAT);
  return menu;
}

// Gives the alignment bit of a position command and 0 for any other id, which OnCommand takes to
// mean that there is nothing to align.
int AlignOf(int id) {
  switch (id) {
    case ID_TBV_ALIGN_LEFT:
      return kAlignLeft;
    case ID_TBV_ALIGN_CENTER:
      return kAlignCenter;
    case ID_TBV_ALIGN_RIGHT:
      return kAlignRight;
    case ID_TBV_ALIGN_TOP:
      return kAlignTop;
    case ID_TBV_ALIGN_MIDDLE:
      return kAlignMiddle;
    case ID_TBV_ALIGN_BOTTOM:
      return kAlignBottom;
    default:
      return 0;
  }
}

// Any key that is not left, up or right counts as down, so test the key with IsArrow first, as
// OnKeyDown does.
TableMove MoveOf(UINT key) {
  switch (key) {
    case VK_LEFT:
      return TableMove::Left;
    case VK_UP:
      return TableMove::Up;
    case VK_RIGHT:
      return TableMove::Right;
    default:
      return TableMove::Down;
  }
}

bool IsArrow(UINT key) { return key == VK_LEFT || key == VK_UP || key == VK_RIGHT || key == VK_DOWN; }

}  // namespace

// --- painting ---

void COrvaneTableViewCtrl::Paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd_, &ps);
  if (dc == nullptr) return;
  // The window system's backing image is the off-screen buffer: only the finished
  // picture reaches the screen.
  const RECT update = ps.rcPaint;
  {
    const gdi::OwnedObject window(CreateSolidBrush(GetSysColor(COLOR_WINDOW)));
    FillRect(dc, &update, static_cast<HBRUSH>(window.get()));
  }
  if (RectsMeet(corner_, update)) {
    const gdi::SavedDc saved(dc);
    const gdi::OwnedObject pen(CreatePen(PS_SOLID, 1, GetSysColor(kColorButtonShadow)));
    const gdi::OwnedObject face(CreateSolidBrush(GetSysColor(COLOR_BTNFACE)));
    SelectObject(dc, pen.get());
    SelectObject(dc, face.get());
    // Starting one pixel outside the client area hides the left and top outline, so only the right
    // and bottom lines of the corner show, at x = 49 and y = 29.
    Rectangle(dc, corner_.left - 1, corner_.top - 1, corner_.right, corner_.bottom);
  }
  // The update rectangle in table coordinates. The column band takes only its horizontal part and
  // the row band only its vertical part, because each band scrolls along one axis.
  const RECT table{update.left + scroll_.x, update.top + scroll_.y, update.right + scroll_.x,
                   update.bottom + scroll_.y};
  {
    const gdi::SavedDc saved(dc);
    // Window and viewport origins together shift the drawing by the scroll position: with
    // scroll_.x = 20, table x = 70 lands on client x = 50, just right of the corner.
    SetWindowOrgEx(dc, kBandWidth + scroll_.x, 0, nullptr);
    SetViewportOrgEx(dc, kBandWidth, 0, nullptr);
    // Clip rectangles are in logical coordinates, hence the added scroll_.x. This keeps columns
    // that have scrolled to the left from being drawn over the corner.
    ExcludeClipRect(dc, 0, 0, kBandWidth + scroll_.x, kBandHeight);
    columns_.Draw(dc, RECT{table.left, update.top, table.right, update.bottom});
  }
  {
    const gdi::SavedDc saved(dc);
    SetWindowOrgEx(dc, 0, kBandHeight + scroll_.y, nullptr);
    SetViewportOrgEx(dc, 0, kBandHeight, nullptr);
    ExcludeClipRect(dc, 0, 0, kBandWidth, kBandHeight + scroll_.y);
    rows_.Draw(dc, RECT{update.left, table.top, update.right, table.bottom});
  }
  if (columns_.Count() > 0 && rows_.Count() > 0) {
    const gdi::SavedDc saved(dc);
    SetWindowOrgEx(dc, kBandWidth + scroll_.x, kBandHeight + scroll_.y, nullptr);
    SetViewportOrgEx(dc, kBandWidth, kBandHeight, nullptr);
    const RECT outer = TableOuter();
    // The extra pixel on each side leaves room for the table's outer lines: the left one may reach
    // into the band's last pixel, and outer.right + 1 is needed because the right edge of a clip
    // rectangle is exclusive.
    IntersectClipRect(dc, scroll_.x + kBandWidth - 1, scroll_.y + kBandHeight - 1, outer.right + 1, outer.bottom + 1);
    drawing_.Draw(dc, model_, columns_, rows_, table, guides_);
  }
  EndPaint(hwnd_, &ps);
}

// --- size and scrolling ---

void COrvaneTableViewCtrl::OnSize(int width, int height) {
  // Setting a range can show or hide a scroll bar, which changes the client size that the ranges
  // were computed from. A second pass corrects that; the limit of two stops the bars from
  // switching each other on and off forever.
  for (int pass = 0; pass < 2; ++pass) {
    RECT client{};
    GetClientRect(hwnd_, &client);
    if (width == 0 && height == 0) {
      width = client.right - client.left;
      height = client.bottom - client.top;
    }
    bitmapSize_ = SIZE{width, height};
    // With no area on one axis there is no meaningful page size, so the bars and scroll_ stay as
    // they are.
    if (width == 0 || height == 0) break;
    const bool horizontalShown = win::IsScrollBarVisible(hwnd_, SB_HORZ);
    const bool verticalShown = win::IsScrollBarVisible(hwnd_, SB_VERT);
    const RECT outer = TableOuter();
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE;
    info.nMin = std::min(0, static_cast<int>(outer.left));
    // The last reachable position is nMax - nPage + 1: with outer.right = 800 and a width of 600
    // it is 201, which brings table x = 800, the right outer line, into the last client column.
    info.nMax = outer.right;
    info.nPage = static_cast<UINT>(width);
    SetScrollInfo(hwnd_, SB_HORZ, &info, TRUE);
    info.nMin = std::min(0, static_cast<int>(outer.top));
    info.nMax = outer.bottom;
    info.nPage = static_cast<UINT>(height);
    SetScrollInfo(hwnd_, SB_VERT, &info, TRUE);
    // The new ranges may have forced the positions back, for example after rows were deleted, so
    // scroll_ is read from the bars rather than kept.
    scroll_ = POINT{GetScrollPos(hwnd_, SB_HORZ), GetScrollPos(hwnd_, SB_VERT)};
    if (horizontalShown == win::IsScrollBarVisible(hwnd_, SB_HORZ) &&
        verticalShown == win::IsScrollBarVisible(hwnd_, SB_VERT)) {
      break;
    }
    width = height = 0;  // once more with the client size the bars left
  }
  Repaint();
}

// The position may be out of range: the scroll bar clamps it, and the value read back becomes
// scroll_. At either end nothing changes and the repaint is skipped.
void COrvaneTableViewCtrl::ScrollTo(int bar, int position) {
  SetScrollPos(hwnd_, bar, position, TRUE);
  const POINT now{GetScrollPos(hwnd_, SB_HORZ), GetScrollPos(hwnd_, SB_VERT)};
  if (now.x == scroll_.x && now.y == scroll_.y) return;
  scroll_ = now;
  Repaint();
}

void COrvaneTableViewCtrl::Scroll(int bar, int code) {
  SCROLLINFO info;
  info.fMask = SIF_ALL;
  GetScrollInfo(hwnd_, bar, &info);
  int position = info.nPos;
  switch (code) {
    case SB_LINEUP:
      position -= kScrollLine;
      break;
    case SB_LINEDOWN:
      position += kScrollLine;
      break;
    case SB_PAGEUP:
      position -= static_cast<int>(info.nPage);
      break;
    case SB_PAGEDOWN:
      position += static_cast<int>(info.nPage);
      break;
    case SB_THUMBTRACK:
      // nTrackPos carries the full 32-bit thumb position, unlike the 16 bits packed into the
      // scroll message.
      position = info.nTrackPos;
      break;
    default:
      // Other codes, such as the end of a scroll, leave the position alone.
      return;
  }
  ScrollTo(bar, position);
}

// Scrolls by the smallest amount that shows the current cell in the area the bands leave free. It
// repaints in every case, even with no current cell or nothing to scroll.
void COrvaneTableViewCtrl::EnsureVisible() {
  const int current = model_.FindCurrent();
  if (current >= 0) {
    const std::optional<RECT> cell = CellRect(model_.Cell(current), columns_, rows_);
    RECT client{};
    GetClientRect(hwnd_, &client);
    if (cell) {
      const RECT at{cell->left - scroll_.x, cell->top - scroll_.y, cell->right - scroll_.x, cell->bottom - scroll_.y};
      const RECT area{client.left + kBandWidth, client.top + kBandHeight, client.right, client.bottom};
      // The distance to scroll along one axis so that [near, far) shows in [low, high).
      const auto needed = [](int nearEdge, int farEdge, int low, int high) {
        if (nearEdge < low) return nearEdge - low;
        if (farEdge > high) return farEdge - nearEdge > high - low ? nearEdge - low : farEdge - high;
        return 0;
      };
      const int dy = needed(at.top, at.bottom, area.top, area.bottom);
      const int dx = needed(at.left, at.right, area.left, area.right);
      // Both axes are set before scroll_ is read back, so a diagonal move costs one repaint where
      // two ScrollTo calls could cost two.
      if (dy != 0) SetScrollPos(hwnd_, SB_VERT, scroll_.y + dy, TRUE);
      if (dx != 0) SetScrollPos(hwnd_, SB_HORZ, scroll_.x + dx, TRUE);
      scroll_ = POINT{GetScrollPos(hwnd_, SB_HORZ), GetScrollPos(hwnd_, SB_VERT)};
    }
  }
  Repaint();
}

// --- hit testing and the cursor ---

std::optional<std::pair<int, int>> COrvaneTableViewCtrl::SlotAt(POINT table) const {
  return HitTestSlot(columns_, rows_, table.x, table.y);
}

// Records in hit_ what lies under a client point. The mouse, cursor and context menu code read
// hit_ afterwards, so it is cleared first and a miss leaves area 0.
void COrvaneTableViewCtrl::HitTest(POINT client) {
  hit_ = HitState{};
  if (Inside(corner_, client)) return;
  const POINT table = ToTable(client);
  if (client.y < kBandHeight) {
    // Each band is tested with the scrolled coordinate along its own axis and the plain client
    // coordinate across it, matching how Paint draws it.
    if (const auto hit = columns_.HitTestBorder(table.x, client.y)) {
      hit_ = HitState{1, hit->first, static_cast<int>(hit->second)};
      return;
    }
  }
  if (client.x < kBandWidth) {
    if (const auto hit = rows_.HitTestBorder(client.x, table.y)) {
      hit_ = HitState{2, hit->first, static_cast<int>(hit->second)};
      return;
    }
  }
  const RECT outer = TableOuter();
  // For cells only the area is set; index and part stay -1, and callers get the slot from SlotAt.
  if (Inside(outer, table)) hit_.area = 3;
}

// Refreshes hit_ from the pointer's present position as well as choosing the cursor. While busy_
// is set the cursor stays an arrow.
void COrvaneTableViewCtrl::SetCursorAt() {
  POINT point{};
  GetCursorPos(&point);
  ScreenToClient(hwnd_, &point);
  RECT client{};
  GetClientRect(hwnd_, &client);
  int cursor = IDC_ARROW;
  if (!Inside(client, point)) {
    hit_ = HitState{};
  } else {
    HitTest(point);
    if (!busy_) {
      const bool edge = hit_.part == 1 || hit_.part == 2 || hit_.part == 3 || hit_.part == 4;
      // Entry 0 has no predecessor to resize at its near edge, so parts 1 and 3 of it keep the
      // arrow, while parts 2 and 4 show the sizing cursor.
      const bool firstNear = hit_.index == 0 && (hit_.part == 1 || hit_.part == 3);
      if (hit_.area == 1 && edge && !firstNear) cursor = IDC_SIZEWE;
      if (hit_.area == 2 && edge && !firstNear) cursor = IDC_SIZENS;
      if (hit_.area == 3) cursor = IDC_CROSS;
    }
  }
  SetCursor(LoadCursorW(nullptr, cursor));
}

// --- selection helpers ---

void COrvaneTableViewCtrl::SelectHeader(bool column, int index) {
  if (column) {
    columns_.SetHighlight(index, index, true);
    rows_.SetHighlight(0, rows_.Count() - 1, false);
    model_.SetCurrentCell(0, index);
    model_.SelectColumn(index, true);
    model_.SetSelectionMode(true, -1, index);
  } else {
    rows_.SetHighlight(index, index, true);
    columns_.SetHighlight(0, columns_.Count() - 1, false);
    model_.SetCurrentCell(index, 0);
    model_.SelectRow(index, true);
    model_.SetSelectionMode(true, index, -1);
  }
  Repaint();
  SpeakTableView(LineSelectedText(column, index));
}

// The keyboard counterpart of SelectHeader: the line is taken from the current cell, which is not
// moved to the start of the line. For a merged cell this is the row or column where the cell
// begins.
void COrvaneTableViewCtrl::SelectCurrentLine(bool column) {
  Reselect();
  const int current = model_.FindCurrent();
  if (current < 0) return;
  const CellFormCell& cell = model_.Cell(current);
  if (column) {
    model_.SelectColumn(cell.column, true);
    columns_.SetHighlight(cell.column, cell.column, true);
    rows_.SetHighlight(0, rows_.Count() - 1, false);
  } else {
    model_.SelectRow(cell.row, true);
    rows_.SetHighlight(cell.row, cell.row, true);
    columns_.SetHighlight(0, columns_.Count() - 1, false);
  }
  Repaint();
  SpeakTableView(LineSelectedText(column, column ? cell.column : cell.row));
}

// The middle of a row or column in client coordinates: an entry from 50 to 130 with scroll_.x = 20
// gives 90 - 20 = 70. OnKeyDown uses it to give the key commands a point, as the mouse would.
int COrvaneTableViewCtrl::Centre(bool column, int index) const {
  const RECT entry = (column ? columns_ : rows_).GetEntry(index);
  return column ? (entry.left + entry.right) / 2 - scroll_.x : (entry.top + entry.bottom) / 2 - scroll_.y;
}

// --- keyboard ---

void COrvaneTableViewCtrl::OnKeyDown(UINT key) {
  const bool ctrl = Down(VK_CONTROL);
  const bool shift = Down(VK_SHIFT);
  if (key == VK_SPACE) {
    // Exactly one modifier is needed: Ctrl+Space selects the column, Shift+Space the row. Plain
    // Space and Ctrl+Shift+Space are taken but do nothing.
    if (ctrl != shift) SelectCurrentLine(ctrl);
    return;
  }
  if (IsArrow(key)) {
    ArrowKey(key);
    return;
  }
  if (key == VK_F2_KEY || key == VK_APPS) {
    if (model_.FindCurrent() < 0) {
      // Without a current cell the first one is tried; if there is still none, for instance in an
      // empty table, the key does nothing.
      model_.SelectCell(0, 0);
      Repaint();
    }
    const int current = model_.FindCurrent();
    if (current < 0) return;
    const CellFormCell& cell = model_.Cell(current);
    busy_ = true;
    if (key == VK_APPS && (columns_.GetDragIndex() >= 0 || rows_.GetDragIndex() >= 0)) {
      busy_ = false;
      const bool column = columns_.GetDragIndex() >= 0;
      const RECT box = (column ? columns_ : rows_).GetEntry(column ? columns_.GetDragIndex() : rows_.GetDragIndex());
      // The menu opens at the lower right corner of the header entry. Only the coordinate along
      // the band is scrolled: a column entry ending at (130, 30) with scroll_.x = 20 gives (110,
      // 30).
      OnContextMenu(POINT{box.right - (column ? scroll_.x : 0), box.bottom - (column ? 0 : scroll_.y)}, true);
      return;
    }
    const POINT centre{Centre(true, cell.column), Centre(false, cell.row)};
    if (key == VK_F2_KEY) {
      // F2 opens the content dialog through the double-click path, which finds the cell again from
      // this point.
      OnDoubleClick(centre);
    } else {
      OnContextMenu(centre, true);
    }
    busy_ = false;
  }
}

void COrvaneTableViewCtrl::OnKeyUp(UINT key) {
  // A Ctrl+arrow resize lasts until Ctrl is released, so a run of key presses is concluded once,
  // in EndResize.
  if (key == VK_CONTROL && resizeAxis_ != 0) EndResize();
}

// Ctrl alone resizes, Shift alone extends the selection, and no modifier or both together move the
// current cell. Each path repaints before it notifies the parent or speaks.
void COrvaneTableViewCtrl::ArrowKey(UINT key) {
  const bool ctrl = Down(VK_CONTROL);
  const bool shift = Down(VK_SHIFT);
  const int current = model_.FindCurrent();
  // With no current cell the first arrow only restores a selection and reads it out; the move
  // itself waits for the next press.
  if (current < 0) {
    Reselect();
    Repaint();
    Notify(TBVN_KEYSELECT);
    const int now = model_.FindCurrent();
    if (now >= 0) SpeakTableView(CellReading(model_, model_.Cell(now).row, model_.Cell(now).column));
    return;
  }
  if (ctrl && !shift) {
    ResizeByKey(key);
    return;
  }
  if (shift && !ctrl) {
    // The first step starts from the current cell; later ones go on from the selection.
    if (!extending_) Reselect();
    extending_ = true;
    const std::optional<SlotRange> range = model_.ExtendSelection(MoveOf(key));
    Repaint();
    Notify(TBVN_KEYSELECT);
    EnsureVisible();
    if (range) SpeakTableView(RangeSelectedText(*range));
    return;
  }
  Reselect();
  const std::optional<SlotRange> range = model_.MoveByKey(MoveOf(key));
  Repaint();
  Notify(TBVN_KEYSELECT);
  EnsureVisible();
  if (range) SpeakTableView(CellReading(model_, range->top, range->left));
}

void COrvaneTableViewCtrl::ResizeByKey(UINT key) {
  const int current = model_.FindCurrent();
  if (current < 0) return;
  // A copy, so that the row and column stay as read here whatever the selection calls below do to
  // the model.
  const CellFormCell cell = model_.Cell(current);
  const bool column = key == VK_LEFT || key == VK_RIGHT;
  const int axis = column ? 1 : 2;
  // Only the first step, or a change of key, touches the selection; a repeated key goes straight
  // to the new size. The highlight moves only when the axis changes.
  if (resizeAxis_ == 0 || key != lastResizeKey_) {
    model_.SetAllSelected(false);
    if (resizeAxis_ != axis) {
      if (column) {
        columns_.SetHighlight(cell.column, cell.column, true);
        rows_.SetHighlight(-1, -1, false);
        model_.SelectColumn(cell.column, true);
      } else {
        rows_.SetHighlight(cell.row, cell.row, true);
        columns_.SetHighlight(-1, -1, false);
        model_.SelectRow(cell.row, true);
      }
    }
  }
  // A nonzero axis is what makes OnKeyUp call EndResize, so it must be set on every path that
  // changes a size.
  resizeAxis_ = axis;
  lastResizeKey_ = key;
  const int grow = key == VK_RIGHT || key == VK_DOWN ? resizeStep_ : -resizeStep_;
  CTableStrip& strip = column ? columns_ : rows_;
  const int index = column ? cell.column : cell.row;
  const RECT entry = strip.GetEntry(index);
  const int size = column ? entry.right - entry.left : entry.bottom - entry.top;
  // Shrinking stops at the strip's minimum: with a minimum of 10 and a step of 2, a size of 11
  // becomes 10, not 9.
  strip.SetSize(index, std::max(size + grow, strip.Settings().minimum));
  Repaint();
}

// Concludes the steps made by ResizeByKey, which leaves the TBVN_SIZECHANGED notice and the new
// scroll ranges to this point.
void COrvaneTableViewCtrl::EndResize() {
  const int current = model_.FindCurrent();
  // Cleared before anything else is called, so that a further Ctrl key-up does not end the same
  // resize twice.
  resizeAxis_ = 0;
  lastResizeKey_ = 0;
  Notify(TBVN_SIZECHANGED);
  if (current >= 0) {
    const CellFormCell& cell = model_.Cell(current);
    model_.SetCurrentCell(cell.row, cell.column);
  }
  RecomputeScroll();
  Reselect();
  Repaint();
}

// --- mouse ---

void COrvaneTableViewCtrl::OnLButtonDown(POINT client) {
  SetFocus(hwnd_);
  extending_ = false;
  Reset();
  Repaint();
  HitTest(client);
  const POINT table = ToTable(client);
  // In a band, part 0 is the body of a header and selects the line; any other part is a border and
  // starts a resize drag.
  if ((hit_.area == 1 || hit_.area == 2) && hit_.part != 0) {
    const bool column = hit_.area == 1;
    CTableStrip& strip = column ? columns_ : rows_;
    const int index = column ? columns_.BorderDragEntry(table.x, client.y) : rows_.BorderDragEntry(client.x, table.y);
    if (index >= 0) {
      if (column)
        model_.SelectColumn(index, true);
      else
        model_.SelectRow(index, true);
      RECT clientRect{};
      GetClientRect(hwnd_, &clientRect);
      HDC dc = GetDC(hwnd_);
      // Shifts the DC so that the tracking can draw in table coordinates, the same ones used by
      // the start point and TableOuter.
      SetWindowOrgEx(dc, scroll_.x, scroll_.y, nullptr);
      const POINT start = table;
      strip.TrackBorder(hwnd_, dc, TableOuter(), clientRect, &start);
      ReleaseDC(hwnd_, dc);
      // The line was selected only for the duration of the drag; its size may have changed, so the
      // scroll ranges are computed again.
      Reset();
      RecomputeScroll();
    }
  } else if (hit_.area == 1 || hit_.area == 2) {
    SelectHeader(hit_.area == 1, hit_.index);
  } else if (const auto slot = SlotAt(table)) {
    model_.SelectCell(slot->first, slot->second);
    // The anchor is a (row, column) slot, not a pixel, so it stays valid if the view scrolls. The
    // capture keeps moves and the release coming while the pointer is outside the window.
    anchor_ = *slot;
    selectingByMouse_ = true;
    SetCapture(hwnd_);
    SpeakTableView(CellReading(model_, slot->first, slot->second));
  }
  Repaint();
  Notify(TBVN_MOUSESELECT);
}

void COrvaneTableViewCtrl::OnMouseMove(POINT client) {
  if (!selectingByMouse_) return;
  // A point off the grid is ignored, so the selection keeps the extent it had at the last valid
  // slot.
  if (const auto slot = SlotAt(ToTable(client))) {
    if (model_.SelectDrag(anchor_.first, anchor_.second, slot->first, slot->second)) Repaint();
  }
}

void COrvaneTableViewCtrl::OnLButtonUp() {
  if (!selectingByMouse_) return;
  // Cleared before the capture is released, so that any message the release causes finds the drag
  // already over.
  selectingByMouse_ = false;
  if (GetCapture() == hwnd_) ReleaseCapture();
  // A single cell was already read out on the button press, so only a larger selection is
  // announced.
  if (model_.SelectedCount() > 1) {
    const int first = model_.FirstSelected();
    const int last = model_.LastSelected();
    const CellFormCell& a = model_.Cell(first);
    const CellFormCell& b = model_.Cell(last);
    // Spans are turned into inclusive ends: a last cell at row 2, column 3 that is two columns
    // wide and one row high ends at row 2, column 3 + 2 - 1 = 4.
    SpeakTableView(RangeSelectedText(SlotRange{a.row, a.column, b.row + b.rowSpan - 1, b.column + b.columnSpan - 1}));
  }
}

// Opens the content dialog for the cell at the point. Unless the user confirms, SetCellContent is
// not called; the parent is notified either way, even when no cell was hit.
void COrvaneTableViewCtrl::OnDoubleClick(POINT client) {
  HitTest(client);
  const auto slot = hit_.area == 3 ? SlotAt(ToTable(client)) : std::nullopt;
  if (slot) {
    xml::Document content = model_.GetCellContent(slot->first, slot->second);
    // The document's face is filled in only where the content names none, so a face chosen earlier
    // for this cell is kept.
    if (xml::Node body = CellContentBody(content); !body.isNull() && !documentFace_.empty() &&
                                                   !body.hasAttribute(std::string_view("fontface"))) {
      body.setAttribute(std::u16string_view(u"fontface"), std::u16string_view(documentFace_));
    }
    const auto& dialog = GetTableViewDialogs().cellContent;
    if (!content.isNull() && dialog) {
      if (dialog(hwnd_, content)) {
        model_.SetCellContent(slot->first, slot->second, content);
        // Must come before the redraw below, so that the cell is drawn from its new content.
        drawing_.Forget(model_.FindCell(slot->first, slot->second));
        if (const auto rect = CellRectAt(model_, slot->first, slot->second, columns_, rows_)) {
          // The extra pixel takes in the grid line at the cell's right and bottom: a cell from 50
          // to 130 invalidates 50 to 131, which covers pixel 130.
          RECT at{rect->left - scroll_.x, rect->top - scroll_.y, rect->right - scroll_.x + 1,
                  rect->bottom - scroll_.y + 1};
          InvalidateRect(hwnd_, &at, FALSE);
          UpdateWindow(hwnd_);
        }
      }
      TakeFocusBack();
    }
  }
  Notify(TBVN_MOUSESELECT);
}

// --- the context menu ---

void COrvaneTableViewCtrl::OnContextMenu(POINT client, bool fromKey) {
  busy_ = true;
  const bool activeLine = columns_.GetDragIndex() >= 0 || rows_.GetDragIndex() >= 0;
  if (!fromKey || !activeLine) {
    HitTest(client);
  } else {
    // The menu key on a selected row or column: its header menu, whatever the pointer
    // last touched, and the position commands act on that row or column.
    const bool column = columns_.GetDragIndex() >= 0;
    hit_ = HitState{column ? 1 : 2, column ? columns_.GetDragIndex() : rows_.GetDragIndex(), 0};
  }
  ui::Menu menu;
  bool show = true;
  if (hit_.area == 3 && !fromKey) {
    if (const auto slot = SlotAt(ToTable(client))) {
      const int index = model_.FindCell(slot->first, slot->second);
      // A right click inside the selection keeps it, so the command acts on all of it; a click on
      // an unselected cell selects that cell alone.
      if (index >= 0 && !model_.Cell(index).selected) {
        Reset();
        model_.SelectCell(slot->first, slot->second);
      }
    }
  }
  // With the menu key and no selected line, the cell menu is used even if the point did not land
  // on a cell.
  if (hit_.area == 3 || (fromKey && columns_.GetDragIndex() < 0 && rows_.GetDragIndex() < 0)) {
    menu = CellMenu();
    menu.Enable(ID_TBV_UNMERGE, model_.HasSelectedMergedCell());
    // One cell cannot be merged with anything, and clearing it makes sense only if it has content.
    // For several cells both commands stay enabled.
    if (model_.SelectedCount() == 1) {
      menu.Enable(ID_TBV_MERGE, false);
      if (!model_.HasSelectedContent()) menu.Enable(ID_TBV_CLEAR, false);
    }
    menu.Enable(ID_TBV_PASTE, SendMessageW(hwnd_, TBVM_CANPASTE, 0, 0) != 0);
    if (Qlt_IsArrayTableMode()) {
      for (int id : {ID_TBV_MERGE, ID_TBV_UNMERGE, ID_TBV_SPLIT}) menu.RemoveById(id);
      // Merge, unmerge and split are the whole first group of CellMenu, so removing them would
      // leave a separator at the top.
      menu.RemoveRedundantSeparators();
    }
  } else if (hit_.area == 1 || hit_.area == 2 || fromKey) {
    const bool column = fromKey ? columns_.GetDragIndex() >= 0 : hit_.area == 1;
    menu = HeaderMenu();
    // The last remaining row or column cannot be deleted; OnCommand checks the count again before
    // sending the message.
    menu.Enable(ID_TBV_DELETE_LINE, (column ? columns_.Count() : rows_.Count()) > 1);
    if (!fromKey) {
      Reset();
      SelectHeader(column, hit_.index);
    }
  } else {
    // A click on the corner or beyond the table only clears the selection; no menu opens.
    Reset();
    Repaint();
    show = false;
  }
  int chosen = 0;
  if (show) {
    POINT screen = client;
    ClientToScreen(hwnd_, &screen);
    ui::PopupMenuRequest request;
    request.menu = &menu;
    request.globalPosition = QPoint(screen.x, screen.y);
    chosen = ui::TrackPopupMenu(request);
  }
  // Reset before the command runs, since a command may open a dialog and busy_ covers only the
  // menu. A result of 0 means that nothing was chosen.
  busy_ = false;
  Notify(TBVN_MOUSESELECT);
  if (chosen != 0) OnCommand(chosen);
}

// Most commands are sent to the view's own window as TBVM_* messages, so the menu takes the same
// path as the table editor. Only the position commands change the model directly.
void COrvaneTableViewCtrl::OnCommand(int id) {
  // Gives the selected line as (column, row), with -1 for an axis that has none. With column 2
  // selected, "insert here" uses index 2 and "insert after" index 3.
  const auto active = [this](bool after) {
    return std::pair{columns_.GetDragIndex() >= 0 ? columns_.GetDragIndex() + (after ? 1 : 0) : -1,
                     rows_.GetDragIndex() >= 0 ? rows_.GetDragIndex() + (after ? 1 : 0) : -1};
  };
  switch (id) {
    case ID_TBV_INSERT_HERE:
    case ID_TBV_INSERT_AFTER: {
      const auto [column, row] = active(id == ID_TBV_INSERT_AFTER);
      if (column >= 0)
        SendMessageW(hwnd_, TBVM_INSERTCOLUMN, static_cast<WPARAM>(column), 0);
      else if (row >= 0)
        SendMessageW(hwnd_, TBVM_INSERTROW, static_cast<WPARAM>(row), 0);
      // Inserting or deleting shifts the line numbers, so the old hit must not be used again.
      hit_ = HitState{};
      return;
    }
    case ID_TBV_DELETE_LINE: {
      const auto [column, row] = active(false);
      if (column >= 0 && columns_.Count() >= 2)
        SendMessageW(hwnd_, TBVM_DELETECOLUMN, static_cast<WPARAM>(column), 0);
      else if (row >= 0 && rows_.Count() >= 2)
        SendMessageW(hwnd_, TBVM_DELETEROW, static_cast<WPARAM>(row), 0);
      hit_ = HitState{};
      return;
    }
    case ID_TBV_RESIZE:
      SendMessageW(hwnd_, TBVM_RESIZEDIALOG, 0, 0);
      return;
    case ID_TBV_MERGE:
      SendMessageW(hwnd_, TBVM_MERGECELLS, 0, 0);
      return;
    case ID_TBV_UNMERGE:
      SendMessageW(hwnd_, TBVM_UNMERGECELLS, 0, 0);
      return;
    case ID_TBV_SPLIT:
      SendMessageW(hwnd_, TBVM_SPLITCELL, 0, 0);
      return;
    case ID_TBV_CUT:
      SendMessageW(hwnd_, TBVM_CUT, 0, 0);
      return;
    case ID_TBV_COPY:
      SendMessageW(hwnd_, TBVM_COPY, 0, 0);
      return;
    case ID_TBV_PASTE:
      SendMessageW(hwnd_, TBVM_PASTE, 0, 0);
      return;
    case ID_TBV_CLEAR:
      SendMessageW(hwnd_, TBVM_CLEARCELLS, 0, 0);
      return;
    case ID_TBV_CELL_FORMAT:
      SendMessageW(hwnd_, TBVM_CELLFORMATDIALOG, 0, 0);
      return;
    default:
      break;
  }
  const int bits = AlignOf(id);
  if (bits == 0) return;
  // For a header hit the whole line is aligned, with -1 standing for the axis that is not
  // restricted; for a cell hit the selection is aligned.
  if (hit_.area == 1)
    model_.SetAlign(bits, -1, hit_.index);
  else if (hit_.area == 2)
    model_.SetAlign(bits, hit_.index, -1);
  else if (hit_.area == 3)
    model_.SetSelectionAlign(bits);
  Repaint();
}
