// White space on load and the text of nodes.
#include <gtest/gtest.h>

#include "platform/xml/NodeValueUtf8.h"
#include "tests/platform/xml/TestUtil.h"

using namespace xml;
using xmltest::parsed;

TEST(Text, WhiteSpaceOnLoadAndInText) {
    struct Row {
        const char* source;
        bool preserve;
        std::u16string text; // of the document element
        std::u16string xml;  // of the document element
    };
    const Row rows[] = {
        {"<char> </char>", false, u"", u"<char/>"},
        {"<char> </char>", true, u" ", u"<char> </char>"},
        {"<char>\t\r\n</char>", true, u"\t\n", u"<char>\t\n</char>"},
        {"<p>\n\t<a>x</a>\n\t<b>y</b>\n</p>", false, u"xy", u"<p><a>x</a><b>y</b></p>"},
        {"<p>\n\t<a>x</a>\n\t<b>y</b>\n</p>", true, u"\n\tx\n\ty\n", u"<p>\n\t<a>x</a>\n\t<b>y</b>\n</p>"},
        {"<p>  lead and trail  </p>", false, u"lead and trail", u"<p>  lead and trail  </p>"},
        {"<p><a> x </a> <b> y </b></p>", false, u"x  y", u"<p><a> x </a><b> y </b></p>"},
        {"<p xml:space='preserve'> <a> </a> </p>", false, u"   ", u"<p xml:space=\"preserve\"> <a> </a> </p>"},
        {"<p><![CDATA[ ]]></p>", false, u"", u"<p><![CDATA[ ]]></p>"},
        {"<p>a<!--c-->b<?pi x?>c</p>", false, u"abc", u"<p>a<!--c-->b<?pi x?>c</p>"},
        {"<p>&#x3000;全角&#x3000;</p>", false, u"\u3000全角\u3000", u"<p>\u3000全角\u3000</p>"},
    };
    for (const Row& r : rows) {
        Document doc = parsed(r.source, r.preserve);
        EXPECT_EQ(r.text, doc.documentElement().text()) << r.source;
        EXPECT_EQ(r.xml, doc.documentElement().xml()) << r.source;
    }
}

TEST(Text, EmptyCharElementsAreFoundAfterLoad) {
    Document doc = parsed("<p><char> </char><char>a</char><char/></p>");
    EXPECT_EQ(2u, doc.selectNodes("//char[not(text())]").length());
}

TEST(Text, AttributeTextIsNotTrimmed) {
    Document doc = parsed("<p a='  x  '/>");
    EXPECT_EQ(u"  x  ", doc.selectSingleNode("//@a").text());
}

TEST(Text, CarriageReturnInTextIsWrittenAsItIs) {
    Document doc = parsed("<p/>", true);
    doc.documentElement().appendChild(doc.createTextNode(u"a\r\nb>c]]>"));
    doc.documentElement().setAttribute(u"t", u"1\r\n\"é\"");
    EXPECT_EQ(u"<p t=\"1&#13;&#10;&quot;é&quot;\">a\r\nb>c]]&gt;</p>", doc.documentElement().xml());
}

TEST(Text, SetTextReplacesContent) {
    Document doc = parsed("<p>a<b>c</b></p>");
    Node p = doc.documentElement();
    p.setText(u"x < y");
    EXPECT_EQ(u"<p>x &lt; y</p>", p.xml());
    p.setText(u"");
    EXPECT_EQ(u"<p/>", p.xml());
    EXPECT_FALSE(p.hasChildNodes());
}

// Values and names go in and come out the same whether ASCII, other characters or
// characters beyond the BMP; a lone surrogate becomes U+FFFD wherever it stands.
TEST(Text, ValuesConvertAlikeWhateverTheirStart) {
    Document doc = parsed("<p/>");
    Node p = doc.documentElement();
    const struct {
        std::u16string in;
        std::u16string out;
    } cases[] = {
        {u"plain", u"plain"},
        {u"ab\u3000\u5168c", u"ab\u3000\u5168c"},
        {u"\u5168ab", u"\u5168ab"},
        {u"x\U0001D465y", u"x\U0001D465y"},
        {std::u16string(u"a") + char16_t(0xD800) + u"b", u"a\uFFFDb"},
        {std::u16string(1, char16_t(0xDC00)) + u"z", u"\uFFFDz"},
        {std::u16string(u"ab") + char16_t(0xD835), u"ab\uFFFD"},
        {u"", u""},
    };
    for (const auto& c : cases) {
        p.setText(c.in);
        EXPECT_EQ(p.text(), c.out);
        p.setAttribute(u"v", c.in);
        EXPECT_EQ(p.getAttribute(u"v"), c.out);
    }
    EXPECT_EQ(doc.createElement(u"caf\u00E9").nodeName(), u"caf\u00E9");
}

// Short texts of a new document share their storage (interned names and values): every
// change to one node's value, every move and every free leaves the others as they were.
TEST(Text, SharedShortTextsChangeAndFreeOneByOne) {
    Document doc;
    Node p = doc.createElement("p");
    doc.appendChild(p);
    Node first = p.appendNewText(std::string_view("ab"));
    Node second = p.appendNewText(std::string_view("ab"));
    Node unit = p.appendNewElement(std::string_view("munit"));
    unit.setText(std::string_view("ab"));
    const std::string longText(200, 'x');
    p.appendNewText(std::string_view(longText));
    EXPECT_EQ(std::string_view("ab"), nodeValueUtf8(first));
    EXPECT_EQ(std::string_view(), nodeValueUtf8(unit)); // an element has no value
    EXPECT_EQ(std::string_view(longText), nodeValueUtf8(p.lastChild()));

    first.setNodeValue(std::string_view("changed"));
    EXPECT_EQ(u"changed", first.nodeValue());
    EXPECT_EQ(u"ab", second.nodeValue());
    EXPECT_EQ(u"ab", unit.text());
    unit.setText(std::string_view("cd"));
    EXPECT_EQ(u"ab", second.nodeValue());
    p.removeChild(second);
    second = Node(); // freed: its value stays with the others
    EXPECT_EQ(u"<p>changed<munit>cd</munit>" + std::u16string(200, u'x') + u"</p>", p.xml());

    unit.setText(std::string_view("a\0b", 3)); // ends at the NUL, as before
    EXPECT_EQ(u"a", unit.text());

    // Moved into another document, a node keeps its value, also after its first
    // document is gone.
    Node third = p.appendNewText(std::string_view("ab"));
    Document other;
    Node q = other.createElement("q");
    other.appendChild(q);
    q.appendChild(first);
    q.appendChild(third);
    p = Node();
    unit = Node();
    doc = Document();
    EXPECT_EQ(u"<q>changedab</q>", q.xml());
}

// Short attribute values are shared among equals, yet each attribute changes, moves and is
// freed alone, and a value that ends at a NUL ends there.
TEST(Text, SharedAttributeValuesChangeAndFreeOneByOne) {
  Document doc;
  Node p = doc.createElement("p");
  doc.appendChild(p);
  Node a = p.appendNewElement(std::string_view("munit"));
  Node b = p.appendNewElement(std::string_view("munit"));
  a.setAttribute("italic", "1");
  b.setAttribute("italic", "1");
  b.setAttribute("entity", "1");
  const std::string longValue(200, 'v');
  b.setAttribute("long", longValue);
  EXPECT_EQ(
      u"<p><munit italic=\"1\"/><munit italic=\"1\" entity=\"1\" long=\"" + std::u16string(200, u'v') + u"\"/></p>",
      p.xml());

  a.setAttribute("italic", "2");  // replaces, in its place
  EXPECT_EQ(u"2", a.getAttribute("italic"));
  EXPECT_EQ(u"1", b.getAttribute("italic"));
  b.getAttributeNode("entity").setNodeValue(std::string_view("x"));
  EXPECT_EQ(u"1", b.getAttribute("italic"));
  EXPECT_EQ(u"x", b.getAttribute("entity"));
  b.removeAttribute("italic");
  EXPECT_EQ(u"2", a.getAttribute("italic"));

  a.setAttribute("nul", std::string_view("a\0b", 3));
  EXPECT_EQ(u"a", a.getAttribute("nul"));
  EXPECT_THROW(a.setAttribute("1bad", "1"), DomError);
  EXPECT_THROW(Node().setAttribute("a", "1"), DomError);

  // Moved into another document, an element keeps its values, also after its first
  // document is gone; a copy keeps them too.
  Node copy = b.cloneNode(true);
  Document other;
  Node q = other.createElement("q");
  other.appendChild(q);
  q.appendChild(a);
  q.appendChild(copy);
  p = Node();
  b = Node();
  doc = Document();
  EXPECT_EQ(u"<q><munit italic=\"2\" nul=\"a\"/><munit entity=\"x\" long=\"" + std::u16string(200, u'v') + u"\"/></q>",
            q.xml());
}

// Joined runs serialise as before; a node joined away keeps its own text, detached.
TEST(Text, TextRunsJoinIntoTheirFirstNode) {
  Document doc;
  Node p = doc.createElement("p");
  doc.appendChild(p);
  Node first = p.appendNewText(std::string_view("a"));
  Node second = p.appendNewText(std::string_view("b"));
  p.appendNewText(std::string_view(" "));
  p.appendNewElement(std::string_view("b")).appendNewText(std::string_view("c"));
  p.appendNewText(std::string(100, 'x'));
  p.appendNewText(std::string_view("\xE6\xBC\xA2"));
  Node lone = p.appendNewElement(std::string_view("i"));
  lone.appendNewText(std::string_view("d"));
  const std::u16string before = p.xml();
  p.joinTextRuns();
  EXPECT_EQ(before, p.xml());
  EXPECT_EQ(4u, p.childNodes().length());
  EXPECT_EQ(u"ab ", first.nodeValue());
  EXPECT_TRUE(second.parentNode().isNull());
  EXPECT_EQ(u"b", second.nodeValue());
  EXPECT_EQ(std::u16string(100, u'x') + u"\u6F22", p.childNodes().item(2).nodeValue());

  // The joined value is the node's own: it changes alone and survives a move.
  Node again = p.insertBefore(doc.createTextNode(u"ab "), p.childNodes().item(1));
  p.joinTextRuns();
  EXPECT_EQ(u"ab ab ", first.nodeValue());
  EXPECT_TRUE(again.parentNode().isNull());
  first.setNodeValue(std::string_view("z"));
  EXPECT_EQ(u"ab ", again.nodeValue());
  Document other;
  Node q = other.createElement("q");
  other.appendChild(q);
  q.appendChild(first);
  q.appendChild(again);
  p = Node();
  lone = Node();
  doc = Document();
  q.joinTextRuns();
  EXPECT_EQ(u"<q>zab </q>", q.xml());
  EXPECT_NO_THROW(q.firstChild().joinTextRuns());  // a text node has no children to join
}

TEST(Text, ValueUtf8IsTheTreesOwnTextWithoutACopy) {
    Document doc = parsed("<p a='v'>x\xE6\xBC\xA2<![CDATA[<c>]]><!--n--><b/></p>", true);
    const Node p = doc.documentElement();
    const Node text = p.firstChild();
    EXPECT_EQ(nodeValueUtf8(text), "x\xE6\xBC\xA2");
    EXPECT_EQ(nodeValueUtf8(text.nextSibling()), "<c>");
    EXPECT_EQ(nodeValueUtf8(text.nextSibling().nextSibling()), "n"); // a comment, as nodeValue() gives it
    EXPECT_EQ(nodeValueUtf8(p), "");
    EXPECT_EQ(nodeValueUtf8(p.getAttributeNode(std::string_view("a"))), "");
    EXPECT_EQ(nodeValueUtf8(Node()), "");
    // It follows changes of the node.
    Node changed = text;
    changed.setNodeValue(std::u16string_view(u"y"));
    EXPECT_EQ(nodeValueUtf8(changed), "y");
}
