// Reading markup (reading mode 1, with the finishing and category passes) of every line
// of the generated 5,000-paragraph mixed document, each line into its own `p`.
#include <benchmark/benchmark.h>

#include "bench/support/MixedDocument.h"
#include "editctl/markup/LineBodyIO.h"
#include "editctl/model/LineBlocks.h"
#include "platform/xml/Dom.h"

namespace {

constexpr int kParagraphs = 5000;

void BM_ReadingMarkupOfEveryLine(benchmark::State& state) {
  xml::Document source;
  if (!source.loadXML(MixedDocument(kParagraphs))) {
    state.SkipWithError("the mixed document does not parse");
    return;
  }
  CLineBlocks lines;
  if (!ReadBody(lines, source.selectSingleNode(std::string_view("/OrvaneDocument/body")))) {
    state.SkipWithError("the mixed document's body does not read");
    return;
  }
  WriterOptions options;
  options.readMode = 1;
  for (auto _ : state) {
    xml::Document doc;
    doc.setPreserveWhiteSpace(true);
    for (int k = 0; k < lines.GetCount(); ++k) {
      xml::Node p;
      WriteParagraphAttributes(*lines.GetItem(k), p, doc, 0, -1, options);
      benchmark::DoNotOptimize(p);
    }
  }
  state.SetItemsProcessed(state.iterations() * lines.GetCount());
}
BENCHMARK(BM_ReadingMarkupOfEveryLine)->Unit(benchmark::kMillisecond);

}  // namespace
