#include "texinterp/MathTokenizer.h"

#include <gtest/gtest.h>

#include <tuple>

#include "tests/texinterp/TokenizerFixture.h"
#include "texinterp/SourcePrepass.h"

namespace texinterp::test {
namespace {

// Reads a formula's tokens up to its end; kinds that keep the caller's token report "".
Tokens MathTokens(std::string_view source, std::size_t end) {
  Tokens tokens;
  std::string token;
  for (std::size_t pos = 0;;) {
    token.clear();
    const std::size_t before = pos;
    const int kind = nextMathToken(source, pos, end, token);
    if (kind == kMathEnd) break;
    EXPECT_GT(pos, before) << "no progress at " << before;
    if (pos <= before) break;
    tokens.emplace_back(kind, token);
  }
  return tokens;
}

struct MathCase {
  std::string source;
  Tokens expected;
};

using MathTokenizerTest = TokenizerTablesTest;

TEST_F(MathTokenizerTest, KindsOfTheTokenTable) {
  for (const auto& c : std::vector<MathCase>{
           {"x+1", {{kMathChar, "x"}, {kMathChar, "plus"}, {kMathChar, "1"}}},
           {"\\left( a \\right)", {{kMathSkip, "\\left"}, {kMathChar, "leftpar"}, {kMathSkip, " "}, {kMathChar, "a"},
                                   {kMathSkip, " "}, {kMathSkip, "\\right"}, {kMathChar, "rightpar"}}},
           {"\\displaystyle \\sum", {{kMathStyle, "\\displaystyle"}, {kMathLimitsOperator, "sum"}}},
           {"\\liminf x", {{kMathLimitsOperator, "\\liminf"}, {kMathChar, "x"}}},
           {"\\alpha\\,\\{\\%", {{kMathSymbol, "alpha"}, {kMathSymbol, "QuarterSpace"}, {kMathSymbol, "middleleftpar"},
                                  {kMathSymbol, "parcent"}}},
           {"\\int_0", {{kMathSymbol, "int"}, {kMathSpecial, "_"}, {kMathChar, "0"}}},
           {"\\sqrt [3]", {{kMathRoot, "\\sqrt"}, {kMathChar, "["}, {kMathChar, "3"}, {kMathChar, "]"}}},
           {"\\frac12", {{kMathFraction, "\\frac"}, {kMathChar, "1"}, {kMathChar, "2"}}},
           {"\\dfrac", {{kMathFraction, "\\dfrac"}}},
           // An accent the table does not name is a command like any other.
           {"\\hat x\\vec", {{kMathAccentAbove, "hat"}, {kMathChar, "x"}, {kMathCommand, "\\vec"}}},
           {"\\underline{", {{kMathAccentBelow, "underline"}, {kMathSpecial, "{"}}},
           {"\\mathrm {d}", {{kMathCommand, "\\mathrm"}, {kMathSkip, " "}, {kMathSpecial, "{"}, {kMathChar, "d"},
                             {kMathSpecial, "}"}}},
           {"a\\\\b", {{kMathChar, "a"}, {kMathForcedBreak, "\\\\"}, {kMathChar, "b"}}},
           {"\\fbox", {{kMathFbox, "\\fbox"}}},
           {"a\r\nb\nc\rd", {{kMathChar, "a"}, {kMathLineEnd, ""}, {kMathChar, "b"}, {kMathLineEnd, ""},
                             {kMathChar, "c"}, {kMathChar, "\r"}, {kMathChar, "d"}}},
           {"&#~_^}", {{0, "&"}, {0, "#"}, {0, "~"}, {0, "_"}, {0, "^"}, {0, "}"}}},
           {"{ a}", {{kMathSpecial, "{"}, {kMathChar, "a"}, {kMathSpecial, "}"}}},
           {"{ }_a", {{kMathLeftScripts, ""}, {kMathSpecial, "_"}, {kMathChar, "a"}}},
           {"!", {{kMathChar, "!"}}},
           {"\\alpha;", {{kMathSymbol, "alpha"}, {kMathChar, ";"}}},
           {"x$y", {{kMathChar, "x"}}},
           {"\\(", {{kMathCommand, "\\("}}},
       }) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(MathTokens(c.source, c.source.size()), c.expected);
  }
}

TEST_F(MathTokenizerTest, PositionAfterTheToken) {
  std::string token;
  std::size_t pos = 0;
  EXPECT_EQ(nextMathToken("{}^{14}C", pos, 8, token), kMathLeftScripts);
  EXPECT_EQ(pos, 2U);
  pos = 0;
  EXPECT_EQ(nextMathToken("\\mathrm{d}", pos, 10, token), kMathCommand);
  EXPECT_EQ(token, "\\mathrm");
  EXPECT_EQ(pos, 7U);
  // An environment opened inside a formula is a command; its name stays in the source.
  pos = 0;
  EXPECT_EQ(nextMathToken("\\begin{equation}", pos, 16, token), kMathCommand);
  EXPECT_EQ(token, "\\begin");
  EXPECT_EQ(pos, 6U);
  pos = 1;
  EXPECT_EQ(nextMathToken("$x$", pos, 3, token), kMathChar);
  EXPECT_EQ(nextMathToken("$x$", pos, 3, token), kMathEnd);
  EXPECT_EQ(pos, 2U);
}

// «$x\» read past the end of the text; a formula's end is never crossed either.
TEST_F(MathTokenizerTest, NoReadPastTheFormulaEnd) {
  EXPECT_EQ(MathTokens("$x\\", 3).size(), 0U);  // starts on the "$"
  std::string token;
  std::size_t pos = 1;
  EXPECT_EQ(nextMathToken("$x\\", pos, 3, token), kMathChar);
  EXPECT_EQ(nextMathToken("$x\\", pos, 3, token), kMathCommand);
  EXPECT_EQ(token, "\\");
  EXPECT_EQ(pos, 3U);
  EXPECT_EQ(nextMathToken("$x\\", pos, 3, token), kMathEnd);
  for (const auto& [source, end, expected] : std::vector<std::tuple<std::string, std::size_t, Tokens>>{
           {"x\\alpha$", 2, {{kMathChar, "x"}, {kMathCommand, "\\"}}},
           {"\\alphabet", 6, {{kMathSymbol, "alpha"}}},
           {"{}^", 2, {{kMathSpecial, "{"}, {kMathSpecial, "}"}}},
           {"\\sum  \n$$", 6, {{kMathLimitsOperator, "sum"}}},
           {"\r\n", 1, {{kMathChar, "\r"}}},
           {"a", 99, {{kMathChar, "a"}}},
           {"", 5, {}},
       }) {
    SCOPED_TRACE(source);
    EXPECT_EQ(MathTokens(source, end), expected);
  }
  pos = 4;
  EXPECT_EQ(nextMathToken("\\sum  \n$$", pos, 6, token), kMathSkip);
  EXPECT_EQ(pos, 5U);
}

TEST_F(MathTokenizerTest, WideCharactersAreOneRun) {
  for (const auto& c : std::vector<MathCase>{
           {"ボマソ表能x", {{kMathWideRun, "ボマソ表能"}, {kMathChar, "x"}}},
           {"x😀{表}", {{kMathChar, "x"}, {kMathWideRun, "😀"}, {kMathSpecial, "{"}, {kMathWideRun, "表"},
                        {kMathSpecial, "}"}}},
           {"\\alpha能\\\\", {{kMathSymbol, "alpha"}, {kMathWideRun, "能"}, {kMathForcedBreak, "\\\\"}}},
           {"\x83\\", {{kMathWideRun, "\x83"}, {kMathCommand, "\\"}}},
       }) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(MathTokens(c.source, c.source.size()), c.expected);
  }
  // A character cut by the formula's end is not read beyond it.
  EXPECT_EQ(MathTokens("表", 2), (Tokens{{kMathWideRun, "\xE8\xA1"}}));
}

TEST_F(MathTokenizerTest, VerbatimSpanIsOneToken) {
  const std::string open(1, kVerbatimOpen);
  const std::string close(1, kVerbatimClose);
  const std::string source = "x" + open + "\\verb|$|" + close + "y" + open + "{";
  EXPECT_EQ(MathTokens(source, source.size()),
            (Tokens{{kMathChar, "x"}, {kMathVerbatim, "\\verb|$|"}, {kMathChar, "y"}, {kMathVerbatim, "{"}}));
}

}  // namespace
}  // namespace texinterp::test
