// The control's table commands through its messages and WM_COMMAND, and tab tables read
// aloud as the caret moves, heard through the recording backend in Japanese and English:
// rows and columns with undo, a new table from the new-table dialog, Tab-separated lines
// made into a table and back, and the refusals that change nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editctl/base/LibraryModes.h"
#include "editctl/base/UiLanguage.h"
#include "editctl/dialogs/InsertTableDialog.h"
#include "editctl/dialogs/TableHeaderSettingDialog.h"
#include "editctl/markup/TableReading.h"
#include "editctl/model/CharNode.h"
#include "editctl/model/CharNodes.h"
#include "editctl/tables/TabTable.h"
#include "editctl/tables/TabTableReading.h"
#include "editctl/tables/TableEditDialog.h"
#include "editctl/tables/TableMarkup.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/text/Encoding.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/ScriptedMessageBoxPresenter.h"
#include "platform/win/Input.h"
#include "platform/win/VirtualKeys.h"
#include "speech/ReadSettingCommands.h"
#include "tests/editctl/window/EditControlFixture.h"
#include "tests/editctl/window/SpeakingControlFixture.h"
#include "tests/speech/SpeechTestFolder.h"

namespace {

using Said = std::vector<std::string>;
using namespace insert_table;

constexpr const char16_t* kJapanese = u"ReadSetting_日本語.txt";
constexpr const char16_t* kEnglish = u"ReadSetting_English.txt";

std::string Cell(int row, int col, const std::string& content) {
  return "<cell row=\"" + std::to_string(row) + "\" col=\"" + std::to_string(col) +
         "\" row_num=\"1\" column_num=\"1\"><p>" + content + "</p></cell>";
}

// a, a 2 x 2 table (x squared, 22 / an empty cell, 4), b.
const std::string kTable =
    "<p>a<table row_num=\"2\" column_num=\"2\" use_marray_data=\"1\">" +
    Cell(1, 1, "<mblock><munit>x<mlink type=\"rsup\"><munit>2</munit></mlink></munit></mblock>") + Cell(1, 2, "22") +
    Cell(2, 1, "") + Cell(2, 2, "4") + "</table>b</p>";

class TableCommandsTest : public SpeakingControl<EditControlFixture> {
 public:
  static void SetUpTestSuite() { OpenLibrary("tablecommands"); }
  void SetUp() override {
    previousHooks_ = GetTableReadingHooks();
    ASSERT_NO_FATAL_FAILURE(SpeakingControl::SetUp());
    InstallTableMarkupHooks();
    SetJapaneseUiOverride(true);
    Qlt_SetArrayTableMode(false);
  }
  void TearDown() override {
    HoldCtrl(false);
    SetJapaneseUiOverride(std::nullopt);
    Qlt_SetArrayTableMode(false);
    SetTableReadingHooks(previousHooks_);
    SpeakingControl::TearDown();
  }

 protected:
  static void Use(const char16_t* file) {
    ASSERT_TRUE(OrvaneVXR_ReadTableSelect(nullptr, file));
    speech_test::Said();
  }
  static void HoldCtrl(bool held) {
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    keys[VK_CONTROL] = held ? 0x80 : 0;
    SetKeyboardState(keys);
  }
  CCharNode* Table() {
    for (int i = 0; CCharNode* n = Node(0, i); ++i) {
      if (IsTabTableNode(n)) return n;
    }
    return nullptr;
  }
  // Node i of the first table's content sequence.
  CCharNode* Content(int i) { return GetTabTableContent(Table())->GetItem(i); }
  Said Arrive(CCharNode* node, int key) {
    c_->SetSelection(node, node, 0, 0);
    speech_test::Said();
    c_->ReadAloud(key, false, false);
    return speech_test::Said();
  }
  // The characters of the table's content: Tab and NewLine as \t and \n, a formula's
  // characters as they are, the end node as nothing.
  static std::string ContentText(const CCharNodes& seq) {
    std::u16string text;
    for (int i = 0; i < seq.GetCount(); ++i) {
      const CCharNode* n = seq.GetItem(i);
      if (n->IsNull()) continue;
      if (const char32_t code = n->GetCharCode(); code != 0) text += static_cast<char16_t>(code);
      for (int k = 0; k <= 256; ++k) {
        if (const CCharNodes* child = n->links.FindLink(k)) text += text::Utf8ToUtf16(ContentText(*child));
      }
    }
    return text::Utf16ToUtf8(text);
  }
  LRESULT Command(int id) { return SendMessageW(control_, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0), 0); }
  static int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }

  TableReadingHooks previousHooks_;
  ui::ScriptedMessageBoxPresenter boxes_;
  ui::ScopedMessageBoxPresenter boxScope_{boxes_};
};

// ---- reading ----

TEST(TabTableReadingNames, CellNamesAndPlaceholders) {
  const struct {
    int row, column;
    const char16_t* name;
  } names[] = {{3, 2, u"B3"},     {1, 1, u"A1"},   {10, 26, u"Z10"}, {10, 27, u"AA10"},
               {1, 28, u"AB1"},   {1, 52, u"AZ1"}, {1, 53, u"BA1"},  {2, 702, u"ZZ2"},
               {2, 703, u"AAA2"}, {0, 3, u""},     {3, 0, u""}};
  for (const auto& t : names) EXPECT_EQ(MakeCellName(t.row, t.column), t.name) << t.row << "," << t.column;
  // The longer placeholders first; an unknown number is said as nothing.
  EXPECT_EQ(FillTableReading(u"%ROWS x %COLS [%CELL r%ROW c%COL]", 3, 4, 0, 0), u"3 x 4 [ r c]");
  EXPECT_EQ(FillTableReading(u"%CELL %ROW行%COL列 %ROWS", 0, 0, 2, 28), u"AB2 2行28列 ");
  // Words that change with the number follow it in braces: one, then more.
  const char16_t* sized = u"%ROWS{ row| rows} by %COLS{ column| columns}";
  EXPECT_EQ(FillTableReading(sized, 1, 1, 0, 0), u"1 row by 1 column");
  EXPECT_EQ(FillTableReading(sized, 2, 11, 0, 0), u"2 rows by 11 columns");
  EXPECT_EQ(FillTableReading(u"%ROWS{ row", 1, 1, 0, 0), u"1{ row");  // no closing: as written
}

TEST_F(TableCommandsTest, TheCaretMovingThroughATableIsSaidInBothLanguages) {
  Load(kTable);
  const struct {
    int content;  // index in the table's content; -1 the table node, -2 the b after it
    int key;
    const char* japanese;
    const char* english;
  } cases[] = {
      {-1, VK_RIGHT, " 2行2列の表 ", " table with 2 rows and 2 columns "},
      // The formula of A1 is said by its reading.
      {0, VK_RIGHT, "A1 エックス の 2じょう", "A1 x squared"},
      {1, VK_RIGHT, "セル終わり", "end of cell"},
      {2, VK_RIGHT, "B1 22", "B1 22"},
      {4, VK_RIGHT, "行末", "end of row"},
      // An empty cell has no content to say.
      {5, VK_RIGHT, " A2 ", " A2 "},
      {6, VK_DOWN, "B2 4", "B2 4"},
      // Back onto a cell's end: the cell being entered.
      {1, VK_LEFT, " A1 ", " A1 "},
      {5, VK_LEFT, " A2 ", " A2 "},
      // Right onto the end node past the last row: the table's end, never the node's
      // own name; the node after the table is then read as itself.
      {8, VK_RIGHT, " 表終わり ", " end table "},
      {-2, VK_LEFT, " 表終わり ", " end table "},
  };
  for (const char16_t* language : {kJapanese, kEnglish}) {
    Use(language);
    for (const auto& t : cases) {
      SCOPED_TRACE(testing::Message() << t.content << " key " << t.key << (language == kEnglish ? " English" : ""));
      CCharNode* node = t.content == -1   ? Table()
                        : t.content == -2 ? Table()->GetNext(false, false)
                                          : Content(t.content);
      ASSERT_NE(node, nullptr);
      const Said said = Arrive(node, t.key);
      EXPECT_EQ(said, Said{language == kJapanese ? t.japanese : t.english});
    }
  }
}

TEST_F(TableCommandsTest, MovesInsideACellAreReadAsUsual) {
  Load(kTable);
  Use(kJapanese);
  // Down into the middle of B1 (after its first 2): no cell words.
  const Said said = Arrive(Content(3), VK_DOWN);
  for (const std::string& s : said) EXPECT_EQ(s.find("B1"), std::string::npos) << s;
  EXPECT_FALSE(ReadTableAloud(Content(3), VK_DOWN));
  EXPECT_FALSE(ReadTableAloud(Content(3), VK_RIGHT));
  EXPECT_FALSE(ReadTableAloud(Node(0, 0), VK_RIGHT));  // the a before the table
  EXPECT_FALSE(ReadTableAloud(nullptr, VK_RIGHT));
  // Ctrl with Left inside a cell reads the whole cell.
  HoldCtrl(true);
  EXPECT_EQ(Arrive(Content(3), VK_LEFT), Said{"B1 22"});
}

// An empty first cell has no node before its end: back onto it is still A1, and a move
// onto the table's end node names no cell past the last row: going right it is the
// table's end.
TEST_F(TableCommandsTest, TheEdgesOfATableNameRealCells) {
  Load("<p><table row_num=\"1\" column_num=\"2\" use_marray_data=\"1\">" + Cell(1, 1, "") + Cell(1, 2, "5") +
       "</table></p>");
  Use(kEnglish);
  EXPECT_EQ(Arrive(Content(0), VK_LEFT), Said{" A1 "});
  const CCharNodes& content = *GetTabTableContent(Table());
  EXPECT_EQ(Arrive(content.GetLast(), VK_RIGHT), Said{" end table "});
  EXPECT_FALSE(ReadTableAloud(content.GetLast(), VK_DOWN));
  EXPECT_FALSE(ReadTableAloud(Table()->GetNext(false, false), VK_RIGHT));
}

// ---- rows and columns ----

TEST_F(TableCommandsTest, RowsAndColumnsByMessageMoveTheCaretAndUndoWhole) {
  const struct {
    UINT message;
    WPARAM side;
    int cells;
    const char* caretCell;  // the cell of the caret afterwards, from the caret in B1
    const char* said;
  } cases[] = {
      {QLM_INSERTTABLEROW, 1, 6, "B2", "行を挿入しました"},    {QLM_INSERTTABLEROW, 0, 6, "B2", "行を挿入しました"},
      {QLM_INSERTTABLECOLUMN, 1, 6, "C1", "列を挿入しました"}, {QLM_INSERTTABLECOLUMN, 0, 6, "C1", "列を挿入しました"},
      {QLM_DELETETABLEROW, 0, 2, "B1", "行を削除しました"},    {QLM_DELETETABLECOLUMN, 0, 2, "A1", "列を削除しました"},
  };
  Use(kJapanese);
  for (const auto& t : cases) {
    SCOPED_TRACE(testing::Message() << t.message << " side " << t.side);
    Load(kTable);
    c_->SetSelection(Content(2), Content(2), 0, 0);
    const std::string before = Document();
    speech_test::Said();
    EXPECT_EQ(SendMessageW(control_, t.message, t.side, 0), TRUE);
    EXPECT_EQ(speech_test::Said(), Said{t.said});
    const std::string after = Document();
    EXPECT_EQ(Count(after, "<cell"), t.cells) << after;
    int row = 0;
    int column = 0;
    ASSERT_TRUE(FindNodeInTabTable(c_->caretNode, &row, &column));
    EXPECT_EQ(text::Utf16ToUtf8(MakeCellName(row + 1, column + 1)), t.caretCell);
    EXPECT_NE(SendMessageW(control_, EM_GETMODIFY, 0, 0), 0);
    RoundTrip(before, after);
  }
}

TEST_F(TableCommandsTest, TheOnlyRowOrColumnStaysAndASilentControlSaysNothing) {
  Load("<p><table row_num=\"1\" column_num=\"1\" use_marray_data=\"1\">" + Cell(1, 1, "z") + "</table></p>");
  c_->SetSelection(Content(0), Content(0), 0, 0);
  const std::string before = Document();
  speech_test::Said();
  EXPECT_EQ(SendMessageW(control_, QLM_DELETETABLEROW, 0, 0), FALSE);
  EXPECT_EQ(SendMessageW(control_, QLM_DELETETABLECOLUMN, 0, 0), FALSE);
  EXPECT_EQ(Document(), before);
  EXPECT_FALSE(c_->undoManager.CanUndo());
  // With the echo off the table still changes, silently.
  c_->speechEcho = false;
  EXPECT_EQ(SendMessageW(control_, QLM_INSERTTABLECOLUMN, 1, 0), TRUE);
  EXPECT_EQ(Count(Document(), "<cell"), 2);
  EXPECT_TRUE(speech_test::Said().empty());
}

// The header dialog sets the header rows of the table at the caret as one undo step; the
// table editor's Save puts the edited table back as one undo step, and Cancel in either
// leaves the document and the undo list as they were.
TEST_F(TableCommandsTest, HeaderDialogAndTableEditorAreOneStepAndCancelChangesNothing) {
  Load(kTable);
  c_->SetSelection(Content(0), Content(0), 0, 0);
  const std::string before = Document();
  {
    CancellingDialogPresenter presenter;
    ui::ScopedDialogPresenter scope(presenter);
    EXPECT_EQ(Command(3412), FALSE);
    EXPECT_EQ(Command(3400), FALSE);
    EXPECT_EQ(presenter.runs, 2);
  }
  EXPECT_EQ(Document(), before);
  EXPECT_FALSE(c_->undoManager.CanUndo());

  ui::ScriptedDialogPresenter dialogs;
  ui::ScopedDialogPresenter scope(dialogs);
  dialogs.Expect([](ui::DialogRunner& run) { run.Type(table_header::kIdRows, u"1").Click(IDOK); });
  EXPECT_NE(Command(3412), FALSE);
  EXPECT_NE(Document().find("header_row_num=\"1\""), std::string::npos) << Document();
  ASSERT_TRUE(c_->undoManager.Undo());
  EXPECT_EQ(Document(), before);

  c_->SetSelection(Content(0), Content(0), 0, 0);
  dialogs.Expect([](ui::DialogRunner& run) {
    auto& editor = static_cast<COrvaneTableEditDlg&>(run.dialog());
    editor.Command(ID_TBE_SELECT_ALL);
    editor.Command(ID_TBE_DELETE);
    editor.Command(ID_TBE_SAVE);
  });
  EXPECT_NE(Command(3400), FALSE);
  const std::string edited = Document();
  EXPECT_NE(edited, before);
  EXPECT_NE(edited.find("use_marray_data=\"1\""), std::string::npos) << edited;
  ASSERT_TRUE(c_->undoManager.Undo());
  EXPECT_EQ(Document(), before);
}

// ---- new tables ----

TEST_F(TableCommandsTest, ANewTableIsAskedForAndInsertedAsOneStep) {
  ui::ScriptedDialogPresenter dialogs;
  ui::ScopedDialogPresenter scope(dialogs);
  dialogs.Expect([](ui::DialogRunner& run) {
    run.Type(kIdRows, u"3").Type(kIdColumns, u"2").Type(kIdHeaderRows, u"1").Click(kIdInsertInLine);
  });
  Load("<p>ab</p>");
  c_->SetSelection(Node(0, 1), Node(0, 1), 0, 0);
  const std::string before = Document();
  EXPECT_EQ(SendMessageW(control_, QLM_INSERTTABLE, 0, 0), TRUE);
  const std::string after = Document();
  EXPECT_EQ(Count(after, "<cell"), 6) << after;
  EXPECT_EQ(Count(after, "use_marray_data=\"1\""), 1) << after;
  ASSERT_NE(Table(), nullptr);
  int rows = 0;
  int columns = 0;
  ASSERT_TRUE(CountTabGridSize(*GetTabTableContent(Table()), &rows, &columns));
  EXPECT_EQ(rows, 3);
  EXPECT_EQ(columns, 2);
  RoundTrip(before, after);
  ASSERT_TRUE(c_->undoManager.Undo());
  EXPECT_FALSE(c_->undoManager.CanUndo());
}

TEST_F(TableCommandsTest, NoNewTableInAFormulaOrAReadOnlyControlOrAfterCancel) {
  CancellingDialogPresenter presenter;
  ui::ScopedDialogPresenter scope(presenter);
  Load(kFormula);
  const std::string before = Document();
  // The caret in the numerator of the fraction: refused before any dialog.
  c_->SetSelection(Node(0, 7), Node(0, 7), 0, 0);
  ASSERT_NE(c_->caretNode->GetDisplayLevel(), 0);
  EXPECT_EQ(SendMessageW(control_, QLM_INSERTTABLE, 0, 0), FALSE);
  EXPECT_EQ(presenter.runs, 0);
  c_->SetSelection(Node(0, 0), Node(0, 0), 0, 0);
  EXPECT_EQ(SendMessageW(control_, QLM_INSERTTABLE, 0, 0), FALSE);
  EXPECT_EQ(presenter.runs, 1);
  CreateControl(QLS_READONLY);
  Load(kFormula);
  EXPECT_EQ(SendMessageW(control_, QLM_INSERTTABLE, 0, 0), FALSE);
  EXPECT_EQ(presenter.runs, 1);
  EXPECT_EQ(Document(), before);
}

// ---- Tab-separated lines ----

TEST_F(TableCommandsTest, TabLinesBecomeATableAndItsCellsKeepEveryCharacter) {
  const std::string lines =
      "<p>a<char>Tab</char><b>bb</b></p><p><char>Tab</char><mblock><munit>x<mlink "
      "type=\"rsup\"><munit>2</munit></mlink></munit>"
      "</mblock></p><p/>";
  for (const int command : {40112, 40111}) {
    SCOPED_TRACE(command);
    Load(lines);
    const std::string before = Document();
    // From the first line's start to the empty line's start: two lines, the empty one left out.
    c_->SetSelection(Node(2, 0), Node(0, 0), 0, 0);
    EXPECT_EQ(Command(command), TRUE);
    EXPECT_TRUE(boxes_.Asked().empty()) << text::Utf16ToUtf8(boxes_.Asked().empty() ? u"" : boxes_.Asked().back().text);
    const std::string after = Document();
    EXPECT_EQ(Count(after, "<cell"), 4) << after;
    EXPECT_EQ(Count(after, "<b>bb</b>"), 1) << after;
    EXPECT_EQ(Count(after, "<mlink"), 1) << after;
    if (command == 40112) {
      // In line: a tab table whose content gives the lines back, Tabs and all.
      EXPECT_EQ(Count(after, "use_marray_data=\"1\""), 1) << after;
      EXPECT_EQ(Count(after, "fontface"), 0) << after;
      ASSERT_NE(Table(), nullptr);
      EXPECT_EQ(ContentText(*GetTabTableContent(Table())), "a\tbb\n\tx2\n");
    } else {
      EXPECT_EQ(Count(after, "use_marray_data=\"1\""), 0) << after;
      EXPECT_EQ(Count(after, "border_left=\"1\""), 4) << after;
      EXPECT_EQ(Count(after, "<col "), 2) << after;
    }
    RoundTrip(before, after);
  }
}

TEST_F(TableCommandsTest, SelectionsThatAreNoTabLinesAreRefusedWithTheirMessage) {
  const struct {
    const char* lines;
    int caretLine, caretFlat, anchorLine, anchorFlat;  // flat -1: the line's end
    const char16_t* japanese;                          // the start of the message
    const char16_t* english;
  } cases[] = {
      // Not from a line's start.
      {"<p>a<char>Tab</char>b</p><p>c<char>Tab</char>d</p>", 1, 3, 0, 1, u"選択された範囲は", u"The selection cannot"},
      // Nothing selected.
      {"<p>a<char>Tab</char>b</p>", 0, 1, 0, 1, u"選択された範囲は", u"The selection cannot"},
      // Beginning with an empty line.
      {"<p/><p>c<char>Tab</char>d</p>", 1, 3, 0, 0, u"選択された範囲は", u"The selection cannot"},
      {"<p>a<char>Tab</char>b</p><p>c<char>Tab</char>d<char>Tab</char>e</p>", 1, 5, 0, 0, u"選択された各行の",
       u"The selected lines"},
      {"<p>a<char>Tab</char>b</p><p>c<table row_num=\"1\" column_num=\"1\" use_marray_data=\"1\"><cell row=\"1\" "
       "col=\"1\" "
       "row_num=\"1\" column_num=\"1\"><p>z</p></cell></table></p>",
       1, -1, 0, 0, u"表を含む範囲", u"A selection that holds"},
  };
  for (const bool japanese : {true, false}) {
    SetJapaneseUiOverride(japanese);
    for (const auto& t : cases) {
      SCOPED_TRACE(testing::Message() << t.lines << (japanese ? "" : " English"));
      Load(t.lines);
      CCharNode* caret = t.caretFlat < 0 ? c_->lines.GetItem(t.caretLine)->GetLast() : Node(t.caretLine, t.caretFlat);
      c_->SetSelection(caret, Node(t.anchorLine, t.anchorFlat), 0, 0);
      const std::string before = Document();
      boxes_.Answer(IDOK);
      EXPECT_EQ(Command(40112), FALSE);
      ASSERT_FALSE(boxes_.Asked().empty());
      const ui::MessageBoxRequest& box = boxes_.Asked().back();
      EXPECT_EQ(box.text.rfind(japanese ? t.japanese : t.english, 0), 0u);
      EXPECT_NE(box.type & MB_ICONERROR, 0u);
      EXPECT_EQ(Document(), before);
      EXPECT_FALSE(c_->undoManager.CanUndo());
    }
  }
}

TEST_F(TableCommandsTest, OneWholeLineMakesAOneRowTable) {
  Load("<p>a<char>Tab</char>b<char>Tab</char>c</p>");
  c_->SetSelection(c_->lines.GetItem(0)->GetLast(), Node(0, 0), 0, 0);
  EXPECT_EQ(Command(40112), TRUE);
  ASSERT_NE(Table(), nullptr);
  EXPECT_EQ(ContentText(*GetTabTableContent(Table())), "a\tb\tc\n");
}

}  // namespace
