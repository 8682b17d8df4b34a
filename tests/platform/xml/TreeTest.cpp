// Node kinds, tree changes and their errors, attributes as nodes.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/xml/NodeValueUtf8.h"
#include "platform/xml/NodeView.h"
#include "platform/xml/TreeWalk.h"
#include "tests/platform/xml/TestUtil.h"

using namespace xml;
using xmltest::parsed;

TEST(Tree, NodeKindsKeepTheDomTypeNumbersAndNames) {
    Document doc = parsed("<!DOCTYPE r [<!ENTITY alpha \"&#x03B1;\">]>"
                          "<r a='1'>t<![CDATA[c<d]]><!--note--><?pi data?>&alpha;<e/></r>",
                          true);
    struct Row {
        const char* pattern;
        NodeType type;
        std::u16string name;
        std::u16string value;
    };
    const Row rows[] = {
        {"/r", NodeType::Element, u"r", u""},
        {"/r/@a", NodeType::Attribute, u"a", u"1"},
        {"/r/text()", NodeType::Text, u"#text", u"t"},
        {"/r/comment()", NodeType::Comment, u"#comment", u"note"},
        {"/r/pi()", NodeType::ProcessingInstruction, u"pi", u"data"},
        {"/r/e", NodeType::Element, u"e", u""},
    };
    for (const Row& r : rows) {
        Node n = doc.selectSingleNode(r.pattern);
        ASSERT_FALSE(n.isNull()) << r.pattern;
        EXPECT_EQ(r.type, n.nodeType()) << r.pattern;
        EXPECT_EQ(r.name, n.nodeName()) << r.pattern;
        EXPECT_EQ(r.value, n.nodeValue()) << r.pattern;
    }
    Node root = doc.documentElement();
    Node cdata = root.firstChild().nextSibling();
    EXPECT_EQ(NodeType::CData, cdata.nodeType());
    EXPECT_EQ(u"#cdata-section", cdata.nodeName());
    Node ref = doc.selectSingleNode("/r/e").previousSibling();
    EXPECT_EQ(NodeType::EntityReference, ref.nodeType());
    EXPECT_EQ(u"alpha", ref.nodeName());
    EXPECT_EQ(u"\u03B1", ref.text());
    EXPECT_FALSE(ref.hasChildNodes());
    EXPECT_EQ(NodeType::DocumentType, doc.firstChild().nodeType());
    EXPECT_EQ(NodeType::Document, doc.asNode().nodeType());
    EXPECT_EQ(u"#document", doc.asNode().nodeName());
}

TEST(Tree, AttributesAreFirstClassNodes) {
    Document doc = parsed("<p style='a' id='7'/>");
    Node p = doc.documentElement();
    Node style = p.selectSingleNode("@style");
    ASSERT_FALSE(style.isNull());
    EXPECT_EQ(u"a", style.text());
    style.setText(u"b & <c>");
    EXPECT_EQ(u"b & <c>", p.getAttribute("style"));
    EXPECT_EQ(u"<p style=\"b &amp; &lt;c&gt;\" id=\"7\"/>", p.xml());
    EXPECT_EQ(u"style=\"b &amp; &lt;c&gt;\"", style.xml());
    EXPECT_TRUE(style.parentNode().isNull());

    Node made = doc.createAttribute("new");
    made.setNodeValue(u"v");
    EXPECT_TRUE(p.setAttributeNode(made).isNull());
    Node replacement = doc.createAttribute("style");
    replacement.setNodeValue(u"z");
    Node old = p.setAttributeNode(replacement);
    EXPECT_EQ(style, old);
    EXPECT_EQ(u"<p style=\"z\" id=\"7\" new=\"v\"/>", p.xml()); // replaced in place
    EXPECT_EQ(made, p.removeAttributeNode(made));
    EXPECT_EQ(u"<p style=\"z\" id=\"7\"/>", p.xml());
    EXPECT_EQ(2u, p.attributes().length());
    EXPECT_EQ(u"id", p.attributes().item(1).nodeName());
}

TEST(Tree, AttributeOrderIsKeptOnLoadAndSave) {
    const char* text = "<e zeta=\"1\" alpha=\"2\" mid=\"3\" b=\"4\"/>";
    Document doc = parsed(text);
    EXPECT_EQ(u"<e zeta=\"1\" alpha=\"2\" mid=\"3\" b=\"4\"/>", doc.documentElement().xml());
    doc.documentElement().setAttribute("alpha", "9");
    doc.documentElement().setAttribute("new", "5");
    EXPECT_EQ(u"<e zeta=\"1\" alpha=\"9\" mid=\"3\" b=\"4\" new=\"5\"/>", doc.documentElement().xml());
}

TEST(Tree, InsertReplaceRemove) {
    Document doc = parsed("<r><a/><c/></r>");
    Node r = doc.documentElement();
    Node b = doc.createElement(u"b");
    r.insertBefore(b, r.lastChild());
    EXPECT_EQ(u"<r><a/><b/><c/></r>", r.xml());
    Node d = doc.createElement("d");
    EXPECT_EQ(u"a", r.replaceChild(d, r.firstChild()).nodeName());
    EXPECT_EQ(u"<r><d/><b/><c/></r>", r.xml());
    r.appendChild(r.firstChild()); // moving within the tree
    EXPECT_EQ(u"<r><b/><c/><d/></r>", r.xml());
    r.insertBefore(b, b); // onto itself: nothing changes
    EXPECT_EQ(u"<r><b/><c/><d/></r>", r.xml());
    r.removeChild(b);
    EXPECT_EQ(u"<r><c/><d/></r>", r.xml());
}

TEST(Tree, ErrorsAreDomErrorsWithCodes) {
    Document doc = parsed("<r><a><b/></a></r>");
    Node r = doc.documentElement();
    Node a = doc.selectSingleNode("//a");
    Node b = doc.selectSingleNode("//b");
    struct Case {
        const char* what;
        std::function<void()> call;
        DomErrorCode code;
    };
    const Case cases[] = {
        {"ancestor into descendant", [&] { b.appendChild(a); }, DomErrorCode::HierarchyRequest},
        {"node into itself", [&] { a.appendChild(a); }, DomErrorCode::HierarchyRequest},
        {"second document element", [&] { doc.appendChild(doc.createElement("x")); }, DomErrorCode::HierarchyRequest},
        {"text at the top", [&] { doc.appendChild(doc.createTextNode(u"t")); }, DomErrorCode::HierarchyRequest},
        {"attribute as child", [&] { r.appendChild(doc.createAttribute("x")); }, DomErrorCode::HierarchyRequest},
        {"remove a non-child", [&] { r.removeChild(b); }, DomErrorCode::NotFound},
        {"reference not a child", [&] { r.insertBefore(doc.createElement("x"), b); }, DomErrorCode::NotFound},
        {"bad element name", [&] { doc.createElement("1x"); }, DomErrorCode::InvalidName},
        {"bad attribute name", [&] { r.setAttribute("a b", "v"); }, DomErrorCode::InvalidName},
        {"bad entity name", [&] { doc.createEntityReference("a;b"); }, DomErrorCode::InvalidName},
        {"null child", [&] { r.appendChild(Node()); }, DomErrorCode::NullNode},
        {"second document element made in place", [&] { doc.asNode().appendNewElement("x"); },
         DomErrorCode::HierarchyRequest},
        {"text made at the top", [&] { doc.asNode().appendNewText(u"t"); }, DomErrorCode::HierarchyRequest},
        {"bad element name made in place", [&] { r.appendNewElement("1x"); }, DomErrorCode::InvalidName},
        {"bad UTF-16 element name", [&] { doc.createElement(u"a b"); }, DomErrorCode::InvalidName},
        {"bad UTF-16 element name made in place", [&] { r.appendNewElement(u"1x"); }, DomErrorCode::InvalidName},
        {"empty UTF-16 element name", [&] { r.appendNewElement(u""); }, DomErrorCode::InvalidName},
        {"made below null", [&] { Node().appendNewElement("x"); }, DomErrorCode::NullNode},
        {"select on null", [&] { Node().selectNodes("x"); }, DomErrorCode::NullNode},
        {"bad pattern", [&] { r.selectNodes("a[@x='1'"); }, DomErrorCode::BadPattern},
        {"not a node set", [&] { r.selectNodes("count(a)"); }, DomErrorCode::NotNodeSet},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.what << ": no error";
        } catch (const DomError& e) {
            EXPECT_EQ(c.code, e.code()) << c.what;
            EXPECT_FALSE(e.message().empty());
            EXPECT_STREQ(e.message().c_str(), e.what());
        }
    }
    EXPECT_EQ(u"<r><a><b/></a></r>", r.xml()); // nothing changed on the way
}

TEST(Tree, NullHandlesAnswerEmpty) {
    Node n;
    EXPECT_TRUE(n.isNull());
    EXPECT_EQ(NodeType::Null, n.nodeType());
    EXPECT_EQ(u"", n.text());
    EXPECT_EQ(u"", n.getAttribute("x"));
    EXPECT_TRUE(n.parentNode().isNull());
    EXPECT_EQ(0u, n.childNodes().length());
    EXPECT_TRUE(n.ownerDocument().isNull());
}

TEST(Tree, CloneNodeCopiesAttributesAndOptionallyChildren) {
    Document doc = parsed("<r><p a='1'>x<b/></p></r>");
    Node p = doc.selectSingleNode("//p");
    Node shallow = p.cloneNode(false);
    Node deep = p.cloneNode(true);
    EXPECT_EQ(u"<p a=\"1\"/>", shallow.xml());
    EXPECT_EQ(u"<p a=\"1\">x<b/></p>", deep.xml());
    EXPECT_TRUE(deep.parentNode().isNull());
    EXPECT_EQ(doc, deep.ownerDocument());
    Node docCopy = doc.asNode().cloneNode(true);
    Document copy = Document::fromNode(docCopy);
    ASSERT_FALSE(copy.isNull());
    EXPECT_FALSE(copy == doc);
    copy.documentElement().setAttribute("changed", "1");
    EXPECT_FALSE(doc.documentElement().hasAttribute("changed"));
}

TEST(Tree, ChildNodesIsLive) {
    Document doc = parsed("<r><a/></r>");
    NodeList children = doc.documentElement().childNodes();
    EXPECT_EQ(1u, children.length());
    doc.documentElement().appendChild(doc.createElement("b"));
    EXPECT_EQ(2u, children.length());
    EXPECT_EQ(u"b", children.item(1).nodeName());
    std::u16string names;
    for (const Node& c : children) names += c.nodeName();
    EXPECT_EQ(u"ab", names);
}

TEST(Tree, EntityReferenceForAnyValidName) {
    Document doc = parsed("<!DOCTYPE r [<!ENTITY leq \"#x2264;\">]><r/>");
    Node r = doc.documentElement();
    r.appendChild(doc.createEntityReference("leq"));
    r.appendChild(doc.createEntityReference(u"undeclared"));
    EXPECT_EQ(u"<r>&leq;&undeclared;</r>", r.xml());
    EXPECT_EQ(u"#x2264;", r.firstChild().text());
    EXPECT_EQ(u"", r.lastChild().text());
    EXPECT_EQ(u"#x2264;", r.text());
}

// Selections come in document order after insertions of new and of moved elements into a
// tree that an earlier selection numbered.
TEST(Tree, SelectionOrderAfterInsertionsIntoANumberedTree) {
    Document doc = parsed("<r><a><x/></a><b/><c/></r>");
    ASSERT_EQ(doc.selectNodes(std::string_view("//*")).length(), 5u);  // numbers the tree
    Node r = doc.documentElement();
    Node a = r.selectSingleNode(std::string_view("a"));
    r.insertBefore(doc.createElement(std::string_view("n")), a);      // new, before a
    r.insertBefore(r.selectSingleNode(std::string_view("c")), a);     // moved, before a
    a.appendChild(r.selectSingleNode(std::string_view("b")));         // moved, into a
    std::u16string names;
    for (Node n : doc.selectNodes(std::string_view("//*"))) names += n.nodeName();
    EXPECT_EQ(names, u"rncaxb");
}

// ".//name" is walked by the layer itself: the same nodes in the same order as the
// evaluator gives for the same selection written another way (descendant::name), from
// an element, the document and a detached copy: no namespaced element, nothing inside an
// entity reference, the context itself never, elements made or moved after a selection.
TEST(Tree, DescendantsByNameAsTheEvaluatorFindsThem) {
    Document doc = parsed("<!DOCTYPE r [<!ENTITY e \"<x id='in-entity'/>\">]>"
                          "<r><x id='1'><x id='2'/><y><x id='3'/></y></x>&e;"
                          "<x xmlns='urn:n' id='ns'/><p:x xmlns:p='urn:p' id='prefixed'/><z/><x id='4'/></r>",
                          true);
    Node r = doc.documentElement();
    r.appendChild(doc.createElement(std::string_view("x"))).setAttribute(std::string_view("id"), std::string_view("5"));
    r.insertBefore(r.selectSingleNode(std::string_view("z")), r.firstChild());
    const Node detached = r.cloneNode(true);
    auto ids = [](const NodeList& list) {
        std::u16string out;
        for (Node n : list) out += n.getAttribute(std::string_view("id")) + u",";
        return out;
    };
    for (const Node& context : {r, r.firstChild().nextSibling(), doc.asNode(), detached}) {
        for (SelectionLanguage language : {SelectionLanguage::XPath, SelectionLanguage::XslPattern}) {
            doc.setSelectionLanguage(language);
            const std::u16string walked = ids(context.selectNodes(std::string_view(".//x")));
            doc.setSelectionLanguage(SelectionLanguage::XPath);
            EXPECT_EQ(walked, ids(context.selectNodes(std::string_view("descendant::x"))));
            EXPECT_EQ(context.selectSingleNode(std::string_view(".//x")).isNull(), walked.empty());
        }
    }
    EXPECT_EQ(ids(r.selectNodes(std::string_view(".//x"))), u"1,2,3,4,5,");
    EXPECT_EQ(r.selectNodes(std::string_view(".//nothing")).length(), 0u);
}

// Paths of child steps ("/a/b/@c", "./a[@c]/b", "//comment()") are walked by the layer
// itself: the same nodes in the same order as the evaluator gives for the same selection
// written with explicit axes, from an element, the document and a detached copy, in a
// tree an earlier selection numbered and changed since.
TEST(Tree, ChildPathsAsTheEvaluatorFindsThem) {
    Document doc = parsed("<!--first--><r v='0'><a id='1' k='x'><b id='2'/><b id='3' k=''/><!--in a--></a>"
                          "<a id='4'>x<b id='5'/><![CDATA[y]]></a><a xmlns='urn:n' id='ns'><b id='6'/></a><c id='7'>z<a id='8'><b id='11'/></a></c></r>"
                          "<!--last-->");
    ASSERT_EQ(doc.selectNodes(std::string_view("//*")).length(), 11u);  // numbers the tree
    Node r = doc.documentElement();
    r.insertBefore(r.lastChild(), r.firstChild());
    Node made = r.appendChild(doc.createElement(std::string_view("a")));
    made.setAttribute(std::string_view("id"), std::string_view("9"));
    made.appendChild(doc.createElement(std::string_view("b"))).setAttribute(std::string_view("id"), std::string_view("10"));
    const Node detached = r.cloneNode(true);
    auto ids = [](const NodeList& list) {
        std::u16string out;
        for (Node n : list) {
            out += n.nodeType() == NodeType::Element ? n.getAttribute(std::string_view("id")) : n.nodeValue();
            out += u",";
        }
        return out;
    };
    const std::pair<const char*, const char*> cases[] = {
        {"/r/a/b", "/child::r/child::a/child::b"},
        {"/r/a[@k]/b", "/child::r/child::a[attribute::k]/child::b"},
        {"/r/a/b[@k]", "/child::r/child::a/child::b[attribute::k]"},
        {"/r/a/@id", "/child::r/child::a/attribute::id"},
        {"/r[@v]", "/child::r[attribute::v]"},
        {"/r/@v", "/child::r/attribute::v"},
        {"/r/x", "/child::r/child::x"},
        {"./a/b", "child::a/child::b"},
        {"a", "child::a"},
        {"a/@k", "child::a/attribute::k"},
        {"@id", "attribute::id"},
        {"//comment()", "/descendant-or-self::node()/child::comment()"},
        {"/r//b", "/child::r/descendant::b"},
        {"/r/a//b", "/child::r/child::a/descendant::b"},
        {"a/text()", "child::a/child::text()"},
        {"/r/c/text()", "/child::r/child::c/child::text()"},
    };
    for (const Node& context : {r, r.firstChild(), doc.asNode(), detached}) {
        for (const auto& [walked, evaluated] : cases) {
            SCOPED_TRACE(walked);
            const std::u16string found = ids(context.selectNodes(std::string_view(walked)));
            EXPECT_EQ(found, ids(context.selectNodes(std::string_view(evaluated))));
            EXPECT_EQ(context.selectSingleNode(std::string_view(walked)).isNull(), found.empty());
            if (!found.empty()) {
                EXPECT_EQ(ids(NodeList::snapshot({context.selectSingleNode(std::string_view(walked))})),
                          found.substr(0, found.find(u',') + 1));
            }
        }
    }
    EXPECT_EQ(ids(doc.selectNodes(std::string_view("/r/a/b"))), u"2,3,5,10,");
    EXPECT_EQ(ids(doc.selectNodes(std::string_view("/r//b"))), u"11,2,3,5,10,");
    EXPECT_EQ(ids(doc.selectNodes(std::string_view("/r/a/text()"))), u"x,y,");
    EXPECT_EQ(ids(doc.selectNodes(std::string_view("//comment()"))), u"first,in a,last,");
}

// A child made in place is what making it and appending it gives, in the parent's
// tree, found by selections in its place even in a numbered tree.
TEST(Tree, ChildrenMadeInPlace) {
    Document doc = parsed("<r><a/></r>");
    ASSERT_EQ(doc.selectNodes(std::string_view("//*")).length(), 2u);  // numbers the tree
    Node r = doc.documentElement();
    Node a = r.firstChild();
    Node t = a.appendNewText(u"x < y");
    Node b = a.appendNewElement(u"b");
    b.appendNewText(std::string_view("\xC3\xA9"));
    r.appendNewElement(std::string_view("c")).appendNewText(u"");
    EXPECT_EQ(u"<r><a>x &lt; y<b>\u00E9</b></a><c></c></r>", r.xml());
    EXPECT_TRUE(b.ownerDocument() == doc);
    EXPECT_TRUE(t.parentNode() == a);
    std::u16string names;
    for (Node n : doc.selectNodes(std::string_view("//*"))) names += n.nodeName();
    EXPECT_EQ(names, u"rabc");
    try {
        t.appendNewElement("x");
        ADD_FAILURE() << "a text has no children";
    } catch (const DomError& e) {
        EXPECT_EQ(DomErrorCode::HierarchyRequest, e.code());
    }
}

// A name is asked as nodeName() would answer it: with its prefix, beyond ASCII, and
// never for a node that is not an element.
TEST(Tree, ElementNamedAsItsNodeName) {
    Document doc = parsed("<r xmlns:m='urn:m'><m:u/><u/><\u00E9t\u00E9/>t</r>");
    Node r = doc.documentElement();
    Node prefixed = r.firstChild();
    Node plain = prefixed.nextSibling();
    Node wide = plain.nextSibling();
    struct Case {
        Node node;
        std::u16string_view name;
        bool named;
    } cases[] = {
        {prefixed, u"m:u", true},   {prefixed, u"u", false},      {prefixed, u"m:", false},
        {prefixed, u"m", false},    {plain, u"u", true},          {plain, u"uu", false},
        {plain, u"", false},        {wide, u"\u00E9t\u00E9", true}, {wide, u"\u00E9t", false},
        {wide.nextSibling(), u"#text", false}, {Node(), u"", false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].named, cases[i].node.isElementNamed(cases[i].name)) << "case " << i;
    // The stored name is handed out only where it is the whole name of an element.
    EXPECT_EQ("", elementNameUtf8(prefixed));
    EXPECT_EQ("u", elementNameUtf8(plain));
    EXPECT_EQ("\u00E9t\u00E9", elementNameUtf8(wide));
    EXPECT_EQ("", elementNameUtf8(wide.nextSibling()));
    EXPECT_EQ("", elementNameUtf8(Node()));
}

// A view walks a tree as handles do: the same nodes in the same order, with the same
// kinds, stored names and values; it asks for no attribute's siblings.
TEST(Tree, ViewsWalkAsHandlesDo) {
    Document doc = parsed("<!DOCTYPE r [<!ENTITY e 'x'>]><r xmlns:m='urn:m' a='1'>t<![CDATA[c]]><!--n-->"
                          "<?pi d?>&e;<m:u><b/>\u00E9</m:u><e></e></r>",
                          true);
    // The elements' subtrees in document order, walked through first children, next
    // siblings and parents.
    auto walk = [](auto n) {
        std::vector<decltype(n)> order;
        while (n) {
            order.push_back(n);
            if (auto c = n.firstChild(); c && n.nodeType() == NodeType::Element) {
                n = c;
                continue;
            }
            while (n && !n.nextSibling()) n = n.parentNode();
            if (n) n = n.nextSibling();
        }
        return order;
    };
    const std::vector<Node> handles = walk(doc.documentElement());
    const std::vector<NodeView> views = walk(NodeView(doc.documentElement()));
    ASSERT_EQ(handles.size(), views.size());
    for (std::size_t i = 0; i < handles.size(); ++i) {
        EXPECT_TRUE(views[i].node() == handles[i]) << i;
        EXPECT_EQ(handles[i].nodeType(), views[i].nodeType()) << i;
        EXPECT_EQ(elementNameUtf8(handles[i]), views[i].elementName()) << i;
        EXPECT_EQ(nodeValueUtf8(handles[i]), views[i].value()) << i;
    }
    const Node attribute = doc.documentElement().getAttributeNode("a");
    EXPECT_FALSE(NodeView(attribute).nextSibling());
    EXPECT_FALSE(NodeView(attribute).parentNode());
    EXPECT_EQ(NodeType::Null, NodeView().nodeType());
    EXPECT_FALSE(NodeView().firstChild());
    EXPECT_TRUE(NodeView().node().isNull());
}

// Names made from UTF-16 are found again from a table of the document's names: like
// names (a prefix of another, the same letters at the ends, beyond ASCII) never stand
// for each other, however often and in whatever order they are made.
TEST(Tree, ElementNamesMadeAgainStayTheirOwn) {
    const std::u16string_view names[] = {u"m",     u"mb",    u"mblock", u"mblocks", u"mbk",      u"kbm",
                                         u"b",     u"i",     u"\u00E9t\u00E9", u"\u00E9tt", u"x.y-z_1", u"_",
                                         u"a:b",   u"munit", u"mlink",  u"marray",  u"u",        u"s"};
    Document doc;
    Node r = doc.appendChild(doc.createElement(u"r"));
    for (int round = 0; round < 3; ++round) {
        for (std::u16string_view name : names) {
            EXPECT_EQ(name, r.appendNewElement(name).nodeName());
            EXPECT_EQ(name, doc.createElement(name).nodeName());
        }
    }
    EXPECT_THROW(r.appendNewElement(u"mb lock"), DomError);
    EXPECT_EQ(u"mblock", r.appendNewElement(u"mblock").nodeName());
}

// The walk over named elements meets them in document order at any depth, an element of a
// default namespace by its name, and neither one with a prefix nor an entity's content.
TEST(Tree, NamedElementsAreWalkedInDocumentOrder) {
    Document doc = parsed("<!DOCTYPE r [<!ENTITY e \"<a n='in-entity'/>\">]>"
                          "<r><a n='1'><b><a n='2'/></b></a><x:a xmlns:x='urn:x' n='prefixed'/>"
                          "<c><a xmlns='urn:d' n='3'/>&e;<b n='4'/></c></r>",
                          true);
    std::vector<std::u16string> met;
    ForEachElementNamed(doc.asNode(), {"a", "b"}, [&met](const Node& n) {
        met.push_back(n.nodeName() + u"=" + n.getAttribute(std::string_view("n")));
    });
    EXPECT_EQ(met, (std::vector<std::u16string>{u"a=1", u"b=", u"a=2", u"a=3", u"b=4"}));
    met.clear();
    ForEachElementNamed(doc.selectSingleNode("/r/c"), {"a"}, [&met](const Node& n) { met.push_back(n.nodeName()); });
    EXPECT_EQ(met, std::vector<std::u16string>{u"a"});
    ForEachElementNamed(Node(), {"a"}, [](const Node&) { ADD_FAILURE(); });
}

// The same walk noting the first comment meets what the two walks meet apart.
TEST(Tree, OneWalkMeetsTheNamedElementsAndTheFirstComment) {
    for (const char* markup : {"<r><a n='1'/><!--one--><b><a n='2'/><!--two--></b></r>",
                               "<!--before--><r><a n='1'/><!--one--></r>", "<r><a n='1'/><b/></r>"}) {
        Document doc = parsed(markup, true);
        std::vector<std::u16string> apart;
        ForEachElementNamed(doc.asNode(), {"a"}, [&apart](const Node& n) { apart.push_back(n.getAttribute(std::string_view("n"))); });
        std::vector<std::u16string> together;
        const Node comment = ForEachElementNamedNotingFirstComment(
            doc.asNode(), {"a"}, [&together](const Node& n) { together.push_back(n.getAttribute(std::string_view("n"))); });
        EXPECT_EQ(together, apart) << markup;
        EXPECT_EQ(comment.isNull(), FirstCommentBelow(doc.asNode()).isNull()) << markup;
        if (!comment.isNull()) {
            EXPECT_EQ(comment.nodeValue(), FirstCommentBelow(doc.asNode()).nodeValue()) << markup;
        }
    }
}
