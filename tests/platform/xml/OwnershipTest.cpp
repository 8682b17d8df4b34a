// Handles share ownership of nodes and documents; nothing reachable through a handle
// is ever freed (ASan would report it), and nothing is leaked (LSan would).
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "tests/platform/xml/TestUtil.h"

using namespace xml;
using xmltest::parsed;
using xmltest::u8;

// Checks how long DOM nodes live when handles are the last thing holding them. Each test builds a
// small tree by parsing or by create calls, keeps some handles, then removes, moves, reloads or
// drops the rest. It reads back through the surviving handles and through xml(), so both the links
// between nodes and the serialized form are checked. The order of steps matters: scopes end, or
// handles are reset, before the reads, and a sanitizer build then exposes any use of freed memory.
TEST(Ownership, NodeHandleKeepsDocumentAlive) {
    Node p;
    {
        Document doc = parsed("<body><p id='1'>one</p></body>");
        // The document's only named handle goes at the closing brace, so from there p alone must
        // hold the whole tree, ancestors included.
        p = doc.selectSingleNode("//p");
    }
    EXPECT_EQ(u"one", p.text());
    EXPECT_EQ(u"body", p.parentNode().nodeName());
    Document owner = p.ownerDocument();
    ASSERT_FALSE(owner.isNull());
    // The source quotes the attribute with single quotes; xml() writes double ones, so this is a
    // fresh serialization and not the stored input.
    EXPECT_EQ(u"<body><p id=\"1\">one</p></body>", owner.documentElement().xml());
}

TEST(Ownership, UnattachedElementAppendedLater) {
    Document doc = parsed("<body/>");
    Node p = doc.createElement("p");
    p.setAttribute("style", "x");
    p.appendChild(doc.createTextNode(u"later"));
    // Taken before p is attached, so the last check of this test shows that appending moves the
    // same p into the tree rather than a copy of it.
    Node detachedChild = p.firstChild();
    EXPECT_TRUE(p.parentNode().isNull());
    EXPECT_EQ(doc, p.ownerDocument());
    doc.documentElement().appendChild(p);
    EXPECT_EQ(u"<body><p style=\"x\">later</p></body>", doc.documentElement().xml());
    EXPECT_EQ(p, detachedChild.parentNode());
}

TEST(Ownership, UnattachedNodesNeverAppendedAreFreedWithoutLeak) {
    Document doc;
    // Every handle made in a round dies at its end, and nothing was attached to the document. The
    // loop itself asserts nothing; a leak checker has to notice what is left behind.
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
    // The loop removes the nodes it walks over, so the selection has to be a fixed list: a live
    // one would shrink and skip entries. The removed second paragraph still reads "2x", hence
    // "12x3".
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
    // The handle to the paragraph is a temporary that ends with this statement. Afterwards only b,
    // one level down, refers into the removed subtree, and its parent must still be there.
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
    // A missing attribute yields a null node, and two null handles compare equal.
    EXPECT_EQ(doc.documentElement().getAttributeNode("x"), Node());
}

TEST(Ownership, TextNodesAreNotMergedUnderTheirHandles) {
    Document doc = parsed("<p/>");
    Node p = doc.documentElement();
    Node a = p.appendChild(doc.createTextNode(u"a"));
    Node b = p.appendChild(doc.createTextNode(u"b"));
    // Inserting before b gives the order a, c, b: three neighbouring text nodes that stay
    // separate, so the handles keep their own values.
    Node c = p.insertBefore(doc.createTextNode(u"c"), b);
    EXPECT_EQ(3u, p.childNodes().length());
    EXPECT_EQ(u"a", a.nodeValue());
    EXPECT_EQ(u"b", b.nodeValue());
    EXPECT_EQ(c, a.nextSibling());
    EXPECT_EQ(u"acb", p.text());
    // Setting the text replaces all three children with one new text node.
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
        // Appending across documents needs no import step. The node leaves its old tree, so the
        // search in the source finds nothing afterwards.
        target.documentElement().appendChild(moved);
        EXPECT_TRUE(source.selectSingleNode("//p").isNull());
    } // the source document is freed here; names it interned must not be used
    EXPECT_EQ(target, moved.ownerDocument());
    EXPECT_EQ(u"p", moved.nodeName());
    EXPECT_EQ(u"s", moved.getAttribute("style"));
    EXPECT_EQ(u"<body><p style=\"s\">text<b>b</b></p></body>", target.documentElement().xml());
    // A copy keeps working after both moves.
    Document third = parsed("<x/>");
    // The deep copy is made from a node owned by the target and goes into a third document, while
    // the original stays where it is.
    third.documentElement().appendChild(moved.cloneNode(true));
    EXPECT_EQ(u"<x><p style=\"s\">text<b>b</b></p></x>", third.documentElement().xml());
}

TEST(Ownership, DetachedNodeOfAnotherDocumentCanBeInserted) {
    Document a = parsed("<a/>");
    Node e;
    {
        Document b;
        // This element is never attached to b. When b goes out of scope, e is the only handle left
        // to anything b made, and it is inserted elsewhere later.
        e = b.createElement("made");
        e.setAttribute("k", "v");
    }
    a.documentElement().appendChild(e);
    EXPECT_EQ(u"<a><made k=\"v\"/></a>", a.documentElement().xml());
}

TEST(Ownership, ReloadKeepsHandlesToTheOldTreeValid) {
    Document doc = parsed("<old><p>kept</p></old>");
    Node p = doc.selectSingleNode("//p");
    // Copying a Document gives a second handle to the same document, so the reload made through
    // doc shows up in copy as well.
    Document copy = doc;
    ASSERT_TRUE(doc.loadXML("<new/>"));
    EXPECT_EQ(u"kept", p.text());
    EXPECT_EQ(u"new", copy.documentElement().nodeName());
    EXPECT_EQ(copy, p.ownerDocument());
}

TEST(Ownership, AttributeHandleOutlivesItsRemoval) {
    Document doc = parsed("<p a='1' b='2'/>");
    Node a = doc.selectSingleNode("//p/@a");
    // The attribute leaves the element, but the handle taken earlier keeps it and its value
    // readable.
    doc.documentElement().removeAttribute("a");
    EXPECT_EQ(u"1", a.nodeValue());
    EXPECT_FALSE(doc.documentElement().hasAttribute("a"));
    doc.documentElement().setAttribute("b", "3");
    EXPECT_EQ(u"<p b=\"3\"/>", doc.documentElement().xml());
}

// Attribute values set on elements are shared with the tree's names where that is safe;
// changing, removing, copying and moving them to another document keeps each value its
// own (ASan would report a value freed twice or read after it went).
TEST(Ownership, AttributeValuesSetAreEachTheirOwn) {
    Document doc;
    Node root = doc.appendChild(doc.createElement("root"));
    Node a = root.appendNewElement("a");
    Node b = root.appendNewElement("b");
    // Both elements get the same name and value on purpose: changing or removing one later must
    // leave the other alone, even if the text is shared inside.
    a.setAttribute("entity", "1");
    b.setAttribute("entity", "1");
    a.setAttribute("empty", "");
    // The view is three characters long with a NUL in the middle. The value ends at the NUL, so
    // "x" is expected.
    a.setAttribute("cut", std::string_view("x\0y", 3));
    EXPECT_EQ(u"<root><a entity=\"1\" empty=\"\" cut=\"x\"/><b entity=\"1\"/></root>", root.xml());
    a.setAttribute("entity", "2");
    EXPECT_EQ(u"2", a.getAttribute("entity"));
    EXPECT_EQ(u"1", b.getAttribute("entity"));
    Node value = b.getAttributeNode("entity");
    value.setNodeValue(std::string_view("3"));
    EXPECT_EQ(u"3", b.getAttribute("entity"));
    // The copy is made while the value is "2", so removing the attribute from a afterwards must
    // not reach it.
    Node copy = a.cloneNode(true);
    a.removeAttribute("entity");
    EXPECT_EQ(u"2", copy.getAttribute("entity"));

    Document other;
    Node moved = other.appendChild(other.createElement("moved"));
    moved.appendChild(copy);
    moved.appendChild(b);
    // Together with the next line this drops the handles that still refer to the first document.
    // The copy and b, already moved, must not depend on anything it owned.
    doc = Document();
    root = a = value = Node();
    EXPECT_EQ(u"<moved><a entity=\"2\" empty=\"\" cut=\"x\"/><b entity=\"3\"/></moved>", moved.xml());
    // A prefixed name takes the general way and keeps its meaning.
    copy.setAttribute("xml:lang", "ja");
    EXPECT_EQ(u"ja", copy.getAttribute("xml:lang"));
}

// Many nodes made, attached, taken out and dropped in turn: each detached node stays
// alive exactly as long as a handle refers into it, whatever the order.
TEST(Ownership, ManyDetachedNodesComeAndGo) {
    Document doc;
    Node root = doc.appendChild(doc.createElement("root"));
    std::vector<Node> kept;
    for (int i = 0; i < 2000; ++i) {
        Node e = doc.createElement("e");
        e.setAttribute("n", std::to_string(i));
        // An element in neither group dies at the end of its round. One kept but not attached,
        // such as number 5, lives through the vector alone.
        if (i % 3 == 0) root.appendChild(e);
        if (i % 5 == 0) kept.push_back(e);
    }
    // A step of two over kept visits elements 0, 10, 20 and so on; only those divisible by three
    // as well have a parent to be removed from.
    for (std::size_t i = 0; i < kept.size(); i += 2) {
        if (kept[i].parentNode()) root.removeChild(kept[i]);
    }
    int attached = 0;
    for (Node c = root.firstChild(); c; c = c.nextSibling()) ++attached;
    EXPECT_EQ(667 - 67, attached);  // every third, less the removed multiples of thirty
    for (std::size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(std::to_string(i * 5), u8(kept[i].getAttribute("n")));
    // Drops the first 200 of 400 handles. Elements still under root survive this; the detached
    // ones lose their last handle.
    kept.erase(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(kept.size() / 2));
    // The last kept element is number 1995, which is already attached. Appending it again moves it
    // from its place to the end, behind 1998.
    root.appendChild(kept.back());
    EXPECT_EQ(kept.back(), root.lastChild());
}
