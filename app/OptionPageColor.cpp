/*
 * Keeps the colours being edited in the list's items: FillItems writes a whole record into them,
 * the delegate paints from them, and Colors() gathers them into a record again. The constructor
 * settles the starting record, and OnInitPage adds the rows before showing it. Choosing a colour
 * or restoring the defaults changes only the list and marks the page modified. The control and the
 * settings receive the record in OnApply.
 */
#include "app/OptionPageColor.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <cstring>
#include <vector>

#include "app/AppSettings.h"
#include "editctl/library/LibraryModeExports.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/ui/ColorDialog.h"
#include "platform/ui/QtText.h"
#include "platform/ui/UiConstants.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/UiText.h"

using namespace option_color;

namespace {

enum class Text { Title, Labels, Defaults, ListName, ListHint, DefaultsName };
// The entries stand in the order of Text. The label entry must keep twelve parts in both
// languages, in the order of kFieldOfItem, because a row's number alone decides which colour it
// edits.
constexpr UiText kTexts[] = {
    {u"色", u"Colors"},
    // The list's labels in list order, split at "|".
    {u"背景色|テキスト|数式|TeX制御文字列(テキスト)|TeX制御文字列(数式)|化学式|コマンド入力|制御文字|ルビテキスト|"
     u"読みテキスト|ハイライト前景|ハイライト背景",
     u"Background|Text|Formulas|TeX commands in text|TeX commands in formulas|Chemical formulas|Command input|"
     u"Control characters|Ruby text|Reading text|Highlighted text|Highlight background"},
    {u"初期状態に設定", u"Restore defaults"},
    {u"表示色", u"Display colors"},
    {u"ダブルクリックかEnterキーで色を選びます", u"Double-click or press Enter to choose a color"},
    {u"表示色を初期状態に戻す", u"Restore the default display colors"},
};
constexpr char16_t kSample[] = u"ABCD abcd 1234";

std::u16string_view Words(Text which) { return UiTextOf(kTexts, which).Current(); }

std::vector<std::u16string> Labels() {
  std::vector<std::u16string> labels;
  std::u16string_view rest = Words(Text::Labels);
  for (std::size_t bar = rest.find(u'|'); bar != std::u16string_view::npos; bar = rest.find(u'|')) {
    labels.emplace_back(rest.substr(0, bar));
    rest.remove_prefix(bar + 1);
  }
  // The last label has no bar after it, so the loop leaves it over: eleven bars give twelve
  // labels.
  labels.emplace_back(rest);
  return labels;
}

// Treats the record as an array of twelve colours, which the size check below guards. Row 2
// (formulas) reaches field 3, row 3 reaches field 2, and row 5 (chemical formulas) reaches field
// 11. The item is not range-checked here, so callers must keep it between 0 and 11.
COLORREF& Field(tagQLCOLORINFO& info, int item) {
  static_assert(sizeof(tagQLCOLORINFO) == 12 * sizeof(COLORREF));
  return reinterpret_cast<COLORREF*>(&info)[kFieldOfItem[static_cast<std::size_t>(item)]];
}

// A COLORREF holds red in its lowest byte, so the number reads in reverse of the spoken name:
// 0x00FF8000 becomes "#0080FF".
QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

// A colour as a screen reader says it: "#RRGGBB".
QString ColorName(COLORREF c) { return ToQColor(c).name(QColor::HexRgb).toUpper(); }

// Each row: its label on the left half, the sample text in its colour on the background
// colour (row 0's colour) on the right half, both halves edged.
class ColorItemDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(kItemHeight);
    return size;
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const auto* list = qobject_cast<const QListWidget*>(option.widget);
    if (list == nullptr) return QStyledItemDelegate::paint(painter, option, index);
    const QRect row = option.rect;
    const QRect left(row.left(), row.top(), row.width() / 2, row.height());
    // The right half takes the odd pixel: a row 301 wide splits into 150 and 151, with no gap
    // between the halves.
    const QRect right(left.right() + 1, row.top(), row.width() - left.width(), row.height());
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    const bool focused = list->hasFocus();
    const QPalette& palette = option.palette;
    QColor back = palette.color(QPalette::Base);
    QColor fore = palette.color(QPalette::Text);
    // Selection recolours only the label half, so the sample keeps showing its real colours while
    // its row is selected.
    if (selected) {
      const QPalette::ColorGroup group = focused ? QPalette::Active : QPalette::Inactive;
      back = palette.color(group, QPalette::Highlight);
      fore = palette.color(group, QPalette::HighlightedText);
    }
    painter->save();
    painter->fillRect(left, back);
    painter->setPen(fore);
    painter->drawText(left.adjusted(kItemHeight / 2, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                      index.data(Qt::DisplayRole).toString());
    // Every row reads row 0, so a new background colour changes the look of the whole list and not
    // just of its own row. FillItems therefore repaints the full viewport.
    const COLORREF background = static_cast<COLORREF>(list->item(0)->data(Qt::UserRole).toLongLong());
    const COLORREF own = static_cast<COLORREF>(index.data(Qt::UserRole).toLongLong());
    painter->fillRect(right, ToQColor(background));
    painter->setPen(ToQColor(own));
    painter->drawText(right, Qt::AlignCenter, ui::ToQString(kSample));
    // Raised inner edges: the left half on its right and bottom, the right half at its bottom.
    painter->setPen(palette.color(QPalette::Dark));
    painter->drawLine(left.topRight(), left.bottomRight());
    painter->drawLine(row.bottomLeft(), row.bottomRight());
    painter->restore();
  }
};

}  // namespace

COptionPageColor::COptionPageColor(app::OptionSheetHost& host) : ui::PropertyPage(Words(Text::Title)), host_(host) {
  Qlt_GetDefaultColorInfo(&start_);
  std::vector<BYTE> bytes;
  // The defaults are already in start_, so a missing value or one of another size leaves them in
  // force. Only a record of exactly 48 bytes is copied over them.
  if (host_.settings->GetProfileBinary(app::kSettingsSection, app::settings::kColors, bytes) &&
      bytes.size() == sizeof start_) {
    std::memcpy(&start_, bytes.data(), sizeof start_);
  }
  QListWidget* list = AddListBox(kColorList);
  // The view does not take ownership of its delegate; the list as parent is what deletes it.
  list->setItemDelegate(new ColorItemDelegate(list));
  list->setUniformItemSizes(true);
  list->installEventFilter(this);
  SetAccessibleName(kColorList, Words(Text::ListName));
  Item(kColorList).SetToolTip(Words(Text::ListHint));
  QPushButton* defaults = AddButton(kDefaults, Words(Text::Defaults));
  SetAccessibleName(kDefaults, Words(Text::DefaultsName));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(defaults);
  layout->addLayout(buttons);
  OnCommand(kColorList, LBN_DBLCLK, [this] { ChooseColor(); });
  OnClicked(kDefaults, [this] { RestoreDefaults(); });
}

void COptionPageColor::OnInitPage() {
  const ui::DialogItem list = Item(kColorList);
  for (const std::u16string& label : Labels()) list.AddString(label);
  // Works only on rows that already exist, so the labels have to be added first.
  FillItems(start_);
  list.SetCurSel(0);
}

void COptionPageColor::FillItems(const tagQLCOLORINFO& colors) {
  tagQLCOLORINFO record = colors;
  auto* list = static_cast<QListWidget*>(Item(kColorList).Widget());
  for (int i = 0; i < list->count() && i < static_cast<int>(kFieldOfItem.size()); ++i) {
    const COLORREF color = Field(record, i);
    Item(kColorList).SetItemData(i, static_cast<LPARAM>(color));
    QListWidgetItem* item = list->item(i);
    // Painted colours mean nothing to a screen reader, so the value is added as text, such as
    // "Text #000000". It is built from the plain label each time, so repeated calls do not pile up
    // old values.
    item->setData(Qt::AccessibleTextRole, item->text() + QStringLiteral(" ") + ColorName(color));
  }
  list->viewport()->update();
}

tagQLCOLORINFO COptionPageColor::Colors() const {
  // Starting from start_ gives a full record even while the list is still empty, before OnInitPage
  // has run.
  tagQLCOLORINFO record = start_;
  const ui::DialogItem list = Item(kColorList);
  for (int i = 0; i < list.Count() && i < static_cast<int>(kFieldOfItem.size()); ++i) {
    Field(record, i) = static_cast<COLORREF>(list.ItemData(i));
  }
  return record;
}

void COptionPageColor::ChooseColor() {
  const ui::DialogItem list = Item(kColorList);
  const int index = list.CurSel();
  if (index < 0) return;
  ui::ColorDialogRequest request;
  request.owner = host_.Control();
  request.initial = static_cast<COLORREF>(list.ItemData(index));
  const ui::ColorDialogAnswer answer = ui::ShowColorDialog(request);
  if (!answer.ok) return;
  // The whole record goes back through FillItems, even for one colour, so that item data,
  // accessible text and painting change together.
  tagQLCOLORINFO record = Colors();
  Field(record, index) = answer.color;
  FillItems(record);
  SetModified();
}

void COptionPageColor::RestoreDefaults() {
  tagQLCOLORINFO defaults;
  // Only the list takes the defaults; start_ and the stored value stay as they are, so leaving
  // without applying keeps the old colours.
  Qlt_GetDefaultColorInfo(&defaults);
  FillItems(defaults);
  SetModified();
}

// Enter on the list chooses the selected item's colour, as a double click does: the
// keyboard must reach every colour.
bool COptionPageColor::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && watched == Item(kColorList).Widget()) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Qt reports the main Enter key as Key_Return and the one on the keypad as Key_Enter.
    // Returning true ends the key press here, so it does not go on to the dialog, where Enter
    // could press the default button.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      ChooseColor();
      return true;
    }
  }
  return ui::PropertyPage::eventFilter(watched, event);
}

bool COptionPageColor::OnApply() {
  tagQLCOLORINFO record = Colors();
  // SendMessageW returns only after the control has handled the message, so passing a pointer to
  // this local record works; a posted message would arrive after the record is gone. Without a
  // control the colours are still stored below.
  if (HWND control = host_.Control()) SendMessageW(control, QLM_SETCOLORINFO, 0, reinterpret_cast<LPARAM>(&record));
  host_.settings->WriteProfileBinary(app::kSettingsSection, app::settings::kColors,
                                     reinterpret_cast<const BYTE*>(&record), sizeof record);
  return true;
}
