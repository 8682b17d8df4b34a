/*
 * Runs the two cache tools in turn, each on its own subfolder, and files each under exactly one of
 * skipped, ran or failures, so a failed first tool does not stop the second.
 */
#include "platform/shell/DesktopDatabase.h"

#include "platform/shell/Process.h"
#include "platform/shell/Shell.h"

namespace shell {

namespace {

void RunTool(const char16_t* tool, const std::string& toolName, const std::filesystem::path& folder,
             DesktopDatabaseRefresh& refresh) {
  std::error_code ec;
  const std::filesystem::path program = CurrentShellBackend().FindProgram(tool);
  // With an error_code, is_directory answers false instead of throwing, so a folder that cannot be
  // examined counts as skipped.
  if (program.empty() || !std::filesystem::is_directory(folder, ec)) {
    refresh.skipped.push_back(toolName);
    return;
  }
  std::string output;
  const ProcessOutcome outcome =
      RunProcess({program, {folder.string()}, {}}, [&output](const std::string& chunk) { output += chunk; });
  if (outcome.Succeeded()) {
    refresh.ran.push_back(toolName);
    return;
  }
  // The order matters: an exit code means something only for a process that started and was not
  // ended by a signal. The tool's own output follows in brackets, as in "exit code 1 (bad entry)".
  std::string why = !outcome.started  ? outcome.message
                    : outcome.crashed ? std::string("ended by a signal")
                                      : "exit code " + std::to_string(outcome.exitCode);
  while (!output.empty() && (output.back() == '\n' || output.back() == ' ')) output.pop_back();
  if (!output.empty()) why += " (" + output + ")";
  refresh.failures.push_back(toolName + ": " + why);
}

}  // namespace

DesktopDatabaseRefresh RefreshDesktopDatabases(const std::filesystem::path& dataHome) {
  DesktopDatabaseRefresh refresh;
  RunTool(u"update-mime-database", "update-mime-database", dataHome / "mime", refresh);
  RunTool(u"update-desktop-database", "update-desktop-database", dataHome / "applications", refresh);
  return refresh;
}

}  // namespace shell
