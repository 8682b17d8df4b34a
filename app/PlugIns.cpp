/*
 * Finds the plug-in libraries of the program folder, asks each one which import and export entries
 * it has, and runs those entries on request. LoadPlugins fills one shared set of tables, taking
 * the files in the sorted order of FindPluginLibraries. The getters, the prompt and the two Call
 * functions then look entries up there by table index, so they find nothing until loading is done.
 * Texts coming from a library pass through fixed buffers and are cut to size here, and exceptions
 * thrown by its functions are caught here.
 */
#include "app/PlugIns.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <memory>
#include <system_error>

#include "platform/module/Module.h"
#include "platform/text/Encoding.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiConstants.h"
#include "platform/win/UiText.h"

namespace app {
namespace fs = std::filesystem;

namespace {

using DescriptionFn = int (*)(int index, char* text, int size, HICON* icon);
using ImportFn = int (*)(HWND mainWindow, xml::Document* out, char* path, int size);
using ExportOptionFn = int (*)(int index, const char* key, int defaultValue);
using ExportFn = int (*)(HWND mainWindow, const xml::Document* document, const char* documentPath);

// Each value names the kTexts row at the same position, so the two lists are changed together. The
// two prompt rows must keep their "%s", which Prompt replaces.
enum class Text { ImportError, ExportError, ImportPrompt, ExportPrompt };
constexpr UiText kTexts[] = {
    {u"インポート関数でエラーが発生しました。", u"Import Function Error!"},
    {u"エクスポート関数でエラーが発生しました。", u"Export Function Error!"},
    {u"インポート関数ファイル [%s]", u"Import Function File [%s]"},
    {u"エクスポート関数ファイル [%s]", u"Export Function File [%s]"},
};

// `loaded` is kept apart from `result` so that a run that found no plug-in still counts as done.
// The entries hold bare pointers into the libraries, so a library has to stay in `libraries` as
// long as one of its entries is listed.
struct PluginTables {
  bool loaded = false;
  bool result = false;
  std::vector<module::Library> libraries;
  std::vector<ImportPlugin> imports;
  std::vector<ExportPlugin> exports;
};

// Built on first use and shared by every function below; changes made through the reference are
// seen by all of them.
PluginTables& Tables() {
  static PluginTables tables;
  return tables;
}

// "OmlImport" for entry 0, "OmlImport<i + 1>" after it.
std::string EntryName(const char* stem, int index) {
  // Index 1 gives "OmlImport2": the number in the name is one higher than the index, and no
  // library function is looked up as "OmlImport1".
  return index == 0 ? std::string(stem) : std::string(stem) + std::to_string(index + 1);
}

// A file of `folder` that really lies there: a link leading elsewhere is not one.
bool LiesIn(const fs::path& file, const fs::path& folder) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return false;
  const fs::path real = fs::canonical(file, ec);
  if (ec) return false;
  // The folder is resolved too, so a program folder reached through a link still matches the real
  // parent of its own files.
  const fs::path realFolder = fs::canonical(folder, ec);
  return !ec && real.parent_path() == realFolder;
}

// Appends to `paths` without clearing it, so one vector can gather several folders. A folder that
// is missing or can't be read sets `ec` and adds nothing; an error halfway ends the walk with what
// was found so far.
void Collect(const fs::path& folder, std::string_view suffix, std::vector<fs::path>& paths) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // The size test passes over a file whose whole name is the suffix, such as ".so".
    if (name.size() <= suffix.size() || !name.ends_with(suffix)) continue;
    if (LiesIn(it->path(), folder)) paths.push_back(it->path());
  }
}

// The descriptions of one kind, index 0, 1, ... while the library answers > 0, up to the
// size of the command range and while the table has room (a library answering > 0 for
// every index, its entry functions missing, must not keep the start waiting); `add` takes
// each index with its description and icon.
template <typename Add>
void AskDescriptions(DescriptionFn describe, std::size_t& tableSize, Add add) {
  // Two limits work together: `index` bounds the questions put to one library, `tableSize` the
  // entries gathered from all of them. With 98 entries in the table, a library can add two more
  // before the loop stops. `tableSize` is a reference because `add` raises it as entries are
  // accepted.
  for (int index = 0; index < kMaxPluginEntries && tableSize < static_cast<std::size_t>(kMaxPluginEntries); ++index) {
    std::array<char, kPluginDescriptionSize> text{};
    HICON icon = nullptr;
    // The buffer is zeroed anew for each index, so a library that answers > 0 without writing a
    // text gives an empty description, not the one before it.
    if (describe(index, text.data(), static_cast<int>(text.size()), &icon) <= 0) break;
    add(index, TextOfBuffer(text.data(), text.size()), icon);
  }
}

// Asks one library for its import entries, then its export entries, and appends them to the
// tables. Either description function may be missing, which leaves out that kind only. A library
// that can't be opened adds nothing.
void LoadLibraryEntries(const fs::path& path, PluginTables& tables) {
  module::Library library = module::Library::OpenInFolder(path.parent_path(), path.filename().u16string());
  if (!library) return;
  try {
    if (auto describe = reinterpret_cast<DescriptionFn>(library.Symbol("OmlImportDesctiption"))) {
      std::size_t size = tables.imports.size();
      AskDescriptions(describe, size, [&](int index, std::string text, HICON icon) {
        void* entry = library.Symbol(EntryName("OmlImport", index));
        if (entry == nullptr) return;  // only this index is left out
        // The table position can differ from the library's own index. If a first library describes
        // 0, 1 and 2 but has no "OmlImport2", its third entry lands at position 1, still with the
        // pointer to "OmlImport3". Commands count by table position, so calls go through the
        // stored pointer and not through a name built again.
        tables.imports.push_back({std::move(text), icon, path, entry});
        size = tables.imports.size();
      });
    }
    if (auto describe = reinterpret_cast<DescriptionFn>(library.Symbol("OmlExportDesctiption"))) {
      auto option = reinterpret_cast<ExportOptionFn>(library.Symbol("OmlExportOptionInt"));
      std::size_t size = tables.exports.size();
      AskDescriptions(describe, size, [&](int index, std::string text, HICON icon) {
        void* entry = library.Symbol(EntryName("OmlExport", index));
        if (entry == nullptr) return;
        ExportPlugin plugin{std::move(text), icon, path, entry};
        // Without the option function the defaults of ExportPlugin stand. The function is asked
        // with the library's own index, not the table position.
        if (option != nullptr) {
          plugin.readMenu = option(index, "ReadMenu", 0) != 0;
          plugin.dataType = option(index, "DataType", 0);
          plugin.moveEndCursor = option(index, "MoveEndCursor", 0) != 0;
          plugin.saveAfter = option(index, "SaveAfter", 0) != 0;
        }
        tables.exports.push_back(std::move(plugin));
        size = tables.exports.size();
      });
    }
  } catch (...) {
    // A library that throws while describing itself keeps what it described before.
  }
  // Loaded it stays, entries or none: its entries point into it.
  tables.libraries.push_back(std::move(library));
}

void TellFailure(Text which, bool japanese) {
  const std::u16string text(UiTextOf(kTexts, which).In(japanese));
  MessageBoxW(nullptr, text.c_str(), u"Sayvane", MB_TOPMOST | MB_TASKMODAL | MB_ICONERROR);
}

// The pattern must contain "%s": without it find gives npos and replace throws. For a library file
// reader.so the English import prompt is "Import Function File [reader.so]".
std::u16string Prompt(Text which, const fs::path& library, bool japanese) {
  std::u16string pattern(UiTextOf(kTexts, which).In(japanese));
  pattern.replace(pattern.find(u"%s"), 2, library.filename().u16string());
  return pattern;
}

}  // namespace

// A text with a NUL inside the buffer is returned as it stands up to that NUL. Only one that ran
// to the end is shortened, first to size - 1 bytes and then by any character left incomplete. With
// size 4 and the bytes 'a', 'b', E3, 81, the first cut leaves "ab" and E3; E3 starts a three-byte
// character of which one byte is there, so the result is "ab".
std::string TextOfBuffer(const char* buffer, std::size_t size) {
  if (buffer == nullptr || size == 0) return {};
  const void* nul = std::memchr(buffer, '\0', size);
  std::size_t length = nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - buffer) : size - 1;
  std::string text(buffer, length);
  if (nul == nullptr) {
    // Cut inside a character: drop its lead and continuation bytes.
    std::size_t end = text.size();
    while (end > 0 && (static_cast<unsigned char>(text[end - 1]) & 0xC0) == 0x80) --end;
    if (end > 0 && static_cast<unsigned char>(text[end - 1]) >= 0xC0) {
      const unsigned char lead = static_cast<unsigned char>(text[end - 1]);
      // The lead byte tells the length of its character. When all of its bytes are present,
      // nothing is dropped.
      const std::size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
      if (text.size() - (end - 1) < need) text.resize(end - 1);
    }
  }
  return text;
}

// The result mixes both folders, since the sort runs over full paths: "/p/a.plugin" comes before
// "/p/plugin/b.so", and that before "/p/z.plugin". This order decides the table positions and with
// them the command ids, so a new library can shift the entries of those sorted after it.
std::vector<fs::path> FindPluginLibraries(const fs::path& programFolder) {
  std::vector<fs::path> paths;
  Collect(programFolder / kPluginFolderName, ".so", paths);
  Collect(programFolder, ".plugin", paths);
  // Byte-wise on the full paths, as unsigned bytes.
  std::sort(paths.begin(), paths.end(), [](const fs::path& a, const fs::path& b) {
    const std::string& x = a.native();
    const std::string& y = b.native();
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), [](char l, char r) {
      // Where char is signed, a plain comparison would put the bytes of non-ASCII names before the
      // ASCII ones.
      return static_cast<unsigned char>(l) < static_cast<unsigned char>(r);
    });
  });
  return paths;
}

bool LoadPlugins(const fs::path& programFolder) {
  PluginTables& tables = Tables();
  if (tables.loaded) return tables.result;
  // Set before the folder is checked, so a call with a relative folder uses up the one load as
  // well: later calls answer false until ResetPlugins.
  tables.loaded = true;
  if (!programFolder.is_absolute()) return false;
  for (const fs::path& path : FindPluginLibraries(programFolder)) LoadLibraryEntries(path, tables);
  tables.result = !tables.imports.empty() || !tables.exports.empty();
  return tables.result;
}

// The entries go before the libraries they point into. Pointers got earlier from GetImportPlugin
// or GetExportPlugin are no longer valid after this.
void ResetPlugins() {
  PluginTables& tables = Tables();
  tables.imports.clear();
  tables.exports.clear();
  tables.libraries.clear();
  tables.loaded = false;
  tables.result = false;
}

int GetImportPluginCount() { return static_cast<int>(Tables().imports.size()); }
int GetExportPluginCount() { return static_cast<int>(Tables().exports.size()); }

// The pointer leads into the vector itself, so it holds only until the tables are loaded or reset.
const ImportPlugin* GetImportPlugin(int index) {
  const auto& imports = Tables().imports;
  return index >= 0 && index < static_cast<int>(imports.size()) ? &imports[static_cast<std::size_t>(index)] : nullptr;
}

const ExportPlugin* GetExportPlugin(int index) {
  const auto& exports = Tables().exports;
  return index >= 0 && index < static_cast<int>(exports.size()) ? &exports[static_cast<std::size_t>(index)] : nullptr;
}

std::u16string GetImportPluginDescription(int index) {
  const ImportPlugin* plugin = GetImportPlugin(index);
  return plugin != nullptr ? text::Utf8ToUtf16(plugin->description) : std::u16string();
}
std::u16string GetExportPluginDescription(int index) {
  const ExportPlugin* plugin = GetExportPlugin(index);
  return plugin != nullptr ? text::Utf8ToUtf16(plugin->description) : std::u16string();
}
fs::path GetImportPluginPath(int index) {
  const ImportPlugin* plugin = GetImportPlugin(index);
  return plugin != nullptr ? plugin->library : fs::path();
}
fs::path GetExportPluginPath(int index) {
  const ExportPlugin* plugin = GetExportPlugin(index);
  return plugin != nullptr ? plugin->library : fs::path();
}
HICON GetImportPluginIcon(int index) {
  const ImportPlugin* plugin = GetImportPlugin(index);
  return plugin != nullptr ? plugin->icon : nullptr;
}
HICON GetExportPluginIcon(int index) {
  const ExportPlugin* plugin = GetExportPlugin(index);
  return plugin != nullptr ? plugin->icon : nullptr;
}
bool GetExportPluginReadMenu(int index) {
  const ExportPlugin* plugin = GetExportPlugin(index);
  return plugin != nullptr && plugin->readMenu;
}
// An index outside the table answers 0, the same as an entry that set no data type.
int GetExportPluginDataType(int index) {
  const ExportPlugin* plugin = GetExportPlugin(index);
  return plugin != nullptr ? plugin->dataType : 0;
}
bool GetExportPluginMoveEndCursor(int index) {
  const ExportPlugin* plugin = GetExportPlugin(index);
  return plugin != nullptr && plugin->moveEndCursor;
}
bool GetExportPluginSaveAfter(int index) {
  const ExportPlugin* plugin = GetExportPlugin(index);
  return plugin != nullptr && plugin->saveAfter;
}

// Position i in each list is table index i, so the lists line up with the command ids 2200 + i and
// 2400 + i.
sayvane::PluginDescriptions PluginDescriptionTexts() {
  sayvane::PluginDescriptions texts;
  for (const ImportPlugin& plugin : Tables().imports) texts.imports.push_back(text::Utf8ToUtf16(plugin.description));
  for (const ExportPlugin& plugin : Tables().exports) texts.exports.push_back(text::Utf8ToUtf16(plugin.description));
  return texts;
}

// The answer and the path are separate results: an entry that answers zero can still leave a name
// in *path. After an exception, or for an index outside the table, *path is empty.
bool CallImportPlugin(int index, HWND mainWindow, xml::Document* out, std::string* path, bool japanese) {
  const ImportPlugin* plugin = GetImportPlugin(index);
  if (path != nullptr) path->clear();
  if (plugin == nullptr || out == nullptr) return false;
  // Zeroed, so an entry that writes no path leaves an empty string.
  std::array<char, kPluginPathSize> buffer{};
  int answer = 0;
  try {
    answer = reinterpret_cast<ImportFn>(plugin->entry)(mainWindow, out, buffer.data(), static_cast<int>(buffer.size()));
  } catch (...) {
    TellFailure(Text::ImportError, japanese);
    return false;
  }
  // A path that filled the whole buffer has lost its end: it names no file.
  if (path != nullptr && std::memchr(buffer.data(), '\0', buffer.size() - 1) != nullptr) *path = buffer.data();
  return answer != 0;
}

// The document is handed over as const and by address, so the caller keeps it and it must live
// until the entry returns.
bool CallExportPlugin(int index, HWND mainWindow, const xml::Document& document, const std::string& documentPath,
                      bool japanese) {
  const ExportPlugin* plugin = GetExportPlugin(index);
  if (plugin == nullptr) return false;
  // Every entry is guarded, "[DEBUG]" ones too: an exception let through would end the
  // program with the user's document unsaved.
  try {
    return reinterpret_cast<ExportFn>(plugin->entry)(mainWindow, &document, documentPath.c_str()) != 0;
  } catch (...) {
    TellFailure(Text::ExportError, japanese);
    return false;
  }
}

// Turns the command id back into a table index: 2403 lies in the export range and asks for export
// entry 3. An id in range with no entry behind it gives an empty path and so an empty prompt.
std::u16string PluginCommandPrompt(int id, bool japanese) {
  if (id >= kFirstExportPluginId && id < kFirstExportPluginId + kMaxPluginEntries) {
    const fs::path library = GetExportPluginPath(id - kFirstExportPluginId);
    return library.empty() ? std::u16string() : Prompt(Text::ExportPrompt, library, japanese);
  }
  if (id >= kFirstImportPluginId && id < kFirstImportPluginId + kMaxPluginEntries) {
    const fs::path library = GetImportPluginPath(id - kFirstImportPluginId);
    return library.empty() ? std::u16string() : Prompt(Text::ImportPrompt, library, japanese);
  }
  return {};
}

}  // namespace app
