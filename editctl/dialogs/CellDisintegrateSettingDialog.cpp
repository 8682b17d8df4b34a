#include "editctl/dialogs/CellDisintegrateSettingDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "editctl/base/FrameUi.h"
#include "editctl/base/LibraryModes.h"
#include "editctl/base/UiLanguage.h"
#include "editctl/dialogs/TableDialogParts.h"
#include "platform/win/UiText.h"

namespace {

using namespace cell_disintegrate;

enum class Text { SplitCaption, NewTableCaption, Rows, Cols, EditorTable, ArrayTable, Decide, Cancel };
constexpr UiText kTexts[] = {
    {u"セルの等分割", u"Split Cells Evenly"},
    {u"新しい表の作成", u"Create a New Table"},
    {u"行数", u"Rows"},
    {u"列数", u"Columns"},
    {u"&1.高度に編集可能な表を挿入", u"&1. Insert a table for the table editor"},
    {u"&2.直接編集可能な表を挿入", u"&2. Insert a table edited in place"},
    {u"決定", u"OK"},
    {u"キャンセル", u"Cancel"},
};

std::u16string Words(Text which) { return std::u16string(UiTextOf(kTexts, which).In(IsJapaneseThreadLocale())); }

int Stored(const char16_t* key) {
  return static_cast<int>(FrameUi().profile.GetProfileInt(kSection, key, kDefaultSize));
}

}  // namespace

CCellDisintegrateSettingDlg::CCellDisintegrateSettingDlg(QWidget* parent, int mode)
    : ui::Dialog(parent), cols(Stored(kColsKey)), rows(Stored(kRowsKey)), mode(mode) {
  SetCaption(Words(Text::SplitCaption));
  auto* grid = new QGridLayout;
  const struct {
    int edit, spin;
    Text label;
  } numbers[] = {{kIdRows, kIdRowsSpin, Text::Rows}, {kIdCols, kIdColsSpin, Text::Cols}};
  int row = 0;
  for (const auto& number : numbers) {
    QLabel* label = AddStatic(ui::IDC_STATIC, Words(number.label));
    QWidget* edit = AddEdit(number.edit);
    if (auto* line = qobject_cast<QLineEdit*>(edit)) line->setAlignment(Qt::AlignRight);
    SetLabel(number.edit, label);
    table_dialogs::UpDown* spin = table_dialogs::AddUpDown(*this, number.spin, number.edit, Words(number.label));
    spin->SetRange(kSpinLow, kSpinHigh);
    grid->addWidget(label, row, 0);
    grid->addWidget(edit, row, 1);
    grid->addWidget(spin, row, 2);
    ++row;
  }
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(AddButton(kIdEditorTable, Words(Text::EditorTable), true));
  buttons->addWidget(AddButton(kIdArrayTable, Words(Text::ArrayTable)));
  buttons->addWidget(AddButton(IDCANCEL, Words(Text::Cancel)));
  auto* main = new QVBoxLayout(this);
  main->addLayout(grid);
  main->addLayout(buttons);
  OnClicked(kIdEditorTable, [this] { OnSizeChoice(kIdEditorTable); });
  OnClicked(kIdArrayTable, [this] { OnSizeChoice(kIdArrayTable); });
}

bool CCellDisintegrateSettingDlg::OnInitDialog() {
  Item(kIdRows).SetInt(rows);
  Item(kIdCols).SetInt(cols);
  auto* first = qobject_cast<QPushButton*>(Item(kIdEditorTable).Widget());
  if (mode == kNewTable) {
    SetCaption(Words(Text::NewTableCaption));
    Item(kIdEditorTable).SetText(Words(Text::EditorTable));
    Item(kIdArrayTable).Show(true);
  } else {
    // Splitting needs one confirming button; Cancel takes the place of the hidden second.
    SetCaption(Words(Text::SplitCaption));
    Item(kIdEditorTable).SetText(Words(Text::Decide));
    Item(kIdArrayTable).Show(false);
  }
  if (first != nullptr) first->setDefault(true);
  return true;
}

void CCellDisintegrateSettingDlg::OnSizeChoice(int buttonId) {
  // Both numbers are read before anything changes, so that a refused number leaves the
  // mode and the stored defaults as they were.
  int newRows = 0;
  int newCols = 0;
  if (!table_dialogs::ExchangeInt(*this, kIdRows, &newRows, false)) return;
  if (!table_dialogs::ExchangeInt(*this, kIdCols, &newCols, false)) return;
  Qlt_SetArrayTableMode(buttonId == kIdArrayTable ? 1 : 0);
  rows = newRows;
  cols = newCols;
  profile::AppProfile& settings = FrameUi().profile;
  settings.WriteProfileInt(kSection, kColsKey, cols);
  settings.WriteProfileInt(kSection, kRowsKey, rows);
  EndDialog(IDOK);
}
