// What the running program says as a user edits: keys pressed in the document window as
// the keyboard gives them, through the program's own start, in each interface language.
// Every utterance is compared whole, so that a word said twice, a word in the other
// language, or a sign that is no word (a "▲", a voice mark) shows.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/AppSettings.h"
#include "app/Bars.h"
#include "app/MainFrame.h"
#include "app/SpeechCommands.h"
#include "app/OrvaneEd2View.h"
#include "app/ViewCommands.h"
#include "editctl/window/AccessibleRunText.h"
#include "editctl/window/AccessibleText.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/text/Encoding.h"
#include "editctl/dialogs/PictureSettingDialog.h"
#include "platform/ui/DialogPresenter.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/UiConstants.h"
#include "platform/win/Clock.h"
#include "platform/win/MessageQueue.h"
#include "speech/SpeechLibrary.h"
#include "tests/app/SpokenProgramFixture.h"

namespace fs = std::filesystem;

namespace {

using test_support::Heard;
using test_support::Language;

class SpokenEchoTest : public test_support::SpokenProgramFixture {
 protected:
  SpokenEchoTest() : SpokenProgramFixture("spoken-echo-") {}
};

INSTANTIATE_TEST_SUITE_P(Languages, SpokenEchoTest, ::testing::Values(Language::Japanese, Language::English),
                         test_support::LanguageName);

using Said = std::vector<std::string>;

// Each typed character is heard once, by its reading: text, a blank, a sign, a tab,
// mathematics, and the prime that the apostrophe makes in mathematics.
TEST_P(SpokenEchoTest, TypedCharactersAreEchoedOnce) {
  StartOn();
  EXPECT_EQ(AfterTyping("a"), Words({{"a", "a"}}));
  EXPECT_EQ(AfterKey(Qt::Key_Space), Words({{"空白", "blank space"}}));
  // Signs of the text by the character table, not by their codes' names.
  EXPECT_EQ(AfterTyping("."), Words({{"ピリオド、小数点", "period, decimal point"}}));
  EXPECT_EQ(AfterKey(Qt::Key_Tab), Words({{"タブ", "tab"}}));
  EXPECT_EQ(AfterKey(Qt::Key_Space, Qt::ControlModifier), Words({{"数式入力モード", "mathematics input mode"}}));
  EXPECT_EQ(AfterTyping("x"), Words({{"小文字のエックス", "lowercase x"}}));
  EXPECT_EQ(AfterTyping("'"), Words({{"ダッシュ", "prime"}}));
  // With key echo off, typing is silent.
  Frame().ExecuteCommand(app::ID_SPEECH_KEY_ECHO);
  EXPECT_EQ(AfterTyping("y"), Said{});
}

// What a key or a chosen command inserts is heard once: the symbol, or the slot of a
// skeleton the caret went into, never the character behind it that the caret reached.
TEST_P(SpokenEchoTest, InsertedSymbolsAndSkeletonsSayWhatWentIn) {
  StartOn();
  AfterKey(Qt::Key_Space, Qt::ControlModifier);
  EXPECT_EQ(AfterKey(Qt::Key_Slash, Qt::ControlModifier), Words({{"わる記号", "divided by"}}));
  EXPECT_EQ(AfterKey(Qt::Key_F5), Words({{"分数の分子", "numerator of the fraction"}}));
  AfterKey(Qt::Key_End, Qt::ControlModifier);
  AfterTyping("\\");
  AfterTyping("times");
  EXPECT_EQ(AfterKey(Qt::Key_Return), Words({{"インプット、かける記号", "input, times"}}));
}

// Line breaks and deletions say their word, with what went, once.
TEST_P(SpokenEchoTest, LineBreaksAndDeletionsSayTheirWords) {
  StartOn();
  const struct {
    int key;
    Qt::KeyboardModifiers modifiers;
    Heard heard;
  } keys[] = {
      {Qt::Key_Delete, Qt::NoModifier, {"削除 N", "deleted N"}},
      {Qt::Key_Backspace, Qt::NoModifier, {"文書の先頭", "top of document"}},
      {Qt::Key_End, Qt::NoModifier, {"行の終わり", "end of the line"}},
      {Qt::Key_Delete, Qt::NoModifier, {"削除 段落の区切り", "deleted new paragraph"}},
      {Qt::Key_Return, Qt::NoModifier, {"段落の区切り", "new paragraph"}},
      {Qt::Key_Backspace, Qt::NoModifier, {"削除 段落の区切り", "deleted new paragraph"}},
      {Qt::Key_Return, Qt::ShiftModifier, {"折り返し", "line wrap"}},
      {Qt::Key_Return, Qt::ControlModifier, {"ページの区切り", "new page"}},
      {Qt::Key_End, Qt::ControlModifier, {"文書の末尾", "end of document"}},
      {Qt::Key_Delete, Qt::NoModifier, {"文書の末尾", "end of document"}},
      {Qt::Key_Home, Qt::ShiftModifier, {"Empty characters: gone, kept. 選択", "Empty characters: gone, kept. selected"}},
      {Qt::Key_Delete, Qt::NoModifier, {"削除 Empty characters: gone, kept.", "deleted Empty characters: gone, kept."}},
  };
  for (const auto& k : keys) EXPECT_EQ(AfterKey(k.key, k.modifiers), Words({k.heard})) << k.key;
}

// Moves say where the caret went, once; at the document's edges, that it is there.
TEST_P(SpokenEchoTest, MovesSayWhereTheCaretWentOnce) {
  StartOn();
  const Heard firstLine = {"Notes on linear equations. 改行", "Notes on linear equations. new line"};
  const struct {
    int key;
    Qt::KeyboardModifiers modifiers;
    Heard heard;
  } keys[] = {
      {Qt::Key_Up, Qt::NoModifier, {"文書の先頭", "top of document"}},
      {Qt::Key_Right, Qt::NoModifier, {"o", "o"}},
      {Qt::Key_Right, Qt::ControlModifier, {"on", "on"}},
      {Qt::Key_Home, Qt::NoModifier, firstLine},
      {Qt::Key_End, Qt::ControlModifier, {"文書の末尾", "end of document"}},
      {Qt::Key_Down, Qt::NoModifier, {"文書の末尾", "end of document"}},
      {Qt::Key_Home, Qt::ControlModifier, firstLine},
  };
  for (const auto& k : keys) EXPECT_EQ(AfterKey(k.key, k.modifiers), Words({k.heard})) << k.key;
  // A page down reads the line it reaches (which one depends on the window's height).
  const Said paged = AfterKey(Qt::Key_PageDown);
  ASSERT_EQ(paged.size(), 1u);
  EXPECT_NE(paged[0], In(firstLine));
  EXPECT_FALSE(paged[0].empty());
}

// Enter inside a formula moves on through it and says where the caret went.
TEST_P(SpokenEchoTest, EnterInAFormulaSaysWhereItWent) {
  StartOn(Document("fraction.oml",
                   "<p>A <mblock><munit entity=\"1\">frac<mlink type=\"upper\"><munit>a</munit></mlink>"
                   "<mlink type=\"under\"><munit>b</munit></mlink></munit></mblock> z</p>"));
  for (int i = 0; i < 2; ++i) AfterKey(Qt::Key_Right);
  EXPECT_EQ(AfterKey(Qt::Key_Right), Words({{"分数の分子 小文字のエー", "numerator of the fraction lowercase a"}}));
  EXPECT_EQ(AfterKey(Qt::Key_Return), Words({{"分数の分母", "denominator of the fraction"}}));
  EXPECT_EQ(AfterKey(Qt::Key_Return), Words({{"空白", "blank space"}}));
}

// Tab and Shift+Tab in a table of the line say the cell they reach, by its place and content,
// and the table's start or end when they leave it.
TEST_P(SpokenEchoTest, TabBetweenTheCellsOfATableSaysTheCellReached) {
  StartOn(Document("table.oml",
                   "<p>b<table row_num=\"2\" column_num=\"2\" use_marray_data=\"1\"><cell row=\"1\" col=\"1\">"
                   "<p>1</p></cell><cell row=\"1\" col=\"2\"><p></p></cell><cell row=\"2\" col=\"1\"><p>x</p></cell>"
                   "<cell row=\"2\" col=\"2\"><p>4</p></cell></table>y</p>"));
  for (int i = 0; i < 2; ++i) AfterKey(Qt::Key_Right);
  const struct {
    Qt::KeyboardModifiers modifiers;
    Heard heard;
  } keys[] = {
      {Qt::NoModifier, {"B1、1行2列", "cell B1, row 1, column 2"}},  // an empty cell
      {Qt::NoModifier, {"A2、2行1列 x", "cell A2, row 2, column 1 x"}},
      {Qt::ShiftModifier, {"B1、1行2列", "cell B1, row 1, column 2"}},
      {Qt::ShiftModifier, {"A1、1行1列 1", "cell A1, row 1, column 1 1"}},
      {Qt::ShiftModifier, {"表の開始、2行2列", "start of table, 2 rows by 2 columns"}},
  };
  // The words of a place without content keep the blanks their reading string has around them.
  const auto tabbed = [this](Qt::KeyboardModifiers modifiers) {
    Said said = AfterKey(Qt::Key_Tab, modifiers);
    for (std::string& words : said) {
      words.erase(0, words.find_first_not_of(' '));
      words.erase(words.find_last_not_of(' ') + 1);
    }
    return said;
  };
  for (const auto& k : keys) EXPECT_EQ(tabbed(k.modifiers), Words({k.heard}));
  AfterKey(Qt::Key_Right);
  for (int i = 0; i < 3; ++i) AfterKey(Qt::Key_Tab);
  EXPECT_EQ(tabbed(Qt::NoModifier), Words({{"表の終わり", "end of table"}}));
}

// A symbol of the text is heard by the character table's words for it, never by its code
// name ("leftpar", "parcent", or "comma" in a Japanese interface).
TEST_P(SpokenEchoTest, SymbolsOfTheTextAreHeardByTheirReadings) {
  StartOn(Document("symbols.oml", "<p>a(b%c,d!</p>"));
  AfterKey(Qt::Key_Home, Qt::ControlModifier);
  const Heard heard[] = {{"左丸かっこ、かっこ開き", "left parenthesis"},
                         {"b", "b"},
                         {"パーセント記号", "percent"},
                         {"c", "c"},
                         {"カンマ、区切り", "comma"},
                         {"d", "d"},
                         {"階乗記号、エクスクラメーション", "factorial, exclamation mark"}};
  for (const Heard& h : heard) EXPECT_EQ(AfterKey(Qt::Key_Right), Words({h}));
}

// Quick Downs and Ups go through a table row by row and on to the lines around it, each
// heard; a series of them once stopped in the first row, saying the document ended there.
TEST_P(SpokenEchoTest, QuickDownsAndUpsGoThroughATableRowByRow) {
  StartOn(Document("rows.oml",
                   "<p>Above</p><p><table row_num=\"2\" column_num=\"2\" use_marray_data=\"1\"><cell row=\"1\" col=\"1\">"
                   "<p>Term</p></cell><cell row=\"1\" col=\"2\"><p>Score</p></cell><cell row=\"2\" col=\"1\"><p>Spring</p>"
                   "</cell><cell row=\"2\" col=\"2\"><p>70</p></cell></table></p><p>Below</p>"));
  AfterKey(Qt::Key_Home, Qt::ControlModifier);
  AfterKey(Qt::Key_Right);
  // Keys in a quick run are one series, and only the place the last one reached is read.
  const auto twice = [this](Qt::Key key) {
    return After([key] {
      for (int i = 0; i < 2; ++i) QTest::keyClick(Focused(), key);
    });
  };
  EXPECT_EQ(twice(Qt::Key_Down), Words({{"A2、2行1列 Spring", "cell A2, row 2, column 1 Spring"}}));
  EXPECT_EQ(AfterKey(Qt::Key_Down), Words({{"Below 改行", "Below new line"}}));
  EXPECT_EQ(twice(Qt::Key_Up), Words({{"A1、1行1列 Term", "cell A1, row 1, column 1 Term"}}));
  EXPECT_EQ(AfterKey(Qt::Key_Up), Words({{"Above 改行", "Above new line"}}));
}

// Shift with the arrows, Home and End says what the selection gained or lost; a quick run
// of keys is heard once, after its last key.
TEST_P(SpokenEchoTest, ShiftMovesSayTheChangeOfTheSelection) {
  StartOn();
  EXPECT_EQ(After([] {
              for (int i = 0; i < 3; ++i) QTest::keyClick(Focused(), Qt::Key_Right, Qt::ShiftModifier);
            }),
            Words({{"Not 選択", "Not selected"}}));
  EXPECT_EQ(AfterKey(Qt::Key_Left, Qt::ShiftModifier), Words({{"t 選択解除", "t unselected"}}));
  EXPECT_EQ(AfterKey(Qt::Key_Right, Qt::ShiftModifier | Qt::ControlModifier),
            Words({{"tes 選択", "tes selected"}}));
  EXPECT_EQ(AfterKey(Qt::Key_End, Qt::ShiftModifier),
            Words({{"on linear equations. 選択", "on linear equations. selected"}}));
  // A move without Shift reads as moves do.
  EXPECT_EQ(AfterKey(Qt::Key_Home), Words({{"Notes on linear equations. 改行", "Notes on linear equations. new line"}}));
}

// Undo and Redo say their word and what they took back or made again; with nothing left,
// the key says that the command is not available.
TEST_P(SpokenEchoTest, UndoAndRedoSayWhatTheyChanged) {
  StartOn();
  AfterTyping("ab");
  AfterKey(Qt::Key_Return);
  const struct {
    int key;
    Heard heard;
  } keys[] = {
      {Qt::Key_Z, {"元に戻す 段落の区切り", "undo new paragraph"}},
      {Qt::Key_Z, {"元に戻す b", "undo b"}},
      {Qt::Key_Y, {"やり直し b", "redo b"}},
      {Qt::Key_Z, {"元に戻す b", "undo b"}},
      {Qt::Key_Z, {"元に戻す a", "undo a"}},
      {Qt::Key_Z, {"「元に戻す」は使用できません", "Undo is not available"}},
  };
  for (const auto& k : keys) EXPECT_EQ(AfterKey(k.key, Qt::ControlModifier), Words({k.heard})) << k.key;
}

// The program's own commands that work out of sight say that they did.
TEST_P(SpokenEchoTest, SaveReloadAndInsertPictureSayThatTheyDid) {
  StartOn();
  EXPECT_EQ(AfterKey(Qt::Key_S, Qt::ControlModifier), Words({{"notes.oml を保存しました", "Saved notes.oml"}}));
  EXPECT_EQ(AfterKey(Qt::Key_F5, Qt::ControlModifier | Qt::ShiftModifier),
            Words({{"文字の読み上げ表を更新しました", "the character reading table has been updated"}}));
  EXPECT_EQ(AfterCommand(app::ID_SPEECH_RELOAD_TABLE),
            Words({{"文字の読み上げ表を更新しました", "the character reading table has been updated"}}));

  const fs::path picture = root_ / "docs" / "dot.png";
  QImage dot(8, 8, QImage::Format_RGB32);
  dot.fill(Qt::red);
  ASSERT_TRUE(dot.save(QString::fromStdString(picture.string())));
  ui::ScriptedFileDialogPresenter dialogs;
  ui::ScopedFileDialogPresenter scope(dialogs);
  dialogs.Choose({picture.string()});
  // The picture put in is described at once: its settings open on it.
  ui::ScriptedDialogPresenter settings;
  ui::ScopedDialogPresenter settingsScope(settings);
  settings.Expect([](ui::DialogRunner& run) {
    run.Type(picture_setting::kIdTitle, u"Red dot").Type(picture_setting::kIdAltText, u"A small red square").Click(IDOK);
  });
  const std::vector<std::string> said = AfterCommand(ID_INSERT_PICTURE);
  ASSERT_FALSE(said.empty());
  EXPECT_EQ(said.front(), In({"挿入 画像があります", "inserted there is an image"}));
  EXPECT_TRUE(settings.Failures().empty());
  EXPECT_EQ(settings.Captions().size(), 1u) << "the picture's settings opened";
  AfterKey(Qt::Key_S, Qt::ControlModifier);
  const std::string saved = test_support::ReadWholeFile(root_ / "docs" / "notes.oml");
  EXPECT_NE(saved.find("Red dot"), std::string::npos) << saved;
  EXPECT_NE(saved.find("A small red square"), std::string::npos) << saved;
}

// A range read aloud is one utterance whose paragraphs are kept apart by their ends (a
// blank line by its own word); the last-reading bar shows its words without the voice
// marks that frame the formula.
TEST_P(SpokenEchoTest, ReadingARangeKeepsParagraphsApartWithoutJunk) {
  StartOn(Document("range.oml", "<p>one <mblock><munit>x</munit></mblock></p><p/><p>three</p>"));
  const Said read = AfterCommand(ID_SPEAK_DOCUMENT);
  const Heard heard = {"one 数式開始 小文字のエックス 数式終了 改行 空の行 three 改行",
                       "one start of math lowercase x end of math new line empty line three new line"};
  EXPECT_EQ(read, Words({heard}));
  const std::string bar = Frame().ReadBar()->field()->text().toStdString();
  EXPECT_EQ(bar, In(heard));
}

// A long document is read a part at a time: the first part is heard as soon as the
// command runs and the rest follows from the event loop, every paragraph once and in
// order, the last-reading bar showing the whole reading at its end. An edit stops what
// is left of the reading.
TEST_P(SpokenEchoTest, WholeDocumentIsReadAPartAtATime) {
  constexpr int kParagraphs = 500;
  // A word of its own for each paragraph: "mark" and two letters.
  const auto mark = [](int i) { return std::string("mark") + char('a' + i / 26) + char('a' + i % 26); };
  std::string body;
  for (int i = 0; i < kParagraphs; ++i) body += "<p>" + mark(i) + " said</p>";
  StartOn(Document("long.oml", body));
  const auto joined = [] {
    std::string all;
    for (const std::string& u : Spoken()) all += u + " ";
    return all;
  };
  Settle();
  ClearSpoken();
  Frame().ExecuteCommand(ID_SPEAK_DOCUMENT);
  ASSERT_EQ(Spoken().size(), 1u) << "the first part at once";
  EXPECT_NE(Spoken()[0].find(mark(0) + " said"), std::string::npos) << Spoken()[0];
  EXPECT_EQ(Spoken()[0].find(mark(kParagraphs - 1) + " said"), std::string::npos) << "the rest comes later";
  for (int i = 0; i < 100000 && joined().find(mark(kParagraphs - 1) + " said") == std::string::npos; ++i) {
    QApplication::processEvents();
  }
  const std::string all = joined();
  std::size_t at = 0;
  for (int i = 0; i < kParagraphs; ++i) {
    const std::string word = mark(i) + " said";
    const std::size_t found = all.find(word, at);
    ASSERT_NE(found, std::string::npos) << word << " in order";
    EXPECT_EQ(all.find(word, found + 1), std::string::npos) << word << " once";
    at = found + word.size();
  }
  EXPECT_GT(Spoken().size(), 1u);
  const std::string bar = Frame().ReadBar()->field()->text().toStdString();
  EXPECT_EQ(bar + " ", all);

  // Read again, and a character typed after the first part: nothing more of the
  // document is heard.
  Settle();
  ClearSpoken();
  Frame().ExecuteCommand(ID_SPEAK_DOCUMENT);
  const std::size_t firstPart = joined().size();
  QTest::keyClicks(Focused(), QStringLiteral("z"));
  for (int i = 0; i < 200; ++i) QApplication::processEvents();
  EXPECT_EQ(joined().find(mark(kParagraphs - 1) + " said"), std::string::npos);
  EXPECT_EQ(joined().find(" said", firstPart), std::string::npos) << joined().substr(firstPart);
}

// The formula read modes change how a formula in a line is read, say so, and show which
// is in force; Ctrl+F6 goes through them in turn.
TEST_P(SpokenEchoTest, FormulaReadModesChangeTheReadingAndSaySo) {
  StartOn();
  AfterKey(Qt::Key_Down);
  const Heard announced = {"Solve 数式開始 小文字のエックス プラス記号 いち イコール記号、等号 さん 数式終了 for x. 改行",
                           "Solve start of math lowercase x plus one is equal to three end of math for x. new line"};
  const Heard off = {"Solve 数式開始 数式終了 for x. 改行", "Solve start of math end of math for x. new line"};
  const Heard on = {"Solve 小文字のエックス プラス記号 いち イコール記号、等号 さん for x. 改行",
                    "Solve lowercase x plus one is equal to three for x. new line"};
  EXPECT_EQ(AfterKey(Qt::Key_7, Qt::ControlModifier), Words({announced})) << "announced unless chosen otherwise";
  const struct {
    std::function<void()> choose;
    int mode;
    Heard said;
    Heard line;
  } steps[] = {
      {[this] { Frame().ExecuteCommand(app::ID_SPEECH_MATH_READ_0); }, 0,
       {"数式を読み上げない設定にしました", "math will not be read aloud"}, off},
      {[this] { Frame().ExecuteCommand(app::ID_SPEECH_MATH_READ_0 + 1); }, 1,
       {"数式を読み上げる設定にしました", "math will be read aloud"}, on},
      {[] { QTest::keyClick(Focused(), Qt::Key_F6, Qt::ControlModifier); }, 2,
       {"数式を読み上げ、数式の開始と終わりを知らせる設定にしました",
        "math will be read aloud with its start and end announced"},
       announced},
      {[] { QTest::keyClick(Focused(), Qt::Key_F6, Qt::ControlModifier); }, 0,
       {"数式を読み上げない設定にしました", "math will not be read aloud"}, off},
      {[this] { Frame().ExecuteCommand(app::ID_SPEECH_MATH_READ_0 + 2); }, 2,
       {"数式を読み上げ、数式の開始と終わりを知らせる設定にしました",
        "math will be read aloud with its start and end announced"},
       announced},
  };
  for (const auto& step : steps) {
    EXPECT_EQ(After(step.choose), Words({step.said})) << step.mode;
    for (int mode = 0; mode < 3; ++mode) {
      EXPECT_EQ(Frame().Router().Update(app::ID_SPEECH_MATH_READ_0 + mode).Check().value_or(-1),
                mode == step.mode ? BST_CHECKED : BST_UNCHECKED);
    }
    EXPECT_EQ(AfterKey(Qt::Key_7, Qt::ControlModifier), Words({step.line})) << step.mode;
  }
  // The mode chosen is the next start's.
  Frame().ExecuteCommand(app::ID_SPEECH_MATH_READ_0 + 1);
  End();
  ASSERT_TRUE(Start({Fixture()}));
  EXPECT_EQ(OrvaneVXR_GetMathReadMode(), 1);
}

// Where the caret is, said in the interface's language.
TEST_P(SpokenEchoTest, CaretPositionIsSaidInTheInterfaceLanguage) {
  StartOn();
  AfterKey(Qt::Key_Down);
  AfterKey(Qt::Key_Right);
  EXPECT_EQ(AfterKey(Qt::Key_F1, Qt::ControlModifier), Words({{"2行,2文字目,1ページ", "line 2, character 2, page 1"}}));
}

// Styles, alignments and Select All change what is seen: the user hears what they did.
TEST_P(SpokenEchoTest, FormatCommandsSayWhatTheyDid) {
  StartOn();
  const struct {
    int key;
    Heard heard;
  } keys[] = {
      {Qt::Key_B, {"太字 オン", "Bold on"}},   {Qt::Key_B, {"太字 オフ", "Bold off"}},
      {Qt::Key_I, {"斜体 オン", "Italic on"}}, {Qt::Key_E, {"中央寄せ", "Center"}},
      {Qt::Key_L, {"左寄せ", "Align Left"}},   {Qt::Key_A, {"すべて選択しました", "All selected"}},
  };
  for (const auto& k : keys) EXPECT_EQ(AfterKey(k.key, Qt::ControlModifier), Words({k.heard})) << k.key;
}

// A speech option chosen again changes nothing and still says the mode in force.
TEST_P(SpokenEchoTest, ASpeechOptionChosenAgainSaysTheModeInForce) {
  StartOn();
  const struct {
    int command;
    Heard heard;
  } options[] = {
      {app::ID_SPEECH_READ_DETAILED, {"詳細読みモードにしました", "switched to detailed reading mode"}},
      {app::ID_SPEECH_FRAC_DENOMINATOR,
       {"分数を分母、分子の順に読む設定にしました", "fractions will be read denominator first, then numerator"}},
      {app::ID_SPEECH_MATH_READ_0 + 2,
       {"数式を読み上げ、数式の開始と終わりを知らせる設定にしました",
        "math will be read aloud with its start and end announced"}},
  };
  for (const auto& option : options) {
    EXPECT_EQ(AfterCommand(static_cast<UINT>(option.command)), Words({option.heard})) << option.command;
  }
}

// Speech > Fraction Reading changes the order a fraction is read in; English reads a
// fraction numerator first only, and offers no choice.
TEST_P(SpokenEchoTest, FractionReadingOrderIsTheOneChosen) {
  StartOn(Document("fraction.oml",
                   "<p><mblock><munit entity=\"1\">frac<mlink type=\"upper\"><munit>2</munit></mlink>"
                   "<mlink type=\"under\"><munit>3</munit></mlink></munit></mblock></p>"));
  Frame().ExecuteCommand(app::ID_SPEECH_MATH_READ_0 + 1);  // the formula alone, without its start and end
  if (GetParam() == Language::English) {
    EXPECT_EQ(Frame().MainMenu().FindMenuContaining(app::ID_SPEECH_FRAC_NUMERATOR), nullptr);
    EXPECT_EQ(AfterKey(Qt::Key_7, Qt::ControlModifier), Said{"start fraction, two, over, three, end fraction, new line"});
    return;
  }
  EXPECT_NE(Frame().MainMenu().FindMenuContaining(app::ID_SPEECH_FRAC_NUMERATOR), nullptr);
  const Said denominatorFirst{"分数、分母 さん 、分子 に 、分数終わり 改行"};
  EXPECT_EQ(AfterKey(Qt::Key_7, Qt::ControlModifier), denominatorFirst);
  Frame().ExecuteCommand(app::ID_SPEECH_FRAC_NUMERATOR);
  EXPECT_EQ(AfterKey(Qt::Key_7, Qt::ControlModifier), Said{"分数、分子 に 、分母 さん 、分数終わり 改行"});
  Frame().ExecuteCommand(app::ID_SPEECH_FRAC_DENOMINATOR);
  EXPECT_EQ(AfterKey(Qt::Key_7, Qt::ControlModifier), denominatorFirst);
}

// 2H2O typed in chemistry mode is read as a chemist reads it: the coefficient, then each
// element with the subscript that counts its atoms.
TEST_P(SpokenEchoTest, ChemistryTypedIsReadWithItsSubscripts) {
  StartOn(Document("chemistry.oml", "<p></p>"));
  SendMessageW(Control(), QLM_SETINPUTMODE, 4, 0);  // mathematics
  SendMessageW(Control(), QLM_SETCHEMICALMODE, TRUE, 0);
  AfterTyping("2H2O");
  SendMessageW(Control(), QLM_SETCHEMICALMODE, FALSE, 0);
  const Said line = AfterKey(Qt::Key_7, Qt::ControlModifier);
  ASSERT_EQ(line.size(), 1u);
  EXPECT_NE(line[0].find(In({"に エイチ、水素、下付き に 、 オー、酸素", "two H, hydrogen subscript two end subscript O, oxygen"})),
            std::string::npos)
      << line[0];
}

// Each read mode chosen in the menu is announced by the name the menu gives it.
TEST_P(SpokenEchoTest, ReadModesAreAnnouncedByTheirMenuNames) {
  StartOn();
  const struct {
    int command;
    Heard heard;
  } modes[] = {
      {app::ID_SPEECH_READ_PLAIN, {"簡易読みモード", "plain reading mode"}},
      {app::ID_SPEECH_READ_SMOOTH, {"なめらか読み", "smooth mode"}},
      {app::ID_SPEECH_READ_DETAILED, {"詳細読みモードにしました", "switched to detailed reading mode"}},
  };
  for (const auto& mode : modes) {
    EXPECT_EQ(AfterCommand(static_cast<UINT>(mode.command)), Words({mode.heard})) << mode.command;
  }
}

// Ctrl+F7 silences the program's echo of moves and edits, so that a screen reader speaks
// alone, and brings it back; each way is said, the reading commands speak all along, the
// menu shows the switch and the next start keeps it.
TEST_P(SpokenEchoTest, TheEchoSwitchSilencesMovesAndEditsButNotReadings) {
  StartOn();
  const auto checked = [this] {
    return Frame().Router().Update(static_cast<int>(app::ID_SPEECH_ECHO_SWITCH)).Check().value_or(-1);
  };
  EXPECT_EQ(AfterKey(Qt::Key_Right), Words({{"o", "o"}}));
  EXPECT_EQ(checked(), BST_CHECKED);
  EXPECT_EQ(AfterKey(Qt::Key_F7, Qt::ControlModifier), Words({{"読み上げ切り替え オフ", "Speech Echo off"}}));
  EXPECT_EQ(checked(), BST_UNCHECKED);
  EXPECT_EQ(AfterKey(Qt::Key_Right), Said{});
  EXPECT_EQ(AfterTyping("a"), Said{});
  EXPECT_EQ(AfterKey(Qt::Key_Home), Said{});
  EXPECT_EQ(AfterKey(Qt::Key_7, Qt::ControlModifier),
            Words({{"Noates on linear equations. 改行", "Noates on linear equations. new line"}}));

  End();
  ASSERT_TRUE(Start({Fixture()}, true));
  ShowAndFocus();
  Settle();
  EXPECT_EQ(AfterKey(Qt::Key_Right), Said{}) << "kept for the next start";
  EXPECT_EQ(AfterKey(Qt::Key_F7, Qt::ControlModifier), Words({{"読み上げ切り替え オン", "Speech Echo on"}}));
  EXPECT_EQ(AfterKey(Qt::Key_Right), Words({{"t", "t"}}));
}

// A screen reader is given formulas as the words of the plain reading, or, chosen in the
// Speech menu, as LaTeX source; the choice is said and kept for the next start.
TEST_P(SpokenEchoTest, ScreenReadersGetFormulasAsWordsOrAsLatexChosenInTheMenu) {
  StartOn();
  const auto secondLine = [this] {
    QAccessibleInterface* document = QAccessible::queryAccessibleInterface(Frame().GetActiveView()->Host());
    QAccessibleTextInterface* text = document != nullptr ? document->textInterface() : nullptr;
    if (text == nullptr) return std::string("<no text>");
    int start = 0, end = 0;
    return text->textAtOffset(30, QAccessible::LineBoundary, &start, &end).toStdString();
  };
  EXPECT_EQ(secondLine(), In({"Solve エックス プラス 1 イコール 3 for x.\n", "Solve x plus 1 equals 3 for x.\n"}));
  EXPECT_EQ(AfterCommand(app::ID_SCREEN_READER_LATEX),
            Words({{"スクリーンリーダーに数式をLaTeXで渡す オン", "Formulas as LaTeX for Screen Readers on"}}));
  EXPECT_EQ(secondLine(), "Solve $x+1=3$ for x.\n");
  EXPECT_EQ(Frame().Router().Update(app::ID_SCREEN_READER_LATEX).Check().value_or(-1), BST_CHECKED);

  End();
  Qlt_SetAccessibleFormulaForm(kAccessibleFormulaWords);  // as a new process starts
  ASSERT_TRUE(Start({Fixture()}, true));
  ShowAndFocus();
  Settle();
  EXPECT_EQ(secondLine(), "Solve $x+1=3$ for x.\n") << "kept for the next start";
  EXPECT_EQ(AfterCommand(app::ID_SCREEN_READER_LATEX),
            Words({{"スクリーンリーダーに数式をLaTeXで渡す オフ", "Formulas as LaTeX for Screen Readers off"}}));
  EXPECT_EQ(secondLine(), In({"Solve エックス プラス 1 イコール 3 for x.\n", "Solve x plus 1 equals 3 for x.\n"}));
}

// The command list that the backslash opens reads each symbol by its reading, never by
// the code table's name for it.
TEST_P(SpokenEchoTest, CommandListReadsSymbolsByTheirReadings) {
  StartOn();
  AfterTyping("\\");
  AfterTyping("frac");
  EXPECT_EQ(AfterKey(Qt::Key_Down), Words({{"分数、にぶんのいち", "one half"}}));
  EXPECT_EQ(AfterKey(Qt::Key_Down), Words({{"分数、よんぶんのいち", "one quarter"}}));
  AfterKey(Qt::Key_Escape);
}

// TeX pasted without "$" that is a formula becomes that formula and reads as one.
TEST_P(SpokenEchoTest, PastedTexWithoutDollarsReadsAsTheFormulaItIs) {
  StartOn(Document("paste.oml", "<p>end</p>"));
  QApplication::clipboard()->setText(QStringLiteral("x_1^2+\\frac{a}{b}"));
  AfterKey(Qt::Key_V, Qt::ControlModifier);
  const Said line = AfterKey(Qt::Key_7, Qt::ControlModifier);
  ASSERT_EQ(line.size(), 1u);
  EXPECT_EQ(line[0].find(In({"テフ", "TeX"})), std::string::npos) << line[0];
  EXPECT_EQ(line[0].rfind(In({"数式開始 小文字のエックス、右下添え字 いち", "start of math lowercase x"}), 0), 0u)
      << line[0];
  EXPECT_NE(line[0].find(In({"分数", "fraction"})), std::string::npos) << line[0];
}

}  // namespace
