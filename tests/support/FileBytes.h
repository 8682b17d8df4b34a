// The whole content of a file as bytes, for tests that compare what a writer put on disk,
// and an empty folder of a test's own under the test output.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace test_support {

// Empty when the file cannot be read.
inline std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// <test output>/<suite>/<name>, emptied and made.
inline std::filesystem::path FreshOutputFolder(const std::string& suite, const std::string& name) {
  const std::filesystem::path folder = std::filesystem::path(SAYVANE_TEST_OUTPUT_DIR) / suite / name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace test_support
