// How the LaTeX import scales: the generated worksheet collection (LatexGenerator.h) at
// 1, 5 and 20 MB, each imported into a new OML document as the LaTeX import does it.
// Counters:
//   peak_per_input_byte  the heap's high-water mark above the start, over reading the
//                        file, interpreting it and keeping the finished document, per
//                        byte of the file
//   kept_per_input_byte  what the finished document holds, per byte of the file
//   work_per_input_byte  the high-water mark above the finished document: what the
//                        import needs for itself on the way
//   ns_per_input_byte    time per byte (flat when the import is linear)
//   elements_per_kb, texts_per_kb, attributes_per_kb
//                        the finished document's nodes per KiB of the file: the DOM
//                        keeps a node record for each (an attribute's value is a text
//                        node of its own), so they set what the document can cost
//   records_per_input_byte
//                        what libxml2's fixed node records alone take (elements, texts,
//                        attributes and their value nodes, each at the size the heap
//                        counts for it), per byte of the file: the floor under
//                        kept_per_input_byte for as long as the document is made of them
//   value_records_per_input_byte
//                        the attributes' value nodes' share of it
//
// Heap bytes are counted by this program's own malloc family, which forwards to the C
// library's and keeps the bytes in use and their high-water mark, so every allocation is
// seen (the interpreter's, the DOM's, libxml2's). A sanitizer brings its own malloc:
// there the counting is off and the benchmark skips.
//
// Run from a Release build: build/bin/bench_tex_import_scale.
#include <benchmark/benchmark.h>
#include <libxml/tree.h>
#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>

#include "bench/support/HeapCounter.h"
#include "bench/texinterp/LatexGenerator.h"
#include "platform/xml/Dom.h"
#include "platform/xml/TreeWalk.h"
#include "texinterp/TexExports.h"
#include "texinterp/TexInterpreterLibrary.h"

namespace fs = std::filesystem;

namespace {

// What the heap counts for a block of `bytes` (its usable size, as HeapCounter counts it).
std::int64_t CountedSize(std::size_t bytes) {
  void* block = std::malloc(bytes);
  const auto size = static_cast<std::int64_t>(malloc_usable_size(block));
  std::free(block);
  return size;
}

// The value nodes of the attributes of `element` (the DOM keeps them out of sight).
std::size_t ValueNodes(const xml::Node& element) {
  std::size_t count = 0;
  for (const xmlAttr* attribute = element.raw()->properties; attribute != nullptr; attribute = attribute->next) {
    for (const xmlNode* value = attribute->children; value != nullptr; value = value->next) ++count;
  }
  return count;
}

fs::path WorkFolder() {
  static const fs::path folder = [] {
    std::string pattern = (fs::temp_directory_path() / "bench_tex_import_scale.XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    return fs::path(pattern);
  }();
  return folder;
}

// The generated document of `megabytes` MB, written once.
fs::path GeneratedFile(int megabytes) {
  const fs::path path = WorkFolder() / ("generated-" + std::to_string(megabytes) + "MB.tex");
  if (!fs::exists(path)) {
    std::ofstream out(path, std::ios::binary);
    out << tex_bench::GenerateLatexDocument(static_cast<std::size_t>(megabytes) << 20);
  }
  return path;
}

void BM_ImportScale(benchmark::State& state) {
  if (!benchsupport::kHeapCounted) {
    state.SkipWithError("heap not counted under a sanitizer");
    return;
  }
  const fs::path path = GeneratedFile(static_cast<int>(state.range(0)));
  const auto inputBytes = static_cast<double>(fs::file_size(path));
  std::int64_t peak = 0;
  std::int64_t kept = 0;
  std::size_t paragraphs = 0;
  std::size_t elements = 0;
  std::size_t texts = 0;
  std::size_t attributes = 0;
  std::size_t values = 0;
  double elapsedNs = 0;
  for (auto _ : state) {
    const auto begin = std::chrono::steady_clock::now();
    const std::int64_t start = benchsupport::ResetHeapPeak();
    {
      xml::Document doc;
      doc.loadXML(std::string_view("<OrvaneDocument version=\"1.0\"><head/><body/></OrvaneDocument>"));
      xml::Node body = doc.documentElement().selectSingleNode(std::string_view("body"));
      char* preamble = nullptr;
      if (!interpretTEXtoXMLDOM(path.string().c_str(), &doc, &body, &preamble)) {
        state.SkipWithError("the file was not imported");
        return;
      }
      interpreterDeletePreamble(&preamble);
      elapsedNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - begin).count();
      paragraphs = body.childNodes().length();
      kept = benchsupport::HeapInUse() - start;
      peak = benchsupport::HeapPeak() - start;
      // Counted after the heap is read, so that the walk's own handles stay out of it.
      elements = texts = attributes = values = 0;
      const auto countTexts = [&texts](const xml::Node& element) {
        for (xml::Node child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
          if (child.nodeType() == xml::NodeType::Text) ++texts;
        }
      };
      countTexts(body);
      xml::ForEachElement(body, [&](const xml::Node& element) {
        ++elements;
        attributes += element.attributes().length();
        values += ValueNodes(element);
        countTexts(element);
        return true;
      });
    }
    // Every import starts on a heap given back to the system, as a user's first import
    // does: a heap kept warm from the last run would hide the cost of fresh pages, and
    // hide it more for small inputs than for large ones.
    malloc_trim(0);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(inputBytes));
  state.counters["input_bytes"] = inputBytes;
  state.counters["paragraphs"] = static_cast<double>(paragraphs);
  state.counters["peak_per_input_byte"] = static_cast<double>(peak) / inputBytes;
  state.counters["kept_per_input_byte"] = static_cast<double>(kept) / inputBytes;
  state.counters["work_per_input_byte"] = static_cast<double>(peak - kept) / inputBytes;
  const double kilobytes = inputBytes / 1024;
  state.counters["elements_per_kb"] = static_cast<double>(elements) / kilobytes;
  state.counters["texts_per_kb"] = static_cast<double>(texts) / kilobytes;
  state.counters["attributes_per_kb"] = static_cast<double>(attributes) / kilobytes;
  const std::int64_t nodeRecord = CountedSize(sizeof(xmlNode));
  const auto records = static_cast<double>(static_cast<std::int64_t>(elements + texts + values) * nodeRecord +
                                           static_cast<std::int64_t>(attributes) * CountedSize(sizeof(xmlAttr)));
  state.counters["records_per_input_byte"] = records / inputBytes;
  state.counters["value_records_per_input_byte"] =
      static_cast<double>(static_cast<std::int64_t>(values) * nodeRecord) / inputBytes;
  state.counters["ns_per_input_byte"] = elapsedNs / (inputBytes * static_cast<double>(state.iterations()));
}

}  // namespace

int main(int argc, char** argv) {
  if (!QXMLInterpreterAttachAt(WorkFolder())) {
    std::fprintf(stderr, "the TeX interpreter did not start\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Smaller inputs run more often, so that each size is timed over some seconds.
  for (const auto& [megabytes, iterations] : {std::pair{1, 4}, std::pair{5, 2}, std::pair{20, 1}}) {
    benchmark::RegisterBenchmark("import_scale/generated_MB", BM_ImportScale)
        ->Arg(megabytes)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(iterations);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  QXMLInterpreterDetach();
  fs::remove_all(WorkFolder());
  return 0;
}
