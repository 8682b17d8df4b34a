// Memory of a loaded document: a generated 20,000-paragraph document (the shape of the
// load and write benchmarks: mixed Japanese and English text, a fraction every third
// paragraph, reading and voice spans, a matrix now and then) parsed and loaded into a
// fresh edit control through QLM_LOADDOCUMENT; `plain` as it is, `kept_markup` with the
// markup the model keeps besides its nodes (paragraph attributes, an `ocrparam`, a
// table shown as a picture), which must not keep the caller's document alive.
//
// Heap bytes are counted by this program's own malloc family, which forwards to the C
// library's and keeps the bytes in use and their high-water mark: every allocation of
// the process is seen (the DOM's, the node model's, Qt's). Counters, per byte of the
// document's file:
//   peak_per_file_byte    the high-water mark above the start, over parse and load
//   dom_per_file_byte     the caller's parsed DOM alone
//   kept_per_file_byte    what the control keeps once the caller's DOM is gone
// and bytes_per_node (kept bytes over the nodes of all lines), nodes, sizeof_CCharNode,
// max_rss_mb (the process's resident high-water mark, the Qt start included).
//
// BM_OpenedDocumentMemory measures the same documents opened as the program opens a file
// (OpenAsProgram): parsed keeping white space, converted to the current markup version,
// the body's markup kept aside compressed, the load freeing each paragraph's content as it reads it
// and the rest of the body dropped. kept_per_file_byte there includes the markup aside.
//
// BM_OpenLargeDocument opens a generated document of about 50 MB (213,000 paragraphs of
// the same shape) as the program opens a file: the file read into a DOM that keeps its
// white space, then OpenAsProgram into a fresh control. It reports open_seconds (goal:
// under 5), parse_seconds and load_seconds apart, and peak_per_file_byte over both.
//
// The node pool maps its slabs itself, outside the heap: they are counted as heap from
// the program's start (every figure includes them).
//
// A sanitizer brings its own malloc: there the counting is off and the benchmark skips.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QByteArray>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "bench/support/HeapCounter.h"
#include "bench/support/MixedDocument.h"
#include "editctl/base/OmlTemplates.h"
#include "editctl/markup/VersionConversion.h"
#include "editctl/model/LineBlocks.h"
#include "editctl/model/NodePool.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/EditProc.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"
#include "platform/xml/Document.h"
#include "platform/xml/Fragment.h"

namespace {

constexpr int kParagraphs = 20000;

// Set before any node is made, so that every slab is counted when it is mapped.
const bool g_slabsCounted = (NodePool::SetMappingObserver(&benchsupport::CountMappedBytes), true);

const std::string& TheDocument(bool keptMarkup) {
  static const std::string plain = MixedDocument(kParagraphs, false);
  static const std::string kept = MixedDocument(kParagraphs, true);
  return keptMarkup ? kept : plain;
}

int NodeCount(const CEditCtrl& control) {
  int nodes = 0;
  for (int i = 0; i < control.lines.GetCount(); ++i) nodes += control.lines.GetItem(i)->GetFlatCount();
  return nodes;
}

double MaxRssMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// What the program does with a parsed file: the version conversion, then the load into
// control with the body set aside as its compressed markup (into *aside) and freed as it
// is read.
LRESULT OpenAsProgram(HWND control, xml::Document& doc, std::string* aside) {
  Qlt_OmlConvert(doc, Qlt_GetCurrentOmlVersion());
  xml::Node body = doc.selectSingleNode(std::string_view("/OrvaneDocument/body"));
  {
    const std::string markup = xml::exactMarkup(body);
    const QByteArray packed =
        qCompress(reinterpret_cast<const uchar*>(markup.data()), static_cast<qsizetype>(markup.size()), 1);
    aside->assign(packed.constData(), static_cast<std::size_t>(packed.size()));
  }
  const xml::Node node = doc.asNode();
  const LRESULT loaded = SendMessageW(control, QLM_LOADDOCUMENT, QLLOAD_FREECONTENT, reinterpret_cast<LPARAM>(&node));
  if (!body.isNull()) body.parentNode().removeChild(body);
  return loaded;
}

// One measured load into a fresh control: the document parsed from source, or from
// file when source is null, then loaded as it is or (asProgram) opened as the program
// opens a file. failure names what went wrong; null when the load went through.
struct LoadRun {
  const char* failure = nullptr;
  std::int64_t peak = 0;  // heap high-water mark over parse and load
  std::int64_t dom = 0;   // the parsed DOM alone
  // What stays once the load is done: without the caller's DOM for a plain load, with
  // what the program keeps of it (root, head) for an open.
  std::int64_t kept = 0;
  std::size_t asideBytes = 0;
  int nodes = 0;
  double parseSeconds = 0;
  double loadSeconds = 0;
};

LoadRun MeasureLoad(const std::string* source, const std::filesystem::path* file, bool asProgram) {
  LoadRun run;
  HWND control =
      CreateWindowExW(0, kEditControlClassName, u"", WS_VISIBLE, 0, 0, 600, 400, nullptr, nullptr, nullptr, nullptr);
  if (control == nullptr) {
    run.failure = "control not created";
    return run;
  }
  const std::int64_t start = benchsupport::ResetHeapPeak();
  LRESULT loaded = 0;
  std::string aside;
  {
    const auto begin = std::chrono::steady_clock::now();
    xml::Document doc;
    doc.setPreserveWhiteSpace(asProgram);
    const bool parsed = source != nullptr ? doc.loadXML(std::string_view(*source)) : doc.load(file->string());
    if (!parsed) {
      DestroyWindow(control);
      run.failure = "document not parsed";
      return run;
    }
    const auto afterParse = std::chrono::steady_clock::now();
    run.dom = benchsupport::HeapInUse() - start;
    if (asProgram) {
      loaded = OpenAsProgram(control, doc, &aside);
      run.kept = benchsupport::HeapInUse() - start;
    } else {
      const xml::Node node = doc.asNode();
      loaded = SendMessageW(control, QLM_LOADDOCUMENT, 0, reinterpret_cast<LPARAM>(&node));
    }
    const auto done = std::chrono::steady_clock::now();
    run.parseSeconds = std::chrono::duration<double>(afterParse - begin).count();
    run.loadSeconds = std::chrono::duration<double>(done - afterParse).count();
  }
  run.peak = benchsupport::HeapPeak() - start;
  if (!asProgram) run.kept = benchsupport::HeapInUse() - start;
  run.asideBytes = aside.capacity();
  run.nodes = NodeCount(*GetEditControl(control));
  DestroyWindow(control);
  if (loaded != 1) run.failure = "load failed";
  return run;
}

// Skips state unless the heap is counted (countHeap) and the control class is there.
bool ReadyToMeasure(benchmark::State& state, bool countHeap) {
  if (countHeap && !benchsupport::kHeapCounted) {
    state.SkipWithError("heap not counted under a sanitizer");
    return false;
  }
  if (!RegisterEditControlClass()) {
    state.SkipWithError("control class not registered");
    return false;
  }
  return true;
}

void BM_LoadedDocumentMemory(benchmark::State& state, bool keptMarkup) {
  if (!ReadyToMeasure(state, true)) return;
  const std::string& source = TheDocument(keptMarkup);
  const double fileBytes = static_cast<double>(source.size());
  LoadRun run;
  for (auto _ : state) {
    run = MeasureLoad(&source, nullptr, false);
    if (run.failure != nullptr) {
      state.SkipWithError(run.failure);
      return;
    }
  }
  state.counters["file_bytes"] = fileBytes;
  state.counters["peak_per_file_byte"] = static_cast<double>(run.peak) / fileBytes;
  state.counters["dom_per_file_byte"] = static_cast<double>(run.dom) / fileBytes;
  state.counters["kept_per_file_byte"] = static_cast<double>(run.kept) / fileBytes;
  state.counters["nodes"] = run.nodes;
  state.counters["bytes_per_node"] = run.nodes > 0 ? static_cast<double>(run.kept) / run.nodes : 0.0;
  state.counters["sizeof_CCharNode"] = static_cast<double>(sizeof(CCharNode));
  state.counters["max_rss_mb"] = MaxRssMegabytes();
}
BENCHMARK_CAPTURE(BM_LoadedDocumentMemory, plain, false)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_LoadedDocumentMemory, kept_markup, true)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_OpenedDocumentMemory(benchmark::State& state, bool keptMarkup) {
  if (!ReadyToMeasure(state, true)) return;
  const std::string& source = TheDocument(keptMarkup);
  const double fileBytes = static_cast<double>(source.size());
  LoadRun run;
  for (auto _ : state) {
    run = MeasureLoad(&source, nullptr, true);
    if (run.failure != nullptr) {
      state.SkipWithError(run.failure);
      return;
    }
  }
  state.counters["file_bytes"] = fileBytes;
  state.counters["peak_per_file_byte"] = static_cast<double>(run.peak) / fileBytes;
  state.counters["dom_per_file_byte"] = static_cast<double>(run.dom) / fileBytes;
  state.counters["kept_per_file_byte"] = static_cast<double>(run.kept) / fileBytes;
  state.counters["aside_per_file_byte"] = static_cast<double>(run.asideBytes) / fileBytes;
  state.counters["nodes"] = run.nodes;
  state.counters["bytes_per_node"] =
      run.nodes > 0 ? static_cast<double>(run.kept - static_cast<std::int64_t>(run.asideBytes)) / run.nodes : 0.0;
  state.counters["max_rss_mb"] = MaxRssMegabytes();
}
BENCHMARK_CAPTURE(BM_OpenedDocumentMemory, plain, false)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_OpenedDocumentMemory, kept_markup, true)->Unit(benchmark::kMillisecond)->Iterations(1);

constexpr int kLargeParagraphs = 213000;  // about 50 MB of file

// The large document written once to a file of its own, removed at exit.
struct LargeFile {
  std::filesystem::path path;
  std::size_t bytes = 0;
  LargeFile() {
    path = std::filesystem::temp_directory_path() /
           ("sayvane-open-bench-" + std::to_string(static_cast<long long>(::getpid())) + ".oml");
    const std::string source = MixedDocument(kLargeParagraphs);
    std::ofstream out(path, std::ios::binary);
    out.write(source.data(), static_cast<std::streamsize>(source.size()));
    bytes = out ? source.size() : 0;
  }
  ~LargeFile() {
    std::error_code ec;
    std::filesystem::remove(path, ec);
  }
  LargeFile(const LargeFile&) = delete;
  LargeFile& operator=(const LargeFile&) = delete;
};

void BM_OpenLargeDocument(benchmark::State& state) {
  if (!ReadyToMeasure(state, false)) return;
  static const LargeFile file;
  if (file.bytes == 0) {
    state.SkipWithError("document file not written");
    return;
  }
  const double fileBytes = static_cast<double>(file.bytes);
  LoadRun run;
  for (auto _ : state) {
    run = MeasureLoad(nullptr, &file.path, true);
    if (run.failure != nullptr) {
      state.SkipWithError(run.failure);
      return;
    }
  }
  state.counters["file_mb"] = fileBytes / 1e6;
  state.counters["open_seconds"] = run.parseSeconds + run.loadSeconds;
  state.counters["parse_seconds"] = run.parseSeconds;
  state.counters["load_seconds"] = run.loadSeconds;
  // Zero under a sanitizer, whose malloc is not counted.
  state.counters["peak_per_file_byte"] = benchsupport::kHeapCounted ? static_cast<double>(run.peak) / fileBytes : 0.0;
  state.counters["max_rss_mb"] = MaxRssMegabytes();
}
BENCHMARK(BM_OpenLargeDocument)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
