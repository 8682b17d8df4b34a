// The XSL-pattern dialect: its translation, the semantics where it differs from XPath,
// and safe literals.
#include <gtest/gtest.h>

#include "tests/platform/xml/TestUtil.h"

using namespace xml;

// Rows compare the exact output text, spacing included. A bare number in a predicate is a
// zero-based position and goes up by one, so ./tr[2]/td[10] becomes ./tr[3]/td[11], while a number
// that is compared, as in @row=1, keeps its value.
TEST(XslPattern, TranslatesTheDialect) {
    const std::pair<const char*, const char*> rows[] = {
        {"./cell[@row=1&&@col=2]", "./cell[@row = 1 and @col = 2]"},
        {"a[(@x='1')||(@y)]", "a[(@x = '1') or (@y)]"},
        {"a[@x $eq$ '1' $and$ @y $ne$ '2' $or$ $not$ @z]", "a[@x = '1' and @y != '2' or not(@z)]"},
        {"./melem[0]", "./melem[1]"},
        {"./tr[2]/td[10]", "./tr[3]/td[11]"},
        {"a[end()]", "a[(position()=last())]"},
        {"a[index()=1]", "a[(position()-1) = 1]"},
        {"*[nodeName()='p']", "*[name() = 'p']"},
        {"node()[nodeType()=8]", "node()[sv-node-type() = 8]"},
        {"a[@x < 'm']", "a[sv-lt(@x,'m')]"},
        {"a[@x $ge$ 3]", "a[@x >= 3]"},
        {"a[@x $ieq$ 'Ab']", "a[sv-ieq(@x,'Ab')]"},
        {"a[0<@n]", "a[0 < @n]"},
        {"@col[. = -1]", "@col[. = -1]"},
        {"pi()", "processing-instruction()"},
        {"//x|./y/@z", "//x|./y/@z"},
        {"ancestor::p[1]", "ancestor::p[2]"},
    };
    // The pattern is streamed into the message because the loop would otherwise not tell which row
    // failed.
    for (const auto& [in, out] : rows) EXPECT_EQ(out, translateXslPattern(in)) << in;
}

TEST(XslPattern, RejectsBrokenPatterns) {
    const char* bad[] = {"", "a[", "a[@x='1'", "a]", "a[@x $bogus$ 1]", "'open", "a[@x=]", "/(", "a//", "$and$"};
    for (const char* p : bad) EXPECT_THROW(translateXslPattern(p), DomError) << p;
    std::string deep;
    // A thousand nested predicates must end in the same DomError as a short broken pattern, not in
    // exhausted stack.
    for (int i = 0; i < 1000; ++i) deep += "a[";
    EXPECT_THROW(translateXslPattern(deep), DomError);
}

TEST(XslPattern, SemanticsWhereTheDialectDiffersFromXPath) {
    Document doc = xmltest::parsed("<r><a id='1' v='b'/><a id='2' v='B'/><a id='3' v='10'/><a id='4' v='9'/><!--c--></r>");
    Node r = doc.documentElement();
    // Joins the id attributes in result order, so "12" stands for the first two elements and an
    // empty string for no match.
    auto ids = [&](const char* pattern) {
        std::string out;
        for (const Node& n : r.selectNodes(pattern)) out += xmltest::u8(n.getAttribute("id"));
        return out;
    };
    EXPECT_EQ("1", ids("a[0]"));
    EXPECT_EQ("4", ids("a[end()]"));
    EXPECT_EQ("2", ids("a[index()=1]"));
    EXPECT_EQ("12", ids("a[@v $ieq$ 'b']"));
    // $ine$ ignores case like $ieq$, so either operand alone rules out both b and B, leaving
    // elements 3 and 4.
    EXPECT_EQ("34", ids("a[@v $ine$ 'b' && @v $ine$ 'B']"));
    // Against a string, ordering compares text: "10" < "9"; against a number, numbers.
    EXPECT_EQ("3", ids("a[@v < '9']"));
    // As numbers, 9 < 10 holds and 10 < 10 does not; b and B convert to NaN, for which the
    // comparison is false.
    EXPECT_EQ("4", ids("a[@v < 10]"));
    EXPECT_EQ("1234", ids("a[nodeName()='a']"));
    // Node type 8 is a comment in the DOM, and r has one such child.
    EXPECT_EQ(1u, r.selectNodes("node()[nodeType()=8]").length());
}

TEST(XslPattern, XPathWhenTheDocumentAsksForIt) {
    Document doc = xmltest::parsed("<r><a id='1'/><a id='2'/></r>");
    // With no language set, the dialect applies and [1] is the second element; the same string
    // selects the first one after the switch to XPath below.
    EXPECT_EQ(u"2", doc.selectSingleNode("/r/a[1]").getAttribute("id"));
    doc.setSelectionLanguage(SelectionLanguage::XPath);
    EXPECT_EQ(u"1", doc.selectSingleNode("/r/a[1]").getAttribute("id"));
    EXPECT_EQ(u"2", doc.selectSingleNode("/r/a[last()]").getAttribute("id"));
    // && belongs to the dialect, so in XPath mode it is a syntax error.
    EXPECT_THROW(doc.selectNodes("/r/a[@x=1&&@y=2]"), DomError);
}

// XPath 1.0 literals have no escape for their own delimiter. Single quotes are the default, double
// quotes serve a value holding a single quote, and a value holding both is split at the single
// quotes and joined by concat.
TEST(XslPattern, QuoteLiteralMatchesExactlyTheValue) {
    const std::pair<std::string, std::string> rows[] = {
        {"plain", "'plain'"},
        {"it's", "\"it's\""},
        {"say \"hi\"", "'say \"hi\"'"},
        {"a'b\"c", "concat('a',\"'\",'b\"c','')"},
        {"'", "\"'\""},
        {"", "''"},
    };
    for (const auto& [value, literal] : rows) EXPECT_EQ(literal, quoteLiteral(std::string_view(value)));
    // The first v is the three characters ' " ', which take the concat form; the selection must
    // find that element and not the one with x.
    Document doc = xmltest::parsed("<r><i v=\"'&quot;'\"/><i v=\"x\"/></r>");
    EXPECT_EQ(1u, doc.selectNodes("//i[@v=" + quoteLiteral(std::u16string_view(u"'\"'")) + "]").length());
}

TEST(XslPattern, ResultsFollowDocumentOrderAfterMoves) {
    Document doc = xmltest::parsed("<r><p id='1'/><p id='2'/><q><p id='3'/></q></r>");
    auto order = [&] {
        std::string out;
        for (const Node& n : doc.selectNodes("//p")) out += xmltest::u8(n.getAttribute("id"));
        return out;
    };
    EXPECT_EQ("123", order());
    Node r = doc.documentElement();
    // Inserting a node that is already in the tree moves it, so p 3 leaves q and comes first; its
    // creation order must not affect the result.
    r.insertBefore(doc.selectSingleNode("//p[@id='3']"), r.firstChild());
    EXPECT_EQ("312", order());
    Node made = doc.createElement("p");
    made.setAttribute("id", "0");
    r.insertBefore(made, r.firstChild());
    // p 0 now leads, 3 and 2 follow, and appending 1 moves it behind the emptied q, giving 0321.
    r.appendChild(doc.selectSingleNode("//p[@id='1']"));
    EXPECT_EQ("0321", order());
}

// Comments of the internal subset belong to the declarations, not to the document: the
// first comment a document selects is its own.
TEST(XslPattern, CommentsOfTheInternalSubsetAreNotSelected) {
    Document doc;
    ASSERT_TRUE(doc.loadXML(std::string_view(
        "<!DOCTYPE r [\n<!-- group -->\n<!ENTITY a \"&#x61;\">\n<?pi in-dtd?>\n]>\n"
        "<!-- Version 2.4 --><r><?pi in-body?><!-- inner --></r>")));
    NodeList comments = doc.selectNodes(std::string_view("//comment()"));
    // The two are the comment before r and the one inside it; counting the one in the DOCTYPE
    // would make three.
    ASSERT_EQ(comments.length(), 2);
    EXPECT_EQ(comments.item(0).nodeValue(), u" Version 2.4 ");
    EXPECT_EQ(doc.selectNodes(std::string_view("//processing-instruction()")).length(), 1);
}
