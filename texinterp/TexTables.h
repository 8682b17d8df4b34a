// The interpreter's four tables: TeX text to code-table entity names (TexToEntity.dat),
// the names drawn in italics (ItalicFlag.dat), the commands dropped (IgnoredCmd.dat)
// and the layout commands that take a dimension (LayoutCmd.dat).
//
// A table file is a stream of words separated by blanks (space, tab, CR, LF, VT, FF);
// TexToEntity.dat takes them in pairs, key then entity name, a later pair replacing an
// earlier one. Files are CP932 text; a file a user saved as UTF-8 is read as well. In
// memory every word is UTF-8, and lookups are exact bytewise matches.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace texinterp {

using EntityTable = std::map<std::string, std::string, std::less<>>;
using WordSet = std::set<std::string, std::less<>>;

struct TexTables {
  EntityTable texToEntity;
  WordSet italicNames;
  WordSet ignoredCommands;
  WordSet layoutCommands;
};

// The library's tables: filled at its start, read by every interpretation.
TexTables& Tables();
void ResetTables();

// Reads a table file; false when it cannot be opened.
bool loadEntityTable(const std::filesystem::path& file, EntityTable& table);
bool loadWordSet(const std::filesystem::path& file, WordSet& set);

// Lookups in the loaded tables.
bool lookupEntityName(std::string_view key, std::string& name);
bool IsItalicName(std::string_view word);
bool IsIgnoredCommand(std::string_view word);
bool IsLayoutCommand(std::string_view word);

}  // namespace texinterp
