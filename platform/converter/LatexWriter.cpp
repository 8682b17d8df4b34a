#include "platform/converter/Converter.h"

int ConvertXMLtoTeXStr(const xml::Node&, char* buffer, int* size, int*) {
  if (buffer != nullptr && size != nullptr && *size > 0) buffer[0] = '\0';
  return 0;
}
