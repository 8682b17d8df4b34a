// Finding, choosing and remembering read-setting files in a library folder of the test's
// own.
#include "speech/ReadSettingFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/text/Encoding.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ScriptedMessageBoxPresenter.h"
#include "platform/codetable/Glyphbank.h"
#include "speech/CharReading.h"
#include "speech/MathReadTable.h"
#include "speech/ReadStrings.h"
#include "speech/SpeechContext.h"
#include "speech/SpeechHelpers.h"
#include "platform/win/ThreadLocale.h"

namespace {

// One character reading: a file without any is reported as broken when it is loaded.
constexpr char kCharacters[] = "[MathReadingCharacters]\r\n\"plus\",,\"p\",\"p\",\"p\"\r\n";


namespace fs = std::filesystem;

// Each test works on the process-wide speech context, pointed at a folder of its own. Whatever a
// test loads stays in globals, so SetUp and TearDown must both reset it or the next test would see
// the previous strings and settings.
class ReadSettingFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // Named after the running test, so that two tests never share or delete each other's files.
    folder_ = fs::path(SAYVANE_TEST_OUTPUT_DIR) / ("readsettings-" + std::string(::testing::UnitTest::GetInstance()
                                                                                      ->current_test_info()
                                                                                      ->name()));
    // Files left by an interrupted run would change the folder and file counts the tests expect.
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "ReadSettings" / "English");
    ResetSpeechContext(folder_);
  }
  void TearDown() override {
    FreeReadStrings();
    ResetSpeechContext({});
    fs::remove_all(folder_);
  }
  // A read-setting file whose InNumerator names it.
  fs::path Write(const fs::path& relative, const std::string& numerator = "n") {
    const fs::path path = folder_ / relative;
    // The stream is a temporary: it is flushed and closed at the end of this statement, so the
    // file is complete before the caller loads it.
    std::ofstream(path, std::ios::binary) << "[ReadStrings]\r\nInNumerator=" << numerator << "\r\n" << kCharacters;
    return path;
  }
  // A missing key reads as an empty string, so a comparison with a non-empty text also proves that
  // the key was written.
  std::u16string Setting(const char16_t* key) { return Speech().profile.GetProfileString(u"Settings", key, u""); }

  fs::path folder_;
};

// Separates the two steps: the folder list holds folders, while the scan collects files. The two
// files directly in the test folder put it on the list twice but are not among the scanned files;
// the one under English is scanned although its folder has no entry of its own.
TEST_F(ReadSettingFiles, FolderListAndScan) {
  EXPECT_EQ(BuildReadSettingFolderList(), 0) << "no read-setting file anywhere";
  Write("ReadSetting.txt");
  Write("ReadSetting_A.txt");
  Write("ReadSettings/ReadSetting_B.txt");
  Write("ReadSettings/English/readsetting_c.INI");
  // This name and the next are decoys: neither may appear in the scan, which is expected to find
  // just the B and C files.
  Write("ReadSettings/ReadSetting_ErrorList.txt");
  Write("ReadSettings/Other.txt");
  ASSERT_EQ(BuildReadSettingFolderList(), 3);
  EXPECT_EQ(Speech().readSettingFolders[0], folder_);
  EXPECT_EQ(Speech().readSettingFolders[1], folder_) << "the old single file and a new one list it twice";
  EXPECT_EQ(Speech().readSettingFolders[2], folder_ / "ReadSettings");

  std::vector<ReadSettingFileStatus> list;
  // The return value is the number of files added by this call, not the length of the list. That
  // is why the second call with the filled list returns 0.
  EXPECT_EQ(ScanReadSettingFiles(list), 2);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].path.filename(), "readsetting_c.INI");  // English/ sorts before R, case-free
  EXPECT_EQ(list[1].path.filename(), "ReadSetting_B.txt");
  EXPECT_EQ(ScanReadSettingFiles(list), 0) << "no path twice";
}

TEST_F(ReadSettingFiles, ChoosingAndRemembering) {
  // B is written before A, so the later choice of A shows that the order comes from the names and
  // not from creation.
  Write("ReadSettings/ReadSetting_B.txt", "bee");
  Write("ReadSettings/ReadSetting_A.txt", "ay");
  Write("ReadSettings/English/ReadSetting_E.txt", "ee");
  ASSERT_EQ(BuildReadSettingFolderList(), 1);

  // Nothing remembered: the first file of the first folder, written to the settings.
  ASSERT_TRUE(LoadReadSetting(std::nullopt, true));
  EXPECT_EQ(Speech().currentReadSetting.filename(), "ReadSetting_A.txt");
  EXPECT_EQ(std::u16string(QRDSTR_InNumerator), u"ay");
  EXPECT_EQ(MainReadTable().Count(), 1);
  EXPECT_EQ(Setting(u"ReadSettingFile"), u"ReadSetting_A.txt");
  // The folder is stored relative to the test folder, with a leading "./", and the file name goes
  // under a separate key.
  EXPECT_EQ(Setting(u"ReadSettingPath"), u"./ReadSettings");

  // A file elsewhere, remembered by name and folder, is found again after a restart.
  ASSERT_TRUE(LoadReadSetting(folder_ / "ReadSettings/English/ReadSetting_E.txt", true));
  EXPECT_EQ(std::u16string(QRDSTR_InNumerator), u"ee");
  EXPECT_EQ(Setting(u"ReadSettingPath"), u"./ReadSettings/English");
  // Stands in for a restart: the context is set up anew on the same folder, and the remembered
  // file can only be found through the settings stored there. The folder list is rebuilt before
  // loading, as at the first start.
  ResetSpeechContext(folder_);
  BuildReadSettingFolderList();
  ASSERT_TRUE(LoadReadSetting(std::nullopt, true));
  // Path equality compares element by element without resolving dots, so the expected path is
  // normalised first.
  EXPECT_EQ(Speech().currentReadSetting, (folder_ / "ReadSettings/English/ReadSetting_E.txt").lexically_normal());

  // The read mode comes from the settings, in exact case.
  Speech().profile.WriteProfileString(u"Settings", u"ReadMode", u"smooth");
  ASSERT_TRUE(LoadReadSetting(std::nullopt, false));
  // The lower-case "smooth" is not recognised and the mode falls to plain, whereas "Detail" below
  // is the spelling that selects the detailed mode.
  EXPECT_EQ(Speech().readMode, kReadModePlain);
  Speech().profile.WriteProfileString(u"Settings", u"ReadMode", u"Detail");
  ASSERT_TRUE(LoadReadSetting(std::nullopt, false));
  EXPECT_EQ(Speech().readMode, kReadModeDetailed);

  // By pattern, among the scanned files.
  EXPECT_TRUE(SelectReadSettingByPattern(u"readsetting_b*"));
  EXPECT_EQ(Speech().currentReadSetting.filename(), "ReadSetting_B.txt");
  // A pattern without a match returns false and must leave the file chosen just before in place.
  // The successful pattern above is in lower case, so matching ignores case.
  EXPECT_FALSE(SelectReadSettingByPattern(u"ReadSetting_Z*"));
  EXPECT_EQ(Speech().currentReadSetting.filename(), "ReadSetting_B.txt");
}

TEST_F(ReadSettingFiles, MissingPathIsToldAndChangesNothing) {
  Write("ReadSettings/ReadSetting_A.txt", "ay");
  BuildReadSettingFolderList();
  ASSERT_TRUE(LoadReadSetting(std::nullopt, true));
  ui::ScriptedMessageBoxPresenter presenter;
  // One answer for each of the two failing loads below. The scope is declared after the presenter,
  // so it ends first and never refers to a destroyed one.
  presenter.Answer(IDOK).Answer(IDOK);
  ui::ScopedMessageBoxPresenter scope(presenter);
  // In the interface's language, whichever it is.
  SetSpeechThreadLocale(1041);
  EXPECT_FALSE(LoadReadSetting(folder_ / "ReadSettings/ReadSetting_Gone.txt", true));
  SetSpeechThreadLocale(1033);
  EXPECT_FALSE(LoadReadSetting(folder_ / "ReadSettings/ReadSetting_Gone.txt", true));
  // The locale belongs to the thread, not to the fixture, so it has to be put back here for the
  // tests that follow.
  ResetThreadLocale();
  // An ASSERT, because the next lines index both entries.
  ASSERT_EQ(presenter.Asked().size(), 2u);
  // Searching backwards from position 0 and expecting 0 is a starts-with test; what follows the
  // line break is left unchecked.
  EXPECT_EQ(presenter.Asked()[0].text.rfind(u"指定された読み上げ定義ファイルは存在しません。\n", 0), 0u);
  EXPECT_EQ(presenter.Asked()[1].text.rfind(u"The read-setting file does not exist:\n", 0), 0u);
  EXPECT_EQ(Speech().currentReadSetting.filename(), "ReadSetting_A.txt");
  EXPECT_EQ(std::u16string(QRDSTR_InNumerator), u"ay");
}

TEST_F(ReadSettingFiles, CurrentPathIntoBuffers) {
  Write("ReadSettings/ReadSetting_A.txt");
  BuildReadSettingFolderList();
  ASSERT_TRUE(LoadReadSetting(std::nullopt, false));
  const std::string full = Speech().currentReadSetting.string();
  char small[10];
  // A buffer of 10 takes 9 characters and the terminator, and the result counts only the
  // characters.
  EXPECT_EQ(OrvaneVXR_GetReadTableFileA(small, 10), 9);
  EXPECT_EQ(std::string(small), full.substr(0, 9));
  char16_t wide[512];
  // The wide count equals the byte length of the narrow path only while that path is plain ASCII;
  // it must also fit into 512 units with its terminator.
  EXPECT_EQ(OrvaneVXR_GetReadTableFileW(wide, 512), static_cast<int>(full.size()));
  EXPECT_EQ(std::u16string(wide), text::Utf8ToUtf16(full));
  EXPECT_EQ(OrvaneVXR_GetReadTableFileA(nullptr, 10), 0);
}

// Character readings are keyed by the code table's names: the load brings the table itself,
// whoever started first, and a file that yields no readings is told, not read by names.
TEST_F(ReadSettingFiles, CharacterReadingsNeedNobodyElseToLoadTheCodeTable) {
  // Unloads the code table, so that a positive nCodeCount afterwards can only come from the load
  // itself.
  GlyphbankPack_Terminate();
  Write("ReadSettings/ReadSetting_A.txt");
  BuildReadSettingFolderList();
  ASSERT_TRUE(LoadReadSetting(std::nullopt, false));
  EXPECT_GT(nCodeCount, 0);
  EXPECT_EQ(LookupCharReading(u"plus", u"", 0), u"p");

  const fs::path bare = folder_ / "ReadSettings/ReadSetting_Bare.txt";
  std::ofstream(bare, std::ios::binary) << "[ReadStrings]\r\nInNumerator=n\r\n";
  ui::ScriptedMessageBoxPresenter presenter;
  presenter.Answer(IDOK);
  ui::ScopedMessageBoxPresenter scope(presenter);
  // The load still succeeds for a file without character readings; the problem shows only as a
  // single error box that names the file.
  ASSERT_TRUE(LoadReadSetting(bare, false));
  ASSERT_EQ(presenter.Asked().size(), 1u);
  EXPECT_NE(presenter.Asked()[0].text.find(u"ReadSetting_Bare.txt"), std::u16string::npos);
  EXPECT_EQ(presenter.Asked()[0].type, MB_OK | MB_ICONERROR);
}

// The language a file declares chooses it for an interface language; the current file
// stays while it is in that language.
TEST_F(ReadSettingFiles, ChoosingByTheInterfaceLanguage) {
  const auto withLanguage = [this](const fs::path& relative, const char* language) {
    // In UTF-16 with its byte-order mark, as the shipped files are.
    const fs::path path = folder_ / relative;
    // InNumerator carries the file's own stem, so the loaded string tells which file was really
    // read.
    const std::u16string text = text::Utf8ToUtf16(std::string("[Settings]\r\nlanguage=") + language +
                                                  "\r\n[ReadStrings]\r\nInNumerator=" + path.stem().string() + "\r\n" +
                                                  kCharacters);
    std::ofstream out(path, std::ios::binary);
    out << "\xFF\xFE";
    // Low byte first, to agree with the FF FE mark: U+65E5 is written as E5 65.
    for (char16_t c : text) out << static_cast<char>(c & 0xFF) << static_cast<char>(c >> 8);
    return path;
  };
  withLanguage("ReadSettings/ReadSetting_Nihongo.txt", "日本語");
  withLanguage("ReadSettings/ReadSetting_Kids.txt", "日本語");
  const fs::path english = withLanguage("ReadSettings/English/ReadSetting_English.txt", "English");
  ASSERT_EQ(BuildReadSettingFolderList(), 1);
  ASSERT_TRUE(LoadReadSetting(std::nullopt, true));
  // Both Japanese files lie in the same folder, and Kids comes before Nihongo by name although it
  // was written later.
  EXPECT_EQ(Speech().currentReadSetting.filename(), "ReadSetting_Kids.txt");

  EXPECT_TRUE(SelectReadSettingForLanguage(true));
  EXPECT_EQ(Speech().currentReadSetting.filename(), "ReadSetting_Kids.txt") << "already Japanese: kept";
  EXPECT_TRUE(SelectReadSettingForLanguage(false));
  EXPECT_EQ(Speech().currentReadSetting, english);
  EXPECT_EQ(std::u16string(QRDSTR_InNumerator), u"ReadSetting_English");
  EXPECT_EQ(Setting(u"ReadSettingFile"), u"ReadSetting_English.txt");
  EXPECT_TRUE(SelectReadSettingForLanguage(true));
  EXPECT_EQ(Speech().currentReadSetting.filename(), "ReadSetting_Kids.txt");

  // With the only English file gone the request fails, and the Japanese file must remain current.
  fs::remove(english);
  EXPECT_FALSE(SelectReadSettingForLanguage(false)) << "no English file";
  EXPECT_EQ(Speech().currentReadSetting.filename(), "ReadSetting_Kids.txt");
}

// The cases fix the edges of the matcher: a star may stand for nothing, but the underscore before
// it is still required; a question mark takes exactly one character, and the pattern must cover
// the whole name, so "abc" fails "a?". In the last case the star has to run past the first dot and
// take "a.x".
TEST(FilePattern, Wildcards) {
  EXPECT_TRUE(MatchesFilePattern(u"ReadSetting_日本語.txt", u"ReadSetting_*.txt"));
  EXPECT_TRUE(MatchesFilePattern(u"readsetting_a.TXT", u"ReadSetting_*.txt"));
  EXPECT_TRUE(MatchesFilePattern(u"ReadSetting_.txt", u"ReadSetting_*.txt"));
  EXPECT_FALSE(MatchesFilePattern(u"ReadSetting.txt", u"ReadSetting_*.txt"));
  EXPECT_TRUE(MatchesFilePattern(u"ab", u"a?"));
  EXPECT_FALSE(MatchesFilePattern(u"abc", u"a?"));
  EXPECT_TRUE(MatchesFilePattern(u"a.x.txt", u"*.txt"));
}

}  // namespace
