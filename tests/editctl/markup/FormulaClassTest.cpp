// Formula classification and box-script copies against hand-worked fixtures.
#include <gtest/gtest.h>

#include <string>

#include "editctl/markup/BoxScripts.h"
#include "editctl/markup/FormulaClass.h"
#include "platform/text/Encoding.h"
#include "platform/xml/Dom.h"

namespace {

// Unit shorthands: R roman, N numeric, B binary operator, P parenthesis, O point.
std::string U(const char* category, const std::string& text, const std::string& extra = "") {
  return std::string("<munit category=\"") + category + "\"" + extra + ">" + text + "</munit>";
}
std::string R(const char* t) { return U("roman", t); }
std::string N(const char* t) { return U("numeric", t); }
std::string Paren(const char* entity) { return U("parenthesis", entity, std::string(" entity_text=\"") + entity + "\""); }

struct Fixture {
  xml::Document doc;
  xml::Node block;
  explicit Fixture(const std::string& content) {
    EXPECT_TRUE(doc.loadXML(std::string_view("<p><mblock>" + content + "</mblock></p>")));
    block = doc.documentElement().firstChild();
    int counter = 0;
    ClassifyMathUnits(doc.documentElement(), 0, &counter);
  }
  xml::Node Unit(int i) const {
    xml::Node n = block.firstChild();
    while (i-- > 0 && n) n = n.nextSibling();
    return n;
  }
  std::string Attr(int i, const char* name) const { return text::Utf16ToUtf8(Unit(i).getAttribute(std::string_view(name))); }
  std::string Text(int i) const { return text::Utf16ToUtf8(Unit(i).firstChild().nodeValue()); }
  int Count() const {
    int k = 0;
    for (xml::Node n = block.firstChild(); n; n = n.nextSibling()) ++k;
    return k;
  }
};

TEST(FormulaClass, LeadingMinusJoinsTheNumber) {
  Fixture f(U("binary operator", "minus") + N("2"));
  EXPECT_EQ(f.Attr(0, "category"), "numeric");
  EXPECT_EQ(f.Text(0), "-");
  EXPECT_EQ(f.Attr(1, "uniform_position"), "2");
  EXPECT_EQ(f.Attr(1, "uniform_text"), "-2");
}

TEST(FormulaClass, MinusBetweenDigitsStaysAnOperator) {
  Fixture f(N("1") + U("binary operator", "minus") + N("2"));
  EXPECT_EQ(f.Attr(1, "category"), "binary operator");
  EXPECT_EQ(f.Attr(0, "uniform_text"), "1");
  EXPECT_EQ(f.Attr(2, "uniform_text"), "2");
  EXPECT_EQ(f.Attr(2, "uniform_position"), "1");
}

TEST(FormulaClass, SignAfterOpeningParenthesisWithoutRomanGivesNoPair) {
  Fixture f(Paren("leftpar") + U("binary operator", "minus") + N("2") + Paren("rightpar"));
  EXPECT_EQ(f.Attr(1, "category"), "numeric");
  EXPECT_EQ(f.Attr(0, "type"), "");
  EXPECT_EQ(f.Attr(3, "type"), "");
}

TEST(FormulaClass, NumberInParenthesesAfterALetterIsSimple) {
  Fixture f(R("f") + Paren("leftpar") + N("1") + N("2") + Paren("rightpar"));
  EXPECT_EQ(f.Attr(1, "type"), "simple");
  EXPECT_EQ(f.Attr(4, "type"), "simple");
}

TEST(FormulaClass, SingleLetterInParenthesesIsSimple) {
  Fixture f(Paren("leftpar") + R("a") + Paren("rightpar"));
  EXPECT_EQ(f.Attr(0, "type"), "simple");
  EXPECT_EQ(f.Attr(2, "type"), "simple");
}

TEST(FormulaClass, ScriptShapes) {
  Fixture digit(U("roman", "x<mlink type=\"rsup\"><munit category=\"numeric\">2</munit></mlink>"));
  EXPECT_EQ(digit.Attr(0, "rsup"), "digit");
  EXPECT_EQ(digit.Attr(0, "rsup_text"), "2");

  Fixture prime(U("roman", "f<mlink type=\"rsup\"><munit category=\"point\">prime</munit></mlink>"));
  EXPECT_EQ(prime.Attr(0, "rsup"), "prime");
  EXPECT_EQ(prime.Attr(0, "accent"), "lower");

  Fixture poly(U("roman", "x<mlink type=\"rsub\">" + N("1") + U("binary operator", "+") + N("2") + "</mlink>"));
  EXPECT_EQ(poly.Attr(0, "rsub"), "polynomial");

  Fixture simple(U("roman", "x<mlink type=\"rsub\">" + R("i") + N("1") + "</mlink>"));
  EXPECT_EQ(simple.Attr(0, "rsub"), "simple");

  Fixture empty(U("roman", "x<mlink type=\"rsub\"/>"));
  EXPECT_EQ(empty.Attr(0, "rsub"), "digit");
}

TEST(FormulaClass, ThreePrimesMergeAndTwoBarsMerge) {
  Fixture primes(U("point", "prime") + U("point", "prime") + U("point", "prime"));
  EXPECT_EQ(primes.Count(), 1);
  EXPECT_EQ(primes.Text(0), "tripleprime");

  Fixture bars(Paren("vert") + Paren("vert") + R("a"));
  EXPECT_EQ(bars.Count(), 2);
  EXPECT_EQ(bars.Text(0), "Vert");
  EXPECT_EQ(bars.Attr(0, "entity_text"), "Vert");

  Fixture single(Paren("vert") + R("a") + Paren("vert"));
  EXPECT_EQ(single.Attr(0, "type"), "");

  // A bar that closes an absolute value does not merge with the one that opens the next.
  Fixture twoAbsoluteValues(Paren("vert") + R("a") + Paren("vert") + Paren("vert") + R("b") + Paren("vert"));
  EXPECT_EQ(twoAbsoluteValues.Count(), 6);
  for (int i : {0, 2, 3, 5}) EXPECT_EQ(twoAbsoluteValues.Text(i), "vert") << i;

  Fixture norm(Paren("vert") + Paren("vert") + R("x") + Paren("vert") + Paren("vert"));
  EXPECT_EQ(norm.Count(), 3);
  EXPECT_EQ(norm.Text(0), "Vert");
  EXPECT_EQ(norm.Text(2), "Vert");
}

TEST(FormulaClass, RunsCapitalsAndSymbols) {
  Fixture f(R("F") + R("g") + Paren("leftpar") + R("x") + Paren("rightpar") + U("othersymbols", "infty"));
  EXPECT_EQ(f.Attr(0, "large"), "1");
  EXPECT_EQ(f.Attr(1, "uniform_text"), "Fg");
  EXPECT_EQ(f.Attr(5, "entity_text"), "infty");
  EXPECT_EQ(f.Attr(5, "type"), "");
  Fixture after(R("a") + U("othersymbols", "prime"));
  EXPECT_EQ(after.Attr(1, "type"), "roman_after");
  Fixture greek(R("a") + U("greek", "alpha"));
  EXPECT_EQ(greek.Attr(0, "accent"), "lower");
}

TEST(FormulaClass, ExportMarksDigitsAndSeparators) {
  xml::Document doc;
  ASSERT_TRUE(doc.loadXML(std::string_view("<p><mblock><munit>1</munit><munit>,</munit><munit>2</munit>"
                                           "<munit>,</munit><munit>3</munit></mblock></p>")));
  EXPECT_EQ(Qlt_SetMathUnitAttributes(doc.documentElement(), 0), 1);
  for (const xml::Node& u : doc.selectNodes(std::string_view("//munit"))) {
    EXPECT_EQ(u.getAttribute(std::string_view("category")), u"numeric") << text::Utf16ToUtf8(u.text());
  }
  xml::Document empty;
  ASSERT_TRUE(empty.loadXML(std::string_view("<p/>")));
  EXPECT_EQ(Qlt_SetMathUnitAttributes(empty.documentElement(), 0), 0);
  EXPECT_EQ(Qlt_SetMathUnitAttributes(xml::Node(), 0), 0);
}

TEST(FormulaClass, SingleRomanLetterTests) {
  xml::Document doc;
  ASSERT_TRUE(doc.loadXML(std::string_view("<m><munit category=\"numeric\">1</munit>" + R("b") + R("C") +
                                           "<munit category=\"roman\">d<mlink type=\"lsup\"/></munit></m>")));
  xml::Node one = doc.documentElement().firstChild();
  std::u16string t;
  EXPECT_FALSE(GetCategoryElement(one, t).isNull());
  EXPECT_EQ(t, u"b");
  EXPECT_TRUE(GetCategoryElement(one.nextSibling(), t).isNull()) << "capital";
  EXPECT_EQ(t, u"");
  EXPECT_TRUE(GetCategoryElement(one.nextSibling().nextSibling(), t).isNull()) << "left script";
}

TEST(BoxScripts, CopiesToFirstAndLastUnit) {
  xml::Document doc;
  ASSERT_TRUE(doc.loadXML(std::string_view(
      "<box><munit>a</munit><munit>b</munit><blink type=\"lsup\"><mblock><munit>1</munit></mblock></blink>"
      "<blink type=\"lsub\"><munit>2</munit></blink><blink type=\"rsup\"><munit>3</munit></blink></box>")));
  xml::Node box = doc.documentElement();
  std::uint16_t mask = 0;
  int counter = 0;
  EXPECT_TRUE(CopyBoxScriptsToUnits(box, &mask, &counter));
  EXPECT_EQ(mask, kBoxCopyLeftSup | kBoxCopyLeftSub | kBoxCopyRightSup);
  EXPECT_EQ(text::Utf16ToUtf8(box.firstChild().xml()),
            "<munit box_link_id=\"2\">a<mlink type=\"lsup\" blink_clone=\"1\"><munit>1</munit></mlink>"
            "<mlink type=\"lsub\" blink_clone=\"1\"><munit>2</munit></mlink></munit>");
  EXPECT_EQ(box.selectNodes(std::string_view("blink[@no_read]")).length(), 3u);
  // A second call copies the right script no more; the left ones again.
  EXPECT_TRUE(CopyBoxScriptsToUnits(box, &mask, &counter));
  EXPECT_EQ(mask, kBoxCopyLeftSup | kBoxCopyLeftSub);
}

TEST(BoxScripts, BoxWithoutUnitsAsksButCopiesNothing) {
  xml::Document doc;
  ASSERT_TRUE(doc.loadXML(std::string_view("<box><blink type=\"rsub\"><munit>3</munit></blink></box>")));
  std::uint16_t mask = 0;
  int counter = 0;
  EXPECT_TRUE(CopyBoxScriptsToUnits(doc.documentElement(), &mask, &counter));
  EXPECT_EQ(mask, kBoxCopyRightSub);
  EXPECT_EQ(counter, 0);
  EXPECT_FALSE(CloneBoxLinkToUnit(doc.documentElement().firstChild(), xml::Node(), &counter));
}

TEST(BoxScripts, ClassificationRemovesItsCopies) {
  xml::Document doc;
  ASSERT_TRUE(doc.loadXML(std::string_view(
      "<p><mblock><box><munit category=\"roman\">x</munit><blink type=\"rsup\"><munit category=\"numeric\">2</munit>"
      "</blink></box></mblock></p>")));
  int counter = 0;
  ClassifyMathUnits(doc.documentElement(), 0, &counter);
  xml::Node unit = doc.selectSingleNode(std::string_view("//box/munit"));
  EXPECT_EQ(unit.getAttribute(std::string_view("rsup")), u"digit");
  EXPECT_TRUE(doc.selectSingleNode(std::string_view("//mlink")).isNull());
}

}  // namespace
