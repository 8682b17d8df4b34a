// Whole documents imported as a user imports them: TeX Live's sample2e.tex and
// small2e.tex, amsmath's testmath.tex and a Japanese platex document written as a
// teacher writes one, in UTF-8 and in CP932. Each must import without crash or hang,
// with no paragraph inside a paragraph, its text intact and its formulas as structures.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

#include "tests/texinterp/TexImport.h"

namespace fs = std::filesystem;
using namespace tex_test;

namespace {

const auto* const kLibrary =
    ::testing::AddGlobalTestEnvironment(new InterpreterLibrary("texinterp-documents-library"));

const fs::path kTexLive = TEXLIVE_BASE_DIR;
const fs::path kDocuments = TEXINTERP_DOCUMENTS_DIR;

// The import, given a minute: a loop that never ends fails the suite at once instead of
// waiting for the test driver's limit.
Imported ImportWithin(const fs::path& path) {
  std::packaged_task<Imported()> task([path] { return ImportFile(path); });
  std::future<Imported> done = task.get_future();
  std::thread worker(std::move(task));
  if (done.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    ADD_FAILURE() << "importing " << path << " did not end";
    std::fflush(nullptr);
    std::_Exit(1);
  }
  worker.join();
  return done.get();
}

Imported ImportDocument(const fs::path& path) {
  if (!fs::exists(path)) {
    ADD_FAILURE() << path << " is missing: scripts/install-deps.sh installs texlive-latex-base and "
                     "texlive-latex-base-doc (testmath.tex is unpacked into the build tree at configure)";
    return {};
  }
  Imported imported = ImportWithin(path);
  EXPECT_TRUE(imported.ok) << path;
  EXPECT_TRUE(imported.hadPreamble) << path;
  EXPECT_NE(imported.preamble.find("\\documentclass"), std::string::npos) << path;
  EXPECT_EQ(NestedParagraphs(imported.body), 0) << path;
  return imported;
}

std::string BodyText(const Imported& imported) { return imported.body ? Utf8(imported.body.text()) : ""; }

// The paragraph holding `words`; null when none does.
xml::Node ParagraphWith(const Imported& imported, const std::string& words) {
  if (!imported.body) return {};
  for (const xml::Node& p : Elements(imported.body, u"p")) {
    if (Utf8(p.text()).find(words) != std::string::npos) return p;
  }
  return {};
}

TEST(TexLiveDocumentsTest, EveryDocumentImportsAsParagraphs) {
  struct Case {
    fs::path path;
    std::size_t minParagraphs;
    const char* words;  // a sentence of its body
  };
  const Case cases[] = {
      {kTexLive / "sample2e.tex", 20, "is good at typesetting mathematical formulas"},
      {kTexLive / "small2e.tex", 3, "The manual tells how to make other symbols."},
      {kDocuments / "testmath.tex", 1000, "It is obvious that the collection of Hamiltonian cycles is a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    Imported imported = ImportDocument(c.path);
    if (!imported.ok) continue;
    EXPECT_GE(Elements(imported.body, u"p").size(), c.minParagraphs);
    EXPECT_NE(BodyText(imported).find(c.words), std::string::npos);
    // The caller's old paragraph is replaced, and the document commands are not text.
    for (const xml::Node& p : Elements(imported.body, u"p")) EXPECT_NE(p.text(), u"old");
  }
}

// The escaped special characters of both samples are text, not words.
TEST(TexLiveDocumentsTest, EscapedSpecialCharactersBecomeTheCharacters) {
  for (const char* name : {"sample2e.tex", "small2e.tex"}) {
    SCOPED_TRACE(name);
    Imported imported = ImportDocument(kTexLive / name);
    // Each source line is a paragraph of its own.
    xml::Node p = ParagraphWith(imported, std::string(name) == "sample2e.tex" ? "and }." : "in front of them:");
    ASSERT_TRUE(p) << Utf8(imported.body.xml());
    const std::string text = Utf8(p.text());
    for (const char* symbol : {"$", "&", "%", "#", "{", "}"}) {
      EXPECT_NE(text.find(symbol), std::string::npos) << symbol << "\n" << Utf8(p.xml());
    }
    for (const char* word : {"doller", "ampersand", "parcent", "sharp"}) EXPECT_EQ(text.find(word), std::string::npos) << word;
  }
}

TEST(TexLiveDocumentsTest, Sample2eFormulasAreStructures) {
  Imported imported = ImportDocument(kTexLive / "sample2e.tex");
  ASSERT_TRUE(imported.ok);
  // \( x-3y + z = 7 \), \( a_{1} > x^{2n} + ... \), \( \ip{A}{B} = \sum_{i} ... \), $x$ and
  // the display \[ ... \]; the "$ ... $" inside a comment is no formula.
  const auto blocks = Elements(imported.body, u"mblock");
  ASSERT_EQ(blocks.size(), 5u);
  EXPECT_EQ(OmlShape(blocks[0]), "");
  // a_{1} > x^{2n} + y^{2n} > x'
  EXPECT_EQ(OmlShape(blocks[1]), "rsub@0 rsup@0 rsup@0 rsup@0");
  const auto primes = Units(blocks[1], "prime");
  ASSERT_EQ(primes.size(), 1u);
  EXPECT_TRUE(primes[0].parentNode().isElementNamed(u"mlink"));
  // \sum_{i} a_{i} b_{i}: the sum takes its index below, with no upper limit.
  const auto sums = Units(blocks[2], "sum");
  ASSERT_EQ(sums.size(), 1u);
  EXPECT_EQ(LinkTypes(sums[0]), "under");
  EXPECT_EQ(Utf8(Link(sums[0], "under").text()), "i");
  EXPECT_EQ(Units(blocks[3], "x").size(), 1u);
  // \ip{\Gamma}{\psi'} = x'' + y^{2} + z_{i}^{n}
  const auto zs = Units(blocks[4], "z");
  ASSERT_EQ(zs.size(), 1u);
  EXPECT_EQ(LinkTypes(zs[0]), "rsub,rsup");
  const auto xs = Units(blocks[4], "x");
  ASSERT_EQ(xs.size(), 1u);
  EXPECT_EQ(LinkTypes(xs[0]), "rsup");
  EXPECT_EQ(Units(Link(xs[0], "rsup"), "prime").size(), 2u);
}

TEST(TexLiveDocumentsTest, Small2eHasNoFormula) {
  Imported imported = ImportDocument(kTexLive / "small2e.tex");
  ASSERT_TRUE(imported.ok);
  EXPECT_TRUE(Elements(imported.body, u"mblock").empty());
  EXPECT_FALSE(Elements(imported.body, u"b").empty());  // \textbf{this is bold}
}

TEST(TexLiveDocumentsTest, TestmathFormulasAreStructures) {
  Imported imported = ImportDocument(kDocuments / "testmath.tex");
  ASSERT_TRUE(imported.ok);
  EXPECT_GE(Elements(imported.body, u"mblock").size(), 450u);  // 494 when written
  // Every fraction has its numerator above and its denominator below.
  const auto fractions = Units(imported.body, "frac");
  EXPECT_GE(fractions.size(), 65u);  // 69
  for (const xml::Node& frac : fractions) EXPECT_EQ(LinkTypes(frac), "upper,under") << Utf8(frac.xml());
  // Sums take their limits above and below: \sum_{j\in\mathbf{n}}, \sum^n_{l =0} (the
  // text also speaks of "$\sum$" alone).
  int withUnder = 0;
  int withUpper = 0;
  for (const xml::Node& sum : Units(imported.body, "sum")) {
    if (Link(sum, "under")) ++withUnder;
    if (Link(sum, "upper")) ++withUpper;
    const std::string links = LinkTypes(sum);
    EXPECT_TRUE(links == "" || links == "under" || links == "upper" || links == "under,upper" || links == "upper,under")
        << Utf8(sum.xml());
  }
  EXPECT_GE(withUnder, 35);  // 37
  EXPECT_GE(withUpper, 6);
  // \hat k_{ij}: the accent holds k below it and takes the subscript.
  int hatsWithSubscript = 0;
  for (const xml::Node& hat : Units(imported.body, "hat")) {
    if (LinkTypes(hat) == "under,rsub") ++hatsWithSubscript;
  }
  EXPECT_GE(hatsWithSubscript, 30);  // 31
  int subscripts = 0;
  for (const xml::Node& link : Elements(imported.body, u"mlink")) {
    if (link.getAttribute(std::string_view("type")) == u"rsub") ++subscripts;
  }
  EXPECT_GE(subscripts, 450);  // 514
}

// A worksheet a Japanese mathematics teacher writes with platex: the sentences stand in
// the body as written, next to braces and formulas, whether the file is UTF-8 or CP932
// (where ボ, マ, ソ, 表 and 能 carry a brace or a backslash as their second byte).
TEST(TexLiveDocumentsTest, JapaneseDocumentKeepsItsText) {
  const fs::path utf8Path = fs::path(SAYVANE_FIXTURES_DIR) / "tex" / "japanese-platex.tex";
  const std::string utf8 = ReadFile(utf8Path);
  ASSERT_FALSE(utf8.empty());
  bool lossy = false;
  const std::string cp932 = text::Utf16ToCp932(text::Utf8ToUtf16(utf8), &lossy);
  ASSERT_FALSE(lossy);
  const fs::path cp932Path = fs::path(SAYVANE_TEST_OUTPUT_DIR) / "texinterp-documents" / "japanese-platex-cp932.tex";
  WriteFile(cp932Path, cp932);

  const Imported fromUtf8 = ImportDocument(utf8Path);
  const Imported fromCp932 = ImportDocument(cp932Path);
  fs::remove(cp932Path);
  for (const Imported* imported : {&fromUtf8, &fromCp932}) {
    SCOPED_TRACE(imported == &fromUtf8 ? "UTF-8" : "CP932");
    ASSERT_TRUE(imported->ok);
    EXPECT_NE(imported->preamble.find("\\title{二次関数の最大・最小と微分}"), std::string::npos);
    const std::string text = BodyText(*imported);
    for (const char* sentence : {"のグラフは放物線です。", "二次関数のグラフ", "これを解の公式といいます。",
                                 "ボールの運動と表", "表にまとめると、次のようになります（能率よく計算しましょう）。",
                                 "マッチ棒で作る正方形の数を", "ソフトボールの高さの最大値は", "で表されます。",
                                 "能力の差ではなく、{ボ}{マ}{ソ}の練習の差です。", "となり、"}) {
      EXPECT_NE(text.find(sentence), std::string::npos) << sentence << "\n" << Utf8(imported->body.xml());
    }
    // 13 inline formulas, the equation and the displayed sum.
    const auto blocks = Elements(imported->body, u"mblock");
    EXPECT_EQ(blocks.size(), 15u);
    const auto sums = Units(imported->body, "sum");
    ASSERT_EQ(sums.size(), 1u);
    EXPECT_EQ(LinkTypes(sums[0]), "under,upper");
    // x = (-b ± sqrt(b^2 - 4ac)) / 2a: the root stands in the numerator.
    bool rootInNumerator = false;
    for (const xml::Node& frac : Units(imported->body, "frac")) {
      EXPECT_EQ(LinkTypes(frac), "upper,under");
      if (!Units(Link(frac, "upper"), "sqrt").empty()) rootInNumerator = true;
    }
    EXPECT_TRUE(rootInNumerator);
  }
  // The two encodings give the same paragraphs.
  EXPECT_EQ(Utf8(fromUtf8.body.xml()), Utf8(fromCp932.body.xml()));
}

}  // namespace
