// The formula sets of fixtures/latex: school and university formulas (formulas.txt),
// each a displayed formula, and Japanese sentences with formulas (formulas-ja.txt).
// Each set is imported from a TeX file as a user's file is, exported as a document and
// compiled (pdflatex; platex and dvipdfmx), and its export imported again: every formula
// must compile, come back as the structure the first import made of it, and be written
// with the author's symbols. A "Formula n." paragraph before each line lets a failure
// name its formula.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "converter/EntityForms.h"
#include "converter/LatexOptions.h"
#include "tests/converter/ConverterTestSupport.h"
#include "tests/converter/LatexTestSupport.h"
#include "tests/texinterp/TexImport.h"

namespace {

namespace fs = std::filesystem;
using latex_test::HasTool;
using latex_test::RunIn;
using latex_test::Utf8;

const auto* const kCodeTable = ::testing::AddGlobalTestEnvironment(new converter_test::ConverterEnvironment);
const auto* const kInterpreter =
    ::testing::AddGlobalTestEnvironment(new tex_test::InterpreterLibrary("converter-latex-formula-set-library"));

const fs::path kSets = fs::path(SAYVANE_FIXTURES_DIR) / "latex";
const fs::path kOutput = fs::path(SAYVANE_TEST_OUTPUT_DIR) / "converter-latex-formula-set";

constexpr std::string_view kMarker = "Formula ";

// The lines of a set file, comments and empty lines left out.
std::vector<std::string> ReadSet(const fs::path& file) {
  std::ifstream in(file);
  EXPECT_TRUE(in) << file;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  }
  return lines;
}

std::string MarkerOf(std::size_t index) { return std::string(kMarker) + std::to_string(index + 1) + "."; }

// The number of the formula whose marker begins the text, else 0.
int MarkedFormula(const std::string& text) {
  const std::size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string::npos || text.compare(start, kMarker.size(), kMarker) != 0) return 0;
  return std::atoi(text.c_str() + start + kMarker.size());
}

// The structures of a document's formulas, by the formula whose marker stands before.
std::map<int, std::string> FormulaStructures(const xml::Node& body) {
  std::map<int, std::string> structures;
  int current = 0;
  for (const xml::Node& p : tex_test::Elements(body, u"p")) {
    if (const int marked = MarkedFormula(Utf8(p.text())); marked != 0) current = marked;
    for (const xml::Node& formula : tex_test::Elements(p, u"mblock")) {
      structures[current] += latex_test::Structure(formula) + "; ";
    }
  }
  return structures;
}

// The errors of a TeX log, by the formula whose marker stands last before the line TeX
// names: the first error of each formula, which the others follow from.
std::string NamedErrors(const std::string& log, const std::string& latex, const std::vector<std::string>& set) {
  std::vector<std::string> lines;
  std::istringstream source(latex);
  for (std::string line; std::getline(source, line);) lines.push_back(line);
  std::map<int, std::string> first;
  std::istringstream in(log);
  std::string message;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("! ")) {
      message = line;
    } else if (!message.empty() && line.starts_with("l.")) {
      const std::size_t number = std::strtoul(line.c_str() + 2, nullptr, 10);
      int formula = 0;
      for (std::size_t i = 0; i < std::min(number, lines.size()); ++i) {
        if (const int marked = MarkedFormula(lines[i]); marked != 0) formula = marked;
      }
      first.try_emplace(formula, message + " (" + line.substr(0, line.find(' ')) + ")");
      message.clear();
    }
  }
  std::string errors;
  for (const auto& [formula, error] : first) {
    const std::size_t index = static_cast<std::size_t>(formula) - 1;
    errors += (formula > 0 && index < set.size() ? MarkerOf(index) + " " + set[index] : "outside the formulas") +
              "\n  " + error + "\n";
  }
  if (!message.empty()) errors += message + "\n";
  return errors;
}

// The TeX file of a set as an author writes it: each line after its marker, as a
// displayed formula or as a paragraph of its own.
std::string SetSource(const std::string& documentClass, const std::vector<std::string>& set, bool displayed) {
  std::string source = "\\documentclass{" + documentClass +
                       "}\n\\usepackage{amsmath}\n\\usepackage{amssymb}\n\\begin{document}\n\n";
  for (std::size_t i = 0; i < set.size(); ++i) {
    source += MarkerOf(i) + "\n\n" + (displayed ? "\\[" + set[i] + "\\]" : set[i]) + "\n\n";
  }
  return source + "\\end{document}\n";
}

struct SetRun {
  std::string name;
  std::string source;  // the TeX the author wrote
  std::string latex;   // the export
  fs::path folder;
};

// The TeX source imported as a user's file and exported as a document for the engine.
SetRun ImportAndExport(const std::string& name, const std::string& source, converter::LatexEngine engine,
                       std::map<int, std::string>& imported) {
  SetRun run{name, source, "", kOutput / name};
  fs::remove_all(run.folder);
  fs::create_directories(run.folder);
  const fs::path input = run.folder / (name + "-source.tex");
  tex_test::WriteFile(input, source);
  tex_test::Imported first = tex_test::ImportFile(input);
  EXPECT_TRUE(first.ok) << input;
  imported = FormulaStructures(first.body);
  converter::LatexOptionBlock block = converter::DefaultLatexOptionBlock();
  converter::WriteBlockInt32(block, 20, static_cast<std::int32_t>(engine));
  const fs::path target = run.folder / (name + ".tex");
  EXPECT_NE(ConvertOMLtoTeXwithSetting(first.doc, target.string().c_str(), block.data(), nullptr), 0);
  run.latex = tex_test::ReadFile(target);
  return run;
}

// Each formula of the export read back as the first import read the author's.
void ExpectSameStructures(const SetRun& run, const std::map<int, std::string>& imported,
                          const std::vector<std::string>& set) {
  tex_test::Imported back = tex_test::ImportFile(run.folder / (run.name + ".tex"));
  ASSERT_TRUE(back.ok);
  const std::map<int, std::string> again = FormulaStructures(back.body);
  std::string changed;
  for (std::size_t i = 0; i < set.size(); ++i) {
    const int number = static_cast<int>(i) + 1;
    const auto before = imported.find(number);
    const auto after = again.find(number);
    const std::string first = before == imported.end() ? "(none)" : before->second;
    const std::string second = after == again.end() ? "(none)" : after->second;
    if (first != second) {
      changed += MarkerOf(i) + " " + set[i] + "\n  imported: " + first + "\n  again:    " + second + "\n";
    }
  }
  EXPECT_EQ(changed, "") << run.name;
}

// The tokens of a formula that carry its meaning: commands and characters, each symbol
// by the one name the export gives it; braces, blanks and the size of delimiters
// (\left, \right and their empty ".", which the export may add, and the sizes \big ..
// \Biggr, which the editor reads as the delimiter, as tall as what it encloses) left out.
std::vector<std::string> MeaningTokens(std::string_view formula) {
  static const std::map<std::string, std::string, std::less<>> kSameSymbol = {
      {"\\to", "\\rightarrow"},       {"\\le", "\\leq"},          {"\\ge", "\\geq"},
      {"\\ne", "\\neq"},              {"|", "\\vert"},             {"\\|", "\\Vert"},
      {"\\lvert", "\\vert"},          {"\\rvert", "\\vert"},       {"\\lVert", "\\Vert"},
      {"\\rVert", "\\Vert"},          {"[", "\\lbrack"},           {"]", "\\rbrack"},
      {"\\iff", "\\Longleftrightarrow"}, {"\\implies", "\\Longrightarrow"}, {"\\land", "\\wedge"},
      {"\\lor", "\\vee"},
      // Two glyphs that are one symbol of the editor, written in the symbol's one form.
      {"\\colon", ":"}, {"\\varnothing", "\\emptyset"},
      // The editor's one bar accent.
      {"\\bar", "\\overline"}};
  static const std::set<std::string, std::less<>> kSizes = {
      "\\left", "\\right", "\\big",  "\\Big",  "\\bigg",  "\\Bigg",  "\\bigl",  "\\Bigl",  "\\biggl",
      "\\Biggl", "\\bigr", "\\Bigr", "\\biggr", "\\Biggr", "\\bigm", "\\Bigm", "\\biggm", "\\Biggm"};
  std::vector<std::string> tokens;
  bool afterStretch = false;
  for (std::size_t i = 0; i < formula.size();) {
    std::size_t length = 1;
    if (formula[i] == '\\' && i + 1 < formula.size()) {
      // A control word runs over its letters; a control symbol is one character.
      length = 2;
      const auto letter = [&](std::size_t at) { return std::isalpha(static_cast<unsigned char>(formula[at])) != 0; };
      if (letter(i + 1)) {
        while (i + length < formula.size() && letter(i + length)) ++length;
      }
    } else {
      while (i + length < formula.size() && (static_cast<unsigned char>(formula[i + length]) & 0xC0) == 0x80) ++length;
    }
    std::string token(formula.substr(i, length));
    i += length;
    if (token == " " || token == "{" || token == "}" || token == "\n") continue;
    if (kSizes.contains(token)) {
      afterStretch = true;
      continue;
    }
    if (std::exchange(afterStretch, false) && token == ".") continue;
    if (const auto same = kSameSymbol.find(token); same != kSameSymbol.end()) token = same->second;
    // A prime is a superscript prime.
    if (token == "'") {
      tokens.push_back("^");
      token = "\\prime";
    }
    // A fraction in a fixed style is the style's switch before the fraction.
    if (token == "\\dfrac" || token == "\\tfrac") {
      tokens.push_back(token == "\\dfrac" ? "\\displaystyle" : "\\textstyle");
      token = "\\frac";
    }
    tokens.push_back(token);
  }
  return tokens;
}

// The formulas of a LaTeX file's body in order: "\\[..\\]" and "$..$", escaped
// characters aside.
std::vector<std::string> FormulasOf(std::string_view latex) {
  std::vector<std::string> formulas;
  const std::size_t body = latex.find("\\begin{document}");
  for (std::size_t i = body == std::string_view::npos ? 0 : body; i < latex.size(); ++i) {
    std::size_t end = std::string_view::npos;
    std::size_t start = i + 1;
    if (latex.substr(i, 2) == "\\[") {
      start = i + 2;
      end = latex.find("\\]", start);
    } else if (latex[i] == '\\') {
      ++i;
      continue;
    } else if (latex[i] == '$') {
      for (std::size_t j = start; j < latex.size() && end == std::string_view::npos; ++j) {
        if (latex[j] == '\\') ++j;
        else if (latex[j] == '$') end = j;
      }
    } else {
      continue;
    }
    if (end == std::string_view::npos) break;
    formulas.emplace_back(latex.substr(start, end - start));
    i = latex[end] == '$' ? end : end + 1;
  }
  return formulas;
}

// Each formula of the export holds the author's symbols.
void ExpectTheAuthorsSymbols(const SetRun& run) {
  // Written otherwise and meaning the same, with the reason.
  static const std::map<std::string, std::string, std::less<>> kKnown = {
      {"x_{1}^{2}+x^2_3", "a base's subscript is written before its superscript"},
  };
  const std::vector<std::string> authored = FormulasOf(run.source);
  const std::vector<std::string> written = FormulasOf(run.latex);
  ASSERT_EQ(written.size(), authored.size()) << run.name;
  std::string changed;
  for (std::size_t i = 0; i < authored.size(); ++i) {
    if (MeaningTokens(authored[i]) != MeaningTokens(written[i]) && !kKnown.contains(authored[i])) {
      changed += authored[i] + "\n  written: " + written[i] + "\n";
    }
  }
  EXPECT_EQ(changed, "") << run.name;
}

// TeX's log of a run; the errors it names, "" when the run ended well.
std::string CompileErrors(const SetRun& run, const std::string& command, const std::vector<std::string>& set) {
  const int status = RunIn(run.folder, command + " -interaction=nonstopmode " + run.name + ".tex");
  const std::string errors = NamedErrors(tex_test::ReadFile(run.folder / (run.name + ".log")), run.latex, set);
  if (status != 0 && errors.empty()) return command + " ended with status " + std::to_string(status);
  return errors;
}

TEST(LatexFormulaSet, SchoolAndUniversityFormulasCompileWithPdfLatexAndComeBackAlike) {
  const std::vector<std::string> set = ReadSet(kSets / "formulas.txt");
  ASSERT_GE(set.size(), 100u);
  std::map<int, std::string> imported;
  const SetRun run =
      ImportAndExport("formulas", SetSource("article", set, true), converter::LatexEngine::PdfLatex, imported);
  for (std::size_t i = 0; i < set.size(); ++i) {
    EXPECT_TRUE(imported.contains(static_cast<int>(i) + 1)) << "no formula imported: " << set[i];
  }
  ExpectSameStructures(run, imported, set);
  ExpectTheAuthorsSymbols(run);
  if (!HasTool("pdflatex")) GTEST_SKIP() << "TeX Live is not installed";
  EXPECT_EQ(CompileErrors(run, "pdflatex", set), "") << "see " << (run.folder / "formulas.log");
}

TEST(LatexFormulaSet, JapaneseSentencesWithFormulasCompileWithPlatexAndComeBackAlike) {
  const std::vector<std::string> set = ReadSet(kSets / "formulas-ja.txt");
  ASSERT_GE(set.size(), 20u);
  std::map<int, std::string> imported;
  const SetRun run =
      ImportAndExport("japanese", SetSource("jarticle", set, false), converter::LatexEngine::Platex, imported);
  ExpectSameStructures(run, imported, set);
  ExpectTheAuthorsSymbols(run);
  if (!HasTool("platex") || !HasTool("dvipdfmx")) GTEST_SKIP() << "TeX Live is not installed";
  EXPECT_EQ(CompileErrors(run, "platex", set), "") << "see " << (run.folder / "japanese.log");
  EXPECT_EQ(RunIn(run.folder, "dvipdfmx japanese.dvi"), 0);
  EXPECT_TRUE(fs::exists(run.folder / "japanese.pdf"));
}

}  // namespace

namespace {

// The commands that formulas of a TeX text keep as TeX runs (each run's first command).
std::set<std::string> TexRunCommands(const std::string& tex) {
  std::set<std::string> commands;
  xml::Node body;
  if (!interpretTEXSTRtoXMLDOM(tex.c_str(), &body)) return commands;
  for (const xml::Node& formula : tex_test::Elements(body, u"mblock")) {
    for (const xml::Node& run : tex_test::Elements(formula, u"tex")) {
      const std::string source = Utf8(run.text());
      const std::size_t at = source.find('\\');
      if (at == std::string::npos) continue;
      std::size_t end = at + 1;
      while (end < source.size() && std::isalpha(static_cast<unsigned char>(source[end])) != 0) ++end;
      if (end > at + 1) commands.insert(source.substr(at, end - at));
    }
  }
  return commands;
}

// Every command that names a character of the code table (some entity's LaTeX form is
// that command) translates: the formulas of both sets keep none as TeX source, so that
// the editor reads them as the symbols, accents and alphabets they are.
TEST(LatexFormulaSet, NoFormulaKeepsAsSourceACommandTheTablesCarry) {
  std::set<std::string> carried;
  for (const std::string& name : converter::EntityFormNames()) {
    const converter::EntityForm* form = converter::FindEntityForm(name);
    if (form != nullptr && form->latexMath.size() > 1 && form->latexMath[0] == '\\' &&
        form->latexMath.find_first_of("{ ") == std::string::npos) {
      carried.insert(form->latexMath);
    }
  }
  ASSERT_GT(carried.size(), 300U);
  std::string kept;
  for (const auto& [file, displayed] : {std::pair<const char*, bool>{"formulas.txt", true}, {"formulas-ja.txt", false}}) {
    for (const std::string& line : ReadSet(kSets / file)) {
      for (const std::string& command : TexRunCommands(displayed ? "\\[" + line + "\\]" : line)) {
        if (carried.contains(command)) kept += std::string(file) + ": " + command + " in " + line + "\n";
      }
    }
  }
  EXPECT_EQ(kept, "");
}

}  // namespace
