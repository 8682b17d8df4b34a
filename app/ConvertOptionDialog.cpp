/*
 * Lets the user switch file conversions on and off and stores the choices in the application
 * profile. The options_ array is the working copy: the constructor loads it and marks what cannot
 * be used, clicks change it, ShowOptions copies it to the boxes, and OnOK writes it back. An
 * option is 0 for off, 1 for on and 2 for not available, and the value 2 is neither toggled nor
 * written.
 */
#include "app/ConvertOptionDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ui/UiConstants.h"
#include "platform/win/UiText.h"

using namespace convert_option;

namespace {

constexpr char16_t kSettings[] = u"Settings";

// These values index options_, kOptions and kOptionTexts alike, so the three must keep this order.
// A new option also needs a place in kWriteOrder, or OK would not store it, and in one of the
// constructor's box lists, or it would have no check box.
enum Index : std::size_t {
  kImportTEX,
  kImportMathML,
  kImportPML,
  kImportScan,
  kImportImage,
  kImpImageArea,
  kExportTEX,
  kExportHTML,
  kExportMathML,
  kExportHRTEX,
  kExportJBC,
  kExportKAMS,
  kExportUBC,
  kImpPmlDel,
  kUBCGrade2
};

enum class Text { Caption, ImportGroup, OcrGroup, ExportGroup, Ok, Cancel };
constexpr UiText kTexts[] = {
    {u"ファイル変換設定", u"File Conversion Settings"},
    {u"インポート(&I)", u"&Import"},
    {u"認識(OCR)(&O)", u"Recognition (&OCR)"},
    {u"エクスポート(&E)", u"&Export"},
    {u"OK", u"OK"},
    {u"キャンセル", u"Cancel"},
};
// The check boxes' texts in member order.
constexpr UiText kOptionTexts[] = {
    {u"LaTeXソースの読み込み ", u"LaTeX source import"},
    {u"MathML File Import", u"MathML File Import"},
    {u"OCRファイル(PML)の読み込み", u"OCR file (PML) import"},
    {u"スキャナからの読み込み", u"Scanner import"},
    {u"画像ファイルの読み込み", u"Image file import"},
    {u"イメージ領域も出力に含める", u"Include image areas in the output"},
    {u"LaTeX ソースファイルへの変換", u"Conversion to LaTeX source"},
    {u"HTML ファイルへの変換", u"Conversion to HTML"},
    {u"MathMLへの変換", u"Conversion to MathML"},
    {u"Human Readable TeXへの変換", u"Conversion to Human Readable TeX"},
    {u"日本点字(JBC)への変換", u"Conversion to Japan Braille Code (JBC)"},
    {u"Karlsruhe AMS-notationへの変換", u"Conversion to Karlsruhe AMS-notation"},
    {u"統一英語点字(UBC)への変換", u"Conversion to Unified English Braille (UBC)"},
    {u"認識後PMLファイルを削除", u"Delete the PML file after recognition"},
    {u"２級英語点字を使用", u"Use grade 2 English braille"},
};
// The order OK writes the profile values in.
constexpr std::size_t kWriteOrder[] = {kImportTEX,   kImportMathML, kImportPML,  kImportScan, kImportImage,
                                       kImpPmlDel,   kImpImageArea, kExportTEX,  kExportHTML, kExportMathML,
                                       kExportHRTEX, kExportJBC,    kExportKAMS, kExportUBC,  kUBCGrade2};

std::u16string_view Words(Text which) { return UiTextOf(kTexts, which).Current(); }

}  // namespace

CConvertOptionDlg::CConvertOptionDlg(QWidget* parent, profile::AppProfile& settings, Libraries libraries)
    : ui::Dialog(parent), settings_(settings) {
  for (std::size_t i = 0; i < kOptions.size(); ++i) {
    // The profile is read first, so that the marks set below override the stored values.
    options_[i] = static_cast<int>(settings_.GetProfileInt(kSettings, kOptions[i].name, kOptions[i].defaultValue));
  }
  if (!libraries.ocrLoaded) options_[kImportPML] = 2;
  // A library that loads but cannot recognise still leaves the PML import usable; only the options
  // that need recognition are marked.
  if (libraries.ocrLoaded && !libraries.ocrRecognises) {
    for (std::size_t i : {kImportScan, kImportImage, kImpPmlDel, kImpImageArea}) options_[i] = 2;
  }
  if (!libraries.brailleConverter) options_[kExportJBC] = 2;
  // Grade 2 depends on the UBC export, so it is unavailable unless that is on.
  if (options_[kExportUBC] != 1) options_[kUBCGrade2] = 2;

  SetCaption(Words(Text::Caption));
  // Makes the box of one option and ties its click to OnOptionClicked. The three lists below name
  // each option once, so each gets its box before ShowOptions touches them all.
  const auto box = [this](std::size_t i) {
    QCheckBox* check = AddCheckBox(kOptions[i].control, UiTextOf(kOptionTexts, i).Current(), i != kImportMathML);
    OnClicked(kOptions[i].control, [this, i] { OnOptionClicked(kOptions[i].control); });
    return check;
  };
  QGroupBox* import = AddGroupBox(kImportGroup, Words(Text::ImportGroup));
  auto* importColumn = new QVBoxLayout(import);
  for (std::size_t i : {kImportTEX, kImportPML, kImportMathML}) importColumn->addWidget(box(i));
  QGroupBox* ocr = AddGroupBox(kOcrGroup, Words(Text::OcrGroup));
  auto* ocrColumn = new QVBoxLayout(ocr);
  for (std::size_t i : {kImportScan, kImportImage, kImpPmlDel, kImpImageArea}) ocrColumn->addWidget(box(i));
  QGroupBox* exports = AddGroupBox(kExportGroup, Words(Text::ExportGroup));
  auto* exportColumn = new QVBoxLayout(exports);
  for (std::size_t i :
       {kExportTEX, kExportHTML, kExportMathML, kExportHRTEX, kExportJBC, kExportKAMS, kExportUBC, kUBCGrade2})
    exportColumn->addWidget(box(i));
  auto* left = new QVBoxLayout;
  left->addWidget(import);
  left->addWidget(ocr);
  auto* groups = new QHBoxLayout;
  groups->addLayout(left);
  groups->addWidget(exports);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(AddButton(IDOK, Words(Text::Ok), true));
  buttons->addWidget(AddButton(IDCANCEL, Words(Text::Cancel)));
  auto* main = new QVBoxLayout(this);
  main->addLayout(groups);
  main->addLayout(buttons);
  OnClicked(IDOK, [this] { OnOK(); });
}

bool CConvertOptionDlg::OnInitDialog() {
  ShowOptions();
  // The MathML import has no command of its own to switch; the braille, KAMS and UBC
  // options are carried without being offered.
  Item(kOptions[kImportMathML].control).Enable(false);
  // Hidden boxes still exist: ShowOptions sets them and OnOK writes their options like the others.
  for (std::size_t i : {kExportJBC, kExportKAMS, kExportUBC, kUBCGrade2}) Item(kOptions[i].control).Show(false);
  // OK stays disabled until OnOptionClicked accepts a change.
  Item(IDOK).Enable(false);
  // Without the recognition program's files, its two options are not shown; the layout
  // closes up around them.
  if (settings_.GetProfileInt(kSettings, u"PmlSupport", 0) == 0) {
    Item(kOptions[kImpPmlDel].control).Show(false);
    Item(kOptions[kImportPML].control).Show(false);
  }
  return true;
}

void CConvertOptionDlg::ShowOptions() {
  for (std::size_t i = 0; i < kOptions.size(); ++i) {
    const int state = options_[i] == 2 ? BST_INDETERMINATE : options_[i] == 1 ? BST_CHECKED : BST_UNCHECKED;
    // The MathML import box is shown unchecked where another box would show the third state.
    Item(kOptions[i].control).SetCheck(i == kImportMathML && state == BST_INDETERMINATE ? BST_UNCHECKED : state);
  }
}

// The options are the dialog's record: a click toggles the option of its box, and the boxes
// show the options again (a box never keeps the state a click gave it by itself).
void CConvertOptionDlg::OnOptionClicked(int id) {
  // The size of the table stands for "not found"; an id without an option is then ignored.
  std::size_t index = kOptions.size();
  for (std::size_t i = 0; i < kOptions.size(); ++i) {
    if (kOptions[i].control == id) index = i;
  }
  if (index == kOptions.size()) return;
  // The click has already altered the box itself, so it is set back from the unchanged option.
  if (options_[index] == 2) {
    ShowOptions();
    return;
  }
  options_[index] = options_[index] == 0 ? 1 : 0;
  // Grade 2 follows the UBC export. With UBC 0 and grade 2 at 2, a click on UBC gives 1 and 1; a
  // second click gives 0 and 2 again.
  if (options_[kExportUBC] == 1 && options_[kUBCGrade2] == 2) options_[kUBCGrade2] = 1;
  if (options_[kExportUBC] != 1) options_[kUBCGrade2] = 2;
  // This is not taken back when a second click restores the old value, so OK then writes the same
  // values again.
  changed_ = true;
  ShowOptions();
  Item(IDOK).Enable(true);
}

void CConvertOptionDlg::OnOK() {
  // With nothing changed, OK ends like Cancel, and the caller sees no difference between them.
  if (!changed_) return EndDialog(IDCANCEL);
  for (std::size_t i : kWriteOrder) {
    // Skipping 2 keeps the stored choice: a JBC export saved as 1 stays 1 when OK is pressed while
    // the braille converter is absent, and applies again once it is back.
    if (options_[i] != 2) settings_.WriteProfileInt(kSettings, kOptions[i].name, options_[i]);
  }
  EndDialog(IDOK);
}
