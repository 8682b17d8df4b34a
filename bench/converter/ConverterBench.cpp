// The converter's exports of the 5,000-paragraph document (MixedDocument): LaTeX, XHTML
// with MathML and readable text, each written to a file as the export commands write it.
// Run from a Release build: build/bin/bench_converter. With --write_documents=DIR the
// LaTeX export is also left in DIR/mixed.tex (compare_pandoc.sh converts it with pandoc).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "bench/support/ExportBench.h"
#include "platform/codetable/Glyphbank.h"
#include "converter/Converter.h"
#include "converter/LatexOptions.h"
#include "platform/xml/Dom.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kProgram = "bench_converter";

int Latex(const xml::Document& doc, const std::string& path) {
  converter::LatexOptionBlock block = converter::DefaultLatexOptionBlock();
  return ConvertOMLtoTeXwithSetting(doc, path.c_str(), block.data(), nullptr);
}
int Xhtml(const xml::Document& doc, const std::string& path) { return ConvertXMLtoHTML(doc, path.c_str()); }
int Text(const xml::Document& doc, const std::string& path) { return ConvertXMLtoTextEx(doc, path.c_str(), 80, 0, 1); }

}  // namespace

int main(int argc, char** argv) {
  constexpr std::string_view kWriteDocuments = "--write_documents=";
  std::vector<char*> args;
  fs::path keep;
  for (int i = 0; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.substr(0, kWriteDocuments.size()) == kWriteDocuments)
      keep = fs::path(arg.substr(kWriteDocuments.size()));
    else
      args.push_back(argv[i]);
  }
  if (GlyphbankPack_Initialize() != 1 || XMLConverter_Initialize() != 1) {
    std::fprintf(stderr, "the code table or the converter did not start\n");
    return 1;
  }
  if (!keep.empty() && Latex(benchsupport::MixedExportDocument(), (keep / "mixed.tex").string()) == 0) {
    std::fprintf(stderr, "cannot write the LaTeX export into %s\n", keep.c_str());
    return 1;
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  benchmark::RegisterBenchmark("export/latex", benchsupport::RunExport, kProgram, Latex, std::string("mixed.tex"))
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("export/xhtml", benchsupport::RunExport, kProgram, Xhtml, std::string("mixed.xhtml"))
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("export/text", benchsupport::RunExport, kProgram, Text, std::string("mixed.txt"))
      ->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  benchsupport::RemoveExportFolder(kProgram);
  GlyphbankPack_Terminate();
  return 0;
}
