// Adding, editing, opening and choosing read-setting files, and the AITalk pause options,
// in a library folder of the test's own; the questions are answered by script and the
// editor is a small shell script named by $VISUAL.
#include "speech/ReadSettingCommands.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win/ThreadLocale.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ScriptedMessageBoxPresenter.h"
#include "speech/ReadSettingFiles.h"
#include "speech/ReadStrings.h"
#include "speech/SpeechContext.h"
#include "speech/SpeechHelpers.h"
#include "speech/SpeechLibrary.h"

namespace {

namespace fs = std::filesystem;

// ExpectBox compares these flags too, so a box that loses either one fails. The read-only question
// is the exception: its test expects it without them.
constexpr UINT kOnTop = MB_TOPMOST | MB_TASKMODAL;
// One character reading: a file without any is reported as broken when it is loaded.
constexpr char kCharacters[] = "[MathReadingCharacters]\r\n\"plus\",,\"p\",\"p\",\"p\"\r\n";
constexpr char16_t kEnable[] = u"この読み上げ定義ファイルを有効にしますか？";
// ExpectBox compares the whole text, so the line break in the middle and the one at the end are
// part of what is expected.
constexpr char16_t kOverwrite[] =
    u"同じ名前の定義ファイルが既に存在します。上書きしますか？\n[いいえ]をクリックすると、新しい名前でコピーします。\n";

// Gives each test its own library folder and resets the state that outlives a test: the speech
// context, the thread's language, the program runner, the host program folder and VISUAL. Tests
// tell which file is loaded by its InNumerator text, which Write makes different for each file.
class ReadSettingCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::path(SAYVANE_TEST_OUTPUT_DIR) /
              ("readsettingcommands-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // A run that was cut short may have left numbered copies or the "ran" marker here, and either
    // would change what a test sees.
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "ReadSettings");
    fs::create_directories(folder_ / "elsewhere");
    ResetSpeechContext(folder_);
    SetSpeechThreadLocale(1041);  // the questions as a Japanese interface asks them
    // Copied into a string because a later setenv may invalidate the pointer from getenv. An empty
    // optional means the variable was not set, so TearDown unsets it rather than leaving it blank.
    if (const char* visual = std::getenv("VISUAL")) visual_ = visual;
  }
  void TearDown() override {
    if (visual_) {
      setenv("VISUAL", visual_->c_str(), 1);
    } else {
      unsetenv("VISUAL");
    }
    // A test's runner captures that test's local variables by reference. They are gone by now, so
    // the runner must not stay installed.
    SetProgramRunner({});
    SetHostProgramFolder({});
    ResetThreadLocale();
    FreeReadStrings();
    ResetSpeechContext({});
    // On POSIX, deleting a file needs write permission on its directory, not on the file, so the
    // read-only file one test leaves behind does not stop the removal.
    fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(folder_);
  }
  // A read-setting file whose InNumerator names it, last changed an hour ago.
  fs::path Write(const fs::path& relative, const std::string& numerator) {
    const fs::path path = folder_ / relative;
    // The temporary stream is closed at the end of this statement. A stream still open would flush
    // later and move the time stamp set on the next line.
    std::ofstream(path, std::ios::binary) << "[ReadStrings]\r\nInNumerator=" << numerator << "\r\n" << kCharacters;
    // With the stamp an hour back, an edit made right away gets a clearly later time even where
    // the file system keeps coarse times.
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(1));
    return path;
  }
  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // ASSERT_TRUE leaves only this helper: after a failed load the failure is recorded, but the
  // calling test carries on.
  void MakeCurrent(const fs::path& path) {
    BuildReadSettingFolderList();
    ASSERT_TRUE(LoadReadSetting(path, true));
  }
  // The editor: a script whose body gets the file's path as $1, named by $VISUAL.
  void UseEditor(const std::string& body) {
    const fs::path script = folder_ / "editor.sh";
    // The marker is touched before the body runs, so "ran" shows that the editor was started even
    // when the body is empty.
    std::ofstream(script, std::ios::binary) << "#!/bin/sh\ntouch \"" << (folder_ / "ran").string() << "\"\n" << body;
    fs::permissions(script, fs::perms::owner_all);
    setenv("VISUAL", script.c_str(), 1);
  }
  std::u16string Numerator() { return QRDSTR_InNumerator; }
  int Append(const fs::path& path) { return OrvaneVXR_AppendReadSettingFile(nullptr, path.c_str()); }

  fs::path folder_;
  std::optional<std::string> visual_;
};

// The default button is masked out of the comparison, so a test that cares about it has to check
// MB_DEFMASK itself.
void ExpectBox(const ui::MessageBoxRequest& box, const std::u16string& text, UINT type) {
  EXPECT_EQ(box.text, text);
  EXPECT_EQ(box.type & ~MB_DEFMASK, type);
}

TEST_F(ReadSettingCommands, AddingAFileOfANameAlreadyThere) {
  const fs::path listed = Write("ReadSettings/ReadSetting_X.txt", "old");
  Write("ReadSettings/ReadSetting_X(2).txt", "two");
  const fs::path source = Write("elsewhere/ReadSetting_X.txt", "new");
  MakeCurrent(listed);

  // No: a copy under the first free numbered name, which then may be enabled.
  ui::ScriptedMessageBoxPresenter boxes;
  ui::ScopedMessageBoxPresenter scope(boxes);
  // Answers are used up in the order they are queued: No goes to the overwrite question, Yes to
  // the enable question.
  boxes.Answer(IDNO).Answer(IDYES);
  EXPECT_EQ(Append(source), 1);
  ASSERT_EQ(boxes.Asked().size(), 2u);
  ExpectBox(boxes.Asked()[0], kOverwrite, MB_YESNOCANCEL | MB_ICONQUESTION | kOnTop);
  ExpectBox(boxes.Asked()[1], kEnable, MB_YESNO | MB_ICONQUESTION | kOnTop);
  EXPECT_EQ(boxes.Asked()[1].type & MB_DEFMASK, MB_DEFBUTTON2) << "No is the default";
  // The plain name and (2) are both taken, so (3) is the first free one.
  const fs::path third = folder_ / "ReadSettings/ReadSetting_X(3).txt";
  EXPECT_EQ(Read(third), Read(source));
  EXPECT_GT(fs::last_write_time(third), fs::last_write_time(source)) << "the copy is new";
  EXPECT_EQ(Speech().currentReadSetting, third);
  EXPECT_EQ(Numerator(), u"new");
  // The profile keeps the bare file name, without its folder.
  EXPECT_EQ(Speech().profile.GetProfileString(u"Settings", u"ReadSettingFile", u""), u"ReadSetting_X(3).txt");

  // Cancel copies nothing; Yes overwrites the listed file, which the user may leave unused.
  boxes.Answer(IDCANCEL);
  EXPECT_EQ(Append(source), 0);
  EXPECT_EQ(Read(listed).find("new"), std::string::npos);
  // The result is 1 although enabling is declined, because the file was copied. For a file already
  // in the folder nothing is copied, and there a No gives 0.
  boxes.Answer(IDYES).Answer(IDNO);
  EXPECT_EQ(Append(source), 1);
  EXPECT_EQ(Read(listed), Read(source));
  EXPECT_EQ(Speech().currentReadSetting, third);

  // Overwriting the current file reloads it without asking.
  MakeCurrent(listed);
  Write("elsewhere/ReadSetting_X.txt", "newer");
  boxes.Answer(IDYES);
  EXPECT_EQ(Append(source), 1);
  EXPECT_EQ(boxes.Asked().back().text, kOverwrite);
  EXPECT_EQ(Numerator(), u"newer");
  // No answer left over and no failure together mean that exactly as many boxes appeared as were
  // scripted.
  EXPECT_EQ(boxes.PendingAnswers(), 0u);
  EXPECT_TRUE(boxes.Failures().empty());
}

TEST_F(ReadSettingCommands, AddingAFileFromTheFolderItself) {
  const fs::path a = Write("ReadSettings/ReadSetting_A.txt", "ay");
  const fs::path b = Write("ReadSettings/ReadSetting_B.txt", "bee");
  MakeCurrent(a);
  ui::ScriptedMessageBoxPresenter boxes;
  ui::ScopedMessageBoxPresenter scope(boxes);

  // The current file only tells so.
  boxes.Answer(IDOK);
  EXPECT_EQ(Append(a), 0);
  ASSERT_EQ(boxes.Asked().size(), 1u);
  ExpectBox(boxes.Asked()[0], u"この定義ファイルは、現在選択中の読み上げ定義ファイルです。",
            MB_OK | MB_ICONINFORMATION | kOnTop);

  // Another file of the folder is only offered; its answer is the result.
  boxes.Answer(IDNO);
  EXPECT_EQ(Append(b), 0);
  EXPECT_EQ(Speech().currentReadSetting, a);
  boxes.Answer(IDYES);
  EXPECT_EQ(Append(b), 1);
  EXPECT_EQ(Numerator(), u"bee");
  // One box for each call: a file that already lies in the folder never brings up the overwrite
  // question.
  EXPECT_EQ(boxes.Asked().size(), 3u);
}

TEST_F(ReadSettingCommands, AddingANewFile) {
  const fs::path source = Write("elsewhere/ReadSetting_New.txt", "fresh");
  Write("elsewhere/Other.txt", "x");
  ui::ScriptedMessageBoxPresenter boxes;  // no answer queued: a box here would fail
  ui::ScopedMessageBoxPresenter scope(boxes);
  EXPECT_EQ(Append(folder_ / "elsewhere/Other.txt"), 0) << "not a read-setting name";
  EXPECT_EQ(Append(folder_ / "elsewhere/ReadSetting_Gone.txt"), 0) << "no such file";
  EXPECT_TRUE(boxes.Asked().empty());

  // ReadSettings/ holds no file yet: the new one goes there all the same.
  fs::remove_all(folder_ / "ReadSettings");
  boxes.Answer(IDNO);
  EXPECT_EQ(Append(source), 0);
  EXPECT_FALSE(fs::exists(folder_ / "ReadSettings/ReadSetting_New.txt"));
  // The first Yes adds the file, the second enables it. Box 0 was the declined attempt, so the add
  // question checked below is box 1.
  boxes.Answer(IDYES).Answer(IDYES);
  EXPECT_EQ(Append(source), 1);
  ExpectBox(boxes.Asked()[1], u"この読み上げ定義ファイルを追加しますか？", MB_YESNO | MB_ICONQUESTION | kOnTop);
  EXPECT_EQ(Speech().currentReadSetting, folder_ / "ReadSettings/ReadSetting_New.txt");
  EXPECT_EQ(Numerator(), u"fresh");
  EXPECT_EQ(BuildReadSettingFolderList(), 1) << "the library starts with it next time";
}

TEST_F(ReadSettingCommands, EditingReloadsOnlyAChangedFileWhenAsked) {
  const fs::path a = Write("ReadSettings/ReadSetting_A.txt", "ay");
  MakeCurrent(a);
  // The backslashes are doubled so that printf in the shell, not the C++ compiler, turns them into
  // line ends. The result must equal the text compared in the loop below.
  const std::string rewrite = std::string("printf '[ReadStrings]\\r\\nInNumerator=edited\\r\\n") +
                              "[MathReadingCharacters]\\r\\n\"plus\",,\"p\",\"p\",\"p\"\\r\\n' > \"$1\"\n";
  // The old time is parked on a stamp file and put back after the rewrite, so the content changes
  // while the time does not. The expected "ay" shows that a change is recognised by time, not by
  // content.
  const std::string keepTime = "touch -r \"$1\" \"$1.stamp\"\n" + rewrite + "touch -r \"$1.stamp\" \"$1\"\nrm \"$1.stamp\"\n";
  struct Case {
    const char* what;
    std::string editor;
    int reload;
    const char16_t* numerator;
  } cases[] = {
      {"changed, reload asked", rewrite, 1, u"edited"},
      {"changed, reload flag 0", rewrite, 0, u"ay"},
      {"changed, only a high byte set", rewrite, 0x100, u"ay"},
      {"saved with the time stamp kept", keepTime, 1, u"ay"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The round before left "edited" on disk and perhaps in memory. Writing the file and reloading
    // it starts each round from "ay" with an old time stamp.
    Write("ReadSettings/ReadSetting_A.txt", "ay");
    OrvaneVXR_ReadTableReload();
    UseEditor(c.editor);
    // The result is 0 whether or not a reload follows, so only the numerator tells the cases
    // apart.
    EXPECT_EQ(OrvaneVXR_ReadTableEdit(nullptr, c.reload), 0);
    EXPECT_TRUE(fs::exists(folder_ / "ran"));
    fs::remove(folder_ / "ran");
    EXPECT_EQ(Read(a), std::string("[ReadStrings]\r\nInNumerator=edited\r\n") + kCharacters);
    EXPECT_EQ(Numerator(), c.numerator);
  }

  // ChemicalRead.txt beside it: its change reloads the current file with everything.
  Write("ReadSettings/ChemicalRead.txt", "");
  // Nothing loads this text yet. It is heard only if the edit of the chemical file reloads the
  // current setting as well.
  Write("ReadSettings/ReadSetting_A.txt", "changed behind");
  UseEditor("echo >> \"$1\"\n");
  EXPECT_EQ(OrvaneVXR_ChemicalReadTableEdit(nullptr, 1), 0);
  EXPECT_EQ(Numerator(), u"changed behind");
}

TEST_F(ReadSettingCommands, ReadOnlyFileIsOpenedOnlyWhenTheUserAgrees) {
  const fs::path a = Write("ReadSettings/ReadSetting_A.txt", "ay");
  MakeCurrent(a);
  fs::permissions(a, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  UseEditor("");
  ui::ScriptedMessageBoxPresenter boxes;
  ui::ScopedMessageBoxPresenter scope(boxes);
  boxes.Answer(IDNO);
  OrvaneVXR_ReadTableEdit(nullptr, 1);
  EXPECT_FALSE(fs::exists(folder_ / "ran"));
  ExpectBox(boxes.Asked()[0],
            u"この定義ファイルは読み取り専用です。\nユーザーが編集することはできません。\n\n読み取り専用で開きますか？",
            MB_YESNO | MB_ICONQUESTION);

  // The language is changed after the first question, so the second shows that the text is chosen
  // at the time of asking.
  SetSpeechThreadLocale(1033);
  boxes.Answer(IDYES);
  OrvaneVXR_ReadTableEdit(nullptr, 1);
  EXPECT_TRUE(fs::exists(folder_ / "ran"));
  EXPECT_EQ(boxes.Asked()[1].text, u"This Setting file is read-only.\nuser can not be edited!\n\nOpen as read-only mode?");
}

TEST_F(ReadSettingCommands, AnEditorThatCannotBeAwaitedNeverReloads) {
  const fs::path a = Write("ReadSettings/ReadSetting_A.txt", "ay");
  MakeCurrent(a);
  std::vector<std::vector<std::string>> started;
  // Stands in for starting a process: it records the command, and returning false means the
  // program could not be started.
  SetProgramRunner([&](const std::vector<std::string>& argv, bool wait) {
    started.push_back(argv);
    if (argv[0] == "missing-editor") return false;
    EXPECT_FALSE(wait) << "xdg-open returns at once";
    // The file really changes, with a new time, so the numerator staying "ay" comes from not
    // waiting for the program, not from a missing edit.
    Write("ReadSettings/ReadSetting_A.txt", "edited");
    fs::last_write_time(a, fs::file_time_type::clock::now());
    return true;
  });
  for (const char* visual : {"missing-editor --wait", "xdg-open"}) {
    SCOPED_TRACE(visual);
    setenv("VISUAL", visual, 1);
    started.clear();
    EXPECT_EQ(OrvaneVXR_ReadTableEdit(nullptr, 1), 0);
    ASSERT_FALSE(started.empty());
    // "missing-editor --wait" is split into words, fails to start, and xdg-open takes its place;
    // the second round names xdg-open directly.
    EXPECT_EQ(started.back(), (std::vector<std::string>{"xdg-open", a.string()}));
    EXPECT_EQ(Numerator(), u"ay");
  }
  EXPECT_EQ(started.size(), 1u) << "xdg-open itself is started once";
}

TEST_F(ReadSettingCommands, FolderOpenerAndChoiceWithoutFiles) {
  std::vector<std::vector<std::string>> started;
  SetProgramRunner([&](const std::vector<std::string>& argv, bool) {
    started.push_back(argv);
    return true;
  });
  ui::ScriptedMessageBoxPresenter boxes;
  ui::ScopedMessageBoxPresenter scope(boxes);

  // No file at all: the choice tells the user, in the thread's language.
  boxes.Answer(IDOK).Answer(IDOK);
  EXPECT_FALSE(OrvaneVXR_ReadTableSelect(nullptr, nullptr));
  ExpectBox(boxes.Asked()[0], u"読み上げ設定ファイルが見つかりません", MB_OK | MB_ICONERROR | kOnTop);
  SetSpeechThreadLocale(1033);
  EXPECT_FALSE(OrvaneVXR_ReadTableSelect(nullptr, nullptr));
  EXPECT_EQ(boxes.Asked()[1].text, u"Not Found Read Setting Files!");
  // No answer is queued for this call: a name that matches no file gives false without a box.
  EXPECT_FALSE(OrvaneVXR_ReadTableSelect(nullptr, u"ReadSetting_*"));

  MakeCurrent(Write("ReadSettings/ReadSetting_A.txt", "ay"));
  // The name is matched without regard to case.
  EXPECT_TRUE(OrvaneVXR_ReadTableSelect(nullptr, u"readsetting_a.TXT"));
  EXPECT_EQ(OrvaneVXR_OpenReadTableDirectory(nullptr), 1);
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0], (std::vector<std::string>{"xdg-open", (folder_ / "ReadSettings").string()}));
  EXPECT_FALSE(OrvaneVXR_ReloadMathReading());
}

TEST_F(ReadSettingCommands, AITalkPauseOptions) {
  SetHostProgramFolder(folder_ / "elsewhere");
  fs::create_directories(folder_ / "elsewhere/ReadSettings");
  Write("elsewhere/ReadSettings/ReadSetting_AITalk3_小学校.txt", "small");

  // Starts at -1 so that the 0 checked below proves the value is written even though the call
  // returns 0 for the null list.
  int elementary = -1;
  EXPECT_EQ(OrvaneVXR_AITalkGetPauseOptions(nullptr, &elementary), 0);
  EXPECT_EQ(elementary, 0);
  EXPECT_EQ(OrvaneVXR_AITalkSetPauseOptions(nullptr, 1), 0);

  EXPECT_EQ(OrvaneVXR_AITalkSetPauseOptions(u"a,b", 1), 1);
  std::u16string list;
  EXPECT_EQ(OrvaneVXR_AITalkGetPauseOptions(&list, &elementary), 1);
  // The list always reads back as twelve pieces, so the ten that were not given come back empty.
  EXPECT_EQ(list, u"a,b,,,,,,,,,,");
  EXPECT_EQ(elementary, 1);
  EXPECT_EQ(Numerator(), u"small");

  // Twelve pieces and more: the last keeps its commas, and the list reads back as given.
  const std::u16string full = u"1,2,3,4,5,6,7,8,9,10,11,12,13";
  ui::ScriptedMessageBoxPresenter boxes;
  ui::ScopedMessageBoxPresenter scope(boxes);
  boxes.Answer(IDOK);  // the standard file is missing, and said to be
  EXPECT_EQ(OrvaneVXR_AITalkSetPauseOptions(full.c_str(), 0), 1);
  EXPECT_EQ(CategoryOptionStrings()[11], u"12,13");
  // rfind from position 0 is a test for the beginning only; whatever the message says after this
  // sentence is left open.
  EXPECT_EQ(boxes.Asked().at(0).text.rfind(u"指定された読み上げ定義ファイルは存在しません。", 0), 0u);
  OrvaneVXR_AITalkGetPauseOptions(&list, nullptr);
  EXPECT_EQ(list, full);
}

}  // namespace
