// The running program: the application object started and ended as main does (libraries
// on a test folder, the recording speech backend, settings in a temporary configuration
// folder), the main window with a fixture document, the bars following the caret, and
// open / type / save / reopen through the program's own commands.
#include <gtest/gtest.h>

#include <QApplication>
#include <QAction>
#include <QTest>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/AppUtility.h"
#include "app/Bars.h"
#include "app/MainFrame.h"
#include "app/OrvaneEd2Doc.h"
#include "app/OrvaneEd2View.h"
#include "app/OrvaneEditApp.h"
#include "editctl/base/LibraryModes.h"
#include "editctl/base/OmlTemplates.h"
#include "editctl/window/CaretInfo.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/screenreader/RecordingBackend.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/ScriptedMessageBoxPresenter.h"
#include "platform/ui/UiConstants.h"
#include "platform/win/Focus.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Paint.h"
#include "platform/win/QtHost.h"
#include "platform/win/VirtualKeys.h"
#include "platform/win/Window.h"
#include "speech/SpeechLibrary.h"
#include "tests/app/ProgramFixture.h"
#include "tests/support/StartedLibraries.h"

namespace fs = std::filesystem;

namespace {

const fs::path kOutput = SAYVANE_TEST_OUTPUT_DIR;
const fs::path kFixture = test_support::ProgramFixture::kFixtureDocument;
using test_support::ReadWholeFile;
std::string ReadFile(const fs::path& path) { return ReadWholeFile(path); }

class ProgramTest : public test_support::ProgramFixture {
 protected:
  ProgramTest() : ProgramFixture("program-") {}
  void TearDown() override {
    ProgramFixture::TearDown();
    SetSavePathAsker({});
  }

  void Key(BYTE vk) {
    SendMessageW(Control(), WM_KEYDOWN, vk, 0);
    SendMessageW(Control(), WM_KEYUP, vk, 0);
    win::DispatchWaitingMessages();
  }
  void Type(std::u16string_view text) {
    for (char16_t ch : text) SendMessageW(Control(), WM_CHAR, ch, 0);
    win::DispatchWaitingMessages();
  }
  int Setting(const char16_t* name, int defaultValue = -1) {
    return static_cast<int>(settings_.GetProfileInt(app::kSettingsSection, name, defaultValue));
  }

};

TEST_F(ProgramTest, StartsInOrderPushesSettingsAndWritesThemBack) {
  settings_.WriteProfileInt(app::kSettingsSection, u"VXR_ReadMode", 2);
  settings_.WriteProfileInt(app::kSettingsSection, u"DisplayLevel", 2);
  settings_.WriteProfileInt(app::kSettingsSection, u"VXR_KeyEchoMode", 0);
  settings_.WriteProfileString(app::kSettingsSection, u"Oml Version", u"2.6");
  settings_.WriteProfileInt(app::kSettingsSection, u"ShowCurrentLaTeXBar", 1);

  ASSERT_TRUE(Start());
  EXPECT_EQ(app_->Steps(), (std::vector<std::string>{"speech", "edit control", "tex interpreter",
                                                     "optional libraries", "settings", "frame", "command line"}));
  EXPECT_EQ(OrvaneVXR_GetReadMode(), 2);
  EXPECT_EQ(OrvaneVXR_GetKeyEchoMode(), 0);
  EXPECT_EQ(Qlt_GetDisplayLevel(), 2);
  EXPECT_EQ(Qlt_GetCurrentOmlVersion(), 260);
  // Frame, view and bars: the control lives in the view, the LaTeX bar is shown as stored.
  ASSERT_NE(app_->MainFrame(), nullptr);
  ASSERT_NE(Control(), nullptr);
  EXPECT_TRUE(IsWindow(Control()));
  EXPECT_FALSE(Frame().LatexBar()->isHidden());
  EXPECT_TRUE(Frame().ReadBar()->isHidden());
  EXPECT_TRUE(Frame().BrailleBar()->isHidden());
  EXPECT_EQ(Frame().LatexBar()->field()->accessibleName(), QStringLiteral("現在行のLaTeXソース"));
  EXPECT_EQ(Frame().GetActiveView()->Host()->accessibleName(), QStringLiteral("文書"));

  // What the user changed during the run is what the next start gets.
  Qlt_SetDisplayLevel(3);
  OrvaneVXR_SetReadMode(1, 0);
  Frame().ExecuteCommand(ID_VIEW_BRAILLE_BAR);
  app_->ExitInstance();
  const std::vector<std::string> end(app_->Steps().end() - 4, app_->Steps().end());
  EXPECT_EQ(end, (std::vector<std::string>{"frame closed", "settings written back", "speech terminated",
                                           "libraries detached"}));
  EXPECT_EQ(Setting(u"DisplayLevel"), 3);
  EXPECT_EQ(Setting(u"VXR_ReadMode"), 1);
  EXPECT_EQ(Setting(u"VXR_KeyEchoMode"), 0);
  EXPECT_EQ(Setting(u"ShowCurrentLaTeXBar"), 1);
  EXPECT_EQ(Setting(u"ShowBrailleCodeBar"), 1);
  EXPECT_EQ(Setting(u"ShowLastReadingBar"), 0);
  EXPECT_EQ(settings_.GetProfileString(app::kSettingsSection, u"Language"), u"Japanese");
  EXPECT_FALSE(settings_.GetProfileString(app::kWindowSection, u"Position").empty());
}

TEST_F(ProgramTest, StoredReadModeOutOfRangeLeavesTheLibrarysOwn) {
  settings_.WriteProfileInt(app::kSettingsSection, u"VXR_ReadMode", 3);
  ASSERT_TRUE(OrvaneTalkerAttachAt(libraries_));
  const int own = OrvaneVXR_GetReadMode();
  OrvaneTalkerDetach();
  ASSERT_TRUE(Start());
  EXPECT_EQ(OrvaneVXR_GetReadMode(), own);
}

TEST_F(ProgramTest, MissingCommandLineFileAsksWhetherToGoOn) {
  const std::string missing = (root_ / "docs" / "gone.oml").string();
  {
    ui::ScriptedMessageBoxPresenter boxes;
    boxes.Answer(IDNO);
    ui::ScopedMessageBoxPresenter scope(boxes);
    EXPECT_FALSE(Start({missing}));
    ASSERT_EQ(boxes.Asked().size(), 1u);
    EXPECT_NE(boxes.Asked()[0].text.find(u"指定されたファイル(gone.oml)は存在しません!"), std::u16string::npos);
    EXPECT_EQ(boxes.Asked()[0].type, MB_YESNO | MB_ICONQUESTION);
  }
  app_->ExitInstance();
  app_.reset();
  win::ResetWindowSystem();
  ui::ScriptedMessageBoxPresenter boxes;
  boxes.Answer(IDYES);
  ui::ScopedMessageBoxPresenter scope(boxes);
  ASSERT_TRUE(Start({missing}));
  EXPECT_TRUE(app_->Document()->GetPathName().empty());  // a new, untitled document
  EXPECT_EQ(SendMessageW(Control(), EM_GETMODIFY, 0, 0), 0);
}

TEST_F(ProgramTest, MainWindowWithADocumentScreenshot) {
  settings_.WriteProfileInt(app::kSettingsSection, u"ShowLastReadingBar", 1);
  settings_.WriteProfileInt(app::kSettingsSection, u"ShowCurrentLaTeXBar", 1);
  settings_.WriteProfileInt(app::kSettingsSection, u"ShowBrailleCodeBar", 1);
  ASSERT_TRUE(Start({Fixture()}, true));
  Frame().resize(900, 640);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame()));
  Key(VK_DOWN);
  Frame().ExecuteCommand(ID_SPEAK_LINE);
  InvalidateRect(Control(), nullptr, FALSE);
  UpdateWindow(Control());
  win::DispatchWaitingMessages();
  QApplication::processEvents();
  EXPECT_TRUE(Frame().windowTitle().startsWith(QStringLiteral("Algebra [notes.oml]")));
  EXPECT_FALSE(Frame().ReadBar()->Text().isEmpty());  // the speech library fills it
  fs::create_directories(kOutput);
  const QString png = QString::fromStdString((kOutput / "program-main-window.png").string());
  ASSERT_TRUE(Frame().grab().save(png, "PNG"));
}

TEST_F(ProgramTest, BarsFollowTheCaretLine) {
  settings_.WriteProfileInt(app::kSettingsSection, u"ShowCurrentLaTeXBar", 1);
  settings_.WriteProfileInt(app::kSettingsSection, u"ShowBrailleCodeBar", 1);
  ASSERT_TRUE(Start({Fixture()}));
  EXPECT_EQ(Frame().LatexBar()->Text(), QStringLiteral("Notes on linear equations."));
  const QString firstBraille = Frame().BrailleBar()->Text();
  EXPECT_FALSE(firstBraille.isEmpty());
  EXPECT_EQ(Frame().CaretPaneText(), QStringLiteral(" 1行, 1列"));

  Key(VK_DOWN);
  EXPECT_EQ(Frame().CaretPaneText(), QStringLiteral(" 2行, 1列"));
  EXPECT_TRUE(Frame().LatexBar()->Text().contains(QStringLiteral("x+1=3"))) << Frame().LatexBar()->Text().toStdString();
  EXPECT_FALSE(Frame().LatexBar()->Text().contains(QLatin1Char('\n')));
  EXPECT_NE(Frame().BrailleBar()->Text(), firstBraille);
  EXPECT_FALSE(Frame().BrailleBar()->Text().isEmpty());

  // Within the line only the position pane moves.
  Frame().LatexBar()->SetText(QStringLiteral("kept"));
  Key(VK_RIGHT);
  EXPECT_EQ(Frame().CaretPaneText(), QStringLiteral(" 2行, 2列"));
  EXPECT_EQ(Frame().LatexBar()->Text(), QStringLiteral("kept"));
}

// With the English interface the braille bar shows English braille: Unified English
// Braille of the caret's line, as the braille export writes it.
TEST_F(ProgramTest, EnglishBrailleBarShowsUnifiedEnglishBraille) {
  settings_.WriteProfileString(app::kSettingsSection, u"Language", u"English");
  settings_.WriteProfileInt(app::kSettingsSection, u"ShowBrailleCodeBar", 1);
  ASSERT_TRUE(Start({Fixture()}));
  // "Notes on linear equations." in grade 2: the capital sign, "linear" with "in" and
  // "ar", "equations" with "tion", the full stop.
  EXPECT_EQ(Frame().BrailleBar()->Text(), QStringLiteral("⠠⠝⠕⠞⠑⠎⠀⠕⠝⠀⠇⠔⠑⠜⠀⠑⠟⠥⠁⠰⠝⠎⠲"));
}

TEST_F(ProgramTest, BarKeysSpeakAndOtherKeysReturnToTheDocument) {
  settings_.WriteProfileInt(app::kSettingsSection, u"ShowCurrentLaTeXBar", 1);
  ASSERT_TRUE(Start({Fixture()}, true));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame()));
  BarField* field = Frame().LatexBar()->field();
  Frame().ExecuteCommand(ID_FOCUS_LATEX_BAR);
  QApplication::processEvents();
  ASSERT_TRUE(field->hasFocus());
  ClearSpoken();
  QTest::keyClick(field, Qt::Key_Home);
  QTest::keyClick(field, Qt::Key_Right);  // past "N": Right speaks the character passed
  QTest::keyClick(field, Qt::Key_Left);   // back before "N": Left speaks the one at the cursor
  const std::vector<std::string> spoken = Spoken();
  ASSERT_GE(spoken.size(), 3u);
  EXPECT_NE(spoken[spoken.size() - 3].find("Notes on linear equations."), std::string::npos);
  EXPECT_NE(spoken[spoken.size() - 2].find('N'), std::string::npos);
  EXPECT_NE(spoken[spoken.size() - 1].find('N'), std::string::npos);
  QTest::keyClick(field, Qt::Key_A);
  QApplication::processEvents();
  EXPECT_FALSE(field->hasFocus());
  EXPECT_EQ(GetFocus(), Control());
}

TEST(BarReviewText, HomeLeftRight) {
  const std::u16string text = u"ab𝑥";
  struct Case {
    int cursor;
    int key;
    std::u16string expected;
  } cases[] = {{1, Qt::Key_Home, text}, {0, Qt::Key_Right, u"a"}, {2, Qt::Key_Right, u"b"},
               {0, Qt::Key_Left, u"a"},  {4, Qt::Key_Left, u""},  {2, Qt::Key_Left, u"𝑥"},
               {1, Qt::Key_Up, u""}};
  for (const Case& c : cases) EXPECT_EQ(BarReviewText(text, c.cursor, c.key), c.expected) << c.cursor << " " << c.key;
  EXPECT_EQ(BarReviewText(u"", 0, Qt::Key_Home), u"");
}

TEST(LatexBarText, DropsDisplayCommandsAndLineBreaks) {
  EXPECT_EQ(LatexBarText("\\displaystyle x^2\\vspace{1em}\r\n\ty"), "x^2 y");
}

TEST_F(ProgramTest, OpenTypeSaveReopenThroughTheCommands) {
  const std::string path = Fixture();
  ASSERT_TRUE(Start());
  ui::ScriptedFileDialogPresenter dialogs;
  ui::ScopedFileDialogPresenter dialogScope(dialogs);
  ui::ScriptedMessageBoxPresenter boxes;
  ui::ScopedMessageBoxPresenter boxScope(boxes);

  dialogs.Choose({path});
  ASSERT_TRUE(Frame().ExecuteCommand(ID_FILE_OPEN));
  EXPECT_EQ(app_->Document()->GetPathName(), fs::absolute(path).string());
  Type(u"Zq");
  EXPECT_TRUE(app_->Document()->IsModified());
  EXPECT_TRUE(Frame().windowTitle().contains(QLatin1Char('*')));
  Frame().ExecuteCommand(ID_FILE_SAVE);
  EXPECT_FALSE(app_->Document()->IsModified());
  EXPECT_NE(ReadFile(path).find("ZqNotes on linear equations."), std::string::npos);

  // Save As to a new name typed without its extension, then New, then Open of the copy:
  // the typing is there.
  const std::string copy = (root_ / "docs" / "copy.oml").string();
  dialogs.Choose({(root_ / "docs" / "copy").string()});
  Type(u"W");
  Frame().ExecuteCommand(ID_FILE_SAVE_AS);
  ASSERT_TRUE(fs::exists(copy));
  ASSERT_EQ(dialogs.Asked().size(), 2u);
  EXPECT_EQ(dialogs.Asked()[1].fileName, fs::absolute(path).u16string());
  EXPECT_EQ(dialogs.Asked()[1].defaultExtension, u"oml");
  EXPECT_EQ(app_->Document()->GetPathName(), fs::absolute(copy).string());
  Frame().ExecuteCommand(ID_FILE_NEW);
  EXPECT_TRUE(app_->Document()->GetPathName().empty());
  dialogs.Choose({copy});
  Frame().ExecuteCommand(ID_FILE_OPEN);
  xml::Node line;
  ASSERT_NE(SendMessageW(Control(), QLM_GETLINEMARKUP, 0, reinterpret_cast<LPARAM>(&line)), 0);
  EXPECT_EQ(line.text().substr(0, 5), u"ZqWNo");
  EXPECT_TRUE(boxes.Asked().empty());
  EXPECT_EQ(dialogs.PendingAnswers(), 0u);
}

TEST_F(ProgramTest, ClosingWithChangesAsksAndEditTimerKeepsABackup) {
  const std::string path = Fixture();
  ASSERT_TRUE(Start({path}, true));
  Type(u"k");
  COrvaneEd2View* view = Frame().GetActiveView();
  EXPECT_TRUE(view->EditTimerRunning());
  // The timer's tick writes the backup of the edited text.
  SendMessageW(view->Window(), WM_TIMER, kEditTimerId, 0);
  const std::string backup = COrvaneEd2Doc::BackupPathOf(path);
  ASSERT_TRUE(fs::exists(backup));
  EXPECT_NE(ReadFile(backup).find("kNotes"), std::string::npos);

  ui::ScriptedMessageBoxPresenter boxes;
  boxes.Answer(IDCANCEL).Answer(IDNO);
  ui::ScopedMessageBoxPresenter scope(boxes);
  Frame().ExecuteCommand(ID_APP_EXIT);
  EXPECT_TRUE(Frame().isVisible());  // cancelled: still running
  Frame().ExecuteCommand(ID_APP_EXIT);
  EXPECT_FALSE(Frame().isVisible());
  EXPECT_EQ(boxes.Asked().size(), 2u);
  app_->ExitInstance();
  EXPECT_FALSE(fs::exists(backup));  // gone with the closed document
  EXPECT_EQ(ReadFile(path), ReadFile(kFixture));  // "No" kept the file as it was
}

TEST_F(ProgramTest, CtrlSPressedInTheDocumentSavesThroughTheMenuCommand) {
  const std::string path = Fixture();
  ASSERT_TRUE(Start({path}, true));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame()));
  Frame().activateWindow();
  QWidget* host = Frame().GetActiveView()->Host();
  host->setFocus(Qt::OtherFocusReason);
  QApplication::processEvents();
  QTest::keyClicks(host, QStringLiteral("ab"));
  win::DispatchWaitingMessages();
  EXPECT_TRUE(app_->Document()->IsModified());
  QTest::keyClick(host, Qt::Key_S, Qt::ControlModifier);
  win::DispatchWaitingMessages();
  EXPECT_FALSE(app_->Document()->IsModified());
  EXPECT_NE(ReadFile(path).find("abNotes on linear equations."), std::string::npos);
  // The menu shows the command with its accessible name and its state from the router.
  QAction* save = Frame().Action(ID_FILE_SAVE);
  ASSERT_NE(save, nullptr);
  EXPECT_FALSE(save->text().isEmpty());
}

TEST_F(ProgramTest, DocumentPathAnsweredOnlyIntoABufferThatHoldsIt) {
  const std::string path = Fixture();
  ASSERT_TRUE(Start({path}));
  HWND window = Frame().GetActiveView()->Window();
  const std::string expected = fs::absolute(path).string();
  std::vector<char> small(expected.size(), 'x');
  EXPECT_EQ(SendMessageW(window, QLM_GETDOCPATH, small.size(), reinterpret_cast<LPARAM>(small.data())), 0);
  EXPECT_EQ(small.front(), 'x');
  std::vector<char> enough(expected.size() + 1);
  EXPECT_EQ(SendMessageW(window, QLM_GETDOCPATH, enough.size(), reinterpret_cast<LPARAM>(enough.data())),
            static_cast<LRESULT>(expected.size()));
  EXPECT_EQ(std::string(enough.data()), expected);
}

}  // namespace

TEST_F(ProgramTest, LanguageChangeDatesTheLanguageFilesBackAndTheNextStartRewritesThem) {
  settings_.WriteProfileString(app::kSettingsSection, u"Language", u"English");
  const std::vector<fs::path> files = {libraries_ / "CodeMenu.tbl", libraries_ / "Orvane24Doc.tmp",
                                       libraries_ / "Orvane25Doc.tmp", libraries_ / "FunctionKey.tbl"};
  const auto old = fs::file_time_type::clock::from_sys(std::chrono::system_clock::from_time_t(app::OldDataFileTime()));
  const auto dated = [&](const fs::path& file) { return fs::last_write_time(file) == old; };

  // Without a language change nothing is dated back.
  ASSERT_TRUE(Start());
  for (const fs::path& file : files) ASSERT_TRUE(fs::exists(file)) << file;
  EXPECT_EQ(ReadFile(libraries_ / "Orvane25Doc.tmp"), std::string(EmbeddedTemplate(kOrvane25DocFileName, false)));
  End();
  for (const fs::path& file : files) EXPECT_FALSE(dated(file)) << file;

  // Japanese chosen: at the end all four are dated back; a file that is gone is skipped.
  ASSERT_TRUE(Start());
  ui::ScriptedMessageBoxPresenter boxes;
  boxes.Answer(IDOK);
  ui::ScopedMessageBoxPresenter scope(boxes);
  Frame().ExecuteCommand(9201);
  EXPECT_TRUE(app_->LanguageChanged());
  fs::remove(files[1]);
  End();
  EXPECT_FALSE(fs::exists(files[1]));
  for (const fs::path& file : {files[0], files[2], files[3]}) EXPECT_TRUE(dated(file)) << file;
  std::tm day{};
  const std::time_t stamp = app::OldDataFileTime();
  localtime_r(&stamp, &day);
  EXPECT_EQ((std::vector<int>{day.tm_year, day.tm_mon, day.tm_mday, day.tm_hour, day.tm_min}),
            (std::vector<int>{90, 0, 1, 0, 0}));

  // The next start writes them again, in Japanese.
  ASSERT_TRUE(Start());
  for (const fs::path& file : files) EXPECT_FALSE(dated(file)) << file;
  EXPECT_EQ(ReadFile(libraries_ / "Orvane24Doc.tmp"), std::string(EmbeddedTemplate(kOrvane24DocFileName, true)));
  EXPECT_EQ(ReadFile(libraries_ / "Orvane25Doc.tmp"), std::string(EmbeddedTemplate(kOrvane25DocFileName, true)));
  EXPECT_NE(ReadFile(libraries_ / "FunctionKey.tbl").find("lang=\"ja\""), std::string::npos);
}

TEST(StampFileTime, SetsBothTimesAndFailsOnAMissingFile) {
  const fs::path file = kOutput / "stamp-file-time.txt";
  fs::create_directories(kOutput);
  std::ofstream(file) << "x";
  const std::time_t old = app::OldDataFileTime();
  ASSERT_EQ(app::StampFileTime(file, old), 1);
  struct stat info {};
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mtime, old);
  EXPECT_EQ(info.st_atime, old);
  EXPECT_EQ(app::StampFileTime(kOutput / "no-such-file.txt", old), 0);
  EXPECT_EQ(app::StampFileTime(kOutput, old), 0);  // a folder is no data file
}

TEST_F(ProgramTest, AFileThatIsNoDocumentStartsWithANewDocumentInsteadOfWaitingOnAnUnseenBox) {
  // No presenter scoped: the program's own boxes, on a platform where nobody sees them.
  const fs::path text = root_ / "docs" / "notes.txt";
  std::ofstream(text) << "plain text, no markup";
  ASSERT_TRUE(Start({text.string()}));
  EXPECT_TRUE(app_->Document()->GetPathName().empty());
  End();
  {
    // The user hears why the file was not opened.
    ui::ScriptedMessageBoxPresenter boxes;
    boxes.Answer(IDOK);
    ui::ScopedMessageBoxPresenter scope(boxes);
    ASSERT_TRUE(Start({text.string()}));
    ASSERT_EQ(boxes.Asked().size(), 1u);
    EXPECT_NE(boxes.Asked()[0].text.find(u"notes.txt"), std::u16string::npos);
    EXPECT_TRUE(app_->Document()->GetPathName().empty());
    EXPECT_EQ(SendMessageW(Control(), EM_GETMODIFY, 0, 0), 0);
  }
  End();
  // The missing-file question is answered with its default, Yes: a new document.
  ASSERT_TRUE(Start({(root_ / "docs" / "gone.oml").string()}));
  EXPECT_TRUE(app_->Document()->GetPathName().empty());
}
