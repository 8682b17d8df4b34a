// What the running program promises its user beyond the editing itself: an internal
// failure ends in a kept recovery copy, the LaTeX bar follows an empty line, the
// recent-file list holds only documents that exist, a save takes the blanks out of the
// edges of formulas, and the picture commands are on a menu.
#include <gtest/gtest.h>

#include <QApplication>
#include <QAction>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/Bars.h"
#include "app/DocumentOperations.h"
#include "app/MainFrame.h"
#include "app/OrvaneEd2Doc.h"
#include "app/OrvaneEd2View.h"
#include "app/OrvaneEditApp.h"
#include "app/RecentFiles.h"
#include "app/ViewCommands.h"
#include "editctl/render/PictureData.h"
#include "editctl/window/EditProc.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/text/Encoding.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/ScriptedMessageBoxPresenter.h"
#include "platform/ui/UiConstants.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/VirtualKeys.h"
#include "platform/win/Window.h"
#include "platform/xml/Document.h"
#include "tests/app/ProgramFixture.h"
#include "tests/support/PngBase64.h"

namespace fs = std::filesystem;

namespace {

using test_support::ReadWholeFile;

LRESULT Fails(CEditCtrl&, WPARAM, LPARAM) { throw std::runtime_error("broken handler"); }

void WriteFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

class ProgramPromisesTest : public test_support::ProgramFixture {
 protected:
  ProgramPromisesTest() : ProgramFixture("promises-") {}
  void TearDown() override {
    ProgramFixture::TearDown();
    SetSavePathAsker({});
    unsetenv("XDG_STATE_HOME");
  }
  void Key(BYTE vk) {
    SendMessageW(Control(), WM_KEYDOWN, vk, 0);
    SendMessageW(Control(), WM_KEYUP, vk, 0);
    win::DispatchWaitingMessages();
  }
  // The first line of the document as the control holds it.
  std::u16string FirstLine() {
    xml::Node line;
    EXPECT_NE(SendMessageW(Control(), QLM_GETLINEMARKUP, 0, reinterpret_cast<LPARAM>(&line)), 0);
    return line.isNull() ? std::u16string() : line.text();
  }
  std::vector<std::string> Recent() { return app::RecentFiles(app_->Settings()); }
  // A key whose handling fails inside the control: its internal-failure box comes up.
  static void PressAKeyTheControlFailsOn(QWidget* host) {
    ScopedEditMessageOverride failing(WM_KEYDOWN, Fails);
    QTest::keyClick(host, Qt::Key_Right);
    win::DispatchWaitingMessages();
  }
  // Saves through Save As to `path` and answers every question with its default.
  void AnswerSaveWith(const fs::path& path) {
    SetSavePathAsker([path](const std::string&) { return std::optional<std::string>(path.string()); });
  }
};

// "Save and quit" after an internal failure: the user hears and reads where the recovery
// copy lies, may keep it under a name of their own, and the program ends without asking
// about the document; the copy kept opens at the next start from the recent files.
TEST_F(ProgramPromisesTest, SaveAndQuitKeepsTheRecoveryCopyAndEnds) {
  setenv("XDG_STATE_HOME", (root_ / "state").c_str(), 1);
  const std::string path = Fixture();
  const std::string original = ReadWholeFile(path);
  ASSERT_TRUE(Start({path}, true));
  QWidget* host = ShowAndFocus();
  QTest::keyClicks(host, QStringLiteral("Zq"));
  win::DispatchWaitingMessages();
  const fs::path rescued = root_ / "docs" / "rescued.oml";
  AnswerSaveWith(rescued);
  ui::ScriptedMessageBoxPresenter boxes;
  boxes.Answer(IDNO).Answer(IDYES);  // "save and quit", then "save the recovery copy"
  ui::ScopedMessageBoxPresenter scope(boxes);
  PressAKeyTheControlFailsOn(host);
  ASSERT_EQ(boxes.Asked().size(), 2u);
  const std::u16string& told = boxes.Asked()[1].text;
  EXPECT_NE(told.find((root_ / "state" / "Brisvale" / "recovery").u16string()), std::u16string::npos);
  QTest::qWait(50);
  EXPECT_FALSE(Frame().isVisible()) << "the program ends";
  EXPECT_EQ(boxes.Asked().size(), 2u) << "no question about the document";
  EXPECT_EQ(ReadWholeFile(path), original) << "the document's own file is left alone";
  ASSERT_TRUE(fs::exists(rescued));
  ASSERT_FALSE(Recent().empty());
  EXPECT_EQ(Recent().front(), rescued.string());

  // The next start opens the kept copy with the typing in it; saved, it reads back the
  // same and saves to the same bytes.
  End();
  ASSERT_TRUE(Start({rescued.string()}));
  EXPECT_EQ(FirstLine().substr(0, 7), u"ZqNotes");
  ASSERT_TRUE(Frame().ExecuteCommand(ID_FILE_SAVE));
  const std::string saved = ReadWholeFile(rescued);
  End();
  ASSERT_TRUE(Start({rescued.string()}));
  EXPECT_EQ(FirstLine().substr(0, 7), u"ZqNotes");
  ASSERT_TRUE(Frame().ExecuteCommand(ID_FILE_SAVE));
  EXPECT_EQ(ReadWholeFile(rescued), saved);
}

TEST_F(ProgramPromisesTest, SaveAndQuitWithoutSavingLeavesTheCopyInTheRecentFiles) {
  setenv("XDG_STATE_HOME", (root_ / "state").c_str(), 1);
  ASSERT_TRUE(Start({Fixture()}, true));
  QWidget* host = ShowAndFocus();
  SetSavePathAsker([](const std::string&) -> std::optional<std::string> {
    ADD_FAILURE() << "no save was asked for";
    return std::nullopt;
  });
  ui::ScriptedMessageBoxPresenter boxes;
  boxes.Answer(IDNO).Answer(IDNO);
  ui::ScopedMessageBoxPresenter scope(boxes);
  PressAKeyTheControlFailsOn(host);
  QTest::qWait(50);
  EXPECT_FALSE(Frame().isVisible());
  ASSERT_FALSE(Recent().empty());
  const fs::path copy = Recent().front();
  EXPECT_EQ(copy.parent_path(), root_ / "state" / "Brisvale" / "recovery");
  EXPECT_TRUE(fs::exists(copy));
  // The next start opens the copy from the list.
  End();
  ASSERT_TRUE(Start());
  ui::ScriptedMessageBoxPresenter none;
  ui::ScopedMessageBoxPresenter noneScope(none);
  ASSERT_TRUE(Frame().ExecuteCommand(app::ID_FILE_MRU_FIRST));
  EXPECT_EQ(FirstLine().substr(0, 5), u"Notes");
  EXPECT_TRUE(none.Asked().empty());
  // In the English interface the same, in English.
  End();
  settings_.WriteProfileString(app::settings::kLanguage.section, app::settings::kLanguage.name, u"English");
  ASSERT_TRUE(Start({Fixture()}, true));
  host = ShowAndFocus();
  ui::ScriptedMessageBoxPresenter english;
  english.Answer(IDNO).Answer(IDNO);
  ui::ScopedMessageBoxPresenter englishScope(english);
  PressAKeyTheControlFailsOn(host);
  ASSERT_EQ(english.Asked().size(), 2u);
  EXPECT_EQ(english.Asked()[1].text.rfind(u"An internal error occurred while editing", 0), 0u);
}

// On an empty line the LaTeX bar is empty, not the LaTeX of the line before.
TEST_F(ProgramPromisesTest, TheLatexBarOfAnEmptyLineIsEmpty) {
  settings_.WriteProfileInt(app::kSettingsSection, u"ShowCurrentLaTeXBar", 1);
  ASSERT_TRUE(Start({Fixture()}));
  EXPECT_FALSE(Frame().LatexBar()->Text().isEmpty());
  Key(VK_END);
  Key(VK_RETURN);
  EXPECT_EQ(Frame().LatexBar()->Text(), QString()) << Frame().LatexBar()->Text().toStdString();
  Key(VK_UP);
  EXPECT_EQ(Frame().LatexBar()->Text(), QStringLiteral("Notes on linear equations."));
}

// The recent-file list holds the documents the user opened or saved as .oml files, and
// never the name under which an imported file would be saved.
TEST_F(ProgramPromisesTest, RecentFilesHoldOnlyDocumentsThatExist) {
  const fs::path imported = root_ / "docs" / "imported.xml";
  fs::copy_file(kFixtureDocument, imported);
  ASSERT_TRUE(Start({}, true));
  ui::ScriptedFileDialogPresenter dialogs;
  ui::ScopedFileDialogPresenter dialogScope(dialogs);
  ui::ScriptedMessageBoxPresenter boxes;
  ui::ScopedMessageBoxPresenter boxScope(boxes);
  dialogs.Choose({imported.string()});
  ASSERT_TRUE(Frame().ExecuteCommand(ID_FILE_OPEN));
  EXPECT_EQ(app_->Document()->GetPathName(), (root_ / "docs" / "imported.oml").string());
  EXPECT_TRUE(Recent().empty());

  // An untitled document saved with Ctrl+S joins the list under its new name.
  boxes.Answer(IDNO);  // the imported document is not saved
  ASSERT_TRUE(Frame().ExecuteCommand(ID_FILE_NEW));
  const fs::path saved = root_ / "docs" / "fresh.oml";
  AnswerSaveWith(saved);
  QWidget* host = ShowAndFocus();
  QTest::keyClicks(host, QStringLiteral("ab"));
  QTest::keyClick(host, Qt::Key_S, Qt::ControlModifier);
  win::DispatchWaitingMessages();
  ASSERT_TRUE(fs::exists(saved));
  EXPECT_EQ(Recent(), std::vector<std::string>{saved.string()});
  // Opening a document puts it first.
  const std::string notes = Fixture();
  dialogs.Choose({notes});
  ASSERT_TRUE(Frame().ExecuteCommand(ID_FILE_OPEN));
  EXPECT_EQ(Recent(), (std::vector<std::string>{fs::absolute(notes).string(), saved.string()}));
}

TEST(MoveSpaceUnitsOutOfMathBlocks, BlankUnitsAtTheEdgesBecomePlainSpaces) {
  struct Case {
    const char* body;
    const char* expected;
  } cases[] = {
      {"<p>a<mblock><munit> </munit><munit>x</munit></mblock></p>", "<p>a <mblock><munit>x</munit></mblock></p>"},
      {"<p><mblock><munit>x</munit><munit>Space</munit></mblock>b</p>", "<p><mblock><munit>x</munit></mblock> b</p>"},
      {"<p><mblock><munit> </munit><munit> </munit><munit>x</munit><munit> </munit></mblock></p>",
       "<p>  <mblock><munit>x</munit></mblock> </p>"},
      {"<p><b>a</b><mblock><munit>Space</munit></mblock><i>b</i></p>", "<p><b>a</b> <mblock/><i>b</i></p>"},
      {"<p><mblock><munit>x</munit><munit> </munit><munit>y</munit></mblock></p>",
       "<p><mblock><munit>x</munit><munit> </munit><munit>y</munit></mblock></p>"},
      {"<p><MathBlock><MathUnit> </MathUnit><MathUnit>x</MathUnit></MathBlock></p>",
       "<p> <MathBlock><MathUnit>x</MathUnit></MathBlock></p>"},
      {"<p><box><mblock><munit> </munit></mblock></box></p>", "<p><box><mblock><munit> </munit></mblock></box></p>"},
  };
  for (const Case& c : cases) {
    xml::Document doc;
    doc.setPreserveWhiteSpace(true);  // as the program loads documents
    ASSERT_TRUE(doc.loadXML(std::string("<OrvaneDocument><body>") + c.body + "</body></OrvaneDocument>"));
    EXPECT_EQ(app::MoveSpaceUnitsOutOfMathBlocks(doc), 0);
    EXPECT_EQ(doc.selectSingleNode("/OrvaneDocument/body/p").xml(), text::Utf8ToUtf16(c.expected)) << c.body;
  }
  EXPECT_EQ(app::MoveSpaceUnitsOutOfMathBlocks(xml::Document::null()), 0);
}

// A save writes the blanks at the edges of a formula as plain spaces beside it; the
// saved document reads back and saves to the same bytes.
TEST_F(ProgramPromisesTest, SavingMovesBlankUnitsOutOfFormulasAndIsAFixedPoint) {
  const fs::path path = root_ / "docs" / "spaces.oml";
  std::string text = ReadWholeFile(kFixtureDocument);
  const std::string line = "<p>a<mblock><munit> </munit><munit>x</munit><munit entity=\"1\">Space</munit></mblock>b</p>";
  const std::size_t body = text.find("<body");
  ASSERT_NE(body, std::string::npos);
  text.insert(text.find('>', body) + 1, line);
  WriteFile(path, text);
  ASSERT_TRUE(Start({path.string()}));
  ASSERT_TRUE(Frame().ExecuteCommand(ID_FILE_SAVE));
  const std::string first = ReadWholeFile(path);
  EXPECT_NE(first.find("<p>a <mblock><munit>x</munit></mblock> b</p>"), std::string::npos) << first;
  End();
  ASSERT_TRUE(Start({path.string()}));
  SendMessageW(Control(), WM_CHAR, u'q', 0);  // the control writes the document this time
  win::DispatchWaitingMessages();
  Key(VK_BACK);
  ASSERT_TRUE(Frame().ExecuteCommand(ID_FILE_SAVE));
  const std::string second = ReadWholeFile(path);
  EXPECT_NE(second.find("<mblock><munit>x</munit></mblock>"), std::string::npos) << second;
  EXPECT_EQ(second.find("<munit> </munit>"), std::string::npos) << second;
  End();
  ASSERT_TRUE(Start({path.string()}));
  ASSERT_TRUE(Frame().ExecuteCommand(ID_FILE_SAVE));
  EXPECT_EQ(ReadWholeFile(path), second);
}

// The black-and-white conversion of a picture is on the Edit menu in both languages, and
// offered only with the caret on a picture.
TEST_F(ProgramPromisesTest, TheBlackAndWhitePictureCommandIsOnTheMenu) {
  for (const char16_t* language : {u"Japanese", u"English"}) {
    settings_.WriteProfileString(app::settings::kLanguage.section, app::settings::kLanguage.name, language);
    ASSERT_TRUE(Start({Fixture()}));
    QAction* action = Frame().Action(ID_PICTURE_MONOCHROME);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text().contains(QStringLiteral("白黒")), std::u16string_view(language) == u"Japanese")
        << action->text().toStdString();
    EXPECT_FALSE(Frame().Router().Update(ID_PICTURE_MONOCHROME).Enabled().value_or(true));
    End();
  }
}

// With the caret on a picture the item converts it, after the settings are asked for; the
// document is then changed, and the saved picture is the converted one.
TEST_F(ProgramPromisesTest, TheBlackAndWhitePictureCommandConvertsThePictureAtTheCaret) {
  const fs::path path = root_ / "docs" / "picture.oml";
  std::string text = ReadWholeFile(kFixtureDocument);
  const std::string picture = test_support::PngBase64(20, 10);
  const std::size_t body = text.find("<body");
  ASSERT_NE(body, std::string::npos);
  text.insert(text.find('>', body) + 1, "<p>a<img width=\"20\" height=\"10\">" + picture + "</img>b</p>");
  WriteFile(path, text);
  ASSERT_TRUE(Start({path.string()}));
  Key(VK_RIGHT);  // onto the picture
  ASSERT_TRUE(Frame().Router().Update(ID_PICTURE_MONOCHROME).Enabled().value_or(false));
  int asked = 0;
  SetMonochromeSettingsAsker([&asked](HWND, bool* dither, int* level) {
    ++asked;
    *dither = false;
    *level = 128;
    return true;
  });
  ASSERT_TRUE(Frame().ExecuteCommand(ID_PICTURE_MONOCHROME));
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(app_->Document()->IsModified());
  ASSERT_TRUE(Frame().ExecuteCommand(ID_FILE_SAVE));
  const std::string saved = ReadWholeFile(path);
  EXPECT_EQ(saved.find(picture), std::string::npos) << "the converted picture is saved";
  EXPECT_NE(saved.find("<img"), std::string::npos);
  End();
  ASSERT_TRUE(Start({path.string()}));
  ASSERT_TRUE(Frame().ExecuteCommand(ID_FILE_SAVE));
  EXPECT_EQ(ReadWholeFile(path), saved);
}

}  // namespace
