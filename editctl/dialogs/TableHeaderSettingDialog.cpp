/*
 * Edits the header attributes of one table element. The constructor reads them into the public
 * fields and builds the controls, OnInitDialog shows the values, and edits and clicks then keep
 * the fields current. OnCountChanged holds both counts in range, RefreshSample follows the colour
 * and the half-tone, and OnOK writes the result to the element. Two flags, initialised_ and
 * inCountCheck_, keep the code's own writes to the edits from being handled as the user's.
 */
#include "editctl/dialogs/TableHeaderSettingDialog.h"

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

#include "editctl/base/CssColor.h"
#include "editctl/base/DomHelpers.h"
#include "editctl/base/FrameUi.h"
#include "editctl/base/UiLanguage.h"
#include "editctl/dialogs/TableDialogParts.h"
#include "platform/text/Encoding.h"
#include "platform/ui/ColorDialog.h"
#include "platform/win/UiText.h"

namespace {

using namespace table_header;

// The order is that of kTexts, so a new text goes into both at the same place.
enum class Text {
  Caption,
  Rows,
  Cols,
  UseBackground,
  Background,
  Sample,
  Choose,
  Halftone,
  Ok,
  Cancel,
  SampleState,
  HalftoneState
};
constexpr UiText kTexts[] = {
    {u"表の見出し設定", u"Table Header Setting"},
    {u"見出し行数", u"Header Rows"},
    {u"見出し列数", u"Header Cols"},
    {u"背景色を指定する", u"Use Background Color"},
    {u"背景色", u"Background Color"},
    {u"見本", u"Sample"},
    {u"色の\n選択", u"Choose\nColor"},
    {u"半透過色を使用する", u"Use Halftone"},
    {u"OK", u"OK"},
    {u"キャンセル", u"Cancel"},
    {u"見本: 赤 %1、緑 %2、青 %3", u"Sample: red %1, green %2, blue %3"},
    {u"、半透過", u", halftone"},
};

std::u16string Words(Text which) { return std::u16string(UiTextOf(kTexts, which).In(IsJapaneseThreadLocale())); }

// The owner-drawn colour sample; it paints what the dialog holds.
class ColorSample : public QWidget {
 public:
  explicit ColorSample(const CTableHeaderSettingDlg& dialog, QWidget* parent) : QWidget(parent), dialog_(dialog) {
    setMinimumSize(48, 32);
  }

 protected:
  // The fields are read at each paint, so a change needs only update() to show. Disabling the
  // group box disables this child too and greys the sample.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    table_dialogs::PaintColorSample(painter, rect(), palette(), isEnabled(), dialog_.color, dialog_.halftone);
  }

 private:
  const CTableHeaderSettingDlg& dialog_;
};

// The edit's count as a signed number; an unreadable text becomes 0 in the edit, selected.
int ReadCount(const ui::DialogItem& edit) {
  bool ok = false;
  const int value = edit.Int(&ok);
  if (ok) return value;
  edit.SetInt(0);
  if (auto* line = qobject_cast<QLineEdit*>(edit.Widget())) line->selectAll();
  return 0;
}

}  // namespace

CTableHeaderSettingDlg::CTableHeaderSettingDlg(QWidget* parent, const xml::Node& element)
    : CDialogRs(kTemplateId, parent, FrameUi().resources), element_(element) {
  if (element_) {
    copy_ = element_.cloneNode(false);
    cols = ReadAttributeInt(copy_, "column_num", 0);
    rows = ReadAttributeInt(copy_, "row_num", 0);
    // A header count stays below the table's count and never below 0.
    headerCols = std::clamp(ReadAttributeInt(copy_, "header_column_num", 0), 0, std::max(cols - 1, 0));
    // With 3 rows, a stored count of 5 becomes 2. With no rows the limit is max(-1, 0) = 0,
    // because clamp needs a high bound that is not below the low one.
    headerRows = std::clamp(ReadAttributeInt(copy_, "header_row_num", 0), 0, std::max(rows - 1, 0));
    int opacity = -1;
    // A result of -1 means no usable colour: the background stays unticked and the default colour
    // stands. The parsed number has red in its high byte and COLORREF has it in the low one, hence
    // the swap: 0xAADDFF becomes 0xFFDDAA. An opacity found in the text counts as half-tone,
    // whatever its number.
    const int rgb = ParseCssColor(text::Utf16ToUtf8(ReadAttributeText(copy_, "header_color")), &opacity);
    if (rgb != -1) {
      color = SwapRedBlue(static_cast<std::uint32_t>(rgb));
      useBackground = true;
      halftone = opacity != -1;
    }
  }

  SetCaption(Words(Text::Caption));
  auto* counts = new QGridLayout;
  const struct {
    int label, edit, spin;
    Text text;
  } rowsAndCols[] = {{kIdRowsLabel, kIdRows, kIdRowsSpin, Text::Rows},
                     {kIdColsLabel, kIdCols, kIdColsSpin, Text::Cols}};
  int row = 0;
  for (const auto& count : rowsAndCols) {
    QLabel* label = AddStatic(count.label, Words(count.text));
    QWidget* edit = AddEdit(count.edit);
    if (auto* line = qobject_cast<QLineEdit*>(edit)) line->setAlignment(Qt::AlignRight);
    SetLabel(count.edit, label);
    QWidget* spin = table_dialogs::AddUpDown(*this, count.spin, count.edit, Words(count.text));
    counts->addWidget(label, row, 0);
    counts->addWidget(edit, row, 1);
    counts->addWidget(spin, row, 2);
    OnCommand(count.edit, EN_CHANGE, [this] { OnCountChanged(); });
    ++row;
  }
  QCheckBox* use = AddCheckBox(kIdUseBackground, Words(Text::UseBackground));
  QGroupBox* group = AddGroupBox(kIdColorGroup, Words(Text::Background));
  auto* sample = new ColorSample(*this, group);
  AddCustom(kIdSample, sample, u"Static");
  QPushButton* choose = AddButton(kIdChooseColor, Words(Text::Choose));
  QCheckBox* half = AddCheckBox(kIdHalftone, Words(Text::Halftone));
  auto* groupLayout = new QGridLayout(group);
  groupLayout->addWidget(sample, 0, 0);
  groupLayout->addWidget(choose, 0, 1);
  groupLayout->addWidget(half, 1, 0, 1, 2);
  QPushButton* ok = AddButton(IDOK, Words(Text::Ok), true);
  ok->setEnabled(false);  // the first idle refresh enables it
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(AddButton(IDCANCEL, Words(Text::Cancel)));
  auto* main = new QVBoxLayout(this);
  main->addLayout(counts);
  main->addWidget(use);
  main->addWidget(group);
  main->addLayout(buttons);

  OnClicked(kIdChooseColor, [this] { OnChooseColor(); });
  OnClicked(kIdHalftone, [this] {
    halftone = Item(kIdHalftone).Check() == BST_CHECKED;
    RefreshSample();
  });
  OnClicked(kIdUseBackground, [this] { useBackground = Item(kIdUseBackground).Check() == BST_CHECKED; });
  OnClicked(IDOK, [this] { OnOK(); });

  // The rule is stored and runs at each update, so it sees the fields and ticks as they are then,
  // not as they are now.
  const auto enableWhen = [this](int id, std::function<bool()> rule) {
    OnUpdate(id, [rule = std::move(rule)](ui::CommandUpdate& update) { update.Enable(rule()); });
  };
  // A header count is at most one less than the table's, so a single row or column leaves nothing
  // to set.
  for (const int id : {kIdRowsLabel, kIdRows, kIdRowsSpin}) enableWhen(id, [this] { return rows > 1; });
  for (const int id : {kIdColsLabel, kIdCols, kIdColsSpin}) enableWhen(id, [this] { return cols > 1; });
  enableWhen(kIdUseBackground, [this] { return headerRows > 0 || headerCols > 0; });
  for (const int id : {kIdColorGroup, kIdSample, kIdChooseColor, kIdHalftone}) {
    enableWhen(id,
               [this] { return Item(kIdUseBackground).Check() == BST_CHECKED && (headerRows > 0 || headerCols > 0); });
  }
  // This rule is what turns OK on after its disabled start.
  enableWhen(IDOK, [] { return true; });
}

bool CTableHeaderSettingDlg::OnInitDialog() {
  CDialogRs::OnInitDialog();
  if (!element_) {
    EndDialog(IDCANCEL);
    return true;
  }
  // SetPos writes an edit, and OnCountChanged reads both edits. Without the flag, setting the
  // columns would find the rows edit still empty and turn headerRows into 0 before it is shown.
  initialised_ = false;
  if (auto* spin = table_dialogs::UpDownOf(*this, kIdColsSpin)) {
    spin->SetRange(0, cols - 1);
    spin->SetPos(headerCols);
  }
  if (auto* spin = table_dialogs::UpDownOf(*this, kIdRowsSpin)) {
    spin->SetRange(0, rows - 1);
    spin->SetPos(headerRows);
  }
  Item(kIdUseBackground).SetCheck(useBackground ? BST_CHECKED : BST_UNCHECKED);
  Item(kIdHalftone).SetCheck(halftone ? BST_CHECKED : BST_UNCHECKED);
  initialised_ = true;
  // Called by hand because the change notices above were ignored. It brings the ranges and the
  // background box in line with the counts.
  OnCountChanged();
  RefreshSample();
  return true;
}

void CTableHeaderSettingDlg::OnCountChanged() {
  if (!initialised_ || inCountCheck_) return;
  // Raised before ReadCount, which may itself write a 0 into an edit.
  inCountCheck_ = true;
  headerRows = ReadCount(Item(kIdRows));
  headerCols = ReadCount(Item(kIdCols));
  // Lowering a count moves its up-down, which writes the edit again: the guard keeps
  // that from coming back here.
  const struct {
    int spin;
    int* count;
    int tableCount;
  } limits[] = {{kIdRowsSpin, &headerRows, rows}, {kIdColsSpin, &headerCols, cols}};
  for (const auto& limit : limits) {
    // In a table of 10 rows high is 9, so a typed 12 becomes 9 and the up-down puts 9 in the edit.
    // The range is set first so that the new position lies inside it.
    const int high = std::max(limit.tableCount - 1, 0);
    table_dialogs::UpDown* spin = table_dialogs::UpDownOf(*this, limit.spin);
    if (spin != nullptr) spin->SetRange(0, high);
    if (*limit.count > high || *limit.count < 0) {
      *limit.count = std::clamp(*limit.count, 0, high);
      if (spin != nullptr) spin->SetPos(*limit.count);
    }
  }
  // Applies the constructor's rule for this box at once instead of waiting for the next update.
  Item(kIdUseBackground).Enable(headerRows > 0 || headerCols > 0);
  inCountCheck_ = false;
}

void CTableHeaderSettingDlg::OnChooseColor() {
  ui::ColorDialogRequest request;
  request.initial = color;
  const ui::ColorDialogAnswer answer = ui::ShowColorDialog(request);
  if (!answer.ok) return;
  color = answer.color;
  RefreshSample();
}

void CTableHeaderSettingDlg::RefreshSample() {
  // Puts the painted colour into words for a screen reader. The low byte is red, so the default
  // colour gives "Sample: red 170, green 221, blue 255", followed by ", halftone" when that is on.
  QString name = QString::fromStdU16String(Words(Text::SampleState))
                     .arg(color & 0xFF)
                     .arg((color >> 8) & 0xFF)
                     .arg((color >> 16) & 0xFF);
  if (halftone) name += QString::fromStdU16String(Words(Text::HalftoneState));
  SetAccessibleName(kIdSample, name.toStdU16String());
  if (QWidget* sample = Item(kIdSample).Widget()) sample->update();
}

void CTableHeaderSettingDlg::OnOK() {
  // The ticks are read from their boxes once more. The counts come from the fields, which
  // OnCountChanged has kept in range at each edit.
  useBackground = Item(kIdUseBackground).Check() == BST_CHECKED;
  halftone = Item(kIdHalftone).Check() == BST_CHECKED;
  const auto writeCount = [this](const char* name, int count) {
    if (count == 0) {
      element_.removeAttribute(std::string_view(name));
    } else {
      element_.setAttribute(std::string_view(name), std::string_view(std::to_string(count)));
    }
  };
  writeCount("header_column_num", headerCols);
  writeCount("header_row_num", headerRows);
  if (useBackground) {
    // -1 writes the colour without an opacity. The constructor tells half-tone by the presence of
    // one, so the tick comes back when the table is opened again.
    element_.setAttribute(std::string_view("header_color"),
                          std::string_view(FormatCssColor(color, halftone ? kHalftoneOpacity : -1, false)));
  } else {
    element_.removeAttribute(std::string_view("header_color"));
  }
  EndDialog(IDOK);
}
