#include "platform/converter/Converter.h"

int ConvertXMLtoHTML(const xml::Document&, const char*) { return 0; }
