/*
 * Builds the console bar and runs external tools in it, copying what they write into a read-only
 * text view. Buttons start nothing themselves: they send a command id through the callback given
 * to CConsoleDlg. Code elsewhere then calls RunConsoleCommand, which passes the request to
 * CommandRunner::Run, and the output arrives through Append piece by piece until the tool ends.
 */
#include "app/ConsoleBar.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/AppUtility.h"
#include "platform/ui/QtText.h"
#include "platform/win/UiText.h"

namespace app {
namespace {

// The buttons' texts, in the order of kConsoleButtonIds, then the close button's and the
// output's names for the screen reader.
constexpr UiText kButtonTexts[] = {{u"LaTeX出力", u"LaTeX Output"}, {u"ソース編集", u"Edit Source"},
                                   {u"コンパイル", u"Compile"},     {u"DVIの表示", u"View DVI"},
                                   {u"ログファイル", u"Log File"},  {u"PS変換", u"To PS"},
                                   {u"PDF変換", u"To PDF"},         {u"プリアンブル設定", u"Preamble"}};
constexpr UiText kCloseName = {u"コマンド画面を閉じる", u"Close the command window"};
constexpr UiText kOutputName = {u"コマンド画面", u"Command window"};
// How many characters of a command line that could not start the error line repeats.
constexpr std::size_t kCommandErrorChars = 40;

// The language is read at the moment of the call, and the widgets call this in their constructors,
// so texts already set do not follow a later change.
QString Current(const UiText& text) { return ui::ToQString(text.Current()); }

}  // namespace

// Only the last part of the program's path is shown. The process is started from the request
// itself, so the quoting here has no effect on what runs.
std::string DisplayCommandLine(const shell::ProcessRequest& request) {
  std::string line = shell::QuoteForDisplay(request.program.filename().string());
  for (const std::string& argument : request.arguments) line += " " + shell::QuoteForDisplay(argument);
  return line;
}

CommandRunner::CommandRunner(QWidget* parent) : QPlainTextEdit(parent) {
  setObjectName(QStringLiteral("CommandRunner"));
  setReadOnly(true);
  setLineWrapMode(QPlainTextEdit::NoWrap);
  // Set after setReadOnly, which replaces the interaction flags itself; keyboard selection lets
  // the output be read without a mouse.
  setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
  setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  QPalette colours = palette();
  colours.setColor(QPalette::Base, Qt::black);
  colours.setColor(QPalette::Text, QColor(255, 255, 0));
  setPalette(colours);
  setAccessibleName(Current(kOutputName));
}

void CommandRunner::Append(const std::string& text) {
  if (text.empty()) return;
  // A cursor of its own on the document, so that a selection the user made is not replaced by the
  // new text.
  QTextCursor end(document());
  end.movePosition(QTextCursor::End);
  end.insertText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  // The view follows the output unless the user scrolled away from its end.
  QScrollBar* bar = verticalScrollBar();
  if (bar != nullptr) bar->setValue(bar->maximum());
}

void CommandRunner::Clear() { clear(); }

std::string CommandRunner::Output() const { return toPlainText().toStdString(); }

shell::ProcessOutcome CommandRunner::Run(const shell::ProcessRequest& request) {
  const std::string line = DisplayCommandLine(request);
  Append(kConsoleSeparator);
  Append(line);
  Append("\n");
  // The first callback takes each piece of output, the second handles a waiting event between
  // polls. Those events run inside this call, so the runner and the request must outlive it.
  shell::ProcessOutcome outcome = shell::RunProcess(
      request, [this](const std::string& chunk) { Append(chunk); }, [] { PumpOneMessage(); });
  // This covers a tool that could not start; one that ran and failed is reported through the
  // outcome alone.
  if (!outcome.started) {
    // Cut on a character boundary: a UTF-8 lead byte never ends the shown part.
    std::size_t cut = std::min(line.size(), kCommandErrorChars);
    while (cut > 0 && cut < line.size() && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
    // The limit counts bytes. If a three-byte character fills bytes 39 to 41, the cut moves from
    // 40 back to 39 and the character is left out whole; a line of 40 bytes or fewer is shown in
    // full.
    Append("\nCommand Error![" + line.substr(0, cut) + "]\n" + outcome.message + "\n");
  }
  return outcome;
}

CConsoleDlg::CConsoleDlg(std::function<void(UINT)> command, std::function<bool(UINT)> enabled, QWidget* parent)
    : QWidget(parent), runner_(new CommandRunner(this)), enabled_(std::move(enabled)) {
  setObjectName(QStringLiteral("ConsoleBar"));
  setAccessibleName(Current(kOutputName));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 2, 2, 2);
  row->addWidget(runner_, 1);
  auto* column = new QVBoxLayout;
  column->setSpacing(1);
  auto* close = new QToolButton(this);
  close->setObjectName(QStringLiteral("ConsoleClose"));
  close->setText(QStringLiteral("X"));
  close->setAccessibleName(Current(kCloseName));
  close->setToolTip(Current(kCloseName));
  // Closing is left to the receiver of the command. This button is not put in buttons_, so
  // UpdateButtons never disables it.
  connect(close, &QToolButton::clicked, this, [command] { command(ID_VIEW_CONSOLE); });
  column->addWidget(close, 0, Qt::AlignRight);
  // Ids and texts are paired by position: the first id, 2314, gets "LaTeX Output" and the last,
  // 9325, "Preamble". A new button needs an entry at the same place in both tables.
  for (std::size_t i = 0; i < std::size(kConsoleButtonIds); ++i) {
    const UINT id = kConsoleButtonIds[i];
    auto* button = new QPushButton(Current(kButtonTexts[i]), this);
    button->setObjectName(QStringLiteral("ConsoleButton%1").arg(id));
    button->setAccessibleName(button->text());
    connect(button, &QPushButton::clicked, this, [command, id] { command(id); });
    column->addWidget(button);
    buttons_.emplace_back(id, button);
  }
  column->addStretch();
  row->addLayout(column);
}

void CConsoleDlg::UpdateButtons() {
  // Calling an empty std::function throws, so without a state callback the buttons stay as they
  // are.
  if (!enabled_) return;
  for (auto& [id, button] : buttons_) button->setEnabled(enabled_(id));
}

shell::ProcessOutcome RunConsoleCommand(CConsoleDlg& console, const shell::ProcessRequest& request) {
  return console.Runner()->Run(request);
}

void PrintConsoleText(CConsoleDlg& console, const std::string& text) { console.Runner()->Append(text); }

}  // namespace app
