/*
 * Shows a log file as plain text in a dialog and picks the first error out of a log's text.
 * LoadLogFile fills the editor and records the path, from which UpdateCaption builds the title,
 * again at each resize. The window's placement is read at the first show and written at each close
 * event. FirstTexError stands apart from the window and works on a string.
 */
#include "app/TexLogWindow.h"

#include <QCloseEvent>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <sstream>

#include "app/AppSettings.h"
#include "app/AppUtility.h"
#include "platform/ui/QtText.h"
#include "platform/win/UiText.h"

namespace app {
namespace {

constexpr UiText kLogName = {u"ログファイル", u"Log file"};
// The path in the caption takes two thirds of the window's width less this many pixels.
constexpr int kCaptionReserve = 100;

}  // namespace

CTexLogDlg::CTexLogDlg(QWidget* owner) : QDialog(owner), edit_(new QPlainTextEdit(this)) {
  setObjectName(QStringLiteral("TexLogWindow"));
  setModal(false);
  setWindowTitle(QStringLiteral("LogFile"));
  setAccessibleName(ui::ToQString(kLogName.Current()));
  edit_->setObjectName(QStringLiteral("TexLogText"));
  edit_->setReadOnly(true);
  // Set after setReadOnly, which chooses interaction flags of its own; the keyboard flag gives a
  // text cursor, so the log can be read and selected without a mouse.
  edit_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
  edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
  edit_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  edit_->setAccessibleName(ui::ToQString(kLogName.Current()));
  QPalette colours = edit_->palette();
  colours.setColor(QPalette::Base, Qt::white);
  colours.setColor(QPalette::Text, Qt::black);
  edit_->setPalette(colours);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(edit_);
  resize(640, 420);
}

bool CTexLogDlg::LoadLogFile(const std::string& path) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return false;
  // TeX writes its log in the bytes it read; a byte sequence that is not UTF-8 still shows.
  edit_->setPlainText(QString::fromUtf8(file.readAll()));
  path_ = path;
  UpdateCaption();
  return true;
}

void CTexLogDlg::UpdateCaption() {
  if (path_.empty()) {
    setWindowTitle(QStringLiteral("LogFile"));
    return;
  }
  // A width of 640 leaves 426 - 100 = 326 pixels for the path; the floor of 40 takes over below a
  // width of about 210.
  const int room = std::max(40, width() * 2 / 3 - kCaptionReserve);
  const QString shortened = QFontMetrics(font()).elidedText(QString::fromStdString(path_), Qt::ElideMiddle, room);
  setWindowTitle(QStringLiteral("LogFile [%1]").arg(shortened));
}

void CTexLogDlg::showEvent(QShowEvent* event) {
  // Once per window object, so a window hidden and shown again stays where the user left it.
  if (!placed_) {
    AppSettings settings;
    RestoreWindowPlacement(settings, this, kWindowSection, settings::kTexLogDialog, 5);
    placed_ = true;
  }
  QDialog::showEvent(event);
}

void CTexLogDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  UpdateCaption();
}

void CTexLogDlg::closeEvent(QCloseEvent* event) {
  AppSettings settings;
  SaveWindowPlacement(settings, this, kWindowSection, settings::kTexLogDialog);
  QDialog::closeEvent(event);
}

// Once a "! " line has been found, later ones are ignored and the next line starting with "l."
// ends the search. "! Undefined control sequence." followed by "l.12 \foo" gives "Undefined
// control sequence. (l.12)"; if no "l." line follows, the message is returned alone.
std::string FirstTexError(const std::string& log) {
  std::istringstream lines(log);
  std::string line;
  std::string error;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (error.empty()) {
      if (line.rfind("! ", 0) == 0) error = line.substr(2);
    } else if (line.rfind("l.", 0) == 0) {
      const std::size_t blank = line.find(' ');
      return error + " (" + line.substr(0, blank) + ")";
    }
  }
  return error;
}

}  // namespace app
