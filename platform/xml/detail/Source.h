// Reading a document's bytes before libxml2 sees them (internal to platform/xml).
//
// We decode every input to UTF-8 ourselves and let libxml2 parse UTF-8 only, so that
// Shift_JIS is read as CP932 (not as JIS X 0208, which libxml2's iconv name would
// pick), and so that we know the encoding, declaration, DOCTYPE text and line ends to
// write back on save.
#pragma once

#include <string>
#include <string_view>

#include "platform/xml/detail/Core.h"

namespace xml::detail {

struct DecodedSource {
    std::string utf8;      // empty when `error` is set; else may alias nothing
    bool converted = false; // utf8 holds a converted copy (else use the input as is)
    SourceFormat format;
    std::string error;     // why the bytes could not be decoded
    std::string warning;   // what was left out of bytes that did decode
};

// File bytes: byte order marks, UTF-16, the declared encoding.
DecodedSource decodeBytes(std::string_view bytes);
// Declaration, DOCTYPE text and line ends of UTF-8 text, into `format`. True when what
// it found is final: the prolog ends within utf8 and a line end was seen, so text that
// goes on after utf8 could change none of it.
bool scanProlog(std::string_view utf8, SourceFormat& format);
// The iconv name for a declared encoding: CP932 for every Shift_JIS spelling; empty for
// UTF-8 (and the UTF-16 names, which only a byte order mark decides).
std::string iconvNameFor(std::string_view declared);

}  // namespace xml::detail
