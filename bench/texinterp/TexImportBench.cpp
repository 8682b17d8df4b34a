// Importing LaTeX documents as the LaTeX import does it: amsmath's testmath.tex and a
// generated document of 1 MB (LatexGenerator.h), each interpreted into a new OML
// document. compare_pandoc.sh runs it against pandoc on the same files. A third document
// of 1 MB is made of groups that never close, which must not cost a scan to the end of
// the text per opener.
//
// Run from a Release build: build/bin/bench_tex_import. With --write_documents=DIR it
// first writes the generated document as DIR/generated.tex (and copies testmath.tex
// there), for the comparison.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "bench/texinterp/LatexGenerator.h"
#include "platform/xml/Dom.h"
#include "texinterp/TexExports.h"
#include "texinterp/TexInterpreterLibrary.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kGeneratedBytes = 1 << 20;

fs::path WorkFolder() {
  static const fs::path folder = [] {
    std::string pattern = (fs::temp_directory_path() / "bench_tex_import.XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    return fs::path(pattern);
  }();
  return folder;
}

bool WriteText(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  return static_cast<bool>(out);
}

// Openers of every kind whose groups never close, a line end now and then.
std::string UnclosedGroupsDocument(std::size_t bytes) {
  static constexpr std::array<std::string_view, 7> kPieces{"{\\it a ", "\\textbf{a ", "\\foo[a ", "{a ",
                                                           "$x^{a $ ",  "\\fbox{a ",   "{\\Large a "};
  std::string text;
  for (std::size_t i = 0; text.size() < bytes; ++i) {
    text += kPieces[i % kPieces.size()];
    if (i % 16 == 15) text += '\n';
  }
  return text;
}

std::size_t ImportOnce(const fs::path& path) {
  xml::Document doc;
  doc.loadXML(std::string_view("<OrvaneDocument version=\"1.0\"><head/><body/></OrvaneDocument>"));
  xml::Node body = doc.documentElement().selectSingleNode(std::string_view("body"));
  char* preamble = nullptr;
  if (!interpretTEXtoXMLDOM(path.string().c_str(), &doc, &body, &preamble)) return 0;
  interpreterDeletePreamble(&preamble);
  return body.childNodes().length();
}

void Import(benchmark::State& state, const fs::path& path) {
  if (!fs::exists(path)) {
    state.SkipWithError(("missing " + path.string()).c_str());
    return;
  }
  std::size_t paragraphs = 0;
  for (auto _ : state) {
    paragraphs = ImportOnce(path);
    benchmark::DoNotOptimize(paragraphs);
  }
  if (paragraphs == 0) state.SkipWithError("nothing imported");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(path)));
  state.counters["paragraphs"] = static_cast<double>(paragraphs);
}

}  // namespace

int main(int argc, char** argv) {
  constexpr std::string_view kWriteDocuments = "--write_documents=";
  const fs::path testmath = TEXINTERP_TESTMATH;
  const fs::path generated = WorkFolder() / "generated.tex";
  const fs::path unclosed = WorkFolder() / "unclosed.tex";
  if (!WriteText(generated, tex_bench::GenerateLatexDocument(kGeneratedBytes))) return 1;
  if (!WriteText(unclosed, UnclosedGroupsDocument(kGeneratedBytes))) return 1;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.substr(0, kWriteDocuments.size()) == kWriteDocuments) {
      const fs::path folder(arg.substr(kWriteDocuments.size()));
      std::error_code error;
      fs::copy_file(generated, folder / "generated.tex", fs::copy_options::overwrite_existing, error);
      if (!error) fs::copy_file(testmath, folder / "testmath.tex", fs::copy_options::overwrite_existing, error);
      if (error) {
        std::fprintf(stderr, "cannot write the documents into %s: %s\n", folder.c_str(), error.message().c_str());
        return 1;
      }
    } else {
      args.push_back(argv[i]);
    }
  }
  if (!QXMLInterpreterAttachAt(WorkFolder())) {
    std::fprintf(stderr, "the TeX interpreter did not start\n");
    return 1;
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  benchmark::RegisterBenchmark("import/testmath.tex", Import, testmath)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("import/generated-1MB.tex", Import, generated)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("import/unclosed-groups-1MB.tex", Import, unclosed)->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  QXMLInterpreterDetach();
  fs::remove_all(WorkFolder());
  return 0;
}
