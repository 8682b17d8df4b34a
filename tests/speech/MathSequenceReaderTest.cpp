// Sequences of a math block read element by element (units, boxes with their box links,
// TeX runs, spans, annotations, ruby, pauses), the inline content of boxes, the split of
// a reading at Tab units into the entries of a holder, and derivative marks.
#include "speech/MathSequenceReader.h"

#include <gtest/gtest.h>

#include <string>

#include "MathReaderTestSetup.h"
#include "platform/text/Encoding.h"
#include "platform/xml/Document.h"
#include "platform/xml/NodeList.h"
#include "speech/MathReadMode.h"
#include "speech/NodeReader.h"

namespace {

using mathreader_test::Digit;
using mathreader_test::MathReaderTest;
using mathreader_test::Roman;

// Builds short markup fragments, reads them with ReadMathSequence and compares the result with an
// exact expected string, blanks and tag words included. ReadSequence supplies an empty output and,
// unless a test passes one, a null holder; tests that need a filled output or ReadMathInline call
// the reader themselves. Read modes and definitions are held outside the call, so they must be set
// before the reading they should affect. Several tests serialise the markup before and after,
// because the marks and links made while reading must not reach the caller's tree.
std::string Entity(const std::string& name) { return "<munit category=\"control key\" entity=\"1\">" + name + "</munit>"; }

// The buffer starts empty, so a result holds this one reading alone. The holder is a node handle:
// entries filled in during the reading are seen by the test through its own handle.
std::u16string ReadSequence(const xml::Node& element, const xml::Node& holder = xml::Node()) {
  std::u16string out;
  ReadMathSequence(element, out, 0, holder);
  return out;
}

class MathSequenceReader : public MathReaderTest {};

// Letters bring their own trailing blank and digits do not, which decides the blanks expected: x,
// pause, y gives "ex ", one blank and "why ", while 1, 2, x gives "12ex ".
TEST_F(MathSequenceReader, ElementsOfASequence) {
  const struct {
    const char* name;
    // A box counts as empty when it holds nothing but blank units, white space and comments;
    // EMPTYBOX then replaces the BOX frame. One letter or some real text keeps the frame, and then
    // the blank units are read too, as in "SPACE ex ". An array also keeps the frame, although it
    // says nothing itself.
    std::string content;
    // A pause depends on where it stands: one blank in the sequence itself, but commas inside a
    // box, one for the short type and two for a pause without a type.
    std::u16string expected;
  } cases[] = {
      {"a pause is one blank", Roman("x") + "<pause/>" + Roman("y"), u"ex  why "},
      {"digits run together", Digit("1") + Digit("2") + Roman("x"), u"12ex "},
      {"TeX run", "<tex>\\alpha</tex>", u"TEX<\\alpha>TEX"},
      {"spans: silent and html say nothing, others as annotations",
       "<span silent=\"1\">A</span><span type=\"html\">B</span><span silent=\"0\">C</span><span yomi=\"Y\">D</span>",
       u"CY"},
      {"an annotation says its reading as written", "<yomi yomi=\"よみ\">読</yomi><yomi>" + Roman("x") + "</yomi>",
       u"よみex "},
      {"ruby reads its base", "<ruby><rb>漢</rb><rt>かん</rt></ruby><ruby><rt>x</rt></ruby>", u"漢"},
      {"other elements and text say nothing", "text<unknown>" + Roman("x") + "</unknown>", u""},
      {"a box of blanks is empty",
       "<box>" + Entity("Space") + Entity("HalfSpace") + Entity("Comma") + "<munit>\u3000</munit><munit> </munit></box>",
       u"EMPTYBOX"},
      {"a box without children is empty", "<box/>", u"EMPTYBOX"},
      {"a box with more than blanks", "<box>" + Entity("Space") + Roman("x") + "</box>", u"BOX<SPACE ex >BOX"},
      {"a box holding text is not empty", "<box>\n  abc" + Entity("Space") + "</box>", u"BOX<\n  abcSPACE >BOX"},
      {"white space and comments are no content", "<box>\n<!-- c -->" + Entity("Space") + "\n</box>", u"EMPTYBOX"},
      {"pauses inside a box", "<box>" + Roman("x") + "<pause type=\"short\"/>" + Roman("y") + "<pause/></box>",
       u"BOX<ex ,why ,,>BOX"},
      {"an array in inline content says nothing", "<box><marray><melem>" + Roman("x") + "</melem></marray></box>",
       u"BOX<>BOX"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadSequence(Parse("<mblock>" + c.content + "</mblock>")), c.expected);
  }
}

// A unit directly followed by a factor is marked so for the definitions while it is
// read (a root must then be closed); the caller's formula is not changed.
TEST_F(MathSequenceReader, UnitFollowedByAFactorIsMarkedForTheDefinitions) {
  // The rule in braces applies when the unit is marked as followed by a factor, the last line
  // otherwise. %UNDER takes the reading of the under link, here 2, so a case shows either
  // CLOSED(2) or ROOT(2).
  LoadDefinitions("[MathReading:sqrt]\n{@followed_by==factor;\"CLOSED(%UNDER)\"}\n\"ROOT(%UNDER)\"\n");
  const std::string root = "<munit category=\"bigsymbol\" entity=\"1\">sqrt<mlink type=\"under\">" + Digit("2") +
                           "</mlink></munit>";
  // Stops inside the entity_text value, so each case must supply the name, the closing quote and
  // the rest of the unit. The vert case adds a rightpar attribute as well, and is read as a
  // closing sign.
  const std::string parenthesis = "<munit category=\"parenthesis\" entity=\"1\" entity_text=\"";
  const struct {
    const char* name;
    std::string after;
    std::u16string expected;
  } cases[] = {
      {"a letter", Roman("x"), u"CLOSED(2)ex "},
      {"a digit", Digit("3"), u"CLOSED(2)3"},
      {"an opening parenthesis", parenthesis + "leftpar\">leftpar</munit>", u"CLOSED(2) leftpar  "},
      {"an array", "<marray type=\"empty\"><melem>" + Roman("x") + "</melem><melem/></marray>", u"CLOSED(2)"},
      {"an operator", "<munit category=\"binary operator\">+</munit>", u"ROOT(2) plus  "},
      {"a relation", "<munit category=\"relative operator\">=</munit>", u"ROOT(2) equal  "},
      {"a closing parenthesis", parenthesis + "rightpar\">rightpar</munit>", u"ROOT(2) rightpar  "},
      {"a closing bar", parenthesis + "vert\" rightpar=\"vert\">vert</munit>", u"ROOT(2) vert  "},
      {"a unit of no known category", "<munit>x</munit>", u"ROOT(2)ex "},
      {"nothing", "", u"ROOT(2)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const xml::Node block = Parse("<mblock>" + root + c.after + "</mblock>");
    // Taken before the first reading; a later snapshot could already contain a mark left behind
    // and the comparison would then prove nothing.
    const std::u16string before = block.xml();
    // Only the start is compared, because the array case goes on with a reading of its own that
    // this test does not fix. The start is enough to tell CLOSED from ROOT.
    EXPECT_TRUE(ReadSequence(block).starts_with(c.expected)) << text::Utf16ToUtf8(ReadSequence(block));
    EXPECT_EQ(block.xml(), before);
  }
}

TEST_F(MathSequenceReader, InlineContentOfABox) {
  // The mlink stands directly in the box, not in a unit, and its 1 leaves no trace between "zz"
  // and "ex ". A char with a known name gives its reading, while the unknown zz is written as it
  // stands.
  const xml::Node block = Parse(
      "<mblock><box><i>a</i><b>b</b><u>c</u><s>d</s><tex>e</tex><sup>f</sup><sub>g</sub><br/>"
      "<char>alpha</char><char>zz</char><mlink type=\"rsup\">" +
      Digit("1") + "</mlink>" + Roman("x") + "</box></mblock>");
  xml::Node box = block.firstChild();
  // The reference is added through the tree, since an undeclared entity in the markup would make
  // it ill-formed. The box handle refers to the node inside block, so reading block ends with
  // ALPHA.
  box.appendChild(box.ownerDocument().createEntityReference("alpha"));
  EXPECT_EQ(ReadSequence(block), u"BOX<I<a>IB<b>BU<c>US<d>STEX<e>TEXSUP<f>SUPSUB<g>SUBNEWLINEALPHAzzex ALPHA>BOX");
}

// Unlike the sequence reading, which says a yomi as written, the inline reading turns it into
// full-width katakana and sets it in angle brackets, unless accent_control is 0. Brackets already
// around the text are dropped first, so they are not doubled. The rt of a ruby gets the brackets
// but stays hiragana.
TEST_F(MathSequenceReader, AnnotationsAndRubyInline) {
  const struct {
    const char* name;
    std::string content;
    std::u16string expected;
  } cases[] = {
      {"normalised, in angle brackets", "<yomi yomi=\"＜よみ＞\">読</yomi>", u"<ヨミ>"},
      {"without accent control", "<yomi yomi=\"よみ\" accent_control=\"0\">読</yomi>", u"ヨミ"},
      {"a span with a reading", "<span yomi=\"ｶﾞ\">読</span>", u"<ガ>"},
      {"a span without one says nothing", "<span>読</span>", u""},
      {"an empty reading: the content", "<yomi yomi=\"\">読</yomi>", u"読"},
      {"ruby read for its reading", "<ruby type=\"yomi\"><rb>漢</rb><rt>かん</rt></ruby>", u"<かん>"},
      {"ruby read for its reading, without one: its base", "<ruby type=\"yomy\"><rb>漢</rb></ruby>", u"漢"},
      {"ruby read for its base", "<ruby><rb>漢</rb><rt>かん</rt></ruby>", u"漢"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const xml::Node box = Parse("<box>" + c.content + "</box>");
    std::u16string out;
    // Called directly on the box, so the expected texts carry no BOX frame.
    ReadMathInline(box, out, 0);
    EXPECT_EQ(out, c.expected);
  }
}

TEST_F(MathSequenceReader, NestedBlockFramedByMathReadMode) {
  const xml::Node block = Parse("<mblock><box><mblock>" + Roman("x") + "</mblock></box></mblock>");
  EXPECT_EQ(ReadSequence(block), u"BOX<ex >BOX");
  // The mode stays in force for later calls, so the unframed reading has to be checked first. Only
  // the inner block gets the MATH frame; the outer one, which is the element being read, does not.
  OrvaneVXR_SetMathReadMode(kMathReadAnnounced, 0);
  EXPECT_EQ(ReadSequence(block), u"BOX<MATH< ex >MATH>BOX");
}

// A box link is read as the script of the unit it names, whatever quotes its id holds;
// the caller's document never sees the temporary link.
TEST_F(MathSequenceReader, BoxLinksBecomeScriptsOfTheirUnit) {
  const struct {
    const char* name;
    // These go into the markup unescaped: a double quote in an id must be written as an entity,
    // and linkExtra needs its leading blank to stand apart from the attribute before it.
    std::string unitId, linkId, linkExtra;
    std::u16string box;
    // False when the link is used up by its box, so that its 3 is heard once as a power and not a
    // second time behind the box.
    bool blinkRead;
  } cases[] = {
      {"plain id", "1", "1", "", u"BOX<exPOW<3>POW >BOX", true},
      {"id with an apostrophe", "it's", "it's", "", u"BOX<exPOW<3>POW >BOX", true},
      {"id with both quotes", "a'b&quot;c", "a'b&quot;c", "", u"BOX<exPOW<3>POW >BOX", true},
      {"quotes cannot widen the selection", "1", "1' or '1'='1", "", u"BOX<ex >BOX", true},
      {"no unit of that id", "1", "2", "", u"BOX<ex >BOX", true},
      {"not read again after the box", "1", "1", " no_read=\"1\"", u"BOX<exPOW<3>POW >BOX", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const xml::Node block =
        Parse("<mblock><box><munit category=\"roman\" box_link_id=\"" + c.unitId + "\">x</munit><blink type=\"rsup\"" +
              c.linkExtra + " box_link_id=\"" + c.linkId + "\">" + Digit("3") + "</blink></box></mblock>");
    // The whole document is kept, not just the block, so that a temporary link left anywhere in it
    // would show.
    const std::u16string before = block.ownerDocument().xml();
    std::u16string expected = c.box;
    // The reading after the box is expected only for a link of kind 2. It also comes when no unit
    // took the link: linkId 2 with unitId 1 gives "BOX<ex >BOX" and then "TBSUP<3>TBSUP".
    if (c.blinkRead && BlinkKind(block.selectSingleNode("box/blink")) == 2) expected += u"TBSUP<3>TBSUP";
    EXPECT_EQ(ReadSequence(block), expected);
    EXPECT_EQ(block.ownerDocument().xml(), before);
  }
}

TEST_F(MathSequenceReader, TabsSplitTheReadingIntoHolderEntries) {
  const std::string content = Digit("1") + Entity("Tab") + Digit("2") + Entity("Tab") + Digit("3");
  const xml::Node row = Parse("<melem>" + content + "</melem>");
  // Flattens the entries to id.sub_id=text, so one comparison covers their number, order,
  // numbering and text. A missing sub_id shows as nothing after the point, as in "7.=1ex ;".
  const auto entries = [](const xml::Node& holder) {
    std::u16string list;
    for (const xml::Node& e : holder.selectNodes("element")) {
      list += e.getAttribute(u"element_id") + u"." + e.getAttribute(u"sub_id") + u"=" + e.text() + u";";
    }
    return list;
  };
  // With text already in the output, the first entry must still begin where this reading begins:
  // it is "1", not "before 1".
  for (const char16_t* prefix : {u"", u"before "}) {
    // Made anew in each pass because the reading changes it. The one entry given, 4.1, takes the
    // first part; the two Tabs add 4.2 and 4.3, with the same element_id and the sub_id counted
    // on.
    const xml::Node holder = Parse("<read><element element_id=\"4\" sub_id=\"1\"/></read>");
    std::u16string out = prefix;
    ReadMathSequence(row, out, 0, holder);
    EXPECT_EQ(out, std::u16string(prefix) + u"1TAB 2TAB 3");
    EXPECT_EQ(entries(holder), u"4.1=1;4.2=2;4.3=3;") << "the Tabs' own readings belong to no entry";
  }
  const xml::Node single = Parse("<read><element element_id=\"7\"/></read>");
  EXPECT_EQ(ReadSequence(Parse("<melem>" + Digit("1") + Roman("x") + "</melem>"), single), u"1ex ");
  EXPECT_EQ(entries(single), u"7.=1ex ;") << "without Tabs the last entry takes the whole reading";
  const xml::Node empty = Parse("<read>text</read>");
  EXPECT_EQ(ReadSequence(row, empty), u"1TAB 2TAB 3");
  EXPECT_EQ(empty.xml(), u"<read>text</read>") << "no entry to split into";
}

TEST_F(MathSequenceReader, DerivativesAreMarkedOnTheirUnit) {
  // The unit is left open, so that each use below can either close it or add a second link first.
  // It is an f whose superscript is n in parentheses.
  const std::string derivative =
      "<munit category=\"roman\" italic=\"1\" uniform_position=\"1\">f<mlink type=\"rsup\">"
      "<munit category=\"parenthesis\" type=\"simple\" entity=\"1\" entity_text=\"leftpar\">leftpar</munit>"
      "<munit category=\"roman\" italic=\"1\">n</munit>"
      "<munit category=\"parenthesis\" entity=\"1\" entity_text=\"rightpar\">rightpar</munit></mlink>";
  const xml::Node marked = Parse("<mblock><box>" + derivative + "</munit></box></mblock>");
  const std::u16string before = marked.xml();
  // The returned text does not matter here. This check must precede the direct call of
  // MarkDerivatives, which does write the type into the tree it is given.
  ReadSequence(marked);
  EXPECT_EQ(marked.xml(), before) << "reading marks its own copy only";
  EXPECT_TRUE(MarkDerivatives(marked.firstChild()));
  EXPECT_EQ(marked.selectSingleNode("box/munit").getAttribute(u"type"), u"derivation");
  // The extra subscript is all that differs from the marked unit, and it is enough for the unit to
  // be refused and left without a type.
  const xml::Node twoLinks =
      Parse("<mblock><box>" + derivative + "<mlink type=\"rsub\">" + Digit("1") + "</mlink></munit></box></mblock>");
  EXPECT_FALSE(MarkDerivatives(twoLinks.firstChild()));
  EXPECT_FALSE(twoLinks.selectSingleNode("box/munit").hasAttribute(u"type"));
}

}  // namespace
