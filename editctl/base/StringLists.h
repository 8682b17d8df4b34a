// Splitting narrow texts into fields and numbers, and a list of unique texts.
//
// Narrow text is UTF-8; separators and quotes are ASCII, so they never match inside a
// multi-byte character.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Replaces fields by the text split at every separator outside double quotes (each
// '"' toggles the quoted state; the quotes stay in the fields). Every field is kept,
// empty ones included, so the empty text gives one empty field. Answers the count.
int SplitQuotedFields(std::string_view text, std::vector<std::string>& fields, char separator);

// Replaces values by the comma-separated tokens of the text, empty tokens skipped, each
// read as a decimal integer the way atoi reads it (leading blanks, sign, digits; 0 when
// it has none; saturating at the ends of int). Answers the count.
int ParseCommaIntList(std::vector<int>& values, std::string_view text);

// base + the index of the text in the list (exact byte comparison), appending it first
// when it is not there yet; -1 when the list cannot grow.
int AddUniqueStringToList(std::string_view text, std::vector<std::string>& list, int base);
