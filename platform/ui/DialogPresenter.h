// Who runs modal dialogs. The program shows them (QtDialogPresenter, the default); tests
// install a ScriptedDialogPresenter (DialogRunner.h) so that no test waits for a person.
#pragma once

namespace ui {

class Dialog;

class DialogPresenter {
 public:
  virtual ~DialogPresenter() = default;
  // Runs the dialog until it ends and returns its result.
  virtual int Run(Dialog& dialog) = 0;
};

// Shows the dialog modally (QDialog::exec). A dialog that goes away without ending counts
// as cancelled.
class QtDialogPresenter : public DialogPresenter {
 public:
  int Run(Dialog& dialog) override;
};

DialogPresenter& CurrentDialogPresenter();

// Makes `presenter` current for the scope's life and restores the previous one after.
class ScopedDialogPresenter {
 public:
  explicit ScopedDialogPresenter(DialogPresenter& presenter);
  ~ScopedDialogPresenter();
  ScopedDialogPresenter(const ScopedDialogPresenter&) = delete;
  ScopedDialogPresenter& operator=(const ScopedDialogPresenter&) = delete;

 private:
  DialogPresenter* previous_;
};

}  // namespace ui
