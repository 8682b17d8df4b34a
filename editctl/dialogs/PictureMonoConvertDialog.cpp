/*
 * Asks for the threshold and the dithering choice of a conversion to black and white, and
 * remembers them in the profile. The constructor reads the stored values and builds the controls,
 * OnInitDialog shows the values, and Execute checks the input, stores it and closes the dialog.
 * AskMonochromeSettings wraps this for callers and hands the results back through pointers. The
 * conversion itself is not done here.
 */
#include "editctl/dialogs/PictureMonoConvertDialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "editctl/base/FrameUi.h"
#include "editctl/base/UiLanguage.h"
#include "editctl/render/PictureData.h"
#include "platform/ui/DialogItem.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/OwnerWindow.h"
#include "platform/ui/UpDown.h"
#include "platform/win/UiText.h"

namespace {

using namespace mono_convert;

constexpr int kTemplateId = 149;
// The dialog's texts: caption, threshold label, dithering box, the two buttons and the
// message for a threshold out of range.
enum class Text { Caption, Level, Dither, Execute, Cancel, Range };
// One line per value of Text, in the same order; a new text goes at the same place in both.
constexpr UiText kTexts[] = {
    {u"白黒画像変換", u"Convert to Black and White"},
    {u"しきい値(&L)", u"&Threshold"},
    {u"デザリング処理する(&D)", u"&Dither"},
    {u"実行", u"Convert"},
    {u"キャンセル", u"Cancel"},
    {u"0 から 255 までの整数を入力してください。", u"Enter an integer between 0 and 255."},
};

std::u16string Words(Text which) { return std::u16string(UiTextOf(kTexts, which).In(IsJapaneseThreadLocale())); }

}  // namespace

CPictureMonoConvertDialog::CPictureMonoConvertDialog(QWidget* parent)
    : CDialogRs(kTemplateId, parent, FrameUi().resources) {
  const profile::AppProfile& settings = FrameUi().profile;
  // Stored as a number; anything but 0 means on, and a missing entry means off.
  dither_ = settings.GetProfileInt(kPictureConvertSection, kPictureConvertDitherKey, 0) != 0;
  level_ = static_cast<int>(
      settings.GetProfileInt(kPictureConvertSection, kPictureConvertLevelKey, kDefaultMonochromeLevel));

  SetCaption(Words(Text::Caption));
  QLabel* label = AddStatic(ui::IDC_STATIC, Words(Text::Level));
  QWidget* edit = AddEdit(kIdLevel, ui::EditOptions{.numberOnly = true});
  if (auto* line = qobject_cast<QLineEdit*>(edit)) line->setAlignment(Qt::AlignRight);
  SetLabel(kIdLevel, label);
  // The threshold's arrows: a step within 0-255.
  ui::UpDown* upDown = ui::AddUpDown(*this, kIdLevelUpDown, kIdLevel, ui::StripMnemonic(Words(Text::Level)));
  // Limits only the arrows. The edit accepts other numbers, such as 300, so Execute checks the
  // range again.
  upDown->SetRange(0, kMaxMonochromeLevel);
  QCheckBox* dither = AddCheckBox(kIdDither, Words(Text::Dither));
  QPushButton* execute = AddButton(IDOK, Words(Text::Execute), true);
  QPushButton* cancel = AddButton(IDCANCEL, Words(Text::Cancel));
  OnClicked(IDOK, [this] { Execute(); });

  auto* levelRow = new QHBoxLayout;
  levelRow->addWidget(label);
  levelRow->addWidget(edit);
  levelRow->addWidget(upDown);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(execute);
  buttons->addWidget(cancel);
  auto* main = new QVBoxLayout(this);
  main->addLayout(levelRow);
  main->addWidget(dither);
  main->addLayout(buttons);
}

bool CPictureMonoConvertDialog::OnInitDialog() {
  // The base class sets up first, so the values put in below are not overwritten by its work.
  CDialogRs::OnInitDialog();
  Item(kIdLevel).SetInt(level_);
  Item(kIdDither).SetCheck(dither_ ? BST_CHECKED : BST_UNCHECKED);
  return true;
}

void CPictureMonoConvertDialog::Execute() {
  bool ok = false;
  const int level = Item(kIdLevel).Int(&ok, false);
  // ok separates an unreadable entry from a typed 0, which is valid. Both ends are allowed: 0 and
  // 255 pass, 256 is refused.
  if (!ok || level < 0 || level > kMaxMonochromeLevel) {
    ui::MessageBoxRequest box;
    box.ownerWidget = this;
    box.text = Words(Text::Range);
    box.caption = Caption();
    box.type = MB_OK | MB_ICONEXCLAMATION;
    ui::ShowMessageBox(std::move(box));
    Item(kIdLevel).SetFocus();
    return;  // the dialog stays open and nothing is stored
  }
  // The members and the profile change only after the check, so a refused number leaves both as
  // they were.
  dither_ = Item(kIdDither).Check() == BST_CHECKED;
  level_ = level;
  profile::AppProfile& settings = FrameUi().profile;
  settings.WriteProfileInt(kPictureConvertSection, kPictureConvertDitherKey, dither_ ? 1 : 0);
  settings.WriteProfileInt(kPictureConvertSection, kPictureConvertLevelKey, level_);
  EndDialog(IDOK);
}

// Either pointer may be null when the caller does not need that value. After Cancel it returns
// false and leaves both targets untouched, so a caller's own defaults survive.
bool AskMonochromeSettings(HWND owner, bool* dither, int* level) {
  CPictureMonoConvertDialog dialog(ui::ResolveOwner(owner));
  if (dialog.DoModal() != IDOK) return false;
  if (dither != nullptr) *dither = dialog.Dither();
  if (level != nullptr) *level = dialog.Level();
  return true;
}
