// The braille and linear exports of the 5,000-paragraph document (MixedDocument), each
// written to a file as the export commands write it: Japan Braille Code, UEB grade 1 and
// grade 2, KAMS. And the braille line of one mixed paragraph with a formula, in the
// 1024-byte buffer the braille bar passes: it is computed again on every caret move.
// Run from a Release build: build/bin/bench_braille.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "bench/support/ExportBench.h"
#include "bench/support/MixedDocument.h"
#include "braille/BrailleConverter.h"
#include "braille/BrailleLine.h"
#include "platform/codetable/Glyphbank.h"
#include "converter/Converter.h"
#include "platform/xml/Dom.h"

namespace {

constexpr const char* kProgram = "bench_braille";
constexpr int kBarBuffer = 1024;

bool brailleStarted = false;

int Japanese(const xml::Document& doc, const std::string& path) {
  return ConvertOMLtoBraille(doc, path.c_str(), nullptr);
}
int UebGrade1(const xml::Document& doc, const std::string& path) { return ConvertXMLtoUBC(doc, path.c_str(), 1); }
int UebGrade2(const xml::Document& doc, const std::string& path) { return ConvertXMLtoUBC(doc, path.c_str(), 2); }
int Kams(const xml::Document& doc, const std::string& path) { return ConvertXMLtoKAMS(doc, path.c_str()); }

void Run(benchmark::State& state, benchsupport::Export run, const std::string& file, bool needsBraille) {
  if (needsBraille && !brailleStarted) {
    state.SkipWithError("the braille converter did not start");
    return;
  }
  benchsupport::RunExport(state, kProgram, run, file);
}

// The first paragraph of the mixed document: English and Japanese text, the quadratic
// formula with its fraction and root, a bold word.
void Line(benchmark::State& state) {
  xml::Document doc;
  doc.loadXML(std::string_view(MixedDocument(1)));
  const xml::Node line = doc.selectSingleNode(std::string_view("//p"));
  char buffer[kBarBuffer];
  int ok = 1;
  for (auto _ : state) {
    ok &= OMLLinetoBraille(&line, buffer, kBarBuffer, 0, 0, 0);
    benchmark::DoNotOptimize(buffer);
  }
  if (ok == 0) state.SkipWithError("the braille line failed");
}

}  // namespace

int main(int argc, char** argv) {
  if (GlyphbankPack_Initialize() != 1 || XMLConverter_Initialize() != 1) {
    std::fprintf(stderr, "the code table or the converter did not start\n");
    return 1;
  }
  brailleStarted = XMLBrailleConverter_Initialize() == 1;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RegisterBenchmark("export/japanese_braille", Run, Japanese, std::string("mixed.brl"), true)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("export/ueb_grade1", Run, UebGrade1, std::string("mixed1.brf"), false)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("export/ueb_grade2", Run, UebGrade2, std::string("mixed2.brf"), false)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("export/kams", Run, Kams, std::string("mixed.kams"), false)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("line/braille_bar", Line)->Unit(benchmark::kMicrosecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  benchsupport::RemoveExportFolder(kProgram);
  GlyphbankPack_Terminate();
  return 0;
}
