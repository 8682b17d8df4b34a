// The entity-form table: its format, its coverage of the code table, and that every
// LaTeX form it holds is accepted by KaTeX and compiled by pdflatex.
#include "platform/codetable/Glyphbank.h"
#include "converter/EntityForms.h"
#include "platform/text/Encoding.h"
#include "tests/support/Katex.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;
using converter::EntityForm;
using converter::MathmlElement;

class CodeTableEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { ASSERT_EQ(GlyphbankPack_Initialize(), 1) << GlyphbankPack_LastError(); }
  void TearDown() override { GlyphbankPack_Terminate(); }
};
const auto* const kCodeTable = ::testing::AddGlobalTestEnvironment(new CodeTableEnvironment);

std::set<std::string> CodeTableEntityNames() {
  std::set<std::string> names;
  for (int i = 0; i < nCodeCount; ++i) names.insert(pCodeDatas[i].entityName);
  return names;
}

const EntityForm& FormOf(std::string_view name) {
  const EntityForm* form = converter::FindEntityForm(name);
  if (form == nullptr) {
    ADD_FAILURE() << "no form for " << name;
    static const EntityForm kEmpty;
    return kEmpty;
  }
  return *form;
}

// A structure form is the bare command; two empty groups give it its arguments and
// leave every other form unchanged in meaning.
std::string WithEmptyArguments(const std::string& form) { return form + "{}{}"; }

fs::path OutputFolder(std::string_view name) {
  const fs::path folder = fs::path(SAYVANE_TEST_OUTPUT_DIR) / name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// ---- the format

struct MalformedCase {
  const char* text;
  const char* reason;
};

TEST(EntityFormsParse, RejectsMalformedRecordsNamingTheLine) {
  const MalformedCase cases[] = {
      {"# header\nalpha\t\\alpha\t-\t\xCE\xB1\tmi\n", "line 2: expected 6"},
      {"alpha\t\\alpha\t-\t\xCE\xB1\tmi\t0\textra\n", "expected 6"},
      {"alpha\t\\alpha\t-\t\xCE\xB1\tmi\t0\nalpha\t\\alpha\t-\t\xCE\xB1\tmi\t0\n", "line 2: entity \"alpha\" appears twice"},
      {"\t\\alpha\t-\t\xCE\xB1\tmi\t0\n", "empty entity name"},
      {"alpha\t\t-\t\xCE\xB1\tmi\t0\n", "empty latex-math"},
      {"alpha\t\\alpha\t\t\xCE\xB1\tmi\t0\n", "empty latex-text"},
      {"alpha\t\\alpha\t-\t\tmi\t0\n", "empty mathml-text"},
      {"alpha\t\\alpha\t-\t\xCE\xB1\tmrow\t0\n", "not mi, mo, mn or mtext"},
      {"alpha\t\\alpha\t-\t\xCE\xB1\tmi\tyes\n", "stretchy is not 0 or 1"},
      {"", "no entity forms"},
  };
  for (const MalformedCase& c : cases) {
    converter::EntityFormTable table;
    std::vector<std::string> names;
    std::string error;
    EXPECT_FALSE(converter::ParseEntityForms(c.text, table, names, error)) << c.text;
    EXPECT_NE(error.find(c.reason), std::string::npos) << "got \"" << error << "\" for " << c.text;
  }
}

TEST(EntityFormsParse, ReadsRecordsSkippingCommentsAndCarriageReturns) {
  const std::string text =
      "# entity\tlatex-math\n\nsection\t\\S\t\\S\t\xC2\xA7\tmi\t0\r\nleftpar\t(\t(\t(\tmo\t1\nalpha\t\\alpha\t-\t\xCE\xB1\tmi\t0";
  converter::EntityFormTable table;
  std::vector<std::string> names;
  std::string error;
  ASSERT_TRUE(converter::ParseEntityForms(text, table, names, error)) << error;
  EXPECT_EQ(names, (std::vector<std::string>{"section", "leftpar", "alpha"}));
  EXPECT_EQ(table.at("section").latexText, "\\S");
  EXPECT_EQ(table.at("section").mathmlText, "\xC2\xA7");
  EXPECT_TRUE(table.at("leftpar").stretchy);
  EXPECT_EQ(table.at("leftpar").mathml, MathmlElement::Operator);
  EXPECT_EQ(table.at("alpha").latexText, "") << "\"-\" means no text form";
  EXPECT_FALSE(table.at("alpha").stretchy);
}

// ---- the embedded table

TEST(EntityForms, LoadsAndCoversExactlyTheCodeTableEntities) {
  ASSERT_TRUE(converter::LoadEntityForms());
  const std::set<std::string> entities = CodeTableEntityNames();
  ASSERT_GT(entities.size(), 900u);
  for (const std::string& name : entities) {
    EXPECT_NE(converter::FindEntityForm(name), nullptr) << "code-table entity without a form: " << name;
  }
  for (const std::string& name : converter::EntityFormNames()) {
    EXPECT_EQ(entities.count(name), 1u) << "form for an entity the code table lacks: " << name;
  }
  EXPECT_EQ(converter::EntityFormNames().size(), entities.size());
  EXPECT_EQ(converter::FindEntityForm("Alpha2"), nullptr);
  EXPECT_EQ(converter::FindEntityForm("ALPHA"), nullptr) << "names are exact";
}

TEST(EntityForms, MathmlTextIsUtf8AndElementIsOneOfFour) {
  for (const std::string& name : converter::EntityFormNames()) {
    const EntityForm& form = FormOf(name);
    EXPECT_FALSE(form.mathmlText.empty()) << name;
    EXPECT_EQ(text::Utf16ToUtf8(text::Utf8ToUtf16(form.mathmlText)), form.mathmlText) << name << " is not UTF-8";
    EXPECT_EQ(form.mathmlText.find_first_of("\t\n\r"), std::string::npos) << name;
    EXPECT_TRUE(form.mathml == MathmlElement::Identifier || form.mathml == MathmlElement::Operator ||
                form.mathml == MathmlElement::Number || form.mathml == MathmlElement::Text)
        << name;
  }
}

struct KnownForm {
  const char* entity;
  const char* latexMath;
  const char* latexText;  // "" when the math form goes in $...$
  const char* mathmlText;
  MathmlElement element;
  bool stretchy;
};

// Forms the writers rely on, and the code table's misspelled names, which stand for
// their true symbols.
TEST(EntityForms, KnownFormsOfSymbolsStructuresSpacesAndFunctions) {
  const KnownForm cases[] = {
      {"alpha", "\\alpha", "", "\xCE\xB1", MathmlElement::Identifier, false},
      {"leq", "\\leq", "", "\xE2\x89\xA4", MathmlElement::Operator, false},
      {"sum", "\\sum", "", "\xE2\x88\x91", MathmlElement::Operator, false},
      {"plus", "+", "+", "+", MathmlElement::Operator, false},
      {"7", "7", "7", "7", MathmlElement::Number, false},
      {"middleleftpar", "\\{", "\\{", "{", MathmlElement::Operator, true},
      {"bigleftpar", "\\lbrack", "[", "[", MathmlElement::Operator, true},
      {"vert", "\\vert", "\\textbar", "|", MathmlElement::Operator, true},
      {"lfloor", "\\lfloor", "", "\xE2\x8C\x8A", MathmlElement::Operator, true},
      {"langle", "\\langle", "", "\xE2\x9F\xA8", MathmlElement::Operator, true},
      {"parcent", "\\%", "\\%", "%", MathmlElement::Operator, false},
      {"doller", "\\$", "\\$", "$", MathmlElement::Identifier, false},
      {"prep", "\\perp", "", "\xE2\x8A\xA5", MathmlElement::Operator, false},
      {"sucseq", "\\succeq", "", "\xE2\x89\xBD", MathmlElement::Operator, false},
      {"searow", "\\searrow", "", "\xE2\x86\x98", MathmlElement::Operator, false},
      {"section", "\\S", "\\S", "\xC2\xA7", MathmlElement::Identifier, false},
      {"KnuthP", "\\P", "\\P", "\xC2\xB6", MathmlElement::Identifier, false},
      {"yen", "\\yen", "\\textyen", "\xC2\xA5", MathmlElement::Identifier, false},
      {"backslash", "\\backslash", "\\textbackslash", "\\", MathmlElement::Operator, false},
      {"QuarterSpace", "\\,", "\\,", "\xE2\x80\x85", MathmlElement::Text, false},
      {"HalfSpace", "\\;", "\\enspace", "\xE2\x80\x82", MathmlElement::Text, false},
      {"DoubleSpace", "\\quad", "\\quad", "\xE2\x80\x83", MathmlElement::Text, false},
      {"Space", "\\ ", "\\ ", "\xC2\xA0", MathmlElement::Text, false},
      {"NewLine", "\\\\", "\\\\", "\xE2\x80\xA8", MathmlElement::Text, false},
      {"frac", "\\frac", "", "/", MathmlElement::Operator, false},
      {"sqrt", "\\sqrt", "", "\xE2\x88\x9A", MathmlElement::Operator, false},
      {"hat", "\\hat", "", "^", MathmlElement::Operator, false},
      {"vec", "\\vec", "", "\xE2\x86\x92", MathmlElement::Operator, false},
      {"overline", "\\overline", "", "\xE2\x80\xBE", MathmlElement::Operator, false},
      {"sin", "\\sin", "", "sin", MathmlElement::Identifier, false},
      {"lim", "\\lim", "", "lim", MathmlElement::Identifier, false},
      {"argmax", "\\operatorname*{arg\\,max}", "", "arg max", MathmlElement::Identifier, false},
      {"aacute", "\\text{\\'{a}}", "\\'{a}", "\xC3\xA1", MathmlElement::Identifier, false},
  };
  for (const KnownForm& c : cases) {
    const EntityForm& form = FormOf(c.entity);
    EXPECT_EQ(form.latexMath, c.latexMath) << c.entity;
    EXPECT_EQ(form.latexText, c.latexText) << c.entity;
    EXPECT_EQ(form.mathmlText, c.mathmlText) << c.entity;
    EXPECT_EQ(form.mathml, c.element) << c.entity;
    EXPECT_EQ(form.stretchy, c.stretchy) << c.entity;
  }
}

// ---- the forms against the TeX tools

TEST(EntityForms, KatexAcceptsEveryMathForm) {
  const std::string node = SAYVANE_NODE;
  const fs::path katex = CONVERTER_KATEX_DIR;
  const std::string missing = test_support::KatexMissing(node, katex);
  ASSERT_TRUE(missing.empty()) << missing;
  const std::vector<std::string>& names = converter::EntityFormNames();
  std::string lines;
  for (const std::string& name : names) lines += WithEmptyArguments(FormOf(name).latexMath) + "\n";
  const fs::path input = OutputFolder("entity-forms-katex") / "forms.txt";
  WriteText(input, lines);
  int status = 0;
  const std::string output = test_support::CommandOutput(
      test_support::KatexCommand(node, CONVERTER_KATEX_SCRIPT, katex, input) + " 2>&1", status);
  EXPECT_EQ(status, 0) << output;
  // Each failure names its line, which is the record's position among the names.
  std::size_t pos = 0;
  while ((pos = output.find("FAIL ", pos)) != std::string::npos) {
    const std::size_t line = std::strtoul(output.c_str() + pos + 5, nullptr, 10);
    const std::size_t end = output.find('\n', pos);
    ADD_FAILURE() << (line >= 1 && line <= names.size() ? names[line - 1] : "?") << ": "
                  << output.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    pos += 5;
  }
}

// pdflatex with the packages the LaTeX export loads: every math form in $...$ and every
// text form in running text.
TEST(EntityForms, PdflatexCompilesEveryForm) {
  if (std::system("command -v pdflatex >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "pdflatex is not installed (scripts/install-deps.sh installs TeX Live)";
  }
  std::string document =
      "\\documentclass{article}\n\\usepackage[T1]{fontenc}\n\\usepackage{amsmath,amssymb,textcomp,latexsym}\n"
      "\\tracinglostchars=2\n\\begin{document}\n";
  for (const std::string& name : converter::EntityFormNames()) {
    const EntityForm& form = FormOf(name);
    document += "% " + name + "\n$" + WithEmptyArguments(form.latexMath) + "$\n";
    if (!form.latexText.empty()) document += WithEmptyArguments(form.latexText) + "\n";
    document += "\n";
  }
  document += "\\end{document}\n";
  const fs::path folder = OutputFolder("entity-forms-pdflatex");
  WriteText(folder / "forms.tex", document);
  int status = 0;
  test_support::CommandOutput("cd '" + folder.string() +
                   "' && pdflatex -interaction=nonstopmode -no-shell-escape forms.tex 2>&1",
               status);
  const std::string log = ReadText(folder / "forms.log");
  std::string errors;
  for (std::size_t pos = 0; (pos = log.find('\n', pos)) != std::string::npos; ++pos) {
    const std::string_view rest = std::string_view(log).substr(pos + 1);
    if (rest.starts_with("! ") || rest.starts_with("Missing character")) {
      // The error and, for "! " errors, the source line TeX stopped at ("l.<n> ...").
      std::string_view shown = rest.substr(0, rest.find('\n'));
      const std::size_t at = rest.find("\nl.");
      if (rest.starts_with("! ") && at != std::string_view::npos) {
        shown = rest.substr(0, rest.find('\n', at + 1));
      }
      errors += std::string(shown) + "\n";
    }
  }
  EXPECT_EQ(status, 0) << "pdflatex failed; see " << (folder / "forms.log") << "\n" << errors;
  EXPECT_EQ(errors, "");
  EXPECT_TRUE(fs::exists(folder / "forms.pdf"));
}

}  // namespace
