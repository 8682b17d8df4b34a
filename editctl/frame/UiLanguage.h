// The language of the user interface, as the library decides between Japanese and
// English texts that it builds itself (placeholders, generated labels).
//
// The answer follows the process's message locale: the first of LANGUAGE, LC_ALL,
// LC_MESSAGES and LANG that is set and not empty decides, and it is Japanese when its
// first entry starts with the language code "ja". A test (or the host) may fix the
// answer with SetJapaneseUiOverride, which holds until it is cleared.
#pragma once

#include <optional>

// True when the user interface language is Japanese.
bool IsJapaneseThreadLocale();

// Fixes the answer of IsJapaneseThreadLocale; std::nullopt returns to the environment.
void SetJapaneseUiOverride(std::optional<bool> japanese);
