#include "platform/xml/detail/Utf.h"

#include "platform/text/Encoding.h"

namespace xml::detail {

std::u16string toU16(std::string_view s) { return text::Utf8ToUtf16(s); }

std::string toU8(std::u16string_view s) { return text::Utf16ToUtf8(s); }

}  // namespace xml::detail
