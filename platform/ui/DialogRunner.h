// Running dialogs in tests without showing them.
//
// DialogRunner opens a dialog as DoModal would (its OnInitDialog and an idle update run)
// and then acts as the user by control id: typing into an edit, clicking a button or check
// box, choosing a list entry. Each action sends the notification the user's action would
// send and is followed by an idle update, as in the real modal loop. An action the user
// could not do (the dialog has ended, the control is missing, hidden or disabled, or is of
// the wrong kind) is a ScriptError, and so is an exception a handler let out.
//
// ScriptedDialogPresenter runs each dialog that library code opens with DoModal through
// the next queued script; a dialog with no script, or still open when its script is done,
// is a ScriptError.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Dialog.h"
#include "platform/ui/DialogPresenter.h"

namespace ui {

class DialogRunner {
 public:
  explicit DialogRunner(Dialog& dialog);
  DialogRunner(const DialogRunner&) = delete;
  DialogRunner& operator=(const DialogRunner&) = delete;

  // Replaces the text of an edit (EN_CHANGE) or of an editable combo's field (CBN_EDITCHANGE).
  DialogRunner& Type(int id, std::u16string_view text);
  // A push button sends BN_CLICKED; a check box first moves to its next state, a radio
  // button first becomes the checked one of its group.
  DialogRunner& Click(int id);
  // Clicks a check box until it shows `state` (nothing when it already does).
  DialogRunner& SetCheck(int id, int state);
  // Chooses entry `index` of a list (LBN_SELCHANGE), list view (LVN_ITEMCHANGED) or combo
  // (CBN_SELCHANGE).
  DialogRunner& Select(int id, int index);
  // Chooses the entry with this text (compared as FindStringExact does).
  DialogRunner& SelectString(int id, std::u16string_view text);
  // Chooses entry `index` of a list and double-clicks it (LBN_SELCHANGE, LBN_DBLCLK; a
  // list view's NM_DBLCLK).
  DialogRunner& DoubleClick(int id, int index);
  // Presses a Qt key with modifiers in the control, as the user does with the focus there:
  // the control's own key handling runs (and what it notifies).
  DialogRunner& PressKey(int id, int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  // Asks for the control's shortcut menu from the keyboard (the menu key).
  DialogRunner& ContextMenu(int id);
  // The Escape key: the IDCANCEL command.
  DialogRunner& Escape();

  bool Ended() const { return dialog_.HasEnded(); }
  int Result() const { return dialog_.Result(); }
  Dialog& dialog() const { return dialog_; }
  DialogItem Item(int id) const { return dialog_.Item(id); }

 private:
  DialogItem Reachable(int id, const char* action) const;
  [[noreturn]] void Fail(const std::string& why) const;
  void Notify(int id, int code);
  // What follows every action: a handler's failure is the script's, then the idle update.
  void AfterAction();

  Dialog& dialog_;
};

class ScriptedDialogPresenter : public DialogPresenter {
 public:
  using Script = std::function<void(DialogRunner&)>;

  // Queues the script for the next dialog run.
  ScriptedDialogPresenter& Expect(Script script);

  int Run(Dialog& dialog) override;

  // The caption of every dialog run (after its initialisation), in order.
  const std::vector<std::u16string>& Captions() const { return captions_; }
  std::size_t PendingScripts() const { return scripts_.size(); }
  const std::vector<std::string>& Failures() const { return failures_; }

 private:
  [[noreturn]] void Fail(const std::string& why);

  std::deque<Script> scripts_;
  std::vector<std::u16string> captions_;
  std::vector<std::string> failures_;
};

}  // namespace ui
