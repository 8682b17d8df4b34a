// Output files of the converter: every file is written whole or not at all, so an export
// that fails half-way never leaves a cut file in place of the user's earlier one.
#pragma once

#include <string>
#include <string_view>

namespace converter {

// Writes bytes to a temporary file beside path (UTF-8), syncs it and renames it over
// path. False, with path untouched and no temporary file left, when any step fails.
bool WriteWholeFile(const std::string& path, std::string_view bytes);

}  // namespace converter
