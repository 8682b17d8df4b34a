// Formula shapes against an independent converter: each formula of the table goes to
// KaTeX (TeX to MathML, katex/to_mathml.js, in display mode) and through the paste
// export, and the two structures must agree once each MathML construct is named by the
// OML link kinds it stands for:
//   msup -> rsup, msub -> rsub, msubsup -> both (on an empty base: lsup, lsub)
//   munderover / munder / mover on an operator -> under / upper
//   mfrac -> upper + under, msqrt -> under, mroot -> lsup + under
//   mover accent -> under (the accented part below the accent), munder accentunder -> upper
//   mmultiscripts -> rsub/rsup, and lsub/lsup after mprescripts
// A shape is the sorted list of "kind@depth", depth counting the links around a link.
// Where the interpreter differs from KaTeX on purpose, the table names the interpreter's
// shape and why.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/Katex.h"
#include "tests/texinterp/TexImport.h"

namespace fs = std::filesystem;
using namespace tex_test;

namespace {

struct Case {
  const char* tex;
  const char* shape;             // KaTeX's shape, and the interpreter's unless differs
  const char* differs = nullptr;  // the interpreter's shape where it differs on purpose
  const char* why = nullptr;
};

const Case kCases[] = {
    // scripts
    {"x^{2}", "rsup@0"},
    {"a_{ij}", "rsub@0"},
    {"x_3^2", "rsub@0 rsup@0"},
    {"x^{y^{z}}", "rsup@0 rsup@1"},
    {"e^{-x^2}", "rsup@0 rsup@1"},
    {"a_{i_{1}}^{2}", "rsub@0 rsub@1 rsup@0"},
    // primes
    {"f'", "rsup@0"},
    {"f''_3", "rsub@0 rsup@0"},
    // limits over and under the big operators (display mode on both sides)
    {"\\sum_{i=1}^{n} i^{2}", "rsup@0 under@0 upper@0"},
    {"\\prod^{n}_{k=1} a_k", "rsub@0 under@0 upper@0"},
    {"\\lim_{x \\rightarrow 0} f(x)", "under@0"},
    {"\\max_{i} a_{i}", "rsub@0 under@0"},
    {"\\sum_{i} \\sum_{j} a_{ij}", "rsub@0 under@0 under@0"},
    // \int keeps its scripts at the right, as KaTeX sets it
    {"\\int_{0}^{\\infty} e^{-x} dx", "rsub@0 rsup@0 rsup@0"},
    // fractions
    {"\\frac{a}{b}", "under@0 upper@0"},
    {"\\frac12", "under@0 upper@0"},
    {"\\dfrac{x^2}{2}", "rsup@1 under@0 upper@0"},
    {"\\frac{1}{1+\\frac{1}{x}}", "under@0 under@1 upper@0 upper@1"},
    // roots
    {"\\sqrt{x^2+y^2}", "rsup@1 rsup@1 under@0"},
    {"\\sqrt[3]{x}", "lsup@0 under@0"},
    {"\\sqrt[n]{a_{k}}", "lsup@0 rsub@1 under@0"},
    // accents
    {"\\hat{x}^{2}", "rsup@0 under@0"},
    {"\\vec{v}", "under@0"},
    {"\\overline{z}", "under@0"},
    {"\\tilde{A}_{n}", "rsub@0 under@0"},
    {"\\underline{ab}", "upper@0"},
    // \left and \right
    {"\\left( \\frac{a}{b} \\right)", "under@0 upper@0"},
    {"\\left[ x^{2} \\right]", "rsup@0"},
    // left scripts
    {"{}^{14}C", "lsup@0"},
    {"{}_{6}^{14}C", "lsub@0 lsup@0"},
    // on purpose
    // accents, alphabets and sizes the tables carry
    {"\\bar{x}_{1}", "rsub@0 under@0"},
    {"\\widehat{xy}", "under@0"},
    {"\\mathbb{R}^{n}", "rsup@0"},
    {"\\Bigl( \\frac{a}{b} \\Bigr)^{2}", "rsup@0 under@0 upper@0"},
    {"\\binom{n}{k}", "under@0 upper@0", "", "\\binom has no rule of its own: it stays TeX source"},
};

// KaTeX's MathML named by the OML link kinds.
class MathmlShape {
 public:
  std::string Of(const xml::Node& math) {
    links_.clear();
    Children(math, 0);
    std::sort(links_.begin(), links_.end());
    std::string shape;
    for (const std::string& link : links_) shape += (shape.empty() ? "" : " ") + link;
    return shape;
  }

 private:
  static std::string Name(const xml::Node& node) {
    std::string name = Utf8(node.nodeName());
    const std::size_t colon = name.find(':');
    return colon == std::string::npos ? name : name.substr(colon + 1);
  }
  static std::vector<xml::Node> Kids(const xml::Node& node) {
    std::vector<xml::Node> kids;
    for (xml::Node child = node.firstChild(); child; child = child.nextSibling()) {
      if (child.nodeType() == xml::NodeType::Element) kids.push_back(child);
    }
    return kids;
  }
  static bool Empty(const xml::Node& node) { return Kids(node).empty() && node.text().empty(); }
  void Link(const std::string& kind, int depth) { links_.push_back(kind + "@" + std::to_string(depth)); }
  void Children(const xml::Node& node, int depth) {
    for (const xml::Node& kid : Kids(node)) Visit(kid, depth);
  }

  void Visit(const xml::Node& node, int depth) {
    const std::string name = Name(node);
    const std::vector<xml::Node> kids = Kids(node);
    const auto script = [&](std::size_t i) {
      if (i < kids.size()) Visit(kids[i], depth + 1);
    };
    if (name == "annotation" || name == "annotation-xml") return;
    if ((name == "msup" || name == "msub" || name == "msubsup") && !kids.empty()) {
      const bool left = Empty(kids[0]);
      if (name != "msup") Link(left ? "lsub" : "rsub", depth);
      if (name != "msub") Link(left ? "lsup" : "rsup", depth);
      Visit(kids[0], depth);
      script(1);
      script(2);
    } else if (name == "munderover" && !kids.empty()) {
      Link("under", depth);
      Link("upper", depth);
      Visit(kids[0], depth);
      script(1);
      script(2);
    } else if (name == "munder" && !kids.empty()) {
      if (node.getAttribute(std::string_view("accentunder")) == u"true") {
        Link("upper", depth);
        script(0);
      } else {
        Link("under", depth);
        Visit(kids[0], depth);
        script(1);
      }
    } else if (name == "mover" && !kids.empty()) {
      if (node.getAttribute(std::string_view("accent")) == u"true") {
        Link("under", depth);
        script(0);
      } else {
        Link("upper", depth);
        Visit(kids[0], depth);
        script(1);
      }
    } else if (name == "mfrac") {
      Link("upper", depth);
      Link("under", depth);
      script(0);
      script(1);
    } else if (name == "msqrt") {
      Link("under", depth);
      Children(node, depth + 1);
    } else if (name == "mroot") {
      Link("under", depth);
      Link("lsup", depth);
      script(0);
      script(1);
    } else if (name == "mmultiscripts" && !kids.empty()) {
      Visit(kids[0], depth);
      bool pre = false;
      for (std::size_t i = 1; i < kids.size(); ++i) {
        if (Name(kids[i]) == "mprescripts") {
          pre = true;
          continue;
        }
        const bool sub = ((i - (pre ? 2 : 1)) % 2) == 0;
        if (Name(kids[i]) != "none") Link(std::string(pre ? "l" : "r") + (sub ? "sub" : "sup"), depth);
        script(i);
      }
    } else {
      Children(node, depth);
    }
  }

  std::vector<std::string> links_;
};

// The paste export's shape of one formula; "none" when no formula came out.
std::string InterpreterShape(const std::string& formula) {
  xml::Node body;
  const std::string pasted = "$" + formula + "$";
  if (!interpretTEXSTRtoXMLDOM(pasted.c_str(), &body)) return "none";
  const auto blocks = Elements(body, u"mblock");
  if (blocks.size() != 1) return "none";
  return OmlShape(blocks[0]);
}

// KaTeX's output of the whole table, run once for the suite.
class TexKatexShapesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    for (const Case& c : kCases) formulas_.push_back(c.tex);
    mathml_ = test_support::KatexMathml(SAYVANE_NODE, TEXINTERP_KATEX_SCRIPT, TEXINTERP_KATEX_DIR,
                                        fs::path(SAYVANE_TEST_OUTPUT_DIR) / "texinterp-katex-formulas.txt",
                                        formulas_, why_);
  }
  static std::vector<std::string> formulas_;
  static std::vector<std::string> mathml_;
  static std::string why_;
};
std::vector<std::string> TexKatexShapesTest::formulas_;
std::vector<std::string> TexKatexShapesTest::mathml_;
std::string TexKatexShapesTest::why_;

// The table states KaTeX's shapes, so that a change of KaTeX or of the mapping shows
// apart from the interpreter's.
TEST_F(TexKatexShapesTest, KatexGivesTheShapesOfTheTable) {
  ASSERT_EQ(mathml_.size(), formulas_.size()) << why_;
  for (std::size_t i = 0; i < formulas_.size(); ++i) {
    SCOPED_TRACE(kCases[i].tex);
    ASSERT_NE(mathml_[i].rfind("ERROR", 0), 0u) << mathml_[i];
    xml::Document katex;
    ASSERT_TRUE(katex.loadXML(std::string_view(mathml_[i]))) << mathml_[i];
    EXPECT_EQ(MathmlShape().Of(katex.documentElement()), kCases[i].shape) << mathml_[i];
  }
}

TEST_F(TexKatexShapesTest, InterpreterGivesKatexShapes) {
  InterpreterLibrary library("texinterp-katex-library");
  library.SetUp();
  if (HasFatalFailure()) return;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.tex);
    const std::string ours = InterpreterShape(c.tex);
    if (c.differs == nullptr) {
      EXPECT_EQ(ours, c.shape);
    } else {
      EXPECT_EQ(ours, c.differs) << c.why;
    }
  }
  library.TearDown();
}

}  // namespace
