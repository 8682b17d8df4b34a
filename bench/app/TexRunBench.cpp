// Long TeX runs through the program: what the editor does with a run of TeX source kept
// whole must take time linear in the run's length. Each document holds one TeX run of L
// characters (10,000, 40,000 and 160,000) in one of three places (place): below the bar
// of a fraction, as a nesting deeper than the TeX interpreter follows leaves it (0);
// in a formula (1); in text (2). The LaTeX and braille bars are shown, speech goes to the
// recording backend.
//   BM_OpenTexRun/L        the application started on the document (the load, its layout
//                          and the reading of the first line) until its window is shown
//                          and painted;
//   BM_SaveTexRun/L        File > Save of the open document;
//   BM_CaretStepInTexRun/L one Right key in the middle of the run, until the caret's line
//                          is read and the bars show it (the caret put back untimed);
//   BM_TypeInTexRun/L      a character typed in the middle of the run (the edit, the line's
//                          layout and the bars); the Backspace that takes it out is not
//                          timed;
//   BM_ImportNestedLatex/L the LaTeX file \[\frac{1}{ ... x } ... \]  imported as File >
//                          Import does it, nested so deep that the part past the
//                          interpreter's limit is a run of about L characters.
// Every benchmark reports the run's characters per second of the step (items_per_second):
// flat over L when the step is linear in the run's length.
// Run from a Release build: build/bin/bench_tex_run.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/Bars.h"
#include "app/ImportCommands.h"
#include "app/MainFrame.h"
#include "app/OrvaneEd2Doc.h"
#include "app/OrvaneEd2View.h"
#include "app/OrvaneEditApp.h"
#include "bench/support/ProgramBench.h"
#include "editctl/model/LineBlock.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/EditProc.h"
#include "platform/ui/ScriptedMessageBoxPresenter.h"
#include "platform/win/QtHost.h"
#include "texinterp/TexParser.h"

namespace fs = std::filesystem;

namespace {

constexpr char kPiece[] = "\\frac{1}{";
constexpr int kPieceLength = sizeof(kPiece) - 1;

// A TeX run of about `characters` characters, as the interpreter keeps a nesting it does
// not follow.
std::string TexRun(int characters) {
  std::string run;
  while (static_cast<int>(run.size()) < characters) run += kPiece;
  run.resize(static_cast<std::size_t>(characters));
  return run;
}

// Where the run stands in its paragraph.
enum Place : int { kBelowFraction = 0, kInFormula = 1, kInText = 2 };

std::string TexRunDocument(int characters, int place) {
  const std::string run = "<tex>" + TexRun(characters) + "</tex>";
  std::string paragraph;
  switch (place) {
    case kBelowFraction:
      paragraph = "The fraction <mblock><munit entity=\"1\">frac<mlink type=\"upper\"><munit>1</munit></mlink>"
                  "<mlink type=\"under\">" + run + "</mlink></munit></mblock> ends here.";
      break;
    case kInFormula:
      paragraph = "The formula <mblock><munit>x</munit>" + run + "</mblock> ends here.";
      break;
    default:
      paragraph = "The text " + run + " ends here.";
      break;
  }
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OrvaneDocument version=\"2.6\"><head/><body fontsize=\"12pt\">"
         "<p>" + paragraph + "</p></body></OrvaneDocument>\n";
}

// The program's folder with the documents, each written on first use.
struct Workspace {
  program_bench::ProgramFolder folder{"sayvane-bench-tex-run"};

  // The document with a run of that length in that place.
  fs::path Document(int characters, int place) {
    const fs::path path =
        folder.Root() / ("tex-run-" + std::to_string(characters) + "-" + std::to_string(place) + ".oml");
    if (!fs::exists(path)) std::ofstream(path, std::ios::binary) << TexRunDocument(characters, place);
    return path;
  }
  fs::path Document(const benchmark::State& state) {
    return Document(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  }
  // The nested LaTeX whose part past the interpreter's limit is about that long.
  fs::path NestedLatex(int characters) {
    const fs::path path = folder.Root() / ("nested-" + std::to_string(characters) + ".tex");
    if (fs::exists(path)) return path;
    const int levels = characters / kPieceLength + texinterp::kMaxNestingDepth;
    std::string tex = "\\[";
    for (int i = 0; i < levels; ++i) tex += kPiece;
    tex += "x";
    tex.append(static_cast<std::size_t>(levels), '}');
    std::ofstream(path, std::ios::binary) << tex << "\\]\n";
    return path;
  }
};

Workspace& TheWorkspace() {
  static Workspace workspace;
  return workspace;
}

using program_bench::EndProgram;
using program_bench::StartProgram;

// Characters of the run per second of the step (items_per_second).
void ReportPerCharacter(benchmark::State& state) { state.SetItemsProcessed(state.iterations() * state.range(0)); }

constexpr std::int64_t kLengths[] = {10'000, 40'000, 160'000};

// The run lengths of the import.
void RunLengths(benchmark::internal::Benchmark* bench) {
  for (const std::int64_t length : kLengths) bench->Arg(length);
  bench->ArgName("characters")->Unit(benchmark::kMillisecond);
}

// The run lengths in each place, for the benchmarks on a document.
void RunLengthsAndPlaces(benchmark::internal::Benchmark* bench) {
  for (const int place : {kBelowFraction, kInFormula, kInText}) {
    for (const std::int64_t length : kLengths) bench->Args({length, place});
  }
  bench->ArgNames({"characters", "place"})->Unit(benchmark::kMillisecond);
}

void BM_OpenTexRun(benchmark::State& state) {
  const fs::path document = TheWorkspace().Document(state);
  for (auto _ : state) {
    std::unique_ptr<COrvaneEditApp> app;
    const bool started = StartProgram(app, document);
    state.PauseTiming();
    EndProgram(app);
    if (!started) {
      state.SkipWithError("the program did not start");
      state.ResumeTiming();
      break;
    }
    state.ResumeTiming();
  }
  ReportPerCharacter(state);
}
BENCHMARK(BM_OpenTexRun)->Apply(RunLengthsAndPlaces)->Iterations(3);

// The program on the document, the document control focused; null when it did not start.
struct OpenDocument {
  std::unique_ptr<COrvaneEditApp> app;
  win::QtWindowHost* host = nullptr;
  CEditCtrl* control = nullptr;

  explicit OpenDocument(const fs::path& document) {
    if (!StartProgram(app, document)) return;
    host = app->MainFrame()->findChild<win::QtWindowHost*>();
    const COrvaneEd2View* view = app->MainFrame()->GetActiveView();
    control = view != nullptr ? GetEditControl(view->Control()) : nullptr;
    if (host == nullptr || control == nullptr) return;
    host->activateWindow();
    host->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
  }
  ~OpenDocument() { EndProgram(app); }
  OpenDocument(const OpenDocument&) = delete;
  OpenDocument& operator=(const OpenDocument&) = delete;
  bool Ready() const { return control != nullptr && host != nullptr; }

  // The caret on the run's middle character.
  void CaretToMiddle(int characters) {
    CLineBlock* line = control->lines.GetItem(0);
    line->GetFlatCount();
    CCharNode* first = nullptr;
    for (int i = 0; i < line->GetFlatCount() && first == nullptr; ++i) {
      if (line->GetFlatNode(i)->IsKind1Or5()) first = line->GetFlatNode(i);
    }
    CCharNode* middle = first != nullptr ? line->GetFlatNode(first->flatIndex + characters / 2) : nullptr;
    if (middle != nullptr) control->SetSelection(middle, middle, 1, 0);
  }
  void Key(int key, const QString& text) { program_bench::SendKey(host, key, text); }
};

void BM_SaveTexRun(benchmark::State& state) {
  OpenDocument open(TheWorkspace().Document(state));
  if (!open.Ready()) {
    state.SkipWithError("the program did not start");
    return;
  }
  const fs::path copy = TheWorkspace().folder.Root() / "saved.oml";
  for (auto _ : state) {
    if (!open.app->Document()->DoSave(copy.string())) {
      state.SkipWithError("the save failed");
      break;
    }
  }
  ReportPerCharacter(state);
}
BENCHMARK(BM_SaveTexRun)->Apply(RunLengthsAndPlaces)->Iterations(3);

// A key in the middle of the run until the bars show the line; `typed` types a character
// (taken out again untimed), else the caret steps right (and is put back untimed).
void KeyInRun(benchmark::State& state, bool typed) {
  const int characters = static_cast<int>(state.range(0));
  OpenDocument open(TheWorkspace().Document(state));
  if (!open.Ready()) {
    state.SkipWithError("the program did not start");
    return;
  }
  CMainFrame& frame = *open.app->MainFrame();
  if (frame.LatexBar()->isHidden() || frame.BrailleBar()->isHidden()) {
    state.SkipWithError("the bars are not shown");
    return;
  }
  open.CaretToMiddle(characters);
  QApplication::processEvents();
  for (auto _ : state) {
    if (typed) {
      open.Key(Qt::Key_A, QStringLiteral("a"));
    } else {
      open.Key(Qt::Key_Right, {});
    }
    state.PauseTiming();
    if (typed) {
      open.Key(Qt::Key_Backspace, {});
    } else {
      open.CaretToMiddle(characters);
    }
    QApplication::processEvents();
    state.ResumeTiming();
  }
  ReportPerCharacter(state);
}

void BM_CaretStepInTexRun(benchmark::State& state) { KeyInRun(state, false); }
BENCHMARK(BM_CaretStepInTexRun)->Apply(RunLengthsAndPlaces)->Iterations(5);

void BM_TypeInTexRun(benchmark::State& state) { KeyInRun(state, true); }
BENCHMARK(BM_TypeInTexRun)->Apply(RunLengthsAndPlaces)->Iterations(5);

void BM_ImportNestedLatex(benchmark::State& state) {
  const fs::path latex = TheWorkspace().NestedLatex(static_cast<int>(state.range(0)));
  std::unique_ptr<COrvaneEditApp> app;
  if (!StartProgram(app, {})) {
    EndProgram(app);
    state.SkipWithError("the program did not start");
    return;
  }
  // The message that the nesting is kept as source is answered.
  ui::ScriptedMessageBoxPresenter boxes;
  ui::ScopedMessageBoxPresenter scope(boxes);
  for (auto _ : state) {
    state.PauseTiming();
    // The imported document is not saved: the next import replaces it without asking.
    app->Document()->SetModifiedFlag(false);
    while (boxes.PendingAnswers() < 2) boxes.Answer(IDOK);
    state.ResumeTiming();
    if (!app::ImportLatexFile(*app, latex.string())) {
      state.SkipWithError("the import failed");
      break;
    }
  }
  ReportPerCharacter(state);
  EndProgram(app);
}
BENCHMARK(BM_ImportNestedLatex)->Apply(RunLengths)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return program_bench::RunBenchmarks(argc, argv); }
