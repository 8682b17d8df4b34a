// What a screen reader costs the edit control in documents of 1,000 to 10,000 lines.
// BM_AccessibleTextFirstRead: the whole text built the first time an assistive
// technology asks (every formula converted to TeX: it grows with the document).
// BM_AccessibleTextAfterKeystroke: after one typed character, what the host's events and
// a screen reader's questions take: the change, the caret offset and the caret's line.
// Only the typed line is built again (the counter "built" counts every line built in the
// run: the document once, then two a keystroke, one for the typing and one for its
// undoing); each other line costs a look at its place and revision, the small part that
// grows with the size. The typing and its undoing are untimed.
#include <benchmark/benchmark.h>

#include <memory>
#include <string_view>

#include "bench/support/KeystrokeDocument.h"
#include "editctl/window/AccessibleText.h"

namespace {

constexpr int kTypedAt = 6;  // flat position in the middle line

void BM_AccessibleTextFirstRead(benchmark::State& state) {
  benchsupport::KeystrokeDocument& d = benchsupport::KeystrokeDocument::Of(static_cast<int>(state.range(0)));
  if (!d.ok()) {
    state.SkipWithError("document not ready");
    return;
  }
  for (auto _ : state) {
    DocumentAccessibleText text(d.control());
    benchmark::DoNotOptimize(text.CharacterCount());
  }
  state.counters["lines"] = d.lines();
}
BENCHMARK(BM_AccessibleTextFirstRead)->Arg(1000)->Arg(10000)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_AccessibleTextAfterKeystroke(benchmark::State& state) {
  benchsupport::KeystrokeDocument& d = benchsupport::KeystrokeDocument::Of(static_cast<int>(state.range(0)));
  if (!d.ok()) {
    state.SkipWithError("document not ready");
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
