// Making the relative picture paths of a large document absolute, as every open does,
// and relative again, as every save does. The documents have 100,000 and 1,000,000
// paragraphs of eleven nodes each; the larger holds more nodes than a node-set
// selection over the whole tree ("//p[img]") may gather, which the tree walk does not
// need. Counters: pictures per second, the document's node count and the process's peak
// resident memory (kB).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <string>

#include "editctl/markup/PicturePaths.h"
#include "platform/xml/Dom.h"

namespace {

std::string GenerateDocument(int paragraphs) {
  std::string text = "<OrvaneDocument version=\"2.6\"><head><title>Pictures</title></head><body>";
  text.reserve(static_cast<std::size_t>(paragraphs) * 120 + 200);
  for (int i = 0; i < paragraphs; ++i) {
    text += "<p>Figure <b>";
    text += std::to_string(i);
    text += "</b>: <img src=\"./pictures/figure.png\" width=\"10mm\" height=\"8mm\"/> see <i>above</i>.</p>\n";
  }
  text += "</body></OrvaneDocument>";
  return text;
}

void BM_PicturePathsOfAHugeDocument(benchmark::State& state) {
  const int paragraphs = static_cast<int>(state.range(0));
  xml::Document document;
  document.setPreserveWhiteSpace(true);
  if (!document.loadXML(std::string_view(GenerateDocument(paragraphs)))) {
    state.SkipWithError("the generated document does not parse");
    return;
  }
  const char* path = "/home/user/documents/huge.oml";
  int rewritten = 0;
  for (auto _ : state) {
    rewritten = Qlt_SetImageAbsolutePath(document, path);
    benchmark::DoNotOptimize(rewritten);
    state.PauseTiming();
    const int back = Qlt_SetImageRelativePath(document, path);
    benchmark::DoNotOptimize(back);
    state.ResumeTiming();
  }
  if (rewritten != paragraphs) state.SkipWithError("not every picture was rewritten");
  state.SetItemsProcessed(state.iterations() * paragraphs);
  state.counters["nodes"] = static_cast<double>(paragraphs) * 11;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_kB"] = static_cast<double>(usage.ru_maxrss);
}
BENCHMARK(BM_PicturePathsOfAHugeDocument)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
