// Line layout with the real fonts: re-layout of one 200-node line of Japanese text and
// formulas, and of a 2,000-line document, each alternating between two widths so that
// every pass wraps anew; and the whole document laid out again at one fixed width, as
// the control lays it out after a change of font size or zoom. Argument 1 replaces the
// node renderer with a fixed-width measurer, leaving the cost of wrapping, floats and
// alignment alone.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <memory>

#include "editctl/model/LineBlock.h"
#include "editctl/model/LineBlocks.h"
#include "editctl/model/NodeModel.h"
#include "editctl/render/FontSet.h"
#include "editctl/render/LineLayout.h"
#include "platform/codetable/Glyphbank.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiQt.h"

namespace {

constexpr int kLines = 2000;
constexpr int kLongLineNodes = 200;
constexpr int kWidths[2] = {420, 300};

// Kana and kanji with a formula (x^2 + frac) every 20 nodes, then the line end.
void FillLine(CLineBlock& line, int nodes) {
  const char16_t text[] = u"\u3053\u308C\u306F\u6570\u5F0F\u3092\u542B\u3080\u6587\u3067\u3059\u3001";
  for (int i = 0; line.GetCount() < nodes - 1; ++i) {
    if (i % 20 == 19) {
      CCharNode* x = line.AppendNewNode(NK_MATH, u'x');
      x->links.GetOrAddLink(LK_RSUP)->AppendNewNode(NK_MATH, u'2');
      x->links.GetOrAddLink(LK_RSUP)->AppendNewNode(NK_MATH, 0);
      line.AppendNewNode(NK_MATH, u'+');
      CCharNode* f = line.AppendNode(CCharNode::FromEntity("frac", NK_MATH, &line));
      f->links.GetOrAddLink(LK_LIMIT_UPPER)->AppendNewNode(NK_MATH, u'a');
      f->links.GetOrAddLink(LK_LIMIT_UNDER)->AppendNewNode(NK_MATH, u'b');
      f->links.GetOrAddLink(LK_LIMIT_UPPER)->AppendNewNode(NK_MATH, 0);
      f->links.GetOrAddLink(LK_LIMIT_UNDER)->AppendNewNode(NK_MATH, 0);
    } else {
      line.AppendNewNode(NK_TEXT, text[i % 12]);
    }
  }
  line.AppendNewNode(NK_TEXT, u'\r');
}

void FixedRow(CLineBlock& line, HDC, int x, int y) {
  for (int i = 0; i < line.GetCount(); ++i) {
    line.GetItem(i)->rect = RECT{x, y, x + 12, y + 16};
    x += 12;
  }
}

struct Fixture {
  explicit Fixture(bool fixed) {
    if (fixed) holder.layoutRow = FixedRow;
    dc = CreateRecordingDC();
    fonts.SetFaceName("MS UI Gothic");
    fonts.CreateFonts(dc, 12);
    holder.nodes.fonts = &fonts;
  }
  ~Fixture() { DeleteDC(dc); }
  HDC dc;
  CFontSet fonts;
  LineLayoutHolder holder;
  CLineBlocks lines;
};

void BM_RelayoutLongLine(benchmark::State& state) {
  Fixture f(state.range(0) != 0);
  CLineBlock* line = f.lines.AddLine(std::make_unique<CLineBlock>(&f.lines));
  FillLine(*line, kLongLineNodes);
  int pass = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(LayoutLine(*line, f.holder, f.dc, 0, 0, kWidths[pass++ & 1], 0, false, nullptr));
  }
  state.counters["nodes"] = line->GetCount();
}
BENCHMARK(BM_RelayoutLongLine)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_RelayoutDocument(benchmark::State& state) {
  Fixture f(state.range(0) != 0);
  for (int i = 0; i < kLines; ++i) FillLine(*f.lines.AddLine(std::make_unique<CLineBlock>(&f.lines)), 30 + i % 40);
  int pass = 0;
  for (auto _ : state) {
    const int width = kWidths[pass++ & 1];
    int y = 0;
    for (int i = 0; i < f.lines.GetCount(); ++i) {
      CLineBlock* line = f.lines.GetItem(i);
      LayoutLine(*line, f.holder, f.dc, 0, y, width, 0, false, nullptr);
      y = line->rect.bottom + 2;
    }
    benchmark::DoNotOptimize(y);
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_RelayoutDocument)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_LayoutDocumentAtWidth(benchmark::State& state) {
  Fixture f(state.range(0) != 0);
  for (int i = 0; i < kLines; ++i) FillLine(*f.lines.AddLine(std::make_unique<CLineBlock>(&f.lines)), 30 + i % 40);
  for (auto _ : state) {
    int y = 0;
    for (int i = 0; i < f.lines.GetCount(); ++i) {
      CLineBlock* line = f.lines.GetItem(i);
      LayoutLine(*line, f.holder, f.dc, 0, y, kWidths[0], 0, false, nullptr);
      y = line->rect.bottom + 2;
    }
    benchmark::DoNotOptimize(y);
  }
  state.SetItemsProcessed(state.iterations() * kLines);
  state.counters["us_per_line"] = benchmark::Counter(
      static_cast<double>(kLines) * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LayoutDocumentAtWidth)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
