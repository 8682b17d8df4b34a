// A sample import plug-in: one entry that makes a document of one paragraph and names the
// file it came from (SAYVANE_SAMPLE_IMPORT_SOURCE, when set). On load it adds its own path
// to the file SAYVANE_PLUGIN_LOAD_LOG names, so a test sees which copies were loaded.
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/text/Encoding.h"
#include "platform/win/ThreadLocale.h"
#include "platform/win/types.h"
#include "platform/xml/Document.h"

namespace {

__attribute__((constructor)) void LogLoad() {
  const char* log = std::getenv("SAYVANE_PLUGIN_LOAD_LOG");
  Dl_info info{};
  if (log != nullptr && dladdr(reinterpret_cast<void*>(&LogLoad), &info) != 0 && info.dli_fname != nullptr) {
    std::ofstream(log, std::ios::app) << info.dli_fname << "\n";
  }
}

bool Japanese() { return IsJapaneseLocale(GetThreadLocale()); }

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int OmlImportDesctiption(int index, char* text, int size, HICON* icon) {
  if (index != 0) return 0;
  const char* description = Japanese() ? "サンプル読み込み(&Q)" : "Sample Import (&Q)";
  std::strncpy(text, description, static_cast<std::size_t>(size) - 1);
  text[size - 1] = '\0';
  if (icon != nullptr) *icon = nullptr;
  return 1;
}

__attribute__((visibility("default"))) int OmlImport(HWND, xml::Document* out, char* path, int size) {
  xml::Document document;
  const std::string paragraph = Japanese() ? "サンプルから読み込んだ段落" : "A paragraph from the sample";
  if (!document.loadXML(text::Utf8ToUtf16("<OrvaneDocument version=\"2.6\"><head/><body><p>" + paragraph +
                                          "</p></body></OrvaneDocument>"))) {
    return 0;
  }
  *out = document;
  if (const char* source = std::getenv("SAYVANE_SAMPLE_IMPORT_SOURCE")) {
    std::strncpy(path, source, static_cast<std::size_t>(size) - 1);
    path[size - 1] = '\0';
  }
  return 1;
}
}
