// The program started in a test as the user starts it: a library folder of the test's own
// with the shipped read settings and the recording speech backend, settings in a private
// configuration folder, documents in a private folder, and the end as on quitting.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/AppSettings.h"
#include "app/MainFrame.h"
#include "app/OrvaneEd2View.h"
#include "app/OrvaneEditApp.h"
#include "platform/profile/AppProfile.h"
#include "platform/screenreader/RecordingBackend.h"
#include "platform/screenreader/ScreenReader.h"
#include "platform/win/QtHost.h"
#include "platform/win/Window.h"
#include "tests/support/StartedLibraries.h"

namespace test_support {

inline std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class ProgramFixture : public ::testing::Test {
 public:
  inline static const std::filesystem::path kFixtureDocument =
      std::filesystem::path(SAYVANE_SOURCE_DIR) / "tests/fixtures/documents/algebra-notes.oml";

 protected:
  // folderPrefix: names the test's folder under the test output, before the test's name.
  explicit ProgramFixture(std::string folderPrefix) : folderPrefix_(std::move(folderPrefix)) {}

  void SetUp() override {
    namespace fs = std::filesystem;
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    root_ = fs::path(SAYVANE_TEST_OUTPUT_DIR) / (folderPrefix_ + name);
    fs::remove_all(root_);
    libraries_ = root_ / "lib";
    PrepareLibraryFolder(libraries_);
    fs::create_directories(root_ / "config");
    fs::create_directories(root_ / "docs");
    setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    settings_.SetRegistryKey(app::kRegistryKey);
    // The Japanese interface, as a user who chose it has it; a test of the first start
    // removes the setting, and the desktop's language then decides.
    settings_.WriteProfileString(app::settings::kLanguage.section, app::settings::kLanguage.name, u"Japanese");
  }
  void TearDown() override {
    End();
    unsetenv(screenreader::kBackendVariable);
    unsetenv("XDG_CONFIG_HOME");
  }

  // Starts the program with the command-line arguments; the window shown when asked.
  bool Start(std::vector<std::string> arguments = {}, bool show = false) {
    AppStartOptions options;
    options.libraryFolder = libraries_;
    options.arguments = std::move(arguments);
    options.showWindow = show;
    app_ = std::make_unique<COrvaneEditApp>(std::move(options));
    return app_->InitInstance();
  }
  // Ends the program as quitting does (the settings written back).
  void End() {
    if (app_ != nullptr) app_->ExitInstance();
    app_.reset();
    win::ResetWindowSystem();
  }
  CMainFrame& Frame() { return *app_->MainFrame(); }
  HWND Control() { return Frame().GetActiveView()->Control(); }
  // Waits for the shown main window, activates it and puts the focus into the document, as
  // a user finds it; returns the view's widget that then receives keys.
  QWidget* ShowAndFocus() {
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&Frame()));
    Frame().activateWindow();
    QWidget* host = Frame().GetActiveView()->Host();
    host->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    return host;
  }
  // A copy of the fixture document in the documents folder; its path.
  std::string Fixture(const std::string& name = "notes.oml") {
    namespace fs = std::filesystem;
    const fs::path path = root_ / "docs" / name;
    fs::copy_file(kFixtureDocument, path, fs::copy_options::overwrite_existing);
    return path.string();
  }
  static std::vector<std::string> Spoken() {
    auto& backend = dynamic_cast<screenreader::RecordingBackend&>(screenreader::CurrentBackend());
    std::vector<std::string> texts;
    for (const auto& u : backend.Utterances()) texts.push_back(u.text);
    return texts;
  }
  static void ClearSpoken() { dynamic_cast<screenreader::RecordingBackend&>(screenreader::CurrentBackend()).Clear(); }

  std::filesystem::path root_;
  std::filesystem::path libraries_;
  profile::AppProfile settings_{app::kProfileName, app::kProfileName};
  std::unique_ptr<COrvaneEditApp> app_;

 private:
  std::string folderPrefix_;
};

}  // namespace test_support
