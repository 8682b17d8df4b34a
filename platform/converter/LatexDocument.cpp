#include "platform/converter/Converter.h"

int ConvertOMLtoTeXwithSetting(const xml::Document&, const char*, unsigned char*, const char*) { return 0; }
int getDefaultLaTeXOutputSetting(char* buffer, int size, unsigned char*, int, int, const char16_t*) {
  if (buffer != nullptr && size > 0) buffer[0] = '\0';
  return 0;
}
