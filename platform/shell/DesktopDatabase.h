// Refreshing the desktop's caches after a desktop entry or a MIME package was added to or
// removed from a user's data folder.
//
// Stands in for SHChangeNotify(SHCNE_ASSOCCHANGED): update-mime-database rebuilds the MIME
// cache of <data>/mime and update-desktop-database the MIME-to-application cache of
// <data>/applications. Each tool runs only where it is installed (shared-mime-info,
// desktop-file-utils) and only on a folder that exists, with an argument list, never
// through a shell. The caches are the tools' own files: they always describe the packages
// and entries present, so a refresh after a removal takes the removed ones out again.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace shell {

struct DesktopDatabaseRefresh {
  std::vector<std::string> ran;       // the tools that ran and succeeded
  std::vector<std::string> skipped;   // not installed, or their folder is missing
  std::vector<std::string> failures;  // "<tool>: <why>" for each tool that failed
  bool Ok() const { return failures.empty(); }
};

// dataHome: the user's data folder ($XDG_DATA_HOME, else ~/.local/share), absolute.
DesktopDatabaseRefresh RefreshDesktopDatabases(const std::filesystem::path& dataHome);

}  // namespace shell
