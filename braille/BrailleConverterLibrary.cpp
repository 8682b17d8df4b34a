#include "braille/BrailleConverter.h"

#include <exception>
#include <string>

#include "braille/AsciiBraille.h"
#include "braille/DocumentBraille.h"
#include "braille/JapaneseReading.h"
#include "converter/ExportSource.h"
#include "converter/OutputFile.h"

int XMLBrailleConverter_Initialize() {
  // Reading one word loads the dictionary (kept for the process); a missing or broken
  // dictionary answers 0 so the program offers no braille export.
  static const int usable = [] {
    try {
      return braille::BrailleReading(u"点字").ok() ? 1 : 0;
    } catch (const std::exception&) {
      return 0;
    }
  }();
  return usable;
}

int ConvertOMLtoBraille(const xml::Document& document, const char* path, void* ownerWindow) {
  (void)ownerWindow;  // the converter shows no messages
  if (path == nullptr || *path == '\0' || document.isNull()) return 0;
  // The braille never replaces the document it is made from.
  if (converter::WouldReplaceSource(path, document)) return 0;
  try {
    const braille::DocumentBrailleResult result = braille::DocumentToJapaneseBraille(document);
    if (!result.ok()) return 0;
    std::string bytes;
    for (const std::u32string& line : result.lines) {
      const std::optional<std::string> ascii = braille::CellsToAsciiBraille(line);
      if (!ascii) return 0;
      bytes += *ascii;
      bytes += "\r\n";
    }
    // Written whole beside the target and renamed over it: a failure leaves the user's
    // earlier file as it was and no cut file behind.
    return converter::WriteWholeFile(path, bytes) ? 1 : 0;
  } catch (const std::exception&) {
    return 0;  // a DOM failure or no memory: nothing is written
  }
}

extern "C" int ConvertOMLPathNametoBraille(const char* omlPath, const char* path, void* ownerWindow) {
  if (omlPath == nullptr || *omlPath == '\0' || path == nullptr) return 0;
  try {
    if (converter::WouldReplaceSource(path, omlPath)) return 0;
    xml::Document document;
    if (!document.load(omlPath)) return 0;
    return ConvertOMLtoBraille(document, path, ownerWindow);
  } catch (const std::exception&) {
    return 0;
  }
}
