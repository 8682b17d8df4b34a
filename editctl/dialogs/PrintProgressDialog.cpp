#include "editctl/dialogs/PrintProgressDialog.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "editctl/base/UiLanguage.h"
#include "platform/ui/OwnerWindow.h"
#include "platform/win/UiText.h"
#include "platform/win/Window.h"

namespace {

using namespace print_progress;

enum class Text { Caption, Page, Cancel };
constexpr UiText kTexts[] = {
    {u"印刷中", u"Printing"},
    {u"%1/%2ページを印刷中", u"Printing page %1 of %2"},
    {u"キャンセル", u"Cancel"},
};

std::u16string Words(Text which) { return std::u16string(UiTextOf(kTexts, which).In(IsJapaneseThreadLocale())); }

}  // namespace

CPrintProgressDlg::CPrintProgressDlg(HWND owner) : ui::Dialog(ui::ResolveOwner(owner)), owner_(owner) {
  SetCaption(Words(Text::Caption));
  QLabel* text = AddStatic(kIdText, u"");
  text->setAlignment(Qt::AlignCenter);
  text->setMinimumWidth(240);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(AddButton(IDCANCEL, Words(Text::Cancel), true));
  buttons->addStretch();
  auto* main = new QVBoxLayout(this);
  main->addWidget(text);
  main->addLayout(buttons);
  // Escape, the close button and Cancel all come here; the dialog stays until the job ends.
  OnClicked(IDCANCEL, [this] { Cancel(); });
  setWindowFlag(Qt::WindowCloseButtonHint, false);
  // Input to every other window waits while the pages go out, yet the job goes on.
  setWindowModality(Qt::ApplicationModal);
  if (owner_ != nullptr && IsWindow(owner_)) {
    ownerWasEnabled_ = IsWindowEnabled(owner_) != FALSE;
    EnableWindow(owner_, FALSE);
  }
  BeginRun(false);
  show();
}

CPrintProgressDlg::~CPrintProgressDlg() {
  hide();
  if (ownerWasEnabled_ && IsWindow(owner_)) EnableWindow(owner_, TRUE);
}

void CPrintProgressDlg::ShowPage(int page, int count) {
  const QString text = QString::fromStdU16String(Words(Text::Page)).arg(page + 1).arg(count);
  Item(kIdText).SetText(text.toStdU16String());
  Item(kIdText).Widget()->setAccessibleName(text);
}

bool CPrintProgressDlg::PumpAndCheckCancel() {
  if (QCoreApplication::instance() != nullptr) QCoreApplication::processEvents(QEventLoop::AllEvents);
  return cancelled_;
}

void CPrintProgressDlg::Cancel() {
  cancelled_ = true;
  Item(IDCANCEL).Enable(false);
}
