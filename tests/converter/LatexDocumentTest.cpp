// The LaTeX of whole documents: the round trip through the TeX interpreter (formula by
// formula, compared as structures), the file written whole, and the compile with TeX
// Live when it is installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "bench/speech/FormulaGenerator.h"
#include "converter/LatexOptions.h"
#include "tests/converter/ConverterTestSupport.h"
#include "tests/converter/LatexTestSupport.h"
#include "tests/texinterp/TexImport.h"

namespace {

namespace fs = std::filesystem;
using tex_test::Utf8;

const auto* const kCodeTable = ::testing::AddGlobalTestEnvironment(new converter_test::ConverterEnvironment);
const auto* const kInterpreter =
    ::testing::AddGlobalTestEnvironment(new tex_test::InterpreterLibrary("converter-latex-documents"));

const fs::path kFixtures = fs::path(SAYVANE_FIXTURES_DIR);
const fs::path kOutput = fs::path(SAYVANE_TEST_OUTPUT_DIR) / "converter-latex";

using converter_test::LoadDocument;

using latex_test::Structure;

std::string FormulaTex(const xml::Node& mblock) {
  std::vector<char> buffer(8192);
  int size = static_cast<int>(buffer.size());
  int option = 1;
  EXPECT_NE(ConvertXMLtoTeXStr(mblock, buffer.data(), &size, &option), 0);
  return buffer.data();
}

// The formula the interpreter makes of a LaTeX formula text.
xml::Node Interpreted(xml::Document& doc, const std::string& tex) {
  doc = tex_test::NewOmlDocument();
  xml::Node body = doc.documentElement().selectSingleNode(std::string_view("body"));
  if (!interpretTEXSTRtoXMLDOM(tex.c_str(), &body)) return xml::Node();
  const std::vector<xml::Node> formulas = tex_test::Elements(body, u"mblock");
  return formulas.empty() ? xml::Node() : formulas.front();
}

// Differences that remain, by the LaTeX written, with the reason each stays.
const std::map<std::string, std::string>& ExpectedDifferences() {
  static const char* const kArrays = "the interpreter reads no amsmath array environment: cells come back as tex runs";
  static const char* const kNumbers = "equation numbers inside an array are text after the separator";
  static const std::map<std::string, std::string> table = {
      {"$A=\\begin{pmatrix} 1 & 2 \\\\ 3 & 4 \\end{pmatrix}$", kArrays},
      {"$B=\\begin{bmatrix} a & b \\\\ c & d \\end{bmatrix}$", kArrays},
      {"$f=\\begin{cases} x & x>0 \\\\ 0 & x<0 \\end{cases}$", kArrays},
      {"$f(x)=\\begin{cases} x & x\\geq0 \\\\ -x & x<0 \\end{cases}$", kArrays},
      {"$\\begin{vmatrix} a & b \\\\ c & d \\end{vmatrix}$", kArrays},
      {"$\\begin{aligned} x+y &= 3 \\\\ x-y &= 1 \\end{aligned}$", kArrays},
      {"$\\begin{aligned} a &= b+c \\\\  &= d \\end{aligned}$", kArrays},
      {"$\\begin{array}{r} 12 \\\\ +34 \\end{array}$", kArrays},
      {"$\\begin{aligned} x+y &= 3\\qquad(1) \\\\ x-y &= 1\\qquad(2) \\end{aligned}$", kNumbers},
      {"$\\begin{aligned} a &= b\\qquad(3) \\end{aligned}$", kNumbers},
      {"$\\begin{pmatrix} \\text{\\fbox{U+10000}}\\text{\\fbox{U+1000A}} \\\\ \\text{\\fbox{U+1F600}} \\end{pmatrix}$",
       kArrays},
      {"$\\sum_{k=1}^{n}k=\\int_{0}^{1}f(t)dt$",
       "the interpreter hangs an integral's limits as rsub/rsup; OML keeps them under/upper"},
      {"$\\alpha\\beta\\mathbf{v}w\\leq\\pi$", "the interpreter keeps \\mathbf{..} as a tex run"},
      {"$e^{x^{2}}$", "a second-level script comes back nested in the first script's unit"},
      {"$x=\\boxed{5}$", "the interpreter keeps \\boxed{..} as a tex run"},
      {"$y\\;z$", "a tex run holding a pause comes back as the medium-space symbol"},
      {"$\\underline{a}+b$", "a unit's underline attribute comes back as the underline structure"},
      {"$\\text{$\\mathbf{A}$}=\\text{$\\alpha$}x^{\\text{$\\mathit{n}$}}$",
       "characters beyond the code table are written in \\text{..}, read back as tex runs"},
      {"$\\boxed{\\text{$\\mathit{y}$}}$", "the interpreter keeps \\boxed{..} as a tex run"},
      {"$x^2$", "a tex run is TeX source: the interpreter parses it into the structure it stands for"},
      {"$\\mathrm{H}_{2}\\mathrm{O}$", "upright letters of a chemical formula: \\mathrm{..} is read as tex runs"},
      {"$\\mathrm{C}\\mathrm{O}_{2}$", "upright letters of a chemical formula: \\mathrm{..} is read as tex runs"},
  };
  return table;
}

TEST(LatexRoundTrip, EveryFixtureFormulaComesBackAsTheSameStructure) {
  std::vector<fs::path> files = converter_test::RoundtripFixtures();
  files.push_back(kFixtures / "latex" / "english.xml");
  int compared = 0;
  std::string unexpected;
  for (const fs::path& file : files) {
    xml::Document doc = LoadDocument(file);
    for (const xml::Node& mblock : tex_test::Elements(doc.documentElement(), u"mblock")) {
      const std::string tex = FormulaTex(mblock);
      if (tex.empty()) continue;
      xml::Document back;
      const xml::Node formula = Interpreted(back, tex);
      const std::string before = Structure(mblock);
      const std::string after = formula ? Structure(formula) : "(none)";
      ++compared;
      const bool expected = ExpectedDifferences().contains(tex);
      if ((before != after) != expected) {
        unexpected += file.filename().string() + ": " + tex + "\n  written: " + before + "\n  read:    " + after +
                      (expected ? "\n  (listed as a difference, now equal)" : "") + "\n";
      }
    }
  }
  EXPECT_GT(compared, 40);
  EXPECT_EQ(unexpected, "");
}

// The same property over a thousand generated formulas of every kind a textbook holds
// (polynomials, fractions, roots, scripts, sums, integrals, limits, trigonometry,
// matrices): each comes back as the structure it was written from, except where the
// interpreter reads the LaTeX differently by design, recognised by what the LaTeX holds.
TEST(LatexRoundTrip, GeneratedFormulasComeBackAsTheSameStructure) {
  struct Known {
    const char* written;  // a piece of the LaTeX that explains the difference
    const char* reason;
  };
  static constexpr Known kKnown[] = {
      {"\\begin{", "the interpreter reads no amsmath array environment: cells come back as tex runs"},
      {"\\int", "the interpreter hangs an integral's limits as rsub/rsup; OML keeps them under/upper"},
  };
  int compared = 0;
  std::map<std::string, int> explained;
  std::string unexpected;
  for (const bench_formulas::Formula& f : bench_formulas::GenerateFormulas(1000, 20261214)) {
    xml::Document doc;
    ASSERT_TRUE(doc.loadXML(std::string_view(f.oml))) << f.oml;
    const std::string tex = FormulaTex(doc.documentElement());
    ASSERT_FALSE(tex.empty()) << f.oml;
    xml::Document back;
    const xml::Node formula = Interpreted(back, tex);
    const std::string before = Structure(doc.documentElement());
    const std::string after = formula ? Structure(formula) : "(none)";
    ++compared;
    if (before == after) continue;
    const Known* known = nullptr;
    for (const Known& k : kKnown) {
      if (tex.find(k.written) != std::string::npos) known = &k;
    }
    if (known != nullptr) {
      ++explained[known->reason];
    } else if (unexpected.size() < 4000) {
      unexpected += f.kind + ": " + tex + "\n  written: " + before + "\n  read:    " + after + "\n";
    }
  }
  EXPECT_EQ(compared, 1000);
  EXPECT_EQ(unexpected, "");
  for (const auto& [reason, count] : explained) std::printf("%4d differ: %s\n", count, reason.c_str());
}

std::string WriteLatex(const fs::path& source, const std::string& name) {
  fs::create_directories(kOutput);
  const fs::path target = kOutput / name;
  xml::Document doc = LoadDocument(source);
  converter::LatexOptionBlock block = converter::DefaultLatexOptionBlock();
  EXPECT_NE(ConvertOMLtoTeXwithSetting(doc, target.string().c_str(), block.data(), nullptr), 0);
  return tex_test::ReadFile(target);
}

TEST(LatexDocument, EnglishDocumentForPdfLatexJapaneseForPlatex) {
  const std::string english = WriteLatex(kFixtures / "latex" / "english.xml", "english.tex");
  EXPECT_EQ(english.rfind("\\documentclass[a4paper]{article}\n\\usepackage[utf8]{inputenc}\n", 0), 0U);
  EXPECT_NE(english.find("\\title{Notes on Limits}"), std::string::npos);
  EXPECT_NE(english.find("\\section*{1 Limits and sums}"), std::string::npos);
  EXPECT_NE(english.find("\\begin{align}\nx+y &= 3 \\tag{1} \\\\\nx-y &= 1 \\tag{2}\n\\end{align}"),
            std::string::npos)
      << english;
  EXPECT_NE(english.find("\\textbackslash{}input\\{/etc/passwd\\}"), std::string::npos);
  EXPECT_EQ(english.find("\\input{"), std::string::npos);
  const std::string japanese = WriteLatex(kFixtures / "roundtrip" / "text-and-headings.xml", "japanese.tex");
  EXPECT_EQ(japanese.rfind("\\documentclass[a4j]{jarticle}\n", 0), 0U);
  EXPECT_NE(japanese.find("\\title{数学ノート}"), std::string::npos);
  EXPECT_NE(japanese.find("\\newpage"), std::string::npos);
  EXPECT_EQ(japanese.substr(japanese.size() - 15), "\\end{document}\n");
}

TEST(LatexDocument, GivenPreambleUsedOnlyWhenTheBlockSaysSo) {
  xml::Document doc = LoadDocument(kFixtures / "latex" / "english.xml");
  fs::create_directories(kOutput);
  const std::string path = (kOutput / "preamble.tex").string();
  converter::LatexOptionBlock block = converter::DefaultLatexOptionBlock();
  ASSERT_NE(ConvertOMLtoTeXwithSetting(doc, path.c_str(), block.data(), "\\documentclass{report}\n"), 0);
  EXPECT_EQ(tex_test::ReadFile(path).rfind("\\documentclass{report}\n", 0), 0U);
  block[51] = 0;
  ASSERT_NE(ConvertOMLtoTeXwithSetting(doc, path.c_str(), block.data(), "\\documentclass{report}\n"), 0);
  EXPECT_EQ(tex_test::ReadFile(path).rfind("\\documentclass[a4paper]{article}", 0), 0U);
  // A target that cannot be written fails and leaves nothing behind.
  EXPECT_EQ(ConvertOMLtoTeXwithSetting(doc, (kOutput / "missing" / "x.tex").string().c_str(), block.data(), nullptr),
            0);
  EXPECT_FALSE(fs::exists(kOutput / "missing"));
}

// ---- Compiling with TeX Live -----------------------------------------------------------

using latex_test::HasTool;
using latex_test::RunIn;

void ExpectPdf(const fs::path& pdf, const std::string& sample) {
  ASSERT_TRUE(fs::exists(pdf)) << pdf;
  const fs::path info = pdf.string() + ".info";
  const fs::path text = pdf.string() + ".txt";
  ASSERT_EQ(std::system(("pdfinfo '" + pdf.string() + "' > '" + info.string() + "'").c_str()), 0);
  const std::string pages = tex_test::ReadFile(info);
  const std::size_t at = pages.find("Pages:");
  ASSERT_NE(at, std::string::npos);
  EXPECT_GE(std::atoi(pages.c_str() + at + 6), 1);
  ASSERT_EQ(std::system(("pdftotext -enc UTF-8 '" + pdf.string() + "' '" + text.string() + "'").c_str()), 0);
  EXPECT_NE(tex_test::ReadFile(text).find(sample), std::string::npos) << pdf;
}

TEST(LatexCompile, JapaneseAndEnglishDocumentsCompile) {
  if (!HasTool("platex") || !HasTool("dvipdfmx") || !HasTool("pdflatex") || !HasTool("pdftotext") ||
      !HasTool("pdfinfo")) {
    GTEST_SKIP() << "TeX Live or poppler-utils not installed";
  }
  const fs::path folder = kOutput / "compile";
  fs::remove_all(folder);
  fs::create_directories(folder);
  struct Case {
    fs::path source;
    std::string name;
    std::string sample;
    bool pdflatex;
  };
  const std::vector<Case> cases = {
      {kFixtures / "roundtrip" / "text-and-headings.xml", "japanese", "関数と極限", false},
      {kFixtures / "roundtrip" / "formulas.xml", "formulas", "二次方程式", false},
      {kFixtures / "latex" / "english.xml", "english", "# $ % & ~ _ ^ \\ { } and \\input{/etc/passwd}", true},
  };
  for (const Case& c : cases) {
    xml::Document doc = LoadDocument(c.source);
    converter::LatexOptionBlock block = converter::DefaultLatexOptionBlock();
    ASSERT_NE(ConvertOMLtoTeXwithSetting(doc, (folder / (c.name + ".tex")).string().c_str(), block.data(), nullptr),
              0);
    const std::string platex = "platex -interaction=nonstopmode -halt-on-error " + c.name + ".tex";
    EXPECT_EQ(RunIn(folder, platex), 0) << c.name << ": see " << (folder / (c.name + ".log"));
    EXPECT_EQ(RunIn(folder, "dvipdfmx " + c.name + ".dvi"), 0) << c.name;
    ExpectPdf(folder / (c.name + ".pdf"), c.sample);
    if (c.pdflatex) {
      const fs::path pdfFolder = folder / "pdflatex";
      fs::create_directories(pdfFolder);
      fs::copy_file(folder / (c.name + ".tex"), pdfFolder / (c.name + ".tex"), fs::copy_options::overwrite_existing);
      EXPECT_EQ(RunIn(pdfFolder, "pdflatex -interaction=nonstopmode -halt-on-error " + c.name + ".tex"), 0)
          << c.name << ": see " << (pdfFolder / (c.name + ".log"));
      ExpectPdf(pdfFolder / (c.name + ".pdf"), c.sample);
    }
  }
}

// The editor stores the default preamble the option dialog first offers (platex's, for
// an engine chosen by the text): an English document is written with pdfLaTeX's, a
// Japanese one with platex's, and each compiles with its engine; a preamble of the
// user's is kept as it stands.
TEST(LatexCompile, TheStoredDefaultPreambleFollowsTheText) {
  const fs::path folder = kOutput / "stored-default";
  fs::remove_all(folder);
  fs::create_directories(folder);
  converter::LatexOptionBlock block = converter::DefaultLatexOptionBlock();
  std::vector<char> stored(30720, '\0');
  ASSERT_EQ(getDefaultLaTeXOutputSetting(stored.data(), 30720, block.data(), 0, 0, u"Sayvane"), 1);
  ASSERT_EQ(std::string(stored.data()).rfind("\\documentclass[a4j]{jarticle}", 0), 0U);
  const bool texLive = HasTool("pdflatex") && HasTool("platex") && HasTool("dvipdfmx");
  const struct {
    const char* name;
    const char* body;
    std::string preamble;
    const char* start;
    bool platex;
  } cases[] = {
      {"english", "<p>The quadratic formula <mblock><munit>x</munit><munit>=</munit><munit>1</munit></mblock></p>",
       stored.data(), "\\documentclass[a4paper]{article}\n\\usepackage[utf8]{inputenc}\n\\usepackage[T1]{fontenc}\n",
       false},
      {"english-crlf", "<p>Homework</p>", std::regex_replace(std::string(stored.data()), std::regex("\n"), "\r\n"),
       "\\documentclass[a4paper]{article}\n", false},
      {"japanese", "<p>二次方程式の解</p>", stored.data(), "\\documentclass[a4j]{jarticle}\n", true},
      {"own", "<p>Homework</p>", "\\documentclass[a4j]{jarticle}\n% mine\n", "\\documentclass[a4j]{jarticle}\n% mine\n",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    xml::Document doc = converter_test::ParseBody(c.body);
    const fs::path target = folder / (std::string(c.name) + ".tex");
    ASSERT_NE(ConvertOMLtoTeXwithSetting(doc, target.string().c_str(), block.data(), c.preamble.c_str()), 0);
    const std::string latex = tex_test::ReadFile(target);
    EXPECT_EQ(latex.rfind(c.start, 0), 0U) << latex;
    if (!texLive || std::string(c.name) == "own") continue;
    const std::string halt = std::string(" -interaction=nonstopmode -halt-on-error ") + c.name + ".tex";
    EXPECT_EQ(RunIn(folder, (c.platex ? "platex" : "pdflatex") + halt), 0) << "see " << (folder / c.name);
  }
}

// A picture the export wrote beside the file is included at its size, described in a
// comment; one without its file leaves its description; a preamble without graphicx gets
// it. Each compiles with its engine when TeX Live is installed.
TEST(LatexCompile, PicturesAreIncludedFromBesideTheFile) {
  const fs::path folder = kOutput / "pictures";
  fs::remove_all(folder);
  fs::create_directories(folder / "sheet_images");
  static const unsigned char kPng[] = {
      0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
      0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00,
      0x0d, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0x64, 0xf8, 0xcf, 0x50, 0x0f, 0x00, 0x03, 0x86, 0x01, 0x80,
      0x5a, 0x34, 0x7d, 0x6b, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
  std::ofstream(folder / "sheet_images" / "image001.png", std::ios::binary)
      .write(reinterpret_cast<const char*>(kPng), sizeof kPng);
  const bool texLive = HasTool("pdflatex") && HasTool("platex") && HasTool("dvipdfmx");
  const std::string picture =
      "<img alt=\"%s\" filename=\"./sheet_images/image001.png\" width=\"10mm\" height=\"5mm\">iVBORw0KGgo=</img>";
  struct Case {
    std::string name;
    std::string body;
    const char* preamble;
    bool platex;
    std::string included;
  };
  const auto with = [&](const std::string& alt) { return std::regex_replace(picture, std::regex("%s"), alt); };
  const std::vector<Case> cases = {
      {"english", "<p>A dot " + with("a red dot") + " and <img title=\"Lost\" filename=\"gone.png\"/></p>", nullptr,
       false, "\\includegraphics[width=10.0mm,height=5.0mm]{./sheet_images/image001.png}% a red dot\n"},
      {"japanese", "<p>赤い点 " + with("赤い点") + "</p>", nullptr, true,
       "\\includegraphics[width=10.0mm,height=5.0mm]{./sheet_images/image001.png}% 赤い点\n"},
      {"own-preamble", "<p>A dot " + with("a dot") + "</p>", "\\documentclass{article}\n", false,
       "{./sheet_images/image001.png}% a dot\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    xml::Document doc = converter_test::ParseBody(c.body);
    converter::LatexOptionBlock block = converter::DefaultLatexOptionBlock();
    const fs::path target = folder / (c.name + ".tex");
    ASSERT_NE(ConvertOMLtoTeXwithSetting(doc, target.string().c_str(), block.data(), c.preamble), 0);
    const std::string latex = tex_test::ReadFile(target);
    EXPECT_NE(latex.find(c.included), std::string::npos) << latex;
    EXPECT_EQ(latex.find("(picture)"), std::string::npos) << latex;
    if (c.name == "english") {
      EXPECT_NE(latex.find("% (Lost)\n"), std::string::npos) << latex;
    }
    if (!texLive) continue;
    const std::string halt = " -interaction=nonstopmode -halt-on-error " + c.name + ".tex";
    if (c.platex) {
      EXPECT_EQ(RunIn(folder, "platex" + halt), 0) << "see " << (folder / (c.name + ".log"));
      EXPECT_EQ(RunIn(folder, "dvipdfmx " + c.name + ".dvi"), 0);
    } else {
      EXPECT_EQ(RunIn(folder, "pdflatex" + halt), 0) << "see " << (folder / (c.name + ".log"));
    }
    EXPECT_TRUE(fs::exists(folder / (c.name + ".pdf")));
  }
}

}  // namespace

// ---- Imported TeX exported again --------------------------------------------------------

struct ImportedCase {
  const char* what;
  const char* source;    // a TeX body, imported as a document, or OML lines ("<p>..")
  const char* expected;  // a piece of the exported LaTeX
  bool tabular = true;   // option byte 7: tables as tabular, else cells as plain lines
};

// A TeX body through the import, exported as a document; the LaTeX written.
std::string ImportAndExport(const std::string& source, const fs::path& target, bool tabular = true) {
  xml::Document doc;
  if (source.starts_with("<")) {
    // OML lines as the editor holds them.
    EXPECT_TRUE(doc.loadXML(std::string_view("<OrvaneDocument version=\"1.0\"><head/><body>" + source +
                                             "</body></OrvaneDocument>")))
        << source;
  } else {
    const fs::path input = target.string() + ".in";
    tex_test::WriteFile(input, source);
    tex_test::Imported imported = tex_test::ImportFile(input);
    EXPECT_TRUE(imported.ok) << source;
    doc = imported.doc;
  }
  converter::LatexOptionBlock block = converter::DefaultLatexOptionBlock();
  converter::WriteBlockInt32(block, 20, static_cast<std::int32_t>(converter::LatexEngine::PdfLatex));
  block[7] = tabular ? 1 : 0;
  EXPECT_NE(ConvertOMLtoTeXwithSetting(doc, target.string().c_str(), block.data(), nullptr), 0);
  return tex_test::ReadFile(target);
}

// Each case is written as expected and, when TeX Live is installed, compiles with pdflatex.
void ExpectImportedCasesCompile(const std::string& name, const std::vector<ImportedCase>& cases) {
  const bool pdflatex = HasTool("pdflatex");
  const fs::path folder = kOutput / name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string file = "case" + std::to_string(i);
    const std::string latex = ImportAndExport(cases[i].source, folder / (file + ".tex"), cases[i].tabular);
    EXPECT_NE(latex.find(cases[i].expected), std::string::npos) << cases[i].what << "\n" << latex;
    if (pdflatex) {
      EXPECT_EQ(RunIn(folder, "pdflatex -interaction=nonstopmode -halt-on-error " + file + ".tex"), 0)
          << cases[i].what << ": see " << (folder / (file + ".log")) << "\n" << latex;
    }
  }
}

TEST(LatexImported, DisplayedFormulasKeepTheirDisplayDelimitersOnly) {
  ExpectImportedCasesCompile("displays", {
      {"brackets", "Before\n\\[x^{2}+1\\]\nafter.\n", "\\[x^{2}+1\\]"},
      {"double dollars", "Before\n$$a+b$$\nafter.\n", "$$a+b$$"},
      {"equation", "Before\n\\begin{equation}\ny=mx\n\\end{equation}\nafter.\n", "\\begin{equation}\ny=mx\n\\end{equation}"},
      {"equation*", "\\begin{equation*}\nE=mc^{2}\n\\end{equation*}\n", "\\begin{equation*}\nE=mc^{2}\n\\end{equation*}"},
      {"eqnarray", "\\begin{eqnarray}\nx&=&1\\\\\ny&=&2\n\\end{eqnarray}\n", "\\end{eqnarray}"},
      {"inline stays inline", "Let $x$ be\n", "Let $x$ be"},
  });
}

TEST(LatexImported, PrimesAndStretchedDelimitersKept) {
  ExpectImportedCasesCompile("formulas", {
      {"prime", "Then $f'(x)=2x$ holds.\n", "$f'(x)=2x$"},
      {"double prime", "Then $f''(x)=2$ holds.\n", "$f''(x)=2$"},
      {"stretched parentheses", "So $\\left(\\frac{a}{b}\\right)^{2}$ is.\n", "\\left(\\frac{a}{b}\\right)^{2}"},
      {"stretched brackets", "So $\\left[\\sum_{i=1}^{n} i\\right]+(a)$ is.\n", "\\left\\lbrack\\sum_{i=1}^{n}i\\right\\rbrack+(a)"},
      {"nested", "So $\\left((a)\\frac{1}{2}\\right)$ is.\n", "\\left((a)\\frac{1}{2}\\right)"},
  });
}
TEST(LatexImported, TexRunsThatCannotCompileAreEscapedAndKeptInAComment) {
  ExpectImportedCasesCompile("texruns", {
      {"open group in text", "<p>a <tex>\\frac{1</tex> b</p>", "\\textbackslash{}frac\\{1%\\frac{1\n"},
      {"close group in text", "<p>a <tex>x}</tex> b</p>", "x\\}%x}\n"},
      {"open group in a formula", "<p>a <mblock><munit>x</munit><tex>\\sqrt{2</tex></mblock> b</p>",
       "$x\\text{\\textbackslash{}sqrt\\{2}%\\sqrt{2\n$"},
      {"trailing backslash", "<p>a <tex>\\</tex></p>", "\\textbackslash{}%\\\n"},
      {"balanced run unchanged", "<p>a <tex>\\emph{b}</tex> c</p>", "a \\emph{b} c"},
      {"escaped braces are balanced", "<p>a <tex>\\{x</tex> c</p>", "a \\{x c"},
  });
}

TEST(LatexImported, LineBreaksCompileWhereTheyStand) {
  ExpectImportedCasesCompile("breaks", {
      {"in text", "<p>a<br/>b</p>", "a\\newline\nb"},
      {"at a paragraph's start", "<p><br/>b</p>", "\\mbox{}\\newline\nb"},
      {"at the start, in bold", "<p><b><br/>b</b></p>", "\\textbf{\\mbox{}\\newline\nb}"},
      {"two in a row", "<p><br/><br/>b</p>", "\\mbox{}\\newline\n\\newline\nb"},
      {"in a table cell",
       "<p><table row_num=\"1\" column_num=\"2\"><cell row=\"1\" col=\"1\"><p>a<br/>b</p></cell>"
       "<cell row=\"1\" col=\"2\"><p>c</p></cell></table></p>",
       "\\begin{tabular}[t]{@{}l@{}}a\\\\ b\\end{tabular} & c \\\\"},
  });
}

TEST(LatexImported, TablesWithoutTabularWriteEachCellAsALine) {
  const char* const table =
      "<p>T<table row_num=\"2\" column_num=\"2\"><cell row=\"1\" col=\"1\"><p>a<br/>b</p></cell>"
      "<cell row=\"1\" col=\"2\"><p>c</p></cell><cell row=\"2\" col=\"1\"><p></p></cell>"
      "<cell row=\"2\" col=\"2\"><p>d</p></cell></table>e</p>";
  ExpectImportedCasesCompile("plaincells", {
      {"cells as lines", table, "T\\newline\na\\newline\nb\\newline\nc\\newline\n\\mbox{}\\newline\nd\\newline\ne", false},
      {"at a paragraph's start",
       "<p><table row_num=\"1\" column_num=\"1\"><cell row=\"1\" col=\"1\"><p>x</p></cell></table></p>",
       "\\begin{document}\n\nx\\newline\n", false},
  });
}

// The import keeps a source line per paragraph: what spans several lines as source (an
// amsmath display it does not read, a group, a command's arguments) is written whole.
// An imported file's lines are written back as the source lines they were: a paragraph
// ends only where an empty line stood, so the author's paragraphs, displays and groups
// are what they were (each line as a paragraph of its own grew documents by up to
// twice their pages, and broke «a\\», «\\», «b» and minipages side by side).
TEST(LatexImported, WhatSpansSeveralSourceLinesIsWrittenWhole) {
  ExpectImportedCasesCompile("spans", {
      {"align*", "Text.\n\\begin{align*}\nx &= \\gamma + 1\\\\\ny &= \\frac{1}{2}\n\\end{align*}\nAfter.\n",
       "Text.\n\\begin{align*}\nx&=\\gamma+1\\\\y&=\\frac{1}{2}\n\\end{align*}\nAfter.\n\n"},
      {"multline with text", "\\begin{multline}\na+b+{}\\\\\n+c \\text{ for } x\n\\end{multline}\n",
       "\\begin{multline}\na+b+{}\\\\+c\\text{ for } x\n\\end{multline}\n\n"},
      {"align* inside gather", "\\begin{gather}\na=b\\\\\n\\begin{align*}\nc&=d\n\\end{align*}\n\\end{gather}\nEnd.\n",
       "\\begin{gather}\na=b\\\\\\begin{align*}c&=d\\end{align*}\n\\end{gather}\nEnd."},
      {"blank line before the first item", "\\begin{itemize}\n\n\\item One\n\n\\item Two\n\\end{itemize}\n",
       "\\begin{itemize}\n\n\\item  One\n\n\\item  Two\n\\end{itemize}\n"},
      {"arguments on the next line", "\\markboth{Left}\n{Right}\nText.\n", "\\markboth{Left}\n{Right}\nText."},
      {"group over lines", "{\\setlength{\\parindent}{0pt}\nText one\n}\n",
       "{\\setlength{\\parindent}{0pt}\nText one\n}\n"},
      {"verbatim", "Text.\n\\begin{verbatim}\na_1 & $x$ {y} 100%\n\n  \\alpha \\\\ z\n\\end{verbatim}\nAfter.\n",
       "Text.\n\\begin{verbatim}\na_1 & $x$ {y} 100%\n\n  \\alpha \\\\ z\n\\end{verbatim}\nAfter."},
      {"line breaks on lines of their own", "a\\\\\n\\\\\nb\n\nc\n", "a\\\\\n\\\\\nb\n\nc\n"},
      {"minipages side by side",
       "\\begin{minipage}{0.4\\textwidth}\nLeft\n\\end{minipage}\n\\begin{minipage}{0.4\\textwidth}\nRight\n"
       "\\end{minipage}\n",
       "\\begin{minipage}{0.4\\textwidth}\nLeft\n\\end{minipage}\n\\begin{minipage}{0.4\\textwidth}\nRight\n"},
      // Lines of the editor (no source lines) stay paragraphs of their own.
      {"two formulas side by side are no display",
       "<p><mblock><munit>x</munit></mblock><mblock><munit>y</munit></mblock></p><p>Next</p><p></p><p>Last</p>",
       "$x$$y$\n\nNext\n\n\\mbox{}\n\nLast"},
      {"definition over lines", "\\def\\boxed#1{\\vbox{\\hrule\n#1\\hrule}}\nText \\boxed{A}.\n",
       "\\def\\boxed#1{\\vbox{\\hrule\n#1\\hrule}}\nText"},
  });
}

// What the review of real documents found the export did to them, each compiled.
TEST(LatexImported, FaultsFoundInRealDocumentsAreMended) {
  ExpectImportedCasesCompile("real-faults", {
      // "\frac" of a gather body was read as text and written "$\frac$" ("Missing }").
      {"a gather's body is a formula", "\\begin{gather}\na=\\frac 1 2\n\\end{gather}\n", "a=\\frac{1}{2}"},
      {"an align's relation", "\\begin{align}\nx&\\neq y\n\\end{align}\n", "x&\\neq y"},
      // "x'_{3}^{2}" was a second superscript of x'.
      {"primes before a superscript and a subscript", "$x'^2_3$\n", "$x'^{2}_{3}$"},
      // A control space at a line end was written "\text{\textbackslash{}}%\".
      {"control space at a line end", "\\[ a\\\n+ b \\]\n", "a\\ "},
      // "\\[1ex]" became "\\\lbrack1ex\rbrack", which prints "[1ex]".
      {"a line break with its space", "$\\begin{array}{c} a \\\\[1ex] b \\end{array}$\n", "\\\\[1ex]"},
      {"floor brackets stretched", "$\\left\\lfloor \\frac{a}{b} \\right\\rfloor$\n",
       "\\left\\lfloor\\frac{a}{b}\\right\\rfloor"},
      {"bars around an array stretched", "$\\left|\\begin{array}{cc} a & b \\\\ c & d \\end{array}\\right|$\n",
       "\\left\\vert\\begin{array}{cc}"},
      // amsmath's \dots before a plus sign are centred: "\ldots" set them on the line.
      {"dots between plus signs", "$a+\\dots+b$\n", "a+\\cdots+b"},
      {"nested font groups keep their spaces", "\\textit{one \\textbf{two} three}\n",
       "\\textit{one \\textbf{two} three}"},
      // The editor parts a font group around the TeX source in it; \latex wants its "/".
      {"a font group parted around TeX source is one group again",
       "<p texline=\"1\"><i>A</i><tex>\\textendash </tex><i> user </i><tex>\\LaTeX</tex><i>/</i></p>",
       "\\textit{A\\textendash  user \\LaTeX/}"},
      // The editor holds a script's TeX source a character a run: the runs are one source.
      {"TeX runs side by side are one source",
       "<p><mblock><munit>x<mlink type=\"rsup\"><tex>\\</tex><tex>m</tex><tex>a</tex><tex>t</tex><tex>h</tex>"
       "<tex>r</tex><tex>m</tex><tex>{d}</tex></mlink></munit></mblock></p>",
       "$x^{\\mathrm{d}}$"},
      // «\"\textparagraph» came back as «\"¶», whose accent took half a character.
      {"an accent before a character beyond ASCII", "<p><tex>\\\"</tex>\u00B6 and <tex>\\'</tex>\u00E9t\u00E9</p>",
       "\\\"{\u00B6} and \\'{\u00E9}t\u00E9"},
      // «\LaTeX~format» came back as «\LaTeX format», the editor holding the tie as a space.
      {"a tie after a command", "<p><tex>\\LaTeX</tex> format and <tex>\\LaTeX </tex>is</p>",
       "\\LaTeX~format and \\LaTeX is"},
      // A line end in an author's line is a line end, never "\newline" after \printindex.
      {"a line end in a source line", "<p texline=\"1\"><tex>\\relax</tex><br/></p><p texline=\"1\">x</p>",
       "\\relax\nx\n"},
      {"verbatim spans keep their spaces", "\\verb*| a  b | and \\verb +x  y+ \\verb*  |z  |\n",
       "\\verb*| a  b | and \\verb +x  y+ \\verb*  |z  |"},
  });
}

// ---- TeX Live's documents, imported and exported again -----------------------------------

namespace {

using WordCounts = std::map<std::string, int>;

// Words of two or more ASCII letters in `text`, and each kana or kanji as a word of its
// own, counted.
void CountWords(const std::string& text, WordCounts& words) {
  std::string word;
  for (std::size_t i = 0; i <= text.size();) {
    const char c = i < text.size() ? text[i] : ' ';
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
      word += c;
      ++i;
      continue;
    }
    if (word.size() >= 2) ++words[word];
    word.clear();
    if (static_cast<unsigned char>(c) < 0x80) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    const char32_t cp = text::NextCodePoint(text, i);
    if ((cp >= 0x3041 && cp <= 0x30FF) || (cp >= 0x3400 && cp <= 0x9FFF)) ++words[text.substr(start, i - start)];
  }
}

// The words of a LaTeX body's running text: comments, formulas and command names left
// out, the words in arguments and verbatim kept.
WordCounts SourceWords(const std::string& latex) {
  static const std::regex kComment(R"((^|[^\\])%[^\n]*)");
  static const std::regex kEscapes(R"(\\\\|\\\$)");
  static const std::regex kEnvironments(
      R"(\\begin\{(equation|align|gather|multline|eqnarray|math|displaymath|alignat|flalign)(\*?)\})"
      R"([^]*?\\end\{\1\2\})");
  static const std::regex kFormulas(R"(\$\$[^]*?\$\$|\$[^$]*\$|\\\[[^]*?\\\]|\\\([^]*?\\\))");
  static const std::regex kCommands(R"(\\[A-Za-z]+)");
  std::string text = latex.substr(latex.find("\\begin{document}"));
  for (const std::regex* pattern : {&kComment, &kEscapes, &kEnvironments, &kFormulas, &kCommands}) {
    text = std::regex_replace(text, *pattern, pattern == &kComment ? "$1 " : " ");
  }
  WordCounts words;
  CountWords(text, words);
  return words;
}

// The words of a PDF's text, ligatures spelt out.
WordCounts PdfWords(const fs::path& pdf) {
  const fs::path text = pdf.string() + ".txt";
  WordCounts words;
  if (std::system(("pdftotext -nopgbrk -enc UTF-8 '" + pdf.string() + "' '" + text.string() + "'").c_str()) != 0) {
    return words;
  }
  std::string all = tex_test::ReadFile(text);
  for (const auto& [ligature, letters] : std::vector<std::pair<std::string, std::string>>{
           {"\uFB00", "ff"}, {"\uFB01", "fi"}, {"\uFB02", "fl"}, {"\uFB03", "ffi"}, {"\uFB04", "ffl"}}) {
    for (std::size_t at = all.find(ligature); at != std::string::npos; at = all.find(ligature, at)) {
      all.replace(at, ligature.size(), letters);
    }
  }
  CountWords(all, words);
  return words;
}

// The words of `before` that `after` holds fewer times, with how many fewer.
std::string LostWords(const WordCounts& before, const WordCounts& after) {
  std::string lost;
  for (const auto& [word, count] : before) {
    const auto found = after.find(word);
    const int kept = found == after.end() ? 0 : found->second;
    if (kept < count) lost += word + " (" + std::to_string(count - kept) + ") ";
  }
  return lost;
}

// Compiles a file with pdflatex (or platex and dvipdfmx), hyphenation off (so that the
// words of two layouts compare), going on past errors; the number of errors in its log.
int CompileErrors(const fs::path& folder, const std::string& name, bool platex = false) {
  RunIn(folder, std::string(platex ? "platex" : "pdflatex") +
                    " -interaction=nonstopmode '\\hyphenpenalty=10000 \\exhyphenpenalty=10000 \\input{" + name + "}'");
  if (platex) RunIn(folder, "dvipdfmx " + name + ".dvi");
  const std::string log = tex_test::ReadFile(folder / (name + ".log"));
  int errors = 0;
  for (std::size_t at = log.find("\n!"); at != std::string::npos; at = log.find("\n!", at + 1)) ++errors;
  return errors;
}

// TeX Live's sample2e.tex and small2e.tex, amsmath's testmath.tex and a teacher's
// platex worksheet imported as a user imports them and exported with the preamble the
// import kept: every word of their running text is written, and compiled with their
// engine the export has no more errors than the original and shows every word the
// original shows.
TEST(LatexTexLive, DocumentsExportedAgainCompileAndKeepEveryWord) {
  if (!HasTool("pdflatex") || !HasTool("platex") || !HasTool("dvipdfmx") || !HasTool("pdftotext")) {
    GTEST_SKIP() << "TeX Live or poppler-utils not installed";
  }
  const fs::path folder = kOutput / "texlive";
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path base = TEXLIVE_BASE_DIR;
  for (const fs::path& source : {base / "sample2e.tex", base / "small2e.tex",
                                 fs::path(TEXINTERP_DOCUMENTS_DIR) / "testmath.tex",
                                 kFixtures / "tex" / "japanese-platex.tex"}) {
    SCOPED_TRACE(source.string());
    const bool platex = source.stem() == "japanese-platex";
    ASSERT_TRUE(fs::exists(source));
    const std::string name = source.stem().string();
    fs::copy_file(source, folder / (name + ".tex"), fs::copy_options::overwrite_existing);
    tex_test::Imported imported = tex_test::ImportFile(source);
    ASSERT_TRUE(imported.ok);
    converter::LatexOptionBlock block = converter::DefaultLatexOptionBlock();
    converter::WriteBlockInt32(
        block, 20,
        static_cast<std::int32_t>(platex ? converter::LatexEngine::Platex : converter::LatexEngine::PdfLatex));
    const std::string exported = name + "-export";
    const fs::path exportedFile = folder / (exported + ".tex");
    ASSERT_NE(ConvertOMLtoTeXwithSetting(imported.doc, exportedFile.string().c_str(), block.data(),
                                         imported.preamble.c_str()),
              0);
    const std::string latex = tex_test::ReadFile(exportedFile);
    const WordCounts sourceWords = SourceWords(tex_test::ReadFile(source));
    EXPECT_GT(sourceWords.size(), 50U);
    EXPECT_EQ(LostWords(sourceWords, SourceWords(latex)), "");

    const int originalErrors = CompileErrors(folder, name, platex);
    EXPECT_LE(CompileErrors(folder, exported, platex), originalErrors) << "see " << (folder / (exported + ".log"));
    // pdftotext reads a formula's letters as words that change with its spacing ("R^k" is
    // "Rk" or "R k"): testmath's pages are mostly formulas, its text words are counted above.
    if (name != "testmath") {
      EXPECT_EQ(LostWords(PdfWords(folder / (name + ".pdf")), PdfWords(folder / (exported + ".pdf"))), "");
    }
  }
}

}  // namespace

// ---- Characters beyond ASCII -----------------------------------------------------------

namespace {

// One line of text exported for an engine (1 pdfLaTeX, 0 platex) and compiled with it;
// the LaTeX written, and the PDF's text in `pdfText` when it compiled.
std::string ExportAndCompile(const std::string& name, const std::string& line, converter::LatexEngine engine,
                             std::string& pdfText) {
  const fs::path folder = kOutput / "characters";
  fs::create_directories(folder);
  const xml::Document doc = converter_test::ParseBody("<p>" + line + "</p>");
  converter::LatexOptionBlock block = converter::DefaultLatexOptionBlock();
  converter::WriteBlockInt32(block, 20, static_cast<std::int32_t>(engine));
  const fs::path tex = folder / (name + ".tex");
  EXPECT_NE(ConvertOMLtoTeXwithSetting(doc, tex.string().c_str(), block.data(), nullptr), 0);
  const std::string written = tex_test::ReadFile(tex);
  const std::string halt = " -interaction=nonstopmode -halt-on-error " + name + ".tex";
  const bool pdflatex = engine == converter::LatexEngine::PdfLatex;
  const bool compiled = pdflatex ? RunIn(folder, "pdflatex" + halt) == 0
                                 : RunIn(folder, "platex" + halt) == 0 &&
                                       RunIn(folder, "dvipdfmx " + name + ".dvi") == 0;
  EXPECT_TRUE(compiled) << name << ": see " << (folder / (name + ".log"));
  pdfText.clear();
  const fs::path text = folder / (name + ".txt");
  if (compiled && std::system(("pdftotext -enc UTF-8 '" + (folder / (name + ".pdf")).string() + "' '" +
                               text.string() + "'").c_str()) == 0) {
    pdfText = tex_test::ReadFile(text);
  }
  return written;
}

bool HasTexLive() {
  return HasTool("pdflatex") && HasTool("platex") && HasTool("dvipdfmx") && HasTool("pdftotext");
}

// Every character of the line reaches the page, by its form or by its code point.
TEST(LatexCharacters, TextBeyondTheEncodingCompilesAndNamesWhatNoFontHolds) {
  if (!HasTexLive()) GTEST_SKIP() << "TeX Live or poppler-utils not installed";
  struct Case {
    const char* name;
    converter::LatexEngine engine;
    const char* line;
    std::vector<std::string> written;  // pieces of the LaTeX
    std::vector<std::string> shown;    // pieces of the PDF's text
  };
  const std::vector<Case> cases = {
      {"english", converter::LatexEngine::PdfLatex,
       "Angles \u03B1 and \u03A9, x \u2192 y \u21D2 z, \U0001D465 and \U0001D400, caf\u00E9 \u2013 \u00BD, "
       "smile \U0001F600, \u9AD9, bell \u007F.",
       {"$\\alpha$", "$\\Omega$", "x \u2192 y", "$\\mathit{x}$", "$\\mathbf{A}$", "caf\u00E9 \u2013 \u00BD",
        "\\fbox{U+1F600}", "\\fbox{U+9AD9}", "bell \\fbox{U+007F}"},
       {"Angles", "caf\u00E9", "U+1F600", "U+9AD9"}},
      {"japanese", converter::LatexEngine::Platex,
       "\u9AD9\u6A4B\u3055\u3093\u3068\U00020BB7\u91CE\u5BB6\u3001\u03B1\u2192\u03B2\u3001\U0001F600\u3001"
       "caf\u00E9\u3001\U0001D465\u3001\u6570\u5B66\u2161\u3001\u2460\u2473\u3002",
       {"\\fbox{U+9AD9}\u6A4B\u3055\u3093\u3068\\fbox{U+20BB7}\u91CE\u5BB6", "\u03B1\u2192\u03B2",
        "\\fbox{U+1F600}", "$\\mathit{x}$", "\u6570\u5B66II", "\\textcircled{1}\\textcircled{20}"},
       {"U+9AD9", "\u6A4B\u3055\u3093\u3068", "U+20BB7", "\u91CE\u5BB6", "U+1F600"}},
  };
  for (const Case& c : cases) {
    std::string shown;
    const std::string latex = ExportAndCompile(c.name, c.line, c.engine, shown);
    for (const std::string& piece : c.written) {
      EXPECT_NE(latex.find(piece), std::string::npos) << piece << "\n" << latex;
    }
    for (const std::string& piece : c.shown) {
      EXPECT_NE(shown.find(piece), std::string::npos) << piece << "\n" << shown;
    }
  }
}

// Every character a font of either engine may lack, in one line: each compiles, so the
// tables of what each engine typesets hold nothing it refuses.
TEST(LatexCharacters, EveryCharacterOfTheTablesCompiles) {
  if (!HasTexLive()) GTEST_SKIP() << "TeX Live or poppler-utils not installed";
  std::string line;
  for (const auto& [first, end] : {std::pair<char32_t, char32_t>{0xA0, 0x3000}, {0xFF00, 0xFFF0}, {0x1D400, 0x1D800}}) {
    for (char32_t cp = first; cp < end; ++cp) {
      text::AppendCodePoint(line, cp);
      if (cp % 64 == 0) line += ' ';
    }
  }
  // JIS X 0208 in CP932: lead bytes 0x81-0x84 and 0x88-0x9F, 0xE0-0xEA.
  std::string japanese;
  for (int lead = 0x81; lead <= 0xEA; ++lead) {
    if ((lead > 0x84 && lead < 0x88) || (lead > 0x9F && lead < 0xE0)) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      if (trail == 0x7F) continue;
      const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
      const std::u16string decoded = text::Cp932ToUtf16(pair);
      if (decoded.size() == 1 && decoded[0] != text::kReplacementChar) japanese += text::Utf16ToUtf8(decoded);
    }
    japanese += ' ';
  }
  std::string shown;
  const std::string western = ExportAndCompile("every-pdflatex", line, converter::LatexEngine::PdfLatex, shown);
  EXPECT_NE(shown.find("\u00E9"), std::string::npos);
  const std::string platex =
      ExportAndCompile("every-platex", line + " " + japanese, converter::LatexEngine::Platex, shown);
  // JIS X 0208 is written as it is.
  EXPECT_NE(platex.find(japanese), std::string::npos);
}

}  // namespace
