#include "texinterp/SourcePrepass.h"

#include <gtest/gtest.h>

#include "tests/texinterp/TokenizerFixture.h"
#include "texinterp/TextTokenizer.h"

namespace texinterp::test {
namespace {

std::string Prepared(std::string_view source) {
  std::string out = "kept:";
  prepareTexSource(source, 0, source.size(), out);
  EXPECT_EQ(out.substr(0, 5), "kept:");
  return out.substr(5);
}

// Writes the marks visibly: "<" for the opening mark, ">" for the closing one.
std::string Shown(std::string text) {
  for (char& c : text) {
    if (c == kVerbatimOpen) c = '<';
    if (c == kVerbatimClose) c = '>';
  }
  return text;
}

TEST(SourcePrepassTest, VerbSpansAreMarked) {
  for (const auto& [source, expected] : std::vector<std::pair<std::string, std::string>>{
           {"x \\verb|a{b|y", "x <\\verb|a{b|>y"},
           {"\\verb a", "\\verb a"},
           {"\\verb  a", "\\verb  a"},
           {"\\verbx|", "\\verbx|"},
           {"\\verbatim", "\\verbatim"},
           {"\\verb0a0 \\verb1a1", "<\\verb0a0> <\\verb1a1>"},
           {"\\verb*|a b|c", "<\\verb*|a b|>c"},
           {"\\verb|a|\\verb+b+", "<\\verb|a|><\\verb+b+>"},
           {"\\verb|{|} x", "<\\verb|{|>} x"},
           // Left open: the span ends before the line end, which stays a line end.
           {"\\verb|ab\ncd", "<\\verb|ab>\ncd"},
           {"\\verb|ab\r\ncd", "<\\verb|ab>\r\ncd"},
           {"a \\verb|{", "a <\\verb|{>"},
           {"\\verb", "\\verb"},
           {"\\verb*", "\\verb*"},
           // "\\" is a line break: the "verb" after it is text.
           {"\\\\verb|x|", "\\\\verb|x|"},
           {"\\\\\\verb|x|", "\\\\<\\verb|x|>"},
           {"表\\verb|ボ|能", "表<\\verb|ボ|>能"},
           {"\\verb\xE8\xA1\xA8x\xE8\xA1\xA8", "\\verb\xE8\xA1\xA8x\xE8\xA1\xA8"},
       }) {
    SCOPED_TRACE(source);
    EXPECT_EQ(Shown(Prepared(source)), expected);
  }
}

// «\verb* \verb* ,» lost its spaces: the span was left unmarked and read as TeX. LaTeX
// passes over spaces after \verb and \verb*, so the delimiter is the byte after them.
TEST(SourcePrepassTest, SpacesBeforeTheVerbDelimiterArePassedOver) {
  EXPECT_EQ(Shown(Prepared("\\verb |a  b| \\verb*  +x  y+ \\verb* \\verb* ,\nz")),
            "<\\verb |a  b|> <\\verb*  +x  y+> <\\verb* \\verb* ,>\nz");
}

// amsldoc's «|\sqrt|» printed "$\sqrt$": the class makes "|" a short verbatim
// character, as \MakeShortVerb does, and the span is kept as it stands.
TEST(SourcePrepassTest, ShortVerbatimSpansAreMarked) {
  const auto prepared = [](std::string_view source, std::string_view shortVerbs) {
    std::string out;
    prepareTexSource(source, 0, source.size(), out, shortVerbs);
    return Shown(out);
  };
  EXPECT_EQ(prepared("(|\\sqrt||[\\beta]{k}|) a|b", "|"), "(<|\\sqrt|><|[\\beta]{k}|>) a|b");
  EXPECT_EQ(prepared("$\\|x\\|$ % |not| here\n|y|", "|"), "$\\|x\\|$ % |not| here\n<|y|>");
  EXPECT_EQ(prepared("|a| \\MakeShortVerb{\\+} +\\x+ \\DeleteShortVerb\\+ +b+", ""),
            "|a| \\MakeShortVerb{\\+} <+\\x+> \\DeleteShortVerb\\+ +b+");
  EXPECT_EQ(ShortVerbsOfPreamble("\\documentclass[leqno]{amsldoc}\n"), "|");
  EXPECT_EQ(ShortVerbsOfPreamble("\\documentclass{article}\\usepackage{shortvrb}\\MakeShortVerb*{\\|}"
                                 "\\MakeShortVerb\\\"\\DeleteShortVerb{\\|}% \\MakeShortVerb{\\!}\n"),
            "\"");
}

TEST(SourcePrepassTest, VerbatimEnvironmentIsMarkedLineByLine) {
  for (const auto& [source, expected] : std::vector<std::pair<std::string, std::string>>{
           {"\\begin{verbatim}\na b\n\\end{verbatim}", "<\\begin{verbatim}>\n<a b>\n<\\end{verbatim}>"},
           {"x\\begin{verbatim}\r\n\r\n{$\\\r\n\\end{verbatim}y",
            "x<\\begin{verbatim}>\r\n<>\r\n<{$\\>\r\n<\\end{verbatim}>y"},
           {"\\begin{verbatim}a\rb\\end{verbatim}", "<\\begin{verbatim}a\rb\\end{verbatim}>"},
           {"\\begin{verbatim}\\verb|x|\n\\end{verbatim}\\verb|y|",
            "<\\begin{verbatim}\\verb|x|>\n<\\end{verbatim}><\\verb|y|>"},
           {"\\begin{verbatim}\n表{\n\\end{verbatim}", "<\\begin{verbatim}>\n<表{>\n<\\end{verbatim}>"},
           // Without its end the environment is left as it stands.
           {"\\begin{verbatim}\n{x}\n\\end{verbatim", "\\begin{verbatim}\n{x}\n\\end{verbatim"},
       }) {
    SCOPED_TRACE(source);
    EXPECT_EQ(Shown(Prepared(source)), expected);
  }
}

TEST(SourcePrepassTest, OnlyTheGivenRangeIsRead) {
  const std::string source = "ab\\verb|x|cd\\verb|y|";
  std::string out;
  prepareTexSource(source, 2, 12, out);
  EXPECT_EQ(Shown(out), "<\\verb|x|>cd");
  out.clear();
  prepareTexSource(source, 12, 19, out);  // the span is cut by the range: it ends there
  EXPECT_EQ(Shown(out), "<\\verb|y>");
  out.clear();
  prepareTexSource(source, 12, 17, out);  // and its delimiter lies outside it
  EXPECT_EQ(out, "\\verb");
  out.clear();
  prepareTexSource(source, 5, 3, out);
  prepareTexSource(source, 30, 40, out);
  prepareTexSource("", 0, 0, out);
  EXPECT_EQ(out, "");
}

using VerbatimThroughTokenizerTest = TokenizerTablesTest;

// «\verb|{|» was wrapped in a group that never closed, so the rest of the document became
// TeX source: the marked span is one token and its brace is not matched.
TEST_F(VerbatimThroughTokenizerTest, BraceInsideVerbDoesNotOpenAGroup) {
  const std::string prepared = Prepared("{\\it \\verb|{|} and \\verb*|}|.");
  std::size_t pos = 0;
  std::size_t last = 0;
  ASSERT_TRUE(matchBracketGroup(prepared, pos, last));
  EXPECT_EQ(Shown(prepared.substr(pos, last + 1 - pos)), "\\it <\\verb|{|>");

  Tokens tokens;
  std::string token;
  for (pos = 0; pos < prepared.size();) {
    const int kind = nextTextToken(prepared, pos, prepared.size() - 1, token);
    tokens.emplace_back(kind, token);
  }
  EXPECT_EQ(tokens, (Tokens{{kTextItalicGroup, "{\\it"}, {kTextVerbatim, "\\verb|{|"}, {kTextCloseBrace, "}"},
                            {kTextSpace, " "}, {kTextPlain, "and"}, {kTextSpace, " "},
                            {kTextVerbatim, "\\verb*|}|"}, {kTextPlain, "."}}));
}

}  // namespace
}  // namespace texinterp::test
