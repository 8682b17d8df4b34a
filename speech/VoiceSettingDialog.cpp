/*
 * Lets the user edit, try out and save the three global voice values ChangeTextMath, Pitch1 and
 * Pitch2. The constructor copies the globals into members, OnInitDialog shows the members in the
 * controls, and TakeValues brings the controls back into the members. OnOK and OnTest both start
 * with TakeValues and then copy the members to the globals; OnOK goes on to save them through
 * WriteVoiceSettings, while OnTest has them put back by a VoiceScope. ReadVoiceSettings fills the
 * globals from the stored settings, so it has to run before a dialog is constructed that should
 * show those.
 */
#include "speech/VoiceSettingDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <string>

#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"
#include "platform/ui/UpDown.h"
#include "platform/win/UiText.h"
#include "speech/SpeechContext.h"
#include "speech/SpeechHelpers.h"
#include "speech/SpeechOutput.h"

using namespace voice_setting;

namespace {

enum class Text { Caption, Check, Group, TextPitch, MathPitch, Test, OK, Cancel, Range, SampleText, SampleMath };
// The rows stand in the same order as the enumerators of Text, so a new text needs its place in
// both. The range message spells out 1 and 9 itself and does not follow kLowestPitch and
// kHighestPitch.
constexpr UiText kTexts[] = {
    {u"音声設定(Parlora版)", u"Voice Settings (Parlora)"},
    {u"テキストと数式の読み上げを区別する", u"Read text and mathematics in different voices"},
    {u"読み上げ設定", u"Voices"},
    {u"テキスト読み上げの音程", u"Pitch for text"},
    {u"数式の読み上げの音程", u"Pitch for mathematics"},
    {u"テスト", u"Test"},
    {u"決定", u"OK"},
    {u"中止", u"Cancel"},
    {u"1 から 9 までの整数を入力してください。", u"Enter an integer between 1 and 9."},
    {u"テキストよみあげ", u"Reading text. "},
    {u"数式よみあげ", u"Reading mathematics."},
};

std::u16string Words(Text which) { return std::u16string(UiTextOf(kTexts, which).In(IsJapaneseThreadLocale())); }

constexpr int kEditWidth = 48;
constexpr char16_t kBel = u'\a';

using ui::UpDownOf;

// Puts the library's voice switch and pitches back when it ends, however the test ends.
class VoiceScope {
 public:
  VoiceScope() : check_(ChangeTextMath), text_(Pitch1), math_(Pitch2) {}
  ~VoiceScope() {
    ChangeTextMath = check_;
    Pitch1 = text_;
    Pitch2 = math_;
  }
  VoiceScope(const VoiceScope&) = delete;
  VoiceScope& operator=(const VoiceScope&) = delete;

 private:
  bool check_;
  int text_;
  int math_;
};

bool IsPitch(int value) { return value >= kLowestPitch && value <= kHighestPitch; }

}  // namespace

namespace voice_setting {

void ReadVoiceSettings() {
  const profile::AppProfile& settings = Speech().profile;
  // Missing and out-of-range pitches end alike: the default 0 fails IsPitch, and so does a stored
  // 12, and both give 0.
  const auto pitch = [&settings](const char16_t* key) {
    const int value = static_cast<int>(settings.GetProfileInt(kSection, key, 0));
    return IsPitch(value) ? value : 0;
  };
  ChangeTextMath = settings.GetProfileInt(kSection, kChangeTextMathKey, 0) != 0;
  Pitch1 = pitch(kPitch1Key);
  Pitch2 = pitch(kPitch2Key);
}

void WriteVoiceSettings() {
  profile::AppProfile& settings = Speech().profile;
  // Saves the globals, not a dialog's members, so a caller must assign them first. The switch is
  // stored as 1 or 0, but any nonzero number reads back as on.
  settings.WriteProfileInt(kSection, kChangeTextMathKey, ChangeTextMath ? 1 : 0);
  settings.WriteProfileInt(kSection, kPitch1Key, Pitch1);
  settings.WriteProfileInt(kSection, kPitch2Key, Pitch2);
}

}  // namespace voice_setting

CParloraSetting::CParloraSetting(QWidget* parent)
    : ui::Dialog(parent), check_(ChangeTextMath), textPitch_(Pitch1), mathPitch_(Pitch2) {
  BuildControls();
}

void CParloraSetting::BuildControls() {
  SetCaption(Words(Text::Caption));
  QCheckBox* check = AddCheckBox(kIdChangeTextMath, Words(Text::Check));
  QGroupBox* group = AddGroupBox(kIdGroup, Words(Text::Group));
  auto* grid = new QGridLayout(group);
  const struct {
    int label, edit, spin;
    Text text;
  } pitches[] = {{kIdTextLabel, kIdTextPitch, kIdTextSpin, Text::TextPitch},
                 {kIdMathLabel, kIdMathPitch, kIdMathSpin, Text::MathPitch}};
  int row = 0;
  // Both pitches get the same row of label, edit and arrows, text in row 0 and mathematics in row
  // 1. The arrows are created after their edit because they are tied to it by its id.
  for (const auto& pitch : pitches) {
    QLabel* label = AddStatic(pitch.label, Words(pitch.text));
    QWidget* edit = AddEdit(pitch.edit, ui::EditOptions{.numberOnly = true});
    edit->setFixedWidth(kEditWidth);
    if (auto* line = qobject_cast<QLineEdit*>(edit)) line->setAlignment(Qt::AlignRight);
    SetLabel(pitch.edit, label);
    // Steps within 1 to 9; typed numbers are not limited by it (OK checks those).
    ui::UpDown* spin = ui::AddUpDown(*this, pitch.spin, pitch.edit, Words(pitch.text));
    spin->SetRange(kLowestPitch, kHighestPitch);
    grid->addWidget(label, row, 0);
    grid->addWidget(edit, row, 1);
    grid->addWidget(spin, row, 2);
    ++row;
  }
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(AddButton(kIdTest, Words(Text::Test)));
  buttons->addStretch(1);
  buttons->addWidget(AddButton(IDOK, Words(Text::OK), true));
  buttons->addWidget(AddButton(IDCANCEL, Words(Text::Cancel)));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(check);
  layout->addWidget(group);
  layout->addLayout(buttons);

  OnClicked(kIdChangeTextMath, [this] { OnCheck(); });
  OnClicked(kIdTest, [this] { OnTest(); });
  OnClicked(IDOK, [this] { OnOK(); });
}

bool CParloraSetting::OnInitDialog() {
  // Only the arrows are given the pitches here, while TakeValues later reads the numbers from the
  // edits.
  Item(kIdChangeTextMath).SetCheck(check_ ? BST_CHECKED : BST_UNCHECKED);
  // The arrows show the pitches within their range, as the arrows of the original
  // did: a library that has never been set (0) shows 1.
  UpDownOf(*this, kIdTextSpin)->SetPos(textPitch_);
  UpDownOf(*this, kIdMathSpin)->SetPos(mathPitch_);
  EnablePitchControls();
  return true;
}

void CParloraSetting::EnablePitchControls() {
  // Works from check_, not from the control, so callers bring check_ up to date first. The check
  // box itself is left out of the list, otherwise clearing it would leave no way to switch the
  // pitches on again.
  for (const int id :
       {+kIdGroup, +kIdTextLabel, +kIdMathLabel, +kIdTextPitch, +kIdMathPitch, +kIdTextSpin, +kIdMathSpin}) {
    Item(id).Enable(check_);
  }
}

bool CParloraSetting::TakeValues() {
  check_ = Item(kIdChangeTextMath).Check() == BST_CHECKED;
  // Numbers are collected here first so that the two pitches change together: with 5 for text and
  // 12 for mathematics, the 12 is refused and textPitch_ does not take the 5. Both are checked
  // even while the box is cleared.
  int values[2] = {};
  const int ids[2] = {kIdTextPitch, kIdMathPitch};
  for (int i = 0; i < 2; ++i) {
    bool ok = false;
    values[i] = Item(ids[i]).Int(&ok);
    // A number can parse and still be refused, such as 0 or 12. The first bad pitch ends the loop,
    // so the user sees one message at a time.
    if (ok && IsPitch(values[i])) continue;
    ui::MessageBoxRequest box;
    box.ownerWidget = this;
    box.text = Words(Text::Range);
    box.caption = Caption();
    box.type = MB_OK | MB_ICONEXCLAMATION;
    ui::ShowMessageBox(std::move(box));
    // A pitch kept from before the box was cleared can only be mended with the box
    // checked: the focus goes where the user can act.
    const ui::DialogItem edit = Item(ids[i]);
    if (edit.IsEnabled()) {
      edit.SetFocus();
      if (auto* line = qobject_cast<QLineEdit*>(edit.Widget())) line->selectAll();
    } else {
      Item(kIdChangeTextMath).SetFocus();
    }
    return false;
  }
  textPitch_ = values[0];
  mathPitch_ = values[1];
  return true;
}

void CParloraSetting::OnCheck() {
  check_ = Item(kIdChangeTextMath).Check() == BST_CHECKED;
  EnablePitchControls();
}

void CParloraSetting::OnTest() {
  if (!TakeValues()) return;
  // Must be declared before the assignments below, since its constructor records the values to put
  // back. They return when the function ends, after SpeakWideText has returned.
  const VoiceScope kept;
  ChangeTextMath = check_;
  Pitch1 = textPitch_;
  Pitch2 = mathPitch_;
  // Each part is led by BEL and a control character, \x01 for text and \x02 for mathematics. The
  // braces matter: they make a string of these two characters, whereas parentheses would take
  // kBel, which is 7, as a count and give seven copies of \x01.
  const std::u16string sample =
      std::u16string{kBel, u'\x01'} + Words(Text::SampleText) + kBel + u'\x02' + Words(Text::SampleMath);
  SpeakWideText(sample);
}

void CParloraSetting::OnOK() {
  // Both pitches are checked before anything changes, so that a refused pitch leaves the
  // library's voice and its settings as they were.
  if (!TakeValues()) return;
  // WriteVoiceSettings reads the globals, so these assignments have to come before it.
  ChangeTextMath = check_;
  Pitch1 = textPitch_;
  Pitch2 = mathPitch_;
  WriteVoiceSettings();
  EndDialog(IDOK);
}
