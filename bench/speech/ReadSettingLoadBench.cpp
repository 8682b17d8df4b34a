// Loading the shipped read-setting files as the speech library does when it starts or
// the user switches files: the reading strings and the character tables (the file's own
// and ChemicalRead.txt beside it). Run from a Release build: build/bin/bench_read_setting_load.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "platform/codetable/Glyphbank.h"
#include "speech/MathReadTable.h"
#include "speech/ReadSettingFiles.h"
#include "speech/ReadStrings.h"
#include "speech/SpeechContext.h"

namespace {

namespace fs = std::filesystem;

void LoadShipped(benchmark::State& state, const fs::path& relative) {
  if (GlyphbankPack_Initialize() != 1) {
    state.SkipWithError("code table not loaded");
    return;
  }
  ResetSpeechContext(SpeechLibraryFolder());
  const fs::path file = SpeechLibraryFolder() / "ReadSettings" / relative;
  if (!fs::exists(file)) {
    state.SkipWithError("read-setting file not beside the library");
    return;
  }
  for (auto _ : state) {
    if (!LoadReadSetting(file, false)) state.SkipWithError("not loaded");
    benchmark::DoNotOptimize(MainReadTable().Count());
  }
  state.counters["characters"] = MainReadTable().Count();
  state.counters["chemical_characters"] = ChemicalReadTable().Count();
  state.counters["file_bytes"] = static_cast<double>(fs::file_size(file));
}

void BM_LoadJapaneseReadSetting(benchmark::State& state) { LoadShipped(state, fs::path(u8"ReadSetting_日本語.txt")); }
BENCHMARK(BM_LoadJapaneseReadSetting)->Unit(benchmark::kMillisecond);

void BM_LoadEnglishReadSetting(benchmark::State& state) { LoadShipped(state, fs::path("English") / "ReadSetting_English.txt"); }
BENCHMARK(BM_LoadEnglishReadSetting)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
