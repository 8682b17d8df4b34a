// What the benchmarks of the program share: a private folder of their own holding the
// program's settings (the LaTeX and braille bars shown; speech goes to the recording
// backend), the application started on a document as main starts it until its window is
// shown and painted, keys sent to a widget as the window system delivers them, and the
// application ended without saving what a benchmark changed; and their main.
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/AppSettings.h"
#include "app/MainFrame.h"
#include "app/OrvaneEditApp.h"
#include "platform/profile/AppProfile.h"
#include "platform/screenreader/ScreenReader.h"
#include "platform/ui/ScriptedMessageBoxPresenter.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"

namespace program_bench {

// A temporary folder, removed at the end, that holds the program's configuration.
class ProgramFolder {
 public:
  // With bars false the program keeps its own settings (the bars as a new user has them).
  explicit ProgramFolder(const std::string& name, bool bars = true)
      : root_(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()))) {
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "config");
    setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    setenv(screenreader::kBackendVariable, "record", 1);
    if (!bars) return;
    profile::AppProfile settings(app::kProfileName, app::kProfileName);
    settings.SetRegistryKey(app::kRegistryKey);
    settings.WriteProfileInt(app::kSettingsSection, u"ShowCurrentLaTeXBar", 1);
    settings.WriteProfileInt(app::kSettingsSection, u"ShowBrailleCodeBar", 1);
  }
  ~ProgramFolder() { std::filesystem::remove_all(root_); }
  ProgramFolder(const ProgramFolder&) = delete;
  ProgramFolder& operator=(const ProgramFolder&) = delete;
  const std::filesystem::path& Root() const { return root_; }

 private:
  std::filesystem::path root_;
};

// The program started on the document (none: an empty one) with its window shown; false
// when it did not start.
inline bool StartProgram(std::unique_ptr<COrvaneEditApp>& app, const std::filesystem::path& document) {
  AppStartOptions options;
  if (!document.empty()) options.arguments = {document.string()};
  options.showWindow = true;
  app = std::make_unique<COrvaneEditApp>(std::move(options));
  if (!app->InitInstance() || app->MainFrame() == nullptr) return false;
  if (!QTest::qWaitForWindowExposed(app->MainFrame())) return false;
  QApplication::processEvents();  // the first paint
  return true;
}

inline void EndProgram(std::unique_ptr<COrvaneEditApp>& app) {
  if (app == nullptr) return;
  // Whatever a benchmark typed is not saved.
  ui::ScriptedMessageBoxPresenter boxes;
  boxes.Answer(IDNO).Answer(IDNO);
  ui::ScopedMessageBoxPresenter scope(boxes);
  app->ExitInstance();
  app.reset();
  win::ResetWindowSystem();
}

// A key press and release sent to the widget, and the messages they posted dispatched.
inline void SendKey(QWidget* widget, int key, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(widget, &release);
  win::DispatchWaitingMessages();
}

// The main of a program benchmark: offscreen unless told otherwise, under the program's
// application name; closing (a table of the results, say) runs after the benchmarks.
inline int RunBenchmarks(int argc, char** argv, const std::function<void()>& closing = {}) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Sayvane"));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  if (closing) closing();
  benchmark::Shutdown();
  return 0;
}

}  // namespace program_bench
