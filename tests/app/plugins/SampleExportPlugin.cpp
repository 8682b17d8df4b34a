// A sample export plug-in: one entry that writes the text of the document's paragraphs,
// one a line, to "<document path>.sample.txt".
#include <cstring>
#include <fstream>
#include <string>

#include "platform/text/Encoding.h"
#include "platform/win/ThreadLocale.h"
#include "platform/win/types.h"
#include "platform/xml/Document.h"

extern "C" {

__attribute__((visibility("default"))) int OmlExportDesctiption(int index, char* text, int size, HICON* icon) {
  if (index != 0) return 0;
  const char* description = IsJapaneseLocale(GetThreadLocale()) ? "サンプル出力(&Q)" : "Sample Export (&Q)";
  std::strncpy(text, description, static_cast<std::size_t>(size) - 1);
  text[size - 1] = '\0';
  if (icon != nullptr) *icon = nullptr;
  return 1;
}

__attribute__((visibility("default"))) int OmlExport(HWND, const xml::Document* document, const char* path) {
  if (document == nullptr || path == nullptr || *path == '\0') return 0;
  std::ofstream out(std::string(path) + ".sample.txt", std::ios::binary);
  for (const xml::Node& paragraph : document->selectNodes(std::string_view("/OrvaneDocument/body/p")))
    out << text::Utf16ToUtf8(paragraph.text()) << "\n";
  return out ? 1 : 0;
}
}
