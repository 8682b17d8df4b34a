/*
 * Lets the user pick a font face and size for a cell. The constructor lays out the controls and
 * binds the buttons, OnInitDialog fills the lists and shows the values passed in, and TakeValues
 * copies the choice back to fontSize_ and fontName_. OK and the set-default button both go through
 * TakeValues and close only when it succeeds.
 */
#include "editctl/tables/CellFontDialog.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "editctl/base/OmlTemplates.h"
#include "editctl/base/UiLanguage.h"
#include "platform/text/Encoding.h"
#include "platform/ui/QtText.h"
#include "platform/ui/UiConstants.h"
#include "platform/win/UiText.h"

using namespace cell_font;

namespace {

// The order must match the rows of kTexts, from which UiTextOf picks by this value.
enum class Text { Caption, Group, Font, Size, SetDefault, Ok, Cancel };
constexpr UiText kTexts[] = {
    {u"標準フォント設定", u"Standard Font Setting"},
    {u"標準(中)フォント(&F)", u"Standard (medium) &font"},
    {u"全角フォント(&W)", u"&Wide-character font"},
    {u"サイズ(&S)", u"&Size"},
    {u"既定フォントに設定", u"Set as Default Font"},
    {u"OK", u"OK"},
    {u"キャンセル", u"Cancel"},
};
constexpr int kSizes[] = {9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 28, 32};

std::u16string Words(Text which) { return std::u16string(UiTextOf(kTexts, which).In(IsJapaneseThreadLocale())); }

std::u16string SizeText(int size) { return text::Utf8ToUtf16(std::to_string(size) + "pt"); }

}  // namespace

namespace cell_font {

// Reads the digits at the start and ignores the rest: "12pt" gives 12 and "10.5pt" gives 10. Empty
// text, text without a leading digit, and a value above kMaxFontSize give 0, which TakeValues
// refuses.
int LeadingFontSize(std::u16string_view text) {
  int size = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') break;
    size = size * 10 + (c - u'0');
    if (size > kMaxFontSize) return 0;
  }
  return size;
}

}  // namespace cell_font

CCellFontSetting::CCellFontSetting(QWidget* parent, int fontSize, std::u16string fontName)
    : ui::Dialog(parent), fontSize_(fontSize), fontName_(std::move(fontName)) {
  SetCaption(Words(Text::Caption));
  QGroupBox* group = AddGroupBox(kIdGroup, Words(Text::Group));
  QLabel* fontLabel = AddStatic(kIdFontLabel, Words(Text::Font));
  QListWidget* fonts = AddListBox(kIdFontList);
  SetLabel(kIdFontList, fontLabel);
  QLabel* sizeLabel = AddStatic(kIdSizeLabel, Words(Text::Size));
  QComboBox* sizes = AddComboBox(kIdSize, ui::ComboStyle::DropDown);
  SetLabel(kIdSize, sizeLabel);
  auto* fields = new QGridLayout(group);
  fields->addWidget(fontLabel, 0, 0);
  fields->addWidget(fonts, 1, 0);
  fields->addWidget(sizeLabel, 0, 1);
  fields->addWidget(sizes, 1, 1, Qt::AlignTop);
  fields->setColumnStretch(0, 1);

  auto* buttons = new QVBoxLayout;
  buttons->addWidget(AddButton(IDOK, Words(Text::Ok), true));
  buttons->addWidget(AddButton(IDCANCEL, Words(Text::Cancel)));
  buttons->addWidget(AddButton(kIdSetDefault, Words(Text::SetDefault)));
  buttons->addStretch();
  auto* main = new QHBoxLayout(this);
  main->addWidget(group, 1);
  main->addLayout(buttons);

  OnClicked(IDOK, [this] {
    if (TakeValues()) EndDialog(IDOK);
  });
  OnClicked(kIdSetDefault, [this] {
    if (!TakeValues()) return;
    // The default is set only from checked values. The dialog then ends with IDOK, so the caller
    // sees the same result as after OK.
    Qlt_SetDefaultFont(text::Utf16ToUtf8(fontName_).c_str(), static_cast<std::int16_t>(fontSize_));
    EndDialog(IDOK);
  });
}

bool CCellFontSetting::OnInitDialog() {
  const ui::DialogItem fonts = Item(kIdFontList);
  fonts.ResetContent();
  // Vertical-writing faces begin with "@" and are no choice for a cell.
  for (const QString& family : QFontDatabase::families(QFontDatabase::Japanese)) {
    if (family.startsWith(u'@')) continue;
    fonts.AddString(ui::ToU16(family));
  }
  fonts.SetCurSel(fonts.FindStringExact(fontName_));
  const ui::DialogItem sizes = Item(kIdSize);
  sizes.ResetContent();
  int preset = -1;
  for (int size : kSizes) {
    const int index = sizes.AddString(SizeText(size));
    sizes.SetItemData(index, size);
    if (size == fontSize_) preset = index;
  }
  if (preset >= 0) {
    sizes.SetCurSel(preset);
  } else {
    // A size outside kSizes, such as 13, is shown as typed text "13pt", which LeadingFontSize
    // reads back as 13.
    sizes.SetText(SizeText(fontSize_));
  }
  fonts.SetFocus();
  // By the Windows dialog convention, false says that the focus has already been set here.
  return false;
}

// Both fields are checked before either member is written, so a refusal changes nothing and moves
// the focus to the field at fault.
bool CCellFontSetting::TakeValues() {
  const int size = LeadingFontSize(Item(kIdSize).Text());
  if (size <= 0) {
    Item(kIdSize).SetFocus();
    return false;
  }
  const ui::DialogItem fonts = Item(kIdFontList);
  const int chosen = fonts.CurSel();
  // A face the system lacks is in no list entry: with none chosen the face stays as it
  // was, and OK changes the size alone.
  if (chosen < 0 && fontName_.empty()) {
    fonts.SetFocus();
    return false;
  }
  fontSize_ = size;
  if (chosen >= 0) fontName_ = fonts.ItemText(chosen);
  return true;
}
