#include "platform/profile/ProfilePaths.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "platform/text/Encoding.h"

namespace profile {

namespace fs = std::filesystem;

namespace {

// $<variable> when it is an absolute path, else $HOME/<belowHome>; empty when neither is.
fs::path UserFolder(const char* variable, const fs::path& belowHome) {
  if (const char* xdg = std::getenv(variable); xdg && *xdg) {
    fs::path p(xdg);
    if (p.is_absolute()) return p;
  }
  if (const char* home = std::getenv("HOME"); home && *home) {
    fs::path p(home);
    if (p.is_absolute()) return p / belowHome;
  }
  return {};
}

}  // namespace

fs::path ConfigHome() { return UserFolder("XDG_CONFIG_HOME", ".config"); }

fs::path DataHome() { return UserFolder("XDG_DATA_HOME", fs::path(".local") / "share"); }

fs::path DataFolderFor(const fs::path& libraryFolder) {
  if (libraryFolder.empty() || ::access(libraryFolder.c_str(), W_OK) == 0) return libraryFolder;
  const fs::path home = DataHome();
  if (home.empty()) return libraryFolder;
  const fs::path folder = home / text::Utf16ToUtf8(kMakerKey) / "Sayvane";
  std::error_code error;
  fs::create_directories(folder, error);
  return error ? libraryFolder : folder;
}

fs::path ResolveProfilePath(std::u16string_view fileName) {
  if (fileName.empty()) return {};
  fs::path p(text::Utf16ToUtf8(fileName));
  if (p.is_absolute()) return p;
  fs::path home = ConfigHome();
  if (home.empty()) return {};
  return home / text::Utf16ToUtf8(kMakerKey) / p;
}

}  // namespace profile
