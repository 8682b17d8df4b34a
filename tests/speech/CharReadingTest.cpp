// Readings of single characters from the tables of a read-setting file and its
// ChemicalRead.txt, with the category words around operators, and the last tidying of a
// reading text.
#include "speech/CharReading.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/codetable/Glyphbank.h"
#include "platform/screenreader/RecordingBackend.h"
#include "platform/text/Encoding.h"
#include "speech/MathReadTable.h"
#include "speech/SpeechContext.h"
#include "speech/SpeechLibrary.h"

namespace {

namespace fs = std::filesystem;

// Fixture that gives a test its own folder with a small main table and a chemical one, loaded
// afresh. "N" stands in both files with different words, so the answer shows which table was
// asked, and "plus" has a line with empty readings, to be told apart from a name that has no line.
class CharReading : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(GlyphbankPack_Initialize(), 1) << GlyphbankPack_LastError(); }
  void SetUp() override {
    folder_ = fs::path(SAYVANE_TEST_OUTPUT_DIR) / "charreading";
    fs::create_directories(folder_);
    // After the name and the style come the plain, detailed and smooth readings. The read mode
    // does not follow that order: mode 0 takes the second reading ("small ex") and mode 1 the
    // first ("ex").
    Write("ReadSetting_t.txt",
          "[MathReadingCharacters]\n"
          "\"x\",,\"ex\",\"small ex\",\"x\"\n"
          "\"plus\",,\"\",\"\",\"\"\n"
          "\"N\",,\"en\",\"en\",\"en\"\n");
    Write("ChemicalRead.txt", "[MathReadingCharacters]\n\"N\",,\"nitrogen\",\"nitrogen\",\"nitrogen\"\n");
    ResetSpeechContext(folder_);
    Speech().readMode = 0;  // detailed
    // The load is given just the main file's path, so ChemicalRead.txt is written and the context
    // set to the folder beforehand.
    ASSERT_TRUE(LoadCharReadTables((folder_ / "ReadSetting_t.txt").string()));
  }
  void TearDown() override {
    // Tables and context let go of the folder before it is deleted.
    FreeCharReadTables();
    ResetSpeechContext({});
    fs::remove_all(folder_);
  }
  void Write(const char* name, const std::string& content) { std::ofstream(folder_ / name, std::ios::binary) << content; }
  fs::path folder_;
};

TEST_F(CharReading, TablesThenEntityNames) {
  EXPECT_EQ(LookupCharReading(u"x", u"", 0), u"small ex");
  Speech().readMode = 1;
  EXPECT_EQ(LookupCharReading(u"x", u"", 0), u"ex") << "the current read mode";
  EXPECT_EQ(LookupCharReading(u"N", u"", 1), u"nitrogen") << "a chemical formula asks the chemical table first";
  EXPECT_EQ(LookupCharReading(u"N", u"", 0), u"en");
  EXPECT_EQ(LookupCharReading(u"x", u"", 1), u"ex") << "not in the chemical table: the main one";
  // The fallback to an entity name puts a space on both sides, unlike a reading from a table.
  EXPECT_EQ(LookupCharReading(u"alpha", u"", 0), u" alpha ") << "in neither table: its entity name";
  EXPECT_EQ(LookupCharReading(u"Space", u"", 0), u"") << "the space reads as nothing";
  EXPECT_EQ(LookupCharReading(u"noSuchEntity", u"", 0), u"");
  EXPECT_EQ(LookupCharReading(u"plus", u"", 0), u"") << "an empty reading in the table stays empty";
}

TEST_F(CharReading, CategoryWordsAroundOperators) {
  OrvaneVXR_Initialize(0);  // reads the category option strings (defaults: " " and "")
  const tagCODEDATA* plus = FindEntity("plus", 0, 0, nullptr, 0);
  ASSERT_NE(plus, nullptr);
  // The reading is put between the two words: " " + "" + "" gives one space. With the last
  // argument false the words are left out.
  EXPECT_EQ(ReadOperatorChar(plus, "", 0, true), u" ") << "an empty reading between the default words";
  EXPECT_EQ(ReadOperatorChar(plus, "", 0, false), u"");
  const tagCODEDATA* x = FindEntity("x", 0, 0, nullptr, 0);
  ASSERT_NE(x, nullptr);
  Speech().readMode = 1;
  EXPECT_EQ(ReadOperatorChar(x, "", 0, true), u"ex") << "a letter is not wrapped: the alphabet words are not used here";
  EXPECT_EQ(ReadOperatorChar(nullptr, "", 0, true), u"");
  EXPECT_TRUE(IsParenthesisCategory(FindEntity("leftpar", 0, 0, nullptr, 0)));
  EXPECT_TRUE(IsFunctionCategory(FindEntity("sin", 0, 0, nullptr, 0)));
  EXPECT_FALSE(IsPointCategory(nullptr));
}

TEST_F(CharReading, EntitiesAreSpokenWithTheirPrefix) {
  auto backend = std::make_unique<screenreader::RecordingBackend>();
  // SetBackend takes ownership, so the plain pointer is fetched before the move and used only
  // until Shutdown.
  auto* recorder = backend.get();
  screenreader::SetBackend(std::move(backend));
  Speech().readMode = 1;
  EXPECT_EQ(OrvaneVXR_ReadEntityW(u"x", u"letter ", 1), 1);
  EXPECT_EQ(OrvaneVXR_ReadEntityA("noSuchEntity", nullptr, 0), 0);
  EXPECT_EQ(OrvaneVXR_ReadEntityA("plus", nullptr, 0), 0) << "an empty reading says nothing";
  // Three calls, one utterance: the two that returned 0 reached the backend with nothing.
  ASSERT_EQ(recorder->Utterances().size(), 1u);
  EXPECT_EQ(recorder->Utterances()[0].text, "letter ex");
  screenreader::Shutdown();
}

// Pairs are halved twice, so five spaces become three and then two, and four commas become two and
// then one. The ideographic space and the tab are trimmed at the ends like a plain space.
TEST(TidyReadText, SpacesCommasAndTrim) {
  const struct {
    std::u16string in, out;
  } cases[] = {
      {u"a    b", u"a b"},      // four spaces: one
      {u"a     b", u"a  b"},    // five: two (two passes of pairs)
      {u"a , b", u"a, b"},
      {u"a,,,,b", u"a,b"},
      {u" ", u" "},             // exactly one space stays
      {u"\u3000 a b \t", u"a b"},
      {u"1,\",\"2", u"1 , 2"},
  };
  for (const auto& c : cases) {
    std::u16string t = c.in;
    TidyReadText(t);
    EXPECT_EQ(t, c.out) << text::Utf16ToUtf8(c.in);
  }
}

}  // namespace
