// The node reader on the reading markup: text rules, characters, styled runs, ruby,
// spans, boxes, paragraph ends, read units (and the readings they keep), pictures, and
// the settings a paragraph or a picture changes only while it is read.
#include "speech/NodeReader.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/xml/DomError.h"
#include "speech/MathReadMode.h"
#include "speech/ReadStrings.h"
#include "tests/speech/ReadingFixture.h"

namespace {

using reading_test::ReadingFixture;

struct Case {
  const char* markup;
  const char* reading;
};

class NodeReader : public ReadingFixture {
 protected:
  void ExpectReadings(const Case* cases, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) EXPECT_EQ(Utf8(Read(cases[k].markup)), cases[k].reading) << cases[k].markup;
  }
};

TEST_F(NodeReader, TextRules) {
  const Case cases[] = {
      {"<a>\xe3\x81\xaf</a>", "\xe3\x82\x8f"},                    // は alone reads わ
      {"<a> \xe3\x81\xaf</a>", " \xe3\x82\x8f"},                  // after one space too
      {"<a>\xe3\x81\xaf\xe3\x81\x84</a>", "\xe3\x81\xaf\xe3\x81\x84"},  // はい stays
      {"<a>1\xef\xbd\x9e" "3</a>", "1\xe3\x81\x8b\xe3\x82\x89" "3"},   // 1～3 reads 1から3
      {"<a>a\xe2\x80\x90" "b</a>", "a b"},                        // U+2010 is a space
      {"<a>x<zzz>unknown</zzz>y</a>", "xy"},                      // other elements read as nothing
  };
  ExpectReadings(cases, std::size(cases));
  std::u16string tilde = u"a\uFF5Eb\uFF5E";
  EXPECT_TRUE(ReadTildeAsRange(tilde));
  EXPECT_EQ(tilde, u"aからbから");
  std::u16string none = u"a~b";
  EXPECT_FALSE(ReadTildeAsRange(none));
  EXPECT_EQ(none, u"a~b");
}

TEST_F(NodeReader, Characters) {
  const Case cases[] = {
      {"<char>Space</char>", "\x07\x05 "},
      {"<char>HighlightSplit</char>", " "},
      {"<char>HighlightCombine</char>", ""},
      {"<char>yen</char>", "\\"},
      {"<char>backslash</char>", " backslash "},
      {"<char entity=\"1\">\xce\xb1</char>", "\xce\xb1"},  // a named character as it stands
      {"<char entity=\"1\">alpha</char>", "alpha"},
      {"<char>alpha</char>", " ALPHA "},                   // its table reading between spaces
      {"<char>aacute</char>", "\xc3\xa1"},                 // a Latin letter: the letter itself
      {"<char>period</char>", "."},                        // a reading "." stands alone
      {"<char>nosuchname</char>", " nosuchname "},         // no reading: the name between spaces
      {"<char/>", ""},
      {"<a>n<char>singleendquartation</char></a>", "n'"},
      {"<a>n<bookmark/><char>singleendquartation</char></a>", "n'"},
      {"<a>\xe3\x81\x82<char>singleendquartation</char></a>", "\xe3\x81\x82 QUOTE "},  // after a kana
      {"<a><char>singleendquartation</char></a>", " QUOTE "},
  };
  ExpectReadings(cases, std::size(cases));
}

TEST_F(NodeReader, StyledRunsRubySpansAndFormulas) {
  const Case cases[] = {
      {"<a><i>x</i><b>y</b><u>z</u><s>w</s><sup>1</sup><sub>2</sub><tex>t</tex></a>",
       "I<x>Ib-plain<y>BU<z>US<w>SSUP<1>SUPSUB<2>SUBTEX<t>TEX"},
      {"<ruby type=\"yomi\"><rb>\xe6\xbc\xa2</rb><rt>kan</rt></ruby>", "kan"},
      {"<ruby type=\"yomy\"><rt>kan</rt><rb>\xe6\xbc\xa2</rb></ruby>", "kan"},
      // A ruby says how its base is read: its text is spoken in place of the base; the
      // base only when the ruby text is empty.
      {"<ruby><rb>\xe6\xbc\xa2<b>x</b></rb><rt>kan</rt></ruby>", "kan"},
      {"<ruby><rt>kan</rt></ruby>", "kan"},
      {"<ruby><rb>\xe6\xbc\xa2<b>x</b></rb><rt></rt></ruby>", "\xe6\xbc\xa2" "b-plain<x>B"},
      {"<ruby><rb>\xe6\xbc\xa2</rb></ruby>", "\xe6\xbc\xa2"},
      {"<span yomi=\"ei\">b</span>", "ei"},
      {"<span yomi=\"!NoRead\">b</span>", ""},
      {"<span yomi=\"\">b</span>", ""},
      {"<span silent=\"0\">b</span>", ""},
      {"<span type=\"html\">b</span>", ""},
      {"<span voice=\"slow\">b<i>c</i></span>", "bI<c>I"},
      {"<a>a<br/>b<pause/>c</a>", "aNLbc"},
      // A unit's reading and the blank that ends it, in a formula or standing alone; an
      // array without brackets or rows says the box end (empty here) and its unit's blanks.
      {"<a>x<mblock><munit>y</munit></mblock><munit>z</munit><marray/></a>", "xWHY ZED   "},
  };
  ExpectReadings(cases, std::size(cases));
  OrvaneVXR_SetReturnReadMode(0, 0);
  EXPECT_EQ(Utf8(Read("<a>a<br/>b</a>")), "ab");
  OrvaneVXR_SetMathReadMode(kMathReadAnnounced, 0);  // from here on formulas are announced
  EXPECT_EQ(Utf8(Read("<mblock><munit>y</munit></mblock>")), "MATH< WHY >MATH");
}

TEST_F(NodeReader, Boxes) {
  const Case cases[] = {
      {"<box>ab</box>", "BOX<ab>BOX"},
      {"<box><char>Space</char> <char>comma</char>\xe3\x80\x80<char>period</char></box>", "EMPTYBOX"},
      {"<box><char>Space</char><pause/></box>", "BOX<\x07\x05 >BOX"},  // a pause is content
      {"<box>a<blink type=\"SUP\"><munit>2</munit></blink><blink type=\"rsub\"><munit>3</munit></blink>"
       "<blink type=\"lsup\"><munit>4</munit></blink><blink type=\"sub\"/></box>",
       "BOX<a>BOXBSUP<2>BSUPBSUB<3>BSUB"},  // the box's scripts, not its left ones
  };
  ExpectReadings(cases, std::size(cases));
  struct Kind {
    const char* markup;
    int kind;
  } kinds[] = {{"<blink type=\"Sup\"/>", 2}, {"<blink type=\"RSUP\"/>", 2}, {"<blink type=\"sub\"/>", 3},
               {"<blink type=\"rsub\"/>", 3}, {"<blink type=\"lsup\"/>", 0}, {"<blink type=\"LSub\"/>", 1},
               {"<blink type=\"over\"/>", -1}, {"<blink/>", -1},  {"<box type=\"sup\"/>", -1}};
  for (const Kind& k : kinds) EXPECT_EQ(BlinkKind(Load(k.markup)), k.kind) << k.markup;
}

TEST_F(NodeReader, ParagraphEnds) {
  struct End {
    const char* markup;
    const char* on;   // the return read mode on
    const char* off;  // and off
  } cases[] = {
      {"<p/>", " NULL", " NULL"},
      {"<p page=\"1\"/>", " PAGE", " PAGE"},
      {"<p no_return_read=\"1\"/>", "", ""},
      {"<p>a</p>", "a RET", "a"},
      {"<p page=\"1\">a</p>", "a PAGE", "a"},
      {"<p empty_line=\"1\">a</p>", "a NULL", "a NULL"},
      {"<p no_return_read=\"1\">a</p>", "a", "a"},
      {"<p lineend=\"innerright\"/>", "", ""},
      {"<p lineend=\"innerright\">a</p>", "a", "a"},
      {"<p lineend=\"end\"/>", " NULL", " NULL"},
      {"<p lineend=\"end\"><br/>a</p>", "NLa NULL", "a NULL"},
      {"<p lineend=\"end\">a</p>", "a RET", "a"},
      {"<p lineend=\"end\" no_return_read=\"1\"/>", "", ""},
      // A line of reading markup whose last unit speaks the line's end says it once.
      {"<p><read end_of_line=\"1\">a</read></p>", "a RET", "a"},
      {"<p page=\"1\"><read end_of_line=\"1\">a</read></p>", "a PAGE", "a"},
      {"<p><read end_of_line=\"1\">a</read><read>b</read></p>", "a RETb RET", "ab"},
      {"<p><read skip=\"true\" end_of_line=\"1\">a</read></p>", " RET", ""},
  };
  for (const End& c : cases) {
    OrvaneVXR_SetReturnReadMode(1, 0);
    EXPECT_EQ(Utf8(Read(c.markup)), c.on) << c.markup;
    OrvaneVXR_SetReturnReadMode(0, 0);
    EXPECT_EQ(Utf8(Read(c.markup)), c.off) << c.markup << " (return read mode off)";
  }
}

TEST_F(NodeReader, ParagraphTextBeforeAndSpaceEntities) {
  std::u16string text = u"dropped";
  ReadNode(Load("<p read_option_before=\"BEFORE \">a</p>"), text, 1, xml::Node());
  EXPECT_EQ(Utf8(text), "BEFORE a RET");

  // Space entity references leave the paragraph before it is read; an empty leading
  // text node goes too when the paragraph has a line end.
  xml::Node p = Load("<p lineend=\"end\"/>", true);
  p.appendChild(doc_.createTextNode(u""));
  p.appendChild(doc_.createEntityReference(u"Space"));
  p.appendChild(doc_.createTextNode(u"a"));
  p.appendChild(doc_.createEntityReference(u"Other"));
  text.clear();
  ReadNode(p, text, 1, xml::Node());
  EXPECT_EQ(Utf8(text), "a RET");
  EXPECT_EQ(Utf8(p.xml()), "<p lineend=\"end\">a&Other;</p>");
}

TEST_F(NodeReader, ParagraphReadModeOnlyWhileItIsRead) {
  EXPECT_EQ(Utf8(Read("<body><p read_mode=\"0\"><b>x</b><char>alpha</char></p><p><b>y</b></p></body>")),
            "b-detail<x>B ALPHA-D RETb-plain<y>B RET");
  EXPECT_EQ(OrvaneVXR_GetReadMode(), 1);
  EXPECT_EQ(std::u16string(QRDSTR_ReadBStart), u"b-plain<");
  EXPECT_EQ(Utf8(Read("<p read_mode=\"7\"><b>x</b></p>")), "b-plain<x>B RET") << "not a read mode: ignored";

  // A reading that fails inside the paragraph still gives the mode back.
  SetReadRewriteProc([](const char16_t*, int, int, std::u16string*) -> int {
    throw xml::DomError(xml::DomErrorCode::WrongType, "failing call");
  });
  EXPECT_THROW(Read("<p read_mode=\"2\"><b>text</b></p>"), xml::DomError);
  SetReadRewriteProc(nullptr);
  EXPECT_EQ(OrvaneVXR_GetReadMode(), 1);
  EXPECT_EQ(std::u16string(QRDSTR_ReadBStart), u"b-plain<");
}

TEST_F(NodeReader, ReadUnitsKeepTheirReadings) {
  struct Unit {
    const char* markup;
    const char* reading;
  } cases[] = {
      {"<read>ab<char>alpha</char></read>", "ab ALPHA "},
      {"<read yomi=\"\xe3\x82\xab\xe3\x83\x8a\">ab</read>", "\xe3\x82\xab\xe3\x83\x8a"},  // the annotation カナ
      {"<read table_end=\"1\">x</read>", ">TABLE"},
      {"<read end_of_line=\"1\">ab</read>", "ab RET"},
      {"<read end_of_line=\"1\" empty_line=\"1\">ab</read>", "ab NULL"},
      {"<read table_cell=\"1\" empty=\"1\" read_text=\"KEPT\"> </read>", "KEPT"},
      {"<read table_cell=\"1\" read_text=\"OLD\"> </read>", " "},
  };
  for (const Unit& c : cases) {
    std::u16string text = u"<";
    const xml::Node unit = Load(c.markup, true);
    ReadNode(unit, text, 1, xml::Node());
    EXPECT_EQ(Utf8(text), std::string("<") + c.reading) << c.markup;
    EXPECT_EQ(Utf8(unit.getAttribute(std::string_view("read_text"))), c.reading) << c.markup;
  }

  EXPECT_EQ(Utf8(Read("<p page=\"1\" no_return_read=\"1\"><read end_of_line=\"1\" empty_line=\"1\">x</read>"
                      "<read skip=\"true\">y</read></p>")),
            "x PAGE");
  EXPECT_EQ(Utf8(doc_.documentElement().firstChild().getAttribute(std::string_view("read_text"))), "x PAGE");
  EXPECT_FALSE(doc_.documentElement().lastChild().hasAttribute(std::string_view("read_text"))) << "a skipped unit";

  OrvaneVXR_SetReturnReadMode(0, 0);
  EXPECT_EQ(Utf8(Read("<read end_of_line=\"1\">ab</read>")), "ab");
}

TEST_F(NodeReader, ReadUnitStartingATable) {
  const xml::Node p = Load(
      "<p no_return_read=\"1\"><read table_start=\"1\"><table row_num=\"1\" column_num=\"2\" use_marray_data=\"1\">"
      "<cell row=\"1\" col=\"1\"><p><read table_cell=\"1\">a</read></p></cell>"
      "<cell row=\"1\" col=\"2\"><p><read table_cell=\"1\">b</read></p></cell></table></read>"
      "<read table_end=\"1\"/></p>");
  std::u16string text;
  ReadNode(p, text, 1, xml::Node());
  EXPECT_EQ(Utf8(text), "TABLE 1*2<ROW1 a|b|>TABLE") << "the start unit says the start and the cells";
  const xml::NodeList units = p.selectNodes(std::string_view(".//read"));
  ASSERT_EQ(units.length(), 4u);
  const char* readings[] = {"TABLE 1*2<ROW1 a|b|", "ROW1 a", "b", ">TABLE"};
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(Utf8(units.item(k).getAttribute(std::string_view("read_text"))), readings[k]) << k;
  }
  EXPECT_EQ(Utf8(units.item(2).getAttribute(std::string_view("before_pause"))), "500");
  EXPECT_EQ(Utf8(p.selectSingleNode(std::string_view(".//cell")).getAttribute(std::string_view("row_first"))), "1");
}

TEST_F(NodeReader, Pictures) {
  const Case cases[] = {
      {"<img read_text=\"graph\"/>", "PICTURE:graph"},
      {"<img/>", "PICTURE"},
      // A described picture without a reading: its alternative text, else its title.
      {"<img alt=\"a red dot\" title=\"Dot\"/>", "PICTURE:a red dot "},
      {"<img title=\"Dot\"/>", "PICTURE:Dot "},
      {"<img read_text=\"graph\" alt=\"a red dot\"/>", "PICTURE:graph"},
      {"<img type=\"layer\"/>", ""},
      {"<layer read_text=\"graph\"/>", "graph"},
      {"<img read_text=\"graphRET\"/>", "PICTURE:graph"},  // a trailing line end is not read
      {"<img read_text=\"graph\" read_oml=\"&lt;p&gt;broken\"/>", "graph"},  // no words with own markup
  };
  ReadSeparateFlags[0] = 0x1234;
  ReadSeparateFlags[1] = 0x5678;
  ExpectReadings(cases, std::size(cases));
  EXPECT_EQ(ReadSeparateFlags[0], 0x1234u);
  EXPECT_EQ(ReadSeparateFlags[1], 0x5678u);
  OrvaneVXR_SetReturnReadMode(0, 0);
  EXPECT_EQ(Utf8(Read("<img read_text=\"graphRET\"/>")), "PICTURE:graphRET");
  OrvaneVXR_SetReadSeparateMode(0x000E0100);
}

TEST_F(NodeReader, FormulasInParagraphs) {
  // A formula block reads its units with their scripts; a unit standing in the text reads
  // its scripts only when the caller asks for definitions, and its base reading otherwise.
  const char* paragraph =
      "<p>a <mblock><munit>y</munit><munit>z<mlink type=\"rsup\"><munit>2</munit></mlink></munit></mblock>"
      " and <munit>z<mlink type=\"rsup\"><munit>3</munit></mlink></munit></p>";
  EXPECT_EQ(Utf8(Read(paragraph)), "a WHY ZEDPOW<2>POW and ZEDPOW<3>POW RET");
  std::u16string plain;
  ASSERT_TRUE(ReadNode(Load(paragraph), plain, 0, xml::Node()));
  EXPECT_EQ(Utf8(plain), "a WHY ZEDPOW<2>POW and ZED RET") << "the block always reads with definitions";

  // The math read mode: a formula announced, read alone, or only named.
  const struct {
    int mode;
    const char* heard;
  } modes[] = {{kMathReadAnnounced, "MATH< WHY >MATHMATH<>MATH RET"}, {kMathReadOn, "WHY RET"},
               {kMathReadOff, "MATH<>MATHMATH<>MATH RET"}};
  for (const auto& m : modes) {
    OrvaneVXR_SetMathReadMode(m.mode, 0);
    EXPECT_EQ(Utf8(Read("<p><mblock><munit>y</munit></mblock><mblock/></p>")), m.heard) << m.mode;
  }
  OrvaneVXR_SetMathReadMode(kMathReadAnnounced, 0);
}

TEST_F(NodeReader, PictureMarkupReadThroughTheReadString) {
  struct Picture {
    const char* markup;
    const char* reading;
  } cases[] = {
      // "<p/>" is read as a paragraph holding a black circle; its line end is not read.
      {"<img read_text=\"old\" read_oml=\"&lt;p/&gt;\"/>", "\xe2\x97\x8f "},
      // The markup's reading replaces read_text, without the picture words: split marks
      // go, a final black triangle goes, a formula reads as it would in the text.
      {"<img read_text=\"old\" read_oml=\"&lt;p no_return_read='1'&gt;a&lt;char&gt;HighlightSplit&lt;/char&gt;"
       "b&lt;mblock&gt;&lt;munit&gt;y&lt;/munit&gt;&lt;/mblock&gt;\xe2\x96\xb2&lt;/p&gt;\"/>",
       "abWHY "},
      {"<img read_text=\"old\" read_oml=\"&lt;p no_return_read='1'&gt;&lt;/p&gt;\"/>", "old"},  // reads as nothing
  };
  for (const Picture& c : cases) EXPECT_EQ(Utf8(Read(c.markup)), c.reading) << c.markup;

  // The reading-separation flags are off while the markup is read, and back afterwards.
  static std::uint32_t seen = 0xFFFF;
  SetReadRewriteProc([](const char16_t*, int, int, std::u16string*) -> int {
    seen = ReadSeparateFlags[0] | ReadSeparateFlags[1];
    return 0;
  });
  ReadSeparateFlags[0] = 0x1234;
  ReadSeparateFlags[1] = 0x5678;
  EXPECT_EQ(Utf8(Read("<img read_oml=\"&lt;p no_return_read='1'&gt;text&lt;/p&gt;\"/>")), "text");
  SetReadRewriteProc(nullptr);
  EXPECT_EQ(seen, 0u);
  EXPECT_EQ(ReadSeparateFlags[0], 0x1234u);
  EXPECT_EQ(ReadSeparateFlags[1], 0x5678u);
  OrvaneVXR_SetReadSeparateMode(0x000E0100);
}

TEST_F(NodeReader, PreviousCharacter) {
  const xml::Node a = Load("<a>xy<bookmark/><bookmark/><char>c</char><b/><char>d</char></a>");
  const xml::NodeList chars = a.selectNodes(std::string_view("char"));
  EXPECT_EQ(GetPreviousCharCode(chars.item(0)), u'y');
  EXPECT_EQ(GetPreviousCharCode(chars.item(1)), 0) << "an empty sibling";
  EXPECT_EQ(GetPreviousCharCode(a.firstChild()), 0) << "no sibling";
}

// The reading-replacement library beside the speech library rewrites texts.
class ReadRewriteLibrary : public ReadingFixture {
 protected:
  void PrepareFolder(const reading_test::fs::path& folder) override {
    reading_test::fs::copy_file(READ_REWRITE_PLUGIN, folder / "libReadRewrite.so");
  }
};

TEST_F(ReadRewriteLibrary, RewritesTextsWhenBound) {
  ASSERT_NE(GetReadRewriteProc(), nullptr);
  EXPECT_EQ(Utf8(Read("<a>rewrite me</a>")), "REWRITTEN");
  EXPECT_EQ(Utf8(Read("<a>keep me</a>")), "keep me") << "an empty rewrite keeps the text";
  EXPECT_EQ(Utf8(Read("<a>other</a>")), "other");
  EXPECT_EQ(Utf8(Read("<a>\xe3\x81\xaf</a>")), "\xe3\x82\x8f");
  ASSERT_EQ(OrvaneVXR_SetTextMarkReadMode(0), 1);
  EXPECT_EQ(Utf8(Read("<a>rewrite me</a>")), "REWRITTEN WITH MARKS");
  OrvaneVXR_SetTextMarkReadMode(-1);
  OrvaneTalkerDetach();
  EXPECT_EQ(GetReadRewriteProc(), nullptr) << "unbound with the library";
  ASSERT_TRUE(library_->Attach());
}

TEST_F(NodeReader, NoReadRewriteLibraryNoRewrite) {
  EXPECT_EQ(GetReadRewriteProc(), nullptr);
  EXPECT_EQ(Utf8(Read("<a>rewrite me</a>")), "rewrite me");
}

}  // namespace
