// The standard control classes "Edit" and "ComboBox" (with the combo's list, class
// "ComboLBox"): windows of this window system that answer the messages of the Windows
// controls of the same names, for the windows that embed such a control.
//
// Stands in for the system classes of Windows. They exist from the start, as system
// classes do: CreateWindowEx and GetClassInfoEx register them on first use (again after
// ResetWindowSystem). Only what callers use is answered; everything else goes to
// DefWindowProc. What they keep:
// - Edit (single line): WM_SETTEXT/WM_GETTEXT/WM_GETTEXTLENGTH, EM_SETSEL/EM_GETSEL
//   (caret at the selection's end; a start of -1 removes the selection, an end of -1
//   means the end of the text), EM_REPLACESEL, typing (WM_CHAR inserts over the
//   selection; Backspace, Delete, Left, Right, Home, End, with Shift extending), EN_UPDATE
//   then EN_CHANGE to the parent after every change (WM_SETTEXT included), EN_SETFOCUS /
//   EN_KILLFOCUS, WM_SETFONT/WM_GETFONT; painted with the colours and the brush the parent
//   gives for WM_CTLCOLOREDIT (the window's colours when it answers 0), the selection (while
//   focused) on a highlight box over its own characters only; WS_BORDER draws a one-pixel
//   frame inside the client area (there is no non-client area), which text and highlight
//   stay inside.
// - ComboBox, CBS_DROPDOWN (an edit field and a list that drops down; CBS_SIMPLE and
//   CBS_DROPDOWNLIST are not served): CB_ADDSTRING (sorted without regard to case with
//   CBS_SORT), CB_DELETESTRING, CB_RESETCONTENT, CB_GETCOUNT, CB_SETITEMDATA /
//   CB_GETITEMDATA, CB_FINDSTRING (the first entry after wParam, wrapping, whose text
//   starts with the given text without regard to case), CB_GETLBTEXT / CB_GETLBTEXTLEN,
//   CB_SETCURSEL / CB_GETCURSEL (the entry's text goes into the edit field, no
//   notification), CB_SHOWDROPDOWN / CB_GETDROPPEDSTATE / CB_GETDROPPEDCONTROLRECT,
//   CB_SETEDITSEL / CB_GETEDITSEL, CB_SETITEMHEIGHT / CB_GETITEMHEIGHT (-1: the selection
//   field), CB_GETTOPINDEX, WM_SETFONT / WM_GETFONT (passed to the edit field).
//   The edit field is its child of class "Edit" (id 1001); the list is its child of class
//   "ComboLBox" (id 1000). The creation height is the height with the list dropped; the
//   window itself is as tall as the selection field while closed and grows to hold the
//   list while dropped (Windows shows the list as a pop-up), so a click on the list and
//   its painting need nothing special.
//   - In the edit field, Up/Down/PageUp/PageDown move the list's selection; the list
//     tells its combo box with WM_COMMAND(MAKEWPARAM(1000, LBN_SELCHANGE), list), and the
//     combo box then copies the entry into the edit field, selects it and sends
//     CBN_SELCHANGE (a subclass procedure of the combo box may take that message first).
//     F4 drops the list down or closes it; Return closes it with CBN_SELENDOK, Escape
//     with CBN_SELENDCANCEL, each followed by CBN_CLOSEUP; a typed carriage return
//     (WM_CHAR 13) accepts like Return.
//   - Typing in the edit field sends CBN_EDITUPDATE and CBN_EDITCHANGE (the edit field's
//     EN_UPDATE and EN_CHANGE; not for the combo box's own changes of its text) and moves
//     the list's selection, without notification, to the first entry that starts with
//     the text, scrolled to the top of the list, unless the selected entry already
//     starts with it (so entries of equal text can be stepped through).
//   - A press on an entry selects it (as the keys do), the release closes the list with
//     CBN_SELENDOK; a press on the drop button drops the list down or closes it.
//   - CBN_DROPDOWN before the list opens; CB_SHOWDROPDOWN FALSE closes it with
//     CBN_SELENDCANCEL and CBN_CLOSEUP; the focus leaving the box closes it the same way
//     and then sends CBN_KILLFOCUS; CBN_SETFOCUS when the edit field gains it.
//   - CBS_OWNERDRAWFIXED: each visible entry is drawn by the parent through WM_DRAWITEM
//     (ODT_COMBOBOX, the combo box's id and window, the list's device context, the
//     entry's rectangle in list coordinates, ODS_SELECTED | ODS_FOCUS for the selection);
//     without it the list draws the texts itself. The edit field's WM_CTLCOLOREDIT is
//     passed on to the combo box's parent.
//   - The wheel over the box scrolls the list by three entries a notch.
#pragma once

#include "platform/win/types.h"

inline constexpr char16_t kEditClassName[] = u"Edit";
inline constexpr char16_t kComboBoxClassName[] = u"ComboBox";
inline constexpr char16_t kComboListClassName[] = u"ComboLBox";
inline constexpr int kComboListId = 1000;
inline constexpr int kComboEditId = 1001;

namespace win::detail {

// Registers the standard class of that name when it is one and not registered yet; true
// when it is registered afterwards.
bool EnsureStandardClass(const char16_t* className);

}  // namespace win::detail
