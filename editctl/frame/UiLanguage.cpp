#include "editctl/frame/UiLanguage.h"

#include <cstdlib>
#include <string_view>

namespace {

std::optional<bool> g_override;

// "ja", "ja_JP.UTF-8", "ja-JP", "ja@variant": the language code, then a separator.
bool NamesJapanese(std::string_view locale) {
  if (locale.size() < 2 || locale.substr(0, 2) != "ja") return false;
  if (locale.size() == 2) return true;
  const char next = locale[2];
  return next == '_' || next == '-' || next == '.' || next == '@' || next == ':';
}

}  // namespace

bool IsJapaneseThreadLocale() {
  if (g_override) return *g_override;
  for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return NamesJapanese(value);
  }
  return false;
}

void SetJapaneseUiOverride(std::optional<bool> japanese) { g_override = japanese; }
