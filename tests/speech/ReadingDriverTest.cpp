// The reading driver: recognised characters read as typed text on a copy (the caller's
// document untouched), styled characters normalised, the paragraph style put before
// the first reading in Detail mode, and the spaces around a finished reading.
#include "speech/ReadingDriver.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/xml/NodeList.h"
#include "tests/speech/ReadingFixture.h"

namespace {

using reading_test::ReadingFixture;

class ReadingDriver : public ReadingFixture {
 protected:
  std::u16string Drive(const xml::Node& node, const char16_t* start = nullptr) {
    std::u16string text;
    EXPECT_TRUE(ReadDocumentNode(node, start, 1, text, xml::Node()));
    return text;
  }
  // The texts of the element's children: text nodes as they are, elements as <name:text>.
  static std::string Children(const xml::Node& element) {
    std::string out;
    for (xml::Node c = element.firstChild(); c; c = c.nextSibling()) {
      out += c.nodeType() == xml::NodeType::Text ? "[" + Utf8(c.nodeValue()) + "]"
                                                 : "<" + Utf8(c.nodeName()) + ":" + Utf8(c.text()) + ">";
    }
    return out;
  }
};

TEST_F(ReadingDriver, RecognisedCharactersReadAsTypedTextOnACopy) {
  const std::u16string typed = Drive(Load("<p><read>abc<char>Space</char><char>d</char></read></p>"));
  const char* recognised =
      "<p style=\"section\"><read><char ocrparam=\"1\">a</char><char ocrparam=\"2\">b</char>c"
      "<char ocrparam=\"3\">Space</char><char ocrparam=\"\">d</char></read></p>";
  xml::Node p = Load(recognised);
  const std::u16string before = p.xml();
  ASSERT_EQ(OrvaneVXR_SetReadMode(0, 0), 1);
  EXPECT_EQ(Utf8(Drive(p)), Utf8(typed));
  EXPECT_EQ(Utf8(typed), "abc\x07\x05   d  RET") << "an empty ocrparam is not a recognised character";
  EXPECT_EQ(p.xml(), before) << "the caller's characters, and no reading written into its units";
}

TEST_F(ReadingDriver, StyledCharactersNormalised) {
  xml::Node p = Load("<p>a<char entity=\"1\">b</char><char>c</char><char>d</char><char>ef</char>"
                     "<char entity=\"1\">x</char> y <char>minus</char><char entity=\"1\">alpha</char>"
                     "<char entity=\"0\">g</char><char>Space</char></p>");
  NormaliseStyledChars(p);
  EXPECT_EQ(Children(p), "[a][bcd]<char:ef>[x][ y ]<char:->" "<char:\xce\xb1><char:g><char:Space>");
  EXPECT_EQ(Utf8(p.xml()), "<p>abcd<char>ef</char>x y <char>-</char><char>\xce\xb1</char><char entity=\"0\">g</char>"
                           "<char>Space</char></p>")
      << "names lose their entity mark";

  // Styled runs are normalised, other elements are not; nor is anything but a paragraph
  // or a run.
  p = Load("<p><b><i><char>minus</char></i><char>minus</char></b><span><char>minus</char></span>"
           "<tex>t<char>minus</char></tex><tex>HalfSpace<char>minus</char></tex></p>");
  Drive(p);
  EXPECT_EQ(Utf8(p.xml()), "<p><b><i><char>-</char></i><char>-</char></b><span><char>minus</char></span>"
                           "<tex>t<char>-</char></tex><tex>HalfSpace<char>minus</char></tex></p>");
  const xml::Node span = Load("<span><char>minus</char></span>");
  NormaliseStyledChars(span);
  EXPECT_EQ(Utf8(span.xml()), "<span><char>minus</char></span>");

  // Deeply nested runs are each walked once.
  std::string nested;
  for (int k = 0; k < 40; ++k) nested += "<b>";
  nested += "<char>minus</char>";
  for (int k = 0; k < 40; ++k) nested += "</b>";
  p = Load("<p>" + nested + "</p>");
  NormaliseStyledChars(p);
  EXPECT_EQ(Utf8(p.selectSingleNode(std::string_view(".//char")).text()), "-");
}

TEST_F(ReadingDriver, QuotationMarksStayNamedCharacters) {
  // The code table gives the quotation marks the values of their Windows-1252 bytes, which
  // are C1 control characters: normalised into those, they would be spoken as controls.
  // They stay named characters (losing only their entity mark), so that the node reader
  // reads an apostrophe after a letter and the table's reading elsewhere.
  xml::Node p = Load("<p no_return_read=\"1\">n<char>singleendquartation</char>t <b>\xe3\x81\x82"
                     "<char entity=\"1\">singleendquartation</char></b><char>minus</char></p>");
  EXPECT_EQ(Utf8(Drive(p)), "n't b-plain<\xe3\x81\x82 QUOTE >B -");
  EXPECT_EQ(Utf8(p.xml()), "<p no_return_read=\"1\">n<char>singleendquartation</char>t <b>\xe3\x81\x82"
                           "<char>singleendquartation</char></b><char>-</char></p>");
  for (const char* name : {"singlebeginquartation", "doublebeginquartation", "doubleendquartation"}) {
    p = Load(std::string("<p><char>") + name + "</char></p>");
    NormaliseStyledChars(p);
    EXPECT_EQ(Utf8(p.selectSingleNode(std::string_view("char")).text()), name);
  }
}

TEST_F(ReadingDriver, StyleNameBeforeTheFirstReadingInDetailMode) {
  const struct {
    const char* markup;
    const char* plain;   // the first read_text afterwards, in Plain mode
    const char* detail;  // and in Detail mode
  } cases[] = {
      {"<p style=\"section\"><img read_text=\"graph\"/></p>", "graph", "section graph"},
      {"<p style=\"section\"><img read_text=\"%a{graph}\"/></p>", "%a{graph}", "%a{graph}"},
      {"<p style=\"section\"><read>ab</read><read>cd</read></p>", "ab", "section ab"},
      {"<p><read>ab</read></p>", "ab", "ab"},
  };
  for (int mode : {1, 0}) {
    OrvaneVXR_SetReadMode(mode, 0);
    for (const auto& c : cases) {
      const xml::Node p = Load(c.markup);
      const std::u16string reading = Drive(p);
      EXPECT_EQ(Utf8(p.selectSingleNode(std::string_view(".//@read_text")).nodeValue()), mode == 0 ? c.detail : c.plain)
          << c.markup << " in mode " << mode;
      EXPECT_EQ(reading.find(u"section"), std::u16string::npos) << "the reading itself is not changed";
    }
  }
}

TEST_F(ReadingDriver, SpacesAroundTheReading) {
  const struct {
    const char* markup;
    const char16_t* start;
    const char* reading;
  } cases[] = {
      {"<p no_return_read=\"1\"/>", u"Line 3: ", "Line 3:"},
      {"<p no_return_read=\"1\"> a </p>", nullptr, "a"},
      {"<p no_return_read=\"1\">\xe3\x80\x80 a\xe3\x80\x80</p>", nullptr, "a"},
      {"<p no_return_read=\"1\"> a</p>", nullptr, " a"},  // ends in a letter: nothing trimmed
      {"<p no_return_read=\"1\">a</p>", u"", "a"},
      {"<body/>", nullptr, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8(Drive(Load(c.markup), c.start)), c.reading) << c.markup;
  std::u16string text = u"kept";
  EXPECT_FALSE(ReadDocumentNode(xml::Node(), u"start", 1, text, xml::Node()));
  EXPECT_EQ(text, u"kept");
}

}  // namespace
