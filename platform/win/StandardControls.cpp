/*
 * Implements the edit field, the combo box and the combo box's drop-down list as three window
 * procedures. Edit and combo box each keep a heap-allocated state in the window's extra slot, from
 * WM_NCCREATE to WM_NCDESTROY; the list has none and reads its parent's. A key or click in the
 * list goes through MoveSelection to the combo box, which fills the edit field and tells its own
 * parent, while typing comes back from the edit field as EN_CHANGE and moves the list's selection.
 * Notifications are sent synchronously and the receiver may destroy the window, so code that goes
 * on afterwards checks IsWindow first.
 */
#include "platform/win/StandardControls.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/text/CharClass.h"
#include "platform/win/Caret.h"
#include "platform/win/Focus.h"
#include "platform/win/Input.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Paint.h"
#include "platform/win/ScrollBar.h"
#include "platform/win/SystemMetrics.h"
#include "platform/win/VirtualKeys.h"
#include "platform/win/Window.h"

namespace {

// Pixels between the edit field's frame and its text.
constexpr int kEditMargin = 2;
// The selection field is its item height plus a three-pixel frame above and below.
constexpr int kFieldFrame = 3;
// Also the fallback when a font reports no height.
constexpr int kDefaultItemHeight = 16;
// Entries the list scrolls for one notch of the mouse wheel.
constexpr int kWheelEntries = 3;

// Null before WM_NCCREATE has stored a state and after WM_NCDESTROY has cleared it. Nothing checks
// T, so the caller must know that the window is of the class that keeps this state.
template <typename T>
T* StateOf(HWND hwnd) {
  return reinterpret_cast<T*>(GetWindowLongPtrW(hwnd, 0));
}

// Lets an edit field find out whether it lives in a combo box, which gets its navigation keys and
// a different focus message.
bool IsCombo(HWND hwnd) {
  char16_t name[16] = {};
  GetClassNameW(hwnd, name, 16);
  return text::EqualsIgnoreAsciiCase(std::u16string_view(name), kComboBoxClassName);
}

// The control's id goes in the low word and the code in the high word, with the sender's handle in
// lParam. A parent that is gone is skipped.
void Command(HWND to, HWND from, int code) {
  if (!IsWindow(to)) return;
  SendMessageW(to, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(from)), static_cast<WORD>(code)),
               reinterpret_cast<LPARAM>(from));
}

HFONT FontOr(HFONT font) { return font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

// Measures on a memory DC of its own, so it also works outside painting. The old font goes back in
// before the DC is deleted, so the measured font is not left selected.
int FontHeight(HFONT font) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, FontOr(font));
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  DeleteDC(dc);
  return tm.tmHeight > 0 ? tm.tmHeight : kDefaultItemHeight;
}

// ---------------------------------------------------------------------------- Edit

struct EditState {
  // Positions in the text (anchor, caret) count UTF-16 units and run from 0 to its size.
  std::u16string text;
  int anchor = 0;  // the selection runs between anchor and caret
  int caret = 0;
  // Null stands for the default GUI font; the control does not delete a font it was given.
  HFONT font = nullptr;
  int scroll = 0;  // pixels of text scrolled out on the left
  // While false, no system caret is placed and the selection is not highlighted.
  bool focused = false;
};

int TextWidth(HFONT font, std::u16string_view text) {
  if (text.empty()) return 0;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, FontOr(font));
  SIZE size{};
  GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  DeleteDC(dc);
  return size.cx;
}

int BorderWidth(HWND hwnd) { return (GetWindowLongW(hwnd, GWL_STYLE) & WS_BORDER) ? 1 : 0; }
int TextLeft(HWND hwnd) { return BorderWidth(hwnd) + kEditMargin; }

// Keeps the caret inside the field (horizontal scrolling) and puts the system caret there.
void PlaceEditCaret(HWND hwnd, EditState& s) {
  RECT client;
  GetClientRect(hwnd, &client);
  const int left = TextLeft(hwnd);
  // At least one pixel, for a field narrower than its margins.
  const int width = std::max(1, client.right - 2 * left);
  // Measured from the start of the text, before scrolling. With 100 pixels of room and x = 130,
  // scroll becomes 30 and the caret stands at the right edge; moving to the start makes x = 0 and
  // scroll 0 again.
  const int x = TextWidth(s.font, std::u16string_view(s.text).substr(0, static_cast<std::size_t>(s.caret)));
  if (x - s.scroll > width) s.scroll = x - width;
  if (x < s.scroll) s.scroll = x;
  // The scroll offset is kept up without the focus too, but the system caret then belongs to
  // another window.
  if (!s.focused) return;
  const int height = FontHeight(s.font);
  SetCaretPos(left + x - s.scroll, (client.bottom - height) / 2);
}

void EditChanged(HWND hwnd, EditState& s) {
  PlaceEditCaret(hwnd, s);
  InvalidateRect(hwnd, nullptr, TRUE);
  HWND parent = GetParent(hwnd);
  Command(parent, hwnd, EN_UPDATE);
  // The handler of EN_UPDATE may have destroyed the field, so s must not be used from here on and
  // the second code goes out only to a living window.
  if (IsWindow(hwnd)) Command(parent, hwnd, EN_CHANGE);
}

// For moves that leave the text alone: the parent is told nothing.
void EditSelectionMoved(HWND hwnd, EditState& s) {
  PlaceEditCaret(hwnd, s);
  InvalidateRect(hwnd, nullptr, FALSE);
}

void ReplaceSelection(HWND hwnd, EditState& s, std::u16string_view with) {
  // The anchor may lie on either side of the caret. With "abcd", anchor 3 and caret 1, putting in
  // "X" gives "aXd" with the caret at 2; with nothing selected it is a plain insertion.
  const int a = std::min(s.anchor, s.caret), b = std::max(s.anchor, s.caret);
  s.text.replace(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a), with);
  s.anchor = s.caret = a + static_cast<int>(with.size());
  EditChanged(hwnd, s);
}

// Follows EM_SETSEL: 0 and -1 select everything with the caret at the end, a negative start
// removes the selection, and values beyond the text are cut to its length. A start greater than
// the end is kept as it is, with the caret before the anchor.
void SetEditSelection(EditState& s, long start, long end) {
  const int length = static_cast<int>(s.text.size());
  if (start < 0) {
    s.anchor = s.caret;  // the selection is removed, the caret stays
    return;
  }
  if (end < 0 || end > length) end = length;
  s.anchor = static_cast<int>(std::min<long>(start, length));
  s.caret = static_cast<int>(end);
}

void PaintEdit(HWND hwnd, EditState& s) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (!dc) {
    EndPaint(hwnd, &ps);
    return;
  }
  RECT client;
  GetClientRect(hwnd, &client);
  // Set before the parent is asked for a brush, so that colours it puts on the DC in
  // WM_CTLCOLOREDIT remain in force for the text.
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(dc, GetSysColor(COLOR_WINDOW));
  auto brush = reinterpret_cast<HBRUSH>(
      SendMessageW(GetParent(hwnd), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)));
  // Holds the brush only if it was made here; one returned by the parent stays the parent's and is
  // not deleted below.
  HBRUSH own = nullptr;
  if (!brush) brush = own = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
  FillRect(dc, &client, brush);
  if (GetWindowLongW(hwnd, GWL_STYLE) & WS_BORDER) {
    HBRUSH frame = CreateSolidBrush(GetSysColor(COLOR_WINDOWTEXT));
    FrameRect(dc, &client, frame);
    DeleteObject(frame);
  }
  HGDIOBJ oldFont = SelectObject(dc, FontOr(s.font));
  const int left = TextLeft(hwnd);
  const int border = BorderWidth(hwnd);
  const int height = FontHeight(s.font);
  const int y = (client.bottom - height) / 2;
  // Text and highlight stay inside the frame.
  RECT inner{left, border, client.right - left, client.bottom - border};
  // The unselected text is drawn without a background, so the parent's brush shows behind it.
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  // The whole text is drawn, shifted left by the scroll offset, and the clip rectangle cuts off
  // what lies outside the field.
  ExtTextOutW(dc, left - s.scroll, y, ETO_CLIPPED, &inner, s.text.data(), static_cast<int>(s.text.size()), nullptr);
  const int a = std::min(s.anchor, s.caret), b = std::max(s.anchor, s.caret);
  if (a != b && s.focused) {
    // The highlight covers the selected characters only: an opaque box as wide as the
    // field would paint over the unselected text before it (the "\" of a command).
    const std::u16string_view all(s.text);
    const int x = left - s.scroll + TextWidth(s.font, all.substr(0, static_cast<std::size_t>(a)));
    const int width = TextWidth(s.font, all.substr(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a)));
    // The part of the selection that is in view; it is empty when the selection is scrolled out
    // altogether.
    RECT selected{std::max(x, inner.left), std::max(y, inner.top), std::min(x + width, inner.right),
                  std::min(y + height, inner.bottom)};
    if (selected.left < selected.right && selected.top < selected.bottom) {
      SetBkMode(dc, OPAQUE);
      SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
      SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
      // Starts at the unclipped x, so that the selected characters land on the places where the
      // first pass drew them even if the selection begins left of the field.
      ExtTextOutW(dc, x, y, ETO_CLIPPED | ETO_OPAQUE, &selected, s.text.data() + a, b - a, nullptr);
    }
  }
  SetBkMode(dc, oldMode);
  SelectObject(dc, oldFont);
  if (own) DeleteObject(own);
  EndPaint(hwnd, &ps);
}

// Keys a combo box's edit field hands to its combo box.
bool IsComboKey(WPARAM key) {
  // VK_F1 + 3 is F4, which opens and closes the list.
  return key == VK_UP || key == VK_DOWN || key == VK_PRIOR || key == VK_NEXT || key == VK_F1 + 3 ||
         key == VK_RETURN || key == VK_ESCAPE;
}

LRESULT EditKeyDown(HWND hwnd, EditState& s, WPARAM key, LPARAM lParam) {
  HWND parent = GetParent(hwnd);
  if (IsComboKey(key)) {
    // The combo box moves its list while the focus stays in the field; in an edit field on its own
    // these keys do nothing.
    if (IsCombo(parent)) return SendMessageW(parent, WM_KEYDOWN, key, lParam);
    return 0;
  }
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  const int length = static_cast<int>(s.text.size());
  int caret = s.caret;
  switch (key) {
    case VK_LEFT:
      // Without Shift a selection collapses to its near edge instead of moving on. With anchor 2
      // and caret 5, Left goes to 2 and Right to 5; with Shift, Left goes to 4 and the anchor
      // stays.
      if (!shift && s.anchor != s.caret) caret = std::min(s.anchor, s.caret);
      else caret = std::max(0, caret - 1);
      break;
    case VK_RIGHT:
      if (!shift && s.anchor != s.caret) caret = std::max(s.anchor, s.caret);
      else caret = std::min(length, caret + 1);
      break;
    case VK_HOME: caret = 0; break;
    case VK_END: caret = length; break;
    case VK_DELETE:
      // With nothing selected, the character after the caret is selected first, so that one
      // replacement serves both cases; at the end of the text there is none.
      if (s.anchor == s.caret) {
        if (s.caret >= length) return 0;
        s.anchor = s.caret + 1;
      }
      ReplaceSelection(hwnd, s, u"");
      return 0;
    default: return 0;
  }
  s.caret = caret;
  // Letting the anchor follow the caret drops the selection; with Shift it stays and the selection
  // grows or shrinks.
  if (!shift) s.anchor = caret;
  EditSelectionMoved(hwnd, s);
  return 0;
}

LRESULT EditChar(HWND hwnd, EditState& s, WPARAM wParam, LPARAM lParam) {
  const auto c = static_cast<char16_t>(wParam);
  HWND parent = GetParent(hwnd);
  if (c == u'\r' || c == 0x1B) {
    // A typed carriage return or escape acts in a combo box like its key.
    if (IsCombo(parent)) return SendMessageW(parent, WM_KEYDOWN, c == u'\r' ? VK_RETURN : VK_ESCAPE, lParam);
    return 0;
  }
  if (c == u'\b') {
    // Backspace takes the character before the caret the same way as Delete takes the one after
    // it.
    if (s.anchor == s.caret) {
      if (s.caret == 0) return 0;
      s.anchor = s.caret - 1;
    }
    ReplaceSelection(hwnd, s, u"");
    return 0;
  }
  // Control characters, such as those Ctrl with a letter produces, are not put into the text.
  if (c < 0x20 || c == 0x7F) return 0;
  ReplaceSelection(hwnd, s, std::u16string_view(&c, 1));
  return 0;
}

// Creation and destruction are handled first, because they are the messages that make and free the
// state all others need.
LRESULT EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* s = StateOf<EditState>(hwnd);
  switch (message) {
    case WM_NCCREATE: {
      auto* state = new EditState;
      const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      // The initial text is stored directly, without notifying the parent.
      if (cs && cs->lpszName) state->text = cs->lpszName;
      SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(state));
      return TRUE;
    }
    case WM_NCDESTROY:
      delete s;
      SetWindowLongPtrW(hwnd, 0, 0);
      return 0;
    default: break;
  }
  // Messages can arrive before the state exists or after it is gone; they get the default
  // handling.
  if (!s) return DefWindowProcW(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_SETTEXT: {
      const auto* text = reinterpret_cast<const char16_t*>(lParam);
      // A null text empties the field. The parent is notified as for typing; a combo box that sets
      // its own field raises quiet to ignore that.
      s->text = text ? text : u"";
      s->anchor = s->caret = 0;
      s->scroll = 0;
      EditChanged(hwnd, *s);
      return TRUE;
    }
    case WM_GETTEXT: {
      auto* buffer = reinterpret_cast<char16_t*>(lParam);
      if (!buffer || wParam == 0) return 0;
      // wParam counts the terminator too: with room for 4, "hello" gives "hel" and the result 3.
      const std::size_t n = std::min<std::size_t>(s->text.size(), wParam - 1);
      std::copy_n(s->text.data(), n, buffer);
      buffer[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(s->text.size());
    case EM_GETSEL: {
      const DWORD a = static_cast<DWORD>(std::min(s->anchor, s->caret));
      const DWORD b = static_cast<DWORD>(std::max(s->anchor, s->caret));
      // Either pointer may be null. They receive full positions, while each half of the packed
      // result stops at 0xFFFF.
      if (auto* out = reinterpret_cast<DWORD*>(wParam)) *out = a;
      if (auto* out = reinterpret_cast<DWORD*>(lParam)) *out = b;
      return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(std::min<DWORD>(a, 0xFFFF)),
                                           static_cast<WORD>(std::min<DWORD>(b, 0xFFFF))));
    }
    case EM_SETSEL:
      // Widened through a signed type, so that a start of -1 arrives as negative.
      SetEditSelection(*s, static_cast<long>(static_cast<LONG_PTR>(wParam)), static_cast<long>(lParam));
      EditSelectionMoved(hwnd, *s);
      return 0;
    case EM_REPLACESEL: {
      const auto* text = reinterpret_cast<const char16_t*>(lParam);
      ReplaceSelection(hwnd, *s, text ? text : u"");
      return 0;
    }
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wParam);
      if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_KEYDOWN: return EditKeyDown(hwnd, *s, wParam, lParam);
    case WM_CHAR: return EditChar(hwnd, *s, wParam, lParam);
    // Tells a dialog that characters and arrow keys belong to the field and that it understands
    // EM_SETSEL.
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL;
    case WM_LBUTTONDOWN: SetFocus(hwnd); return 0;
    case WM_SETFOCUS:
      // Must come before PlaceEditCaret, which returns early without the focus; the caret must
      // also exist before it can be placed.
      s->focused = true;
      CreateCaret(hwnd, nullptr, 1, FontHeight(s->font));
      PlaceEditCaret(hwnd, *s);
      ShowCaret(hwnd);
      InvalidateRect(hwnd, nullptr, FALSE);
      Command(GetParent(hwnd), hwnd, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s->focused = false;
      DestroyCaret();
      InvalidateRect(hwnd, nullptr, FALSE);
      // The combo box needs to know where the focus went: lParam carries it along.
      if (IsCombo(GetParent(hwnd)))
        SendMessageW(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(hwnd)), EN_KILLFOCUS),
                     static_cast<LPARAM>(wParam));
      else
        Command(GetParent(hwnd), hwnd, EN_KILLFOCUS);
      return 0;
    case WM_SIZE: PlaceEditCaret(hwnd, *s); return 0;
    // Painting fills the whole client area, so erasing it first would only add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: PaintEdit(hwnd, *s); return 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

// ------------------------------------------------------------------------ ComboBox

struct ComboItem {
  std::u16string text;
  // The owner's value for the entry, 0 when added; it is passed along when the owner draws the
  // entry.
  ULONG_PTR data = 0;
};

// Shared by the combo box and its list window, which reaches it through its parent. The entries
// live here; the two child windows hold none of them.
struct ComboState {
  std::vector<ComboItem> items;
  // Index into items, or -1 for none. Insertions and deletions must adjust it, since it is used as
  // an index without further checks.
  int selection = -1;
  int top = 0;  // first entry shown in the list
  int itemHeight = kDefaultItemHeight;
  int fieldItemHeight = kDefaultItemHeight;
  int droppedHeight = 0;  // the window's height with the list dropped
  HWND edit = nullptr;
  HWND list = nullptr;
  HFONT font = nullptr;
  bool dropped = false;
  // True while LayoutCombo changes the window's size, so that the WM_SIZE this causes is not taken
  // for a height set from outside.
  bool resizing = false;
  int quiet = 0;  // the combo box is changing its own edit field
  int pressed = -1;  // the entry pressed in the list
};

// With an item height of 16 this is 16 + 2 * 3 = 22 pixels.
int FieldHeight(const ComboState& s) { return s.fieldItemHeight + 2 * kFieldFrame; }

int ButtonWidth() { return GetSystemMetrics(SM_CXVSCROLL); }

int VisibleEntries(const ComboState& s) {
  RECT r{};
  if (s.list) GetClientRect(s.list, &r);
  // Leaves out the one-pixel frame above and below. A list 102 pixels high with entries of 16
  // shows 100 / 16 = 6 whole ones.
  int height = r.bottom - 2;
  // Before the list has a size, its height is worked out from the dropped height instead.
  if (height <= 0) height = s.droppedHeight - FieldHeight(s) - 2;
  return std::max(1, height / std::max(1, s.itemHeight));
}

// Keeps the last page full: with 10 entries and 6 visible, top is at most 4. A list that fits
// starts at 0.
void ClampTop(ComboState& s) {
  const int count = static_cast<int>(s.items.size());
  s.top = std::clamp(s.top, 0, std::max(0, count - VisibleEntries(s)));
}

void ShowEntry(ComboState& s, int index) {
  if (index < 0) return;
  const int visible = VisibleEntries(s);
  // Scrolls no further than needed: with 6 visible from top 0, entry 9 sets top to 9 - 6 + 1 = 4,
  // while an entry already in view moves nothing.
  if (index < s.top) s.top = index;
  else if (index >= s.top + visible) s.top = index - visible + 1;
  ClampTop(s);
}

// Sizes the window (the field, or the field and the list while dropped) and places the
// edit field and the list inside it.
void LayoutCombo(HWND hwnd, ComboState& s) {
  RECT r;
  GetWindowRect(hwnd, &r);
  const int width = r.right - r.left;
  const int field = FieldHeight(s);
  // Room for one entry at least, even if the dropped height is smaller than the field.
  const int listHeight = std::max(s.itemHeight + 2, s.droppedHeight - field);
  s.resizing = true;
  // With a dropped height of 122 and a field of 22, the window is 122 high while dropped and 22
  // while closed; the list below gets the remaining 100.
  SetWindowPos(hwnd, nullptr, 0, 0, width, s.dropped ? field + listHeight : field,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (s.edit)
    MoveWindow(s.edit, kFieldFrame, kFieldFrame, std::max(0, width - 2 * kFieldFrame - ButtonWidth()),
               s.fieldItemHeight, TRUE);
  if (s.list) MoveWindow(s.list, 0, field, width, listHeight, TRUE);
  s.resizing = false;
  // The list's new height changes how many entries fit, so top may have to move.
  ClampTop(s);
}

void SetFieldText(ComboState& s, const std::u16string& text, bool selectAll) {
  if (!s.edit) return;
  // The edit field reports this change at once, within the call; while the count is above zero,
  // EditNotification passes none of it on to the parent.
  ++s.quiet;
  SetWindowTextW(s.edit, text.c_str());
  if (selectAll) SendMessageW(s.edit, EM_SETSEL, 0, -1);
  --s.quiet;
}

int FindPrefix(const ComboState& s, int after, std::u16string_view prefix) {
  const int count = static_cast<int>(s.items.size());
  if (count == 0) return CB_ERR;
  // The search begins after the given entry and wraps round: with 5 entries and after = 3, the
  // order is 4, 0, 1, 2, 3. An index outside the list starts at the first entry.
  const int start = (after < 0 || after >= count) ? 0 : after + 1;
  for (int k = 0; k < count; ++k) {
    const int i = (start + k) % count;
    if (text::StartsWithIgnoreAsciiCase(s.items[static_cast<std::size_t>(i)].text, prefix)) return i;
  }
  return CB_ERR;
}

void RedrawList(const ComboState& s) {
  if (s.list) InvalidateRect(s.list, nullptr, TRUE);
}

// The list's selection moved by the user: the list tells its combo box.
void MoveSelection(HWND hwnd, ComboState& s, int index) {
  const int count = static_cast<int>(s.items.size());
  if (count == 0) return;
  index = std::clamp(index, 0, count - 1);
  // An unchanged selection sends nothing, so pressing Up on the first entry gives the parent no
  // notification.
  if (index == s.selection) return;
  // Stored before the message goes out, because the combo box's handler reads the selection to
  // fill its field.
  s.selection = index;
  ShowEntry(s, index);
  RedrawList(s);
  SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(kComboListId), static_cast<WORD>(LBN_SELCHANGE)),
               reinterpret_cast<LPARAM>(s.list));
}

void DropDown(HWND hwnd, ComboState& s) {
  if (s.dropped) return;
  // Sent while the list is still closed, so the parent can fill it at this moment; it may also
  // destroy the box.
  Command(GetParent(hwnd), hwnd, CBN_DROPDOWN);
  if (!IsWindow(hwnd)) return;
  // LayoutCombo reads this flag to make the window tall enough for the list.
  s.dropped = true;
  LayoutCombo(hwnd, s);
  // After the layout, since the number of visible entries depends on the list's size.
  ShowEntry(s, s.selection);
  // Shown without activation, so the focus stays in the edit field.
  if (s.list) ShowWindow(s.list, SW_SHOWNA);
  RedrawList(s);
}

// The flag accepted only chooses the notification; the selection and the field's text stay as they
// are in both cases. Closing a closed list does nothing.
void CloseUp(HWND hwnd, ComboState& s, bool accepted) {
  if (!s.dropped) return;
  s.dropped = false;  // first: the notifications below may hide or close the box again
  s.pressed = -1;
  if (s.list) ShowWindow(s.list, SW_HIDE);
  LayoutCombo(hwnd, s);
  HWND parent = GetParent(hwnd);
  Command(parent, hwnd, accepted ? CBN_SELENDOK : CBN_SELENDCANCEL);
  if (IsWindow(hwnd)) Command(parent, hwnd, CBN_CLOSEUP);
}

LRESULT ComboKeyDown(HWND hwnd, ComboState& s, WPARAM key) {
  // One entry less than fits, so that one entry stays in view from page to page.
  const int page = std::max(1, VisibleEntries(s) - 1);
  const int from = s.selection;
  switch (key) {
    // Steps past either end are left to MoveSelection, which clamps them. With nothing selected,
    // Up picks the first entry, and so does Down, since -1 + 1 is 0.
    case VK_UP: MoveSelection(hwnd, s, from < 0 ? 0 : from - 1); break;
    case VK_DOWN: MoveSelection(hwnd, s, from + 1); break;
    case VK_PRIOR: MoveSelection(hwnd, s, from < 0 ? 0 : from - page); break;
    case VK_NEXT: MoveSelection(hwnd, s, from < 0 ? page : from + page); break;
    case VK_F1 + 3:
      if (s.dropped) CloseUp(hwnd, s, true);
      else DropDown(hwnd, s);
      break;
    // With the list closed, CloseUp returns at once, so Enter and Escape then have no effect.
    case VK_RETURN: CloseUp(hwnd, s, true); break;
    case VK_ESCAPE: CloseUp(hwnd, s, false); break;
    default: break;
  }
  return 0;
}

// The edit field's changes become the combo box's notifications; typing moves the list.
void EditNotification(HWND hwnd, ComboState& s, int code, LPARAM lParam) {
  HWND parent = GetParent(hwnd);
  switch (code) {
    case EN_UPDATE:
      if (!s.quiet) Command(parent, hwnd, CBN_EDITUPDATE);
      break;
    case EN_CHANGE: {
      // The text was set from the list, so searching the list for it could move the selection to
      // another entry with the same beginning.
      if (s.quiet) break;
      // One unit more than the text, for the terminator; the next line cuts it to what was copied.
      std::u16string text(static_cast<std::size_t>(GetWindowTextLengthW(s.edit)) + 1, u'\0');
      text.resize(static_cast<std::size_t>(GetWindowTextW(s.edit, text.data(), static_cast<int>(text.size()))));
      // The selected entry stays selected as long as it still begins with the typed text, even if
      // an earlier entry would match as well.
      const bool selectedMatches =
          s.selection >= 0 && !text.empty() &&
          text::StartsWithIgnoreAsciiCase(s.items[static_cast<std::size_t>(s.selection)].text, text);
      if (!selectedMatches) {
        // Searches from the top of the list; no match gives CB_ERR, which is -1 and so also means
        // no selection.
        s.selection = text.empty() ? -1 : FindPrefix(s, -1, text);
        if (s.selection >= 0) {
          // The match goes to the top of the list if enough entries follow, instead of being
          // scrolled just into view.
          s.top = s.selection;
          ClampTop(s);
        }
        RedrawList(s);
      }
      if (IsWindow(hwnd)) Command(parent, hwnd, CBN_EDITCHANGE);
      break;
    }
    case EN_SETFOCUS: Command(parent, hwnd, CBN_SETFOCUS); break;
    case EN_KILLFOCUS: {
      const auto gaining = reinterpret_cast<HWND>(lParam);
      // lParam holds the window that gets the focus. A move to the box itself or to one of its
      // children does not count as leaving it.
      if (gaining == hwnd || IsChild(hwnd, gaining)) break;
      CloseUp(hwnd, s, false);
      if (IsWindow(hwnd)) Command(parent, hwnd, CBN_KILLFOCUS);
      break;
    }
    default: break;
  }
}

void PaintCombo(HWND hwnd, const ComboState& s) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (dc) {
    RECT client;
    GetClientRect(hwnd, &client);
    // Only the field is painted here; the list below it is a child window and paints itself.
    RECT field{0, 0, client.right, FieldHeight(s)};
    HBRUSH window = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
    FillRect(dc, &field, window);
    DeleteObject(window);
    HBRUSH frame = CreateSolidBrush(GetSysColor(COLOR_WINDOWTEXT));
    FrameRect(dc, &field, frame);
    // The drop button: a face with a downward triangle.
    RECT button{field.right - ButtonWidth() - 1, 1, field.right - 1, field.bottom - 1};
    HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    FillRect(dc, &button, face);
    DeleteObject(face);
    const int cx = (button.left + button.right) / 2, cy = (button.top + button.bottom) / 2;
    const POINT arrow[3] = {{cx - 4, cy - 2}, {cx + 4, cy - 2}, {cx, cy + 2}};
    // The frame's brush fills the triangle as well, so it is deleted only after it has been taken
    // out of the DC.
    HGDIOBJ oldBrush = SelectObject(dc, frame);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    Polygon(dc, arrow, 3);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(frame);
  }
  EndPaint(hwnd, &ps);
}

// Answers the messages that need the state alone. An index outside the list gives CB_ERR in those
// that read or change an entry.
LRESULT ComboItemMessage(ComboState& s, UINT message, WPARAM wParam, LPARAM lParam) {
  const int count = static_cast<int>(s.items.size());
  const auto index = static_cast<int>(static_cast<LONG_PTR>(wParam));
  const bool valid = index >= 0 && index < count;
  switch (message) {
    case CB_GETCOUNT: return count;
    case CB_GETCURSEL: return s.selection;
    case CB_GETTOPINDEX: return s.top;
    case CB_GETITEMDATA: return valid ? static_cast<LRESULT>(s.items[static_cast<std::size_t>(index)].data) : CB_ERR;
    case CB_SETITEMDATA:
      if (!valid) return CB_ERR;
      s.items[static_cast<std::size_t>(index)].data = static_cast<ULONG_PTR>(lParam);
      return CB_OKAY;
    case CB_GETLBTEXTLEN:
      return valid ? static_cast<LRESULT>(s.items[static_cast<std::size_t>(index)].text.size()) : CB_ERR;
    case CB_GETLBTEXT: {
      if (!valid) return CB_ERR;
      const std::u16string& text = s.items[static_cast<std::size_t>(index)].text;
      // No size is passed, so the caller's buffer must hold CB_GETLBTEXTLEN units plus the
      // terminator. With a null buffer just the length comes back.
      if (auto* out = reinterpret_cast<char16_t*>(lParam)) {
        std::copy(text.begin(), text.end(), out);
        out[text.size()] = 0;
      }
      return static_cast<LRESULT>(text.size());
    }
    case CB_FINDSTRING: {
      const auto* text = reinterpret_cast<const char16_t*>(lParam);
      // Here wParam is the entry after which the search starts, with -1 for the beginning.
      return FindPrefix(s, index, text ? text : u"");
    }
    default: return CB_ERR;
  }
}

// Sorting order of CBS_SORT: by text, ASCII letters without regard to case.
bool LessIgnoringCase(std::u16string_view a, std::u16string_view b) {
  const auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; };
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [&](char16_t x, char16_t y) { return fold(x) < fold(y); });
}

LRESULT AddString(HWND hwnd, ComboState& s, const char16_t* text) {
  ComboItem item{text ? text : u"", 0};
  auto at = s.items.end();
  if (GetWindowLongW(hwnd, GWL_STYLE) & CBS_SORT) {
    // After the entries that sort equal, as the list keeps its order of insertion.
    at = std::upper_bound(s.items.begin(), s.items.end(), item, [](const ComboItem& a, const ComboItem& b) {
      return LessIgnoringCase(a.text, b.text);
    });
  }
  // Taken before the insertion, which makes the iterator invalid.
  const auto index = static_cast<int>(at - s.items.begin());
  s.items.insert(at, std::move(item));
  // Keeps the same entry selected: with entry 2 selected, inserting at 1 moves it to 3.
  if (s.selection >= index) ++s.selection;
  RedrawList(s);
  return index;
}

LRESULT ComboProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* s = StateOf<ComboState>(hwnd);
  if (message == WM_NCCREATE) {
    auto* state = new ComboState;
    const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    // The height given at creation is that of the open box; the layout in WM_CREATE shrinks the
    // window to its field.
    state->droppedHeight = cs ? cs->cy : 0;
    SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(state));
    return TRUE;
  }
  if (message == WM_NCDESTROY) {
    delete s;
    SetWindowLongPtrW(hwnd, 0, 0);
    return 0;
  }
  if (!s) return DefWindowProcW(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_CREATE: {
      ShowScrollBar(hwnd, SB_VERT, FALSE);  // WS_VSCROLL is the list's
      ShowScrollBar(hwnd, SB_HORZ, FALSE);
      const DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
      // Created without WS_VISIBLE, so it stays hidden until the list drops.
      s->list = CreateWindowExW(0, kComboListClassName, nullptr, WS_CHILD, 0, 0, 0, 0, hwnd,
                                reinterpret_cast<HMENU>(static_cast<LONG_PTR>(kComboListId)), nullptr, nullptr);
      s->edit = CreateWindowExW(0, kEditClassName, nullptr,
                                WS_CHILD | WS_VISIBLE | ((style & CBS_AUTOHSCROLL) ? ES_AUTOHSCROLL : 0), 0, 0, 0, 0,
                                hwnd, reinterpret_cast<HMENU>(static_cast<LONG_PTR>(kComboEditId)), nullptr, nullptr);
      // Minus one makes the creation of the combo box fail.
      if (!s->list || !s->edit) return -1;
      LayoutCombo(hwnd, *s);
      return 0;
    }
    case WM_SIZE: {
      if (s->resizing) return 0;
      // A height given from outside is the height with the list dropped, as at creation.
      RECT r;
      GetWindowRect(hwnd, &r);
      const int height = r.bottom - r.top;
      // A height equal to the field's, or to the dropped height while dropped, says nothing new.
      // Any other, say 200 on a closed box, becomes the new dropped height, and the layout then
      // brings the window back to its field.
      if (height != FieldHeight(*s) && !(s->dropped && height == s->droppedHeight)) s->droppedHeight = height;
      LayoutCombo(hwnd, *s);
      return 0;
    }
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wParam);
      if (s->edit) SendMessageW(s->edit, WM_SETFONT, wParam, lParam);
      if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_SETTEXT:
    case WM_GETTEXT:
    // The box's text is that of its edit field. Set this way it counts as a change from outside:
    // quiet is not raised, so the selection follows the text and the parent is notified.
    case WM_GETTEXTLENGTH: return s->edit ? SendMessageW(s->edit, message, wParam, lParam) : 0;
    case WM_SETFOCUS:
      if (s->edit) SetFocus(s->edit);
      return 0;
    case WM_KEYDOWN: return ComboKeyDown(hwnd, *s, wParam);
    case WM_COMMAND: {
      const auto from = reinterpret_cast<HWND>(lParam);
      const int id = LOWORD(wParam), code = HIWORD(wParam);
      if (id == kComboListId && code == LBN_SELCHANGE) {
        // The field is filled before the parent hears of the selection, so a handler that reads
        // the box's text gets the new one.
        if (s->selection >= 0) SetFieldText(*s, s->items[static_cast<std::size_t>(s->selection)].text, true);
        Command(GetParent(hwnd), hwnd, CBN_SELCHANGE);
      } else if (id == kComboEditId && (from == s->edit || code == EN_KILLFOCUS)) {
        // EN_KILLFOCUS is let through from any sender, because its lParam names the window gaining
        // the focus and not the edit field.
        EditNotification(hwnd, *s, code, lParam);
      }
      return 0;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX: return SendMessageW(GetParent(hwnd), message, wParam, lParam);
    case WM_DRAWITEM: return SendMessageW(GetParent(hwnd), message, wParam, lParam);
    case CB_ADDSTRING: return AddString(hwnd, *s, reinterpret_cast<const char16_t*>(lParam));
    case CB_DELETESTRING: {
      const auto index = static_cast<int>(static_cast<LONG_PTR>(wParam));
      if (index < 0 || index >= static_cast<int>(s->items.size())) return CB_ERR;
      s->items.erase(s->items.begin() + index);
      // Deleting the selected entry leaves nothing selected, though its text stays in the field;
      // deleting an earlier one shifts the index down by one.
      if (s->selection == index) s->selection = -1;
      else if (s->selection > index) --s->selection;
      ClampTop(*s);
      RedrawList(*s);
      return static_cast<LRESULT>(s->items.size());
    }
    case CB_RESETCONTENT:
      s->items.clear();
      s->selection = -1;
      s->top = 0;
      RedrawList(*s);
      return CB_OKAY;
    case CB_SETCURSEL: {
      const auto index = static_cast<int>(static_cast<LONG_PTR>(wParam));
      const bool valid = index >= 0 && index < static_cast<int>(s->items.size());
      s->selection = valid ? index : -1;
      ShowEntry(*s, s->selection);
      // An invalid index clears the field as well as the selection. As quiet is raised meanwhile
      // and no LBN_SELCHANGE is sent, the parent hears nothing of a selection made by message.
      SetFieldText(*s, valid ? s->items[static_cast<std::size_t>(index)].text : std::u16string(), true);
      RedrawList(*s);
      return valid ? index : CB_ERR;
    }
    case CB_SHOWDROPDOWN:
      if (wParam) DropDown(hwnd, *s);
      else CloseUp(hwnd, *s, false);
      return TRUE;
    case CB_GETDROPPEDSTATE: return s->dropped ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT: {
      if (auto* out = reinterpret_cast<RECT*>(lParam)) {
        GetWindowRect(hwnd, out);
        // Gives the rectangle the box would have when dropped, even while it is closed.
        out->bottom = out->top + std::max(s->droppedHeight, FieldHeight(*s));
      }
      return TRUE;
    }
    case CB_SETEDITSEL:
      if (!s->edit) return CB_ERR;
      // Both words are sign-extended, so that 0xFFFF arrives at the edit field as -1, for the end
      // of the text or for no selection.
      SendMessageW(s->edit, EM_SETSEL, static_cast<WPARAM>(static_cast<LONG_PTR>(static_cast<short>(LOWORD(lParam)))),
                   static_cast<LPARAM>(static_cast<short>(HIWORD(lParam))));
      return TRUE;
    case CB_GETEDITSEL: return s->edit ? SendMessageW(s->edit, EM_GETSEL, wParam, lParam) : CB_ERR;
    case CB_SETITEMHEIGHT: {
      const auto index = static_cast<int>(static_cast<LONG_PTR>(wParam));
      const int height = static_cast<int>(lParam);
      // Index -1 sets the field's height; any other index sets the height shared by all entries of
      // the list.
      if (height <= 0 || height > 255) return CB_ERR;
      (index == -1 ? s->fieldItemHeight : s->itemHeight) = height;
      LayoutCombo(hwnd, *s);
      InvalidateRect(hwnd, nullptr, TRUE);
      return CB_OKAY;
    }
    case CB_GETITEMHEIGHT:
      return static_cast<LONG_PTR>(wParam) == -1 ? s->fieldItemHeight : s->itemHeight;
    case CB_GETCOUNT:
    case CB_GETCURSEL:
    case CB_GETTOPINDEX:
    case CB_GETITEMDATA:
    case CB_SETITEMDATA:
    case CB_GETLBTEXT:
    case CB_GETLBTEXTLEN:
    case CB_FINDSTRING: return ComboItemMessage(*s, message, wParam, lParam);
    case WM_LBUTTONDOWN: {
      RECT client;
      GetClientRect(hwnd, &client);
      if (s->edit) SetFocus(s->edit);
      // The button reaches one pixel further left than its width, for the frame on the right, just
      // as PaintCombo draws it.
      if (GET_X_LPARAM(lParam) >= client.right - ButtonWidth() - 1 && GET_Y_LPARAM(lParam) < FieldHeight(*s)) {
        if (s->dropped) CloseUp(hwnd, *s, true);
        else DropDown(hwnd, *s);
      }
      return 0;
    }
    case WM_MOUSEWHEEL: {
      // The high word is signed: one notch towards the user is -1 and moves top down by three
      // entries. The selection does not change.
      const int notches = static_cast<std::int16_t>(HIWORD(wParam)) / WHEEL_DELTA;
      s->top -= notches * kWheelEntries;
      ClampTop(*s);
      RedrawList(*s);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: PaintCombo(hwnd, *s); return 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

// ------------------------------------------------------------------------ ComboLBox

void PaintList(HWND hwnd) {
  HWND combo = GetParent(hwnd);
  auto* s = StateOf<ComboState>(combo);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (!dc || !s) {
    EndPaint(hwnd, &ps);
    return;
  }
  RECT client;
  GetClientRect(hwnd, &client);
  HBRUSH window = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
  FillRect(dc, &client, window);
  const bool ownerDrawn = (GetWindowLongW(combo, GWL_STYLE) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0;
  const int count = static_cast<int>(s->items.size());
  // Stops at the last entry or at the last one that fits whole, whichever comes first.
  const int last = std::min(count, s->top + VisibleEntries(*s));
  for (int i = s->top; i < last; ++i) {
    // Entries start below the one-pixel frame: with a height of 16, the second visible one begins
    // at y = 17.
    const int y = 1 + (i - s->top) * s->itemHeight;
    RECT item{1, y, client.right - 1, y + s->itemHeight};
    const bool selected = i == s->selection;
    if (ownerDrawn) {
      DRAWITEMSTRUCT dis;
      dis.CtlType = ODT_COMBOBOX;
      dis.CtlID = static_cast<UINT>(GetDlgCtrlID(combo));
      dis.itemID = static_cast<UINT>(i);
      dis.itemAction = ODA_DRAWENTIRE;
      dis.itemState = selected ? (ODS_SELECTED | ODS_FOCUS) : 0;
      dis.hwndItem = combo;
      dis.hDC = dc;
      dis.rcItem = item;
      dis.itemData = s->items[static_cast<std::size_t>(i)].data;
      // Whatever the owner selects or sets on the DC is undone before the next entry is drawn.
      const int saved = SaveDC(dc);
      SendMessageW(GetParent(combo), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
      RestoreDC(dc, saved);
      if (!IsWindow(hwnd) || StateOf<ComboState>(combo) != s) break;  // the parent destroyed the box
    } else {
      SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
      SetBkColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
      HGDIOBJ old = SelectObject(dc, FontOr(s->font));
      const std::u16string& text = s->items[static_cast<std::size_t>(i)].text;
      ExtTextOutW(dc, item.left + 2, item.top, ETO_OPAQUE | ETO_CLIPPED, &item, text.data(),
                  static_cast<int>(text.size()), nullptr);
      SelectObject(dc, old);
    }
  }
  if (IsWindow(hwnd)) {
    HBRUSH frame = CreateSolidBrush(GetSysColor(COLOR_WINDOWTEXT));
    // Drawn after the entries, so it lies on top of anything an owner painted over the edge.
    FrameRect(dc, &client, frame);
    DeleteObject(frame);
  }
  DeleteObject(window);
  EndPaint(hwnd, &ps);
}

int EntryAt(HWND list, int y) {
  auto* s = StateOf<ComboState>(GetParent(list));
  if (!s || y < 1) return -1;
  // With top 3 and entries of 16, y = 20 gives 3 + 19 / 16 = 4. A point on the top frame or below
  // the last entry shown gives -1.
  const int index = s->top + (y - 1) / std::max(1, s->itemHeight);
  return index < std::min(static_cast<int>(s->items.size()), s->top + VisibleEntries(*s)) ? index : -1;
}

LRESULT ListProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND combo = GetParent(hwnd);
  auto* s = StateOf<ComboState>(combo);
  switch (message) {
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: PaintList(hwnd); return 0;
    case WM_LBUTTONDOWN: {
      if (!s) return 0;
      const int index = EntryAt(hwnd, GET_Y_LPARAM(lParam));
      // Remembered until the button is released, when it decides whether the click counts.
      s->pressed = index;
      // The focus goes back to the edit field, so that keys keep working there while the list is
      // open.
      if (s->edit) SetFocus(s->edit);
      if (index >= 0) MoveSelection(combo, *s, index);
      return 0;
    }
    case WM_LBUTTONUP: {
      if (!s) return 0;
      const int index = EntryAt(hwnd, GET_Y_LPARAM(lParam));
      // The entry is selected on the press, but the list closes only if the button is released
      // over that same entry; after sliding off, it stays open.
      const bool accepted = index >= 0 && index == s->pressed;
      s->pressed = -1;
      if (accepted) CloseUp(combo, *s, true);
      return 0;
    }
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

struct StandardClass {
  const char16_t* name;
  WNDPROC proc;
  UINT style;
};

constexpr StandardClass kStandardClasses[] = {
    {kEditClassName, EditProc, CS_DBLCLKS},
    {kComboBoxClassName, ComboProc, CS_DBLCLKS},
    {kComboListClassName, ListProc, 0},
};

}  // namespace

namespace win::detail {

// Registers one of the three classes above when its name is given, in any ASCII case. A null or
// unknown name gives false without registering anything.
bool EnsureStandardClass(const char16_t* className) {
  if (!className) return false;
  for (const StandardClass& c : kStandardClasses) {
    if (!text::EqualsIgnoreAsciiCase(std::u16string_view(className), c.name)) continue;
    WNDCLASSEXW wc;
    wc.style = c.style | CS_GLOBALCLASS;
    wc.lpfnWndProc = c.proc;
    // Room for the one pointer that StateOf reads at offset 0.
    wc.cbWndExtra = sizeof(void*);
    wc.lpszClassName = c.name;
    return RegisterClassExW(&wc) != 0;
  }
  return false;
}

}  // namespace win::detail
