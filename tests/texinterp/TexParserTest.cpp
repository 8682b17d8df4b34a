// The text and math parsers through the paste export: source in, the body's markup out.
#include <string>
#include <vector>

#include "tests/texinterp/TexParseFixture.h"
#include "texinterp/TexParser.h"

namespace texinterp::test {
namespace {

struct Case {
  const char* source;
  const char* body;  // the body's children
};

void ExpectCases(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    EXPECT_EQ(TexParseTest::Paste(c.source), std::string("<body>") + c.body + "</body>") << "source: " << c.source;
  }
}

TEST_F(TexParseTest, TextParagraphsGroupsAndCommands) {
  ExpectCases({
      {"Hello {\\it world} and {\\bf x}.", "<p>Hello <i>world</i> and <b>x</b>.</p>"},
      {"\\textit{a}", "<p><i>a</i></p>"},
      {"\\it a", "<p><tex>\\it </tex>a</p>"},
      {"a $x$ b", "<p>a <mblock><munit italic=\"1\">x</munit></mblock> b</p>"},
      {"a $ $ b", "<p>a  b</p>"},
      {"a\nb", "<p>a</p><p>b</p>"},
      {"a\r\nb", "<p>a</p><p>b</p>"},
      {"a\n\n\nb", "<p>a</p><p/><p>b</p>"},
      {"x $$y$$ z",
       "<p>x </p><p><tex>$$</tex><mblock><munit italic=\"1\">y</munit></mblock><tex>$$</tex></p><p>z</p>"},
      {"{\\Large A\nB}", "<p fontsize=\"+2\">A</p><p fontsize=\"+2\">B</p>"},
      {"{\\Large\\bf A\nB}", "<p fontsize=\"+2\"><b>A B</b></p>"},
      {"{\\it a\nb}", "<p><i>a b</i></p>"},
      {"\\section{Intro}", "<p><tex>\\section{</tex>Intro<tex>}</tex></p>"},
      {"\\begin{center}", "<p><tex>\\begin{center}</tex></p>"},
      {"\\fbox{$x$}", "<p><box>$x$</box></p>"},
      {"\\LaTeX{} is", "<p><tex>\\LaTeX</tex><tex>{</tex><tex>}</tex> is</p>"},
      {"\\textrm{ab}[c] d", "<p><tex>\\textrm{ab}[c] </tex> d</p>"},
      {"\\parindent=0pt x", "<p><tex>\\parindent=0pt </tex>x</p>"},
      {"\\hskip 1em", "<p><tex>\\hskip </tex>1em</p>"},
      {"a % note\nb", "<p>a <tex>% note</tex></p><p>b</p>"},
      {"a\\\\b & c", "<p>a<tex>\\\\</tex>b <tex>&amp;</tex> c</p>"},
      {"\\[x\\]", "<p><tex>\\[</tex><mblock><munit italic=\"1\">x</munit></mblock><tex>\\]</tex></p>"},
      {"\\begin{equation}\nx\n\\end{equation}",
       "<p><tex>\\begin{equation}</tex><br/><mblock><munit italic=\"1\">x</munit></mblock><br/>"
       "<tex>\\end{equation}</tex></p>"},
      {"\\displaystyle x", "<p> x</p>"},
  });
}

// Escaped specials are the characters themselves; other symbols entity references, and
// the paragraph carries no `entity` attribute.
TEST_F(TexParseTest, TextSymbolsAreCharactersAndEntityReferences) {
  ExpectCases({
      {"50\\% R\\&D", "<p>50% R&amp;D</p>"},
      {"\\{a\\} \\# \\$", "<p>{a} # $</p>"},
      {"\\alpha is", "<p><char>alpha</char> is</p>"},
      {"\\ldots.", "<p><char>ldots</char>.</p>"},
      {"\\S 1", "<p><char>S</char> 1</p>"},
      // With an argument the name is a command of the document's own: «\arg{cmd}».
      {"\\alpha{cmd} \\alpha{} x", "<p><tex>\\alpha{cmd} </tex> <char>alpha</char><tex>{</tex><tex>}</tex> x</p>"},
  });
}

TEST_F(TexParseTest, FormulaStructures) {
  ExpectCases({
      {"$x^2$", "<p><mblock><munit italic=\"1\">x<mlink type=\"rsup\"><munit>2</munit></mlink></munit></mblock></p>"},
      {"$\\frac{a}{b}$",
       "<p><mblock><munit entity=\"1\">frac<mlink type=\"upper\"><munit italic=\"1\">a</munit></mlink>"
       "<mlink type=\"under\"><munit italic=\"1\">b</munit></mlink></munit></mblock></p>"},
      {"$\\frac12$",
       "<p><mblock><munit entity=\"1\">frac<mlink type=\"upper\"><munit>1</munit></mlink>"
       "<mlink type=\"under\"><munit>2</munit></mlink></munit></mblock></p>"},
      {"$\\dfrac12+\\tfrac{a}{b}$",
       "<p><mblock><span displaystyle=\"true\"><munit entity=\"1\">frac<mlink type=\"upper\"><munit>1</munit></mlink>"
       "<mlink type=\"under\"><munit>2</munit></mlink></munit></span><munit entity=\"1\">plus</munit>"
       "<span displaystyle=\"false\"><munit entity=\"1\">frac<mlink type=\"upper\"><munit italic=\"1\">a</munit>"
       "</mlink><mlink type=\"under\"><munit italic=\"1\">b</munit></mlink></munit></span></mblock></p>"},
      {"$\\dot{x}\\ddot y$",
       "<p><mblock><munit entity=\"1\">dot<mlink type=\"under\"><munit italic=\"1\">x</munit></mlink></munit>"
       "<munit entity=\"1\">ddot<mlink type=\"under\"><munit italic=\"1\">y</munit></mlink></munit></mblock></p>"},
      // A style holds to the end of its group.
      {"$a{\\displaystyle\\frac12}\\textstyle b$",
       "<p><mblock><munit italic=\"1\">a</munit><tex>{</tex><span displaystyle=\"true\"><munit entity=\"1\">frac"
       "<mlink type=\"upper\"><munit>1</munit></mlink><mlink type=\"under\"><munit>2</munit></mlink></munit></span>"
       "<tex>}</tex><span displaystyle=\"false\"><munit italic=\"1\">b</munit></span></mblock></p>"},
      // An accent the table does not name stays TeX source, never an entity of its command.
      {"$\\breve{x}$", "<p><mblock><tex>\\breve{x}</tex></mblock></p>"},
      // A fraction or a root as a script takes its arguments into the script.
      {"$x^\\frac12$",
       "<p><mblock><munit italic=\"1\">x<mlink type=\"rsup\"><munit entity=\"1\">frac<mlink type=\"upper\">"
       "<munit>1</munit></mlink><mlink type=\"under\"><munit>2</munit></mlink></munit></mlink></munit></mblock></p>"},
      {"$\\sqrt[3]{x}$",
       "<p><mblock><munit entity=\"1\">sqrt<mlink type=\"lsup\"><munit>3</munit></mlink>"
       "<mlink type=\"under\"><munit italic=\"1\">x</munit></mlink></munit></mblock></p>"},
      {"$\\sum_{i=1}^n$",
       "<p><mblock><munit entity=\"1\">sum<mlink type=\"under\"><munit italic=\"1\">i</munit>"
       "<munit entity=\"1\">equal</munit><munit>1</munit></mlink>"
       "<mlink type=\"upper\"><munit italic=\"1\">n</munit></mlink></munit></mblock></p>"},
      {"$\\int_0^1$",
       "<p><mblock><munit entity=\"1\">int<mlink type=\"rsub\"><munit>0</munit></mlink>"
       "<mlink type=\"rsup\"><munit>1</munit></mlink></munit></mblock></p>"},
      {"$\\hat{x}^2$",
       "<p><mblock><munit entity=\"1\">hat<mlink type=\"under\"><munit italic=\"1\">x</munit></mlink>"
       "<mlink type=\"rsup\"><munit>2</munit></mlink></munit></mblock></p>"},
      {"$a \\\\ b$",
       "<p><mblock><munit italic=\"1\">a</munit><tex>\\\\</tex><munit italic=\"1\">b</munit></mblock></p>"},
      // A line end inside a formula leaves no line break: the editor would cut the formula.
      {"$$a\nb$$",
       "<p><tex>$$</tex><mblock><munit italic=\"1\">a</munit><munit italic=\"1\">b</munit></mblock>"
       "<tex>$$</tex></p>"},
      {"$\\fbox{ab}$",
       "<p><mblock><box><munit italic=\"1\">a</munit><munit italic=\"1\">b</munit></box></mblock></p>"},
      {"${}^{14}C$",
       "<p><mblock><munit italic=\"1\">C<mlink type=\"lsup\"><munit>1</munit><munit>4</munit></mlink>"
       "</munit></mblock></p>"},
      {"${}^{14}\\frac12$",
       "<p><mblock><tex>{}^{14}</tex><munit entity=\"1\">frac<mlink type=\"upper\"><munit>1</munit></mlink>"
       "<mlink type=\"under\"><munit>2</munit></mlink></munit></mblock></p>"},
      {"$x \\mathrm{d}$", "<p><mblock><munit italic=\"1\">x</munit><tex>\\mathrm{d}</tex></mblock></p>"},
      {"$x^\\alpha$",
       "<p><mblock><munit italic=\"1\">x<mlink type=\"rsup\"><munit italic=\"1\" entity=\"1\">alpha</munit>"
       "</mlink></munit></mblock></p>"},
      {"$f''$",
       "<p><mblock><munit italic=\"1\">f<mlink type=\"rsup\"><munit entity=\"1\">prime</munit>"
       "<munit entity=\"1\">prime</munit></mlink></munit></mblock></p>"},
      {"$x^{}$", "<p><mblock><munit italic=\"1\">x<mlink type=\"rsup\"/></munit></mblock></p>"},
      {"$x_3^2$",
       "<p><mblock><munit italic=\"1\">x<mlink type=\"rsub\"><munit>3</munit></mlink>"
       "<mlink type=\"rsup\"><munit>2</munit></mlink></munit></mblock></p>"},
      {"$x'_3$",
       "<p><mblock><munit italic=\"1\">x<mlink type=\"rsup\"><munit entity=\"1\">prime</munit></mlink>"
       "<mlink type=\"rsub\"><munit>3</munit></mlink></munit></mblock></p>"},
      {"$x^+$",
       "<p><mblock><munit italic=\"1\">x<mlink type=\"rsup\"><munit>+</munit></mlink></munit></mblock></p>"},
  });
}

// A command without a symbol as a script argument stays as source in the script.
// The display environments of amsmath are formulas: «\begin{gather} a=\frac 1 2
// \end{gather}» was text, and its \frac a symbol exported as "$\frac$".
TEST_F(TexParseTest, DisplayEnvironmentsAreFormulas) {
  for (const char* name : {"gather", "gather*", "align", "align*", "multline", "flalign*", "displaymath"}) {
    const std::string environment = name;
    const std::string body = Paste("\\begin{" + environment + "}\na=\\frac 1 2 \\\\[1ex]\n\\end{" + environment + "}");
    EXPECT_EQ(body, "<body><p><tex>\\begin{" + environment + "}</tex><br/><mblock><munit italic=\"1\">a</munit>"
                    "<munit entity=\"1\">equal</munit><munit entity=\"1\">frac<mlink type=\"upper\"><munit>1</munit>"
                    "</mlink><mlink type=\"under\"><munit>2</munit></mlink></munit><tex>\\\\[1ex]</tex></mblock><br/>"
                    "<tex>\\end{" + environment + "}</tex></p></body>");
  }
  // alignat's number of columns stays with its opening; an environment ends at its own
  // end, past another display inside it; "\[" at its "\]", past a text cell's "$".
  ExpectCases({
      {"\\[a \\text{if $x$} b\\]c",
       "<p><tex>\\[</tex><mblock><munit italic=\"1\">a</munit><tex>\\text{if $x$} </tex><munit italic=\"1\">b</munit>"
       "</mblock><tex>\\]</tex></p><p>c</p>"},
      {"\\[\\begin{array}{l} x & if $y$ \\end{array}\\]",
       "<p><tex>\\[</tex><mblock><tex>\\begin{array}{l} </tex><munit italic=\"1\">x</munit><tex>&amp;</tex>"
       "<munit italic=\"1\">i</munit><munit italic=\"1\">f</munit><tex>$</tex><munit italic=\"1\">y</munit><tex>$</tex>"
       "<tex>\\end{array}</tex></mblock><tex>\\]</tex></p>"},
      {"\\begin{alignat}{2}\nx&=1\n\\end{alignat}",
       "<p><tex>\\begin{alignat}{2}</tex><br/><mblock><munit italic=\"1\">x</munit><tex>&amp;</tex>"
       "<munit entity=\"1\">equal</munit><munit>1</munit></mblock><br/><tex>\\end{alignat}</tex></p>"},
      {"\\begin{gather}\na\\\\\n\\begin{align*}\nb\n\\end{align*}\n\\end{gather}\nc",
       "<p><tex>\\begin{gather}</tex><br/><mblock><munit italic=\"1\">a</munit><tex>\\\\</tex>"
       "<tex>\\begin{align*}</tex><munit italic=\"1\">b</munit><tex>\\end{align*}</tex></mblock><br/>"
       "<tex>\\end{gather}</tex></p><p>c</p>"},
  });
}

// Commands whose meaning is a character of the code table translate: accents, the
// alphabets whose letters it holds, the spaces and the delimiter sizes.
TEST_F(TexParseTest, AccentsAlphabetsSpacesAndSizesTranslate) {
  auto& tables = Tables();
  tables.texToEntity["\\bar"] = "overline";
  tables.texToEntity["\\widehat"] = "widehat";
  tables.texToEntity["\\quad"] = "DoubleSpace";
  tables.texToEntity["\\qquad"] = "DoubleSpace";
  tables.texToEntity["\\dots"] = "ldots";
  tables.texToEntity["\\cdots"] = "cdots";
  tables.texToEntity[","] = "comma";
  tables.texToEntity["\\xrightarrow"] = "xrightarrow";
  ExpectCases({
      // The continued fraction and the extensible arrows are the code table's structures.
      {"$\\cfrac{1}{2}$", "<p><mblock><munit entity=\"1\">contfrac<mlink type=\"upper\"><munit>1</munit></mlink>"
                          "<mlink type=\"under\"><munit>2</munit></mlink></munit></mblock></p>"},
      {"$\\xrightarrow[a]{f}$", "<p><mblock><munit entity=\"1\">xrightarrow<mlink type=\"under\"><munit italic=\"1\">a"
                                "</munit></mlink><mlink type=\"upper\"><munit italic=\"1\">f</munit></mlink></munit>"
                                "</mblock></p>"},
      {"$\\bar{x}$", "<p><mblock><munit entity=\"1\">overline<mlink type=\"under\"><munit italic=\"1\">x</munit>"
                      "</mlink></munit></mblock></p>"},
      {"$\\widehat{ab}$", "<p><mblock><munit entity=\"1\">widehat<mlink type=\"under\"><munit italic=\"1\">a</munit>"
                          "<munit italic=\"1\">b</munit></mlink></munit></mblock></p>"},
      {"$\\mathbb{RC}^n \\mathfrak g \\mathcal{A}$",
       "<p><mblock><munit style=\"Bbb\">R</munit><munit style=\"Bbb\">C<mlink type=\"rsup\"><munit italic=\"1\">n"
       "</munit></mlink></munit><munit style=\"frak\">g</munit><munit style=\"cal\">A</munit></mblock></p>"},
      // Letters the code table has no such character of stay TeX source.
      {"$\\mathbb{k}\\mathcal{a}$", "<p><mblock><tex>\\mathbb{k}</tex><tex>\\mathcal{a}</tex></mblock></p>"},
      {"$a\\quad b\\qquad$",
       "<p><mblock><munit italic=\"1\">a</munit><munit entity=\"1\">DoubleSpace</munit><munit italic=\"1\">b</munit>"
       "<munit entity=\"1\">DoubleSpace</munit><munit entity=\"1\">DoubleSpace</munit></mblock></p>"},
      {"$\\Bigl(x\\bigr)$", "<p><mblock><munit entity=\"1\">leftpar</munit><munit italic=\"1\">x</munit>"
                             "<munit entity=\"1\">rightpar</munit></mblock></p>"},
      // «\dots» between plus signs stands on the axis, before a comma on the line.
      {"$a+\\dots+b,\\dots,c$",
       "<p><mblock><munit italic=\"1\">a</munit><munit entity=\"1\">plus</munit><munit entity=\"1\">cdots</munit>"
       "<munit entity=\"1\">plus</munit><munit italic=\"1\">b</munit><munit entity=\"1\">comma</munit>"
       "<munit entity=\"1\">ldots</munit><munit entity=\"1\">comma</munit><munit italic=\"1\">c</munit></mblock></p>"},
  });
}

// «$\displaystyle a\mathbf{b}$» was exported «$a$\mathbf{b}»: the editor moved the
// style's span and the TeX source in it out of the formula. Beside TeX source the style
// switch stays source.
TEST_F(TexParseTest, StyleSwitchBesideTexSourceStaysSource) {
  ExpectCases({
      {"$\\displaystyle a\\mathbf{b}$",
       "<p><mblock><tex>\\displaystyle </tex><munit italic=\"1\">a</munit><tex>\\mathbf{b}</tex></mblock></p>"},
      {"$\\textstyle a$", "<p><mblock><span displaystyle=\"false\"><munit italic=\"1\">a</munit></span></mblock></p>"},
      // What a command takes over a line end stays in the formula, the line end a space.
      {"$\\hbox{$e^+\n+\\nu$} x$", "<p><mblock><tex>\\hbox{$e^+ +\\nu$} </tex><munit italic=\"1\">x</munit></mblock></p>"},
      // TeX passes over blanks before an argument: «\text {by Axiom 1.}» keeps its words.
      {"$a \\text {by Axiom 1.}$", "<p><mblock><munit italic=\"1\">a</munit><tex>\\text{by Axiom 1.}</tex></mblock></p>"},
  });
}

TEST_F(TexParseTest, UnknownScriptCommandIsKept) {
  ExpectCases({
      {"$x^\\mathrm{d}$",
       "<p><mblock><munit italic=\"1\">x<mlink type=\"rsup\"><tex>\\mathrm</tex></mlink></munit>"
       "<tex>{</tex><munit italic=\"1\">d</munit><tex>}</tex></mblock></p>"},
  });
}

TEST_F(TexParseTest, FormulaEndsAreFoundWithinTheText) {
  std::size_t after = 0;
  EXPECT_EQ(findMathEnd("x\\", 0, after), 2u);  // a backslash as the last byte
  EXPECT_EQ(after, 2u);
  EXPECT_EQ(findMathEnd("a$$ b", 0, after), 1u);
  EXPECT_EQ(after, 3u);
  EXPECT_EQ(findMathEnd("a\\)b", 0, after), 1u);
  EXPECT_EQ(after, 3u);
  EXPECT_EQ(findMathEnd("x\\end{equation*}", 0, after), 1u);
  EXPECT_EQ(after, 16u);
  EXPECT_EQ(findMathEnd("\\mbox{ $ }x$", 0, after), 11u);
  EXPECT_EQ(findMathEnd("a\\$b$", 0, after), 4u);
  // A multi-byte character is never cut: the scan steps over it whole.
  const std::string japanese = "\xE8\xA1\xA8\\)";  // 表\)
  EXPECT_EQ(findMathEnd(japanese, 0, after), 3u);
  EXPECT_EQ(after, 5u);
  EXPECT_EQ(findMathEnd("", 0, after), 0u);

  ExpectCases({
      {"$x\\", "<p><mblock><munit italic=\"1\">x</munit><tex>\\</tex></mblock></p>"},
      {"$$\r\n$$", "<p><tex>$$</tex><tex>$$</tex></p>"},
      {"$$\n$$", "<p><tex>$$</tex><tex>$$</tex></p>"},
  });
}

TEST_F(TexParseTest, EveryLoopAdvancesAndKeepsTheCharacter) {
  ExpectCases({
      {"[a]", "<p>[a]</p>"},
      {"\rX", "<p>X</p>"},
      {"\r\nX", "<p>X</p>"},
      {"\nX", "<p>X</p>"},
      {"a\r[b", "<p>a\r[b</p>"},
  });
}

TEST_F(TexParseTest, NoParagraphInsideAnotherAndNoLostText) {
  ExpectCases({
      {"{\\it a\n\nb}", "<p><i>a b</i></p>"},
      {"{\\Large\\bf a {\\small b} c}", "<p fontsize=\"+2\"><b>a b c</b></p>"},
      {"{\\it a {\\Large b} c}", "<p><i>a </i></p><p fontsize=\"+2\">b</p><p>c<tex>}</tex></p>"},
      {"{\\Large A\n{\\small b}\nC}",
       "<p fontsize=\"+2\">A</p><p fontsize=\"-1\">b</p><p fontsize=\"+2\">C</p>"},
  });
}

TEST_F(TexParseTest, JapaneseTextBesideBracesAndFormulas) {
  ExpectCases({
      {"ボ{\\it マ}ソ $表$ 能", "<p>ボ<i>マ</i>ソ <mblock><tex>表</tex></mblock> 能</p>"},
      {"\\textbf{能力}と$x^{ソ}$", "<p><b>能力</b>と<mblock><munit italic=\"1\">x<mlink type=\"rsup\">"
                                   "<tex>ソ</tex></mlink></munit></mblock></p>"},
      {"$x^表$",
       "<p><mblock><munit italic=\"1\">x<mlink type=\"rsup\"><munit>表</munit></mlink></munit></mblock></p>"},
  });
}

TEST_F(TexParseTest, VerbSpansInPastedText) {
  ExpectCases({
      {"\\verb|{| x", "<p><tex>\\verb|{| </tex> x</p>"},
      {"\\verb*|a b|", "<p><tex>\\verb*|a b|</tex></p>"},
      {"\\verb|a b\nc", "<p><tex>\\verb|a b</tex></p><p>c</p>"},
  });
}

// Nesting deeper than the limit is kept as source, never followed into a stack overflow.
TEST_F(TexParseTest, DeepNestingIsKeptAsSource) {
  const auto repeat = [](std::string_view piece, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += piece;
    return out;
  };
  const int n = 5000;
  for (const auto& source : {"$" + repeat("x^{", n) + "y" + repeat("}", n) + "$",
                             "$" + repeat("\\fbox{", n) + "y" + repeat("}", n) + "$",
                             repeat("{\\it ", n) + "y" + repeat("}", n), repeat("\\textbf{", n) + "y" + repeat("}", n),
                             repeat("{\\Large ", n) + "y" + repeat("}", n),
                             repeat("{\\large\\bf ", n) + "y" + repeat("}", n), "$" + repeat("{}^{", n) + "y$"}) {
    const std::string body = Paste(source);
    EXPECT_NE(body.find('y'), std::string::npos) << source.substr(0, 20);
    EXPECT_NE(body.find("<tex>"), std::string::npos) << source.substr(0, 20);
  }
}

// The paste export on common fragments. Pasted text is read as running text, so a
// fragment without "$" keeps its scripts and braces as source beside its symbols...
TEST_F(TexParseTest, PastedFragmentsAsText) {
  ExpectCases({
      {"\\frac{a}{b}", "<p><tex>\\frac{a}{b}</tex></p>"},
      {"x^{2}+y_1", "<p>x<tex>^</tex><tex>{</tex>2<tex>}</tex>+y<tex>_</tex>1</p>"},
      {"\\sqrt[3]{x}", "<p><char>smallsqrt</char>[3]<tex>{</tex>x<tex>}</tex></p>"},
      {"\\sum_{i=1}^{n} i^2",
       "<p><char>sum</char><tex>_</tex><tex>{</tex>i=1<tex>}</tex><tex>^</tex><tex>{</tex>n<tex>}</tex> i<tex>^</tex>2</p>"},
      {"\\int_0^\\infty e^{-x}dx",
       "<p><char>int</char><tex>_</tex>0<tex>^</tex><char>infty</char> e<tex>^</tex><tex>{</tex>-x<tex>}</tex>dx</p>"},
      {"\\begin{pmatrix}a&b\\\\c&d\\end{pmatrix}",
       "<p><tex>\\begin{pmatrix}</tex>a<tex>&amp;</tex>b<tex>\\\\</tex>c<tex>&amp;</tex>d"
       "<tex>\\end{pmatrix}</tex></p>"},
  });
}

// ...and inside "$" the same fragments are formulas with their structure.
TEST_F(TexParseTest, PastedFragmentsAsFormulas) {
  ExpectCases({
      {"$\\frac{a}{b}$",
       "<p><mblock><munit entity=\"1\">frac<mlink type=\"upper\"><munit italic=\"1\">a</munit></mlink>"
       "<mlink type=\"under\"><munit italic=\"1\">b</munit></mlink></munit></mblock></p>"},
      {"$x^{2}+y_1$",
       "<p><mblock><munit italic=\"1\">x<mlink type=\"rsup\"><munit>2</munit></mlink></munit>"
       "<munit entity=\"1\">plus</munit><munit italic=\"1\">y<mlink type=\"rsub\"><munit>1</munit></mlink>"
       "</munit></mblock></p>"},
      {"$\\sqrt[3]{x}$",
       "<p><mblock><munit entity=\"1\">sqrt<mlink type=\"lsup\"><munit>3</munit></mlink>"
       "<mlink type=\"under\"><munit italic=\"1\">x</munit></mlink></munit></mblock></p>"},
      {"$\\sum_{i=1}^{n} i^2$",
       "<p><mblock><munit entity=\"1\">sum<mlink type=\"under\"><munit italic=\"1\">i</munit>"
       "<munit entity=\"1\">equal</munit><munit>1</munit></mlink>"
       "<mlink type=\"upper\"><munit italic=\"1\">n</munit></mlink></munit>"
       "<munit italic=\"1\">i<mlink type=\"rsup\"><munit>2</munit></mlink></munit></mblock></p>"},
      {"$\\int_0^\\infty e^{-x}dx$",
       "<p><mblock><munit entity=\"1\">int<mlink type=\"rsub\"><munit>0</munit></mlink>"
       "<mlink type=\"rsup\"><munit entity=\"1\">infty</munit></mlink></munit>"
       "<munit italic=\"1\">e<mlink type=\"rsup\"><munit entity=\"1\">minus</munit>"
       "<munit italic=\"1\">x</munit></mlink></munit><munit italic=\"1\">d</munit>"
       "<munit italic=\"1\">x</munit></mblock></p>"},
      {"$\\begin{pmatrix}a&b\\\\c&d\\end{pmatrix}$",
       "<p><mblock><tex>\\begin{pmatrix}</tex><munit italic=\"1\">a</munit><tex>&amp;</tex>"
       "<munit italic=\"1\">b</munit><tex>\\\\</tex><munit italic=\"1\">c</munit><tex>&amp;</tex>"
       "<munit italic=\"1\">d</munit><tex>\\end{pmatrix}</tex></mblock></p>"},
  });
}

}  // namespace
}  // namespace texinterp::test
