#include "platform/braille/BrailleConverter.h"

int XMLBrailleConverter_Initialize() { return 0; }

int ConvertOMLtoBraille(const xml::Document& document, const char* path, void* ownerWindow) {
  (void)document;
  (void)path;
  (void)ownerWindow;
  return 0;
}

extern "C" int ConvertOMLPathNametoBraille(const char* omlPath, const char* path, void* ownerWindow) {
  (void)omlPath;
  (void)path;
  (void)ownerWindow;
  return 0;
}
