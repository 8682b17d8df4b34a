// Writing a generated 5,000-paragraph document as OML markup: every line through the
// paragraph writer into one `body`, in document markup and in reading markup.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "editctl/markup/ParagraphWriter.h"
#include "editctl/model/NodeModel.h"

namespace {

constexpr int kParagraphs = 5000;

class BenchLine : public CCharNodes {
 public:
  BenchLine() { isLine = true; }
};

void AddChild(CCharNode& owner, int kind, const std::u16string& chars) {
  CCharNodes* seq = owner.links.GetOrAddLink(kind);
  for (const char16_t ch : chars) seq->AppendNewNode(NK_MATH, ch);
  seq->AppendNewNode(NK_MATH, 0);
}

// A line of text with an italic word, a fraction and a power, from a seeded generator.
std::unique_ptr<CCharNodes> MakeLine(std::mt19937& random, int index) {
  auto line = std::make_unique<BenchLine>();
  line->index = index;
  std::uniform_int_distribution<int> letter(0, 25);
  const int words = 3 + static_cast<int>(random() % 5);
  for (int w = 0; w < words; ++w) {
    const bool italic = w % 3 == 1;
    for (int k = 0; k < 5; ++k) {
      CCharNode* n = line->AppendNewNode(NK_TEXT, static_cast<char16_t>(u'a' + letter(random)));
      if (italic && n != nullptr) n->SetItalic(true);
    }
    line->AppendNewNode(NK_TEXT, u' ');
  }
  if (CCharNode* frac = line->AppendNode(CCharNode::FromEntity("frac", NK_MATH, line.get()))) {
    AddChild(*frac, LK_LIMIT_UPPER, u"x+1");
    AddChild(*frac, LK_LIMIT_UNDER, u"2");
  }
  if (CCharNode* x = line->AppendNewNode(NK_MATH, u'y')) AddChild(*x, LK_RSUP, u"2");
  line->AppendNewNode(NK_TEXT, u'.');
  int flat = 0;
  for (int i = 0; i < line->GetCount(); ++i) line->GetItem(i)->flatIndex = flat++;
  return line;
}

std::vector<std::unique_ptr<CCharNodes>> MakeDocument() {
  std::mt19937 random(20261213);
  std::vector<std::unique_ptr<CCharNodes>> lines;
  lines.reserve(kParagraphs);
  for (int i = 0; i < kParagraphs; ++i) lines.push_back(MakeLine(random, i));
  return lines;
}

void BM_WriteDocument(benchmark::State& state) {
  const auto lines = MakeDocument();
  WriterOptions options;
  options.readMode = static_cast<int>(state.range(0));
  for (auto _ : state) {
    xml::Document doc;
    doc.setPreserveWhiteSpace(true);
    xml::Node body = doc.appendChild(doc.createElement(std::string_view("body")));
    for (const auto& line : lines) {
      xml::Node p;
      if (MakeParagraphElement(*line, p, doc, 0, -1, options) == 0) body.appendChild(p);
    }
    benchmark::DoNotOptimize(body);
  }
  state.SetItemsProcessed(state.iterations() * kParagraphs);
}
// 0: document markup; 1: reading markup with units.
BENCHMARK(BM_WriteDocument)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
