#include "platform/profile/UserRegistry.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/profile/ProfilePaths.h"
#include "platform/text/CharClass.h"
#include "platform/text/Encoding.h"

namespace profile {

namespace {

constexpr char16_t kHexDigits[] = u"0123456789abcdef";

bool IsControl(char16_t c) { return c < 0x20 || c == 0x7F; }
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

bool StartsWithFolded(std::u16string_view text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && FoldName(text.substr(0, prefix.size())) == FoldName(prefix);
}

std::u16string NormalizeKeyPath(std::u16string_view path) {
  std::u16string out;
  std::size_t i = 0;
  while (i <= path.size()) {
    std::size_t end = path.find(u'\\', i);
    if (end == std::u16string_view::npos) end = path.size();
    if (end > i) {
      if (!out.empty()) out += u'\\';
      out.append(path.substr(i, end - i));
    }
    i = end + 1;
  }
  return out;
}

bool ValidKeyPath(std::u16string_view path) {
  return !path.empty() && path.find_first_of(u"\r\n") == std::u16string_view::npos &&
         TrimBlanks(path).size() == path.size();
}

std::u16string Quote(std::u16string_view text, bool escapeEquals) {
  std::u16string out = u"\"";
  for (char16_t c : text) {
    if (c == u'\\' || c == u'"') {
      out += u'\\';
      out += c;
    } else if (IsControl(c) || (escapeEquals && c == u'=')) {
      out += u"\\x";
      out += kHexDigits[(c >> 4) & 0xF];
      out += kHexDigits[c & 0xF];
    } else {
      out += c;
    }
  }
  out += u'"';
  return out;
}

// The text of a quoted form, or nothing when `raw` is not exactly one quoted form.
std::optional<std::u16string> Unquote(std::u16string_view raw) {
  if (raw.size() < 2 || raw.front() != u'"' || raw.back() != u'"') return std::nullopt;
  std::u16string out;
  for (std::size_t i = 1; i + 1 < raw.size(); ++i) {
    char16_t c = raw[i];
    if (c == u'"') return std::nullopt;
    if (c != u'\\') {
      out += c;
      continue;
    }
    if (i + 2 >= raw.size()) return std::nullopt;
    char16_t next = raw[++i];
    if (next == u'\\' || next == u'"') {
      out += next;
    } else if (next == u'x' && i + 3 < raw.size() && text::HexDigitValue(raw[i + 1]) >= 0 && text::HexDigitValue(raw[i + 2]) >= 0) {
      out += static_cast<char16_t>(text::HexDigitValue(raw[i + 1]) * 16 + text::HexDigitValue(raw[i + 2]));
      i += 2;
    } else {
      return std::nullopt;
    }
  }
  return out;
}

bool NeedsQuotes(std::u16string_view text) {
  if (text.empty()) return false;
  if (IsBlank(text.front()) || IsBlank(text.back()) || text.front() == u'"') return true;
  if (StartsWithFolded(text, u"dword:") || StartsWithFolded(text, u"hex:")) return true;
  for (char16_t c : text)
    if (IsControl(c)) return true;
  return false;
}

std::u16string EncodeName(std::u16string_view name) {
  bool plain = !name.empty() && !NeedsQuotes(name) && name.front() != u';' && name.front() != u'[' &&
               name.find(u'=') == std::u16string_view::npos;
  return plain ? std::u16string(name) : Quote(name, true);
}

std::u16string DecodeName(std::u16string_view raw) {
  if (auto unquoted = Unquote(raw)) return *unquoted;
  return std::u16string(raw);
}

std::u16string EncodeData(const RegistryValue& v) {
  switch (v.type) {
    case RegistryType::Dword:
      // A plain number, as a profile file holds one (the value as the signed number
      // GetProfileInt gives).
      return text::Utf8ToUtf16(std::to_string(static_cast<std::int32_t>(v.dword)));
    case RegistryType::Binary: {
      std::u16string out = u"hex:";
      for (std::size_t i = 0; i < v.bytes.size(); ++i) {
        if (i) out += u',';
        out += kHexDigits[v.bytes[i] >> 4];
        out += kHexDigits[v.bytes[i] & 0xF];
      }
      return out;
    }
    case RegistryType::String:
      break;
  }
  return NeedsQuotes(v.text) ? Quote(v.text, false) : v.text;
}

RegistryValue DecodeData(std::u16string_view name, std::u16string_view raw) {
  RegistryValue v;
  v.name = DecodeName(name);
  if (StartsWithFolded(raw, u"dword:")) {
    std::u16string_view digits = raw.substr(6);
    if (!digits.empty() && digits.size() <= 8) {
      DWORD value = 0;
      bool ok = true;
      for (char16_t c : digits) {
        int h = text::HexDigitValue(c);
        if (h < 0) ok = false;
        value = value * 16 + static_cast<DWORD>(h < 0 ? 0 : h);
      }
      if (ok) {
        v.type = RegistryType::Dword;
        v.dword = value;
        return v;
      }
    }
  } else if (StartsWithFolded(raw, u"hex:")) {
    std::u16string_view list = raw.substr(4);
    std::vector<BYTE> bytes;
    bool ok = true;
    for (std::size_t i = 0; i < list.size() && ok; i += 3) {
      int hi = text::HexDigitValue(list[i]);
      int lo = i + 1 < list.size() ? text::HexDigitValue(list[i + 1]) : -1;
      bool separatorOk = i + 2 >= list.size() || list[i + 2] == u',';
      ok = hi >= 0 && lo >= 0 && separatorOk && !(i + 3 == list.size());
      bytes.push_back(static_cast<BYTE>(hi * 16 + lo));
    }
    if (ok) {
      v.type = RegistryType::Binary;
      v.bytes = std::move(bytes);
      return v;
    }
  } else if (auto text = Unquote(raw)) {
    v.text = std::move(*text);
    return v;
  }
  v.text.assign(raw);
  return v;
}

// A value written as a plain number: decimal, with an optional sign, within 32 bits
// (a negative number is the DWORD of the same bits).
std::optional<DWORD> PlainNumber(std::u16string_view text) {
  text = TrimBlanks(text);
  bool negative = false;
  if (!text.empty() && (text.front() == u'-' || text.front() == u'+')) {
    negative = text.front() == u'-';
    text.remove_prefix(1);
  }
  if (text.empty() || text.size() > 10) return std::nullopt;
  std::uint64_t value = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - u'0');
  }
  if (negative ? value > 0x80000000ULL : value > 0xFFFFFFFFULL) return std::nullopt;
  return static_cast<DWORD>(negative ? 0 - value : value);
}

bool IsSafeFileComponent(std::u16string_view name) {
  return !name.empty() && name != u"." && name != u".." &&
         name.find_first_of(std::u16string_view(u"/\0", 2)) == std::u16string_view::npos;
}

// The first entry of the key's section whose decoded name matches.
std::optional<IniFile::Entry> FindEntry(const IniFile& file, std::u16string_view section,
                                        std::u16string_view name) {
  const std::u16string folded = FoldName(name);
  for (const IniFile::Entry& e : file.Entries(section))
    if (e.hasValue && FoldName(DecodeName(e.key)) == folded) return e;
  return std::nullopt;
}

// Whether a section name is the key `folded` or lies below it.
bool IsAtOrBelow(std::u16string_view sectionName, const std::u16string& folded) {
  std::u16string name = FoldName(NormalizeKeyPath(sectionName));
  return name == folded || (name.size() > folded.size() && name.starts_with(folded) && name[folded.size()] == u'\\');
}

}  // namespace

UserRegistry UserRegistry::ForApplication(std::u16string_view registryKey, std::u16string_view profileName) {
  std::filesystem::path home = ConfigHome();
  if (home.empty() || !IsSafeFileComponent(registryKey) || !IsSafeFileComponent(profileName))
    return UserRegistry(std::filesystem::path());
  return UserRegistry(home / text::Utf16ToUtf8(registryKey) / (text::Utf16ToUtf8(profileName) + ".ini"));
}

std::shared_ptr<const IniFile> UserRegistry::Load() const {
  if (file_.empty()) return nullptr;
  return IniCache::Load(file_);
}

ProfileResult UserRegistry::Modify(const std::function<bool(IniFile&)>& edit) {
  if (file_.empty()) return ProfileResult::Fail("no per-user configuration folder");
  // A file written by an earlier version (UTF-16, "dword:" values) is read as it is and
  // written back in today's form with the first change.
  return IniCache::Modify(
      file_, IniEncoding::Utf8,
      [&edit](IniFile& f) {
        if (!edit(f)) return false;
        f.ConvertTo(IniEncoding::Utf8);
        for (const std::u16string& section : f.SectionNames()) {
          for (const IniFile::Entry& e : f.Entries(section)) {
            if (!e.hasValue || !StartsWithFolded(e.value, u"dword:")) continue;
            const RegistryValue v = DecodeData(e.key, e.value);
            if (v.type == RegistryType::Dword) f.ReplaceLine(e.line, std::u16string(e.key) + u"=" + EncodeData(v));
          }
        }
        return true;
      },
      true);
}

std::optional<RegistryValue> UserRegistry::GetValue(std::u16string_view keyPath, std::u16string_view name) const {
  std::shared_ptr<const IniFile> file = Load();
  if (!file) return std::nullopt;
  auto entry = FindEntry(*file, NormalizeKeyPath(keyPath), name);
  if (!entry) return std::nullopt;
  return DecodeData(entry->key, entry->value);
}

std::optional<std::u16string> UserRegistry::GetString(std::u16string_view keyPath, std::u16string_view name) const {
  auto v = GetValue(keyPath, name);
  if (!v || v->type != RegistryType::String) return std::nullopt;
  return std::move(v->text);
}

std::optional<DWORD> UserRegistry::GetDword(std::u16string_view keyPath, std::u16string_view name) const {
  auto v = GetValue(keyPath, name);
  if (!v) return std::nullopt;
  if (v->type == RegistryType::Dword) return v->dword;
  if (v->type == RegistryType::String) return PlainNumber(v->text);
  return std::nullopt;
}

std::optional<std::vector<BYTE>> UserRegistry::GetBinary(std::u16string_view keyPath,
                                                         std::u16string_view name) const {
  auto v = GetValue(keyPath, name);
  if (!v || v->type != RegistryType::Binary) return std::nullopt;
  return std::move(v->bytes);
}

ProfileResult UserRegistry::SetValue(std::u16string_view keyPath, const RegistryValue& value) {
  return SetValues(keyPath, std::span<const RegistryValue>(&value, 1));
}

ProfileResult UserRegistry::SetValues(std::u16string_view keyPath, std::span<const RegistryValue> values) {
  const std::u16string section = NormalizeKeyPath(keyPath);
  if (!ValidKeyPath(section)) return ProfileResult::Fail("invalid registry key path");
  return Modify([&](IniFile& f) {
    bool changed = false;
    for (const RegistryValue& value : values) {
      const std::u16string data = EncodeData(value);
      if (auto entry = FindEntry(f, section, value.name)) {
        if (entry->value == data) continue;
        f.ReplaceLine(entry->line, std::u16string(entry->key) + u"=" + data);
      } else {
        f.AppendToSection(section, EncodeName(value.name) + u"=" + data);
      }
      changed = true;
    }
    return changed;
  });
}

ProfileResult UserRegistry::SetString(std::u16string_view keyPath, std::u16string_view name,
                                      std::u16string_view text) {
  RegistryValue v;
  v.name.assign(name);
  v.type = RegistryType::String;
  v.text.assign(text);
  return SetValue(keyPath, v);
}

ProfileResult UserRegistry::SetDword(std::u16string_view keyPath, std::u16string_view name, DWORD value) {
  RegistryValue v;
  v.name.assign(name);
  v.type = RegistryType::Dword;
  v.dword = value;
  return SetValue(keyPath, v);
}

ProfileResult UserRegistry::SetBinary(std::u16string_view keyPath, std::u16string_view name,
                                      std::span<const BYTE> bytes) {
  RegistryValue v;
  v.name.assign(name);
  v.type = RegistryType::Binary;
  v.bytes.assign(bytes.begin(), bytes.end());
  return SetValue(keyPath, v);
}

ProfileResult UserRegistry::DeleteValue(std::u16string_view keyPath, std::u16string_view name) {
  const std::u16string section = NormalizeKeyPath(keyPath);
  bool found = false;
  ProfileResult result = Modify([&](IniFile& f) {
    auto entry = FindEntry(f, section, name);
    if (!entry) return false;
    f.EraseLine(entry->line);
    found = true;
    return true;
  });
  if (result && !found) return ProfileResult::Fail("no such registry value");
  return result;
}

ProfileResult UserRegistry::CreateKey(std::u16string_view keyPath) {
  const std::u16string section = NormalizeKeyPath(keyPath);
  if (!ValidKeyPath(section)) return ProfileResult::Fail("invalid registry key path");
  if (KeyExists(section)) return {};
  return Modify([&](IniFile& f) { return f.AddSection(section); });
}

ProfileResult UserRegistry::DeleteKey(std::u16string_view keyPath) {
  const std::u16string folded = FoldName(NormalizeKeyPath(keyPath));
  if (folded.empty()) return ProfileResult::Fail("the program's own key cannot be deleted");
  std::size_t erased = 0;
  ProfileResult result = Modify([&](IniFile& f) {
    erased = f.EraseSectionsIf([&](std::u16string_view name) { return IsAtOrBelow(name, folded); });
    return erased > 0;
  });
  if (result && erased == 0) return ProfileResult::Fail("no such registry key");
  return result;
}

bool UserRegistry::KeyExists(std::u16string_view keyPath) const {
  std::shared_ptr<const IniFile> file = Load();
  if (!file) return false;
  const std::u16string folded = FoldName(NormalizeKeyPath(keyPath));
  if (folded.empty()) return true;
  for (const std::u16string& name : file->SectionNames())
    if (IsAtOrBelow(name, folded)) return true;
  return false;
}

std::vector<std::u16string> UserRegistry::EnumKeys(std::u16string_view keyPath) const {
  std::vector<std::u16string> keys;
  std::shared_ptr<const IniFile> file = Load();
  if (!file) return keys;
  const std::u16string base = NormalizeKeyPath(keyPath);
  const std::u16string prefix = base.empty() ? std::u16string() : FoldName(base) + u"\\";
  std::vector<std::u16string> seen;
  for (const std::u16string& raw : file->SectionNames()) {
    const std::u16string name = NormalizeKeyPath(raw);
    if (name.size() <= prefix.size() || FoldName(name.substr(0, prefix.size())) != prefix) continue;
    std::u16string child = name.substr(prefix.size(), name.find(u'\\', prefix.size()) - prefix.size());
    std::u16string folded = FoldName(child);
    if (std::find(seen.begin(), seen.end(), folded) != seen.end()) continue;
    seen.push_back(std::move(folded));
    keys.push_back(std::move(child));
  }
  return keys;
}

std::vector<RegistryValue> UserRegistry::EnumValues(std::u16string_view keyPath) const {
  std::vector<RegistryValue> values;
  std::shared_ptr<const IniFile> file = Load();
  if (!file) return values;
  std::vector<std::u16string> seen;
  for (const IniFile::Entry& e : file->Entries(NormalizeKeyPath(keyPath))) {
    if (!e.hasValue) continue;
    RegistryValue v = DecodeData(e.key, e.value);
    std::u16string folded = FoldName(v.name);
    if (std::find(seen.begin(), seen.end(), folded) != seen.end()) continue;
    seen.push_back(std::move(folded));
    values.push_back(std::move(v));
  }
  return values;
}

}  // namespace profile
