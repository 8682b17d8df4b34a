// Model -> markup -> model: a paragraph read into a line, written back by the paragraph
// writer in each version and read again gives an equal model, and the second writing
// gives the same markup as the first; markup in the writer's own form comes back
// unchanged.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "editctl/base/OmlTemplates.h"
#include "editctl/markup/ParagraphWriter.h"
#include "tests/editctl/markup/ReaderFixture.h"
#include "tests/editctl/tables/TableMarkupHooks.h"

using namespace model_test;
using namespace reader_test;

namespace {

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new CodeTableEnvironment);
const auto* const kTableHooks = ::testing::AddGlobalTestEnvironment(new tables_test::TableMarkupHooksEnvironment);

struct Fixture {
  const char* name;
  const char* markup;  // a `p` element
};

const Fixture kFixtures[] = {
    {"runs", "<p>ab<i>cd</i><b>e</b><u>f</u><s>g</s><sup>2</sup><sub>3</sub></p>"},
    {"script", "<p>x <mblock><munit>x<mlink type=\"rsup\"><munit>2</munit></mlink></munit></mblock></p>"},
    {"fraction", "<p><mblock><munit entity=\"1\">frac<mlink type=\"upper\"><munit>1</munit></mlink>"
                 "<mlink type=\"under\"><munit>n</munit></mlink></munit></mblock></p>"},
    {"array", "<p><mblock><marray type=\"parenthesis\"><melem><munit>a</munit></melem><melem><munit>b</munit>"
              "</melem></marray></mblock></p>"},
    {"box", "<p>a<box style=\"double\">bc</box></p>"},
    {"ruby", "<p><ruby><rb>\xe6\xbc\xa2</rb><rt>kan</rt></ruby></p>"},
    {"span", "<p><span yomi=\"ei\">a</span>b</p>"},
    {"break", "<p>a<br/>b</p>"},
    {"tex", "<p><tex>a</tex></p>"},
    {"anchor", "<p><a>x</a>y</p>"},
    {"accented bold and a bold space", "<p><b>\xc3\xa9 \xc3\xa0</b><i>\xc3\xa7</i></p>"},
    {"backslash", "<p>a\\b<tex>\\alpha</tex></p>"},
    {"long pause in text", "<p>a<tex><char pause=\"long\">HalfSpace</char></tex>b</p>"},
    {"underlined unit", "<p><mblock><munit>a</munit><munit underline=\"1\">b</munit><munit>c</munit></mblock></p>"},
    {"recognition error", "<p><mblock><munit error=\"1\">x</munit></mblock></p>"},
    {"formula of units, array and pause in one block",
     "<p>f <mblock><munit>x</munit><munit>=</munit><marray type=\"parenthesis\"><melem><munit>a</munit></melem>"
     "</marray><tex><char pause=\"long\">HalfSpace</char></tex><munit>y</munit></mblock></p>"},
    {"formulas apart", "<p><mblock><munit>a</munit></mblock>b<mblock><munit>c</munit></mblock></p>"},
    // The writer joins the units into one block, and the box then needs the normaliser.
    {"joined formula before a yoko script",
     "<p><mblock><munit>x</munit><munit>y</munit></mblock><sup><box style=\"yoko\">2</box></sup></p>"},
    {"long form", "<p><MathBlock><MathUnit>y<MathLink type=\"RSUB\"><MathUnit>1</MathUnit></MathLink></MathUnit>"
                  "</MathBlock></p>"},
};

struct Read {
  CLineBlocks lines;
  CLineBlock* line = nullptr;
  std::string faults;
};

void ReadInto(Read& r, const xml::Node& p) {
  CMarkupReader reader;
  r.line = r.lines.AddLine(std::make_unique<CLineBlock>(&r.lines));
  EXPECT_TRUE(reader.ReadParagraph(*r.line, p));
  for (const std::string& f : reader.Faults()) r.faults += f + "\n";
}

std::string Write(const CCharNodes& line, xml::Document& doc) {
  xml::Node p;
  EXPECT_EQ(MakeParagraphElement(line, p, doc, 0, -1, WriterOptions{}), 0);
  if (xml::Node old = doc.documentElement()) doc.removeChild(old);
  doc.appendChild(p);
  return text::Utf16ToUtf8(p.xml());
}

TEST(WriterRoundTrip, ModelSurvivesMarkupInEveryVersion) {
  const int saved = Qlt_GetCurrentOmlVersion();
  for (const int version : {240, 250, 260}) {
    Qlt_SetCurrentOmlVersion(version);
    for (const Fixture& f : kFixtures) {
      SCOPED_TRACE(std::string(f.name) + " @" + std::to_string(version));
      xml::Document source;
      ASSERT_TRUE(source.loadXML(std::string_view(f.markup)));
      Read first;
      ReadInto(first, source.documentElement());
      xml::Document written;
      const std::string markup = Write(*first.line, written);
      // Markup already in the writer's own form comes back byte for byte.
      const bool longForm = std::string(f.name) == "long form";
      if (longForm == (version == 240)) {
        EXPECT_EQ(markup, f.markup);
      }
      Read second;
      ReadInto(second, written.documentElement());
      EXPECT_EQ(CanonicalDump(*second.line), CanonicalDump(*first.line)) << markup;
      EXPECT_EQ(second.faults, "") << markup;
      xml::Document again;
      EXPECT_EQ(Write(*second.line, again), markup);
    }
  }
  Qlt_SetCurrentOmlVersion(saved);
}

// Formula nodes in a row share one block only while they are of one type: a chemical
// formula beside another stays in a block of its own (the long form of 2.4 joins them).
TEST(WriterRoundTrip, FormulaBlocksOfTwoTypesStayApart) {
  const int saved = Qlt_GetCurrentOmlVersion();
  Qlt_SetCurrentOmlVersion(260);
  for (const char* markup :
       {"<p><mblock type=\"chemical\"><munit>H</munit><munit>2</munit></mblock><mblock><munit>x</munit></mblock></p>",
        "<p><mblock><munit>x</munit></mblock><mblock type=\"chemical\"><munit>H</munit><munit>2</munit></mblock></p>"}) {
    xml::Document source;
    ASSERT_TRUE(source.loadXML(std::string_view(markup)));
    Read read;
    ReadInto(read, source.documentElement());
    xml::Document written;
    EXPECT_EQ(Write(*read.line, written), markup);
  }
  Qlt_SetCurrentOmlVersion(saved);
}

// --- a seeded generator of lines over the node model ---

class Generator {
 public:
  explicit Generator(unsigned seed) : random_(seed) {}

  std::unique_ptr<FakeLine> Line() {
    Specs specs;
    const int items = 1 + Pick(8);
    for (int i = 0; i < items; ++i) specs.push_back(Item(0));
    auto l = line(specs);
    // Run decoration on a few text characters.
    for (int i = 0; i < l->GetCount(); ++i) {
      CCharNode* n = l->GetItem(i);
      if (n->kind != NK_TEXT) continue;
      if (Pick(4) == 0) n->SetItalic(true);
      if (Pick(6) == 0) n->SetBold(true);
      if (Pick(8) == 0) n->SetUnderline(true);
    }
    return l;
  }

 private:
  int Pick(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }
  char16_t Letter() { return static_cast<char16_t>(u'a' + Pick(26)); }
  Specs Content(int depth) {
    Specs out;
    const int n = 1 + Pick(3);
    for (int i = 0; i < n; ++i) out.push_back(depth < 2 && Pick(4) == 0 ? Formula(depth + 1) : c(Letter()));
    return out;
  }
  Spec Formula(int depth) {
    switch (Pick(4)) {
      case 0: return frac(Content(depth), Content(depth));
      case 1: return sup(c(Letter()), Content(depth));
      case 2: return sub(c(Letter()), Content(depth));
      default: return c(Letter());
    }
  }
  Spec Item(int depth) {
    switch (Pick(6)) {
      case 0:
      case 1: return Formula(depth);
      case 2: return fbox({c(Letter(), NK_TEXT)}, NK_TEXT, QLBOX_DOUBLE);
      default: return c(Letter(), NK_TEXT);
    }
  }
  std::mt19937 random_;
};

// Generated lines: the markup of a written line reads back into a model that writes
// the same markup again, and that model reads back equal.
TEST(WriterRoundTrip, GeneratedLinesAreStable) {
  const int saved = Qlt_GetCurrentOmlVersion();
  for (const int version : {240, 260}) {
    Qlt_SetCurrentOmlVersion(version);
    Generator generator(20261213u + static_cast<unsigned>(version));
    int formulas = 0, boxes = 0, scripts = 0;
    for (int k = 0; k < 150; ++k) {
      auto original = generator.Line();
      xml::Document first;
      const std::string markup = Write(*original, first);
      formulas += markup.find(version == 240 ? "<MathBlock" : "<mblock") != std::string::npos;
      boxes += markup.find("<box") != std::string::npos;
      scripts += markup.find(version == 240 ? "<MathLink" : "<mlink") != std::string::npos;
      SCOPED_TRACE(markup);
      Read second;
      ReadInto(second, first.documentElement());
      ASSERT_EQ(second.faults, "");
      xml::Document again;
      EXPECT_EQ(Write(*second.line, again), markup);
      Read third;
      ReadInto(third, again.documentElement());
      EXPECT_EQ(CanonicalDump(*third.line), CanonicalDump(*second.line));
    }
    // The corpus reaches formulas, scripts and boxes.
    EXPECT_GT(formulas, 30);
    EXPECT_GT(scripts, 20);
    EXPECT_GT(boxes, 20);
  }
  Qlt_SetCurrentOmlVersion(saved);
}

}  // namespace
