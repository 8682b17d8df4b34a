#include "platform/profile/ProfilePaths.h"

#include <cstdlib>

#include "platform/text/Encoding.h"

namespace profile {

namespace fs = std::filesystem;

fs::path ConfigHome() {
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
    fs::path p(xdg);
    if (p.is_absolute()) return p;
  }
  if (const char* home = std::getenv("HOME"); home && *home) {
    fs::path p(home);
    if (p.is_absolute()) return p / ".config";
  }
  return {};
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
