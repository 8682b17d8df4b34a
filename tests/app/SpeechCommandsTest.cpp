// The application's own commands on the running program: the speech options as calls
// into the speech library and what it says, the language choice, help without a manual,
// the recent-file list (order, reopening, a vanished file, Ctrl variants, kept across
// starts).
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/MainFrame.h"
#include "app/OrvaneEd2Doc.h"
#include "app/OrvaneEd2View.h"
#include "app/OrvaneEditApp.h"
#include "app/RecentFiles.h"
#include "app/SpeechCommands.h"
#include "app/ViewCommands.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/screenreader/RecordingBackend.h"
#include "platform/text/Encoding.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Menu.h"
#include "platform/ui/ScriptedMessageBoxPresenter.h"
#include "platform/ui/UiConstants.h"
#include "platform/win/Input.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"
#include "platform/xml/Document.h"
#include "platform/shell/Shell.h"
#include "speech/ReadSettingFiles.h"
#include "speech/ReadStrings.h"
#include "speech/SpeechContext.h"
#include "speech/ReadTableSelectDialog.h"
#include "speech/SpeechLibrary.h"
#include "tests/app/ProgramFixture.h"
#include "tests/support/StartedLibraries.h"

namespace fs = std::filesystem;

namespace {

// An environment variable set for a scope, the old value (or its absence) restored after.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value, 1);
  }
  ~ScopedEnvironment() {
    if (old_) {
      setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }

 private:
  std::string name_;
  std::optional<std::string> old_;
};

class SpeechCommandsTest : public test_support::ProgramFixture {
 protected:
  SpeechCommandsTest() : ProgramFixture("app-commands-") {}
  void TearDown() override {
    HoldKeys({});
    ProgramFixture::TearDown();
  }

  bool Start(std::vector<std::string> arguments = {}) { return ProgramFixture::Start(std::move(arguments)); }
  bool Run(int id) { return Frame().ExecuteCommand(static_cast<UINT>(id)); }
  static const fs::path& CurrentReadSetting() { return Speech().currentReadSetting; }
  int CheckOf(int id) { return Frame().Router().Update(id).Check().value_or(-1); }
  std::string Fixture(const std::string& name) {
    return fs::absolute(ProgramFixture::Fixture(name)).lexically_normal().string();
  }
  static void HoldKeys(std::initializer_list<int> keys) {
    BYTE state[256] = {};
    for (int key : keys) state[key] = 0x80;
    SetKeyboardState(state);
  }
  static bool SaidLast(const char16_t* text) {
    const std::vector<std::string> spoken = Spoken();
    return !spoken.empty() && spoken.back().find(text::Utf16ToUtf8(text)) != std::string::npos;
  }

};

TEST_F(SpeechCommandsTest, ReadModeCommandsSetTheLibraryAnnounceAndCheck) {
  settings_.WriteProfileInt(app::kSettingsSection, u"VXR_ReadMode", 2);
  ASSERT_TRUE(Start());
  ASSERT_EQ(OrvaneVXR_GetReadMode(), 2);
  // The cycle from smooth comes back to detailed, announced.
  struct Case {
    int command;
    int mode;
    const char16_t* const* announced;
  } cases[] = {{app::ID_SPEECH_CYCLE_READ_MODE, 0, &QRDSTR_ReadOptReadDetailMode},
               {app::ID_SPEECH_CYCLE_READ_MODE, 1, &QRDSTR_ReadOptReadPlainMode},
               {app::ID_SPEECH_CYCLE_READ_MODE, 2, &QRDSTR_ReadOptReadSmoothMode},
               {app::ID_SPEECH_READ_PLAIN, 1, &QRDSTR_ReadOptReadPlainMode},
               {app::ID_SPEECH_READ_DETAILED, 0, &QRDSTR_ReadOptReadDetailMode},
               {app::ID_SPEECH_READ_SMOOTH, 2, &QRDSTR_ReadOptReadSmoothMode}};
  for (const Case& c : cases) {
    ClearSpoken();
    ASSERT_TRUE(Run(c.command));
    EXPECT_EQ(OrvaneVXR_GetReadMode(), c.mode) << c.command;
    EXPECT_TRUE(SaidLast(*c.announced)) << c.command;
    EXPECT_EQ(CheckOf(app::ID_SPEECH_READ_DETAILED), c.mode == 0 ? BST_CHECKED : BST_UNCHECKED);
    EXPECT_EQ(CheckOf(app::ID_SPEECH_READ_PLAIN), c.mode == 1 ? BST_CHECKED : BST_UNCHECKED);
    EXPECT_EQ(CheckOf(app::ID_SPEECH_READ_SMOOTH), c.mode == 2 ? BST_CHECKED : BST_UNCHECKED);
  }
  // What the commands left is what the next start gets.
  End();
  EXPECT_EQ(settings_.GetProfileInt(app::kSettingsSection, u"VXR_ReadMode", -1), 2u);
}

TEST_F(SpeechCommandsTest, SwitchesToggleTheLibraryAndAnnounce) {
  settings_.WriteProfileInt(app::kSettingsSection, u"VXR_KeyEchoMode", 1);
  settings_.WriteProfileInt(app::kSettingsSection, u"VXR_FracReadMode", 0);
  settings_.WriteProfileInt(app::kSettingsSection, u"VXR_PullDownRead", 0);
  settings_.WriteProfileInt(app::kSettingsSection, u"VXR_LineEndReturnRead", 0);
  ASSERT_TRUE(Start());

  ClearSpoken();
  Run(app::ID_SPEECH_KEY_ECHO);
  EXPECT_EQ(OrvaneVXR_GetKeyEchoMode(), 0);
  EXPECT_TRUE(SaidLast(QRDSTR_KeyEchoModeOff));
  EXPECT_EQ(CheckOf(app::ID_SPEECH_KEY_ECHO), BST_UNCHECKED);
  Run(app::ID_SPEECH_KEY_ECHO);
  EXPECT_EQ(OrvaneVXR_GetKeyEchoMode(), 1);
  EXPECT_TRUE(SaidLast(QRDSTR_KeyEchoModeOn));
  EXPECT_EQ(CheckOf(app::ID_SPEECH_KEY_ECHO), BST_CHECKED);

  Run(app::ID_SPEECH_FRAC_NUMERATOR);
  EXPECT_EQ(OrvaneVXR_GetFracReadMode(), 1);
  EXPECT_TRUE(SaidLast(QRDSTR_ReadOptFracModeOn));
  EXPECT_EQ(CheckOf(app::ID_SPEECH_FRAC_NUMERATOR), BST_CHECKED);
  EXPECT_EQ(CheckOf(app::ID_SPEECH_FRAC_DENOMINATOR), BST_UNCHECKED);
  Run(app::ID_SPEECH_FRAC_DENOMINATOR);
  EXPECT_EQ(OrvaneVXR_GetFracReadMode(), 0);
  EXPECT_EQ(CheckOf(app::ID_SPEECH_FRAC_DENOMINATOR), BST_CHECKED);

  // Line ends and the math spaces go together.
  Run(app::ID_SPEECH_LINE_END);
  EXPECT_EQ(OrvaneVXR_GetReturnReadMode(), 1);
  EXPECT_EQ(OrvaneVXR_GetMathSpaceReadMode(), 1);
  EXPECT_TRUE(SaidLast(u"行末の改行を読み上げます"));
  Run(app::ID_SPEECH_LINE_END);
  EXPECT_EQ(OrvaneVXR_GetReturnReadMode(), 0);
  EXPECT_EQ(OrvaneVXR_GetMathSpaceReadMode(), 0);

  Run(app::ID_SPEECH_PULL_DOWN);
  EXPECT_EQ(OrvaneVXR_GetReadPullDownList(), 1);
  EXPECT_EQ(CheckOf(app::ID_SPEECH_PULL_DOWN), BST_CHECKED);

  // An id of the ranges without a meaning is served and changes nothing.
  ClearSpoken();
  EXPECT_TRUE(Run(9499));
  EXPECT_TRUE(Spoken().empty());

  End();
  EXPECT_EQ(settings_.GetProfileInt(app::kSettingsSection, u"VXR_PullDownRead", -1), 1u);
  EXPECT_EQ(settings_.GetProfileInt(app::kSettingsSection, u"VXR_KeyEchoMode", -1), 1u);
}

TEST_F(SpeechCommandsTest, LanguageChoiceIsStoredAndTakesEffectAtTheNextStart) {
  ASSERT_TRUE(Start());
  ui::ScriptedMessageBoxPresenter boxes;
  boxes.Answer(IDOK).Answer(IDOK).Answer(IDOK);
  ui::ScopedMessageBoxPresenter scope(boxes);
  // English twice: the restart notice each time, the language stays English.
  Run(app::ID_LANGUAGE_ENGLISH);
  Run(app::ID_LANGUAGE_ENGLISH);
  ASSERT_EQ(boxes.Asked().size(), 2u);
  EXPECT_EQ(boxes.Asked()[0].text, u"言語を変更するにはアプリケーションの再起動が必要です。");
  // The run goes on in the language it started in: the second notice is Japanese too.
  EXPECT_EQ(boxes.Asked()[1].text, u"言語を変更するにはアプリケーションの再起動が必要です。");
  EXPECT_EQ(boxes.Asked()[0].type & 0xF, static_cast<UINT>(MB_OK));
  EXPECT_EQ(settings_.GetProfileString(app::kSettingsSection, u"Language"), u"English");
  EXPECT_EQ(CheckOf(app::ID_LANGUAGE_ENGLISH), BST_CHECKED);
  EXPECT_EQ(CheckOf(app::ID_LANGUAGE_JAPANESE), BST_UNCHECKED);
  EXPECT_TRUE(Frame().Router().Update(app::ID_LANGUAGE_JAPANESE).Enabled().value_or(false));
  // The menus of this run stay as they were built.
  EXPECT_EQ(Frame().MainMenu().FindById(57665)->text, u"アプリケーションの終了(&X)");

  End();
  EXPECT_EQ(settings_.GetProfileString(app::kSettingsSection, u"Language"), u"English");
  ASSERT_TRUE(Start());
  EXPECT_FALSE(app_->IsJapanese());
  EXPECT_EQ(Frame().MainMenu().FindById(57665)->text, u"E&xit");
  // The reading table follows the language: formulas are now read in English.
  EXPECT_EQ(CurrentReadSetting().filename(), "ReadSetting_English.txt");
  Run(app::ID_LANGUAGE_JAPANESE);
  ASSERT_EQ(boxes.Asked().size(), 3u);
  EXPECT_EQ(boxes.Asked()[2].text, u"Restart the program to change the language.");
  End();
  EXPECT_EQ(settings_.GetProfileString(app::kSettingsSection, u"Language"), u"Japanese");
}

// A first start has no language of its own: the desktop's decides the menus, the messages
// and the reading table; a reading table the user chooses later is kept while the language
// stays, and a change of language brings that language's table again.
TEST_F(SpeechCommandsTest, FirstStartFollowsTheDesktopAndAChosenTableStays) {
  struct Desktop {
    const char* language;
    bool japanese;
    const char* table;
    const char16_t* exit;
  };
  const Desktop desktops[] = {{"en_US.UTF-8", false, "ReadSetting_English.txt", u"E&xit"},
                              {"ja_JP.UTF-8", true, "ReadSetting_日本語.txt", u"アプリケーションの終了(&X)"}};
  for (const Desktop& desktop : desktops) {
    SCOPED_TRACE(desktop.language);
    settings_.WriteProfileString(app::kSettingsSection, u"Language", nullptr);
    settings_.WriteProfileString(app::kSettingsSection, u"ReadSettingLanguage", nullptr);
    ScopedEnvironment locale("LANGUAGE", desktop.language);
    ASSERT_TRUE(Start());
    EXPECT_EQ(app_->IsJapanese(), desktop.japanese);
    EXPECT_EQ(Frame().MainMenu().FindById(57665)->text, desktop.exit);
    EXPECT_EQ(CurrentReadSetting().filename(), fs::u8path(desktop.table));
    End();
  }

  // The user picks the Japanese table in the English interface: it stays at the next start.
  settings_.WriteProfileString(app::kSettingsSection, u"Language", u"English");
  ASSERT_TRUE(Start());
  ASSERT_EQ(CurrentReadSetting().filename(), "ReadSetting_English.txt");
  ASSERT_TRUE(LoadReadSetting(libraries_ / "ReadSettings" / fs::u8path("ReadSetting_日本語.txt"), true));
  app_->RememberReadSettingChoice();  // as the reading-table command does
  End();
  // Someone else's run of this copy of the program leaves the library on another table.
  ASSERT_TRUE(OrvaneTalkerAttachAt(libraries_));
  ASSERT_TRUE(LoadReadSetting(libraries_ / "ReadSettings" / "English" / "ReadSetting_English.txt", true));
  OrvaneTalkerDetach();
  ASSERT_TRUE(Start());
  EXPECT_EQ(CurrentReadSetting().filename(), fs::u8path("ReadSetting_日本語.txt"));
  End();
}

// A document's own sound settings are in force while it is open, in either form, and the
// user's come back when another document replaces it.
TEST_F(SpeechCommandsTest, ADocumentsSoundSettingsHoldWhileItIsOpen) {
  const auto withHead = [this](const std::string& name, const std::string& settings) {
    std::ifstream in(kFixtureDocument);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    text.replace(text.find("<head>"), 6, "<head>" + settings);
    const fs::path path = root_ / "docs" / name;
    std::ofstream(path) << text;
    return path.string();
  };
  const std::string voice = "<voice><param name=\"speed\" value=\"50\"/></voice>";
  const std::string highlight = "<highlight><param name=\"split_comma\" value=\"true\"/></highlight>";
  const std::string classForm =
      "<sound_settings><japanese><param name=\"mode\" value=\"smooth\"/>" + voice + highlight + "</japanese><english>" +
      voice + highlight + "</english><math>" + voice + highlight +
      "<pause><binary_operator><param name=\"before\" value=\"\"/></binary_operator></pause></math></sound_settings>";
  const std::string paramForm =
      "<sound_setting><japanese><param name=\"mode\" value=\"detail\"/></japanese></sound_setting>";
  const std::string smooth = withHead("smooth.oml", classForm);
  const std::string detail = withHead("detail.oml", paramForm);
  const std::string plain = Fixture("plain.oml");
  settings_.WriteProfileInt(app::kSettingsSection, u"VXR_ReadMode", 1);
  ASSERT_TRUE(Start({smooth}));
  EXPECT_EQ(OrvaneVXR_GetReadMode(), 2);
  ASSERT_TRUE(app_->OpenDocumentFile(plain));
  EXPECT_EQ(OrvaneVXR_GetReadMode(), 1);
  ASSERT_TRUE(app_->OpenDocumentFile(detail));
  EXPECT_EQ(OrvaneVXR_GetReadMode(), 0);
  ASSERT_TRUE(app_->OpenDocumentFile(plain));
  EXPECT_EQ(OrvaneVXR_GetReadMode(), 1);
}

TEST_F(SpeechCommandsTest, CommandsWithoutWhatTheyOpenAreDisabled) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(app::ManualPath().empty());
  EXPECT_FALSE(Frame().Router().Update(app::ID_HELP_MANUAL).Enabled().value_or(true));
  EXPECT_FALSE(Frame().Router().Update(app::ID_HELP_QUICK_REFERENCE).Enabled().value_or(true));
  EXPECT_TRUE(Frame().Router().Update(app::ID_SPEECH_RELOAD_TABLE).Enabled().value_or(true));
}

// The reading table chosen in its dialog reads the next line, and stays the user's
// choice at the next start in the same interface language.
TEST_F(SpeechCommandsTest, ReadingTableSettingsChooseTheTableTheNextLineIsReadWith) {
  const std::string notes = Fixture("notes.oml");
  ASSERT_TRUE(Start({notes}));
  EXPECT_TRUE(Frame().Router().Update(app::ID_SPEECH_CHOOSE_READ_SETTING).Enabled().value_or(false));
  const auto readSecondLine = [this] {
    ClearSpoken();
    Run(ID_SPEAK_LINE);  // "Solve x+1=3 for x."
    std::string all;
    for (const std::string& text : Spoken()) all += text;
    return all;
  };
  Run(ID_MOVE_DOWN);
  EXPECT_NE(readSecondLine().find("プラス"), std::string::npos);

  ui::ScriptedDialogPresenter dialogs;
  ui::ScopedDialogPresenter dialogScope(dialogs);
  ui::ScriptedMessageBoxPresenter boxes;
  ui::ScopedMessageBoxPresenter boxScope(boxes);
  dialogs.Expect([](ui::DialogRunner& run) {
    const auto& dialog = static_cast<CReadTableSelectDlg&>(run.dialog());
    int english = -1;
    for (int row = 0; row < dialog.List().ItemCount(); ++row) {
      if (dialog.List().ItemText(row, read_table_select::kColumnFileName) == u"ReadSetting_English.txt") english = row;
    }
    ASSERT_NE(english, -1);
    run.Select(read_table_select::kIdList, english).Click(IDOK);
  });
  boxes.Answer(IDYES);
  ASSERT_TRUE(Run(app::ID_SPEECH_CHOOSE_READ_SETTING));
  EXPECT_EQ(dialogs.PendingScripts(), 0u);
  const std::string english = readSecondLine();
  EXPECT_NE(english.find("plus"), std::string::npos) << english;
  EXPECT_EQ(english.find("プラス"), std::string::npos) << english;
  EXPECT_EQ(settings_.GetProfileString(app::kSettingsSection, u"ReadSettingLanguage"), u"Japanese");

  End();
  ASSERT_TRUE(Start({notes}));
  char16_t current[260] = {};
  OrvaneVXR_GetReadTableFileW(current, 260);
  EXPECT_NE(std::u16string(current).find(u"ReadSetting_English.txt"), std::u16string::npos);
}

TEST_F(SpeechCommandsTest, RecentFilesFollowTheOpensAndReopen) {
  const std::string a = Fixture("a.oml");
  const std::string b = Fixture("b & c.oml");
  const std::string c = Fixture("c.oml");
  ASSERT_TRUE(Start({a}));
  ASSERT_TRUE(app_->OpenDocumentFile(b));
  ASSERT_TRUE(app_->OpenDocumentFile(c));
  EXPECT_EQ(app::RecentFiles(app_->Settings()), (std::vector<std::string>{c, b, a}));
  EXPECT_EQ(settings_.GetProfileString(app::kRecentFileSection, u"File1"), text::Utf8ToUtf16(c));

  // The File menu lists them, newest first, each name its own mnemonic number.
  ui::Menu& menu = Frame().MainMenu();
  ASSERT_TRUE(app::FillRecentFileMenu(menu, app::RecentFiles(app_->Settings()), true));
  ASSERT_NE(menu.FindById(app::ID_FILE_MRU_FIRST), nullptr);
  EXPECT_EQ(menu.FindById(app::ID_FILE_MRU_FIRST)->text, u"&1 c.oml");
  EXPECT_EQ(menu.FindById(app::ID_FILE_MRU_FIRST + 1)->text, u"&2 b && c.oml");
  EXPECT_EQ(menu.FindById(app::ID_FILE_MRU_FIRST + 3), nullptr);
  EXPECT_TRUE(Frame().Router().Update(app::ID_FILE_MRU_FIRST + 2).Enabled().value_or(false));
  EXPECT_FALSE(Frame().Router().Update(app::ID_FILE_MRU_FIRST + 3).Enabled().value_or(true));

  // Choosing the third entry opens it through the document and moves it to the head.
  ASSERT_TRUE(Run(app::ID_FILE_MRU_FIRST + 2));
  EXPECT_EQ(app_->Document()->GetPathName(), a);
  EXPECT_EQ(app::RecentFiles(app_->Settings()), (std::vector<std::string>{a, c, b}));

  // Kept for the next start.
  End();
  ASSERT_TRUE(Start());
  EXPECT_EQ(app::RecentFiles(app_->Settings()), (std::vector<std::string>{a, c, b}));
  EXPECT_EQ(Frame().MainMenu().FindById(app::ID_FILE_MRU_FIRST)->text, u"&1 a.oml");
}

TEST_F(SpeechCommandsTest, VanishedRecentFileLeavesTheListWithAMessage) {
  const std::string a = Fixture("a.oml");
  const std::string b = Fixture("b.oml");
  ASSERT_TRUE(Start({a}));
  ASSERT_TRUE(app_->OpenDocumentFile(b));
  fs::remove(a);
  ui::ScriptedMessageBoxPresenter boxes;
  boxes.Answer(IDOK);
  ui::ScopedMessageBoxPresenter scope(boxes);
  ASSERT_TRUE(Run(app::ID_FILE_MRU_FIRST + 1));
  ASSERT_EQ(boxes.Asked().size(), 1u);
  EXPECT_NE(boxes.Asked()[0].text.find(text::Utf8ToUtf16(a)), std::u16string::npos);
  EXPECT_EQ(app_->Document()->GetPathName(), b);  // the open document stays
  EXPECT_EQ(app::RecentFiles(app_->Settings()), std::vector<std::string>{b});
  EXPECT_TRUE(settings_.GetProfileString(app::kRecentFileSection, u"File2").empty());
  // An entry past the list's end does nothing.
  EXPECT_TRUE(Run(app::ID_FILE_MRU_FIRST + 5));
  EXPECT_EQ(boxes.Asked().size(), 1u);
}

TEST_F(SpeechCommandsTest, CtrlOnARecentEntryCopiesItsPathAndCtrlShiftShowsItsFolder) {
  const std::string a = Fixture("a.oml");
  const std::string b = Fixture("b.oml");
  ASSERT_TRUE(Start({a}));
  ASSERT_TRUE(app_->OpenDocumentFile(b));
  shell::RecordingShellBackend desktop;
  desktop.busAnswers = true;
  shell::ScopedShellBackend desktopScope(desktop);

  HoldKeys({VK_CONTROL});
  Run(app::ID_FILE_MRU_FIRST + 1);
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), a);
  HoldKeys({VK_CONTROL, VK_SHIFT});
  Run(app::ID_FILE_MRU_FIRST + 1);
  // The file manager shows the file selected; nothing is started.
  EXPECT_EQ(desktop.shownItems, std::vector<std::vector<std::string>>{{shell::FileUri(a)}});
  EXPECT_TRUE(desktop.starts.empty());
  // Without a file manager on the bus, its folder is opened.
  desktop.busAnswers = false;
  Run(app::ID_FILE_MRU_FIRST + 1);
  ASSERT_EQ(desktop.starts.size(), 1u);
  EXPECT_EQ(desktop.starts[0].program, fs::path("/usr/bin/xdg-open"));
  EXPECT_EQ(desktop.starts[0].arguments, std::vector<std::string>{fs::path(a).parent_path().string()});
  // Neither opened the file.
  EXPECT_EQ(app_->Document()->GetPathName(), b);
  EXPECT_EQ(app::RecentFiles(app_->Settings()), (std::vector<std::string>{b, a}));
}

TEST(RecentFileList, KeepsTenAndMovesARepeatToTheHead) {
  const fs::path root = fs::path(SAYVANE_TEST_OUTPUT_DIR) / "app-commands-list";
  fs::remove_all(root);
  fs::create_directories(root);
  profile::AppProfile settings;
  settings.UseIniFile((root / "list.ini").u16string());
  for (int i = 0; i < 12; ++i) app::AddRecentFile(settings, (root / ("f" + std::to_string(i) + ".oml")).string());
  std::vector<std::string> entries = app::RecentFiles(settings);
  ASSERT_EQ(entries.size(), 10u);
  EXPECT_EQ(entries.front(), (root / "f11.oml").string());
  EXPECT_EQ(entries.back(), (root / "f2.oml").string());
  app::AddRecentFile(settings, (root / "sub/../f5.oml").string());
  entries = app::RecentFiles(settings);
  ASSERT_EQ(entries.size(), 10u);
  EXPECT_EQ(entries.front(), (root / "f5.oml").string());
  EXPECT_EQ(std::count(entries.begin(), entries.end(), (root / "f5.oml").string()), 1);
  // The menu: ten numbered entries, the tenth as "1&0"; none leaves the disabled placeholder.
  ui::Menu menu;
  ui::Menu& file = menu.AppendPopup(u"&File");
  file.AppendCommand(57601, u"&Open");
  file.AppendCommand(app::ID_FILE_MRU_FIRST, u"Recent File");
  file.AppendCommand(57665, u"E&xit");
  ASSERT_TRUE(app::FillRecentFileMenu(menu, entries, false));
  EXPECT_EQ(file.Count(), 12u);
  EXPECT_EQ(file.At(10).text, u"1&0 f2.oml");
  EXPECT_EQ(file.At(11).id, 57665);
  ASSERT_TRUE(app::FillRecentFileMenu(menu, {}, false));
  ASSERT_EQ(file.Count(), 3u);
  EXPECT_EQ(file.At(1).text, u"Recent &File");
  EXPECT_FALSE(file.At(1).enabled);
}

}  // namespace
