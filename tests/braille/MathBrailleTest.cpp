// Japanese mathematical braille of formulas: hand-worked formulas compared cell by
// cell, the symbol table against the code table, and symbols with no braille.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "braille/KanaBraille.h"
#include "braille/MathBraille.h"
#include "platform/codetable/Glyphbank.h"
#include "platform/text/Encoding.h"
#include "platform/xml/Dom.h"
#include "tests/support/OmlSnippets.h"

namespace {

class CodeTableEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { ASSERT_EQ(GlyphbankPack_Initialize(), 1) << GlyphbankPack_LastError(); }
  void TearDown() override { GlyphbankPack_Terminate(); }
};
const auto* const kCodeTable = ::testing::AddGlobalTestEnvironment(new CodeTableEnvironment);

// Cells from compact dot groups: "56 1346" is dots 5-6 then 1-3-4-6; "0" is a blank and
// "/" the line break between the rows of an array (the blanks after it put a row under
// the first, whose formula indicator moves it one cell on).
std::u32string Dots(std::string_view groups) {
  std::u32string cells;
  std::size_t start = 0;
  while (start < groups.size()) {
    std::size_t end = groups.find(' ', start);
    if (end == std::string_view::npos) end = groups.size();
    const std::string_view group = groups.substr(start, end - start);
    if (group == "/") cells += braille::kFormulaLineBreak;
    else if (!group.empty()) cells += braille::CellFromDots(group);
    start = end + 1;
  }
  return cells;
}

// Readable dots of cells, for failure messages: "56 1346 0 / ...".
std::string Readable(const std::u32string& cells) {
  std::string out;
  for (char32_t c : cells) {
    if (!out.empty()) out += ' ';
    if (c == braille::kFormulaLineBreak) {
      out += '/';
      continue;
    }
    const unsigned bits = static_cast<unsigned>(c - 0x2800);
    if (bits == 0) out += '0';
    for (int dot = 0; dot < 6; ++dot) {
      if ((bits & (1U << dot)) != 0) out += static_cast<char>('1' + dot);
    }
  }
  return out;
}

using namespace test_support::oml;

struct Converted {
  braille::MathBrailleResult result;
  bool parsed = false;
};

Converted Convert(const std::string& math, const braille::MathBrailleOptions& options = {}) {
  xml::Document document;
  document.setPreserveWhiteSpace(true);
  Converted converted;
  converted.parsed = document.loadXML(std::string_view("<mblock>" + math + "</mblock>"));
  if (converted.parsed) converted.result = braille::FormulaToJapaneseBraille(document.documentElement(), options);
  return converted;
}

TEST(MathBrailleTest, HandWorkedFormulas) {
  const std::string matrix = "<marray type=\"parenthesis\"><melem>" + U("1") + E("Tab") + U("2") + "</melem><melem>" +
                             U("3") + E("Tab") + U("4") + "</melem></marray>";
  const struct {
    const char* what;
    std::string math;
    const char* dots;
  } cases[] = {
      {"x²+y²=r²", S("x", "rsup", U("2")) + U("+") + S("y", "rsup", U("2")) + U("=") + S("r", "rsup", U("2")),
       "56 1346 45 3456 12 26 13456 45 3456 12 25 25 1235 45 3456 12"},
      {"a/b", E("frac", L("upper", U("a")) + L("under", U("b"))), "56 12356 1 34 12 23456"},
      {"1/2", E("frac", L("upper", U("1")) + L("under", U("2"))), "56 12356 3456 1 34 3456 12 23456"},
      {"√(x+1)", E("sqrt", L("under", U("x") + U("+") + U("1"))), "56 345 236 1346 26 3456 1 356"},
      {"√x", E("sqrt", L("under", U("x"))), "56 345 1346"},
      {"∛8", E("sqrt", L("upper", U("3")) + L("under", U("8"))), "56 12456 3456 14 345 3456 125"},
      {"∑_{k=1}^{n} k", E("sum", L("under", U("k") + U("=") + U("1")) + L("upper", U("n"))) + U("k"),
       "56 46 234 56 236 13 25 25 3456 1 356 45 1345 0 13"},
      {"∫_0^1 x dx", E("int", L("under", U("0")) + L("upper", U("1"))) + U("x") + U("d") + U("x"),
       "56 2346 56 3456 245 45 3456 1 0 1346 145 1346"},
      {"lim_{x→0}", E("lim", L("under", U("x") + E("rightarrow") + U("0"))),
       "56 123 24 134 56 236 1346 0 25 135 0 3456 245 356"},
      {"sin x", E("sin") + U("x"), "56 234 24 1345 0 1346"},
      {"sin 30", E("sin") + U("3") + U("0"), "56 234 24 1345 3456 14 245"},
      {"2a: a letter a..j after a number", U("2") + U("a"), "3456 12 56 1"},
      {"2x", U("2") + U("x"), "3456 12 1346"},
      {"3.14", U("3") + U(".") + U("1") + U("4"), "3456 14 2 1 145"},
      {"capital", U("A"), "56 6 1"},
      {"double capital", U("A") + U("B"), "56 6 6 1 12"},
      {"double capital in one unit, then a letter", U("AB") + U("c"), "56 6 6 1 12 14"},
      {"styled letters as plain", U("\xF0\x9D\x91\xA5") + "<munit entity=\"1\" bold=\"1\">A</munit>", "56 1346 6 1"},
      {"Greek by name", E("alpha") + E("Omega"), "56 4 1 46 2456"},
      {"Greek by character", U("\xCE\xB8"), "56 4 1456"},
      {"a₁ lowered digits", S("a", "rsub", U("1")), "56 1 2"},
      {"x₁₂", S("x", "rsub", U("1") + U("2")), "56 1346 2 23"},
      {"x_n", S("x", "rsub", U("n")), "56 1346 56 1345"},
      {"x^{n+1}", S("x", "rsup", U("n") + U("+") + U("1")), "56 1346 45 236 1345 26 3456 1 356"},
      {"2×2 matrix", matrix, "56 234 3456 1 0 3456 12 156 / 0 126 3456 14 0 3456 145 345"},
      {"text inside a formula", U("x") + U("かつ") + U("y"), "56 1346 2356 16 1345 2356 13456"},
      {"x ≦ y", U("x") + E("leqq") + U("y"), "56 1346 235 235 13456"},
      {"A ∩ B", U("A") + E("cap") + U("B"), "56 6 1 0 146 0 6 12"},
      {"vector a", E("vec", L("upper", U("a"))), "56 4 25 135 1"},
      {"equation number", U("E") + "<box style=\"eqno\">1</box>", "56 6 15 0 236 3456 1 356"},
      {"e^{x^2}: a script with a script of its own is bracketed",
       "<munit>e" + L("rsup", U("x")) + "<mlink type=\"rsup\" mode=\"2\">" + U("2") + "</mlink></munit>",
       "56 15 45 236 1346 45 3456 12 356"},
      {"x^{-1}", S("x", "rsup", U("-") + U("1")), "56 1346 45 236 35 3456 1 356"},
      {"sin² x", E("sin", L("rsup", U("2"))) + U("x"), "56 234 24 1345 45 3456 12 0 1346"},
      {"left subscript nCr", "<munit>C" + L("lsub", U("n")) + L("rsub", U("r")) + "</munit>",
       "56 5 56 1345 6 14 56 1235"},
      {"char elements by name and by character", U("a") + "<char>leq</char>" + U("b") + "<char>&#x2265;</char>" + U("c"),
       "56 1 235 235 12 256 256 14"},
      {"n! and a prime", U("n") + U("!") + S("f", "rsup", E("prime")),  "56 1345 56 235 124 45 36"},
      {"therefore", E("therefore") + U("x"), "56 34 3 0 0 1346"},
      // A run of capitals (a segment's name) is one item.
      {"overline AB", E("overline", L("upper", U("A") + U("B"))), "56 4 14 6 6 1 12"},
      {"overline a+b", E("overline", L("upper", U("a") + U("+") + U("b"))), "56 4 14 236 1 26 12 356"},
      {"one-row matrix", "<marray type=\"parenthesis\"><melem>" + U("1") + E("Tab") + U("2") + "</melem></marray>",
       "56 236 3456 1 0 3456 12 356"},
      {"aligned equations without brackets",
       "<marray><melem>" + U("x") + U("=") + U("1") + "</melem><melem>" + U("y") + U("=") + U("2") + "</melem></marray>",
       "56 1346 25 25 3456 1 / 0 13456 25 25 3456 12"},
      {"determinant", "<marray type=\"vert\"><melem>" + U("a") + E("Tab") + U("b") + "</melem><melem>" + U("c") +
           E("Tab") + U("d") + "</melem></marray>",
       "56 1256 1 0 12 1256 / 0 1256 14 0 145 1256"},
      {"(a+b)", "<marray type=\"parenthesis\"><melem>" + U("a") + U("+") + U("b") + "</melem></marray>",
       "56 236 1 26 12 356"},
  };
  for (const auto& c : cases) {
    const Converted converted = Convert(c.math);
    ASSERT_TRUE(converted.parsed) << c.what;
    EXPECT_EQ(Readable(converted.result.cells), Readable(Dots(c.dots))) << c.what;
    EXPECT_TRUE(converted.result.ok()) << c.what;
  }
}

// Faults once met, each with the formula that showed it.
TEST(MathBrailleTest, RegressionFormulas) {
  const auto column = [](const std::string& top, const std::string& bottom) {
    return "<marray type=\"parenthesis\"><melem>" + top + "</melem><melem>" + bottom + "</melem></marray>";
  };
  const auto bars = [](const char* type, const std::string& content) {
    return std::string("<marray type=\"") + type + "\"><melem>" + content + "</melem></marray>";
  };
  const struct {
    const char* what;
    std::string math;
    const char* dots;
  } cases[] = {
      // A decimal point keeps the number open however it is typed.
      {"3.14 with the period entity", U("3") + E("period") + U("1") + U("4"), "3456 14 2 1 145"},
      {"3.14 with a period char element", U("3") + "<char>period</char>" + U("1") + U("4"), "3456 14 2 1 145"},
      // A binomial coefficient is the combination nCk on the formula's own line.
      {"binomial n over k, then more", column(U("n"), U("k")) + U("=") + U("1"),
       "56 5 56 1345 6 14 56 13 25 25 3456 1"},
      {"binomial 5 over 2", column(U("5"), U("2")), "56 5 56 3456 15 6 14 23"},
      {"binomial n+1 over k", column(U("n") + U("+") + U("1"), U("k")),
       "56 5 56 236 1345 26 3456 1 356 6 14 56 13"},
      // Symbols that had no braille.
      {"ddot", E("ddot", L("upper", U("x"))), "56 4 3 3 1346"},
      {"mid", U("a") + E("mid") + U("b"), "56 1 0 1256 0 12"},
      {"setminus", U("A") + E("setminus") + U("B"), "56 6 1 0 456 16 0 6 12"},
      {"equilibrium arrow by character", U("A") + U("\xE2\x87\x8C") + U("B"), "56 6 1 0 25 135 246 25 0 6 12"},
      {"up arrow", U("x") + E("uparrow"), "56 1346 0 45 25 135"},
      {"down arrow by character", U("x") + U("\xE2\x86\x93"), "56 1346 0 56 25 135"},
      {"not", E("neg") + U("p"), "56 46 35 1234"},
      {"and by character, or by name", U("p") + U("\xE2\x88\xA7") + U("q") + E("vee") + U("r"),
       "56 1234 0 5 146 0 12345 0 5 346 0 1235"},
      // One capital with a script of its own takes the single capital sign.
      {"H2O", S("H", "rsub", U("2")) + U("O"), "56 6 125 23 6 135"},
      {"CO2", U("C") + S("O", "rsub", U("2")), "56 6 6 14 135 23"},
      {"H2SO4", S("H", "rsub", U("2")) + U("S") + S("O", "rsub", U("4")), "56 6 125 23 6 6 234 135 256"},
      // Absolute values side by side are told from a norm.
      {"|a||b| as arrays", bars("vert", U("a")) + bars("vert", U("b")), "56 1256 1 1256 1256 12 1256"},
      {"|a||b| as characters", U("|") + U("a") + U("|") + U("|") + U("b") + U("|"), "56 1256 1 1256 1256 12 1256"},
      {"norm as an array", bars("norm", U("v")), "56 456 1256 1236 456 1256"},
      {"norm as characters", U("\xE2\x80\x96") + U("v") + U("\xE2\x80\x96"), "56 456 1256 1236 456 1256"},
      {"norm by entity", E("Vert") + U("v") + E("Vert"), "56 456 1256 1236 456 1256"},
      {"a fraction in TeX's display style",
       "<span displaystyle=\"true\">" + E("frac", L("upper", U("a")) + L("under", U("b"))) + "</span>",
       "56 12356 1 34 12 23456"},
      {"norm of a matrix", "<marray type=\"norm\"><melem>" + U("a") + E("Tab") + U("b") + "</melem><melem>" + U("c") +
           E("Tab") + U("d") + "</melem></marray>",
       "56 456 1256 1 0 12 456 1256 / 0 456 1256 14 0 145 456 1256"},
  };
  for (const auto& c : cases) {
    const Converted converted = Convert(c.math);
    ASSERT_TRUE(converted.parsed) << c.what;
    EXPECT_EQ(Readable(converted.result.cells), Readable(Dots(c.dots))) << c.what;
    EXPECT_TRUE(converted.result.ok()) << c.what << ": " << text::Utf16ToUtf8(converted.result.unconverted);
  }
}

// A fraction the TeX import keeps in display style (a span around it) is brailled as
// the fraction alone: as a mixed number's part, inside a fraction, in a script.
TEST(MathBrailleTest, DisplayStyleFractionsAsTheFractionsTheyAre) {
  const auto styled = [](const std::string& math) { return "<span displaystyle=\"true\">" + math + "</span>"; };
  const auto frac = [](const std::string& upper, const std::string& under) {
    return E("frac", L("upper", upper) + L("under", under));
  };
  const std::string half = frac(U("1"), U("2"));
  const std::string sum = frac(U("a") + U("+") + U("b"), U("c"));
  const std::vector<std::pair<std::string, std::string>> formulas = {
      {U("2") + styled(half), U("2") + half},
      {frac(styled(half), U("3")), frac(half, U("3"))},
      {S("e", "rsup", styled(sum)), S("e", "rsup", sum)},
      {U("x") + U("=") + styled(sum), U("x") + U("=") + sum},
  };
  for (const auto& [withSpan, without] : formulas) {
    EXPECT_EQ(Readable(Convert(withSpan).result.cells), Readable(Convert(without).result.cells)) << without;
  }
}

TEST(MathBrailleTest, FormulaIndicatorOnRequest) {
  braille::MathBrailleOptions options;
  options.formulaIndicator = false;
  EXPECT_EQ(Readable(Convert(U("x") + U("+") + U("1"), options).result.cells), Readable(Dots("1346 26 3456 1")));
}

TEST(MathBrailleTest, UnknownSymbolIsTheFullCellAndListed) {
  const Converted byName = Convert(U("x") + E("clubsuit") + U("y"));
  EXPECT_EQ(Readable(byName.result.cells), Readable(Dots("56 1346 123456 13456")));
  EXPECT_EQ(byName.result.unconverted, u"clubsuit");
  const Converted byCharacter = Convert(U("\xE2\x98\x83"));  // a snowman
  EXPECT_EQ(Readable(byCharacter.result.cells), Readable(Dots("56 123456")));
  EXPECT_EQ(byCharacter.result.unconverted, u"\u2603");
  EXPECT_FALSE(byCharacter.result.ok());
  // A kanji has no reading here: the full cell between the text marks.
  const Converted kanji = Convert(U("x") + U("\xE8\xA7\xA3"));
  EXPECT_EQ(Readable(kanji.result.cells), Readable(Dots("56 1346 2356 123456 2356")));
  EXPECT_EQ(kanji.result.unconverted, u"\u89E3");
}

// Every entity key of the symbol table names an entity of the code table (a mistyped
// key would never be found); keys of one character are characters.
TEST(MathBrailleTest, TableKeysAreEntitiesOfTheCodeTable) {
  std::ifstream file(std::string(SAYVANE_SOURCE_DIR) + "/data/braille/ja-math.tsv", std::ios::binary);
  ASSERT_TRUE(file.is_open());
  std::stringstream bytes;
  bytes << file.rdbuf();
  const std::string table = bytes.str();
  std::size_t start = 0;
  int entities = 0;
  while (start < table.size()) {
    std::size_t end = table.find('\n', start);
    if (end == std::string_view::npos) end = table.size();
    const std::string_view line = std::string_view(table).substr(start, end - start);
    start = end + 1;
    if (line.empty() || line.front() == '#') continue;
    const std::string key(line.substr(0, line.find('\t')));
    ASSERT_NE(line.find('\t'), std::string_view::npos) << line;
    std::size_t pos = 0;
    text::NextCodePoint(std::string_view(key), pos);
    if (pos == key.size()) continue;  // one character
    ++entities;
    EXPECT_NE(FindEntity(key.c_str(), 0, 0, nullptr, 0), nullptr) << key;
  }
  EXPECT_GT(entities, 150);
}

// Every Greek letter and function name of the code table has its braille.
TEST(MathBrailleTest, EveryGreekLetterAndFunctionOfTheCodeTable) {
  int checked = 0;
  for (int i = 0; i < nCodeCount; ++i) {
    const tagCODEDATA& record = pCodeDatas[i];
    const std::string_view category = record.CategoryName();
    if (category != "Greek" && category != "Function") continue;
    const std::string name = record.entityName;
    if (name == "digamma") continue;  // no letter of the notation
    const Converted converted = Convert(E(name));
    EXPECT_TRUE(converted.result.ok()) << name;
    EXPECT_FALSE(converted.result.cells.empty()) << name;
    ++checked;
  }
  EXPECT_GT(checked, 100);
}

}  // namespace
