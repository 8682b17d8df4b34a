/*
 * Keeps the one speech context in a function-local static, built on first use; a reset assigns
 * over it in place, so references from Speech() stay valid.
 */
#include "speech/SpeechContext.h"

#include "platform/module/Module.h"
#include "platform/text/Encoding.h"

SpeechContext& Speech() {
  static SpeechContext context;
  return context;
}

void ResetSpeechContext(const std::filesystem::path& libraryFolder) {
  SpeechContext& s = Speech();
  // Clears the old folder lists, and sets readingGeneration back to 0.
  s = SpeechContext();
  s.libraryFolder = libraryFolder;
  s.profile = profile::AppProfile(u"OrvaneTalker");
  s.profile.UseIniFile(text::Utf8ToUtf16((libraryFolder / "OrvaneTalker.ini").string()));
}

namespace {
// An object of the library itself, whose address names the library's file.
const char kLibraryMarker = 0;
}  // namespace

std::filesystem::path SpeechLibraryFolder() { return module::PathOfModuleContaining(&kLibraryMarker).parent_path(); }
