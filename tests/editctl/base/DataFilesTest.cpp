// Data files written beside the library while another program may be reading them: a reader
// sees the old file or a whole new one, never half of one, and no temporary file is left.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "editctl/base/DataFiles.h"

namespace {

namespace fs = std::filesystem;

TEST(DataFiles, ReadersSeeWholeFilesWhileWritersReplaceThem) {
  const fs::path folder = fs::path(SAYVANE_TEST_OUTPUT_DIR) / "data-files";
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path file = folder / "CodeMenu.tbl";
  const std::string a(200000, 'a');
  const std::string b(200000, 'b');
  ASSERT_TRUE(WriteFileWhole(file, a));
  std::atomic<bool> done{false};
  std::atomic<int> torn{0};
  std::thread reader([&] {
    while (!done) {
      std::ifstream in(file, std::ios::binary);
      const std::string seen((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (seen != a && seen != b) ++torn;
    }
  });
  std::vector<std::thread> writers;
  for (const std::string* bytes : {&a, &b}) {
    writers.emplace_back([&, bytes] {
      for (int i = 0; i < 100; ++i) EXPECT_TRUE(WriteFileWhole(file, *bytes));
    });
  }
  for (std::thread& writer : writers) writer.join();
  done = true;
  reader.join();
  EXPECT_EQ(torn, 0);
  int files = 0;
  for (const auto& entry : fs::directory_iterator(folder)) files += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1) << "a temporary file was left behind";
}

}  // namespace
