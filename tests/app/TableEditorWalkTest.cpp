// The table editor and the tables of a document through the built program as a user
// reaches them, offscreen, in each interface language, keys only: Ctrl+Shift+T in a tab
// table's cell opens it on that table, the arrows and Shift+arrows are heard as cells and
// selections, Delete clears the selected cells, and File > Save puts the table back into
// the line, saved; Ctrl+Z afterwards gives the table back as it was. A whole worksheet is
// finished with the keyboard: every dialog of the editor gives the keys back to its grid,
// the table keys act in the document's tables, the context menu's table entries run.
// Pictures of the open editor and of the table menu are kept.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <filesystem>
#include <string>

#include "tests/app/ProgramWalkFixture.h"

namespace {

const std::string kBody =
    "<p>a<table row_num=\"1\" column_num=\"2\" use_marray_data=\"1\"><cell row=\"1\" col=\"1\"><p>長さ</p></cell>"
    "<cell row=\"1\" col=\"2\"><p>重さ</p></cell></table>z</p>";
const QStringList kSave = {"Ctrl+S", "wait:200"};
// Into the first cell, the editor opened there, the first cell and its neighbour selected,
// both cleared.
const QStringList kClearInEditor = {"Right",    "Right",       "Ctrl+Shift+T", "wait:800", "Right",
                                    "wait:300", "Shift+Right", "wait:300",     "Delete",   "wait:300"};

class TableEditorWalkTest : public test_support::ProgramWalkTest {
 protected:
  TableEditorWalkTest() : ProgramWalkTest("table-editor-walk") {}
  // File > Save: "決定(&O)" in the Japanese menu, "&Save" in the English one.
  QStringList EditorSave() const { return {"Alt+F", "wait:300", Text("O", "S"), "wait:800"}; }
};

TEST_P(TableEditorWalkTest, CellsAreHeardClearedAndSavedBackAsOneStep) {
  const QString shot = QString::fromStdString("shot:" + OutputFile("table-editor.png").string());
  const test_support::Walk saved =
      Run("saved.oml", Document(kBody), kClearInEditor + QStringList{shot} + EditorSave() + kSave);
  EXPECT_EQ(saved.document.find("長さ"), std::string::npos) << saved.document;
  EXPECT_NE(saved.document.find("use_marray_data=\"1\""), std::string::npos) << saved.document;
  for (const char* heard : {Text("1行1列", "row 1, column 1"), Text("長さ", "長さ")}) {
    EXPECT_NE(saved.said.find(heard), std::string::npos) << heard << " in " << saved.said;
  }
  EXPECT_GT(std::filesystem::file_size(OutputFile("table-editor.png")), 0u);

  // Ctrl+Z takes the whole edit back: the cells hold their text again.
  const test_support::Walk undone =
      Run("undone.oml", Document(kBody), kClearInEditor + EditorSave() + QStringList{"Ctrl+Z", "wait:300"} + kSave);
  EXPECT_NE(undone.document.find("<p>長さ</p>"), std::string::npos) << undone.document;
  EXPECT_NE(undone.document.find("<p>重さ</p>"), std::string::npos) << undone.document;
}

// A worksheet with a table of one cell, a table edited in the table editor (a picture in
// the line) and a table edited in the line, in a document whose face is Times New Roman.
const std::string kWorksheet =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OrvaneDocument version=\"2.6\"><head/>"
    "<body fontface=\"Times New Roman\" fontsize=\"12pt\">"
    "<p>c<table row_num=\"1\" column_num=\"1\" use_marray_data=\"1\"><cell row=\"1\" col=\"1\"><p>5</p></cell>"
    "</table>x</p>"
    "<p>a<table row_num=\"2\" column_num=\"2\"><cell row=\"1\" col=\"1\"><p>p</p></cell><cell row=\"1\" col=\"2\">"
    "<p>q</p></cell><cell row=\"2\" col=\"1\"><p>r</p></cell><cell row=\"2\" col=\"2\"><p>s</p></cell></table>z</p>"
    "<p>b<table row_num=\"2\" column_num=\"2\" use_marray_data=\"1\"><cell row=\"1\" col=\"1\"><p>1</p></cell>"
    "<cell row=\"1\" col=\"2\"><p>2</p></cell><cell row=\"2\" col=\"1\"><p>3</p></cell><cell row=\"2\" col=\"2\">"
    "<p>4</p></cell></table>y</p></body></OrvaneDocument>\n";

class TableKeyboardWalkTest : public test_support::ProgramWalkTest {
 protected:
  TableKeyboardWalkTest() : ProgramWalkTest("table-keyboard-walk") {}

  // Outside a table Shift+Delete is the program's Cut: the "a" before the editor's table
  // goes to the end of its line. Then TeX text is put on the clipboard the way a user
  // copies text in a field: typed into the reading dialog's field, copied, the dialog
  // closed.
  QStringList CutAndCopyTex() const {
    return {"Down", "wait:300", "Shift+Right", "Shift+Delete", "wait:200", "End", "Ctrl+V", "wait:200", "Shift+Left",
            "wait:200", "Ctrl+Shift+Down", "wait:500", "text:$\\frac{1}{2}$", "Ctrl+A", "Ctrl+C", "Escape", "wait:300"};
  }
  // The table editor on the line's table, and everything done in it by keys: the TeX
  // pasted into a cell, a block of two cells copied and pasted, the two merged and split
  // again through the split dialog, a cell format set, a cell's content edited (F2) with
  // a formula typed in math mode, F2 left with Escape, the header dialog, a row inserted
  // and deleted through the row's header menu; saved.
  QStringList EditInTheEditor(const QString& shot) const {
    QStringList keys = {"Home", "wait:200", "Ctrl+Shift+T", "wait:800", "Right", "wait:200", "Ctrl+V", "wait:300",
                        "Shift+Right", "wait:200", shot, "Ctrl+C", "Down", "wait:200", "Ctrl+V", "wait:300", "Up",
                        "wait:200", "Shift+Right", "wait:200"};
    keys << "Alt+E" << Text("U", "M") << "wait:300" << "Alt+E" << Text("D", "S") << "wait:500";
    keys << "text:1" << "Tab" << "text:2" << "Return" << "wait:500" << "Right" << "wait:300";
    keys << "Alt+S" << "F" << "wait:500" << "Return" << "wait:500" << "Down" << "wait:300";
    keys << "F2" << "wait:800" << "End" << "Ctrl+Space" << "text:x+1" << "Ctrl+Space" << "Alt+F" << "O" << "wait:800"
         << "Right" << "wait:300";
    keys << "F2" << "wait:800" << "Escape" << "wait:500" << "Left" << "wait:300";
    keys << "Ctrl+Shift+H" << "wait:500" << "text:1" << "Return" << "wait:500" << "Up" << "wait:300";
    keys << "Shift+Space" << "wait:300" << "Menu" << "wait:300" << "H" << "wait:300" << "Shift+Space" << "wait:300"
         << "Menu" << "wait:300" << "D" << "wait:300";
    keys << "Alt+F" << Text("O", "S") << "wait:800";
    return keys;
  }
  // The table in the next line, edited in the line: a row below and a column after by
  // their keys, deleted again by theirs, then a row above and a column before through
  // the context menu by their access keys (A and F in both languages), and its header
  // rows set.
  QStringList EditInTheLine(const QString& shot) const {
    QStringList keys = {"Down",     "wait:300", "Home",         "Right",    "Right",        "wait:300",
                        "Shift+Return", "wait:300", "Ctrl+Shift+Return", "wait:300", "Shift+Delete", "wait:300",
                        "Ctrl+Shift+Delete", "wait:300", "Menu", "wait:300", shot};
    keys << "A" << "wait:300" << "Menu" << "wait:300" << "F" << "wait:300";
    keys << "Ctrl+Shift+H" << "wait:500" << "text:1" << "Return" << "wait:500";
    return keys;
  }
  static std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }
};

TEST_P(TableKeyboardWalkTest, AKeyboardUserFinishesTheTables) {
  const QString editorShot = QString::fromStdString("shot:" + OutputFile("editor-selection.png").string());
  const QString menuShot = QString::fromStdString("shot:" + OutputFile("table-context-menu.png").string());
  const test_support::Walk walk =
      Run("worksheet.oml", kWorksheet,
          CutAndCopyTex() + EditInTheEditor(editorShot) + EditInTheLine(menuShot) + QStringList{"Ctrl+S", "wait:300"});
  const std::string& said = walk.said;
  const std::string& doc = walk.document;

  // What was heard, in order of the walk; every dialog left the next key acting.
  const char* heard[] = {
      Text("表の開始、1行1列", "start of table, 1 row by 1 column"),
      Text("貼り付けました", "pasted"),
      Text("セルを結合しました 1行1列、数式開始", "cells merged row 1, column 1, start of math"),
      Text("数式終了。 q", "end of math. q"),  // the merged cell's paragraphs with a pause
      Text("セルを等分割しました", "cells split"),
      Text("1行2列、空白", "row 1, column 2, blank"),  // Right after the split dialog
      Text("2行2列、q\n", "row 2, column 2, q\n"),    // Down after the cell format dialog
      Text("2行2列、q 数式開始", "row 2, column 2, q start of math"),  // after F2 and OK
      Text("列見出し", "column header"),                                // after the header dialog
      Text("行を挿入しました", "row inserted"),
      Text("行を削除しました", "row deleted"),
      Text("表に行を挿入しました", "a row has been inserted into the table"),
      Text("表から行を削除しました", "a row has been deleted from the table"),
      Text("表から列を削除しました", "a column has been deleted from the table"),
  };
  std::size_t from = 0;
  for (const char* words : heard) {
    const std::size_t at = said.find(words, from);
    EXPECT_NE(at, std::string::npos) << words << " after " << from << " in " << said;
    if (at != std::string::npos) from = at;
  }
  EXPECT_EQ(Count(said, Text("表に列を挿入しました", "a column has been inserted into the table")), 2u) << said;
  EXPECT_EQ(said.find("Null"), std::string::npos) << said;

  // The editor's table: the TeX a fraction in two cells, the typed formula, the header row
  // and, in the cell edited with F2, the document's face; the in-line table one row and
  // one column larger with its header row; the "a" cut and pasted at the line's end.
  EXPECT_NE(doc.find("</table>za</p>"), std::string::npos) << doc;
  EXPECT_EQ(Count(doc, ">frac<"), 2u) << doc;
  EXPECT_EQ(doc.find("\\frac"), std::string::npos) << doc;
  EXPECT_NE(doc.find("q<mblock><munit italic=\"1\">x</munit><munit>+</munit><munit>1</munit></mblock>"),
            std::string::npos)
      << doc;
  EXPECT_EQ(Count(doc, "header_row_num=\"1\""), 2u) << doc;
  EXPECT_NE(doc.find("<cell fontface=\"Times New Roman\""), std::string::npos) << doc;
  EXPECT_EQ(doc.find("MS UI Gothic"), std::string::npos) << doc;
  EXPECT_NE(doc.find("<table row_num=\"3\" column_num=\"3\" use_marray_data=\"1\""), std::string::npos) << doc;
  for (const char* picture : {"editor-selection.png", "table-context-menu.png"}) {
    EXPECT_GT(std::filesystem::file_size(OutputFile(picture)), 0u) << picture;
  }

  // Saved, reloaded and saved again, the document is the same.
  const test_support::Walk again = RunOnCopy("again.oml", "worksheet.oml", {"Ctrl+S", "wait:300"});
  EXPECT_EQ(again.document, doc);
}

// The editor's edit is one step in the document: Ctrl+Z gives the table back as it was.
TEST_P(TableKeyboardWalkTest, UndoInTheDocumentGivesTheTableBack) {
  const QStringList keys = QStringList{"Down", "wait:300", "Right", "wait:200", "Ctrl+Shift+T", "wait:800", "Right", "wait:200", "Shift+Right",
                                       "wait:200", "Alt+E", Text("U", "M"), "wait:300", "Alt+F", Text("O", "S"),
                                       "wait:800", "Ctrl+Z", "wait:300", "Ctrl+S", "wait:300"};
  const test_support::Walk undone = Run("undone.oml", kWorksheet, keys);
  for (const char* cell : {"<p>p</p>", "<p>q</p>", "<p>r</p>", "<p>s</p>"})
    EXPECT_NE(undone.document.find(cell), std::string::npos) << cell << " in " << undone.document;
  EXPECT_EQ(Count(undone.document, "<cell"), 9u) << "no merged cell is left: " << undone.document;
  EXPECT_NE(undone.said.find(Text("セルを結合しました", "cells merged")), std::string::npos) << undone.said;
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, TableKeyboardWalkTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Japanese" : "English";
                         });

INSTANTIATE_TEST_SUITE_P(BothLanguages, TableEditorWalkTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Japanese" : "English";
                         });

}  // namespace
