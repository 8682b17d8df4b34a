// UTF-8 <-> UTF-16 for the DOM's text values (internal to platform/xml). libxml2 holds
// UTF-8; the DOM hands out UTF-16. Invalid input becomes U+FFFD; never throws.
#pragma once

#include <libxml/xmlstring.h>

#include <string>
#include <string_view>

namespace xml::detail {

std::u16string toU16(std::string_view utf8);
std::string toU8(std::u16string_view utf16);

inline std::u16string toU16(const xmlChar* s) {
    return s ? toU16(std::string_view(reinterpret_cast<const char*>(s))) : std::u16string();
}
inline const xmlChar* xc(const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); }

}  // namespace xml::detail
