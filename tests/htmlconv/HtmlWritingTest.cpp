// The page writer and the checks that keep document content in its place: elements are
// never self-closed, text and values are escaped, lengths, fonts, colours and links fit
// their grammars or stay out.
#include <gtest/gtest.h>

#include <string>

#include "htmlconv/Conversion.h"
#include "htmlconv/HtmlSafety.h"
#include "htmlconv/HtmlTree.h"

namespace {

using htmlconv::HtmlNode;

// The string starts empty, so what comes back is the markup of this one node and its children.
std::string Write(const HtmlNode& node) {
  std::string out;
  htmlconv::SerializeHtml(node, out);
  return out;
}

TEST(HtmlWriting, EmptyElementsKeepTheirEndTagsAndVoidOnesHaveNone) {
  // An HTML parser ignores the slash in a tag like <u/>, which would leave the element open around
  // whatever follows, so even an empty one needs its end tag.
  for (const char* name : {"u", "s", "sup", "sub", "span", "p", "i", "b", "td", "ruby", "a", "title"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Write(*HtmlNode::Element(name)), std::string("<") + name + "></" + name + ">");
  }
  auto br = HtmlNode::Element("br");
  EXPECT_EQ(Write(*br), "<br>");
  auto img = HtmlNode::Element("img");
  img->setAttribute("alt", "a \"quoted\" <b> & more");
  EXPECT_EQ(Write(*img), "<img alt=\"a &quot;quoted&quot; &lt;b&gt; &amp; more\">");
}

TEST(HtmlWriting, TextIsEscapedAndCleanedOfWhatHtmlForbids) {
  auto p = HtmlNode::Element("p");
  // The no-break space (C2 A0) comes out as an entity, while the control characters between the
  // letters vanish, leaving xyz. A letter after a hex escape must not be a hex digit, or it would
  // join the escape.
  p->appendText("<script>&\xC2\xA0x\x01y\x7Fz\xC2\x85", false);
  p->appendText("\xEF\xB7\x90!\xFF", true);  // a noncharacter, then a byte that is not UTF-8
  EXPECT_EQ(Write(*p), "<p>&lt;script&gt;&amp;&nbsp;xyz!\xEF\xBF\xBD</p>");
}

TEST(HtmlWriting, StyleTextThatCouldEndItsElementOrCommentIsLeftOut) {
  auto style = HtmlNode::Element("style");
  // Entities are not decoded inside a style element, so escaping cannot help here: a comment
  // holding an end marker is dropped whole, even its harmless a{} part.
  style->append(HtmlNode::Comment("p{color:red}"));
  style->append(HtmlNode::Comment("</style><script>alert(1)</script>"));
  style->append(HtmlNode::Comment("a{} --> <b>"));
  EXPECT_EQ(Write(*style), "<style><!--p{color:red}--></style>");
}

TEST(HtmlWriting, RemovingEmptyEmphasisReachesEveryDepth) {
  auto p = HtmlNode::Element("p");
  // The i holds nothing but an empty b, so it becomes empty only once that b is gone; removal has
  // to work from the inside out.
  p->appendElement("i")->appendElement("b");
  p->appendElement("b")->appendText("kept", false);
  p->removeEmpty({"i", "b"});
  EXPECT_EQ(Write(*p), "<p><b>kept</b></p>");
}

// The whole text must match, not just its start. CSS takes a bare number only for zero, so 40
// gains px while 0 stays; units are lowercased, and a point needs a digit after it.
TEST(HtmlSafety, LengthsFitTheirGrammarOrStayOut) {
  const struct {
    const char* text;
    const char* expected;  // null: left out
  } cases[] = {
      {"30mm", "30mm"},
      {"22.5mm", "22.5mm"},
      {"12pt", "12pt"},
      {"40", "40px"},
      {"0", "0"},
      {"-2.5MM", "-2.5mm"},
      {"50%", "50%"},
      {"", nullptr},
      {"mm", nullptr},
      {"1.mm", nullptr},
      {"1px;background:url(javascript:alert(1))", nullptr},
      {"expression(alert(1))", nullptr},
      {"12pt;}</style>", nullptr},
      {"3furlongs", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto length = htmlconv::CssLength(c.text);
    if (c.expected == nullptr) {
      EXPECT_FALSE(length.has_value());
    } else {
      // The fallback equals no expected text, so a wrongly refused length fails the comparison
      // without reading an empty optional.
      EXPECT_EQ(length.value_or("(none)"), c.expected);
    }
  }
}

TEST(HtmlSafety, FontFamiliesColoursAndSpanStyles) {
  EXPECT_EQ(htmlconv::CssFontFamily("Noto Serif CJK JP").value_or(""), "Noto Serif CJK JP");
  // The backslash case matters because \27 is a CSS escape for an apostrophe, which could close
  // the quoted name.
  for (const char* hostile : {"x'; } body {", "a\"b", "a\\27", "a<b", "a--b", "a;b", "a{b", ""}) {
    EXPECT_FALSE(htmlconv::CssFontFamily(hostile).has_value()) << hostile;
  }
  EXPECT_EQ(htmlconv::CssColor("#FfA").value_or(""), "#FfA");
  EXPECT_EQ(htmlconv::CssColor("RGB(1, 2, 3)").value_or(""), "rgb(1, 2, 3)");
  EXPECT_FALSE(htmlconv::CssColor("#12345").has_value());
  EXPECT_FALSE(htmlconv::CssColor("url(javascript:alert(1))").has_value());
  // Two of the five declarations survive, rejoined without blanks and each ended by a semicolon;
  // font-size goes although 99px is a well-formed length.
  EXPECT_EQ(htmlconv::SpanStyle("color:red; background-image:url(javascript:x); behavior:url(x.htc);"
                                "background-color:#fff;font-size:99px"),
            "color:red;background-color:#fff;");
  EXPECT_TRUE(htmlconv::SafeDocumentCss("p { color: red; }"));
  EXPECT_FALSE(htmlconv::SafeDocumentCss("p{} </style><script>"));
  EXPECT_FALSE(htmlconv::SafeDocumentCss("p{} -->"));
  // Names are judged one by one, so a bad one between two good ones does not cost its neighbours.
  EXPECT_EQ(htmlconv::PlainClassList("phrase \"><script> ruby_level_2"), "phrase ruby_level_2");
}

// A permitted scheme is not enough: http: without its slashes is refused. Browsers drop leading
// blanks and inner tabs before reading a scheme, so those spellings must fail too. The ampersand
// stays bare, since escaping belongs to the writer.
TEST(HtmlSafety, LinksKeepOnlyWebMailAndDocumentTargets) {
  const struct {
    const char* href;
    const char* expected;
  } cases[] = {
      {"https://example.org/a b?x=1&y=\xE6\x95\xB0", "https://example.org/a%20b?x=1&y=%E6%95%B0"},
      {"http://example.org/", "http://example.org/"},
      {"mailto:someone@example.org", "mailto:someone@example.org"},
      {"top", "#top"},
      {"#top", "#top"},
      {"javascript:alert(1)", nullptr},
      {" JaVaScRiPt:alert(1)", nullptr},
      {"java\tscript:alert(1)", nullptr},
      {"vbscript:msgbox(1)", nullptr},
      {"data:text/html,<script>", nullptr},
      {"file:///etc/passwd", nullptr},
      {"http:alert(1)", nullptr},
      {"#a\" onclick=\"x", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.href);
    const auto href = htmlconv::SafeHref(c.href);
    if (c.expected == nullptr) {
      // The message is evaluated only when the expectation fails, that is when a value exists to
      // dereference.
      EXPECT_FALSE(href.has_value()) << *href;
    } else {
      EXPECT_EQ(href.value_or("(none)"), c.expected);
    }
  }
  // Within a path segment a # would start the fragment, so it is encoded here, while a link keeps
  // it.
  EXPECT_EQ(htmlconv::PercentEncodeSegment("my report#1_images"), "my%20report%231_images");
}

TEST(HtmlSafety, MeasuresAreFormattedInTheCLocale) {
  EXPECT_EQ(htmlconv::FormatMeasure(7.875, "mm"), "7.875mm");
  EXPECT_EQ(htmlconv::FormatMeasure(30, "mm"), "30mm");
  EXPECT_EQ(htmlconv::FormatMeasure(-2.5, "mm"), "-2.5mm");
  // Zero keeps its unit, and whole numbers carry no trailing point or zeros.
  EXPECT_EQ(htmlconv::FormatMeasure(0, "pt"), "0pt");
  EXPECT_EQ(htmlconv::FormatMeasure(40 * 0.75, "mm"), "30mm");
  EXPECT_EQ(htmlconv::FormatMeasure(1.0 / 3, "mm"), "0.33333mm");
}

}  // namespace
