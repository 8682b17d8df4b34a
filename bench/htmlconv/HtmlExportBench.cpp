// The HTML export of the 5,000-paragraph document (MixedDocument): the whole export with
// its formulas drawn as PNG pictures by the edit-control library, the same export with
// the formulas left out (what the conversion itself costs), and, in the same run, pandoc
// converting the LaTeX export of the same document to HTML (-f latex -t html, formulas
// as MathML) as a yardstick. The pandoc row is skipped, saying so, when pandoc is not
// installed. Run from a Release build: build/bin/bench_htmlconv.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QGuiApplication>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/ExportBench.h"
#include "converter/Converter.h"
#include "converter/LatexOptions.h"
#include "editctl/base/OmlTemplates.h"
#include "htmlconv/DrawingLibrary.h"
#include "htmlconv/Oml2Html.h"
#include "platform/codetable/Glyphbank.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr const char* kProgram = "bench_htmlconv";

// Written counts, with or without every picture (the run ANDs the results).
int Html(const xml::Document& doc, const std::string& path) { return OML2HTML(doc, path.c_str(), 0, 0) != 0 ? 1 : 0; }

void BM_HtmlExport(benchmark::State& state) {
  htmlconv::SetDrawingLibraryName(u"libQuorlet.so");
  benchsupport::RunExport(state, kProgram, Html, "mixed.html");
}

// The formulas' pictures are missing (result 2, still nonzero): the conversion alone.
void BM_HtmlExportWithoutFormulaPictures(benchmark::State& state) {
  htmlconv::SetDrawingLibraryName(u"libNoDrawingForTheBenchmark.so");
  benchsupport::RunExport(state, kProgram, Html, "mixed-text.html");
  htmlconv::SetDrawingLibraryName(u"libQuorlet.so");
}

// Runs a program with its arguments (no shell), its output thrown away; its exit status.
int Run(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_PandocLatexToHtml(benchmark::State& state) {
  const fs::path folder = benchsupport::ExportFolder(kProgram);
  const std::string tex = (folder / "mixed.tex").string();
  const std::string html = (folder / "pandoc.html").string();
  converter::LatexOptionBlock block = converter::DefaultLatexOptionBlock();
  if (ConvertOMLtoTeXwithSetting(benchsupport::MixedExportDocument(), tex.c_str(), block.data(), nullptr) == 0) {
    state.SkipWithError("the LaTeX export failed");
    return;
  }
  if (Run({"pandoc", "--version"}) != 0) {
    state.SkipWithError("pandoc is missing (scripts/install-deps.sh installs it)");
    return;
  }
  int status = 0;
  for (auto _ : state) status |= Run({"pandoc", "-f", "latex", "-t", "html", "--mathml", tex, "-o", html});
  if (status != 0) state.SkipWithError("pandoc failed");
  std::error_code error;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(html, error)));
  state.counters["paragraphs"] = benchsupport::kExportParagraphs;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (GlyphbankPack_Initialize() != 1 || XMLConverter_Initialize() != 1) {
    std::fprintf(stderr, "the code table or the converter did not start\n");
    return 1;
  }
  // The edit-control library draws formulas in documents made from its templates.
  const fs::path templates = benchsupport::ExportFolder(kProgram) / "templates";
  fs::create_directories(templates);
  if (!WriteTemplateFiles(templates, false)) {
    std::fprintf(stderr, "cannot write the document templates\n");
    return 1;
  }
  SetTemplateFolder(templates);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RegisterBenchmark("export/html", BM_HtmlExport)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("export/html-without-formula-pictures", BM_HtmlExportWithoutFormulaPictures)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("pandoc/latex-to-html", BM_PandocLatexToHtml)->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  benchsupport::RemoveExportFolder(kProgram);
  GlyphbankPack_Terminate();
  return 0;
}
