// The Edit menu's math-character find and replace reached through the built program's keys,
// offscreen, in each interface language: Ctrl+F3 opens the find dialog with its controls
// named, Ctrl+Shift+R replaces every alpha by beta as one step that Ctrl+Z takes back; the
// Text and Formula modes of Find and Find Formula by their access keys.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <string>
#include <utility>
#include <vector>

#include "tests/app/ProgramWalkFixture.h"
#include "tests/support/FileBytes.h"

namespace {

const std::string kBody =
    "<p>x<mblock><munit entity=\"1\">alpha</munit><munit>+</munit><munit entity=\"1\">alpha</munit></mblock></p>";
const QStringList kSave = {"Ctrl+S", "wait:100"};

class FindWalkProgramTest : public test_support::ProgramWalkTest {
 protected:
  FindWalkProgramTest() : ProgramWalkTest("find-walk") {}
};

TEST_P(FindWalkProgramTest, MathCharacterDialogsFromTheEditMenuKeys) {
  const QString names = QString::fromStdString(OutputFile("find-names.txt").string());
  const QStringList find = {"Ctrl+End", "Ctrl+F3", "wait:200", "names:" + names, "Escape", "wait:100"};
  Run("find.oml", Document(kBody), find);
  const std::string controls = test_support::ReadBytes(OutputFile("find-names.txt"));
  EXPECT_NE(controls.find(Text("キャンセル", "Cancel")), std::string::npos) << controls;
  EXPECT_NE(controls.find(Text("検索する記号", "Find what")), std::string::npos) << controls;

  const QStringList replace = {"Ctrl+Home", "Ctrl+Shift+R", "wait:200", "Alt+N",    "text:alpha",
                               "Alt+P",     "text:beta",    "Alt+A",    "wait:200", "Return",
                               "wait:100",  "Escape",       "wait:100"};
  const test_support::Walk replaced = Run("replace.oml", Document(kBody), replace + kSave);
  EXPECT_EQ(replaced.document.find("alpha"), std::string::npos) << replaced.document;
  EXPECT_NE(replaced.document.find("beta"), std::string::npos) << replaced.document;
  const test_support::Walk undone = Run("undone.oml", Document(kBody), replace + QStringList{"Ctrl+Z"} + kSave);
  EXPECT_NE(undone.document.find("alpha"), std::string::npos) << undone.document;
  EXPECT_EQ(undone.document.find("beta"), std::string::npos) << undone.document;
}

// The input-mode buttons of Find, Replace, Find Formula and Replace Formula by their access
// keys: Alt+M and Alt+T switch the focused field (in Replace, the replacement after Tab) to
// formula and to text, each said.
TEST_P(FindWalkProgramTest, TextAndFormulaModesByTheirAccessKeys) {
  const QStringList modes = {"Alt+M", "wait:300", "Alt+T", "wait:300", "Escape", "wait:300"};
  const std::vector<std::pair<const char *, QStringList>> dialogs = {
      {"find", QStringList{"Ctrl+F", "wait:300"} + modes},
      {"replace", QStringList{"Ctrl+H", "wait:300", "Tab", "wait:200"} + modes},
      {"find formula", QStringList{"Alt+E", "wait:200", "O", "wait:300"} + modes},
      {"replace formula", QStringList{"Alt+E", "wait:200", "L", "wait:300"} + modes}};
  for (const auto &[dialog, keys] : dialogs) {
    const test_support::Walk walk = Run("modes.oml", Document("<p>ab</p>"), QStringList{"mark:start"} + keys);
    const std::size_t start = walk.said.find("start");
    const std::size_t math = walk.said.find(Text("数式入力モード", "mathematics input mode"), start);
    ASSERT_NE(math, std::string::npos) << dialog << "\n" << walk.said;
    EXPECT_NE(walk.said.find(Text("テキスト入力モード", "text input mode"), math), std::string::npos)
        << dialog << "\n" << walk.said;
  }
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, FindWalkProgramTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &info) {
                           return info.param ? "Japanese" : "English";
                         });

}  // namespace
