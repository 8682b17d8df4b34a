/*
 * Pins how TeX source text is cut into kinds and tokens, and how the end of a braced or bracketed
 * group is found. Table cases pair a source with its full token list: a helper calls the tokenizer
 * again and again, each call moving a shared position forward, and the whole list is compared.
 * Ranges are given by the index of their last byte, not one past it, so an empty range needs care.
 * Whether a command counts as a symbol or as ignored depends on tables that the fixture fills
 * before each test and resets after it, so expected kinds hold only for those entries.
 */
#include "texinterp/TextTokenizer.h"

#include <gtest/gtest.h>

#include "tests/texinterp/TokenizerFixture.h"
#include "texinterp/SourcePrepass.h"

namespace texinterp::test {
namespace {

// Cuts the whole source into tokens; line-end kinds carry no token text.
Tokens TextTokens(std::string_view source) {
  Tokens tokens;
  std::string token;
  // An empty source never enters the loop, so size() - 1 is not worked out for it and cannot wrap
  // round.
  for (std::size_t pos = 0; pos < source.size();) {
    const std::size_t before = pos;
    const int kind = nextTextToken(source, pos, source.size() - 1, token);
    EXPECT_GT(pos, before) << "no progress at " << before;
    // EXPECT_GT only records the failure, so without this break a tokenizer that stands still
    // would loop for ever.
    if (pos <= before) break;
    // Whatever the tokenizer leaves in token for a line end is dropped here, so the tables write
    // "" for those kinds and do not pin that text.
    tokens.emplace_back(kind, kind == kTextLineEnd || kind == kTextParagraphBreak ? std::string() : token);
  }
  return tokens;
}

struct TextCase {
  std::string source;
  Tokens expected;
};

void ExpectTokens(const std::vector<TextCase>& cases) {
  for (const auto& c : cases) {
    // The trace names the source in a failure message; EXPECT_EQ then lets the remaining cases
    // run.
    SCOPED_TRACE(c.source);
    EXPECT_EQ(TextTokens(c.source), c.expected);
  }
}

using TextTokenizerTest = TokenizerTablesTest;

TEST_F(TextTokenizerTest, KindsOfTheTokenTable) {
  // The token text is not always what was consumed: \begin{math} gives only "\begin" and
  // \begin{equation*} only "equation*", yet both move past the closing brace, as the next token is
  // "x". An environment such as center is left as a command and separate braces. A lone CR stays
  // inside a comment, while CR LF ends it and becomes a token of its own.
  ExpectTokens({
      {"ab\\\\cd", {{kTextPlain, "ab"}, {kTextForcedBreak, "\\\\"}, {kTextPlain, "cd"}}},
      {"ab\\", {{kTextPlain, "ab"}, {kTextPlain, "\\"}}},
      {"a b", {{kTextPlain, "a"}, {kTextSpace, " "}, {kTextPlain, "b"}}},
      {"&#~_^", {{18, "&"}, {18, "#"}, {18, "~"}, {18, "_"}, {18, "^"}}},
      {"$x$ ", {{kTextInlineMath, "$"}, {kTextPlain, "x"}, {kTextInlineMath, "$"}, {kTextSpace, " "}}},
      {"$$x$$ ", {{kTextDisplayDollars, "$$"}, {kTextPlain, "x"}, {kTextDisplayDollars, "$$"}, {kTextSpace, " "}}},
      {"\\(x\\[", {{kTextInlineMath, "\\("}, {kTextPlain, "x"}, {kTextDisplayBracket, "\\["}}},
      {"\\begin{math}x", {{kTextInlineMath, "\\begin"}, {kTextPlain, "x"}}},
      {"\\begin{equation*}x", {{kTextDisplayEnvironment, "equation*"}, {kTextPlain, "x"}}},
      {"\\begin{eqnarray}x", {{kTextDisplayEnvironment, "eqnarray"}, {kTextPlain, "x"}}},
      {"\\begin{center}",
       {{kTextCommand, "\\begin"}, {kTextOpenBrace, "{"}, {kTextPlain, "center"}, {kTextCloseBrace, "}"}}},
      {"\\section{A}", {{kTextSection, "\\section"}, {kTextOpenBrace, "{"}, {kTextPlain, "A"}, {kTextCloseBrace, "}"}}},
      {"\\subparagraph x", {{kTextSection, "\\subparagraph"}, {kTextSpace, " "}, {kTextPlain, "x"}}},
      {"\\fbox{a}", {{kTextFbox, "\\fbox"}, {kTextOpenBrace, "{"}, {kTextPlain, "a"}, {kTextCloseBrace, "}"}}},
      {"\\noindent x", {{kTextIgnoredCommand, "\\noindent"}, {kTextSpace, " "}, {kTextPlain, "x"}}},
      {"\\foo x", {{kTextCommand, "\\foo"}, {kTextSpace, " "}, {kTextPlain, "x"}}},
      {"% note\nx", {{kTextComment, "% note"}, {kTextLineEnd, ""}, {kTextPlain, "x"}}},
      {"% a\rb\r\nx", {{kTextComment, "% a\rb"}, {kTextLineEnd, ""}, {kTextPlain, "x"}}},
  });
}

// A brace followed by a font or size command is matched by its opening letters alone, so {\itshape
// gives "{\it" and then the text "shape". Without the brace the whole word is read, and \item
// stays a command. One space after the group opener is swallowed, which is why no space token
// follows "{\it". Size and bold join into one token only when they touch: {\Large\bf is one,
// {\Large \bf is two.
TEST_F(TextTokenizerTest, FontAndSizeGroupsArePrefixes) {
  ExpectTokens({
      {"{\\it x}", {{kTextItalicGroup, "{\\it"}, {kTextPlain, "x"}, {kTextCloseBrace, "}"}}},
      {"{\\itshape x}", {{kTextItalicGroup, "{\\it"}, {kTextPlain, "shape"}, {kTextSpace, " "}, {kTextPlain, "x"},
                         {kTextCloseBrace, "}"}}},
      {"{\\item", {{kTextItalicGroup, "{\\it"}, {kTextPlain, "em"}}},
      {"\\item x", {{kTextCommand, "\\item"}, {kTextSpace, " "}, {kTextPlain, "x"}}},
      {"{\\textbf x}", {{kTextBoldGroup, "{\\textbf"}, {kTextPlain, "x"}, {kTextCloseBrace, "}"}}},
      {"\\textit{a}", {{kTextItalicGroup, "\\textit"}, {kTextOpenBrace, "{"}, {kTextPlain, "a"}, {kTextCloseBrace, "}"}}},
      {"\\bf{a}", {{kTextBoldGroup, "\\bf"}, {kTextOpenBrace, "{"}, {kTextPlain, "a"}, {kTextCloseBrace, "}"}}},
      {"\\it a", {{kTextCommand, "\\it"}, {kTextPlain, "a"}}},
      {"{\\Large\\bf x}", {{kTextSizeLargeBold, "{\\Large\\bf"}, {kTextPlain, "x"}, {kTextCloseBrace, "}"}}},
      {"{\\Large \\bf x}",
       {{kTextSizeLarge, "{\\Large"}, {kTextCommand, "\\bf"}, {kTextPlain, "x"}, {kTextCloseBrace, "}"}}},
      {"{\\large\\bf}", {{kTextSizeLargerBold, "{\\large\\bf"}, {kTextCloseBrace, "}"}}},
      {"{\\large x}", {{kTextSizeLarger, "{\\large"}, {kTextPlain, "x"}, {kTextCloseBrace, "}"}}},
      {"{\\smallskip}", {{kTextSizeSmall, "{\\small"}, {kTextPlain, "skip"}, {kTextCloseBrace, "}"}}},
      {"{\\footnotesize a}", {{kTextSizeFootnote, "{\\footnotesize"}, {kTextPlain, "a"}, {kTextCloseBrace, "}"}}},
      {"{\\em a}", {{kTextOpenBrace, "{"}, {kTextCommand, "\\em"}, {kTextSpace, " "}, {kTextPlain, "a"},
                    {kTextCloseBrace, "}"}}},
  });
}

TEST_F(TextTokenizerTest, LineEndsAreCountedByShape) {
  // Two line ends make a paragraph break only when they have the same shape: CR LF twice is a
  // break, but LF then CR LF is two single line ends. Three LFs in a row still give one break, and
  // a space between two LFs keeps them apart.
  ExpectTokens({
      {"a\r\n\r\nb", {{kTextPlain, "a"}, {kTextParagraphBreak, ""}, {kTextPlain, "b"}}},
      {"a\n\r\nb", {{kTextPlain, "a"}, {kTextLineEnd, ""}, {kTextLineEnd, ""}, {kTextPlain, "b"}}},
      {"a\n\n\nb", {{kTextPlain, "a"}, {kTextParagraphBreak, ""}, {kTextPlain, "b"}}},
      {"a\n \nb", {{kTextPlain, "a"}, {kTextLineEnd, ""}, {kTextSpace, " "}, {kTextLineEnd, ""}, {kTextPlain, "b"}}},
      // A backslash before a line end is TeX's control space, and leaves the line end to
      // be counted (a lone backslash would make a command of what is written after it).
      {"a\\\nb", {{kTextPlain, "a"}, {kTextCommand, "\\ "}, {kTextLineEnd, ""}, {kTextPlain, "b"}}},
      // The last byte of the range is plain text, a line end included.
      {"a\n", {{kTextPlain, "a"}, {kTextPlain, "\n"}}},
  });
}

// «\ldots.», «\alpha;» and «\LaTeX~is» lost their symbol when a control word ran on
// through punctuation: a control word is letters only.
TEST_F(TextTokenizerTest, ControlWordIsLettersOnly) {
  // The fixture's table holds \alpha and \ldots, so they come out as symbols; \LaTeX is not in it
  // and comes out as a plain command. In both cases the word stops at the first byte that is not a
  // letter.
  ExpectTokens({
      {"\\ldots.", {{kTextSymbol, "\\ldots"}, {kTextPlain, "."}}},
      {"\\alpha;", {{kTextSymbol, "\\alpha"}, {kTextPlain, ";"}}},
      {"\\alpha2", {{kTextSymbol, "\\alpha"}, {kTextPlain, "2"}}},
      {"\\LaTeX~is", {{kTextCommand, "\\LaTeX"}, {18, "~"}, {kTextPlain, "is"}}},
      {"\\alpha!?*@\"\tx", {{kTextSymbol, "\\alpha"}, {kTextPlain, "!?*@\"\tx"}}},
      {"\\alpha\\ldots", {{kTextSymbol, "\\alpha"}, {kTextSymbol, "\\ldots"}}},
      // Classified at the very end of the range like anywhere else.
      {"\\noindent", {{kTextIgnoredCommand, "\\noindent"}}},
      {"\\section", {{kTextSection, "\\section"}}},
      {"x\\alpha", {{kTextPlain, "x"}, {kTextSymbol, "\\alpha"}}},
  });
}

TEST_F(TextTokenizerTest, ControlSymbolsAreTwoBytesOrOneCharacter) {
  // The fixture enters \, \% and \{ but not \#, \$, \& or \}, which are symbols all the same,
  // while \; is a command. A character after the backslash is taken whole: three UTF-8 bytes make
  // a token of four. That literal is split before "a" because "a" is a hex digit and would be read
  // as part of the \x9C escape.
  ExpectTokens({
      {"\\ x", {{kTextCommand, "\\ "}, {kTextPlain, "x"}}},
      {"50\\% R\\&D", {{kTextPlain, "50"}, {kTextSymbol, "\\%"}, {kTextSpace, " "}, {kTextPlain, "R"},
                       {kTextSymbol, "\\&"}, {kTextPlain, "D"}}},
      {"\\#\\$\\{\\}", {{kTextSymbol, "\\#"}, {kTextSymbol, "\\$"}, {kTextSymbol, "\\{"}, {kTextSymbol, "\\}"}}},
      {"a\\,b", {{kTextPlain, "a"}, {kTextSymbol, "\\,"}, {kTextPlain, "b"}}},
      {"a\\;b", {{kTextPlain, "a"}, {kTextCommand, "\\;"}, {kTextPlain, "b"}}},
      {"\\'e\\2", {{kTextCommand, "\\'"}, {kTextPlain, "e"}, {kTextCommand, "\\2"}}},
      {"\\\xE3\x83\x9C" "a", {{kTextCommand, "\\\xE3\x83\x9C"}, {kTextPlain, "a"}}},
  });
}

// A run starting with "[" or a lone CR stopped without progress and the caller's loop
// never ended.
TEST_F(TextTokenizerTest, EveryRunTakesAtLeastOneCharacter) {
  // A "[" ends a run that has already begun but may start one, so "[[x" gives "[" and "[x". A "]"
  // does not end a run.
  ExpectTokens({
      {"[a]b ", {{kTextPlain, "[a]b"}, {kTextSpace, " "}}},
      {"[[x", {{kTextPlain, "["}, {kTextPlain, "[x"}}},
      {"a\rX\\\\", {{kTextPlain, "a\rX"}, {kTextForcedBreak, "\\\\"}}},
      {"\rX", {{kTextPlain, "\rX"}}},
  });
  // Every start and every end, on sources full of look-ahead traps.
  std::string token;
  for (const std::string_view source : {"\\", "{\\Large\\b", "\\begin{equat", "$\\", "\r\n\r", "{\\it",
                                        "\xE3\x83", "\x0E\\verb|x", "%\r", "\\\xF0\x9F\x98"}) {
    for (std::size_t end = 0; end < source.size(); ++end) {
      // The bound is pos <= end because end is the last byte that may be read.
      for (std::size_t pos = 0; pos <= end;) {
        const std::size_t before = pos;
        nextTextToken(source, pos, end, token);
        // ASSERT leaves the test at once, so a position that does not move cannot hang the loop.
        ASSERT_GT(pos, before) << source << " end " << end;
        // One past end is the furthest a token may reach. With "\r\n\r" and end 0, the first call
        // must stop at 1 and leave the LF alone, though the source goes on.
        ASSERT_LE(pos, end + 1) << source;
      }
    }
  }
}

TEST_F(TextTokenizerTest, PastTheEndGivesAnEmptyTokenAndMovesOn) {
  std::string token = "old";
  std::size_t pos = 0;
  // This end is what size() - 1 gives for an empty text: it wraps to the largest value, so
  // comparing pos with end alone would not show that nothing is left.
  EXPECT_EQ(nextTextToken("", pos, static_cast<std::size_t>(-1), token), kTextPlain);
  EXPECT_EQ(token, "");
  EXPECT_EQ(pos, 1U);
  pos = 3;
  EXPECT_EQ(nextTextToken("abcdef", pos, 2, token), kTextPlain);
  EXPECT_EQ(pos, 4U);
  // The end cuts a control word: no byte behind it is read.
  pos = 0;
  // Bytes 0 to 5 are "\alpha", which is in the table; \alphabet is not, so the symbol kind shows
  // that the lookup used the cut word.
  EXPECT_EQ(nextTextToken("\\alphabet", pos, 5, token), kTextSymbol);
  EXPECT_EQ(token, "\\alpha");
  EXPECT_EQ(pos, 6U);
}

TEST_F(TextTokenizerTest, JapaneseAndWideCharactersBesideSpecialBytes) {
  // In Shift_JIS the second byte of ボ is "{", of マ is "}", and of ソ, 表 and 能 is a backslash. In
  // UTF-8 every byte of these characters is 0x80 or above, so none can be taken for a special
  // byte.
  ExpectTokens({
      {"ボ{マ}ソ", {{kTextPlain, "ボ"}, {kTextOpenBrace, "{"}, {kTextPlain, "マ"}, {kTextCloseBrace, "}"},
                    {kTextPlain, "ソ"}}},
      {"表\\alpha能", {{kTextPlain, "表"}, {kTextSymbol, "\\alpha"}, {kTextPlain, "能"}}},
      {"$😀$x", {{kTextInlineMath, "$"}, {kTextPlain, "😀"}, {kTextInlineMath, "$"}, {kTextPlain, "x"}}},
      {"a表b ", {{kTextPlain, "a表b"}, {kTextSpace, " "}}},
      {"\\\xF0\x9F\x98\x80", {{kTextCommand, "\\😀"}}},
  });
}

TEST_F(TextTokenizerTest, VerbatimSpanIsOneTokenWithoutItsMarks) {
  const std::string open(1, kVerbatimOpen);
  const std::string close(1, kVerbatimClose);
  // Braces and dollars between the marks are not tokenized. An empty span still gives a token,
  // with empty text, and a span with no closing mark runs to the end of the source. Inside a
  // comment the marks are dropped too, and the span stays part of the comment.
  ExpectTokens({
      {"a" + open + "\\verb|{|" + close + "b", {{kTextPlain, "a"}, {kTextVerbatim, "\\verb|{|"}, {kTextPlain, "b"}}},
      {"\\\\" + open + "\\verb|$|" + close, {{kTextForcedBreak, "\\\\"}, {kTextVerbatim, "\\verb|$|"}}},
      {open + close + "\n" + open + "x", {{kTextVerbatim, ""}, {kTextLineEnd, ""}, {kTextVerbatim, "x"}}},
      {"% " + open + "\\verb|x|" + close + "\ny", {{kTextComment, "% \\verb|x|"}, {kTextLineEnd, ""}, {kTextPlain, "y"}}},
  });
}

TEST_F(TextTokenizerTest, BracketGroups) {
  struct Case {
    std::string source;
    std::size_t pos;
    bool found;
    std::size_t last;
  };
  const std::string verbatim = std::string(1, kVerbatimOpen) + "\\verb|}|" + kVerbatimClose;
  // On success pos moves just inside the bracket and last is the final byte of the content. For
  // "{a{b}c}d" the matching brace is at 6, so last is 5. For "{}" last is 0, below the new pos of
  // 1, which is how an empty group shows.
  for (const Case& c : std::vector<Case>{
           {"{a{b}c}d", 0, true, 5},
           {"x[a[b]]", 1, true, 5},
           {"{}", 0, true, 0},
           {"{ab", 0, false, 0},
           {"}", 0, false, 0},
           {"{", 0, false, 0},
           {"{\\}}x}", 0, true, 2},
           {"{\\\\}x}", 0, true, 2},
           {"{ボ}", 0, true, 3},
           {"{" + verbatim + "}", 0, true, verbatim.size()},
       }) {
    SCOPED_TRACE(c.source);
    std::size_t pos = c.pos;
    // No case expects 99, so finding it afterwards shows that a failed match left last untouched.
    std::size_t last = 99;
    EXPECT_EQ(matchBracketGroup(c.source, pos, last), c.found);
    EXPECT_EQ(pos, c.found ? c.pos + 1 : c.pos);
    EXPECT_EQ(last, c.found ? c.last : 99U);
  }
  EXPECT_TRUE(isNonEmptyGroup("{ a}", 0));
  EXPECT_TRUE(isNonEmptyGroup("[x]", 0));
  // A group of only blanks and line ends counts as empty; an unclosed group, a start that is no
  // bracket and a start past the text all give false.
  EXPECT_FALSE(isNonEmptyGroup("{ \n}", 0));
  EXPECT_FALSE(isNonEmptyGroup("[]", 0));
  EXPECT_FALSE(isNonEmptyGroup("{  ", 0));
  EXPECT_FALSE(isNonEmptyGroup("a", 0));
  EXPECT_FALSE(isNonEmptyGroup("{", 1));
}

TEST_F(TextTokenizerTest, BraceEndWithinTheRange) {
  std::size_t last = 0;
  // The search starts after the opening brace, at 1. The closing brace is at 6, so a range ending
  // at 7 finds it and the one ending at 5 below does not.
  EXPECT_TRUE(findBraceEnd("{a{b}c}d", 1, 7, last));
  EXPECT_EQ(last, 5U);
  EXPECT_FALSE(findBraceEnd("{a{b}c}d", 1, 5, last));
  EXPECT_TRUE(findBraceEnd("{ボ\\}マ}", 1, 100, last));  // end beyond the text is clamped
  // The size is in bytes: 1 + 3 + 2 + 3 is 9, so last is 8, the final byte of マ, and the escaped
  // brace before it is passed over.
  EXPECT_EQ(last, std::string_view("{ボ\\}マ").size() - 1);
  const std::string verbatim = std::string(1, kVerbatimOpen) + "\\verb|}|" + kVerbatimClose;
  const std::string source = "{" + verbatim + "x}";
  EXPECT_TRUE(findBraceEnd(source, 1, source.size() - 1, last));
  EXPECT_EQ(last, source.size() - 2);
  // The brace stands at index 0, so there is no earlier index to give as the end, and the result
  // is false.
  EXPECT_FALSE(findBraceEnd("}", 0, 0, last));
  EXPECT_FALSE(findBraceEnd("", 0, static_cast<std::size_t>(-1), last));
}

TEST_F(TextTokenizerTest, TextGroupEndByTokens) {
  struct Case {
    std::string source;
    std::size_t pos;
    bool found;
    std::size_t posAfter;
    std::size_t last;
  };
  // A start on an opening brace moves pos inside it; otherwise pos stays put and the search runs
  // to the brace that closes the group already entered. In "a {\bf b} c} d" the nested group
  // closes at 8 and the outer one at 11, so last is 10. In "a {\Large b}" the size group opens at
  // 2, so last is 1.
  for (const Case& c : std::vector<Case>{
           {"{a}", 0, true, 1, 1},
           {"a {\\bf b} c} d", 0, true, 0, 10},      // a nested font group is not its end
           {"a {b} c} d", 0, true, 0, 6},
           {"a {\\Large b}", 0, true, 0, 1},         // a size group ends the font group
           {"a \\} b}", 0, true, 0, 5},              // an escaped brace does not
           {"a {b c", 0, false, 0, 0},
       }) {
    SCOPED_TRACE(c.source);
    std::size_t pos = c.pos;
    std::size_t last = 0;
    EXPECT_EQ(findTextGroupEnd(c.source, pos, c.source.size() - 1, last), c.found);
    EXPECT_EQ(pos, c.posAfter);
    // The value of last is compared only on success; a failed search is held only to leaving pos
    // where it was.
    if (c.found) {
      EXPECT_EQ(last, c.last);
    }
  }
}

}  // namespace
}  // namespace texinterp::test
