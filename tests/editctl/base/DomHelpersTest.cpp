#include "editctl/base/DomHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <climits>

#include "editctl/base/UiLanguage.h"
#include "platform/codetable/Glyphbank.h"

namespace {

xml::Document Parse(std::string_view markup) {
  xml::Document document;
  EXPECT_TRUE(document.loadXML(markup)) << markup;
  return document;
}

class DomHelpers : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(GlyphbankPack_Initialize(), 1) << GlyphbankPack_LastError(); }
  static void TearDownTestSuite() { GlyphbankPack_Terminate(); }
  void TearDown() override { SetJapaneseUiOverride(std::nullopt); }
};

TEST_F(DomHelpers, AttributeReadersAndDefaults) {
  const xml::Document document = Parse(
      R"(<e t="text" n1="42" n2=" -17px" n3="abc" n4="99999999999" n5="-99999999999" n6="+8"
            d1="2.5" d2="-.5e1x" d3="1e999" d4="x" d5=" 3,5" empty=""/>)");
  const xml::Node e = document.documentElement();
  EXPECT_EQ(ReadAttributeText(e, "t"), u"text");
  EXPECT_EQ(ReadAttributeText(e, "empty", u"def"), u"");
  EXPECT_EQ(ReadAttributeText(e, "missing", u"def"), u"def");
  EXPECT_EQ(ReadAttributeText(xml::Node(), "t", u"def"), u"def");
  EXPECT_EQ(ReadAttributeText(document.asNode(), "t", u"def"), u"def");

  const struct {
    std::string_view name;
    int expected;
  } ints[] = {{"n1", 42},      {"n2", -17},     {"n3", 0},   {"n4", INT_MAX},
              {"n5", INT_MIN}, {"n6", 8},       {"empty", 0}, {"missing", -3}};
  for (const auto& c : ints) EXPECT_EQ(ReadAttributeInt(e, c.name, -3), c.expected) << c.name;
  EXPECT_EQ(ReadAttributeInt(xml::Node(), "n1", 5), 5);

  const struct {
    std::string_view name;
    double expected;
  } doubles[] = {{"d1", 2.5}, {"d2", -5.0}, {"d3", HUGE_VAL}, {"d4", 0.0}, {"d5", 3.0}, {"missing", 1.25}};
  for (const auto& c : doubles) EXPECT_EQ(ReadAttributeDouble(e, c.name, 1.25), c.expected) << c.name;
}

TEST_F(DomHelpers, NodeTests) {
  const xml::Document document = Parse(
      R"(<r><a type="chemical"><mlink type="lsub"/></a><b type="Chemical"><x><mlink type="rsup"/></x></b>)"
      R"(<c><mlink type="rsub"/><mlink type="lsup"/></c><d><mlink type="sup"/></d></r>)");
  const auto child = [&](std::string_view name) { return document.documentElement().selectSingleNode(name); };
  EXPECT_TRUE(IsChemicalType(child("a")));
  EXPECT_FALSE(IsChemicalType(child("b")));
  EXPECT_FALSE(IsChemicalType(xml::Node()));
  EXPECT_TRUE(HasLeftScript(child("a")));
  EXPECT_FALSE(HasRightScript(child("a")));
  EXPECT_FALSE(HasRightScript(child("b")));  // only direct children count
  EXPECT_TRUE(HasLeftScript(child("c")));
  EXPECT_TRUE(HasRightScript(child("c")));
  EXPECT_FALSE(HasLeftScript(child("d")));
  EXPECT_FALSE(HasRightScript(xml::Node()));
}

TEST_F(DomHelpers, InsertNodeAfter) {
  xml::Document document = Parse("<r><a/><b/></r>");
  const xml::Node root = document.documentElement();
  EXPECT_EQ(InsertNodeAfter(root.firstChild(), document.createElement("x")), 1);
  EXPECT_EQ(InsertNodeAfter(root.lastChild(), document.createElement("y")), 1);
  EXPECT_EQ(root.xml(), u"<r><a/><x/><b/><y/></r>");
  EXPECT_EQ(InsertNodeAfter(document.createElement("loose"), document.createElement("z")), 0);
  EXPECT_EQ(InsertNodeAfter(root.firstChild(), xml::Node()), 0);
  EXPECT_EQ(InsertNodeAfter(xml::Node(), document.createElement("z")), 0);
  EXPECT_EQ(root.xml(), u"<r><a/><x/><b/><y/></r>");
}

TEST_F(DomHelpers, CharElementTextLooksUpTheCodeTable) {
  const xml::Document document = Parse(
      R"(<r><munit>alpha</munit><char>x</char><munit>nosuchentity</munit><munit style="Bbb">R</munit></r>)");
  const xml::Node root = document.documentElement();
  EXPECT_EQ(CharElementText(root.childNodes().item(0)), u"α");
  EXPECT_EQ(CharElementText(root.childNodes().item(1)), u"x");
  EXPECT_EQ(CharElementText(root.childNodes().item(2)), u"nosuchentity");
  const tagCODEDATA* styled = FindEntity("R", 0, 0, "Bbb", 0);
  ASSERT_NE(styled, nullptr);
  EXPECT_EQ(CharElementText(root.childNodes().item(3)), std::u16string(1, styled->unicode));
  EXPECT_EQ(CharElementText(xml::Node()), u"");
}

TEST_F(DomHelpers, NodeToPlainText) {
  const struct {
    std::string_view markup;
    std::u16string_view japanese;
    std::u16string_view english;
  } cases[] = {
      {"<r><p>x = <mblock><munit>y</munit><munit>plus</munit><munit>alpha</munit></mblock></p></r>", u"[x = y+α]",
       u"[x = y+α]"},
      {"<r><p>x = <mblock><munit>frac<mlink type=\"upper\"/></munit></mblock></p></r>", u"[x = 《数式》]",
       u"[x = <<Math>>]"},
      {"<r><mblock><munit>a</munit><mrow><marray/></mrow></mblock></r>", u"《数式》", u"<<Math>>"},
      // Only links of direct munit children count; other elements give no text.
      {"<r><mblock><mrow><munit>a<mlink/></munit></mrow><munit>b</munit></mblock></r>", u"b", u"b"},
      {"<r><i>it<b>bold</b></i><span>s</span><a>l</a><box>b</box><table><cell>c</cell></table></r>",
       u"itboldslbc", u"itboldslbc"},
      {"<r><img title=\"T\" alt=\"A\"/><img title=\"\" alt=\"A\"/><img/></r>", u"TA", u"TA"},
      {"<r><ruby><rb>漢字</rb><rt>かんじ</rt></ruby><ruby><rb>字</rb><rt/></ruby></r>", u"漢字(かんじ)字",
       u"漢字(かんじ)字"},
      {"<r>a<!--c--><?pi x?><unknown>u</unknown><![CDATA[cd]]>b</r>", u"ab", u"ab"},
  };
  for (const auto& c : cases) {
    const xml::Document document = Parse(c.markup);
    SetJapaneseUiOverride(true);
    EXPECT_EQ(NodeToPlainText(document.documentElement()), c.japanese) << c.markup;
    SetJapaneseUiOverride(false);
    EXPECT_EQ(NodeToPlainText(document.documentElement()), c.english) << c.markup;
  }
  EXPECT_EQ(NodeToPlainText(xml::Node()), u"");
}

TEST_F(DomHelpers, UpdateVersionComment) {
  const struct {
    std::string_view markup;
    std::u16string_view version;
    bool updated;
    std::u16string_view comment;
  } cases[] = {
      {"<!--Orvane Editor document Version 2.5--><r/>", u"2.6", true, u"Orvane Editor document Version 2.6"},
      {"<!-- a VERSION 2.5 b --><r/>", u"2.6", true, u" a VERSION 2.6 b "},
      {"<!--Version 3--><r/>", u"3.3", true, u"Version 3.3"},
      {"<!--Version abc--><r/>", u"2.6", false, u"Version abc"},
      {"<!--Version 0--><r/>", u"2.6", false, u"Version 0"},
      {"<!--Version -1--><r/>", u"2.6", false, u"Version -1"},
      {"<!--Version2.5--><r/>", u"2.6", false, u"Version2.5"},
      {"<!--Version 2.5--><r/>", u"", false, u"Version 2.5"},
      {"<r><!--Version 2.5--></r><!--Version 9-->", u"2.6", true, u"Version 2.6"},
  };
  for (const auto& c : cases) {
    xml::Document document = Parse(c.markup);
    EXPECT_EQ(UpdateVersionComment(document.asNode(), c.version), c.updated) << c.markup;
    EXPECT_EQ(document.selectSingleNode(u"//comment()").nodeValue(), c.comment) << c.markup;
  }
  xml::Document none = Parse("<r/>");
  EXPECT_FALSE(UpdateVersionComment(none.asNode(), u"2.6"));
  EXPECT_FALSE(UpdateVersionComment(xml::Node(), u"2.6"));
}

TEST_F(DomHelpers, ExtensibleArrow) {
  EXPECT_TRUE(IsExtensibleArrow(FindEntity("xrightarrow", 0, 0, nullptr, 0)));
  EXPECT_TRUE(IsExtensibleArrow(FindEntity("Xleftarrow", 0, 0, nullptr, 0)));
  EXPECT_FALSE(IsExtensibleArrow(FindEntity("rightarrow", 0, 0, nullptr, 0)));
  EXPECT_FALSE(IsExtensibleArrow(FindEntity("x", 0, 0, nullptr, 0)));  // "x", but no arrow
  EXPECT_FALSE(IsExtensibleArrow(nullptr));
  // The table may be reloaded: records of the new table still answer.
  GlyphbankPack_Terminate();
  ASSERT_EQ(GlyphbankPack_Initialize(), 1);
  EXPECT_TRUE(IsExtensibleArrow(FindEntity("xrightarrow", 0, 0, nullptr, 0)));
}

}  // namespace
