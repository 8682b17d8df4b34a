#include "editctl/base/LibraryContext.h"

#include <unistd.h>

#include "platform/profile/ProfilePaths.h"

namespace fs = std::filesystem;

QuorletContext& MutableQuorletContext() {
  static QuorletContext context;
  return context;
}

const QuorletContext& Quorlet() { return MutableQuorletContext(); }
const fs::path& QuorletLibraryFolder() { return MutableQuorletContext().libraryFolder; }
profile::AppProfile& QuorletProfile() { return MutableQuorletContext().profile; }

// Quorlet.ini beside the library, or in the per-user configuration folder when the
// library's folder cannot be written (an installed library).
fs::path LibrarySettingsFile(const fs::path& folder) {
  const fs::path beside = folder / "Quorlet.ini";
  if (::access(folder.c_str(), W_OK) == 0) return beside;
  const fs::path perUser = profile::ResolveProfilePath(u"Quorlet.ini");
  return perUser.empty() ? beside : perUser;
}

LibraryData& MutableLibraryData() {
  static LibraryData data;
  return data;
}

xml::Document ComboDataDocument() { return MutableLibraryData().combo; }
const fs::path& CodeMenuPath() { return MutableLibraryData().codeMenuPath; }
const tagCODEDATA* HalfSpaceCode() { return MutableLibraryData().halfSpace; }
const tagCODEDATA* DoubleSpaceCode() { return MutableLibraryData().doubleSpace; }
bool IsLibraryInitialized() { return MutableLibraryData().initialized; }

void SetResourceDocumentUrl(std::u16string url) { MutableLibraryData().resourceDocumentUrl = std::move(url); }
