// What the table dialog suites share: a settings folder of their own and a fixed interface
// language, with the array-table mode put back after each test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "editctl/base/FrameUi.h"
#include "editctl/base/LibraryModes.h"
#include "editctl/base/UiLanguage.h"

class TableDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::filesystem::path folder = std::filesystem::path(SAYVANE_TEST_OUTPUT_DIR) / "table-dialogs" /
                                         (std::string(info->test_suite_name()) + "-" + info->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    ResetFrameUi(folder);
    SetJapaneseUiOverride(true);
    Qlt_SetArrayTableMode(0);
  }
  void TearDown() override {
    SetJapaneseUiOverride(std::nullopt);
    Qlt_SetArrayTableMode(0);
  }
};
