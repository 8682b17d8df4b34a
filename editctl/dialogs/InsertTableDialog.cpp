#include "editctl/dialogs/InsertTableDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <string>

#include "editctl/base/CssColor.h"
#include "editctl/base/FrameUi.h"
#include "editctl/base/LibraryModes.h"
#include "editctl/base/UiLanguage.h"
#include "editctl/tables/TabTable.h"
#include "platform/text/Encoding.h"
#include "platform/ui/ColorDialog.h"
#include "platform/ui/DialogItem.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UpDown.h"
#include "platform/win/UiText.h"

namespace {

using namespace insert_table;

constexpr int kTemplateId = 3500;
constexpr int kSampleWidth = 48;
constexpr int kSampleHeight = 20;

enum class Text {
  Caption,
  Rows,
  Columns,
  HeaderRows,
  HeaderColumns,
  UseBackground,
  UseHalftone,
  ColorGroup,
  ColorSample,
  ChooseColor,
  InsertForEditor,
  InsertInLine,
  Cancel,
  TooLarge,
};
constexpr UiText kTexts[] = {
    {u"新しい表の作成", u"New Table"},
    {u"行数(&R)", u"&Rows"},
    {u"列数(&C)", u"&Columns"},
    {u"見出し行数", u"Header rows"},
    {u"見出し列数", u"Header columns"},
    {u"背景色を指定する", u"Fill the headers with a background colour"},
    {u"半透過色を使用する", u"Use a half-transparent colour"},
    {u"背景色", u"Background colour"},
    {u"背景色の見本", u"Sample of the background colour"},
    {u"選択", u"Choose"},
    {u"&1.高度に編集可能な表を挿入", u"&1. Insert a table for full editing"},
    {u"&2.直接編集可能な表を挿入", u"&2. Insert a table edited in place"},
    {u"キャンセル", u"Cancel"},
    {u"作成できる表は %ROWS 行 %COLS 列までです。\n行数と列数を小さくしてください。",
     u"A table can have at most %ROWS rows and %COLS columns.\nEnter fewer rows or columns."},
};

std::u16string Words(Text which) { return std::u16string(UiTextOf(kTexts, which).In(IsJapaneseThreadLocale())); }

std::u16string Decimal(int value) { return text::Utf8ToUtf16(std::to_string(value)); }

std::u16string TooLargeText() {
  std::u16string text = Words(Text::TooLarge);
  const auto put = [&text](std::u16string_view name, int value) {
    if (const std::size_t at = text.find(name); at != std::u16string::npos)
      text.replace(at, name.size(), Decimal(value));
  };
  put(u"%ROWS", kMaxTableRows);
  put(u"%COLS", kMaxTableColumns);
  return text;
}

// The header colour as it will look: the colour, and with a half-transparent colour the
// lower-right triangle blended half and half with white; the face colour when disabled.
class ColorSample : public QWidget {
 public:
  using State = std::function<void(bool* halftone, std::uint32_t* rgb)>;
  ColorSample(State state, QWidget* parent) : QWidget(parent), state_(std::move(state)) {
    setMinimumSize(kSampleWidth, kSampleHeight);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    if (!isEnabled()) {
      painter.fillRect(rect(), palette().color(QPalette::Button));
      return;
    }
    bool halftone = false;
    std::uint32_t rgb = 0;
    state_(&halftone, &rgb);
    painter.fillRect(rect(), QColor::fromRgb(static_cast<QRgb>(rgb)));
    if (halftone) {
      const std::uint32_t blended = SwapRedBlue(BlendColors(SwapRedBlue(rgb), 0xFFFFFF, 1, 1));
      const QRect r = rect();
      const QPoint corners[] = {r.topRight(), r.bottomLeft(), r.bottomRight()};
      painter.setPen(Qt::NoPen);
      painter.setBrush(QColor::fromRgb(static_cast<QRgb>(blended)));
      painter.drawPolygon(corners, 3);
    }
  }

 private:
  State state_;
};

using ui::UpDownOf;

}  // namespace

CInsertTableDialog::CInsertTableDialog(QWidget* parent) : CDialogRs(kTemplateId, parent, FrameUi().resources) {
  const profile::AppProfile& settings = FrameUi().profile;
  columns_ = static_cast<int>(settings.GetProfileInt(kSection, kColumnsKey, 2));
  rows_ = static_cast<int>(settings.GetProfileInt(kSection, kRowsKey, 2));
  headerColumns_ = static_cast<int>(settings.GetProfileInt(kSection, kHeaderColumnsKey, 1));
  headerRows_ = static_cast<int>(settings.GetProfileInt(kSection, kHeaderRowsKey, 1));
  useBackground_ = settings.GetProfileInt(kSection, kUseBackgroundKey, 1) != 0;
  useHalftone_ = settings.GetProfileInt(kSection, kUseHalftoneKey, 1) != 0;
  color_ = kDefaultColor;
  const std::string stored = text::Utf16ToUtf8(settings.GetProfileString(kSection, kColorKey, u""));
  if (!stored.empty()) {
    try {
      std::size_t used = 0;
      const unsigned long value = std::stoul(stored, &used, 16);
      if (used == stored.size()) color_ = static_cast<std::uint32_t>(value) & 0xFFFFFF;
    } catch (const std::exception&) {
      // An unreadable colour text keeps the default.
    }
  }

  SetCaption(Words(Text::Caption));
  auto* counts = new QGridLayout;
  struct CountRow {
    int labelId, editId, spinId;
    Text label;
    int low, high;
  };
  const std::array<CountRow, 4> rows{{
      {ui::IDC_STATIC, kIdRows, kIdRowsSpin, Text::Rows, 1, kMaxTableRows},
      {ui::IDC_STATIC, kIdColumns, kIdColumnsSpin, Text::Columns, 1, kMaxTableColumns},
      {kIdHeaderRowsLabel, kIdHeaderRows, kIdHeaderRowsSpin, Text::HeaderRows, 0, 0},
      {kIdHeaderColumnsLabel, kIdHeaderColumns, kIdHeaderColumnsSpin, Text::HeaderColumns, 0, 0},
  }};
  int line = 0;
  for (const CountRow& r : rows) {
    QLabel* label = AddStatic(r.labelId, Words(r.label));
    QWidget* edit = AddEdit(r.editId, ui::EditOptions{.numberOnly = r.low > 0});
    if (auto* field = qobject_cast<QLineEdit*>(edit)) field->setAlignment(Qt::AlignRight);
    SetLabel(r.editId, label);
    ui::UpDown* upDown = ui::AddUpDown(*this, r.spinId, r.editId, ui::StripMnemonic(Words(r.label)));
    upDown->SetRange(r.low, r.high);
    counts->addWidget(label, line, 0);
    counts->addWidget(edit, line, 1);
    counts->addWidget(upDown, line, 2);
    ++line;
    OnCommand(r.editId, EN_CHANGE, [this] { HeaderCheck(); });
  }

  QCheckBox* useBackground = AddCheckBox(kIdUseBackground, Words(Text::UseBackground));
  QGroupBox* group = AddGroupBox(kIdColorGroup, Words(Text::ColorGroup));
  auto* sample = new ColorSample(
      [this](bool* halftone, std::uint32_t* rgb) {
        *halftone = useHalftone_;
        *rgb = color_;
      },
      this);
  AddCustom(kIdColorSample, sample, u"Static");
  SetAccessibleName(kIdColorSample, Words(Text::ColorSample));
  QPushButton* choose = AddButton(kIdChooseColor, Words(Text::ChooseColor));
  QCheckBox* halftone = AddCheckBox(kIdUseHalftone, Words(Text::UseHalftone));
  auto* groupLayout = new QGridLayout(group);
  groupLayout->addWidget(sample, 0, 0);
  groupLayout->addWidget(choose, 0, 1);
  groupLayout->addWidget(halftone, 1, 0, 1, 2);

  auto* buttons = new QVBoxLayout;
  buttons->addWidget(AddButton(kIdInsertForEditor, Words(Text::InsertForEditor), true));
  buttons->addWidget(AddButton(kIdInsertInLine, Words(Text::InsertInLine)));
  buttons->addWidget(AddButton(IDCANCEL, Words(Text::Cancel)));
  buttons->addStretch();
  auto* fields = new QVBoxLayout;
  fields->addLayout(counts);
  fields->addWidget(useBackground);
  fields->addWidget(group);
  auto* main = new QHBoxLayout(this);
  main->addLayout(fields);
  main->addLayout(buttons);

  OnClicked(kIdInsertForEditor, [this] { Insert(false); });
  OnClicked(kIdInsertInLine, [this] { Insert(true); });
  OnClicked(kIdChooseColor, [this] { ChooseColor(); });
  OnClicked(kIdUseHalftone, [this] {
    ReadControls();
    Item(kIdColorSample).Widget()->update();
  });
  OnClicked(kIdUseBackground, [this] { ReadControls(); });

  // Header rows need a row below them, header columns a column beside them.
  for (const int id : {kIdHeaderRowsLabel, kIdHeaderRows, kIdHeaderRowsSpin}) {
    OnUpdate(id, [this](ui::CommandUpdate& u) {
      const int count = CountIn(kIdRows);
      ui::UpDown* spin = UpDownOf(*this, kIdHeaderRowsSpin);
      if (spin->High() != std::max(0, count - 1)) spin->SetRange(0, std::max(0, count - 1));
      u.Enable(count > 1);
    });
  }
  for (const int id : {kIdHeaderColumnsLabel, kIdHeaderColumns, kIdHeaderColumnsSpin}) {
    OnUpdate(id, [this](ui::CommandUpdate& u) {
      const int count = CountIn(kIdColumns);
      ui::UpDown* spin = UpDownOf(*this, kIdHeaderColumnsSpin);
      if (spin->High() != std::max(0, count - 1)) spin->SetRange(0, std::max(0, count - 1));
      u.Enable(count > 1);
    });
  }
  OnUpdate(kIdUseBackground, [this](ui::CommandUpdate& u) { u.Enable(HeadersOn()); });
  for (const int id : {kIdColorGroup, kIdColorSample, kIdChooseColor, kIdUseHalftone}) {
    OnUpdate(id,
             [this](ui::CommandUpdate& u) { u.Enable(Item(kIdUseBackground).Check() == BST_CHECKED && HeadersOn()); });
  }
}

bool CInsertTableDialog::OnInitDialog() {
  CDialogRs::OnInitDialog();
  SetCaption(Words(Text::Caption));
  checking_ = true;  // the values go in as stored; the check below settles them once
  Item(kIdRows).SetInt(rows_);
  Item(kIdColumns).SetInt(columns_);
  Item(kIdHeaderRows).SetInt(headerRows_);
  Item(kIdHeaderColumns).SetInt(headerColumns_);
  checking_ = false;
  Item(kIdUseBackground).SetCheck(useBackground_ ? BST_CHECKED : BST_UNCHECKED);
  Item(kIdUseHalftone).SetCheck(useHalftone_ ? BST_CHECKED : BST_UNCHECKED);
  UpDownOf(*this, kIdRowsSpin)->SetRange(1, kMaxTableRows);
  UpDownOf(*this, kIdColumnsSpin)->SetRange(1, kMaxTableColumns);
  initialised_ = true;
  HeaderCheck();
  return true;
}

int CInsertTableDialog::CountIn(int id) const {
  bool ok = false;
  const int value = Item(id).Int(&ok, false);
  return ok && value > 0 ? value : 1;
}

bool CInsertTableDialog::HeadersOn() const {
  bool ok = false;
  const int headerRows = Item(kIdHeaderRows).Int(&ok);
  const int headerColumns = Item(kIdHeaderColumns).Int(&ok);
  return (CountIn(kIdRows) > 1 && headerRows > 0) || (CountIn(kIdColumns) > 1 && headerColumns > 0);
}

void CInsertTableDialog::HeaderCheck() {
  if (!initialised_ || checking_) return;
  checking_ = true;
  const auto settle = [this](int editId, int spinId, int count) {
    bool ok = false;
    int value = Item(editId).Int(&ok);
    if (!ok) {
      value = 0;
      Item(editId).SetInt(0);
    }
    const int most = std::max(0, count - 1);
    UpDownOf(*this, spinId)->SetRange(0, most);
    // Compared unsigned: a negative count is above every limit as well.
    if (static_cast<unsigned>(value) > static_cast<unsigned>(most)) Item(editId).SetInt(most);
  };
  settle(kIdHeaderColumns, kIdHeaderColumnsSpin, CountIn(kIdColumns));
  settle(kIdHeaderRows, kIdHeaderRowsSpin, CountIn(kIdRows));
  checking_ = false;
}

void CInsertTableDialog::ReadControls() {
  bool ok = false;
  const int rows = Item(kIdRows).Int(&ok, false);
  rows_ = ok && rows > 0 ? rows : 1;
  const int columns = Item(kIdColumns).Int(&ok, false);
  columns_ = ok && columns > 0 ? columns : 1;
  headerRows_ = std::clamp(Item(kIdHeaderRows).Int(), 0, rows_ - 1);
  headerColumns_ = std::clamp(Item(kIdHeaderColumns).Int(), 0, columns_ - 1);
  useBackground_ = Item(kIdUseBackground).Check() == BST_CHECKED;
  useHalftone_ = Item(kIdUseHalftone).Check() == BST_CHECKED;
}

void CInsertTableDialog::Insert(bool inLine) {
  ReadControls();
  bool rowsOk = false;
  bool columnsOk = false;
  Item(kIdRows).Int(&rowsOk, false);
  Item(kIdColumns).Int(&columnsOk, false);
  // A count too long to be a number is too large as well.
  const bool tooManyRows = rows_ > kMaxTableRows || (!rowsOk && !Item(kIdRows).Text().empty());
  const bool tooManyColumns = columns_ > kMaxTableColumns || (!columnsOk && !Item(kIdColumns).Text().empty());
  if (tooManyRows || tooManyColumns) {
    ui::MessageBoxRequest box;
    box.ownerWidget = this;
    box.text = TooLargeText();
    box.caption = Caption();
    box.type = MB_OK | MB_ICONEXCLAMATION;
    ui::ShowMessageBox(std::move(box));
    Item(tooManyRows ? kIdRows : kIdColumns).SetFocus();
    return;  // the dialog stays open; nothing is stored and the table mode is kept
  }
  Item(kIdRows).SetInt(rows_);
  Item(kIdColumns).SetInt(columns_);
  Qlt_SetArrayTableMode(inLine);
  profile::AppProfile& settings = FrameUi().profile;
  settings.WriteProfileInt(kSection, kColumnsKey, columns_);
  settings.WriteProfileInt(kSection, kRowsKey, rows_);
  settings.WriteProfileInt(kSection, kHeaderColumnsKey, headerColumns_);
  settings.WriteProfileInt(kSection, kHeaderRowsKey, headerRows_);
  settings.WriteProfileInt(kSection, kUseBackgroundKey, useBackground_ ? 1 : 0);
  settings.WriteProfileInt(kSection, kUseHalftoneKey, useHalftone_ ? 1 : 0);
  char hex[8] = {};
  std::snprintf(hex, sizeof hex, "%06X", static_cast<unsigned>(color_ & 0xFFFFFF));
  settings.WriteProfileString(kSection, kColorKey, text::Utf8ToUtf16(hex).c_str());
  EndDialog(IDOK);
}

void CInsertTableDialog::ChooseColor() {
  ui::ColorDialogRequest request;
  request.initial = SwapRedBlue(color_);
  const ui::ColorDialogAnswer answer = ui::ShowColorDialog(request);
  if (!answer.ok) return;
  color_ = SwapRedBlue(answer.color) & 0xFFFFFF;
  Item(kIdColorSample).Widget()->update();
}
