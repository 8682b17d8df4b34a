#include "editctl/markup/FileUrl.h"

#include "platform/text/CharClass.h"
#include "platform/text/Encoding.h"

std::string FileUrlToPath(std::u16string_view url) {
  const std::string narrow = text::Utf16ToUtf8(url);
  if (!text::StartsWithIgnoreCase(std::string_view(narrow), std::string_view("file:"))) return narrow;
  std::string_view rest = std::string_view(narrow).substr(5);
  if (rest.substr(0, 3) == "///") {
    rest.remove_prefix(2);  // "file:///x" -> "/x"
  }
  std::string bytes;
  bytes.reserve(rest.size());
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == '%' && i + 2 < rest.size() && text::HexDigitValue(rest[i + 1]) >= 0 && text::HexDigitValue(rest[i + 2]) >= 0) {
      bytes.push_back(static_cast<char>(text::HexDigitValue(rest[i + 1]) * 16 + text::HexDigitValue(rest[i + 2])));
      i += 2;
    } else {
      bytes.push_back(rest[i]);
    }
  }
  // Round trip through UTF-16 replaces what is not UTF-8.
  return text::Utf16ToUtf8(text::Utf8ToUtf16(bytes));
}
