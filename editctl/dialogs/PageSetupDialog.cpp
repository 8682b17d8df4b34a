/*
 * Lets the user edit a CPageSettings and writes the result back on OK. The constructor builds the
 * controls and connects their handlers, OnInitDialog loads the settings into them, and Accept
 * reads them back, so in between the controls hold the pending state. Printers and papers are tied
 * to their list items through item data, an index into printers_ or a row of kPaperTable, which is
 * checked against the range before use. The paper list is drawn by PaperDelegate, which asks the
 * dialog for the two-column box while painting. Printer settings open through the presenter that
 * CurrentPresenter holds for the whole process.
 */
#include "editctl/dialogs/PageSetupDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>
#include <qdrawutil.h>
#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

#include "editctl/base/ResourceStrings.h"
#include "editctl/base/UiLanguage.h"
#include "editctl/markup/PrinterList.h"
#include "platform/ui/OwnerWindow.h"
#include "platform/ui/PrinterSettings.h"
#include "platform/ui/QtText.h"
#include "platform/win/UiText.h"

using namespace page_setup;

namespace {

// Texts of the dialog resource, and names for the screen reader where the resource gives
// a control no label of its own.
enum class Text {
  // The order must match kTexts, since a value selects its text there. The four margin names must
  // also stay together and in this order, because BuildControls adds 0 to 3 to MarginLeft.
  Caption, TitleGroup, FontLabel, PrinterLabel, Settings, MarginGroup, MarginLeft, MarginRight, MarginTop,
  MarginBottom, TwoColumns, PageNumbers, RightToLeft, PaperInfoGroup, TitleLimit, Cancel, Portrait, Landscape,
  TitleName, ItalicName, BoldName, PaperName
};
constexpr UiText kTexts[] = {
    {u"ページ設定", u"Page Setup"},
    {u"タイトル設定(&T)", u"&Title"},
    {u"フォント設定(&F)", u"&Font"},
    {u"プリンタ(&P)", u"&Printer"},
    {u"設定(&S)", u"&Settings..."},
    {u"余白", u"Margins"},
    {u"左(&L)", u"&Left"},
    {u"右(&R)", u"&Right"},
    {u"上(&U)", u"T&op"},
    {u"下(&D)", u"Botto&m"},
    {u"用紙を左右２段組で印刷する(&N)", u"Print in two colum&ns side by side"},
    {u"ページ番号を印刷する", u"Print page numbers"},
    {u"右段から左段へ入力する(&V)", u"&Enter the right column first"},
    {u"用紙情報", u"Paper"},
    {u"タイトルは最大で全角15文字です", u"The title holds up to 15 full-width characters."},
    {u"キャンセル", u"Cancel"},
    {u"(タテ)", u" (portrait)"},
    {u"(ヨコ)", u" (landscape)"},
    {u"タイトル", u"Title"},
    {u"斜体", u"Italic"},
    {u"太字", u"Bold"},
    {u"用紙", u"Paper size"},
};
// These boxes show only a letter with its shortcut, so BuildControls gives them full names for the
// screen reader.
constexpr char16_t kItalicText[] = u"&I";
constexpr char16_t kBoldText[] = u"&B";
constexpr char16_t kMillimetres[] = u"mm";
// String resources (the interface language's text).
constexpr unsigned kNoPrintersString = 57647;
constexpr unsigned kSizeNamesString = 57648;

std::u16string Words(Text which) { return std::u16string(UiTextOf(kTexts, which).In(IsJapaneseThreadLocale())); }

// Item data of the line shown when there are no printers. Being negative, it fails the range check
// in SelectedPrinter, so that line is not taken for a printer.
constexpr int kNoPrinterData = -1;
// The third size name, used when the stored size index has no entry in the list.
constexpr int kDefaultSizeItem = 2;
constexpr int kMaxMargin = 999;  // what the three-digit edits hold
constexpr int kPaperFontPixels = 18;
constexpr int kPaperListMinWidth = 110;
constexpr int kPaperListMinHeight = 100;
constexpr int kIconPixels = 16;
const QColor kLitPaperText(192, 192, 192);

// Splits at semicolons and keeps empty parts, so the position of a name stays its index: "a;;b"
// gives "a", "" and "b". An empty input gives one empty name, because the loop also runs when
// start equals the length.
std::vector<std::u16string> SplitNames(std::u16string_view names) {
  std::vector<std::u16string> out;
  std::size_t start = 0;
  while (start <= names.size()) {
    std::size_t end = names.find(u';', start);
    if (end == std::u16string_view::npos) end = names.size();
    out.emplace_back(names.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

std::u16string Number(int value) {
  char buffer[16];
  // The longest int, with its sign, takes 11 characters, so the 16-byte buffer cannot run out and
  // ec needs no check. The characters are plain ASCII, so widening them one by one gives valid
  // UTF-16.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::u16string(buffer, end);
}

// Returns a reference to one function-local object, so what SetPrinterSettingsPresenter stores
// applies to dialogs opened later and to one already open.
PrinterSettingsPresenter& CurrentPresenter() {
  static PrinterSettingsPresenter presenter;  // empty: the default
  return presenter;
}

// The default presenter: the print system's page setup for a printer it knows; nothing
// while a script runs the dialog (no test waits for a person).
bool ShowSystemPrinterSettings(ui::Dialog& dialog, PrinterRecord& printer) {
  if (dialog.IsScripted()) return false;
  return ui::ShowPrinterPageSetup(&dialog, printer.printerName, printer.devMode);
}

// Up and down arrows beside a margin edit: up increases the margin.
class MarginUpDown : public QWidget {
 public:
  MarginUpDown(ui::Dialog& dialog, int buddyId, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int step : {1, -1}) {
      auto* arrow = new QToolButton(this);
      arrow->setArrowType(step > 0 ? Qt::UpArrow : Qt::DownArrow);
      arrow->setAutoRepeat(true);
      arrow->setFocusPolicy(Qt::NoFocus);  // the edit takes the keys; the arrows are for the mouse
      arrow->setFixedSize(16, 11);
      layout->addWidget(arrow);
      // step and buddyId are captured by value because they are gone when a click arrives. dialog
      // is captured by reference and must outlive the arrows.
      connect(arrow, &QToolButton::clicked, this, [&dialog, buddyId, step] {
        ui::DialogItem edit = dialog.Item(buddyId);
        // Clamping after the step keeps the margin in 0 to 999: up at 999 stays 999 and down at 0
        // stays 0. A number changed this way still fits the three-digit edit.
        edit.SetInt(std::clamp(edit.Int(nullptr, false) + step, 0, kMaxMargin));
      });
    }
  }
};

// One page picture per item, as tall as the list.
class PaperDelegate : public QStyledItemDelegate {
 public:
  PaperDelegate(ui::Dialog& dialog, QListWidget* list) : QStyledItemDelegate(list), dialog_(dialog), list_(list) {}

  // Each item takes the whole visible area, so the list shows one page picture at a time. The
  // answer changes when the list is resized, which is why PaperListSizer has to ask for a new
  // layout.
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return list_->viewport()->size(); }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The item carries its row in kPaperTable; an item whose data is outside the table is left
    // undrawn.
    const int row = index.data(Qt::UserRole).toInt();
    if (row < 0 || row >= static_cast<int>(kPaperTable.size())) return;
    const PaperEntry& paper = kPaperTable[static_cast<std::size_t>(row)];
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    const bool focused = (option.state & QStyle::State_HasFocus) != 0;
    const QPalette& palette = option.palette;

    painter->save();
    // The highlight colour needs both selection and focus. A selected item without focus keeps the
    // button colour here, but its page is still drawn white because lit needs only one of the two.
    painter->fillRect(option.rect, selected && focused ? palette.highlight() : palette.button());
    qDrawShadePanel(painter, option.rect, palette, false, 1);

    // QRect::right() and bottom() name the last pixel inside, while a RECT ends one past it, hence
    // the + 1: a 100-pixel-wide item at 0 has right() 99 and RECT right 100.
    const RECT item{option.rect.left(), option.rect.top(), option.rect.right() + 1, option.rect.bottom() + 1};
    const RECT page = PaperPictureRect(item, paper);
    const QRect pageRect(page.left, page.top, page.right - page.left, page.bottom - page.top);
    const bool lit = selected || focused;
    painter->setPen(palette.color(QPalette::WindowText));
    painter->setBrush(Qt::NoBrush);
    // Drawn before the page, so the page covers all but the right and bottom edges. A one-pixel
    // pen makes drawRect cover one pixel more than the rectangle's size, which the -1 adjustments
    // here and below take off.
    painter->drawRect(pageRect.translated(1, 1).adjusted(0, 0, -1, -1));  // the shadow
    painter->setBrush(lit ? QBrush(Qt::white) : palette.button());
    if (dialog_.Item(kIdTwoColumns).Check() == BST_CHECKED) {
      // The right half takes the remainder, so an odd width is still covered in full: 41 pixels
      // split into 20 and 21.
      const int half = pageRect.width() / 2;
      painter->drawRect(QRect(pageRect.left(), pageRect.top(), half, pageRect.height()).adjusted(0, 0, -1, -1));
      painter->drawRect(QRect(pageRect.left() + half, pageRect.top(), pageRect.width() - half, pageRect.height())
                            .adjusted(0, 0, -1, -1));
    } else {
      painter->drawRect(pageRect.adjusted(0, 0, -1, -1));
    }

    QFont font(QStringLiteral("MS UI Gothic"));
    font.setPixelSize(kPaperFontPixels);
    font.setBold(true);
    painter->setFont(font);
    painter->setPen(lit ? kLitPaperText : palette.color(QPalette::Dark));
    painter->drawText(pageRect, Qt::AlignCenter, ui::ToQString(paper.name));
    painter->restore();
  }

 private:
  ui::Dialog& dialog_;
  QListWidget* list_;
};

// Keeps each paper item as tall as the list's client area.
class PaperListSizer : public QObject {
 public:
  explicit PaperListSizer(QListWidget* list) : QObject(list), list_(list), viewport_(list->viewport()) {
    // The sizer is a child of the list and is deleted with it, so BuildControls can create it
    // without keeping the pointer.
    viewport_->installEventFilter(this);
  }

  // Only the viewport's resize is looked at: the list may be part way through its
  // destruction when other events arrive.
  bool eventFilter(QObject* watched, QEvent* event) override {
    // A new layout makes the view ask PaperDelegate for the item size again. Returning false
    // afterwards lets the viewport handle the resize itself as well.
    if (event->type() == QEvent::Resize && watched == viewport_) list_->doItemsLayout();
    return false;
  }

 private:
  QListWidget* list_;
  QWidget* viewport_;
};

}  // namespace

namespace page_setup {

// Both divisions drop the fraction. A4 upright, 2100 by 2970, becomes 42 by 59 pixels; in a 100 by
// 100 item at the origin it lands at left 29, top 20, right 71, bottom 79. Paper larger than the
// item is not scaled down further: the offsets turn negative and the picture extends past the
// item's edges.
RECT PaperPictureRect(const RECT& item, const PaperEntry& paper) {
  const int width = paper.width / kPictureScale;
  const int height = paper.height / kPictureScale;
  const int left = item.left + ((item.right - item.left) - width) / 2;
  const int top = item.top + ((item.bottom - item.top) - height) / 2;
  return RECT{left, top, left + width, top + height};
}

std::u16string PaperInfoText(const PaperEntry& paper) {
  std::u16string text = paper.name != nullptr ? paper.name : u"";
  // The word comes from the dimensions, not from the entry's orientation field; a square paper
  // counts as landscape.
  text += Words(paper.width >= paper.height ? Text::Landscape : Text::Portrait);
  text += u'\n';
  // Sizes are in tenths of a millimetre and the division drops the rest, so 2159 is shown as
  // 215mm.
  text += Number(paper.width / 10) + u"mm×" + Number(paper.height / 10) + u"mm";
  return text;
}

PrinterSettingsPresenter SetPrinterSettingsPresenter(PrinterSettingsPresenter presenter) {
  // The old presenter is moved out before the new one replaces it, so a caller can hold it and
  // later pass it back to restore the earlier state.
  PrinterSettingsPresenter previous = std::move(CurrentPresenter());
  CurrentPresenter() = std::move(presenter);
  return previous;
}

}  // namespace page_setup

// Only stores the pointer and builds the controls; settings_ is not read before OnInitDialog, so a
// null pointer is harmless up to there.
CPageSetupDialog::CPageSetupDialog(CPageSettings* settings, QWidget* parent) : ui::Dialog(parent), settings_(settings) {
  SetCaption(Words(Text::Caption));
  BuildControls();

  OnCommand(kIdPaperList, LBN_SELCHANGE, [this] { ShowPaperInfo(); });
  OnCommand(kIdPaperList, LBN_DBLCLK, [this] { Accept(); });
  OnClicked(kIdTwoColumns, [this] {
    // PaperDelegate reads the two-column box when it paints, so without this repaint the picture
    // would keep showing the old number of columns.
    if (auto* list = qobject_cast<QListWidget*>(Item(kIdPaperList).Widget())) list->viewport()->update();
    Item(kIdRightToLeft).Enable(Item(kIdTwoColumns).Check() == BST_CHECKED);
  });
  OnClicked(kIdPrinterSettings, [this] { OpenPrinterSettings(); });
  OnClicked(IDOK, [this] { Accept(); });
  OnClicked(IDCANCEL, [this] { EndDialog(IDCANCEL); });

  // Size, italic and bold only matter for a title, so they are enabled only while the title edit
  // has text. Their values stay as they are, and Accept stores them even when the title is empty.
  auto whileTitled = [this](ui::CommandUpdate& update) { update.Enable(!Item(kIdTitle).Text().empty()); };
  OnUpdate(kIdTitleSize, whileTitled);
  OnUpdate(kIdItalic, whileTitled);
  OnUpdate(kIdBold, whileTitled);
  OnUpdate(kIdPrinterSettings, [this](ui::CommandUpdate& update) { update.Enable(SelectedPrinter() != nullptr); });
}

CPageSetupDialog::~CPageSetupDialog() = default;

void CPageSetupDialog::BuildControls() {
  // The title section.
  QGroupBox* titleGroup = AddGroupBox(kIdTitleGroup, Words(Text::TitleGroup));
  QWidget* title = AddEdit(kIdTitle);
  SetAccessibleName(kIdTitle, Words(Text::TitleName));
  QLabel* fontLabel = AddStatic(ui::IDC_STATIC, Words(Text::FontLabel));
  QComboBox* size = AddComboBox(kIdTitleSize);
  SetLabel(kIdTitleSize, fontLabel);
  QCheckBox* italic = AddCheckBox(kIdItalic, kItalicText);
  QCheckBox* bold = AddCheckBox(kIdBold, kBoldText);
  SetAccessibleName(kIdItalic, Words(Text::ItalicName));
  SetAccessibleName(kIdBold, Words(Text::BoldName));
  for (auto [box, iconName] : {std::pair{italic, "format-text-italic"}, std::pair{bold, "format-text-bold"}}) {
    const QIcon icon = QIcon::fromTheme(QString::fromLatin1(iconName));
    // An icon theme may lack these names; the box then keeps its letter alone.
    if (!icon.isNull()) {
      box->setIcon(icon);
      box->setIconSize(QSize(kIconPixels, kIconPixels));
    }
  }
  QLabel* limit = AddStatic(ui::IDC_STATIC, Words(Text::TitleLimit));
  limit->hide();
  auto* titleLayout = new QGridLayout(titleGroup);
  titleLayout->addWidget(title, 0, 0, 1, 4);
  titleLayout->addWidget(fontLabel, 1, 0);
  titleLayout->addWidget(size, 1, 1);
  titleLayout->addWidget(italic, 1, 2);
  titleLayout->addWidget(bold, 1, 3);
  titleLayout->addWidget(limit, 2, 0, 1, 4);

  // The printer row.
  QLabel* printerLabel = AddStatic(ui::IDC_STATIC, Words(Text::PrinterLabel));
  QComboBox* printer = AddComboBox(kIdPrinterBox);
  SetLabel(kIdPrinterBox, printerLabel);
  // The box's width then follows its minimum length and not the longest entry, so a long printer
  // name does not widen the dialog.
  printer->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  QPushButton* settings = AddButton(kIdPrinterSettings, Words(Text::Settings));
  auto* printerRow = new QHBoxLayout;
  printerRow->addWidget(printerLabel);
  printerRow->addWidget(printer, 1);
  printerRow->addWidget(settings);

  // The paper list, the margins and the paper information.
  QListWidget* paper = AddListBox(kIdPaperList);
  SetAccessibleName(kIdPaperList, Words(Text::PaperName));
  paper->setItemDelegate(new PaperDelegate(*this, paper));
  // Holds because PaperDelegate::sizeHint gives the same size for every item; a size that depended
  // on the paper would break it.
  paper->setUniformItemSizes(true);
  paper->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  paper->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);  // an item is as wide as the list
  paper->setMinimumSize(kPaperListMinWidth, kPaperListMinHeight);
  new PaperListSizer(paper);

  QGroupBox* marginGroup = AddGroupBox(ui::IDC_STATIC, Words(Text::MarginGroup));
  auto* marginLayout = new QGridLayout(marginGroup);
  // Control ids, texts and grid cells are all computed from i, so the ids in page_setup and the
  // names in Text must keep the order left, right, top, bottom. For i = 3 the edit is 1103, its
  // arrows 1303 and its text MarginBottom, placed in row 1 from column 4.
  for (int i = 0; i < 4; ++i) {
    const std::u16string labelText = Words(static_cast<Text>(static_cast<int>(Text::MarginLeft) + i));
    QLabel* label = AddStatic(ui::IDC_STATIC, labelText);
    QWidget* edit = AddEdit(kIdMarginLeft + i, ui::EditOptions{.numberOnly = true});
    // Three digits are the most that kMaxMargin allows, so typing cannot exceed the range the
    // arrows keep.
    if (auto* line = qobject_cast<QLineEdit*>(edit)) line->setMaxLength(3);
    SetLabel(kIdMarginLeft + i, label);
    auto* upDown = new MarginUpDown(*this, kIdMarginLeft + i, marginGroup);
    AddCustom(kIdUpDownFirst + i, upDown, u"msctls_updown32");
    SetAccessibleName(kIdUpDownFirst + i, ui::StripMnemonic(labelText));
    QLabel* unit = AddStatic(ui::IDC_STATIC, kMillimetres);
    const int row = i / 2;
    const int column = (i % 2) * 4;
    marginLayout->addWidget(label, row, column);
    marginLayout->addWidget(edit, row, column + 1);
    marginLayout->addWidget(upDown, row, column + 2);
    marginLayout->addWidget(unit, row, column + 3);
  }

  QGroupBox* infoGroup = AddGroupBox(ui::IDC_STATIC, Words(Text::PaperInfoGroup));
  QLabel* info = AddStatic(kIdPaperInfo, u"");
  SetAccessibleName(kIdPaperInfo, Words(Text::PaperInfoGroup));
  auto* infoLayout = new QVBoxLayout(infoGroup);
  infoLayout->addWidget(info);

  auto* rightColumn = new QVBoxLayout;
  rightColumn->addWidget(marginGroup);
  rightColumn->addWidget(infoGroup);
  auto* middle = new QHBoxLayout;
  middle->addWidget(paper);
  middle->addLayout(rightColumn, 1);

  QCheckBox* twoColumns = AddCheckBox(kIdTwoColumns, Words(Text::TwoColumns));
  QCheckBox* pageNumbers = AddCheckBox(kIdPageNumbers, Words(Text::PageNumbers));
  QCheckBox* rightToLeft = AddCheckBox(kIdRightToLeft, Words(Text::RightToLeft));
  // The box stays out of sight but still carries the value: OnInitDialog ticks it for a
  // right-to-left split and Accept reads it, so that setting survives OK.
  rightToLeft->hide();

  QPushButton* ok = AddButton(IDOK, u"OK", true);
  QPushButton* cancel = AddButton(IDCANCEL, Words(Text::Cancel));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);

  auto* main = new QVBoxLayout(this);
  main->addWidget(titleGroup);
  main->addLayout(printerRow);
  main->addLayout(middle);
  main->addWidget(twoColumns);
  main->addWidget(pageNumbers);
  main->addWidget(rightToLeft);
  main->addLayout(buttons);
}

bool CPageSetupDialog::OnInitDialog() {
  if (settings_ == nullptr) {
    // Accept writes through settings_ without a check and relies on the dialog ending here when
    // there are none.
    EndDialog(IDCANCEL);
    return true;
  }
  FillPrinters();

  ui::DialogItem size = Item(kIdTitleSize);
  size.ResetContent();
  for (const std::u16string& name : SplitNames(LoadResourceStringW(kSizeNamesString))) size.AddString(name);
  // titleFontSize is an index into the size names, not a size in points; an index with no name
  // selects kDefaultSizeItem.
  if (size.SetCurSel(settings_->titleFontSize) == CB_ERR) size.SetCurSel(kDefaultSizeItem);

  ui::DialogItem paper = Item(kIdPaperList);
  paper.ResetContent();
  for (std::size_t row = 0; row < kPaperTable.size(); ++row) {
    // AddString returns the new item's index, which is then given its table row as data.
    paper.SetItemData(paper.AddString(kPaperTable[row].name), static_cast<LPARAM>(row));
  }
  const int row =
      FindPaperRow(settings_->paper.name != nullptr ? settings_->paper.name : u"", settings_->paper.orientation);
  // Passes a table row as a list index, which is right only while the list keeps the order in
  // which the rows were added. A sorted or filtered list would need a search by item data.
  paper.SetCurSel(row >= 0 ? row : kDefaultPaperRow);

  Item(kIdItalic).SetCheck(settings_->italic ? BST_CHECKED : BST_UNCHECKED);
  Item(kIdBold).SetCheck(settings_->bold ? BST_CHECKED : BST_UNCHECKED);
  const int split = settings_->GetSplitMode();
  Item(kIdTwoColumns).SetCheck(split != kSplitNone ? BST_CHECKED : BST_UNCHECKED);
  // Matches what the two-column box's click handler does later, so both boxes agree from the
  // start.
  Item(kIdRightToLeft).Enable(split != kSplitNone);
  Item(kIdRightToLeft).SetCheck(split == kSplitRightToLeft ? BST_CHECKED : BST_UNCHECKED);
  Item(kIdPageNumbers).SetCheck(settings_->pageNumbers ? BST_CHECKED : BST_UNCHECKED);
  Item(kIdTitle).SetText(settings_->title);
  const RECT& m = settings_->margins;
  // The order follows the ids from kIdMarginLeft on, not the order of the fields in RECT. A
  // negative margin is shown as 0, and OK then stores that 0.
  const int margins[4] = {m.left, m.right, m.top, m.bottom};
  for (int i = 0; i < 4; ++i) Item(kIdMarginLeft + i).SetInt(std::max(margins[i], 0));
  // Runs ShowPaperInfo for the paper selected above, so the information is filled in before the
  // user changes anything.
  SendCommand(kIdPaperList, LBN_SELCHANGE);

  if (!Qlt_IsPageTitleControl()) {
    HideTitleSection();
    // The title edit has just been hidden, so the focus goes to the printer box; returning false
    // tells the dialog that the focus is already set.
    Item(kIdPrinterBox).SetFocus();
    return false;
  }
  return true;
}

// Rebuilds the box and printers_ together, since the item data of one indexes the other. printers_
// shares ownership of the records, so they stay alive while the dialog is open.
void CPageSetupDialog::FillPrinters() {
  ui::DialogItem box = Item(kIdPrinterBox);
  box.ResetContent();
  box.Enable(true);
  printers_.clear();
  const CPrinterList& list = LibraryPrinterList();
  for (int i = 0; i < list.GetCount(); ++i) {
    std::shared_ptr<PrinterRecord> record = list.GetItem(i);
    const std::u16string text = ui::ToU16(QStringLiteral("%1 [%2]").arg(QString::fromStdString(record->printerName),
                                                                        QString::fromStdString(record->portName)));
    const int index = box.AddString(text);
    // Taken before push_back, so the size is the index the record is about to get: the first gets
    // 0.
    box.SetItemData(index, static_cast<LPARAM>(printers_.size()));
    printers_.push_back(record);
    // Compares pointers, not names, so the settings must hold the very record that the library's
    // list hands out.
    if (record == settings_->printer) box.SetCurSel(index);
  }
  if (printers_.empty()) {
    box.SetItemData(box.AddString(LoadResourceStringW(kNoPrintersString)), kNoPrinterData);
    box.SetCurSel(0);
    box.Enable(false);
  }
}

void CPageSetupDialog::HideTitleSection() {
  // The rectangles below mean nothing until the layouts have placed the controls.
  EnsureLaidOut();
  const RECT group = Item(kIdTitleGroup).Rect();
  const RECT printer = Item(kIdPrinterBox).Rect();
  // The height freed is the distance from the top of the title group to the top of the printer
  // box, including the gap between them. With tops at 10 and 110, a dialog 500 high shrinks to
  // 400, unless its minimum height is larger.
  const int lift = printer.top - group.top;
  // Every rectangle is taken before anything is hidden: hiding lets the layouts move
  // the rest, and a moved control would then seem to meet the section.
  std::vector<ui::DialogItem> inSection;
  for (const ui::DialogItem& item : Items()) {
    const RECT r = item.Rect();
    // A control is in the section when the two rectangles overlap; sharing only an edge does not
    // count. The group box overlaps itself, so it is hidden as well.
    if (r.left < group.right && group.left < r.right && r.top < group.bottom && group.top < r.bottom) {
      inSection.push_back(item);
    }
  }
  for (const ui::DialogItem& item : inSection) item.Show(false);
  // The layouts move the remaining controls up once the section is hidden; the dialog
  // shrinks by the same amount.
  const QSize before = size();
  // Recomputes the layout without the hidden controls first; otherwise minimumSizeHint could still
  // include them and hold the dialog at its old height.
  if (layout() != nullptr) layout()->activate();
  resize(before.width(), std::max(minimumSizeHint().height(), before.height() - lift));
}

// Leaves the old text in place when nothing is selected or the item's data is outside the table.
void CPageSetupDialog::ShowPaperInfo() {
  ui::DialogItem paper = Item(kIdPaperList);
  const int index = paper.CurSel();
  if (index == LB_ERR) return;
  const LPARAM row = paper.ItemData(index);
  if (row < 0 || row >= static_cast<LPARAM>(kPaperTable.size())) return;
  Item(kIdPaperInfo).SetText(PaperInfoText(kPaperTable[static_cast<std::size_t>(row)]));
}

// Null means no printer: nothing is selected, or the box holds only the line that says there are
// none. The printer settings button is enabled by this result, and Accept chooses its printer by
// it.
std::shared_ptr<PrinterRecord> CPageSetupDialog::SelectedPrinter() const {
  ui::DialogItem box = Item(kIdPrinterBox);
  const int index = box.CurSel();
  if (index == CB_ERR) return nullptr;
  const LPARAM data = box.ItemData(index);
  if (data < 0 || data >= static_cast<LPARAM>(printers_.size())) return nullptr;
  return printers_[static_cast<std::size_t>(data)];
}

void CPageSetupDialog::OpenPrinterSettings() {
  std::shared_ptr<PrinterRecord> printer = SelectedPrinter();
  if (printer == nullptr) return;
  // The presenter works on a copy, so a cancelled or failed setup leaves the record whole.
  PrinterRecord copy = *printer;
  const PrinterSettingsPresenter& presenter = CurrentPresenter();
  // An empty presenter stands for the default one.
  const bool accepted = presenter ? presenter(*this, copy) : ShowSystemPrinterSettings(*this, copy);
  // Only devMode is taken back; anything else the presenter changes in the copy is dropped.
  if (accepted) printer->devMode = std::move(copy.devMode);
}

void CPageSetupDialog::Accept() {
  if (std::shared_ptr<PrinterRecord> chosen = SelectedPrinter()) {
    settings_->printer = std::move(chosen);
  } else if (settings_->printer != nullptr) {
    // Reached when no printer is selected although the settings name one, for instance when the
    // list is empty. The settings then get the library's default; settings without a printer stay
    // without one.
    settings_->printer = LibraryPrinterList().FindDefaultPrinter();
  }
  ui::DialogItem paper = Item(kIdPaperList);
  const int index = paper.CurSel();
  // With no selection the default row is used as it is; otherwise the row comes from the item's
  // data and is checked before the table is read.
  const LPARAM row = index == LB_ERR ? kDefaultPaperRow : paper.ItemData(index);
  if (row >= 0 && row < static_cast<LPARAM>(kPaperTable.size())) {
    settings_->paper = kPaperTable[static_cast<std::size_t>(row)];
  }
  if (Item(kIdTwoColumns).Check() == BST_CHECKED) {
    // The right-to-left box counts only while two columns are ticked; without them its tick is
    // ignored and no split is stored.
    settings_->SetSplitMode(Item(kIdRightToLeft).Check() == BST_CHECKED ? kSplitRightToLeft : kSplitTwoColumns);
  } else {
    settings_->SetSplitMode(kSplitNone);
  }
  settings_->pageNumbers = Item(kIdPageNumbers).Check() == BST_CHECKED;
  const int size = Item(kIdTitleSize).CurSel();
  // Without a selection the earlier size is kept, so CB_ERR is not stored as an index.
  if (size != CB_ERR) settings_->titleFontSize = static_cast<std::int16_t>(size);
  settings_->italic = Item(kIdItalic).Check() == BST_CHECKED;
  settings_->bold = Item(kIdBold).Check() == BST_CHECKED;
  settings_->title = Item(kIdTitle).Text();
  settings_->margins.left = Item(kIdMarginLeft).Int(nullptr, false);
  settings_->margins.right = Item(kIdMarginRight).Int(nullptr, false);
  settings_->margins.top = Item(kIdMarginTop).Int(nullptr, false);
  settings_->margins.bottom = Item(kIdMarginBottom).Int(nullptr, false);
  EndDialog(IDOK);
}

bool ShowPageSetupDialog(HWND owner, CPageSettings* settings) {
  CPageSetupDialog dialog(settings, ui::ResolveOwner(owner));
  return dialog.DoModal() == IDOK;
}
