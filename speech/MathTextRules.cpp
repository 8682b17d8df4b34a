#include "speech/MathTextRules.h"

// Skeleton: filled in with the text rules.

std::u16string NormaliseYomi(std::u16string_view text) { return std::u16string(text); }
bool IsNumberText(std::u16string_view, bool, bool) { return false; }
std::u16string SpaceOutDigits(std::u16string_view text) { return std::u16string(text); }
std::u16string TrimSpaces(std::u16string_view text) { return std::u16string(text); }
std::u16string ExtractBel3Block(std::u16string_view) { return {}; }
