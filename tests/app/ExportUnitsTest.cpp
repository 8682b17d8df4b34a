// The pieces of the export commands on their own: the export copy and the markup
// simplifications, the picture export, the paper names and the TeX tools' argument lists.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/AppUtility.h"
#include "app/DocumentOperations.h"
#include "app/PictureExport.h"
#include "app/TexLogWindow.h"
#include "app/TexToolChain.h"
#include "platform/text/Encoding.h"

namespace fs = std::filesystem;

namespace {

// Checks the parts behind the export commands without starting the program: small documents are
// built in memory, handed to one function, and the changed tree, the returned value or the written
// files are compared. Load wraps a body in the document markup and Body gives the body back as
// text, so a test can state markup before and after. The functions under test take a const
// Document and still change its tree, so a test that needs the source untouched has to compare it
// separately. Tests that write files work in a folder which Folder empties first.
xml::Document Load(const std::string& body, const char* version = "2.6") {
  xml::Document doc;
  EXPECT_TRUE(doc.loadXML(std::string_view(std::string("<OrvaneDocument version=\"") + version + "\"><head/><body>" +
                                           body + "</body></OrvaneDocument>")));
  return doc;
}

std::string Body(const xml::Document& doc) {
  return text::Utf16ToUtf8(doc.selectSingleNode("/OrvaneDocument/body").xml());
}

// Old files are removed because the picture tests check that certain files do not exist, and one
// left from an earlier run would make them fail.
fs::path Folder(const std::string& name) {
  const fs::path folder = fs::path(SAYVANE_TEST_OUTPUT_DIR) / "export-units" / name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

// The pixel format is a parameter so that palette images and true-colour images both go through
// the picture export.
std::string PngBase64(QImage::Format format) {
  QImage image(4, 3, format);
  image.fill(Qt::red);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toBase64().toStdString();
}

// Two inner blocks are dissolved into the outermost one. Their units must stay where they stood: 4
// follows the nested blocks in the source and still comes last, giving "1234".
TEST(ExportCopy, NestedBlocksDissolveAndTheSourceStays) {
  const std::string body =
      "<p>a<mblock><munit>1</munit><mblock><munit>2</munit><mblock><munit>3</munit></mblock></mblock>"
      "<munit>4</munit></mblock></p>";
  const xml::Document source = Load(body);
  const std::string before = Body(source);
  const xml::Document copy = app::CreateExportDocument(source);
  EXPECT_EQ(Body(source), before);
  EXPECT_EQ(copy.selectNodes("//mblock").length(), 1u);
  EXPECT_EQ(text::Utf16ToUtf8(copy.selectSingleNode("//mblock").text()), "1234");
}

// Two of the four elements become text: x as itself and Space as a blank, which joins up to "ax
// b". The name alpha is no single character and stays an element, and y stays because its style
// would be lost in plain text.
TEST(ExportCopy, CharElementsSimplifyIntoTheirText) {
  const xml::Document doc =
      Load("<p>a<char>x</char><char>Space</char>b<char>alpha</char><char style=\"bold\">y</char></p>");
  EXPECT_EQ(app::SimplifyCharElements(doc), 2);
  EXPECT_EQ(Body(doc), "<body><p>ax b<char>alpha</char><char style=\"bold\">y</char></p></body>");
}

TEST(ExportCopy, SpacesOfTheFileNameOnly) {
  struct Case {
    std::u16string path, expected;
    bool replaced;
  };
  const Case cases[] = {
      {u"C:\\my docs\\a b.tex", u"C:\\my docs\\a_b.tex", true},
      {u"/home/my docs/a b c.tex", u"/home/my docs/a_b_c.tex", true},
      {u"/home/my docs/ab.tex", u"/home/my docs/ab.tex", false},
      {u"a b", u"a b", false},  // the first two characters are never looked at
  };
  for (const Case& c : cases) {
    // The function edits the string in place, so it gets a copy and the table stays as it is.
    // Spaces in folder names must survive, after a backslash path as well as after a slash path.
    std::u16string path = c.path;
    EXPECT_EQ(app::ReplaceSpacesInFileName(path), c.replaced);
    EXPECT_EQ(path, c.expected);
  }
}

TEST(PictureExport, FolderNamesAndSizes) {
  // For a .tex file the spaces of the name become underscores in the folder name, while .html
  // keeps them. A folder name given as second argument replaces the derived one entirely.
  EXPECT_EQ(app::PictureFolderOf("/d/my paper.tex", ""), "/d/my_paper_images");
  EXPECT_EQ(app::PictureFolderOf("/d/my paper.html", ""), "/d/my paper_images");
  EXPECT_EQ(app::PictureFolderOf("/d/x.xhtml", "images"), "/d/images");
  // 40 mm are 40 / 25.4 inches: at 72 to the inch that makes 113.4, at 96 to the inch 151.2. The
  // last argument decides between the two, and a size without a unit, such as 120, is taken
  // unchanged.
  EXPECT_NEAR(app::PicturePixels(u"40mm", 40, 250), 113.4, 0.1);
  EXPECT_NEAR(app::PicturePixels(u"40mm", 40, 260), 151.2, 0.1);
  EXPECT_EQ(app::PicturePixels(u"120", 120, 260), 120);
}

TEST(PictureExport, FilesAreNumberedInOrderAndAFailedPictureKeepsItsName) {
  const fs::path folder = Folder("numbered");
  const std::string good = PngBase64(QImage::Format_Indexed8);
  // The text "!!!" yields no picture, so the second export fails. Its number is used up all the
  // same: the third picture becomes image003, and b.png keeps its name because the attribute is
  // changed only for a written file.
  const xml::Document doc = Load("<p><img filename=\"a.png\">" + good + "</img></p><p><img filename=\"b.png\">" +
                                 "!!!</img><img filename=\"c.png\">" + PngBase64(QImage::Format_RGB32) + "</img></p>" +
                                 "<p><box><img>" + good + "</img></box></p>");
  const app::PictureExportResult result = app::ExportPictures((folder / "paper.tex").string(), doc, {});
  EXPECT_EQ(result.pictures, 3);  // the picture inside a box is not a line's own
  EXPECT_EQ(result.written, 2);
  ASSERT_EQ(result.failures.size(), 1u);
  const xml::NodeList pictures = doc.selectNodes("//p/img");
  EXPECT_EQ(text::Utf16ToUtf8(pictures.item(0).getAttribute(u"filename")), "./paper_images/image001.png");
  EXPECT_EQ(text::Utf16ToUtf8(pictures.item(1).getAttribute(u"filename")), "b.png");
  EXPECT_EQ(text::Utf16ToUtf8(pictures.item(2).getAttribute(u"filename")), "./paper_images/image003.png");
  EXPECT_TRUE(fs::exists(folder / "paper_images" / "image001.png"));
  EXPECT_FALSE(fs::exists(folder / "paper_images" / "image002.png"));
}

TEST(PictureExport, AFolderThatCannotBeMadeWritesNothingAnywhere) {
  const fs::path folder = Folder("blocked");
  // The file bears exactly the name derived from paper.tex, so the folder cannot be created.
  std::ofstream(folder / "paper_images") << "a file where the folder would go";
  const xml::Document doc = Load("<p><img filename=\"a.png\">" + PngBase64(QImage::Format_RGB32) + "</img></p>");
  // The working folder is remembered to show that the export neither changes it nor falls back to
  // writing the picture there.
  const fs::path before = fs::current_path();
  const app::PictureExportResult result = app::ExportPictures((folder / "paper.tex").string(), doc, {});
  EXPECT_EQ(result.written, 0);
  ASSERT_EQ(result.failures.size(), 1u);
  EXPECT_EQ(text::Utf16ToUtf8(doc.selectSingleNode("//img").getAttribute(u"filename")), "a.png");
  EXPECT_FALSE(fs::exists(before / "image001.png"));
  EXPECT_EQ(fs::current_path(), before);
}

TEST(TexTools, PaperNamesFromTheFirstClassLine) {
  struct Case {
    const char16_t* preamble;
    const char* paper;
  };
  // The paper is recognised by an option that a comma follows: b5j gives jisb5, a5j gives a5, and
  // a4j gives no name. A class line without options is passed over, so the fifth case finds b3j in
  // the second line. Capital letters do not match.
  const Case cases[] = {
      {u"\\documentclass[b5j,12pt]{jarticle}", "jisb5"},
      {u"%x\r\n\\documentclass[a3paper]{article}\n\\documentclass[b4j]{jarticle}", ""},  // "]" does not end it
      {u"\\documentclass[a5j,10pt]{jarticle}", "a5"},
      {u"\\documentclass[a4j,12pt]{jarticle}", ""},
      {u"\\documentclass{article}\n\\documentclass[b3j,x]{y}", "jisb3"},
      {u"\\documentclass[B5J,x]{y}", ""},
      {u"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(app::GetLatexPaperName(c.preamble), c.paper) << text::Utf16ToUtf8(c.preamble);
}

TEST(TexTools, DviToolsGetArgumentListsAndTheirOutput) {
  struct Case {
    const char* command;
    const char* dvi;
    std::vector<std::string> option;
    std::vector<std::string> arguments;
    const char* output;
  };
  // The extra options go before the command's own arguments, and %n becomes the bare file name,
  // since the tool runs in the folder of the .dvi. A name with a space stays one argument, and one
  // with a leading hyphen gets "./" in front. A relative -o is resolved against that folder, an
  // absolute one is kept, and without -o the output is the .dvi path with the new suffix.
  // Characters such as ; or $( are plain text in the arguments.
  const Case cases[] = {
      {"dvipdfmx.exe -o out.pdf %n.dvi",
       "/d/my paper.dvi",
       {"-p", "jisb5"},
       {"-p", "jisb5", "-o", "out.pdf", "my paper.dvi"},
       "/d/out.pdf"},
      {"dvipdfmx %n.dvi", "/d/-rf.dvi", {}, {"./-rf.dvi"}, "/d/-rf.pdf"},
      {"dvipdfmx -o /elsewhere/x.pdf %n.dvi", "/d/a.dvi", {}, {"-o", "/elsewhere/x.pdf", "a.dvi"}, "/elsewhere/x.pdf"},
      {"dvips -D 600 \"%n.dvi\"", "/d/a b.dvi", {"-t", "b5"}, {"-t", "b5", "-D", "600", "a b.dvi"}, "/d/a b.ps"},
      {"dvipdfmx %n.dvi; rm -rf ~", "/d/$(x).dvi", {}, {"$(x).dvi;", "rm", "-rf", "~"}, "/d/$(x).pdf"},
  };
  for (const Case& c : cases) {
    // The suffix handed in is read off the expected output, so the one PostScript row needs no
    // extra column.
    const bool pdf = std::string(c.output).ends_with(".pdf");
    const app::DviToolRun run = app::BuildDviToolRun(c.command, c.dvi, c.option, pdf ? ".pdf" : ".ps");
    EXPECT_EQ(run.request.arguments, c.arguments) << c.command;
    EXPECT_EQ(run.output, fs::path(c.output)) << c.command;
    EXPECT_EQ(run.request.workingFolder, fs::path("/d"));
  }
  // The .exe ending is dropped from the program name.
  EXPECT_EQ(app::BuildDviToolRun("dvipdfmx.exe %n.dvi", "/d/a.dvi", {}, ".pdf").request.program, fs::path("dvipdfmx"));
  // A name far longer than any command-line buffer stays whole.
  const std::string longName = "/d/" + std::string(600, 'n') + ".dvi";
  // 600 letters and the four characters of ".dvi" make 604, so nothing was cut off.
  EXPECT_EQ(app::BuildDviToolRun("dvipdfmx %n.dvi", longName, {}, ".pdf").request.arguments.back().size(), 604u);
  const shell::ProcessRequest compile = app::BuildCompileRun("/usr/bin/platex", "/d/-my paper.tex");
  // The compile treats a leading hyphen like the other tools do, and the space needs no quoting
  // because the name is an argument of its own.
  EXPECT_EQ(compile.arguments.back(), "./-my paper.tex");
  EXPECT_EQ(compile.workingFolder, fs::path("/d"));
}

TEST(TexTools, TheFirstErrorOfALog) {
  // Only the first line beginning with "!" counts, and the line number comes from the l.12 that
  // follows it; "Later." is ignored. Without such an l. line the message stands alone, with its
  // carriage return removed, and a log without an error gives an empty string.
  EXPECT_EQ(app::FirstTexError("This is pTeX\n! Undefined control sequence.\n<argument> x\nl.12 \\foo\n! Later.\n"),
            "Undefined control sequence. (l.12)");
  EXPECT_EQ(app::FirstTexError("! LaTeX Error: File `nopkg.sty' not found.\r\n"),
            "LaTeX Error: File `nopkg.sty' not found.");
  EXPECT_EQ(app::FirstTexError("Output written on a.dvi (1 page).\n"), "");
}

}  // namespace
