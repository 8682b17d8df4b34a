// What a screen reader costs the edit control in documents of 1,000 to 10,000 lines.
// BM_AccessibleTextFirstRead: the whole text built the first time an assistive
// technology asks, with formulas as the words of their plain reading (form 0: every
// formula read by the speech library) or as LaTeX (form 1: every formula converted); it
// grows with the document.
// BM_AccessibleTextAfterKeystroke: after one typed character, what the host's events and
// a screen reader's questions take: the change, the caret offset and the caret's line.
// Only the typed line is built again (the counter "built" counts every line built in the
// run: the document once, then two a keystroke, one for the typing and one for its
// undoing); each other line costs a look at its place and revision, the small part that
// grows with the size. The typing and its undoing are untimed.
//
// The speech library is started on a folder of the run's own with the shipped reading
// tables (the Japanese one, as a first start in Japanese has it).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "bench/support/KeystrokeDocument.h"
#include "editctl/window/AccessibleRunText.h"
#include "editctl/window/AccessibleText.h"
#include "platform/screenreader/ScreenReader.h"
#include "speech/SpeechContext.h"
#include "speech/SpeechLibrary.h"

namespace {

constexpr int kTypedAt = 6;  // flat position in the middle line

// The speech library started once for the run, on a folder of its own holding the shipped
// reading tables; false when it cannot start.
bool SpeechStarted() {
  static const bool started = [] {
    namespace fs = std::filesystem;
    const fs::path shipped = SpeechLibraryFolder();
    const fs::path folder = fs::temp_directory_path() / ("sayvane-bench-accessible-" + std::to_string(getpid()));
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder, ec);
    fs::copy(shipped / "ReadSettings", folder / "ReadSettings", fs::copy_options::recursive, ec);
    if (ec) return false;
    setenv(screenreader::kBackendVariable, "record", 1);
    return OrvaneTalkerAttachAt(folder) && OrvaneVXR_Initialize(0) != 0;
  }();
  return started;
}

void BM_AccessibleTextFirstRead(benchmark::State& state) {
  benchsupport::KeystrokeDocument& d = benchsupport::KeystrokeDocument::Of(static_cast<int>(state.range(0)));
  if (!d.ok() || !SpeechStarted()) {
    state.SkipWithError("document or speech library not ready");
    return;
  }
  Qlt_SetAccessibleFormulaForm(static_cast<int>(state.range(1)));
  for (auto _ : state) {
    DocumentAccessibleText text(d.control());
    benchmark::DoNotOptimize(text.CharacterCount());
  }
  Qlt_SetAccessibleFormulaForm(kAccessibleFormulaWords);
  state.counters["lines"] = d.lines();
}
BENCHMARK(BM_AccessibleTextFirstRead)
    ->ArgsProduct({{1000, 10000}, {kAccessibleFormulaWords, kAccessibleFormulaLatex}})
    ->ArgNames({"lines", "form"})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void BM_AccessibleTextAfterKeystroke(benchmark::State& state) {
  benchsupport::KeystrokeDocument& d = benchsupport::KeystrokeDocument::Of(static_cast<int>(state.range(0)));
  if (!d.ok() || !SpeechStarted()) {
    state.SkipWithError("document or speech library not ready");
    return;
  }
  CEditCtrl& c = d.control();
  DocumentAccessibleText& text = c.AccessibleText();
  win::AccessibleTextChange change;
  text.TakeTextChange(&change);
  xml::Document typed;
  typed.loadXML(std::string_view("<p>x</p>"));
  const xml::Node fragment = typed.documentElement();
  const int line = d.lines() / 2;
  for (auto _ : state) {
    state.PauseTiming();
    d.PlaceCaret(line, kTypedAt);
    if (SendMessageW(d.window(), QLM_INSERTMARKUP, 0, reinterpret_cast<LPARAM>(&fragment)) != 1)
      state.SkipWithError("typing failed");
    c.Reformat(1, 0);
    state.ResumeTiming();

    if (!text.TakeTextChange(&change)) state.SkipWithError("no change seen");
    const int caret = text.CaretOffset();
    const int at = text.LineAt(caret);
    benchmark::DoNotOptimize(text.Text(text.LineStart(at), text.LineStart(at + 1)));

    state.PauseTiming();
    c.SetSelection(c.GetNodeAt(line, kTypedAt + 1), c.GetNodeAt(line, kTypedAt), 0, 0);
    if (!c.Delete(false, false, false)) state.SkipWithError("deleting failed");
    c.Reformat(1, 0);
    text.TakeTextChange(&change);
    state.ResumeTiming();
  }
  state.counters["lines"] = d.lines();
  state.counters["built"] = text.linesBuilt;
}
BENCHMARK(BM_AccessibleTextAfterKeystroke)->Arg(1000)->Arg(10000)->Iterations(50)->Unit(benchmark::kMicrosecond);

}  // namespace
