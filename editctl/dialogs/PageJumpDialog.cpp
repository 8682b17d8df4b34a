/*
 * Fills a list with one line per page and hands back the line the user picked. AskPageJump builds
 * the dialog and runs it modally; OnInitDialog fills the list from pageCount, and OnOK stores the
 * choice in selected before it closes. Lines are added in page order, so a list index serves
 * directly as the page index and no item data is needed.
 */
#include "editctl/dialogs/PageJumpDialog.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "editctl/base/UiLanguage.h"
#include "platform/ui/OwnerWindow.h"
#include "platform/win/UiText.h"

namespace {

using namespace page_jump;

enum class Text { Caption, Pages, Entry, Jump, Cancel };
constexpr UiText kTexts[] = {
    {u"ページ選択", u"Go to Page"}, {u"ページ", u"Pages"}, {u" %1ページ", u" Page %1"},
    {u"ジャンプ", u"Go"},           {u"キャンセル", u"Cancel"},
};

std::u16string Words(Text which) { return std::u16string(UiTextOf(kTexts, which).In(IsJapaneseThreadLocale())); }

}  // namespace

CPageJumpDlg::CPageJumpDlg(QWidget* parent, int pageCount, int current)
    : ui::Dialog(parent), pageCount(pageCount), selected(current) {
  SetCaption(Words(Text::Caption));
  QListWidget* list = AddListBox(kIdPages);
  SetAccessibleName(kIdPages, Words(Text::Pages));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(AddButton(IDOK, Words(Text::Jump), true));
  buttons->addWidget(AddButton(IDCANCEL, Words(Text::Cancel)));
  auto* main = new QVBoxLayout(this);
  main->addWidget(list);
  main->addLayout(buttons);
  OnClicked(IDOK, [this] { OnOK(); });
}

bool CPageJumpDlg::OnInitDialog() {
  const ui::DialogItem list = Item(kIdPages);
  list.ResetContent();
  for (int page = 1; page <= pageCount; ++page) {
    list.AddString(QString::fromStdU16String(Words(Text::Entry)).arg(page).toStdU16String());
  }
  // List indexes start at 0 while the page numbers shown start at 1: current 4 of 10 pages opens
  // on page 5.
  if (list.SetCurSel(selected) == LB_ERR) list.SetCurSel(0);
  list.SetFocus();
  return false;
}

void CPageJumpDlg::OnOK() {
  selected = Item(kIdPages).CurSel();
  if (selected == LB_ERR) selected = -1;
  EndDialog(IDOK);
}

// Jump with nothing selected also gives -1, so a caller cannot tell it from Cancel.
int AskPageJump(HWND owner, int pageCount, int current) {
  CPageJumpDlg dialog(ui::ResolveOwner(owner), pageCount, current);
  return dialog.DoModal() == IDOK ? dialog.selected : -1;
}
