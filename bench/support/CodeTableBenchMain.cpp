// Entry point of benchmarks of the node model and markup: the code table is loaded once
// for the whole run.
#include <benchmark/benchmark.h>

#include "platform/codetable/Glyphbank.h"

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (GlyphbankPack_Initialize() != 1) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  GlyphbankPack_Terminate();
  return 0;
}
