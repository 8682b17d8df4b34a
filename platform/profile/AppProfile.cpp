#include "platform/profile/AppProfile.h"

#include <charconv>

#include "platform/profile/PrivateProfile.h"
#include "platform/profile/ProfilePaths.h"
#include "platform/text/CharClass.h"

namespace profile {

namespace {

constexpr char16_t kHexDigits[] = u"0123456789abcdef";

// The whole value of an INI entry, however long.
std::u16string ReadIniString(const char16_t* section, const char16_t* entry, const char16_t* defaultValue,
                             const char16_t* file) {
  std::u16string buffer(4096, u'\0');
  for (;;) {
    DWORD n = GetPrivateProfileStringW(section, entry, defaultValue, buffer.data(),
                                       static_cast<DWORD>(buffer.size()), file);
    if (n + 1 < buffer.size() || buffer.size() >= (1u << 30)) {
      buffer.resize(n);
      return buffer;
    }
    buffer.assign(buffer.size() * 2, u'\0');
  }
}

}  // namespace

UserRegistry AppProfile::Registry() const {
  if (!registryKey_) return UserRegistry(std::filesystem::path());
  return UserRegistry::ForApplication(*registryKey_, profileName_);
}

UINT AppProfile::GetProfileInt(const char16_t* section, const char16_t* entry, int defaultValue) const {
  if (!section || !entry) return static_cast<UINT>(defaultValue);
  if (!UsesRegistry())
    return GetPrivateProfileIntW(section, entry, defaultValue, profileName_.c_str());
  return Registry().GetDword(section, entry).value_or(static_cast<DWORD>(defaultValue));
}

std::u16string AppProfile::GetProfileString(const char16_t* section, const char16_t* entry,
                                            const char16_t* defaultValue) const {
  const std::u16string fallback = defaultValue ? defaultValue : u"";
  if (!section || !entry) return fallback;
  if (!UsesRegistry()) return ReadIniString(section, entry, fallback.c_str(), profileName_.c_str());
  return Registry().GetString(section, entry).value_or(fallback);
}

bool AppProfile::GetProfileBinary(const char16_t* section, const char16_t* entry, std::vector<BYTE>& data) const {
  data.clear();
  if (!section || !entry) return false;
  if (UsesRegistry()) {
    auto bytes = Registry().GetBinary(section, entry);
    if (!bytes) return false;
    data = std::move(*bytes);
    return true;
  }
  std::u16string text = ReadIniString(section, entry, u"", profileName_.c_str());
  if (text.empty() || text.size() % 2 != 0) return false;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    int hi = text::HexDigitValue(text[i]), lo = text::HexDigitValue(text[i + 1]);
    if (hi < 0 || lo < 0) {
      data.clear();
      return false;
    }
    data.push_back(static_cast<BYTE>(hi * 16 + lo));
  }
  return true;
}

BOOL AppProfile::WriteProfileInt(const char16_t* section, const char16_t* entry, int value) {
  if (!section || !entry) return FALSE;
  if (UsesRegistry()) return Registry().SetDword(section, entry, static_cast<DWORD>(value)) ? TRUE : FALSE;
  char digits[16];
  auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  const std::u16string text(digits, end);
  return WritePrivateProfileStringW(section, entry, text.c_str(), profileName_.c_str());
}

BOOL AppProfile::WriteProfileString(const char16_t* section, const char16_t* entry, const char16_t* value) {
  if (!section) return FALSE;
  if (!UsesRegistry()) return WritePrivateProfileStringW(section, entry, value, profileName_.c_str());
  UserRegistry store = Registry();
  if (!entry) {
    // Deleting a section that is not there is no failure, as with the INI file.
    if (!store.KeyExists(section)) return TRUE;
    return store.DeleteKey(section) ? TRUE : FALSE;
  }
  if (!value) {
    if (!store.GetValue(section, entry)) return TRUE;
    return store.DeleteValue(section, entry) ? TRUE : FALSE;
  }
  return store.SetString(section, entry, value) ? TRUE : FALSE;
}

BOOL AppProfile::WriteProfileStrings(const char16_t* section,
                                     std::span<const std::pair<std::u16string, std::u16string>> entries) {
  if (!section) return FALSE;
  if (!UsesRegistry()) {
    BOOL all = TRUE;
    for (const auto& [entry, value] : entries) {
      if (!WritePrivateProfileStringW(section, entry.c_str(), value.c_str(), profileName_.c_str())) all = FALSE;
    }
    return all;
  }
  std::vector<RegistryValue> values;
  values.reserve(entries.size());
  for (const auto& [entry, value] : entries) {
    RegistryValue v;
    v.name = entry;
    v.type = RegistryType::String;
    v.text = value;
    values.push_back(std::move(v));
  }
  return Registry().SetValues(section, values) ? TRUE : FALSE;
}

BOOL AppProfile::WriteProfileBinary(const char16_t* section, const char16_t* entry, const BYTE* data, UINT bytes) {
  if (!section || !entry || (!data && bytes)) return FALSE;
  if (UsesRegistry())
    return Registry().SetBinary(section, entry, std::span<const BYTE>(data, bytes)) ? TRUE : FALSE;
  std::u16string text;
  for (UINT i = 0; i < bytes; ++i) {
    text += kHexDigits[data[i] >> 4];
    text += kHexDigits[data[i] & 0xF];
  }
  return WritePrivateProfileStringW(section, entry, text.c_str(), profileName_.c_str());
}

CProfileScope::CProfileScope(AppProfile& app, const char16_t* registryKey, const char16_t* profileName)
    : app_(app), savedKey_(app.registryKey_), savedName_(app.profileName_) {
  app_.registryKey_ = registryKey ? std::u16string(registryKey) : std::u16string(kMakerKey);
  app_.profileName_ = profileName ? std::u16string(profileName) : app_.moduleBaseName_;
}

CProfileScope::~CProfileScope() {
  app_.registryKey_ = std::move(savedKey_);
  app_.profileName_ = std::move(savedName_);
}

}  // namespace profile
