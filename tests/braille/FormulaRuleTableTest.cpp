// tests/fixtures/braille/formulas.tsv: formulas worked by hand in Japanese mathematical
// braille, in Unified English Braille (grades 1 and 2) and in the Karlsruhe ASCII
// notation, each checked cell by cell against what the exports write of it. A formula is
// given as TeX (imported as the LaTeX import reads it) or, for what the TeX import does
// not make (arrays), as OML markup. See the file's head for its form.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "braille/DocumentBraille.h"
#include "converter/Converter.h"
#include "platform/text/Encoding.h"
#include "tests/converter/ConverterTestSupport.h"
#include "tests/texinterp/TexImport.h"

namespace {

namespace fs = std::filesystem;

const auto* const kConverter = ::testing::AddGlobalTestEnvironment(new converter_test::ConverterEnvironment);
const auto* const kInterpreter =
    ::testing::AddGlobalTestEnvironment(new tex_test::InterpreterLibrary("braille-formula-rule-table"));

const fs::path kOutput = fs::path(SAYVANE_TEST_OUTPUT_DIR) / "braille-formula-rule-table";

// One record of the table: "-" in a column leaves that notation unchecked.
struct Formula {
  int line = 0;
  std::string source;  // TeX, or OML markup of the formula's content when it begins with '<'
  std::string japanese, grade1, grade2, kams;
};

std::vector<Formula> LoadFormulas() {
  std::ifstream in(fs::path(SAYVANE_FIXTURES_DIR) / "braille/formulas.tsv");
  std::vector<Formula> formulas;
  std::string row;
  for (int line = 1; std::getline(in, row); ++line) {
    if (!row.empty() && row.back() == '\r') row.pop_back();
    if (row.empty() || row[0] == '#') continue;
    std::istringstream columns(row);
    Formula f;
    f.line = line;
    std::getline(columns, f.source, '\t');
    std::getline(columns, f.japanese, '\t');
    std::getline(columns, f.grade1, '\t');
    std::getline(columns, f.grade2, '\t');
    std::getline(columns, f.kams);
    formulas.push_back(std::move(f));
  }
  return formulas;
}

// A document of one paragraph holding the formula alone.
xml::Document FormulaDocument(const std::string& source) {
  if (!source.empty() && source[0] == '<') return converter_test::ParseBody("<p><mblock>" + source + "</mblock></p>");
  xml::Node body;
  EXPECT_TRUE(interpretTEXSTRtoXMLDOM(("$" + source + "$").c_str(), &body)) << source;
  std::string paragraphs;
  for (xml::Node p = body.firstChild(); p; p = p.nextSibling()) paragraphs += tex_test::Utf8(p.xml());
  return converter_test::ParseBody(paragraphs);
}

// Braille ASCII (upper form) as Unicode braille cells, the way the table writes them.
std::string AsciiToCells(const std::string& ascii) {
  static constexpr std::string_view kBrailleAscii =
      " A1B'K2L@CIF/MSP\"E3H9O6R^DJG>NTQ,*5<-U8V.%[$+X!&;:4\\0Z7(_?W]#Y)=";
  std::string cells;
  for (char c : ascii) {
    const std::size_t dots = kBrailleAscii.find(c);
    text::AppendCodePoint(cells, dots == std::string_view::npos ? U'?' : U'\u2800' + static_cast<char32_t>(dots));
  }
  return cells;
}

// The rows of a written file (LF or CR LF ends), the paragraph's indent taken off its
// first row, each converted, joined by one ASCII space.
std::string Rows(const std::string& text, std::string_view indent, std::string (*convert)(const std::string&)) {
  std::string joined;
  std::istringstream lines(text);
  bool first = true;
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (first && line.starts_with(indent)) line.erase(0, indent.size());
    joined += (first ? "" : " ") + convert(line);
    first = false;
  }
  return joined;
}

std::string AsItStands(const std::string& line) { return line; }

std::string Japanese(const xml::Document& document) {
  const braille::DocumentBrailleResult result = braille::DocumentToJapaneseBraille(document);
  EXPECT_TRUE(result.ok()) << result.error;
  std::string joined;
  for (const std::u32string& line : result.lines) {
    std::string utf8;
    for (char32_t c : line) text::AppendCodePoint(utf8, c);
    joined += (joined.empty() ? "" : " ") + utf8;
  }
  const std::string indent = "\u2800\u2800";
  return joined.starts_with(indent) ? joined.substr(indent.size()) : joined;
}

std::string Ueb(const xml::Document& document, int grade) {
  fs::create_directories(kOutput);
  const fs::path file = kOutput / "formula.brf";
  fs::remove(file);
  EXPECT_EQ(ConvertXMLtoUBC(document, file.c_str(), grade), 1);
  return Rows(converter_test::ReadBytes(file), "  ", AsciiToCells);
}

std::string Kams(const xml::Document& document) {
  fs::create_directories(kOutput);
  const fs::path file = kOutput / "formula.txt";
  fs::remove(file);
  EXPECT_EQ(ConvertXMLtoKAMS(document, file.c_str()), 1);
  return Rows(converter_test::ReadBytes(file), "", AsItStands);
}

// Where two texts of cells first differ, counted in characters.
std::string FirstDifference(const std::string& actual, const std::string& expected) {
  std::size_t a = 0, e = 0, cell = 1;
  while (a < actual.size() && e < expected.size() &&
         text::NextCodePoint(std::string_view(actual), a) == text::NextCodePoint(std::string_view(expected), e))
    ++cell;
  return "first different cell: " + std::to_string(cell);
}

TEST(FormulaRuleTable, EveryNotationCellByCell) {
  const std::vector<Formula> formulas = LoadFormulas();
  ASSERT_FALSE(formulas.empty()) << "the formula table was not read";
  for (const Formula& f : formulas) {
    SCOPED_TRACE("formulas.tsv line " + std::to_string(f.line) + ": " + f.source);
    const xml::Document document = FormulaDocument(f.source);
    const auto check = [](const char* notation, const std::string& actual, const std::string& expected) {
      if (expected == "-") return;
      EXPECT_EQ(actual, expected) << notation << ", " << FirstDifference(actual, expected);
    };
    check("Japanese", Japanese(document), f.japanese);
    check("UEB grade 1", Ueb(document, 1), f.grade1);
    check("UEB grade 2", Ueb(document, 2), f.grade2);
    check("KAMS", Kams(document), f.kams);
  }
}

}  // namespace
