#include "platform/braille/DocumentBraille.h"

namespace braille {

DocumentBrailleResult DocumentToJapaneseBraille(const xml::Document& document, const DocumentBrailleOptions& options) {
  (void)document;
  (void)options;
  return {{}, {}, "not built yet"};
}

DocumentBrailleResult LineToJapaneseBraille(const xml::Node& line, const DocumentBrailleOptions& options) {
  (void)line;
  (void)options;
  return {{}, {}, "not built yet"};
}

}  // namespace braille
