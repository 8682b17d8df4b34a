// The per-user store that takes the place of the registry under HKEY_CURRENT_USER.
//
// A program's key HKCU\Software\<registry key>\<profile name> is one INI file,
// ConfigHome()/<registry key>/<profile name>.ini (so HKCU\Software\Brisvale\Sayvane is
// $XDG_CONFIG_HOME/Brisvale/Sayvane.ini). Each key below it is a section named by its
// path relative to that key, components joined by "\" ([Settings],
// [Settings\ChooseColor]); a key exists when a section names it or a key below it.
// Names of keys and values compare without regard to case, as in the registry.
//
// File format (read by IniFile, so hand edits follow the INI rules):
//   - The file is UTF-8 with a byte-order mark and CR LF line ends, so every character
//     survives. A file of an earlier version (UTF-16LE, "dword:" values) is read as it
//     is and written back in this form with its first change.
//   - A name is written as it is unless it is empty, has blanks at an end, holds "=" or
//     a control character, or starts with ";", "[" or a double quote; then it is written
//     in double quotes with the escapes below.
//   - One line per value: name "=" data.
//   - REG_DWORD:  a plain decimal number, signed (-1 for 0xffffffff); read also in the
//                 regedit form dword:0000000a. A text value that is such a number reads
//                 as that number.
//   - REG_BINARY: hex:ff,00,7f        (two hex digits per byte, comma separated, in
//                                      order; "hex:" alone is zero bytes)
//   - REG_SZ: the text as it is, unless it has blanks at an end, holds a control
//     character, or starts with a double quote, "dword:" or "hex:"; then it is written
//     in double quotes, with \\ for a backslash, \" for a quote and \xHH for a control
//     character (and for "=" inside a quoted name).
//   - Data that is none of these (a hand edit such as "dword:zz") reads as text.
// Duplicate sections or values in a hand-edited file: the first one counts.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/profile/IniCache.h"
#include "platform/win/types.h"

namespace profile {

enum class RegistryType { String, Dword, Binary };

struct RegistryValue {
  std::u16string name;
  RegistryType type = RegistryType::String;
  std::u16string text;      // String
  DWORD dword = 0;          // Dword
  std::vector<BYTE> bytes;  // Binary
  friend bool operator==(const RegistryValue&, const RegistryValue&) = default;
};

class UserRegistry {
 public:
  // HKCU\Software\<registryKey>\<profileName>. Either name holding "/" or being "." or
  // ".." gives a store without file (reads see nothing, writes fail).
  static UserRegistry ForApplication(std::u16string_view registryKey, std::u16string_view profileName);
  explicit UserRegistry(std::filesystem::path file) : file_(std::move(file)) {}

  const std::filesystem::path& file() const { return file_; }

  // Key paths are relative to the program's key; empty components are ignored, so
  // "Settings\\ChooseColor\\" and "Settings\ChooseColor" are the same key.
  std::optional<RegistryValue> GetValue(std::u16string_view keyPath, std::u16string_view name) const;
  // Typed reads give nothing when the value is missing or of another type.
  std::optional<std::u16string> GetString(std::u16string_view keyPath, std::u16string_view name) const;
  std::optional<DWORD> GetDword(std::u16string_view keyPath, std::u16string_view name) const;
  std::optional<std::vector<BYTE>> GetBinary(std::u16string_view keyPath, std::u16string_view name) const;

  // Creates the key (and the file and its folder) as needed; an existing value keeps
  // the spelling of its name and takes the new type and data.
  ProfileResult SetValue(std::u16string_view keyPath, const RegistryValue& value);
  // Several values of one key in one change: the file is written once.
  ProfileResult SetValues(std::u16string_view keyPath, std::span<const RegistryValue> values);
  ProfileResult SetString(std::u16string_view keyPath, std::u16string_view name, std::u16string_view text);
  ProfileResult SetDword(std::u16string_view keyPath, std::u16string_view name, DWORD value);
  ProfileResult SetBinary(std::u16string_view keyPath, std::u16string_view name, std::span<const BYTE> bytes);

  // Fails when the value is missing.
  ProfileResult DeleteValue(std::u16string_view keyPath, std::u16string_view name);
  ProfileResult CreateKey(std::u16string_view keyPath);
  // Deletes the key with its values and every key below it; fails when it is missing.
  ProfileResult DeleteKey(std::u16string_view keyPath);

  bool KeyExists(std::u16string_view keyPath) const;
  // Names of the keys directly below, each once, in file order.
  std::vector<std::u16string> EnumKeys(std::u16string_view keyPath) const;
  // Values of the key in file order.
  std::vector<RegistryValue> EnumValues(std::u16string_view keyPath) const;

 private:
  std::shared_ptr<const IniFile> Load() const;
  ProfileResult Modify(const std::function<bool(IniFile&)>& edit);

  std::filesystem::path file_;
};

}  // namespace profile
