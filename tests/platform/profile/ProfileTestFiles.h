// Scratch files for the profile tests: one fresh folder per test, raw byte access.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>

#include "platform/profile/IniCache.h"
#include "tests/support/FileBytes.h"

namespace profile_test {

inline std::filesystem::path FreshFolder() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::filesystem::path dir = std::filesystem::path(SAYVANE_TEST_OUTPUT_DIR) / "profile" /
                              (std::string(info->test_suite_name()) + "." + info->name());
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  std::filesystem::create_directories(dir);
  profile::IniCache::Clear();
  return dir;
}

inline void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

using test_support::ReadBytes;

// UTF-16LE bytes of a UTF-16 text (no BOM).
inline std::string Utf16LeBytes(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
  return out;
}

// A double-NUL list as the profile functions return it.
inline std::u16string List(std::initializer_list<std::u16string_view> items) {
  std::u16string out;
  for (std::u16string_view item : items) {
    out += item;
    out += u'\0';
  }
  out += u'\0';
  return out;
}

inline std::u16string U16(const std::filesystem::path& p) {
  std::string s = p.string();
  return std::u16string(s.begin(), s.end());  // test paths are ASCII
}

}  // namespace profile_test
