// Keys through the edit control's window procedure on the keystroke document:
//  - one character (WM_CHAR) typed at the end of the last paragraph, timed from the
//    message to the end of the control's re-layout, over documents of 1,000 to 20,000
//    paragraphs: the figure must not grow with the document;
//  - 10,000 caret moves by WM_KEYDOWN VK_RIGHT and VK_DOWN as the key handler takes
//    them, and the same right moves made by the caret movement itself (MoveHorizontal
//    and SetSelection), without the message and key-handler layer.
#include <benchmark/benchmark.h>

#include "bench/support/KeystrokeDocument.h"
#include "editctl/model/LineBlock.h"
#include "editctl/window/EditCtrl.h"
#include "platform/win/Input.h"
#include "platform/win/Messages.h"

namespace {

using benchsupport::KeystrokeDocument;

constexpr int kMoves = 10000;

// The character typed before the last line end, then taken back (untimed) by undo, so
// every keystroke meets the same document.
void BM_CharToRelayoutAtDocumentEnd(benchmark::State& state) {
  KeystrokeDocument& d = KeystrokeDocument::Of(static_cast<int>(state.range(0)));
  if (!d.ok()) {
    state.SkipWithError("document not ready");
    return;
  }
  CEditCtrl& c = d.control();
  const int last = c.lines.GetCount() - 1;
  for (auto _ : state) {
    state.PauseTiming();
    d.PlaceCaret(last, c.lines.GetItem(last)->GetFlatCount() - 1);
    state.ResumeTiming();
    SendMessageW(d.window(), WM_CHAR, 'x', 1);
    state.PauseTiming();
    if (SendMessageW(d.window(), EM_UNDO, 0, 0) == 0) state.SkipWithError("the keystroke left no undo step");
    state.ResumeTiming();
  }
  state.counters["lines"] = d.lines();
}
BENCHMARK(BM_CharToRelayoutAtDocumentEnd)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(20000)
    ->Iterations(200)
    ->Unit(benchmark::kMicrosecond);

// kMoves key presses from the document's start (the caret put back there untimed).
void CaretKeys(benchmark::State& state, BYTE key) {
  KeystrokeDocument& d = KeystrokeDocument::Of(5000);
  if (!d.ok()) {
    state.SkipWithError("document not ready");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    d.PlaceCaret(0, 0);
    state.ResumeTiming();
    for (int i = 0; i < kMoves; ++i) {
      SendMessageW(d.window(), WM_KEYDOWN, key, 1);
      SendMessageW(d.window(), WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
    }
  }
  state.counters["moves"] = kMoves;
}
void BM_CaretRightKeys(benchmark::State& state) { CaretKeys(state, VK_RIGHT); }
void BM_CaretDownKeys(benchmark::State& state) { CaretKeys(state, VK_DOWN); }
BENCHMARK(BM_CaretRightKeys)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CaretDownKeys)->Unit(benchmark::kMillisecond);

// The same right moves without the messages: the step and the selection it sets.
void BM_CaretRightMoves(benchmark::State& state) {
  KeystrokeDocument& d = KeystrokeDocument::Of(5000);
  if (!d.ok()) {
    state.SkipWithError("document not ready");
    return;
  }
  CEditCtrl& c = d.control();
  int moved = 0;
  for (auto _ : state) {
    state.PauseTiming();
    d.PlaceCaret(0, 0);
    state.ResumeTiming();
    for (int i = 0; i < kMoves; ++i) {
      CCharNode* next = c.MoveHorizontal(c.caretNode, VK_RIGHT, false, false);
      if (next == nullptr) break;
      c.SetSelection(next, next, 0, 0);
      ++moved;
    }
  }
  if (moved < kMoves) state.SkipWithError("the caret stopped before the moves were made");
  state.counters["moves"] = kMoves;
}
BENCHMARK(BM_CaretRightMoves)->Unit(benchmark::kMillisecond);

}  // namespace
