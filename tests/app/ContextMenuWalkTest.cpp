// The context menu through the built program as a user reaches it, offscreen, in
// each interface language: the menu key opens it at the caret, arrow keys walk
// into the symbol lists, each symbol is said by its reading as it is reached, and
// Return inserts it, heard and saved; undone, the document saves as before. A
// picture of the open menu is kept (context-menu.png in the test output).
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <filesystem>
#include <string>

#include "tests/app/ProgramWalkFixture.h"

namespace {

const std::string kBody = "<p>x</p>";
const QStringList kSave = {"Ctrl+S", "wait:100"};
// Saving asks for a change: a letter typed and taken back again.
const QStringList kTouch = {"Ctrl+End", "text:q", "Backspace"};
// Menu key, down past the enabled style entries (nothing is selected: no cut or copy)
// to the symbol lists, into them and their Greek letters (capital gamma first), one
// down to capital delta.
const QStringList kToDelta = {"Menu",  "wait:300", "Down",     "Down",  "Down",     "Down",
                              "wait:100", "Right", "wait:200", "Right", "wait:300", "Down", "wait:300"};

// In a cell of a tab table the menu key opens the table menu: the enabled editing
// entries, the table's eight entries, reading by columns and the style entries come
// before the symbol lists.
const QStringList kToDeltaInATable = {"Menu",  "wait:300", "Down", "Down",     "Down",  "Down",     "Down", "Down",
                                      "Down",  "Down",     "Down", "Down",     "Down",  "Down",     "Down",
                                      "wait:100", "Right", "wait:200", "Right", "wait:300", "Down", "wait:300"};

class ContextMenuWalkTest : public test_support::ProgramWalkTest {
 protected:
  ContextMenuWalkTest() : ProgramWalkTest("context-menu-walk") {}
};

TEST_P(ContextMenuWalkTest, MenuKeyWalksSymbolsByTheirReadingAndReturnInserts) {
  const QString shot = QString::fromStdString("shot:" + OutputFile("context-menu.png").string());
  const test_support::Walk inserted = Run("inserted.oml", Document(kBody),
                                          QStringList{"Menu", "wait:300", shot, "Escape", "wait:100"} + kToDelta +
                                              QStringList{"Return", "wait:300"} + kSave);
  EXPECT_NE(inserted.document.find("<munit entity=\"1\">Delta</munit></mblock>x</p>"), std::string::npos)
      << inserted.document;
  // Each symbol reached is said by its reading, never its name; the inserted one
  // is confirmed.
  EXPECT_NE(inserted.said.find(Text("ギリシャ文字の大文字のガンマ", "Greek capital gamma")), std::string::npos)
      << inserted.said;
  EXPECT_NE(inserted.said.find(Text("インプット、ギリシャ文字の大文字のデルタ", "input, Greek capital delta")),
            std::string::npos)
      << inserted.said;
  EXPECT_EQ(inserted.said.find("Gamma"), std::string::npos) << inserted.said;
  EXPECT_GT(std::filesystem::file_size(OutputFile("context-menu.png")), 0u);

  const std::string plain = Run("plain.oml", Document(kBody), kTouch + kSave).document;
  EXPECT_EQ(Run("undone.oml", Document(kBody), kToDelta + QStringList{"Return", "wait:300", "Ctrl+Z"} + kTouch + kSave)
                .document,
            plain);
}

// Shift+F10 opens the same menu, and every entry reached is heard, editing commands too,
// not only symbols (a selection is made first: cut, copy and delete act on it).
TEST_P(ContextMenuWalkTest, ShiftF10OpensItAndEveryEntryIsHeard) {
  const test_support::Walk walk =
      Run("entries.oml", Document(kBody),
          {"End", "Shift+Home", "wait:200", "Shift+F10", "wait:300", "Down", "wait:300", "Down", "wait:300", "Down",
           "wait:300", "Down", "wait:300", "Escape", "wait:100"});
  for (const char* heard :
       {Text("切り取り", "Cut"), Text("コピー", "Copy"), Text("削除", "Delete"),
        Text("書式とスタイルのクリア", "Clear Formats and Styles")}) {
    EXPECT_NE(walk.said.find(heard), std::string::npos) << heard << " in " << walk.said;
  }
}

// In a formula and in a cell of a tab table (whose menu is the table menu, the symbol
// lists after the table's entries) the same symbol is reached, and it goes where the
// caret is: between x and y, before the cell's text.
TEST_P(ContextMenuWalkTest, InsertsInAFormulaAndInATableCell) {
  const std::string body =
      "<p>a<table row_num=\"1\" column_num=\"2\" use_marray_data=\"1\"><cell row=\"1\" col=\"1\"><p>長さ</p>"
      "</cell><cell row=\"1\" col=\"2\"><p>重さ</p></cell></table>z</p><p><mblock><munit>x</munit><munit>y</munit>"
      "</mblock></p>";
  const test_support::Walk cell = Run("cell.oml", Document(body),
                                      QStringList{"Right", "Right"} + kToDeltaInATable + QStringList{"Return", "wait:300"} +
                                          kSave);
  EXPECT_NE(cell.document.find("<p><mblock><munit entity=\"1\">Delta</munit></mblock>長さ</p></cell>"),
            std::string::npos)
      << cell.document;
  const test_support::Walk formula =
      Run("formula.oml", Document(body),
          QStringList{"Down", "Right"} + kToDelta + QStringList{"Return", "wait:300"} + kSave);
  EXPECT_NE(formula.document.find("<munit>x</munit><munit entity=\"1\">Delta</munit><munit>y</munit>"),
            std::string::npos)
      << formula.document;
  for (const test_support::Walk* walk : {&cell, &formula}) {
    EXPECT_NE(walk->said.find(Text("インプット、ギリシャ文字の大文字のデルタ", "input, Greek capital delta")),
              std::string::npos)
        << walk->said;
  }
}

// The symbol inserted last comes back in the recent list after the program was started
// again, and inserts the same symbol.
TEST_P(ContextMenuWalkTest, RecentSymbolAfterARestartInsertsTheSameSymbol) {
  // The recent symbols are kept in the library's settings file: a folder of its own keeps
  // other walks from writing over them between the two starts.
  UsePrivateProgram();
  Run("recent.oml", Document(kBody), kToDelta + QStringList{"Return", "wait:300"} + kSave);
  // Down past the editing entries and the symbol groups to the first recent entry.
  QStringList toRecent = {"Menu", "wait:300"};
  for (int i = 0; i < 9; ++i)
    toRecent << "Down"
             << "wait:150";
  const test_support::Walk again =
      RunOnCopy("recent-again.oml", "recent.oml", toRecent + QStringList{"Return", "wait:300"} + kSave);
  EXPECT_NE(again.said.find(Text("ギリシャ文字の大文字のデルタ", "Greek capital delta")), std::string::npos)
      << again.said;
  EXPECT_NE(again.document.find("<munit entity=\"1\">Delta</munit><munit entity=\"1\">Delta</munit>"),
            std::string::npos)
      << again.document;
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, ContextMenuWalkTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Japanese" : "English";
                         });

}  // namespace
