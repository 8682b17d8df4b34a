// A document taken apart for a load, its head's page settings, and its reading rubies,
// read straight from markup (the control's messages are DocumentIOTest's).
#include <gtest/gtest.h>

#include <string>

#include "editctl/markup/DocumentHead.h"
#include "editctl/markup/DocumentParts.h"
#include "editctl/markup/PageSettings.h"
#include "editctl/markup/PrinterList.h"
#include "platform/xml/Document.h"

namespace {

xml::Document Parse(const std::string& text) {
  xml::Document doc;
  EXPECT_TRUE(doc.loadXML(text)) << text;
  return doc;
}

TEST(DocumentParts, HeadAndBodyAreFoundByTheirPlaceInTheRoot) {
  const xml::Document doc = Parse(
      "<OrvaneDocument><head id='h1'/><body id='b0'/><head id='h2'/><body id='b1'/></OrvaneDocument>");
  const struct {
    int index;
    const char16_t* body;  // null: none
  } cases[] = {{0, u"b0"}, {1, u"b1"}, {2, nullptr}, {-1, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    const DocumentParts parts = FindDocumentParts(doc.asNode(), c.index);
    EXPECT_EQ(parts.head.getAttribute("id"), u"h1");
    if (c.body == nullptr) {
      EXPECT_TRUE(parts.body.isNull());
    } else {
      EXPECT_EQ(parts.body.getAttribute("id"), c.body);
    }
  }
  // A bare body is read without a head; another element or root gives nothing.
  const xml::Node body = doc.selectSingleNode("//body");
  EXPECT_TRUE(FindDocumentParts(body, 5).head.isNull());
  EXPECT_EQ(FindDocumentParts(body, 5).body, body);
  EXPECT_TRUE(FindDocumentParts(doc.selectSingleNode("//head"), 0).body.isNull());
  const DocumentParts other = FindDocumentParts(Parse("<Other><head/><body/></Other>").asNode(), 0);
  EXPECT_TRUE(other.head.isNull() && other.body.isNull());
}

TEST(DocumentParts, ReadingRubiesBecomeSpansAndIncompleteOnesStay) {
  xml::Document doc = Parse(
      "<body><p><ruby type='yomi'><rb>A<b>B</b></rb><rt>ab</rt></ruby><ruby type='yomi'><rb>C</rb></ruby>"
      "<ruby type='other'><rb>D</rb><rt>d</rt></ruby><span><ruby type='yomy'><rb>E</rb><rt>e</rt></ruby></span></p></body>");
  EXPECT_EQ(ConvertYomiRubyToSpans(doc.documentElement()), 2);
  EXPECT_EQ(doc.documentElement().xml(),
            u"<body><p><span yomi=\"ab\">A<b>B</b></span><ruby type=\"yomi\"><rb>C</rb></ruby>"
            u"<ruby type=\"other\"><rb>D</rb><rt>d</rt></ruby><span><span yomi=\"e\">E</span></span></p></body>");
  EXPECT_EQ(ConvertYomiRubyToSpans(xml::Node()), 0);
}

// Read straight into a record: margins that do not fit the paper the head names are
// named as a problem of `paper`, and the head written back holds what was taken.
TEST(DocumentHead, MarginsAreMeasuredAgainstThePaperTheHeadNames) {
  const xml::Document doc = Parse(
      "<OrvaneDocument><head><texsetting/><paper oriantation='horz' margin='10,10,10,200'>A5</paper></head>"
      "</OrvaneDocument>");
  CPageSettings settings;
  settings.paper = kPaperTable[kDefaultPaperRow];
  settings.margins = kDefaultPageMargins;
  std::vector<LoadProblem> problems;
  const xml::Node head = doc.selectSingleNode("//head");
  ReadDocumentHead(settings, head, CPrinterList(), &problems);
  EXPECT_EQ(settings.paper, kPaperTable[7]);  // A5 landscape: 148 mm high
  EXPECT_EQ(settings.margins.bottom, 20);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].element, "paper");
  ReadDocumentHead(settings, head, CPrinterList());  // without a list to fill

  WriteDocumentHead(settings, head);
  EXPECT_EQ(head.xml(), u"<head><texsetting/><paper oriantation=\"horz\" pagenumber=\"1\" margin=\"15,15,15,20\">A5</paper></head>");
}

TEST(DocumentParts, WhatTheDomLayerCutIsAProblemOfTheLoad) {
  std::string text = "<!DOCTYPE body [<!ENTITY k '" + std::string(1000, 'x') + "'><!ENTITY big '";
  for (int i = 0; i < 1100; ++i) text += "&k;";
  text += "'>]><body><p>&big;</p></body>";
  const xml::Document doc = Parse(text);
  EXPECT_TRUE(doc.documentElement().text().empty()) << "cut when the document was read";
  const std::vector<LoadProblem> problems = DocumentWarnings(doc.documentElement());
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].line, -1);
  EXPECT_NE(problems[0].what.find("&big;"), std::string::npos) << problems[0].what;
}

}  // namespace
