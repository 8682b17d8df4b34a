/*
 * Plays a user's actions on a dialog that runs without its modal loop, and reports whatever goes
 * wrong as a ScriptError. An action checks that the control can be reached, changes it, delivers
 * the notification and then runs the idle update, so the next action meets up-to-date enable
 * states. ScriptedDialogPresenter hands each opened dialog the next queued script and insists that
 * the dialog has ended when the script returns.
 */
#include "platform/ui/DialogRunner.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QValidator>

#include "platform/ui/ListView.h"
#include "platform/ui/QtText.h"
#include "platform/ui/ScriptError.h"

namespace ui {

namespace {

std::string Utf8(std::u16string_view text) { return ToQString(text).toStdString(); }

}  // namespace

DialogRunner::DialogRunner(Dialog& dialog) : dialog_(dialog) {
  // When BeginRun answers false there is no running dialog to update, but an error kept by a
  // handler is still collected below. The constructor can therefore throw.
  if (dialog_.BeginRun(true)) dialog_.RunIdleUpdate();
  if (std::string error = dialog_.TakeHandlerError(); !error.empty()) Fail("initialisation: " + error);
}

// Does not return, which is why callers need no return statement after it.
void DialogRunner::Fail(const std::string& why) const {
  throw ScriptError("dialog \"" + Utf8(dialog_.Caption()) + "\": " + why);
}

// The checks go from the broadest cause to the narrowest, so the message names the first thing
// that stops a user. The returned handle is never null.
DialogItem DialogRunner::Reachable(int id, const char* action) const {
  std::string what = std::string(action) + " control " + std::to_string(id);
  if (dialog_.HasEnded()) Fail("cannot " + what + ": the dialog has ended");
  DialogItem item = dialog_.Item(id);
  if (!item) Fail("cannot " + what + ": there is no such control");
  if (!item.IsVisible()) Fail("cannot " + what + ": it is hidden");
  if (!item.IsEnabled()) Fail("cannot " + what + ": it is disabled");
  return item;
}

void DialogRunner::Notify(int id, int code) {
  try {
    dialog_.SendCommand(id, code);
  } catch (const ScriptError&) {
    throw;  // a nested box or dialog without its script: already says what went wrong
  } catch (const std::exception& error) {
    Fail("command " + std::to_string(id) + ": " + error.what());
  }
  AfterAction();
}

void DialogRunner::AfterAction() {
  // Collected before the idle update so that an error from the action itself is reported first;
  // the second collection catches errors raised by the update handlers.
  if (std::string error = dialog_.TakeHandlerError(); !error.empty()) Fail(error);
  dialog_.RunIdleUpdate();
  if (std::string error = dialog_.TakeHandlerError(); !error.empty()) Fail(error);
}

// Replaces the whole text rather than inserting at the caret, and sends one change notification
// however long the text is.
DialogRunner& DialogRunner::Type(int id, std::u16string_view text) {
  DialogItem item = Reachable(id, "type into");
  QWidget* widget = item.Widget();
  if (item.Kind() == ControlKind::Edit) {
    if (auto* line = qobject_cast<QLineEdit*>(widget)) {
      if (line->isReadOnly()) Fail("cannot type into control " + std::to_string(id) + ": it is read-only");
      QString candidate = ToQString(text);
      int position = 0;
      // Only Invalid is refused. An Intermediate text, such as "5" where 10 to 99 is required,
      // passes, since a user could type that far too.
      if (line->validator() != nullptr && line->validator()->validate(candidate, position) == QValidator::Invalid) {
        Fail("control " + std::to_string(id) + " refuses \"" + Utf8(text) + "\"");
      }
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget); plain != nullptr && plain->isReadOnly()) {
      Fail("cannot type into control " + std::to_string(id) + ": it is read-only");
    }
    {
      // Blocked so that the widget does not announce the change in addition to the EN_CHANGE
      // below. The block ends with this scope, before handlers run, so their own changes to the
      // control still signal.
      QSignalBlocker block(widget);
      item.SetText(text);
    }
    Notify(id, EN_CHANGE);
    return *this;
  }
  if (item.Kind() == ControlKind::ComboBox && static_cast<QComboBox*>(widget)->isEditable()) {
    {
      QSignalBlocker block(widget);
      // The line edit inside an editable combo is an object with signals of its own, which
      // blocking the combo does not silence.
      QSignalBlocker blockEdit(static_cast<QComboBox*>(widget)->lineEdit());
      item.SetText(text);
    }
    Notify(id, CBN_EDITCHANGE);
    return *this;
  }
  Fail("cannot type into control " + std::to_string(id) + ": it has no text field");
}

DialogRunner& DialogRunner::Click(int id) {
  DialogItem item = Reachable(id, "click");
  switch (item.Kind()) {
    case ControlKind::Button:
      // A push button has no state to move, so the notification alone makes the click.
      break;
    case ControlKind::CheckBox:
    case ControlKind::RadioButton: {
      // The button's own click moves its state (and its group's); the notification is ours.
      QSignalBlocker block(item.Widget());
      static_cast<QAbstractButton*>(item.Widget())->click();
      break;
    }
    default:
      Fail("cannot click control " + std::to_string(id) + ": it is not a button");
  }
  Notify(id, BN_CLICKED);
  return *this;
}

DialogRunner& DialogRunner::SetCheck(int id, int state) {
  // Each pass clicks like a user, with its own BN_CLICKED, and checks reachability again because a
  // handler may have hidden or disabled the control. Qt steps a three-state box from unchecked
  // through indeterminate to checked, so that change takes two clicks. A control already in the
  // wanted state is not clicked.
  for (int clicks = 0; clicks < 3 && Reachable(id, "check").Check() != state; ++clicks) Click(id);
  // Reached, for instance, when a checked radio button of an exclusive group is asked to become
  // unchecked: clicking it leaves it checked.
  if (Item(id).Check() != state) Fail("control " + std::to_string(id) + " never shows check state " + std::to_string(state));
  return *this;
}

DialogRunner& DialogRunner::Select(int id, int index) {
  DialogItem item = Reachable(id, "select in");
  int code = 0;
  switch (item.Kind()) {
    case ControlKind::ListBox: code = LBN_SELCHANGE; break;
    case ControlKind::ListView: code = LVN_ITEMCHANGED; break;
    case ControlKind::ComboBox: code = CBN_SELCHANGE; break;
    default: Fail("cannot select in control " + std::to_string(id) + ": it is no list");
  }
  // Checked here because SetCurSel would answer a bad index by clearing the selection.
  if (index < 0 || index >= item.Count()) {
    Fail("control " + std::to_string(id) + " has no entry " + std::to_string(index));
  }
  item.SetCurSel(index);
  // SetCurSel notifies nothing, so the notification is sent here, even if the entry was already
  // selected.
  Notify(id, code);
  return *this;
}

DialogRunner& DialogRunner::SelectString(int id, std::u16string_view text) {
  int index = Reachable(id, "select in").FindStringExact(text);
  if (index < 0) Fail("control " + std::to_string(id) + " has no entry \"" + Utf8(text) + "\"");
  return Select(id, index);
}

DialogRunner& DialogRunner::DoubleClick(int id, int index) {
  const ControlKind kind = Reachable(id, "double-click").Kind();
  if (kind != ControlKind::ListBox && kind != ControlKind::ListView) {
    Fail("cannot double-click control " + std::to_string(id) + ": it is no list");
  }
  Select(id, index);
  // The selection handler may have ended the dialog, and then the double-click has nowhere to go.
  if (!Ended()) Notify(id, kind == ControlKind::ListBox ? LBN_DBLCLK : NM_DBLCLK);
  return *this;
}

DialogRunner& DialogRunner::PressKey(int id, int qtKey, Qt::KeyboardModifiers modifiers) {
  QWidget* widget = Reachable(id, "press a key in").Widget();
  // A printable key carries its character, as the keyboard gives it (a list searches by it).
  QString text;
  // Qt's codes in this range equal ASCII, with letters in upper case: Key_A gives "a", or "A" with
  // Shift. With Ctrl or Alt the text stays empty.
  if (qtKey >= Qt::Key_Space && qtKey <= Qt::Key_AsciiTilde && !(modifiers & (Qt::ControlModifier | Qt::AltModifier))) {
    const QChar c(qtKey);
    text = (modifiers & Qt::ShiftModifier) ? QString(c) : QString(c.toLower());
  }
  QKeyEvent press(QEvent::KeyPress, qtKey, modifiers, text);
  // Delivered synchronously and through the application's event filters, so a dialog's
  // accelerators act on it as they do on a real key.
  QCoreApplication::sendEvent(widget, &press);
  if (!Ended()) {
    QKeyEvent release(QEvent::KeyRelease, qtKey, modifiers, text);
    QCoreApplication::sendEvent(widget, &release);
  }
  AfterAction();
  return *this;
}

DialogRunner& DialogRunner::ContextMenu(int id) {
  QWidget* widget = Reachable(id, "ask for the shortcut menu of").Widget();
  QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(0, 0), widget->mapToGlobal(QPoint(0, 0)));
  QCoreApplication::sendEvent(widget, &event);
  AfterAction();
  return *this;
}

DialogRunner& DialogRunner::Escape() {
  if (Ended()) Fail("cannot press Escape: the dialog has ended");
  // Sent as a command without looking up a control, so it works in a dialog that has no Cancel
  // button.
  Notify(IDCANCEL, BN_CLICKED);
  return *this;
}

ScriptedDialogPresenter& ScriptedDialogPresenter::Expect(Script script) {
  scripts_.push_back(std::move(script));
  return *this;
}

int ScriptedDialogPresenter::Run(Dialog& dialog) {
  if (scripts_.empty()) Fail("dialog \"" + Utf8(dialog.Caption()) + "\" opened with no script");
  // Taken off the queue before the dialog starts, so that a dialog opened from inside this one
  // gets the next script.
  Script script = std::move(scripts_.front());
  scripts_.pop_front();
  DialogRunner runner(dialog);
  // Recorded after initialisation, so it is the caption the user would see. A dialog opened during
  // initialisation is therefore listed before its parent.
  captions_.push_back(dialog.Caption());
  // A dialog that ended during its initialisation uses up its script without running it.
  if (!runner.Ended()) script(runner);
  if (!dialog.HasEnded()) Fail("dialog \"" + Utf8(dialog.Caption()) + "\" still open after its script");
  return dialog.Result();
}

void ScriptedDialogPresenter::Fail(const std::string& why) {
  // Stored before throwing, so the failure stays on record even if a handler on the way out
  // catches the exception.
  failures_.push_back(why);
  throw ScriptError(why);
}

}  // namespace ui
