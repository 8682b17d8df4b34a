#include "platform/ui/DialogPresenter.h"

#include <QApplication>
#include <QEvent>
#include <stdexcept>

#include "platform/ui/Dialog.h"

namespace ui {

namespace {

DialogPresenter* g_current = nullptr;

DialogPresenter& QtPresenter() {
  static QtDialogPresenter presenter;
  return presenter;
}

// Asks for an idle update after each input event inside the dialog, as the modal loop of
// Windows kicks idle processing whenever its queue runs empty: update handlers may depend on
// state no notification reports (the focus, an embedded control's contents).
class IdleKicker : public QObject {
 public:
  explicit IdleKicker(Dialog& dialog) : dialog_(dialog) { qApp->installEventFilter(this); }
  ~IdleKicker() override { qApp->removeEventFilter(this); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyRelease:
      case QEvent::MouseButtonRelease:
      case QEvent::FocusIn:
        if (auto* widget = qobject_cast<QWidget*>(watched); widget != nullptr && widget->window() == &dialog_) {
          dialog_.ScheduleIdleUpdate();
        }
        break;
      default:
        break;
    }
    return false;
  }

 private:
  Dialog& dialog_;
};

}  // namespace

int QtDialogPresenter::Run(Dialog& dialog) {
  try {
    if (!dialog.BeginRun(false)) return dialog.Result();
  } catch (const std::exception& error) {
    qCritical("dialog initialisation failed: %s", error.what());
    return -1;  // as a dialog that could not be created
  }
  dialog.RunIdleUpdate();
  IdleKicker kicker(dialog);
  dialog.exec();
  return dialog.HasEnded() ? dialog.Result() : IDCANCEL;
}

DialogPresenter& CurrentDialogPresenter() { return g_current != nullptr ? *g_current : QtPresenter(); }

ScopedDialogPresenter::ScopedDialogPresenter(DialogPresenter& presenter) : previous_(g_current) {
  g_current = &presenter;
}

ScopedDialogPresenter::~ScopedDialogPresenter() { g_current = previous_; }

}  // namespace ui
