// Read-setting files: where the library finds them, which one is current, and loading
// it (its reading strings and character readings, and ChemicalRead.txt beside it).
//
// A read-setting file is named ReadSetting_*.txt (the scan also takes ReadSetting_*.ini;
// a name holding "ErrorList" is never listed). They lie in ReadSettings/ beside the
// library, in any folder below it, and in the library's folder itself. The current
// file's name and folder are remembered in OrvaneTalker.ini ([Settings] ReadSettingFile,
// ReadSettingPath), with the read mode (ReadMode: Detail, Plain or Smooth).
#pragma once

#include <ctime>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A file of the scan.
struct ReadSettingFileStatus {
  std::filesystem::path path;
  std::filesystem::file_time_type modified;
  std::uintmax_t size = 0;
  bool readOnly = false;
};

// The status of a file as the scan records it; none when it cannot be read.
std::optional<ReadSettingFileStatus> ReadSettingFileStatusOf(const std::filesystem::path& path);

// Fills the context's folder list from the library's folder: the folder itself when it
// holds ReadSetting.txt, again when it holds a ReadSetting_*.txt, then ReadSettings/
// when that holds one. The number of folders; 0 when no read-setting file was found.
int BuildReadSettingFolderList();
// Appends every read-setting file under folder (default: ReadSettings/ beside the
// library), sub-folders included, without repeating a path; the list ends sorted by
// path, case-free. The number appended.
int ScanReadSettingFiles(std::vector<ReadSettingFileStatus>& list,
                         const std::optional<std::filesystem::path>& folder = std::nullopt);
// Makes a file current and loads it. No path: the remembered file (by name in the
// folder list, else by remembered folder and name), else the first ReadSetting_*.txt of
// the first folder. With remember, the file's name and folder are written to the
// settings when they changed. False when no file could be made current (a given path
// that does not exist is told to the user, and nothing changes).
bool LoadReadSetting(const std::optional<std::filesystem::path>& path, bool remember);
// Whether a file name matches a pattern of "*" and "?" without regard to ASCII case.
bool MatchesFilePattern(std::u16string_view name, std::u16string_view pattern);

extern "C" {
// The current file's path into buffer (at most size - 1 characters, always terminated);
// the length copied.
int OrvaneVXR_GetReadTableFileA(char* buffer, int size);
int OrvaneVXR_GetReadTableFileW(char16_t* buffer, int size);
// Loads the current file again, with everything. Always 0.
int OrvaneVXR_ReadTableReload();
}
// With a pattern: the first listed file whose name matches it becomes current. True when
// one matched.
bool SelectReadSettingByPattern(std::u16string_view pattern);

// The language a read-setting file declares ([Settings] language: "日本語", "English"),
// empty when it declares none.
std::u16string ReadSettingLanguage(const std::filesystem::path& file);
// Whether a declared language is Japanese ("日本語", "Japanese", "ja...") or English
// ("English", "en...").
bool IsReadSettingLanguage(std::u16string_view language, bool japanese);
// Makes a read-setting file in the language current: the current file when it is in
// that language, else the first one found (by path) that declares it. False when there
// is none, and the current file stays.
bool SelectReadSettingForLanguage(bool japanese);
// Makes the listed read-setting file of that file name (ASCII case-free) current; true
// when it is current now.
bool SelectReadSettingByName(std::u16string_view fileName);
// The current read-setting file's name without its folder; empty when none.
std::u16string CurrentReadSettingName();
