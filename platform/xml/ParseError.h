// The outcome of Document::load / loadXML, as the parseError object of the DOM reports
// it. errorCode 0 means success; line and linepos count from 1; filepos is the byte
// offset of the error in the parsed UTF-8 text.
#pragma once

#include <string>

namespace xml {

struct ParseError {
    long errorCode = 0;
    std::u16string reason;
    long line = 0;
    long linepos = 0;
    long filepos = 0;
    std::u16string srcText; // the line of the source holding the error
    std::u16string url;
};

}  // namespace xml
