// The file import and the paste export: encodings, preamble, the caller's body, and
// that every character of a source reaches the document.
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/texinterp/TexParseFixture.h"
#include "texinterp/TexInterpreterLibrary.h"

namespace texinterp::test {
namespace {

class TexImportTest : public TexParseTest {
protected:
  void SetUp() override {
    TexParseTest::SetUp();
    folder_ = std::filesystem::path(SAYVANE_TEST_OUTPUT_DIR) / "texinterp-import";
    std::filesystem::create_directories(folder_);
    body_ = document_.appendChild(document_.createElement(std::string_view("body")));
  }

  std::string WriteFile(const std::string& name, std::string_view bytes) {
    const auto path = (folder_ / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // Imports the bytes; returns the body's markup and the preamble ("<none>" for none).
  // Every line the import makes is marked as a line of the source (texline="1"), which
  // the markup returned leaves out.
  std::string Import(std::string_view bytes, std::string* preambleOut = nullptr) {
    const auto path = WriteFile("import.tex", bytes);
    char* preamble = nullptr;
    EXPECT_TRUE(interpretTEXtoXMLDOM(path.c_str(), &document_, &body_, &preamble));
    if (preambleOut != nullptr) *preambleOut = preamble == nullptr ? "<none>" : preamble;
    interpreterDeletePreamble(&preamble);
    EXPECT_EQ(preamble, nullptr);
    for (xml::Node line : body_.selectNodes(std::string_view("./p"))) {
      EXPECT_EQ(line.getAttribute(std::string_view("texline")), u"1") << text::Utf16ToUtf8(line.xml());
      line.removeAttribute(std::string_view("texline"));
    }
    return text::Utf16ToUtf8(body_.xml());
  }

  // The import, and the markup written read back as the same markup.
  std::string ImportAndReload(std::string_view bytes) {
    const std::string markup = Import(bytes);
    xml::Document reloaded;
    EXPECT_TRUE(reloaded.loadXML(std::string_view(markup))) << markup;
    EXPECT_EQ(text::Utf16ToUtf8(reloaded.documentElement().xml()), markup);
    return markup;
  }

  std::filesystem::path folder_;
  xml::Document document_;
  xml::Node body_;
};

TEST_F(TexImportTest, PreambleIsSplitOffAndReturned) {
  std::string preamble;
  EXPECT_EQ(Import("\\documentclass{article}\n\\begin{document}\nHello\n\\end{document}\nafter \\x\n", &preamble),
            "<body><p>Hello</p></body>");
  EXPECT_EQ(preamble, "\\documentclass{article}\n");

  EXPECT_EQ(Import("plain $x$\n", &preamble),
            "<body><p>plain <mblock><munit italic=\"1\">x</munit></mblock></p></body>");
  EXPECT_EQ(preamble, "<none>");
  EXPECT_EQ(Import("", &preamble), "<body/>");
}

// Commands in comments are not the document's start or end.
TEST_F(TexImportTest, DocumentCommandsInCommentsAreNotTaken) {
  std::string preamble;
  EXPECT_EQ(Import("% \\begin{document}\n\\begin{document}\nHi\n% \\end{document}\n50\\% \\end{document} gone\n",
                   &preamble),
            "<body><p>Hi</p><p><tex>% \\end{document}</tex></p><p>50% </p></body>");
  EXPECT_EQ(preamble, "% \\begin{document}\n");
}

TEST_F(TexImportTest, ParagraphsAreReplacedAndOtherChildrenKept) {
  body_.appendNewElement(std::string_view("p")).appendNewText(std::string_view("old"));
  auto section = body_.appendNewElement(std::string_view("section"));
  section.appendNewElement(std::string_view("tex")).appendNewText(std::string_view("\\tex{kept}"));
  body_.appendNewElement(std::string_view("p")).appendNewText(std::string_view("old 2"));
  EXPECT_EQ(Import("new\n\\tex{a b} \\tex{a\n"),
            "<body><section><tex>\\tex{kept}</tex></section><p>new</p><p><tex>a b </tex> <tex>\\tex</tex>"
            "<tex>{</tex>a</p></body>");
}

// Verbatim spans reach the document as source wherever they stand, never with the
// marks that carried them through the parsers.
TEST_F(TexImportTest, VerbatimSpansAsSource) {
  EXPECT_EQ(Import("$\\hat\\verb|{$|^2$ \\verb*|a b|\n\\begin{verbatim}\n$x\n\\end{verbatim}\n"),
            "<body><p><mblock><munit entity=\"1\">hat<mlink type=\"under\"><tex>\\verb|{$|</tex></mlink>"
            "<mlink type=\"rsup\"><munit>2</munit></mlink></munit></mblock> <tex>\\verb*|a b|</tex></p>"
            "<p><tex>\\begin{verbatim}</tex></p><p><tex>$x</tex></p><p><tex>\\end{verbatim}</tex></p></body>");
}

// A "$" inside an argument belongs to the argument's own formula: the formula goes on
// after the group, and the words after it stay text.
TEST_F(TexImportTest, DollarInsideAGroupDoesNotEndTheFormula) {
  EXPECT_EQ(ImportAndReload("$x \\text{a $b$ c} y$ words\n"),
            "<body><p><mblock><munit italic=\"1\">x</munit><tex>\\text{a $b$ c} </tex>"
            "<munit italic=\"1\">y</munit></mblock> words</p></body>");
  EXPECT_EQ(ImportAndReload("$$a\\tag{$+$}$$ then \\(b\\hbox{$c$}\\) end\n"),
            "<body><p><tex>$$</tex><mblock><munit italic=\"1\">a</munit><tex>\\tag{$+$}</tex></mblock>"
            "<tex>$$</tex></p><p>then <mblock><munit italic=\"1\">b</munit><tex>\\hbox{$c$}</tex></mblock>"
            " end</p></body>");
  // A group left open ends the formula at its first "$", as if there were no group.
  EXPECT_EQ(ImportAndReload("$a{b$ text\n\nnext\n"),
            "<body><p><mblock><munit italic=\"1\">a</munit><tex>{</tex><munit italic=\"1\">b</munit>"
            "</mblock> text</p><p/><p>next</p></body>");
}

// A line end inside a text group is a space between its words; after a comment it is
// the comment's own and joins nothing.
TEST_F(TexImportTest, LineEndInsideATextGroupIsASpace) {
  EXPECT_EQ(ImportAndReload("Rules \\textbf{are\nadded} and {\\it kept\r\nhere} or \\textit{one%\ntwo}\n"),
            "<body><p>Rules <b>are added</b> and <i>kept here</i> or <i>one<tex>%</tex>two</i></p></body>");
}

// A comment inside a formula stays a comment: its "$" and braces are not the formula's.
// A manual that shows a document in a verbatim environment lost everything after the
// shown "\end{document}".
TEST_F(TexImportTest, DocumentCommandsInAVerbatimAreText) {
  std::string preamble;
  const std::string body = Import(
      "\\documentclass{article}\n\\begin{document}\n\\begin{verbatim}\n\\begin{document}\n\\end{document}\n"
      "\\end{verbatim}\nAfter.\n\\end{document}\n",
      &preamble);
  EXPECT_EQ(preamble, "\\documentclass{article}\n");
  EXPECT_NE(body.find("<p><tex>\\end{document}</tex></p>"), std::string::npos) << body;
  EXPECT_NE(body.find("<p>After.</p>"), std::string::npos) << body;
}

TEST_F(TexImportTest, CommentInsideAFormulaIsAComment) {
  EXPECT_EQ(ImportAndReload("$a % costs $5 {\nb$ c\n"),
            "<body><p><mblock><munit italic=\"1\">a</munit><tex>% costs $5 {</tex><br/>"
            "<munit italic=\"1\">b</munit></mblock> c</p></body>");
}

// Noncharacters in a UTF-8 file become U+FFFD, so that the document written opens again.
TEST_F(TexImportTest, NoncharactersAreReplaced) {
  EXPECT_EQ(ImportAndReload("a\xEF\xBF\xBF b\xEF\xBF\xBE c\xEF\xB7\x90 d\xF0\x9F\xBF\xBF $x\xEF\xBF\xBF$ \xE2\x82\xAC\n"),
            "<body><p>a\xEF\xBF\xBD b\xEF\xBF\xBD c\xEF\xBF\xBD d\xEF\xBF\xBD <mblock><munit italic=\"1\">x</munit>"
            "<tex>\xEF\xBF\xBD</tex></mblock> \xE2\x82\xAC</p></body>");
}

// A file is read as UTF-8 on the evidence of all its bytes: a stray byte in a UTF-8 file
// becomes U+FFFD and is reported, the rest stays as written.
TEST_F(TexImportTest, StrayByteInAUtf8File) {
  EXPECT_EQ(ImportAndReload("Gr\xC3\xBC\xC3\x9F" "e \xFF ok\r\n$\xCE\xB1$\n"),
            "<body><p>Gr\xC3\xBC\xC3\x9F" "e \xEF\xBF\xBD ok</p><p><mblock><tex>\xCE\xB1</tex></mblock></p></body>");
  EXPECT_EQ(interpreterInvalidBytes(), std::vector<std::size_t>{8});
  // A CP932 file whose bytes happen to hold a valid UTF-8 sequence stays CP932.
  const std::string cp932 = text::Utf16ToCp932(u"表示する") + "\xC3\xA9";
  EXPECT_EQ(ImportAndReload(cp932), "<body><p>表示する\uFF83\uFF69</p></body>");
  EXPECT_TRUE(interpreterInvalidBytes().empty());
}

// A nesting deeper than the interpreter follows is reported to the caller of either
// export, with the words the user hears, until the next text is interpreted; a text read
// whole reports none.
TEST_F(TexImportTest, NestingPastTheLimitIsReported) {
  const auto nested = [](int levels) {
    std::string out = "\\[";
    for (int i = 0; i < levels; ++i) out += "\\frac{1}{";
    out += "x";
    out.append(static_cast<std::size_t>(levels), '}');
    return out + "\\]\n";
  };
  Import(nested(200));
  EXPECT_GT(interpreterNestingCuts(), 0u);
  EXPECT_EQ(interpreterNestingNotice(false),
            u"The formula is nested too deeply: from level 63 on it is kept as TeX source.");
  EXPECT_EQ(interpreterNestingNotice(true), u"数式の入れ子が深すぎます。63段目から先はTeXのソースのまま残しています。");
  Import(nested(20));
  EXPECT_EQ(interpreterNestingCuts(), 0u);
  EXPECT_EQ(interpreterNestingNotice(false), u"");

  xml::Node pasted;
  ASSERT_TRUE(interpretTEXSTRtoXMLDOM(nested(200).c_str(), &pasted));
  EXPECT_GT(interpreterNestingCuts(), 0u);
  ASSERT_TRUE(interpretTEXSTRtoXMLDOM("{\\it a {\\bf b}}", &pasted));
  EXPECT_EQ(interpreterNestingCuts(), 0u);
  // Each kind of group that the limit stops counts: text groups too.
  std::string groups;
  for (int i = 0; i < 300; ++i) groups += "{\\it ";
  groups += "y" + std::string(300, '}');
  ASSERT_TRUE(interpretTEXSTRtoXMLDOM(groups.c_str(), &pasted));
  EXPECT_GT(interpreterNestingCuts(), 0u);
  // A file that cannot be read reports no cut of the text before it.
  EXPECT_FALSE(interpretTEXtoXMLDOM((folder_ / "missing.tex").c_str(), &document_, &body_, nullptr));
  EXPECT_EQ(interpreterNestingCuts(), 0u);
}

// Formula shapes that lost or changed text: the empty delimiter, a root without braces,
// a prime before a superscript and a left script on a multi-byte base.
TEST_F(TexImportTest, FormulaShapesKeepTheirText) {
  const std::pair<const char*, const char*> cases[] = {
      {"$\\left. x \\right.$", "<mblock><munit italic=\"1\">x</munit></mblock>"},
      {"$\\left( x \\right.$", "<mblock><munit entity=\"1\">leftpar</munit><munit italic=\"1\">x</munit></mblock>"},
      {"$\\sqrt[3] a$",
       "<mblock><munit entity=\"1\">sqrt<mlink type=\"lsup\"><munit>3</munit></mlink>"
       "<mlink type=\"under\"><munit italic=\"1\">a</munit></mlink></munit></mblock>"},
      {"$x'^2$",
       "<mblock><munit italic=\"1\">x<mlink type=\"rsup\"><munit entity=\"1\">prime</munit><munit>2</munit>"
       "</mlink></munit></mblock>"},
      {"$x_ 0$", "<mblock><munit italic=\"1\">x<mlink type=\"rsub\"><munit>0</munit></mlink></munit></mblock>"},
      {"${}^{14}日$",
       "<mblock><munit>日<mlink type=\"lsup\"><munit>1</munit><munit>4</munit></mlink></munit></mblock>"},
  };
  for (const auto& [source, formula] : cases) {
    SCOPED_TRACE(source);
    EXPECT_EQ(ImportAndReload(std::string(source) + "\n"), std::string("<body><p>") + formula + "</p></body>");
  }
}

// A tie is a no-break space of the text, not a tilde.
TEST_F(TexImportTest, ATieIsANoBreakSpace) {
  EXPECT_EQ(ImportAndReload("see Proposition~\\ref{p} now\n"),
            "<body><p>see Proposition\u00A0<tex>\\ref{p} </tex> now</p></body>");
}

TEST_F(TexImportTest, UnreadableFileChangesNothing) {
  body_.appendNewElement(std::string_view("p")).appendNewText(std::string_view("old"));
  char* preamble = reinterpret_cast<char*>(&preamble);
  char* const marker = preamble;
  EXPECT_FALSE(interpretTEXtoXMLDOM((folder_ / "missing.tex").string().c_str(), &document_, &body_, &preamble));
  EXPECT_EQ(preamble, marker);
  EXPECT_EQ(text::Utf16ToUtf8(body_.xml()), "<body><p>old</p></body>");
}

TEST_F(TexImportTest, MissingBodyIsADomError) {
  xml::Node none;
  char* preamble = nullptr;
  const auto path = WriteFile("x.tex", "x");
  EXPECT_THROW(interpretTEXtoXMLDOM(path.c_str(), &document_, &none, &preamble), xml::DomError);
  EXPECT_THROW(interpretTEXtoXMLDOM(path.c_str(), &document_, nullptr, &preamble), xml::DomError);
}

// UTF-8 (with or without a byte order mark) is read as UTF-8, anything else as CP932;
// CR LF becomes LF and a Ctrl-Z ends the file.
TEST_F(TexImportTest, EncodingsOfTheFile) {
  const std::string source = "\\begin{document}\r\nボ{\\it マ}ソ $x$ 表\\textbf{能}\r\n\\end{document}";
  const std::string expected =
      "<body><p>ボ<i>マ</i>ソ <mblock><munit italic=\"1\">x</munit></mblock> 表<b>能</b></p></body>";
  EXPECT_EQ(Import(source), expected);
  EXPECT_EQ(Import("\xEF\xBB\xBF" + source), expected);
  const std::string cp932 = text::Utf16ToCp932(text::Utf8ToUtf16(source));
  ASSERT_NE(cp932, source);
  EXPECT_EQ(Import(cp932), expected);
  EXPECT_EQ(Import("a\r\nb\x1A" "c\n"), "<body><p>a</p><p>b</p></body>");
}

TEST_F(TexParseTest, PastedTextIsMadeValid) {
  EXPECT_EQ(Paste("a\xFF" "b"), "<body><p>a\xEF\xBF\xBD" "b</p></body>");
  EXPECT_EQ(Paste("a\x0E" "b\x0F" "c\x01"), "<body><p>abc\xEF\xBF\xBD</p></body>");
  EXPECT_EQ(Paste(""), "");
  EXPECT_EQ(Paste("\r\n"), "");
  xml::Node body;
  EXPECT_FALSE(interpretTEXSTRtoXMLDOM(nullptr, &body));
  EXPECT_TRUE(body.isNull());
}

// The body handed back keeps its private document alive.
TEST_F(TexParseTest, PastedBodyOutlivesTheCall) {
  xml::Node body;
  ASSERT_TRUE(interpretTEXSTRtoXMLDOM("a\r\nb", &body));
  EXPECT_EQ(body.childNodes().length(), 2u);
  EXPECT_EQ(text::Utf16ToUtf8(body.xml()), "<body><p>a</p><p>b</p></body>");
}

// Collects the document's text in order: text, entity names, `tex` source, `munit` text.
void CollectText(const xml::Node& node, std::string& out) {
  for (auto child = node.firstChild(); !child.isNull(); child = child.nextSibling()) {
    if (child.nodeType() == xml::NodeType::Text) out += text::Utf16ToUtf8(child.nodeValue());
    if (child.nodeType() == xml::NodeType::EntityReference) out += text::Utf16ToUtf8(child.nodeName());
    CollectText(child, out);
  }
}

// Every word and character of a varied source reaches the body, in order.
TEST_F(TexImportTest, NothingIsLost) {
  const std::string source =
      "\\documentclass{article}\n\\begin{document}\n"
      "\\section{Intro} Words {\\it slanted {\\bf deep}} and \\textbf{heavy} 50\\% R\\&D.\n"
      "日本語の文と$\\frac{a1}{b2}+\\sqrt[3]{c3}$と表\\verb|raw{text| and \\fbox{boxed}\n\n"
      "{\\Large big\nbigger}\n{\\small small {\\footnotesize tiny}} tail\n"
      "$$\\sum_{i=1}^{n} i^2 = \\int_0^\\infty e^{-x}\\,dx$$\n"
      "\\begin{equation}\nE = mc^2\n\\end{equation}\n"
      "\\unknown[opt]{arg} % remark\n\\[ \\alpha' + \\mathrm{d} \\] \\\\ end & more ~ # ^ _\n"
      "\\end{document}\n";
  Import(source);
  std::string collected;
  CollectText(body_, collected);
  std::size_t at = 0;
  for (const auto* word : {"Intro", "Words", "slanted", "deep", "and", "heavy", "50", "%", "R", "&", "D.",
                           "日本語の文と", "frac", "a", "1", "b", "2", "plus", "sqrt", "3", "c", "3", "と表",
                           "\\verb|raw{text|", "and", "boxed", "big", "bigger", "small", "tiny", "tail", "sum", "i",
                           "equal", "1", "n", "i", "2", "equal", "int", "0", "infty", "e", "minus", "x",
                           "QuarterSpace", "d", "x", "E", "equal", "m", "c", "2", "\\unknown[opt]{arg}",
                           "% remark", "alpha", "prime", "plus", "\\mathrm{d}", "\\\\", "end", "&", "more", "\u00A0", "#",
                           "^", "_"}) {
    const auto found = collected.find(word, at);
    ASSERT_NE(found, std::string::npos) << "lost: " << word << " after " << collected.substr(0, at);
    at = found + std::string_view(word).size();
  }
}

}  // namespace
}  // namespace texinterp::test

namespace texinterp::test {
namespace {

// Through the library's own start: the shipped tables, a LaTeX document as a user
// writes it, imported into an editor document's body.
class TexLibraryImportTest : public ::testing::Test {
protected:
  void SetUp() override {
    folder_ = std::filesystem::path(SAYVANE_TEST_OUTPUT_DIR) / "texinterp-library-import";
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    ASSERT_TRUE(QXMLInterpreterAttachAt(folder_)) << text::Utf16ToUtf8(QXMLInterpreterStartError(false));
  }
  void TearDown() override { QXMLInterpreterDetach(); }
  std::filesystem::path folder_;
};

TEST_F(TexLibraryImportTest, DocumentWithTheShippedTables) {
  const auto path = (folder_ / "paper.tex").string();
  std::ofstream(path, std::ios::binary)
      << "\\documentclass{article}\n\\usepackage{amsmath}\n\\begin{document}\n"
         "\\section{Result} \\S 2 costs 50\\% \\ldots.\n"
         "Let $\\alpha \\leq \\frac{1}{2}$ and $x_1^2$.\n"
         "\\end{document}\n";
  xml::Document document;
  auto body = document.appendChild(document.createElement(std::string_view("body")));
  char* preamble = nullptr;
  ASSERT_TRUE(interpretTEXtoXMLDOM(path.c_str(), &document, &body, &preamble));
  EXPECT_STREQ(preamble, "\\documentclass{article}\n\\usepackage{amsmath}\n");
  interpreterDeletePreamble(&preamble);
  EXPECT_EQ(text::Utf16ToUtf8(body.xml()),
            "<body><p texline=\"1\"><tex>\\section{</tex>Result<tex>}</tex> <char>section</char> 2 costs 50% "
            "<char>ldots</char>.</p><p texline=\"1\">Let <mblock><munit italic=\"1\" entity=\"1\">alpha</munit><munit entity=\"1\">leq</munit>"
            "<munit entity=\"1\">frac<mlink type=\"upper\"><munit>1</munit></mlink>"
            "<mlink type=\"under\"><munit>2</munit></mlink></munit></mblock> and <mblock>"
            "<munit italic=\"1\">x<mlink type=\"rsub\"><munit>1</munit></mlink>"
            "<mlink type=\"rsup\"><munit>2</munit></mlink></munit></mblock>.</p></body>");
}

}  // namespace
}  // namespace texinterp::test
