/*
 * Builds the window that the annotation dialogs share, runs its buttons and adds the reading
 * dialog on top. The base constructor creates and wires the controls, OnInitDialog fills them, and
 * the owner supplies its actions through SetActions before a button needs them. The applying
 * buttons read the typed text into text_ and pass it to the owner's action. Empty actions are
 * skipped, not called.
 */
#include "editctl/dialogs/YomiSettingDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>
#include <utility>

#include "editctl/base/FrameUi.h"
#include "editctl/base/UiLanguage.h"
#include "platform/text/Encoding.h"
#include "platform/ui/DialogItem.h"
#include "platform/ui/MessageBox.h"
#include "platform/win/UiText.h"

using namespace annotation_setting;

namespace {

// Text::Found and the like also work inside CAnnotationSettingDialog, which has a method Text(): a
// name before :: is looked up among namespaces and types only. The order is that of kTexts.
enum class Text { Characters, Status, Apply, ApplyNext, FindNext, ApplyAll, Cancel, Found, Unchanged };
constexpr UiText kTexts[] = {
    {u"文字(&T)", u"Charac&ters"},
    {u"状態", u"Status"},
    {u"適用(&A)", u"&Apply"},
    {u"適用して次に(&N)", u"Apply and &Next"},
    {u"次を検索(&F)", u"&Find Next"},
    {u"すべて適用(&L)", u"Apply A&ll"},
    {u"キャンセル(&C)", u"&Cancel"},
    {u"次の箇所を選択しました", u"The next place is selected"},
    {u"変更はありません", u"Nothing changed"},
};

std::u16string Words(Text which) { return std::u16string(UiTextOf(kTexts, which).In(IsJapaneseThreadLocale())); }

}  // namespace

CAnnotationSettingDialog::CAnnotationSettingDialog(int templateId, const Texts& texts, std::u16string characters,
                                                   std::u16string text, QWidget* parent)
    : CDialogRs(templateId, parent, FrameUi().resources),
      texts_(texts),
      characters_(std::move(characters)),
      text_(std::move(text)) {
  SetCaption(texts_.caption);
  QLabel* textLabel = AddStatic(kIdTextLabel, texts_.textLabel);
  QWidget* textBox = AddEdit(kIdText);
  SetLabel(kIdText, textLabel);
  QLabel* charactersLabel = AddStatic(kIdCharactersLabel, Words(Text::Characters));
  QWidget* shown = AddEdit(kIdCharacters, ui::EditOptions{.readOnly = true});
  SetLabel(kIdCharacters, charactersLabel);
  QLabel* status = AddStatic(kIdStatus, u"");
  SetAccessibleName(kIdStatus, Words(Text::Status));
  QPushButton* apply = AddButton(kIdApply, Words(Text::Apply), true);
  QPushButton* applyNext = AddButton(kIdApplyNext, Words(Text::ApplyNext));
  QPushButton* findNext = AddButton(kIdFindNext, Words(Text::FindNext));
  QPushButton* applyAll = AddButton(kIdApplyAll, Words(Text::ApplyAll));
  QPushButton* cancel = AddButton(IDCANCEL, Words(Text::Cancel));
  OnClicked(kIdApply, [this] {
    // Kept in the member so that Text() can answer after the dialog has ended.
    text_ = Item(kIdText).Text();
    if (actions_.apply) actions_.apply(text_);
    EndDialog(IDOK);
  });
  OnClicked(kIdApplyNext, [this] { ApplyAndNext(); });
  OnClicked(kIdFindNext, [this] { FindNext(); });
  OnClicked(kIdApplyAll, [this] { ApplyAll(); });

  // Rows 0 and 1 are taken here, so a derived dialog adds its own through Fields() from row 2 on.
  fields_ = new QGridLayout;
  fields_->addWidget(textLabel, 0, 0);
  fields_->addWidget(textBox, 0, 1);
  fields_->addWidget(charactersLabel, 1, 0);
  fields_->addWidget(shown, 1, 1);
  auto* buttons = new QVBoxLayout;
  for (QPushButton* b : {apply, applyNext, findNext, applyAll, cancel}) buttons->addWidget(b);
  buttons->addStretch();
  auto* row = new QHBoxLayout;
  row->addLayout(fields_, 1);
  row->addLayout(buttons);
  auto* main = new QVBoxLayout(this);
  main->addLayout(row);
  main->addWidget(status);
  // The text is typed first; the characters are there to be read, after the buttons.
  setTabOrder(textBox, apply);
  setTabOrder(apply, applyNext);
  setTabOrder(applyNext, findNext);
  setTabOrder(findNext, applyAll);
  setTabOrder(applyAll, cancel);
  setTabOrder(cancel, shown);
}

bool CAnnotationSettingDialog::OnInitDialog() {
  CDialogRs::OnInitDialog();
  Item(kIdCharacters).SetText(characters_);
  Item(kIdText).SetText(text_);
  Item(kIdText).SetFocus();
  return false;  // the focus is set
}

void CAnnotationSettingDialog::Status(std::u16string_view text) { Item(kIdStatus).SetText(std::u16string(text)); }

void CAnnotationSettingDialog::ApplyAndNext() {
  text_ = Item(kIdText).Text();
  // An answer of false leaves the dialog open and does not move on, so the user can change the
  // text and try again. With no apply action the search starts directly.
  if (actions_.apply && !actions_.apply(text_)) {
    Status(Words(Text::Unchanged));
    return;
  }
  FindNext();
}

void CAnnotationSettingDialog::FindNext() {
  // While places are found the dialog stays open and the typed text is untouched, ready for the
  // next Apply and Next. Without a findNext action the dialog closes at once.
  if (actions_.findNext && actions_.findNext()) {
    Status(Words(Text::Found));
    return;
  }
  EndDialog(IDOK);  // the owner has said there is no further place
}

void CAnnotationSettingDialog::ApplyAll() {
  text_ = Item(kIdText).Text();
  // A missing action counts as 0 changes. The message box is owned by this dialog, so it is shown
  // before EndDialog, which follows whatever the count is.
  const int changed = actions_.applyAll ? actions_.applyAll(text_) : 0;
  ui::MessageBoxRequest box;
  box.ownerWidget = this;
  box.caption = Caption();
  box.type = MB_OK | MB_ICONINFORMATION;
  if (changed == 0) {
    box.text = texts_.nothingChanged;
  } else {
    // The longest int, -2147483648, takes 11 characters and the closing null, so 16 is enough.
    char count[16];
    std::snprintf(count, sizeof count, "%d", changed);
    box.text = texts_.changed;
    // The number replaces the two characters of the mark: with 3 changes "%d changed." becomes "3
    // changed.". A text without the mark is shown as it stands.
    const std::size_t at = box.text.find(u"%d");
    if (at != std::u16string::npos) box.text.replace(at, 2, text::Utf8ToUtf16(count));
  }
  ui::ShowMessageBox(std::move(box));
  EndDialog(IDOK);
}

// ---- the reading dialog

namespace {

constexpr int kYomiTemplateId = 148;
// Named apart from Text, which this file's unnamed namespace already holds. The order is that of
// kYomiTexts.
enum class YomiText { Caption, Reading, Accent, NothingChanged, Changed };
constexpr UiText kYomiTexts[] = {
    {u"読み設定", u"Reading"},
    {u"読み(&R)", u"&Reading"},
    {u"アクセント制御(&E)", u"Accent Control (&E)"},
    {u"読み設定する文字はありません", u"There are no characters to give the reading."},
    {u"%d件を変更しました。", u"%d changed."},
};

std::u16string YomiWords(YomiText which) {
  return std::u16string(UiTextOf(kYomiTexts, which).In(IsJapaneseThreadLocale()));
}

}  // namespace

CYomiSettingDialog::CYomiSettingDialog(std::u16string characters, std::u16string reading, QWidget* parent, bool accent)
    : CAnnotationSettingDialog(kYomiTemplateId,
                               {YomiWords(YomiText::Caption), YomiWords(YomiText::Reading),
                                YomiWords(YomiText::NothingChanged), YomiWords(YomiText::Changed)},
                               std::move(characters), std::move(reading), parent) {
  // The accent control is kept as the reading has it; the user does not change it here.
  AddCheckBox(yomi_setting::kIdAccent, YomiWords(YomiText::Accent))->setVisible(false);
  Item(yomi_setting::kIdAccent).SetCheck(accent ? BST_CHECKED : BST_UNCHECKED);
}

// The hidden check box is the only store of this flag, so the dialog object has to exist still
// when the owner asks.
bool CYomiSettingDialog::Accent() const { return Item(yomi_setting::kIdAccent).Check() == BST_CHECKED; }
