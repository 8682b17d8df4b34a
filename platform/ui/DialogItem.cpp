/*
 * Gives dialog code one way to read and change a control, whatever widget stands behind it. An
 * item is a thin handle on the record kept by the dialog; a call does nothing or returns a default
 * when there is no widget, and otherwise picks the widget type from the recorded kind. Entry calls
 * try list box, list view and combo in turn and answer kErr when none fits. Some calls go back to
 * the dialog: SetText to renew accessible names, Rect to have the layout computed first.
 */
#include "platform/ui/DialogItem.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVariant>
#include <charconv>
#include <climits>
#include <string>

#include "platform/ui/Dialog.h"
#include "platform/ui/ListView.h"
#include "platform/ui/QtText.h"

namespace ui {

namespace {

constexpr int kErr = LB_ERR;  // LB_ERR and CB_ERR are the same value

// With LfFromCrLf this keeps multi-line text unchanged on a round trip: a CR LF b is stored as
// three characters and read back as four. Dialog::ApplyUpdate relies on that when comparing texts.
std::u16string CrLfFromLf(const QString& text) {
  QString out = text;
  out.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
  return ToU16(out);
}

QString LfFromCrLf(std::u16string_view text) {
  QString out = ToQString(text);
  out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  return out;
}

// Puts back what Qt changes on its own while entries of a combo change: Qt selects the first
// entry added to an empty combo and rewrites the edit field; Windows does neither.
class ComboEditKeeper {
 public:
  // Must be built before the entries change, since it saves the edit text as it is then.
  explicit ComboEditKeeper(QComboBox* combo) : combo_(combo), text_(combo->currentText()) {}
  // The index goes first: setting it makes Qt rewrite the edit field, so the saved text has to be
  // put back after it.
  void Restore(int index) {
    combo_->setCurrentIndex(index);
    if (combo_->isEditable()) combo_->setEditText(text_);
  }

 private:
  QComboBox* combo_;
  QString text_;
};

}  // namespace

// Turns a label into plain text for an accessible name. A doubled ampersand stands for one real
// character and a single one is dropped: R&&D becomes R&D, &Open becomes Open, and Open(&O)
// becomes Open. The brackets go only at the very end of the label, so Open(&O)... becomes
// Open(O)...
std::u16string StripMnemonic(std::u16string_view label) {
  std::u16string text(label);
  // A trailing "(&X)" (the Japanese style of mnemonic) goes entirely.
  if (text.size() >= 4 && text[text.size() - 4] == u'(' && text[text.size() - 3] == u'&' && text.back() == u')') {
    text.erase(text.size() - 4);
  }
  std::u16string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'&') {
      if (i + 1 < text.size() && text[i + 1] == u'&') out += u'&', ++i;
      continue;
    }
    out += text[i];
  }
  return out;
}

int DialogItem::Id() const { return control_ != nullptr ? control_->id : 0; }
ControlKind DialogItem::Kind() const { return control_ != nullptr ? control_->kind : ControlKind::Custom; }
std::u16string DialogItem::ClassName() const { return control_ != nullptr ? control_->className : std::u16string(); }
QWidget* DialogItem::Widget() const { return control_ != nullptr ? control_->widget.data() : nullptr; }
Dialog* DialogItem::OwnerDialog() const { return control_ != nullptr ? control_->dialog : nullptr; }

std::u16string DialogItem::Text() const {
  QWidget* w = Widget();
  if (w == nullptr) return {};
  switch (control_->kind) {
    case ControlKind::Static:
      return ToU16(static_cast<QLabel*>(w)->text());
    case ControlKind::Button:
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
      return ToU16(static_cast<QAbstractButton*>(w)->text());
    case ControlKind::GroupBox:
      return ToU16(static_cast<QGroupBox*>(w)->title());
    case ControlKind::Edit:
      if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) return CrLfFromLf(plain->toPlainText());
      return ToU16(static_cast<QLineEdit*>(w)->text());
    case ControlKind::ComboBox:
      return ToU16(static_cast<QComboBox*>(w)->currentText());
    case ControlKind::ListBox:
    case ControlKind::ListView:
      return {};
    case ControlKind::Custom: {
      QVariant text = w->property("text");
      return text.isValid() ? ToU16(text.toString()) : std::u16string();
    }
  }
  return {};
}

// Kinds whose case ends in break show a text that can serve as an accessible name, their own or
// that of a control they label, so they reach the refresh at the end. The others return early, as
// their text names nothing.
void DialogItem::SetText(std::u16string_view text) const {
  QWidget* w = Widget();
  if (w == nullptr) return;
  switch (control_->kind) {
    case ControlKind::Static:
      static_cast<QLabel*>(w)->setText(ToQString(text));
      break;
    case ControlKind::Button:
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
      static_cast<QAbstractButton*>(w)->setText(ToQString(text));
      break;
    case ControlKind::GroupBox:
      static_cast<QGroupBox*>(w)->setTitle(ToQString(text));
      break;
    case ControlKind::Edit:
      if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
        QSignalBlocker block(plain);  // a multi-line edit does not notify text set by code
        plain->setPlainText(LfFromCrLf(text));
      } else {
        // Signals stay on here, so a single-line edit reports text changed by code as EN_CHANGE.
        static_cast<QLineEdit*>(w)->setText(ToQString(text));
      }
      return;
    case ControlKind::ComboBox: {
      auto* combo = static_cast<QComboBox*>(w);
      if (combo->isEditable()) combo->setEditText(ToQString(text));
      return;
    }
    case ControlKind::ListBox:
    case ControlKind::ListView:
      return;
    case ControlKind::Custom:
      if (w->property("text").isValid()) w->setProperty("text", ToQString(text));
      return;
  }
  control_->dialog->RefreshAccessibleNames();
}

// Leading blanks and, if isSigned, one minus are accepted, then digits only up to the end. So -12
// is read, while a trailing blank, a plus sign, an empty text or a lone minus fails. Failure
// returns 0 with ok false, so a caller who must tell it from a real 0 has to pass ok.
int DialogItem::Int(bool* ok, bool isSigned) const {
  if (ok != nullptr) *ok = false;
  std::u16string text = Text();
  std::size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  std::string ascii;
  if (isSigned && i < text.size() && text[i] == u'-') ascii += '-', ++i;
  if (i == text.size()) return 0;
  for (; i < text.size(); ++i) {
    if (text[i] < u'0' || text[i] > u'9') return 0;
    ascii += static_cast<char>(text[i]);
  }
  int value = 0;
  // from_chars reports overflow instead of wrapping, so 2147483648 fails. The limit is that of int
  // even when isSigned is false.
  auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
  if (error != std::errc() || end != ascii.data() + ascii.size()) return 0;
  if (ok != nullptr) *ok = true;
  return value;
}

void DialogItem::SetInt(int value) const {
  std::string digits = std::to_string(value);
  SetText(std::u16string(digits.begin(), digits.end()));
}

int DialogItem::Check() const {
  QWidget* w = Widget();
  if (w == nullptr) return BST_UNCHECKED;
  if (control_->kind == ControlKind::CheckBox) {
    switch (static_cast<QCheckBox*>(w)->checkState()) {
      case Qt::Checked: return BST_CHECKED;
      case Qt::PartiallyChecked: return BST_INDETERMINATE;
      case Qt::Unchecked: return BST_UNCHECKED;
    }
  }
  if (control_->kind == ControlKind::RadioButton) {
    return static_cast<QRadioButton*>(w)->isChecked() ? BST_CHECKED : BST_UNCHECKED;
  }
  return BST_UNCHECKED;
}

// No notification follows: the dialog listens to clicked, which Qt does not emit for states set by
// code.
void DialogItem::SetCheck(int state) const {
  QWidget* w = Widget();
  if (w == nullptr) return;
  if (control_->kind == ControlKind::CheckBox) {
    auto* box = static_cast<QCheckBox*>(w);
    box->setCheckState(state == BST_CHECKED         ? Qt::Checked
                       : state == BST_INDETERMINATE ? Qt::PartiallyChecked
                                                    : Qt::Unchecked);
  } else if (control_->kind == ControlKind::RadioButton) {
    auto* radio = static_cast<QRadioButton*>(w);
    QButtonGroup* group = radio->group();
    // An exclusive group refuses to uncheck its checked button; Windows allows none checked.
    bool exclusive = group != nullptr && group->exclusive();
    // Exclusivity is lifted for this one change and put back at once, or later clicks could leave
    // several buttons checked.
    if (exclusive && state == BST_UNCHECKED) group->setExclusive(false);
    radio->setChecked(state != BST_UNCHECKED);
    if (exclusive) group->setExclusive(true);
  }
}

// Relative to the dialog: a disabled group box around the control counts, a disabled dialog does
// not.
bool DialogItem::IsEnabled() const {
  QWidget* w = Widget();
  return w != nullptr && w->isEnabledTo(control_->dialog);
}

void DialogItem::Enable(bool on) const {
  if (QWidget* w = Widget()) w->setEnabled(on);
}

bool DialogItem::IsVisible() const {
  QWidget* w = Widget();
  return w != nullptr && w->isVisibleTo(control_->dialog);
}

void DialogItem::Show(bool on) const {
  if (QWidget* w = Widget()) w->setVisible(on);
}

// In dialog coordinates whatever the parent, with right and bottom one past the last pixel: a 75
// by 23 control at (10, 20) gives {10, 20, 85, 43}. Without the layout step, a dialog not yet
// shown would return positions that mean nothing.
RECT DialogItem::Rect() const {
  QWidget* w = Widget();
  if (w == nullptr) return {};
  control_->dialog->EnsureLaidOut();
  QPoint topLeft = w->mapTo(control_->dialog, QPoint(0, 0));
  return {topLeft.x(), topLeft.y(), topLeft.x() + w->width(), topLeft.y() + w->height()};
}

// Takes the coordinates that Rect returns. setGeometry wants them relative to the parent, so under
// a container at (10, 20) a left and top of (15, 30) become (5, 10). A control managed by a layout
// is moved back when the layout next runs.
void DialogItem::SetRect(const RECT& rect) const {
  QWidget* w = Widget();
  if (w == nullptr) return;
  QPoint topLeft(rect.left, rect.top);
  if (QWidget* parent = w->parentWidget(); parent != nullptr && parent != control_->dialog) {
    topLeft = parent->mapFrom(control_->dialog, topLeft);
  }
  w->setGeometry(topLeft.x(), topLeft.y(), rect.right - rect.left, rect.bottom - rect.top);
}

void DialogItem::SetFocus() const {
  if (QWidget* w = Widget()) w->setFocus(Qt::OtherFocusReason);
}

std::u16string DialogItem::ToolTip() const {
  QWidget* w = Widget();
  return w != nullptr ? ToU16(w->toolTip()) : std::u16string();
}

void DialogItem::SetToolTip(std::u16string_view text) const {
  if (QWidget* w = Widget()) {
    w->setToolTip(ToQString(text));
    w->setAccessibleDescription(ToQString(text));
  }
}

std::u16string DialogItem::AccessibleName() const {
  QWidget* w = Widget();
  return w != nullptr ? ToU16(w->accessibleName()) : std::u16string();
}

// List and combo entries. Signals are blocked throughout: changes made by code do not
// notify, as on Windows.

namespace {

// Null for a null handle, another kind or a lost widget, so callers can chain this and the next
// two casts and fall through to kErr.
QListWidget* AsList(const detail::DialogControl* c) {
  return c != nullptr && c->kind == ControlKind::ListBox ? static_cast<QListWidget*>(c->widget.data()) : nullptr;
}

ListView* AsListView(const detail::DialogControl* c) {
  return c != nullptr && c->kind == ControlKind::ListView ? static_cast<ListView*>(c->widget.data()) : nullptr;
}

QComboBox* AsCombo(const detail::DialogControl* c) {
  return c != nullptr && c->kind == ControlKind::ComboBox ? static_cast<QComboBox*>(c->widget.data()) : nullptr;
}

// In Qt the current entry may carry only the focus frame without being selected; that counts as no
// selection here.
int ListCurSel(const QListWidget* list) {
  QListWidgetItem* item = list->currentItem();
  return item != nullptr && item->isSelected() ? list->row(item) : kErr;
}

// Removes the current entry as well as the selection, so that FirstKeySelects starts again at the
// first entry.
void ListClearSelection(QListWidget* list) {
  list->setCurrentRow(-1);
  list->clearSelection();
}

}  // namespace

int DialogItem::AddString(std::u16string_view text) const { return InsertString(-1, text); }

// Valid places are 0 to the count, the count meaning the end; a negative index appends and a
// larger one fails. Returns the index of the new entry.
int DialogItem::InsertString(int index, std::u16string_view text) const {
  if (QListWidget* list = AsList(control_)) {
    QSignalBlocker block(list);
    if (index < 0) index = list->count();
    if (index > list->count()) return kErr;
    auto* item = new QListWidgetItem(ToQString(text));
    item->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(0));
    list->insertItem(index, item);
    return index;
  }
  if (ListView* view = AsListView(control_)) {
    if (index < 0) index = view->ItemCount();
    return index > view->ItemCount() ? kErr : view->InsertItem(index, text);
  }
  if (QComboBox* combo = AsCombo(control_)) {
    QSignalBlocker block(combo);
    if (index < 0) index = combo->count();
    if (index > combo->count()) return kErr;
    int selected = combo->currentIndex();
    ComboEditKeeper keeper(combo);
    combo->insertItem(index, ToQString(text), QVariant::fromValue<qlonglong>(0));
    // The selection follows its entry: with 2 selected, inserting at 1 makes it 3 and inserting at
    // 3 leaves it 2. With none selected it stays -1.
    keeper.Restore(selected < 0 ? -1 : (selected >= index ? selected + 1 : selected));
    return index;
  }
  return kErr;
}

// Returns the number of entries left. Deleting the selected entry leaves nothing selected, where
// Qt would move on to a neighbour.
int DialogItem::DeleteString(int index) const {
  if (QListWidget* list = AsList(control_)) {
    QSignalBlocker block(list);
    if (index < 0 || index >= list->count()) return kErr;
    // Read first, because takeItem already shifts the current entry.
    bool wasSelected = ListCurSel(list) == index;
    delete list->takeItem(index);
    if (wasSelected) ListClearSelection(list);
    return list->count();
  }
  if (ListView* view = AsListView(control_)) return view->DeleteItem(index) ? view->ItemCount() : kErr;
  if (QComboBox* combo = AsCombo(control_)) {
    QSignalBlocker block(combo);
    if (index < 0 || index >= combo->count()) return kErr;
    int selected = combo->currentIndex();
    ComboEditKeeper keeper(combo);
    combo->removeItem(index);
    keeper.Restore(selected == index || selected < 0 ? -1 : (selected > index ? selected - 1 : selected));
    return combo->count();
  }
  return kErr;
}

void DialogItem::ResetContent() const {
  if (QListWidget* list = AsList(control_)) {
    QSignalBlocker block(list);
    list->clear();
  } else if (ListView* view = AsListView(control_)) {
    view->DeleteAllItems();
  } else if (QComboBox* combo = AsCombo(control_)) {
    QSignalBlocker block(combo);
    combo->clear();
    if (combo->isEditable()) combo->clearEditText();
  }
}

int DialogItem::Count() const {
  if (QListWidget* list = AsList(control_)) return list->count();
  if (ListView* view = AsListView(control_)) return view->ItemCount();
  if (QComboBox* combo = AsCombo(control_)) return combo->count();
  return kErr;
}

int DialogItem::CurSel() const {
  if (QListWidget* list = AsList(control_)) return ListCurSel(list);
  if (ListView* view = AsListView(control_)) return view->SelectedItem() >= 0 ? view->SelectedItem() : kErr;
  if (QComboBox* combo = AsCombo(control_)) return combo->currentIndex() >= 0 ? combo->currentIndex() : kErr;
  return kErr;
}

// An index out of range, such as -1, clears the selection and returns kErr, so that result is
// normal when clearing on purpose.
int DialogItem::SetCurSel(int index) const {
  if (QListWidget* list = AsList(control_)) {
    QSignalBlocker block(list);
    if (index < 0 || index >= list->count()) {
      ListClearSelection(list);
      return kErr;
    }
    list->setCurrentRow(index);
    return index;
  }
  if (ListView* view = AsListView(control_)) {
    const bool inRange = index >= 0 && index < view->ItemCount();
    view->SelectItem(inRange ? index : -1);
    if (inRange) view->EnsureVisible(index);
    return inRange ? index : kErr;
  }
  if (QComboBox* combo = AsCombo(control_)) {
    QSignalBlocker block(combo);
    bool inRange = index >= 0 && index < combo->count();
    combo->setCurrentIndex(inRange ? index : -1);
    if (!inRange && combo->isEditable()) combo->clearEditText();
    return inRange ? index : kErr;
  }
  return kErr;
}

std::u16string DialogItem::ItemText(int index) const {
  if (QListWidget* list = AsList(control_)) {
    QListWidgetItem* item = list->item(index);
    return item != nullptr ? ToU16(item->text()) : std::u16string();
  }
  if (ListView* view = AsListView(control_)) return view->ItemText(index, 0);
  if (QComboBox* combo = AsCombo(control_)) {
    return index >= 0 && index < combo->count() ? ToU16(combo->itemText(index)) : std::u16string();
  }
  return {};
}

// A stored value of -1 looks the same as the kErr of a bad index, so check the index against Count
// if that value is in use.
LPARAM DialogItem::ItemData(int index) const {
  if (QListWidget* list = AsList(control_)) {
    QListWidgetItem* item = list->item(index);
    return item != nullptr ? static_cast<LPARAM>(item->data(Qt::UserRole).toLongLong()) : kErr;
  }
  if (ListView* view = AsListView(control_)) {
    return index >= 0 && index < view->ItemCount() ? view->ItemData(index) : kErr;
  }
  if (QComboBox* combo = AsCombo(control_)) {
    return index >= 0 && index < combo->count() ? static_cast<LPARAM>(combo->itemData(index).toLongLong()) : kErr;
  }
  return kErr;
}

// Returns 0 on success, not the index. The value is kept as a 64-bit integer, which ItemData
// converts back.
int DialogItem::SetItemData(int index, LPARAM data) const {
  QVariant value = QVariant::fromValue<qlonglong>(static_cast<qlonglong>(data));
  if (QListWidget* list = AsList(control_)) {
    QListWidgetItem* item = list->item(index);
    if (item == nullptr) return kErr;
    item->setData(Qt::UserRole, value);
    return 0;
  }
  if (ListView* view = AsListView(control_)) return view->SetItemData(index, data) ? 0 : kErr;
  if (QComboBox* combo = AsCombo(control_)) {
    if (index < 0 || index >= combo->count()) return kErr;
    combo->setItemData(index, value);
    return 0;
  }
  return kErr;
}

// Compares whole texts, ignoring case. The search starts behind the given entry and wraps, so that
// entry comes last: with 4 entries and after at 1, the order is 2, 3, 0, 1. With after at 3 the
// start is 4, which the remainder turns into 0. A negative or too large value starts at the first
// entry.
int DialogItem::FindStringExact(std::u16string_view text, int after) const {
  int count = Count();
  if (count <= 0) return kErr;
  QString wanted = ToQString(text);
  int start = after < 0 || after >= count ? 0 : after + 1;
  for (int n = 0; n < count; ++n) {
    int index = (start + n) % count;
    if (ToQString(ItemText(index)).compare(wanted, Qt::CaseInsensitive) == 0) return index;
  }
  return kErr;
}

}  // namespace ui
