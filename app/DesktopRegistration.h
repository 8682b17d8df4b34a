// "/REG" and "/UNREG": the program registered with the desktop for its documents, and the
// registration taken away again.
//
// Registering writes two files into the user's data folder ($XDG_DATA_HOME, else
// ~/.local/share): the desktop entry applications/sayvane.desktop, which opens a document
// with this program, and the MIME package mime/packages/sayvane.xml, which names .oml and
// .omlx documents; then the desktop's caches are refreshed (platform/shell). Both files
// carry the mark X-Sayvane-Registered. A file of the same name without the mark is the
// user's own: registering leaves it as it is and says so.
//
// Unregistering removes exactly those two files, and only when they carry the mark; it
// creates nothing (no folder, no file) and refreshes the caches only when it removed
// something. Caches left describing nothing (no MIME package, no desktop entry remains
// in their folder) go too, with the folders they leave empty. Both tell what happened: the files written or removed, and every failure with
// its file and reason; "Regist Normal End" is shown only when everything was done.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "platform/shell/DesktopDatabase.h"

namespace app {

inline constexpr char kDesktopEntryFile[] = "sayvane.desktop";
inline constexpr char kMimePackageFile[] = "sayvane.xml";
inline constexpr char kOmlMimeType[] = "application/x-sayvane-oml";
inline constexpr char kOmlxMimeType[] = "application/x-sayvane-omlx";
inline constexpr char kRegistrationMark[] = "X-Sayvane-Registered";

// The user's data folder: $XDG_DATA_HOME when it is an absolute path, else ~/.local/share.
std::filesystem::path UserDataFolder();
std::filesystem::path DesktopEntryPath(const std::filesystem::path& dataHome);
std::filesystem::path MimePackagePath(const std::filesystem::path& dataHome);

// The program's path as one argument of a desktop entry's Exec key: quoted when it holds a
// reserved character, with the quoting's and the key's own escapes.
std::string DesktopExecArgument(const std::filesystem::path& program);
// The desktop entry for the program.
std::string DesktopEntryText(const std::filesystem::path& program);

struct RegistrationOutcome {
  std::vector<std::filesystem::path> written;  // or removed, when unregistering
  // Files left because they are the user's own (not marked as ours).
  std::vector<std::filesystem::path> keptForeign;
  // "<file>: <reason>" (reason in the interface's language); the tools' failures as they said them.
  std::vector<std::u16string> failures;
  shell::DesktopDatabaseRefresh refresh;
  bool Ok() const { return failures.empty() && keptForeign.empty(); }
};

RegistrationOutcome RegisterDesktopEntry(const std::filesystem::path& dataHome, const std::filesystem::path& program,
                                         bool japanese);
RegistrationOutcome UnregisterDesktopEntry(const std::filesystem::path& dataHome, bool japanese);
// What the user is told: "Regist Normal End" / "Unregist Normal End" when all was done,
// else what failed.
std::u16string RegistrationMessage(const RegistrationOutcome& outcome, Registration which, bool japanese);

// The whole "/REG" or "/UNREG" run of the program: the work, the message on the standard
// output (failures on the error output) and, unless silent or where no screen can show it,
// in a box. The exit code: 0 when everything was done, 1 otherwise.
int RunRegistration(const CommandLine& line, const std::filesystem::path& program);

// Whether the interface is Japanese before the application object exists: the Language
// setting, else the desktop's locale (as the application decides it).
bool InterfaceLanguageIsJapanese();

}  // namespace app
