// What the edit control says by itself, heard through the recording screen-reader
// backend: a document loaded into a control window, the caret moved through it by
// character, word and line, and the readings on request, with the read-setting files the
// product ships, in Japanese and English.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "editctl/base/UiLanguage.h"
#include "editctl/model/CharNode.h"
#include "editctl/model/LineBlock.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/PrivateMessages.h"
#include "editctl/window/SpokenTexts.h"
#include "platform/text/Encoding.h"
#include "platform/win/VirtualKeys.h"
#include "speech/ReadSettingCommands.h"
#include "speech/SpeechLibrary.h"
#include "tests/editctl/window/EditControlFixture.h"
#include "tests/editctl/window/SpeakingControlFixture.h"
#include "tests/speech/SpeechTestFolder.h"

namespace {

using Said = std::vector<std::string>;

class SpokenTexts : public SpeakingControl<EditControlFixture> {
 public:
  static void SetUpTestSuite() { OpenLibrary("spokentexts"); }

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SpeakingControl::SetUp());
    speech_test::Said();
  }

  static void Use(const char16_t* file) {
    ASSERT_TRUE(OrvaneVXR_ReadTableSelect(nullptr, file));
    speech_test::Said();
  }

  // Loads the paragraphs and forgets what the load said.
  void LoadQuietly(const std::string& paragraphs) {
    Load(paragraphs);
    speech_test::Said();
  }

  // What the control says when the caret arrives at (line, flat) by the command.
  Said Arrive(int line, int flat, int command, bool byWord = false) {
    CCharNode* node = Node(line, flat);
    EXPECT_NE(node, nullptr) << line << "," << flat;
    c_->SetSelection(node, node, 0, 0);
    speech_test::Said();
    c_->ReadAloud(command, byWord, false);
    return speech_test::Said();
  }

  // Sends a message to the control and gives what it said meanwhile.
  Said Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    speech_test::Said();
    SendMessageW(control_, message, wParam, lParam);
    return speech_test::Said();
  }

  void Select(int caretLine, int caretFlat, int anchorLine, int anchorFlat) {
    c_->SetSelection(Node(caretLine, caretFlat), Node(anchorLine, anchorFlat), 0, 0);
  }

};

constexpr const char16_t* kJapanese = u"ReadSetting_日本語.txt";
constexpr const char16_t* kEnglish = u"ReadSetting_English.txt";

// A line of text and a formula (x squared plus one half), an empty line, a line of text
// and two formula lines (the nth root of 8; y with a left superscript). Flat positions of the first line:
//   0 a  1 b  2 blank  3 1  4 2  5 blank  6 x  7 2 (superscript)  8 placeholder
//   9 +  10 fraction  11 1 (numerator)  12 placeholder  13 2 (denominator)
//   14 placeholder  15 line end
// and of the fourth (the nth root of 8): 0 root  1 n (index)  2 placeholder  3 8 (radicand)
//   4 placeholder  5 line end; and of the last (y with a left superscript 3): 0 y  1 3
//   2 placeholder.
constexpr const char* kDocument =
    "<p>ab 12 <mblock><munit>x<mlink type=\"rsup\"><munit>2</munit></mlink></munit><munit>+</munit>"
    "<munit entity=\"1\">frac<mlink type=\"upper\"><munit>1</munit></mlink><mlink type=\"under\"><munit>2</munit>"
    "</mlink></munit></mblock></p><p/><p>cd</p>"
    "<p><mblock><munit entity=\"1\">sqrt<mlink type=\"lsup\"><munit>n</munit></mlink><mlink type=\"under\">"
    "<munit>8</munit></mlink></munit></mblock></p>"
    "<p><mblock><munit>y<mlink type=\"lsup\"><munit>3</munit></mlink></munit></mblock></p>";

// Where the caret arrives, by which command, and what is heard in Japanese and English.
struct Heard {
  int line;
  int flat;
  int command;
  bool byWord;
  const char* japanese;
  const char* english;
};

void ExpectHeard(SpokenTexts& t, const Heard* cases, std::size_t count);

TEST_F(SpokenTexts, CaretMovingByCharacterSaysWhatItReaches) {
  LoadQuietly(kDocument);
  const Heard cases[] = {
      {0, 0, VK_RIGHT, false, "a", "a"},
      {0, 2, VK_RIGHT, false, "スペース", "space"},
      {0, 3, VK_RIGHT, false, "1", "1"},
      // Onto a letter with its exponent: both, as a move over it passes the exponent.
      {0, 6, VK_RIGHT, false, "エックス の 2じょう", "x to the power 2,"},
      // Into a superscript from its left: the part, then the character.
      {0, 7, VK_RIGHT, false, "エックス の 右上添え字 2", "x superscript 2"},
      // Onto the placeholder that closes it: the part's end.
      {0, 8, VK_RIGHT, false, "エックス 右上添え字終わり", "x end superscript"},
      {0, 9, VK_RIGHT, false, "プラス", "plus"},
      {0, 10, VK_RIGHT, false, "分数", "fraction"},
      {0, 11, VK_RIGHT, false, "分子 1", "numerator 1"},
      {0, 12, VK_RIGHT, false, "分子終わり", "end numerator"},
      {0, 13, VK_RIGHT, false, "分母 2", "denominator 2"},
      {0, 14, VK_RIGHT, false, "分母終わり", "end denominator"},
      {0, 15, VK_RIGHT, false, "行末", "end of line"},
      {1, 0, VK_RIGHT, false, "空行", "blank line"},
      // Back onto a closing placeholder from its right: the part the caret is in.
      {0, 12, VK_LEFT, false, "分子", "numerator"},
      {0, 8, VK_LEFT, false, "エックス の 右上添え字", "x superscript"},
      {0, 11, VK_LEFT, false, "1", "1"},
      // Back onto a line's end from the next line: silence replaces the last reading.
      {0, 15, VK_LEFT, false, "", ""},
      // The root's index is named as such, and left with its own words, each in the
      // language of the read-setting file (the joiner above included).
      {3, 1, VK_RIGHT, false, "累乗根の指数 エヌ", "root index n"},
      {3, 2, VK_RIGHT, false, "乗根の指数終わり", "end root index"},
      {3, 3, VK_RIGHT, false, "ルートの中 8", "radicand 8"},
      {3, 4, VK_RIGHT, false, "ルートの中終わり", "end radicand"},
      {4, 2, VK_RIGHT, false, "ワイ の左上終了", "y end left superscript"},
  };
  ExpectHeard(*this, cases, std::size(cases));
}

// Brackets around one row, as \left( ... \right) makes them: the caret hears each
// bracket as the line reading says it, never the words of a matrix or a determinant, and
// the scripts as the closing bracket's. Flat positions: 0 (  1 x  2 +  3 1  4 row end
// 5 )  6 2 (superscript)  7 placeholder  8 =  9 |  10 a  11 row end  12 |  13 +
// 14 norm  15 v  16 row end  17 norm  18 [  19 0  20 ,  21 1  22 row end  23 )
// 24 y (an evaluation bar: no opening bracket)  25 row end  26 |  27 line end.
TEST_F(SpokenTexts, CaretOnBracketsAroundOneRowSaysTheBrackets) {
  LoadQuietly(
      "<p><mblock><marray type=\"parenthesis\"><melem><munit>x</munit><munit entity=\"1\">plus</munit><munit>1</munit>"
      "</melem><mlink type=\"rsup\"><munit>2</munit></mlink></marray><munit entity=\"1\">equal</munit>"
      "<marray type=\"vert\"><melem><munit>a</munit></melem></marray><munit entity=\"1\">plus</munit>"
      "<marray type=\"norm\"><melem><munit>v</munit></melem></marray>"
      "<marray type=\"bracket\" rightpar=\"parenthesis\"><melem><munit>0</munit><munit entity=\"1\">comma</munit>"
      "<munit>1</munit></melem></marray>"
      "<marray type=\"empty\" rightpar=\"vert\"><melem><munit>y</munit></melem></marray></mblock></p>");
  const Heard cases[] = {
      {0, 0, VK_LEFT, false, "かっこ", "open paren"},
      // The row's end and the closing bracket both stand at the closing bracket.
      {0, 4, VK_RIGHT, false, "かっことじ", "close paren"},
      {0, 5, VK_RIGHT, false, "かっことじ", "close paren"},
      {0, 6, VK_RIGHT, false, "かっことじ の 右上添え字 2", "close paren superscript 2"},
      {0, 7, VK_RIGHT, false, "かっことじ 右上添え字終わり", "close paren end superscript"},
      // Bars as an absolute value and a norm, whose ends are named.
      {0, 9, VK_RIGHT, false, "絶対値", "absolute value of"},
      {0, 12, VK_RIGHT, false, "絶対値終わり", "end absolute value"},
      {0, 14, VK_RIGHT, false, "ノルム", "norm of"},
      {0, 17, VK_LEFT, false, "ノルム終わり", "end norm"},
      // A half-open interval: each bracket of its own kind.
      {0, 18, VK_RIGHT, false, "大かっこ", "open bracket"},
      {0, 23, VK_RIGHT, false, "かっことじ", "close paren"},
      // An evaluation bar has no opening bracket: its start reads what it holds.
      {0, 24, VK_RIGHT, false, "ワイ 縦棒", "y vertical bar"},
      {0, 26, VK_RIGHT, false, "縦棒", "vertical bar"},
  };
  ExpectHeard(*this, cases, std::size(cases));
}

TEST_F(SpokenTexts, CaretMovingByWordSaysTheWordThatBeginsThere) {
  LoadQuietly(kDocument);
  const Heard cases[] = {
      {0, 0, VK_RIGHT, true, "ab", "ab"},
      {0, 3, VK_RIGHT, true, "12", "12"},
      // A formula word: each code by its reading, no two readings run together.
      {0, 6, VK_RIGHT, true, "x プラス 2 ぶんの 1", "x plus 1 over 2"},
      // Not a word start: the character alone.
      {0, 1, VK_RIGHT, true, "b", "b"},
      {2, 0, VK_LEFT, true, "cd", "cd"},
  };
  ExpectHeard(*this, cases, std::size(cases));
}

TEST_F(SpokenTexts, CaretMovingByLineReadsTheLine) {
  LoadQuietly(kDocument);
  const Heard cases[] = {
      {0, 0, VK_DOWN, false, "ab 12 エックス の 2じょう プラス 2 ぶんの 1 改行",
       "ab 12 x squared plus 1 over 2 new line"},
      {1, 0, VK_DOWN, false, "空行", "blank line"},  // a line with nothing on it, as the whole document says it
      {2, 0, VK_UP, false, "cd 改行", "cd new line"},
      // A formula line, from a caret anywhere on it.
      {3, 0, VK_DOWN, false, "エヌ じょうこん 8 改行", "nth root of 8 new line"},
      {3, 5, VK_HOME, false, "", ""},
      // Up or down into a structure: the part the caret is in.
      {3, 1, VK_UP, false, "累乗根の指数", "root index"},
      {0, 13, VK_DOWN, false, "分母", "denominator"},
      // A click reads from the top-level node that holds the caret, a click on the line's
      // end from the line's start.
      {0, 11, VK_LBUTTON, false, "2 ぶんの 1 改行", "1 over 2 new line"},
      {2, 2, VK_LBUTTON, false, "cd 改行", "cd new line"},
  };
  ExpectHeard(*this, cases, std::size(cases));
}

TEST_F(SpokenTexts, LineReadingStartsAtTheWrappedRowOfTheCaret) {
  LoadQuietly(kDocument);
  // The first line wrapped before its "1" (layout leaves these row starts).
  c_->lines.GetItem(0)->rowStarts = {0, 3, 16};
  EXPECT_EQ(Arrive(0, 4, VK_DOWN), Said{"12 エックス の 2じょう プラス 2 ぶんの 1 改行"});
  EXPECT_EQ(Arrive(0, 3, VK_HOME), Said{"12 エックス の 2じょう プラス 2 ぶんの 1 改行"});
  // A click reads from where it lands.
  EXPECT_EQ(Arrive(0, 4, VK_LBUTTON), Said{"2 エックス の 2じょう プラス 2 ぶんの 1 改行"});
}

void ExpectHeard(SpokenTexts& t, const Heard* cases, std::size_t count) {
  for (const char16_t* language : {kJapanese, kEnglish}) {
    SpokenTexts::Use(language);
    for (std::size_t k = 0; k < count; ++k) {
      const Heard& c = cases[k];
      SCOPED_TRACE(testing::Message() << "line " << c.line << " flat " << c.flat << " command " << c.command
                                      << (c.byWord ? " by word" : "") << (language == kEnglish ? " English" : ""));
      const Said said = t.Arrive(c.line, c.flat, c.command, c.byWord);
      const std::string expected = language == kJapanese ? c.japanese : c.english;
      if (c.command == VK_HOME && expected.empty()) {
        EXPECT_TRUE(said.empty());
      } else {
        EXPECT_EQ(said, Said{expected});
      }
    }
  }
}

TEST_F(SpokenTexts, CommandsOutsideTheTableSayNothing) {
  LoadQuietly(kDocument);
  c_->SetSelection(Node(0, 15), Node(0, 15), 0, 0);
  speech_test::Said();
  for (int command : {-1, 0, 2, 33, 34, 41, 255}) {
    EXPECT_EQ(c_->ReadAloud(command, false, false), 0) << command;
  }
  EXPECT_TRUE(speech_test::Said().empty());
  // Home answers 1 even when the caret starts no row; End speaks only on the line's end.
  c_->SetSelection(Node(0, 3), Node(0, 3), 0, 0);
  EXPECT_EQ(c_->ReadAloud(VK_HOME, false, false), 1);
  EXPECT_EQ(c_->ReadAloud(VK_END, false, false), 0);
  EXPECT_TRUE(speech_test::Said().empty());
  c_->SetSelection(Node(0, 15), Node(0, 15), 0, 0);
  EXPECT_EQ(c_->ReadAloud(VK_END, false, false), 0);
  EXPECT_EQ(speech_test::Said(), Said{"行末"});
}

// A table reading that takes every move it is offered.
std::vector<int> offeredToTable;
int TakeEveryMove(CCharNode*, int command) {
  offeredToTable.push_back(command);
  return 1;
}

TEST_F(SpokenTexts, TableReadingIsOfferedTheMoveFirst) {
  LoadQuietly(kDocument);
  const TableReadingHook previous = SetTableReadingHook(TakeEveryMove);
  offeredToTable.clear();
  for (int command : {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN}) {
    c_->SetSelection(Node(0, 3), Node(0, 3), 0, 0);
    EXPECT_EQ(c_->ReadAloud(command, false, false), 1) << command;
  }
  // Neither a click nor a move onto a line's first node is a table's.
  c_->SetSelection(Node(0, 0), Node(0, 0), 0, 0);
  EXPECT_EQ(c_->ReadAloud(VK_DOWN, false, false), 0);
  EXPECT_EQ(c_->ReadAloud(VK_LBUTTON, false, false), 0);
  SetTableReadingHook(previous);
  EXPECT_EQ(offeredToTable, (std::vector<int>{VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN}));
  EXPECT_EQ(speech_test::Said().size(), 2u);
}

TEST_F(SpokenTexts, TeXRunsAndPausesAreAnnounced) {
  LoadQuietly(
      "<p>a<tex>\\alpha</tex>b<tex><char>HalfSpace</char></tex>"
      "<mblock><munit>y</munit><tex><char>HalfSpace</char></tex></mblock></p>");
  // 0 a  1..6 \alpha  7 b  8 HalfSpace (text)  9 y  10 HalfSpace (formula)  11 line end
  const Heard cases[] = {
      {0, 1, VK_RIGHT, false, " テフ \\", " TeX \\"},
      {0, 6, VK_RIGHT, false, "a テフ終わり", "a end TeX"},
      {0, 6, VK_LEFT, false, " テフ a", " TeX a"},
      {0, 8, VK_RIGHT, false, " テフ 、 テフ終わり", " TeX , end TeX"},
      {0, 10, VK_RIGHT, false, " テフ 。 テフ終わり", " TeX . end TeX"},
  };
  ExpectHeard(*this, cases, std::size(cases));
}

// The reading cues are named by the reading table's words.
TEST_F(SpokenTexts, HighlightMarksAreNamedByTheReadingTable) {
  LoadQuietly("<p>a b</p>");
  Node(0, 0)->flags |= 1u << NF_SPLIT_SHIFT;
  Node(0, 1)->flags |= NF_COMBINE;
  const Heard cases[] = {
      {0, 0, VK_LEFT, false, "ハイライト分割", "highlight split"},
      {0, 1, VK_RIGHT, false, "ハイライト連結", "highlight join"},
      {0, 1, VK_LEFT, false, "ハイライト連結", "highlight join"},
  };
  ExpectHeard(*this, cases, std::size(cases));
}

TEST_F(SpokenTexts, TextsOfRubiesReadingsAndBoxesSayWhereTheCaretIs) {
  LoadQuietly(
      "<p><ruby><rb>漢</rb><rt>かん</rt></ruby><span yomi=\"よみ\">読</span>"
      "<mblock><munit entity=\"1\">fbox<mlink type=\"under\"><munit>y</munit></mlink></munit></mblock></p>");
  // 0 ruby box  1 漢  2 placeholder  3 span  4 読  5 placeholder  6 box  7 y  8 placeholder
  const Heard cases[] = {
      {0, 1, VK_RIGHT, false, "ルビ 漢", "ruby 漢"},
      {0, 2, VK_RIGHT, false, "ルビ終わり", "ruby end"},
      {0, 4, VK_RIGHT, false, "読み 読", "reading 読"},
      {0, 5, VK_RIGHT, false, "読み終わり", "reading end"},
      {0, 7, VK_RIGHT, false, "囲み ワイ", "box y"},
      {0, 8, VK_RIGHT, false, "囲み終わり", "box end"},
      {0, 8, VK_LEFT, false, "囲み", "box"},
  };
  ExpectHeard(*this, cases, std::size(cases));
}

TEST_F(SpokenTexts, SelectionIsReadWhenItLiesInOneLine) {
  LoadQuietly(kDocument);
  Select(0, 5, 0, 3);
  EXPECT_EQ(Send(QLM_SPEAKSELECTION, 1), Said{"12 改行"});
  // Both ends inside the fraction: the fraction is read whole.
  Select(0, 11, 0, 13);
  EXPECT_EQ(Send(QLM_SPEAKSELECTION, 1), Said{"2 ぶんの 1 改行"});
  Select(2, 1, 0, 3);
  EXPECT_TRUE(Send(QLM_SPEAKSELECTION, 1).empty());
  Select(0, 3, 0, 3);
  EXPECT_TRUE(Send(QLM_SPEAKSELECTION, 1).empty());
}

TEST_F(SpokenTexts, WholeDocumentIsOneReading) {
  LoadQuietly("<p>ab</p><p>cd</p>");
  // The lines are joined by a pause (the speech library folds the joining commas).
  EXPECT_EQ(Send(QLM_SPEAKDOCUMENT), Said{"ab, cd 改行"});
}

// The reading-string query gives the first line's markup and its reading text, each
// when asked; nothing asked, or no line, is refused.
TEST_F(SpokenTexts, ReadStringQueryGivesTheFirstLinesMarkupAndReading) {
  Load("<p>x<mblock><munit>=</munit><munit>1</munit></mblock></p><p>second</p>");
  xml::Node markup;
  std::u16string reading;
  EXPECT_EQ(SendMessageW(control_, QLM_GETREADSTRING, reinterpret_cast<WPARAM>(&markup),
                         reinterpret_cast<LPARAM>(&reading)),
            TRUE);
  ASSERT_FALSE(markup.isNull());
  EXPECT_EQ(markup.nodeName(), u"p");
  EXPECT_EQ(markup.selectNodes(std::string_view("mblock")).length(), 1u);
  EXPECT_NE(reading.find(u"1"), std::u16string::npos) << text::Utf16ToUtf8(reading);
  EXPECT_EQ(reading.find(u"second"), std::u16string::npos);
  std::u16string only;
  EXPECT_EQ(SendMessageW(control_, QLM_GETREADSTRING, 0, reinterpret_cast<LPARAM>(&only)), TRUE);
  EXPECT_EQ(only, reading);
  EXPECT_EQ(SendMessageW(control_, QLM_GETREADSTRING, 0, 0), FALSE);
}

TEST_F(SpokenTexts, WholeDocumentKeepsEightyPausesAndBreaksTheRest) {
  std::string pauses;
  for (int k = 0; k < 100; ++k) pauses += "<char>HalfSpace</char>";
  LoadQuietly("<p>a<tex>" + pauses + "</tex></p>");
  const Said said = Send(QLM_SPEAKDOCUMENT);
  ASSERT_EQ(said.size(), 1u);
  auto count = [&](std::string_view word) {
    std::size_t n = 0;
    for (std::size_t at = said[0].find(word); at != std::string::npos; at = said[0].find(word, at + word.size())) ++n;
    return n;
  };
  EXPECT_EQ(count("半スペース"), 0u) << said[0];  // a pause is heard, not named
  EXPECT_EQ(count("改行"), 21u) << said[0];  // 20 breaks and the line's end
}

TEST_F(SpokenTexts, LoadAndInsertionReadOnceAndOnlyWithEchoOn) {
  Load("<p>ab</p><p>cd</p>");
  EXPECT_EQ(speech_test::Said(), Said{"ab 改行"});
  // A body of two paragraphs is inserted paragraph by paragraph; the caret is read once.
  xml::Document fragment;
  ASSERT_TRUE(fragment.loadXML("<body><p>x</p><p>y</p></body>"));
  const xml::Node body = fragment.documentElement();
  EXPECT_EQ(Send(QLM_INSERTMARKUP, 0, reinterpret_cast<LPARAM>(&body)).size(), 1u);

  c_->speechEcho = false;
  EXPECT_TRUE(Send(QLM_INSERTMARKUP, 0, reinterpret_cast<LPARAM>(&body)).empty());
  Load("<p>ab</p>");
  EXPECT_TRUE(speech_test::Said().empty());
  EXPECT_TRUE(Send(QLM_SPEAKDOCUMENT).empty());
  EXPECT_EQ(Send(QLM_SPEAKCARETCHAR), Said{});
}

TEST_F(SpokenTexts, CaretCharacterIsReadInDetailAndTheModeComesBack) {
  LoadQuietly(kDocument);
  Select(0, 6, 0, 6);
  EXPECT_EQ(Send(QLM_SPEAKCARETCHAR), Said{"小文字のエックス"});
  EXPECT_EQ(OrvaneVXR_GetReadMode(), kReadModePlain);
  // With its style first.
  LoadQuietly("<p><b>k</b><i>k</i></p>");
  Select(0, 0, 0, 0);
  EXPECT_EQ(Send(QLM_SPEAKCARETCHAR), Said{"太字の文字k"});
  Select(0, 1, 0, 1);
  EXPECT_EQ(Send(QLM_SPEAKCARETCHAR), Said{"斜体の文字k"});
  // On the line's end the character is the end of the line.
  LoadQuietly("<p>ab</p>");
  Select(0, 2, 0, 2);
  EXPECT_EQ(Send(QLM_SPEAKCARETCHAR), Said{"行の終わり"});
}

TEST_F(SpokenTexts, ReadModeToggleGoesBetweenPlainAndDetailed) {
  OrvaneVXR_SetReadMode(kReadModeSmooth, 0);
  speech_test::Said();
  TogglePlainReadMode();
  EXPECT_EQ(OrvaneVXR_GetReadMode(), kReadModePlain);
  EXPECT_EQ(speech_test::Said(), Said{"簡易読みモード"});
  TogglePlainReadMode();
  EXPECT_EQ(OrvaneVXR_GetReadMode(), kReadModeDetailed);
  EXPECT_EQ(speech_test::Said(), Said{"詳細読みモードにしました"});
}

TEST_F(SpokenTexts, NothingIsSaidBeforeTheSpeechLibraryIsStartedOrAfterItStops) {
  LoadQuietly(kDocument);
  TerminateSpeech();
  c_->SetSelection(Node(0, 0), Node(0, 0), 0, 0);
  EXPECT_EQ(c_->ReadAloud(VK_HOME, false, false), 1);
  EXPECT_EQ(c_->ReadAloud(VK_DOWN, false, false), 0);
  EXPECT_TRUE(Send(QLM_SPEAKDOCUMENT).empty());
  EXPECT_TRUE(speech_test::Said().empty());
  ASSERT_NE(InitializeSpeech(), 0);
}

}  // namespace
