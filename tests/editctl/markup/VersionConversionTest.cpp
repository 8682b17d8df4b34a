// Version conversions of whole documents: picture sizes in millimetres follow the
// version, the version attribute and comment are restamped, and a conversion that
// cannot restamp changes nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editctl/base/Format.h"
#include "editctl/markup/VersionConversion.h"
#include "platform/text/Encoding.h"
#include "platform/xml/Dom.h"
#include "platform/xml/TreeWalk.h"

namespace {

// A document of the given version text with one picture of each given size pair,
// sectioned when asked, with the template's version comment.
xml::Document MakeDocument(const std::string& version, bool sectioned, const std::vector<std::string>& pictures,
                           const std::string& comment = "Orvane Editor document Version ") {
  std::string body;
  for (const std::string& picture : pictures) body += "<p><img src='a.png' " + picture + "/></p>";
  if (sectioned) body = "<section>" + body + "</section>";
  std::string markup = "<?xml version='1.0'?>";
  if (!comment.empty()) markup += "<!--" + comment + version + "\nCredits-->";
  markup += "<OrvaneDocument version='" + version + "'><head/><body>" + body + "</body></OrvaneDocument>";
  xml::Document doc;
  EXPECT_TRUE(doc.loadXML(markup)) << markup;
  return doc;
}

std::string Markup(const xml::Document& doc) { return text::Utf16ToUtf8(doc.xml()); }
std::string Attribute(const xml::Document& doc, const char* path) {
  return text::Utf16ToUtf8(doc.selectSingleNode(std::string_view(path)).nodeValue());
}
std::string Version(const xml::Document& doc) { return Attribute(doc, "/OrvaneDocument/@version"); }
std::string Width(const xml::Document& doc) { return Attribute(doc, "//img/@width"); }
std::string Comment(const xml::Document& doc) {
  return text::Utf16ToUtf8(doc.selectSingleNode(std::string_view("//comment()")).nodeValue());
}

TEST(FormatNumberWithUnit, CutsTrailingZerosAndThePoint) {
  struct Case {
    double value;
    const char16_t* unit;
    const char16_t* expected;
  };
  const Case cases[] = {
      {0, u"mm", u"0mm"},           {45, u"mm", u"45mm"},        {56.25, u"mm", u"56.25mm"},
      {80.0 / 1.3333333333333333, u"mm", u"60mm"},               {0.0000049, u"", u"0.00001"},
      {-2.5, u"px", u"-2.5px"},     {1.0 / 3, u"", u"0.33333"},  {0.0000001, u"mm", u"0mm"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatNumberWithUnit(c.value, c.unit), c.expected) << c.value;
}

// Every pair of versions and forms, both ways: the sizes and stamps each direction
// gives, and the way back giving the source exactly.
TEST(OmlConvert, EveryPairOfVersionsAndFormsConvertsAndComesBack) {
  struct Case {
    const char* source;
    bool sectioned;
    int target;
    int result;          // of the conversion
    const char* version;  // after it
    const char* width;    // of a picture 80mm wide, after it
  };
  const Case cases[] = {
      {"2.4", false, 250, 0, "2.4", "80mm"},  {"2.4", false, 260, 1, "2.6", "60mm"},
      {"2.5", false, 240, 0, "2.5", "80mm"},  {"2.5", false, 260, 1, "2.6", "60mm"},
      {"2.6", false, 240, 1, "2.4", "106.66667mm"}, {"2.6", false, 250, 1, "2.5", "106.66667mm"},
      {"2.4", false, 240, 0, "2.4", "80mm"},  {"2.6", false, 260, 0, "2.6", "80mm"},
      {"3.2", true, 260, 1, "3.3", "60mm"},   {"3.3", true, 250, 1, "3.2", "106.66667mm"},
      {"3.2", true, 250, 0, "3.2", "80mm"},   {"3.2", true, 240, 0, "3.2", "80mm"},
      {"3.3", true, 260, 0, "3.3", "80mm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " to " + std::to_string(c.target));
    xml::Document doc = MakeDocument(c.source, c.sectioned, {"width='80mm' height='30mm'"});
    const std::string before = Markup(doc);
    EXPECT_EQ(Qlt_OmlConvert(doc, c.target), c.result);
    EXPECT_EQ(Version(doc), c.version);
    EXPECT_EQ(Width(doc), c.width);
    EXPECT_NE(Comment(doc).find(std::string("Version ") + c.version + "\n"), std::string::npos) << Comment(doc);
    if (c.result == 0) {
      EXPECT_EQ(Markup(doc), before);
      continue;
    }
    // Converting again changes nothing; converting back gives the source document.
    const std::string once = Markup(doc);
    EXPECT_EQ(Qlt_OmlConvert(doc, c.target), 0);
    EXPECT_EQ(Markup(doc), once);
    const int back = c.source[2] == '4' ? 240 : c.source[2] == '5' || c.source[2] == '2' ? 250 : 260;
    EXPECT_EQ(Qlt_OmlConvert(doc, back), 1);
    EXPECT_EQ(Markup(doc), before);
  }
}

// Sizes with decimals come back exactly within the five decimals written.
TEST(OmlConvert, MillimetreSizesComeBackExactly) {
  for (const char* size : {"75mm", "0.1mm", "1mm", "7mm", "33.33333mm", "210mm", "12.5mm", "0mm"}) {
    xml::Document doc = MakeDocument("2.5", false, {std::string("width='") + size + "'"});
    ASSERT_EQ(Qlt_OmlConvert(doc, 260), 1);
    ASSERT_EQ(Qlt_OmlConvert(doc, 250), 1);
    EXPECT_EQ(Width(doc), size);
  }
  xml::Document doc = MakeDocument("2.5", false, {"width='75mm'"});
  ASSERT_EQ(Qlt_OmlConvert(doc, 260), 1);
  EXPECT_EQ(Width(doc), "56.25mm");
}

// Only a size that is a number followed by exactly "mm" changes; pixels, other units,
// texts without a number and missing attributes stay as they are.
TEST(OmlConvert, OnlyMillimetreSizesChange) {
  xml::Document doc = MakeDocument("2.5", false,
                                   {"width='40px' height='60mm'", "width='60 mm' height='60MM'", "width='mm'",
                                    "height='60mm '", "width='1e400mm' height='6e1mm'"});
  ASSERT_EQ(Qlt_OmlConvert(doc, 260), 1);
  const xml::NodeList pictures = doc.selectNodes(std::string_view("//img"));
  std::vector<std::string> sizes;
  for (const xml::Node& picture : pictures) {
    sizes.push_back(text::Utf16ToUtf8(picture.getAttribute(std::string_view("width"))) + "," +
                    text::Utf16ToUtf8(picture.getAttribute(std::string_view("height"))) + "," +
                    (picture.hasAttribute(std::string_view("width")) ? "w" : "") +
                    (picture.hasAttribute(std::string_view("height")) ? "h" : ""));
  }
  EXPECT_EQ(sizes, (std::vector<std::string>{"40px,45mm,wh", "60 mm,60MM,wh", "0mm,,w", ",60mm ,h",
                                             "1e400mm,45mm,wh"}));
}

// Pictures outside the body are not the document's pictures.
TEST(OmlConvert, PicturesOutsideTheBodyStay) {
  xml::Document doc;
  ASSERT_TRUE(doc.loadXML(std::string_view(
      "<OrvaneDocument version='2.5'><head><img width='80mm'/></head><body><p><box><img width='80mm'/></box></p></body>"
      "</OrvaneDocument>")));
  ASSERT_EQ(Qlt_OmlConvert(doc, 260), 1);
  EXPECT_EQ(Attribute(doc, "/OrvaneDocument/head/img/@width"), "80mm");
  EXPECT_EQ(Attribute(doc, "/OrvaneDocument/body//img/@width"), "60mm");
}

// Conversions that cannot stamp a version the converters read back are refused with
// nothing changed, so that a second call never scales the pictures again.
TEST(OmlConvert, RefusesWhatItCannotStampAndChangesNothing) {
  struct Case {
    const char* version;
    bool sectioned;
    int target;
  };
  const Case cases[] = {
      {"3.3", true, 240},  // the sectioned form has no 2.4 text the converters take back
      {"2.5", false, 300}, {"2.6", false, 0}, {"2.6", false, -1}, {"3.2", true, 330},  // unknown targets
      {"3.1", true, 260},  {"2.7", false, 260}, {"2.5", true, 260}, {"3.2", false, 260},  // unknown sources
      {"0", false, 260},   {"-2.5", false, 260}, {"x", false, 260}, {"", false, 260},
      {"nan", false, 260}, {"inf", false, 240},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.version) + " to " + std::to_string(c.target));
    xml::Document doc = MakeDocument(c.version, c.sectioned, {"width='80mm' height='80mm'"});
    const std::string before = Markup(doc);
    EXPECT_EQ(Qlt_OmlConvert(doc, c.target), 0);
    EXPECT_EQ(Qlt_OmlConvert(doc, c.target), 0);
    EXPECT_EQ(Markup(doc), before);
  }
}

TEST(OmlConvert, DocumentsWithoutAVersionAreRefused) {
  EXPECT_EQ(Qlt_OmlConvert(xml::Document::null(), 260), 0);
  EXPECT_EQ(Qlt_OmlUpdate(xml::Document::null()), 0);
  EXPECT_EQ(Qlt_OmlxConvert(xml::Document::null(), 330), 0);
  for (const char* markup : {"<OrvaneDocument><body><p><img width='80mm'/></p></body></OrvaneDocument>",
                             "<Other version='2.5'><body><p><img width='80mm'/></p></body></Other>", ""}) {
    xml::Document doc;
    if (*markup != '\0') {
      ASSERT_TRUE(doc.loadXML(std::string_view(markup)));
    }
    const std::string before = Markup(doc);
    EXPECT_EQ(Qlt_OmlConvert(doc, 260), 0);
    EXPECT_EQ(Qlt_OmlUpdate(doc), 0);
    EXPECT_EQ(Markup(doc), before);
  }
}

// The attribute is stamped even when the comment has no version to update; a comment
// of another kind is left as it is.
TEST(OmlConvert, VersionCommentIsUpdatedWhenItHasOne) {
  xml::Document noComment = MakeDocument("2.5", false, {"width='80mm'"}, "");
  EXPECT_EQ(Qlt_OmlConvert(noComment, 260), 1);
  EXPECT_EQ(Version(noComment), "2.6");

  xml::Document other = MakeDocument("2.5", false, {"width='80mm'"}, "made by hand ");
  EXPECT_EQ(Qlt_OmlConvert(other, 260), 1);
  EXPECT_EQ(Version(other), "2.6");
  EXPECT_EQ(Comment(other), "made by hand 2.5\nCredits");
}

// A caller's walk that gathers the parts on its way converts exactly as the conversion's
// own walk does: the pictures of the body only, the first comment wherever it stands, and
// sections only where "/OrvaneDocument/body/section" finds them.
TEST(OmlConvert, PartsGatheredByACallersWalkConvertAsTheConversionsOwnWalk) {
  struct Case {
    const char* name;
    const char* markup;
    int target;
  };
  const Case cases[] = {
      {"pictures of head and body, comment inside the root",
       "<OrvaneDocument version='2.5'><head><img width='80mm'/></head><!--Version 2.5--><body><p><img width='80mm'/>"
       "</p><p><b><img height='40mm'/></b></p></body></OrvaneDocument>",
       260},
      {"comment before the root",
       "<!--Orvane Editor document Version 2.6--><OrvaneDocument version='2.6'><body><p><img width='60mm'/></p>"
       "</body></OrvaneDocument>",
       250},
      {"sectioned", "<OrvaneDocument version='3.2'><body><section><p><img width='80mm'/></p></section></body></OrvaneDocument>",
       260},
      {"a section below a paragraph only", "<OrvaneDocument version='3.2'><body><p><section/></p></body></OrvaneDocument>",
       260},
      {"a section in the head only", "<OrvaneDocument version='2.5'><head><section/></head><body><p><img width='80mm'/></p>"
                                     "</body></OrvaneDocument>",
       260},
      {"a section in a namespace",
       "<OrvaneDocument version='3.2'><body><section xmlns='urn:other'/></body></OrvaneDocument>", 260},
      {"a second body", "<OrvaneDocument version='3.3'><body/><body><section><img width='60mm'/></section></body>"
                        "</OrvaneDocument>",
       250},
      {"another root", "<Other version='2.5'><body><img width='80mm'/></body></Other>", 260},
  };
  for (const Case& c : cases) {
    xml::Document walked;
    xml::Document gathered;
    ASSERT_TRUE(walked.loadXML(std::string_view(c.markup))) << c.name;
    ASSERT_TRUE(gathered.loadXML(std::string_view(c.markup))) << c.name;
    VersionedParts parts;
    parts.firstComment = xml::ForEachElementNamedNotingFirstComment(
        gathered.asNode(), {"img", "section"}, [&parts](const xml::Node& n) { NoteVersionedPart(parts, n); });
    EXPECT_EQ(Qlt_OmlConvert(gathered, c.target, &parts), Qlt_OmlConvert(walked, c.target)) << c.name;
    EXPECT_EQ(Markup(gathered), Markup(walked)) << c.name;
  }
}

TEST(OmlxConvert, SpeaksInSectionedCodes) {
  xml::Document doc = MakeDocument("3.3", true, {"width='60mm'"});
  EXPECT_EQ(Qlt_OmlxConvert(doc, 320), 1);
  EXPECT_EQ(Version(doc), "3.2");
  EXPECT_EQ(Width(doc), "80mm");
  EXPECT_EQ(Qlt_OmlxConvert(doc, 330), 1);
  EXPECT_EQ(Version(doc), "3.3");
  EXPECT_EQ(Width(doc), "60mm");
  // Any code but 330 means 250; the plain form is stamped in its own texts.
  xml::Document plain = MakeDocument("2.6", false, {"width='60mm'"});
  EXPECT_EQ(Qlt_OmlxConvert(plain, 12345), 1);
  EXPECT_EQ(Version(plain), "2.5");
}

TEST(OmlUpdate, BringsKnownVersionsToTheNewestOfTheirForm) {
  struct Case {
    const char* version;
    bool sectioned;
    int result;
    const char* after;
    const char* width;  // of a picture 80mm wide
  };
  const Case cases[] = {
      {"2.4", false, 1, "2.6", "60mm"}, {"2.5", false, 1, "2.6", "60mm"}, {"2.0", false, 1, "2.6", "60mm"},
      {"3.1", true, 1, "3.3", "60mm"},  {"3.2", true, 1, "3.3", "60mm"},  {"2.6", false, 0, "2.6", "80mm"},
      {"3.3", true, 0, "3.3", "80mm"},  {"2.55", false, 0, "2.55", "80mm"},
      // Versions it does not know are refused rather than rescaled under their old
      // text (a body written into an empty document carries "1.1").
      {"1.1", false, 0, "1.1", "80mm"}, {"1.9", false, 0, "1.9", "80mm"}, {"4.0", false, 0, "4.0", "80mm"},
      {"7", true, 0, "7", "80mm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    xml::Document doc = MakeDocument(c.version, c.sectioned, {"width='80mm' height='0mm'", "width='40px'"});
    EXPECT_EQ(Qlt_OmlUpdate(doc), c.result);
    EXPECT_EQ(Version(doc), c.after);
    EXPECT_EQ(Width(doc), c.width);
    // A zero size is left as written.
    EXPECT_EQ(Attribute(doc, "//img/@height"), "0mm");
    // Idempotent: a second update changes nothing.
    const std::string once = Markup(doc);
    EXPECT_EQ(Qlt_OmlUpdate(doc), 0);
    EXPECT_EQ(Markup(doc), once);
  }
}

}  // namespace
