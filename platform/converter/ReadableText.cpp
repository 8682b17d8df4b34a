#include "platform/converter/Converter.h"

int ConvertXMLtoTextEx(const xml::Document&, const char*, int, int, int) { return 0; }
