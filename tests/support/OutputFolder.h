// An empty folder of a test's own under the test output (SAYVANE_TEST_OUTPUT_DIR).
#pragma once

#include <filesystem>
#include <string>

namespace test_support {

// <test output>/<suite>/<name>, emptied and made.
inline std::filesystem::path FreshOutputFolder(const std::string& suite, const std::string& name) {
  const std::filesystem::path folder = std::filesystem::path(SAYVANE_TEST_OUTPUT_DIR) / suite / name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace test_support
