// Shared libraries bound by name at run time: stands in for LoadLibrary, GetProcAddress,
// FreeLibrary and GetModuleFileName, on dlopen, dlsym and dladdr.
//
// A library is opened only from a folder the caller names, by a plain file name: a name
// read from a settings file must not reach a library elsewhere on the system, so a name
// with a folder part, "." or ".." is refused, and the system's search path is never
// used.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace module {

class Library {
 public:
  Library() = default;
  ~Library() { Close(); }
  Library(Library&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
  Library& operator=(Library&& other) noexcept;
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  // The library fileName in folder (an absolute path); a closed library when the name is
  // refused or the library cannot be loaded, with the reason in *error when asked.
  static Library OpenInFolder(const std::filesystem::path& folder, std::u16string_view fileName,
                              std::string* error = nullptr);

  explicit operator bool() const { return handle_ != nullptr; }
  // The exported symbol's address; null when closed or not exported.
  void* Symbol(const std::string& name) const;
  // Unloads the library (its symbols are gone with it).
  void Close();

 private:
  void* handle_ = nullptr;
};

// The file of the loaded module (program or shared library) that holds address; empty
// when unknown.
std::filesystem::path PathOfModuleContaining(const void* address);

}  // namespace module
