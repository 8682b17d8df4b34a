#include "editctl/dialogs/RubySettingDialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

#include "editctl/base/UiLanguage.h"
#include "platform/ui/DialogItem.h"
#include "platform/win/UiText.h"

using namespace ruby_setting;

namespace {

constexpr int kTemplateId = 144;
enum class Text { Caption, Ruby, LevelLabel, NothingChanged, Changed };
constexpr UiText kTexts[] = {
    {u"ルビ設定", u"Ruby"},
    {u"ルビ(&R)", u"&Ruby"},
    {u"表示レベル設定(&V)", u"Shown from le&vel"},
    {u"ルビ設定する文字はありません", u"There are no characters to give the ruby."},
    {u"%d件を変更しました。", u"%d changed."},
};
constexpr UiText kLevels[kLevelCount] = {
    {u"自動設定", u"Automatic"},
    {u"常に表示する(原本ルビ)", u"Always shown (ruby of the original)"},
    {u"小学１年生レベル", u"Elementary school grade 1"},
    {u"小学２年生レベル", u"Elementary school grade 2"},
    {u"小学３年生レベル", u"Elementary school grade 3"},
    {u"小学４年生レベル", u"Elementary school grade 4"},
    {u"小学５年生レベル", u"Elementary school grade 5"},
    {u"小学６年生レベル", u"Elementary school grade 6"},
    {u"中学年生レベル", u"Junior high school"},
};

std::u16string Words(const UiText& text) { return std::u16string(text.In(IsJapaneseThreadLocale())); }
std::u16string Words(Text which) { return Words(UiTextOf(kTexts, which)); }

}  // namespace

namespace ruby_setting {

int LevelOfIndex(int index) {
  if (index <= 0 || index >= kLevelCount) return 0;
  return index == 1 ? -1 : index - 1;
}

int IndexOfLevel(int level) {
  if (level == -1) return 1;
  return level > 0 && level < kLevelCount - 1 ? level + 1 : 0;
}

}  // namespace ruby_setting

CRubySettingDialog::CRubySettingDialog(std::u16string characters, std::u16string ruby, int level, QWidget* parent)
    : CAnnotationSettingDialog(
          kTemplateId, {Words(Text::Caption), Words(Text::Ruby), Words(Text::NothingChanged), Words(Text::Changed)},
          std::move(characters), std::move(ruby), parent),
      level_(level) {
  QLabel* label = AddStatic(kIdLevelLabel, Words(Text::LevelLabel));
  QWidget* levels = AddComboBox(kIdLevel);
  SetLabel(kIdLevel, label);
  Fields()->addWidget(label, 2, 0);
  Fields()->addWidget(levels, 2, 1);
  setTabOrder(Item(kIdRuby).Widget(), levels);
  setTabOrder(levels, Item(kIdApply).Widget());
}

bool CRubySettingDialog::OnInitDialog() {
  const ui::DialogItem levels = Item(kIdLevel);
  for (const UiText& text : kLevels) levels.AddString(Words(text));
  levels.SetCurSel(IndexOfLevel(level_));
  return CAnnotationSettingDialog::OnInitDialog();
}

int CRubySettingDialog::Level() const { return LevelOfIndex(Item(kIdLevel).CurSel()); }
