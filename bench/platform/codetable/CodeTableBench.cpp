// One million mixed FindEntity and FindUnicode calls over every record of the table,
// with a share of misses and of italic and styled lookups as readers make them.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/codetable/Glyphbank.h"

namespace {

struct Query {
  std::string name;
  std::string style;
  char16_t unicode;
  int italic;
};

std::vector<Query> MakeQueries() {
  std::vector<Query> queries;
  for (int i = 0; i < nCodeCount; ++i) {
    const tagCODEDATA& r = pCodeDatas[i];
    queries.push_back({r.entityName, r.styleName, r.unicode, r.IsItalic() ? 1 : 0});
  }
  queries.push_back({"nosuchentity", "", 0xE000, 0});
  queries.push_back({"Alpha", "nostyle", 0xE001, 0});
  return queries;
}

void BM_MixedLookups(benchmark::State& state) {
  if (GlyphbankPack_Initialize() != 1) {
    state.SkipWithError(GlyphbankPack_LastError());
    return;
  }
  const std::vector<Query> queries = MakeQueries();
  constexpr int kCalls = 1'000'000;
  for (auto _ : state) {
    std::size_t found = 0;
    for (int i = 0; i < kCalls; ++i) {
      const Query& q = queries[static_cast<std::size_t>(i) % queries.size()];
      const char* style = q.style.empty() ? nullptr : q.style.c_str();
      if (i % 2 == 0) {
        found += FindEntity(q.name.c_str(), q.italic, 0, style, 0) != nullptr;
      } else {
        found += FindUnicode(q.unicode, q.italic, 0, style) != nullptr;
      }
    }
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * kCalls);
  GlyphbankPack_Terminate();
}
BENCHMARK(BM_MixedLookups)->Unit(benchmark::kMillisecond);

}  // namespace
