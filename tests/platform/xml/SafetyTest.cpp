// Outside input never reaches outside resources, and cannot blow up depth or size.
#include <gtest/gtest.h>

#include "tests/platform/xml/TestUtil.h"

using namespace xml;
using xmltest::outputDir;
using xmltest::writeFile;

TEST(Safety, ExternalEntityIsNotFetched) {
    std::string secret = outputDir() + "/secret.txt";
    writeFile(secret, "SECRET-CONTENT");
    std::string dtd = outputDir() + "/outside.dtd";
    writeFile(dtd, "<!ENTITY fromdtd \"DTD-CONTENT\">");
    const std::string sources[] = {
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"file://" + secret + "\">]><r>&x;</r>",
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"" + secret + "\">]><r a='1'>&x;</r>",
        "<!DOCTYPE r SYSTEM \"" + dtd + "\"><r>&fromdtd;</r>",
        "<!DOCTYPE r [<!ENTITY % p SYSTEM \"" + dtd + "\"> %p;]><r>&fromdtd;</r>",
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"http://127.0.0.1:9/x\">]><r>&x;</r>",
    };
    for (const std::string& s : sources) {
        Document doc;
        doc.loadXML(s); // may succeed or fail; it must not read the file
        std::string seen = xmltest::u8(doc.xml() + doc.asNode().text());
        EXPECT_EQ(std::string::npos, seen.find("SECRET-CONTENT")) << s;
        EXPECT_EQ(std::string::npos, seen.find("DTD-CONTENT")) << s;
    }
    Document doc;
    ASSERT_TRUE(doc.loadXML("<!DOCTYPE r [<!ENTITY x SYSTEM \"" + secret + "\">]><r>&x;</r>"));
    EXPECT_EQ(u"<r>&x;</r>", doc.documentElement().xml());
    EXPECT_EQ(u"", doc.documentElement().text());
}

TEST(Safety, EntityExpansionIsBounded) {
    std::string s = "<!DOCTYPE r [<!ENTITY a0 \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\">";
    for (int i = 1; i <= 10; ++i) {
        std::string prev = "&a" + std::to_string(i - 1) + ";";
        std::string val;
        for (int k = 0; k < 10; ++k) val += prev;
        s += "<!ENTITY a" + std::to_string(i) + " \"" + val + "\">";
    }
    s += "]><r>&a10;</r>";
    Document doc;
    if (doc.loadXML(s)) {
        // Kept as a reference; its text is cut at the layer's bound, not 50 * 10^10 bytes.
        EXPECT_LE(doc.documentElement().text().size(), size_t{1} << 20);
    } else {
        EXPECT_NE(0, doc.parseError().errorCode);
    }
}

TEST(Safety, NestingDepthIsBounded) {
    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += "<a>";
    for (int i = 0; i < 100000; ++i) deep += "</a>";
    Document doc;
    EXPECT_FALSE(doc.loadXML(deep));
    EXPECT_NE(0, doc.parseError().errorCode);
}

TEST(Safety, DeepTreesBuiltInCodeAreWalkedWithoutRecursion) {
    Document doc;
    Node root = doc.appendChild(doc.createElement("r"));
    Node cur = root;
    for (int i = 0; i < 5000; ++i) cur = cur.appendChild(doc.createElement("a"));
    cur.appendChild(doc.createTextNode(u"leaf"));
    EXPECT_EQ(u"leaf", root.text());
    doc.removeChild(root); // freed with its last handle
}

TEST(Safety, QuotesInBoundValuesCannotChangeTheQuery) {
    Document doc = xmltest::parsed("<r><dialog id=\"a'b&quot;c\"/><dialog id=\"x\"/></r>");
    const std::u16string hostile = u"a'b\"c";
    NodeList found = doc.selectNodes("//dialog[@id=" + quoteLiteral(hostile) + "]");
    ASSERT_EQ(1u, found.length());
    EXPECT_EQ(hostile, found.item(0).getAttribute("id"));
    std::string injection = quoteLiteral(std::string_view("x' or '1'='1"));
    EXPECT_EQ(0u, doc.selectNodes("//dialog[@id=" + injection + "]").length());
}

namespace {

// A document declaring `big` as 1000 times `k` (1000 "x"), used in `uses` elements <c>.
std::string bigEntityDocument(int uses, const std::string& padding = {}) {
    std::string s = "<!DOCTYPE r [<!ENTITY k \"" + std::string(1000, 'x') + "\"><!ENTITY big \"";
    for (int i = 0; i < 1000; ++i) s += "&k;";
    s += "\">]><r>" + padding;
    for (int i = 0; i < uses; ++i) s += "<c>&big;</c>";
    return s + "</r>";
}

bool warned(const Document& doc, const std::string& part) {
    for (const std::u16string& w : doc.warnings())
        if (xmltest::u8(w).find(part) != std::string::npos) return true;
    return false;
}

}  // namespace

// A small file that names one large entity many times: its readers get a small multiple
// of the file in entity text, every cut is reported, and a text read twice reads alike.
TEST(Safety, EntityTextOfADocumentIsBoundedAndCutsAreReported) {
    Document doc;
    ASSERT_TRUE(doc.loadXML(bigEntityDocument(300)));
    EXPECT_TRUE(doc.warnings().empty());
    NodeList cs = doc.selectNodes("//c");
    ASSERT_EQ(300u, cs.length());
    size_t total = 0;
    for (const Node& c : cs) total += c.text().size();
    EXPECT_EQ(1000000u, cs.item(0).text().size());
    EXPECT_EQ(1000000u, total) << "one reference fits the document's allowance, the others are cut";
    EXPECT_TRUE(cs.item(1).text().empty());
    EXPECT_TRUE(warned(doc, "&big; in <c> was left out")) << xmltest::u8(doc.warnings().at(0));
    EXPECT_EQ(1u, doc.warnings().size()) << "one notice per entity";
    EXPECT_LE(doc.documentElement().text().size(), size_t{1} << 20);

    // A new load starts over.
    ASSERT_TRUE(doc.loadXML(std::string_view("<r/>")));
    EXPECT_TRUE(doc.warnings().empty());
}

// One text value takes at most 1 MiB of entity text even when the document may take
// more; the cut is reported and the reference alone still reads whole.
TEST(Safety, EntityTextOfOneValueIsBoundedAndReported) {
    Document doc;
    ASSERT_TRUE(doc.loadXML(bigEntityDocument(2, "<pad>" + std::string(300000, 'y') + "</pad>")));
    EXPECT_EQ(300000 + (size_t{1} << 20), doc.documentElement().text().size());
    EXPECT_TRUE(warned(doc, "was cut: one text takes at most 1 MiB")) << xmltest::u8(doc.warnings().at(0));
    EXPECT_EQ(1000000u, doc.selectNodes("//c").item(1).text().size());
}

// Entities that add little (the symbol entities of 2.4 documents) are charged once per
// reference: reading the document again and again never cuts them.
TEST(Safety, SmallEntitiesReadAgainAndAgainAreNeverCut) {
    std::string s = "<!DOCTYPE r [<!ENTITY alpha \"&#x03B1;\">]><r>";
    for (int i = 0; i < 1000; ++i) s += "<m>&alpha;</m>";
    Document doc;
    ASSERT_TRUE(doc.loadXML(s + "</r>"));
    for (int pass = 0; pass < 600; ++pass) ASSERT_EQ(1000u, doc.documentElement().text().size()) << pass;
    EXPECT_TRUE(doc.warnings().empty());
}

// A small document whose entity expands a few kilobytes (ten times 300 bytes) loads and
// reads whole; one that expands past the document's allowance loads with that entity cut
// and the cut reported at once; a real loop is still refused.
TEST(Safety, LargeEntitiesLoadReadOrCutAndLoopsAreRefused) {
    std::string s = "<!DOCTYPE r [<!ENTITY chunk \"" + std::string(300, 'x') + "\"><!ENTITY ten \"";
    for (int i = 0; i < 10; ++i) s += "&chunk;";
    Document doc;
    ASSERT_TRUE(doc.loadXML(s + "\">]><r>&ten;&ten;</r>")) << xmltest::u8(doc.parseError().reason);
    EXPECT_EQ(6000u, doc.documentElement().text().size());
    EXPECT_TRUE(doc.warnings().empty());

    std::string huge = "<!DOCTYPE r [<!ENTITY k \"" + std::string(1000, 'y') + "\"><!ENTITY m \"";
    for (int i = 0; i < 1000; ++i) huge += "&k;";
    huge += "\"><!ENTITY g \"";
    for (int i = 0; i < 1000; ++i) huge += "&m;";
    ASSERT_TRUE(doc.loadXML(huge + "\">]><r><c>&g;</c><d>&k;</d></r>")) << xmltest::u8(doc.parseError().reason);
    ASSERT_EQ(1u, doc.warnings().size());
    EXPECT_TRUE(warned(doc, "&g; was left out")) << xmltest::u8(doc.warnings().at(0));
    EXPECT_TRUE(doc.selectSingleNode("//c").text().empty());
    EXPECT_EQ(1000u, doc.selectSingleNode("//d").text().size());

    EXPECT_FALSE(doc.loadXML("<!DOCTYPE r [<!ENTITY ping \"a&pong;\"><!ENTITY pong \"&ping;\">]><r>&ping;</r>"));
    EXPECT_NE(0, doc.parseError().errorCode);
}
