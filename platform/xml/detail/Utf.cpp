#include "platform/xml/detail/Utf.h"

#include "platform/text/Encoding.h"

namespace xml::detail {

// Names and most values are ASCII, which needs no decoding: the ASCII part at the start
// is copied as it is and the rest converted. An ASCII unit never joins its neighbours
// into a character, so the result is exactly that of converting the whole.

std::u16string toU16(std::string_view utf8) {
    std::size_t ascii = 0;
    while (ascii < utf8.size() && static_cast<unsigned char>(utf8[ascii]) < 0x80) ++ascii;
    std::u16string out(utf8.begin(), utf8.begin() + static_cast<std::ptrdiff_t>(ascii));
    if (ascii < utf8.size()) out += text::Utf8ToUtf16(utf8.substr(ascii));
    return out;
}

std::string toU8(std::u16string_view utf16) {
    std::size_t ascii = 0;
    while (ascii < utf16.size() && utf16[ascii] < 0x80) ++ascii;
    std::string out(ascii, '\0');
    for (std::size_t i = 0; i < ascii; ++i) out[i] = static_cast<char>(utf16[i]);
    if (ascii < utf16.size()) out += text::Utf16ToUtf8(utf16.substr(ascii));
    return out;
}

}  // namespace xml::detail
