// A web page with 1,000 formulas written as PNG pictures (Qlt_MathBlockToImage), the
// way the HTML converter asks for them: every block laid out, drawn at twice its size,
// halved, cut to its ink, centred on its axis and written with its text chunk. The
// formulas are four kinds in turn: a quadratic formula, a fraction, a square and a sum
// with subscripts, two to a paragraph.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "editctl/base/OmlTemplates.h"
#include "editctl/window/MathBlockImages.h"
#include "platform/xml/Document.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFormulas = 1000;

constexpr const char* kKinds[] = {
    "<mblock><munit>x</munit><munit>=</munit><munit entity=\"1\">frac<mlink type=\"upper\"><munit>-</munit>"
    "<munit>b</munit><munit entity=\"1\">pm</munit><munit entity=\"1\">sqrt<mlink type=\"under2\"><munit>b"
    "<mlink type=\"rsup\"><munit>2</munit></mlink></munit><munit>-</munit><munit>4</munit><munit>a</munit>"
    "<munit>c</munit></mlink></munit></mlink><mlink type=\"under\"><munit>2</munit><munit>a</munit></mlink>"
    "</munit></mblock>",
    "<mblock><munit entity=\"1\">frac<mlink type=\"upper\"><munit>1</munit></mlink><mlink type=\"under\">"
    "<munit>2</munit></mlink></munit></mblock>",
    "<mblock><munit>x<mlink type=\"rsup\"><munit>2</munit></mlink></munit><munit>+</munit><munit>1</munit></mblock>",
    "<mblock><munit>a<mlink type=\"rsub\"><munit>1</munit></mlink></munit><munit>+</munit><munit>a"
    "<mlink type=\"rsub\"><munit>n</munit></mlink></munit></mblock>",
};

std::string Page() {
  std::string body;
  for (int i = 0; i < kFormulas; i += 2) {
    body += std::string("<p>the formula ") + kKinds[i % 4] + " and " + kKinds[(i + 1) % 4] + " in a line</p>\n";
  }
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OrvaneDocument version=\"2.5\"><head><title>b</title></head>"
         "<body fontsize=\"12pt\">\n" +
         body + "</body></OrvaneDocument>\n";
}

void BM_ThousandFormulasAsPng(benchmark::State& state) {
  const fs::path folder = fs::temp_directory_path() / "sayvane-mathimage-bench";
  fs::remove_all(folder);
  fs::create_directories(folder);
  if (!WriteTemplateFiles(folder, false)) {
    state.SkipWithError("templates");
    return;
  }
  SetTemplateFolder(folder);
  xml::Document doc;
  if (!doc.loadXML(Page())) {
    state.SkipWithError("page");
    return;
  }
  const xml::Node node = doc.asNode();
  const std::string html = (folder / "page.html").string();
  for (auto _ : state) {
    const int written = Qlt_MathBlockToImage(&node, html.c_str(), nullptr);
    if (written != kFormulas) state.SkipWithError("not every formula was found");
  }
  state.SetItemsProcessed(state.iterations() * kFormulas);
  state.counters["formulas"] = kFormulas;
  fs::remove_all(folder);
}
BENCHMARK(BM_ThousandFormulasAsPng)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
