// Unicode normalisation for typed text.
//
// Stands in for NormalizeString(NormalizationC) and FoldStringW(MAP_FOLDCZONE), which the
// edit control uses to compose a dead key with the key that follows it. Both are built on
// ICU's normalisation data; neither depends on the process locale nor fails: text that
// ICU cannot normalise (it never happens for valid UTF-16) comes back unchanged.
#pragma once

#include <string>
#include <string_view>

namespace text {

// Canonical composition (form C): "e" followed by U+0301 becomes "é".
std::u16string NormalizeNfc(std::u16string_view text);

// Folds the compatibility zone (U+F900..U+FFEF: CJK compatibility ideographs, presentation
// forms, half-width and full-width forms) into the standard characters they stand for;
// every other character is kept as it is.
std::u16string FoldCompatibilityZone(std::u16string_view text);

}  // namespace text
