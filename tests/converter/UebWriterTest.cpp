// Unified English Braille export: text against liblouis's own lou_translate, formulas
// against hand-checked UEB technical notation, every fixture within 40-cell lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "converter/Converter.h"
#include "platform/codetable/Glyphbank.h"
#include "platform/text/Encoding.h"
#include "tests/converter/ConverterTestSupport.h"

namespace {

const auto* const kConverter = ::testing::AddGlobalTestEnvironment(new converter_test::ConverterEnvironment);

// Per build tree, so that two builds running the suite at once keep apart.
const std::filesystem::path kOutDir = std::filesystem::path(SAYVANE_TEST_OUTPUT_DIR) / "ueb";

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
    EXPECT_EQ(Joined(rows), "  " + Upper(expected));  // the paragraph begins in cell 3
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
  EXPECT_EQ(joined, "  " + Upper(LouTranslate("en-ueb-g2.ctb", text)));
}

// Units of a formula, for the cases below.
std::string U(const std::string& text) { return "<munit>" + text + "</munit>"; }
std::string E(const std::string& name, const std::string& links = "") {
  return "<munit entity=\"1\">" + name + links + "</munit>";
}
std::string L(const std::string& type, const std::string& content) {
  return "<mlink type=\"" + type + "\">" + content + "</mlink>";
}
std::string Frac(const std::string& upper, const std::string& under) {
  return E("frac", L("upper", upper) + L("under", under));
}
std::string Sup(const std::string& base, const std::string& script) {
  return "<munit>" + base + L("rsup", script) + "</munit>";
}
std::string Sub(const std::string& base, const std::string& script) {
  return "<munit>" + base + L("rsub", script) + "</munit>";
}
std::string Math(const std::string& units) { return "<mblock>" + units + "</mblock>"; }
std::string Row(const std::string& cells) { return "<melem>" + cells + "</melem>"; }
std::string Array(const std::string& type, const std::string& rows) {
  return "<marray type=\"" + type + "\">" + rows + "</marray>";
}
std::string Number(const std::string& style, const std::string& content) {
  return "<box style=\"" + style + "\">" + content + "</box>";
}
const std::string kTab = E("Tab");

struct BrailleCase {
  const char* name;
  std::string body;  // the content of the document's body
  std::vector<std::string> grade1;
  std::vector<std::string> grade2;
};

// Hand-worked UEB (Rules of Unified English Braille 2013 and the Guidelines for Technical
// Material), in braille ASCII written in its lower form. A paragraph begins in cell 3.
// In grade 2 a symbols-sequence that a contraction could misread (letters, and the
// fraction, root, level and grouping indicators, which are contractions there) is a
// grade 1 word; a single letter takes the grade 1 symbol indicator. Text is liblouis's.
const std::vector<BrailleCase>& Cases() {
  static const std::vector<BrailleCase> cases = {
      // Fractions (Guidelines 7): general ( ./ ), simple numeric #a/b, and the complex
      // indicators (dot 6 before each) around a fraction holding a fraction.
      {"general fraction", "<p>" + Math(Frac(U("a") + U("+") + U("b"), U("c"))) + "</p>", {"  (a\"6b./c)"},
       {"  ;;(a\"6b./c)"}},
      {"numeric fraction", "<p>" + Math(Frac(U("1"), U("2"))) + "</p>", {"  #a/b"}, {"  #a/b"}},
      {"numeric fraction of two-digit numbers", "<p>" + Math(Frac(U("12"), U("25"))) + "</p>", {"  #ab/be"},
       {"  #ab/be"}},
      {"letter over digit", "<p>" + Math(Frac(U("x"), U("2"))) + "</p>", {"  (x./#b)"}, {"  ;;(x./#b)"}},
      {"sum over digit", "<p>" + Math(Frac(U("1") + U("+") + U("2"), U("3"))) + "</p>", {"  (#a\"6#b./#c)"},
       {"  ;;(#a\"6#b./#c)"}},
      {"complex fraction, numerator", "<p>" + Math(Frac(Frac(U("1"), U("x")), U("2"))) + "</p>",
       {"  ,((#a./x),./#b,)"}, {"  ;;,((#a./x),./#b,)"}},
      {"complex fraction over a numeric one", "<p>" + Math(Frac(Frac(U("1"), U("2")), U("3"))) + "</p>",
       {"  ,(#a/b,./#c,)"}, {"  ;;,(#a/b,./#c,)"}},
      {"complex fraction, denominator", "<p>" + Math(Frac(U("a"), Frac(U("b"), U("c")))) + "</p>",
       {"  ,(a,./(b./c),)"}, {"  ;;,(a,./(b./c),)"}},
      {"fraction then letter", "<p>" + Math(Frac(U("1"), U("2")) + U("x")) + "</p>", {"  #a/bx"}, {"  ;;#a/bx"}},
      {"numeric fraction then a", "<p>" + Math(Frac(U("1"), U("2")) + U("a")) + "</p>", {"  #a/b;a"},
       {"  ;;#a/b;a"}},
      // Roots (Guidelines 11): the radical and its termination are contractions in grade 2.
      {"square root", "<p>" + Math(E("sqrt", L("under", U("x") + U("+") + U("1")))) + "</p>", {"  %x\"6#a+"},
       {"  ;;%x\"6#a+"}},
      {"cube root", "<p>" + Math(E("sqrt", L("upper", U("3")) + L("under", U("8")))) + "</p>", {"  %9#c#h+"},
       {"  ;;%9#c#h+"}},
      // Levels (Guidelines 6): one item, grouped when more; back on the base level after.
      {"squares", "<p>" + Math(Sup("x", U("2")) + U("+") + Sup("y", U("2")) + U("=") + Sup("r", U("2"))) + "</p>",
       {"  x9#b\"6y9#b\"7r9#b"}, {"  ;;x9#b\"6y9#b\"7r9#b"}},
      {"grouped subscript", "<p>" + Math(Sub("a", U("n") + U("+") + U("1"))) + "</p>", {"  a5<n\"6#a>"},
       {"  ;;a5<n\"6#a>"}},
      {"letter a after a numeric subscript", "<p>" + Math(Sub("x", U("1")) + U("a")) + "</p>", {"  x5#a;a"},
       {"  ;;x5#a;a"}},
      {"script of a script",
       "<p>" +
           Math(U("a") + U("-") + "<munit>e" + L("rsup", U("x")) + "<mlink type=\"rsup\" mode=\"2\">" + U("2") +
                "</mlink></munit>" + U("3")) +
           "</p>",
       {"  a\"-e9<x9#b>#c"}, {"  ;;a\"-e9<x9#b>#c"}},
      // Primes (Guidelines 6.6) stay on the base level; the multiplication dot is "4.
      {"prime", "<p>" + Math("<munit>f" + L("rsup", E("prime")) + "</munit>" + U("(") + U("x") + U(")")) + "</p>",
       {"  f7\"<x\">"}, {"  ;;f7\"<x\">"}},
      {"double prime", "<p>" + Math("<munit>y" + L("rsup", E("prime") + E("prime")) + "</munit>") + "</p>",
       {"  y77"}, {"  ;;y77"}},
      {"typed apostrophe is a prime", "<p>" + Math(U("f") + U("'")) + "</p>", {"  f7"}, {"  ;;f7"}},
      {"centre dot", "<p>" + Math(U("a") + E("cdot") + U("b")) + "</p>", {"  a\"4b"}, {"  ;;a\"4b"}},
      {"times", "<p>" + Math(U("3") + E("times") + U("4")) + "</p>", {"  #c\"8#d"}, {"  #c\"8#d"}},
      {"sum with limits",
       "<p>" + Math(E("sum", L("upper", U("n")) + L("under", U("k") + U("=") + U("1"))) + U("k")) + "</p>",
       {"  ,.s.5<k\"7#a>.9nk"}, {"  ;;,.s.5<k\"7#a>.9nk"}},
      {"bar over", "<p>" + Math(E("overline", L("under", U("z")))) + "</p>", {"  z:"}, {"  ;;z:"}},
      // Function names stand a space apart from their argument, as in print, not from a
      // bracket or an operator.
      {"sine of x", "<p>" + Math(E("sin") + U("x")) + "</p>", {"  sin x"}, {"  ;;sin ;x"}},
      {"sine of bracket", "<p>" + Math(E("sin") + U("(") + U("x") + U(")")) + "</p>", {"  sin\"<x\">"},
       {"  ;;sin\"<x\">"}},
      {"sine squared", "<p>" + Math(E("sin", L("rsup", U("2"))) + U("x")) + "</p>", {"  sin9#b x"},
       {"  ;;sin9#b ;x"}},
      {"log base 2 of 8", "<p>" + Math(E("log", L("rsub", U("2"))) + U("8")) + "</p>", {"  log5#b #h"},
       {"  ;;log5#b #h"}},
      {"cos of a fraction", "<p>" + Math(E("cos") + Frac(U("x"), U("2"))) + "</p>", {"  cos (x./#b)"},
       {"  ;;cos ;;(x./#b)"}},
      {"limit",
       "<p>" + Math(E("lim", L("under", U("x") + E("rightarrow") + U("0"))) + U("f") + U("(") + U("x") + U(")")) +
           "</p>",
       {"  lim.5<x;|o#j> f\"<x\">"}, {"  ;;lim.5<x;|o#j> ;;f\"<x\">"}},
      {"function then operator", "<p>" + Math(E("sin") + U("+") + U("1")) + "</p>", {"  sin\"6#a"},
       {"  ;;sin\"6#a"}},
      // Arrays: a row a line, between the array's brackets, cells a space apart; the
      // brackets of more than one row are the enlarged grouping enclosures (dot 6 first).
      {"matrix in parentheses",
       "<p>" + Math(U("A") + U("=") + Array("parenthesis", Row(U("1") + kTab + U("2")) + Row(U("3") + kTab + U("4")))) +
           "</p>",
       {"  ,a\"7", ",\"<#a #b,\">", ",\"<#c #d,\">"}, {"  ;;,a\"7", ",\"<#a #b,\">", ",\"<#c #d,\">"}},
      {"matrix in brackets",
       "<p>" + Math(Array("bracket", Row(U("a") + kTab + U("b")) + Row(U("c") + kTab + U("d")))) + "</p>",
       {",.<a b,.>", ",.<c d,.>"}, {";;,.<a ;;b,.>", ";;,.<c ;;d,.>"}},
      {"determinant", "<p>" + Math(Array("vert", Row(U("1") + kTab + U("0")) + Row(U("0") + kTab + U("1")))) + "</p>",
       {",_|#a #j,_|", ",_|#j #a,_|"}, {",_|#a #j,_|", ",_|#j #a,_|"}},
      {"cases",
       "<p>" +
           Math(U("y") + U("=") + "<marray type=\"curly\" rightpar=\"empty\">" +
                Row(U("1") + kTab + U("x") + U(">") + U("0")) + Row(U("0") + kTab + U("x") + E("leq") + U("0")) +
                "</marray>") +
           "</p>",
       {"  y\"7", ",_<#a x`>#j", ",_<#j x_`<#j"}, {"  ;;y\"7", ",_<#a ;;x`>#j", ",_<#j ;;x_`<#j"}},
      {"matrix alone, a blank after it",
       "<p>" + Math(Array("parenthesis", Row(U("1")) + Row(U("2")))) + " </p><p>x</p>",
       {",\"<#a,\">", ",\"<#b,\">", "  x"}, {",\"<#a,\">", ",\"<#b,\">", "  ;x"}},
      {"matrix after text, text after it",
       "<p>so " + Math(Array("parenthesis", Row(U("1")) + Row(U("2")))) + " ok</p>",
       {"  so", ",\"<#a,\">", ",\"<#b,\">", "ok"}, {"  s", ",\"<#a,\">", ",\"<#b,\">", "ok"}},
      {"matrix in a matrix cell",
       "<p>" + Math(Array("parenthesis", Row(Array("bracket", Row(U("1")) + Row(U("2"))) + kTab + U("3")))) + "</p>",
       {"\"<,.<<#a> <#b>,.> #c\">"}, {";;\"<,.<<#a> ;;<#b>,.> #c\">"}},
      // Three symbols-sequences or more in grade 1 make a grade 1 passage (Rules 5.4).
      {"matrix in a script, a grade 1 passage",
       "<p>" + Math(Sup("M", Array("bracket", Row(U("1") + kTab + U("2")) + Row(U("3") + kTab + U("4"))))) +
           " here</p>",
       {"  ,m9,.<<#a #b> <#c #d>,.> here"}, {"  ;;;,m9,.<<#a #b> <#c #d>,.>;' \"h"}},
      {"written calculation, a number of two units",
       "<p>" + Math(Array("plus", Row(U("1") + U("2")) + Row(U("3") + U("4")))) + "</p>",
       {"#ab", "#cd"}, {"#ab", "#cd"}},
      {"function in a matrix cell", "<p>" + Math(Array("parenthesis", Row(E("cos") + U("x") + kTab + U("0")))) + "</p>",
       {"\"<cos x #j\">"}, {";;\"<cos ;x #j\">"}},
      // Equation numbers: in print's parentheses, a space apart from their formula.
      {"equation array with numbers",
       "<p>" +
           Math(Array("eqnarray",
                      Row(U("x") + U("+") + U("y") + kTab + U("=") + kTab + U("3") + Number("eqno", U("1"))) +
                          Row(U("x") + U("-") + U("y") + kTab + U("=") + kTab + U("1") + Number("eqno", U("2"))))) +
           "</p>",
       {"x\"6y\"7#c \"<#a\">", "x\"-y\"7#a \"<#b\">"}, {";;x\"6y\"7#c \"<#a\">", ";;x\"-y\"7#a \"<#b\">"}},
      {"number on the right", "<p>" + Math(U("y") + U("=") + U("b")) + Number("eqno", "3") + "</p>",
       {"  y\"7b \"<#c\">"}, {"  ;;y\"7b \"<#c\">"}},
      {"number on the left", "<p>" + Number("leqno", "2") + Math(U("y") + U("=") + U("2")) + "</p>",
       {"  \"<#b\"> y\"7#b"}, {"  \"<#b\"> ;;y\"7#b"}},
      {"number inside the formula", "<p>" + Math(U("a") + Number("eqno", U("4"))) + "</p>", {"  a \"<#d\">"},
       {"  ;a \"<#d\">"}},
      // Print scripts in text (Rules 3.24): level indicators, the word as a grade 1 word.
      {"water", "<p>H<sub>2</sub>O</p>", {"  ,h5#b,o"}, {"  ;;,h5#b,o"}},
      {"square metres in a sentence", "<p>area is m<sup>2</sup> here</p>", {"  area is m9#b here"},
       {"  >ea is ;;m9#b \"h"}},
      {"carbon dioxide", "<p>CO<sub>2</sub></p>", {"  ,,co5#b"}, {"  ;;,,co5#b"}},
      {"grouped text superscript", "<p>x<sup>n+1</sup></p>", {"  x9<n\"6#a>"}, {"  ;;x9<n\"6#a>"}},
      {"empty text superscript", "<p>a<sup></sup>b</p>", {"  ab"}, {"  ;;ab"}},
      // Emphasis (Rules 9): symbol, word, passage of three words or more, terminator.
      {"bold word", "<p>This is <b>bold</b> text</p>", {"  ,this is ^1bold text"}, {"  ,? is ^1bold text"}},
      {"italic word", "<p><i>continuity</i></p>", {"  .1continuity"}, {"  .13t9u;y"}},
      {"underlined word", "<p><u>see</u> it</p>", {"  _1see it"}, {"  _1see x"}},
      {"bold passage", "<p><b>one two three</b> four</p>", {"  ^7one two three^' four"},
       {"  ^7\"o two ?ree^' f\\r"}},
      {"two italic words", "<p><i>two words</i> here</p>", {"  .1two .1words here"}, {"  .1two .1^ws \"h"}},
      {"bold start of a word", "<p><b>bold</b>ness</p>", {"  ^1bold^'ness"}, {"  ^1bold^';s"}},
      {"italic end of a word", "<p>un<i>happy</i> day</p>", {"  un.1happy day"}, {"  un.1happy \"d"}},
      // Paragraphs begin in cell 3; a line break within one begins in cell 1.
      {"two paragraphs", "<p>one</p><p>two</p>", {"  one", "  two"}, {"  \"o", "  two"}},
      {"line break", "<p>one<br/>two</p>", {"  one", "two"}, {"  \"o", "two"}},
  };
  return cases;
}

// Where two rows first differ, cell by cell.
std::string FirstDifference(const std::string& actual, const std::string& expected) {
  std::size_t k = 0;
  while (k < actual.size() && k < expected.size() && actual[k] == expected[k]) ++k;
  return "first different cell: " + std::to_string(k + 1);
}

TEST(UebWriterTest, FormulasAndTextCellByCell) {
  for (const BrailleCase& item : Cases()) {
    for (int grade : {1, 2}) {
      SCOPED_TRACE(std::string(item.name) + ", grade " + std::to_string(grade));
      const std::vector<std::string> rows = Export(item.body, grade);
      const std::vector<std::string>& expected = grade == 1 ? item.grade1 : item.grade2;
      EXPECT_EQ(rows.size(), expected.size()) << Joined(rows);
      if (rows.size() != expected.size()) continue;
      for (std::size_t r = 0; r < rows.size(); ++r)
        EXPECT_EQ(rows[r], Upper(expected[r])) << FirstDifference(rows[r], Upper(expected[r]));
    }
  }
}

// A fraction the TeX import keeps in display style (a span around it) is brailled as
// the fraction alone: as a mixed number's part, inside a fraction, in a script.
TEST(UebWriterTest, DisplayStyleFractionsAsTheFractionsTheyAre) {
  const auto styled = [](const std::string& math) { return "<span displaystyle=\"true\">" + math + "</span>"; };
  const std::string half = Frac(U("1"), U("2"));
  const std::string sum = Frac(U("a") + U("+") + U("b"), U("c"));
  const std::vector<std::pair<std::string, std::string>> formulas = {
      {U("2") + styled(half), U("2") + half},
      {Frac(styled(half), U("3")), Frac(half, U("3"))},
      {Sup(U("e"), styled(sum)), Sup(U("e"), sum)},
      {U("x") + U("=") + styled(sum), U("x") + U("=") + sum},
  };
  for (const auto& [withSpan, without] : formulas) {
    for (int grade : {1, 2}) {
      EXPECT_EQ(Export("<p>" + Math(withSpan) + "</p>", grade), Export("<p>" + Math(without) + "</p>", grade))
          << without;
    }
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
  EXPECT_EQ(joined, "  " + expected + "#A");
}

// Characters no table covers, each with a sign of its own (UEB's first transcriber-
// defined symbol for the first met, its second for the next) and named in the closing
// transcriber's note by its Unicode name beside its sign, a line each, so that ⋯ and ∬
// in one file are told apart. In grade 2 the first sign in the note takes the grade 1
// symbol indicator, and the names are contracted text (liblouis's braille of them).
TEST(UebWriterTest, TranscriberNoteNamesEachSymbolWithItsOwnSign) {
  const std::string body = "<p>" + Math(Sub("x", U("1")) + U("+") + E("cdots") + U("+") + Sub("x", U("n"))) + "</p><p>" +
                           Math(E("iint") + U("f") + E("cdots")) + "</p>";
  for (int grade : {1, 2}) {
    SCOPED_TRACE(grade);
    const char* table = grade == 1 ? "en-ueb-g1.ctb" : "en-ueb-g2.ctb";
    const std::string first = grade == 1 ? "@#" : ";@#";
    const std::vector<std::string> rows = Export(body, grade);
    ASSERT_EQ(rows.size(), 4u) << Joined(rows);
    EXPECT_NE(rows[0].find("\"6@#\"6"), std::string::npos) << rows[0];  // a formula's word is grade 1 already
    EXPECT_NE(rows[1].find("^#F"), std::string::npos) << rows[1];
    EXPECT_NE(rows[1].find("@#"), std::string::npos) << rows[1];
    EXPECT_EQ(rows[2], "@.<" + first + " " + Upper(LouTranslate(table, "midline horizontal ellipsis")));
    EXPECT_EQ(rows[3], "^# " + Upper(LouTranslate(table, "double integral")) + "@.>");
  }
}

// A picture is described in a transcriber's note where it stands: its alternative text,
// else its title; one with neither leaves nothing, never its data.
TEST(UebWriterTest, PicturesAreDescribedInATranscribersNote) {
  const struct {
    const char* body;
    const char* description;
  } cases[] = {
      {"<p>See <img alt=\"a red dot\" title=\"Dot\" filename=\"a.png\">iVBORw0KGgo=</img></p>", "Image: a red dot"},
      {"<p>See <img title=\"Dot\" filename=\"a.png\">iVBORw0KGgo=</img></p>", "Image: Dot"},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> rows = Export(c.body, 1);
    ASSERT_EQ(rows.size(), 1u) << Joined(rows);
    EXPECT_EQ(rows[0], "  " + Upper(LouTranslate("en-ueb-g1.ctb", "See")) + " @.<" +
                           Upper(LouTranslate("en-ueb-g1.ctb", c.description)) + "@.>")
        << c.body;
  }
  EXPECT_EQ(Export("<p>See<img filename=\"a.png\">iVBORw0KGgo=</img></p>", 1),
            std::vector<std::string>{"  " + Upper(LouTranslate("en-ueb-g1.ctb", "See"))});
}

// The characters UEB writes as others (data/converter/ueb-equivalents.tsv), each record
// read: hexadecimal code points.
std::map<char32_t, std::u32string> UebEquivalents() {
  std::map<char32_t, std::u32string> equivalents;
  std::ifstream in(std::string(SAYVANE_SOURCE_DIR) + "/data/converter/ueb-equivalents.tsv");
  EXPECT_TRUE(in.is_open());
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string from, written;
    std::getline(fields, from, '\t');
    std::getline(fields, written, '\t');
    std::u32string characters;
    std::istringstream codes(written);
    for (std::string code; codes >> code;) characters += static_cast<char32_t>(std::stoul(code, nullptr, 16));
    EXPECT_FALSE(characters.empty()) << line;
    equivalents[static_cast<char32_t>(std::stoul(from, nullptr, 16))] = characters;
  }
  return equivalents;
}

// Every symbol of the code table (as the character the editor shows for it, or the
// characters UEB writes it as) that liblouis's UEB tables braille is written with that
// braille: a document of all of them has no transcriber's note, which would name any
// written with a transcriber-defined sign. The others each have a sign of their own,
// named in the note. liblouis's own lou_translate says which characters it knows.
TEST(UebWriterTest, EveryCodeTableSymbolLiblouisKnowsIsWrittenWithItsBraille) {
  const std::map<char32_t, std::u32string> equivalents = UebEquivalents();
  struct Symbol {
    std::string entity, style;
    char32_t character;
  };
  std::vector<Symbol> symbols;
  for (int i = 0; i < nCodeCount; ++i) {
    const tagCODEDATA& record = pCodeDatas[i];
    const std::string_view category = record.CategoryName();
    const char32_t character = record.dispChar != 0 ? record.dispChar : record.unicode;
    if (record.variantKind != CODEVAR_PLAIN || *record.entityName == '\0' || character < 0x20 ||
        (character >= 0x2028 && character <= 0x2029) || category == "Control Key" || category == "Structure" ||
        category == "Function" || category == "Accent")  // names and marks over a base, not symbols
      continue;
    symbols.push_back({record.entityName, record.styleName, character});
  }
  ASSERT_GT(symbols.size(), 500u);
  std::string characters;
  for (const Symbol& symbol : symbols) {
    const auto equivalent = equivalents.find(symbol.character);
    std::u16string utf16;
    for (char32_t c : equivalent == equivalents.end() ? std::u32string(1, symbol.character) : equivalent->second)
      text::AppendCodePoint(utf16, c);
    characters += (symbol.character == U'\\' ? "\\\\" : text::Utf16ToUtf8(utf16)) + "\n";  // lou_translate reads escapes
  }
  // A last line of its own keeps the answers of blank-like characters at the end.
  const std::string louis = LouTranslate("en-ueb-g1.ctb", characters + "z");
  std::vector<std::string> answers;
  std::istringstream lines(louis);
  for (std::string line; std::getline(lines, line);) answers.push_back(line);
  ASSERT_EQ(answers.size(), symbols.size() + 1) << "lou_translate did not answer a line for each character";
  std::string known, unknown;
  std::u32string unknownCharacters;
  for (std::size_t k = 0; k < symbols.size(); ++k) {
    const Symbol& symbol = symbols[k];
    const std::string paragraph = "<p><mblock><munit entity=\"1\"" +
                                  (symbol.style.empty() ? "" : " style=\"" + symbol.style + "\"") + ">" +
                                  symbol.entity + "</munit></mblock></p>";
    if (answers[k].find("'\\x") == std::string::npos) {
      known += paragraph;
    } else {  // liblouis's escape: no braille of its own
      unknown += paragraph;
      if (unknownCharacters.find(symbol.character) == std::u32string::npos) unknownCharacters += symbol.character;
    }
  }
  ASSERT_GT(known.size(), unknown.size());
  for (int grade : {1, 2}) {
    SCOPED_TRACE(grade);
    const std::string written = Joined(Export(known, grade));
    EXPECT_EQ(written.find("@.<"), std::string::npos) << "a note names symbols liblouis knows: "
                                                     << written.substr(std::min(written.find("@.<"), written.size()));
    // The rest: an entry of the note, its sign first, for each character.
    const std::vector<std::string> rows = Export(unknown, grade);
    const std::regex entry("^(@\\.<)?;?[@^_\".;,]+# .*");
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [&](const std::string& row) { return std::regex_match(row, entry); }),
              static_cast<std::ptrdiff_t>(unknownCharacters.size()));
  }
}

// A formula longer than a line breaks between two of its items, never inside one (a
// letter and its prime, a function name), and best before an operation or comparison
// sign; the pieces joined again are the formula unbroken. Each lead shifts the items
// across the end of the first row.
TEST(UebWriterTest, LongFormulaBreaksBetweenItemsBestBeforeASign) {
  for (int lead = 0; lead < 6; ++lead) {
    SCOPED_TRACE(lead);
    std::string units;
    for (int k = 0; k < lead; ++k) units += U("x");
    for (int k = 0; k < 12; ++k) units += U("a") + U("+");
    units += "<munit>f" + L("rsup", E("prime")) + "</munit>" + U("=") + E("sin") + U("y");
    for (int k = 0; k < 12; ++k) units += U("-") + U("b");
    const std::vector<std::string> rows = Export("<p>" + Math(units) + "</p>", 1);
    ASSERT_GT(rows.size(), 1u);
    std::string joined;
    for (std::size_t k = 0; k < rows.size(); ++k) {
      EXPECT_LE(rows[k].size(), 40u) << rows[k];
      // A row that ends in the continuation indicator goes on in the next row, which
      // begins with a sign (plus, minus, equals); any other row ended at a space.
      if (k + 1 < rows.size() && rows[k].ends_with("\"")) {
        joined += rows[k].substr(0, rows[k].size() - 1);
        EXPECT_TRUE(rows[k + 1].starts_with("\"6") || rows[k + 1].starts_with("\"-") || rows[k + 1].starts_with("\"7"))
            << rows[k + 1];
      } else {
        joined += rows[k] + (k + 1 < rows.size() ? " " : "");
      }
    }
    std::string expected = "  " + std::string(static_cast<std::size_t>(lead), 'X');
    for (int k = 0; k < 12; ++k) expected += "A\"6";
    expected += "F7\"7SIN Y";
    for (int k = 0; k < 12; ++k) expected += "\"-B";
    EXPECT_EQ(joined, expected);
  }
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
