// The program as the user has it, for benchmarks of the user's road: the application
// started in this process as main starts it (thread locale, plug-ins, the application
// object on the document given on the command line, its window shown offscreen), keys
// pressed as the key script presses them (the shortcut override first, then the press
// and the release, to the focused widget of the window in front), and each key timed to
// the end of the paint of the document window that follows it.
//
// Settings go to a private configuration folder; speech goes to the recording backend.
// One session at a time: the window system is reset when it ends.
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QTest>

#include <chrono>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/AppSettings.h"
#include "bench/support/ProgramBench.h"
#include "app/DesktopRegistration.h"
#include "app/KeyScript.h"
#include "app/MainFrame.h"
#include "app/OrvaneEd2View.h"
#include "app/OrvaneEditApp.h"
#include "app/PlugIns.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/EditProc.h"
#include "platform/profile/AppProfile.h"
#include "platform/screenreader/ScreenReader.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ScriptedMessageBoxPresenter.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/QtHost.h"
#include "platform/win/ThreadLocale.h"
#include "platform/win/Window.h"

namespace benchsupport {

using Clock = std::chrono::steady_clock;

// A private folder for the documents and the configuration of a benchmark program,
// removed at its end; the program's settings are a new user's.
class BenchFolder {
 public:
  explicit BenchFolder(const std::string& name) : folder_(name, false) {}

  const std::filesystem::path& root() const { return folder_.Root(); }
  // Writes text to a file of the folder; its path.
  std::filesystem::path Write(const std::string& name, const std::string& text) const {
    const std::filesystem::path path = root() / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

 private:
  program_bench::ProgramFolder folder_;
};

// The processor time the program's thread has had, in seconds: on a machine shared with
// other work a step's time on the clock includes waiting for a processor, this does not.
inline double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Watches the paints of the program's document window: each paint is carried out here
// and its end noted.
class PaintWatch : public QObject {
 public:
  PaintWatch() { qApp->installEventFilter(this); }
  ~PaintWatch() override { qApp->removeEventFilter(this); }

  int paints() const { return paints_; }
  Clock::time_point lastPaintEnd() const { return lastEnd_; }
  double lastPaintEndCpu() const { return lastEndCpu_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint || qobject_cast<win::QtWindowHost*>(watched) == nullptr || inside_) {
      return false;
    }
    inside_ = true;
    watched->event(event);
    inside_ = false;
    lastEnd_ = Clock::now();
    lastEndCpu_ = ThreadCpuSeconds();
    ++paints_;
    return true;
  }

 private:
  int paints_ = 0;
  bool inside_ = false;
  Clock::time_point lastEnd_{};
  double lastEndCpu_ = 0;
};

// Profiles of the timed steps alone: under `perf record -D -1 --control fifo:CTL,ACK`
// with SAYVANE_PERF_CONTROL=CTL,ACK in the environment, perf samples only while a timed
// step runs (its start and its end are told to perf through the two fifos). With
// SAYVANE_PERF_STEPS_ONLY set as well, the program's start is left out.
class PerfControl {
 public:
  static void Enable(bool on) {
    static PerfControl control;
    if (control.ctl_ < 0) return;
    const char* command = on ? "enable\n" : "disable\n";
    if (write(control.ctl_, command, std::strlen(command)) < 0) return;
    char ack[8];
    if (read(control.ack_, ack, sizeof ack) < 0) return;
  }

 private:
  PerfControl() {
    const char* fifos = std::getenv("SAYVANE_PERF_CONTROL");
    const char* comma = fifos != nullptr ? std::strchr(fifos, ',') : nullptr;
    if (comma == nullptr) return;
    ctl_ = open(std::string(fifos, comma).c_str(), O_WRONLY);
    ack_ = open(comma + 1, O_RDONLY);
  }
  int ctl_ = -1;
  int ack_ = -1;
};

class ProgramSession {
 public:
  // Starts the program on document (none: a new document) with its window shown; the
  // time from the start to the end of the first paint of the document window is kept.
  explicit ProgramSession(const std::filesystem::path& document = {}) {
    SetThreadLocale(app::InterfaceLanguageIsJapanese() ? kLocaleJapanese : kLocaleEnglishUs);
    static const bool plugins = [] {
      std::error_code error;
      app::LoadPlugins(std::filesystem::read_symlink("/proc/self/exe", error).parent_path());
      return true;
    }();
    (void)plugins;
    const bool profileStart = std::getenv("SAYVANE_PERF_STEPS_ONLY") == nullptr;
    if (profileStart) PerfControl::Enable(true);
    const Clock::time_point start = Clock::now();
    AppStartOptions options;
    if (!document.empty()) options.arguments = {document.string()};
    options.showWindow = true;
    app_ = std::make_unique<COrvaneEditApp>(std::move(options));
    const bool painted = app_->InitInstance() && app_->MainFrame() != nullptr &&
                         QTest::qWaitForWindowExposed(app_->MainFrame()) && ServeUntilPainted(0, 600000);
    if (profileStart) PerfControl::Enable(false);
    if (!painted) return;
    firstPaint_ = std::chrono::duration<double>(watch_.lastPaintEnd() - start).count();
    host_ = app_->MainFrame()->findChild<win::QtWindowHost*>();
    if (host_ == nullptr) return;
    host_->activateWindow();
    host_->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    ok_ = Control() != nullptr;
  }

  ~ProgramSession() {
    if (app_ == nullptr) return;
    // Whatever a benchmark typed is not saved.
    ui::ScriptedMessageBoxPresenter boxes;
    boxes.Answer(IDNO).Answer(IDNO).Answer(IDNO);
    ui::ScopedMessageBoxPresenter scope(boxes);
    app_->ExitInstance();
    app_.reset();
    win::ResetWindowSystem();
  }
  ProgramSession(const ProgramSession&) = delete;
  ProgramSession& operator=(const ProgramSession&) = delete;

  bool ok() const { return ok_; }
  COrvaneEditApp& app() { return *app_; }
  // Seconds from the start to the end of the first paint of the document window.
  double firstPaintSeconds() const { return firstPaint_; }
  // The document's edit control.
  HWND ControlWindow() const {
    CMainFrame* frame = app_ != nullptr ? app_->MainFrame() : nullptr;
    COrvaneEd2View* view = frame != nullptr ? frame->GetActiveView() : nullptr;
    return view != nullptr ? view->Control() : nullptr;
  }
  CEditCtrl* Control() const {
    const HWND window = ControlWindow();
    return window != nullptr ? GetEditControl(window) : nullptr;
  }

  // Presses a key (the key script's notation: "Return", "Ctrl+Z", "PgDown") as the key
  // script does.
  static void Press(const QString& key) { PressScriptKey(key); }

  // Presses the key and serves the program until the document window has painted;
  // seconds from the press to the end of that paint (negative: no paint came).
  double PressToPaint(const QString& key) {
    return TimeToPaint([&key] { Press(key); });
  }
  // The same for any step of the user's (an open through the program's own road).
  template <typename Step>
  double TimeToPaint(Step&& step) {
    const int before = watch_.paints();
    PerfControl::Enable(true);
    const double startCpu = ThreadCpuSeconds();
    const Clock::time_point start = Clock::now();
    step();
    const bool painted = ServeUntilPainted(before, 600000);
    PerfControl::Enable(false);
    if (!painted) return -1;
    lastStepCpu_ = watch_.lastPaintEndCpu() - startCpu;
    return std::chrono::duration<double>(watch_.lastPaintEnd() - start).count();
  }

  // The processor time of the last step timed to its paint, in seconds.
  double lastStepCpuSeconds() const { return lastStepCpu_; }

  // Serves the program until it rests: the lines placed, the queue empty and nothing
  // painted or posted for a few rounds.
  void Settle() {
    QElapsedTimer waited;
    waited.start();
    int quiet = 0;
    while (quiet < 3 && waited.elapsed() < 600000) {
      const int paints = watch_.paints();
      QApplication::processEvents(QEventLoop::AllEvents, 5);
      const int dispatched = win::DispatchWaitingMessages();
      CEditCtrl* control = Control();
      const bool resting = dispatched == 0 && paints == watch_.paints() && (control == nullptr || control->AllLinesPlaced());
      quiet = resting ? quiet + 1 : 0;
      if (resting) QTest::qWait(2);
    }
  }

  // Puts the caret (no selection) at the start of line, or on flat position flat of it.
  bool PlaceCaret(int line, int flat = 0) {
    CEditCtrl* control = Control();
    if (control == nullptr) return false;
    control->EnsurePlaced(line);
    CCharNode* at = control->GetNodeAt(line, flat);
    if (at == nullptr) return false;
    control->SetSelection(at, at, 0, 1);
    Settle();
    return true;
  }
  // Selects from the start of line first to the start of line last.
  bool SelectLines(int first, int last) {
    CEditCtrl* control = Control();
    if (control == nullptr) return false;
    control->EnsurePlaced(last);
    CCharNode* from = control->GetNodeAt(first, 0);
    CCharNode* to = control->GetNodeAt(last, 0);
    if (from == nullptr || to == nullptr) return false;
    control->SetSelection(to, from, 0, 1);
    Settle();
    return true;
  }

 private:
  // Serves the event loop until more than `before` paints were made; false after
  // timeoutMs without one.
  bool ServeUntilPainted(int before, int timeoutMs) {
    QElapsedTimer waited;
    waited.start();
    while (watch_.paints() <= before) {
      if (waited.elapsed() > timeoutMs) return false;
      QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
  }

  PaintWatch watch_;
  std::unique_ptr<COrvaneEditApp> app_;
  win::QtWindowHost* host_ = nullptr;
  double firstPaint_ = 0;
  double lastStepCpu_ = 0;
  bool ok_ = false;
};

// The main of a benchmark program of the program: the benchmarks, then closing (the
// table of results, say) before the end.
template <typename Closing>
int RunProgramBenchmarks(int argc, char** argv, Closing closing) {
  return program_bench::RunBenchmarks(argc, argv, closing);
}

// Resident memory of the process, in bytes.
inline long long ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  long long pages = 0;
  long long resident = 0;
  statm >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

}  // namespace benchsupport
