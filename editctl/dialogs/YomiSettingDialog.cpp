#include "editctl/dialogs/YomiSettingDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "editctl/base/FrameUi.h"
#include "editctl/base/UiLanguage.h"
#include "platform/ui/DialogItem.h"
#include "platform/win/UiText.h"

namespace {

using namespace yomi_setting;

constexpr int kTemplateId = 148;
enum class Text { Caption, Reading, Characters, Apply, Cancel };
constexpr UiText kTexts[] = {
    {u"読み設定", u"Reading"}, {u"読み(&R)", u"&Reading"},      {u"文字(&T)", u"Charac&ters"},
    {u"適用(&A)", u"&Apply"},  {u"キャンセル(&C)", u"&Cancel"},
};

std::u16string Words(Text which) { return std::u16string(UiTextOf(kTexts, which).In(IsJapaneseThreadLocale())); }

}  // namespace

CYomiSettingDialog::CYomiSettingDialog(std::u16string characters, std::u16string reading, QWidget* parent)
    : CDialogRs(kTemplateId, parent, FrameUi().resources),
      characters_(std::move(characters)),
      reading_(std::move(reading)) {
  SetCaption(Words(Text::Caption));
  QLabel* charactersLabel = AddStatic(kIdCharactersLabel, Words(Text::Characters));
  QWidget* shown = AddEdit(kIdCharacters, ui::EditOptions{.readOnly = true});
  SetLabel(kIdCharacters, charactersLabel);
  QLabel* readingLabel = AddStatic(kIdReadingLabel, Words(Text::Reading));
  QWidget* readingBox = AddEdit(kIdReading);
  SetLabel(kIdReading, readingLabel);
  QPushButton* apply = AddButton(kIdApply, Words(Text::Apply), true);
  QPushButton* cancel = AddButton(IDCANCEL, Words(Text::Cancel));
  OnClicked(kIdApply, [this] {
    reading_ = Item(kIdReading).Text();
    EndDialog(IDOK);
  });

  auto* fields = new QGridLayout;
  fields->addWidget(charactersLabel, 0, 0);
  fields->addWidget(shown, 0, 1);
  fields->addWidget(readingLabel, 1, 0);
  fields->addWidget(readingBox, 1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(apply);
  buttons->addWidget(cancel);
  auto* main = new QVBoxLayout(this);
  main->addLayout(fields);
  main->addLayout(buttons);
  // The reading is typed first; the characters are there to be read, after it.
  setTabOrder(readingBox, apply);
  setTabOrder(apply, cancel);
  setTabOrder(cancel, shown);
}

bool CYomiSettingDialog::OnInitDialog() {
  CDialogRs::OnInitDialog();
  Item(kIdCharacters).SetText(characters_);
  Item(kIdReading).SetText(reading_);
  Item(kIdReading).SetFocus();
  return false;  // the focus is set
}
