// The Windows private-profile functions, on our own INI engine (IniFile, IniCache).
//
// Stands in for GetPrivateProfileString and its family. The W forms take UTF-16; the A
// forms take and return UTF-8 (our narrow text), with sizes counted in bytes. Callers
// that must cut at a CP932 byte count read the W form and cut with platform/text.
//
// Behaviours kept from Windows:
//  - Reading: see IniFile.h for the line grammar. Section and key names given by the
//    caller lose blanks at both ends. A value read by its key loses one pair of
//    enclosing quotes (" or ') when it starts and ends with the same one; whole-section
//    and name-list reads keep quotes. The default loses trailing spaces; a null default
//    is empty.
//  - Buffers: a single string that does not fit is cut to size - 1 characters and the
//    result is size - 1. A double-NUL list (section names, key names, section lines)
//    that does not fit is cut so that it ends in two NULs at size - 2 and size - 1, and
//    the result is size - 2. A complete list returns its length without the final NUL.
//    A null buffer or size 0 returns 0 and writes nothing.
//  - GetPrivateProfileStringW with a null section lists the section names; with a null
//    key it lists the keys of the section, or gives the default when there is no such
//    section.
//  - GetPrivateProfileIntW: a missing or empty value gives the default; otherwise the
//    leading number in the Windows integer syntax (blanks, sign, prefixes 0x 0o 0b),
//    wrapping at 32 bits; a value without digits is 0.
//  - Writing: a null key deletes the section, a null value deletes the key; every other
//    line is kept byte for byte and the file keeps its encoding. A new file is ANSI
//    (CP932), so characters CP932 lacks are written as "?", as on Windows. All three of
//    section, key and value null asks for a flush, which is a no-op here (writes go to
//    disk at once) and succeeds.
// Mended on purpose: a write whose section, key or value holds a line break, whose key
// holds "=" or starts with "[" or ";", or whose section lines start with "[", is refused
// (FALSE) instead of writing lines that read back as other sections or keys. Missing
// files read as empty; unreadable files read as empty and are never overwritten.
#pragma once

#include "platform/win/types.h"

DWORD GetPrivateProfileStringW(const char16_t* appName, const char16_t* keyName, const char16_t* defaultValue,
                               char16_t* returnedString, DWORD size, const char16_t* fileName);
UINT GetPrivateProfileIntW(const char16_t* appName, const char16_t* keyName, int defaultValue,
                           const char16_t* fileName);
DWORD GetPrivateProfileSectionW(const char16_t* appName, char16_t* returnedString, DWORD size,
                                const char16_t* fileName);
DWORD GetPrivateProfileSectionNamesW(char16_t* returnBuffer, DWORD size, const char16_t* fileName);
BOOL WritePrivateProfileStringW(const char16_t* appName, const char16_t* keyName, const char16_t* value,
                                const char16_t* fileName);
// `lines` is a double-NUL list of "key=value" lines; null deletes the section.
BOOL WritePrivateProfileSectionW(const char16_t* appName, const char16_t* lines, const char16_t* fileName);

// Narrow (UTF-8) forms. A string cut to fit the buffer is cut on a character boundary,
// and the result is then the length actually kept.
DWORD GetPrivateProfileStringA(const char* appName, const char* keyName, const char* defaultValue,
                               char* returnedString, DWORD size, const char* fileName);
UINT GetPrivateProfileIntA(const char* appName, const char* keyName, int defaultValue, const char* fileName);
DWORD GetPrivateProfileSectionA(const char* appName, char* returnedString, DWORD size, const char* fileName);
DWORD GetPrivateProfileSectionNamesA(char* returnBuffer, DWORD size, const char* fileName);
BOOL WritePrivateProfileStringA(const char* appName, const char* keyName, const char* value, const char* fileName);
BOOL WritePrivateProfileSectionA(const char* appName, const char* lines, const char* fileName);
