// A generated document of 5,000 paragraphs (mixed Japanese and English text, a formula
// every third paragraph, reading and voice spans) through an edit control's messages:
// loaded (QLM_LOADDOCUMENT), written into a fresh document (QLM_SAVEDOCUMENT), and both.
// The load changes its document once (reading rubies become spans), so every timed load
// reads the same markup.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "editctl/window/EditCtrl.h"
#include "editctl/window/EditProc.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"
#include "platform/xml/Document.h"

namespace {

constexpr int kParagraphs = 5000;

std::string GenerateDocument() {
  std::string body;
  body.reserve(2'000'000);
  for (int i = 0; i < kParagraphs; ++i) {
    body += "<p>";
    body += i % 2 == 0 ? "The quadratic formula 解の公式 gives both roots; " : "次の式を English と混ぜて読みます。";
    if (i % 4 == 1) body += "<span voice=\"slow\">ゆっくり読む部分</span> and then ";
    if (i % 5 == 2) body += "<ruby type=\"yomi\"><rb>漢字</rb><rt>かんじ</rt></ruby>の読み、";
    if (i % 3 == 0) {
      body += "<mblock><munit>x</munit><munit entity=\"1\">equal</munit><munit entity=\"1\">frac</munit>"
              "<mlink type=\"upper\"><munit>-</munit><munit>b</munit><munit entity=\"1\">pm</munit>"
              "<munit entity=\"1\">sqrt</munit></mlink><mlink type=\"under\"><munit>2</munit><munit>a</munit></mlink>"
              "</mblock>";
    }
    if (i % 12 == 6) {
      body += "<mblock><marray type=\"parenthesis\"><melem><munit>1</munit><munit>2</munit></melem>"
              "<melem><munit>3</munit><munit>4</munit></melem></marray></mblock>";
    }
    body += "<b>end</b> of paragraph 段落の終わり。</p>\n";
  }
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OrvaneDocument version=\"2.6\"><head><title>b</title></head>"
         "<body fontsize=\"12pt\">\n" + body + "</body></OrvaneDocument>\n";
}

// One control and one parsed document for every benchmark of the run.
struct Setup {
  HWND control = nullptr;
  xml::Document doc;
  std::size_t bytes = 0;
  bool ok = false;

  Setup() {
    if (!RegisterEditControlClass()) return;
    control = CreateWindowExW(0, kEditControlClassName, u"", WS_VISIBLE, 0, 0, 600, 400, nullptr, nullptr, nullptr,
                              nullptr);
    const std::string source = GenerateDocument();
    bytes = source.size();
    ok = control != nullptr && doc.loadXML(std::string_view(source)) && Load() == 1;
  }
  ~Setup() {
    if (control != nullptr) DestroyWindow(control);
  }
  Setup(const Setup&) = delete;
  Setup& operator=(const Setup&) = delete;
  LRESULT Load() {
    const xml::Node node = doc.asNode();
    return SendMessageW(control, QLM_LOADDOCUMENT, 0, reinterpret_cast<LPARAM>(&node));
  }
  LRESULT Write(xml::Document& out) {
    return SendMessageW(control, QLM_SAVEDOCUMENT, 0, reinterpret_cast<LPARAM>(&out));
  }
};

Setup& TheSetup() {
  static Setup setup;
  return setup;
}

void Report(benchmark::State& state, Setup& s) {
  state.SetItemsProcessed(state.iterations() * kParagraphs);
  state.counters["document_bytes"] = static_cast<double>(s.bytes);
  state.counters["lines"] = static_cast<double>(GetEditControl(s.control)->lines.GetCount());
}

void BM_LoadDocument(benchmark::State& state) {
  Setup& s = TheSetup();
  if (!s.ok) {
    state.SkipWithError("control or document not ready");
    return;
  }
  for (auto _ : state) {
    if (s.Load() != 1) state.SkipWithError("load failed");
  }
  Report(state, s);
}
BENCHMARK(BM_LoadDocument)->Unit(benchmark::kMillisecond);

void BM_WriteDocument(benchmark::State& state) {
  Setup& s = TheSetup();
  if (!s.ok || s.Load() != 1) {
    state.SkipWithError("control or document not ready");
    return;
  }
  for (auto _ : state) {
    xml::Document out;
    if (s.Write(out) != 1) state.SkipWithError("write failed");
    benchmark::DoNotOptimize(out);
  }
  Report(state, s);
}
BENCHMARK(BM_WriteDocument)->Unit(benchmark::kMillisecond);

void BM_LoadAndWriteDocument(benchmark::State& state) {
  Setup& s = TheSetup();
  if (!s.ok) {
    state.SkipWithError("control or document not ready");
    return;
  }
  for (auto _ : state) {
    xml::Document out;
    if (s.Load() != 1 || s.Write(out) != 1) state.SkipWithError("load or write failed");
    benchmark::DoNotOptimize(out);
  }
  Report(state, s);
}
BENCHMARK(BM_LoadAndWriteDocument)->Unit(benchmark::kMillisecond);

}  // namespace
