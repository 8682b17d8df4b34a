// The table editor through the built program as a user reaches it, offscreen, in each
// interface language: Ctrl+Shift+T in a tab table's cell opens it on that table, the
// arrows and Shift+arrows are heard as cells and selections, Delete clears the selected
// cells, and File > Save puts the table back into the line, saved; Ctrl+Z afterwards
// gives the table back as it was. A picture of the open editor is kept.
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

INSTANTIATE_TEST_SUITE_P(BothLanguages, TableEditorWalkTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Japanese" : "English";
                         });

}  // namespace
