// An element set aside as markup and parsed back gives the same document, and freeing an
// element's children keeps every node a handle still names.
#include <gtest/gtest.h>

#include "platform/xml/Fragment.h"
#include "tests/platform/xml/TestUtil.h"

using namespace xml;
using xmltest::parsed;

TEST(Fragment, MarkupParsedBackInPlaceGivesTheSameDocument) {
  const char* const sources[] = {
      "<!DOCTYPE r [<!ENTITY alpha \"&#x03B1;\">]><r><head/>\n<body a='x&#10;y&#9;z&#13;'>"
      "<p>cr&#13;here &alpha; 数式 &amp; &lt;</p>\n<p><![CDATA[c<d]]><!--note--><?pi data?></p>"
      "<p>  </p><page/></body>\n<tail/></r>",
      "<r><body/></r>",
      "<r><body a='x&#10;y&#9;z&#13;\"&lt;&gt;&amp;数式' b=''><p>cr&#13;here &amp; &lt;x&gt; ]]&gt; 数式 \"q\" 'a'</p>\n"
      "<p><!--note--><e></e><f g='1'/></p><page/></body>\n</r>",
      "<r xmlns:m='urn:m'><body><m:x m:y='1'>t</m:x><y xmlns='urn:y'/></body></r>",
  };
  for (const char* source : sources) {
    Document doc = parsed(source, true);
    const std::u16string before = doc.xml();
    Node root = doc.documentElement();
    Node body = doc.selectSingleNode("/r/body");
    const Node next = body.nextSibling();
    const std::string markup = exactMarkup(body);
    root.removeChild(body);
    body = Node();
    Node back = parseElementIn(root, markup);
    EXPECT_TRUE(back.parentNode().isNull());
    root.insertBefore(back, next);
    EXPECT_EQ(before, doc.xml()) << source;
    if (std::string(source).find("alpha") != std::string::npos) {
      // CR comes back as it was, and the reference still stands for its declared text.
      EXPECT_EQ(u"cr\rhere \u03B1 数式 & <", doc.selectSingleNode("/r/body/p").text());
      EXPECT_EQ(u"x\ny\tz\r", doc.selectSingleNode("/r/body").getAttribute(std::string_view("a")));
    }
    EXPECT_FALSE(doc.selectSingleNode("/r/body").isNull());
  }
}

// The markup of a tree of elements, attributes, text and comments, written as the parser
// reads it back: values quoted with ", the characters the parser would change escaped.
TEST(Fragment, MarkupOfACommonTreeEscapesWhatTheParserWouldChange) {
  Document doc = parsed("<r><body a='x&#10;y&#9;z&#13;\"&lt;&gt;&amp;数式' b=''><p>cr&#13;here &amp; &lt;x&gt; ]]&gt; "
                        "数式 \"q\" 'a'</p>\n<p><!--note--><e></e><f g='1'/></p><page/></body></r>",
                        true);
  EXPECT_EQ(exactMarkup(doc.selectSingleNode("/r/body")),
            "<body a=\"x&#10;y&#9;z&#13;&quot;&lt;&gt;&amp;数式\" b=\"\"><p>cr&#13;here &amp; &lt;x&gt; ]]&gt; 数式 \"q\" "
            "'a'</p>\n<p><!--note--><e/><f g=\"1\"/></p><page/></body>");
  EXPECT_EQ(exactMarkup(doc.selectSingleNode("/r/body/p/f")), "<f g=\"1\"/>");
}

TEST(Fragment, MarkupThatIsNotOneElementIsRefused) {
  Document doc = parsed("<r/>", true);
  for (const char* bad : {"", "text", "<a/><b/>", "<a>", "<a>&undeclared;</a>"}) {
    EXPECT_THROW(parseElementIn(doc.documentElement(), bad), DomError) << bad;
  }
  EXPECT_THROW(parseElementIn(Node(), "<a/>"), DomError);
  EXPECT_EQ("", exactMarkup(Node()));
}

TEST(Fragment, FreeingChildrenKeepsAttributesAndHandledNodes) {
  Document doc = parsed("<r><p k='v'>one<b>two</b>three</p></r>", true);
  Node p = doc.selectSingleNode("/r/p");
  Node kept = doc.selectSingleNode("/r/p/b");
  freeChildren(p);
  EXPECT_FALSE(p.hasChildNodes());
  EXPECT_EQ(u"v", p.getAttribute(std::string_view("k")));
  EXPECT_TRUE(kept.parentNode().isNull());
  EXPECT_EQ(u"two", kept.text());
  EXPECT_EQ(u"<r><p k=\"v\"/></r>", doc.documentElement().xml());
  freeChildren(Node());
}
