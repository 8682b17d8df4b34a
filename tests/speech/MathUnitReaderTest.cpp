// Math units read by the built-in readings (no formula reading definitions): base
// readings by category, scripts, fractions, roots, sums, integrals and limits, as the
// edit control's reading markup writes them.
#include "speech/MathUnitReader.h"

#include <gtest/gtest.h>

#include <string>

#include "MathReaderTestSetup.h"
#include "platform/codetable/CodeData.h"
#include "platform/text/Encoding.h"
#include "platform/xml/Document.h"

namespace {

using mathreader_test::Digit;
using mathreader_test::MathReaderTest;
using mathreader_test::Roman;

// Builds units from small markup helpers and checks them at two levels. Read sends a unit through
// ReadMathUnit and compares the finished text, while the analysis tests call AnalyseMathUnit and
// look at the record it fills: the unit's own reading, its code data and its links by kind. Read
// modes, category words and definitions are state outside these calls, so a test sets them before
// it reads. The expected strings are exact, since blanks and closing words are part of what is
// tested.
std::string Link(const std::string& type, const std::string& content) {
  return "<mlink type=\"" + type + "\">" + content + "</mlink>";
}
// The links are placed inside the unit, after its name, so the name remains the unit's own text
// and the links become its children.
std::string Entity(const std::string& category, const std::string& name, const std::string& links = "") {
  return "<munit category=\"" + category + "\" entity=\"1\">" + name + links + "</munit>";
}
std::string X(const std::string& links) { return "<munit category=\"roman\">x" + links + "</munit>"; }

// A refusal is reported as a failure here, so tests that expect one call ReadMathUnit directly.
// The last argument, 0, means the unit is not in a chemical formula.
std::u16string Read(const xml::Node& unit, int useDefinitions = 1) {
  std::u16string out;
  EXPECT_TRUE(ReadMathUnit(unit, out, useDefinitions, 0));
  return out;
}

class MathUnitReader : public MathReaderTest {};

TEST_F(MathUnitReader, BuiltInReadings) {
  // Used alone and as a superscript. Read alone with the denominator first it is "FRAC 2FRACREAD1
  // FRAC|END ", and with the numerator first "FRAC 1OVER2 FRAC|END ".
  const std::string frac12 = Entity("othersymbols", "frac", Link("upper", Digit("1")) + Link("under", Digit("2")));
  const struct {
    const char* name;
    // Scripts are read in a fixed order whatever their order in the markup: left sup, left sub,
    // upper, under, right sup, right sub. On a plain letter, upper and under are read with the
    // same words as right scripts. Sums and integrals use words of their own, and an upper limit
    // without a lower one is not read: "SUM ".
    std::string markup;
    int readMode;  // 0 detailed, 1 plain
    int fracMode;
    // A single digit or letter as superscript takes the short POW form, and 2 even drops the
    // closing word: "exPOW<2 ". A fraction there takes the longer RSUP2 form with an end word, so
    // that a listener can tell where it stops.
    std::u16string expected;
  } cases[] = {
      {"a unit without text reads a blank", "<munit/>", 1, 0, u"  "},
      {"alt text replaces the reading", "<munit category=\"roman\" alt_text=\"ALT\">x</munit>", 1, 0, u"ALT "},
      {"an empty alt text does not", "<munit category=\"roman\" alt_text=\"\">x</munit>", 1, 0, u"ex "},
      {"simple superscript", X(Link("rsup", Digit("3"))), 1, 0, u"exPOW<3>POW "},
      {"squared needs no closing word", X(Link("rsup", Digit("2"))), 1, 0, u"exPOW<2 "},
      {"a digit runs into the next", Digit("1"), 1, 0, u"1"},
      {"fraction, denominator first", frac12, 1, 0, u"FRAC 2FRACREAD1 FRAC|END "},
      {"fraction, numerator first", frac12, 1, 1, u"FRAC 1OVER2 FRAC|END "},
      {"fraction without numerator", Entity("othersymbols", "frac", Link("under", Digit("2"))), 1, 1,
       u"FRAC DEN<2>DEN FRAC|END "},
      {"fraction without denominator", Entity("othersymbols", "frac", Link("upper", Digit("1"))), 1, 1,
       u"FRAC NUM<1>NUM FRAC|END "},
      {"integral with only an upper limit", Entity("bigsymbol", "int", Link("rsup", Digit("1"))), 1, 0,
       u"INTEGRAL, "},
      {"integral with both limits", Entity("bigsymbol", "int", Link("rsub", Digit("0")) + Link("rsup", Digit("1"))), 1,
       0, u"INTEGRAL  0INTFROM1INTTO, "},
      {"integral with a lower limit", Entity("bigsymbol", "int", Link("rsub", Digit("0"))), 1, 0, u"INTEGRAL 0INTOF, "},
      {"root with index: no sign reading",
       Entity("bigsymbol", "sqrt", Link("lsup", Digit("3")) + Link("under", Digit("2"))), 1, 0, u"3ROOT<2>ROOT|END "},
      {"square root", Entity("bigsymbol", "sqrt", Link("under", Digit("2"))), 1, 0, u"SQRT 2  SQRT|END "},
      {"sum with both limits", Entity("bigsymbol", "sum", Link("under", Digit("0")) + Link("upper", Digit("9"))), 1, 0,
       u"SUM  0SUMFROM9SUMTO "},
      {"sum with a lower limit", Entity("bigsymbol", "sum", Link("under", Digit("0"))), 1, 0, u"SUM 0SUMOF "},
      {"sum with an upper limit only", Entity("bigsymbol", "sum", Link("upper", Digit("9"))), 1, 0, u"SUM "},
      {"limit", Entity("function", "lim", Link("under", Roman("x"))), 1, 0, u"LIMLIMOFex   "},
      {"superscript holding a fraction", X(Link("rsup", frac12)), 1, 1,
       u"exRIGHT:RSUP2 FRAC 1OVER2 FRAC|END  RSUP2|END "},
      {"subscript, detailed", X(Link("rsub", Digit("1"))), 0, 0, u"ex 1  "},
      {"subscript, plain", X(Link("rsub", Digit("1"))), 1, 0, u"exRIGHT:RSUB2 1 RSUB2|END "},
      {"scripts in their fixed order",
       X(Link("rsub", Digit("3")) + Link("rsup", Roman("y")) + Link("under", Digit("0")) + Link("upper", Digit("9")) +
         Link("lsub", Digit("2")) + Link("lsup", Digit("1"))),
       1, 0,
       u"exLSUP2 1 LSUP2|ENDLSUB2 2 LSUB2|ENDRSUP2 9 RSUP2|ENDRSUB2 0 RSUB2|ENDPOW<why >POWRIGHT:RSUB2 3 RSUB2|END "},
      {"second-level scripts are left to the definitions", X("<mlink type=\"rsup\" mode=\"2\">" + Digit("3") + "</mlink>"),
       1, 0, u"ex "},
      {"code 3719 says nothing, links and all", Entity("control key", "Null", Link("rsup", Digit("2"))), 1, 0, u""},
      {"an empty array has no code and reads as a blank", "<marray type=\"empty\"><melem>" + Roman("x") + "</melem></marray>",
       1, 0, u"  "},
      {"large letter", "<munit category=\"roman\" large=\"1\">x</munit>", 1, 0, u"LARGEex "},
      {"chemical entity text reads by the chemical table", Entity("chemical", "Na"), 1, 0, u"SODIUM "},
      {"other character found in the table", "<munit>\xE2\x98\x85</munit>", 1, 0, u"STAR "},
      {"other character not in the table", "<munit>\xE2\x98\x86</munit>", 1, 0, u"☆ "},
      {"a comma in a number, plain", "<munit category=\"numeric\">,</munit>", 1, 0, u","},
      {"a comma in a number, detailed: named by its record", "<munit category=\"numeric\">,</munit>", 0, 0,
       u" comma  "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both modes are set for each case, since a mode left over from the case before would change
    // the result. The same subscript is "ex 1  " in detailed mode but "exRIGHT:RSUB2 1 RSUB2|END "
    // in plain mode.
    OrvaneVXR_SetReadMode(c.readMode, 0);
    OrvaneVXR_SetFracReadMode(c.fracMode, 0);
    EXPECT_EQ(Read(Parse(c.markup)), c.expected);
  }
}

TEST_F(MathUnitReader, CategoryWordsAroundLettersAndOperators) {
  // The strings are found by position alone. Those not set here stay empty and so add nothing to a
  // reading.
  std::array<std::u16string, 12> options;
  options[0] = u"{";   // BinaryOperatorBefore
  options[1] = u"}";   // BinaryOperatorAfter
  options[10] = u"[";  // AlphabetBefore
  options[11] = u"]";  // AlphabetAfter
  SetCategoryOptionStrings(options);
  // The words close around the reading itself and the unit's trailing blank stays outside: "[ex]
  // ". In the next check LARGE lies inside them, as part of the reading.
  EXPECT_EQ(Read(Parse(Roman("x"))), u"[ex] ");
  EXPECT_EQ(Read(Parse("<munit category=\"roman\" large=\"1\">x</munit>")), u"[LARGEex] ");
  // "+" is no entity name: its record is found by its character, and read by its name.
  EXPECT_EQ(Read(Parse("<munit category=\"binary operator\">+</munit>")), u"{ plus } ");
  // Read always passes 0 for the chemical argument, so this case makes the call itself with 1.
  std::u16string out;
  EXPECT_TRUE(ReadMathUnit(Parse(Roman("x")), out, 1, 1));
  EXPECT_EQ(out, u"ex ") << "in a chemical formula a letter is no alphabet letter";
}

// The sign the classifier made part of a number keeps its text but takes its operator's
// code, so that the definitions of the operator's group can say it as a word.
TEST_F(MathUnitReader, SignOfANumberTakesItsOperatorsCode) {
  const struct {
    std::string markup;
    // Null stands for a text that finds no record: "--" is not taken for a minus although it
    // consists of minus signs.
    const char* entity;  // of the record taken, or null
  } cases[] = {
      {"<munit category=\"numeric\" entity=\"1\">-</munit>", "minus"},
      {"<munit category=\"numeric\">-</munit>", "minus"},
      {"<munit category=\"numeric\">+</munit>", "plus"},
      {"<munit category=\"numeric\">3</munit>", "3"},
      {"<munit category=\"numeric\" entity=\"1\">--</munit>", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.markup);
    tagMATHUNITDATA record;
    AnalyseMathUnit(record, Parse(c.markup), 0);
    if (c.entity == nullptr) {
      // This case ends here, as the assertion below would otherwise stop the whole test on the
      // missing record.
      EXPECT_EQ(record.codeData, nullptr);
      continue;
    }
    // An assertion rather than an expectation, because it leaves the test before the next line
    // could read through a null pointer.
    ASSERT_NE(record.codeData, nullptr);
    EXPECT_STREQ(record.codeData->entityName, c.entity);
  }
  tagMATHUNITDATA record;
  AnalyseMathUnit(record, Parse("<munit category=\"numeric\" entity=\"1\">-</munit>"), 0);
  // Code and text are separate in the record: codeData is that of minus, while the reading is
  // still the character typed.
  EXPECT_EQ(record.reading, u"-") << "its own reading stays the sign";
}

// A digit with scripts that continues a number joins the digits before it: a definition's
// blanks before it are dropped, so that 10 squared is not heard as "1 0 squared".
TEST_F(MathUnitReader, ScriptedDigitJoinsTheNumberBeforeIt) {
  // The reading for a unit with a superscript starts with a blank, and that is the blank at stake:
  // " 0 SQUARED " becomes "0 SQUARED " behind a 1 or a decimal point.
  LoadDefinitions("[MathReading:default]\n{@category==numeric;\"%DATA\"}\n\" %DATA \"\n"
                  "\" %DATA SQUARED#RSUP \"\n");
  const std::string squaredZero = "<munit category=\"numeric\">0" + Link("rsup", Digit("2")) + "</munit>";
  const struct {
    const char* name;
    // Placed in front of the scripted 0 but not read itself. It acts only as the preceding
    // sibling: a plain digit or a point lets the 0 join, while a letter or a digit with its own
    // script does not.
    std::string before;
    std::u16string expected;
  } cases[] = {
      {"after a digit", Digit("1"), u"0 SQUARED "},
      {"after a decimal point", "<munit category=\"numeric\">.</munit>", u"0 SQUARED "},
      {"alone", "", u" 0 SQUARED "},
      {"after a letter", Roman("x"), u" 0 SQUARED "},
      {"after a digit with scripts of its own", "<munit category=\"numeric\">1" + Link("rsub", Digit("2")) + "</munit>",
       u" 0 SQUARED "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const xml::Node block = Parse("<mblock>" + c.before + squaredZero + "</mblock>");
    // Only the last unit is read, so the expected text has no trace of the one before it.
    EXPECT_EQ(Read(block.lastChild()), c.expected);
  }
}

TEST_F(MathUnitReader, BaseReadingOnlyAndRefusals) {
  // The superscript is left out, and so is the trailing blank that a full reading adds.
  EXPECT_EQ(Read(Parse(X(Link("rsup", Digit("3")))), 0), u"ex") << "without definitions: the base reading only";
  // Filled beforehand to show that a refusal leaves the output as it was, both for an element that
  // is no unit and for a null node.
  std::u16string out = u"kept";
  EXPECT_FALSE(ReadMathUnit(Parse("<mblock>" + Roman("x") + "</mblock>"), out, 1, 0));
  EXPECT_FALSE(ReadMathUnit(xml::Node(), out, 1, 0));
  EXPECT_EQ(out, u"kept");
}

// A typed space in a paragraph being read (a detached copy of the paragraph) is a plain
// pause when the math-space read mode is 0; in the document's own tree it is read by its
// name, as it is in any other mode.
TEST_F(MathUnitReader, SpaceInADetachedParagraph) {
  const xml::Node paragraph = Parse("<p><munit> </munit></p>");
  // A clone has no parent, so going up from its unit ends at the paragraph. The original still
  // hangs in its document, and that alone makes the two readings differ.
  const xml::Node copy = paragraph.cloneNode(true);
  const xml::Node block = Parse("<mblock><munit> </munit></mblock>").cloneNode(true);
  // Mode 0 has to be set before the three readings below. Only the unit in the copied paragraph
  // becomes two blanks; the others are still named.
  OrvaneVXR_SetMathSpaceReadMode(0, 0);
  EXPECT_EQ(Read(copy.firstChild()), u"  ");
  EXPECT_EQ(Read(paragraph.firstChild()), u"SPACE ") << "attached: its top is the document";
  EXPECT_EQ(Read(block.firstChild()), u"SPACE ") << "a copy whose top is no paragraph";
  OrvaneVXR_SetMathSpaceReadMode(1, 0);
  EXPECT_EQ(Read(copy.firstChild()), u"SPACE ");
}

TEST_F(MathUnitReader, AnalysisTakesLinksByTypeAndLevel) {
  // Mixes links that are taken with links that are not. The second rsup replaces the first, mode 2
  // sends RSUB to the second-level field, and UPPER is taken with or without that mode. "Rsup"
  // matches no type, and the last child is passed over because it is no mlink.
  const xml::Node unit = Parse(X(Link("rsup", Digit("1")) + Link("rsup", Digit("2")) +
                                 "<mlink type=\"RSUB\" mode=\"2\">" + Digit("3") + "</mlink>" +
                                 "<mlink type=\"UPPER\" mode=\"2\">" + Digit("4") + "</mlink>" +
                                 Link("Rsup", Digit("5")) + "<other type=\"lsup\"/>"));
  tagMATHUNITDATA record;
  // Put there to show that an analysis clears what an earlier use left in the record, so one
  // record can be used again.
  record.prefix = u"stale";
  AnalyseMathUnit(record, unit, 0);
  EXPECT_EQ(record.unit, unit);
  EXPECT_EQ(record.reading, u"ex");
  EXPECT_EQ(record.prefix, u"");
  ASSERT_NE(record.codeData, nullptr);
  EXPECT_EQ(record.rightSup.text(), u"2") << "a later link of the same kind wins";
  EXPECT_EQ(record.rightSub2.text(), u"3");
  EXPECT_EQ(record.upper.text(), u"4") << "the mode of upper and under is ignored";
  // The set is a bit mask with one bit for each kind present. The two rsup links therefore give a
  // single bit, and the ignored "Rsup" and lsup add none.
  EXPECT_EQ(record.LinkSet(), kLinkRightSup | kLinkRightSub2 | kLinkUpper) << "types compare case-sensitively";
  EXPECT_EQ(record.Link(kLinkRightSub2), record.rightSub2);
  EXPECT_TRUE(record.Link(kLinkLeftSup).isNull());
  // 3 combines two bits, while Link looks up one kind at a time, so it returns a null node instead
  // of choosing between them.
  EXPECT_TRUE(record.Link(3).isNull()) << "not one bit";

  // Uses the record from above on purpose, as its links must be gone afterwards. The last argument
  // is now 1 and is kept in the record as its chemical value.
  AnalyseMathUnit(record, Parse("<marray type=\"parenthesis\"><melem>" + Roman("x") + "</melem></marray>"), 1);
  ASSERT_NE(record.codeData, nullptr);
  EXPECT_EQ(record.codeData->code, 6528);
  EXPECT_EQ(record.chemical, 1);
  EXPECT_EQ(record.LinkSet(), 0) << "a new analysis forgets the earlier links";
  EXPECT_EQ(record.reading, u" ");
}

}  // namespace
