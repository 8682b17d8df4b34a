#include "speech/ReadingExports.h"

// Skeleton: filled in with the reading exports.

int OrvaneVXR_ReadW(const xml::Node&, int, const char16_t*, int) { return 0; }
int OrvaneVXR_ReadA(const xml::Node&, int, const char*, int) { return 0; }
bool OrvaneVXR_GetReadString(const xml::Node&, xml::Node*, int) { return false; }
bool ReadStringRequestRunning() { return false; }
extern "C" {
int OrvaneVXR_CodeToReadStringW(const char16_t*, const char16_t*, char16_t*, int, int) { return 0; }
int OrvaneVXR_CodeToReadStringA(const char*, const char*, char*, int, int) { return 0; }
const char16_t* OrvaneVXR_CodeToString(int) { return u""; }
const char16_t* OrvaneVXR_GetMathStartText() { return u""; }
const char16_t* OrvaneVXR_GetMathEndText() { return u""; }
}
