// Removal of the speech library's in-band voice marks before a text reaches an engine.
//
// Marks are two characters, a BEL (U+0007) and a code: BEL 1 (text follows), BEL 2
// (mathematics follows), BEL 5 and BEL 6. BEL 3 opens a data block of comma-separated
// integers that a BEL closes. None of it is meant to be heard.
#pragma once

#include <string>
#include <string_view>

namespace screenreader {

// The text with every mark removed: BEL 1, 2, 5 and 6 as two characters; a BEL 3 block
// whole (BEL 3, the run of digits, signs, commas and blanks after it, and the closing
// BEL when that run ends at one, so an unclosed block never swallows the words after
// it); any other BEL alone; and the remaining C0 controls other than tab, line feed and
// carriage return. Invalid UTF-8 becomes U+FFFD, so the result is always well-formed.
std::string StripVoiceMarks(std::string_view utf8);

}  // namespace screenreader
