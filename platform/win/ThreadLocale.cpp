/*
 * Keeps one optional locale for the whole process. Until SetThreadLocale stores a value, and again
 * after ResetThreadLocale, each query reads the environment afresh, so a change of the variables
 * shows at once.
 */
#include "platform/win/ThreadLocale.h"

#include <cstdlib>
#include <optional>
#include <string_view>

namespace {

// "ja", "ja_JP.UTF-8", "ja-JP", "ja@variant", "ja:en": the language code, then a separator.
bool NamesJapanese(std::string_view locale) {
  if (locale.size() < 2 || locale.substr(0, 2) != "ja") return false;
  if (locale.size() == 2) return true;
  const char next = locale[2];
  // The separator matters: a longer code such as "jam" would otherwise count as Japanese.
  return next == '_' || next == '-' || next == '.' || next == '@' || next == ':';
}

std::optional<LCID>& Current() {
  static std::optional<LCID> locale;
  return locale;
}

}  // namespace

LCID EnvironmentThreadLocale() {
  for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return NamesJapanese(value) ? kLocaleJapanese : kLocaleEnglishUs;
  }
  return kLocaleEnglishUs;
}

LCID GetThreadLocale() {
  if (!Current()) return EnvironmentThreadLocale();
  return *Current();
}

BOOL SetThreadLocale(LCID locale) {
  if (locale == 0) return FALSE;
  Current() = locale;
  return TRUE;
}

void ResetThreadLocale() { Current().reset(); }
