// A character box through the built program as a user makes one: the selection
// made with Shift and the arrow keys, Ctrl+G (the hidden box) in each interface
// language, offscreen, the program's own key events (SAYVANE_KEYS). The box is
// saved and heard by its name; undone it saves as the document before, redone
// as the boxed one, and the boxed file reloaded and saved again stays the same.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <string>

#include "tests/app/ProgramWalkFixture.h"

namespace {

class BoxProgramTest : public test_support::ProgramWalkTest {
 protected:
  BoxProgramTest() : ProgramWalkTest("box-program") {}

  std::string RunOnText(const std::string &name, const QStringList &keys) {
    return Run(name, Document("<p>abcd</p><p>z</p>"), keys).document;
  }
};

const QStringList kSave = {QStringLiteral("Ctrl+S"), QStringLiteral("wait:100")};
// Saving asks for a change: a letter typed and taken back again.
const QStringList kTouch = {QStringLiteral("text:q"), QStringLiteral("Backspace")};
const QStringList kBox = {QStringLiteral("Ctrl+Home"), QStringLiteral("Shift+Right"), QStringLiteral("Shift+Right"),
                          QStringLiteral("Ctrl+G"), QStringLiteral("wait:100")};

TEST_P(BoxProgramTest, BoxedSavedHeardUndoneAndRedone) {
  const test_support::Walk boxed = Run("boxed.oml", Document("<p>abcd</p><p>z</p>"), kBox + kSave);
  EXPECT_NE(boxed.document.find("<p><box style=\"hide\">ab</box>cd</p>"), std::string::npos) << boxed.document;
  EXPECT_NE(boxed.said.find(Text("隠し枠", "Hidden Box")), std::string::npos) << boxed.said;

  const std::string plain = RunOnText("plain.oml", kTouch + kSave);
  EXPECT_EQ(plain.find("<box"), std::string::npos) << plain;
  EXPECT_EQ(RunOnText("undone.oml", kBox + QStringList{QStringLiteral("Ctrl+Z")} + kSave), plain);
  EXPECT_EQ(RunOnText("redone.oml", kBox + QStringList{QStringLiteral("Ctrl+Z"), QStringLiteral("Ctrl+Y")} + kSave),
            boxed.document);
  EXPECT_EQ(RunOnCopy("reloaded.oml", "boxed.oml", QStringList{QStringLiteral("Ctrl+End")} + kTouch + kSave).document,
            boxed.document);
}

INSTANTIATE_TEST_SUITE_P(Languages, BoxProgramTest, ::testing::Values(true, false),
                         [](const auto &info) { return std::string(info.param ? "Japanese" : "English"); });

}  // namespace
