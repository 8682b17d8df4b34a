#include "platform/ui/ColorDialog.h"

#include <QApplication>
#include <QColor>
#include <QColorDialog>

#include "platform/ui/OwnerWindow.h"
#include "platform/ui/ScriptError.h"

namespace ui {

namespace {

// Where no window can be seen (the offscreen and minimal platforms) the dialog would wait
// for a choice nobody can make.
bool NoVisibleScreen() {
  const QString platform = QGuiApplication::platformName();
  return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

// Shows QColorDialog (the platform's own dialog where the theme offers one); without a
// QApplication or a visible screen no dialog can be shown (cancelled).
class QtColorDialogPresenter final : public ColorDialogPresenter {
 public:
  ColorDialogAnswer Present(const ColorDialogRequest& request) override {
    ColorDialogAnswer answer;
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr || NoVisibleScreen()) return answer;
    QColorDialog dialog(QColor(GetRValue(request.initial), GetGValue(request.initial), GetBValue(request.initial)),
                        ResolveOwner(request.owner));
    if (dialog.exec() != QDialog::Accepted) return answer;
    const QColor chosen = dialog.selectedColor();
    if (!chosen.isValid()) return answer;
    answer.ok = true;
    answer.color = RGB(chosen.red(), chosen.green(), chosen.blue());
    return answer;
  }
};

ColorDialogPresenter* g_current = nullptr;

}  // namespace

ColorDialogPresenter& CurrentColorDialogPresenter() {
  static QtColorDialogPresenter qt;
  return g_current != nullptr ? *g_current : qt;
}

ScopedColorDialogPresenter::ScopedColorDialogPresenter(ColorDialogPresenter& presenter) : previous_(g_current) {
  g_current = &presenter;
}

ScopedColorDialogPresenter::~ScopedColorDialogPresenter() { g_current = previous_; }

ColorDialogAnswer ShowColorDialog(const ColorDialogRequest& request) {
  return CurrentColorDialogPresenter().Present(request);
}

ScriptedColorDialogPresenter& ScriptedColorDialogPresenter::Choose(COLORREF color) {
  answers_.push_back(ColorDialogAnswer{true, color});
  return *this;
}

ScriptedColorDialogPresenter& ScriptedColorDialogPresenter::Cancel() {
  answers_.push_back(ColorDialogAnswer{});
  return *this;
}

ColorDialogAnswer ScriptedColorDialogPresenter::Present(const ColorDialogRequest& request) {
  asked_.push_back(request);
  if (answers_.empty()) throw ScriptError("a colour dialog came that no script answers");
  ColorDialogAnswer answer = answers_.front();
  answers_.pop_front();
  return answer;
}

}  // namespace ui
