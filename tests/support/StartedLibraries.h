// The program's libraries started once for a suite through the program's own start (in
// its order, nothing loaded beforehand): on a library folder of the suite's own under the test output, holding the
// shipped read settings (SAYVANE_SPEECH_DATA_DIR), with the recording screen-reader
// backend. A suite that needs more (speech started, a read mode) derives and adds it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/LibraryStart.h"
#include "editctl/library/LibraryInitialize.h"
#include "platform/screenreader/ScreenReader.h"

namespace test_support {

// An empty library folder holding the shipped read settings, with the recording
// screen-reader backend chosen: what a host has before it starts the libraries.
inline void PrepareLibraryFolder(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path shipped = SAYVANE_SPEECH_DATA_DIR;
  fs::copy(shipped / "ReadSettings", folder / "ReadSettings", fs::copy_options::recursive);
  fs::copy_file(shipped / "HighlightSplitPars.txt", folder / "HighlightSplitPars.txt");
  setenv(screenreader::kBackendVariable, "record", 1);
}

class StartedLibraries : public ::testing::Environment {
 public:
  // name: the library folder under the test output.
  explicit StartedLibraries(const std::string& name) : folder_(std::filesystem::path(SAYVANE_TEST_OUTPUT_DIR) / name) {}

  void SetUp() override {
    PrepareLibraryFolder(folder_);
    started_ = sayvane::StartLibraries(folder_);
    ASSERT_TRUE(started_.speech);
    ASSERT_TRUE(started_.editControl);
    ASSERT_NE(Qlt_Initialize(), kQltInitializeFailed);
  }
  void TearDown() override {
    sayvane::StopLibraries(started_);
    unsetenv(screenreader::kBackendVariable);
    std::filesystem::remove_all(folder_);
  }

 private:
  std::filesystem::path folder_;
  sayvane::StartedLibraries started_;
};

}  // namespace test_support
