// The TeX log window: a modeless window beside the main window that shows a compile's
// log file, read-only, black on white, in the console's fixed-pitch font. Its placement
// is kept in Window/TexLogDialog and restored when it opens again.
#pragma once

#include <QDialog>
#include <string>

class QPlainTextEdit;

namespace app {

class CTexLogDlg : public QDialog {
 public:
  explicit CTexLogDlg(QWidget* owner);
  // Shows the file in the window; false (the window unchanged) when it cannot be read.
  bool LoadLogFile(const std::string& path);
  // "LogFile", or "LogFile [<path shortened in the middle>]".
  void UpdateCaption();
  const std::string& LogPath() const { return path_; }
  QPlainTextEdit* Edit() const { return edit_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  QPlainTextEdit* edit_;
  std::string path_;
  bool placed_ = false;
};

// The first error a TeX log reports ("! Undefined control sequence." and the like), with
// the line number that follows it ("l.12") when there is one; empty when none.
std::string FirstTexError(const std::string& log);

}  // namespace app
