// Entry point of benchmarks that measure text: fonts need a QGuiApplication, and the
// font set reads the code table's fonts.
#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include "platform/codetable/Glyphbank.h"

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (GlyphbankPack_Initialize() != 1) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  GlyphbankPack_Terminate();
  return 0;
}
