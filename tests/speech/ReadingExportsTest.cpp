// The reading exports on a started library: nodes read and spoken without changing the
// caller's markup, the read-mode announcement, readings handed back as documents,
// character readings copied into callers' buffers, and the names that only answer.
#include "speech/ReadingExports.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/codetable/Glyphbank.h"
#include "platform/text/Encoding.h"
#include "platform/xml/Document.h"
#include "speech/CharReading.h"
#include "speech/MathReadMode.h"
#include "speech/ReadStrings.h"
#include "speech/SpeechLibrary.h"
#include "speech/SpeechOutput.h"
#include "tests/speech/StartedSpeechLibrary.h"

namespace {

using speech_test::StartedSpeechLibrary;

constexpr char kReadSetting[] =
    "[ReadStrings]\r\n"
    "ReadOptReadDetail=DETAIL<\r\n"
    "ReadOptReadPlain=PLAIN<\r\n"
    "ReadOptReadSmooth=SMOOTH<\r\n"
    "ReadMathStart=MATH<\r\n"
    "ReadMathEnd=>MATH\r\n"
    "ReadReturn=RET\r\n"
    "ReadTableStart=\"TABLE %ROWS*%COLS<\"\r\n"
    "ReadTableEnd=\">TABLE\"\r\n"
    "ReadTableRowInfo=\"ROW%ROW \"\r\n"
    "ReadTableCellSeparater=\"|\"\r\n"
    "[MathReadingCharacters]\r\n"
    "\"x\",,\"エックス\",\"エックス\",\"エックス\"\r\n"
    "\"x\",\"frak\",\"frak ex\",\"frak ex\",\"frak ex\"\r\n"
    "\"alpha\",,\"alpha word\",\"alpha word\",\"alpha word\"\r\n"
    "\"y\",,\"a\xF0\x9D\x94\xB5z\",\"a\xF0\x9D\x94\xB5z\",\"a\xF0\x9D\x94\xB5z\"\r\n";

class ReadingExports : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(library_.Started()); }
  xml::Document Load(const char* markup) {
    xml::Document document;
    EXPECT_TRUE(document.loadXML(std::string_view(markup)));
    return document;
  }
  StartedSpeechLibrary library_{"reading-exports", kReadSetting};
};

constexpr char kTableWithLineBreaks[] =
    "<OrvaneDocument><body>"
    "<p read_mode_option=\"1\" read_mode=\"2\">before<br/>"
    "<table><cell row=\"0\" col=\"0\"><p>1<br/>2</p></cell><cell row=\"0\" col=\"1\"><p>3<br/></p></cell></table>"
    "</p></body></OrvaneDocument>";

TEST_F(ReadingExports, ReadingLeavesTheCallersDocumentAsItWas) {
  const xml::Document document = Load(kTableWithLineBreaks);
  const std::u16string before = document.xml();
  const xml::Node paragraph = document.selectSingleNode(std::string_view("//body/p"));

  EXPECT_EQ(OrvaneVXR_ReadW(paragraph, 0, u"Line 1: ", 1), 1);
  EXPECT_EQ(OrvaneVXR_ReadA(paragraph, 0, "Line 1: ", 0), 1);
  EXPECT_EQ(OrvaneVXR_ReadA(paragraph, 0, nullptr, 1), 1);
  EXPECT_EQ(document.xml(), before) << "the cell line breaks stay in the caller's document";
  EXPECT_EQ(library_.Said().size(), 3u) << "each reading is spoken";
  EXPECT_EQ(LastReadingText(), "before RET") << "the last reading: the table gives no row count to read";

  // The copy that is read has no cell line breaks; the paragraph's own break stays.
  const xml::Node read = NodeWithoutCellLineBreaks(paragraph);
  EXPECT_FALSE(read == paragraph);
  EXPECT_EQ(read.selectNodes(std::string_view(".//cell/p/br")).length(), 0u);
  EXPECT_EQ(read.selectNodes(std::string_view("./br")).length(), 1u);
  EXPECT_EQ(read.selectNodes(std::string_view(".//cell/p")).length(), 2u);
  EXPECT_EQ(read.text(), paragraph.text());
  EXPECT_EQ(document.xml(), before);

  // Without such breaks the node itself is read, so the readings written into read
  // units land in the caller's document as before.
  const xml::Node cellless = Load("<p>a<br/><read>b</read></p>").documentElement();
  EXPECT_TRUE(NodeWithoutCellLineBreaks(cellless) == cellless);
}

TEST_F(ReadingExports, ParagraphReadAndSpokenEndToEnd) {
  // Text after a data block, a formula, a space mark and a table whose first cell has a
  // line break, in a paragraph that asks for the smooth read mode and its announcement.
  const xml::Document document = Load(
      "<OrvaneDocument><body><p read_mode_option=\"1\" read_mode=\"2\">Sum: <mblock><munit>x</munit></mblock>"
      "<char>Space</char><table row_num=\"1\" column_num=\"2\"><cell row=\"1\" col=\"1\"><p>a<br/>b</p></cell>"
      "<cell row=\"1\" col=\"2\"><p>c</p></cell></table></p></body></OrvaneDocument>");
  const xml::Node paragraph = document.selectSingleNode(std::string_view("//body/p"));
  const std::u16string block = u"\a\u0003-1,-1,-1,-1,-1,-1,-1,-1,-1,-1\a";
  paragraph.firstChild().setNodeValue(block + u"Sum: ");
  const std::u16string before = document.xml();
  OrvaneVXR_SetMathReadMode(kMathReadAnnounced, 0);
  library_.Said();

  ASSERT_EQ(OrvaneVXR_ReadW(paragraph, 0, nullptr, 1), 1);
  // The announcement goes after the block's closing BEL; the cell's line break is not
  // read; the marks reach the screen reader and the last reading as they were written.
  const std::string expected = text::Utf16ToUtf8(
      block + u"SMOOTH<Sum: MATH< エックス >MATH\a\u0005 TABLE 1*2<ROW1 ab|c|>TABLE RET");
  EXPECT_EQ(library_.Said(), std::vector<std::string>{expected});
  EXPECT_EQ(LastReadingText(), expected);
  EXPECT_EQ(document.xml(), before) << "the caller's document keeps its line break and gets no marks";
}

TEST_F(ReadingExports, NothingToReadSaysNothing) {
  OrvaneVXR_ReadTextW(u"kept", 0, 1);
  library_.Said();
  EXPECT_EQ(OrvaneVXR_ReadW(xml::Node(), 0, u"x", 1), 0);
  EXPECT_EQ(OrvaneVXR_ReadA(xml::Node(), 0, "x", 1), 0);
  EXPECT_TRUE(library_.Said().empty());
  EXPECT_EQ(LastReadingText(), "kept");
}

TEST(ReadModeAnnouncement, GoesAfterTheFirstBelBeforeText) {
  const struct {
    std::u16string text, announcement, expected;
  } cases[] = {
      // After the closing BEL of a leading data block, not after its opening one.
      {u"\a\u0003-1,-1,-1,-1,-1,-1,-1,-1,-1,-1\aabc", u"SMOOTH<",
       u"\a\u0003-1,-1,-1,-1,-1,-1,-1,-1,-1,-1\aSMOOTH<abc"},
      {u"a\a b", u"P<", u"a\aP< b"},                  // a space counts as text
      {u"\a\u0001\a\u0005x", u"P<", u"\a\u0001\a\u0005x"},  // only marks follow BELs
      {u"plain words", u"P<", u"plain words"},        // no BEL: unchanged
      {u"ends\a", u"P<", u"ends\a"},
      {u"\aabc", u"", u"\aabc"},                      // an empty announcement
  };
  for (const auto& c : cases) {
    std::u16string text = c.text;
    InsertReadModeAnnouncement(text, c.announcement);
    EXPECT_EQ(text, c.expected) << text::Utf16ToUtf8(c.text);
  }
}

TEST(ReadStringText, VoiceMarksAndDefaultBlocksGo) {
  const struct {
    std::u16string text, expected;
  } cases[] = {
      {u"\a\u0001x =\a\u0002y", u"x =y"},
      {u"a\a\u0003-1,-1,-1,-1,-1,-1,-1,-1,-1,-1\ab", u"ab"},
      {u"a\a\u00031,2,3,4,5,6,7,8,9,10\ab", u"a\a\u00031,2,3,4,5,6,7,8,9,10\ab"},  // a block with data stays
      {u"a\a\u0003-1,-1\ab", u"a\a\u0003-1,-1\ab"},  // not the default block
      {u"\a\u0005 x\a", u"\a\u0005 x\a"},
  };
  for (const auto& c : cases) EXPECT_EQ(WithoutVoiceMarksAndDefaultBlocks(c.text), c.expected) << text::Utf16ToUtf8(c.text);
}

TEST_F(ReadingExports, ReadStringsComeBackAsNewDocuments) {
  OrvaneVXR_ReadTextW(u"kept", 0, 1);
  library_.Said();
  const xml::Document document = Load(
      "<p><marray readtype=\"table\"><melem><munit>a</munit></melem></marray>"
      "<marray><melem><munit>b</munit></melem></marray></p>");
  const std::u16string before = document.xml();
  const xml::NodeList arrays = document.selectNodes(std::string_view("//marray"));

  xml::Node result;
  ASSERT_TRUE(OrvaneVXR_GetReadString(arrays.item(0), &result, 0));
  EXPECT_TRUE(result.isElementNamed(u"text"));
  EXPECT_TRUE(result.ownerDocument().documentElement() == result);
  EXPECT_FALSE(result.ownerDocument() == document);
  ASSERT_FALSE(result.lastChild().isNull());
  EXPECT_TRUE(result.lastChild().isElementNamed(u"extradata")) << "an array read as a table brings its data";

  ASSERT_TRUE(OrvaneVXR_GetReadString(arrays.item(1), &result, 0));
  EXPECT_TRUE(result.selectSingleNode(std::string_view("extradata")).isNull());
  EXPECT_TRUE(OrvaneVXR_GetReadString(document.documentElement(), nullptr, 0)) << "no place for the result";
  EXPECT_EQ(document.xml(), before) << "the extra element is made, not put into the caller's document";

  xml::Node untouched = result;
  EXPECT_FALSE(OrvaneVXR_GetReadString(xml::Node(), &untouched, 0));
  EXPECT_TRUE(untouched == result);
  EXPECT_TRUE(library_.Said().empty()) << "nothing is spoken";
  EXPECT_EQ(LastReadingText(), "kept");
  EXPECT_FALSE(ReadStringRequestRunning());
}

TEST(ReadStringRequest, FlagIsPutBackOnEveryWayOut) {
  EXPECT_FALSE(ReadStringRequestRunning());
  try {
    const ReadStringRequestScope outer;
    EXPECT_TRUE(ReadStringRequestRunning());
    {
      const ReadStringRequestScope inner;  // a picture's markup read inside a read string
    }
    EXPECT_TRUE(ReadStringRequestRunning()) << "the outer request still runs";
    throw xml::DomError(xml::DomErrorCode::NotFound, "failing reader");
  } catch (const xml::DomError&) {
  }
  EXPECT_FALSE(ReadStringRequestRunning());
}

TEST_F(ReadingExports, CharacterReadingsFitTheCallersBuffer) {
  const struct {
    const char* text;
    const char* secondKey;
    int size;
    int result;
    std::string expected;
  } cases[] = {
      {"alpha", nullptr, 4, 1, "alp"},           // three bytes and the terminator
      {"alpha", nullptr, 64, 1, "alpha word"},
      {"x", "", 64, 1, "エックス"},
      {"x", "frak", 64, 1, "frak ex"},           // the second key chooses the line
      {"x", nullptr, 4, 1, "エ"},                // whole characters only
      {"x", nullptr, 3, 1, ""},
      {"y", nullptr, 5, 1, "a"},                 // a four-byte character is not cut
      {"noSuchEntity", nullptr, 64, 0, ""},
  };
  for (const auto& c : cases) {
    char narrow[64];
    std::memset(narrow, '#', sizeof narrow);
    EXPECT_EQ(OrvaneVXR_CodeToReadStringA(c.text, c.secondKey, narrow, c.size, 0), c.result) << c.text;
    EXPECT_EQ(std::string(narrow), c.expected) << c.text << " in " << c.size;
  }

  char16_t wide[8];
  EXPECT_EQ(OrvaneVXR_CodeToReadStringW(u"alpha", nullptr, wide, 4, 0), 1);
  EXPECT_EQ(std::u16string(wide), u"alp");
  EXPECT_EQ(OrvaneVXR_CodeToReadStringW(u"y", nullptr, wide, 3, 0), 1);
  EXPECT_EQ(std::u16string(wide), u"a") << "a surrogate pair is not cut";
  EXPECT_EQ(OrvaneVXR_CodeToReadStringW(u"x", u"", wide, 8, 0), 1);
  EXPECT_EQ(std::u16string(wide), u"エックス");

  char16_t kept[4] = {u'k', u'e', u'p', 0};
  EXPECT_EQ(OrvaneVXR_CodeToReadStringW(nullptr, nullptr, kept, 4, 0), 0);
  EXPECT_EQ(std::u16string(kept), u"kep") << "a null text leaves the buffer";
  EXPECT_EQ(OrvaneVXR_CodeToReadStringW(u"x", nullptr, kept, 0, 0), 0) << "no room";
  EXPECT_EQ(OrvaneVXR_CodeToReadStringA("x", nullptr, nullptr, 8, 0), 0);
}

TEST_F(ReadingExports, CodesReadAsOperators) {
  const tagCODEDATA* plus = FindEntity("plus", 0, 0, nullptr, 0);
  const tagCODEDATA* x = FindEntity("x", 0, 0, nullptr, 0);
  ASSERT_NE(plus, nullptr);
  ASSERT_NE(x, nullptr);
  const char16_t* first = OrvaneVXR_CodeToString(plus->code);
  EXPECT_EQ(std::u16string(first), ReadOperatorChar(plus, plus->styleName, 0, true));
  EXPECT_EQ(std::u16string(OrvaneVXR_CodeToString(x->code)), u"エックス");
  EXPECT_EQ(OrvaneVXR_CodeToString(0x8141), first) << "one buffer, overwritten";
  EXPECT_EQ(std::u16string(first), (std::u16string{u'\u0081', u'\u0041'})) << "bit 15: high byte, low byte";
  EXPECT_EQ(std::u16string(OrvaneVXR_CodeToString(0x7FFF)), u"") << "no record";
  EXPECT_EQ(std::u16string(OrvaneVXR_GetMathStartText()), u"MATH<");
  EXPECT_EQ(std::u16string(OrvaneVXR_GetMathEndText()), u">MATH");
  EXPECT_EQ(OrvaneVXR_GetReadSeparateMode(), pOrvaneReadSeparateMode);
}

TEST_F(ReadingExports, StubsAnswerAndChangeNothing) {
  OrvaneVXR_ReadTextW(u"kept", 0, 1);
  library_.Said();
  const std::uint32_t flags[2] = {ReadSeparateFlags[0], ReadSeparateFlags[1]};
  const int mode = OrvaneVXR_GetReadMode();
  const struct {
    const char* name;
    int result;
    int expected;
  } cases[] = {
      {"SoundStop", SoundStop(), 0},
      {"SoundStart", SoundStart(), 0},
      {"SoundReset", SoundReset(), 0},
      {"OrvaneVXR_IsPlay", OrvaneVXR_IsPlay(), 0},
      {"OrvaneVXR_IsPause", OrvaneVXR_IsPause(), 0},
      {"OrvaneVXR_IsDoubleSpeedMode", OrvaneVXR_IsDoubleSpeedMode(), 0},
      {"OrvaneVXR_Pause", OrvaneVXR_Pause(), 0},
      {"OrvaneVXR_Resume", OrvaneVXR_Resume(), 0},
      {"OrvaneVXR_SetDefaultSettings", OrvaneVXR_SetDefaultSettings(), 0},
      {"OrvaneVXR_RestoreSettings", OrvaneVXR_RestoreSettings(1), 0},
      {"OrvaneVXR_EditHighlightSplitPars", OrvaneVXR_EditHighlightSplitPars(1), 0},
      {"OrvaneVXR_SetDoubleSpeedMode", OrvaneVXR_SetDoubleSpeedMode(1), 0},
      {"OrvaneVXR_SaveSettings", OrvaneVXR_SaveSettings(), -1},
      {"OrvaneVXR_DetailReading", OrvaneVXR_DetailReading(1), 1},
      {"OrvaneVXR_OpenTableSetting", OrvaneVXR_OpenTableSetting(1), 1},
      {"AudioClipSupport_OpenDocument", AudioClipSupport_OpenDocument("a.oml", nullptr), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.result, c.expected) << c.name;
  int dummy = 0;
  void* instance = &dummy;
  EXPECT_EQ(AudioClipSupport_GetInstance(&instance), 0);
  EXPECT_EQ(instance, nullptr);
  EXPECT_EQ(AudioClipSupport_GetInstance(nullptr), 0);

  EXPECT_EQ(ReadSeparateFlags[0], flags[0]);
  EXPECT_EQ(ReadSeparateFlags[1], flags[1]);
  EXPECT_EQ(OrvaneVXR_GetReadMode(), mode);
  EXPECT_EQ(LastReadingText(), "kept");
  EXPECT_TRUE(library_.Said().empty());
}

}  // namespace
