// The language of the user interface, as the library decides between Japanese and
// English texts that it builds itself (placeholders, generated labels).
//
// The answer follows the window system's thread locale (platform/win/ThreadLocale.h),
// which the program sets from the interface language the user chose and which
// otherwise follows the environment. A test may fix the answer with
// SetJapaneseUiOverride, which holds until it is cleared.
#pragma once

#include <optional>

// True when the user interface language is Japanese.
bool IsJapaneseThreadLocale();

// Fixes the answer of IsJapaneseThreadLocale; std::nullopt returns to the environment.
void SetJapaneseUiOverride(std::optional<bool> japanese);
