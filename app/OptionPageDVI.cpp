/*
 * Lets the user edit the two DVI converter commands and the automatic page size check. The
 * constructor reads the stored values into members and creates the controls, and OnInitPage shows
 * those members. Typing, the default buttons and the radios then keep a command member and its
 * field in step and mark the page modified. OnApply reads the check and both fields once more and
 * writes them to the profile. The dvipdfm or dvipdfmx choice is not stored by itself: it is worked
 * out from the program named in the PDF command.
 */
#include "app/OptionPageDVI.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/AppSettings.h"
#include "platform/ui/UiConstants.h"
#include "platform/win/UiText.h"

using namespace option_dvi;

namespace {

namespace s = app::settings;

// The rows of kTexts stand in this order, so a new entry needs its row at the same place.
enum class Text {
  Title,
  AutoPage,
  PsGroup,
  PdfGroup,
  Default,
  UseDvipdfm,
  UseDvipdfmx,
  Note,
  PsCommandName,
  PdfCommandName,
  PsDefaultName,
  PdfDefaultName
};
constexpr UiText kTexts[] = {
    {u"DVI変換", u"DVI Conversion"},
    {u"ページサイズを自動判定する", u"Detect the page size automatically"},
    {u"DVI->PS変換コマンド設定", u"DVI to PostScript command"},
    {u"DVI->PDF変換コマンド設定", u"DVI to PDF command"},
    {u"初期設定", u"Default"},
    {u"dvipdfmを使用する", u"Use dvipdfm"},
    {u"dvipdfmxを使用する (デフォルト)", u"Use dvipdfmx (default)"},
    {u"※「%n」はファイル名です。(拡張子を除く)", u"* \"%n\" stands for the file name (without its extension)."},
    {u"DVI->PS変換コマンド", u"DVI to PostScript command line"},
    {u"DVI->PDF変換コマンド", u"DVI to PDF command line"},
    {u"DVI->PS変換コマンドを初期設定に戻す", u"Restore the default PostScript command"},
    {u"DVI->PDF変換コマンドを初期設定に戻す", u"Restore the default PDF command"},
};

std::u16string_view Words(Text which) { return UiTextOf(kTexts, which).Current(); }

// Folds the letters A to Z only; other characters must match exactly.
char16_t FoldCase(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

// The sizes are compared first because std::equal takes no end for b and would read past a shorter
// one.
bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) { return FoldCase(x) == FoldCase(y); });
}

// Gives null when the item's widget is not a line edit, which ShowCommand checks for.
QLineEdit* LineEdit(const ui::DialogItem& item) { return qobject_cast<QLineEdit*>(item.Widget()); }

}  // namespace

namespace option_dvi {

// For "C:\tex\dvipdfmx.exe %n.dvi" the first word is "C:\tex\dvipdfmx.exe", the folders go to
// leave "dvipdfmx.exe", and the result is "dvipdfmx". The result is a view into the command, so it
// is valid only while the caller's string lives unchanged.
std::u16string_view ProgramOf(std::u16string_view command) {
  // Without a blank, find gives npos and the whole command is the word; a leading blank gives an
  // empty word.
  std::u16string_view word = command.substr(0, command.find(u' '));
  if (const std::size_t slash = word.find_last_of(u"/\\"); slash != std::u16string_view::npos) {
    word.remove_prefix(slash + 1);
  }
  constexpr std::u16string_view kExe = u".exe";
  // The strict comparison leaves a word that is just ".exe" as it is, so dropping the ending
  // cannot produce an empty name.
  if (word.size() > kExe.size() && EqualsNoCase(word.substr(word.size() - kExe.size()), kExe)) {
    word.remove_suffix(kExe.size());
  }
  return word;
}

std::u16string WithProgram(std::u16string_view command, std::u16string_view program) {
  const std::size_t blank = command.find(u' ');
  if (blank == std::u16string_view::npos) return std::u16string(command);
  // The blank itself is kept with the rest: "dvipdfm -p a4 %n.dvi" with "dvipdfmx" becomes
  // "dvipdfmx -p a4 %n.dvi". Folders before the old program name go with it.
  return std::u16string(program) + std::u16string(command.substr(blank));
}

}  // namespace option_dvi

COptionPageDVI::COptionPageDVI(app::OptionSheetHost& host) : ui::PropertyPage(Words(Text::Title)), host_(host) {
  autoPage_ = host_.settings->GetProfileInt(s::kDviAutoPageMode.section, s::kDviAutoPageMode.name,
                                            s::kDviAutoPageMode.defaultValue) != 0;
  // The accessors of the TeX tool chain, so that the page shows what a run would use.
  app::AppSettings settings;
  psCommand_ = settings.GetDviToPsCommand();
  pdfCommand_ = settings.GetDviToPdfCommand(nullptr);
  // Any program other than dvipdfmx counts as dvipdfm here, so OnInitPage always has one radio to
  // check.
  dvipdfmx_ = EqualsNoCase(ProgramOf(pdfCommand_), app::kDvipdfmxProgram);

  QCheckBox* autoPage = AddCheckBox(kAutoPage, Words(Text::AutoPage));
  const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  QGroupBox* ps = AddGroupBox(kPsGroup, Words(Text::PsGroup));
  AddEdit(kPsCommand)->setFont(fixed);
  SetAccessibleName(kPsCommand, Words(Text::PsCommandName));
  auto* psRow = new QHBoxLayout(ps);
  psRow->addWidget(Item(kPsCommand).Widget(), 1);
  psRow->addWidget(AddButton(kPsDefault, Words(Text::Default)));
  SetAccessibleName(kPsDefault, Words(Text::PsDefaultName));

  QGroupBox* pdf = AddGroupBox(kPdfGroup, Words(Text::PdfGroup));
  auto* pdfColumn = new QVBoxLayout(pdf);
  pdfColumn->addWidget(AddRadioButton(kUseDvipdfm, Words(Text::UseDvipdfm), true));
  pdfColumn->addWidget(AddRadioButton(kUseDvipdfmx, Words(Text::UseDvipdfmx)));
  AddEdit(kPdfCommand)->setFont(fixed);
  SetAccessibleName(kPdfCommand, Words(Text::PdfCommandName));
  auto* pdfRow = new QHBoxLayout;
  pdfRow->addWidget(Item(kPdfCommand).Widget(), 1);
  pdfRow->addWidget(AddButton(kPdfDefault, Words(Text::Default)));
  SetAccessibleName(kPdfDefault, Words(Text::PdfDefaultName));
  pdfColumn->addLayout(pdfRow);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(autoPage);
  layout->addWidget(ps);
  layout->addWidget(pdf);
  layout->addWidget(AddStatic(ui::IDC_STATIC, Words(Text::Note)));
  layout->addStretch(1);

  OnClicked(kAutoPage, [this] { SetModified(); });
  OnClicked(kPsDefault, [this] {
    const std::u16string standard(s::kDvipskCommand.defaultValue);
    // A command that already is the default leaves the page unmodified.
    if (psCommand_ == standard) return;
    // The member changes before the field does, so the change notice finds equal text in
    // OnCommandEdited and stops there. That is why SetModified is called here as well.
    psCommand_ = standard;
    ShowCommand(kPsCommand, psCommand_);
    SetModified();
  });
  OnClicked(kPdfDefault, [this] {
    const std::u16string standard(s::kDvipdfmCommand.defaultValue);
    if (pdfCommand_ == standard) return;
    pdfCommand_ = standard;
    ShowCommand(kPdfCommand, pdfCommand_);
    SetModified();
  });
  OnClicked(kUseDvipdfm, [this] { ChooseProgram(false); });
  OnClicked(kUseDvipdfmx, [this] { ChooseProgram(true); });
  // The member is passed by reference, so one handler serves both fields and updates the right
  // command.
  OnCommand(kPsCommand, EN_CHANGE, [this] { OnCommandEdited(kPsCommand, psCommand_); });
  OnCommand(kPdfCommand, EN_CHANGE, [this] { OnCommandEdited(kPdfCommand, pdfCommand_); });
}

void COptionPageDVI::OnInitPage() {
  Item(kAutoPage).SetCheck(autoPage_ ? BST_CHECKED : BST_UNCHECKED);
  ShowCommand(kPsCommand, psCommand_);
  ShowCommand(kPdfCommand, pdfCommand_);
  Item(dvipdfmx_ ? kUseDvipdfmx : kUseDvipdfm).SetCheck(BST_CHECKED);
}

// Typing stops at the limit; a longer command set here (stored, or a program name made
// longer) is shown whole, since the edit would otherwise cut it without a word.
void COptionPageDVI::ShowCommand(int id, const std::u16string& command) {
  QLineEdit* edit = LineEdit(Item(id));
  if (edit == nullptr) return;
  // A command of 150 characters raises the limit to 150, one of 40 leaves it at 127. The limit has
  // to be set before the text, since QLineEdit cuts text to the limit in force.
  edit->setMaxLength(std::max(kCommandLimit, static_cast<int>(command.size())));
  Item(id).SetText(command);
}

// Only a real change marks the page: the text shown from the value notifies too.
void COptionPageDVI::OnCommandEdited(int id, std::u16string& command) {
  const std::u16string text = Item(id).Text();
  if (text == command) return;
  command = text;
  SetModified();
}

// The radios change the command's program only; options and the file part stay.
void COptionPageDVI::ChooseProgram(bool dvipdfmx) {
  dvipdfmx_ = dvipdfmx;
  const std::u16string_view program = dvipdfmx ? app::kDvipdfmxProgram : app::kDvipdfmProgram;
  // A folder, a trailing ".exe" or other letter case does not count as a different program, so the
  // command keeps its own spelling when it already names the chosen one.
  if (EqualsNoCase(ProgramOf(pdfCommand_), program)) return;
  // WithProgram would return such a command unchanged; leaving here keeps the page from being
  // marked for nothing.
  if (pdfCommand_.find(u' ') == std::u16string::npos) return;
  pdfCommand_ = WithProgram(pdfCommand_, program);
  ShowCommand(kPdfCommand, pdfCommand_);
  SetModified();
}

bool COptionPageDVI::OnApply() {
  autoPage_ = Item(kAutoPage).Check() == BST_CHECKED;
  // No text is refused, and both commands are written whether or not they changed.
  psCommand_ = Item(kPsCommand).Text();
  pdfCommand_ = Item(kPdfCommand).Text();
  host_.settings->WriteProfileString(s::kDvipskCommand.section, s::kDvipskCommand.name, psCommand_.c_str());
  host_.settings->WriteProfileString(s::kDvipdfmCommand.section, s::kDvipdfmCommand.name, pdfCommand_.c_str());
  host_.settings->WriteProfileInt(s::kDviAutoPageMode.section, s::kDviAutoPageMode.name, autoPage_ ? 1 : 0);
  return true;
}
