// The control's layout pass and its painting over the 5,000-paragraph mixed document,
// as pages and as the plain display: the pass over every line (mode 0), the pass after
// one changed line (mode 1), and one screen painted at the start and at the end of the
// document, and at paragraphs far apart. Painting costs what is in view, not where the
// view is.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "bench/support/MixedDocument.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/EditProc.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/win/Paint.h"
#include "platform/win/ScrollBar.h"
#include "platform/win/Window.h"
#include "platform/xml/Document.h"

namespace {

constexpr int kParagraphs = 5000;

// A control window of one screen holding the mixed document, as pages (style 0) or as
// the plain display.
class Screen {
 public:
  explicit Screen(DWORD style) {
    if (!RegisterEditControlClass()) return;
    window_ = CreateWindowExW(0, kEditControlClassName, u"", WS_VISIBLE | style, 0, 0, 1000, 700, nullptr, nullptr,
                              nullptr, nullptr);
    control_ = window_ != nullptr ? GetEditControl(window_) : nullptr;
    xml::Document doc;
    if (control_ == nullptr || !doc.loadXML(std::string_view(MixedDocument(kParagraphs)))) return;
    const xml::Node node = doc.asNode();
    ok_ = SendMessageW(window_, QLM_LOADDOCUMENT, 0, reinterpret_cast<LPARAM>(&node)) == 1 &&
          control_->lines.GetCount() == kParagraphs;
  }
  ~Screen() {
    if (window_ != nullptr) DestroyWindow(window_);
  }
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  bool ok() const { return ok_; }
  CEditCtrl& control() { return *control_; }
  void Scroll(WORD request) { SendMessageW(window_, WM_VSCROLL, request, 0); }
  void ScrollTo(int position) {
    win::SetScrollTrackPos(window_, SB_VERT, position);
    SendMessageW(window_, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, position), 0);
  }
  // The whole client area painted once.
  void Paint() {
    InvalidateRect(window_, nullptr, FALSE);
    UpdateWindow(window_);
  }

 private:
  HWND window_ = nullptr;
  CEditCtrl* control_ = nullptr;
  bool ok_ = false;
};

Screen& ScreenOf(DWORD style) {
  static std::map<DWORD, std::unique_ptr<Screen>> screens;
  std::unique_ptr<Screen>& screen = screens[style];
  if (!screen) screen = std::make_unique<Screen>(style);
  return *screen;
}

DWORD StyleOf(const benchmark::State& state) { return state.range(0) != 0 ? DWORD{QLS_NOPAGEFRAME} : DWORD{0}; }

void BM_LayoutPassAllLines(benchmark::State& state) {
  Screen& s = ScreenOf(StyleOf(state));
  if (!s.ok()) return state.SkipWithError("document not ready");
  for (auto _ : state) s.control().Reformat(0, 0);
  state.counters["pages"] = s.control().pageCount;
}
BENCHMARK(BM_LayoutPassAllLines)->ArgName("plain")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One line in the middle changed: laid out again, the others stay where they are.
void BM_LayoutPassChangedLine(benchmark::State& state) {
  Screen& s = ScreenOf(StyleOf(state));
  if (!s.ok()) return state.SkipWithError("document not ready");
  CLineBlock* line = s.control().lines.GetItem(kParagraphs / 2);
  for (auto _ : state) {
    line->MarkChanged();
    s.control().Reformat(1, 0);
  }
}
BENCHMARK(BM_LayoutPassChangedLine)->ArgName("plain")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void PaintAt(benchmark::State& state, WORD where) {
  Screen& s = ScreenOf(StyleOf(state));
  if (!s.ok()) return state.SkipWithError("document not ready");
  s.Scroll(where);
  for (auto _ : state) s.Paint();
}
void BM_PaintScreenAtStart(benchmark::State& state) { PaintAt(state, SB_TOP); }
void BM_PaintScreenAtEnd(benchmark::State& state) { PaintAt(state, SB_BOTTOM); }
BENCHMARK(BM_PaintScreenAtStart)->ArgName("plain")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintScreenAtEnd)->ArgName("plain")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The plain display scrolled to put a given paragraph at the top: paragraphs 60 apart
// hold the same mix, so equal times show that the place in the document costs nothing.
// (The first screen also holds the title line, and the last one the blank below the
// document; both hold fewer paragraphs.)
void BM_PaintScreenAtParagraph(benchmark::State& state) {
  Screen& s = ScreenOf(QLS_NOPAGEFRAME);
  if (!s.ok()) return state.SkipWithError("document not ready");
  const CLineBlock* first = s.control().lines.GetItem(0);
  const int top = s.control().lines.GetItem(static_cast<int>(state.range(0)))->rect.top - first->rect.top;
  s.ScrollTo(top);
  for (auto _ : state) s.Paint();
}
BENCHMARK(BM_PaintScreenAtParagraph)->Arg(60)->Arg(2520)->Arg(4920)->Unit(benchmark::kMicrosecond);

}  // namespace
