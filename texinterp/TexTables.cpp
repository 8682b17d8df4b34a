#include "texinterp/TexTables.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/text/Encoding.h"

namespace texinterp {

namespace {

// The table files' blanks; every other byte, the ideographic space included, belongs to
// a word. No CP932 trail byte is one of these, so words may be split after decoding.
constexpr bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

bool IsAscii(std::string_view bytes) {
  for (char c : bytes) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// Valid UTF-8 survives the round trip unchanged; any invalid sequence becomes U+FFFD.
// The shipped CP932 files never pass: their lead bytes are followed by bytes that are
// not UTF-8 continuations (or are themselves stray continuation bytes).
bool IsValidUtf8(std::string_view bytes) { return text::Utf16ToUtf8(text::Utf8ToUtf16(bytes)) == bytes; }

// The whole file as bytes; false when it cannot be opened or read (a folder of that
// name included).
bool ReadFileBytes(const std::filesystem::path& file, std::string& bytes) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(file.c_str(), "rb"), &std::fclose);
  if (!in) return false;
  bytes.clear();
  char buffer[8192];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, in.get())) > 0) bytes.append(buffer, n);
  return std::ferror(in.get()) == 0;
}

// The file's text as UTF-8: CP932 as shipped, or UTF-8 when a user saved it so (with or
// without a byte order mark).
bool ReadTableText(const std::filesystem::path& file, std::string& utf8) {
  std::string bytes;
  if (!ReadFileBytes(file, bytes)) return false;
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  const bool bom = std::string_view(bytes).starts_with(kBom);
  const std::string_view body = bom ? std::string_view(bytes).substr(kBom.size()) : std::string_view(bytes);
  if (IsAscii(body))
    utf8.assign(body);
  else if (bom || IsValidUtf8(body))
    utf8 = text::Utf16ToUtf8(text::Utf8ToUtf16(body));
  else
    utf8 = text::Utf16ToUtf8(text::Cp932ToUtf16(body));
  return true;
}

std::vector<std::string> SplitWords(std::string_view text) {
  std::vector<std::string> words;
  std::size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && IsBlank(text[pos])) ++pos;
    const std::size_t start = pos;
    while (pos < text.size() && !IsBlank(text[pos])) ++pos;
    if (pos > start) words.emplace_back(text.substr(start, pos - start));
  }
  return words;
}

}  // namespace

TexTables& Tables() {
  static TexTables tables;
  return tables;
}
void ResetTables() { Tables() = TexTables(); }

bool loadEntityTable(const std::filesystem::path& file, EntityTable& table) {
  std::string text;
  if (!ReadTableText(file, text)) return false;
  const std::vector<std::string> words = SplitWords(text);
  // Pairs of key and name; a key left without a name at the end is dropped.
  for (std::size_t i = 0; i + 1 < words.size(); i += 2) table.insert_or_assign(words[i], words[i + 1]);
  return true;
}

bool loadWordSet(const std::filesystem::path& file, WordSet& set) {
  std::string text;
  if (!ReadTableText(file, text)) return false;
  for (std::string& word : SplitWords(text)) set.insert(std::move(word));
  return true;
}

bool lookupEntityName(std::string_view key, std::string& name) {
  const auto it = Tables().texToEntity.find(key);
  if (it == Tables().texToEntity.end()) return false;
  name = it->second;
  return true;
}
bool IsItalicName(std::string_view word) { return Tables().italicNames.contains(word); }
bool IsIgnoredCommand(std::string_view word) { return Tables().ignoredCommands.contains(word); }
bool IsLayoutCommand(std::string_view word) { return Tables().layoutCommands.contains(word); }

}  // namespace texinterp
