#include "platform/profile/PrivateProfile.h"

#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/profile/IniCache.h"
#include "platform/profile/IniFile.h"
#include "platform/profile/ProfilePaths.h"
#include "platform/text/CharClass.h"
#include "platform/text/Encoding.h"

namespace {

using profile::IniCache;
using profile::IniEncoding;
using profile::IniFile;
using profile::TrimBlanks;

// What a read delivers before it is fitted into the caller's buffer.
struct Reply {
  bool isList = false;
  std::u16string single;
  std::vector<std::u16string> list;
};

std::shared_ptr<const IniFile> LoadProfile(const char16_t* fileName) {
  if (!fileName) return nullptr;
  std::filesystem::path path = profile::ResolveProfilePath(fileName);
  if (path.empty()) return nullptr;
  return IniCache::Load(path);
}

std::u16string_view StripQuotes(std::u16string_view value) {
  if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

std::u16string DefaultText(const char16_t* defaultValue) {
  std::u16string_view d = defaultValue ? std::u16string_view(defaultValue) : std::u16string_view();
  while (!d.empty() && d.back() == u' ') d.remove_suffix(1);
  return std::u16string(d);
}

Reply Read(const char16_t* section, const char16_t* key, const char16_t* defaultValue, const char16_t* fileName) {
  std::shared_ptr<const IniFile> file = LoadProfile(fileName);
  Reply reply;
  if (!section) {
    reply.isList = true;
    if (file) reply.list = file->SectionNames();
    return reply;
  }
  if (!key) {
    if (file && file->HasSection(section)) {
      reply.isList = true;
      for (const IniFile::Entry& e : file->Entries(section)) reply.list.emplace_back(e.key);
      return reply;
    }
    reply.single = DefaultText(defaultValue);
    return reply;
  }
  std::optional<std::u16string_view> value;
  if (file) value = file->FindValue(section, key);
  reply.single = value ? std::u16string(StripQuotes(*value)) : DefaultText(defaultValue);
  return reply;
}

Reply ReadSection(const char16_t* section, const char16_t* fileName) {
  Reply reply;
  reply.isList = true;
  if (!section) return reply;
  if (std::shared_ptr<const IniFile> file = LoadProfile(fileName)) reply.list = file->SectionLines(section);
  return reply;
}

// Where a cut at `n` units keeps whole characters: UTF-8 is never cut inside a
// sequence; UTF-16 is cut where Windows cuts it.
template <typename Ch>
std::size_t CutPoint(std::basic_string_view<Ch> s, std::size_t n) {
  if constexpr (sizeof(Ch) == 1) {
    while (n > 0 && n < s.size() && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  }
  return n;
}

template <typename Ch>
DWORD CopySingle(std::basic_string_view<Ch> s, Ch* buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  if (s.size() < size) {
    std::memcpy(buffer, s.data(), s.size() * sizeof(Ch));
    buffer[s.size()] = 0;
    return static_cast<DWORD>(s.size());
  }
  const std::size_t n = CutPoint(s, size - 1);
  std::memcpy(buffer, s.data(), n * sizeof(Ch));
  buffer[n] = 0;
  return sizeof(Ch) == 1 ? static_cast<DWORD>(n) : size - 1;
}

template <typename Ch>
DWORD CopyList(const std::vector<std::basic_string<Ch>>& items, Ch* buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  std::basic_string<Ch> joined;
  for (const auto& item : items) {
    joined += item;
    joined += Ch(0);
  }
  if (joined.size() < size) {
    std::memcpy(buffer, joined.data(), joined.size() * sizeof(Ch));
    buffer[joined.size()] = 0;
    if (joined.empty() && size > 1) buffer[1] = 0;
    return static_cast<DWORD>(joined.size());
  }
  if (size < 2) {
    buffer[0] = 0;
    return 0;
  }
  const std::size_t n = CutPoint(std::basic_string_view<Ch>(joined), size - 2);
  std::memcpy(buffer, joined.data(), n * sizeof(Ch));
  buffer[n] = 0;
  buffer[n + 1] = 0;
  return static_cast<DWORD>(n);
}

DWORD CopyReplyW(const Reply& reply, char16_t* buffer, DWORD size) {
  return reply.isList ? CopyList(reply.list, buffer, size)
                      : CopySingle(std::u16string_view(reply.single), buffer, size);
}

DWORD CopyReplyA(const Reply& reply, char* buffer, DWORD size) {
  if (!reply.isList) return CopySingle(std::string_view(text::Utf16ToUtf8(reply.single)), buffer, size);
  std::vector<std::string> list;
  list.reserve(reply.list.size());
  for (const std::u16string& item : reply.list) list.push_back(text::Utf16ToUtf8(item));
  return CopyList(list, buffer, size);
}

// Windows integer syntax (RtlUnicodeStringToInteger with base 0).
UINT ParseProfileInt(std::u16string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] <= u' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) negative = s[i++] == u'-';
  unsigned base = 10;
  if (i + 1 < s.size() && s[i] == u'0') {
    switch (s[i + 1]) {
      case u'x': case u'X': base = 16; break;
      case u'o': case u'O': base = 8; break;
      case u'b': case u'B': base = 2; break;
      default: break;
    }
    if (base != 10) i += 2;
  }
  UINT value = 0;
  for (; i < s.size(); ++i) {
    const int digit = text::HexDigitValue(s[i]);
    if (digit < 0 || static_cast<unsigned>(digit) >= base) break;
    value = value * base + static_cast<unsigned>(digit);
  }
  return negative ? 0u - value : value;
}

bool HasLineBreak(std::u16string_view s) { return s.find_first_of(u"\r\n") != std::u16string_view::npos; }

bool ValidSection(std::u16string_view section) {
  return !TrimBlanks(section).empty() && !HasLineBreak(section);
}

// A key that would read back as something else (a header, a comment, another split)
// is refused.
bool ValidKey(std::u16string_view key) {
  std::u16string_view k = TrimBlanks(key);
  return !k.empty() && k.front() != u'[' && k.front() != u';' && k.find(u'=') == std::u16string_view::npos &&
         !HasLineBreak(k);
}

BOOL Modify(const char16_t* fileName, const std::function<bool(IniFile&)>& edit) {
  if (!fileName) return FALSE;
  std::filesystem::path path = profile::ResolveProfilePath(fileName);
  if (path.empty()) return FALSE;
  return IniCache::Modify(path, IniEncoding::Ansi, edit) ? TRUE : FALSE;
}

std::vector<std::u16string> SplitList(const char16_t* lines) {
  std::vector<std::u16string> out;
  for (const char16_t* p = lines; *p;) {
    std::u16string_view item(p);
    out.emplace_back(item);
    p += item.size() + 1;
  }
  return out;
}

std::optional<std::u16string> Wide(const char* s) {
  if (!s) return std::nullopt;
  return text::Utf8ToUtf16(s);
}

const char16_t* Ptr(const std::optional<std::u16string>& s) { return s ? s->c_str() : nullptr; }

}  // namespace

DWORD GetPrivateProfileStringW(const char16_t* appName, const char16_t* keyName, const char16_t* defaultValue,
                               char16_t* returnedString, DWORD size, const char16_t* fileName) {
  if (!returnedString || size == 0) return 0;
  return CopyReplyW(Read(appName, keyName, defaultValue, fileName), returnedString, size);
}

UINT GetPrivateProfileIntW(const char16_t* appName, const char16_t* keyName, int defaultValue,
                           const char16_t* fileName) {
  if (!appName || !keyName) return static_cast<UINT>(defaultValue);
  Reply reply = Read(appName, keyName, u"", fileName);
  if (reply.single.empty()) return static_cast<UINT>(defaultValue);
  return ParseProfileInt(reply.single);
}

DWORD GetPrivateProfileSectionW(const char16_t* appName, char16_t* returnedString, DWORD size,
                                const char16_t* fileName) {
  if (!returnedString || size == 0) return 0;
  return CopyReplyW(ReadSection(appName, fileName), returnedString, size);
}

DWORD GetPrivateProfileSectionNamesW(char16_t* returnBuffer, DWORD size, const char16_t* fileName) {
  if (!returnBuffer || size == 0) return 0;
  return CopyReplyW(Read(nullptr, nullptr, nullptr, fileName), returnBuffer, size);
}

BOOL WritePrivateProfileStringW(const char16_t* appName, const char16_t* keyName, const char16_t* value,
                                const char16_t* fileName) {
  if (!appName) return !keyName && !value ? TRUE : FALSE;
  const std::u16string section(appName);
  if (!ValidSection(section)) return FALSE;
  if (!keyName) return Modify(fileName, [&](IniFile& f) { return f.DeleteSection(section); });
  const std::u16string key(keyName);
  if (!ValidKey(key)) return FALSE;
  if (!value) return Modify(fileName, [&](IniFile& f) { return f.DeleteKey(section, key); });
  const std::u16string text(value);
  if (HasLineBreak(text)) return FALSE;
  return Modify(fileName, [&](IniFile& f) { return f.SetValue(section, key, text); });
}

BOOL WritePrivateProfileSectionW(const char16_t* appName, const char16_t* lines, const char16_t* fileName) {
  if (!appName) return FALSE;
  const std::u16string section(appName);
  if (!ValidSection(section)) return FALSE;
  if (!lines) return Modify(fileName, [&](IniFile& f) { return f.DeleteSection(section); });
  const std::vector<std::u16string> items = SplitList(lines);
  for (const std::u16string& item : items)
    if (HasLineBreak(item) || TrimBlanks(item).starts_with(u'[')) return FALSE;
  return Modify(fileName, [&](IniFile& f) { return f.ReplaceSection(section, items); });
}

DWORD GetPrivateProfileStringA(const char* appName, const char* keyName, const char* defaultValue,
                               char* returnedString, DWORD size, const char* fileName) {
  if (!returnedString || size == 0) return 0;
  auto section = Wide(appName), key = Wide(keyName), def = Wide(defaultValue), file = Wide(fileName);
  return CopyReplyA(Read(Ptr(section), Ptr(key), Ptr(def), Ptr(file)), returnedString, size);
}

UINT GetPrivateProfileIntA(const char* appName, const char* keyName, int defaultValue, const char* fileName) {
  auto section = Wide(appName), key = Wide(keyName), file = Wide(fileName);
  return GetPrivateProfileIntW(Ptr(section), Ptr(key), defaultValue, Ptr(file));
}

DWORD GetPrivateProfileSectionA(const char* appName, char* returnedString, DWORD size, const char* fileName) {
  if (!returnedString || size == 0) return 0;
  auto section = Wide(appName), file = Wide(fileName);
  return CopyReplyA(ReadSection(Ptr(section), Ptr(file)), returnedString, size);
}

DWORD GetPrivateProfileSectionNamesA(char* returnBuffer, DWORD size, const char* fileName) {
  if (!returnBuffer || size == 0) return 0;
  auto file = Wide(fileName);
  return CopyReplyA(Read(nullptr, nullptr, nullptr, Ptr(file)), returnBuffer, size);
}

BOOL WritePrivateProfileStringA(const char* appName, const char* keyName, const char* value, const char* fileName) {
  auto section = Wide(appName), key = Wide(keyName), text = Wide(value), file = Wide(fileName);
  return WritePrivateProfileStringW(Ptr(section), Ptr(key), Ptr(text), Ptr(file));
}

BOOL WritePrivateProfileSectionA(const char* appName, const char* lines, const char* fileName) {
  auto section = Wide(appName), file = Wide(fileName);
  if (!lines) return WritePrivateProfileSectionW(Ptr(section), nullptr, Ptr(file));
  std::u16string list;
  for (const char* p = lines; *p;) {
    std::string_view item(p);
    list += text::Utf8ToUtf16(item);
    list += u'\0';
    p += item.size() + 1;
  }
  list += u'\0';
  return WritePrivateProfileSectionW(Ptr(section), list.c_str(), Ptr(file));
}
