// The KAMS export (the Karlsruhe ASCII mathematics notation): hand-worked formulas in
// their linear form, text kept as it stands, and every fixture document exported.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "platform/text/Encoding.h"
#include "tests/converter/ConverterTestSupport.h"
#include "tests/support/OmlSnippets.h"

namespace {

namespace fs = std::filesystem;

const auto* const kConverter = ::testing::AddGlobalTestEnvironment(new converter_test::ConverterEnvironment);

class KamsWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::path(SAYVANE_TEST_OUTPUT_DIR) / "kams";
    fs::create_directories(folder_);
  }

  static xml::Document Parse(const std::string& body) { return converter_test::ParseBody(body); }

  // The written file read back, or "<failed>".
  std::string Export(const xml::Document& document, const std::string& name = "out.txt") {
    const fs::path path = folder_ / name;
    fs::remove(path);
    if (ConvertXMLtoKAMS(document, path.c_str()) == 0) return "<failed>";
    return converter_test::ReadBytes(path);
  }

  fs::path folder_;
};

using namespace test_support::oml;

TEST_F(KamsWriterTest, FormulasReadLinearly) {
  const struct {
    std::string math;
    const char* kams;
  } cases[] = {
      // x² + y² = r²
      {S("x", "rsup", U("2")) + U("+") + S("y", "rsup", U("2")) + U("=") + S("r", "rsup", U("2")), "x^2+y^2=r^2"},
      // Fractions: one item bare, more bracketed.
      {E("frac", L("upper", U("1")) + L("under", U("x"))), "1/x"},
      {E("frac", L("upper", U("1") + U("2")) + L("under", S("x", "rsup", U("2")))), "12/x^2"},
      {U("x") + U("=") +
           E("frac", L("upper", U("-") + U("b") + E("pm") + E("sqrt", L("under", S("b", "rsup", U("2")) + U("-") +
                                                                                      U("4") + U("a") + U("c")))) +
                         L("under", U("2") + U("a"))),
       "x=(-b+-sqrt(b^2-4ac))/(2a)"},
      // A fraction in a fixed style (TeX's \dfrac) is the fraction.
      {"<span displaystyle=\"true\">" + E("frac", L("upper", U("1")) + L("under", U("x"))) + "</span>", "1/x"},
      // A fraction under a power is bracketed as a whole.
      {"<munit entity=\"1\">frac" + L("upper", U("a")) + L("under", U("b")) + L("rsup", U("2")) + "</munit>",
       "(a/b)^2"},
      // Roots: the index in the upper link (the editor) or lsup (the TeX import).
      {E("sqrt", L("under", U("x"))), "sqrt(x)"},
      {E("sqrt", L("upper", U("3")) + L("under", U("8"))), "root(3;8)"},
      {E("sqrt", L("lsup", U("n")) + L("under", U("x") + U("+") + U("1"))), "root(n;x+1)"},
      // Scripts: bracketed when more than one item; a second level is a script of the first.
      {S("x", "rsup", U("n") + U("+") + U("1")), "x^(n+1)"},
      {S("a", "rsub", U("i")) + U("+") + S("a", "rsub", U("i") + U("j")), "a_i+a_(ij)"},
      {S("a", "rsub", U("1") + U("0")), "a_10"},
      {"<munit>e" + L("rsup", U("x")) + "<mlink type=\"rsup\" mode=\"2\">" + U("2") + "</mlink></munit>", "e^(x^2)"},
      {"<munit>y" + L("rsub", U("i")) + L("rsup", U("3")) + "</munit>", "y_i^3"},
      {"<munit>C" + L("lsub", U("n")) + L("rsub", U("r")) + "</munit>", "_nC_r"},
      // Big operators with their limits.
      {E("sum", L("upper", U("n")) + L("under", U("k") + U("=") + U("1"))) + U("k"), "sum(k=1;n) k"},
      {E("int", L("upper", U("1")) + L("under", U("0"))) + U("f") + U("(") + U("t") + U(")") + U("d") + U("t"),
       "int(0;1) f(t)dt"},
      {E("int", L("rsub", U("a")) + L("rsup", U("b"))) + U("x"), "int(a;b) x"},
      {E("lim", L("under", U("x") + E("rightarrow") + U("0"))) + E("frac", L("upper", U("1")) + L("under", U("x"))),
       "lim(x->0) 1/x"},
      {E("lim", L("under", U("x") + E("rightarrow") + E("infty"))), "lim(x->infinity)"},
      // Names: functions and Greek letters, parted from letters by a blank.
      {E("sin") + U("x") + U("+") + E("alpha") + E("beta") + E("leq") + E("pi"), "sin x+alpha beta<=pi"},
      {E("sin", L("rsup", U("2"))) + U("x") + U("+") + E("cos") + U("(") + U("x") + U(")"), "sin^2 x+cos(x)"},
      {U("a") + E("neq") + U("b") + U(",") + U("a") + E("geq") + U("c") + U(",") + U("x") + E("times") + U("y"),
       "a<>b,a>=c,x*y"},
      {E("vec", L("under", U("a"))) + U("+") + E("hat", L("under", U("x"))), "vec(a)+hat(x)"},
      // Styled letters as their plain letters; a space in a TeX run as a blank.
      {U("𝐀") + U("=") + U("𝛼") + S("x", "rsup", U("𝑛")), "A=alpha x^n"},
      {U("y") + "<tex><char>HalfSpace</char></tex>" + U("z"), "y z"},
      // Matrices: rows by ";", cells by ",", inside the array's own brackets.
      {U("A") + U("=") + "<marray type=\"parenthesis\"><melem>" + U("1") + E("Tab") + U("2") + "</melem><melem>" +
           U("3") + E("Tab") + U("4") + "</melem></marray>",
       "A=(1, 2; 3, 4)"},
      {"<marray type=\"vert\"><melem>" + U("a") + E("Tab") + U("b") + "</melem><melem>" + U("c") + E("Tab") + U("d") +
           "</melem></marray>",
       "|a, b; c, d|"},
      {"<marray type=\"plus\"><melem>" + U("1") + U("2") + "</melem><melem>" + U("3") + U("4") + "</melem></marray>",
       "12; +34"},
      {"<marray type=\"bracket\"><melem>" + U("a") + E("Tab") + U("b") + "</melem><melem>" + U("c") + E("Tab") +
           U("d") + "</melem>" + L("rsup", U("-") + U("1")) + "</marray>",
       "[a, b; c, d]^(-1)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Export(Parse("<p><mblock>" + c.math + "</mblock></p>")), std::string(c.kams) + "\n") << c.math;
  }
}

// Faults once met: formulas that read as something else, or left the ASCII notation.
TEST_F(KamsWriterTest, FormulasReadAsWhatTheySay) {
  const auto frac = [](const std::string& upper, const std::string& under) {
    return E("frac", L("upper", upper) + L("under", under));
  };
  const auto vec = [](const char* letter) { return E("vec", L("under", U(letter))); };
  const std::string cases = "<marray type=\"curly\" rightpar=\"empty\"><melem>" + U("x") + E("Tab") + U("x") +
                            E("geq") + U("0") + "</melem><melem>" + U("-") + U("x") + E("Tab") + U("x") + U("&lt;") +
                            U("0") + "</melem></marray>";
  const struct {
    std::string math;
    const char* kams;
  } cases_[] = {
      // A number before a fraction or a number stays apart from it.
      {U("2") + frac(U("3"), U("4")), "2 3/4"},
      {U("2") + U("\xC2\xBE"), "2 3/4"},
      {U("2") + E("frac12"), "2 1/2"},
      {S("x", "rsup", U("2")) + U("3"), "x^2 3"},
      // A fraction inside a fraction is bracketed.
      {frac(frac(U("a"), U("b")), frac(U("c"), U("d"))), "(a/b)/(c/d)"},
      {frac(U("1"), frac(U("1"), U("x"))), "1/(1/x)"},
      // A fraction the TeX import keeps in display style is the fraction it is.
      {U("2") + "<span displaystyle=\"true\">" + frac(U("3"), U("4")) + "</span>", "2 3/4"},
      {frac("<span displaystyle=\"true\">" + frac(U("a"), U("b")) + "</span>", U("c")), "(a/b)/c"},
      // The dot product and the cross product differ.
      {vec("a") + E("cdot") + vec("b"), "vec(a) dot vec(b)"},
      {vec("a") + E("times") + vec("b"), "vec(a)*vec(b)"},
      {U("2") + U("\xE2\x8B\x85") + U("3") + U("\xC2\xB7") + U("4"), "2 dot 3 dot 4"},
      // Symbols with no ASCII form by their names; a character with no name in a marked form.
      {U("x") + E("clubsuit") + U("y"), "x clubsuit y"},
      {U("A") + E("setminus") + U("B"), "A setminus B"},
      {U("\xE2\x84\xB5") + U("+") + U("1"), "aleph+1"},
      {U("x\xE2\x89\xA4y"), "x<=y"},
      {U("a\xE2\x88\x96" "b"), "a setminus b"},
      {U("\xE2\x98\x83"), "&#x2603;"},
      {U("2") + E("clubsuit") + U("x\xC2\xB2"), "2 clubsuit x^2"},
      {"<munit>\xE2\x98\x83" + L("rsup", U("2")) + "</munit>", "&#x2603;^2"},
      // Every opened structure is closed.
      {cases, "cases(x, x>=0; -x, x<0)"},
      {"<marray type=\"empty\" rightpar=\"vert\"><melem>" + U("a") + "</melem><melem>" + U("b") + "</melem></marray>",
       ".a; b|"},
  };
  for (const auto& c : cases_) {
    EXPECT_EQ(Export(Parse("<p><mblock>" + c.math + "</mblock></p>")), std::string(c.kams) + "\n") << c.math;
  }
}

TEST_F(KamsWriterTest, TextIsKeptAsItStands) {
  const struct {
    const char* body;
    const char* text;
  } cases[] = {
      {"<p>二次方程式 <mblock><munit>a</munit><munit>x</munit><munit>=</munit><munit>0</munit></mblock> の解は</p>",
       "二次方程式 ax=0 の解は\n"},
      {"<p>第一行<br/>第二行</p><p/><p>English &amp; <b>bold</b></p>", "第一行\n第二行\n\nEnglish & bold\n"},
      {"<p><ruby><rb>漢字</rb><rt>かんじ</rt></ruby>を読む</p>", "漢字(かんじ)を読む\n"},
      {"<p>角 <char>alpha</char></p>", "角 α\n"},
      {"<p><mblock><munit>E</munit></mblock><box style=\"eqno\">1</box></p>", "E (1)\n"},
      {"<p>表<table row_num=\"1\" column_num=\"2\"><cell row=\"1\" col=\"1\"><p>x</p></cell>"
       "<cell row=\"1\" col=\"2\"><p><mblock><munit>y</munit><munit>2</munit></mblock></p></cell></table></p>",
       "表\nx | y2\n\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(Export(Parse(c.body)), c.text) << c.body;
}

// A picture is described where it stands, by its alternative text, else its title,
// labelled in the document's language; one with neither leaves nothing, never its data.
TEST_F(KamsWriterTest, PicturesKeepTheirDescription) {
  const struct {
    const char* body;
    const char* text;
  } cases[] = {
      {"<p>See <img alt=\"a red dot\" title=\"Dot\" filename=\"a.png\">iVBORw0KGgo=</img> here</p>",
       "See [Image: a red dot] here\n"},
      {"<p><img title=\"Only a\ntitle\" filename=\"a.png\">iVBORw0KGgo=</img></p>", "[Image: Only a title]\n"},
      {"<p>図 <img alt=\"赤い点\" filename=\"a.png\">iVBORw0KGgo=</img></p>", "図 [画像: 赤い点]\n"},
      {"<p>x<img filename=\"a.png\">iVBORw0KGgo=</img>y</p>", "xy\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(Export(Parse(c.body)), c.text) << c.body;
}

TEST_F(KamsWriterTest, AFailedWriteAnswersZeroAndLeavesNoFile) {
  const xml::Document document = Parse("<p>x</p>");
  EXPECT_EQ(ConvertXMLtoKAMS(document, nullptr), 0);
  const fs::path missing = folder_ / "no-such-folder" / "out.txt";
  EXPECT_EQ(ConvertXMLtoKAMS(document, missing.c_str()), 0);
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_EQ(ConvertXMLtoKAMS(xml::Document(), (folder_ / "empty.txt").c_str()), 0);
}

// Every fixture exports, the same bytes each time, as valid UTF-8; and every formula of
// them reads in ASCII alone, save the Japanese a formula itself holds.
TEST_F(KamsWriterTest, EveryFixtureExportsAndItsFormulasReadInAscii) {
  const auto fixtures = converter_test::RoundtripFixtures();
  ASSERT_FALSE(fixtures.empty());
  for (const fs::path& file : fixtures) {
    const xml::Document document = converter_test::LoadDocument(file);
    const std::string name = file.stem().string() + ".kams.txt";
    const std::string first = Export(document, name);
    ASSERT_NE(first, "<failed>") << file;
    EXPECT_EQ(Export(document, name), first) << file;
    EXPECT_EQ(text::Utf16ToUtf8(text::Utf8ToUtf16(first)), first) << file;
    // An old document's named character is read by its name, not by what its entity expands to.
    if (file.stem() == "version-2.4") {
      EXPECT_NE(first.find("≤ as a named character"), std::string::npos) << first;
    }
    const xml::NodeList blocks = document.documentElement().selectNodes(std::string_view("//mblock"));
    for (std::size_t i = 0; i < blocks.length(); ++i) {
      const std::u16string math = blocks.item(i).xml();
      if (math.find(u"<tex") != std::u16string::npos) continue;
      // Japanese, old scripts and emoji in a formula are text and stay as they are.
      bool text = false;
      for (std::size_t pos = 0; pos < math.size();) {
        const char32_t c = text::NextCodePoint(math, pos);
        text = text || (c >= 0x3000 && (c < 0x1D400 || c > 0x1D7FF));
      }
      if (text) continue;
      const std::string line = Export(Parse("<p>" + text::Utf16ToUtf8(math) + "</p>"), "formula.txt");
      EXPECT_TRUE(std::all_of(line.begin(), line.end(), [](char c) { return (static_cast<unsigned char>(c) & 0x80) == 0; }))
          << file << ": " << line;
    }
  }
}

}  // namespace
