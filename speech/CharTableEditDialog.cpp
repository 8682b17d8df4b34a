/*
 * Shows the character reading table as a category list beside an item list, and lets the user
 * override three readings of a character, with spoken feedback. CommitCell puts typed text into a
 * working copy of the main table; OnOK saves that copy to its file and then assigns it to the main
 * table, while OnCancel drops it. FillLists builds the rows, and each list row carries a raw
 * pointer to its info object, so those objects must outlive the list's contents. The two selection
 * handlers keep the lists in step.
 */
#include "speech/CharTableEditDialog.h"

#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <algorithm>
#include <charconv>
#include <filesystem>
#include <map>

#include "platform/clipboard/Clipboard.h"
#include "platform/codetable/CodeData.h"
#include "platform/codetable/CodeGlyphDrawing.h"
#include "platform/codetable/Glyphbank.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiQt.h"
#include "platform/text/CharClass.h"
#include "platform/text/Encoding.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/ListView.h"
#include "platform/ui/QtMenuRenderer.h"
#include "platform/ui/QtText.h"
#include "platform/win/Input.h"
#include "platform/win/UiText.h"
#include "speech/ReadStrings.h"
#include "speech/ReadTableDialogSupport.h"
#include "speech/SpeechContext.h"
#include "speech/SpeechHelpers.h"
#include "speech/SpeechOutput.h"

using namespace char_table_edit;

namespace {

// Row heights and column widths of the two lists, in pixels.
constexpr int kCategoryRowHeight = 24;
constexpr int kItemRowHeight = 22;
constexpr int kGlyphBox = 22;
constexpr int kGlyphSize = 18;
// Indexed by the column constants from kColumnNumber to kColumnSmooth, so a new column needs a
// width here as well as a case in Heading.
constexpr int kItemColumnWidths[] = {36, 100, 150, 220, 220};
constexpr int kCategoryNumberWidth = 20;
constexpr int kCategoryListWidth = 200;
constexpr int kListGap = 2;  // between the lists, and between the lists and the buttons
constexpr QSize kStartSize(800, 480);
// Cells typed in this dialog, and cells that show an override.
const QColor kChangedCell(224, 255, 192);
const QColor kOverrideCell(255, 224, 224);

constexpr UiText kCaption{u"数式文字・記号の編集", u"Edit Math Characters and Symbols"};
constexpr UiText kReadOnlySuffix{u" (読み取り専用)", u" (Read Only)"};
constexpr UiText kResetButton{u"初期状態", u"Default"};
constexpr UiText kAddButton{u"追加(&A)", u"&Add"};
constexpr UiText kOkButton{u"OK", u"OK"};
constexpr UiText kCancelButton{u"キャンセル", u"Cancel"};
constexpr UiText kFileMenu{u"ファイル(&F)", u"&File"};
constexpr UiText kResetItem{u"初期状態に戻す(&R)", u"&Reset to Default"};
constexpr UiText kImportItem{u"定義をインポート(&I)", u"&Import Definitions"};
constexpr UiText kOkItem{u"決定", u"OK"};
constexpr UiText kCancelItem{u"キャンセル", u"Cancel"};
constexpr UiText kViewMenu{u"表示(&V)", u"&View"};
constexpr UiText kShowAllItem{u"全てのカテゴリを表示", u"Show All Categories"};
constexpr UiText kReadOnlyMessage{u"この定義ファイルは読み取り専用です。\nユーザーが編集することはできません。",
                                  u"This Setting file is read-only.\nuser can not be edited!"};
constexpr UiText kResetPrompt{u"読み上げ定義を初期状態に戻しますか？",
                              u"Want to Reset The All Reading Table Settings?"};
constexpr UiText kDataItemError{u"データ項目を追加できません。(%s)", u"Data Item Error!(%s)"};
constexpr UiText kSaveError{u"読み上げ定義ファイルに保存できませんでした。変更はまだ反映されていません。\n%s",
                            u"The reading table could not be saved; the changes are not in use yet.\n%s"};
constexpr UiText kCategoryListName{u"カテゴリ一覧", u"Categories"};
constexpr UiText kItemListName{u"文字・記号の一覧", u"Characters and symbols"};
constexpr UiText kCellEditName{u"読みの入力", u"Reading"};
constexpr UiText kStatusBarName{u"ステータスバー", u"Status bar"};

constexpr char16_t kSettings[] = u"Settings";
constexpr char16_t kCategorys[] = u"Categorys";
constexpr char16_t kAllCategory[] = u"AllCategory";

// Picks the language by the thread's locale at each call; captions and menu texts are fetched
// once, when the controls are built.
std::u16string Say(const UiText& text) { return std::u16string(text.In(IsJapaneseThreadLocale())); }

std::u16string Utf16(const char* text) { return text::Utf8ToUtf16(text != nullptr ? text : ""); }

// Fills in the first "%s" only and does not scan the value, so a path that contains "%s" itself
// comes out unchanged.
std::u16string Replace(std::u16string format, std::u16string_view value) {
  if (const std::size_t at = format.find(u"%s"); at != std::u16string::npos) format.replace(at, 2, value);
  return format;
}

// A category flagged in either of the two lowest bits is not offered.
bool Offered(const tagCODECATEGORY& category) { return (category.flags & 0x03) == 0; }

// Every character followed by a blank, so that a name is spelled out.
std::u16string Spelled(std::u16string_view name) {
  // "pi" becomes "p i ", with a blank after the last character too.
  std::u16string out;
  for (char16_t c : name) {
    out += c;
    out += u' ';
  }
  return out;
}

// Serves as the column's header and as the words SpeakCell says before a reading. Any column not
// named here gets the last heading.
const char16_t* Heading(int column) {
  switch (column) {
    case kColumnNumber:
      return QRDSTR_ColNumber;
    case kColumnName:
      return QRDSTR_ColString;
    case kColumnPlain:
      return QRDSTR_ColData1;
    case kColumnDetail:
      return QRDSTR_ColData2;
    default:
      return QRDSTR_ColData3;
  }
}

// Asks two sources and takes either: GetKeyState is negative while the key is down, and Qt keeps
// its own modifier state.
bool CtrlHeld() { return GetKeyState(VK_CONTROL) < 0 || (QApplication::keyboardModifiers() & Qt::ControlModifier); }

// The glyph of a code in a square box, drawn once per code.
const QImage& GlyphImage(unsigned code) {
  // Lives until the program ends. Entries of a std::map do not move, so a returned reference stays
  // valid while other codes are added. There is no lock, so calls belong on the GUI thread.
  static std::map<unsigned, QImage> cache;
  auto [at, fresh] = cache.try_emplace(code, kGlyphBox, kGlyphBox, QImage::Format_ARGB32_Premultiplied);
  if (fresh) {
    at->second.fill(Qt::transparent);
    // Without a device context the image stays transparent, and since it is already in the cache
    // it is not drawn again later.
    if (HDC dc = CreateDCForImage(&at->second)) {
      MoveToEx(dc, 0, 0, nullptr);
      SetTextColor(dc, RGB(0, 0, 0));
      DrawOrvaneCodeCharEx(dc, kGlyphBox, code, 0, kGlyphSize);
      DeleteDC(dc);
    }
  }
  return at->second;
}

// Draws the item list's rows: the current column's cell alone carries the selection,
// label rows stand out in button colours, and a character's glyph comes before its name.
class ItemDelegate : public QStyledItemDelegate {
 public:
  explicit ItemDelegate(CTableEditDlg& dialog) : QStyledItemDelegate(&dialog), dialog_(dialog) {}

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(kItemRowHeight);
    return size;
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The row's info object, not the item's text, decides how a cell looks. A row without one is
    // left unpainted.
    const tagTEITEMINFO* info = dialog_.RowInfo(index.row());
    if (info == nullptr) return;
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    const bool focused = dialog_.ItemList().hasFocus();
    const QPalette& palette = option.palette;
    QColor back = palette.color(QPalette::Base);
    QColor fore = palette.color(QPalette::Text);
    const int column = index.column();
    // The colours are chosen in rising priority: the plain base, then label, number or cell state,
    // then the selection, which replaces whatever was set before.
    if (info->code == nullptr || column == kColumnNumber) {
      back = palette.color(QPalette::Button);
      fore = palette.color(QPalette::ButtonText);
    } else if (column >= kColumnPlain) {
      // A reading typed just now is usually an override as well, so the test for a change comes
      // first; the other way round its colour would seldom show. The columns from kColumnPlain on
      // map to indexes 0 to 2.
      if (info->changed[column - kColumnPlain])
        back = kChangedCell;
      else if (info->overridden[column - kColumnPlain])
        back = kOverrideCell;
    }
    // The list selects whole rows, but a character row is highlighted in the current column only,
    // which tells the user which cell the keys act on. A label row has no cells and is highlighted
    // throughout.
    if (selected && (info->code == nullptr || column == dialog_.CurrentColumn())) {
      const QPalette::ColorGroup group = focused ? QPalette::Active : QPalette::Inactive;
      back = palette.color(group, QPalette::Highlight);
      fore = palette.color(group, QPalette::HighlightedText);
    }
    painter->save();
    painter->fillRect(option.rect, back);
    painter->setPen(fore);
    QRect text = option.rect.adjusted(2, 0, -2, 0);
    if (info->code != nullptr && column == kColumnName) {
      painter->drawImage(QPoint(text.left(), text.top() + (text.height() - kGlyphBox) / 2),
                         GlyphImage(info->code->code));
      // The name begins 26 pixels from the cell's left edge: 2 of margin, 22 of glyph box and 2
      // between them.
      text.setLeft(text.left() + kGlyphBox + 2);
    }
    const Qt::Alignment alignment =
        Qt::AlignVCenter | (column == kColumnNumber && info->code != nullptr ? Qt::AlignHCenter : Qt::AlignLeft);
    painter->drawText(text, static_cast<int>(alignment), index.data(Qt::DisplayRole).toString());
    painter->restore();
  }

 private:
  CTableEditDlg& dialog_;
};

class CategoryDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(kCategoryRowHeight);
    return size;
  }
};

}  // namespace

namespace char_table_edit {

// Brings typed text into the form the table file can hold and give back. Blanks around every "="
// go, not just the first: "a = b = c" becomes "a=b=c".
std::u16string CleanCellText(std::u16string_view typed) {
  std::u16string out;
  out.reserve(typed.size());
  for (std::size_t i = 0; i < typed.size(); ++i) {
    const char16_t c = typed[i];
    // The two typed characters \a become one BEL, so x\ay yields three characters. A backslash
    // before anything else, or at the end, stays as typed.
    if (c == u'\\' && i + 1 < typed.size() && typed[i + 1] == u'a') {
      out += u'\a';
      ++i;
      continue;
    }
    // The line format escapes BEL and tab; anything else below a blank, DEL and the
    // Unicode line and paragraph separators would split or end a line of the file.
    const bool control = (c < 0x20 && c != u'\a' && c != u'\t') || c == 0x7F || c == 0x85 || c == 0x2028 || c == 0x2029;
    if (!control) out += c;
  }
  // The table file is read as INI lines, which lose the blanks next to a line's first
  // "=": without them here, the reading shown is the one the file gives back.
  for (std::size_t at = out.find(u'='); at != std::u16string::npos; at = out.find(u'=', at + 1)) {
    while (at > 0 && out[at - 1] == u' ') out.erase(--at, 1);
    while (at + 1 < out.size() && out[at + 1] == u' ') out.erase(at + 1, 1);
  }
  return out;
}

}  // namespace char_table_edit

// Reads the settings and collects the offered categories; the lists stay empty until OnInitDialog.
CTableEditDlg::CTableEditDlg(QWidget* parent, bool readOnly) : ui::Dialog(parent), readOnly_(readOnly) {
  working_.Assign(MainReadTable());
  SpeechContext& s = Speech();
  // All categories are shown when the setting has never been written.
  showAll_ = s.profile.GetProfileInt(kSettings, kAllCategory, 1) != 0;
  std::map<std::u16string, bool> listed;
  for (const std::u16string& line : ReadProfileSectionLines(s.profile.profileName(), kCategorys)) {
    const std::size_t equals = line.find(u'=');
    // A line without "=" says nothing about a category and is passed over.
    if (equals == std::u16string::npos) continue;
    int value = 0;
    const std::string number = text::Utf16ToUtf8(line.substr(equals + 1));
    // from_chars leaves value at 0 when the text does not start with a number, and it does not
    // skip blanks, so "abc" and " 1" both count as hidden.
    std::from_chars(number.data(), number.data() + number.size(), value);
    // Keys are lowered here and again at the lookup, so case does not matter. emplace keeps the
    // first of two lines for the same category.
    listed.emplace(text::AsciiToLower(line.substr(0, equals)), value != 0);
  }
  for (int i = 0; i < nCategoryCount; ++i) {
    tagCODECATEGORY& category = pCategorys[i];
    if (!Offered(category)) continue;
    tagTECATEGORYINFO info;
    info.name = Utf16(category.name);
    info.category = &category;
    const auto found = listed.find(text::AsciiToLower(info.name));
    // A category the settings do not mention is visible, so one that is new to the code tables
    // shows up without any setting.
    info.visible = found == listed.end() || found->second;
    // FillLists stores the addresses of these elements in the category list. Once the lists are
    // filled, the vector must not grow or be reordered.
    categoryInfos_.push_back(std::move(info));
  }
  BuildControls();
}

CTableEditDlg::~CTableEditDlg() = default;

// Creates the controls and connects their handlers. Columns and rows follow in OnInitDialog.
void CTableEditDlg::BuildControls() {
  SetCaption(Say(kCaption) + (readOnly_ ? Say(kReadOnlySuffix) : u""));
  setSizeGripEnabled(false);
  menuBar_ = new QMenuBar(this);
  BuildMenu();

  categories_ = AddListView(kIdCategoryList);
  categories_->setItemDelegate(new CategoryDelegate(categories_));
  SetAccessibleName(kIdCategoryList, Say(kCategoryListName));
  items_ = AddListView(kIdItemList);
  items_->setItemDelegate(new ItemDelegate(*this));
  items_->setSelectionBehavior(QAbstractItemView::SelectRows);
  SetAccessibleName(kIdItemList, Say(kItemListName));
  edit_ = static_cast<QLineEdit*>(AddEdit(kIdCellEdit));
  SetAccessibleName(kIdCellEdit, Say(kCellEditName));
  edit_->hide();
  // Both lists send their focus and key events through eventFilter, where the spoken feedback and
  // the special keys are handled.
  for (ui::ListView* list : {categories_, items_}) {
    list->installEventFilter(this);
    list->setBackgroundRole(QPalette::Dark);  // the application-workspace colour
  }

  // LayOut skips hidden buttons, so this one takes no room in the button row.
  AddButton(kIdAdd, Say(kAddButton))->hide();
  AddButton(kIdReset, Say(kResetButton));
  AddButton(IDOK, Say(kOkButton), true);
  AddButton(IDCANCEL, Say(kCancelButton));
  statusBar_ = new QStatusBar(this);
  statusBar_->setSizeGripEnabled(true);
  AddCustom(kIdStatusBar, statusBar_, u"msctls_statusbar32");
  SetAccessibleName(kIdStatusBar, Say(kStatusBarName));

  OnClicked(IDOK, [this] { OnOK(); });
  OnClicked(IDCANCEL, [this] { OnCancel(); });
  OnClicked(kIdReset, [this] { OnReset(); });
  // No button has this id; the command comes from the View menu, which sends it as if a button had
  // been clicked.
  OnClicked(kIdShowAll, [this] { OnShowAll(); });
  OnCommand(kIdItemList, ui::LVN_ITEMCHANGED, [this] { OnItemSelected(); });
  OnCommand(kIdCategoryList, ui::LVN_ITEMCHANGED, [this] { OnCategorySelected(); });
  // A double click toggles silently, while the Space key goes through CategoryListKey and has the
  // new state spoken.
  OnCommand(kIdCategoryList, ui::NM_DBLCLK, [this] { ToggleCategory(categories_->SelectedItem(), false); });
  OnCommand(kIdItemList, ui::NM_DBLCLK, [this] {
    if (currentColumn_ >= kColumnPlain) BeginCellEdit(SelectedRow(), currentColumn_);
  });
  for (int id : {IDOK, +kIdReset}) {
    OnUpdate(id, [this](ui::CommandUpdate& update) { update.Enable(!readOnly_); });
  }
  QObject::connect(items_, &QTreeWidget::itemPressed, this, [this](QTreeWidgetItem*, int column) {
    // An open edit is committed before the current column changes.
    if (IsEditing()) EndCellEdit(true);
    // A press on the number column keeps the current column. SpeakCell indexes the texts by
    // currentColumn_ - kColumnPlain for everything but the name, so the number column must never
    // become current.
    if (column < kColumnName) return;
    currentColumn_ = column;
    items_->viewport()->update();
  });
  // Comes last because a resize leads to LayOut, which uses the menu bar, the status bar, both
  // lists and the buttons without checking that they exist.
  resize(kStartSize);
}

// Builds the menu and sends its commands back to the dialog as button clicks, so that a menu item
// and the button with the same id run one handler.
void CTableEditDlg::BuildMenu() {
  ui::Menu& file = menu_.AppendPopup(Say(kFileMenu));
  file.AppendCommand(kIdReset, Say(kResetItem));
  file.AppendSeparator();
  file.AppendCommand(kIdImport, Say(kImportItem));
  file.AppendSeparator();
  file.AppendCommand(IDOK, Say(kOkItem));
  file.AppendCommand(IDCANCEL, Say(kCancelItem));
  ui::Menu& view = menu_.AppendPopup(Say(kViewMenu));
  view.AppendCommand(kIdShowAll, Say(kShowAllItem));

  // The router gets the target as a raw pointer, and the renderer gets the menu and the router by
  // reference. They are members so that they last as long as the dialog.
  router_ = std::make_unique<ui::CommandRouter>();
  target_ = std::make_unique<ui::CommandTarget>();
  for (int id : {IDOK, IDCANCEL, +kIdReset, +kIdShowAll}) {
    target_->On(id, [this](int command) { SendCommand(command, BN_CLICKED); });
  }
  target_->OnUpdate(kIdReset, [this](ui::CommandUpdate& update) { update.Enable(!readOnly_); });
  target_->OnUpdate(IDOK, [this](ui::CommandUpdate& update) { update.Enable(!readOnly_); });
  // The check mark is taken from showAll_ when the menu asks for it, so OnShowAll has no menu item
  // to update.
  target_->OnUpdate(kIdShowAll, [this](ui::CommandUpdate& update) {
    update.Enable();
    update.SetCheck(showAll_ ? BST_CHECKED : BST_UNCHECKED);
  });
  router_->SetTarget(ui::RouteSlot::View, target_.get());
  renderer_ = std::make_unique<ui::QtMenuRenderer>(menu_, *router_);
  renderer_->RenderInto(menuBar_);
}

bool CTableEditDlg::OnInitDialog() {
  categories_->InsertColumn(0, QRDSTR_ColNumber, kCategoryNumberWidth, Qt::AlignHCenter);
  // The name column takes what the number column and the scroll bar leave. With a scroll bar of 16
  // pixels it gets 200 - 16 - 22 = 162, and everything together uses 198 of the list's 200 pixels.
  categories_->InsertColumn(1, QRDSTR_ColCategory,
                            kCategoryListWidth - categories_->verticalScrollBar()->sizeHint().width() - 22);
  for (int column = kColumnNumber; column <= kColumnSmooth; ++column) {
    items_->InsertColumn(column, Heading(column), kItemColumnWidths[column],
                         column == kColumnNumber ? Qt::AlignHCenter : Qt::AlignLeft);
  }
  // The columns must be there first, since filling sets texts in them.
  FillLists();
  if (categories_->ItemCount() > 0) {
    categories_->SelectItem(0);
    // Selects the first character of the category and shows its label. Should the selection have
    // triggered this already, the second call finds a row of the category selected and only renews
    // the status text.
    OnCategorySelected();
  }
  LayOut();
  items_->setFocus(Qt::OtherFocusReason);
  // By the convention for Windows dialogs, false says that the focus has been set here and is not
  // to be moved to the first control.
  return false;
}

void CTableEditDlg::resizeEvent(QResizeEvent* event) {
  ui::Dialog::resizeEvent(event);
  LayOut();
}

// Places the menu bar at the top, the status bar at the bottom, the buttons above it and the lists
// in the space between.
void CTableEditDlg::LayOut() {
  const QRect client = rect();
  const int menuHeight = menuBar_->sizeHint().height();
  menuBar_->setGeometry(0, 0, client.width(), menuHeight);
  const int statusHeight = statusBar_->sizeHint().height();
  statusBar_->setGeometry(0, client.height() - statusHeight, client.width(), statusHeight);
  int buttonHeight = 0;
  for (int id : {IDOK, IDCANCEL, +kIdReset})
    buttonHeight = std::max(buttonHeight, Item(id).Widget()->sizeHint().height());
  const int buttonTop = client.height() - statusHeight - buttonHeight;
  int right = client.width();
  // Goes from the right edge to the left, so the last id stands leftmost. In a window 800 wide
  // with buttons of 80, Cancel starts at 720, OK at 640 and Default at 560.
  for (int id : {IDCANCEL, IDOK, +kIdReset, +kIdAdd}) {
    QWidget* button = Item(id).Widget();
    if (button->isHidden()) continue;
    const int width = button->sizeHint().width();
    right -= width;
    button->setGeometry(right, buttonTop, width, buttonHeight);
  }
  // A window too low for the bars would give a negative height, which is cut to 0. With a height
  // of 480, bars of 22 and buttons of 24, the lists get 434 - 2 - 22 = 410.
  const int listHeight = std::max(0, buttonTop - kListGap - menuHeight);
  categories_->setGeometry(0, menuHeight, kCategoryListWidth, listHeight);
  const int itemLeft = kCategoryListWidth + kListGap;
  items_->setGeometry(itemLeft, menuHeight, std::max(0, client.width() - itemLeft), listHeight);
}

int CTableEditDlg::SelectedRow() const { return items_->SelectedItem(); }

// Null for a row outside the list, including the negative number that stands for no selection, so
// callers can pass SelectedRow() directly. The object belongs to rows_ and is gone after the next
// FillLists.
const tagTEITEMINFO* CTableEditDlg::RowInfo(int row) const {
  return row >= 0 && row < items_->ItemCount() ? reinterpret_cast<const tagTEITEMINFO*>(items_->ItemData(row))
                                               : nullptr;
}

// Casting const away is allowed because FillLists creates the objects as non-const.
tagTEITEMINFO* CTableEditDlg::Row(int row) { return const_cast<tagTEITEMINFO*>(RowInfo(row)); }

std::u16string CTableEditDlg::StatusText() const { return ui::ToU16(statusBar_->currentMessage()); }

void CTableEditDlg::ShowStatus(const std::u16string& text) { statusBar_->showMessage(ui::ToQString(text)); }

// Uses the display name in the current language. The settings and FirstRowOfCategory go by the
// category's own name instead, which does not change with the language.
std::u16string CTableEditDlg::CategoryLabel(const tagTECATEGORYINFO& info) const {
  return std::u16string(QRDSTR_ColCategory) + u" " + Utf16(CategoryDisplayName(*info.category, IsJapaneseThreadLocale()));
}

// Passes over the label row and returns the first character row, or -1 when the category has no
// codes or is not listed.
int CTableEditDlg::FirstRowOfCategory(std::u16string_view keyName) const {
  for (int row = 0; row < items_->ItemCount(); ++row) {
    const tagTEITEMINFO* info = RowInfo(row);
    if (info->code != nullptr && Utf16(info->category->name) == keyName) return row;
  }
  return -1;
}

// Shows the override where there is one and the table's own reading otherwise: with "alpha" in the
// table and "a" as override the cell shows "a", and with an empty override "alpha". A character
// without a table line gets three empty texts.
void CTableEditDlg::LoadRowTexts(tagTEITEMINFO& item) {
  item.line = working_.FindByCodeData(item.code);
  for (int i = 0; i < 3; ++i) {
    item.overridden[i] = false;
    item.texts[i].clear();
    if (item.line == nullptr) continue;
    // Adding i relies on the plain, detail and smooth texts standing next to each other in this
    // order, both among the overrides and among the table's readings.
    const std::u16string& override = item.line->texts[kReadCharPlainOverride + static_cast<std::size_t>(i)];
    item.overridden[i] = !override.empty();
    item.texts[i] = item.overridden[i] ? override : item.line->texts[kReadCharPlain + static_cast<std::size_t>(i)];
  }
}

// Rebuilds both lists from categoryInfos_ and working_. Typed readings survive because they are in
// working_; the marks of changed cells belong to the old row objects and go with them.
void CTableEditDlg::FillLists() {
  // The old value is put back at the end, so a call made while filling_ is already set does not
  // clear it too early.
  const bool wasFilling = filling_;
  filling_ = true;
  categories_->setUpdatesEnabled(false);
  items_->setUpdatesEnabled(false);
  categories_->DeleteAllItems();
  items_->DeleteAllItems();
  // The lists are emptied first, because their items point at the objects freed here.
  rows_.clear();
  for (tagTECATEGORYINFO& info : categoryInfos_) {
    // With showAll_ a hidden category is still listed, with its box unchecked, so that it can be
    // switched on again.
    if (!info.visible && !showAll_) continue;
    // The number counts listed categories, so it changes when others are left out.
    const int categoryRow = categories_->InsertItem(categories_->ItemCount(),
                                                    text::Utf8ToUtf16(std::to_string(categories_->ItemCount() + 1)));
    categories_->SetItemText(categoryRow, 1, CategoryLabel(info));
    categories_->SetItemData(categoryRow, reinterpret_cast<LPARAM>(&info));
    QTreeWidgetItem* categoryItem = categories_->topLevelItem(categoryRow);
    if (showAll_) categoryItem->setCheckState(1, info.visible ? Qt::Checked : Qt::Unchecked);

    // A null code is what marks a row as a label; painting, editing, copying and resetting all
    // test for it.
    auto label = std::make_unique<tagTEITEMINFO>();
    label->category = info.category;
    label->categoryRow = categoryRow;
    const int labelRow = items_->InsertItem(items_->ItemCount(), u" " + info.name + u" ");
    items_->SetItemData(labelRow, reinterpret_cast<LPARAM>(label.get()));
    // Spanning takes effect only on an item that is already in the tree, so it follows the
    // insertion.
    items_->topLevelItem(labelRow)->setFirstColumnSpanned(true);
    // Moving the pointer leaves the object where it is, so the address stored in the list just
    // before stays right, even when the vector grows.
    rows_.push_back(std::move(label));
    for (int n = 0; n < info.category->codeCount; ++n) {
      auto item = std::make_unique<tagTEITEMINFO>();
      item->category = info.category;
      item->code = info.category->codes[n];
      item->number = n + 1;
      item->categoryRow = categoryRow;
      LoadRowTexts(*item);
      const int row = items_->InsertItem(items_->ItemCount(), text::Utf8ToUtf16(std::to_string(n + 1)));
      items_->SetItemData(row, reinterpret_cast<LPARAM>(item.get()));
      rows_.push_back(std::move(item));
      // RedrawRow finds the texts through the item data, which must be set by now.
      RedrawRow(row);
    }
  }
  categories_->setUpdatesEnabled(true);
  items_->setUpdatesEnabled(true);
  filling_ = wasFilling;
}

// Copies the texts of the info object into the list. Label rows have their text from FillLists and
// are skipped.
void CTableEditDlg::RedrawRow(int row) {
  const tagTEITEMINFO* info = RowInfo(row);
  if (info == nullptr || info->code == nullptr) return;
  items_->SetItemText(row, kColumnName, u"(" + Utf16(info->code->name) + u")");
  for (int i = 0; i < 3; ++i) items_->SetItemText(row, kColumnPlain + i, info->texts[i]);
  items_->viewport()->update();
}

void CTableEditDlg::SpeakCell(int row) {
  // A negative row stands for the selected one.
  if (row < 0) row = SelectedRow();
  const tagTEITEMINFO* info = RowInfo(row);
  if (info == nullptr) return;
  std::u16string said;
  if (info->code == nullptr) {
    said = std::u16string(QRDSTR_TableSetting) + Utf16(CategoryDisplayName(*info->category, IsJapaneseThreadLocale()));
  } else if (currentColumn_ == kColumnName) {
    said = Spelled(Utf16(info->code->name));
  } else {
    // Valid for the three reading columns only; the name column was dealt with above, and the
    // number column never becomes current.
    said = std::u16string(Heading(currentColumn_)) + u" " + info->texts[currentColumn_ - kColumnPlain];
  }
  OrvaneVXR_ReadTextA(text::Utf16ToUtf8(said).c_str(), 0, 1);
  // The status bar shows the same words that are spoken.
  ShowStatus(said);
}

void CTableEditDlg::SpeakRowSummary(int row) {
  if (row < 0) row = SelectedRow();
  const tagTEITEMINFO* info = RowInfo(row);
  if (info == nullptr || info->code == nullptr) return;
  // An empty reading is replaced by a spoken word, so that the listener can tell which of the
  // three is missing.
  const auto orNothing = [](const std::u16string& text) { return text.empty() ? std::u16string(QRDSTR_NoText) : text; };
  const std::u16string said = u" " + Utf16(info->category->name) + u" ．" + u" " +
                              Spelled(Utf16(info->code->entityName)) + u"．" + u" " + orNothing(info->texts[0]) +
                              u"．" + u" " + orNothing(info->texts[1]) + u"．" + u" " + orNothing(info->texts[2]) +
                              u"．";
  OrvaneVXR_ReadTextA(text::Utf16ToUtf8(said).c_str(), 0, 1);
}

void CTableEditDlg::MoveColumn(int column) {
  currentColumn_ = column;
  // The list knows nothing of the current column, so the highlight moves only if the viewport is
  // repainted here.
  items_->viewport()->update();
  SpeakCell();
}

// Focus events are announced and then passed on, so the lists still handle them. For a key, true
// keeps it from the list and false lets the list act on it, as with the up and down arrows.
bool CTableEditDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) {
    if (watched == items_) OnItemListFocus();
    if (watched == categories_) OnCategoryListFocus();
  }
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (watched == items_) return ItemListKey(key->key(), key->modifiers());
    if (watched == categories_) return CategoryListKey(key->key());
  }
  return ui::Dialog::eventFilter(watched, event);
}

bool CTableEditDlg::ItemListKey(int key, Qt::KeyboardModifiers modifiers) {
  const bool ctrl = (modifiers & Qt::ControlModifier) != 0;
  const bool shift = (modifiers & Qt::ShiftModifier) != 0;
  const int row = SelectedRow();
  const tagTEITEMINFO* info = RowInfo(row);
  switch (key) {
    case Qt::Key_Space:
    case Qt::Key_F2:
      // The same key edits a reading, reads out the whole row from the name column, and speaks an
      // error on a label row.
      if (info != nullptr && info->code != nullptr && currentColumn_ >= kColumnPlain) {
        BeginCellEdit(row, currentColumn_);
      } else if (info != nullptr && info->code != nullptr && currentColumn_ == kColumnName) {
        SpeakRowSummary(row);
      } else {
        const char16_t* error = info != nullptr && info->code == nullptr ? QRDSTR_ErrorLabel : QRDSTR_ErrorColumn;
        OrvaneVXR_ReadTextA(text::Utf16ToUtf8(error).c_str(), 0, 1);
      }
      return true;
    case Qt::Key_Left:
      // Left and Right go round in a ring from name to smooth and leave out the number column.
      MoveColumn(currentColumn_ == kColumnName ? kColumnSmooth : currentColumn_ - 1);
      return true;
    case Qt::Key_Right:
      MoveColumn(currentColumn_ == kColumnSmooth ? kColumnName : currentColumn_ + 1);
      return true;
    case Qt::Key_Home:
    case Qt::Key_End:
      // With Ctrl these keys are left to the list.
      if (ctrl) return false;
      MoveColumn(key == Qt::Key_Home ? kColumnName : kColumnSmooth);
      return true;
    case Qt::Key_C:
      if (!ctrl) return false;
      CopyCell();
      return true;
    case Qt::Key_Insert:
      // Ctrl is tested first, so Ctrl+Shift+Insert copies.
      if (ctrl)
        CopyCell();
      else if (shift)
        PasteCell();
      else
        return false;
      return true;
    case Qt::Key_F1:
      SpeakRowSummary(row);
      return true;
    default:
      return false;
  }
}

bool CTableEditDlg::CategoryListKey(int key) {
  if (key != Qt::Key_Space) return false;
  ToggleCategory(categories_->SelectedItem(), true);
  // The key counts as handled even without a selection, so the list's own check box handling does
  // not toggle the box a second time.
  return true;
}

// Changes the info object and lets the box follow. The item list is not refilled: with showAll_
// off, a category switched off stays listed until the next FillLists. SaveSettings writes the new
// state.
void CTableEditDlg::ToggleCategory(int row, bool speak) {
  if (row < 0 || row >= categories_->ItemCount()) return;
  auto* info = reinterpret_cast<tagTECATEGORYINFO*>(categories_->ItemData(row));
  info->visible = !info->visible;
  if (showAll_) categories_->topLevelItem(row)->setCheckState(1, info->visible ? Qt::Checked : Qt::Unchecked);
  if (!speak) return;
  const std::u16string said = CategoryLabel(*info) + (info->visible ? QRDSTR_CheckModeOn : QRDSTR_CheckModeOff);
  OrvaneVXR_ReadTextA(text::Utf16ToUtf8(said).c_str(), 0, 1);
}

void CTableEditDlg::OnItemSelected() {
  // Keeps the dialog from speaking rows while the list is being rebuilt.
  if (filling_) return;
  const tagTEITEMINFO* info = RowInfo(SelectedRow());
  if (info == nullptr) return;
  SpeakCell();
  // Selecting the category leads to OnCategorySelected, which returns early because the selected
  // row already belongs to it. That ends the exchange between the two handlers.
  if (categories_->SelectedItem() != info->categoryRow) {
    categories_->SelectItem(info->categoryRow);
    categories_->EnsureVisible(info->categoryRow);
  }
}

void CTableEditDlg::OnCategorySelected() {
  const int row = categories_->SelectedItem();
  if (row < 0) return;
  const auto* info = reinterpret_cast<const tagTECATEGORYINFO*>(categories_->ItemData(row));
  ShowStatus(CategoryLabel(*info));
  const tagTEITEMINFO* selected = RowInfo(SelectedRow());
  // When the change came from the item list, the user's row stays selected. Without this test,
  // choosing the fifth character of a category would jump back to its first.
  if (selected != nullptr && selected->categoryRow == row) return;
  const int first = FirstRowOfCategory(info->name);
  if (first < 0) return;
  items_->SelectItem(first);
  // Scrolls to the label row above first and then to the character, so that the category's name is
  // in view where there is room for both.
  items_->EnsureVisible(first - 1);
  items_->EnsureVisible(first);
}

void CTableEditDlg::OnItemListFocus() {
  OrvaneVXR_ReadTextW(QRDSTR_Codedata, 1, 1);
  SpeakCell();
}

// Without a selected category only the list's name is spoken.
void CTableEditDlg::OnCategoryListFocus() {
  OrvaneVXR_ReadTextW(QRDSTR_Category, 1, 1);
  const int row = categories_->SelectedItem();
  if (row < 0) return;
  const auto* info = reinterpret_cast<const tagTECATEGORYINFO*>(categories_->ItemData(row));
  OrvaneVXR_ReadTextA(text::Utf16ToUtf8(CategoryLabel(*info)).c_str(), 1, 1);
}

void CTableEditDlg::ShowReadOnlyMessage() {
  ReadTableMessageBox(this, Say(kReadOnlyMessage), MB_OK | MB_ICONINFORMATION);
}

// Lays the dialog's single line edit over the cell and records which cell it stands for. Label
// rows and columns without a reading are ignored.
void CTableEditDlg::BeginCellEdit(int row, int column) {
  const tagTEITEMINFO* info = RowInfo(row);
  if (info == nullptr || info->code == nullptr || column < kColumnPlain || column > kColumnSmooth) return;
  if (readOnly_) {
    ShowReadOnlyMessage();
    return;
  }
  QTreeWidgetItem* item = items_->topLevelItem(row);
  QRect cell = items_->visualItemRect(item);
  // visualItemRect covers the row, so left edge and width are cut to the column. The header's
  // viewport position takes horizontal scrolling into account.
  cell.setLeft(items_->header()->sectionViewportPosition(column));
  cell.setWidth(items_->header()->sectionSize(column));
  cell.adjust(0, 0, -1, -1);
  // The edit is a child of the dialog and not of the list, so the position is converted to dialog
  // coordinates.
  edit_->setGeometry(QRect(items_->viewport()->mapTo(this, cell.topLeft()), cell.size()));
  edit_->setText(ui::ToQString(info->texts[column - kColumnPlain]));
  edit_->selectAll();
  edit_->show();
  // The lists are siblings of the edit and could otherwise cover it.
  edit_->raise();
  edit_->setFocus(Qt::OtherFocusReason);
  editRow_ = row;
  editColumn_ = column;
}

void CTableEditDlg::EndCellEdit(bool commit) {
  if (!IsEditing()) return;
  const int row = editRow_;
  const int column = editColumn_;
  // The edit is marked as ended before anything else happens, so that a focus change or a message
  // box during the commit does not end it again.
  editRow_ = -1;
  edit_->hide();
  if (commit) CommitCell(row, column, ui::ToU16(edit_->text()));
  // Giving the focus back makes OnItemListFocus speak the cell. It comes after the commit, so the
  // new text is heard.
  items_->setFocus(Qt::OtherFocusReason);
}

// Writes one reading into the working table and the row. True also when the text is the same as
// before, false when the cell cannot be edited or has no table line.
bool CTableEditDlg::CommitCell(int row, int column, std::u16string_view typed) {
  tagTEITEMINFO* info = Row(row);
  if (info == nullptr || info->code == nullptr || column < kColumnPlain || column > kColumnSmooth || readOnly_) {
    return false;
  }
  // A character missing from the table gets its line at the first edit. The line is looked up
  // after Add because the row needs the address of the table's own entry, not of the temporary
  // passed in.
  if (info->line == nullptr) {
    working_.Add(CMathReadChar(info->code, -1));
    info->line = working_.FindByCodeData(info->code);
    if (info->line == nullptr) {
      ReadTableMessageBox(this, Replace(Say(kDataItemError), Utf16(info->code->entityName)), MB_OK | MB_ICONERROR);
      return false;
    }
  }
  const std::u16string text = CleanCellText(typed);
  const int i = column - kColumnPlain;
  // The cleaned text is compared, so leaving a cell as it was, or adding only characters that
  // CleanCellText drops, marks nothing as changed.
  if (text == info->texts[i]) return true;
  info->texts[i] = text;
  // The same rule as in LoadRowTexts: an empty override counts as none.
  info->overridden[i] = !text.empty();
  info->changed[i] = true;
  switch (column) {
    case kColumnPlain:
      info->line->SetPlainOverride(text);
      break;
    case kColumnDetail:
      info->line->SetDetailOverride(text);
      break;
    default:
      info->line->SetSmoothOverride(text);
      break;
  }
  // Makes OnOK write the file.
  modified_ = true;
  RedrawRow(row);
  return true;
}

void CTableEditDlg::CopyCell() {
  const tagTEITEMINFO* info = RowInfo(SelectedRow());
  if (info == nullptr || info->code == nullptr || currentColumn_ < kColumnName) return;
  // From the name column the entity name is copied, which is a different field from the name shown
  // in the cell.
  const std::u16string text =
      currentColumn_ == kColumnName ? Utf16(info->code->entityName) : info->texts[currentColumn_ - kColumnPlain];
  if (text.empty()) return;
  ClipboardCopyScope clipboard(nullptr);
  if (clipboard.Ready()) SetClipboardBytes(CF_UNICODETEXT, UnicodeTextBlock(text));
}

void CTableEditDlg::PasteCell() {
  const int row = SelectedRow();
  const tagTEITEMINFO* info = RowInfo(row);
  if (info == nullptr || info->code == nullptr) return;
  if (currentColumn_ != kColumnPlain && currentColumn_ != kColumnDetail) return;
  std::u16string text = GetClipboardUnicodeText(CF_UNICODETEXT).value_or(u"");
  // Removed here although CleanCellText drops them too: a clipboard holding only line breaks is
  // then empty and ignored, instead of clearing the cell. "a", a line break and "b" paste as "ab".
  std::erase_if(text, [](char16_t c) { return c == u'\r' || c == u'\n'; });
  if (text.empty()) return;
  // Asked after the tests above, so the message appears only when there is something to paste.
  if (readOnly_) {
    ShowReadOnlyMessage();
    return;
  }
  if (CommitCell(row, currentColumn_, text)) SpeakCell(row);
}

void CTableEditDlg::OnOK() {
  // While a cell is being edited, the first OK only takes over its text; the dialog closes with
  // the next one.
  if (IsEditing()) {
    EndCellEdit(true);
    return;
  }
  if (readOnly_) return;
  // CommitOverrides runs only with Ctrl held, and its result decides whether that counts as a
  // change to save.
  if (CtrlHeld() && working_.CommitOverrides()) modified_ = true;
  if (modified_) {
    // The file first: the reading engine takes the new readings only once the file holds them.
    working_.SetSortOrder(kReadTableByIndex);
    // A working table without a path of its own is saved to the main table's file.
    const std::string path = working_.FilePath().empty() ? MainReadTable().FilePath() : working_.FilePath();
    // A file that went away is not made anew: it would hold the table and nothing else.
    std::error_code error;
    // Given an error code, is_regular_file does not throw and yields false on failure. Any failure
    // here leaves the dialog open with the edits still in working_, so the user can try again or
    // cancel.
    if (path.empty() || !std::filesystem::is_regular_file(path, error) || !working_.Save(path)) {
      ReadTableMessageBox(this, Replace(Say(kSaveError), text::Utf8ToUtf16(path)), MB_OK | MB_ICONERROR);
      return;
    }
    MainReadTable().Assign(working_);
  }
  // Reached without any edit as well, because the visible categories may have changed.
  SaveSettings();
  EndDialog(IDOK);
}

// While a cell is being edited, the first Cancel only discards the typed text. The next closes the
// dialog and drops the edits, but the choice of categories is saved all the same.
void CTableEditDlg::OnCancel() {
  if (IsEditing()) {
    EndCellEdit(false);
    return;
  }
  SaveSettings();
  EndDialog(IDCANCEL);
}

void CTableEditDlg::OnReset() {
  if (readOnly_) {
    ShowReadOnlyMessage();
    return;
  }
  // The typed text is discarded, since the reset replaces the texts of the rows.
  if (IsEditing()) EndCellEdit(false);
  // The string table's prompt may be empty; then the built-in one is used.
  const std::u16string prompt =
      *QRDSTR_ResetDataPrompt != 0 ? std::u16string(QRDSTR_ResetDataPrompt) : Say(kResetPrompt);
  // The second button, No, is the default, so pressing Enter at once resets nothing.
  if (ReadTableMessageBox(this, prompt, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) return;
  for (int row = 0; row < items_->ItemCount(); ++row) {
    tagTEITEMINFO* info = Row(row);
    if (info->code == nullptr) continue;
    // Changes the working table only; the file and the readings in use stay as they are until
    // OnOK.
    if (info->line != nullptr) info->line->ClearOverrides();
    LoadRowTexts(*info);
    // LoadRowTexts does not touch these marks, and without clearing them the cells would keep the
    // colour of typed text.
    for (bool& changed : info->changed) changed = false;
    RedrawRow(row);
  }
  modified_ = true;
}

void CTableEditDlg::OnShowAll() {
  showAll_ = !showAll_;
  FillLists();
  // The rebuilt lists have no selection, so it starts again at the first category, as when the
  // dialog opens.
  if (categories_->ItemCount() > 0) {
    categories_->SelectItem(0);
    OnCategorySelected();
  }
}

// Writes each offered category under its own name, which the constructor reads back. Both OK and
// Cancel come through here.
void CTableEditDlg::SaveSettings() {
  SpeechContext& s = Speech();
  s.profile.WriteProfileInt(kSettings, kAllCategory, showAll_ ? 1 : 0);
  for (const tagTECATEGORYINFO& info : categoryInfos_) {
    s.profile.WriteProfileInt(kCategorys, info.name.c_str(), info.visible ? 1 : 0);
  }
}

// True only when OnOK closed the dialog, that is, when any edits have been saved and are in use.
// OnOK does not close a read-only dialog, so that always gives false.
bool RunCharTableEditor(bool readOnly) {
  CTableEditDlg dialog(QApplication::activeWindow(), readOnly);
  return dialog.DoModal() == IDOK;
}
