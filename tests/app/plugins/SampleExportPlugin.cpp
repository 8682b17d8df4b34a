// A sample export plug-in: an entry that writes the text of the document's paragraphs, one
// a line, to "<document path>.sample.txt", and an entry for reading (ReadMenu) that writes
// them to "<document path>.reading.txt".
#include <cstring>
#include <fstream>
#include <string>

#include "platform/text/Encoding.h"
#include "platform/win/ThreadLocale.h"
#include "platform/win/types.h"
#include "platform/xml/Document.h"

extern "C" {

// Answers by index: 0 and 1 each get a description in the thread's language, and a higher index
// gets 0. The option query marks index 1 alone as the reading entry. Both export functions pass
// through one writer and differ only in the ending they add, so they share no state.
__attribute__((visibility("default"))) int OmlExportDesctiption(int index, char* text, int size, HICON* icon) {
  if (index > 1) return 0;
  const bool japanese = IsJapaneseLocale(GetThreadLocale());
  const char* description = index == 0 ? (japanese ? "サンプル出力(&Q)" : "Sample Export (&Q)")
                                       : (japanese ? "サンプル読み上げ出力" : "Sample Reading Export");
  std::strncpy(text, description, static_cast<std::size_t>(size) - 1);
  // strncpy adds no NUL when the description fills all size - 1 bytes, so the last byte is set
  // here.
  text[size - 1] = '\0';
  if (icon != nullptr) *icon = nullptr;
  return 1;
}

__attribute__((visibility("default"))) int OmlExportOptionInt(int index, const char* key, int defaultValue) {
  // The key is compared only for index 1; every other query gets the caller's default back.
  return index == 1 && std::strcmp(key, "ReadMenu") == 0 ? 1 : defaultValue;
}

static int WriteParagraphs(const xml::Document* document, const char* path, const char* ending) {
  if (document == nullptr || path == nullptr || *path == '\0') return 0;
  // The ending is appended, not swapped in: "a.xml" gives "a.xml.sample.txt". An existing file is
  // emptied first, even if no paragraph matches.
  std::ofstream out(std::string(path) + ending, std::ios::binary);
  for (const xml::Node& paragraph : document->selectNodes(std::string_view("/OrvaneDocument/body/p")))
    out << text::Utf16ToUtf8(paragraph.text()) << "\n";
  return out ? 1 : 0;
}

__attribute__((visibility("default"))) int OmlExport(HWND, const xml::Document* document, const char* path) {
  return WriteParagraphs(document, path, ".sample.txt");
}

__attribute__((visibility("default"))) int OmlExport2(HWND, const xml::Document* document, const char* path) {
  return WriteParagraphs(document, path, ".reading.txt");
}
}
