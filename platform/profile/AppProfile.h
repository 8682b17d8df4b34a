// The application profile of the class library's application object, and the scope
// that switches it for a while.
//
// Stands in for CWinApp's profile functions (GetProfileInt, GetProfileString,
// WriteProfileInt, WriteProfileString, GetProfileBinary, WriteProfileBinary) with
// SetRegistryKey and a profile name, and for CProfileScope. Two modes, as in the class
// library:
//  - registry key set: every call reads and writes the per-user store
//    HKCU\Software\<registry key>\<profile name>\<section> (UserRegistry); integers are
//    DWORD values, texts string values, binary data binary values, and a value of
//    another type reads as missing;
//  - no registry key: the profile name is the path of an INI file and every call goes
//    through the private-profile functions (texts by the Windows INI rules, integers
//    as decimal text, binary data as two lowercase hex digits per byte).
// A text read gives the whole value (the class library cut it at 4095 characters).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/profile/UserRegistry.h"
#include "platform/win/types.h"

namespace profile {

class AppProfile {
 public:
  // `moduleBaseName` is the base name of the module's file without extension (for
  // example "Quorlet"): the profile name a CProfileScope takes by default.
  explicit AppProfile(std::u16string moduleBaseName = {}, std::u16string profileName = {})
      : moduleBaseName_(std::move(moduleBaseName)), profileName_(std::move(profileName)) {}

  void SetRegistryKey(std::u16string_view key) { registryKey_ = std::u16string(key); }
  // Leaves the registry: from now on the profile is the INI file at `path`.
  void UseIniFile(std::u16string_view path) {
    registryKey_.reset();
    profileName_.assign(path);
  }
  void SetProfileName(std::u16string_view name) { profileName_.assign(name); }

  bool UsesRegistry() const { return registryKey_.has_value(); }
  const std::optional<std::u16string>& registryKey() const { return registryKey_; }
  const std::u16string& profileName() const { return profileName_; }
  const std::u16string& moduleBaseName() const { return moduleBaseName_; }
  // The store behind the registry mode (a store without file in INI mode).
  UserRegistry Registry() const;

  UINT GetProfileInt(const char16_t* section, const char16_t* entry, int defaultValue) const;
  std::u16string GetProfileString(const char16_t* section, const char16_t* entry,
                                  const char16_t* defaultValue = nullptr) const;
  // False, with `data` emptied, when the value is missing or not binary.
  bool GetProfileBinary(const char16_t* section, const char16_t* entry, std::vector<BYTE>& data) const;

  BOOL WriteProfileInt(const char16_t* section, const char16_t* entry, int value);
  // A null entry deletes the section (with the keys below it in the registry); a null
  // value deletes the entry.
  BOOL WriteProfileString(const char16_t* section, const char16_t* entry, const char16_t* value);
  // Several strings of one section, as (entry, value), in one change: the per-user store
  // is written once, not once for each.
  BOOL WriteProfileStrings(const char16_t* section, std::span<const std::pair<std::u16string, std::u16string>> entries);
  BOOL WriteProfileBinary(const char16_t* section, const char16_t* entry, const BYTE* data, UINT bytes);

 private:
  friend class CProfileScope;

  std::u16string moduleBaseName_;
  std::optional<std::u16string> registryKey_;
  std::u16string profileName_;
};

// For its lifetime the application's profile is the per-user store under the given
// registry key (null: the maker's key "Brisvale") and profile name (null: the module's
// base name); the key and name in force before are restored when it ends, whatever
// way the scope is left.
class CProfileScope {
 public:
  explicit CProfileScope(AppProfile& app, const char16_t* registryKey = nullptr,
                         const char16_t* profileName = nullptr);
  ~CProfileScope();
  CProfileScope(const CProfileScope&) = delete;
  CProfileScope& operator=(const CProfileScope&) = delete;

 private:
  AppProfile& app_;
  std::optional<std::u16string> savedKey_;
  std::u16string savedName_;
};

}  // namespace profile
