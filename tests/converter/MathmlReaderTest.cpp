// The MathML reader: our own XHTML+MathML export of every fixture read back gives the
// same formulas and the text around them; MathML written by pandoc (when installed)
// becomes the editor's structures; a page that is not well-formed, or holds no formula,
// is refused with the body untouched.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "converter/MarkupOut.h"
#include "converter/MathmlReader.h"
#include "converter/MathmlWriter.h"
#include "platform/text/Encoding.h"
#include "tests/converter/ConverterTestSupport.h"

namespace fs = std::filesystem;

namespace {

const auto* const kConverter = ::testing::AddGlobalTestEnvironment(new converter_test::ConverterEnvironment);

fs::path OutputDir() {
  const fs::path dir = fs::path(SAYVANE_TEST_OUTPUT_DIR) / "mathml-reader";
  fs::create_directories(dir);
  return dir;
}

std::string Utf8(std::u16string_view s) { return text::Utf16ToUtf8(s); }

std::u16string Local(const xml::Node& n) {
  std::u16string name = n.nodeName();
  const auto colon = name.find(u':');
  return colon == std::u16string::npos ? name : name.substr(colon + 1);
}

// A formula's shape with the grouping rows left out: an mrow adds nothing but grouping,
// and a group of one is that one. "mfrac(mi:a,{mi:b mo:+ mi:c})".
std::vector<std::string> Shape(const xml::Node& m) {
  const std::u16string name = Local(m);
  std::vector<xml::Node> children;
  for (xml::Node c = m.firstChild(); c; c = c.nextSibling())
    if (c.nodeType() == xml::NodeType::Element && Local(c) != u"annotation") children.push_back(c);
  if (name == u"mi" || name == u"mo" || name == u"mn" || name == u"mtext") return {Utf8(name) + ":" + Utf8(m.text())};
  if (name == u"mrow" || name == u"semantics" || name == u"math") {
    std::vector<std::string> items;
    for (const xml::Node& c : children)
      for (std::string& s : Shape(c)) items.push_back(std::move(s));
    return items;
  }
  std::string out = Utf8(name);
  for (const char* attribute : {"accent", "accentunder", "displaystyle"})
    if (m.hasAttribute(std::string_view(attribute))) out += std::string("[") + attribute + "]";
  out += "(";
  for (std::size_t i = 0; i < children.size(); ++i) {
    const std::vector<std::string> part = Shape(children[i]);
    if (i > 0) out += ",";
    if (part.size() == 1) {
      out += part[0];
    } else {
      out += "{";
      for (const std::string& s : part) out += s + " ";
      out += "}";
    }
  }
  return {out + ")"};
}

std::string ShapeText(const xml::Node& math) {
  std::string out;
  for (const std::string& s : Shape(math)) out += s + " ";
  return out;
}

void CollectMath(const xml::Node& node, std::vector<xml::Node>& out) {
  for (xml::Node c = node.firstChild(); c; c = c.nextSibling()) {
    if (c.nodeType() != xml::NodeType::Element) continue;
    if (Local(c) == u"math") {
      out.push_back(c);
    } else {
      CollectMath(c, out);
    }
  }
}

// The shapes of every formula of a page written by the XHTML export.
std::vector<std::string> PageFormulas(const xml::Document& oml, const fs::path& page) {
  EXPECT_NE(ConvertXMLtoHTML(oml, page.string().c_str()), 0) << page;
  xml::Document parsed;
  EXPECT_TRUE(parsed.load(page.string())) << page;
  std::vector<xml::Node> maths;
  CollectMath(parsed.documentElement(), maths);
  std::vector<std::string> shapes;
  for (const xml::Node& m : maths) shapes.push_back(ShapeText(m));
  return shapes;
}

xml::Document EmptyOml() { return converter_test::ParseBody(""); }
xml::Node Body(const xml::Document& d) { return d.documentElement().selectSingleNode(std::string_view("body")); }

TEST(MathmlReaderTest, OwnExportReadBackGivesTheSameFormulas) {
  for (const fs::path& fixture : converter_test::RoundtripFixtures()) {
    SCOPED_TRACE(fixture.filename().string());
    const xml::Document original = converter_test::LoadDocument(fixture);
    const fs::path first = OutputDir() / (fixture.stem().string() + ".xhtml");
    const std::vector<std::string> before = PageFormulas(original, first);
    if (before.empty()) continue;

    xml::Document imported = EmptyOml();
    const converter::MathmlReadResult read = converter::ReadMathmlFile(first.string(), Body(imported));
    ASSERT_TRUE(read) << Utf8(read.reason) << " line " << read.line;
    EXPECT_EQ(read.formulas, static_cast<int>(before.size()));

    const std::vector<std::string> after = PageFormulas(imported, OutputDir() / (fixture.stem().string() + ".2.xhtml"));
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(after[i], before[i]) << "formula " << i;
  }
}

TEST(MathmlReaderTest, TextAroundFormulasBecomesParagraphs) {
  const std::string page =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html>\n"
      "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>T</title><style>p{}</style></head><body>\n"
      "<h1>Notes</h1>\n<p>The   area&nbsp;is\n <math><mfrac><mi>a</mi><mi>b</mi></mfrac></math> here.</p>\n"
      "<p>Line<br/>two</p><math display=\"block\"><msqrt><mi>x</mi></msqrt></math></body></html>";
  xml::Document oml = EmptyOml();
  const converter::MathmlReadResult read = converter::ReadMathmlText(page, Body(oml));
  ASSERT_TRUE(read) << Utf8(read.reason);
  EXPECT_EQ(read.formulas, 2);
  EXPECT_EQ(Utf8(Body(oml).xml()),
            "<body><p>Notes</p><p>The area\u00A0is <mblock><munit entity=\"1\">frac<mlink type=\"upper\"><munit>a"
            "</munit></mlink><mlink type=\"under\"><munit>b</munit></mlink></munit></mblock> here.</p><p>Line</p>"
            "<p>two</p><p><mblock><munit entity=\"1\">sqrt<mlink type=\"under\"><munit>x</munit></mlink></munit>"
            "</mblock></p></body>");
}

// Hand-written MathML of the kinds other tools write, and the OML each becomes.
TEST(MathmlReaderTest, StructuresMapToTheEditorsMarkup) {
  struct Case {
    const char* mathml;
    const char* oml;
  };
  const Case cases[] = {
      {"<mroot><mi>x</mi><mn>3</mn></mroot>",
       "<munit entity=\"1\">sqrt<mlink type=\"upper\"><munit>3</munit></mlink><mlink type=\"under\"><munit>x</munit>"
       "</mlink></munit>"},
      {"<msubsup><mi>k</mi><mi>i</mi><mn>12</mn></msubsup>",
       "<munit>k<mlink type=\"rsub\"><munit>i</munit></mlink><mlink type=\"rsup\"><munit>1</munit><munit>2</munit>"
       "</mlink></munit>"},
      {"<munderover><mo>&#x2211;</mo><mrow><mi>k</mi><mo>=</mo><mn>1</mn></mrow><mi>n</mi></munderover>",
       "<munit entity=\"1\">sum<mlink type=\"under\"><munit>k</munit><munit>=</munit><munit>1</munit></mlink>"
       "<mlink type=\"upper\"><munit>n</munit></mlink></munit>"},
      {"<mover><mi>x</mi><mo accent=\"true\">&#x302;</mo></mover>",
       "<munit entity=\"1\">hat<mlink type=\"under\"><munit>x</munit></mlink></munit>"},
      {"<mover><mi>v</mi><mo>&#x2192;</mo></mover>",
       "<munit entity=\"1\">vec<mlink type=\"under\"><munit>v</munit></mlink></munit>"},
      {"<msup><mrow><mo>(</mo><mi>a</mi><mo>&#x2212;</mo><mi>b</mi><mo>)</mo></mrow><mn>2</mn></msup>",
       "<munit>(</munit><munit>a</munit><munit>-</munit><munit>b</munit><munit>)<mlink type=\"rsup\"><munit>2</munit>"
       "</mlink></munit>"},
      {"<mrow><mo>(</mo><mtable><mtr><mtd><mn>1</mn></mtd><mtd><mn>2</mn></mtd></mtr></mtable><mo>)</mo></mrow>",
       "<marray type=\"parenthesis\"><melem><munit>1</munit><munit entity=\"1\">Tab</munit><munit>2</munit></melem>"
       "</marray>"},
      {"<mfenced open=\"{\" close=\"\"><mtable><mtr><mtd><mi>x</mi></mtd></mtr></mtable></mfenced>",
       "<marray type=\"curly\" rightpar=\"empty\"><melem><munit>x</munit></melem></marray>"},
      {"<mfenced><mi>a</mi><mi>b</mi></mfenced>",
       "<munit>(</munit><munit>a</munit><munit>,</munit><munit>b</munit><munit>)</munit>"},
      {"<mmultiscripts><mi>C</mi><mi>r</mi><none/><mprescripts/><mi>n</mi><none/></mmultiscripts>",
       "<munit>C<mlink type=\"rsub\"><munit>r</munit></mlink><mlink type=\"lsub\"><munit>n</munit></mlink></munit>"},
      {"<mi>&#x3B1;</mi><mi>&#x1D42F;</mi><mi>&#x211D;</mi><mi>sin</mi><mo>&#x2061;</mo><mo>&#x2264;</mo>",
       "<munit entity=\"1\">alpha</munit><munit bold=\"1\">v</munit><munit style=\"bbb\">R</munit>"
       "<munit entity=\"1\">sin</munit><munit entity=\"1\">leq</munit>"},
      {"<mtext>if x</mtext><mspace width=\"1em\"/>",
       "<munit>i</munit><munit>f</munit><munit entity=\"1\">Space</munit><munit>x</munit>"
       "<munit entity=\"1\">Space</munit>"},
      {"<semantics><mi>y</mi><annotation encoding=\"application/x-tex\">y</annotation></semantics>",
       "<munit>y</munit>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mathml);
    xml::Document oml = EmptyOml();
    const std::string page = std::string("<math xmlns=\"http://www.w3.org/1998/Math/MathML\">") + c.mathml + "</math>";
    ASSERT_TRUE(converter::ReadMathmlText(page, Body(oml)));
    EXPECT_EQ(Utf8(Body(oml).xml()), std::string("<body><p><mblock>") + c.oml + "</mblock></p></body>");
  }
}

// An HTML5 page, whose <meta> and <br> have no end, is read as a browser reads it: the
// same paragraphs and formulas as the XHTML page above.
TEST(MathmlReaderTest, AnHtml5PageIsReadAsABrowserReadsIt) {
  const std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>T</title></head><body>\n"
      "<h1>Notes</h1>\n<p>The area is <math><mfrac><mi>a</mi><mi>b</mi></mfrac></math> here.</p>\n"
      "<p>Line<br>two</p></body></html>";
  xml::Document oml = EmptyOml();
  const converter::MathmlReadResult read = converter::ReadMathmlText(page, Body(oml));
  ASSERT_TRUE(read) << Utf8(read.reason);
  EXPECT_EQ(read.formulas, 1);
  EXPECT_EQ(Utf8(Body(oml).xml()),
            "<body><p>Notes</p><p>The area is <mblock><munit entity=\"1\">frac<mlink type=\"upper\"><munit>a"
            "</munit></mlink><mlink type=\"under\"><munit>b</munit></mlink></munit></mblock> here.</p><p>Line</p>"
            "<p>two</p></body>");
}

TEST(MathmlReaderTest, BadInputIsRefusedWithTheBodyUntouched) {
  struct Case {
    const char* text;
    converter::MathmlReadStatus status;
    long line;
  };
  const Case cases[] = {
      {"<p>one <math><mi>x</mi></math></p>\n<p>two <math><mfrac><mi>a</mi></math></p>",
       converter::MathmlReadStatus::NotWellFormed, 2},
      {"<p>text &unknownentity; <math><mi>x</mi></math></p>", converter::MathmlReadStatus::NotWellFormed, 1},
      {"<html><body><p>No formula here.</p></body></html>", converter::MathmlReadStatus::NoFormula, 0},
      {"", converter::MathmlReadStatus::NoFormula, 0},
      // An internal subset's entity is never expanded: the declaration is skipped with it.
      {"<!DOCTYPE x [<!ENTITY xxe SYSTEM \"file:///etc/passwd\">]><math><mi>&xxe;</mi></math>",
       converter::MathmlReadStatus::NotWellFormed, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    xml::Document oml = EmptyOml();
    const converter::MathmlReadResult read = converter::ReadMathmlText(c.text, Body(oml));
    EXPECT_EQ(read.status, c.status);
    if (c.line != 0) EXPECT_EQ(read.line, c.line);
    EXPECT_FALSE(Body(oml).hasChildNodes());
  }
  xml::Document oml = EmptyOml();
  EXPECT_EQ(converter::ReadMathmlFile((OutputDir() / "missing.mml").string(), Body(oml)).status,
            converter::MathmlReadStatus::CannotOpen);
}

// MathML written by another tool: pandoc's from a LaTeX file.
TEST(MathmlReaderTest, PandocMathmlReadsAsTheEditorsStructures) {
  if (std::system("command -v pandoc >/dev/null 2>&1") != 0) GTEST_SKIP() << "pandoc is not installed";
  const fs::path tex = OutputDir() / "pandoc.tex";
  const fs::path html = OutputDir() / "pandoc.html";
  std::ofstream(tex) << "Area $\\frac{a}{b}+x^2$ and\n\n"
                        "$$\\sqrt[3]{x}=\\sum_{k=1}^n k_i^2 \\leq \\alpha$$\n\n"
                        "$\\begin{pmatrix}1&2\\\\3&4\\end{pmatrix}$ and $\\hat{x}$ \\& more\n";
  const std::string command = "pandoc -f latex -t html --mathml -o '" + html.string() + "' '" + tex.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  xml::Document oml = EmptyOml();
  const converter::MathmlReadResult read = converter::ReadMathmlFile(html.string(), Body(oml));
  ASSERT_TRUE(read) << Utf8(read.reason) << " line " << read.line;
  EXPECT_EQ(read.formulas, 4);
  const std::string body = Utf8(Body(oml).xml());
  for (const char* part : {
           "<p>Area <mblock><munit entity=\"1\">frac<mlink type=\"upper\"><munit>a</munit></mlink>",
           "<munit>x<mlink type=\"rsup\"><munit>2</munit></mlink></munit></mblock> and</p>",
           "<munit entity=\"1\">sqrt<mlink type=\"upper\"><munit>3</munit></mlink><mlink type=\"under\"><munit>x",
           "<munit entity=\"1\">sum<mlink type=\"under\"><munit>k</munit><munit>=</munit><munit>1</munit></mlink>",
           "<munit entity=\"1\">leq</munit><munit entity=\"1\">alpha</munit>",
           "<marray type=\"parenthesis\"><melem><munit>1</munit><munit entity=\"1\">Tab</munit><munit>2</munit>",
           "<munit entity=\"1\">hat<mlink type=\"under\"><munit>x</munit></mlink></munit></mblock> &amp; more</p>",
       }) {
    EXPECT_NE(body.find(part), std::string::npos) << part << "\n" << body;
  }
}

}  // namespace
