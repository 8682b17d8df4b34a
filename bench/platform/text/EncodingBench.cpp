// Throughput of the conversions that documents, clipboard data and read-setting files
// pass through, on a mixed Japanese and ASCII text of about 64 KiB.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/text/CharClass.h"
#include "platform/text/CodePage.h"
#include "platform/text/Encoding.h"
#include "platform/text/WidthMap.h"

namespace {

// Appends whole copies of the line until at least 32 * 1024 UTF-16 units are reached, which is
// about 64 KiB at two bytes a unit. Because copies are never cut, the surrogate pair of \U0001D465
// stays intact.
std::u16string SampleText() {
  const std::u16string line = u"<p>関数 f(x) = x^2 の値は ｶﾀｶﾅ と ひらがな、≒ Ⅰ \u00A5 \U0001D465 を含む。</p>\r\n";
  std::u16string text;
  while (text.size() < 32 * 1024) text += line;
  return text;
}

// Built on the first call and then shared by reference, so later calls cost no copy and each
// benchmark sees the same text.
const std::u16string& Sample() {
  static const std::u16string text = SampleText();
  return text;
}

void BM_Utf16ToCp932(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(text::Utf16ToCp932(Sample()));
  // size() counts 16-bit units, hence the factor 2 to get input bytes.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Sample().size() * 2));
}
BENCHMARK(BM_Utf16ToCp932);

void BM_Cp932ToUtf16(benchmark::State& state) {
  // Prepared ahead of the loop so that only the decoding is timed; the rate counts CP932 bytes,
  // not UTF-16 ones.
  const std::string ansi = text::Utf16ToCp932(Sample());
  for (auto _ : state) benchmark::DoNotOptimize(text::Cp932ToUtf16(ansi));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * ansi.size()));
}
BENCHMARK(BM_Cp932ToUtf16);

void BM_Utf8RoundTrip(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(text::Utf8ToUtf16(text::Utf16ToUtf8(Sample())));
  // Each iteration converts in both directions, but the text's bytes are counted once.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Sample().size() * 2));
}
BENCHMARK(BM_Utf8RoundTrip);

void BM_AnsiByteLength(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(text::AnsiByteLength(Sample()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Sample().size() * 2));
}
BENCHMARK(BM_AnsiByteLength);

void BM_DetectCodePages(benchmark::State& state) {
  const std::string ansi = text::Utf16ToCp932(Sample());
  for (auto _ : state) benchmark::DoNotOptimize(text::DetectCodePages(ansi));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * ansi.size()));
}
BENCHMARK(BM_DetectCodePages);

void BM_WidthAndCase(benchmark::State& state) {
  for (auto _ : state) {
    // Each mapping takes the previous one's result, innermost first, while ToUpper starts again
    // from the original sample.
    benchmark::DoNotOptimize(text::MapHalfWidth(text::MapFullWidth(text::MapKatakana(Sample()))));
    benchmark::DoNotOptimize(text::ToUpper(Sample()));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Sample().size() * 2));
}
BENCHMARK(BM_WidthAndCase);

}  // namespace
