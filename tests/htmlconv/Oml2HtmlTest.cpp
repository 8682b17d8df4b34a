// The HTML export end to end: fixture documents (Japanese, English and sectioned, every
// structure, tables with spans, pictures, formulas) exported with the edit-control
// library drawing the formulas and the speech library reading them; the pages checked by
// an HTML5 parser, the Nu Html Checker and headless Chromium; a hostile document; the
// images folder shared with the user's own files.
#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "converter/Converter.h"
#include "editctl/base/LibraryModes.h"
#include "editctl/base/OmlTemplates.h"
#include "htmlconv/DrawingLibrary.h"
#include "htmlconv/Oml2Html.h"
#include "platform/text/Encoding.h"
#include "platform/win/ThreadLocale.h"
#include "platform/xml/Document.h"
#include "speech/ReadingExports.h"
#include "tests/editctl/window/SpeakingControlFixture.h"

namespace {

namespace fs = std::filesystem;

constexpr char kSquare[] = "<mblock><munit>x<mlink type=\"rsup\"><munit>2</munit></mlink></munit></mblock>";
constexpr char kSum[] = "<mblock><munit>a</munit><munit>+</munit><munit>b</munit></mblock>";
// A 1 x 1 PNG.
constexpr char kDot[] =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==";

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const fs::path& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
}

std::string CommandOutput(const std::string& command, int& status) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    status = -1;
    return "cannot run: " + command;
  }
  char buffer[4096];
  std::size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  status = pclose(pipe);
  return output;
}

int Count(const std::string& text, const std::string& what) {
  int count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

// The values of one attribute of the elements of one kind, in page order.
std::vector<std::string> AttributeValues(const std::string& page, const std::string& element,
                                         const std::string& attribute) {
  std::vector<std::string> values;
  const std::regex tag("<" + element + "\\b[^>]*>");
  const std::regex value("\\b" + attribute + "=\"([^\"]*)\"");
  for (auto it = std::sregex_iterator(page.begin(), page.end(), tag); it != std::sregex_iterator(); ++it) {
    std::smatch match;
    const std::string found = it->str();
    if (std::regex_search(found, match, value)) values.push_back(match[1]);
  }
  return values;
}

class Oml2HtmlTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const fs::path templates = fs::path(SAYVANE_TEST_OUTPUT_DIR) / "htmlconv" / "templates";
    fs::create_directories(templates);
    ASSERT_TRUE(WriteTemplateFiles(templates, false));
    SetTemplateFolder(templates);
    // Formula pictures carry their TeX source unless readings are asked for.
    ASSERT_EQ(XMLConverter_Initialize(), 1);
  }
  static void TearDownTestSuite() { ResetOmlTemplateState(); }

  void SetUp() override {
    out_ = fs::path(SAYVANE_TEST_OUTPUT_DIR) / "htmlconv" /
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(out_);
    fs::create_directories(out_);
    Qlt_ImageAltTextReadChange(0);
    SetThreadLocale(kLocaleEnglishUs);
  }
  void TearDown() override {
    Qlt_ImageAltTextReadChange(0);
    ResetThreadLocale();
  }

  static xml::Document Doc(const std::string& paragraphs, const std::string& version = "2.6",
                           const std::string& bodyAttributes = " fontsize=\"12pt\"") {
    xml::Document doc;
    EXPECT_TRUE(doc.loadXML("<OrvaneDocument version=\"" + version + "\"><head><title>t</title></head><body" +
                            bodyAttributes + ">" + paragraphs + "</body></OrvaneDocument>"));
    return doc;
  }
  static xml::Document Fixture(const std::string& name) {
    xml::Document doc;
    EXPECT_TRUE(doc.load((fs::path(SAYVANE_FIXTURES_DIR) / "htmlconv" / name).string())) << name;
    return doc;
  }
  // Exports into <out>/<name>.html; the result, the page in *page.
  int Export(const xml::Document& doc, const std::string& name, std::string* page = nullptr) {
    const fs::path path = out_ / (name + ".html");
    const int result = OML2HTML(doc, path.string().c_str(), 0, 0);
    if (page != nullptr) *page = ReadFile(path);
    return result;
  }
  std::string Page(const xml::Document& doc, const std::string& name = "page") {
    std::string page;
    EXPECT_EQ(Export(doc, name, &page), kOml2HtmlWritten);
    return page;
  }
  // The HTML5 parser's verdict on pages: empty when every element is closed in order.
  static std::string ParserFaults(const std::vector<fs::path>& pages, bool hostile = false) {
    std::string command = "python3 '" SAYVANE_SOURCE_DIR "/tests/htmlconv/check_page.py'";
    if (hostile) command += " --hostile";
    for (const fs::path& page : pages) command += " '" + page.string() + "'";
    int status = 0;
    const std::string report = CommandOutput(command + " 2>&1", status);
    return status == 0 ? std::string() : report.empty() ? "status " + std::to_string(status) : report;
  }

  fs::path out_;
};

// ---- paragraphs, inline structures and the style sheet

// A single blank between words may break the line; runs and blanks at the ends are kept
// as no-break spaces, which a browser neither collapses nor drops.
TEST_F(Oml2HtmlTest, BlanksWrapBetweenWordsAndKeepTheirCount) {
  const std::string page = Page(Doc("<p>one two  three </p><p> lead</p>"));
  EXPECT_NE(page.find("<p>one two&nbsp;&nbsp;three&nbsp;<br></p>"), std::string::npos) << page;
  EXPECT_NE(page.find("<p>&nbsp;lead<br></p>"), std::string::npos) << page;
}

TEST_F(Oml2HtmlTest, ParagraphsAndInlineStructures) {
  const std::string page = Page(Doc(
      "<p align=\"center\" fontsize=\"2\">a b<b><i>bi</i></b><i><b/></i></p>"
      "<p align=\"left\" fontsize=\"-1\"><tex/><tex>\\alpha</tex><yomi>yo</yomi><a "
      "href=\"https://example.org/\">web</a></p>"
      "<p><box/><box>B<blink type=\"RSUP\">2</blink><blink type=\"lsub\">1</blink><blink "
      "type=\"sub\">3</blink></box></p>"
      "<p><span yomi=\"reading\" voice=\"v\">s</span><ruby><rb>base</rb><rt>read</rt></ruby><layer>gone</layer></p>"));
  EXPECT_NE(page.find("<p style=\"font-size:x-large;text-align:center;\">a b<b><i>bi</i></b><br></p>"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("<p style=\"font-size:small;\"><span class=\"tex\">\\alpha</span>yo"
                      "<a href=\"https://example.org/\">web</a><br></p>"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("<span class=\"box\">&nbsp;</span><span class=\"box\">B</span><sup>2</sup><sub>3</sub><br>"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("<span data-yomi=\"reading\" data-voice=\"v\">s</span>"
                      "<ruby>base<rp>(</rp><rt>read</rt><rp>)</rp></ruby><br></p>"),
            std::string::npos)
      << page;
  EXPECT_EQ(page.find("gone"), std::string::npos);
  EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_NE(page.find("<title>t</title>"), std::string::npos);
  EXPECT_NE(page.find("font-size:12pt;"), std::string::npos);
}

TEST_F(Oml2HtmlTest, StyleSheetTakesTheDocumentsOwnRulesAndChecksTheBodyFont) {
  xml::Document doc;
  ASSERT_TRUE(
      doc.loadXML(std::string_view("<OrvaneDocument version=\"2.6\"><style><!--p { color: navy; }--></style><head/>"
                                   "<body fontface=\"Noto Sans\" fontsize=\"14pt\"><p>x</p></body></OrvaneDocument>")));
  std::string page = Page(doc, "own");
  EXPECT_NE(page.find("<!--p { color: navy; }-->"), std::string::npos) << page;
  EXPECT_NE(page.find("font-family:'Noto Sans';\r\n    font-size:14pt;"), std::string::npos) << page;
  // No title in the document: the page is named after its file.
  EXPECT_NE(page.find("<title>own</title>"), std::string::npos);

  // A face that would end its string and a size that is no length leave the body block
  // out, and the TeX block without a size (never an empty declaration).
  page = Page(Doc("<p>x</p>", "2.6", " fontface=\"a'; } body{x:y\" fontsize=\"big\""), "bad-font");
  EXPECT_EQ(page.find("font-family:'"), std::string::npos) << page;
  EXPECT_EQ(page.find("font-size:;"), std::string::npos) << page;
}

TEST_F(Oml2HtmlTest, EmptyNonVoidElementsAreNeverSelfClosed) {
  const std::string page = Page(Doc("<p>a<u/><s/><sup/><sub/><span/><i/><b/>z</p><p fontsize=\"1\"/>"));
  EXPECT_NE(page.find("<p>a<u></u><s></s><sup></sup><sub></sub><span></span>z<br></p>"), std::string::npos) << page;
  EXPECT_EQ(page.find("/>"), std::string::npos) << page;
  EXPECT_EQ(ParserFaults({out_ / "page.html"}), "");
}

TEST_F(Oml2HtmlTest, SectionedDocumentsExportTheirParagraphs) {
  const std::string page =
      Page(Doc("<section><p>first</p><p>second</p></section><section><p>third</p></section>", "3.3"));
  EXPECT_NE(page.find("<p>first<br></p>\r\n<p>second<br></p>\r\n<p>third<br></p>"), std::string::npos) << page;
}

// A damaged number is an error of its element alone: a table with one is left out whole,
// a damaged paragraph size is ignored, the rest of the page is written and the result
// says how many parts were left out.
TEST_F(Oml2HtmlTest, DamagedNumbersLeaveTheirElementOutAndTheRestIsWritten) {
  const struct {
    const char* body;
    int damaged;
    const char* kept;
    const char* gone;
  } cases[] = {
      {"<p fontsize=\"big\">before</p><p>after</p>", 1, "<p>before<br></p>\r\n<p>after<br></p>", "style=\"font-size"},
      {"<p fontsize=\"99999\">before</p><p>after</p>", 1, "<p>before<br></p>\r\n<p>after<br></p>", "style=\"font-size"},
      {"<p>before</p><p><table row_num=\"2x\" column_num=\"2\"><cell row=\"1\" col=\"1\" row_num=\"1\" "
       "column_num=\"1\"><p>secret</p></cell></table></p><p>after</p>",
       1, "<p>after<br></p>", "secret"},
      {"<p><table row_num=\"1\" column_num=\"1\"><cell row=\"one\" col=\"1\"><p>cell</p></cell></table>"
       "<table row_num=\"two\"/>tail</p>",
       2, "tail", "<table"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    std::string page;
    EXPECT_EQ(Export(Doc(c.body), "damaged", &page), kOml2HtmlWrittenIncomplete);
    int damaged = 0;
    OML2HTML_LastProblems(nullptr, nullptr, &damaged);
    EXPECT_EQ(damaged, c.damaged);
    EXPECT_NE(page.find(c.kept), std::string::npos) << page;
    EXPECT_EQ(page.find(c.gone), std::string::npos) << page;
  }
  EXPECT_EQ(ParserFaults({out_ / "damaged.html"}), "");
}

TEST_F(Oml2HtmlTest, ADocumentWithoutHeadOrPathIsRefused) {
  xml::Document headless;
  ASSERT_TRUE(headless.loadXML(std::string_view("<OrvaneDocument><body/></OrvaneDocument>")));
  EXPECT_THROW(Export(headless, "headless"), xml::DomError);
  EXPECT_EQ(OML2HTML(Doc("<p/>"), nullptr, 0, 0), kOml2HtmlFailed);
  // A page that cannot be written leaves nothing beside it.
  EXPECT_EQ(
      OML2HTML(Doc(std::string("<p>") + kSquare + "</p>"), (out_ / "no-folder" / "x.html").string().c_str(), 0, 0),
      kOml2HtmlFailed);
  EXPECT_FALSE(fs::exists(out_ / "no-folder"));
}

// ---- tables

TEST_F(Oml2HtmlTest, TablesKeepSpansBordersAndEveryRowsWidth) {
  const std::string page = Page(Doc(
      // The spanning cell holds no paragraph: its span stays while its covered cell goes.
      "<p><table row_num=\"2\" column_num=\"2\"><cell row=\"1\" col=\"1\" column_num=\"2\"/>"
      "<cell row=\"1\" col=\"2\"><p>hidden</p></cell>"
      "<cell row=\"2\" col=\"1\"><p>c</p></cell></table></p>"
      "<p><table row_num=\"3\" column_num=\"3\">"
      "<cell row=\"1\" col=\"1\"><p>1</p></cell><cell row=\"2\" col=\"2\"><p>5</p></cell>"
      "<cell row=\"2\" col=\"3\" border_right=\"0\" border_bottom=\"0\" row_num=\"9\"><p>6</p></cell></table></p>"));
  // First table: one cell spanning both columns (its covered neighbour's paragraph goes
  // to it), then a row of two: the position nobody names stays as an empty cell.
  EXPECT_NE(page.find("<tr data-row=\"1\"><td colspan=\"2\" style=\"vertical-align:middle;text-align:center;"
                      "border-left:black solid 1px;border-top:black solid 1px;border-right:black solid 1px;"
                      "border-bottom:black solid 1px;\" data-col=\"1\"><p>hidden</p></td></tr>"
                      "<tr data-row=\"2\"><td "),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("<p>c</p></td><td data-col=\"2\"></td></tr>"), std::string::npos) << page;
  // Second table: the middle cell draws right and bottom only; a cell without right and
  // bottom borders draws none; a row span past the table stops at its edge.
  EXPECT_NE(page.find("text-align:center;border-right:black solid 1px;border-bottom:black solid 1px;\" "
                      "data-col=\"2\"><p>5</p>"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("<td rowspan=\"2\" style=\"vertical-align:middle;text-align:center;\" data-col=\"3\"><p>6</p>"),
            std::string::npos)
      << page;
  EXPECT_EQ(page.find("rowspan=\"9\""), std::string::npos);
  // A paragraph holding a table is a block, since a `p` cannot hold one.
  EXPECT_NE(page.find("<div class=\"p\"><table class=\"oml\">"), std::string::npos) << page;
  EXPECT_EQ(ParserFaults({out_ / "page.html"}), "");
}

// ---- pictures

TEST_F(Oml2HtmlTest, PicturesAreNumberedSizedAndChecked) {
  const std::string dot = kDot;
  std::string page;
  EXPECT_EQ(Export(Doc("<p><img width=\"40mm\" height=\"30mm\" align=\"middle\">" + dot +
                           "</img><img>bm90IGEgcGljdHVyZQ==</img><img height=\"5mm\">" + dot + "</img></p>",
                       "2.5"),
                   "old", &page),
            kOml2HtmlWritten);
  // Sizes of a 2.5 document are upgraded; a picture that does not decode uses no number;
  // a picture without a width gets no width at all (never 0 mm).
  EXPECT_NE(
      page.find("<img style=\"width:30mm;height:22.5mm;vertical-align:middle;\" src=\"./old_images/image001.png\" "
                "alt=\"image001.png\" title=\"image001.png ("),
      std::string::npos)
      << page;
  // Only pictures with both sizes are upgraded.
  EXPECT_NE(page.find("<img style=\"height:5mm;\" src=\"./old_images/image002.png\""), std::string::npos) << page;
  EXPECT_TRUE(fs::exists(out_ / "old_images" / "image002.png"));
  EXPECT_FALSE(fs::exists(out_ / "old_images" / "image003.png"));

  // Version 2.6 keeps the sizes; sizes that are no CSS length stay out of the style.
  page = Page(
      Doc("<p><img width=\"40mm\" height=\"30mm\">" + dot + "</img><img width=\"1px;x:url(y)\">" + dot + "</img></p>"),
      "new");
  EXPECT_NE(page.find("style=\"width:40mm;height:30mm;\""), std::string::npos) << page;
  EXPECT_NE(page.find("<img src=\"./new_images/image002.png\""), std::string::npos) << page;
}

TEST_F(Oml2HtmlTest, PicturesThatCannotBeSavedAreReported) {
  // A file stands where the images folder would be made.
  WriteFile(out_ / "blocked_images", "not a folder");
  std::string page;
  EXPECT_EQ(Export(Doc(std::string("<p>a<img>") + kDot + "</img></p>"), "blocked", &page), kOml2HtmlWrittenIncomplete);
  int formulas = -1;
  int pictures = -1;
  OML2HTML_LastProblems(&formulas, &pictures);
  EXPECT_EQ(formulas, 0);
  EXPECT_EQ(pictures, 1);
  EXPECT_EQ(page.find("<img"), std::string::npos) << "no picture that points at nothing";
}

TEST_F(Oml2HtmlTest, TheImagesFolderKeepsTheUsersOwnFiles) {
  const fs::path folder = out_ / "my report_images";
  fs::create_directories(folder);
  WriteFile(folder / "image001.png", "the user's own picture");
  WriteFile(folder / "math00001.png", "the user's own formula");
  WriteFile(folder / "notes.txt", "the user's notes");

  std::string page;
  ASSERT_EQ(Export(Doc(std::string("<p>") + kSquare + "<img>" + kDot + "</img></p>"), "my report", &page),
            kOml2HtmlWritten);
  // The user's files are passed over; the URLs are percent-encoded.
  EXPECT_NE(page.find("src=\"./my%20report_images/image002.png\""), std::string::npos) << page;
  EXPECT_NE(page.find("src=\"./my%20report_images/math00002.png\""), std::string::npos) << page;
  EXPECT_EQ(ReadFile(folder / "image001.png"), "the user's own picture");
  EXPECT_EQ(ReadFile(folder / "math00001.png"), "the user's own formula");

  // Exported again without pictures: the export's own files go, the user's stay.
  ASSERT_EQ(Export(Doc("<p>text</p>"), "my report", &page), kOml2HtmlWritten);
  EXPECT_FALSE(fs::exists(folder / "image002.png"));
  EXPECT_FALSE(fs::exists(folder / "math00002.png"));
  EXPECT_EQ(ReadFile(folder / "image001.png"), "the user's own picture");
  EXPECT_EQ(ReadFile(folder / "math00001.png"), "the user's own formula");
  EXPECT_EQ(ReadFile(folder / "notes.txt"), "the user's notes");
}

// ---- formulas

// The TeX text of each formula's picture, read back from its file.
std::string PictureText(const fs::path& file) {
  QImageReader reader(QString::fromStdString(file.string()));
  const QImage image = reader.read();
  return image.text(QStringLiteral("Comment")).toStdString();
}

TEST_F(Oml2HtmlTest, EachFormulaShowsItsOwnPictureAfterAnEarlierExport) {
  // An earlier export left pictures of other formulas with the same names.
  ASSERT_EQ(Export(Doc(std::string("<p>") + kSum + kSum + kSum + "</p>"), "page"), kOml2HtmlWritten);
  // Long and short formula names, a formula inside a ruby's base and inside a link.
  const std::string page = Page(Doc(std::string("<p><MathBlock><munit>y</munit></MathBlock>") + kSquare +
                                    "<ruby><rb><mblock><munit>z</munit></mblock></rb><rt>zed</rt></ruby>"
                                    "<a href=\"#x\"><mblock><munit>w</munit></mblock></a></p>"));
  EXPECT_EQ(AttributeValues(page, "img", "alt"), (std::vector<std::string>{"y", "x^{2}", "z", "w"})) << page;
  EXPECT_EQ(AttributeValues(page, "img", "src"),
            (std::vector<std::string>{"./page_images/math00001.png", "./page_images/math00002.png",
                                      "./page_images/math00003.png", "./page_images/math00004.png"}));
  // The picture's own text agrees with its alt text, and names nobody.
  EXPECT_EQ(PictureText(out_ / "page_images" / "math00002.png"),
            "OrvaneEditor MathImage\r\r\rOrvaneProject\r\nx^{2}\r");
  EXPECT_FALSE(fs::exists(out_ / "page_images" / "math00005.png"));
}

// Drawn a hundred at a time: every formula past the first hundreds keeps its own picture.
TEST_F(Oml2HtmlTest, ManyFormulasAreDrawnInBatches) {
  std::string paragraphs;
  for (int i = 1; i <= 250; ++i) {
    paragraphs += "<p><mblock><munit>" + std::to_string(i) + "</munit></mblock></p>";
  }
  const std::string page = Page(Doc(paragraphs));
  const std::vector<std::string> alts = AttributeValues(page, "img", "alt");
  ASSERT_EQ(alts.size(), 250u);
  for (int i : {1, 100, 101, 200, 201, 250}) EXPECT_EQ(alts[static_cast<std::size_t>(i - 1)], std::to_string(i));
  EXPECT_TRUE(fs::exists(out_ / "page_images" / "math00250.png"));
}

TEST_F(Oml2HtmlTest, FormulasWithoutPicturesAreReported) {
  htmlconv::SetDrawingLibraryName(u"libNoSuchDrawing.so");
  std::string page;
  EXPECT_EQ(Export(Doc(std::string("<p>") + kSquare + kSum + "</p>"), "undrawn", &page), kOml2HtmlWrittenIncomplete);
  htmlconv::SetDrawingLibraryName(u"libQuorlet.so");
  int formulas = -1;
  OML2HTML_LastProblems(&formulas, nullptr);
  EXPECT_EQ(formulas, 2);
  EXPECT_EQ(page.find("<img"), std::string::npos);
  EXPECT_EQ(Export(Doc(std::string("<p>") + kSquare + "</p>"), "drawn"), kOml2HtmlWritten);
}

TEST_F(Oml2HtmlTest, FormulaTextsAreTheirSpokenReadings) {
  const ShippedSpeechFolder speech("htmlconv-speech");
  ASSERT_NO_FATAL_FAILURE(speech.StartSpeaking());
  Qlt_ImageAltTextReadChange(1);
  const xml::Document doc = Fixture("japanese.oml");
  std::string page;
  const int result = Export(doc, "spoken", &page);

  // What the program reads for each formula, in page order.
  std::vector<std::string> readings;
  std::vector<xml::Node> formulas;
  std::function<void(const xml::Node&)> walk = [&](const xml::Node& node) {
    for (xml::Node child = node.firstChild(); child; child = child.nextSibling()) {
      if (child.isElementNamed(u"mblock") || child.isElementNamed(u"MathBlock")) {
        formulas.push_back(child);
      } else {
        walk(child);
      }
    }
  };
  walk(doc.documentElement().selectSingleNode(std::string_view("body")));
  for (const xml::Node& formula : formulas) {
    xml::Node block = formula.cloneNode(true);
    if (formula.isElementNamed(u"MathBlock")) {
      xml::Document holder;
      ASSERT_TRUE(holder.loadXML("<mblock>" + text::Utf16ToUtf8(formula.firstChild().xml()) + "</mblock>"));
      block = holder.documentElement();
    }
    xml::Node reading;
    ASSERT_TRUE(OrvaneVXR_GetReadString(block, &reading, 1));
    std::string text = text::Utf16ToUtf8(reading.text());
    std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
    const std::size_t first = text.find_first_not_of(" $");
    const std::size_t last = text.find_last_not_of(" $");
    readings.push_back(first == std::string::npos ? "" : text.substr(first, last - first + 1));
  }
  Qlt_ImageAltTextReadChange(0);
  ShippedSpeechFolder::StopSpeaking();

  EXPECT_EQ(result, kOml2HtmlWritten);
  std::vector<std::string> alts;
  std::vector<std::string> titles;
  const std::regex math("<img src=\"[^\"]*\" class=\"math\" alt=\"([^\"]*)\" title=\"([^\"]*)\">");
  for (auto it = std::sregex_iterator(page.begin(), page.end(), math); it != std::sregex_iterator(); ++it) {
    alts.push_back((*it)[1]);
    titles.push_back((*it)[2]);
  }
  ASSERT_EQ(alts.size(), formulas.size()) << page;
  for (std::size_t i = 0; i < alts.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(readings[i].empty());
    EXPECT_EQ(alts[i], readings[i]);
    EXPECT_EQ(titles[i], readings[i]);
  }
}

// ---- whole pages checked by parsers, the Nu Html Checker and a browser

class FixturePages : public Oml2HtmlTest {
 protected:
  // The fixtures exported on a Japanese and an English interface.
  std::vector<fs::path> ExportFixtures() {
    std::vector<fs::path> pages;
    for (const char* name : {"japanese", "english"}) {
      for (const bool japanese : {true, false}) {
        SetThreadLocale(japanese ? kLocaleJapanese : kLocaleEnglishUs);
        const std::string page = std::string(name) + (japanese ? "-ja" : "-en");
        EXPECT_EQ(Export(Fixture(std::string(name) + ".oml"), page), kOml2HtmlWritten) << page;
        pages.push_back(out_ / (page + ".html"));
      }
    }
    return pages;
  }
};

TEST_F(FixturePages, EveryElementIsClosed) {
  const std::vector<fs::path> pages = ExportFixtures();
  EXPECT_EQ(ParserFaults(pages), "");
  const std::string japanese = ReadFile(pages[0]);
  EXPECT_NE(japanese.find("<html lang=\"ja\">"), std::string::npos);
  EXPECT_EQ(Count(japanese, "class=\"math\""), 8) << japanese;
  EXPECT_EQ(Count(japanese, "_images/image"), 5) << japanese;   // the broken picture is left out
  EXPECT_NE(japanese.find("image002.jpg"), std::string::npos);  // a 24-bit BMP
  EXPECT_NE(
      japanese.find("<a href=\"https://example.org/%E6%95%B0%E5%AD%A6%20%E3%83%8E%E3%83%BC%E3%83%88?a=1&amp;b=2\">"),
      std::string::npos)
      << japanese;
  const std::string english = ReadFile(pages[3]);
  EXPECT_NE(english.find("<html lang=\"en\">"), std::string::npos);
  EXPECT_NE(english.find("<td colspan=\"2\""), std::string::npos) << english;
}

TEST_F(FixturePages, TheNuHtmlCheckerFindsNoError) {
  const std::string java = SAYVANE_JAVA;
  if (java.empty() || java.find("NOTFOUND") != std::string::npos) {
    GTEST_SKIP() << "java is missing (scripts/install-deps.sh installs default-jre-headless): the checker cannot run";
  }
  ASSERT_TRUE(fs::exists(HTMLCONV_VNU_JAR))
      << HTMLCONV_VNU_JAR << " is missing: configuring tests/converter installs it";
  std::vector<fs::path> pages = ExportFixtures();
  ASSERT_EQ(Export(Fixture("hostile.oml"), "hostile"), kOml2HtmlWritten);
  pages.push_back(out_ / "hostile.html");
  std::string files;
  for (const fs::path& page : pages) files += " '" + page.string() + "'";
  int status = -1;
  const std::string report =
      CommandOutput("'" + java + "' -jar '" HTMLCONV_VNU_JAR "' --errors-only --format text" + files + " 2>&1", status);
  EXPECT_EQ(status, 0) << report;
  EXPECT_EQ(report.find("Error:"), std::string::npos) << report;
}

TEST_F(FixturePages, HeadlessChromiumShowsThePages) {
  const std::string chromium = HTMLCONV_CHROMIUM;
  if (chromium.empty() || chromium.find("NOTFOUND") != std::string::npos) {
    GTEST_SKIP() << "chromium is missing (scripts/install-deps.sh installs it): no screenshot is taken";
  }
  const std::vector<fs::path> pages = ExportFixtures();
  for (const fs::path& page : {pages[0], pages[3]}) {
    fs::path shot = page;
    shot.replace_extension(".png");
    fs::remove(shot);
    int status = -1;
    const std::string command = "'" + chromium + "' --headless --no-sandbox --disable-gpu --hide-scrollbars " +
                                "--user-data-dir='" + (out_ / "chromium-profile").string() +
                                "' --window-size=900,1400 --screenshot='" + shot.string() + "' 'file://" +
                                page.string() + "' 2>&1";
    const std::string output = CommandOutput(command, status);
    ASSERT_TRUE(fs::exists(shot)) << output;
    const QImage image(QString::fromStdString(shot.string()));
    ASSERT_FALSE(image.isNull());
    // Something is drawn: the page is not one colour.
    int dark = 0;
    for (int y = 0; y < image.height(); y += 4) {
      for (int x = 0; x < image.width(); x += 4) dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    }
    EXPECT_GT(dark, 100) << shot;
    std::printf("screenshot: %s\n", shot.string().c_str());
  }
}

TEST_F(Oml2HtmlTest, AHostileDocumentExportsWithNoScriptOrHandler) {
  std::string page;
  ASSERT_EQ(Export(Fixture("hostile.oml"), "hostile", &page), kOml2HtmlWritten);
  EXPECT_EQ(ParserFaults({out_ / "hostile.html"}, true), "") << page;
  // Its texts are still there, as text.
  EXPECT_NE(page.find("&lt;script&gt;alert('text')&lt;/script&gt;"), std::string::npos) << page;
  EXPECT_NE(page.find(">link text</a>"), std::string::npos);
  EXPECT_NE(page.find("<ruby>base<rp>(</rp><rt>read</rt><rp>)</rp></ruby>"), std::string::npos) << page;
  EXPECT_EQ(Count(page, "<script"), 0);
  EXPECT_EQ(Count(page, "<img"), 1);
}

}  // namespace
