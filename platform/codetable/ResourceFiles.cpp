// ResourceToFile and CompareFileTimeEx: writing embedded files out beside the libraries
// and comparing file times, as the libraries do for their table and template files.
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/codetable/Glyphbank.h"

namespace fs = std::filesystem;

namespace {

// Last-write time of the shared object (or program) that holds `address`.
bool ModuleTime(const void* address, fs::file_time_type& time) {
  Dl_info info{};
  if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return false;
  std::error_code ec;
  time = fs::last_write_time(fs::path(info.dli_fname), ec);
  return !ec;
}

// Written whole under a name of this writer's own and then renamed over the file: a program
// starting at the same moment reads the old file or the new one, never half of one.
bool WriteFile(const char* path, const SayvaneEmbeddedFile& file) {
  static std::atomic<unsigned> writes{0};
  const std::string temporary = std::string(path) + ".new" + std::to_string(getpid()) + "-" + std::to_string(writes++);
  std::FILE* out = std::fopen(temporary.c_str(), "wb");
  if (out == nullptr) return false;
  bool ok = file.size == 0 || std::fwrite(file.data, 1, file.size, out) == file.size;
  ok = std::fclose(out) == 0 && ok;
  ok = ok && std::rename(temporary.c_str(), path) == 0;
  if (!ok) std::remove(temporary.c_str());
  return ok;
}

}  // namespace

extern "C" {

int ResourceToFile(const SayvaneEmbeddedModule* module, const char* name, const char* /*type*/, const char* path,
                   int ifMissing, int ifOlder) {
  if (module == nullptr || name == nullptr || path == nullptr) return 0;
  const SayvaneEmbeddedFile* file = nullptr;
  for (std::size_t i = 0; i < module->count; ++i) {
    if (std::string_view(module->files[i].name) == name) file = &module->files[i];
  }
  if (file == nullptr) return 0;
  if (ifMissing != 0 || ifOlder != 0) {
    std::error_code ec;
    fs::file_time_type existing = fs::last_write_time(fs::path(path), ec);
    if (!ec) {
      // Present: replaced only when asked to and older than the library.
      fs::file_time_type moduleTime;
      if (ifOlder == 0 || !ModuleTime(module, moduleTime) || existing >= moduleTime) return 1;
    }
  }
  return WriteFile(path, *file) ? 1 : 0;
}

int CompareFileTimeEx(const char* pathA, const char* pathB) {
  if (pathA == nullptr) return -1;
  std::error_code ec;
  fs::file_time_type a = fs::last_write_time(fs::path(pathA), ec);
  if (ec) return -1;
  if (pathB == nullptr) return 1;
  fs::file_time_type b = fs::last_write_time(fs::path(pathB), ec);
  if (ec) return 1;
  return a > b ? 1 : (a < b ? -1 : 0);
}

}  // extern "C"
