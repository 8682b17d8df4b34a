// The speech library started on a folder of the test's own, whose read-setting file gives
// distinctive words ("POW<", "|END", "BOX<") to the reading strings and readings to the
// characters the formula tests use, so that expected readings are exact. The file has no
// formula reading definitions: every unit takes the built-in readings.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/xml/Document.h"
#include "speech/FormulaReadDefine.h"
#include "speech/SpeechContext.h"
#include "speech/SpeechLibrary.h"
#include "tests/speech/SpeechTestFolder.h"

namespace mathreader_test {

inline constexpr const char* kReadSetting =
    "\xEF\xBB\xBF[ReadStrings]\n"
    "ReadEnd=\"|END\"\n"
    "ReadRight=\"RIGHT:\"\n"
    "ReadRsup2=RSUP2\nReadRsub2=RSUB2\nReadLsup2=LSUP2\nReadLsub2=LSUB2\n"
    "ReadRsup1=\">POW\"\nReadOptRad1=\"POW<\"\n"
    "ReadOptSquared=2\nReadOptCubed=CUBED\nReadOptPrime=PRIME\nReadOptDprime=DPRIME\nReadOptTprime=TPRIME\n"
    "ReadOptOver=OVER\nReadOptFracRead=FRACREAD\n"
    "ReadOptFracDenom=\"DEN<\"\nReadOptFracDenomEnd=\">DEN\"\nReadOptFracNum=\"NUM<\"\nReadOptFracNumEnd=\">NUM\"\n"
    "ReadOptRadicalPow=\"ROOT<\"\nReadOptRadicalPow2=\">ROOT\"\n"
    "ReadOptSumFrom=SUMFROM\nReadOptSumTo=SUMTO\nReadOptSumOf=SUMOF\n"
    "ReadOptIntFrom=INTFROM\nReadOptIntTo=INTTO\nReadOptIntOf=INTOF\nReadOptLimOf=LIMOF\n"
    "MathLargeAlphabet=LARGE\n"
    "ReadTexStart=\"TEX<\"\nReadTexEnd=\">TEX\"\n"
    "ReadMathBoxStart=\"BOX<\"\nReadMathBoxEnd=\">BOX\"\nReadEmptyMathBox=EMPTYBOX\n"
    "ReadTextBoxSupStart=\"TBSUP<\"\nReadTextBoxSupEnd=\">TBSUP\"\n"
    "ReadTextBoxSubStart=\"TBSUB<\"\nReadTextBoxSubEnd=\">TBSUB\"\n"
    "ReadMathStart=\"MATH<\"\nReadMathEnd=\">MATH\"\n"
    "ReadIStart=\"I<\"\nReadIEnd=\">I\"\nReadBStart=\"B<\"\nReadBEnd=\">B\"\n"
    "ReadUStart=\"U<\"\nReadUEnd=\">U\"\nReadSStart=\"S<\"\nReadSEnd=\">S\"\n"
    "ReadSupStart=\"SUP<\"\nReadSupEnd=\">SUP\"\nReadSubStart=\"SUB<\"\nReadSubEnd=\">SUB\"\n"
    "ReadNewLine=NEWLINE\n"
    "[MathReadingCharacters]\n"
    "\"x\",,\"ex\",\"ex\",\"ex\"\n"
    "\"y\",,\"why\",\"why\",\"why\"\n"
    "\"f\",,\"ef\",\"ef\",\"ef\"\n"
    "\"n\",,\"en\",\"en\",\"en\"\n"
    "\"0\",,\"0\",\"0\",\"0\"\n\"1\",,\"1\",\"1\",\"1\"\n\"2\",,\"2\",\"2\",\"2\"\n\"3\",,\"3\",\"3\",\"3\"\n"
    "\"9\",,\"9\",\"9\",\"9\"\n"
    "\"Tab\",,\"TAB\",\"TAB\",\"TAB\"\n"
    "\"Space\",,\"SPACE\",\"SPACE\",\"SPACE\"\n"
    "\"int\",,\"INTEGRAL\",\"INTEGRAL\",\"INTEGRAL\"\n"
    "\"sum\",,\"SUM\",\"SUM\",\"SUM\"\n"
    "\"lim\",,\"LIM\",\"LIM\",\"LIM\"\n"
    "\"sqrt\",,\"SQRT\",\"SQRT\",\"SQRT\"\n"
    "\"frac\",,\"FRAC\",\"FRAC\",\"FRAC\"\n"
    "\"alpha\",,\"ALPHA\",\"ALPHA\",\"ALPHA\"\n"
    "\"\xE2\x98\x85\",,\"STAR\",\"STAR\",\"STAR\"\n";  // ★

inline constexpr const char* kChemicalRead =
    "\xEF\xBB\xBF[MathReadingCharacters]\n\"Na\",,\"SODIUM\",\"SODIUM\",\"SODIUM\"\n";

// Units as the editor stores them: a letter and a digit.
inline std::string Roman(const std::string& c) { return "<munit category=\"roman\">" + c + "</munit>"; }
inline std::string Digit(const std::string& d) { return "<munit category=\"numeric\">" + d + "</munit>"; }

class MathReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    library_.emplace(speech_test::SpeechTestFolder::PerTest("mathreader-"));
    library_->Write("ReadSetting_test.txt", kReadSetting);
    library_->Write("ChemicalRead.txt", kChemicalRead);
    ASSERT_TRUE(library_->Attach());
    OrvaneVXR_SetReadMode(1, 0);  // plain, whatever an earlier run left in the settings
  }
  void TearDown() override {
    MainFormulaDefines().Free();
    library_.reset();
    ResetSpeechContext({});
  }
  // Formula reading definitions of the test's own (sections of a read-setting file),
  // loaded as the main definitions until the test ends.
  void LoadDefinitions(const std::string& sections) {
    library_->Write("Definitions.txt", sections);
    ASSERT_TRUE(MainFormulaDefines().Load((library_->Path() / "Definitions.txt").string()));
  }
  // The first element of a document parsed from markup (white space kept, as typed).
  static xml::Node Parse(const std::string& markup) {
    xml::Document document;
    document.setPreserveWhiteSpace(true);
    EXPECT_TRUE(document.loadXML(markup)) << markup;
    return document.documentElement();
  }

  std::optional<speech_test::SpeechTestFolder> library_;
};

}  // namespace mathreader_test
