// The pass over an imported file before it is cut into paragraphs: every line of a
// verbatim environment and every \verb span is wrapped in a "\tex{...}" group, so that
// it reaches the document as TeX source, unchanged.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace texinterp {

// Appends text[start, end) to out with verbatim material wrapped.
void prepareTexSource(std::string_view text, std::size_t start, std::size_t end, std::string& out);

}  // namespace texinterp
