// A body set aside is written a child at a time as a reading that frees what it reads
// reaches each child: wherever the reading stands when the markup is asked for, the
// markup parses back to the body as it was.
#include <gtest/gtest.h>

#include <string>

#include "app/BodyAside.h"
#include "platform/xml/Fragment.h"
#include "tests/platform/xml/TestUtil.h"

namespace {

// Reads the first `count` line elements of body as the control's freeing reading does:
// each is told first, then emptied, the text before it taken away, and it goes.
void ReadAndFree(BodyAside& aside, xml::Node body, int count) {
  for (xml::Node child = body.firstChild(); !child.isNull() && count > 0;) {
    const xml::Node next = child.nextSibling();
    if (child.isElementNamed(u"p") || child.isElementNamed(u"page")) {
      aside.WriteThrough(child);
      xml::freeChildren(child);
      const xml::Node before = child.previousSibling();
      if (!before.isNull() && before.nodeType() == xml::NodeType::Text) body.removeChild(before);
      body.removeChild(child);
      --count;
    }
    child = next;
  }
}

TEST(BodyAside, MarkupAskedForAnywhereInTheReadingParsesBackToTheBody) {
  const char* const sources[] = {
      "<!DOCTYPE r [<!ENTITY alpha \"&#x03B1;\">]><r><head/>\n<body a='x&#10;y&#9;z&#13;'>\n"
      "<p>cr&#13;here &alpha; 数式 &amp; &lt;</p>\n<other k='v'/><p><![CDATA[c<d]]><!--note--></p>\n"
      "<p>  </p><page/>\n<p ocrparam='1'>late</p>\n</body>\n<tail/></r>",
      "<r><body/></r>",
      // A paragraph last: reading it ends the writing.
      "<r><body><p>one</p>\n<p a='1'>two &amp; three</p></body></r>",
      "<r xmlns:m='urn:m'><body m:a='1'><p><m:x>t</m:x></p><p/></body></r>",
  };
  for (const char* source : sources) {
    for (const int read : {0, 1, 3, 100}) {
      SCOPED_TRACE(std::string(source) + " after " + std::to_string(read));
      xml::Document doc = xmltest::parsed(source, true);
      const std::u16string before = doc.xml();
      xml::Node root = doc.documentElement();
      xml::Node body = doc.selectSingleNode("/r/body");
      const xml::Node next = body.nextSibling();
      BodyAside aside(body);
      ReadAndFree(aside, body, read);
      EXPECT_EQ(aside.NamesOcrParam(), std::string(source).find("ocrparam") != std::string::npos);
      const std::string markup = aside.Markup();
      ASSERT_TRUE(aside.Ok());
      EXPECT_EQ(aside.Markup(), markup) << "asked for again";
      root.removeChild(body);
      root.insertBefore(xml::parseElementIn(root, markup), next);
      EXPECT_EQ(doc.xml(), before);
    }
  }
}

// A node that is not a child of the body, or was written already, writes nothing more.
TEST(BodyAside, OnlyTheBodysOwnChildrenAreWrittenOnce) {
  xml::Document doc = xmltest::parsed("<r><body><p>one</p><p>two</p></body><p>outside</p></r>", true);
  const xml::Node body = doc.selectSingleNode("/r/body");
  BodyAside aside(body);
  aside.WriteThrough(doc.selectSingleNode("/r/p"));
  aside.WriteThrough(body.firstChild());
  aside.WriteThrough(body.firstChild());
  EXPECT_EQ(aside.Markup(), "<body><p>one</p><p>two</p></body>");
}

}  // namespace
