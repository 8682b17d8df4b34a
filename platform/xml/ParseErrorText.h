// A document that does not parse, told to the user: what is wrong in plain words and
// where, in the interface language the caller names, never the parser's own diagnostics
// (which stay in ParseError::reason for those who read logs).
#pragma once

#include <string>
#include <string_view>

#include "platform/xml/ParseError.h"

namespace xml {

// What is wrong ("an end tag does not match its start tag"), without position or full stop.
std::u16string DescribeParseProblem(const ParseError& error, bool japanese);

// The whole notice for the file named fileName: that it cannot be opened, then the line
// and column (when the error has them) and what is wrong.
std::u16string ParseErrorNotice(std::u16string_view fileName, const ParseError& error, bool japanese);

}  // namespace xml
