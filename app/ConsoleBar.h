// The console bar: the "command screen" under the document where the TeX tools and the
// picture converters run, with a column of buttons for the LaTeX commands.
//
// The command runner shows everything a tool writes while it runs (yellow on black, in a
// fixed-pitch font) and the caller waits for the tool while the window stays live: the
// runner handles waiting events between polls, so other commands may run meanwhile.
// A tool is started with an argument list (platform/shell/Process.h), never through a
// shell; the line shown before its output is only for reading.
#pragma once

#include <QPlainTextEdit>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "platform/shell/Process.h"
#include "platform/win/types.h"

namespace app {

// The separator written before each command the runner starts.
inline constexpr char kConsoleSeparator[] = "\n-------------------------------------------\n";

// The multi-line, read-only output of the console; output lands at the end.
class CommandRunner : public QPlainTextEdit {
 public:
  explicit CommandRunner(QWidget* parent = nullptr);
  // Runs the request to its end: the separator and the command shown, then its output;
  // when it cannot start, "Command Error![<first 40 characters>]" and the reason.
  shell::ProcessOutcome Run(const shell::ProcessRequest& request);
  // Appends text (UTF-8, LF line ends) to the output.
  void Append(const std::string& text);
  void Clear();
  std::string Output() const;
};

// The command line as shown in the console: the program's name and the arguments, quoted
// where they hold blanks.
std::string DisplayCommandLine(const shell::ProcessRequest& request);

// Command ids of the console bar's buttons, top to bottom, and its close button.
inline constexpr UINT kConsoleButtonIds[] = {2314, 4001, 4002, 4004, 4003, 4006, 4005, 9325};
inline constexpr UINT ID_VIEW_CONSOLE = 9315;

class CConsoleDlg : public QWidget {
 public:
  // command: what a button sends (the frame routes it); enabled: the command state.
  CConsoleDlg(std::function<void(UINT)> command, std::function<bool(UINT)> enabled, QWidget* parent = nullptr);
  CommandRunner* Runner() const { return runner_; }
  // Brings the buttons' enabled states up to date.
  void UpdateButtons();

 private:
  CommandRunner* runner_;
  std::function<bool(UINT)> enabled_;
  std::vector<std::pair<UINT, QWidget*>> buttons_;
};

// Runs the request in the console's runner; its outcome.
shell::ProcessOutcome RunConsoleCommand(CConsoleDlg& console, const shell::ProcessRequest& request);
// Appends a text to the console's output.
void PrintConsoleText(CConsoleDlg& console, const std::string& text);

}  // namespace app
