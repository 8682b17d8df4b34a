#include "app/DesktopRegistration.h"

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

#include "app/AppSettings.h"
#include "app/RegistrationData.h"
#include "platform/profile/AppProfile.h"
#include "platform/text/Encoding.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiConstants.h"
#include "platform/win/ThreadLocale.h"
#include "platform/win/UiText.h"

namespace app {
namespace fs = std::filesystem;

namespace {

enum class Text {
  Registered,
  Unregistered,
  RegisterFailed,
  UnregisterFailed,
  NotWritten,
  NotRemoved,
  NotOurs,
  FolderNotMade
};
constexpr UiText kTexts[] = {
    {u"登録が正常に終了しました", u"Regist Normal End"},
    {u"登録の解除が正常に終了しました", u"Unregist Normal End"},
    {u"登録を完了できませんでした:", u"The registration was not completed:"},
    {u"登録の解除を完了できませんでした:", u"The unregistration was not completed:"},
    {u"書き込めませんでした", u"could not be written"},
    {u"削除できませんでした", u"could not be removed"},
    {u"Sayvaneが書いたファイルではないため、そのままにしました", u"was not written by Sayvane and was left as it is"},
    {u"フォルダーを作れませんでした", u"the folder could not be made"},
};

std::u16string Words(Text which, bool japanese) { return std::u16string(UiTextOf(kTexts, which).In(japanese)); }

std::u16string Failure(const fs::path& file, Text why, bool japanese) {
  return text::Utf8ToUtf16(file.string()) + u": " + Words(why, japanese);
}

std::string Template(std::string_view name) {
  return std::string(SayvaneEmbeddedText(registration_data::kModule, name));
}

// Whether the file exists and carries our mark; false for a missing file.
bool IsOurs(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return content.find(kRegistrationMark) != std::string::npos;
}

// Written whole or not at all: a temporary file beside it, renamed over it once complete.
bool WriteWhole(const fs::path& file, const std::string& content) {
  const fs::path temporary = file.parent_path() / ("." + file.filename().string() + ".new");
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << content;
    out.close();
    if (!out) {
      std::error_code ignored;
      fs::remove(temporary, ignored);
      return false;
    }
  }
  std::error_code ec;
  fs::rename(temporary, file, ec);
  if (ec) fs::remove(temporary, ec);
  return !ec;
}

void WriteOne(const fs::path& file, const std::string& content, bool japanese, RegistrationOutcome& outcome) {
  std::error_code ec;
  if (fs::exists(fs::symlink_status(file, ec)) && !IsOurs(file)) {
    outcome.keptForeign.push_back(file);
    return;
  }
  fs::create_directories(file.parent_path(), ec);
  if (ec) {
    outcome.failures.push_back(Failure(file.parent_path(), Text::FolderNotMade, japanese));
    return;
  }
  if (WriteWhole(file, content)) {
    outcome.written.push_back(file);
  } else {
    outcome.failures.push_back(Failure(file, Text::NotWritten, japanese));
  }
}

void RemoveOne(const fs::path& file, bool japanese, RegistrationOutcome& outcome) {
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(file, ec))) return;
  if (!IsOurs(file)) {
    outcome.keptForeign.push_back(file);
    return;
  }
  if (fs::remove(file, ec) && !ec) {
    outcome.written.push_back(file);
  } else {
    outcome.failures.push_back(Failure(file, Text::NotRemoved, japanese));
  }
}

void Refresh(const fs::path& dataHome, RegistrationOutcome& outcome) {
  outcome.refresh = shell::RefreshDesktopDatabases(dataHome);
  for (const std::string& failure : outcome.refresh.failures) outcome.failures.push_back(text::Utf8ToUtf16(failure));
}

// After the refresh, caches that describe nothing go with what they described: a MIME
// folder whose packages folder is empty holds only update-mime-database's output, and an
// applications folder without a desktop entry holds only update-desktop-database's cache.
// So a folder that registration filled from empty is empty again. A folder with any other
// package or entry keeps its refreshed caches.
bool HasEntryEnding(const fs::path& folder, std::string_view ending) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().filename().string().ends_with(ending)) return true;
  }
  return false;
}

void RemoveIfEmpty(const fs::path& folder) {
  std::error_code ec;
  if (fs::is_directory(folder, ec) && fs::is_empty(folder, ec) && !ec) fs::remove(folder, ec);
}

void RemoveCachesOfNothing(const fs::path& dataHome) {
  std::error_code ec;
  const fs::path mime = dataHome / "mime";
  const fs::path packages = mime / "packages";
  if (fs::is_directory(mime, ec) && !HasEntryEnding(packages, ".xml")) {
    for (fs::directory_iterator it(mime, ec), end; !ec && it != end; it.increment(ec)) {
      if (it->path() == packages) continue;
      std::error_code ignored;
      fs::remove_all(it->path(), ignored);
    }
    RemoveIfEmpty(packages);
    RemoveIfEmpty(mime);
  }
  const fs::path applications = dataHome / "applications";
  if (fs::is_directory(applications, ec) && !HasEntryEnding(applications, ".desktop")) {
    fs::remove(applications / "mimeinfo.cache", ec);
    RemoveIfEmpty(applications);
  }
}

bool NoVisibleScreen() {
  const QString platform = QGuiApplication::platformName();
  return platform.isEmpty() || platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

}  // namespace

fs::path UserDataFolder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data != nullptr && fs::path(data).is_absolute()) return data;
  const char* home = std::getenv("HOME");
  return fs::path(home != nullptr ? home : "/") / ".local/share";
}

fs::path DesktopEntryPath(const fs::path& dataHome) { return dataHome / "applications" / kDesktopEntryFile; }
fs::path MimePackagePath(const fs::path& dataHome) { return dataHome / "mime/packages" / kMimePackageFile; }

std::string DesktopExecArgument(const fs::path& program) {
  const std::string path = program.string();
  std::string argument;
  bool quote = false;
  for (const char c : path) {
    // Reserved characters of the Exec key ask for quotes; inside them ", `, $ and \ take a
    // backslash, and "%" is always doubled.
    if (std::string_view(" \t\n\"'\\><~|&;$*?#()`").find(c) != std::string_view::npos) quote = true;
    if (c == '"' || c == '`' || c == '$' || c == '\\') argument += '\\';
    if (c == '%') argument += '%';
    argument += c;
  }
  if (quote) argument = "\"" + argument + "\"";
  // The key's value is a string: each backslash is written twice once more.
  std::string value;
  for (const char c : argument) {
    if (c == '\\') value += '\\';
    value += c;
  }
  return value;
}

std::string DesktopEntryText(const fs::path& program) {
  std::string entry = Template("sayvane.desktop");
  const auto at = entry.find("@EXEC@");
  if (at != std::string::npos) entry.replace(at, 6, DesktopExecArgument(program));
  return entry;
}

RegistrationOutcome RegisterDesktopEntry(const fs::path& dataHome, const fs::path& program, bool japanese) {
  RegistrationOutcome outcome;
  WriteOne(MimePackagePath(dataHome), Template("sayvane-mime.xml"), japanese, outcome);
  WriteOne(DesktopEntryPath(dataHome), DesktopEntryText(program), japanese, outcome);
  if (!outcome.written.empty()) Refresh(dataHome, outcome);
  return outcome;
}

RegistrationOutcome UnregisterDesktopEntry(const fs::path& dataHome, bool japanese) {
  RegistrationOutcome outcome;
  RemoveOne(MimePackagePath(dataHome), japanese, outcome);
  RemoveOne(DesktopEntryPath(dataHome), japanese, outcome);
  if (!outcome.written.empty()) {
    Refresh(dataHome, outcome);
    RemoveCachesOfNothing(dataHome);
  }
  return outcome;
}

std::u16string RegistrationMessage(const RegistrationOutcome& outcome, Registration which, bool japanese) {
  const bool adding = which == Registration::Register;
  if (outcome.Ok()) return Words(adding ? Text::Registered : Text::Unregistered, japanese);
  std::u16string message = Words(adding ? Text::RegisterFailed : Text::UnregisterFailed, japanese);
  for (const fs::path& file : outcome.keptForeign) message += u"\n" + Failure(file, Text::NotOurs, japanese);
  for (const std::u16string& failure : outcome.failures) message += u"\n" + failure;
  return message;
}

bool InterfaceLanguageIsJapanese() {
  profile::AppProfile settings(kProfileName, kProfileName);
  settings.SetRegistryKey(kRegistryKey);
  const std::u16string stored = settings.GetProfileString(settings::kLanguage.section, settings::kLanguage.name, u"");
  if (stored == u"English" || stored == u"Japanese") return stored == u"Japanese";
  return IsJapaneseLocale(EnvironmentThreadLocale());
}

int RunRegistration(const CommandLine& line, const fs::path& program) {
  const bool japanese = InterfaceLanguageIsJapanese();
  const fs::path dataHome = UserDataFolder();
  const RegistrationOutcome outcome = line.registration == Registration::Register
                                          ? RegisterDesktopEntry(dataHome, program, japanese)
                                          : UnregisterDesktopEntry(dataHome, japanese);
  const std::u16string message = RegistrationMessage(outcome, line.registration, japanese);
  std::fprintf(outcome.Ok() ? stdout : stderr, "%s\n", text::Utf16ToUtf8(message).c_str());
  if (!line.silent && !NoVisibleScreen()) {
    MessageBoxW(nullptr, message.c_str(), u"Sayvane", outcome.Ok() ? MB_ICONINFORMATION : MB_ICONERROR);
  }
  return outcome.Ok() ? 0 : 1;
}

}  // namespace app
