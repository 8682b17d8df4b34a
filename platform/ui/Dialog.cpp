/*
 * Keeps a table of controls by numeric id and turns their toolkit signals into commands keyed by
 * id and notification code. An Add* call builds the widget and hands it to Register, which stores
 * its record, connects its signals and renews the accessible names. A signal runs through
 * NotifyFromControl, which stops exceptions, to SendCommand, which calls the stored handler or
 * applies the default and then asks for an idle update. BeginRun resets the end state before
 * OnInitDialog, and a run ends in done, which sets the flag that stops further updates.
 */
#include "platform/ui/Dialog.h"

#include <QAbstractSpinBox>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <stdexcept>

#include "platform/ui/DialogPresenter.h"
#include "platform/ui/ListView.h"
#include "platform/ui/QtText.h"

namespace ui {

namespace {

// A list box whose entries are all unselected selects its current entry (the first
// without one) on the first movement key, as a list box of the window system does: the
// toolkit would only move the focus frame, and on a list of one entry not even that, so
// the user would hear nothing and OK would stay disabled.
class FirstKeySelects : public QObject {
 public:
  explicit FirstKeySelects(QListWidget* list) : QObject(list), list_(list) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != list_ || event->type() != QEvent::KeyPress || list_->count() == 0) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool move = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Home || key == Qt::Key_End ||
                      key == Qt::Key_PageUp || key == Qt::Key_PageDown;
    if (!move || !list_->selectedItems().isEmpty()) return false;
    const int row = list_->currentRow() >= 0 ? list_->currentRow() : 0;
    // Signals are not blocked here, so the selection reaches the dialog as LBN_SELCHANGE like any
    // choice of the user.
    list_->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    // The key is used up; passed on, it would also move the list. With three entries and none
    // current, the first Down selects row 0 and the second moves to row 1.
    return true;
  }

 private:
  QListWidget* list_;
};

}  // namespace

Dialog::Dialog(QWidget* parent) : QDialog(parent) {}

// Disconnecting by receiver works because ConnectNotifications names this dialog as the context of
// its connections. findChildren searches the whole tree, so controls inside containers are reached
// too.
Dialog::~Dialog() {
  // The base class deletes the controls after this object's members are gone; a control
  // that signals while it dies must not reach a handler.
  for (QObject* child : findChildren<QObject*>()) QObject::disconnect(child, nullptr, this, nullptr);
}

// The widget must be fully set up by now, because the signals connected depend on it. Records are
// held by pointer and never removed, so the returned reference and the pointers inside DialogItem
// stay valid while the dialog lives, even when controls_ grows.
detail::DialogControl& Dialog::Register(int id, ControlKind kind, std::u16string_view className, QWidget* widget) {
  Q_ASSERT_X(id == IDC_STATIC || !Item(id), "ui::Dialog", "control id registered twice");
  auto control = std::make_unique<detail::DialogControl>();
  control->id = id;
  control->kind = kind;
  control->className = std::u16string(className);
  control->widget = widget;
  control->dialog = this;
  if (widget->objectName().isEmpty()) widget->setObjectName(QStringLiteral("control_%1").arg(id));
  controls_.push_back(std::move(control));
  detail::DialogControl& registered = *controls_.back();
  ConnectNotifications(registered);
  RefreshAccessibleNames();
  return registered;
}

QLabel* Dialog::AddStatic(int id, std::u16string_view text) {
  auto* label = new QLabel(ToQString(text), this);
  label->setTextFormat(Qt::PlainText);  // texts are never markup, whatever they hold
  Register(id, ControlKind::Static, u"Static", label);
  return label;
}

// numberOnly affects the single-line form only. Both forms have the kind Edit; later code tells
// them apart by a cast to QPlainTextEdit.
QWidget* Dialog::AddEdit(int id, EditOptions options) {
  QWidget* widget = nullptr;
  if (options.multiLine) {
    auto* edit = new QPlainTextEdit(this);
    edit->setTabChangesFocus(true);
    edit->setReadOnly(options.readOnly);
    widget = edit;
  } else {
    auto* edit = new QLineEdit(this);
    edit->setReadOnly(options.readOnly);
    if (options.numberOnly) {
      edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    }
    widget = edit;
  }
  Register(id, ControlKind::Edit, u"Edit", widget);
  return widget;
}

QPushButton* Dialog::AddButton(int id, std::u16string_view text, bool isDefault) {
  auto* button = new QPushButton(ToQString(text), this);
  button->setDefault(isDefault);
  Register(id, ControlKind::Button, u"Button", button);
  return button;
}

QCheckBox* Dialog::AddCheckBox(int id, std::u16string_view text, bool threeState) {
  auto* box = new QCheckBox(ToQString(text), this);
  box->setTristate(threeState);
  Register(id, ControlKind::CheckBox, u"Button", box);
  return box;
}

// The first radio button opens a group even when startsGroup is false. The group does not depend
// on the widgets' parents, so radio buttons moved into different containers still exclude one
// another.
QRadioButton* Dialog::AddRadioButton(int id, std::u16string_view text, bool startsGroup) {
  auto* radio = new QRadioButton(ToQString(text), this);
  if (startsGroup || radioGroup_ == nullptr) radioGroup_ = new QButtonGroup(this);
  radioGroup_->addButton(radio);
  Register(id, ControlKind::RadioButton, u"Button", radio);
  return radio;
}

QGroupBox* Dialog::AddGroupBox(int id, std::u16string_view text) {
  auto* group = new QGroupBox(ToQString(text), this);
  Register(id, ControlKind::GroupBox, u"Button", group);
  return group;
}

QListWidget* Dialog::AddListBox(int id) {
  auto* list = new QListWidget(this);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->installEventFilter(new FirstKeySelects(list));
  Register(id, ControlKind::ListBox, u"ListBox", list);
  return list;
}

// setEditable must come before Register: the edit field exists only from then on, and
// ConnectNotifications connects CBN_EDITCHANGE only if it finds one.
QComboBox* Dialog::AddComboBox(int id, ComboStyle style) {
  auto* combo = new QComboBox(this);
  if (style == ComboStyle::DropDown) {
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);  // typed text never becomes an entry
  }
  Register(id, ControlKind::ComboBox, u"ComboBox", combo);
  return combo;
}

ListView* Dialog::AddListView(int id) {
  auto* view = new ListView(this);
  Register(id, ControlKind::ListView, u"SysListView32", view);
  return view;
}

// No signals are connected for this kind, so the derived dialog has to do that itself.
void Dialog::AddCustom(int id, QWidget* widget, std::u16string_view className) {
  if (widget->parentWidget() == nullptr) widget->setParent(this);
  Register(id, ControlKind::Custom, className, widget);
}

void Dialog::ConnectNotifications(const detail::DialogControl& control) {
  const int id = control.id;
  QWidget* widget = control.widget;
  auto notify = [this, id](int code) { return [this, id, code] { NotifyFromControl(id, code); }; };
  switch (control.kind) {
    case ControlKind::Button:
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
      // clicked comes from the user or from click(), not from setChecked, so DialogItem::SetCheck
      // causes no BN_CLICKED.
      connect(static_cast<QAbstractButton*>(widget), &QAbstractButton::clicked, this, notify(BN_CLICKED));
      break;
    case ControlKind::Edit:
      if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) {
        connect(plain, &QPlainTextEdit::textChanged, this, notify(EN_CHANGE));
      } else {
        connect(static_cast<QLineEdit*>(widget), &QLineEdit::textChanged, this, notify(EN_CHANGE));
      }
      break;
    case ControlKind::ListBox: {
      auto* list = static_cast<QListWidget*>(widget);
      // Not currentRowChanged: the row becomes current before it is selected.
      connect(list, &QListWidget::itemSelectionChanged, this, notify(LBN_SELCHANGE));
      connect(list, &QListWidget::itemDoubleClicked, this, notify(LBN_DBLCLK));
      break;
    }
    case ControlKind::ComboBox: {
      auto* combo = static_cast<QComboBox*>(widget);
      connect(combo, &QComboBox::currentIndexChanged, this, notify(CBN_SELCHANGE));
      if (QLineEdit* edit = combo->lineEdit()) connect(edit, &QLineEdit::textEdited, this, notify(CBN_EDITCHANGE));
      break;
    }
    case ControlKind::ListView:
      static_cast<ListView*>(widget)->SetNotify([this, id](int code) { NotifyFromControl(id, code); });
      break;
    case ControlKind::Static:
    case ControlKind::GroupBox:
    case ControlKind::Custom:
      break;
  }
}

void Dialog::SetLabel(int id, QLabel* label) {
  for (auto& control : controls_) {
    if (control->id != id) continue;
    control->label = label;
    if (label != nullptr) label->setBuddy(control->widget);
  }
  RefreshAccessibleNames();
}

void Dialog::SetAccessibleName(int id, std::u16string_view name) {
  for (auto& control : controls_) {
    if (control->id == id) control->accessibleName = std::u16string(name);
  }
  RefreshAccessibleNames();
}

// Recomputes the names from the current texts: an explicit name first, even an empty one, then the
// label, then the control's own text. A label &Name: gives its edit the name Name:. Edits, lists
// and combos without a label get an empty name, which is how UnnamedItems finds them. Nothing
// watches the labels, so text changed directly on a QLabel needs another call; DialogItem::SetText
// makes it.
void Dialog::RefreshAccessibleNames() {
  for (const auto& control : controls_) {
    if (control->widget == nullptr) continue;
    std::u16string name;
    if (control->accessibleName) {
      name = *control->accessibleName;
    } else if (control->label != nullptr) {
      name = StripMnemonic(ToU16(control->label->text()));
    } else {
      switch (control->kind) {
        case ControlKind::Static:
        case ControlKind::Button:
        case ControlKind::CheckBox:
        case ControlKind::RadioButton:
        case ControlKind::GroupBox:
          name = StripMnemonic(DialogItem(control.get()).Text());
          break;
        default:
          break;
      }
    }
    control->widget->setAccessibleName(ToQString(name));
    // A spin box's text field is a child of its own that a screen reader lists apart:
    // it answers to the spin box's name.
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(control->widget)) {
      if (auto* field = spin->findChild<QLineEdit*>()) field->setAccessibleName(ToQString(name));
    }
  }
}

DialogItem Dialog::Item(int id) const {
  for (const auto& control : controls_) {
    if (control->id == id && control->widget != nullptr) return DialogItem(control.get());
  }
  return {};
}

std::vector<DialogItem> Dialog::Items() const {
  std::vector<DialogItem> items;
  for (const auto& control : controls_) {
    if (control->widget != nullptr) items.emplace_back(control.get());
  }
  return items;
}

namespace {

// The registered control that `widget` belongs to (a combo's inner edit belongs to the combo).
detail::DialogControl* OwningControl(const std::vector<std::unique_ptr<detail::DialogControl>>& controls,
                                     const QWidget* dialog, QWidget* widget) {
  // Climbs from the innermost widget, so the nearest registered ancestor wins: a button inside a
  // registered group box resolves to the button.
  for (; widget != nullptr && widget != dialog; widget = widget->parentWidget()) {
    for (const auto& control : controls) {
      if (control->widget == widget) return control.get();
    }
  }
  return nullptr;
}

}  // namespace

DialogItem Dialog::NextTabStop(DialogItem from) const {
  QWidget* start = from ? from.Widget() : const_cast<Dialog*>(this);
  // The focus chain is a ring that also holds the inner parts of controls, so the walk ends when
  // it is back at the start.
  for (QWidget* w = start->nextInFocusChain(); w != nullptr && w != start; w = w->nextInFocusChain()) {
    detail::DialogControl* control = OwningControl(controls_, this, w);
    if (control == nullptr || control->widget == start) continue;
    QWidget* candidate = control->widget;
    // Measured relative to the dialog, so the answer does not depend on the dialog being shown;
    // BeginRun asks before that.
    if ((candidate->focusPolicy() & Qt::TabFocus) && candidate->isEnabledTo(this) && candidate->isVisibleTo(this)) {
      return DialogItem(control);
    }
  }
  return {};
}

DialogItem Dialog::FocusItem() const {
  detail::DialogControl* control = OwningControl(controls_, this, focusWidget());
  return control != nullptr ? DialogItem(control) : DialogItem();
}

std::vector<DialogItem> Dialog::UnnamedItems() const {
  std::vector<DialogItem> unnamed;
  for (const DialogItem& item : Items()) {
    // A static's text is what it says; an empty one has nothing to announce.
    if (item.Kind() != ControlKind::Static && item.AccessibleName().empty()) unnamed.push_back(item);
  }
  return unnamed;
}

std::u16string Dialog::Caption() const { return ToU16(windowTitle()); }

void Dialog::SetCaption(std::u16string_view caption) { setWindowTitle(ToQString(caption)); }

void Dialog::EnsureLaidOut() {
  if (isVisible()) return;
  if (!testAttribute(Qt::WA_Resized)) {
    adjustSize();
    // Not a size the dialog keeps: showing it fits it again to what is visible by then.
    setAttribute(Qt::WA_Resized, false);
  }
  // A hidden window's layout is otherwise computed only on showing, and the controls would report
  // stale rectangles.
  if (layout() != nullptr) layout()->activate();
}

void Dialog::OnCommand(int id, int code, CommandHandler handler) { commands_[{id, code}] = std::move(handler); }

bool Dialog::HasCommandHandler(int id, int code) const { return commands_.count({id, code}) != 0; }

// A registered handler takes over fully: IDOK with a handler closes nothing unless that handler
// ends the dialog. The default applies to BN_CLICKED only.
void Dialog::SendCommand(int id, int code) {
  auto found = commands_.find({id, code});
  if (found != commands_.end()) {
    CommandHandler handler = found->second;  // a copy: the handler may replace itself
    handler();
  } else if (code == BN_CLICKED && (id == IDOK || id == IDCANCEL)) {
    EndDialog(id);
  }
  ScheduleIdleUpdate();
}

// Entry point for control signals. Qt does not support exceptions crossing its event dispatch, so
// they end here; only the latest message is kept.
void Dialog::NotifyFromControl(int id, int code) {
  try {
    SendCommand(id, code);
  } catch (const std::exception& error) {
    handlerError_ = error.what();
    qCritical("dialog command %d (code %d) failed: %s", id, code, error.what());
  } catch (...) {
    handlerError_ = "unknown exception";
    qCritical("dialog command %d (code %d) failed", id, code);
  }
}

std::string Dialog::TakeHandlerError() { return std::exchange(handlerError_, std::string()); }

void Dialog::OnUpdate(int id, UpdateHandler handler) { updates_[id] = std::move(handler); }

void Dialog::ScheduleIdleUpdate() {
  // A scripted run calls RunIdleUpdate itself after each step.
  if (scripted_ || idlePending_ || ended_) return;
  idlePending_ = true;
  QTimer::singleShot(0, this, [this] {
    // Cleared before the handlers run, so that a command sent from one of them can schedule
    // another pass.
    idlePending_ = false;
    try {
      RunIdleUpdate();
    } catch (const std::exception& error) {
      handlerError_ = error.what();
      qCritical("dialog update failed: %s", error.what());
    }
  });
}

// Visits the controls in creation order. A CommandUpdate carries what the handler set, and
// ApplyUpdate leaves the rest of the control alone. IDC_STATIC is skipped because that id names no
// single control.
void Dialog::RunIdleUpdate() {
  if (ended_) return;
  // By index: a handler may add controls.
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    const detail::DialogControl& control = *controls_[i];
    if (control.widget == nullptr || control.id == IDC_STATIC) continue;
    CommandUpdate update(control.id);
    auto found = updates_.find(control.id);
    if (found != updates_.end()) {
      UpdateHandler handler = found->second;
      handler(update);
    }
    // Applies only where the handler left the enabled state open, so an explicit decision wins. A
    // button 1001 without a BN_CLICKED handler is disabled, while IDOK and IDCANCEL stay enabled
    // through their default action.
    if (disableButtonsWithoutHandler_ && control.kind == ControlKind::Button && !update.Enabled()) {
      bool handled = control.id == IDOK || control.id == IDCANCEL || HasCommandHandler(control.id, BN_CLICKED);
      update.Enable(handled);
    }
    ApplyUpdate(control, update);
  }
}

void Dialog::ApplyUpdate(const detail::DialogControl& control, const CommandUpdate& update) {
  DialogItem item(const_cast<detail::DialogControl*>(&control));
  if (update.Enabled()) item.Enable(*update.Enabled());
  if (update.Check()) item.SetCheck(*update.Check());
  // Writing an equal text again would lose the caret and selection of an edit while the user
  // types.
  if (update.Text() && item.Text() != *update.Text()) item.SetText(*update.Text());
}

void Dialog::EndDialog(int result) { done(result); }

// EndDialog and QDialog::done meet here. The state is stored first because the base call emits
// finished, whose receivers may ask HasEnded or Result.
void Dialog::done(int result) {
  ended_ = true;
  result_ = result;
  QDialog::done(result);
}

int Dialog::DoModal() { return CurrentDialogPresenter().Run(*this); }

bool Dialog::BeginRun(bool scripted) {
  scripted_ = scripted;
  ended_ = false;
  result_ = -1;
  handlerError_.clear();
  bool defaultFocus = OnInitDialog();
  // EndDialog inside OnInitDialog has already stored the result, so there is nothing left to show
  // or focus.
  if (ended_) return false;
  if (defaultFocus) {
    if (DialogItem first = NextTabStop({})) first.SetFocus();
  }
  return true;
}

// The base reject is not called, so the dialog stays open unless the command ends it. A handler of
// IDCANCEL must use EndDialog, since calling reject would run the same handler again.
void Dialog::reject() { NotifyFromControl(IDCANCEL, BN_CLICKED); }

void Dialog::accept() { NotifyFromControl(IDOK, BN_CLICKED); }

}  // namespace ui
