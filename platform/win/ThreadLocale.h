// The thread locale of the window system (GetThreadLocale / SetThreadLocale), one value
// for the whole process, shared by every library that asks which language its message
// boxes and spoken words should be in.
//
// Kept behaviour: a locale identifier (LCID) whose low ten bits are the primary language
// (0x11 Japanese, 0x09 English). The first value follows the process's message locale:
// the first of LANGUAGE, LC_ALL, LC_MESSAGES and LANG that is set and not empty decides,
// Japanese (0x0411) when it names "ja", else English (0x0409). The program sets it from
// the interface language the user chose before it starts the libraries.
#pragma once

#include "platform/win/types.h"

using LCID = DWORD;

inline constexpr LCID kLocaleJapanese = 0x0411;
inline constexpr LCID kLocaleEnglishUs = 0x0409;
inline constexpr LCID kLanguageJapanesePrimary = 0x11;

LCID GetThreadLocale();
// Always succeeds (TRUE); 0 is refused (FALSE) and changes nothing.
BOOL SetThreadLocale(LCID locale);
// Back to following the environment (the end of a program run inside a test).
void ResetThreadLocale();
// The locale the environment names, as the first value above.
LCID EnvironmentThreadLocale();
// Whether a locale's primary language is Japanese.
inline bool IsJapaneseLocale(LCID locale) { return (locale & 0x3FF) == kLanguageJapanesePrimary; }
