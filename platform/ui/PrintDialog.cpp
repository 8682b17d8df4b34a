/*
 * Builds and runs the print dialog, then hands back a checked choice of target, pages and copies.
 * ShowPrintDialog creates the dialog and runs it modally; OnInitDialog fills the printer list and
 * the starting values, and Accept validates the fields when OK is pressed. A failed check goes
 * through Refuse and leaves the dialog open. choice_ is the result, but until OK succeeds its
 * pdfFile also remembers the file picked in Browse, so that the overwrite question is not asked
 * twice.
 */
#include "platform/ui/PrintDialog.h"

#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/OwnerWindow.h"
#include "platform/ui/SystemPrinters.h"
#include "platform/win/UiText.h"

namespace ui {
namespace {

using namespace print_dialog;

// Names the rows of kTexts, so both lists must keep the same order and length; a new text goes at
// the same place in each.
enum class Text {
  Caption,
  Printer,
  PdfFile,
  File,
  Browse,
  Range,
  All,
  Pages,
  From,
  To,
  Copies,
  Print,
  Cancel,
  BadRange,
  NoFile,
  NoFolder,
  BadCopies,
  BrowseTitle,
  PdfFilter,
};
// Each row holds the Japanese text, then the English one. %1 and %2 are filled in by QString::arg,
// so both languages need the same placeholders.
constexpr UiText kTexts[] = {
    {u"印刷", u"Print"},
    {u"プリンタ(&N):", u"&Printer:"},
    {u"PDFファイルに出力", u"PDF file"},
    {u"ファイル名(&F):", u"&File name:"},
    {u"参照(&B)...", u"&Browse..."},
    {u"印刷範囲", u"Print range"},
    {u"すべてのページ(&A)", u"&All pages"},
    {u"ページ指定(&G)", u"Pa&ges"},
    {u"開始ページ(&S):", u"&From page:"},
    {u"終了ページ(&E):", u"&To page:"},
    {u"部数(&C):", u"&Copies:"},
    {u"印刷", u"Print"},
    {u"キャンセル", u"Cancel"},
    {u"ページは %1 から %2 までの範囲で指定してください。", u"Give pages from %1 to %2."},
    {u"PDFファイルの名前を入力してください。", u"Type a name for the PDF file."},
    {u"次のフォルダがありません:\n%1", u"This folder does not exist:\n%1"},
    {u"部数は 1 から 999 までで指定してください。", u"Give from 1 to 999 copies."},
    {u"PDFファイルの保存先", u"Save the PDF File As"},
    {u"PDFファイル (*.pdf)|*.pdf|すべてのファイル (*.*)|*.*||", u"PDF Files (*.pdf)|*.pdf|All Files (*.*)|*.*||"},
};

std::u16string Number(int value) { return QString::number(value).toStdU16String(); }

// The file name as typed, made absolute against the home folder, with ".pdf" when it has
// no extension.
std::string AbsolutePdfPath(const std::u16string& typed) {
  // "report" becomes report.pdf in the home folder. For "~/a.pdf", mid(1) drops only the tilde, so
  // the slash still separates the folder from the name. Browse and Accept both use this function,
  // which lets Accept compare its path with the one from the browse dialog.
  QString path = QString::fromStdU16String(typed).trimmed();
  if (path.startsWith(u"~/")) path = QDir::homePath() + path.mid(1);
  if (QDir::isRelativePath(path)) path = QDir(QDir::homePath()).filePath(path);
  return WithDefaultExtension(QDir::cleanPath(path).toStdString(), u"pdf");
}

}  // namespace

PrintDialog::PrintDialog(const PrintRequest& request, QWidget* parent) : Dialog(parent), request_(request) {
  const bool ja = request_.japanese;
  // Captures the language by value and picks the wording for every label below.
  auto words = [ja](Text which) { return UiTextOf(kTexts, which).In(ja); };
  SetCaption(words(Text::Caption));

  auto* grid = new QGridLayout;
  // This pattern repeats for the fields below: the label is created first, then tied to its
  // control with SetLabel once that control exists.
  QLabel* printerLabel = AddStatic(IDC_STATIC, words(Text::Printer));
  grid->addWidget(printerLabel, 0, 0);
  grid->addWidget(AddComboBox(kIdPrinter), 0, 1, 1, 2);
  SetLabel(kIdPrinter, printerLabel);
  QLabel* fileLabel = AddStatic(IDC_STATIC, words(Text::File));
  grid->addWidget(fileLabel, 1, 0);
  grid->addWidget(AddEdit(kIdFile), 1, 1);
  SetLabel(kIdFile, fileLabel);
  grid->addWidget(AddButton(kIdBrowse, words(Text::Browse)), 1, 2);

  QGroupBox* range = AddGroupBox(IDC_STATIC, words(Text::Range));
  auto* rangeGrid = new QGridLayout(range);
  rangeGrid->addWidget(AddRadioButton(kIdAllPages, words(Text::All), true), 0, 0, 1, 4);
  rangeGrid->addWidget(AddRadioButton(kIdPageRange, words(Text::Pages)), 1, 0, 1, 4);
  QLabel* fromLabel = AddStatic(IDC_STATIC, words(Text::From));
  rangeGrid->addWidget(fromLabel, 2, 0);
  rangeGrid->addWidget(AddEdit(kIdFrom, {.numberOnly = true}), 2, 1);
  SetLabel(kIdFrom, fromLabel);
  QLabel* toLabel = AddStatic(IDC_STATIC, words(Text::To));
  rangeGrid->addWidget(toLabel, 2, 2);
  rangeGrid->addWidget(AddEdit(kIdTo, {.numberOnly = true}), 2, 3);
  SetLabel(kIdTo, toLabel);

  auto* copies = new QHBoxLayout;
  QLabel* copiesLabel = AddStatic(IDC_STATIC, words(Text::Copies));
  copies->addWidget(copiesLabel);
  copies->addWidget(AddEdit(kIdCopies, {.numberOnly = true}));
  SetLabel(kIdCopies, copiesLabel);
  copies->addStretch();

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(AddButton(IDOK, words(Text::Print), true));
  buttons->addWidget(AddButton(IDCANCEL, words(Text::Cancel)));

  auto* main = new QVBoxLayout(this);
  main->addLayout(grid);
  main->addWidget(range);
  main->addLayout(copies);
  main->addLayout(buttons);

  OnClicked(kIdBrowse, [this] { Browse(); });
  OnClicked(IDOK, [this] { Accept(); });
  // Typing a page number means a range.
  for (int id : {kIdFrom, kIdTo}) {
    // Setting the text from code also triggers this, which is why OnInitDialog resets the radio
    // buttons after filling in the numbers. Both buttons are set explicitly, so that exactly one
    // stays checked.
    OnCommand(id, EN_CHANGE, [this] {
      if (Item(kIdPageRange).Check() == BST_CHECKED) return;
      Item(kIdPageRange).SetCheck(BST_CHECKED);
      Item(kIdAllPages).SetCheck(BST_UNCHECKED);
    });
  }
  // The file name and its browse button are usable only while the PDF entry is selected.
  OnUpdate(kIdFile, [this](CommandUpdate& u) { u.Enable(PdfChosen()); });
  OnUpdate(kIdBrowse, [this](CommandUpdate& u) { u.Enable(PdfChosen()); });
}

// Printers take the entries 0 to printerCount_ - 1, so the count is also the index of the PDF
// entry behind them: 3 with three printers, 0 with none. The value is right only after
// OnInitDialog has filled the list.
int PrintDialog::PdfEntry() const { return printerCount_; }

bool PrintDialog::PdfChosen() const { return Item(kIdPrinter).CurSel() == printerCount_; }

bool PrintDialog::OnInitDialog() {
  const std::vector<SystemPrinter> printers = SystemPrinters();
  printerCount_ = static_cast<int>(printers.size());
  const DialogItem box = Item(kIdPrinter);
  box.ResetContent();
  int chosen = -1;
  for (int i = 0; i < printerCount_; ++i) {
    const SystemPrinter& printer = printers[static_cast<std::size_t>(i)];
    box.AddString(QString::fromStdString(printer.name).toStdU16String());
    // The requested name wins. The default printer is taken here only when no name was requested;
    // a name that matches nothing leaves chosen at -1.
    if (printer.name == request_.printerName) chosen = i;
    if (chosen < 0 && printer.isDefault && request_.printerName.empty()) chosen = i;
  }
  box.AddString(UiTextOf(kTexts, Text::PdfFile).In(request_.japanese));
  // Reached with an unknown name or without a default printer. With printers A and B, B being the
  // default, a request for X ends up at 1. If no printer is the default, the PDF entry is chosen,
  // which also covers an empty list.
  if (chosen < 0) {
    const auto preferred =
        std::find_if(printers.begin(), printers.end(), [](const SystemPrinter& p) { return p.isDefault; });
    chosen = preferred != printers.end() ? static_cast<int>(preferred - printers.begin()) : printerCount_;
  }
  box.SetCurSel(chosen);
  Item(kIdFile).SetText(QString::fromStdString(request_.pdfFile).toStdU16String());
  Item(kIdFrom).SetText(Number(request_.minPage));
  Item(kIdTo).SetText(Number(request_.maxPage));
  // After the numbers: setting them counts as typing a range.
  Item(kIdAllPages).SetCheck(BST_CHECKED);
  Item(kIdPageRange).SetCheck(BST_UNCHECKED);
  Item(kIdCopies).SetText(u"1");
  box.SetFocus();
  // By the Win32 convention, false says that the focus has already been placed.
  return false;
}

void PrintDialog::Browse() {
  SaveFileRequest save;
  save.owner = nullptr;
  save.title = std::u16string(UiTextOf(kTexts, Text::BrowseTitle).In(request_.japanese));
  save.filter = std::u16string(UiTextOf(kTexts, Text::PdfFilter).In(request_.japanese));
  save.defaultExtension = u"pdf";
  // Offers the full path that Accept would derive from the same text, so both start from one
  // reading of what was typed.
  save.fileName = QString::fromStdString(AbsolutePdfPath(Item(kIdFile).Text())).toStdU16String();
  save.flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
  save.japanese = request_.japanese;
  const SaveFileAnswer answer = ShowSaveFileDialog(save);
  // A cancelled dialog changes neither the field nor the remembered path.
  if (answer.ok && !answer.paths.empty()) {
    Item(kIdFile).SetText(QString::fromStdString(answer.paths.front()).toStdU16String());
    choice_.pdfFile = answer.paths.front();  // the overwrite question has been asked
  }
  Item(kIdFile).SetFocus();
}

// Shows the warning over this dialog, then moves the focus once it has closed. It does not end
// anything itself: callers in Accept must return right after it.
void PrintDialog::Refuse(int focusId, std::u16string_view text) {
  MessageBoxRequest box;
  box.ownerWidget = this;
  box.text = std::u16string(text);
  box.caption = std::u16string(UiTextOf(kTexts, Text::Caption).In(request_.japanese));
  box.type = MB_OK | MB_ICONWARNING;
  ShowMessageBox(std::move(box));
  Item(focusId).SetFocus();
}

void PrintDialog::Accept() {
  const bool ja = request_.japanese;
  // Collected in a local object, so a refusal halfway leaves choice_ alone, including the path
  // that Browse stored there.
  PrintChoice choice;
  // "All pages" is reported as the full range of the document, so the caller needs no special case
  // for it.
  choice.fromPage = request_.minPage;
  choice.toPage = request_.maxPage;
  if (Item(kIdPageRange).Check() == BST_CHECKED) {
    bool fromOk = false;
    bool toOk = false;
    const int from = Item(kIdFrom).Int(&fromOk, false);
    const int to = Item(kIdTo).Int(&toOk, false);
    // Both ends are inclusive, and one page is a valid range. Unreadable numbers are refused along
    // with those out of bounds or in the wrong order.
    if (!fromOk || !toOk || from < request_.minPage || to > request_.maxPage || from > to) {
      const QString text = QString::fromStdU16String(std::u16string(UiTextOf(kTexts, Text::BadRange).In(ja)))
                               .arg(request_.minPage)
                               .arg(request_.maxPage);
      // The focus goes to the first field at fault. For pages 1 to 10, a range of 5 to 3 points at
      // the end field because 5 is valid by itself, while 12 to 15 points at the start field.
      Refuse(fromOk && from >= request_.minPage && from <= request_.maxPage ? kIdTo : kIdFrom, text.toStdU16String());
      return;
    }
    choice.fromPage = from;
    choice.toPage = to;
  }
  bool copiesOk = false;
  choice.copies = Item(kIdCopies).Int(&copiesOk, false);
  // Checked for a PDF file as well as for a printer; 1 and 999 are accepted, 0 and 1000 are not.
  if (!copiesOk || choice.copies < 1 || choice.copies > kMostCopies) {
    Refuse(kIdCopies, UiTextOf(kTexts, Text::BadCopies).In(ja));
    return;
  }
  if (PdfChosen()) {
    const std::u16string typed = Item(kIdFile).Text();
    // Tested before the path is made absolute, because afterwards blank input would no longer look
    // empty.
    if (QString::fromStdU16String(typed).trimmed().isEmpty()) {
      Refuse(kIdFile, UiTextOf(kTexts, Text::NoFile).In(ja));
      return;
    }
    const std::string path = AbsolutePdfPath(typed);
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // With an error_code the check does not throw; a folder that cannot be examined is refused
    // like a missing one.
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
      const QString text = QString::fromStdU16String(std::u16string(UiTextOf(kTexts, Text::NoFolder).In(ja)))
                               .arg(QString::fromStdString(folder.string()));
      Refuse(kIdFile, text.toStdU16String());
      return;
    }
    // The browse dialog asked about this very file already.
    if (path != choice_.pdfFile && std::filesystem::exists(path, error)) {
      // Reached when the file exists and its path differs from the one Browse returned, for
      // example after the name was edited by hand. Answering no returns to the dialog with the
      // text kept.
      SaveFileRequest question;
      question.title = std::u16string(UiTextOf(kTexts, Text::BrowseTitle).In(ja));
      question.japanese = ja;
      if (!AskOverwrite(question, path)) {
        Item(kIdFile).SetFocus();
        return;
      }
    }
    choice.pdfFile = path;
  } else {
    // The list shows the queue names unchanged, so the selected text is the printer name itself.
    // pdfFile stays empty here, even if Browse was used earlier.
    choice.printerName = QString::fromStdU16String(Item(kIdPrinter).ItemText(Item(kIdPrinter).CurSel())).toStdString();
  }
  choice.ok = true;
  // Stored before EndDialog and only after every check has passed, since ShowPrintDialog reads it
  // once DoModal returns.
  choice_ = choice;
  EndDialog(IDOK);
}

PrintChoice ShowPrintDialog(const PrintRequest& request) {
  PrintDialog dialog(request, ResolveOwner(request.owner));
  // Returns a fresh choice on cancel, because choice_ may already hold a path from Browse.
  if (dialog.DoModal() != IDOK) return {};
  return dialog.Choice();
}

}  // namespace ui
