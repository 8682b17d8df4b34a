#include "texinterp/TexTables.h"

namespace texinterp {

TexTables& Tables() {
  static TexTables tables;
  return tables;
}
void ResetTables() { Tables() = TexTables(); }

bool loadEntityTable(const std::filesystem::path&, EntityTable&) { return false; }
bool loadWordSet(const std::filesystem::path&, WordSet&) { return false; }

bool lookupEntityName(std::string_view key, std::string& name) {
  const auto it = Tables().texToEntity.find(key);
  if (it == Tables().texToEntity.end()) return false;
  name = it->second;
  return true;
}
bool IsItalicName(std::string_view word) { return Tables().italicNames.contains(word); }
bool IsIgnoredCommand(std::string_view word) { return Tables().ignoredCommands.contains(word); }
bool IsLayoutCommand(std::string_view word) { return Tables().layoutCommands.contains(word); }

}  // namespace texinterp
