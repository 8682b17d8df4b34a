#include "speech/MathArrayReader.h"

// Skeleton: filled in with the array reader.

bool ReadMathArray(const xml::Node&, std::u16string&, int, int, const xml::Node&) { return false; }
std::u16string FormatRowLabel(std::u16string_view, int) { return {}; }
