// Handles share ownership of nodes and documents; nothing reachable through a handle
// is ever freed (ASan would report it), and nothing is leaked (LSan would).
#include <gtest/gtest.h>

#include "tests/platform/xml/TestUtil.h"

using namespace xml;
using xmltest::parsed;
using xmltest::u8;

TEST(Ownership, NodeHandleKeepsDocumentAlive) {
    Node p;
    {
        Document doc = parsed("<body><p id='1'>one</p></body>");
        p = doc.selectSingleNode("//p");
    }
    EXPECT_EQ(u"one", p.text());
    EXPECT_EQ(u"body", p.parentNode().nodeName());
    Document owner = p.ownerDocument();
    ASSERT_FALSE(owner.isNull());
    EXPECT_EQ(u"<body><p id=\"1\">one</p></body>", owner.documentElement().xml());
}

TEST(Ownership, UnattachedElementAppendedLater) {
    Document doc = parsed("<body/>");
    Node p = doc.createElement("p");
    p.setAttribute("style", "x");
    p.appendChild(doc.createTextNode(u"later"));
    Node detachedChild = p.firstChild();
    EXPECT_TRUE(p.parentNode().isNull());
    EXPECT_EQ(doc, p.ownerDocument());
    doc.documentElement().appendChild(p);
    EXPECT_EQ(u"<body><p style=\"x\">later</p></body>", doc.documentElement().xml());
    EXPECT_EQ(p, detachedChild.parentNode());
}

TEST(Ownership, UnattachedNodesNeverAppendedAreFreedWithoutLeak) {
    Document doc;
    for (int i = 0; i < 100; ++i) {
        Node e = doc.createElement("e");
        e.appendChild(doc.createElement("child"));
        e.setAttribute("a", "1");
        Node a = doc.createAttribute("free");
    }
    EXPECT_TRUE(doc.documentElement().isNull());
}

TEST(Ownership, RemovedNodeHeldInWalkedSelection) {
    Document doc = parsed("<body><p>1</p><p>2<b>x</b></p><p>3</p></body>");
    NodeList ps = doc.selectNodes("//p");
    ASSERT_EQ(3u, ps.length());
    std::u16string seen;
    for (const Node& p : ps) {
        p.parentNode().removeChild(p);
        seen += p.text();
    }
    EXPECT_EQ(3u, ps.length());
    EXPECT_EQ(u"12x3", seen);
    EXPECT_EQ(u"<body/>", doc.documentElement().xml());
    EXPECT_EQ(u"b", ps.item(1).lastChild().nodeName());
}

TEST(Ownership, DescendantHandleKeepsRemovedSubtree) {
    Document doc = parsed("<body><p><b>bold</b></p></body>");
    Node b = doc.selectSingleNode("//b");
    doc.documentElement().removeChild(doc.selectSingleNode("//p"));
    Node p = b.parentNode();
    ASSERT_FALSE(p.isNull());
    EXPECT_EQ(u"p", p.nodeName());
    EXPECT_TRUE(p.parentNode().isNull());
    doc.documentElement().appendChild(p);
    EXPECT_EQ(u"<body><p><b>bold</b></p></body>", doc.documentElement().xml());
}

TEST(Ownership, HandlesToTheSameNodeCompareEqual) {
    Document doc = parsed("<a><b/><c/></a>");
    EXPECT_EQ(doc.selectSingleNode("//b"), doc.documentElement().firstChild());
    EXPECT_EQ(doc.selectSingleNode("//c"), doc.selectSingleNode("//b").nextSibling());
    EXPECT_FALSE(doc.selectSingleNode("//b") == doc.selectSingleNode("//c"));
    EXPECT_EQ(doc.documentElement().getAttributeNode("x"), Node());
}

TEST(Ownership, TextNodesAreNotMergedUnderTheirHandles) {
    Document doc = parsed("<p/>");
    Node p = doc.documentElement();
    Node a = p.appendChild(doc.createTextNode(u"a"));
    Node b = p.appendChild(doc.createTextNode(u"b"));
    Node c = p.insertBefore(doc.createTextNode(u"c"), b);
    EXPECT_EQ(3u, p.childNodes().length());
    EXPECT_EQ(u"a", a.nodeValue());
    EXPECT_EQ(u"b", b.nodeValue());
    EXPECT_EQ(c, a.nextSibling());
    EXPECT_EQ(u"acb", p.text());
    p.setText(u"new");
    EXPECT_EQ(u"a", a.nodeValue()); // still alive, now detached
    EXPECT_TRUE(a.parentNode().isNull());
    EXPECT_EQ(u"<p>new</p>", p.xml());
}

TEST(Ownership, MoveBetweenDocumentsAdoptsTheNode) {
    Document target = parsed("<body/>");
    Node moved;
    {
        Document source = parsed("<doc><p style='s'>text<b>b</b></p></doc>");
        moved = source.selectSingleNode("//p");
        target.documentElement().appendChild(moved);
        EXPECT_TRUE(source.selectSingleNode("//p").isNull());
    } // the source document is freed here; names it interned must not be used
    EXPECT_EQ(target, moved.ownerDocument());
    EXPECT_EQ(u"p", moved.nodeName());
    EXPECT_EQ(u"s", moved.getAttribute("style"));
    EXPECT_EQ(u"<body><p style=\"s\">text<b>b</b></p></body>", target.documentElement().xml());
    // A copy keeps working after both moves.
    Document third = parsed("<x/>");
    third.documentElement().appendChild(moved.cloneNode(true));
    EXPECT_EQ(u"<x><p style=\"s\">text<b>b</b></p></x>", third.documentElement().xml());
}

TEST(Ownership, DetachedNodeOfAnotherDocumentCanBeInserted) {
    Document a = parsed("<a/>");
    Node e;
    {
        Document b;
        e = b.createElement("made");
        e.setAttribute("k", "v");
    }
    a.documentElement().appendChild(e);
    EXPECT_EQ(u"<a><made k=\"v\"/></a>", a.documentElement().xml());
}

TEST(Ownership, ReloadKeepsHandlesToTheOldTreeValid) {
    Document doc = parsed("<old><p>kept</p></old>");
    Node p = doc.selectSingleNode("//p");
    Document copy = doc;
    ASSERT_TRUE(doc.loadXML("<new/>"));
    EXPECT_EQ(u"kept", p.text());
    EXPECT_EQ(u"new", copy.documentElement().nodeName());
    EXPECT_EQ(copy, p.ownerDocument());
}

TEST(Ownership, AttributeHandleOutlivesItsRemoval) {
    Document doc = parsed("<p a='1' b='2'/>");
    Node a = doc.selectSingleNode("//p/@a");
    doc.documentElement().removeAttribute("a");
    EXPECT_EQ(u"1", a.nodeValue());
    EXPECT_FALSE(doc.documentElement().hasAttribute("a"));
    doc.documentElement().setAttribute("b", "3");
    EXPECT_EQ(u"<p b=\"3\"/>", doc.documentElement().xml());
}
