// Helpers the speech library's parts share: attribute readers with defaults, writers of
// `param` elements, printf-style formatting, the Japanese-locale test, and a text-file
// loader that finds the file's code page.
#pragma once

#include <cstdarg>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xml/Node.h"

// Attribute readers: the attribute of an element node, else (no element, no attribute,
// a DOM failure, a text that is not wholly a number) the default.
std::u16string GetAttributeText(const xml::Node& node, std::string_view name, std::u16string_view defaultText);
int GetAttributeInt(const xml::Node& node, std::string_view name, int defaultValue);
double GetAttributeDouble(const xml::Node& node, std::string_view name, double defaultValue);

// Sets `value` on the element that the relative path selects below node. When none does,
// the path is made: its steps (cut at "." and "/" outside brackets, each a name with at
// most one test [@attribute='value']) are looked up below one another and the missing
// ones appended, each followed by a line break. DOM failures reach the caller.
void SetParamValue(const xml::Node& node, std::string_view path, std::u16string_view value);
void SetParamBool(const xml::Node& node, std::string_view path, bool flag);

// printf-style formatting into a new text (UTF-8; the wide form formats a narrow format
// and gives UTF-16).
std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::u16string FormatStringW(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same for a caller's own argument list.
std::string FormatStringV(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

// The window system's thread locale (platform/win/ThreadLocale.h), which the host sets
// from its interface language. True while its primary language is Japanese (0x11).
// The edit-control library has a function of the same name on the same locale, so
// either may answer for the other.
bool IsJapaneseThreadLocale();
void SetSpeechThreadLocale(unsigned localeId);

// The lines of an INI file's section in file order ("key=value" as the profile reader
// gives them), read with a buffer as large as the file; none when the file is missing.
std::vector<std::u16string> ReadProfileSectionLines(std::u16string_view file, const char16_t* section);

// A text file as UTF-16: its code page found from its content (byte-order marks, UTF-8,
// CP932, Windows-1252), decoded in that code page, a leading byte-order mark dropped.
// Nothing when the file cannot be read. The code page and its description when asked.
std::optional<std::u16string> LoadTextFileAsUnicode(const std::string& path, unsigned* codePage = nullptr,
                                                    std::u16string* description = nullptr);
