// The memory an opened document takes in the program, through its own open path: the
// application started as main starts it on a new document (offscreen), then the
// realistic document (bench/support/RealisticDocument.h) of 10,000 and 80,000
// paragraphs opened as File > Open opens a chosen file, and the program served until it
// rests (every line placed). Counters, per byte of the document's file:
//   heap_x_file       heap in use after the open over heap in use before it (goal: <= 25)
//   heap_peak_x_file  the heap's high-water mark over the open, above its start
//   rss_x_file        resident memory after the open over resident memory before it
//                     (goal: <= 25). What was resident before the open (code, Qt, the
//                     fonts of the empty document) is taken away; what the open touches
//                     first (the fonts its text needs, code) counts.
//   rss_anon_x_file   the share of rss_x_file in anonymous memory: the heap's pages and
//                     the node pool's slabs
//   rss_files_x_file  the share in pages of files: fonts and code first used by the open
//   pool_x_file       the node pool's slabs alone (the nodes, one per character), a
//                     share of heap_x_file
// Heap bytes are counted by this program's own malloc family (bench/support/
// HeapCounter.h); the node pool's slabs and the pages of the parser's arena count as
// heap. A sanitizer brings its own malloc: the heap counters then stay 0.
// Run from a Release build: build/bin/bench_user_road_memory.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include "bench/support/HeapCounter.h"
#include "bench/support/ProgramSession.h"
#include "bench/support/RealisticDocument.h"
#include "editctl/model/NodePool.h"
#include "platform/xml/detail/ParseArena.h"

namespace {

// Set before any node is made, so that every slab is counted when it is mapped; the same
// for the pages of the parser's arena.
const bool g_slabsCounted = (NodePool::SetMappingObserver(&benchsupport::CountMappedBytes),
                             xml::detail::SetArenaObserver(&benchsupport::CountMappedBytes), true);

benchsupport::BenchFolder& Folder() {
  static benchsupport::BenchFolder folder("sayvane-bench-user-road-memory");
  return folder;
}

struct Figures {
  double heap = 0;
  double peak = 0;
  double rss = 0;
  double pool = 0;
  double anon = 0;
  double files = 0;
};

// Resident bytes of the process, all and anonymous (the rest are pages of files), as
// the system sums them; zeros where it does not.
struct Resident {
  long long all = 0;
  long long anonymous = 0;
};
Resident ResidentByKind() {
  Resident resident;
  std::ifstream rollup("/proc/self/smaps_rollup");
  std::string line;
  while (std::getline(rollup, line)) {
    long long kb = 0;
    if (std::sscanf(line.c_str(), "Rss: %lld kB", &kb) == 1) resident.all = kb * 1024;
    if (std::sscanf(line.c_str(), "Anonymous: %lld kB", &kb) == 1) resident.anonymous = kb * 1024;
  }
  return resident;
}

std::map<int, Figures>& Results() {
  static std::map<int, Figures> results;
  return results;
}

void BM_OpenedDocumentInProgram(benchmark::State& state) {
  const int paragraphs = static_cast<int>(state.range(0));
  const std::string bytes = benchsupport::RealisticDocument(paragraphs);
  const std::filesystem::path path = Folder().Write("notes.oml", bytes);
  const double file = static_cast<double>(bytes.size());
  Figures figures;
  for (auto _ : state) {
    benchsupport::ProgramSession session;
    if (!session.ok()) {
      state.SkipWithError("the program did not start");
      return;
    }
    session.Settle();
    malloc_trim(0);
    const std::int64_t heapBefore = benchsupport::ResetHeapPeak();
    const long long rssBefore = benchsupport::ResidentBytes();
    const std::size_t poolBefore = NodePool::MappedBytes();
    const Resident kindsBefore = ResidentByKind();
    if (!session.app().OpenDocumentFile(path.string())) {
      state.SkipWithError("the document did not open");
      return;
    }
    session.Settle();
    figures.heap = static_cast<double>(benchsupport::HeapInUse() - heapBefore) / file;
    figures.peak = static_cast<double>(benchsupport::HeapPeak() - heapBefore) / file;
    figures.rss = static_cast<double>(benchsupport::ResidentBytes() - rssBefore) / file;
    figures.pool = (static_cast<double>(NodePool::MappedBytes()) - static_cast<double>(poolBefore)) / file;
    const Resident kindsAfter = ResidentByKind();
    figures.anon = static_cast<double>(kindsAfter.anonymous - kindsBefore.anonymous) / file;
    figures.files = static_cast<double>((kindsAfter.all - kindsAfter.anonymous) - (kindsBefore.all - kindsBefore.anonymous)) / file;
  }
  state.counters["file_mb"] = file / (1 << 20);
  state.counters["heap_x_file"] = figures.heap;
  state.counters["heap_peak_x_file"] = figures.peak;
  state.counters["rss_x_file"] = figures.rss;
  state.counters["pool_x_file"] = figures.pool;
  state.counters["rss_anon_x_file"] = figures.anon;
  state.counters["rss_files_x_file"] = figures.files;
  Results()[paragraphs] = figures;
}
BENCHMARK(BM_OpenedDocumentInProgram)->Arg(10000)->Arg(80000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  Folder();
  return benchsupport::RunProgramBenchmarks(argc, argv, [] {
    std::printf("\n%-12s %10s %10s %10s %10s %10s  %s\n", "paragraphs", "heap", "heap peak", "RSS", "RSS anon",
                "RSS files", "goal <= 25x the file");
    for (const auto& [paragraphs, f] : Results()) {
      std::printf("%-12d %9.1fx %9.1fx %9.1fx %9.1fx %9.1fx  %s\n", paragraphs, f.heap, f.peak, f.rss, f.anon, f.files,
                  f.heap <= 25 && f.rss <= 25 ? "met" : "NOT met");
    }
  });
}
