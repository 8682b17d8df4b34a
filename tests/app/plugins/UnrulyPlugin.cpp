// A plug-in that breaks every rule it can: descriptions for every index asked, each filling
// its buffer without an end (a Japanese character cut at the buffer's end), import entry
// functions only for index 0, an import path that fills its whole buffer, and an export
// entry that throws.
#include <cstring>
#include <stdexcept>

#include "platform/win/types.h"
#include "platform/xml/Document.h"

namespace {
int g_asked = 0;

// "x" and then "あ" (three bytes) up to the buffer's end: in 64 bytes the text that fits
// with its NUL ends inside the 21st "あ".
void Fill(char* text, int size) {
  text[0] = 'x';
  int i = 1;
  for (; i + 3 <= size; i += 3) std::memcpy(text + i, "\xE3\x81\x82", 3);
  for (; i < size; ++i) text[i] = '\xE3';
}
}  // namespace

extern "C" {

__attribute__((visibility("default"))) int UnrulyDescriptionsAsked() { return g_asked; }

__attribute__((visibility("default"))) int OmlImportDesctiption(int, char* text, int size, HICON*) {
  ++g_asked;
  Fill(text, size);
  return 1;
}

__attribute__((visibility("default"))) int OmlImport(HWND, xml::Document* out, char* path, int size) {
  *out = xml::Document();
  out->loadXML(u"<OrvaneDocument version=\"2.6\"><head/><body><p>u</p></body></OrvaneDocument>");
  std::memset(path, 'a', static_cast<std::size_t>(size));
  return 1;
}

__attribute__((visibility("default"))) int OmlExportDesctiption(int index, char* text, int size, HICON*) {
  if (index > 0) return 0;
  std::strncpy(text, "[DEBUG] Thrower", static_cast<std::size_t>(size));
  return 1;
}

__attribute__((visibility("default"))) int OmlExport(HWND, const xml::Document*, const char*) {
  throw std::runtime_error("the unruly plug-in fails");
}
}
