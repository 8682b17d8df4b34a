#include "texinterp/TexInterpreterLibrary.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/module/Module.h"
#include "platform/profile/ProfilePaths.h"
#include "platform/text/Encoding.h"
#include "texinterp/TexTableData.h"
#include "texinterp/TexTables.h"

namespace fs = std::filesystem;

namespace {

// An object of the library itself, whose address names the library's file.
const char kLibraryMarker = 0;

// Why the last start was refused: no reason, the library's folder unknown, or a table
// file unreadable (its path kept for the message).
enum class Refusal { None, NoFolder, UnreadableTable };
struct StartRefusal {
  Refusal reason = Refusal::None;
  std::u16string path;
};

StartRefusal& StartError() {
  static StartRefusal error;
  return error;
}

const SayvaneEmbeddedFile* EmbeddedTable(std::string_view name) {
  const SayvaneEmbeddedModule& module = tex_table_data::kModule;
  for (std::size_t i = 0; i < module.count; ++i) {
    if (name == module.files[i].name) return &module.files[i];
  }
  return nullptr;
}

// Writes the shipped bytes through a temporary file renamed over the old one, so that a
// write that fails halfway (a full disk) leaves the user's file as it was, and a reader
// in another process starting at the same time sees the old file or the new one whole.
void WriteTable(const fs::path& file, const SayvaneEmbeddedFile& data) {
  fs::path temporary = file;
  // Distinct per writer (a clock tick), so two starting processes never share one.
  temporary += "." + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + ".new";
  std::FILE* out = std::fopen(temporary.c_str(), "wb");
  if (out == nullptr) return;
  bool ok = data.size == 0 || std::fwrite(data.data, 1, data.size, out) == data.size;
  ok = std::fclose(out) == 0 && ok;
  std::error_code ec;
  if (ok) fs::rename(temporary, file, ec);
  if (!ok || ec) fs::remove(temporary, ec);
}

// A table file is (re)written when it is missing or older than the library, so that a
// user's edits survive restarts and a new build brings its new tables. When the
// library's own time is unknown, an existing file is kept.
void RefreshTable(const fs::path& file, const SayvaneEmbeddedFile* data, const fs::path& libraryFile) {
  if (data == nullptr) return;
  std::error_code ec;
  const fs::file_time_type tableTime = fs::last_write_time(file, ec);
  if (!ec) {
    const fs::file_time_type libraryTime = fs::last_write_time(libraryFile, ec);
    if (ec || !(libraryTime > tableTime)) return;
  }
  WriteTable(file, *data);
}

// The four tables in the order they are written and read.
struct TableFile {
  const char* name;
  bool (*load)(const fs::path&, texinterp::TexTables&);
};
const TableFile kTableFiles[] = {
    {"TexToEntity.dat",
     [](const fs::path& file, texinterp::TexTables& t) { return texinterp::loadEntityTable(file, t.texToEntity); }},
    {"ItalicFlag.dat",
     [](const fs::path& file, texinterp::TexTables& t) { return texinterp::loadWordSet(file, t.italicNames); }},
    {"IgnoredCmd.dat",
     [](const fs::path& file, texinterp::TexTables& t) { return texinterp::loadWordSet(file, t.ignoredCommands); }},
    {"LayoutCmd.dat",
     [](const fs::path& file, texinterp::TexTables& t) { return texinterp::loadWordSet(file, t.layoutCommands); }},
};

// The refusals' texts, Japanese and English; "%s" a table file's path.
struct RefusalText {
  std::u16string_view japanese;
  std::u16string_view english;
};
constexpr RefusalText kNoFolderText = {u"TeX 変換ライブラリの置き場所が分からないため、TeX 変換を開始できません。",
                                       u"The TeX interpreter cannot start: the folder of its library is unknown."};
constexpr RefusalText kUnreadableTableText = {
    u"TeX 変換の表ファイル「%s」を読めないため、TeX 変換を開始できません。",
    u"The TeX interpreter cannot start: its table file \"%s\" cannot be read."};

}  // namespace

bool QXMLInterpreterAttach() {
  const fs::path folder = module::PathOfModuleContaining(&kLibraryMarker).parent_path();
  if (folder.empty()) {
    texinterp::ResetTables();
    StartError() = {Refusal::NoFolder, {}};
    return false;
  }
  return QXMLInterpreterAttachAt(folder);
}

bool QXMLInterpreterAttachAt(const fs::path& libraryFolder) {
  texinterp::ResetTables();
  StartError() = {};
  const fs::path libraryFile = module::PathOfModuleContaining(&kLibraryMarker);

  // Filled aside and taken over whole, so that a refused start leaves no half-loaded
  // tables behind.
  texinterp::TexTables tables;
  // Beside the library, or the user's own copies when its folder is not writable.
  const fs::path dataFolder = profile::DataFolderFor(libraryFolder);
  for (const TableFile& table : kTableFiles) {
    const fs::path file = dataFolder / table.name;
    RefreshTable(file, EmbeddedTable(table.name), libraryFile);
    if (!table.load(file, tables)) {
      StartError() = {Refusal::UnreadableTable, text::Utf8ToUtf16(file.string())};
      return false;
    }
  }
  texinterp::Tables() = std::move(tables);
  return true;
}

void QXMLInterpreterDetach() {
  texinterp::ResetTables();
  StartError() = {};
}

std::u16string QXMLInterpreterStartError(bool japanese) {
  const StartRefusal& refusal = StartError();
  if (refusal.reason == Refusal::None) return {};
  const RefusalText& words = refusal.reason == Refusal::NoFolder ? kNoFolderText : kUnreadableTableText;
  std::u16string text(japanese ? words.japanese : words.english);
  if (const std::size_t at = text.find(u"%s"); at != std::u16string::npos) text.replace(at, 2, refusal.path);
  return text;
}
