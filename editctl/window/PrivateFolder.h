// A folder of one operation's own under the temporary folder: made with mkdtemp (mode
// 0700, a name nobody can guess or occupy first) and removed, with everything in it, when
// the operation ends, whatever happened.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

class PrivateFolder {
 public:
  // prefix: the start of the folder's name ("sayvane-picture").
  explicit PrivateFolder(const std::string& prefix) {
    std::error_code error;
    std::string pattern = (std::filesystem::temp_directory_path(error) / (prefix + "-XXXXXX")).string();
    if (!error && mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~PrivateFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;
  // Empty when the folder could not be made.
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};
