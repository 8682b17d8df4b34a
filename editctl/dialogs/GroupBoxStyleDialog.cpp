#include "editctl/dialogs/GroupBoxStyleDialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <cctype>

#include "editctl/base/Css.h"
#include "editctl/base/FrameUi.h"
#include "editctl/base/UiLanguage.h"
#include "platform/text/Encoding.h"
#include "platform/ui/DialogItem.h"
#include "platform/ui/OwnerWindow.h"
#include "platform/win/UiText.h"

namespace group_box_style {

bool ParseEntryColor(std::string_view text, unsigned* rgb) {
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
  if (!text.empty() && text.front() == 'x') text.remove_prefix(1);
  unsigned value = 0;
  std::size_t digits = 0;
  for (; digits < text.size() && std::isxdigit(static_cast<unsigned char>(text[digits])) != 0; ++digits) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[digits])));
    value = value * 16 + static_cast<unsigned>(c <= '9' ? c - '0' : c - 'a' + 10);
  }
  if (digits == 0) return false;
  if (rgb != nullptr) *rgb = value & 0xFFFFFF;
  return true;
}

}  // namespace group_box_style

namespace {

using namespace group_box_style;

constexpr int kTemplateId = 169;
constexpr int kIdNote = 1120;

enum class Text { Caption, Width, Radius, Color, Note, Ok, Cancel };
constexpr UiText kTexts[] = {
    {u"グループボックス スタイル設定", u"Group Box Style"},
    {u"線の幅(&W)", u"Line &Width"},
    {u"角の丸み(&R)", u"Corner &Radius"},
    {u"線の色(&C)", u"Line &Colour"},
    {u"角の丸みは、一部の録音図書再生ソフトでは表示されません。",
     u"Some talking-book players do not show rounded corners."},
    {u"OK", u"OK"},
    {u"キャンセル", u"Cancel"},
};

constexpr const char16_t* kColors[] = {u"#000000", u"#808080", u"#C0C0C0", u"#FFFFFF", u"#800000", u"#FF0000",
                                       u"#800080", u"#FF00FF", u"#008000", u"#00FF00", u"#808000", u"#FFFF00",
                                       u"#000080", u"#0000FF", u"#008080", u"#00FFFF"};

std::u16string Words(Text which) { return std::u16string(UiTextOf(kTexts, which).In(IsJapaneseThreadLocale())); }

std::string Stored(const char16_t* key) {
  return text::Utf16ToUtf8(FrameUi().profile.GetProfileString(kSection, key, u""));
}

// The entry showing text, else the first.
void Choose(const ui::DialogItem& list, const std::string& text) {
  const int index = list.FindStringExact(text::Utf8ToUtf16(text));
  list.SetCurSel(index >= 0 && list.ItemText(index) == text::Utf8ToUtf16(text) ? index : 0);
}

}  // namespace

CGroupBoxStyleDialog::CGroupBoxStyleDialog(QWidget* parent, const char* style)
    : CDialogRs(kTemplateId, parent, FrameUi().resources),
      width_(Stored(kWidthKey)),
      radius_(Stored(kRadiusKey)),
      color_(Stored(kColorKey)) {
  CCSS css;
  if (style != nullptr && css.Parse(style)) {
    css.Lookup("width", width_);
    css.Lookup("radius", radius_);
    css.Lookup("color", color_);
  }

  SetCaption(Words(Text::Caption));
  auto* grid = new QGridLayout;
  const std::pair<int, Text> rows[] = {{kIdWidth, Text::Width}, {kIdRadius, Text::Radius}, {kIdColor, Text::Color}};
  int row = 0;
  for (const auto& [id, label] : rows) {
    QLabel* name = AddStatic(ui::IDC_STATIC, Words(label));
    QComboBox* list = AddComboBox(id);
    SetLabel(id, name);
    grid->addWidget(name, row, 0);
    grid->addWidget(list, row, 1);
    ++row;
  }
  for (int px = 1; px <= 10; ++px) Item(kIdWidth).AddString(text::Utf8ToUtf16(std::to_string(px) + "px"));
  for (int px = 0; px <= 20; ++px) Item(kIdRadius).AddString(text::Utf8ToUtf16(std::to_string(px) + "px"));
  // The colours are shown as swatches beside their codes, which a screen reader reads.
  auto* colors = qobject_cast<QComboBox*>(Item(kIdColor).Widget());
  for (const char16_t* color : kColors) {
    QPixmap swatch(24, 14);
    unsigned rgb = 0;
    ParseEntryColor(text::Utf16ToUtf8(color), &rgb);
    swatch.fill(QColor::fromRgb(static_cast<QRgb>(rgb)));
    colors->addItem(QIcon(swatch), QString::fromStdU16String(color));
  }
  QLabel* note = AddStatic(kIdNote, Words(Text::Note));
  note->setAlignment(Qt::AlignRight);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(AddButton(IDOK, Words(Text::Ok), true));
  buttons->addWidget(AddButton(IDCANCEL, Words(Text::Cancel)));
  auto* main = new QVBoxLayout(this);
  main->addLayout(grid);
  main->addWidget(note);
  main->addLayout(buttons);
  OnClicked(IDOK, [this] { Confirm(); });
}

bool CGroupBoxStyleDialog::OnInitDialog() {
  CDialogRs::OnInitDialog();
  Choose(Item(kIdWidth), width_);
  Choose(Item(kIdRadius), radius_);
  Choose(Item(kIdColor), color_);
  Item(kIdWidth).SetFocus();
  return true;
}

std::string CGroupBoxStyleDialog::StyleText() const {
  return "width:" + width_ + ";radius:" + radius_ + ";color:" + color_ + ";";
}

void CGroupBoxStyleDialog::Confirm() {
  const auto chosen = [this](int id) { return text::Utf16ToUtf8(Item(id).ItemText(Item(id).CurSel())); };
  width_ = chosen(kIdWidth);
  radius_ = chosen(kIdRadius);
  color_ = chosen(kIdColor);
  profile::AppProfile& settings = FrameUi().profile;
  settings.WriteProfileString(kSection, kWidthKey, text::Utf8ToUtf16(width_).c_str());
  settings.WriteProfileString(kSection, kRadiusKey, text::Utf8ToUtf16(radius_).c_str());
  settings.WriteProfileString(kSection, kColorKey, text::Utf8ToUtf16(color_).c_str());
  EndDialog(IDOK);
}

std::string AskGroupBoxStyle(HWND owner, const char* style) {
  CGroupBoxStyleDialog dialog(ui::ResolveOwner(owner), style);
  return dialog.DoModal() == IDOK ? dialog.StyleText() : std::string();
}
