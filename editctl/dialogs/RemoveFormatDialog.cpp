#include "editctl/dialogs/RemoveFormatDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "editctl/base/FrameUi.h"
#include "editctl/base/UiLanguage.h"
#include "platform/ui/CommandUpdate.h"
#include "platform/ui/DialogItem.h"
#include "platform/ui/OwnerWindow.h"
#include "platform/win/UiText.h"

namespace remove_format {

int KindControlId(std::size_t kind) {
  // The resource numbers the boxes in its own order: the reading kinds at 2609-2611 (behind the "Yomi" box),
  // ruby at 2612, the pauses skip 2619.
  constexpr std::array<int, format_removal::kKinds.size()> ids{
      2601, 2602, 2603, 2604, 2605, 2606, 2607, 2612, 0, 0, 0, 2613, 2614, 2615, 2616, 2617, 2618, 2620, 2621, 2622};
  return kind < ids.size() ? ids[kind] : 0;
}

}  // namespace remove_format

namespace {

using namespace remove_format;
using format_removal::kKinds;

constexpr int kTemplateId = 2600;
constexpr std::size_t kYomiFirst = 8;  // the three reading kinds in kKinds
constexpr std::size_t kYomiCount = 3;

// The box texts by kind (index in kKinds; the reading kinds share the "Yomi" box).
constexpr UiText kKindTexts[] = {
    {u"配置(&A)", u"&Alignment"},
    {u"太字(&B)", u"&Bold"},
    {u"斜体(&I)", u"&Italic"},
    {u"下線(&U)", u"&Underline"},
    {u"打消し線(&T)", u"S&trikeout"},
    {u"囲み(&X)", u"Bo&x"},
    {u"フレーズ強調(&H)", u"&Highlighted Phrase"},
    {u"ルビ(&R)", u"&Ruby"},
    {u"", u""},
    {u"", u""},
    {u"", u""},
    {u"無音範囲(&E)", u"Silent Ar&ea"},
    {u"無音スペース(&C)", u"Silent Spa&ce"},
    {u"声の指定(&V)", u"&Voice"},
    {u"ハイライト分割(&S)", u"Highlight &Split"},
    {u"ハイライト連結(&J)", u"Highlight &Join"},
    {u"ショートポーズ(&P)", u"Short &Pause"},
    {u"ロングポーズ(&L)", u"&Long Pause"},
    {u"行スタイル(&Y)", u"Line St&yle"},
    {u"行の読みモード(&M)", u"Line Reading &Mode"},
};
static_assert(std::size(kKindTexts) == kKinds.size());

enum class Text { Caption, Yomi, AllCheck, AllClear, Ok, Cancel };
constexpr UiText kTexts[] = {
    {u"書式の解除", u"Remove Formats"},
    {u"読み(&D)", u"Rea&ding"},
    {u"すべて選択(&K)", u"Chec&k All"},
    {u"すべて解除(&N)", u"U&ncheck All"},
    {u"OK", u"OK"},
    {u"キャンセル", u"Cancel"},
};

bool Japanese() { return IsJapaneseThreadLocale(); }
std::u16string Words(Text which) { return std::u16string(UiTextOf(kTexts, which).In(Japanese())); }

// The two columns as the user meets them, by index in kKinds (kYomiFirst stands for the "Yomi" box).
constexpr std::size_t kLeftColumn[] = {0, 1, 2, 3, 4, 7, kYomiFirst, 16, 17};
constexpr std::size_t kRightColumn[] = {5, 11, 12, 13, 6, 14, 15, 18, 19};

int ReadingState(const std::array<bool, kKinds.size()>& states) {
  std::size_t on = 0;
  for (std::size_t i = kYomiFirst; i < kYomiFirst + kYomiCount; ++i) on += states[i] ? 1 : 0;
  return on == kYomiCount ? BST_CHECKED : on == 0 ? BST_UNCHECKED : BST_INDETERMINATE;
}

}  // namespace

CRemoveFormatDialog::CRemoveFormatDialog(QWidget* parent) : CDialogRs(kTemplateId, parent, FrameUi().resources) {
  const profile::AppProfile& settings = FrameUi().profile;
  for (std::size_t i = 0; i < kKinds.size(); ++i) {
    states_[i] = settings.GetProfileInt(kProfileSection, kKinds[i].key.data(), 1) != 0;
  }

  SetCaption(Words(Text::Caption));
  const auto box = [this](std::size_t kind) -> QCheckBox* {
    if (kind == kYomiFirst) return AddCheckBox(kIdYomi, Words(Text::Yomi), true);
    return AddCheckBox(KindControlId(kind), UiTextOf(kKindTexts, kind).In(Japanese()));
  };
  auto* columns = new QGridLayout;
  for (std::size_t row = 0; row < std::size(kLeftColumn); ++row) {
    columns->addWidget(box(kLeftColumn[row]), static_cast<int>(row), 0);
  }
  for (std::size_t row = 0; row < std::size(kRightColumn); ++row) {
    columns->addWidget(box(kRightColumn[row]), static_cast<int>(row), 1);
  }
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(AddButton(kIdAllCheck, Words(Text::AllCheck)));
  buttons->addWidget(AddButton(kIdAllClear, Words(Text::AllClear)));
  buttons->addStretch();
  buttons->addWidget(AddButton(IDOK, Words(Text::Ok), true));
  buttons->addWidget(AddButton(IDCANCEL, Words(Text::Cancel)));
  auto* main = new QVBoxLayout(this);
  main->addLayout(columns);
  main->addLayout(buttons);

  for (std::size_t i = 0; i < kKinds.size(); ++i) {
    if (const int id = KindControlId(i); id != 0) OnClicked(id, [this] { OnCheckChanged(); });
  }
  OnClicked(kIdYomi, [this] { OnYomiClicked(); });
  OnClicked(kIdAllCheck, [this] { SetAll(true); });
  OnClicked(kIdAllClear, [this] { SetAll(false); });
  OnClicked(IDOK, [this] { Confirm(); });
  OnUpdate(kIdAllCheck, [this](ui::CommandUpdate& update) { update.Enable(checked_ < kKinds.size()); });
  OnUpdate(kIdAllClear, [this](ui::CommandUpdate& update) { update.Enable(checked_ > 0); });
  OnUpdate(IDOK, [this](ui::CommandUpdate& update) { update.Enable(checked_ > 0); });
}

bool CRemoveFormatDialog::OnInitDialog() {
  CDialogRs::OnInitDialog();
  ShowStates();
  return true;
}

void CRemoveFormatDialog::ReadControls() {
  for (std::size_t i = 0; i < kKinds.size(); ++i) {
    if (const int id = KindControlId(i); id != 0) states_[i] = Item(id).Check() == BST_CHECKED;
  }
}

// The boxes show the states; "Check All" is offered unless everything is checked, "Uncheck All" and OK only
// when something is.
void CRemoveFormatDialog::ShowStates() {
  std::size_t checked = 0;
  for (std::size_t i = 0; i < kKinds.size(); ++i) {
    checked += states_[i] ? 1 : 0;
    if (const int id = KindControlId(i); id != 0) Item(id).SetCheck(states_[i] ? BST_CHECKED : BST_UNCHECKED);
  }
  Item(kIdYomi).SetCheck(ReadingState(states_));
  checked_ = checked;
}

void CRemoveFormatDialog::OnCheckChanged() {
  ReadControls();
  ShowStates();
}

// The reading box turns all three kinds on, or off when all three were on; it never stays indeterminate by a
// click.
void CRemoveFormatDialog::OnYomiClicked() {
  ReadControls();
  const bool on = ReadingState(states_) != BST_CHECKED;
  for (std::size_t i = kYomiFirst; i < kYomiFirst + kYomiCount; ++i) states_[i] = on;
  ShowStates();
}

void CRemoveFormatDialog::SetAll(bool on) {
  states_.fill(on);
  ShowStates();
  RunIdleUpdate();
  // The button pressed is disabled now: the focus goes to the other one.
  Item(on ? kIdAllClear : kIdAllCheck).SetFocus();
}

void CRemoveFormatDialog::Confirm() {
  ReadControls();
  profile::AppProfile& settings = FrameUi().profile;
  mask_ = 0;
  for (std::size_t i = 0; i < kKinds.size(); ++i) {
    settings.WriteProfileInt(kProfileSection, kKinds[i].key.data(), states_[i] ? 1 : 0);
    if (states_[i]) mask_ |= kKinds[i].bit;
  }
  EndDialog(IDOK);
}

std::uint32_t AskFormatsToRemove(HWND owner) {
  CRemoveFormatDialog dialog(ui::ResolveOwner(owner));
  return dialog.DoModal() == IDOK ? dialog.GetRemoveMask() : 0;
}
