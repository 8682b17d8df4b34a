// Section 1 and the slide title line through the running program's commands, in each interface
// language (the frame takes the Section popup out of the Format menu; its commands still reach the
// view): the style saved with the page break the title needs, said once in the interface's
// language, undone and redone through the Edit menu, and the saved file opened and saved again until
// nothing changes.
#include <gtest/gtest.h>

#include <QTest>

#include <filesystem>
#include <string>
#include <vector>

#include "app/MainFrame.h"
#include "app/ViewCommands.h"
#include "tests/app/SpokenProgramFixture.h"

namespace {

using test_support::Language;
using Said = std::vector<std::string>;

class LineStyleProgramTest : public test_support::SpokenProgramFixture {
 protected:
  LineStyleProgramTest() : SpokenProgramFixture("line-style-program-") {}

  // Saves with Ctrl+S as the user does; the file as saved.
  std::string Save(const std::string& path) {
    After([] { QTest::keyClick(Focused(), Qt::Key_S, Qt::ControlModifier); });
    return test_support::ReadWholeFile(path);
  }
  // Saving asks for a change: a letter typed and taken back again.
  void Touch() {
    AfterTyping("q");
    AfterKey(Qt::Key_Backspace);
  }
  static int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
};

INSTANTIATE_TEST_SUITE_P(Languages, LineStyleProgramTest, ::testing::Values(Language::Japanese, Language::English),
                         test_support::LanguageName);

TEST_P(LineStyleProgramTest, SlideTitleLineSavedSaidUndoneRedoneAndReloaded) {
  const std::string path = Document("slides.oml", "<p>intro</p><p>title</p><p>z</p>");
  StartOn(path);
  AfterKey(Qt::Key_Down);
  EXPECT_EQ(AfterCommand(ID_SLIDE_TITLE), Words({{"スライドタイトル行に設定しました", "Slide title line set"}}));
  const std::string titled = Save(path);
  EXPECT_EQ(Count(titled, "<page/>"), 1) << titled;
  EXPECT_LT(titled.find("<p>intro</p>"), titled.find("<page/>")) << titled;
  EXPECT_LT(titled.find("<page/>"), titled.find("<p fontsize=\"-2\" style=\"pagetitle\">title</p>")) << titled;

  AfterCommand(ID_EDIT_UNDO);
  const std::string undone = Save(path);
  EXPECT_EQ(undone.find("<page/>"), std::string::npos) << undone;
  EXPECT_EQ(undone.find("pagetitle"), std::string::npos) << undone;
  AfterCommand(ID_EDIT_REDO);
  EXPECT_EQ(Save(path), titled);

  // The command again on the title line clears it; the break stays where it was made.
  AfterKey(Qt::Key_Home, Qt::ControlModifier);
  AfterKey(Qt::Key_Down);
  EXPECT_EQ(AfterCommand(ID_SLIDE_TITLE),
            Words({{"スライドタイトル行を解除しました", "Slide title line cleared"}}));
  const std::string cleared = Save(path);
  EXPECT_EQ(cleared.find("pagetitle"), std::string::npos) << cleared;
  EXPECT_EQ(cleared.find("fontsize=\"-2\""), std::string::npos) << cleared;
  AfterCommand(ID_EDIT_UNDO);
  EXPECT_EQ(Save(path), titled);

  // Opening a document keeps a slide title's page break but not its style (the title is a mark of
  // the editing session); from there saving and opening again changes nothing.
  End();
  StartOn(path);
  Touch();
  const std::string reloaded = Save(path);
  EXPECT_EQ(Count(reloaded, "<page/>"), 1) << reloaded;
  EXPECT_EQ(reloaded.find("pagetitle"), std::string::npos) << reloaded;
  End();
  StartOn(path);
  Touch();
  EXPECT_EQ(Save(path), reloaded);
}

TEST_P(LineStyleProgramTest, Section1SavedAndSaidOnce) {
  const std::string path = Document("sections.oml", "<p>intro</p><p>heading</p><p>z</p>");
  StartOn(path);
  AfterKey(Qt::Key_Down);
  EXPECT_EQ(AfterCommand(ID_SECTION_FIRST + 1), Words({{"セクション1に設定しました", "Section 1 set"}}));
  const std::string sectioned = Save(path);
  EXPECT_NE(sectioned.find("style=\"section\">heading</p>"), std::string::npos) << sectioned;
  EXPECT_EQ(AfterCommand(ID_SECTION_FIRST + 1), Words({{"行の設定を解除しました", "Line style cleared"}}));
  EXPECT_EQ(Save(path).find("section"), std::string::npos);
  End();
  StartOn(path);
  AfterKey(Qt::Key_Down);
  EXPECT_EQ(AfterCommand(ID_SECTION_FIRST + 1), Words({{"セクション1に設定しました", "Section 1 set"}}));
  EXPECT_EQ(Save(path), sectioned);
}

}  // namespace
