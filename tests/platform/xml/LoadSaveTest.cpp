// load/loadXML/save: parse errors, url, encodings and byte-exact round trips.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "platform/xml/ParseErrorText.h"
#include "tests/platform/xml/TestUtil.h"

using namespace xml;
using xmltest::fixture;
using xmltest::outputDir;
using xmltest::readFile;
using xmltest::writeFile;

namespace {

// Loads `path` with white space preserved, saves it to a new file, returns its bytes.
std::string roundTrip(const std::string& path, const std::string& name) {
    Document doc;
    doc.setPreserveWhiteSpace(true);
    EXPECT_TRUE(doc.load(path)) << xmltest::u8(doc.parseError().reason);
    std::string out = outputDir() + "/" + name;
    doc.save(out);
    return readFile(out);
}

}  // namespace

TEST(LoadSave, ParseErrorIsFilled) {
    Document doc;
    EXPECT_FALSE(doc.loadXML("<r>\n  <a></b>\n</r>"));
    const ParseError& e = doc.parseError();
    EXPECT_NE(0, e.errorCode);
    EXPECT_FALSE(e.reason.empty());
    EXPECT_EQ(2, e.line);
    EXPECT_GT(e.linepos, 0);
    EXPECT_EQ(u"  <a></b>", e.srcText);
    EXPECT_TRUE(doc.documentElement().isNull());
    EXPECT_TRUE(doc.loadXML(u"<ok/>"));
    EXPECT_EQ(0, doc.parseError().errorCode);
    EXPECT_FALSE(doc.loadXML(""));
    EXPECT_NE(0, doc.parseError().errorCode);
}

TEST(LoadSave, LoadRemembersThePathAndReportsMissingFiles) {
    Document doc;
    std::string path = fixture("template24.xml");
    ASSERT_TRUE(doc.load(path));
    EXPECT_EQ(std::u16string(path.begin(), path.end()), doc.url());
    std::string missing = outputDir() + "/does-not-exist.xml";
    EXPECT_FALSE(doc.load(missing));
    EXPECT_NE(0, doc.parseError().errorCode);
    EXPECT_EQ(std::u16string(missing.begin(), missing.end()), doc.parseError().url);
}

// A folder, a file of another kind and a blank file are each refused with what they are,
// in words a user can act on, never as an exception out of the read.
TEST(LoadSave, FoldersAndFilesOfOtherKindsAreRefusedWithWhatTheyAre) {
    const std::string folder = outputDir() + "/a-folder.oml";
    std::filesystem::create_directories(folder);
    const std::string png = outputDir() + "/picture.oml";
    writeFile(png, std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    const std::string elf = outputDir() + "/program.oml";
    writeFile(elf, std::string("\x7f" "ELF\x02\x01\x01\0\0\0", 10));
    const std::string blank = outputDir() + "/blank.oml";
    writeFile(blank, "\xEF\xBB\xBF \r\n");
    const struct {
        std::string path;
        const char16_t* english;
        const char16_t* japanese;
    } cases[] = {
        {folder, u"it is a folder, not a file", u"これはフォルダーです。開けるのはファイルだけです"},
        {png, u"it is not a document of this editor (the file holds no XML)",
         u"このエディターの文書ではありません(XML の文書ではないファイルです)"},
        {elf, u"it is not a document of this editor (the file holds no XML)",
         u"このエディターの文書ではありません(XML の文書ではないファイルです)"},
        {blank, u"the document is empty", u"文書が空です"},
    };
    for (const auto& c : cases) {
        Document doc;
        EXPECT_FALSE(doc.load(c.path)) << c.path;
        EXPECT_TRUE(doc.documentElement().isNull());
        EXPECT_EQ(c.english, DescribeParseProblem(doc.parseError(), false)) << c.path;
        EXPECT_EQ(c.japanese, DescribeParseProblem(doc.parseError(), true)) << c.path;
    }
    Document doc;
    EXPECT_FALSE(doc.load(folder));
    EXPECT_EQ(u"The document \"a-folder.oml\" cannot be opened.\nIt is a folder, not a file.",
              ParseErrorNotice(u"a-folder.oml", doc.parseError(), false));
}

TEST(LoadSave, TemplateWithInternalEntitiesRoundTripsByteForByte) {
    std::string path = fixture("template24.xml");
    EXPECT_EQ(readFile(path), roundTrip(path, "template24.xml"));

    Document doc;
    doc.setPreserveWhiteSpace(true);
    ASSERT_TRUE(doc.load(path));
    // Selections follow the XPath data model, which has no entity references.
    EXPECT_EQ(4u, doc.selectNodes("//p/node()").length());
    NodeList refs = doc.selectSingleNode("//p").childNodes();
    ASSERT_EQ(9u, refs.length());
    EXPECT_EQ(NodeType::EntityReference, refs.item(0).nodeType());
    EXPECT_EQ(u"alpha", refs.item(0).nodeName());
    EXPECT_EQ(u"\u03B1", refs.item(0).text());
    EXPECT_EQ(u"#x2264;", refs.item(2).text());
    EXPECT_EQ(u"\u03B1 #x2264; \u03B2, sinx [Reject]", doc.selectSingleNode("//p").text());
    EXPECT_EQ(u"<p>&alpha; &leq; &beta;, &sin;x &Reject;</p>", doc.selectSingleNode("//p").xml());
}

TEST(LoadSave, ShiftJisIsReadAsCp932AndWrittenBackIdentically) {
    std::string path = fixture("shiftjis.xml");
    Document doc;
    ASSERT_TRUE(doc.load(path)) << xmltest::u8(doc.parseError().reason);
    // U+FF5E and the NEC/IBM extensions exist only in CP932's reading of Shift_JIS.
    EXPECT_EQ(u"数式を読み上げる\uFF5E\u2460\u9AD9", doc.selectSingleNode("//p").text());
    EXPECT_EQ(u"漢字の属性", doc.selectSingleNode("//p").getAttribute("title"));
    EXPECT_EQ(readFile(path), roundTrip(path, "shiftjis.xml"));
}

TEST(LoadSave, CharactersCp932LacksBecomeReferences) {
    Document doc;
    ASSERT_TRUE(doc.loadXML(u"<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><p>漢\U0001D400</p>"));
    std::string out = outputDir() + "/sjis-ref.xml";
    doc.save(out);
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<p>\x8A\xBF&#x1D400;</p>\n", readFile(out));
    Document back;
    ASSERT_TRUE(back.load(out));
    EXPECT_EQ(u"漢\U0001D400", back.documentElement().text());
}

TEST(LoadSave, Utf8WithAndWithoutByteOrderMark) {
    std::string dir = outputDir();
    const std::string body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<p a=\"é\">数式 é</p>\n";
    writeFile(dir + "/bom.xml", "\xEF\xBB\xBF" + body);
    writeFile(dir + "/nobom.xml", body);
    EXPECT_EQ("\xEF\xBB\xBF" + body, roundTrip(dir + "/bom.xml", "bom-out.xml"));
    EXPECT_EQ(body, roundTrip(dir + "/nobom.xml", "nobom-out.xml"));
}

TEST(LoadSave, Utf16WithByteOrderMark) {
    std::u16string text = u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<p>数式</p>\n";
    std::string bytes = "\xFF\xFE";
    for (char16_t c : text) bytes += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    std::string dir = outputDir();
    writeFile(dir + "/utf16.xml", bytes);
    Document doc;
    ASSERT_TRUE(doc.load(dir + "/utf16.xml"));
    EXPECT_EQ(u"数式", doc.documentElement().text());
    EXPECT_EQ(bytes, roundTrip(dir + "/utf16.xml", "utf16-out.xml"));
}

// An odd byte count cannot be UTF-16 whole: the document loads, and the lost byte is
// reported rather than dropped unseen.
TEST(LoadSave, Utf16FileWithAnOddByteCountIsReported) {
    std::u16string text = u"<p>数式</p>\n";
    std::string bytes = "\xFF\xFE";
    for (char16_t c : text) bytes += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    std::string dir = outputDir();
    writeFile(dir + "/utf16-even.xml", bytes);
    writeFile(dir + "/utf16-odd.xml", bytes + "\n");
    Document doc;
    ASSERT_TRUE(doc.load(dir + "/utf16-even.xml"));
    EXPECT_TRUE(doc.warnings().empty());
    ASSERT_TRUE(doc.load(dir + "/utf16-odd.xml"));
    EXPECT_EQ(u"数式", doc.documentElement().text());
    ASSERT_EQ(1u, doc.warnings().size());
    EXPECT_NE(std::string::npos, xmltest::u8(doc.warnings()[0]).find("half a character"));
}

// A large file in UTF-8 is parsed as it is read from the disk; the others, and one whose
// prolog does not lie in what is read first, are read whole. Either way the document
// is the same and is written back byte for byte.
TEST(LoadSave, LargeFilesLoadAndRoundTripWhicheverWayTheyAreRead) {
    std::string paragraphs;
    // A character beyond U+FFFF (four bytes) in every paragraph, one of them astride the
    // end of what is read first when a file is parsed as it is read.
    const std::string italicX = "\xF0\x9D\x91\xA5";
    for (int i = 0; i < 9000; ++i)
        paragraphs += "<p a=\"" + std::to_string(i) + "\">数式 é " + italicX + " and text " + std::to_string(i) + "</p>\n";
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    {
        // Blanks before the first paragraph move the last one that starts before the end
        // of the head to two bytes before it.
        const std::size_t headEnd = 64 * 1024;
        const std::size_t before = declaration.size() + 4;  // "<r>\n"
        std::size_t shift = 0;
        for (std::size_t found = paragraphs.find(italicX); found != std::string::npos && before + found <= headEnd - 2;
             found = paragraphs.find(italicX, found + 1)) {
            shift = headEnd - 2 - (before + found);
        }
        paragraphs.insert(0, std::string(shift, ' '));
        ASSERT_EQ(paragraphs.compare(headEnd - 2 - before, italicX.size(), italicX), 0);
    }
    std::string crlf;
    for (const char c : declaration + "<r>\n" + paragraphs + "</r>\n") {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    std::string oneLine = "<r>";
    for (int i = 0; i < 9000; ++i) oneLine += "<p>数式 é on one line " + std::to_string(i) + "</p>";
    oneLine += "</r>\n";  // the line end the writer ends every file with
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"large-plain.xml", declaration + "<r>\n" + paragraphs + "</r>\n"},
        {"large-crlf.xml", crlf},
        {"large-doctype.xml", declaration + "<!DOCTYPE r [\n<!ENTITY e \"ent\">\n]>\n<r>&e;\n" + paragraphs + "</r>\n"},
        {"large-bom.xml", "\xEF\xBB\xBF" + declaration + "<r>\n" + paragraphs + "</r>\n"},
        {"large-long-prolog.xml", declaration + "<!--" + std::string(70 * 1024, 'c') + "-->\n<r>\n" + paragraphs + "</r>\n"},
        {"large-one-line.xml", oneLine},
    };
    for (const auto& c : cases) {
        ASSERT_GT(c.bytes.size(), 256u * 1024) << c.name;
        const std::string path = outputDir() + "/" + c.name;
        writeFile(path, c.bytes);
        Document doc;
        ASSERT_TRUE(doc.load(path)) << c.name << ": " << xmltest::u8(doc.parseError().reason);
        const NodeList paragraphs = doc.selectNodes(u"/r/p");
        ASSERT_EQ(paragraphs.length(), 9000u) << c.name;
        EXPECT_EQ(paragraphs.item(8999).text().substr(0, 2), u"数式") << c.name;
        // (Compared whole, not printed whole.)
        EXPECT_TRUE(c.bytes == roundTrip(path, std::string("out-") + c.name)) << c.name;
    }
}

// A fault far into a large file is told as for any file: where it is and the line's text.
TEST(LoadSave, AFaultFarIntoALargeFileIsToldWithItsLine) {
    std::string text = "<?xml version=\"1.0\"?>\n<r>\n";
    for (int i = 0; i < 9000; ++i) text += "<p>数式 " + std::to_string(i) + "</p>\n";
    text += "<p>broken</q>\n</r>\n";
    const std::string path = outputDir() + "/large-broken.xml";
    writeFile(path, text);
    Document fromFile;
    EXPECT_FALSE(fromFile.load(path));
    Document fromText;
    EXPECT_FALSE(fromText.loadXML(std::string_view(text)));
    const ParseError& e = fromFile.parseError();
    EXPECT_EQ(9003, e.line);
    EXPECT_EQ(u"<p>broken</q>", e.srcText);
    EXPECT_EQ(fromText.parseError().errorCode, e.errorCode);
    EXPECT_EQ(fromText.parseError().linepos, e.linepos);
    EXPECT_EQ(fromText.parseError().reason, e.reason);
    EXPECT_EQ(std::u16string(path.begin(), path.end()), e.url);
}

TEST(LoadSave, XmlOfADocumentLeavesTheEncodingOut) {
    Document doc;
    ASSERT_TRUE(doc.loadXML("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<!--c-->\n<r/>"));
    EXPECT_EQ(u"<?xml version=\"1.0\"?>\n<!--c-->\n<r/>\n", doc.xml());
    Document fresh;
    fresh.appendChild(fresh.createElement("r"));
    EXPECT_EQ(u"<r/>\n", fresh.xml());
}

TEST(LoadSave, SaveReplacesTheFileAndLeavesNoTemporary) {
    std::string dir = outputDir() + "/replace";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    writeFile(dir + "/doc.xml", "old contents");
    Document doc;
    ASSERT_TRUE(doc.loadXML("<new/>"));
    doc.save(dir + "/doc.xml");
    EXPECT_EQ("<new/>\n", readFile(dir + "/doc.xml"));
    EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()));
    EXPECT_THROW(doc.save(dir + "/missing-folder/doc.xml"), DomError);
}

// The temporary file has a short name of its own, so the longest name a folder allows
// saves; a replaced file keeps its permission bits, a new one gets 0666 less the umask.
TEST(LoadSave, SaveTakesAnyFileNameAndKeepsThePermissions) {
    std::string dir = outputDir() + "/modes";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    Document doc;
    ASSERT_TRUE(doc.loadXML("<new/>"));

    const std::string longName = dir + "/" + std::string(246, 'n') + ".oml";  // 250 bytes
    doc.save(longName);
    EXPECT_EQ("<new/>\n", readFile(longName));

    const std::string privateDoc = dir + "/private.oml";
    writeFile(privateDoc, "old");
    std::filesystem::permissions(privateDoc, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    doc.save(privateDoc);
    EXPECT_EQ("<new/>\n", readFile(privateDoc));
    EXPECT_EQ(std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
              std::filesystem::status(privateDoc).permissions());

    const mode_t before = ::umask(027);
    doc.save(dir + "/fresh.oml");
    ::umask(before);
    EXPECT_EQ(static_cast<std::filesystem::perms>(0640), std::filesystem::status(dir + "/fresh.oml").permissions());
    EXPECT_EQ(3, std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()));
}

// An HTML page (its <meta> and <br> left open) is read as a browser reads it, and is then
// a tree like any other: handles on the document node and its elements, a serialisation
// as XML and a deep clone leave the tree's bookkeeping whole.
TEST(LoadSave, AnHtmlPageIsATreeLikeAnyOther) {
    Document doc;
    ASSERT_TRUE(doc.loadHTML("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head>"
                             "<body><p>one<br>two</p></body></html>"));
    const Node page = doc.asNode();
    const Node again = doc.asNode();
    EXPECT_EQ(page.nodeName(), u"#document");
    EXPECT_EQ(doc.documentElement().nodeName(), u"html");
    EXPECT_FALSE(doc.selectSingleNode(std::string_view("//p/br")).isNull());
    EXPECT_NE(page.xml().find(u"<br/>"), std::u16string::npos) << xmltest::u8(page.xml());
    const Document copy = page.cloneNode(true).ownerDocument();
    EXPECT_EQ(doc.documentElement().text(), u"onetwo");
}
