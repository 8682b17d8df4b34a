// One control of a dialog, addressed the way dialog procedures address it: by its id.
//
// Stands in for the dialog-item functions (GetDlgItem and the text, check, enable, show and
// rectangle calls on it) and for the list-box and combo-box messages. A DialogItem is a
// small copyable handle; a null handle (an id the dialog lacks) answers every query with an
// empty or error value and ignores every change, as the Windows calls do on a missing
// control. Handles stay valid for the dialog's life.
//
// Behaviours kept from Windows:
// - Changing a single-line edit's text, also from code, notifies EN_CHANGE (a multi-line
//   edit's only when the user changes it). Setting a check state or a list or combo
//   selection from code notifies nothing; only the user's actions do.
// - A multi-line edit's text uses CR LF line ends.
// - Lists and combos answer LB_ERR/CB_ERR for an index out of range; selecting -1 or an index
//   out of range clears the selection and answers the error value. Deleting the selected
//   entry leaves nothing selected; adding to an empty drop-down list selects nothing.
// - A list view (ListView.h) answers the list calls with its rows; a row's value is its
//   item data, and its other columns are the list view's own calls.
// - "Visible" and "enabled" are the control's own flags, so they can be read and set while
//   the dialog is not shown (as WS_VISIBLE and WS_DISABLED).
#pragma once

#include <QPointer>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/UiConstants.h"
#include "platform/win/types.h"

class QLabel;
class QWidget;

namespace ui {

class Dialog;

enum class ControlKind { Static, Edit, Button, CheckBox, RadioButton, GroupBox, ListBox, ComboBox, ListView, Custom };

namespace detail {
// A registered control. Owned by its dialog; the widget is owned by Qt's parent chain.
struct DialogControl {
  int id = 0;
  ControlKind kind = ControlKind::Static;
  std::u16string className;  // the Windows class name ("Edit", "Button", ...) or the custom one
  QPointer<QWidget> widget;
  QPointer<QLabel> label;                         // the static text that names it, if any
  std::optional<std::u16string> accessibleName;   // set explicitly; wins over the label
  Dialog* dialog = nullptr;
};
}  // namespace detail

class DialogItem {
 public:
  DialogItem() = default;
  explicit DialogItem(detail::DialogControl* control) : control_(control) {}

  explicit operator bool() const { return Widget() != nullptr; }
  friend bool operator==(const DialogItem& a, const DialogItem& b) { return a.control_ == b.control_; }

  int Id() const;
  ControlKind Kind() const;
  std::u16string ClassName() const;
  QWidget* Widget() const;
  Dialog* OwnerDialog() const;

  // Window text: a static's, button's or group's label (with its "&" mnemonic), an edit's
  // contents, a combo's edit text or selected entry. A list box has none.
  std::u16string Text() const;
  void SetText(std::u16string_view text) const;
  // The text as an integer, as GetDlgItemInt: optional leading blanks, a minus sign when
  // signed, then digits only. *ok (when given) says whether it was a number that fits.
  int Int(bool* ok = nullptr, bool isSigned = true) const;
  void SetInt(int value) const;

  // BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE; push buttons and others are unchecked.
  int Check() const;
  void SetCheck(int state) const;

  bool IsEnabled() const;
  void Enable(bool on = true) const;
  bool IsVisible() const;
  void Show(bool on = true) const;
  // The control's rectangle in the dialog's client coordinates (laying the dialog out first
  // when it has not been shown); SetRect moves a control that no layout places.
  RECT Rect() const;
  void SetRect(const RECT& rect) const;
  void SetFocus() const;

  std::u16string ToolTip() const;
  // Sets the tooltip and the accessible description (tooltips are not spoken reliably).
  void SetToolTip(std::u16string_view text) const;
  std::u16string AccessibleName() const;

  // List-box and combo-box entries, and the rows of a list view (their first column).
  // Indices are 0-based; -1 for InsertString appends.
  int AddString(std::u16string_view text) const;
  int InsertString(int index, std::u16string_view text) const;
  int DeleteString(int index) const;  // the remaining count, or LB_ERR
  void ResetContent() const;
  int Count() const;
  int CurSel() const;  // LB_ERR when nothing is selected
  int SetCurSel(int index) const;
  std::u16string ItemText(int index) const;  // empty for an index out of range
  LPARAM ItemData(int index) const;          // LB_ERR for an index out of range
  int SetItemData(int index, LPARAM data) const;
  int FindStringExact(std::u16string_view text, int after = -1) const;  // case-insensitive, as Windows

 private:
  detail::DialogControl* control_ = nullptr;
};

// The text a screen reader should speak for a label: "&" mnemonics removed ("&&" stays one
// "&") and a trailing "(&X)" mnemonic suffix dropped.
std::u16string StripMnemonic(std::u16string_view label);

}  // namespace ui
