// Writing the library's data files (templates, the style tag file) beside the library.
#pragma once

#include <filesystem>
#include <string_view>

// Writes bytes to path through a temporary file beside it and a rename, so that a
// reader never meets half a file; on failure the old file, if any, stays whole.
bool WriteFileWhole(const std::filesystem::path& path, std::string_view bytes);
