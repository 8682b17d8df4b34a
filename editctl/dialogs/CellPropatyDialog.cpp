/*
 * Hosts the borders page and, unless the table is an array table, the colours page as tabs above
 * one shared pair of OK and Cancel buttons. The constructor builds the tabs, OnInitDialog starts a
 * run of each offered page, and OnOK collects the font choice before it ends the dialog. The
 * arrayTable flag is fixed at construction and is tested at each of these steps, so tabs, run and
 * collection agree.
 */
#include "editctl/dialogs/CellPropatyDialog.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "editctl/base/UiLanguage.h"
#include "platform/win/UiText.h"

namespace {

using namespace cell_propaty;

enum class Text { Caption, BordersTab, ColorsTab, Pages, Ok, Cancel };
constexpr UiText kTexts[] = {
    {u"セルの設定", u"Cell Settings"},
    {u"罫線と文字位置", u"Borders and Text Position"},
    {u"フォントと色", u"Font and Colours"},
    {u"設定のページ", u"Settings pages"},
    {u"OK", u"OK"},
    {u"キャンセル", u"Cancel"},
};

std::u16string Words(Text which) { return std::u16string(UiTextOf(kTexts, which).In(IsJapaneseThreadLocale())); }

}  // namespace

CCellPropatyDlg::CCellPropatyDlg(QWidget* parent, bool arrayTable) : ui::Dialog(parent), arrayTable(arrayTable) {
  SetCaption(Words(Text::Caption));
  tabs_ = new QTabWidget(this);
  AddCustom(kIdTabs, tabs_, u"SysTabControl32");
  SetAccessibleName(kIdTabs, Words(Text::Pages));
  // The pages are child windows of the tab host, not dialogs of their own.
  formatPage.setWindowFlags(Qt::Widget);
  colorPage.setWindowFlags(Qt::Widget);
  tabs_->addTab(&formatPage, QString::fromStdU16String(Words(Text::BordersTab)));
  if (!arrayTable) {
    tabs_->addTab(&colorPage, QString::fromStdU16String(Words(Text::ColorsTab)));
  } else {
    // colorPage is a member and so exists even when it is not offered; as a hidden child it
    // appears neither as a tab nor as a window.
    colorPage.setParent(this);
    colorPage.hide();
  }
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(AddButton(IDOK, Words(Text::Ok), true));
  buttons->addWidget(AddButton(IDCANCEL, Words(Text::Cancel)));
  auto* main = new QVBoxLayout(this);
  main->addWidget(tabs_);
  main->addLayout(buttons);
  OnClicked(IDOK, [this] { OnOK(); });
}

bool CCellPropatyDlg::OnInitDialog() {
  formatPage.BeginRun(IsScripted());
  if (!arrayTable) colorPage.BeginRun(IsScripted());
  tabs_->setCurrentIndex(0);
  return true;
}

int CCellPropatyDlg::PageCount() const { return tabs_->count(); }

void CCellPropatyDlg::ChoosePage(int index) {
  // An index outside the tabs is ignored: with an array table only 0 is valid, and 1 changes
  // nothing.
  if (index >= 0 && index < tabs_->count()) tabs_->setCurrentIndex(index);
}

int CCellPropatyDlg::CurrentPage() const { return tabs_->currentIndex(); }

void CCellPropatyDlg::OnOK() {
  // The font page's values are read from its controls as the dialog closes.
  if (!arrayTable) colorPage.TakeFontChoice();
  EndDialog(IDOK);
}
