#include "editctl/dialogs/ResizeItemDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "editctl/base/UiLanguage.h"
#include "editctl/dialogs/TableDialogParts.h"
#include "platform/win/UiText.h"

namespace {

using namespace resize_item;

enum class Text { RowHeight, ColumnWidth, Ok, Cancel };
constexpr UiText kTexts[] = {
    {u"行の高さ(ピクセル)", u"Row height (pixels)"},
    {u"列の幅(ピクセル)", u"Column width (pixels)"},
    {u"OK", u"OK"},
    {u"キャンセル", u"Cancel"},
};

std::u16string Words(Text which) { return std::u16string(UiTextOf(kTexts, which).In(IsJapaneseThreadLocale())); }

}  // namespace

CResizeItemDlg::CResizeItemDlg(int kind, QWidget* parent) : ui::Dialog(parent), kind(kind) {
  QLabel* name = AddStatic(kIdLabel, Words(kind == kRowHeight ? Text::RowHeight : Text::ColumnWidth));
  QWidget* edit = AddEdit(kIdValue);
  if (auto* line = qobject_cast<QLineEdit*>(edit)) line->setAlignment(Qt::AlignRight);
  SetLabel(kIdValue, name);
  auto* row = new QHBoxLayout;
  row->addWidget(name);
  row->addWidget(edit);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(AddButton(IDOK, Words(Text::Ok), true));
  buttons->addWidget(AddButton(IDCANCEL, Words(Text::Cancel)));
  auto* main = new QVBoxLayout(this);
  main->addLayout(row);
  main->addLayout(buttons);
  OnClicked(IDOK, [this] { OnOK(); });
}

bool CResizeItemDlg::OnInitDialog() {
  label = Words(kind == kRowHeight ? Text::RowHeight : Text::ColumnWidth);
  Item(kIdLabel).SetText(label);
  SetCaption(label);
  RefreshAccessibleNames();
  Item(kIdValue).SetInt(value);
  return true;
}

void CResizeItemDlg::OnOK() {
  int number = 0;
  if (!table_dialogs::ExchangeInt(*this, kIdValue, &number, true)) return;
  value = number;
  EndDialog(IDOK);
}
