// Characters beyond ASCII in running LaTeX text, written so that the engine that reads
// the file typesets each of them or shows plainly which one stood there.
#pragma once

#include <string>

namespace converter {

// Appends one character outside ASCII as text-mode LaTeX: as it is when the engine
// typesets it so (platex: JIS X 0208 and the accented letters LaTeX's UTF-8 input
// knows; pdfLaTeX: those of the T1 and TS1 encodings), else by the form of the code
// table's entity for it, a mathematical letter in its math alphabet, a Roman numeral in
// its letters, a circled number in a circle, half-width katakana for platex in their
// full width, and failing all of these a framed
// "U+XXXX" naming it: never a character the engine refuses.
void AppendTextCodePoint(std::string& out, char32_t cp, bool platex);

// Whether the engine typesets the character as it is in UTF-8 text.
bool TypesetAsItIs(char32_t cp, bool platex);

}  // namespace converter
