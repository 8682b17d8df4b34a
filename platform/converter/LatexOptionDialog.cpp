#include "platform/converter/Converter.h"

int showLaTeXOutputOptionDlgEx(char*, int, unsigned char*, int, int, int, int, const char16_t*, int) { return 0; }
