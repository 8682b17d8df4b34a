#include "editctl/markup/OmlMarkup.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/xml/Dom.h"

namespace {

xml::Document Parse(std::string_view text) {
  xml::Document document;
  EXPECT_TRUE(document.loadXML(text)) << text;
  return document;
}

TEST(OmlVersion, TextsGiveTheirCodesAndEverythingElseMinusOne) {
  const struct {
    std::u16string_view text;
    int code;
  } cases[] = {{u"2.4", 240}, {u"3.1", 240}, {u"2.5", 250}, {u"3.2", 250}, {u"2.6", 260}, {u"3.3", 260},
               {u"", -1},     {u"2.7", -1},  {u"2.5 ", -1}, {u" 2.5", -1}, {u"25", -1},  {u"2.50", -1}};
  for (const auto& c : cases)
    EXPECT_EQ(oml::VersionCodeOfText(c.text), c.code) << std::string(c.text.begin(), c.text.end());
}

TEST(OmlVersion, DocumentVersionComesFromTheRootAttribute) {
  EXPECT_EQ(oml::GetMarkupVersionCode(xml::Node()), -1);
  EXPECT_EQ(oml::GetMarkupVersionCode(Parse("<OrvaneDocument version='3.2'><body/></OrvaneDocument>").asNode()), 250);
  EXPECT_EQ(oml::GetMarkupVersionCode(Parse("<OrvaneDocument><body/></OrvaneDocument>").asNode()), -1);
  EXPECT_EQ(oml::GetMarkupVersionCode(Parse("<Other version='2.5'/>").asNode()), -1);
  // Asked of any node inside the document.
  const xml::Document document = Parse("<OrvaneDocument version='2.6'><body><p/></body></OrvaneDocument>");
  EXPECT_EQ(oml::GetMarkupVersionCode(document.selectSingleNode(std::string_view("//p"))), 260);
}

TEST(OmlVersion, SectionedFormIsToldBySectionsInTheBody) {
  EXPECT_TRUE(oml::IsSectionedDocument(
      Parse("<OrvaneDocument version='3.3'><body><section/></body></OrvaneDocument>").asNode()));
  EXPECT_FALSE(oml::IsSectionedDocument(
      Parse("<OrvaneDocument version='3.3'><body><p><section/></p></body></OrvaneDocument>").asNode()));
  EXPECT_FALSE(oml::IsSectionedDocument(xml::Node()));
}

TEST(OmlNameForms, WritersPickTheFormByVersionAndReadersAcceptBoth) {
  using oml::MathElement;
  EXPECT_EQ(oml::MathElementName(MathElement::Block, 240), u"MathBlock");
  EXPECT_EQ(oml::MathElementName(MathElement::Block, 250), u"mblock");
  EXPECT_EQ(oml::MathElementName(MathElement::Link, 260), u"mlink");
  // A current version stored unchecked (300) still writes the short names.
  EXPECT_EQ(oml::MathElementName(MathElement::Unit, 300), u"munit");
  for (const oml::MathElementNames& names : oml::kMathElementNames) {
    EXPECT_EQ(oml::MathElementOf(names.longName), names.kind);
    EXPECT_EQ(oml::MathElementOf(names.shortName), names.kind);
  }
  // Element names compare exactly.
  EXPECT_FALSE(oml::MathElementOf(u"MUNIT"));
  EXPECT_FALSE(oml::MathElementOf(u"mathunit"));
  EXPECT_FALSE(oml::MathElementOf(u"p"));
}

TEST(OmlBoxStyles, NamesCompareWithoutCaseAndOthersAreWordStyles) {
  EXPECT_EQ(oml::BoxStyleNumber(u"double"), 2);
  EXPECT_EQ(oml::BoxStyleNumber(u"WAKA_Remark"), 10);
  EXPECT_EQ(oml::BoxStyleNumber(u"temporary"), 13);
  EXPECT_EQ(oml::BoxStyleNumber(u"数式番号"), 0);
  EXPECT_EQ(oml::BoxStyleNumber(u""), 0);
  for (int number = 2; number <= 13; ++number)
    EXPECT_EQ(oml::BoxStyleNumber(oml::BoxStyleName(number)), number);
  EXPECT_TRUE(oml::BoxStyleName(1).empty());
  EXPECT_TRUE(oml::BoxStyleName(15).empty());
}

}  // namespace
