// One keystroke in a laid-out document of 1,000 to 30,000 lines, through an edit
// control: a character typed in the middle line (QLM_INSERTMARKUP), then the control's
// layout pass (Reformat) over the changed lines. The pass lays out only the changed
// line and visits the others to place them on their pages (a move at most), so it grows
// slowly with the document (BM_RelayoutChangedLine shows it alone); the full pass over
// the document is measured beside it.
// After each keystroke the character is taken out again, untimed, so that every
// keystroke meets the same document. The untimed steps (the insertion and the deletion
// walk the whole document) dwarf the timed pass, so the iterations are fixed.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "bench/support/KeystrokeDocument.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/EditProc.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"
#include "platform/xml/Document.h"

namespace {

constexpr int kTypedAt = 6;  // flat position in the middle line

// The shared keystroke document with the typed character of these benchmarks.
class Document {
 public:
  explicit Document(int lines) : d_(benchsupport::KeystrokeDocument::Of(lines)) {
    typedLine_ = d_.ok() ? d_.control().lines.GetCount() / 2 : 0;
    typed_.loadXML(std::string_view("<p>x</p>"));
  }

  bool ok() const { return d_.ok(); }
  int lines() const { return d_.lines(); }
  CEditCtrl& control() { return d_.control(); }

  CLineBlock* TypedLine() { return d_.control().lines.GetItem(typedLine_); }
  // Puts the caret where the character goes.
  void PlaceCaret() { d_.PlaceCaret(typedLine_, kTypedAt); }
  bool Type() {
    const xml::Node fragment = typed_.documentElement();
    return SendMessageW(d_.window(), QLM_INSERTMARKUP, 0, reinterpret_cast<LPARAM>(&fragment)) == 1;
  }
  // Takes the typed character out and lays the line out again.
  bool Untype() {
    CEditCtrl& c = d_.control();
    c.SetSelection(c.GetNodeAt(typedLine_, kTypedAt + 1), c.GetNodeAt(typedLine_, kTypedAt), 0, 0);
    const bool deleted = c.Delete(false, false, false);
    c.Reformat(1, 0);
    return deleted;
  }

 private:
  benchsupport::KeystrokeDocument& d_;
  xml::Document typed_;
  int typedLine_ = 0;
};

Document& DocumentOf(int lines) {
  static std::map<int, std::unique_ptr<Document>> documents;
  std::unique_ptr<Document>& document = documents[lines];
  if (!document) document = std::make_unique<Document>(lines);
  return *document;
}

// Keystrokes: the caret placed and the character typed (timed with typingTimed), the
// layout pass of the mode, and the character taken out again (untimed).
void Keystrokes(benchmark::State& state, bool typingTimed, int mode) {
  Document& d = DocumentOf(static_cast<int>(state.range(0)));
  if (!d.ok()) {
    state.SkipWithError("document not ready");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    d.PlaceCaret();
    if (typingTimed) state.ResumeTiming();
    if (!d.Type()) state.SkipWithError("typing failed");
    if (!typingTimed) state.ResumeTiming();
    d.control().Reformat(mode, 0);
    state.PauseTiming();
    if (!d.Untype()) state.SkipWithError("deleting failed");
    state.ResumeTiming();
  }
  state.counters["lines"] = d.lines();
}

// Typed, then only the changed line laid out: the time a keystroke costs the layout.
void BM_KeystrokeLayout(benchmark::State& state) { Keystrokes(state, false, 1); }
BENCHMARK(BM_KeystrokeLayout)->Arg(1000)->Arg(3000)->Arg(10000)->Iterations(200)->Unit(benchmark::kMicrosecond);

// The pass alone, with nothing else in between to push the document out of the
// caches: the typed line marked changed again and laid out.
void BM_RelayoutChangedLine(benchmark::State& state) {
  Document& d = DocumentOf(static_cast<int>(state.range(0)));
  if (!d.ok()) {
    state.SkipWithError("document not ready");
    return;
  }
  CLineBlock* line = d.TypedLine();
  for (auto _ : state) {
    line->MarkChanged();
    d.control().Reformat(1, 0);
  }
  state.counters["lines"] = d.lines();
}
BENCHMARK(BM_RelayoutChangedLine)->Arg(1000)->Arg(3000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMicrosecond);

// The whole keystroke: the insertion message and the pass over the changed lines.
void BM_KeystrokeInsertAndLayout(benchmark::State& state) { Keystrokes(state, true, 1); }
BENCHMARK(BM_KeystrokeInsertAndLayout)->Arg(1000)->Arg(10000)->Iterations(50)->Unit(benchmark::kMicrosecond);

// For comparison: the same keystroke followed by laying out every line.
void BM_KeystrokeFullLayout(benchmark::State& state) { Keystrokes(state, false, 0); }
BENCHMARK(BM_KeystrokeFullLayout)->Arg(1000)->Arg(10000)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
