// Moves through formulas, matrices and tables in the running program: keys pressed in the
// document window as the keyboard gives them, the document saved and the speech heard
// compared, in each interface language.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/MainFrame.h"
#include "app/OrvaneEd2View.h"
#include "editctl/model/CharNode.h"
#include "editctl/model/LineBlock.h"
#include "editctl/render/PictureData.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/EditProc.h"
#include "tests/app/SpokenProgramFixture.h"

namespace {

using test_support::Heard;
using test_support::Language;

class StructureMovesTest : public test_support::SpokenProgramFixture {
 protected:
  StructureMovesTest() : SpokenProgramFixture("structure-moves-") {}

  // The document's body as saved, from its first paragraph.
  std::string Saved(const std::string& path) {
    AfterKey(Qt::Key_S, Qt::ControlModifier);
    const std::string whole = test_support::ReadWholeFile(path);
    const auto body = whole.find("<body");
    const auto start = body == std::string::npos ? body : whole.find("<p", whole.find('>', body));
    const auto end = whole.rfind("</body>");
    return start == std::string::npos || end == std::string::npos ? whole : whole.substr(start, end - start);
  }
};

INSTANTIATE_TEST_SUITE_P(Languages, StructureMovesTest, ::testing::Values(Language::Japanese, Language::English),
                         test_support::LanguageName);

using Said = std::vector<std::string>;

// A matrix of two rows, y before it and x behind it, in a line of text.
constexpr const char* kMatrixLine =
    "<p>a<mblock><munit>y</munit><marray type=\"parenthesis\"><melem><munit>1</munit><munit entity=\"1\">Tab</munit>"
    "<munit>2</munit></melem><melem><munit>3</munit><munit entity=\"1\">Tab</munit><munit>4</munit></melem></marray>"
    "<munit>x</munit></mblock>z</p>";

// The character that ends a script typed with ^ takes the caret out of that script alone,
// and says so; a Right from there leaves the root, one level, and nothing else.
TEST_P(StructureMovesTest, AScriptIsLeftOneLevelAtATimeAndTheUserHearsWhich) {
  const std::string doc = Document("root.oml", "<p>z</p>");
  StartOn(doc);
  AfterKey(Qt::Key_Space, Qt::ControlModifier);
  AfterKey(Qt::Key_F6);
  AfterTyping("b^");
  EXPECT_EQ(AfterTyping("2"),
            (Said{In({"に 小文字のビー 右上の添え字終わり", "two lowercase b end of the right superscript"})}));
  AfterTyping("-4ac");
  const std::string radicand =
      "<munit entity=\"1\">sqrt<mlink type=\"under\"><munit italic=\"1\">b<mlink type=\"rsup\"><munit>2</munit></mlink>"
      "</munit><munit entity=\"1\">minus</munit><munit>4</munit><munit italic=\"1\">a</munit><munit "
      "italic=\"1\">c</munit>"
      "</mlink></munit>";
  EXPECT_NE(Saved(doc).find(radicand), std::string::npos) << Saved(doc);
  // Back into the superscript from the right, then out of it alone: the caret stays in
  // the root, whose end is heard before the next Right leaves it.
  for (int i = 0; i < 4; ++i) AfterKey(Qt::Key_Left);
  const struct {
    int key;
    Heard heard;
  } keys[] = {
      {Qt::Key_Left, {"小文字のビー の 右上の添え字", "lowercase b right superscript"}},
      {Qt::Key_Right, {"マイナス記号", "minus"}},
      {Qt::Key_Right, {"よん", "four"}},
      {Qt::Key_Right, {"小文字のエー", "lowercase a"}},
      {Qt::Key_Right, {"小文字のシー", "lowercase c"}},
      {Qt::Key_Right, {"根号の中終わり", "end of the radicand"}},
      {Qt::Key_Right, {"z", "z"}},
  };
  for (const auto& k : keys) EXPECT_EQ(AfterKey(k.key), (Said{In(k.heard)})) << In(k.heard);
}

// Right passes over a letter with its exponent in one step: the exponent is heard with
// the letter, never passed unheard.
TEST_P(StructureMovesTest, RightHearsTheExponentItPassesOver) {
  StartOn(Document("power.oml",
                   "<p>a<mblock><munit>b<mlink type=\"rsup\"><munit>2</munit></mlink></munit><munit>-</munit>"
                   "<munit>4</munit></mblock></p>"));
  EXPECT_EQ(AfterKey(Qt::Key_Right),
            (Said{In({"小文字のビー、べき指数 に べき指数終わり", "lowercase b superscript two end superscript"})}));
  EXPECT_EQ(AfterKey(Qt::Key_Right), (Said{In({"マイナス記号", "minus"})}));
}

// A matrix is filled cell by cell with Tab, walked back with Shift+Tab and between its
// rows with Up and Down; an empty cell says that it is empty, and Tab after the last cell
// leaves the matrix.
TEST_P(StructureMovesTest, TabFillsAMatrixAndUpAndDownGoBetweenItsRows) {
  const std::string doc = Document("matrix.oml", "<p>z</p>");
  StartOn(doc);
  AfterKey(Qt::Key_Space, Qt::ControlModifier);
  AfterTyping("\\");
  AfterTyping("pmatrix");
  AfterKey(Qt::Key_Return);
  const Heard empty = {"行列の空の要素", "empty entry of the array"};
  for (const char* entry : {"1", "2", "3"}) {
    AfterTyping(entry);
    EXPECT_EQ(AfterKey(Qt::Key_Tab), (Said{In(empty)})) << entry;
  }
  AfterTyping("4");
  EXPECT_NE(Saved(doc).find("<marray type=\"parenthesis\"><melem><munit>1</munit><munit entity=\"1\">Tab</munit>"
                            "<munit>2</munit></melem><melem><munit>3</munit><munit entity=\"1\">Tab</munit>"
                            "<munit>4</munit></melem></marray>"),
            std::string::npos)
      << Saved(doc);
  const struct {
    int key;
    Qt::KeyboardModifiers modifiers;
    Heard heard;
  } keys[] = {
      {Qt::Key_Tab, Qt::ShiftModifier, {"さん", "three"}}, {Qt::Key_Up, Qt::NoModifier, {"いち", "one"}},
      {Qt::Key_Down, Qt::NoModifier, {"さん", "three"}},   {Qt::Key_Backtab, Qt::ShiftModifier, {"に", "two"}},
      {Qt::Key_Down, Qt::NoModifier, {"よん", "four"}},    {Qt::Key_Tab, Qt::NoModifier, {"z", "z"}},
  };
  for (const auto& k : keys) EXPECT_EQ(AfterKey(k.key, k.modifiers), (Said{In(k.heard)})) << In(k.heard);
  // Up and Down changed nothing: no script was made on an entry.
  EXPECT_NE(Saved(doc).find("<munit>4</munit></melem></marray></mblock>z"), std::string::npos) << Saved(doc);
}

// Past a matrix's last cell (at its last row's end or at its closing bracket) Return
// leaves the matrix and starts a new line, as at the line's end: what is typed next
// does not join the matrix's line.
TEST_P(StructureMovesTest, ReturnAfterAMatrixsLastCellStartsANewLine) {
  for (int rights : {1, 2}) {
    const std::string doc = Document("matrix-end.oml", kMatrixLine);
    StartOn(doc);
    for (int i = 0; i < 3; ++i) AfterKey(Qt::Key_Right);  // into the first cell
    for (int i = 0; i < 3; ++i) AfterKey(Qt::Key_Tab);    // on to the last
    for (int i = 0; i < rights; ++i) AfterKey(Qt::Key_Right);
    EXPECT_EQ(AfterKey(Qt::Key_Return), (Said{In({"段落の区切り", "new paragraph"})})) << rights;
    AfterTyping("w");
    const std::string saved = Saved(doc);
    EXPECT_NE(saved.find("</marray></mblock></p>"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<p>w<mblock><munit>x</munit></mblock>z</p>"), std::string::npos) << saved;
    End();
  }
}

// Right enters a matrix and a tab table at their first cell, as Left enters them from
// behind.
TEST_P(StructureMovesTest, RightEntersAMatrixAndATabTable) {
  StartOn(Document("matrix.oml", kMatrixLine));
  AfterKey(Qt::Key_Right);
  AfterKey(Qt::Key_Right);
  EXPECT_EQ(AfterKey(Qt::Key_Right), (Said{In({"いち", "one"})}));
  EXPECT_EQ(AfterKey(Qt::Key_Tab), (Said{In({"に", "two"})}));
  End();
  StartOn(
      Document("table.oml",
               "<p>a<table row_num=\"1\" column_num=\"2\" use_marray_data=\"1\"><cell row=\"1\" col=\"1\"><p>長さ</p>"
               "</cell><cell row=\"1\" col=\"2\"><p>重さ</p></cell></table>z</p>"));
  AfterKey(Qt::Key_Right);
  // Entering the table names the cell and reads it whole; moving on in it reads characters.
  EXPECT_EQ(AfterKey(Qt::Key_Right), (Said{In({"A1、1行1列 長さ", "cell A1, row 1, column 1 長さ"})}));
  EXPECT_EQ(AfterKey(Qt::Key_Right), (Said{In({"さ", "さ"})}));
}

// Delete on a tab table takes the table whole; what is typed over the rest of the line
// afterwards and the deletion are undone step by step, and the table comes back as it was.
TEST_P(StructureMovesTest, ADeletedTabTableGoesWholeAndUndoGivesItBack) {
  const std::string doc = Document(
      "table.oml",
      "<p><table row_num=\"2\" column_num=\"2\" use_marray_data=\"1\"><cell row=\"1\" col=\"1\"><p>長さ</p></cell>"
      "<cell row=\"1\" col=\"2\"><p>重さ</p></cell><cell row=\"2\" col=\"1\"><p>3</p></cell>"
      "<cell row=\"2\" col=\"2\"><p>5</p></cell></table>z</p>");
  StartOn(doc);
  const std::string before = Saved(doc);
  ASSERT_NE(before.find("<table"), std::string::npos);
  AfterKey(Qt::Key_Delete);
  EXPECT_EQ(Saved(doc), "<p>z</p>");
  AfterKey(Qt::Key_End, Qt::ShiftModifier);
  AfterTyping("2");
  EXPECT_EQ(Saved(doc), "<p>2</p>");
  for (int i = 0; i < 3; ++i) AfterKey(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Saved(doc), before);
  // What came back is read again as it was written.
  End();
  StartOn(doc);
  EXPECT_EQ(Saved(doc), before);
}

// A table kept as a picture is seen: it is drawn as the table it holds, its cells' texts
// included, at its own size.
TEST_P(StructureMovesTest, ATableKeptAsAPictureIsDrawn) {
  StartOn(Document("notes.oml",
                   "<p>a</p><p><table row_num=\"1\" column_num=\"2\"><cell row=\"1\" col=\"1\"><p>長さ</p>"
                   "</cell><cell row=\"1\" col=\"2\"><p>重さ</p></cell></table></p>"
                   "<p><table row_num=\"1\" column_num=\"1\" disp_width=\"300\" disp_height=\"60\">"
                   "<cell row=\"1\" col=\"1\"><p>3</p></cell></table></p>"));
  CEditCtrl& control = *GetEditControl(ProgramFixture::Control());
  const CCharNode* table = control.lines.GetItem(1)->GetFirst();
  ASSERT_TRUE(table->IsPicture());
  const auto* picture = dynamic_cast<const CPictureData*>(table->Picture());
  ASSERT_NE(picture, nullptr);
  EXPECT_TRUE(picture->HasImage());
  EXPECT_GT(picture->m_nWidth, 40);
  EXPECT_GT(picture->m_nHeight, 10);
  // The window shows ink where the table stands.
  const QImage seen = Frame().GetActiveView()->Host()->grab().toImage();
  seen.save(QString::fromStdString((root_ / "table-picture.png").string()));
  int ink = 0;
  const RECT& r = table->rect;
  for (int y = r.top; y < r.bottom && y < seen.height(); ++y) {
    for (int x = r.left; x < r.right && x < seen.width(); ++x) ink += seen.pixelColor(x, y).lightness() < 128 ? 1 : 0;
  }
  EXPECT_GT(ink, 20) << "table at " << r.left << "," << r.top << "-" << r.right << "," << r.bottom;
  // A table that says the size it is shown at keeps it.
  const auto* sized = dynamic_cast<const CPictureData*>(control.lines.GetItem(2)->GetFirst()->Picture());
  ASSERT_NE(sized, nullptr);
  EXPECT_EQ(sized->m_nWidth, 300);
  EXPECT_EQ(sized->m_nHeight, 60);
}

// The table of the notes is heard as the table it is: by the document's reading, and as
// what a selection, a deletion and its undo took, each cell once by its text.
TEST_P(StructureMovesTest, ATableKeptAsAPictureIsHeardByItsCells) {
  const std::filesystem::path notes = root_ / "docs" / "japanese-math-notes.xml";
  std::ofstream(notes) << test_support::ReadWholeFile(std::string(SAYVANE_SOURCE_DIR) +
                                                      "/tests/fixtures/documents/japanese-math-notes.xml");
  StartOn(notes.string());
  const Heard table = {"表の開始、2行2列 第1行 長さ、重さ、 第2行 3、5、 表の終わり",
                       "start of table, 2 rows by 2 columns row number 1 長さ, 重さ, row number 2 3, 5, end of table"};
  const Said whole = AfterKey(Qt::Key_9, Qt::ControlModifier);
  ASSERT_EQ(whole.size(), 1u);
  EXPECT_NE(whole[0].find(In(table)), std::string::npos) << whole[0];
  EXPECT_EQ(whole[0].find(In({"空のセル", "empty cell"})), std::string::npos) << whole[0];
  AfterKey(Qt::Key_End, Qt::ControlModifier);
  AfterKey(Qt::Key_Home);
  EXPECT_EQ(AfterKey(Qt::Key_End, Qt::ShiftModifier), (Said{In(table) + In({" 選択", " selected"})}));
  EXPECT_EQ(AfterKey(Qt::Key_Delete), (Said{In({"削除 ", "deleted "}) + In(table)}));
  EXPECT_EQ(AfterKey(Qt::Key_Z, Qt::ControlModifier), (Said{In({"元に戻す ", "undo "}) + In(table)}));
}

// Down from the start of a line lands at the start of each line below: the caret keeps its
// column, so Right then says the same as it does after Home on that line.
TEST_P(StructureMovesTest, DownKeepsTheColumnFromLineToLine) {
  const std::string doc = Document("lines.oml", "<p>abcd</p><p>efgh</p><p>ijkl</p><p>mnop</p>");
  StartOn(doc);
  for (int i = 0; i < 3; ++i) AfterKey(Qt::Key_Down);
  const Said afterDowns = AfterKey(Qt::Key_Right);
  AfterKey(Qt::Key_Home);
  const Said afterHome = AfterKey(Qt::Key_Right);
  ASSERT_FALSE(afterHome.empty());
  EXPECT_EQ(afterDowns, afterHome);
  AfterKey(Qt::Key_Up);
  AfterKey(Qt::Key_Up);
  AfterKey(Qt::Key_Home);
  const Said onSecondFromHome = AfterKey(Qt::Key_Right);
  AfterKey(Qt::Key_Left);
  AfterKey(Qt::Key_Down);
  AfterKey(Qt::Key_Down);
  AfterKey(Qt::Key_Up);
  AfterKey(Qt::Key_Up);
  EXPECT_EQ(AfterKey(Qt::Key_Right), onSecondFromHome) << "down and up again";
}

// Page Down and Page Up keep the column as Down does.
TEST_P(StructureMovesTest, PageDownKeepsTheColumn) {
  std::string body;
  for (int i = 1; i <= 80; ++i) body += "<p>line " + std::to_string(i) + " of the notes</p>";
  const std::string doc = Document("pages.oml", body);
  StartOn(doc);
  AfterKey(Qt::Key_PageDown);
  AfterKey(Qt::Key_PageDown);
  AfterKey(Qt::Key_PageUp);
  const Said afterPages = AfterKey(Qt::Key_Right);
  AfterKey(Qt::Key_Home);
  const Said afterHome = AfterKey(Qt::Key_Right);
  ASSERT_FALSE(afterHome.empty());
  EXPECT_EQ(afterPages, afterHome);
}

}  // namespace
