// The XHTML with MathML export: every fixture's page parses back with its text and its
// formulas; document text never becomes markup; formulas have KaTeX's structure for the
// same LaTeX; the Nu Html Checker finds no error in the pages.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/converter/ConverterTestSupport.h"
#include "tests/support/Katex.h"
#include "tests/texinterp/TexImport.h"

namespace fs = std::filesystem;
using converter_test::LoadDocument;
using tex_test::Elements;
using tex_test::ForEachElement;
using tex_test::ReadFile;
using tex_test::Utf8;
using tex_test::WriteFile;

namespace {

// Runs OML documents through ConvertXMLtoHTML and checks the pages it writes to disk. Most tests
// load a fixture, parse a literal or paste TeX, hand the document to Export, which writes the page
// and parses it back, and then query the resulting tree; where the exact bytes matter they read
// the file instead. The formula comparison reduces KaTeX's MathML and the exported MathML to
// strings with Shape, so that only structure is compared. The tests share one output folder and
// reuse fixed file names between cases, so a case has to finish with its page file before the next
// export overwrites it.
const auto* const kConverter = ::testing::AddGlobalTestEnvironment(new converter_test::ConverterEnvironment);
// Registration has to happen before RUN_ALL_TESTS, which initialising a namespace-scope constant
// ensures. GoogleTest owns the registered objects and sets them up in the order of registration,
// so the converter environment above comes up before the interpreter library and is torn down
// after it.
const auto* const kInterpreter =
    ::testing::AddGlobalTestEnvironment(new tex_test::InterpreterLibrary("xhtml-export-interpreter"));

// Creating a folder that already exists is no error for create_directories, so callers can ask for
// the path each time without any set-up step.
fs::path OutputDir() {
  const fs::path dir = fs::path(SAYVANE_TEST_OUTPUT_DIR) / "xhtml-export";
  fs::create_directories(dir);
  return dir;
}

// Both the fixture test and the Nu Html Checker test walk this list, so a file added here is held
// to the checks of both.
std::vector<fs::path> Fixtures() {
  std::vector<fs::path> files = converter_test::RoundtripFixtures();
  files.push_back(fs::path(SAYVANE_SOURCE_DIR) / "tests/converter/english-notes.xml");
  return files;
}

// The page written for an OML document, parsed back (a null document when the export
// failed or the page is not well-formed XML).
xml::Document Export(const xml::Document& oml, const fs::path& target) {
  // ConvertXMLtoHTML returns 0 on failure. That case gives a null document without recording a
  // test failure, so callers have to check isNull() themselves; a page that does not parse is also
  // recorded here, with the parser's reason.
  if (ConvertXMLtoHTML(oml, target.string().c_str()) == 0) return xml::Document::null();
  xml::Document page;
  // Set before the load because it concerns how the page is parsed: the text comparisons need
  // blanks between inline elements to survive.
  page.setPreserveWhiteSpace(true);
  if (!page.load(target.string())) {
    ADD_FAILURE() << "not well-formed: " << Utf8(page.parseError().reason);
    return xml::Document::null();
  }
  return page;
}

// The body of a document made by pasting TeX, as the TeX import writes it.
xml::Document PastedDocument(const std::string& tex) {
  xml::Document oml;
  // EXPECT rather than ASSERT, since GoogleTest's ASSERT macros return without a value and cannot
  // be used in a function that returns one. A failure is recorded and the function carries on.
  EXPECT_TRUE(oml.loadXML(std::string_view("<OrvaneDocument><head/><body/></OrvaneDocument>")));
  xml::Node pasted;
  EXPECT_TRUE(interpretTEXSTRtoXMLDOM(tex.c_str(), &pasted)) << tex;
  xml::Node body = oml.documentElement().selectSingleNode(std::string_view("body"));
  // The paragraphs belong to the tree the interpreter made, so deep copies go into the new body
  // and the source stays unchanged while its list is walked.
  for (const xml::Node& p : Elements(pasted, u"p")) body.appendChild(p.cloneNode(true));
  return oml;
}

// Turns each run of blanks into one space and drops blanks at both ends, so "First   line\n here"
// becomes "First line here". Only space, tab, line feed and carriage return count as blanks; an
// ideographic or no-break space is kept as text.
std::u16string Collapsed(std::u16string_view s) {
  std::u16string out;
  for (char16_t c : s) {
    const bool blank = c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
    // An empty result means a leading blank, and a result ending in a space means the run has
    // already given its one space. Testing for u' ' alone is enough because tabs and line breaks
    // are stored as spaces.
    if (blank && (out.empty() || out.back() == u' ')) continue;
    out += blank ? u' ' : c;
  }
  while (!out.empty() && out.back() == u' ') out.pop_back();
  return out;
}

// Formula blocks not inside another one.
int OuterBlocks(const xml::Node& node) {
  // Gives the number of math elements a page should have: a block nested in another belongs to the
  // outer formula and must not be counted again.
  int count = 0;
  for (xml::Node child = node.firstChild(); child; child = child.nextSibling()) {
    if (child.nodeType() != xml::NodeType::Element) continue;
    if (child.isElementNamed(u"mblock") || child.isElementNamed(u"MathBlock")) {
      // There is no descent into a block that has been counted; that is what leaves nested blocks
      // out.
      ++count;
    } else {
      count += OuterBlocks(child);
    }
  }
  return count;
}

// The text of the running text (outside formulas and the elements that are not text).
void RunningTexts(const xml::Node& node, std::vector<std::u16string>& texts) {
  // Each text node gives its own entry, in document order, so "a<b>c</b>" gives "a" and "c".
  // Joining them would demand that the page put nothing between the pieces.
  for (xml::Node child = node.firstChild(); child; child = child.nextSibling()) {
    if (child.nodeType() == xml::NodeType::Text) {
      const std::u16string t = Collapsed(child.nodeValue());
      // Blank nodes are left out because searching for an empty string succeeds at once and would
      // check nothing.
      if (!t.empty()) texts.push_back(t);
    } else if (child.nodeType() == xml::NodeType::Element && !child.isElementNamed(u"mblock") &&
               !child.isElementNamed(u"MathBlock") && !child.isElementNamed(u"char") &&
               !child.isElementNamed(u"box") && !child.isElementNamed(u"tex")) {
      // The element names tested above are skipped with their whole subtree. A char element, for
      // instance, holds a name such as alpha while the page shows the character itself, so its
      // source text would not be found.
      RunningTexts(child, texts);
    }
  }
}

// ---- Every fixture --------------------------------------------------------------------

TEST(XhtmlExport, EveryFixtureGivesAWellFormedPageWithItsTextAndFormulas) {
  for (const fs::path& file : Fixtures()) {
    SCOPED_TRACE(file.filename().string());
    const xml::Document oml = LoadDocument(file);
    const fs::path target = OutputDir() / (file.stem().string() + ".xhtml");
    const xml::Document page = Export(oml, target);
    // An ASSERT leaves the whole test, not just this turn of the loop, so the first fixture
    // without a page stops the fixtures after it. The EXPECT checks let the loop go on.
    ASSERT_FALSE(page.isNull());
    const xml::Node html = page.documentElement();
    EXPECT_EQ(Utf8(html.nodeName()), "html");
    EXPECT_EQ(Utf8(html.namespaceURI()), "http://www.w3.org/1999/xhtml");
    const std::string lang = Utf8(html.getAttribute(std::string_view("lang")));
    EXPECT_TRUE(lang == "ja" || lang == "en") << lang;
    EXPECT_EQ(Utf8(html.getAttribute(std::string_view("xml:lang"))), lang);
    // Asserted, not expected, because the next line indexes the first title.
    ASSERT_EQ(Elements(html, u"title").size(), 1u);
    EXPECT_FALSE(Elements(html, u"title")[0].text().empty());
    // rfind with start position 0 can only match at the very beginning, so a result of 0 means the
    // file starts with the declaration. The same idiom is used for the other prefix checks.
    EXPECT_EQ(ReadFile(target).rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);

    const xml::Node body = oml.documentElement().selectSingleNode(std::string_view("body"));
    EXPECT_EQ(static_cast<int>(Elements(html, u"math").size()), OuterBlocks(body));
    for (const xml::Node& math : Elements(html, u"math")) {
      EXPECT_EQ(Utf8(math.namespaceURI()), "http://www.w3.org/1998/Math/MathML");
    }
    // Nothing of the running text is lost.
    const std::u16string pageText = Collapsed(Elements(html, u"body")[0].text());
    // Source and page texts both go through Collapsed, so differences in line breaks and
    // indentation do not matter. The search proves that a text is present, not its position or how
    // often it occurs.
    std::vector<std::u16string> texts;
    RunningTexts(body, texts);
    for (const std::u16string& t : texts) EXPECT_NE(pageText.find(t), std::u16string::npos) << Utf8(t);

    // The same document gives the same page.
    const fs::path again = OutputDir() / (file.stem().string() + "-again.xhtml");
    // The second name keeps the .xhtml extension because the extension selects the form of the
    // page; with another one the bytes would differ for that reason alone.
    ASSERT_FALSE(Export(oml, again).isNull());
    EXPECT_EQ(ReadFile(again), ReadFile(target));
    fs::remove(again);
  }
}

// The cases fix the order in which a title is sought: the head's title, then a line styled
// pagetitle even when it comes later, then the first line with text, and finally "Untitled". In
// the long case the formula drops out of "Angle α of … in 漢字" and the blanks around it merge into
// one, and the rt reading is left out. The titles with kana or kanji go with ja, the others with
// en.
TEST(XhtmlExport, TitleAndLanguageComeFromTheDocument) {
  struct Case {
    const char* oml;
    const char* title;
    const char* lang;
  };
  const Case cases[] = {
      {"<OrvaneDocument><head><title>数学ノート</title></head><body><p>x</p></body></OrvaneDocument>", "数学ノート", "ja"},
      {"<OrvaneDocument><head/><body><p>  </p><p>First   line\n here</p><p>two</p></body></OrvaneDocument>",
       "First line here", "en"},
      {"<OrvaneDocument><head/><body><p>ひらがな</p></body></OrvaneDocument>", "ひらがな", "ja"},
      {"<OrvaneDocument><head/><body/></OrvaneDocument>", "Untitled", "en"},
      // the document's title line before its first line
      {"<OrvaneDocument><head/><body><p>intro</p><section><p style=\"pagetitle\">Real <b>title</b></p></section>"
       "</body></OrvaneDocument>",
       "Real title", "en"},
      // TeX commands, comments, formulas and equation numbers are no text; named characters are
      // their characters, a ruby its base
      {"<OrvaneDocument><head/><body><p><tex>\\maketitle</tex></p><p><tex>% note</tex></p>"
       "<p><mblock><munit entity=\"1\">alpha</munit></mblock><box style=\"eqno\">1</box></p>"
       "<p>Angle <char>alpha</char> of <mblock><munit entity=\"1\">pi</munit></mblock> in "
       "<ruby><rb>漢字</rb><rt>かんじ</rt></ruby></p></body></OrvaneDocument>",
       "Angle α of in 漢字", "ja"},
      {nullptr, "First words here", "en"},
  };
  // A null oml selects the pasted TeX. Its command, comment and formula come before the words, so
  // the title has to skip all three to arrive at "First words here".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.oml ? c.oml : "pasted");
    xml::Document oml;
    if (c.oml) {
      ASSERT_TRUE(oml.loadXML(std::string_view(c.oml)));
    } else {
      oml = PastedDocument("\\maketitle\n% a comment\n$\\frac{a}{b}$\n\nFirst words here\n");
    }
    const xml::Document page = Export(oml, OutputDir() / "title.xhtml");
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(Utf8(Elements(page.asNode(), u"title")[0].text()), c.title);
    EXPECT_EQ(Utf8(page.documentElement().getAttribute(std::string_view("lang"))), c.lang);
  }
}

// An HTML parser reads `<p/>` as an unopened paragraph and an XML declaration as an error.
TEST(XhtmlExport, APageReadsTheSameAsHtmlWithNoSelfClosedBlockAndNoDeclaration) {
  xml::Document oml;
  ASSERT_TRUE(oml.loadXML(std::string_view(
      "<OrvaneDocument><body><p>a</p><p/><p><b/></p><p>b<br/></p></body></OrvaneDocument>")));
  // The target's extension decides between the HTML and XHTML forms, without regard to case:
  // served.HTM has to start with the doctype just as served.html does.
  for (const char* name : {"served.html", "served.HTM", "served.xhtml"}) {
    SCOPED_TRACE(name);
    const fs::path target = OutputDir() / name;
    ASSERT_FALSE(Export(oml, target).isNull());
    const std::string page = ReadFile(target);
    const bool html = std::string(name) != "served.xhtml";
    EXPECT_EQ(page.rfind(html ? "<!DOCTYPE html>" : "<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << page;
    EXPECT_NE(page.find("<p></p>"), std::string::npos) << page;
    EXPECT_NE(page.find("<p><b></b></p>"), std::string::npos) << page;
    EXPECT_NE(page.find("<br/>"), std::string::npos) << page;
    // These elements need an end tag in HTML, where the slash in a start tag is ignored and the
    // element would stay open. br is a void element, so its self-closed form is right in both
    // forms of the page.
    for (const char* closed : {"<p/>", "<b/>", "<title/>", "<style/>"}) EXPECT_EQ(page.find(closed), std::string::npos) << page;
  }
}

// Heading levels depend on the styles the document uses, not on fixed numbers. With section,
// subsection and subsubsection the result is h1, h2, h3; a pagetitle takes h1 and moves section to
// h2; a subsection alone starts at h1. The paragraph holding a table becomes a div because HTML
// allows no table inside a p.
TEST(XhtmlExport, HeadingsFollowTheLineStylesStartingAtH1) {
  const std::pair<const char*, const char*> cases[] = {
      {"<p style=\"section\">A</p><p style=\"subsection\">B</p><p>c</p><p style=\"subsubsection\">D</p>",
       "h1 h2 p h3"},
      {"<p style=\"pagetitle\">T</p><p style=\"section\">A</p><p style=\"ExListItem\">x</p>", "h1 h2 p"},
      {"<p style=\"subsection\">B</p><p><table row_num=\"1\" column_num=\"1\"><cell row=\"1\" col=\"1\"><p>x</p></cell></table></p>",
       "h1 div"},
  };
  for (const auto& [lines, blocks] : cases) {
    SCOPED_TRACE(lines);
    xml::Document oml;
    ASSERT_TRUE(oml.loadXML("<OrvaneDocument><body>" + std::string(lines) + "</body></OrvaneDocument>"));
    const xml::Document page = Export(oml, OutputDir() / "headings.xhtml");
    ASSERT_FALSE(page.isNull());
    std::string names;
    // Only direct children of the body are named, so the paragraph inside the table cell is not
    // listed and the last case gives "h1 div".
    for (const xml::Node& block : tex_test::Elements(page.asNode(), u"body")[0].childNodes()) {
      if (block.nodeType() == xml::NodeType::Element) names += (names.empty() ? "" : " ") + Utf8(block.nodeName());
    }
    EXPECT_EQ(names, blocks);
  }
}

// A picture that could not be written has no source: an img without one was the last
// error the Nu Html Checker found. Its name stands in its place.
TEST(XhtmlExport, APictureWithoutASourceIsItsName) {
  xml::Document oml;
  ASSERT_TRUE(oml.loadXML(std::string_view("<OrvaneDocument version=\"2.6\"><head/><body><p>See <img/> and "
                                           "<img alt=\"the graph\"/>.</p></body></OrvaneDocument>")));
  const fs::path target = OutputDir() / "picture-without-source.xhtml";
  // The converter is called directly because only the written text is examined here, including its
  // exact blanks.
  ASSERT_NE(ConvertXMLtoHTML(oml, target.string().c_str()), 0);
  const std::string page = tex_test::ReadFile(target);
  EXPECT_EQ(page.find("<img"), std::string::npos) << page;
  // The first img has neither source nor name and leaves nothing, so the blank before it and the
  // blank after it both remain: hence two spaces after "See". The second leaves its alt text in a
  // span.
  EXPECT_NE(page.find("See  and <span class=\"picture\">the graph</span>."), std::string::npos) << page;
}

TEST(XhtmlExport, FailsWithoutADocumentOrAPathAndLeavesTheTargetAlone) {
  xml::Document oml;
  ASSERT_TRUE(oml.loadXML(std::string_view("<OrvaneDocument><body><p>x</p></body></OrvaneDocument>")));
  EXPECT_EQ(ConvertXMLtoHTML(oml, nullptr), 0);
  EXPECT_EQ(ConvertXMLtoHTML(oml, ""), 0);
  const fs::path kept = OutputDir() / "kept.xhtml";
  WriteFile(kept, "old");
  // An empty document has to be refused before the target is opened for writing, or the old
  // content would be lost even though the call reports failure.
  EXPECT_EQ(ConvertXMLtoHTML(xml::Document(), kept.string().c_str()), 0);
  EXPECT_EQ(ReadFile(kept), "old");
  // The export must report failure when the target's folder does not exist.
  EXPECT_EQ(ConvertXMLtoHTML(oml, (OutputDir() / "no-such-folder" / "x.xhtml").string().c_str()), 0);
}

// ---- Document text never becomes markup ------------------------------------------------

TEST(XhtmlExport, DocumentTextNeverBecomesMarkup) {
  // Holds the characters that matter in markup: angle brackets, the ampersand, both kinds of
  // quote, and "]]>", which may not stand literally in XML text.
  const std::string hostile = "<script>alert(1)</script> & ]]> \"q\" 'a'";
  xml::Document oml;
  ASSERT_TRUE(oml.loadXML(std::string_view("<OrvaneDocument><head><title/></head><body><p/></body></OrvaneDocument>")));
  xml::Node p = oml.documentElement().selectSingleNode(std::string_view("body/p"));
  oml.documentElement().selectSingleNode(std::string_view("head/title")).setText(std::string_view(hostile));
  // Text and attributes are set through the document's own calls, so the tree holds these
  // characters literally and escaping them is entirely the export's work.
  p.appendNewText(std::string_view(hostile));
  const auto add = [&](const char* name) { return p.appendNewElement(std::string_view(name)); };
  xml::Node span = add("span");
  span.setAttribute(std::string_view("yomi"), std::string_view(hostile));
  span.appendNewText(std::string_view(hostile));
  xml::Node ruby = add("ruby");
  ruby.appendNewElement(std::string_view("rb")).appendNewText(std::string_view("漢字"));
  ruby.appendNewElement(std::string_view("rt")).appendNewText(std::string_view(hostile));
  xml::Node link = add("a");
  link.setAttribute(std::string_view("href"), std::string_view("javascript:alert(1)"));
  link.setAttribute(std::string_view("id"), std::string_view("x\"onclick=\"y"));
  link.appendNewText(std::string_view("link"));
  xml::Node picture = add("img");
  picture.setAttribute(std::string_view("src"), std::string_view("a\" onerror=\"b.png"));
  add("tex").appendNewText(std::string_view(hostile));
  add("char").appendNewText(std::string_view(hostile));
  // XML 1.0 does not allow these two control characters even as references, so the page must drop
  // them to stay well-formed, leaving "ctl end". The space after \x1f also ends the escape: a
  // hexadecimal digit placed there would be read as part of it.
  p.appendNewText(std::string_view("ctl\x01\x1f end"));
  xml::Node unit = add("mblock").appendNewElement(std::string_view("munit"));
  unit.appendNewText(std::string_view(hostile));

  const fs::path target = OutputDir() / "hostile.xhtml";
  const xml::Document page = Export(oml, target);
  ASSERT_FALSE(page.isNull());
  const xml::Node html = page.documentElement();
  EXPECT_TRUE(Elements(html, u"script").empty());
  EXPECT_EQ(Utf8(Elements(html, u"title")[0].text()), hostile);
  const std::string body = Utf8(Elements(html, u"body")[0].text());
  std::size_t copies = 0;
  // Advancing by one character finds every occurrence. The yomi attribute also holds the string
  // but is not among the six expected copies, so writing it out as text would make the count
  // wrong.
  for (std::size_t at = body.find(hostile); at != std::string::npos; at = body.find(hostile, at + 1)) ++copies;
  EXPECT_EQ(copies, 6u) << body;  // text, span, rt, tex, char, formula
  EXPECT_NE(body.find("ctl end"), std::string::npos);
  const xml::Node a = Elements(html, u"a")[0];
  EXPECT_FALSE(a.hasAttribute(std::string_view("onclick")));
  // The quotes come back as part of the id's value, which shows that they were escaped rather than
  // removed; the check above shows that they did not end the attribute.
  EXPECT_EQ(Utf8(a.getAttribute(std::string_view("id"))), "x\"onclick=\"y");
  // The javascript: address must not reach the page's link.
  EXPECT_EQ(Utf8(a.getAttribute(std::string_view("href"))), "");
  const xml::Node img = Elements(html, u"img")[0];
  EXPECT_FALSE(img.hasAttribute(std::string_view("onerror")));
  // The source is percent-encoded as a URL: each quote becomes %22 and the blank %20, while the
  // equals sign stays.
  EXPECT_EQ(Utf8(img.getAttribute(std::string_view("src"))), "a%22%20onerror=%22b.png");
}

// ---- Formulas -------------------------------------------------------------------------

// The MathML of the document's first formula, as written.
std::string FirstFormula(const char* mblock) {
  // Returns the serialised markup as a string so that cases can be compared literally; "none"
  // stands for a failed export or a page without a formula, and so shows up as a mismatch in the
  // comparison.
  xml::Document oml;
  const std::string text = std::string("<OrvaneDocument><body><p>a ") + mblock + "</p></body></OrvaneDocument>";
  EXPECT_TRUE(oml.loadXML(std::string_view(text))) << text;
  const xml::Document page = Export(oml, OutputDir() / "formula.xhtml");
  if (page.isNull()) return "none";
  const auto rows = Elements(page.asNode(), u"semantics");
  if (rows.empty()) return "none";
  // The first child of semantics is the presentation markup; the LaTeX annotation is a separate
  // child and stays out of the comparison.
  std::string xml = Utf8(rows[0].firstChild().xml());
  // Serialising a node taken out of the page can repeat the namespace declaration, which the
  // expected strings leave out. The 43 characters erased below are the exact length of the
  // searched string, its leading blank included, so the two must change together.
  for (std::size_t at; (at = xml.find(" xmlns=\"http://www.w3.org/1998/Math/MathML\"")) != std::string::npos;)
    xml.erase(at, 43);
  return xml;
}

// Compares exact strings, so wrapper rows and attributes count too. Neighbouring digits join into
// one mn, with a point only when a digit follows: 1, period, 4, 1, 4, period gives the number
// 1.414 and then a separate operator. For sqrt the under link is the radicand and the upper link
// the index, and mroot takes them in that order.
TEST(XhtmlExport, FormulasBecomeMathmlCorePresentationMarkup) {
  struct Case {
    const char* oml;
    const char* mathml;
  };
  // In mmultiscripts the right scripts come first, then mprescripts, then the left ones, with none
  // filling an empty place. A second rsup with mode 2 is a script on the script, so the msup
  // elements nest. Bold v and Bbb R become the Unicode characters U+1D42F and U+211D. A Tab entity
  // ends a table cell, an empty rightpar leaves out the closing fence, and a hyphen becomes the
  // minus sign U+2212.
  const Case cases[] = {
      {"<mblock><munit>x</munit><munit>=</munit><munit>1</munit><munit>2</munit><munit>.</munit><munit>5</munit></mblock>",
       "<mrow><mi>x</mi><mo>=</mo><mn>12.5</mn></mrow>"},
      // The TeX import makes the decimal point the entity "period": «1.414» is one number.
      {"<mblock><munit>1</munit><munit entity=\"1\">period</munit><munit>4</munit><munit>1</munit><munit>4</munit>"
       "<munit entity=\"1\">period</munit></mblock>",
       "<mrow><mn>1.414</mn><mo>.</mo></mrow>"},
      {"<mblock><munit entity=\"1\">sqrt<mlink type=\"upper\"><munit>3</munit></mlink><mlink type=\"under\"><munit>8</munit></mlink></munit></mblock>",
       "<mrow><mroot><mrow><mn>8</mn></mrow><mrow><mn>3</mn></mrow></mroot></mrow>"},
      {"<mblock><munit>C<mlink type=\"lsub\"><munit>n</munit></mlink><mlink type=\"rsub\"><munit>r</munit></mlink></munit></mblock>",
       "<mrow><mmultiscripts><mi>C</mi><mrow><mi>r</mi></mrow><none/><mprescripts/><mrow><mi>n</mi></mrow><none/></mmultiscripts></mrow>"},
      {"<mblock><munit>e<mlink type=\"rsup\"><munit>x</munit></mlink><mlink type=\"rsup\" mode=\"2\"><munit>2</munit></mlink></munit></mblock>",
       "<mrow><msup><mi>e</mi><msup><mrow><mi>x</mi></mrow><mrow><mn>2</mn></mrow></msup></msup></mrow>"},
      {"<mblock><munit bold=\"1\">v</munit><munit style=\"Bbb\">R</munit></mblock>",
       "<mrow><mi>\xF0\x9D\x90\xAF</mi><mi>\xE2\x84\x9D</mi></mrow>"},
      {"<mblock><marray type=\"curly\" rightpar=\"empty\"><melem><munit>x</munit><munit entity=\"1\">Tab</munit><munit>y</munit></melem></marray></mblock>",
       "<mrow><mrow><mo stretchy=\"true\">{</mo><mtable><mtr><mtd><mrow><mi>x</mi></mrow></mtd><mtd><mrow><mi>y</mi></mrow></mtd></mtr></mtable></mrow></mrow>"},
      {"<mblock><munit>-</munit><munit>(</munit><munit>x</munit><munit>)</munit></mblock>",
       "<mrow><mo>\xE2\x88\x92</mo><mo form=\"prefix\" stretchy=\"false\">(</mo><mi>x</mi>"
       "<mo form=\"postfix\" stretchy=\"false\">)</mo></mrow>"},
      {"<mblock><munit>&lt;</munit><munit>\xE5\x92\x8C</munit></mblock>", "<mrow><mo>&lt;</mo><mtext>\xE5\x92\x8C</mtext></mrow>"},
      {"<mblock><span displaystyle=\"true\"><munit entity=\"1\">frac<mlink type=\"upper\"><munit>1</munit></mlink>"
       "<mlink type=\"under\"><munit>2</munit></mlink></munit></span><span><munit>a</munit></span></mblock>",
       "<mrow><mstyle displaystyle=\"true\"><mfrac><mrow><mn>1</mn></mrow><mrow><mn>2</mn></mrow></mfrac></mstyle>"
       "<mrow><mi>a</mi></mrow></mrow>"},
  };
  for (const Case& c : cases) EXPECT_EQ(FirstFormula(c.oml), c.mathml) << c.oml;
}

// A formula is displayed when the document says so (display marks of TeX, a number, a set
// of aligned equations), and the marks themselves are not shown.
TEST(XhtmlExport, DisplayedFormulasAreBlocksWithoutTheirTexMarks) {
  struct Case {
    const char* tex;  // pasted TeX, or
    const char* oml;  // the line as written
    const char* display;
  };
  // An OML formula alone on its line stays inline; an equation number on either side, or an
  // eqnarray* array, makes it a block. Display marks do not count once other text shares the line,
  // as the last case shows.
  const Case cases[] = {
      {"\\[ x^{2} \\]", nullptr, "block"},
      {"$$ a+b $$", nullptr, "block"},
      {"\\begin{equation} a=b \\end{equation}", nullptr, "block"},
      {"\\begin{eqnarray*} a=b \\end{eqnarray*}", nullptr, "block"},
      // amsmath's displays: their bodies were text («a=/ 1 2»).
      {"\\begin{gather} a=\\frac 1 2 \\end{gather}", nullptr, "block"},
      {"\\begin{align*} x&=1 \\end{align*}", nullptr, "block"},
      {"\\( a+b \\)", nullptr, "inline"},
      {"$a$", nullptr, "inline"},
      {"see $a$ here", nullptr, "inline"},
      {nullptr, "<p> <mblock><munit>x</munit></mblock><box style=\"eqno\">1</box></p>", "block"},
      {nullptr, "<p><box style=\"leqno\">2</box><mblock><munit>x</munit></mblock></p>", "block"},
      {nullptr, "<p><mblock><marray type=\"eqnarray*\"><melem><munit>a</munit></melem></marray></mblock></p>", "block"},
      {nullptr, "<p><mblock><munit>x</munit></mblock></p>", "inline"},
      {nullptr, "<p>inline <mblock><munit>y</munit></mblock></p>", "inline"},
      {nullptr, "<p><tex>\\[</tex><mblock><munit>x</munit></mblock><tex>\\]</tex> and text</p>", "inline"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tex ? c.tex : c.oml);
    xml::Document oml;
    if (c.tex) {
      oml = PastedDocument(c.tex);
    } else {
      ASSERT_TRUE(oml.loadXML("<OrvaneDocument><body>" + std::string(c.oml) + "</body></OrvaneDocument>"));
    }
    const fs::path target = OutputDir() / "display.html";
    const xml::Document page = Export(oml, target);
    ASSERT_FALSE(page.isNull());
    const auto maths = Elements(page.asNode(), u"math");
    // Exactly one formula is required, which also catches an environment whose body is split into
    // several. It has to hold before the first one is indexed below.
    ASSERT_EQ(maths.size(), 1u) << ReadFile(target);
    EXPECT_EQ(Utf8(maths[0].getAttribute(std::string_view("display"))), c.display) << ReadFile(target);
    if (std::string(c.display) == "block") {
      // A TeX mark left visible would appear as a code element, and a leftover line break as br.
      // Only displayed formulas are held to this; the inline case with \[ and following text is
      // not.
      EXPECT_TRUE(Elements(page.asNode(), u"code").empty()) << ReadFile(target);
      EXPECT_TRUE(Elements(page.asNode(), u"br").empty()) << ReadFile(target);
      // Besides the display attribute, the element around the formula carries the class display,
      // and an inline formula's parent must not.
      EXPECT_EQ(Utf8(maths[0].parentNode().getAttribute(std::string_view("class"))), "display");
    } else {
      EXPECT_NE(Utf8(maths[0].parentNode().getAttribute(std::string_view("class"))), "display");
    }
  }
}

// The expected LaTeX is taken from ConvertXMLtoTeXStr for the same block and not written out here,
// so the test checks that the two conversions agree and does not fix a particular spelling.
TEST(XhtmlExport, EachFormulaCarriesTheLatexOfItsBlock) {
  xml::Document oml;
  ASSERT_TRUE(oml.loadXML(std::string_view(
      "<OrvaneDocument><body><p><mblock><munit entity=\"1\">frac<mlink type=\"upper\"><munit>1</munit></mlink>"
      "<mlink type=\"under\"><munit>2</munit></mlink></munit></mblock></p></body></OrvaneDocument>")));
  const xml::Node block = Elements(oml.asNode(), u"mblock")[0];
  char buffer[256];
  // Passed by address along with the buffer, it starts as the buffer's capacity in bytes.
  int size = sizeof buffer;
  const std::string latex = ConvertXMLtoTeXStr(block, buffer, &size, nullptr) != 0 ? buffer : "";
  const xml::Document page = Export(oml, OutputDir() / "annotation.xhtml");
  ASSERT_FALSE(page.isNull());
  const auto annotations = Elements(page.asNode(), u"annotation");
  // When the TeX conversion gives nothing, the right page has no annotation at all rather than an
  // empty one, and the remaining checks do not apply.
  if (latex.empty()) {
    EXPECT_TRUE(annotations.empty()) << "an annotation without LaTeX";
    return;
  }
  ASSERT_EQ(annotations.size(), 1u);
  EXPECT_EQ(Utf8(annotations[0].getAttribute(std::string_view("encoding"))), "application/x-tex");
  EXPECT_EQ(Utf8(annotations[0].text()), latex);
}

// ---- Shapes against KaTeX --------------------------------------------------------------

// The nesting of a MathML formula's structures, tokens and row wrappers left out:
//   fixed-arity structures   name(arg, arg, ...)      rows (msqrt)   name(content)
//   mtable                   mtable[rows x columns](cells)
//   left scripts             prescripts(...): mmultiscripts with mprescripts, or a
//                            script element on an empty base (KaTeX's {}_{a}^{b}X)
// Accents carry their flag: mover[accent], munder[accentunder].
std::string Shape(const xml::Node& node);

// Drops a namespace prefix, so m:mfrac and mfrac count as the same element whichever way the
// MathML was written.
std::string LocalName(const xml::Node& node) {
  std::string name = Utf8(node.nodeName());
  const std::size_t colon = name.find(':');
  return colon == std::string::npos ? name : name.substr(colon + 1);
}

// Keeps elements only, so blank text between tags is not taken for an argument of a fraction or a
// script.
std::vector<xml::Node> Kids(const xml::Node& node) {
  std::vector<xml::Node> kids;
  for (xml::Node child = node.firstChild(); child; child = child.nextSibling()) {
    if (child.nodeType() == xml::NodeType::Element) kids.push_back(child);
  }
  return kids;
}

// Shape calls this for rows and this calls Shape for each child, which is why Shape is declared
// ahead. Children with an empty shape, such as tokens, leave no stray separator.
std::string Concat(const xml::Node& node) {
  std::string out;
  for (const xml::Node& kid : Kids(node)) {
    const std::string s = Shape(kid);
    if (!s.empty()) out += (out.empty() ? "" : " ") + s;
  }
  return out;
}

std::string Shape(const xml::Node& node) {
  const std::string name = LocalName(node);
  // In these elements a child's position carries its meaning, so the arguments are listed by place
  // and not merged into a row.
  static const std::vector<std::string> kFixed{"mfrac", "mroot", "msub", "msup", "msubsup", "munder", "mover",
                                               "munderover"};
  // Annotations are not part of the visible formula, and an annotation-xml can hold elements that
  // would add to the shape.
  if (name == "annotation" || name == "annotation-xml") return {};
  const std::vector<xml::Node> kids = Kids(node);
  if (std::find(kFixed.begin(), kFixed.end(), name) != kFixed.end()) {
    // Tested before the general form so that both ways of writing left scripts agree. For
    // {}_{6}^{14}C, a script element on an empty base gives "prescripts" and the C after it adds
    // nothing; an mmultiscripts with base C gives "prescripts" as well. The content of the scripts
    // is not compared.
    if ((name == "msub" || name == "msup" || name == "msubsup") && !kids.empty() && Kids(kids[0]).empty() &&
        kids[0].text().empty()) {
      return "prescripts";
    }
    std::string out = name;
    if (name == "mover" && node.getAttribute(std::string_view("accent")) == u"true") out += "[accent]";
    if (name == "munder" && node.getAttribute(std::string_view("accentunder")) == u"true") out += "[accentunder]";
    out += "(";
    // Empty arguments keep their comma, so a plain fraction is "mfrac(,)", and a structure inside
    // it shows whether it is in the numerator or the denominator.
    for (std::size_t i = 0; i < kids.size(); ++i) out += (i ? "," : "") + Shape(kids[i]);
    return out + ")";
  }
  if (name == "mmultiscripts") {
    const std::string base = Shape(kids[0]);
    return base.empty() ? "prescripts" : "prescripts " + base;
  }
  // msqrt takes any number of children as one implied row, so they are joined and not listed as
  // arguments.
  if (name == "msqrt") return "msqrt(" + Concat(node) + ")";
  if (name == "mtable") {
    std::size_t columns = 0;
    std::string cells;
    for (const xml::Node& row : kids) {
      // The widest row sets the column count, so rows of unequal length still give one size. A 2
      // by 2 matrix of digits becomes "mtable[2x2]()".
      columns = std::max(columns, Kids(row).size());
      const std::string s = Concat(row);
      if (!s.empty()) cells += (cells.empty() ? "" : " ") + s;
    }
    return "mtable[" + std::to_string(kids.size()) + "x" + std::to_string(columns) + "](" + cells + ")";
  }
  // Rows, styles, cells, semantics and math itself pass their content through without a name.
  // Tokens have no child elements and so end the recursion with an empty string.
  return Concat(node);
}

// The shape of our MathML for a LaTeX formula pasted into a document (the TeX
// interpreter makes the OML, as a paste does), or for the formula block given.
std::string ExportedShape(const std::string& formula, const char* block, std::string& omlText) {
  xml::Document oml;
  const std::string given = block ? std::string("<p>") + block + "</p>" : "";
  EXPECT_TRUE(oml.loadXML("<OrvaneDocument><head/><body>" + given + "</body></OrvaneDocument>"));
  xml::Node body = oml.documentElement().selectSingleNode(std::string_view("body"));
  xml::Node pasted;
  const std::string text = "$" + formula + "$";
  // A given block bypasses the interpreter altogether. Failures come back as short messages in
  // place of a shape, so the caller's comparison fails and shows the cause.
  if (!block && !interpretTEXSTRtoXMLDOM(text.c_str(), &pasted)) return "no OML";
  if (!block) {
    for (const xml::Node& p : Elements(pasted, u"p")) body.appendChild(p.cloneNode(true));
  }
  // Filled before the export, so the caller can print the OML even when no page results.
  omlText = Utf8(body.xml());
  const xml::Document page = Export(oml, OutputDir() / "katex-case.xhtml");
  if (page.isNull()) return "no page";
  const auto maths = Elements(page.asNode(), u"math");
  if (maths.size() != 1) return std::to_string(maths.size()) + " formulas";
  return Shape(maths[0]);
}

// tex always goes to KaTeX. When oml is set, it replaces tex on our side only, so the two must
// describe the same formula; tokens are left out of shapes, and a wrong letter or digit there
// would go unnoticed.
struct ShapeCase {
  const char* tex;
  const char* oml = nullptr;      // the formula block, where the TeX interpreter makes none
  const char* differs = nullptr;  // our shape where it differs from KaTeX's on purpose
  const char* why = nullptr;
};

const ShapeCase kShapeCases[] = {
    {"x^{2}"},
    {"a_{ij}"},
    {"x_3^2"},
    {"e^{-x^2}"},
    {"a_{i_{1}}^{2}"},
    {"\\frac{a}{b}"},
    {"\\frac{1}{1+\\frac{1}{x}}"},
    {"\\sqrt{x^2+y^2}"},
    {"\\sqrt[3]{x}"},
    {"\\sum_{i=1}^{n} i^{2}"},
    {"\\prod_{k=1} a_k"},
    {"\\lim_{x \\rightarrow 0} f(x)"},
    {"\\int_{0}^{1} f(t) dt"},
    {"\\hat{x}"},
    {"\\vec{v}"},
    {"\\overline{z}"},
    {"\\underline{ab}"},
    {"{}_{6}^{14}C"},
    // arrays, written as the editor writes them (the TeX interpreter makes no arrays)
    {"\\begin{pmatrix} 1 & 2 \\\\ 3 & 4 \\end{pmatrix}",
     "<mblock><marray type=\"parenthesis\"><melem><munit>1</munit><munit entity=\"1\">Tab</munit><munit>2</munit>"
     "</melem><melem><munit>3</munit><munit entity=\"1\">Tab</munit><munit>4</munit></melem></marray></mblock>"},
    {"\\begin{bmatrix} a^{2} & b \\end{bmatrix}^{T}",
     "<mblock><marray type=\"bracket\"><melem><munit>a<mlink type=\"rsup\"><munit>2</munit></mlink></munit>"
     "<munit entity=\"1\">Tab</munit><munit>b</munit></melem><mlink type=\"rsup\"><munit>T</munit></mlink>"
     "</marray></mblock>"},
    {"f(x)=\\begin{cases} x & x \\geq 0 \\\\ -\\frac{x}{2} & x < 0 \\end{cases}",
     "<mblock><munit>f</munit><munit>(</munit><munit>x</munit><munit>)</munit><munit>=</munit>"
     "<marray type=\"curly\" rightpar=\"empty\"><melem><munit>x</munit><munit entity=\"1\">Tab</munit>"
     "<munit>x</munit><munit entity=\"1\">geq</munit><munit>0</munit></melem><melem><munit>-</munit>"
     "<munit entity=\"1\">frac<mlink type=\"upper\"><munit>x</munit></mlink><mlink type=\"under\"><munit>2</munit>"
     "</mlink></munit><munit entity=\"1\">Tab</munit><munit>x</munit><munit>&lt;</munit><munit>0</munit></melem>"
     "</marray></mblock>"},
    {"\\left( \\frac{a}{b} \\right)"},
};

// All formulas go to KaTeX in one call and the answers are matched by index, so the order of
// kShapeCases has to be kept from here to the comparison.
TEST(XhtmlExport, FormulaShapesAgreeWithKatex) {
  std::vector<std::string> formulas;
  for (const ShapeCase& c : kShapeCases) formulas.push_back(c.tex);
  std::string why;
  const std::vector<std::string> katex = test_support::KatexMathml(
      SAYVANE_NODE, CONVERTER_KATEX_SCRIPT, CONVERTER_KATEX_DIR, OutputDir() / "katex-formulas.txt", formulas, why);
  // A missing answer would shift or overrun the indexing below, so the sizes are settled first.
  ASSERT_EQ(katex.size(), formulas.size()) << why;
  for (std::size_t i = 0; i < formulas.size(); ++i) {
    SCOPED_TRACE(formulas[i]);
    // An entry beginning with ERROR stands for a formula without a result, and its text is shown
    // in place of a confusing parse failure.
    ASSERT_NE(katex[i].rfind("ERROR", 0), 0u) << katex[i];
    xml::Document reference;
    ASSERT_TRUE(reference.loadXML(std::string_view(katex[i])));
    const std::string expected = kShapeCases[i].differs ? kShapeCases[i].differs : Shape(reference.documentElement());
    std::string oml;
    // The call fills oml while the comparison is evaluated; the message is put together only
    // afterwards and only on failure, so it shows the OML of this very case.
    EXPECT_EQ(ExportedShape(formulas[i], kShapeCases[i].oml, oml), expected) << "KaTeX: " << katex[i] << "\nOML: " << oml;
  }
}

// ---- The Nu Html Checker ---------------------------------------------------------------

TEST(XhtmlExport, TheNuHtmlCheckerFindsNoError) {
  // CMake leaves a value ending in NOTFOUND when it cannot find a program. Without Java the test
  // is skipped, whereas a missing checker jar is a failure, since configuring the build should
  // have installed it.
  const std::string java = SAYVANE_JAVA;
  if (java.empty() || java.find("NOTFOUND") != std::string::npos) {
    GTEST_SKIP() << "java is missing (scripts/install-deps.sh installs default-jre-headless): the checker cannot run";
  }
  ASSERT_TRUE(fs::exists(CONVERTER_VNU_JAR)) << CONVERTER_VNU_JAR
                                             << " is missing: configuring the build runs npm ci in its folder";
  std::string files;
  // Every fixture, the Japanese text-and-headings and the English english-notes among them,
  // as XHTML (.xhtml) and as HTML (.html, which the checker parses as text/html).
  for (const fs::path& source : Fixtures()) {
    for (const char* extension : {".xhtml", ".html"}) {
      const fs::path target = OutputDir() / ("checked-" + source.stem().string() + extension);
      ASSERT_FALSE(Export(LoadDocument(source), target).isNull()) << source;
      // The quotes keep a path with blanks as one argument of the shell command. Collecting all
      // the names first lets a single Java start check every page.
      files += " '" + target.string() + "'";
    }
  }
  // The checker writes its messages to standard error, so that is redirected into the captured
  // output; otherwise the report would be empty. CONVERTER_VNU_JAR has to be a string literal
  // because it is joined to its neighbours at compile time.
  const std::string command =
      "'" + java + "' -jar '" CONVERTER_VNU_JAR "' --errors-only --format text" + files + " 2>&1";
  // Starts as a failing value, so a status that is not filled in cannot pass for success.
  int status = -1;
  const std::string report = test_support::CommandOutput(command, status);
  EXPECT_EQ(status, 0) << report;
  EXPECT_EQ(report.find("Error:"), std::string::npos) << report;
}

}  // namespace
