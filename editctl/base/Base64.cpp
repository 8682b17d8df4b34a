#include "editctl/base/Base64.h"

#include <cstdio>
#include <memory>
#include <new>
#include <stdexcept>

#include "editctl/base/TextBuffer.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

template <typename Buffer>
bool Encode(std::span<const std::uint8_t> bytes, Buffer& out) {
  auto put = [&](unsigned value) { return out.AppendChar(static_cast<std::uint8_t>(kAlphabet[value & 63])) != 0; };
  auto pad = [&] { return out.AppendChar('=') != 0; };
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const unsigned group = bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2];
    if (!put(group >> 18) || !put(group >> 12) || !put(group >> 6) || !put(group)) return false;
  }
  const std::size_t rest = bytes.size() - i;
  if (rest == 1) {
    const unsigned group = bytes[i] << 16;
    return put(group >> 18) && put(group >> 12) && pad() && pad();
  }
  if (rest == 2) {
    const unsigned group = bytes[i] << 16 | bytes[i + 1] << 8;
    return put(group >> 18) && put(group >> 12) && put(group >> 6) && pad();
  }
  return true;
}

// Output characters for n input bytes, line breaks excluded.
std::size_t EncodedLength(std::size_t n) { return (n + 2) / 3 * 4; }

template <typename Char>
std::basic_string<Char> EncodeWith(std::span<const std::uint8_t> bytes, std::size_t lineLength) {
  const std::size_t chars = EncodedLength(bytes.size());
  BasicTextBuffer<Char> buffer(lineLength, chars + (lineLength > 0 ? chars / lineLength * 2 : 0));
  if (!Encode(bytes, buffer)) return {};
  return std::move(buffer).Take();
}

}  // namespace

std::string Base64EncodeA(std::span<const std::uint8_t> bytes, std::size_t lineLength) {
  return EncodeWith<char>(bytes, lineLength);
}

std::u16string Base64EncodeW(std::span<const std::uint8_t> bytes, std::size_t lineLength) {
  return EncodeWith<char16_t>(bytes, lineLength);
}

std::optional<std::string> Base64EncodeFile(const std::string& path, std::size_t lineLength) {
  struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) return std::nullopt;
  try {
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[65536];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
    // A read error (a folder, a device that fails) is no file to encode.
    if (std::ferror(file.get())) return std::nullopt;
    TextBufferA buffer(lineLength, EncodedLength(bytes.size()));
    if (!Encode(bytes, buffer)) return std::nullopt;
    return std::move(buffer).Take();
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  } catch (const std::length_error&) {
    return std::nullopt;
  }
}

int NextBase64Value(std::u16string_view text, std::size_t& pos) {
  while (pos < text.size() && (text[pos] == u'\r' || text[pos] == u'\n' || text[pos] == u'\t')) ++pos;
  if (pos >= text.size()) return -1;
  const char16_t c = text[pos++];
  if (c >= u'A' && c <= u'Z') return c - u'A';
  if (c >= u'a' && c <= u'z') return c - u'a' + 26;
  if (c >= u'0' && c <= u'9') return c - u'0' + 52;
  if (c == u'+') return 62;
  if (c == u'/') return 63;
  return -1;
}

std::vector<std::uint8_t> Base64DecodeToGlobal(std::u16string_view text) {
  std::vector<std::uint8_t> bytes;
  try {
    bytes.reserve(text.size() / 4 * 3 + 3);
  } catch (const std::bad_alloc&) {
    return {};
  }
  std::size_t pos = 0;
  while (pos < text.size()) {
    const int first = NextBase64Value(text, pos);
    const int second = NextBase64Value(text, pos);
    if (first < 0 || second < 0) break;
    bytes.push_back(static_cast<std::uint8_t>(first << 2 | second >> 4));
    const int third = NextBase64Value(text, pos);
    if (third < 0) break;
    bytes.push_back(static_cast<std::uint8_t>((second & 15) << 4 | third >> 2));
    const int fourth = NextBase64Value(text, pos);
    if (fourth < 0) break;
    bytes.push_back(static_cast<std::uint8_t>((third & 3) << 6 | fourth));
  }
  bytes.shrink_to_fit();
  return bytes;
}
