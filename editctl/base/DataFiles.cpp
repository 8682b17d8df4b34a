#include "editctl/base/DataFiles.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <string>
#include <system_error>

bool WriteFileWhole(const std::filesystem::path& path, std::string_view bytes) {
  // A name of this writer's own: two programs (or two threads) writing at once each write
  // their own file, and a reader sees the old file or a whole new one.
  static std::atomic<unsigned> writes{0};
  std::filesystem::path temporary = path;
  temporary += ".new" + std::to_string(getpid()) + "-" + std::to_string(writes++);
  std::error_code error;
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      std::filesystem::remove(temporary, error);
      return false;
    }
  }
  std::filesystem::rename(temporary, path, error);
  if (error) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
  }
  return !error;
}
