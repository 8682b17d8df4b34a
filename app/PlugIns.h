// Import and export plug-ins: shared libraries in the program's plug-in folder that add
// formats to File > Import (commands 2200 + i) and File > Export (2400 + i).
//
// Where they are looked for: "<program folder>/plugin/*.so", then "<program folder>/*.plugin";
// nothing else. Each is opened by its plain file name in that folder (platform/module: no
// search path, no relative name), and a file whose real location lies outside its folder
// (a link leading elsewhere) is passed over, so no library outside the two places is ever
// loaded. The full paths are sorted byte-wise before loading (upper case before lower).
//
// The library interface, C linkage, texts UTF-8 ("Desctiption" is spelled so):
//   int OmlImportDesctiption(int index, char* text, int size, HICON* icon);
//       > 0: import entry `index` exists, its description in text (size 64 with the NUL),
//       its icon (or null) in *icon; 0 or less ends the list. A description's part after
//       its last tab is a shortcut ("Reader\tCtrl+Alt+R").
//   int OmlImport(HWND mainWindow, xml::Document* out, char* path, int size);
//       entry 0; entry i is "OmlImport<i + 1>". Nonzero with a document in *out on success;
//       path (size 512 with the NUL) may receive the file the document came from.
//   int OmlExportDesctiption(int index, char* text, int size, HICON* icon);   as above
//   int OmlExportOptionInt(int index, const char* key, int defaultValue);     optional;
//       keys "ReadMenu", "DataType", "MoveEndCursor", "SaveAfter"
//   int OmlExport(HWND mainWindow, const xml::Document* document, const char* documentPath);
//       entry 0; entry i is "OmlExport<i + 1>". Nonzero on success.
//
// What must stay true: a library cannot make the program read or write past a buffer
// (every text it writes is cut at the buffer's end and at a whole character), nor make the
// loader ask without end (at most kMaxPluginEntries entries of each kind, which is the size
// of each command range); an exception from an entry is caught and told, never ends the
// program. Loaded once at start-up; nothing is unloaded while the program runs.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "app/KeyBindings.h"
#include "platform/win/types.h"
#include "platform/xml/Document.h"

namespace app {

inline constexpr int kFirstImportPluginId = 2200;
inline constexpr int kFirstExportPluginId = 2400;
inline constexpr int kMaxPluginEntries = 100;  // 2200-2299, 2400-2499
inline constexpr int kPluginDescriptionSize = 64;
inline constexpr int kPluginPathSize = 512;
inline constexpr char kPluginFolderName[] = "plugin";

struct ImportPlugin {
  std::string description;  // UTF-8, at most 63 bytes
  HICON icon = nullptr;
  std::filesystem::path library;
  void* entry = nullptr;
};

struct ExportPlugin {
  std::string description;
  HICON icon = nullptr;
  std::filesystem::path library;
  void* entry = nullptr;
  bool readMenu = false;  // listed in the speech menu instead of the Export menu
  int dataType = 0;       // QLRANGEKIND of the document handed over
  bool moveEndCursor = false;
  bool saveAfter = false;  // the document is saved before the export
};

// The plug-in library files of the program folder, in load order.
std::vector<std::filesystem::path> FindPluginLibraries(const std::filesystem::path& programFolder);
// Loads every plug-in of the program folder; true when one entry or more was loaded. Once per
// run: a second call answers as the first did without loading again.
bool LoadPlugins(const std::filesystem::path& programFolder);
// Forgets every entry and unloads the libraries (tests).
void ResetPlugins();

int GetImportPluginCount();
int GetExportPluginCount();
// Null for an index outside the table.
const ImportPlugin* GetImportPlugin(int index);
const ExportPlugin* GetExportPlugin(int index);
std::u16string GetImportPluginDescription(int index);
std::u16string GetExportPluginDescription(int index);
std::filesystem::path GetImportPluginPath(int index);
std::filesystem::path GetExportPluginPath(int index);
HICON GetImportPluginIcon(int index);
HICON GetExportPluginIcon(int index);
bool GetExportPluginReadMenu(int index);
int GetExportPluginDataType(int index);
bool GetExportPluginMoveEndCursor(int index);
bool GetExportPluginSaveAfter(int index);
// The descriptions of both tables, for the key bindings.
sayvane::PluginDescriptions PluginDescriptionTexts();

// The entry called with the main window; false for an index outside the table, a zero
// answer, or an exception (told with "Import Function Error!" in the interface's language).
// *path receives the source file the plug-in named (empty when none, or when what it wrote
// filled the whole buffer and so cannot be a whole path).
bool CallImportPlugin(int index, HWND mainWindow, xml::Document* out, std::string* path, bool japanese = true);
bool CallExportPlugin(int index, HWND mainWindow, const xml::Document& document, const std::string& documentPath,
                      bool japanese = true);

// The status-bar prompt of a plug-in command ("Import Function File [name]"); empty for any
// other command or an entry without a library.
std::u16string PluginCommandPrompt(int id, bool japanese);

// text cut to at most `size` - 1 bytes on a whole UTF-8 character (what a buffer of that size
// holds with its NUL), read up to the first NUL within the buffer.
std::string TextOfBuffer(const char* buffer, std::size_t size);

}  // namespace app
