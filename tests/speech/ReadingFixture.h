// The speech library started on a folder of the test's own, whose read-setting file
// gives every reading string a distinctive text (the same in every read mode unless a
// test needs them to differ), so that expected readings are exact; documents are
// loaded as the edit control's reading markup writes them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/text/Encoding.h"
#include "platform/xml/Document.h"
#include "speech/NodeReader.h"
#include "speech/SpeechContext.h"
#include "speech/SpeechLibrary.h"
#include "tests/speech/SpeechTestFolder.h"

namespace reading_test {

namespace fs = std::filesystem;

inline constexpr char kReadSetting[] =
    "[ReadStrings]\n"
    "ReadTableStart=\"TABLE %ROWS*%COLS<\"\n"
    "ReadTableEnd=\">TABLE\"\n"
    "ReadTableRowInfo=\"ROW%ROW \"\n"
    "ReadTableColumnInfo=\"COL%COL \"\n"
    "ReadTableCellInfo=\"[%CELL r%ROW c%COL] \"\n"
    "ReadTableEmptyCell=\"(empty)\"\n"
    "ReadTableAllEmpty=\"(all empty)\"\n"
    "ReadTableCellSeparater=\"|\"\n"
    "Enter=\"ENTER\"\n"
    "ReadLongPause=\"PAUSE\"\n"
    "ReadIStart=\"I<\"\nReadIEnd=\">I\"\n"
    "ReadBStart=\"b-plain<\",\"b-detail<\",\"b-smooth<\"\nReadBEnd=\">B\"\n"
    "ReadUStart=\"U<\"\nReadUEnd=\">U\"\n"
    "ReadSStart=\"S<\"\nReadSEnd=\">S\"\n"
    "ReadSupStart=\"SUP<\"\nReadSupEnd=\">SUP\"\n"
    "ReadSubStart=\"SUB<\"\nReadSubEnd=\">SUB\"\n"
    "ReadTexStart=\"TEX<\"\nReadTexEnd=\">TEX\"\n"
    "ReadTextBoxStart=\"BOX<\"\nReadTextBoxEnd=\">BOX\"\nReadEmptyTextBox=\"EMPTYBOX\"\n"
    "ReadTextBoxSupStart=\"BSUP<\"\nReadTextBoxSupEnd=\">BSUP\"\n"
    "ReadTextBoxSubStart=\"BSUB<\"\nReadTextBoxSubEnd=\">BSUB\"\n"
    "ReadReturn=\"RET\"\nReadNewLine=\"NL\"\nReadNullLine=\"NULL\"\nReadNewPage=\"PAGE\"\n"
    "ReadMathStart=\"MATH<\"\nReadMathEnd=\">MATH\"\n"
    "ReadOptRad1=\"POW<\"\nReadRsup1=\">POW\"\n"
    "ReadOptImage=\"PICTURE\"\nReadOptImageAlt=\"PICTURE:\"\n"
    "[MathReadingCharacters]\n"
    "\"alpha\",,\"ALPHA\",\"ALPHA-D\",\"ALPHA-S\"\n"
    "\"singleendquartation\",,\"QUOTE\",\"QUOTE\",\"QUOTE\"\n"
    "\"period\",,\".\",\".\",\".\"\n"
    "\"y\",,\"WHY\",\"WHY\",\"WHY\"\n"
    "\"z\",,\"ZED\",\"ZED\",\"ZED\"\n"
    "\"2\",,\"2\",\"2\",\"2\"\n\"3\",,\"3\",\"3\",\"3\"\n";

class ReadingFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    library_.emplace(speech_test::SpeechTestFolder::PerTest("reading-"));
    library_->Write("ReadSetting_test.txt", kReadSetting);
    PrepareFolder(library_->Path());
    ASSERT_TRUE(library_->Attach());
    OrvaneVXR_Initialize(0);
    ASSERT_EQ(OrvaneVXR_GetReadMode(), 1) << "plain reading unless a test says otherwise";
  }

  void TearDown() override {
    OrvaneVXR_SetReturnReadMode(1, 0);
    library_.reset();
  }

  // A test may put more files beside the library before it starts.
  virtual void PrepareFolder(const fs::path&) {}

  // Loads one element of markup; the document lives in the fixture. With preserve, text
  // nodes of blanks only are kept (an empty cell's unit holds one space).
  xml::Node Load(std::string_view markup, bool preserve = false) {
    doc_ = xml::Document();
    doc_.setPreserveWhiteSpace(preserve);
    EXPECT_TRUE(doc_.loadXML(markup)) << markup;
    return doc_.documentElement();
  }

  // The reading of the markup's root element by the node reader, with definitions.
  std::u16string Read(std::string_view markup) {
    std::u16string text;
    EXPECT_TRUE(ReadNode(Load(markup), text, 1, xml::Node()));
    return text;
  }

  static std::string Utf8(std::u16string_view text) { return text::Utf16ToUtf8(text); }

  std::optional<speech_test::SpeechTestFolder> library_;
  xml::Document doc_;
};

}  // namespace reading_test
