// Comma-separated values as RFC 4180 writes them, read leniently, the way spreadsheets
// put a range on the clipboard.
//
//   file    = record *(eol record) [eol]
//   record  = field *("," field)
//   field   = quoted / plain
//   quoted  = DQUOTE *(any char but DQUOTE / DQUOTE DQUOTE / eol) DQUOTE [plain]
//   plain   = *(any char but "," and eol)
//   eol     = CR LF / LF / CR
//
// What must stay true:
// - A quoted field keeps its commas and line breaks; a doubled quote inside it stands
//   for one quote, and its outer quotes are not part of the text. A quote inside a
//   plain field is an ordinary character. Text after a closing quote (not allowed by
//   the RFC) is kept, so that nothing a user wrote is lost; so is an unterminated quoted
//   field, which runs to the end of the data.
// - Empty fields are kept ("a,,b" has three fields; "a," has two).
// - A line with nothing on it is no record: records are numbered densely, so that a
//   table made of them has no gaps and its row count equals the number of records.
// - Only the bytes of the given view are read (the caller bounds clipboard data by its
//   block size; a NUL is an ordinary byte here). Bytes are not decoded: CP932 and UTF-8
//   both keep their commas, quotes and line breaks as single ASCII bytes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace text {

using CsvRecord = std::vector<std::string>;

// The records of the data, empty lines left out.
std::vector<CsvRecord> ParseCsv(std::string_view data);

}  // namespace text
