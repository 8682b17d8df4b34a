// The Word writer: the package is a ZIP that unzip tests clean; pandoc reads it, and the
// Office Math of every formula comes back as the LaTeX our own LaTeX writer gives for the
// same formula (the school and university formula sets in English and Japanese, and the
// fixture documents); every line's text is kept; a failure is told in the interface's
// language and nothing is written.
#include <gtest/gtest.h>

#include <QByteArray>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <regex>
#include <string>
#include <vector>

#include "converter/Converter.h"
#include "converter/MathmlWriter.h"
#include "platform/codetable/Glyphbank.h"
#include "platform/text/Encoding.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiConstants.h"
#include "platform/win/ThreadLocale.h"
#include "platform/xml/Dom.h"
#include "tests/texinterp/TexImport.h"
#include "word/Oml2Word.h"
#include "word/WordPackage.h"
#include "word/ZipWriter.h"

namespace fs = std::filesystem;

namespace {

class WordEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    ASSERT_EQ(GlyphbankPack_Initialize(), 1) << GlyphbankPack_LastError();
    ASSERT_EQ(XMLConverter_Initialize(), 1);
  }
  void TearDown() override { GlyphbankPack_Terminate(); }
};
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new WordEnvironment);
const auto* const kInterpreter =
    ::testing::AddGlobalTestEnvironment(new tex_test::InterpreterLibrary("word-interpreter"));

fs::path OutputDir() {
  const fs::path dir = fs::path(SAYVANE_TEST_OUTPUT_DIR) / "word-export";
  fs::create_directories(dir);
  return dir;
}

// The standard output of a program run on our own paths (no shell text from documents).
std::string RunProgram(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  pclose(pipe);
  return out;
}

std::string Pandoc(const fs::path& docx, const char* to) {
  return RunProgram(std::string(SAYVANE_PANDOC) + " -f docx -t " + to + " --wrap=none '" + docx.string() +
                    "' 2>/dev/null");
}

fs::path Export(const xml::Document& document, const std::string& name) {
  const fs::path target = OutputDir() / (name + ".docx");
  fs::remove(target);
  EXPECT_EQ(Oml2WordWin(nullptr, document, target.string().c_str()), 1) << name;
  return target;
}

std::vector<std::string> FormulaLines(const fs::path& file) {
  std::vector<std::string> lines;
  std::istringstream in(tex_test::ReadFile(file));
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#' || line.find_first_not_of(' ') == std::string::npos) continue;
    lines.push_back(line);
  }
  return lines;
}

// A document of one paragraph per formula, each imported from TeX as the LaTeX import
// does it.
xml::Document FormulaDocument(const std::vector<std::string>& formulas) {
  xml::Document oml;
  EXPECT_TRUE(oml.loadXML(std::string_view("<OrvaneDocument version=\"2.6\"><head/><body/></OrvaneDocument>")));
  xml::Node body = oml.documentElement().selectSingleNode(std::string_view("body"));
  for (const std::string& formula : formulas) {
    xml::Node pasted;
    EXPECT_TRUE(interpretTEXSTRtoXMLDOM(("$" + formula + "$").c_str(), &pasted)) << formula;
    for (xml::Node p = pasted.firstChild(); p; p = p.nextSibling()) {
      if (p.isElementNamed(u"p")) body.appendChild(p.cloneNode(true));
    }
  }
  return oml;
}

// LaTeX reduced to what both writers must agree on: the symbols and structures. Spacing,
// grouping braces, sizing (\left \right \big), upright and text wrappers and the spelling
// of the same symbol are not compared.
std::string Normalized(std::string tex) {
  // The reader writes an extensible arrow as the arrow with its label set over it.
  static const std::regex kExtensible(R"(\\x(right|left)arrow\{([^{}]*)\})");
  tex = std::regex_replace(tex, kExtensible, "\\overset{$2}{\\$1arrow}");
  const std::pair<std::string_view, std::string_view> kSame[] = {
      {"^{\\prime\\prime\\prime}", "'''"},
      {"^{\\prime\\prime}", "''"},
      {"^{\\prime}", "'"},
      {"^{\\prime", "'^"},
      {"\\left.", ""},
      {"\\right.", ""},
      {"^{}", ""},
      {"_{}", ""},
      {"\\text{~}", ""},
      {"\\left", ""},
      {"\\right", ""},
      {"\\limits", ""},
      {"\\nolimits", ""},
      {"\\displaystyle", ""},
      {"\\textstyle", ""},
      {"\\mathrm", ""},
      {"\\operatorname", ""},
      {"\\text", ""},
      {"\\mathit", ""},
      {"\\,", ""},
      {"\\;", ""},
      {"\\:", ""},
      {"\\!", ""},
      {"\\ ", ""},
      {"\\quad", ""},
      {"\\qquad", ""},
      {"\\to", "\\rightarrow"},
      {"\\dfrac", "\\frac"},
      {"\\tfrac", "\\frac"},
      {"\\cfrac", "\\frac"},
      {"\\le", "\\leq"},
      {"\\ge", "\\geq"},
      {"\\ne", "\\neq"},
      {"−", "-"},
      {"\\lbrack", "["},
      {"\\rbrack", "]"},
      {"\\lbrace", "\\{"},
      {"\\rbrace", "\\}"},
      {"\\vert", "|"},
      {"\\ldots", "\\dots"},
      {"\\cdots", "\\dots"},
      {"…", "\\dots"},
      {"\\lvert", "|"},
      {"\\rvert", "|"},
      {"\\mid", "|"},
      // One character, two names: the reader's name for it against ours.
      {"\\overrightarrow", "\\vec"},
      {"\\widehat", "\\hat"},
      {"\\widetilde", "\\tilde"},
      {"\\varnothing", "\\emptyset"},
      {"\\land", "\\wedge"},
      {"\\lor", "\\vee"},
      {"\\smallsetminus", "\\setminus"},
      {"\\bigtriangleup", "\\triangle"},
      {"\\bot", "\\perp"},
      {"\\hslash", "\\hbar"},
      {"\\Vert", "\\|"},
      {"\\varphi", "\\phi"},
      {"\\prime", "'"},
      {"~", ""}};
  std::string out;
  for (std::size_t i = 0; i < tex.size();) {
    // A row break is one token; one that ends the last row says nothing.
    if (tex.compare(i, 2, "\\\\") == 0) {
      std::size_t next = i + 2;
      while (next < tex.size() && (tex[next] == ' ' || tex[next] == '\n')) ++next;
      if (tex.compare(next, 4, "\\end") != 0) out += "\\\\";
      i += 2;
      continue;
    }
    bool replaced = false;
    for (const auto& [from, to] : kSame) {
      if (tex.compare(i, from.size(), from) != 0) continue;
      // A command matches whole, not as the start of a longer name (\le in \left).
      const std::size_t end = i + from.size();
      if (from[0] == '\\' && std::isalpha(static_cast<unsigned char>(from.back())) && end < tex.size() &&
          std::isalpha(static_cast<unsigned char>(tex[end])))
        continue;
      out += to;
      i = end;
      replaced = true;
      break;
    }
    if (replaced) continue;
    const char c = tex[i++];
    if (c == ' ' || c == '\t' || c == '\n' || c == '{' || c == '}') continue;
    out += c;
  }
  // "\leq.." left with a letter run after removal is fine: both sides are treated alike.
  return out;
}

// The math of pandoc's LaTeX, one entry per \( \) or \[ \].
std::vector<std::string> MathOf(const std::string& latex) {
  std::vector<std::string> math;
  for (std::size_t at = 0;;) {
    const std::size_t inl = latex.find("\\(", at), disp = latex.find("\\[", at);
    const std::size_t open = std::min(inl, disp);
    if (open == std::string::npos) break;
    const std::size_t close = latex.find(open == inl ? "\\)" : "\\]", open + 2);
    if (close == std::string::npos) break;
    math.push_back(latex.substr(open + 2, close - open - 2));
    at = close + 2;
  }
  return math;
}

std::vector<xml::Node> Blocks(const xml::Node& body) {
  std::vector<xml::Node> blocks;
  const xml::NodeList list = body.selectNodes(std::string_view(".//mblock"));
  for (int i = 0; i < list.length(); ++i) {
    xml::Node n = list.item(i);
    bool nested = false;
    for (xml::Node up = n.parentNode(); up; up = up.parentNode()) nested = nested || up.isElementNamed(u"mblock");
    if (!nested) blocks.push_back(n);
  }
  return blocks;
}

// Every formula of the document, as pandoc reads it back, against our LaTeX of it.
// Formulas whose operator pandoc's reader has no single name for: it reads "lim sup"
// and "mod" back as letters, where the Office Math holds the operator as written, and
// a brace below its base (m:groupChr at the bottom) as the brace set above it.
bool ReaderHasNoNameFor(const std::string& latex) {
  return latex.find("\\limsup") != std::string::npos || latex.find("\\liminf") != std::string::npos ||
         latex.find("\\bmod") != std::string::npos || latex.find("\\underbrace") != std::string::npos;
}

int ExpectFormulasRoundTrip(const xml::Document& document, const std::string& name) {
  EXPECT_TRUE(fs::exists(SAYVANE_PANDOC)) << "pandoc is needed: scripts/install-deps.sh installs it";
  const fs::path docx = Export(document, name);
  const std::vector<std::string> theirs = MathOf(Pandoc(docx, "latex"));
  const std::vector<xml::Node> blocks = Blocks(document.documentElement().selectSingleNode(std::string_view("body")));
  EXPECT_EQ(theirs.size(), blocks.size()) << name;
  if (theirs.size() != blocks.size()) return 0;
  int compared = 0;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    // TeX the interpreter kept as it stands (an environment or command it has no
    // structure for) is text in the formula, not a structure to compare.
    if (blocks[i].selectSingleNode(std::string_view(".//tex"))) continue;
    ++compared;
    const std::optional<std::string> ours = ConvertXMLtoTeXText(blocks[i]);
    if (!ours) {
      ADD_FAILURE() << name << " formula " << i << ": no LaTeX";
      continue;
    }
    if (ReaderHasNoNameFor(*ours)) continue;
    EXPECT_EQ(Normalized(theirs[i]), Normalized(*ours))
        << name << " formula " << i << "\n  ours:   " << *ours << "\n  pandoc: " << theirs[i];
  }
  return compared;
}

TEST(WordExport, SchoolFormulasComeBackAsOurLatex) {
  for (const char* set : {"formulas.txt", "formulas-ja.txt"}) {
    SCOPED_TRACE(set);
    const std::vector<std::string> formulas = FormulaLines(fs::path(LATEX_FIXTURES_DIR) / set);
    // Most formulas come out of the import as structure; those are the ones compared.
    const int compared = ExpectFormulasRoundTrip(FormulaDocument(formulas), set);
    EXPECT_GT(compared * 5, static_cast<int>(formulas.size()) * 2) << compared << " of " << formulas.size();
  }
}

TEST(WordExport, FixtureFormulasComeBackAsOurLatex) {
  for (const char* fixture : {"notes-en.xml", "notes-ja.xml"}) {
    SCOPED_TRACE(fixture);
    xml::Document document;
    ASSERT_TRUE(document.load((fs::path(WORD_FIXTURES_DIR) / fixture).string()));
    EXPECT_EQ(ExpectFormulasRoundTrip(document, fixture), static_cast<int>(Blocks(document.documentElement()).size()));
  }
}

// ---- text, package and failures

std::string Collapsed(const std::string& s) {
  std::string out;
  for (char c : s) {
    const bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r';
    if (blank) {
      if (!out.empty() && out.back() != ' ') out += ' ';
      continue;
    }
    out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// The running text of a line as a reader must find it: text, named characters, a
// ruby's base; no formulas, TeX, readings, pictures or tables (their cells are lines of
// their own).
void AppendLineText(const xml::Node& parent, std::string& out) {
  for (xml::Node child = parent.firstChild(); child; child = child.nextSibling()) {
    if (child.nodeType() == xml::NodeType::Text) out += tex_test::Utf8(child.nodeValue());
    if (child.nodeType() != xml::NodeType::Element) continue;
    const std::u16string name = child.nodeName();
    if (name == u"char") {
      const std::u16string value = child.text();
      if (value != u"Return" && value != u"HighlightSplit" && value != u"HighlightCombine" && value != u"NewLine") {
        const std::string c = converter::EntityCharacter(tex_test::Utf8(value));
        out += c.empty() ? tex_test::Utf8(value) : c;
      }
      continue;
    }
    // pandoc's reader leaves out w:ruby whole: rubies are checked in the package itself.
    if (name == u"ruby") {
      out += ' ';
      continue;
    }
    if (name == u"mblock" || name == u"MathBlock" || name == u"tex" || name == u"rt" || name == u"img" ||
        name == u"table" || name == u"box") {
      out += ' ';
      continue;
    }
    AppendLineText(child, out);
  }
}

// The text of an HTML page: tags dropped, the five entities read.
std::string HtmlText(const std::string& html) {
  std::string out;
  bool tag = false;
  for (std::size_t i = 0; i < html.size(); ++i) {
    const char c = html[i];
    if (c == '<') tag = true;
    if (tag) {
      tag = c != '>';
      continue;
    }
    const std::pair<std::string_view, char> kEntities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}};
    bool entity = false;
    for (const auto& [name, character] : kEntities) {
      if (html.compare(i, name.size(), name) == 0) {
        out += character;
        i += name.size() - 1;
        entity = true;
        break;
      }
    }
    if (!entity) out += c;
  }
  return out;
}

std::vector<fs::path> TextFixtures() {
  std::vector<fs::path> files;
  for (const char* name : {"notes-en.xml", "notes-ja.xml"}) files.push_back(fs::path(WORD_FIXTURES_DIR) / name);
  for (const auto& entry : fs::directory_iterator(fs::path(SAYVANE_FIXTURES_DIR) / "roundtrip")) {
    if (entry.path().extension() == ".xml") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(WordExport, EveryLineKeepsItsText) {
  for (const fs::path& fixture : TextFixtures()) {
    SCOPED_TRACE(fixture.filename().string());
    xml::Document document;
    document.setPreserveWhiteSpace(true);
    ASSERT_TRUE(document.load(fixture.string()));
    // HTML, since pandoc's plain text leaves out tables it cannot draw; standalone, since
    // it moves a title line into the page's head.
    const fs::path docx = Export(document, fixture.stem().string());
    std::string plain = HtmlText(Pandoc(docx, "html -s"));
    std::erase_if(plain, [](char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; });
    const std::string package =
        RunProgram(std::string(SAYVANE_UNZIP) + " -p '" + docx.string() + "' word/document.xml");
    const xml::NodeList rubies = document.documentElement().selectNodes(std::string_view("//ruby[rt]"));
    for (int i = 0; i < rubies.length(); ++i) {
      if (rubies.item(i).selectSingleNode(std::string_view(".//mblock"))) continue;  // a formula's ruby: its OMML
      const std::string base = tex_test::Utf8(rubies.item(i).selectSingleNode(std::string_view("rb")).text());
      const std::string reading = tex_test::Utf8(rubies.item(i).selectSingleNode(std::string_view("rt")).text());
      EXPECT_NE(package.find("<w:rt><w:r><w:t xml:space=\"preserve\">" + reading +
                             "</w:t></w:r></w:rt><w:rubyBase><w:r>"
                             "<w:t xml:space=\"preserve\">" +
                             base + "</w:t>"),
                std::string::npos)
          << "ruby " << base;
    }
    const xml::NodeList lines = document.documentElement().selectNodes(std::string_view("//p"));
    ASSERT_GT(lines.length(), 0);
    for (int i = 0; i < lines.length(); ++i) {
      std::string text;
      AppendLineText(lines.item(i), text);
      const std::string line = Collapsed(text);
      for (std::size_t at = 0; at < line.size();) {
        // Each word is looked for on its own: a formula or picture between words leaves
        // no mark in the line's text.
        std::size_t end = line.find(' ', at);
        if (end == std::string::npos) end = line.size();
        const std::string word = line.substr(at, end - at);
        EXPECT_NE(plain.find(word), std::string::npos) << "lost: \"" << word << "\" of line: " << line;
        at = end + 1;
      }
    }
  }
}

TEST(WordExport, PackageIsAZipThatTestsClean) {
  xml::Document document;
  ASSERT_TRUE(document.load((fs::path(WORD_FIXTURES_DIR) / "notes-ja.xml").string()));
  const fs::path docx = Export(document, "zip-check");
  const std::string listing = RunProgram(std::string(SAYVANE_UNZIP) + " -t '" + docx.string() + "' 2>&1");
  EXPECT_NE(listing.find("No errors detected"), std::string::npos) << listing;
  for (const char* part : {"[Content_Types].xml", "_rels/.rels", "word/document.xml", "word/styles.xml",
                           "word/_rels/document.xml.rels", "word/media/image1.png", "docProps/core.xml"}) {
    EXPECT_NE(listing.find(part), std::string::npos) << part;
  }
  // The same document gives the same bytes (fixed times in the archive).
  const std::optional<std::string> again = word::BuildWordPackage(document);
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(*again, tex_test::ReadFile(docx));
  // A picture comes back as a picture, with its description.
  const std::string markdown = Pandoc(docx, "markdown");
  EXPECT_NE(markdown.find("![赤い四角]"), std::string::npos) << markdown;
}

// A link to a web page or a mail address stays a link (it was written as its text alone,
// the address lost); a link inside the document and an anchor keep their text.
TEST(WordExport, WebAndMailLinksAreHyperlinks) {
  xml::Document document;
  ASSERT_TRUE(document.loadXML(std::string_view(
      "<OrvaneDocument version=\"2.6\"><head/><body><p><a href=\"https://example.org/?a=1&amp;b=2\" "
      "link_type=\"URL\">Example page</a> and <a href=\"mailto:t@example.org\" link_type=\"Mail\">mail</a>, "
      "<a id=\"top\">here</a>, <a href=\"top\">back</a></p></body></OrvaneDocument>")));
  const fs::path docx = Export(document, "links");
  const std::string markdown = Pandoc(docx, "markdown");
  for (const char* part : {"[Example page](https://example.org/?a=1&b=2)", "[mail](mailto:t@example.org)", "here, back"})
    EXPECT_NE(markdown.find(part), std::string::npos) << part << "\n" << markdown;
  const std::string rels =
      RunProgram(std::string(SAYVANE_UNZIP) + " -p '" + docx.string() + "' word/_rels/document.xml.rels");
  EXPECT_NE(rels.find("Target=\"https://example.org/?a=1&amp;b=2\" TargetMode=\"External\""), std::string::npos)
      << rels;
}

// What Word is given for each kind of content: the structures themselves, not text that
// only looks like them (pandoc reads some of these back only as their text).
TEST(WordExport, EachKindOfContentHasItsOwnMarkup) {
  xml::Document document;
  ASSERT_TRUE(document.load((fs::path(WORD_FIXTURES_DIR) / "notes-en.xml").string()));
  const fs::path docx = Export(document, "markup-check");
  const std::string xml = RunProgram(std::string(SAYVANE_UNZIP) + " -p '" + docx.string() + "' word/document.xml");
  for (const char* markup : {"<w:pStyle w:val=\"Title\"/>",
                             "<w:pStyle w:val=\"Heading1\"/>",
                             "<w:pStyle w:val=\"Heading2\"/>",
                             "<w:jc w:val=\"center\"/>",
                             "<w:b/>",
                             "<w:i/>",
                             "<w:u w:val=\"single\"/>",
                             "<w:strike/>",
                             "<w:vertAlign w:val=\"subscript\"/>",
                             "<m:f><m:num>",
                             "<m:rad><m:deg>",
                             "<m:degHide m:val=\"1\"/>",
                             "<m:sSubSup>",
                             "<m:chr m:val=\"∑\"/><m:limLoc m:val=\"undOvr\"/>",
                             "<m:chr m:val=\"∫\"/><m:limLoc m:val=\"subSup\"/>",
                             "<m:acc><m:accPr><m:chr m:val=\"\u0302\"/>",
                             "<m:limLow>",
                             "<m:begChr m:val=\"(\"/>",
                             "<m:m><m:mPr>",
                             "<m:oMathPara>",
                             "<w:tbl>",
                             "<w:drawing>",
                             "descr=\"a red square\"",
                             "<w:ruby>"}) {
    EXPECT_NE(xml.find(markup), std::string::npos) << markup;
  }
  // A sum holds its operand, and a bracket pair with a script is scripted whole: (a+b)^2.
  EXPECT_NE(xml.find("<m:e><m:r><m:t xml:space=\"preserve\">k</m:t></m:r></m:e></m:nary>"), std::string::npos);
  EXPECT_NE(xml.find("<m:sSup><m:e><m:d>"), std::string::npos);
  EXPECT_EQ(xml.find("<m:e/></m:nary>"), std::string::npos);
}

// A written addition showed no "+", and an equation array opened in LibreOffice as a
// three-column matrix with unreadable cells: the operator stands before the last row,
// and an equation array is Office Math's own, its rows aligned at the relation.
TEST(WordExport, WrittenCalculationsAndEquationArrays) {
  xml::Document document;
  ASSERT_TRUE(document.loadXML(std::string_view(
      "<OrvaneDocument version=\"2.6\"><head/><body><p><mblock><marray type=\"plus\">"
      "<melem><munit>1</munit><munit>2</munit></melem><melem><munit>3</munit><munit>4</munit></melem></marray>"
      "</mblock></p><p><mblock><marray type=\"eqnarray*\"><melem><munit>x</munit><munit entity=\"1\">Tab</munit>"
      "<munit>=</munit><munit entity=\"1\">Tab</munit><munit>1</munit></melem><melem><munit>y</munit>"
      "<munit entity=\"1\">Tab</munit><munit>=</munit><munit entity=\"1\">Tab</munit><munit>2</munit></melem>"
      "</marray></mblock></p></body></OrvaneDocument>")));
  const fs::path docx = Export(document, "arrays");
  const std::string xml = RunProgram(std::string(SAYVANE_UNZIP) + " -p '" + docx.string() + "' word/document.xml");
  EXPECT_NE(xml.find("<m:mr><m:e><m:r><m:rPr><m:sty m:val=\"p\"/></m:rPr><m:t xml:space=\"preserve\">+</m:t></m:r>"
                     "<m:r><m:rPr><m:sty m:val=\"p\"/></m:rPr><m:t xml:space=\"preserve\">34</m:t>"),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find("<m:eqArr><m:e>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<m:r><m:rPr><m:aln/></m:rPr></m:r>"), std::string::npos) << xml;
  EXPECT_EQ(xml.find("<m:m>"), xml.find("<m:m><m:mPr>")) << "the addition is the one matrix";
  // pandoc reads both as arrays of math, the operator and the relations in them.
  const std::string latex = Pandoc(docx, "latex");
  EXPECT_NE(latex.find(" + 34"), std::string::npos) << latex;
  EXPECT_NE(latex.find("x = 1 \\\\\ny = 2"), std::string::npos) << latex;
  // LibreOffice opens the equation array as one (a stack of rows), with no unreadable cell.
  const std::string soffice = SAYVANE_SOFFICE;
  if (soffice.empty() || soffice.find("NOTFOUND") != std::string::npos) GTEST_SKIP() << "LibreOffice is not installed";
  const fs::path office = OutputDir() / "office";
  fs::remove_all(office);
  RunProgram("'" + soffice + "' --headless -env:UserInstallation=file://" + (office / "profile").string() +
             " --convert-to odt --outdir '" + office.string() + "' '" + docx.string() + "' >/dev/null 2>&1");
  ASSERT_TRUE(fs::exists(office / "arrays.odt"));
  std::string formulas;
  for (int object = 1; object <= 4; ++object) {
    formulas += RunProgram(std::string(SAYVANE_UNZIP) + " -p '" + (office / "arrays.odt").string() + "' 'Object " +
                           std::to_string(object) + "/content.xml' 2>/dev/null");
  }
  EXPECT_NE(formulas.find("stack"), std::string::npos) << formulas;
  EXPECT_EQ(formulas.find("\xC2\xBF"), std::string::npos) << formulas;
}

// A picture named relatively lies beside the document's file; a document without a file
// reads no relative picture at all (its alt text stands in), whatever the current folder.
TEST(WordExport, RelativePicturesAreReadBesideTheDocument) {
  xml::Document withPicture;
  ASSERT_TRUE(withPicture.load((fs::path(WORD_FIXTURES_DIR) / "notes-en.xml").string()));
  const xml::Node img = withPicture.documentElement().selectSingleNode(std::string_view("//img"));
  ASSERT_TRUE(img);
  const fs::path folder = OutputDir() / "beside";
  fs::create_directories(folder);
  {
    std::ofstream png(folder / "red.png", std::ios::binary);
    const std::u16string base64 = img.text();
    const QByteArray bytes = QByteArray::fromBase64(QByteArray::fromStdString(tex_test::Utf8(base64)));
    png.write(bytes.constData(), bytes.size());
  }
  const std::string body = "<p>A picture <img src=\"red.png\" alt=\"a red square\"/> beside.</p>";
  const std::string text = "<OrvaneDocument version=\"2.6\"><head/><body>" + body + "</body></OrvaneDocument>";
  std::ofstream(folder / "doc.xml", std::ios::binary) << text;
  xml::Document fromFile;
  ASSERT_TRUE(fromFile.load((folder / "doc.xml").string()));
  const fs::path withFile = Export(fromFile, "relative-picture");
  EXPECT_NE(RunProgram(std::string(SAYVANE_UNZIP) + " -l '" + withFile.string() + "'").find("word/media/image1.png"),
            std::string::npos);

  xml::Document inMemory;
  ASSERT_TRUE(inMemory.loadXML(std::string_view(text)));
  const fs::path without = Export(inMemory, "relative-picture-no-file");
  const std::string xml = RunProgram(std::string(SAYVANE_UNZIP) + " -p '" + without.string() + "' word/document.xml");
  EXPECT_EQ(xml.find("<w:drawing>"), std::string::npos);
  EXPECT_NE(xml.find("[a red square]"), std::string::npos);
}

class RecordingBoxes final : public ui::MessageBoxPresenter {
 public:
  ui::MessageBoxAnswer Present(const ui::MessageBoxRequest& request) override {
    texts.push_back(tex_test::Utf8(request.text));
    ui::MessageBoxAnswer answer;
    answer.id = IDOK;
    return answer;
  }
  std::vector<std::string> texts;
};

// A failure is told in the interface's language, the target is not written, and an
// earlier file of that name is left as it was.
TEST(WordExport, FailuresAreToldAndWriteNothing) {
  xml::Document document;
  ASSERT_TRUE(document.load((fs::path(WORD_FIXTURES_DIR) / "notes-en.xml").string()));
  xml::Document notOml;
  ASSERT_TRUE(notOml.loadXML(std::string_view("<html><body/></html>")));
  const fs::path missingFolder = OutputDir() / "no-such-folder" / "out.docx";
  struct Case {
    LCID locale;
    const xml::Document* document;
    fs::path target;
    const char* told;
  } const cases[] = {
      {kLocaleEnglishUs, &document, missingFolder, "could not be written"},
      {kLocaleJapanese, &document, missingFolder, "書き出せません"},
      {kLocaleEnglishUs, &notOml, OutputDir() / "not-oml.docx", "could not be converted"},
      {kLocaleJapanese, &notOml, OutputDir() / "not-oml.docx", "変換できません"},
  };
  const LCID before = GetThreadLocale();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.told);
    RecordingBoxes boxes;
    ui::ScopedMessageBoxPresenter scope(boxes);
    SetThreadLocale(c.locale);
    fs::remove(c.target);
    EXPECT_EQ(Oml2WordWin(nullptr, *c.document, c.target.string().c_str()), 0);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_NE(boxes.texts[0].find(c.told), std::string::npos) << boxes.texts[0];
    EXPECT_FALSE(fs::exists(c.target));
  }
  SetThreadLocale(before);
  // Success says nothing.
  RecordingBoxes boxes;
  ui::ScopedMessageBoxPresenter scope(boxes);
  EXPECT_EQ(Oml2WordWin(nullptr, document, (OutputDir() / "quiet.docx").string().c_str()), 1);
  EXPECT_TRUE(boxes.texts.empty());
}

}  // namespace
