// The read table dialogs run by script on a library folder of the test's own: the list
// as it opens (the current file selected, read-only files first, every row heard whole),
// cloning, the property dialog's writes and renames, deleting, importing, and OK making
// the chosen file current; the English interface, and a screenshot in each language.
// Message boxes, file dialogs, shortcut menus and the nested property dialog are
// answered by script; speech goes to the recording backend.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QStatusBar>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/screenreader/RecordingBackend.h"
#include "platform/screenreader/ScreenReader.h"
#include "platform/shell/Shell.h"
#include "platform/text/Encoding.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/ListView.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/ScriptError.h"
#include "platform/ui/ScriptedMessageBoxPresenter.h"
#include "platform/win/ThreadLocale.h"
#include "speech/ReadSettingCommands.h"
#include "speech/ReadSettingFiles.h"
#include "speech/ReadStrings.h"
#include "speech/ReadTablePropertyDialog.h"
#include "speech/ReadTableSelectDialog.h"
#include "speech/SpeechContext.h"
#include "speech/SpeechHelpers.h"

namespace {

namespace fs = std::filesystem;
using namespace read_table_select;
using namespace read_table_property;
using ui::DialogRunner;

// Windows language identifiers in decimal: 1041 is 0x0411 and 1033 is 0x0409.
constexpr unsigned kJapaneseLocale = 1041;
constexpr unsigned kEnglishLocale = 1033;
// One character reading: a file without any is reported as broken when it is loaded.
constexpr char kCharacters[] = "[MathReadingCharacters]\r\n\"plus\",,\"p\",\"p\",\"p\"\r\n";

// Streams and regular expressions here work on char strings, so UTF-16 text is converted before it
// is printed or matched.
std::string Utf8(const std::u16string& text) { return text::Utf16ToUtf8(text); }

// The presenters are fields, so they are in place before SetUp runs and stay until after TearDown.
// Every box, menu or nested dialog that a test causes takes its answer from them, and a test
// queues the answers before the action that needs them.
class ReadTableDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test has a folder named after itself, so files left by one test cannot turn up in
    // another's list.
    folder_ = fs::path(SAYVANE_TEST_OUTPUT_DIR) /
              ("readtable-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // A run that was broken off may have left files here, and one more file would shift the rows
    // the tests count on.
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "ReadSettings");
    ResetSpeechContext(folder_);
    SetSpeechThreadLocale(kJapaneseLocale);
    auto recorder = std::make_unique<screenreader::RecordingBackend>();
    // SetBackend takes over the recorder, so the plain pointer is taken before the move. It may be
    // used only until TearDown puts another backend in place.
    recorder_ = recorder.get();
    screenreader::SetBackend(std::move(recorder));
  }
  void TearDown() override {
    // An answer or script still waiting means that a box, dialog or menu the test counted on never
    // came up, so it fails the test even when the other checks passed.
    EXPECT_EQ(boxes_.PendingAnswers(), 0u);
    EXPECT_EQ(dialogs_.PendingScripts(), 0u);
    EXPECT_EQ(menus_.PendingAnswers(), 0u);
    screenreader::SetBackend(nullptr);
    ResetThreadLocale();
    FreeReadStrings();
    ResetSpeechContext({});
    std::error_code error;
    // WriteUsualFiles leaves a read-only file behind, so owner permissions are given back before
    // the folder is removed. Failures of these calls go into the error code and do not fail the
    // test.
    for (const auto& entry : fs::recursive_directory_iterator(folder_, error)) {
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, error);
    }
    fs::remove_all(folder_, error);
  }

  // A read-setting file as shipped (UTF-16), with its [Settings] lines and a reading of
  // InNumerator that tells which file the library has loaded.
  fs::path Write(const fs::path& relative, const std::string& settings, const std::string& numerator,
                 bool readOnly = false) {
    const fs::path path = folder_ / relative;
    fs::create_directories(path.parent_path());
    // The [ReadStrings] heading follows the settings directly, so the settings passed in must end
    // with a line break, or be empty.
    const std::u16string text = text::Utf8ToUtf16("[Settings]\r\n" + settings +
                                                  "[ReadStrings]\r\nInNumerator=" + numerator + "\r\n" + kCharacters);
    std::string bytes = "\xFF\xFE";
    for (char16_t c : text) {
      bytes += static_cast<char>(c & 0xFF);
      bytes += static_cast<char>(c >> 8);
    }
    std::ofstream(path, std::ios::binary) << bytes;
    // Dated an hour back, so that a file the dialogs write later is plainly newer, whatever the
    // time resolution of the file system.
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(1));
    // This comes after the writing, since the file has to be writable while it is filled. The call
    // replaces all permissions, leaving reading only.
    if (readOnly) fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    return path;
  }
  // The usual folder: a read-only file in a sub-folder, two writable ones, B current.
  void WriteUsualFiles() {
    // Each file differs where the list has to show it: Z is read-only and in a sub-folder, A has a
    // version, and B has neither language nor version. The numerators zed, ay and bee tell which
    // file is loaded.
    z_ = Write("ReadSettings/sub/ReadSetting_Z.txt", "description=学校\r\nlanguage=日本語\r\n", "zed", true);
    a_ = Write("ReadSettings/ReadSetting_A.txt", "description=算数\r\nlanguage=日本語\r\nversion=2.0\r\n", "ay");
    b_ = Write("ReadSettings/ReadSetting_B.txt", "description=標準\r\n", "bee");
    MakeCurrent(b_);
  }
  void MakeCurrent(const fs::path& path) {
    // The folder list is built again first, so that it covers files written since the last build.
    // The ASSERT below leaves only this function on failure; the calling test goes on.
    BuildReadSettingFolderList();
    ASSERT_TRUE(LoadReadSetting(path, true));
  }
  // The reverse of Write: UTF-16 with its mark comes back as UTF-8, so tests can search for plain
  // strings. Bytes without the mark are returned as they are.
  static std::string Text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::string bytes = s.str();
    if (bytes.rfind("\xFF\xFE", 0) != 0) return bytes;
    std::u16string text;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
      // Without the unsigned casts a byte from 0x80 up could be widened with its sign and spoil
      // the high half: 算 is U+7B97, stored as 97 7B, and 97 would swamp the 7B.
      text +=
          static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
    }
    return Utf8(text);
  }
  std::vector<std::string> Said() {
    std::vector<std::string> texts;
    for (const auto& u : recorder_->Utterances()) texts.push_back(u.text);
    // Clearing makes each call return only what was said since the one before. Some tests call
    // Said just for this, to drop the speech of the opening dialog.
    recorder_->Clear();
    return texts;
  }
  // Rows move as files are added and deleted, so tests look them up by the full file name, prefix
  // and extension included. The answer is -1 when no row has it.
  static int RowOf(const CReadTableSelectDlg& dialog, const char16_t* fileName) {
    for (int row = 0; row < dialog.List().ItemCount(); ++row) {
      if (dialog.List().ItemText(row, kColumnFileName) == fileName) return row;
    }
    return -1;
  }
  static std::vector<std::u16string> FileNames(const CReadTableSelectDlg& dialog) {
    std::vector<std::u16string> names;
    for (int row = 0; row < dialog.List().ItemCount(); ++row)
      names.push_back(dialog.List().ItemText(row, kColumnFileName));
    return names;
  }
  std::vector<std::u16string> BoxTexts() const {
    std::vector<std::u16string> texts;
    // The boxes are not cleared, so the result covers the whole test so far; later checks look at
    // back() or count from a remembered size.
    for (const ui::MessageBoxRequest& box : boxes_.Asked()) texts.push_back(box.text);
    return texts;
  }

  fs::path folder_;
  fs::path z_, a_, b_;
  screenreader::RecordingBackend* recorder_ = nullptr;
  // Each scripted presenter stands before the scope that refers to it. Fields are destroyed in
  // reverse order, so the scope goes while its presenter still exists.
  ui::ScriptedMessageBoxPresenter boxes_;
  ui::ScopedMessageBoxPresenter boxScope_{boxes_};
  ui::ScriptedDialogPresenter dialogs_;
  ui::ScopedDialogPresenter dialogScope_{dialogs_};
  ui::ScriptedPopupMenuPresenter menus_;
  ui::ScopedPopupMenuPresenter menuScope_{menus_};
  ui::ScriptedFileDialogPresenter files_;
  ui::ScopedFileDialogPresenter fileScope_{files_};
};

TEST_F(ReadTableDialogs, OpensOnTheCurrentFileWithReadOnlyFilesFirstAndSaysEachRow) {
  WriteUsualFiles();
  // A file whose name fits the pattern but which must not be offered: it is absent from the names
  // expected below.
  Write("ReadSettings/ReadSetting_ErrorList.txt", "description=x\r\n", "x");
  CReadTableSelectDlg dialog;
  DialogRunner run(dialog);

  EXPECT_EQ(FileNames(dialog),
            (std::vector<std::u16string>{u"ReadSetting_Z.txt", u"ReadSetting_A.txt", u"ReadSetting_B.txt"}));
  EXPECT_EQ(run.Item(kIdList).CurSel(), 2) << "the current file";
  EXPECT_FALSE(run.Item(IDOK).IsEnabled()) << "the current file is in use already";
  EXPECT_TRUE(run.Item(kIdDelete).IsEnabled());
  // Opening says only the description of the selected row. Said also empties the record, so the
  // next check hears the next selection alone.
  EXPECT_EQ(Said(), std::vector<std::string>{"標準"});
  EXPECT_TRUE(dialog.UnnamedItems().empty());

  // Every column, and the whole row for a screen reader.
  const ui::ListView& list = dialog.List();
  EXPECT_EQ(list.ItemText(1, kColumnDescription), u"算数");
  EXPECT_EQ(list.ItemText(1, kColumnLanguage), u"日本語");
  EXPECT_EQ(list.ItemText(1, kColumnVersion), u"2.0");
  EXPECT_EQ(list.ItemText(2, kColumnVersion), u"") << "no version in the file";
  const std::string date = Utf8(list.ItemText(1, kColumnDate));
  EXPECT_TRUE(std::regex_match(date, std::regex(R"(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d)"))) << date;
  // Z has no version, so the row text has no part for it, not even a heading. The read-only state
  // is put into words, since the list shows it only as an image.
  EXPECT_EQ(Utf8(list.RowAccessibleText(0)), "学校, 読み取り専用, 言語: 日本語, ファイル名: ReadSetting_Z.txt, 日付: " +
                                                 Utf8(list.ItemText(0, kColumnDate)));
  EXPECT_EQ(list.ItemImage(0), kImageReadOnly);
  EXPECT_EQ(list.ItemImage(1), kImageWritable);

  // The read-only file: OK may choose it, nothing may delete it.
  run.Select(kIdList, 0);
  EXPECT_EQ(Said(), std::vector<std::string>{"学校、読み取り専用"});
  EXPECT_TRUE(run.Item(IDOK).IsEnabled());
  EXPECT_FALSE(run.Item(kIdDelete).IsEnabled());
  // A script cannot press a disabled button: the runner throws, just as a user would get nowhere.
  EXPECT_THROW(run.Click(kIdDelete), ui::ScriptError);
  EXPECT_EQ(dialog.findChild<QStatusBar*>()->currentMessage().toStdString(), z_.string());

  // Its properties from the shortcut menu: shown, not to be changed.
  menus_.Choose(kIdProperty);
  dialogs_.Expect([](DialogRunner& property) {
    EXPECT_EQ(property.dialog().Caption(), u"読み上げテーブルのプロパティ");
    EXPECT_EQ(property.Item(kIdDescription).Text(), u"学校");
    EXPECT_EQ(property.Item(kIdVersion).Text(), u"1.0") << "the version a file without one has";
    EXPECT_EQ(property.Item(kIdFileName).Text(), u"Z");
    EXPECT_THROW(property.Type(kIdLanguage, u"English"), ui::ScriptError);
    EXPECT_FALSE(property.Item(IDOK).IsEnabled());
    EXPECT_TRUE(property.dialog().UnnamedItems().empty());
    property.Escape();
  });
  run.ContextMenu(kIdList);
  // These are ASSERTs because the lines after them index into the lists, which must not happen
  // when the menu was not shown or has fewer entries.
  ASSERT_EQ(menus_.Shown().size(), 1u);
  const auto& shown = menus_.Shown()[0];
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[2].text, u"削除(&D)");
  // Delete stays in the menu for a read-only file but is greyed, in step with the disabled button.
  EXPECT_FALSE(shown[2].enabled);
  EXPECT_EQ(shown[3].text, u"フォルダーを開く(&O)");

  // Open Folder shows the file in its folder, through the desktop.
  shell::RecordingShellBackend desktop;
  desktop.busAnswers = true;
  shell::ScopedShellBackend desktopScope(desktop);
  menus_.Choose(kIdOpenFolder);
  // Shift+F10 is the keyboard's way to the shortcut menu, so this also covers opening it without a
  // mouse.
  run.PressKey(kIdList, Qt::Key_F10, Qt::ShiftModifier);
  ASSERT_EQ(desktop.shownItems.size(), 1u);
  EXPECT_EQ(desktop.shownItems[0], std::vector<std::string>{shell::FileUri(z_)});
  run.Escape();
  EXPECT_EQ(run.Result(), IDCANCEL);
}

TEST_F(ReadTableDialogs, CloneNeedsANewDescriptionAndAFreeNameAndBecomesTheUsersOwn) {
  WriteUsualFiles();
  Write("ReadSettings/sub/ReadSetting_Y.txt", "description=別\r\n", "why");
  const std::string original = Text(z_);
  CReadTableSelectDlg dialog;
  DialogRunner run(dialog);
  Said();
  // One OK for each of the five refusals in the script below; TearDown would report one too many.
  for (int i = 0; i < 5; ++i) boxes_.Answer(IDOK);
  dialogs_.Expect([](DialogRunner& clone) {
    EXPECT_EQ(clone.Item(kIdDescription).Text(), u"学校");
    // The description is looked at first, whatever the name.
    clone.Type(kIdFileName, u"Y").Click(IDOK);
    clone.Type(kIdDescription, u"学校の複製").Click(IDOK);
    // A name another file has in the folder, also spelled in another case, is refused.
    clone.Type(kIdFileName, u"y").Click(IDOK);
    clone.Type(kIdFileName, u"Z").Click(IDOK);
    clone.Type(kIdFileName, u"a/../../C").Click(IDOK);  // every bad name: see below
    EXPECT_FALSE(clone.Ended());
    clone.Type(kIdFileName, u"C").Type(kIdVersion, u"1.1").Click(IDOK);
  });
  run.Select(kIdList, 0).Click(kIdCreateClone);

  // The boxes in the order of the clicks: description unchanged, Y taken, y taken, then Z. The
  // file's own name gets the wording that asks for a new name, not the one about an existing file.
  // The path with slashes comes last.
  EXPECT_EQ(BoxTexts(),
            (std::vector<std::u16string>{u"定義名を新しく設定してください!", u"既に同じ名前のファイルが存在します!",
                                         u"既に同じ名前のファイルが存在します!", u"ファイル名を新しく設定してください!",
                                         u"ファイル名に「/」「\\」「..」や制御文字は使えません。"}));
  // The clone goes into the folder of its original, here sub, and not to the top of ReadSettings.
  const fs::path clone = folder_ / "ReadSettings/sub/ReadSetting_C.txt";
  ASSERT_TRUE(fs::exists(clone));
  // The original is read-only, and a plain copy could bring that along; the clone has to be open
  // to changes by its user.
  EXPECT_NE((fs::status(clone).permissions() & fs::perms::owner_write), fs::perms::none);
  EXPECT_GT(fs::last_write_time(clone), fs::last_write_time(z_)) << "dated now";
  EXPECT_EQ(Text(z_), original);
  const std::string text = Text(clone);
  // The edited settings are the new ones, while InNumerator=zed shows that the rest of the
  // original came along.
  EXPECT_NE(text.find("description=学校の複製"), std::string::npos) << text;
  EXPECT_NE(text.find("version=1.1"), std::string::npos) << text;
  EXPECT_NE(text.find("InNumerator=zed"), std::string::npos) << text;
  // The new row is selected in its sorted place, writable, and heard.
  EXPECT_EQ(FileNames(dialog),
            (std::vector<std::u16string>{u"ReadSetting_Z.txt", u"ReadSetting_A.txt", u"ReadSetting_B.txt",
                                         u"ReadSetting_C.txt", u"ReadSetting_Y.txt"}));
  // Read-only Z is first, then the writable files by name: A, B, C, Y. That puts C in row 3,
  // counted from 0.
  EXPECT_EQ(run.Item(kIdList).CurSel(), 3);
  EXPECT_EQ(dialog.List().ItemText(3, kColumnDescription), u"学校の複製");
  EXPECT_EQ(dialog.List().ItemImage(3), kImageWritable);
  // Selecting Z was recorded too, so only the last utterance is compared.
  EXPECT_EQ(Said().back(), "学校の複製");
  EXPECT_FALSE(fs::exists(folder_ / "ReadSetting_C.txt")) << "a '/' never leads out of the folder";
  run.Escape();
}

// The property dialog on one file: what it writes, and where a new name puts the file.
TEST_F(ReadTableDialogs, PropertiesWriteOnlyWhatWasEditedAndRenamesLoseNothing) {
  WriteUsualFiles();
  const auto runProperty = [](ReadSettingFileStatus& record, const std::function<void(DialogRunner&)>& script) {
    // The dialog gets the address of the record, so a rename shows up in the caller's record.path.
    // The false opens it for editing the file itself, not for a clone.
    CReadTablePropertyDlg dialog(nullptr, &record, false);
    DialogRunner run(dialog);
    script(run);
    // A script that leaves the dialog open gives -1, which none of the expected results match.
    return run.Ended() ? run.Result() : -1;
  };

  // Only the language: the other lines stay as they were written.
  Write("ReadSettings/ReadSetting_Q.txt", "Description = \"Quoted\"\r\nlanguage=日本語\r\n", "q");
  ReadSettingFileStatus q = *ReadSettingFileStatusOf(folder_ / "ReadSettings/ReadSetting_Q.txt");
  std::string before = Text(q.path);
  EXPECT_EQ(runProperty(q,
                        [](DialogRunner& run) {
                          EXPECT_EQ(run.Item(kIdDescription).Text(), u"Quoted");
                          run.Type(kIdLanguage, u"English").Click(IDOK);
                        }),
            IDOK);
  std::string after = Text(q.path);
  // The language line is changed where it stands. The description line keeps its capital D, its
  // spaces around the equals sign and its quotes, though the dialog showed the text without
  // quotes.
  EXPECT_NE(after.find("Description = \"Quoted\"\r\nlanguage=English\r\n[ReadStrings]"), std::string::npos) << after;
  EXPECT_EQ(after.find("version"), std::string::npos) << "an untouched version is not written";

  // Nothing changed: Cancel, and the file as it was.
  before = after;
  EXPECT_EQ(runProperty(q, [](DialogRunner& run) { run.Click(IDOK); }), IDCANCEL);
  EXPECT_EQ(Text(q.path), before);

  // A name differing only in case keeps the file where it is.
  ReadSettingFileStatus a = *ReadSettingFileStatusOf(a_);
  // No answer is queued, as no box is expected. With no other change the dialog ends as Cancel,
  // and the record keeps its path.
  EXPECT_EQ(runProperty(a, [](DialogRunner& run) { run.Type(kIdFileName, u"a").Click(IDOK); }), IDCANCEL);
  EXPECT_TRUE(fs::exists(a_));
  EXPECT_FALSE(fs::exists(folder_ / "ReadSettings/ReadSetting_a.txt"));
  EXPECT_EQ(a.path, a_);

  // The name of another file is refused and both stay whole.
  const std::string textOfB = Text(b_);
  boxes_.Answer(IDOK);
  // After the refusal the dialog is still open, so the script has to leave by Escape, and that is
  // where IDCANCEL comes from.
  EXPECT_EQ(runProperty(a, [](DialogRunner& run) { run.Type(kIdFileName, u"B").Click(IDOK).Escape(); }), IDCANCEL);
  EXPECT_EQ(BoxTexts().back(), u"既に同じ名前のファイルが存在します!");
  EXPECT_EQ(Text(b_), textOfB);
  EXPECT_TRUE(fs::exists(a_));

  // A ReadSetting_*.ini given a new name becomes a .txt file.
  const fs::path ini = Write("ReadSettings/ReadSetting_I.ini", "description=ini\r\n", "i");
  ReadSettingFileStatus i = *ReadSettingFileStatusOf(ini);
  EXPECT_EQ(runProperty(i,
                        [](DialogRunner& run) {
                          // The field shows only the part between ReadSetting_ and the extension,
                          // so the user never types an extension and the rename supplies .txt.
                          EXPECT_EQ(run.Item(kIdFileName).Text(), u"I");
                          run.Type(kIdFileName, u"J").Click(IDOK);
                        }),
            IDOK);
  EXPECT_EQ(i.path, folder_ / "ReadSettings/ReadSetting_J.txt");
  EXPECT_TRUE(fs::exists(i.path));
  EXPECT_FALSE(fs::exists(ini));

  // A file that went away meanwhile: the move fails, told with the system's words.
  ReadSettingFileStatus gone = *ReadSettingFileStatusOf(i.path);
  fs::remove(i.path);
  boxes_.Answer(IDOK);
  EXPECT_EQ(runProperty(gone, [](DialogRunner& run) { run.Type(kIdFileName, u"K").Click(IDOK).Escape(); }), IDCANCEL);
  // The mask keeps just the icon bits of the box type, so the buttons and other flags do not
  // matter to this check.
  EXPECT_EQ(boxes_.Asked().back().type & MB_ICONMASK, MB_ICONERROR);
  EXPECT_NE(Utf8(boxes_.Asked().back().text).find("ReadSetting_J.txt"), std::string::npos);

  // The current file renamed: the library follows it, and the next start finds it.
  ReadSettingFileStatus b = *ReadSettingFileStatusOf(b_);
  EXPECT_EQ(runProperty(b, [](DialogRunner& run) { run.Type(kIdFileName, u"Standard").Click(IDOK); }), IDOK);
  EXPECT_EQ(Speech().currentReadSetting, folder_ / "ReadSettings/ReadSetting_Standard.txt");
  // The profile holds the bare file name, not the path, so renaming the current file has to update
  // this entry as well as currentReadSetting.
  EXPECT_EQ(Speech().profile.GetProfileString(u"Settings", u"ReadSettingFile", u""), u"ReadSetting_Standard.txt");
  // The reload goes back to disk, so bee shows that the remembered place really holds the renamed
  // file.
  OrvaneVXR_ReadTableReload();
  EXPECT_EQ(std::u16string(QRDSTR_InNumerator), u"bee");
}

TEST_F(ReadTableDialogs, DeletingAsksFirstAndRefusesTheCurrentFile) {
  WriteUsualFiles();
  const fs::path d = Write("ReadSettings/ReadSetting_D.txt", "description=消す\r\n", "dee");
  CReadTableSelectDlg dialog;
  DialogRunner run(dialog);

  // No keeps the file; Yes deletes it and selects the row now in its place.
  boxes_.Answer(IDNO).Answer(IDYES);
  run.Select(kIdList, RowOf(dialog, u"ReadSetting_A.txt")).Click(kIdDelete);
  EXPECT_TRUE(fs::exists(a_));
  run.Click(kIdDelete);
  EXPECT_FALSE(fs::exists(a_));
  EXPECT_EQ(FileNames(dialog),
            (std::vector<std::u16string>{u"ReadSetting_Z.txt", u"ReadSetting_B.txt", u"ReadSetting_D.txt"}));
  // A was row 1; with A gone, B has moved up into row 1 and is the one selected.
  EXPECT_EQ(run.Item(kIdList).CurSel(), 1);
  EXPECT_EQ(boxes_.Asked()[0].text, u"指定された読み上げ定義を削除しますか？");
  // MB_DEFBUTTON2 makes No the default button, so pressing Enter without listening to the question
  // keeps the file.
  EXPECT_EQ(boxes_.Asked()[0].type, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_TOPMOST | MB_TASKMODAL);

  // A delete that fails loses nothing and says why.
  fs::remove(d);
  // A folder with something in it takes the place of the file, under the same name. Removing a
  // single entry fails on a folder that is not empty, which brings about the error without relying
  // on permissions.
  fs::create_directories(d);
  std::ofstream(d / "keep") << "x";
  // Yes goes to the question, OK to the error box that follows it.
  boxes_.Answer(IDYES).Answer(IDOK);
  run.Select(kIdList, RowOf(dialog, u"ReadSetting_D.txt")).Click(kIdDelete);
  EXPECT_EQ(boxes_.Asked().back().type & MB_ICONMASK, MB_ICONERROR);
  EXPECT_TRUE(fs::exists(d / "keep"));
  // The row stays after a failed delete, so the list still matches what is on disk.
  EXPECT_EQ(RowOf(dialog, u"ReadSetting_D.txt"), 2);
  run.Escape();
}

// Deleting the file in use used to leave the library pointing at nothing: the next reload
// emptied every reading table and mathematics went silent.
TEST_F(ReadTableDialogs, DeletingTheCurrentFileIsRefusedInEitherLanguage) {
  WriteUsualFiles();
  for (const auto& [locale, text] : {std::pair{kJapaneseLocale,
                                               u"この読み上げ定義は現在選択中のため削除できません。\n"
                                               u"別の読み上げ定義を選んでから削除してください。"},
                                     std::pair{kEnglishLocale,
                                               u"This Read-Setting is in use and cannot be deleted.\n"
                                               u"Choose another Read-Setting first, then delete this one."}}) {
    // The locale is set before the dialog is made, and each pass makes its own dialog, so its
    // texts come up in that language.
    SetSpeechThreadLocale(locale);
    CReadTableSelectDlg dialog;
    DialogRunner run(dialog);
    // Asked keeps the boxes of both passes, so the new one is counted from here.
    const std::size_t asked = boxes_.Asked().size();
    boxes_.Answer(IDOK);
    // The Delete button is enabled for the current file, as the first test checks; the refusal
    // comes only on the click, so that the user is told the reason.
    run.Select(kIdList, RowOf(dialog, u"ReadSetting_B.txt")).Click(kIdDelete);
    ASSERT_EQ(boxes_.Asked().size(), asked + 1) << "refused before any question";
    EXPECT_EQ(boxes_.Asked().back().text, text);
    EXPECT_EQ(boxes_.Asked().back().type & MB_ICONMASK, MB_ICONERROR);
    EXPECT_TRUE(fs::exists(b_));
    EXPECT_EQ(RowOf(dialog, u"ReadSetting_B.txt"), 2);
    run.Escape();
  }
  // A reload reads from the file remembered as current, so this shows that the refusals left both
  // the setting and the tables usable.
  OrvaneVXR_ReadTableReload();
  EXPECT_EQ(Speech().currentReadSetting, b_);
  EXPECT_EQ(std::u16string(QRDSTR_InNumerator), u"bee") << "the reload still finds its tables";
}

// A new file name part is a plain name in the file's own folder, for a clone and for a
// rename alike; a refused one changes nothing.
TEST_F(ReadTableDialogs, FileNamesThatLeaveThePlainNameAreRefused) {
  WriteUsualFiles();
  struct Case {
    std::u16string name;
    const char16_t* message;
  };
  const std::u16string bad = u"ファイル名に「/」「\\」「..」や制御文字は使えません。";
  // An empty name has its own message. The others cover both kinds of slash, two dots alone and
  // inside a name, and control characters, U+007F among them.
  const Case cases[] = {{u"", u"ファイル名を入力してください。"},
                        {u"sub/X", bad.c_str()},
                        {u"..\\X", bad.c_str()},
                        {u"..", bad.c_str()},
                        {u"a..b", bad.c_str()},
                        {u"tab\tname", bad.c_str()},
                        {u"bell\u0007", bad.c_str()},
                        {u"del\u007F", bad.c_str()}};
  // The walk starts at the test's folder, above ReadSettings, so a file that got out of its own
  // folder would be seen. Directory order is not fixed, hence the sort before lists are compared.
  const auto filesNow = [this] {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder_)) files.push_back(entry.path());
    std::ranges::sort(files);
    return files;
  };
  const std::vector<fs::path> before = filesNow();
  for (const bool clone : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(Utf8(c.name) + (clone ? " (clone)" : " (rename)"));
      // A fresh record for each pass, so a change made by one case could not carry over to the
      // next.
      ReadSettingFileStatus record = *ReadSettingFileStatusOf(a_);
      CReadTablePropertyDlg dialog(nullptr, &record, clone);
      DialogRunner run(dialog);
      const std::size_t asked = boxes_.Asked().size();
      boxes_.Answer(IDOK);
      // A clone is asked for a new description before its name is looked at; without this line the
      // box would be about the description.
      if (clone) run.Type(kIdDescription, u"新しい定義");
      run.Type(kIdFileName, c.name).Click(IDOK);
      EXPECT_FALSE(run.Ended());
      ASSERT_EQ(boxes_.Asked().size(), asked + 1);
      EXPECT_EQ(boxes_.Asked().back().text, c.message);
      // The focus goes to the field to be corrected, so a screen reader user lands on it once the
      // box is closed.
      EXPECT_EQ(dialog.FocusItem().Id(), kIdFileName);
      run.Escape();
      EXPECT_EQ(record.path, a_);
    }
  }
  // Compared once after all sixteen dialogs, eight names each for rename and clone; the paths are
  // compared, not the contents.
  EXPECT_EQ(filesNow(), before) << "no file made, moved or written";

  // In English too; a plain name goes through.
  SetSpeechThreadLocale(kEnglishLocale);
  ReadSettingFileStatus record = *ReadSettingFileStatusOf(a_);
  CReadTablePropertyDlg dialog(nullptr, &record, false);
  DialogRunner run(dialog);
  // One answer only, for the refused name; the plain name that follows must bring up no box.
  boxes_.Answer(IDOK);
  run.Type(kIdFileName, u"a\\b").Click(IDOK);
  EXPECT_EQ(boxes_.Asked().back().text, u"A file name cannot contain \"/\", \"\\\", \"..\" or control characters.");
  run.Type(kIdFileName, u"Plain name.v2").Click(IDOK);
  EXPECT_EQ(run.Result(), IDOK);
  // A single dot and a space are allowed, and .v2 is not taken for an extension: .txt is still
  // added after it.
  EXPECT_EQ(record.path, folder_ / "ReadSettings/ReadSetting_Plain name.v2.txt");
  EXPECT_TRUE(fs::exists(record.path));
}

TEST(ReadTablePropertyNames, PlainNamePartsAreTold) {
  // One dot is fine anywhere, even in front; only two in a row are refused.
  for (const std::u16string_view name : {u"A", u"算数 2", u"x.y", u".hidden", u"a-b_c"}) {
    EXPECT_TRUE(IsPlainFileNamePart(name)) << Utf8(std::u16string(name));
  }
  // U+0085 is a control character beyond ASCII, so a check for codes below 0x20 alone would let it
  // through.
  for (const std::u16string_view name : {u"/", u"a/b", u"a\\b", u"..", u"a..", u"a\nb", u"\u0085x"}) {
    EXPECT_FALSE(IsPlainFileNamePart(name)) << Utf8(std::u16string(name));
  }
}

TEST_F(ReadTableDialogs, ImportAnsweredNoAtEnablingStillAddsTheFile) {
  WriteUsualFiles();
  // The source lies outside ReadSettings, so the list does not have it until the import has copied
  // it in.
  const fs::path source = Write("elsewhere/ReadSetting_New.txt", "description=新しい\r\n", "new");
  CReadTableSelectDlg dialog;
  DialogRunner run(dialog);
  files_.Choose({source.string()});
  // Yes to adding the file, No to making it the current one: the two questions are separate, and
  // the second answer must not undo the first.
  boxes_.Answer(IDYES).Answer(IDNO);
  run.Click(kIdImport);

  ASSERT_EQ(files_.Asked().size(), 1u);
  // The filter is pairs of label and pattern divided by bars, with a double bar at the end.
  EXPECT_EQ(files_.Asked()[0].filter, u"読み上げ定義ファイル|ReadSetting_*.txt|すべてのファイル(*.*)|*.*||");
  EXPECT_EQ(BoxTexts(), (std::vector<std::u16string>{u"この読み上げ定義ファイルを追加しますか？",
                                                     u"この読み上げ定義ファイルを有効にしますか？"}));
  EXPECT_TRUE(fs::exists(folder_ / "ReadSettings/ReadSetting_New.txt"));
  EXPECT_NE(RowOf(dialog, u"ReadSetting_New.txt"), -1);
  EXPECT_EQ(run.Item(kIdList).CurSel(), RowOf(dialog, u"ReadSetting_B.txt")) << "still the current file";
  EXPECT_EQ(Speech().currentReadSetting, b_);
  run.Escape();
}

TEST_F(ReadTableDialogs, OkAfterTheQuestionMakesTheChosenFileCurrent) {
  WriteUsualFiles();
  // Leaving by Escape has to come back as false.
  dialogs_.Expect([](DialogRunner& run) { run.Escape(); });
  EXPECT_FALSE(OrvaneVXR_ReadTableSelect(nullptr, nullptr));

  dialogs_.Expect([this](DialogRunner& run) {
    // The runner knows only the base dialog. The cast holds because OrvaneVXR_ReadTableSelect
    // opens this very class, and it is needed to reach the list.
    auto& dialog = static_cast<CReadTableSelectDlg&>(run.dialog());
    // The current file's row: a double click asks nothing.
    run.DoubleClick(kIdList, RowOf(dialog, u"ReadSetting_B.txt"));
    EXPECT_TRUE(boxes_.Asked().empty());
    // Space opens the properties of the selected file.
    run.Select(kIdList, RowOf(dialog, u"ReadSetting_A.txt"));
    // Queued while the outer script is running: that one has already been taken, so the property
    // dialog opened by Space gets this one.
    dialogs_.Expect([](DialogRunner& property) {
      EXPECT_EQ(property.Item(kIdDescription).Text(), u"算数");
      property.Escape();
    });
    run.PressKey(kIdList, Qt::Key_Space);
    // No stays in the dialog, Yes ends it.
    boxes_.Answer(IDNO).Answer(IDYES);
    run.Click(IDOK);
    EXPECT_FALSE(run.Ended());
    run.Click(IDOK);
  });
  EXPECT_TRUE(OrvaneVXR_ReadTableSelect(nullptr, nullptr));
  // The same question twice, once for each click on OK; neither the double click nor the property
  // dialog asked anything.
  EXPECT_EQ(BoxTexts(), std::vector<std::u16string>(2, u"この読み上げ定義ファイルを有効にしますか？"));
  // Three places have to agree on the new choice: the remembered path, the strings in memory and
  // the profile entry.
  EXPECT_EQ(Speech().currentReadSetting, a_);
  EXPECT_EQ(std::u16string(QRDSTR_InNumerator), u"ay");
  EXPECT_EQ(Speech().profile.GetProfileString(u"Settings", u"ReadSettingFile", u""), u"ReadSetting_A.txt");

  // Without any file the user is told, and nothing opens.
  fs::remove_all(folder_ / "ReadSettings");
  // The answer is for the message alone. No dialog script is queued, since no dialog should open.
  boxes_.Answer(IDOK);
  EXPECT_FALSE(OrvaneVXR_ReadTableSelect(nullptr, nullptr));
  EXPECT_EQ(BoxTexts().back(), u"読み上げ設定ファイルが見つかりません");
}

TEST_F(ReadTableDialogs, TheEnglishInterfaceIsEnglishThroughout) {
  WriteUsualFiles();
  SetSpeechThreadLocale(kEnglishLocale);
  CReadTableSelectDlg dialog;
  DialogRunner run(dialog);
  EXPECT_EQ(dialog.Caption(), u"Read Table Select");
  EXPECT_EQ(dialog.List().ColumnHeading(kColumnDescription), u"Description");
  EXPECT_EQ(run.Item(kIdCreateClone).Text(), u"&Create Clone");
  // Only the start is compared, as the date at the end varies. The headings are English, while 学校
  // and 日本語 come from the file and stay as written there.
  EXPECT_EQ(Utf8(dialog.List().RowAccessibleText(0)).rfind("学校, read-only, Language: 日本語, File Name:", 0), 0u);
  Said();
  run.Select(kIdList, 0);
  EXPECT_EQ(Said(), std::vector<std::string>{"学校, read-only"});
  const std::string date = Utf8(dialog.List().ItemText(0, kColumnDate));
  // The English date begins with a weekday and a month in three letters each, in place of the year
  // first as in Japanese.
  EXPECT_TRUE(std::regex_search(date, std::regex(R"(^[A-Z][a-z]{2} [A-Z][a-z]{2} )"))) << date;

  boxes_.Answer(IDOK);
  dialogs_.Expect([](DialogRunner& clone) {
    EXPECT_EQ(clone.dialog().Caption(), u"Read Table Property");
    // OK with the description untouched is refused, which brings up the English message; Escape
    // then closes the clone dialog.
    clone.Click(IDOK).Escape();
  });
  run.Click(kIdCreateClone);
  EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{u"Please Set A New Description Name!"});
  run.Escape();
}

// What a sighted helper sees, in each language: written to the test output to be looked at.
TEST_F(ReadTableDialogs, ScreenshotInEachLanguage) {
  WriteUsualFiles();
  for (const auto& [locale, name] : {std::pair{kJapaneseLocale, "read_table_select_ja.png"},
                                     std::pair{kEnglishLocale, "read_table_select_en.png"}}) {
    SetSpeechThreadLocale(locale);
    CReadTableSelectDlg dialog;
    DialogRunner run(dialog);
    dialog.show();
    // Until the window is exposed its layout may not be final, and both the picture and the
    // positions below depend on it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QImage shot = dialog.grab().toImage();
    // QImage::save makes no folders, so the output folder is made first.
    QDir().mkpath(QStringLiteral(SAYVANE_TEST_OUTPUT_DIR));
    EXPECT_TRUE(shot.save(QString::fromStdString(std::string(SAYVANE_TEST_OUTPUT_DIR) + "/" + name)));
    // The list fills the width above the buttons, which stand inside the window.
    const QRect list = dialog.List().geometry();
    EXPECT_EQ(list.width(), dialog.width());
    // The unary plus turns the dialog's own ids into int, so that the braced list has one type
    // together with IDOK and IDCANCEL.
    for (int id : {+kIdProperty, +kIdDelete, IDOK, IDCANCEL}) {
      const QRect button = dialog.Item(id).Widget()->geometry();
      EXPECT_GT(button.top(), list.bottom()) << id;
      EXPECT_LE(button.right(), dialog.width()) << id;
    }
    // The window was shown by hand and not by the runner, so it is hidden again before the script
    // ends the dialog.
    dialog.hide();
    run.Escape();
  }
}

}  // namespace
