#include "editctl/dialogs/CellColorSettingDialog.h"

#include <QComboBox>
#include <QEvent>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QVBoxLayout>

#include "editctl/base/UiLanguage.h"
#include "editctl/dialogs/TableDialogParts.h"
#include "platform/ui/ColorDialog.h"
#include "platform/win/UiText.h"

namespace {

using namespace cell_color;

enum class Text { Colors, CellColor, TextColor, FormulaColor, Change, Font, FontName, FontSize, NotChosen, ColorState };
constexpr UiText kTexts[] = {
    {u"セルの色", u"Cell colours"},
    {u"背景色", u"Background colour"},
    {u"文字色(テキスト)", u"Text colour"},
    {u"文字色(数式)", u"Formula colour"},
    {u"色の変更", u"Change colour"},
    {u"フォント", u"Font"},
    {u"フォント名", u"Font name"},
    {u"サイズ", u"Size"},
    {u"未選択", u"not chosen"},
    {u"赤 %1、緑 %2、青 %3", u"red %1, green %2, blue %3"},
};

std::u16string Words(Text which) { return std::u16string(UiTextOf(kTexts, which).In(IsJapaneseThreadLocale())); }

constexpr int kCaptionPoints = 9;

// Paints a colour button filled with its colour and captioned in the inverted colour when it
// shows a colour; otherwise the button paints itself as a plain face.
class ColorButtonPainter : public QObject {
 public:
  explicit ColorButtonPainter(QPushButton* button) : QObject(button), button_(button) {
    QFont captionFont(QStringLiteral("MS UI Gothic"));
    captionFont.setPointSize(kCaptionPoints);
    button->setFont(captionFont);
    button->installEventFilter(this);
  }
  void Show(bool filled, ColorRef color) {
    filled_ = filled;
    color_ = color;
    button_->update();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != button_ || event->type() != QEvent::Paint || !filled_) return false;
    QStylePainter painter(button_);
    QStyleOptionButton option;
    option.initFrom(button_);
    option.text = button_->text();
    option.state |= button_->isDown() ? QStyle::State_Sunken : QStyle::State_Raised;
    const QColor fill = table_dialogs::ToQColor(color_.value);
    option.palette.setColor(QPalette::Button, fill);
    option.palette.setColor(QPalette::ButtonText, table_dialogs::ToQColor(~color_.value & 0xFFFFFF));
    painter.drawControl(QStyle::CE_PushButtonBevel, option);
    painter.fillRect(button_->rect().adjusted(3, 3, -3, -3), fill);
    painter.drawControl(QStyle::CE_PushButtonLabel, option);
    if (button_->hasFocus()) {
      QStyleOptionFocusRect focus;
      focus.initFrom(button_);
      focus.rect = button_->rect().adjusted(4, 4, -4, -4);
      painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
    return true;
  }

 private:
  QPushButton* button_;
  bool filled_ = false;
  ColorRef color_;
};

struct ColorEntry {
  int id;
  Text name;
  ColorRef CCellColorSettingDlg::*color;
  bool CCellColorSettingDlg::*chosen;
};
constexpr ColorEntry kColorEntries[] = {
    {kIdCellColor, Text::CellColor, &CCellColorSettingDlg::cellColor, &CCellColorSettingDlg::cellColorChosen},
    {kIdTextColor, Text::TextColor, &CCellColorSettingDlg::textColor, &CCellColorSettingDlg::textColorChosen},
    {kIdFormulaColor, Text::FormulaColor, &CCellColorSettingDlg::formulaColor,
     &CCellColorSettingDlg::formulaColorChosen},
};

const ColorEntry* EntryOf(int id) {
  for (const ColorEntry& entry : kColorEntries) {
    if (entry.id == id) return &entry;
  }
  return nullptr;
}

}  // namespace

CCellColorSettingDlg::CCellColorSettingDlg(QWidget* parent)
    : ui::Dialog(parent),
      cellColor(SystemWindowColor()),
      textColor(SystemWindowColor()),
      formulaColor(SystemWindowColor()) {
  QGroupBox* colors = AddGroupBox(ui::IDC_STATIC, Words(Text::Colors));
  auto* colorGrid = new QGridLayout(colors);
  int row = 0;
  for (const ColorEntry& entry : kColorEntries) {
    QLabel* label = AddStatic(ui::IDC_STATIC, Words(entry.name));
    QPushButton* button = AddButton(entry.id, Words(Text::Change));
    new ColorButtonPainter(button);
    OnClicked(entry.id, [this, id = entry.id] { ChooseColor(id); });
    colorGrid->addWidget(label, row, 0);
    colorGrid->addWidget(button, row, 1);
    ++row;
  }
  QGroupBox* font = AddGroupBox(ui::IDC_STATIC, Words(Text::Font));
  auto* fontGrid = new QGridLayout(font);
  QLabel* nameLabel = AddStatic(ui::IDC_STATIC, Words(Text::FontName));
  QListWidget* names = AddListBox(kIdFontName);
  SetLabel(kIdFontName, nameLabel);
  QLabel* sizeLabel = AddStatic(ui::IDC_STATIC, Words(Text::FontSize));
  QComboBox* sizes = AddComboBox(kIdFontSize, ui::ComboStyle::DropDown);
  SetLabel(kIdFontSize, sizeLabel);
  fontGrid->addWidget(nameLabel, 0, 0);
  fontGrid->addWidget(sizeLabel, 0, 1);
  fontGrid->addWidget(names, 1, 0);
  fontGrid->addWidget(sizes, 1, 1, Qt::AlignTop);
  auto* main = new QVBoxLayout(this);
  main->addWidget(colors);
  main->addWidget(font);
}

bool CCellColorSettingDlg::OnInitDialog() {
  const ui::DialogItem names = Item(kIdFontName);
  names.ResetContent();
  for (const std::u16string& family : table_dialogs::JapaneseFontFamilies()) names.AddString(family);
  if (!fontName.empty()) {
    const int index = names.FindStringExact(fontName);
    if (index >= 0) names.SetCurSel(index);
  }
  table_dialogs::FillSizeBox(Item(kIdFontSize), fontSize);
  RefreshColorButtons();
  names.SetFocus();
  return false;
}

void CCellColorSettingDlg::TakeFontChoice() {
  const std::u16string size = Item(kIdFontSize).Text();
  if (!size.empty()) fontSize = table_dialogs::LeadingNumber(size);
  const ui::DialogItem names = Item(kIdFontName);
  if (const int index = names.CurSel(); index >= 0) fontName = names.ItemText(index);
}

std::u16string CCellColorSettingDlg::ColorButtonName(int id) const {
  const ColorEntry* entry = EntryOf(id);
  if (entry == nullptr) return {};
  std::u16string name = Words(entry->name) + u": ";
  if (oneCell || this->*(entry->chosen)) {
    const std::uint32_t color = (this->*(entry->color)).value;
    name += QString::fromStdU16String(Words(Text::ColorState))
                .arg(color & 0xFF)
                .arg((color >> 8) & 0xFF)
                .arg((color >> 16) & 0xFF)
                .toStdU16String();
  } else {
    name += Words(Text::NotChosen);
  }
  return name;
}

void CCellColorSettingDlg::ChooseColor(int id) {
  const ColorEntry* entry = EntryOf(id);
  if (entry == nullptr) return;
  ui::ColorDialogRequest request;
  request.initial = 0;  // the dialog opens on black
  const ui::ColorDialogAnswer answer = ui::ShowColorDialog(request);
  if (!answer.ok) return;
  this->*(entry->color) = ColorRef{answer.color & 0xFFFFFF};
  this->*(entry->chosen) = true;
  RefreshColorButtons();
}

void CCellColorSettingDlg::RefreshColorButtons() {
  for (const ColorEntry& entry : kColorEntries) {
    if (QWidget* button = Item(entry.id).Widget()) {
      for (QObject* child : button->children()) {
        if (auto* painter = dynamic_cast<ColorButtonPainter*>(child)) {
          painter->Show(oneCell || this->*(entry.chosen), this->*(entry.color));
        }
      }
    }
    SetAccessibleName(entry.id, ColorButtonName(entry.id));
  }
}
