// The program as the user meets it, on a 5,000-paragraph document of Japanese and English
// text with formulas (generated in a temporary folder):
//   BM_StartToShownWindow  the application object started as main starts it (libraries,
//                          settings, frame, the document from the command line) until its
//                          main window is shown and painted; the end is not timed;
//   BM_ProcessStartToExit  the built program run as a process on the document, told to end
//                          as soon as its window is up (SAYVANE_QUIT_AFTER_START=0): the
//                          start-up with loading the libraries, and the end besides;
//   BM_KeystrokeToBars     one character typed as a Qt key event to the focused document
//                          until the LaTeX and braille bars show the changed line, at the
//                          document's end (formula:0) and at its start, on a first line
//                          with a formula (formula:1); the Backspace that takes it out
//                          again is not timed.
// The program's own folder holds its libraries and read settings, as beside the program;
// settings go to a private configuration folder, speech to the recording backend.
// Run from a Release build: build-rel/bin/bench_program.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/Bars.h"
#include "app/MainFrame.h"
#include "app/OrvaneEd2View.h"
#include "app/OrvaneEditApp.h"
#include "bench/support/MixedDocument.h"
#include "bench/support/ProgramBench.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/QtHost.h"

namespace fs = std::filesystem;

namespace {

constexpr int kParagraphs = 5000;

// The program's folder with the document, made once.
struct Workspace {
  program_bench::ProgramFolder folder{"sayvane-bench-program"};
  fs::path document = folder.Root() / "long-notes.oml";

  Workspace() { std::ofstream(document, std::ios::binary) << MixedDocument(kParagraphs); }
};

Workspace& TheWorkspace() {
  static Workspace workspace;
  return workspace;
}

bool StartProgram(std::unique_ptr<COrvaneEditApp>& app) {
  return program_bench::StartProgram(app, TheWorkspace().document);
}

using program_bench::EndProgram;
using program_bench::SendKey;

void BM_StartToShownWindow(benchmark::State& state) {
  TheWorkspace();
  for (auto _ : state) {
    std::unique_ptr<COrvaneEditApp> app;
    const bool started = StartProgram(app);
    state.PauseTiming();
    if (!started) {
      EndProgram(app);
      state.SkipWithError("the program did not start");
      state.ResumeTiming();
      break;
    }
    EndProgram(app);
    state.ResumeTiming();
  }
  state.SetLabel(std::to_string(kParagraphs) + " paragraphs, " +
                 std::to_string(fs::file_size(TheWorkspace().document) / 1024) + " KiB");
}
BENCHMARK(BM_StartToShownWindow)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ProcessStartToExit(benchmark::State& state) {
  TheWorkspace();
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error).parent_path() / "sayvane";
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("SAYVANE_QUIT_AFTER_START"), QStringLiteral("0"));
  for (auto _ : state) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QString::fromStdString(program.string()), {QString::fromStdString(TheWorkspace().document.string())});
    if (!process.waitForFinished(120000) || process.exitCode() != 0) {
      process.kill();
      process.waitForFinished();
      state.SkipWithError("the program did not run to its end");
      break;
    }
  }
}
BENCHMARK(BM_ProcessStartToExit)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_KeystrokeToBars(benchmark::State& state) {
  TheWorkspace();
  std::unique_ptr<COrvaneEditApp> app;
  if (!StartProgram(app)) {
    EndProgram(app);
    state.SkipWithError("the program did not start");
    return;
  }
  CMainFrame& frame = *app->MainFrame();
  auto* host = frame.findChild<win::QtWindowHost*>();
  if (host == nullptr || frame.LatexBar()->isHidden() || frame.BrailleBar()->isHidden()) {
    EndProgram(app);
    state.SkipWithError("no document control or bars");
    return;
  }
  host->activateWindow();
  host->setFocus(Qt::OtherFocusReason);
  QApplication::processEvents();
  // The caret at the end of the document (a text paragraph); with a formula, at the start
  // of the document, whose first line has one.
  const bool formula = state.range(0) != 0;
  {
    const Qt::Key key = formula ? Qt::Key_Home : Qt::Key_End;
    QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier);
    QApplication::sendEvent(host, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::ControlModifier);
    QApplication::sendEvent(host, &release);
    win::DispatchWaitingMessages();
  }
  QApplication::processEvents();
  if (formula != frame.LatexBar()->Text().contains(QStringLiteral("\\frac"))) {
    const std::string why = "the caret is not on the line asked for: " + frame.LatexBar()->Text().left(60).toStdString();
    EndProgram(app);
    state.SkipWithError(why.c_str());
    return;
  }
  const QString latexBefore = frame.LatexBar()->Text();
  const QString brailleBefore = frame.BrailleBar()->Text();
  std::int64_t stale = 0;
  for (auto _ : state) {
    SendKey(host, Qt::Key_A, QStringLiteral("a"));
    if (frame.LatexBar()->Text() == latexBefore || frame.BrailleBar()->Text() == brailleBefore) ++stale;
    state.PauseTiming();
    SendKey(host, Qt::Key_Backspace, {});
    QApplication::processEvents();
    state.ResumeTiming();
  }
  if (stale != 0) state.SkipWithError("a keystroke left a bar unchanged");
  state.SetLabel("LaTeX bar: " + latexBefore.left(40).toStdString());
  EndProgram(app);
}
BENCHMARK(BM_KeystrokeToBars)->Unit(benchmark::kMicrosecond)->ArgName("formula")->Arg(0)->Arg(1);

}  // namespace

int main(int argc, char** argv) { return program_bench::RunBenchmarks(argc, argv); }
