// The slide title line through the built program's Format menu, opened with its access key and
// walked with the arrow keys as a user walks it, in each interface language, offscreen
// (SAYVANE_KEYS). The style is saved with its page break and said once; undone it saves as the
// document before, redone as the styled one.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <string>

#include "tests/app/ProgramWalkFixture.h"

namespace {

class LineStyleWalkProgramTest : public test_support::ProgramWalkTest {
 protected:
  LineStyleWalkProgramTest() : ProgramWalkTest("linestyle-walk") {}

  test_support::Walk RunOnText(const std::string& name, const QStringList& keys) {
    return Run(name, Document("<p>intro</p><p>title</p><p>z</p>"), keys);
  }
  static int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
};

const QStringList kSave = {QStringLiteral("Ctrl+S"), QStringLiteral("wait:100")};
// Saving asks for a change: a letter typed and taken back again.
const QStringList kTouch = {QStringLiteral("text:q"), QStringLiteral("Backspace")};
const QStringList kSecondLine = {QStringLiteral("Ctrl+Home"), QStringLiteral("Down"), QStringLiteral("wait:50")};
// The Format menu opens on its first item; End goes to its last, Standard Font, and Up from there
// passes the separator before it, Itemized List, Group Box (Group Box Style is disabled outside a
// group) and Remove Formats.
const QStringList kSlideTitle = {QStringLiteral("Alt+O"),   QStringLiteral("wait:100"), QStringLiteral("End"),
                                 QStringLiteral("Up"),      QStringLiteral("Up"),       QStringLiteral("Up"),
                                 QStringLiteral("Up"),      QStringLiteral("Up"),       QStringLiteral("Return"),
                                 QStringLiteral("wait:100")};

TEST_P(LineStyleWalkProgramTest, SlideTitleLineFromTheFormatMenuSavedSaidUndoneAndRedone) {
  const test_support::Walk titled = RunOnText("titled.oml", kSecondLine + kSlideTitle + kSave);
  EXPECT_EQ(Count(titled.document, "<page/>"), 1) << titled.document;
  EXPECT_LT(titled.document.find("<page/>"), titled.document.find("style=\"pagetitle\">title</p>")) << titled.document;
  EXPECT_EQ(Count(titled.said, Text("スライドタイトル行に設定しました", "Slide title line set")), 1) << titled.said;

  const std::string plain = RunOnText("plain.oml", kTouch + kSave).document;
  EXPECT_EQ(RunOnText("undone.oml", kSecondLine + kSlideTitle + QStringList{QStringLiteral("Ctrl+Z")} + kSave).document,
            plain);
  EXPECT_EQ(RunOnText("redone.oml", kSecondLine + kSlideTitle +
                                        QStringList{QStringLiteral("Ctrl+Z"), QStringLiteral("Ctrl+Y")} + kSave)
                .document,
            titled.document);
}

INSTANTIATE_TEST_SUITE_P(Languages, LineStyleWalkProgramTest, ::testing::Values(true, false),
                         [](const auto& info) { return std::string(info.param ? "Japanese" : "English"); });

}  // namespace
