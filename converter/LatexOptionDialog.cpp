/*
 * Shows a modal dialog over copies of the caller's preamble buffer and option block, and copies
 * both back once OK has been accepted. The constructor only builds the controls; OnInitDialog
 * fills them from preamble_ and block_. ChosenBlock is the single way back from controls to a
 * block, and both Confirm and the Default button go through it, so they apply the same checks.
 * Text is UTF-8 with LF in preamble_ but UTF-16 with CR LF in the edit control, so each crossing
 * converts it.
 */
#include "converter/LatexOptionDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstring>
#include <exception>
#include <utility>

#include "converter/Converter.h"
#include "platform/text/Encoding.h"
#include "platform/ui/DialogItem.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiConstants.h"
#include "platform/win/UiText.h"

namespace {

using namespace latex_option_dialog;

// The letter after & is a control's keyboard mnemonic. Each is used for one control only and is
// the same in both languages, so a new caption needs a letter that is still free.
constexpr UiText kCaption = {u"LaTeX出力オプション", u"LaTeX Output Options"};
constexpr UiText kPreambleLabel = {u"プリアンブル(&P)", u"&Preamble"};
constexpr UiText kDefaultText = {u"既定値(&D)", u"&Default"};
constexpr UiText kUsePreambleText = {u"このプリアンブルを使う(&U)", u"&Use this preamble"};
constexpr UiText kEngineLabel = {u"処理系(&E)", u"T&eX engine"};
constexpr UiText kPaperLabel = {u"用紙(&A)", u"P&aper"};
constexpr UiText kFontSizeLabel = {u"文字サイズ(&F)", u"&Font size"};
constexpr UiText kLandscapeText = {u"横向き(&L)", u"&Landscape"};
constexpr UiText kMarginLabel = {u"余白 mm、0 でクラスの既定(&M)", u"&Margins in mm, 0 for the class default"};
constexpr UiText kTitleText = {u"タイトルを出力する(&T)", u"Write the &title"};
constexpr UiText kHeadingsText = {u"見出しを番号なしの節にする(&H)", u"&Headings as unnumbered sections"};
constexpr UiText kRubyText = {u"ルビを \\ruby で出力する(&R)", u"Ruby as \\ruby (&R)"};
constexpr UiText kTablesText = {u"表を tabular で出力する(&B)", u"Ta&bles as tabular"};
constexpr UiText kLineBreaksText = {u"行末を \\\\ にする(&K)", u"End each line with \\\\ (&K)"};
constexpr UiText kDollarsText = {u"行中の数式を $...$ で囲む(&S)", u"Formulas in text between $...$ (&S)"};
constexpr UiText kMathPackagesText = {u"amsmath・amssymb を読み込む(&G)", u"Load amsmath and amssymb (&G)"};
constexpr UiText kUlemText = {u"取り消し線に ulem を使う(&W)", u"Use ulem for strike-out (&W)"};
constexpr UiText kGraphicxText = {u"graphicx を読み込む(&X)", u"Load graphicx (&X)"};
constexpr UiText kSeparatorLabel = {u"式番号の前の区切り(&N)", u"Separator before equation &numbers"};
constexpr UiText kOkText = {u"OK", u"OK"};
constexpr UiText kCancelText = {u"キャンセル", u"Cancel"};

// Offsets of the block's fields (LatexOptions.h).
constexpr std::size_t kPaperAt = 0, kTitleAt = 4, kHeadingsAt = 5, kRubyAt = 6, kTablesAt = 7, kFontSizeAt = 8,
                      kOrientationAt = 12, kLineEndsAt = 16, kEngineAt = 20, kMarginAt = 28, kDelimitersAt = 36,
                      kMathPackagesAt = 48, kUlemAt = 49, kGraphicxAt = 50, kUsePreambleAt = 51;
// ReadLatexOptions has the same limit and reads a larger margin as 0, and the message in
// ChosenBlock spells out 100: change the three together.
constexpr int kMaxMarginMm = 100;

// Combo entries with the values they stand for.
struct Choice {
  UiText text;
  // The number stored in the block, not the combo index: in kFontSizes index 1 stands for 10.
  int value;
};
// The values are those of LatexEngine, since OnInitDialog casts the enum to int to find its entry.
constexpr Choice kEngines[] = {{{u"platex (日本語)", u"platex (Japanese)"}, 0},
                               {{u"pdfLaTeX / LuaLaTeX (英文)", u"pdfLaTeX / LuaLaTeX (English)"}, 1},
                               {{u"文書の内容で選ぶ", u"By the document's content"}, 2}};
constexpr Choice kPapers[] = {{{u"A4", u"A4"}, 0}, {{u"B5", u"B5"}, 1}, {{u"A5", u"A5"}, 2}, {{u"B4", u"B4"}, 3},
                              {{u"Letter", u"Letter"}, 4}};
constexpr Choice kFontSizes[] = {{{u"クラスの既定", u"Class default"}, 0}, {{u"10pt", u"10pt"}, 10},
                                 {{u"11pt", u"11pt"}, 11}, {{u"12pt", u"12pt"}, 12}};

// The check boxes and the block's byte each stands for.
struct Flag {
  int id;
  UiText text;
  std::size_t at;
};
// This table drives the creation, filling and reading back of its check boxes, so a new one-byte
// option needs only a row here, its id, text and offset. Row order is the order on screen. The
// use-preamble byte is handled apart because its box stands below the edit control.
constexpr Flag kFlags[] = {
    {kIdTitle, kTitleText, kTitleAt},           {kIdHeadings, kHeadingsText, kHeadingsAt},
    {kIdRuby, kRubyText, kRubyAt},              {kIdTables, kTablesText, kTablesAt},
    {kIdMathPackages, kMathPackagesText, kMathPackagesAt}, {kIdUlem, kUlemText, kUlemAt},
    {kIdGraphicx, kGraphicxText, kGraphicxAt},
};

// Entries are added in array order, because SelectValue and SelectedValue treat the combo index as
// the array index.
QComboBox* AddChoices(ui::Dialog& dialog, int id, const Choice* choices, std::size_t count) {
  QComboBox* combo = dialog.AddComboBox(id);
  for (std::size_t i = 0; i < count; ++i) dialog.Item(id).AddString(std::u16string(choices[i].text.Current()));
  return combo;
}

// A value with no entry leaves the selection as it was. ReadLatexOptions yields only values that
// these tables list, so a stored block always finds its entry.
template <std::size_t N>
void SelectValue(const ui::DialogItem& combo, const Choice (&choices)[N], int value) {
  for (std::size_t i = 0; i < N; ++i) {
    if (choices[i].value == value) combo.SetCurSel(static_cast<int>(i));
  }
}

template <std::size_t N>
int SelectedValue(const ui::DialogItem& combo, const Choice (&choices)[N], int fallback) {
  const int index = combo.CurSel();
  // The sign is tested before the cast, since a negative index (no selection) would turn into a
  // huge unsigned number. Index 2 in kFontSizes gives 11.
  return index >= 0 && static_cast<std::size_t>(index) < N ? choices[index].value : fallback;
}

// The multi-line edit gives CR LF line ends; the preamble is written with LF.
std::string ToLfUtf8(std::u16string text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r') {
      out += u'\n';
      // Skips the LF of a pair, so "a\r\nb" becomes "a\nb" with one line end; a CR standing alone
      // becomes an LF too.
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else {
      out += text[i];
    }
  }
  return text::Utf16ToUtf8(out);
}

// Adds a CR only before an LF that has none, so text that already holds CR LF is not given a
// second CR.
std::u16string ToCrLf(std::u16string_view lf) {
  std::u16string out;
  for (std::size_t i = 0; i < lf.size(); ++i) {
    if (lf[i] == u'\n' && (i == 0 || lf[i - 1] != u'\r')) out += u'\r';
    out += lf[i];
  }
  return out;
}

}  // namespace

CLatexOptionDialog::CLatexOptionDialog(const std::string& preamble, int capacity,
                                       const converter::LatexOptionBlock& block, DefaultPreambleSource source,
                                       QWidget* parent)
    : ui::Dialog(parent), preamble_(preamble), capacity_(capacity), block_(block), source_(std::move(source)) {
  SetCaption(std::u16string(kCaption.Current()));

  auto* options = new QGridLayout;
  int row = 0;
  // The row advances only in the second addWidget, which keeps a label and its control side by
  // side. The check boxes added later go on counting with the same variable.
  const auto addLabelled = [&](int id, std::u16string_view labelText, QWidget* control) {
    QLabel* label = AddStatic(ui::IDC_STATIC, labelText);
    SetLabel(id, label);
    options->addWidget(label, row, 0);
    options->addWidget(control, row++, 1);
  };
  // AddChoices runs as an argument, before the body of addLabelled, so the control already exists
  // when SetLabel names its id.
  addLabelled(kIdEngine, kEngineLabel.Current(), AddChoices(*this, kIdEngine, kEngines, std::size(kEngines)));
  addLabelled(kIdPaper, kPaperLabel.Current(), AddChoices(*this, kIdPaper, kPapers, std::size(kPapers)));
  addLabelled(kIdFontSize, kFontSizeLabel.Current(), AddChoices(*this, kIdFontSize, kFontSizes, std::size(kFontSizes)));
  addLabelled(kIdMargin, kMarginLabel.Current(), AddEdit(kIdMargin, ui::EditOptions{.numberOnly = true}));
  addLabelled(kIdSeparator, kSeparatorLabel.Current(), AddEdit(kIdSeparator));
  options->addWidget(AddCheckBox(kIdLandscape, kLandscapeText.Current()), row++, 1);
  for (const Flag& flag : kFlags) options->addWidget(AddCheckBox(flag.id, flag.text.Current()), row++, 1);
  options->addWidget(AddCheckBox(kIdLineBreaks, kLineBreaksText.Current()), row++, 1);
  options->addWidget(AddCheckBox(kIdDollars, kDollarsText.Current()), row++, 1);

  QLabel* preambleLabel = AddStatic(ui::IDC_STATIC, kPreambleLabel.Current());
  QWidget* preambleEdit = AddEdit(kIdPreamble, ui::EditOptions{.multiLine = true});
  preambleEdit->setMinimumSize(480, 240);
  SetLabel(kIdPreamble, preambleLabel);
  QCheckBox* usePreamble = AddCheckBox(kIdUsePreamble, kUsePreambleText.Current());
  QPushButton* defaults = AddButton(kIdDefault, kDefaultText.Current());
  QPushButton* ok = AddButton(IDOK, kOkText.Current(), true);
  QPushButton* cancel = AddButton(IDCANCEL, kCancelText.Current());
  OnClicked(kIdDefault, [this] { FillDefaultPreamble(); });
  // Confirm calls EndDialog itself, and only after its checks, which is how a refused value leaves
  // the dialog open.
  OnClicked(IDOK, [this] { Confirm(); });

  auto* preambleRow = new QHBoxLayout;
  preambleRow->addWidget(usePreamble);
  preambleRow->addStretch();
  preambleRow->addWidget(defaults);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* main = new QVBoxLayout(this);
  // The inner layouts were created without a parent; addLayout hands them to the main layout,
  // which belongs to the dialog.
  main->addLayout(options);
  main->addWidget(preambleLabel);
  main->addWidget(preambleEdit);
  main->addLayout(preambleRow);
  main->addLayout(buttons);
}

// Reading through ReadLatexOptions means a value out of range is shown as its default and stored
// that way on OK: a paper of 9 appears as A4 and is written back as 0.
bool CLatexOptionDialog::OnInitDialog() {
  const converter::LatexOptions options = converter::ReadLatexOptions(block_.data());
  SelectValue(Item(kIdEngine), kEngines, static_cast<int>(options.engine));
  SelectValue(Item(kIdPaper), kPapers, options.paper);
  SelectValue(Item(kIdFontSize), kFontSizes, options.fontSize);
  Item(kIdMargin).SetInt(options.marginMm);
  Item(kIdSeparator).SetText(text::Utf8ToUtf16(options.equationNumberSeparator));
  Item(kIdLandscape).SetCheck(options.landscape ? BST_CHECKED : BST_UNCHECKED);
  // Any nonzero byte shows as checked, the test ReadLatexOptions uses as well; on OK it is written
  // back as 1.
  for (const Flag& flag : kFlags) Item(flag.id).SetCheck(block_[flag.at] != 0 ? BST_CHECKED : BST_UNCHECKED);
  Item(kIdLineBreaks).SetCheck(options.lineBreaks ? BST_CHECKED : BST_UNCHECKED);
  Item(kIdDollars).SetCheck(options.dollarDelimiters ? BST_CHECKED : BST_UNCHECKED);
  Item(kIdUsePreamble).SetCheck(options.usePreamble ? BST_CHECKED : BST_UNCHECKED);
  Item(kIdPreamble).SetText(ToCrLf(text::Utf8ToUtf16(preamble_)));
  return true;
}

// Only reports and moves the focus to the field at fault; the caller must still return without
// accepting the input.
void CLatexOptionDialog::Refuse(std::u16string_view message, int focusId) {
  ui::MessageBoxRequest box;
  box.ownerWidget = this;
  box.text = std::u16string(message);
  box.caption = Caption();
  box.type = MB_OK | MB_ICONEXCLAMATION;
  ui::ShowMessageBox(std::move(box));
  Item(focusId).SetFocus();
}

bool CLatexOptionDialog::ChosenBlock(converter::LatexOptionBlock& block) {
  // Starting from the stored block keeps the bytes that no control stands for. Both checks come
  // before the first write, so after a refusal the result still equals block_, and block_ itself
  // is never touched here.
  block = block_;
  bool ok = false;
  const int margin = Item(kIdMargin).Int(&ok, false);
  if (!ok || margin > kMaxMarginMm) {
    Refuse(UiText{u"余白は 0 から 100 までの整数で入力してください。", u"Give the margins as a whole number from 0 to 100."}
               .Current(),
           kIdMargin);
    return false;
  }
  const std::string separator = text::Utf16ToUtf8(Item(kIdSeparator).Text());
  // The limit counts UTF-8 bytes, not characters, and leaves one for the terminator: 21 kana of
  // three bytes each make 63 and pass, a 22nd is refused.
  if (separator.size() >= converter::kLatexSeparatorSize) {
    Refuse(UiText{u"式番号の前の区切りは 63 バイトまでです。", u"The separator before equation numbers takes at most 63 bytes."}
               .Current(),
           kIdSeparator);
    return false;
  }
  converter::WriteBlockInt32(block, kPaperAt, SelectedValue(Item(kIdPaper), kPapers, 0));
  converter::WriteBlockInt32(block, kFontSizeAt, SelectedValue(Item(kIdFontSize), kFontSizes, 0));
  converter::WriteBlockInt32(block, kOrientationAt, Item(kIdLandscape).Check() == BST_CHECKED ? 1 : 0);
  // This field is two bytes wide; a 32-bit write would also overwrite bytes 18 and 19.
  converter::WriteBlockInt16(block, kLineEndsAt, Item(kIdLineBreaks).Check() == BST_CHECKED ? 1 : 0);
  converter::WriteBlockInt32(block, kEngineAt, SelectedValue(Item(kIdEngine), kEngines, 2));
  converter::WriteBlockInt32(block, kMarginAt, margin);
  converter::WriteBlockInt32(block, kDelimitersAt, Item(kIdDollars).Check() == BST_CHECKED ? 1 : 0);
  for (const Flag& flag : kFlags) block[flag.at] = Item(flag.id).Check() == BST_CHECKED ? 1 : 0;
  block[kUsePreambleAt] = Item(kIdUsePreamble).Check() == BST_CHECKED ? 1 : 0;
  // Clearing the whole field first removes the tail of a longer old separator and supplies the
  // terminating zero, since at most 63 of the 64 bytes are then filled.
  std::memset(block.data() + converter::kLatexSeparatorOffset, 0, converter::kLatexSeparatorSize);
  std::memcpy(block.data() + converter::kLatexSeparatorOffset, separator.data(), separator.size());
  return true;
}

// The default preamble for the options as they stand in the dialog now.
void CLatexOptionDialog::FillDefaultPreamble() {
  converter::LatexOptionBlock block;
  if (!ChosenBlock(block)) return;
  // Works on the local copy, so the combo and block_ keep "by content": with Japanese text the 2
  // becomes 0 for this call only.
  converter::ResolveEngineByText(block, source_.japaneseText);
  // Has the size of the caller's buffer, so a default preamble too long for that buffer is refused
  // here instead of being shown.
  std::string buffer(static_cast<std::size_t>(capacity_), '\0');
  if (getDefaultLaTeXOutputSetting(buffer.data(), capacity_, block.data(), source_.pageFrame, source_.styles,
                                   source_.applicationName.c_str()) == 0) {
    Refuse(UiText{u"既定のプリアンブルがバッファに収まりません。", u"The default preamble does not fit in the space given."}.Current(),
           kIdPreamble);
    return;
  }
  // c_str() ends the text at its first zero byte, leaving out the unused rest of the buffer.
  Item(kIdPreamble).SetText(ToCrLf(text::Utf8ToUtf16(buffer.c_str())));
}

void CLatexOptionDialog::Confirm() {
  const std::string preamble = ToLfUtf8(Item(kIdPreamble).Text());
  // Measured after the change to LF, so the edit control's CRs do not count. With a capacity of
  // 100, 99 bytes pass and 100 are refused, as the terminator needs one.
  if (preamble.size() + 1 > static_cast<std::size_t>(capacity_)) {
    const std::u16string limit = text::Utf8ToUtf16(std::to_string(capacity_ - 1));
    Refuse(IsJapaneseLocale(GetThreadLocale()) ? u"プリアンブルが長すぎます。" + limit + u" バイト以内にしてください。"
                                              : u"The preamble is too long: it may take at most " + limit + u" bytes.",
           kIdPreamble);
    return;
  }
  converter::LatexOptionBlock block;
  if (!ChosenBlock(block)) return;
  // Both members are assigned only after every check has passed, so preamble and block change
  // together or not at all.
  preamble_ = preamble;
  block_ = block;
  EndDialog(IDOK);
}

int showLaTeXOutputOptionDlgEx(char* buffer, int size, unsigned char* optionBlock, int, int, int pageFrame,
                               int styles, const char16_t* applicationName, int) {
  // The unnamed parameters are ignored, and the text counts as Japanese: an engine chosen by
  // content gives a platex default preamble.
  return ShowLatexOutputOptions(buffer, size, optionBlock, pageFrame, styles, applicationName, true);
}

// Returns 1 when OK was accepted, 2 when the dialog ended otherwise, and 0 when an argument is
// unusable, no QApplication exists or an exception was caught. The option block must have all 120
// bytes, as they are copied whole.
int ShowLatexOutputOptions(char* buffer, int size, unsigned char* optionBlock, int pageFrame, int styles,
                           const char16_t* applicationName, bool japaneseText) {
  if (buffer == nullptr || size <= 0 || optionBlock == nullptr || QApplication::instance() == nullptr) return 0;
  try {
    converter::LatexOptionBlock block;
    std::memcpy(block.data(), optionBlock, block.size());
    // The bounded length keeps the read inside the buffer even when it holds no terminator.
    const std::string preamble(buffer, strnlen(buffer, static_cast<std::size_t>(size)));
    DefaultPreambleSource source{pageFrame, styles, applicationName != nullptr ? applicationName : u"", japaneseText};
    CLatexOptionDialog dialog(preamble, size, block, std::move(source), QApplication::activeWindow());
    if (dialog.DoModal() != IDOK) return 2;
    const std::string& chosen = dialog.Preamble();
    // Needs no length check here: the dialog was given size as its capacity, and Confirm accepts
    // only text that fits with its terminator.
    std::memcpy(buffer, chosen.data(), chosen.size());
    buffer[chosen.size()] = '\0';
    std::memcpy(optionBlock, dialog.Block().data(), dialog.Block().size());
    return 1;
  } catch (const std::exception&) {
    return 0;  // nothing was changed
  }
}
