/*
 * Reads and writes the program's stored settings through one AppProfile and derives the tool
 * command lines from them. The plain accessors take section, name and default from a setting
 * record and pass them on. The two command getters do more than read: on an untouched or older
 * profile they also write, so a first call can change what is stored. The class caches nothing,
 * and each call asks the profile again.
 */
#include "app/AppSettings.h"

#include <cstring>
#include <vector>

namespace app {
namespace {

constexpr char16_t kPlaceholder[] = u"%n";

// Folds only ASCII letters, whatever the locale; other characters compare exactly.
char16_t FoldCase(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (FoldCase(text[i]) != FoldCase(prefix[i])) return false;
  }
  return true;
}

// The search resumes behind the inserted text, so the result is not scanned again: four spaces
// become two when pairs are replaced by one. The text to find must not be empty, as it would match
// everywhere and the loop would not end.
void ReplaceAll(std::u16string& text, std::u16string_view what, std::u16string_view with) {
  for (std::size_t at = text.find(what); at != std::u16string::npos; at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
  }
}

}  // namespace

AppSettings::AppSettings() : profile_(kProfileName, kProfileName) { profile_.SetRegistryKey(kRegistryKey); }

int AppSettings::GetInt(const IntSetting& setting) const { return GetInt(setting, setting.defaultValue); }

int AppSettings::GetInt(const IntSetting& setting, int defaultValue) const {
  // The cast brings back values with the top bit set as negative numbers: 0x8000001D reads as
  // -2147483619.
  return static_cast<int>(profile_.GetProfileInt(setting.section, setting.name, defaultValue));
}

bool AppSettings::WriteInt(const IntSetting& setting, int value) {
  return profile_.WriteProfileInt(setting.section, setting.name, value) != FALSE;
}

std::u16string AppSettings::GetText(const TextSetting& setting) const {
  return profile_.GetProfileString(setting.section, setting.name, setting.defaultValue);
}

bool AppSettings::WriteText(const TextSetting& setting, std::u16string_view value) {
  // A view need not end in a null character, so the text is copied before its pointer is handed
  // on.
  const std::u16string text(value);
  return profile_.WriteProfileString(setting.section, setting.name, text.c_str()) != FALSE;
}

int AppSettings::GetSettingsInt(const char16_t* name, int defaultValue) const {
  return static_cast<int>(profile_.GetProfileInt(kSettingsSection, name, defaultValue));
}

bool AppSettings::WriteSettingsInt(const char16_t* name, int value) {
  return profile_.WriteProfileInt(kSettingsSection, name, value) != FALSE;
}

int AppSettings::OmlVersion() const { return GetText(settings::kOmlVersion) == u"2.6" ? 260 : 250; }

std::optional<std::array<COLORREF, 12>> AppSettings::GetColors() const {
  std::vector<BYTE> bytes;
  std::array<COLORREF, 12> colors{};
  // Twelve COLORREF of four bytes make 48; a record of another size is refused whole rather than
  // copied in part.
  if (!profile_.GetProfileBinary(kSettingsSection, settings::kColors, bytes) || bytes.size() != sizeof colors) {
    return std::nullopt;
  }
  std::memcpy(colors.data(), bytes.data(), sizeof colors);
  return colors;
}

bool AppSettings::WriteColors(const std::array<COLORREF, 12>& colors) {
  return profile_.WriteProfileBinary(kSettingsSection, settings::kColors, reinterpret_cast<const BYTE*>(colors.data()),
                                     sizeof colors) != FALSE;
}

// The first request on a profile that never chose a converter answers the dvipdfm form
// and marks the profile; the stored command (default dvipdfmx) is not written, so the
// option page still shows the default until the user sets one.
std::u16string AppSettings::GetDviToPdfCommand(bool* usesDvipdfmx) {
  std::u16string command;
  // Any type other than 1 counts as never chosen.
  if (GetInt(settings::kDviPdfmType) == 1) {
    command = GetText(settings::kDvipdfmCommand);
  } else {
    WriteInt(settings::kDviPdfmType, 1);
    command = settings::kDvipdfmCommand.defaultValue;
    // Turns the default "dvipdfmx %n.dvi" into "dvipdfm %n.dvi", so the flag below comes out false
    // on this first call.
    if (StartsWithNoCase(command, kDvipdfmxProgram)) {
      command.replace(0, kDvipdfmxProgram.size(), kDvipdfmProgram);
    }
  }
  // The longer name is tested, because "dvipdfm" is also the beginning of "dvipdfmx".
  if (usesDvipdfmx != nullptr) *usesDvipdfmx = StartsWithNoCase(command, kDvipdfmxProgram);
  return command;
}

std::u16string AppSettings::GetDviToPsCommand() {
  const std::u16string option = GetText(settings::kDviPskOption);
  if (!option.empty()) {
    // An option "-D 300" is stored as "dvips -D 300" and replaces any command kept before. The
    // placeholder is added below on each call and is not stored.
    const std::u16string moved = std::u16string(kDvipsProgram) + u" " + option;
    profile_.WriteProfileString(kSettingsSection, settings::kDviPskOption.name, nullptr);
    WriteText(settings::kDvipskCommand, moved);
  }
  std::u16string command = GetText(settings::kDvipskCommand);
  const std::size_t at = command.find(kPlaceholder);
  // A placeholder at the very start does not count, since no program name stands before it.
  if (at != std::u16string::npos && at > 0) return command;
  command += u" ";
  command += kPlaceholder;
  ReplaceAll(command, u"  ", u" ");
  return command;
}

}  // namespace app
