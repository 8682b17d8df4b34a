/*
 * Finds the read-setting files on disk, settles which one is current and loads it into the reading
 * tables. The shared SpeechContext carries the state: the library folder, the folder list, the
 * current file, the read mode and a generation counter. BuildReadSettingFolderList fills the
 * folder list that the remembered choice and the choice by language walk, so it has to run before
 * them. The choice by name or pattern scans ReadSettings/ below the library folder instead. A
 * newly chosen file goes through LoadReadSetting, which refills the tables and can store the
 * choice in the profile for the next start.
 */
#include "speech/ReadSettingFiles.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#include "platform/codetable/Glyphbank.h"
#include "platform/profile/IniCache.h"
#include "platform/text/Encoding.h"
#include "platform/ui/MessageBox.h"
#include "platform/win/UiText.h"
#include "speech/FormulaReadDefine.h"
#include "speech/MathReadTable.h"
#include "speech/ReadStrings.h"
#include "speech/SpeechContext.h"
#include "speech/SpeechHelpers.h"

namespace fs = std::filesystem;

namespace {

constexpr char16_t kSettings[] = u"Settings";

// Folds A to Z alone; other letters, full-width ones included, are compared as they stand.
char16_t FoldAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

std::u16string Folded(std::u16string_view s) {
  std::u16string out(s);
  for (char16_t& c : out) c = FoldAscii(c);
  return out;
}

std::u16string NameOf(const fs::path& p) { return text::Utf8ToUtf16(p.filename().string()); }

bool IsReadSettingName(std::u16string_view name, bool iniToo) {
  // ReadSetting_ErrorList.txt would fit the pattern below, so such names are turned away first.
  if (name.find(u"ErrorList") != std::u16string_view::npos) return false;
  return MatchesFilePattern(name, u"ReadSetting_*.txt") || (iniToo && MatchesFilePattern(name, u"ReadSetting_*.ini"));
}

// The first ReadSetting_*.txt of a folder, by name; empty when none.
fs::path FirstReadSettingIn(const fs::path& folder) {
  std::error_code ec;
  std::vector<fs::path> found;
  // A folder that cannot be opened sets ec and gives an end iterator, so the loop does not run and
  // the result is empty.
  for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
    if (e.is_regular_file(ec) && IsReadSettingName(NameOf(e.path()), false)) found.push_back(e.path());
  }
  if (found.empty()) return {};
  // Directory order is unspecified; sorting makes the pick the same on each run.
  std::sort(found.begin(), found.end());
  return found.front();
}

bool IsFile(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

// The match is exact, so an unknown or differently spelled mode falls back to plain.
int ReadModeOfText(const std::u16string& text) {
  if (text == u"Detail") return kReadModeDetailed;
  if (text == u"Smooth") return kReadModeSmooth;
  return kReadModePlain;
}

// The file made current by the remembered name and folder, or the first folder's first
// file; empty when none.
fs::path ChooseRemembered() {
  SpeechContext& s = Speech();
  const std::u16string file = s.profile.GetProfileString(kSettings, u"ReadSettingFile", u"");
  const std::u16string folder = s.profile.GetProfileString(kSettings, u"ReadSettingPath", u"");
  if (!file.empty()) {
    // The listed folders are tried in order before the stored one, so a file of the same name in
    // an earlier folder wins.
    for (const fs::path& f : s.readSettingFolders) {
      const fs::path candidate = f / text::Utf16ToUtf8(file);
      if (IsFile(candidate)) return candidate;
    }
    if (!folder.empty()) {
      // The stored folder is relative to the library's. With /lib and "./ReadSettings" the join
      // gives /lib/./ReadSettings/name, and normalizing drops the "./", so the path compares equal
      // to one found by a scan, since paths are compared as text.
      const fs::path candidate = (s.libraryFolder / text::Utf16ToUtf8(folder) / text::Utf16ToUtf8(file)).lexically_normal();
      if (IsFile(candidate)) return candidate;
    }
  }
  if (!s.readSettingFolders.empty()) return FirstReadSettingIn(s.readSettingFolders.front());
  return {};
}

// The messages of this unit, each followed by a file's path.
enum class Message { NoCodeTable, NoCharacterReadings, MissingFile };
constexpr UiText kMessages[] = {
    {u"文字コード表を読み込めないため、記号の読みを使えません。\n",
     u"The character code table cannot be loaded, so symbols cannot be read by their names.\n"},
    {u"読み上げ定義ファイルに文字の読み([MathReadingCharacters])がありません。\n",
     u"The read-setting file holds no character readings ([MathReadingCharacters]).\n"},
    {u"指定された読み上げ定義ファイルは存在しません。\n", u"The read-setting file does not exist:\n"},
};

void ShowPathError(Message message, const fs::path& file) {
  const std::u16string text =
      std::u16string(UiTextOf(kMessages, message).In(IsJapaneseThreadLocale())) + text::Utf8ToUtf16(file.string());
  MessageBoxW(nullptr, text.c_str(), u"Sayvane", MB_OK | MB_ICONERROR);
}

// Without character readings every symbol would be spoken by its code-table name: the
// user is told at once, instead of hearing "leftpar" later.
void ReportUnreadableCharacters(const fs::path& file, bool codeTableLoaded) {
  ShowPathError(codeTableLoaded ? Message::NoCharacterReadings : Message::NoCodeTable, file);
}

// The size counts buffer elements (bytes or UTF-16 units) including the terminator. With size 5,
// "abcdefg" is cut to "abcd" and 4 is returned; the zero fill beforehand supplies the terminator.
int CopyPath(const fs::path& path, auto* buffer, int size, auto convert) {
  if (buffer == nullptr || size <= 0) return 0;
  std::fill(buffer, buffer + size, 0);
  const auto text = convert(path.string());
  const int n = std::min(static_cast<int>(text.size()), size - 1);
  std::copy(text.begin(), text.begin() + n, buffer);
  return n;
}

}  // namespace

// For "a.b.txt" against "*.txt", the star first takes nothing, then "a"; the "." at 1 matches but
// "b" does not fit "t", so the star grows to "a.b" and ".txt" matches to the end.
bool MatchesFilePattern(std::u16string_view name, std::u16string_view pattern) {
  // Iterative wildcard match with one backtrack point for the last "*".
  std::size_t n = 0, p = 0, star = std::u16string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == u'?' || FoldAscii(pattern[p]) == FoldAscii(name[n]))) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == u'*') {
      star = p++;
      mark = n;
    } else if (star != std::u16string_view::npos) {
      // Lets the last star swallow one more unit and retries the pattern right after it. Earlier
      // stars need no retry, because their shortest match leaves the most of the name for the
      // rest.
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  // Pattern left over means the name ended too early: "ReadSetting_" against "ReadSetting_*.txt"
  // still has ".txt" to match.
  return p == pattern.size();
}

std::optional<ReadSettingFileStatus> ReadSettingFileStatusOf(const fs::path& path) {
  std::error_code error;
  ReadSettingFileStatus status;
  status.path = path;
  status.modified = fs::last_write_time(path, error);
  // Asked only after the time was read, because a successful call clears the error code and would
  // hide the earlier failure.
  if (!error) status.size = fs::file_size(path, error);
  if (error) return std::nullopt;
  const fs::file_status file = fs::status(path, error);
  if (error) return std::nullopt;
  // Judged by the owner's write bit alone, not by whether this process may write the file.
  status.readOnly = (file.permissions() & fs::perms::owner_write) == fs::perms::none;
  return status;
}

int BuildReadSettingFolderList() {
  SpeechContext& s = Speech();
  s.readSettingFolders.clear();
  const fs::path& folder = s.libraryFolder;
  // The library's own folder goes in ahead of ReadSettings/, which gives it precedence when a
  // remembered name exists in both.
  if (IsFile(folder / "ReadSetting.txt")) s.readSettingFolders.push_back(folder);
  if (!FirstReadSettingIn(folder).empty()) s.readSettingFolders.push_back(folder);
  if (!FirstReadSettingIn(folder / "ReadSettings").empty()) s.readSettingFolders.push_back(folder / "ReadSettings");
  return static_cast<int>(s.readSettingFolders.size());
}

// Adds to what list already holds, so several folders can be gathered by repeated calls; the
// result counts only the new entries. A root that cannot be opened adds none.
int ScanReadSettingFiles(std::vector<ReadSettingFileStatus>& list, const std::optional<fs::path>& folder) {
  const fs::path root = folder.value_or(Speech().libraryFolder / "ReadSettings");
  int added = 0;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const fs::directory_entry& e = *it;
    // Kept apart from ec, which ends the walk: a single entry that cannot be examined is just
    // passed over.
    std::error_code fileError;
    if (!e.is_regular_file(fileError) || !IsReadSettingName(NameOf(e.path()), true)) continue;
    std::optional<ReadSettingFileStatus> status = ReadSettingFileStatusOf(e.path());
    if (!status) continue;
    // Paths differing only in the case of A to Z count as one entry, and the one already listed
    // stays.
    const std::u16string key = Folded(text::Utf8ToUtf16(status->path.string()));
    const bool known = std::any_of(list.begin(), list.end(), [&](const ReadSettingFileStatus& r) {
      return Folded(text::Utf8ToUtf16(r.path.string())) == key;
    });
    if (known) continue;
    list.push_back(std::move(*status));
    ++added;
  }
  // Sorts the whole list, earlier entries included. The choices by pattern and by language take
  // the first match, so this order decides which file they load.
  std::sort(list.begin(), list.end(), [](const ReadSettingFileStatus& a, const ReadSettingFileStatus& b) {
    return Folded(text::Utf8ToUtf16(a.path.string())) < Folded(text::Utf8ToUtf16(b.path.string()));
  });
  return added;
}

// Without a path the remembered file is chosen; with one, that file becomes current. A missing
// file leaves the previous one current, whereas finding no remembered file leaves the current path
// empty.
bool LoadReadSetting(const std::optional<fs::path>& path, bool remember) {
  SpeechContext& s = Speech();
  // Raised before anything can fail, so a call that returns false has moved it too.
  ++s.readingGeneration;
  // The path already current skips this block and is loaded again, which is how a reload after
  // editing works.
  if (path && *path != s.currentReadSetting) {
    if (!IsFile(*path)) {
      ShowPathError(Message::MissingFile, *path);
      return false;
    }
    s.currentReadSetting = *path;
  }
  // Has to be set before LoadReadStrings, which is given the mode.
  s.readMode = ReadModeOfText(s.profile.GetProfileString(kSettings, u"ReadMode", u"Plain"));
  if (!path) {
    s.currentReadSetting = ChooseRemembered();
    if (s.currentReadSetting.empty()) return false;
  }
  const std::u16string file = text::Utf8ToUtf16(s.currentReadSetting.string());
  LoadReadStrings(file, s.readMode);
  const bool characters = LoadCharReadTables(s.currentReadSetting.string());  // with ChemicalRead.txt beside it
  LoadFormulaReadDefines(s.currentReadSetting);                                // the same two files
  // An empty code table and a file without character readings both end here; nCodeCount tells
  // which message fits. The file stays current and the call still returns true.
  if (!characters) ReportUnreadableCharacters(s.currentReadSetting, nCodeCount > 0);
  if (remember) {
    const std::u16string name = NameOf(s.currentReadSetting);
    std::error_code ec;
    fs::path relative = fs::relative(s.currentReadSetting.parent_path(), s.libraryFolder, ec);
    // "./ReadSettings": the folder relative to the library's, as the file was found.
    std::u16string folder;
    if (!ec && !relative.empty()) {
      // For /lib, a file in /lib/ReadSettings gives "./ReadSettings", one in /lib itself ".", and
      // one in /other "./../other". ChooseRemembered joins these to the library folder again; an
      // empty string tells it there is no stored folder.
      const std::string r = relative.lexically_normal().generic_string();
      folder = text::Utf8ToUtf16(r == "." ? r : "./" + r);
    }
    // The profile is written only when the name or folder changed, and then both together, since
    // they are read back as a pair.
    if (name != s.profile.GetProfileString(kSettings, u"ReadSettingFile", u"") ||
        folder != s.profile.GetProfileString(kSettings, u"ReadSettingPath", u"")) {
      s.profile.WriteProfileString(kSettings, u"ReadSettingFile", name.c_str());
      s.profile.WriteProfileString(kSettings, u"ReadSettingPath", folder.c_str());
    }
  }
  return true;
}

std::u16string ReadSettingLanguage(const fs::path& file) {
  const auto ini = profile::IniCache::Load(file);
  if (!ini) return {};
  const std::optional<std::u16string_view> value = ini->FindValue(kSettings, u"language");
  // Copied into a string because the view must not outlive ini, which ends with this function.
  return value ? std::u16string(*value) : std::u16string();
}

bool IsReadSettingLanguage(std::u16string_view language, bool japanese) {
  const std::u16string folded = Folded(language);
  // The prefix test accepts forms such as "ja-JP" or "en_US". An empty language fits neither, so a
  // file that states none is not chosen by language.
  const bool isJapanese = folded == u"日本語" || folded == u"japanese" || folded.starts_with(u"ja");
  const bool isEnglish = folded == u"english" || folded.starts_with(u"en");
  return japanese ? isJapanese : isEnglish;
}

bool SelectReadSettingForLanguage(bool japanese) {
  SpeechContext& s = Speech();
  if (!s.currentReadSetting.empty() && IsReadSettingLanguage(ReadSettingLanguage(s.currentReadSetting), japanese)) {
    return true;
  }
  std::vector<ReadSettingFileStatus> list;
  for (const fs::path& folder : s.readSettingFolders) {
    // The library's own folder only at its top; ReadSettings/ with its sub-folders.
    if (folder == s.libraryFolder) {
      std::vector<ReadSettingFileStatus> top;
      ScanReadSettingFiles(top, folder);
      for (ReadSettingFileStatus& f : top) {
        // The scan also descends into ReadSettings/ and other sub-folders; the parent test drops
        // what it found there.
        if (f.path.parent_path() == folder) list.push_back(std::move(f));
      }
    } else {
      ScanReadSettingFiles(list, folder);
    }
  }
  for (const ReadSettingFileStatus& f : list) {
    // Scans list .ini files as well, but only .txt files are candidates here. The first one in the
    // wanted language ends the search, whether or not it loads.
    if (f.path.extension() != ".txt" || !IsReadSettingLanguage(ReadSettingLanguage(f.path), japanese)) continue;
    return LoadReadSetting(f.path, true);
  }
  return false;
}

bool SelectReadSettingByName(std::u16string_view fileName) {
  // Wildcards are refused because the name is passed on as a pattern and could otherwise match
  // some other file.
  if (fileName.empty() || fileName.find_first_of(u"*?") != std::u16string_view::npos) return false;
  // Compares the file name alone, so a current file outside ReadSettings/ also counts and is not
  // loaded again.
  if (Folded(NameOf(Speech().currentReadSetting)) == Folded(fileName)) return true;
  return SelectReadSettingByPattern(fileName);
}

std::u16string CurrentReadSettingName() {
  return Speech().currentReadSetting.empty() ? std::u16string() : NameOf(Speech().currentReadSetting);
}

bool SelectReadSettingByPattern(std::u16string_view pattern) {
  std::vector<ReadSettingFileStatus> list;
  ScanReadSettingFiles(list);
  for (const ReadSettingFileStatus& f : list) {
    if (!MatchesFilePattern(NameOf(f.path), pattern)) continue;
    // A match that is already current is left as loaded; reloading it is the job of
    // OrvaneVXR_ReadTableReload.
    if (f.path != Speech().currentReadSetting) LoadReadSetting(f.path, true);
    return true;
  }
  return false;
}

extern "C" {

int OrvaneVXR_GetReadTableFileA(char* buffer, int size) {
  return CopyPath(Speech().currentReadSetting, buffer, size, [](const std::string& s) { return s; });
}

int OrvaneVXR_GetReadTableFileW(char16_t* buffer, int size) {
  return CopyPath(Speech().currentReadSetting, buffer, size, [](const std::string& s) { return text::Utf8ToUtf16(s); });
}

int OrvaneVXR_ReadTableReload() {
  // Passing the current path forces a reload of that file; passing no path would go back to the
  // remembered one.
  LoadReadSetting(Speech().currentReadSetting, true);
  return 0;
}

}  // extern "C"
