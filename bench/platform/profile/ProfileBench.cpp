// Reading a 1 MB INI file and looking up 10,000 keys through the profile functions,
// as a start-up that reads many settings does.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/profile/IniCache.h"
#include "platform/profile/IniFile.h"
#include "platform/profile/PrivateProfile.h"

namespace {

constexpr int kSections = 200;
constexpr int kKeysPerSection = 180;  // about 1 MB in all
constexpr int kLookups = 10000;

struct Fixture {
  std::filesystem::path file;
  std::u16string path;
  std::string bytes;
  std::vector<std::pair<std::u16string, std::u16string>> lookups;
};

std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

const Fixture& TheFixture() {
  static Fixture f = [] {
    Fixture fx;
    fx.file = std::filesystem::temp_directory_path() / "bench_profile.ini";
    for (int s = 0; s < kSections; ++s) {
      fx.bytes += "; section " + std::to_string(s) + "\r\n[Section" + std::to_string(s) + "]\r\n";
      for (int k = 0; k < kKeysPerSection; ++k)
        fx.bytes += "Key" + std::to_string(k) + " = value of key " + std::to_string(k) + " in " +
                    std::to_string(s) + "\r\n";
    }
    std::ofstream(fx.file, std::ios::binary) << fx.bytes;
    // An old time stamp, so the cache trusts the file's status as it would on a
    // settings file that was written some time before.
    std::filesystem::last_write_time(fx.file,
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    fx.path = Wide(fx.file.string());
    std::mt19937 random(42);
    for (int i = 0; i < kLookups; ++i) {
      int s = static_cast<int>(random() % kSections), k = static_cast<int>(random() % (kKeysPerSection + 10));
      fx.lookups.emplace_back(Wide("section" + std::to_string(s)), Wide("KEY" + std::to_string(k)));
    }
    return fx;
  }();
  return f;
}

void BM_ParseOneMegabyte(benchmark::State& state) {
  const Fixture& f = TheFixture();
  for (auto _ : state) benchmark::DoNotOptimize(profile::IniFile::Parse(f.bytes));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(f.bytes.size()));
}
BENCHMARK(BM_ParseOneMegabyte)->Unit(benchmark::kMillisecond);

// The file is read from disk once (first lookup) and then served from the cache.
void BM_ReadFileAndLookUp10000Keys(benchmark::State& state) {
  const Fixture& f = TheFixture();
  char16_t buffer[256];
  for (auto _ : state) {
    profile::IniCache::Clear();
    for (const auto& [section, key] : f.lookups)
      benchmark::DoNotOptimize(
          GetPrivateProfileStringW(section.c_str(), key.c_str(), u"", buffer, 256, f.path.c_str()));
  }
  state.counters["lookups/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kLookups, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadFileAndLookUp10000Keys)->Unit(benchmark::kMillisecond);

}  // namespace
