// Reading a generated document of 5,000 paragraphs (about 2 MB of mixed Japanese text
// and formulas) into lines. Counters: paragraphs per second, the document size, and
// the process's peak resident memory (kB) after the runs.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <memory>
#include <string>

#include "editctl/markup/MarkupReader.h"
#include "editctl/model/LineBlock.h"
#include "editctl/model/LineBlocks.h"
#include "platform/codetable/Glyphbank.h"
#include "platform/xml/Dom.h"

namespace {

constexpr int kParagraphs = 5000;

std::string GenerateDocument() {
  std::string body;
  body.reserve(2'200'000);
  for (int i = 0; i < kParagraphs; ++i) {
    body += "<p>";
    body += "次の式を解きなさい。解の公式を使います。";
    if (i % 2 == 0) body += "<b>注意</b>：<ruby><rb>漢字</rb><rt>かんじ</rt></ruby>の読み。";
    // A fraction's parts are links of its unit.
    body += "<mblock><munit>x</munit><munit entity=\"1\">equal</munit><munit entity=\"1\">frac"
            "<mlink type=\"upper\"><munit>-</munit><munit>b</munit><munit entity=\"1\">pm</munit>"
            "<munit entity=\"1\">sqrt</munit></mlink><mlink type=\"under\"><munit>2</munit><munit>a</munit></mlink>"
            "</munit></mblock>";
    if (i % 2 == 1) {
      body += "、ただし<mblock><munit>a<mlink type=\"rsup\"><munit>2</munit></mlink></munit>"
              "<munit entity=\"1\">ne</munit><munit>0</munit></mblock>とする。";
    }
    if (i % 10 == 0) {
      body += "<mblock><marray type=\"parenthesis\"><melem><munit>1</munit><munit>2</munit></melem>"
              "<melem><munit>3</munit><munit>4</munit></melem></marray></mblock>";
    }
    body += "<pause type=\"short\"/>以上。</p>\n";
  }
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OrvaneDocument version=\"2.6\"><head><title>b</title></head><body>\n" +
         body + "</body></OrvaneDocument>\n";
}

long PeakResidentKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void BM_ReadBody(benchmark::State& state) {
  if (GlyphbankPack_Initialize() != 1) {
    state.SkipWithError("code table not loaded");
    return;
  }
  const std::string source = GenerateDocument();
  xml::Document doc;
  if (!doc.loadXML(std::string_view(source))) {
    state.SkipWithError("document did not load");
    return;
  }
  const xml::NodeList paragraphs = doc.documentElement().selectNodes(std::string_view("body/p"));
  for (auto _ : state) {
    CLineBlocks lines;
    CMarkupReader reader;
    for (std::size_t i = 0; i < paragraphs.length(); ++i) {
      CLineBlock* line = lines.AddLine(std::make_unique<CLineBlock>(&lines));
      reader.ReadParagraph(*line, paragraphs.item(i));
    }
    benchmark::DoNotOptimize(lines.GetCount());
  }
  {
    // Not timed: how much one reading builds, to show the reading is complete.
    CLineBlocks lines;
    CMarkupReader reader;
    for (std::size_t i = 0; i < paragraphs.length(); ++i) {
      reader.ReadParagraph(*lines.AddLine(std::make_unique<CLineBlock>(&lines)), paragraphs.item(i));
    }
    state.counters["nodes"] = static_cast<double>(lines.RebuildAllFlatNodes());
    state.counters["faults"] = static_cast<double>(reader.Faults().size());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(paragraphs.length()));
  state.counters["paragraphs_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * paragraphs.length()), benchmark::Counter::kIsRate);
  state.counters["document_bytes"] = static_cast<double>(source.size());
  state.counters["peak_rss_kb"] = static_cast<double>(PeakResidentKb());
}
BENCHMARK(BM_ReadBody)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
