// The LaTeX of whole documents: the round trip through the TeX interpreter (formula by
// formula, compared as structures), the file written whole, and the compile with TeX
// Live when it is installed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/speech/FormulaGenerator.h"
#include "platform/converter/LatexOptions.h"
#include "tests/platform/converter/ConverterTestSupport.h"
#include "tests/platform/converter/LatexTestSupport.h"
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
      {"$\\begin{array}{r} 12 \\\\ 34 \\end{array}$", kArrays},
      {"$\\begin{aligned} x+y &= 3\\qquad(1) \\\\ x-y &= 1\\qquad(2) \\end{aligned}$", kNumbers},
      {"$\\begin{aligned} a &= b\\qquad(3) \\end{aligned}$", kNumbers},
      {"$\\begin{pmatrix} \\text{\U00010000}\\text{\U0001000A} \\\\ \\text{\U0001F600} \\end{pmatrix}$", kArrays},
      {"$\\sum_{k=1}^{n}k=\\int_{0}^{1}f(t)dt$",
       "the interpreter hangs an integral's limits as rsub/rsup; OML keeps them under/upper"},
      {"$\\alpha\\beta\\mathbf{v}w\\leq\\pi$", "the interpreter keeps \\mathbf{..} as a tex run"},
      {"$e^{x^{2}}$", "a second-level script comes back nested in the first script's unit"},
      {"$x=\\boxed{5}$", "the interpreter keeps \\boxed{..} as a tex run"},
      {"$y\\;z$", "a tex run holding a pause comes back as the medium-space symbol"},
      {"$\\underline{a}+b$", "a unit's underline attribute comes back as the underline structure"},
      {"$\\text{\U0001D400}=\\text{\U0001D6FC}x^{\\text{\U0001D45B}}$",
       "characters beyond the code table are written in \\text{..}, read back as tex runs"},
      {"$\\boxed{\\text{\U0001D466}}$", "the interpreter keeps \\boxed{..} as a tex run"},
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
