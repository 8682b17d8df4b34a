// Base64 of binary data (the standard alphabet with "=" padding): pictures in
// documents, the compact form of math blocks, image files handed to the host.
//
// The encoders can break lines: with a line length N above 0, CR LF follows every N
// output characters (padding included), so an output whose length is a multiple of N
// ends with CR LF. Documents and image exports use N = 80, math blocks N = 0.
//
// The decoder reads groups of four values and ignores CR, LF and TAB anywhere. Padding,
// the end of the text or any other character ends the data: a last group of two or
// three values still yields one or two bytes, a last group of one value yields nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The Base64 text of the bytes; empty for no bytes, and when memory runs out.
std::string Base64EncodeA(std::span<const std::uint8_t> bytes, std::size_t lineLength);
std::u16string Base64EncodeW(std::span<const std::uint8_t> bytes, std::size_t lineLength);

// The Base64 text of a whole file (UTF-8 path); nullopt when the file cannot be opened
// or read, or memory runs out.
std::optional<std::string> Base64EncodeFile(const std::string& path, std::size_t lineLength);

// The value 0..63 of the Base64 character at pos, after skipping CR, LF and TAB; pos
// moves past that character. -1 for any other character ("=", space, NUL) and at the
// end of the text (pos then stays at the end).
int NextBase64Value(std::u16string_view text, std::size_t& pos);

// The decoded bytes; empty when no byte results.
std::vector<std::uint8_t> Base64DecodeToGlobal(std::u16string_view text);
