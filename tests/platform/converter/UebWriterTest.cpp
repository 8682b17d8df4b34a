// Unified English Braille export: text against liblouis's own lou_translate, formulas
// against hand-checked UEB technical notation, every fixture within 40-cell lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/converter/Converter.h"
#include "tests/platform/converter/ConverterTestSupport.h"

namespace {

const auto* const kConverter = ::testing::AddGlobalTestEnvironment(new converter_test::ConverterEnvironment);

const std::filesystem::path kOutDir = std::filesystem::temp_directory_path() / "sayvane_ueb_test";

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The rows of a BRF file (CRLF line ends).
std::vector<std::string> Rows(const std::string& brf) {
  std::vector<std::string> rows;
  std::size_t start = 0;
  while (start < brf.size()) {
    const std::size_t end = brf.find("\r\n", start);
    EXPECT_NE(end, std::string::npos) << "a row without its line end";
    if (end == std::string::npos) break;
    rows.push_back(brf.substr(start, end - start));
    start = end + 2;
  }
  return rows;
}

// The document's BRF rows at the grade, loaded back from the exported file.
std::vector<std::string> Export(const std::string& bodyXml, int grade) {
  xml::Document document;
  EXPECT_TRUE(document.loadXML("<OrvaneDocument version=\"2.6\"><head/><body>" + bodyXml + "</body></OrvaneDocument>"));
  std::filesystem::create_directories(kOutDir);
  const std::filesystem::path file = kOutDir / "doc.brf";
  std::filesystem::remove(file);
  EXPECT_EQ(ConvertXMLtoUBC(document, file.string().c_str(), grade), 1);
  return Rows(ReadFile(file));
}

// liblouis's command-line translation of text with the table.
std::string LouTranslate(const std::string& table, const std::string& text) {
  const std::filesystem::path input = kOutDir / "lou_in.txt";
  std::filesystem::create_directories(kOutDir);
  std::ofstream(input) << text << "\n";
  const std::string command = "lou_translate --forward " + table + " < " + input.string();
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[256];
  std::size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// liblouis writes the lower form of braille ASCII (0x60-0x7F); the file has the standard
// upper form of the same cells.
std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 0x60 && c <= 0x7E) c = static_cast<char>(c - 0x20);
  }
  return text;
}

std::string Joined(const std::vector<std::string>& rows) {
  std::string text;
  for (const std::string& row : rows) text += (text.empty() ? "" : " ") + row;
  return text;
}

constexpr const char* kParagraph =
    "The knowledge of the world was gathered for children with great patience; "
    "they said it would be ready in 1998, but it took ever so much longer.";

TEST(UebWriterTest, EnglishTextMatchesLiblouisAtBothGrades) {
  for (int grade : {1, 2}) {
    SCOPED_TRACE(grade);
    const std::vector<std::string> rows = Export(std::string("<p>") + kParagraph + "</p>", grade);
    ASSERT_GT(rows.size(), 1u);  // the paragraph is longer than a line
    for (const std::string& row : rows) {
      EXPECT_LE(row.size(), 40u) << row;
      EXPECT_FALSE(row.empty());
      EXPECT_NE(row.back(), ' ');
    }
    const std::string expected = LouTranslate(grade == 1 ? "en-ueb-g1.ctb" : "en-ueb-g2.ctb", kParagraph);
    ASSERT_FALSE(expected.empty()) << "lou_translate did not run";
    EXPECT_EQ(Joined(rows), Upper(expected));
  }
}

// A symbol of six cells (not approximately equal, "_9`:) comes out of liblouis far longer
// than the input: the translation is asked again with more room and comes out whole,
// never cut inside a symbol.
TEST(UebWriterTest, LongTranslationIsNeverCut) {
  std::string text;
  for (int k = 0; k < 60; ++k) text += "\u2247";
  const std::vector<std::string> rows = Export("<p>" + text + "</p>", 2);
  ASSERT_FALSE(rows.empty());
  std::string joined;
  for (const std::string& row : rows) {
    EXPECT_LE(row.size(), 40u);
    joined += row;
  }
  EXPECT_EQ(joined, Upper(LouTranslate("en-ueb-g2.ctb", text)));
}

struct FormulaCase {
  const char* name;
  const char* mblock;
  const char* grade1;
  bool letters;  // in grade 2 the formula is then a grade 1 word
};

// Hand-checked UEB technical notation (braille ASCII, written in its lower form).
const FormulaCase kFormulas[] = {
    {"squares",
     "<munit>x<mlink type=\"rsup\"><munit>2</munit></mlink></munit><munit>+</munit>"
     "<munit>y<mlink type=\"rsup\"><munit>2</munit></mlink></munit><munit>=</munit>"
     "<munit>r<mlink type=\"rsup\"><munit>2</munit></mlink></munit>",
     "x9#b\"6y9#b\"7r9#b", true},
    {"fraction",
     "<munit entity=\"1\">frac<mlink type=\"upper\"><munit>a</munit><munit>+</munit><munit>b</munit></mlink>"
     "<mlink type=\"under\"><munit>c</munit></mlink></munit>",
     ";(a\"6b;/c;)", true},
    {"numeric fraction",
     "<munit entity=\"1\">frac<mlink type=\"upper\"><munit>1</munit></mlink><mlink type=\"under\"><munit>2</munit></mlink></munit>",
     "#a/b", false},
    {"root",
     "<munit entity=\"1\">sqrt<mlink type=\"under\"><munit>x</munit><munit>+</munit><munit>1</munit></mlink></munit>",
     "%x\"6#a+", true},
    {"root with index",
     "<munit entity=\"1\">sqrt<mlink type=\"upper\"><munit>3</munit></mlink><mlink type=\"under\"><munit>8</munit></mlink></munit>",
     "%9#c#h+", false},
    {"sum with limits",
     "<munit entity=\"1\">sum<mlink type=\"upper\"><munit>n</munit></mlink><mlink type=\"under\"><munit>k</munit>"
     "<munit>=</munit><munit>1</munit></mlink></munit><munit>k</munit>",
     ",.s.5<k\"7#a>.9nk", true},
    {"minus and a script of a script",
     "<munit>a</munit><munit>-</munit><munit>e<mlink type=\"rsup\"><munit>x</munit></mlink>"
     "<mlink type=\"rsup\" mode=\"2\"><munit>2</munit></mlink></munit><munit>3</munit>",
     "a\"-e9<x9#b>#c", true},
    {"bar over",
     "<munit entity=\"1\">overline<mlink type=\"under\"><munit>z</munit></mlink></munit>", "z:", true},
};

TEST(UebWriterTest, FormulasInTechnicalNotation) {
  for (const FormulaCase& formula : kFormulas) {
    SCOPED_TRACE(formula.name);
    const std::string p = std::string("<p><mblock>") + formula.mblock + "</mblock></p>";
    EXPECT_EQ(Export(p, 1), std::vector<std::string>{Upper(formula.grade1)});
    EXPECT_EQ(Export(p, 2), std::vector<std::string>{(formula.letters ? ";;" : "") + Upper(formula.grade1)});
  }
}

// A formula longer than a line breaks between symbols, with the continuation indicator,
// and never inside an indicator.
TEST(UebWriterTest, LongFormulaBreaksWithContinuation) {
  std::string block;
  for (int k = 0; k < 12; ++k) block += "<munit>x<mlink type=\"rsup\"><munit>2</munit></mlink></munit><munit>+</munit>";
  block += "<munit>1</munit>";
  const std::vector<std::string> rows = Export("<p><mblock>" + block + "</mblock></p>", 1);
  ASSERT_GT(rows.size(), 1u);
  std::string joined;
  for (std::size_t k = 0; k < rows.size(); ++k) {
    EXPECT_LE(rows[k].size(), 40u) << rows[k];
    if (k + 1 < rows.size()) {
      EXPECT_EQ(rows[k].back(), '"') << rows[k];
      // No break after the numeric indicator or the superscript indicator.
      ASSERT_GE(rows[k].size(), 2u);
      EXPECT_EQ(std::string("#9").find(rows[k][rows[k].size() - 2]), std::string::npos) << rows[k];
      EXPECT_NE(rows[k + 1].front(), 'B') << rows[k + 1];
      joined += rows[k].substr(0, rows[k].size() - 1);
    } else {
      joined += rows[k];
    }
  }
  std::string expected;
  for (int k = 0; k < 12; ++k) expected += "X9#B\"6";
  EXPECT_EQ(joined, expected + "#A");
}

TEST(UebWriterTest, RefusesBadGradeAndPathWithoutWriting) {
  xml::Document document;
  ASSERT_TRUE(document.loadXML("<OrvaneDocument><body><p>text</p></body></OrvaneDocument>"));
  std::filesystem::create_directories(kOutDir);
  const std::filesystem::path file = kOutDir / "refused.brf";
  std::filesystem::remove(file);
  EXPECT_EQ(ConvertXMLtoUBC(document, file.string().c_str(), 3), 0);
  EXPECT_EQ(ConvertXMLtoUBC(document, nullptr, 2), 0);
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_EQ(ConvertXMLtoUBC(document, (kOutDir / "no-such-folder" / "x.brf").string().c_str(), 2), 0);
}

TEST(UebWriterTest, EveryFixtureExportsWithinFortyCells) {
  std::filesystem::create_directories(kOutDir);
  for (const auto& fixture : converter_test::RoundtripFixtures()) {
    for (int grade : {1, 2}) {
      SCOPED_TRACE(fixture.filename().string() + " grade " + std::to_string(grade));
      const xml::Document document = converter_test::LoadDocument(fixture);
      const std::filesystem::path file = kOutDir / (fixture.stem().string() + ".brf");
      ASSERT_EQ(ConvertXMLtoUBC(document, file.string().c_str(), grade), 1);
      const std::string brf = ReadFile(file);
      for (const std::string& row : Rows(brf)) EXPECT_LE(row.size(), 40u) << row;
      for (char c : brf) EXPECT_TRUE(c == '\r' || c == '\n' || (c >= ' ' && c <= '~')) << int(c);
    }
  }
}

}  // namespace
