#include "platform/module/Module.h"

#include <dlfcn.h>

#include <system_error>
#include <utility>

#include "platform/text/Encoding.h"

namespace module {

Library& Library::operator=(Library&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

Library Library::OpenInFolder(const std::filesystem::path& folder, std::u16string_view fileName, std::string* error) {
  auto fail = [error](std::string why) {
    if (error != nullptr) *error = std::move(why);
    return Library();
  };
  const std::filesystem::path name(text::Utf16ToUtf8(fileName));
  if (fileName.empty() || name.has_parent_path() || name.is_absolute() || name == "." || name == "..") {
    return fail("not a plain library file name");
  }
  if (!folder.is_absolute()) return fail("the library folder is not an absolute path");
  const std::filesystem::path path = folder / name;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return fail("no such library: " + path.string());
  Library library;
  library.handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library.handle_ == nullptr) {
    const char* why = dlerror();
    return fail(why != nullptr ? why : "the library could not be loaded");
  }
  return library;
}

void* Library::Symbol(const std::string& name) const {
  if (handle_ == nullptr || name.empty()) return nullptr;
  return dlsym(handle_, name.c_str());
}

void Library::Close() {
  if (handle_ != nullptr) dlclose(std::exchange(handle_, nullptr));
}

std::filesystem::path PathOfModuleContaining(const void* address) {
  Dl_info info{};
  if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return {};
  std::error_code ec;
  std::filesystem::path path = std::filesystem::absolute(info.dli_fname, ec);
  return ec ? std::filesystem::path(info.dli_fname) : path;
}

}  // namespace module
