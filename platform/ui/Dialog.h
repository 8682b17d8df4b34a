// The dialog base: a QDialog whose controls are registered under numeric ids, so that a
// dialog's logic reads like a dialog procedure (get a control by id, set its text, react to
// a command by id, end with a result).
//
// Stands in for the dialog class of the Windows class library. A derived dialog creates its
// controls in its constructor with the Add* calls (placing them with Qt layouts or SetRect),
// registers command and update handlers, and overrides OnInitDialog to fill them. A dialog
// owned by a window of the window layer takes ResolveOwner(owner) as its parent.
//
// Behaviours kept:
// - Notifications come as (control id, notification code); a click on IDOK or IDCANCEL
//   without a handler ends the dialog with that id. Escape and closing the window are the
//   IDCANCEL command, so a handler that does not end the dialog keeps it open.
// - At idle time (after each command and user action), update handlers set their control's
//   enabled state, check and text; optionally, push buttons with no command handler are
//   disabled, as the class library's dialog-control update does.
// - Every control has an accessible name: the text of its label (SetLabel), or its own
//   text for statics, buttons and groups, or one set with SetAccessibleName. Screen-reader
//   users rely on this, so UnnamedItems() lets tests check it.
// - DoModal goes through the current dialog presenter (DialogPresenter.h): the Qt presenter
//   shows the dialog, tests run it with a scripted runner without showing it.
// - No exception leaves a handler into the toolkit: one thrown by a handler that a control's
//   own signal ran is logged and kept for TakeHandlerError (the scripted runner rethrows it).
#pragma once

#include <QDialog>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ui/CommandUpdate.h"
#include "platform/ui/DialogItem.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace ui {

class ListView;

// The id of statics that code never addresses; any number of controls may share it.
inline constexpr int IDC_STATIC = -1;

struct EditOptions {
  bool multiLine = false;   // a QPlainTextEdit; its text uses CR LF line ends
  bool numberOnly = false;  // accepts digits only
  bool readOnly = false;
};

enum class ComboStyle { DropDown, DropDownList };  // with an edit field, or a list only

class Dialog : public QDialog {
 public:
  explicit Dialog(QWidget* parent = nullptr);
  ~Dialog() override;

  // Building. Each control is created as a child of the dialog (a layout may reparent it)
  // and registered under its id; ids other than IDC_STATIC are unique within the dialog.
  QLabel* AddStatic(int id, std::u16string_view text);
  QWidget* AddEdit(int id, EditOptions options = {});  // QLineEdit, or QPlainTextEdit when multi-line
  QPushButton* AddButton(int id, std::u16string_view text, bool isDefault = false);
  QCheckBox* AddCheckBox(int id, std::u16string_view text, bool threeState = false);
  // A radio button joins the group of the previous one unless it starts a group; within a
  // group, checking one unchecks the others.
  QRadioButton* AddRadioButton(int id, std::u16string_view text, bool startsGroup = false);
  QGroupBox* AddGroupBox(int id, std::u16string_view text);
  QListWidget* AddListBox(int id);
  QComboBox* AddComboBox(int id, ComboStyle style = ComboStyle::DropDownList);
  // A list view in report style ("SysListView32"); its notifications come by id and code.
  ListView* AddListView(int id);
  // Any other widget (an embedded window, a tab control, ...) under a Windows class name.
  void AddCustom(int id, QWidget* widget, std::u16string_view className);

  // `label` names control `id`: its mnemonic moves the focus there and its text (without
  // mnemonics) is the control's accessible name.
  void SetLabel(int id, QLabel* label);
  void SetAccessibleName(int id, std::u16string_view name);
  void RefreshAccessibleNames();

  DialogItem Item(int id) const;
  std::vector<DialogItem> Items() const;  // in creation order (the z-order)
  // The next control after `from` that takes the focus by Tab, is enabled and visible,
  // wrapping around; the first such control for a null `from`; null when there is none.
  DialogItem NextTabStop(DialogItem from) const;
  DialogItem FocusItem() const;
  // Controls without an accessible name (tests require none).
  std::vector<DialogItem> UnnamedItems() const;

  std::u16string Caption() const;
  void SetCaption(std::u16string_view caption);
  // Lays the dialog out at its size hint when it has not been shown, so that control
  // rectangles mean something before the dialog appears.
  void EnsureLaidOut();

  // Commands and notifications by (control id, notification code).
  using CommandHandler = std::function<void()>;
  void OnCommand(int id, int code, CommandHandler handler);
  void OnClicked(int id, CommandHandler handler) { OnCommand(id, BN_CLICKED, std::move(handler)); }
  bool HasCommandHandler(int id, int code) const;
  // Runs the handler of (id, code) as if the control had sent it; exceptions propagate.
  void SendCommand(int id, int code);

  // Idle-time update handlers, one per control id.
  using UpdateHandler = std::function<void(CommandUpdate&)>;
  void OnUpdate(int id, UpdateHandler handler);
  void SetDisableButtonsWithoutHandler(bool on) { disableButtonsWithoutHandler_ = on; }
  void RunIdleUpdate();
  // Runs the update handlers once the event loop is idle (several requests, one pass); a
  // scripted run ignores this, since its runner updates after each step.
  void ScheduleIdleUpdate();

  // Ends the run with `result` once the current handler returns. Dialogs end this way (or
  // through QDialog::done, which comes here too), never by accept() or reject(), which are
  // the IDOK and IDCANCEL commands.
  void EndDialog(int result);
  bool HasEnded() const { return ended_; }
  int Result() const { return result_; }

  // Runs the dialog modally through the current presenter; the result of EndDialog.
  int DoModal();

  // For presenters: starts a run (clears the end state, runs OnInitDialog); false when the
  // dialog ended during its initialisation. `scripted` runs without the toolkit's idle timer.
  bool BeginRun(bool scripted);
  bool IsScripted() const { return scripted_; }
  // The message of the last exception a handler threw from a control's signal, then clears it.
  std::string TakeHandlerError();

 protected:
  // Fills the controls when a run starts; may end the dialog at once. Return false when it
  // placed the focus itself.
  virtual bool OnInitDialog() { return true; }

  void reject() override;  // Escape and the close button: the IDCANCEL command
  void accept() override;  // the IDOK command
  void done(int result) override;

 private:
  detail::DialogControl& Register(int id, ControlKind kind, std::u16string_view className, QWidget* widget);
  void ConnectNotifications(const detail::DialogControl& control);
  void NotifyFromControl(int id, int code);
  void ApplyUpdate(const detail::DialogControl& control, const CommandUpdate& update);

  std::vector<std::unique_ptr<detail::DialogControl>> controls_;
  std::map<std::pair<int, int>, CommandHandler> commands_;
  std::map<int, UpdateHandler> updates_;
  QButtonGroup* radioGroup_ = nullptr;
  bool disableButtonsWithoutHandler_ = false;
  bool idlePending_ = false;
  bool scripted_ = false;
  bool ended_ = false;
  int result_ = -1;
  std::string handlerError_;
};

}  // namespace ui
