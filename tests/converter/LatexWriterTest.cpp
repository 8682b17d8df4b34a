// The LaTeX of formulas and lines: a table of formulas, the caller's buffer, escaping of
// the document's text, and the options block.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "converter/LatexOptions.h"
#include "converter/LatexWriter.h"
#include "platform/xml/Dom.h"
#include "tests/converter/ConverterTestSupport.h"

namespace {

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new converter_test::ConverterEnvironment);

struct Parsed {
  xml::Document doc;
  xml::Node root;
};

Parsed Parse(const std::string& markup) {
  Parsed parsed;
  EXPECT_TRUE(parsed.doc.loadXML(std::string_view(markup))) << markup;
  parsed.root = parsed.doc.documentElement();
  return parsed;
}

// The whole text through the exported call, with a generous buffer.
std::string Tex(const xml::Node& node, int option = 0) {
  std::vector<char> buffer(65536, 'x');
  int size = static_cast<int>(buffer.size());
  const int ok = ConvertXMLtoTeXStr(node, buffer.data(), &size, &option);
  EXPECT_NE(ok, 0);
  EXPECT_EQ(static_cast<std::size_t>(size), std::string(buffer.data()).size() + 1);
  return buffer.data();
}

std::string U(const char* text) { return std::string("<munit>") + text + "</munit>"; }
std::string E(const char* name, const std::string& links = "") {
  return std::string("<munit entity=\"1\">") + name + links + "</munit>";
}
std::string L(const char* type, const std::string& content) {
  return std::string("<mlink type=\"") + type + "\">" + content + "</mlink>";
}

struct FormulaCase {
  const char* what;
  std::string oml;  // the content of an mblock
  const char* latex;
};

TEST(LatexFormulas, WrittenAsAPersonWouldWriteThem) {
  const std::vector<FormulaCase> cases = {
      {"fraction", E("frac", L("upper", U("1")) + L("under", U("x"))), "\\frac{1}{x}"},
      {"square root", E("sqrt", L("under", U("b") + U("2"))), "\\sqrt{b2}"},
      {"root index in upper", E("sqrt", L("upper", U("3")) + L("under", U("8"))), "\\sqrt[3]{8}"},
      {"root index in lsup, as the interpreter writes it", E("sqrt", L("lsup", U("n")) + L("under", U("x"))),
       "\\sqrt[n]{x}"},
      {"scripts", "<munit>x" + L("rsub", U("i")) + L("rsup", U("2")) + "</munit>", "x_{i}^{2}"},
      {"second-level script", "<munit>e" + L("rsup", U("x")) + "<mlink type=\"rsup\" mode=\"2\">" + U("2") +
                                  "</mlink></munit>",
       "e^{x^{2}}"},
      {"sum with limits", E("sum", L("upper", U("n")) + L("under", U("i") + U("=") + U("1"))), "\\sum_{i=1}^{n}"},
      {"left scripts", "<munit>C" + L("lsup", U("1") + U("4")) + "</munit>", "{}^{14}C"},
      {"accent over its base", E("hat", L("under", U("x"))) + U(",") + E("overline", L("under", U("z"))),
       "\\hat{x},\\overline{z}"},
      {"vector", E("vec", L("under", U("a"))), "\\vec{a}"},
      {"primes before more of a superscript", "<munit>x" + L("rsup", E("prime") + U("2")) + "</munit>", "x'^{2}"},
      {"accent without a base takes an empty argument", E("dot") + U("x"), "\\dot{}x"},
      {"underline over its base in the upper link", E("underline", L("upper", U("x"))), "\\underline{x}"},
      {"display-style fraction, its own fractions as they are",
       "<span displaystyle=\"true\">" + E("frac", L("upper", E("frac", L("upper", U("1")) + L("under", U("2")))) +
                                              L("under", U("3"))) +
           "</span>",
       "\\dfrac{\\frac{1}{2}}{3}"},
      {"text-style fraction", "<span displaystyle=\"false\">" + E("frac", L("upper", U("1")) + L("under", U("2"))) +
                                  "</span>",
       "\\tfrac{1}{2}"},
      {"display style to the end of the formula", "<span displaystyle=\"true\">" + U("x") + U("+") + U("y") + "</span>",
       "\\displaystyle x+y"},
      {"display style over a part of the formula", "<span displaystyle=\"true\">" + U("x") + U("+") + "</span>" + U("y"),
       "{\\displaystyle x+}y"},
      {"a fixed-style fraction in an equation array",
       "<marray type=\"eqnarray*\"><melem>" + U("x") + E("Tab") + U("=") + E("Tab") + "<span displaystyle=\"true\">" +
           E("frac", L("upper", U("1")) + L("under", U("2"))) + "</span></melem></marray>",
       "\\begin{aligned} x &= \\dfrac{1}{2} \\end{aligned}"},
      {"a plain span is its content", "<span yomi=\"a\">" + U("a") + "</span>", "a"},
      {"bars, braces and angle brackets stretch around a fraction only",
       E("vert") + E("frac", L("upper", U("a")) + L("under", U("b"))) + E("vert") + E("vert") + U("x") + E("vert") +
           E("middleleftpar") + E("frac", L("upper", U("1")) + L("under", U("2"))) + E("middlerightpar") +
           E("langle") + E("frac", L("upper", U("1")) + L("under", U("2"))) + E("rangle"),
       "\\left\\vert\\frac{a}{b}\\right\\vert\\vert x\\vert\\left\\{\\frac{1}{2}\\right\\}"
       "\\left\\langle\\frac{1}{2}\\right\\rangle"},
      {"a brace before cases kept as TeX stretches alone",
       U("f") + U("=") + E("middleleftpar") + "<tex>\\begin{array}{l}1\\\\0\\end{array}</tex>",
       "f=\\left\\{\\begin{array}{l}1\\\\0\\end{array}\\right."},
      {"the bar of an evaluation stretches alone",
       E("frac", L("upper", U("a")) + L("under", U("b"))) + "<munit entity=\"1\">vert" + L("rsub", U("0")) + "</munit>",
       "\\left.\\frac{a}{b}\\right\\vert_{0}"},
      {"an unpaired bar beside no fraction stays", U("a") + E("vert") + U("b"), "a\\vert b"},
      {"bars around a long arrow kept as TeX stay",
       E("vert") + "<tex>\\overrightarrow{AB}</tex>" + E("vert"), "\\vert\\overrightarrow{AB}\\vert"},
      {"an interval's unlike brackets stretch as a pair",
       E("bigleftpar") + U("0") + U(",") + E("frac", L("upper", U("1")) + L("under", U("2"))) + E("rightpar"),
       "\\left\\lbrack0,\\frac{1}{2}\\right)"},
      {"a lone bar inside parentheses is no delimiter of theirs",
       E("leftpar") + U("a") + E("vert") + E("frac", L("upper", U("1")) + L("under", U("2"))) + E("rightpar"),
       "\\left(a\\vert\\frac{1}{2}\\right)"},
      {"a pair with a middle bar stretches",
       E("leftpar") + U("x") + "<tex>\\middle</tex>" + E("vert") + U("y") + E("rightpar"),
       "\\left(x\\middle\\vert y\\right)"},
      {"a middle bar between empty delimiters", U("x") + "<tex>\\middle</tex>" + E("vert") + U("y"),
       "\\left.x\\middle\\vert y\\right."},
      {"parentheses sized by the author keep their size",
       "<tex>\\Bigl</tex>" + E("leftpar") + E("frac", L("upper", U("1")) + L("under", U("2"))) + "<tex>\\Bigr</tex>" +
           E("rightpar"),
       "\\Bigl(\\frac{1}{2}\\Bigr)"},
      {"pmatrix", "<marray type=\"parenthesis\"><melem>" + U("1") + E("Tab") + U("2") + "</melem><melem>" + U("3") +
                      E("Tab") + U("4") + "</melem></marray>",
       "\\begin{pmatrix} 1 & 2 \\\\ 3 & 4 \\end{pmatrix}"},
      {"vmatrix", "<marray type=\"vert\"><melem>" + U("a") + "</melem><melem>" + U("b") + "</melem></marray>",
       "\\begin{vmatrix} a \\\\ b \\end{vmatrix}"},
      // One row in brackets is what \left| ... \right| makes: no determinant.
      {"bracketed row", "<marray type=\"vert\"><melem>" + U("x") + E("minus") + U("1") + "</melem></marray>",
       "\\left| x-1 \\right|"},
      {"bracketed row with its power",
       "<marray type=\"parenthesis\"><melem>" + U("x") + U("+") + U("1") + "</melem>" + L("rsup", U("2")) + "</marray>",
       "\\left( x+1 \\right)^{2}"},
      {"a matrix keeps its scripts",
       "<marray type=\"parenthesis\"><melem>" + U("1") + E("Tab") + U("2") + "</melem>" + L("rsup", U("T")) + "</marray>",
       "\\begin{pmatrix} 1 & 2 \\end{pmatrix}^{T}"},
      {"cases", "<marray type=\"curly\" rightpar=\"empty\"><melem>" + U("x") + E("Tab") + U("1") +
                    "</melem></marray>",
       "\\begin{cases} x & 1 \\end{cases}"},
      {"mixed delimiters", "<marray type=\"parenthesis\" rightpar=\"bracket\"><melem>" + U("a") + "</melem></marray>",
       "\\left( a \\right]"},
      {"mixed delimiters around a matrix",
       "<marray type=\"parenthesis\" rightpar=\"bracket\"><melem>" + U("a") + "</melem><melem>" + U("b") +
           "</melem></marray>",
       "\\left( \\begin{matrix} a \\\\ b \\end{matrix} \\right]"},
      {"equation array with a number",
       "<marray type=\"eqnarray\"><melem>" + U("x") + E("Tab") + U("=") + E("Tab") + U("1") +
           "<box style=\"eqno\">" + U("1") + "</box></melem></marray>",
       "\\begin{aligned} x &= 1\\qquad(1) \\end{aligned}"},
      {"bold, blackboard and script letters",
       "<munit bold=\"1\">v</munit><munit style=\"Bbb\">R</munit><munit style=\"scr\">L</munit>",
       "\\mathbf{v}\\mathbb{R}\\mathscr{L}"},
      {"chemical formula upright", "<munit>H" + L("rsub", U("2")) + "</munit>" + U("O"), "\\mathrm{H}_{2}\\mathrm{O}"},
      {"a unit written as a word", U("3") + U("cm"), "3\\mathrm{cm}"},
      {"Japanese in a formula", U("面積") + U("=") + U("S"), "\\text{面積}=S"},
      {"special characters of math", U("{") + U("}") + U("%") + U("#") + U("\\"), "\\{\\}\\%\\#\\backslash"},
      {"tex run as its source", "<tex>x^2</tex>", "x^2"},
      {"tex runs whose braces close in one another",
       "<tex>\\overbrace{a}</tex><tex>^</tex><tex>{</tex>" + U("n") + "<tex>}</tex>", "\\overbrace{a}^{n}"},
      {"a run ending in a backslash is never joined to what follows",
       "<tex>{</tex>" + U("x") + "<tex>}\\</tex>" + U("y"),
       "\\text{\\{}%{\nx\\text{\\}\\textbackslash{}}%}\\\ny"},
      {"a comment ends its line", "<tex>%c</tex>" + U("x"), "%c\nx"},
      {"a pause in a formula is a medium space", "<tex><char>HalfSpace</char></tex>" + U("x"), "\\;x"},
      {"unknown entity stays text", E("no\\such{}"), "\\text{no\\textbackslash{}such\\{\\}}"},
  };
  for (const FormulaCase& c : cases) {
    const std::string type = std::string(c.what).find("chemical") != std::string::npos ? " type=\"chemical\"" : "";
    Parsed parsed = Parse("<mblock" + type + ">" + c.oml + "</mblock>");
    EXPECT_EQ(Tex(parsed.root), c.latex) << c.what;
  }
}

TEST(LatexFormulas, DelimitersOnRequest) {
  Parsed parsed = Parse("<mblock>" + U("x") + "</mblock>");
  EXPECT_EQ(Tex(parsed.root, 1), "$x$");
  EXPECT_EQ(Tex(parsed.root, 0), "x");
}

TEST(LatexLines, TextIsEscapedAndNeverBecomesACommand) {
  Parsed parsed = Parse(
      "<p>a # $ % &amp; ~ _ ^ \\ { } \\input{/etc/passwd} <span yomi=\"x\">\\def\\x{}</span>"
      "<ruby><rb>\\relax</rb><rt>}{\\bad</rt></ruby> <i>it</i><b>bf</b><u>u</u><s>s</s></p>");
  const std::string tex = Tex(parsed.root);
  EXPECT_EQ(tex,
            "a \\# \\$ \\% \\& \\textasciitilde{} \\_ \\textasciicircum{} \\textbackslash{} \\{ \\} "
            "\\textbackslash{}input\\{/etc/passwd\\} \\textbackslash{}def\\textbackslash{}x\\{\\}"
            "\\ruby{\\textbackslash{}relax}{\\}\\{\\textbackslash{}bad}\\textit{it}\\textbf{bf}\\underline{u}\\sout{s}");
  EXPECT_EQ(tex.find("\\input"), std::string::npos);
}

TEST(LatexLines, JapaneseAndFormulasInALine) {
  Parsed parsed = Parse("<p>二次 <mblock>" + U("x") + "</mblock> の解<br/>次</p>");
  EXPECT_EQ(Tex(parsed.root), "二次 $x$ の解\\newline\n次");
}

// Each character beyond ASCII in the form the engine typesets: as it is, by its entity's
// form, in its math alphabet, in letters, else framed by its code point (what each form
// compiles to is checked with TeX Live in LatexDocumentTest).
TEST(LatexLines, CharactersTakeAFormTheEngineTypesets) {
  struct Case {
    const char* text;
    const char* pdflatex;
    const char* platex;
  };
  const Case cases[] = {
      {"caf\u00E9 \u00BD \u2013", "caf\u00E9 \u00BD \u2013", "caf\u00E9 \u00BD \u2013"},
      {"\u03B1\u2192\u21D2", "$\\alpha$\u2192$\\Rightarrow$", "\u03B1\u2192\u21D2"},
      {"\u00F0", "\u00F0", "$\\eth$"},  // jarticle's OT1 has no eth
      {"\u9AD9\U00020BB7\u6A4B", "\\fbox{U+9AD9}\\fbox{U+20BB7}\\fbox{U+6A4B}", "\\fbox{U+9AD9}\\fbox{U+20BB7}\u6A4B"},
      {"\U0001D465\U0001D400\U0001D4B3\U0001D552\U0001D7CF",
       "$\\mathit{x}$$\\mathbf{A}$$\\mathcal{X}$$\\mathit{a}$$\\mathbf{1}$",
       "$\\mathit{x}$$\\mathbf{A}$$\\mathcal{X}$$\\mathit{a}$$\\mathbf{1}$"},
      {"\U0001D6C2\U0001D6FC\U0001D6FB", "$\\boldsymbol{\\alpha}$$\\alpha$$\\nabla$",
       "$\\boldsymbol{\\alpha}$$\\alpha$$\\nabla$"},
      {"\u2161 \u217B\u2460", "II xii\\textcircled{1}", "II xii\\textcircled{1}"},
      {"\uFF76\uFF9E\uFF71", "\\fbox{U+FF76}\\fbox{U+FF9E}\\fbox{U+FF71}", "\u30AB\u309B\u30A2"},
      {"\U0001F600\x7F\xFF", "\\fbox{U+1F600}\\fbox{U+007F}\\fbox{U+FFFD}",
       "\\fbox{U+1F600}\\fbox{U+007F}\\fbox{U+FFFD}"},
  };
  for (const Case& c : cases) {
    for (const bool platex : {false, true}) {
      std::string out;
      converter::AppendEscapedText(out, c.text, platex);
      EXPECT_EQ(out, platex ? c.platex : c.pdflatex) << c.text << (platex ? " (platex)" : " (pdfLaTeX)");
    }
  }
}

// The caller's buffer: whole or nothing, the size needed always told.
TEST(LatexBuffer, NeverOverflowsNorCuts) {
  Parsed parsed = Parse("<p>αβ<mblock>" + E("frac", L("upper", U("1")) + L("under", U("2"))) + "</mblock></p>");
  const std::string whole = Tex(parsed.root);
  ASSERT_EQ(whole, "αβ$\\frac{1}{2}$");
  const int needed = static_cast<int>(whole.size()) + 1;
  for (const int capacity : {needed, needed - 1, 3, 2, 1}) {
    std::vector<char> buffer(static_cast<std::size_t>(capacity) + 8, '#');
    int size = capacity;
    int option = 0;
    const int ok = ConvertXMLtoTeXStr(parsed.root, buffer.data(), &size, &option);
    EXPECT_EQ(size, needed) << capacity;
    for (std::size_t i = static_cast<std::size_t>(capacity); i < buffer.size(); ++i) {
      ASSERT_EQ(buffer[i], '#') << "written past the buffer at capacity " << capacity;
    }
    if (capacity == needed) {
      EXPECT_NE(ok, 0);
      EXPECT_EQ(std::string(buffer.data()), whole);
    } else {
      EXPECT_EQ(ok, 0) << capacity;
      EXPECT_EQ(buffer[0], '\0') << capacity;
    }
  }
  int size = 0;
  char one = 'x';
  EXPECT_EQ(ConvertXMLtoTeXStr(parsed.root, &one, &size, nullptr), 0);
  EXPECT_EQ(one, 'x');
}

TEST(LatexBuffer, BodyOfLinesOneLineEach) {
  Parsed parsed = Parse("<body><p>a</p><page/><p><mblock>" + U("y") + "</mblock></p></body>");
  EXPECT_EQ(Tex(parsed.root), "a\n$y$");
}

TEST(LatexOptionBlock, DefaultBlockAndItsReading) {
  const converter::LatexOptionBlock block = converter::DefaultLatexOptionBlock();
  const unsigned char expected[56] = {0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0,
                                      0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, '\\', 'q'};
  for (std::size_t i = 0; i < sizeof expected; ++i) EXPECT_EQ(block[i], expected[i]) << i;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.data() + 54)), "\\qquad");
  EXPECT_EQ(block[118], 0);
  const converter::LatexOptions options = converter::ReadLatexOptions(block.data());
  EXPECT_TRUE(options.usePreamble);
  EXPECT_EQ(options.engine, converter::LatexEngine::ByText);
  EXPECT_EQ(options.equationNumberSeparator, "\\qquad");
  // A separator without its terminator is not read past its 64 bytes.
  converter::LatexOptionBlock unterminated = block;
  for (std::size_t i = 54; i < 118; ++i) unterminated[i] = 'a';
  EXPECT_EQ(converter::ReadLatexOptions(unterminated.data()).equationNumberSeparator, "\\qquad");
}

TEST(LatexOptionBlock, DefaultPreambleFitsOrFails) {
  converter::LatexOptionBlock block = converter::DefaultLatexOptionBlock();
  std::vector<char> buffer(30720, 'x');
  ASSERT_EQ(getDefaultLaTeXOutputSetting(buffer.data(), 30720, block.data(), 0, 0, u"app"), 1);
  const std::string preamble = buffer.data();
  EXPECT_EQ(preamble.rfind("\\documentclass[a4j]{jarticle}\n", 0), 0U) << preamble;
  EXPECT_NE(preamble.find("\\ruby"), std::string::npos);
  std::vector<char> small(10, 'x');
  EXPECT_EQ(getDefaultLaTeXOutputSetting(small.data(), 10, block.data(), 0, 0, u"app"), 0);
  EXPECT_EQ(small[0], '\0');
}

}  // namespace
