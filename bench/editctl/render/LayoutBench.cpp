// Layout of a generated 2,000-line document of text and formulas (fractions, scripts,
// radicals, operators, spaces), laid out line by line as the holder lays out a
// document. Time per line = 1 / the items-per-second rate.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <memory>
#include <vector>

#include "editctl/model/NodeModel.h"
#include "editctl/render/FontSet.h"
#include "editctl/render/NodeLayout.h"
#include "platform/codetable/Glyphbank.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiQt.h"

namespace {

constexpr int kLines = 2000;

CCharNode* AddEntity(CCharNodes& seq, const char* name) {
  return seq.AppendNode(CCharNode::FromEntity(name, NK_MATH, &seq));
}

CCharNodes* AddLink(CCharNode& owner, int kind, const char16_t* math) {
  CCharNodes* seq = owner.links.GetOrAddLink(kind);
  for (const char16_t* p = math; *p != 0; ++p) seq->AppendNewNode(NK_MATH, *p);
  seq->AppendNewNode(NK_MATH, 0);
  return seq;
}

void AddText(CCharNodes& seq, const char16_t* text) {
  for (const char16_t* p = text; *p != 0; ++p) seq.AppendNewNode(NK_TEXT, *p);
}

// Line i: some text, then one of four formulas, then more text.
std::unique_ptr<CCharNodes> MakeLine(int i) {
  auto line = std::make_unique<CCharNodes>();
  line->isLine = true;
  AddText(*line, u"The value of the expression ");
  switch (i % 4) {
    case 0: {
      CCharNode* f = AddEntity(*line, "frac");
      AddLink(*f, LK_LIMIT_UPPER, u"a+b");
      AddLink(*f, LK_LIMIT_UNDER, u"2c");
      break;
    }
    case 1: {
      CCharNode* x = line->AppendNewNode(NK_MATH, u'x');
      AddLink(*x, LK_RSUP, u"2");
      AddEntity(*line, "plus");
      CCharNode* y = line->AppendNewNode(NK_MATH, u'y');
      AddLink(*y, LK_RSUB, u"i");
      break;
    }
    case 2: {
      CCharNode* root = AddEntity(*line, "sqrt");
      AddLink(*root, LK_UNDER2, u"x+1");
      AddEntity(*line, "Space");
      break;
    }
    default: {
      CCharNode* integral = AddEntity(*line, "int");
      AddLink(*integral, LK_RSUB, u"0");
      AddLink(*integral, LK_RSUP, u"1");
      line->AppendNewNode(NK_MATH, u'f');
      AddEntity(*line, "Tab");
      break;
    }
  }
  AddText(*line, u" is computed below.");
  return line;
}

// Argument 0: text measured by the rectangle of drawing it (the edit control); 1: by
// its extent (the exact-measure holders of the drawing exports).
void BM_LayoutDocument(benchmark::State& state) {
  HDC dc = CreateRecordingDC();
  CFontSet fonts;
  fonts.SetFaceName("MS UI Gothic");
  fonts.CreateFonts(dc, 12);
  LayoutHolder holder;
  holder.fonts = &fonts;
  holder.exactMeasure = state.range(0) != 0;
  std::vector<std::unique_ptr<CCharNodes>> lines;
  for (int i = 0; i < kLines; ++i) lines.push_back(MakeLine(i));
  for (auto _ : state) {
    int y = 0;
    for (auto& line : lines) {
      int x = 0;
      int penY = y;
      LayoutCharNodes(holder, dc, line.get(), &x, &penY, 0, true, false, nullptr);
      y = line->rect.bottom + 2;
    }
    benchmark::DoNotOptimize(y);
  }
  state.SetItemsProcessed(state.iterations() * kLines);
  state.counters["us_per_line"] = benchmark::Counter(
      static_cast<double>(kLines) * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  DeleteDC(dc);
}
BENCHMARK(BM_LayoutDocument)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
