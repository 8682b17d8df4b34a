// The find and replace engine over the mixed document of the other benchmarks:
//  - every match of a word found from the start of a 5,000-paragraph document (the
//    search alone: nothing replaced, no match scrolled into view);
//  - Replace All of a word every paragraph holds, at 2,500 and 5,000 paragraphs: one
//    undo record for the whole run, one layout pass at its end; the time per paragraph
//    stays the same at both sizes (the cost is linear).
// Each Replace All starts from a freshly loaded document (untimed).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "bench/support/MixedDocument.h"
#include "editctl/find/FindReplaceEngine.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/EditProc.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"
#include "platform/xml/Document.h"

namespace {

bool LoadInto(HWND window, const std::string& document) {
  xml::Document doc;
  if (!doc.loadXML(std::string_view(document))) return false;
  const xml::Node node = doc.asNode();
  return SendMessageW(window, QLM_LOADDOCUMENT, 0, reinterpret_cast<LPARAM>(&node)) == 1;
}

// A target control and the two controls of the dialog, the pattern and replacement in them.
class Controls {
 public:
  Controls(const std::string& pattern, const std::string& replacement) {
    if (!RegisterEditControlClass()) return;
    for (HWND* w : {&target_, &source_, &destination_}) {
      *w = CreateWindowExW(0, kEditControlClassName, u"", WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr, nullptr,
                           nullptr);
      if (*w == nullptr) return;
    }
    ok_ = LoadInto(source_, DocumentOfParagraphs("<p>" + pattern + "</p>")) &&
          LoadInto(destination_, DocumentOfParagraphs("<p>" + replacement + "</p>"));
  }
  ~Controls() {
    for (HWND w : {target_, source_, destination_}) {
      if (w != nullptr) DestroyWindow(w);
    }
  }
  Controls(const Controls&) = delete;
  Controls& operator=(const Controls&) = delete;

  bool Load(const std::string& document) {
    if (!ok_ || !LoadInto(target_, document)) return false;
    engine_ = std::make_unique<CFindReplaceEngine>(*GetEditControl(target_), *GetEditControl(source_),
                                                   GetEditControl(destination_));
    engine_->UpdateOneCharacterFlags();
    engine_->StartAt(GetEditControl(target_)->lines.GetItem(0)->GetFirst());
    return true;
  }
  CFindReplaceEngine& engine() { return *engine_; }

 private:
  HWND target_ = nullptr;
  HWND source_ = nullptr;
  HWND destination_ = nullptr;
  bool ok_ = false;
  std::unique_ptr<CFindReplaceEngine> engine_;
};

void BM_FindAll(benchmark::State& state) {
  const int paragraphs = static_cast<int>(state.range(0));
  Controls controls("paragraph", "section");
  if (!controls.Load(MixedDocument(paragraphs))) {
    state.SkipWithError("the document did not load");
    return;
  }
  std::int64_t found = 0;
  for (auto _ : state) {
    CFindReplaceEngine& engine = controls.engine();
    engine.StartAt(engine.Target().lines.GetItem(0)->GetFirst());
    engine.scrollToMatch = false;
    int n = 0;
    while (engine.FindNextMatch()) ++n;
    found = n;
  }
  if (found != paragraphs) state.SkipWithError("not every paragraph's word was found");
  state.counters["matches"] = static_cast<double>(found);
}
BENCHMARK(BM_FindAll)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_ReplaceAll(benchmark::State& state) {
  const int paragraphs = static_cast<int>(state.range(0));
  const std::string document = MixedDocument(paragraphs);
  Controls controls("paragraph", "section");
  int replaced = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (!controls.Load(document)) {
      state.SkipWithError("the document did not load");
      return;
    }
    xml::Document holder;
    const xml::Node replacement = controls.engine().ReplacementParagraph(holder);
    state.ResumeTiming();
    replaced = controls.engine().ReplaceAll(replacement);
  }
  if (replaced != paragraphs) state.SkipWithError("not every paragraph's word was replaced");
  state.counters["per_paragraph"] = benchmark::Counter(
      static_cast<double>(paragraphs), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReplaceAll)->Arg(2500)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
