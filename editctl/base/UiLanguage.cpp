#include "editctl/base/UiLanguage.h"

#include "platform/win/ThreadLocale.h"

namespace {

std::optional<bool> g_override;

}  // namespace

bool IsJapaneseThreadLocale() {
  if (g_override) return *g_override;
  return IsJapaneseLocale(GetThreadLocale());
}

void SetJapaneseUiOverride(std::optional<bool> japanese) { g_override = japanese; }
