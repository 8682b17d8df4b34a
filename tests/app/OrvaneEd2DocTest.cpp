// The program's document on the started libraries with a real edit control: open, edit,
// save and close cycles on files in a folder of the test's own, the hidden backup written
// while editing, restored when the file is missing and removed on close, failed saves,
// Save As, the upgrade of an old-version document and the question before closing.
#include <gtest/gtest.h>

#include <QImage>

#include <sys/resource.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include "app/DocumentLock.h"
#include "app/OrvaneEd2Doc.h"
#include "editctl/base/OmlTemplates.h"
#include "editctl/base/UiLanguage.h"
#include "platform/profile/AppProfile.h"
#include "platform/text/Encoding.h"
#include "platform/ui/ScriptedMessageBoxPresenter.h"
#include "tests/editctl/window/EditControlFixture.h"
#include "tests/support/StartedLibraries.h"

namespace {

namespace fs = std::filesystem;

const auto* const kLibrary = ::testing::AddGlobalTestEnvironment(new test_support::StartedLibraries("app-document"));

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

ino_t InodeOf(const fs::path& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Line ends compare as "\n" (a file keeps the line ends of the template it came from).
bool Contains(std::string s, std::string_view part) {
  std::erase(s, '\r');
  return s.find(part) != std::string::npos;
}

// The view's side of the link: the control, and what the document asked of the view.
struct RecordingView : DocumentViewLink {
  HWND control = nullptr;
  int timerStops = 0;
  int loads = 0;
  HWND EditControl() const override { return control; }
  void KillEditTimers() override { ++timerStops; }
  void OnDocumentLoaded() override { ++loads; }
};

// Writes fail past a few bytes for the scope's life (root ignores a read-only folder,
// but not the file-size limit).
class FailingWrites {
 public:
  FailingWrites() {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved_;
    small.rlim_cur = 16;
    setrlimit(RLIMIT_FSIZE, &small);
  }
  ~FailingWrites() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }

 private:
  rlimit saved_{};
  void (*previous_)(int) = nullptr;
};

class DocumentTest : public EditControlFixture {
 protected:
  void SetUp() override {
    EditControlFixture::SetUp();
    folder_ = fs::path(SAYVANE_TEST_OUTPUT_DIR) / "app-document" /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    profile_.UseIniFile((folder_ / "Sayvane.ini").u16string());
    profile_.WriteProfileString(u"Settings", u"Language", u"English");
    // The Japanese interface, whatever language the setting chose for the next start.
    SetJapaneseUiOverride(true);
    view_.control = control_;
    doc_ = std::make_unique<COrvaneEd2Doc>(profile_);
    doc_->SetView(&view_);
    doc_->saveAsChooser = [this](const std::string& proposed) {
      proposedPaths_.push_back(proposed);
      return saveAsAnswer_;
    };
  }
  void TearDown() override {
    doc_.reset();
    SetJapaneseUiOverride(std::nullopt);
    Qlt_SetCurrentOmlVersion(260);
    fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add);
    EXPECT_TRUE(boxes_.Failures().empty());
    EXPECT_EQ(boxes_.PendingAnswers(), 0u);
    EditControlFixture::TearDown();
  }

  // A copy of a fixture document in the test's folder.
  std::string Place(const std::string& fixture, const std::string& name) {
    const fs::path path = folder_ / name;
    fs::copy_file(fs::path(SAYVANE_FIXTURES_DIR) / fixture, path, fs::copy_options::overwrite_existing);
    return path.string();
  }

  // Types text at the caret, as the user does; the view marks the document modified.
  void Type(std::u16string_view text) {
    for (char16_t ch : text) SendMessageW(control_, WM_CHAR, ch, 0);
    doc_->SetModifiedFlag();
  }

  bool ControlModified() { return SendMessageW(control_, EM_GETMODIFY, 0, 0) != 0; }

  // The same source in two files: "plain.oml", for a document without a view (its DOM
  // never sets its body aside), and name, for the document the control shows.
  std::pair<fs::path, fs::path> WriteTwice(const std::string& source, const std::string& name) {
    const fs::path plainPath = folder_ / "plain.oml";
    const fs::path path = folder_ / name;
    WriteFile(plainPath, source);
    WriteFile(path, source);
    return {plainPath, path};
  }

  fs::path folder_;
  profile::AppProfile profile_;
  RecordingView view_;
  std::unique_ptr<COrvaneEd2Doc> doc_;
  ui::ScriptedMessageBoxPresenter boxes_;
  ui::ScopedMessageBoxPresenter boxScope_{boxes_};
  std::string saveAsAnswer_;
  std::vector<std::string> proposedPaths_;
};

// Characters beyond U+FFFF, a table and a picture beside the document survive an edit, a
// save and a reload, and a second save writes the same bytes.
TEST_F(DocumentTest, RichDocumentKeepsItsCharactersTablesAndPicturesThroughSaves) {
  const std::string path = Place("documents/rich-notes.oml", "rich.oml");
  QImage dot(4, 4, QImage::Format_RGB32);
  dot.fill(Qt::red);
  ASSERT_TRUE(dot.save(QString::fromStdString((folder_ / "dot.png").string()), "PNG"));
  ASSERT_TRUE(doc_->OpenDocument(path));
  Type(u"Edited ");
  ASSERT_TRUE(doc_->DoFileSave());
  const std::string saved = ReadFile(path);
  for (const char* kept : {"Edited ", "𝑥 and 𠀋", "<munit>𝑥</munit>", "<table", "𝔸", "数", "dot.png"}) {
    EXPECT_TRUE(Contains(saved, kept)) << kept << "\n" << saved;
  }
  ASSERT_TRUE(doc_->CloseDocument());
  ASSERT_TRUE(doc_->OpenDocument(path));
  doc_->SetModifiedFlag();
  ASSERT_TRUE(doc_->DoFileSave());
  EXPECT_EQ(ReadFile(path), saved);
  ASSERT_TRUE(doc_->CloseDocument());
}

TEST_F(DocumentTest, OpenEditSaveReopenIsAFixedPointAndTheBackupLivesWhileTheFileIsOpen) {
  const std::string path = Place("documents/algebra-notes.oml", "paper.oml");
  const fs::path backup = folder_ / ".paper.~backup.oml";
  ASSERT_TRUE(doc_->OpenDocument(path));
  EXPECT_EQ(doc_->GetPathName(), path);
  EXPECT_EQ(doc_->GetTitle(), u"Algebra [paper.oml]");
  EXPECT_EQ(doc_->TexPath(), (folder_ / "paper.tex").string());
  EXPECT_EQ(doc_->BackupPath(), backup.string());
  EXPECT_EQ(ReadFile(backup), ReadFile(path));
  EXPECT_EQ(view_.loads, 1);
  EXPECT_FALSE(doc_->IsModified());
  // Prepared on open: the empty character without attributes gone, the page title after
  // a paragraph given the page break it begins, and kept as a page title.
  const std::string prepared = text::Utf16ToUtf8(doc_->Dom().xml());
  EXPECT_FALSE(Contains(prepared, "<char/>")) << prepared;
  EXPECT_TRUE(Contains(prepared, "<char style=\"b\"")) << prepared;
  EXPECT_TRUE(Contains(prepared, "<page/><p style=\"pagetitle\">Second page</p>")) << prepared;

  Type(u"Edited ");
  ASSERT_TRUE(ControlModified());
  ASSERT_TRUE(doc_->DoFileSave());
  EXPECT_FALSE(doc_->IsModified());
  EXPECT_FALSE(ControlModified());
  const std::string saved = ReadFile(path);
  EXPECT_TRUE(Contains(saved, "Edited ")) << saved;
  // One paragraph per line, the LaTeX source flag replaced by the page-frame mode.
  EXPECT_TRUE(Contains(saved, "\n<p>Edited Notes on linear equations.</p>\n<p>")) << saved;
  EXPECT_TRUE(Contains(saved, "\n<page/>\n<p fontsize=\"-2\" style=\"pagetitle\">Second page</p>")) << saved;
  EXPECT_TRUE(Contains(saved, "wysiwyg=\"0\"")) << saved;
  EXPECT_FALSE(Contains(saved, "latexsource")) << saved;
  EXPECT_TRUE(Contains(saved, "\\usepackage{bm}")) << saved;

  ASSERT_TRUE(doc_->CloseDocument());
  EXPECT_FALSE(fs::exists(backup));
  EXPECT_TRUE(doc_->GetPathName().empty());

  // Write, reload, write: the same bytes.
  ASSERT_TRUE(doc_->OpenDocument(path));
  doc_->SetModifiedFlag();
  ASSERT_TRUE(doc_->DoFileSave());
  EXPECT_EQ(ReadFile(path), saved);
  ASSERT_TRUE(doc_->CloseDocument());
  EXPECT_TRUE(boxes_.Asked().empty());
}

TEST_F(DocumentTest, TheEditTimerBacksUpTheEditedDocumentAndACrashLosesOnlyTheInterval) {
  const std::string path = Place("documents/algebra-notes.oml", "paper.oml");
  const fs::path backup = folder_ / ".paper.~backup.oml";
  ASSERT_TRUE(doc_->OpenDocument(path));
  const std::string original = ReadFile(path);
  Type(u"Unsaved ");
  doc_->OnEditTimer();
  EXPECT_TRUE(Contains(ReadFile(backup), "Unsaved ")) << ReadFile(backup);
  EXPECT_EQ(ReadFile(path), original);
  // The control still counts as modified: the save writes the edit into the file.
  EXPECT_TRUE(ControlModified());

  // The program ends without closing; the next start opens the file and offers the backup.
  const auto now = fs::file_time_type::clock::now();
  fs::last_write_time(path, now - std::chrono::minutes(5) - std::chrono::seconds(30));
  doc_.reset();
  doc_ = std::make_unique<COrvaneEd2Doc>(profile_);
  doc_->SetView(&view_);
  boxes_.Answer(IDYES);
  ASSERT_TRUE(doc_->OpenDocument(path));
  ASSERT_EQ(boxes_.Asked().size(), 1u);
  EXPECT_TRUE(Contains(text::Utf16ToUtf8(boxes_.Asked()[0].text), "約5分新しい")) << text::Utf16ToUtf8(boxes_.Asked()[0].text);
  EXPECT_TRUE(Contains(ReadFile(path), "Unsaved "));
  ASSERT_TRUE(doc_->CloseDocument());
  EXPECT_FALSE(fs::exists(backup));
}

TEST_F(DocumentTest, ABackupIsOfferedOnlyWhenItIsNewerThanTheFile) {
  const std::string path = Place("documents/algebra-notes.oml", "paper.oml");
  const fs::path backup = folder_ / ".paper.~backup.oml";
  const auto now = fs::file_time_type::clock::now();
  WriteFile(backup, ReadFile(path));
  fs::last_write_time(path, now - std::chrono::hours(2));
  fs::last_write_time(backup, now - std::chrono::hours(2));
  EXPECT_FALSE(doc_->OfferNewerBackup(path));  // same size and time
  fs::last_write_time(path, now);
  EXPECT_FALSE(doc_->OfferNewerBackup(path));  // older than the file
  fs::last_write_time(path, now - std::chrono::hours(2) - std::chrono::seconds(90));
  boxes_.Answer(IDNO).Answer(IDOK);
  EXPECT_FALSE(doc_->OfferNewerBackup(path));
  ASSERT_EQ(boxes_.Asked().size(), 2u);
  const std::string question = text::Utf16ToUtf8(boxes_.Asked()[0].text);
  EXPECT_TRUE(Contains(question, "約2時間前の編集状態")) << question;
  EXPECT_TRUE(Contains(question, "約1分新しい")) << question;
  // Declined, the backup is kept aside under a name of its own, and the user is told.
  EXPECT_FALSE(fs::exists(backup));
  EXPECT_TRUE(fs::exists(folder_ / "paper (バックアップ).oml"));
  EXPECT_EQ(text::Utf16ToUtf8(boxes_.Asked()[1].text), "バックアップファイルの内容は「paper (バックアップ).oml」として残しました。");
}

TEST_F(DocumentTest, DecliningANewerBackupOpensTheFileAndKeepsTheEditsOfTheBackup) {
  const std::string path = Place("documents/algebra-notes.oml", "paper.oml");
  const fs::path backup = folder_ / ".paper.~backup.oml";
  ASSERT_TRUE(doc_->OpenDocument(path));
  Type(u"Unsaved ");
  doc_->OnEditTimer();
  doc_.reset();  // the program ended without saving
  doc_ = std::make_unique<COrvaneEd2Doc>(profile_);
  doc_->SetView(&view_);
  fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::minutes(10) - std::chrono::seconds(30));
  // A kept copy from an earlier time is not replaced either.
  WriteFile(folder_ / "paper (backup).oml", "earlier");
  SetJapaneseUiOverride(false);
  boxes_.Answer(IDNO).Answer(IDOK);
  ASSERT_TRUE(doc_->OpenDocument(path));
  ASSERT_EQ(boxes_.Asked().size(), 2u);
  const std::string question = text::Utf16ToUtf8(boxes_.Asked()[0].text);
  EXPECT_EQ(question.rfind("This document may not have been saved correctly.\n", 0), 0u) << question;
  EXPECT_TRUE(Contains(question, "(the backup is about 10 minutes newer than the file)")) << question;
  EXPECT_EQ(text::Utf16ToUtf8(boxes_.Asked()[1].text), "The backup's contents were kept as \"paper (backup)(2).oml\".");
  EXPECT_FALSE(Contains(ReadFile(path), "Unsaved "));
  EXPECT_TRUE(Contains(ReadFile(folder_ / "paper (backup)(2).oml"), "Unsaved "));
  EXPECT_EQ(ReadFile(folder_ / "paper (backup).oml"), "earlier");
  // Editing and closing the reopened document touch neither.
  Type(u"More ");
  doc_->OnEditTimer();
  boxes_.Answer(IDNO);
  ASSERT_TRUE(doc_->CloseDocument());
  EXPECT_FALSE(fs::exists(backup));
  EXPECT_TRUE(Contains(ReadFile(folder_ / "paper (backup)(2).oml"), "Unsaved "));
}

TEST_F(DocumentTest, AMissingFileIsRestoredFromItsBackupByOneRename) {
  const std::string path = (folder_ / "lost.oml").string();
  const fs::path backup = folder_ / ".lost.~backup.oml";
  fs::copy_file(fs::path(SAYVANE_FIXTURES_DIR) / "documents/algebra-notes.oml", backup);
  const std::string content = ReadFile(backup);
  const ino_t backupFile = InodeOf(backup);
  boxes_.Answer(IDOK);
  ASSERT_TRUE(doc_->OpenDocument(path));
  EXPECT_EQ(InodeOf(path), backupFile);  // moved, not copied
  ASSERT_EQ(boxes_.Asked().size(), 1u);
  EXPECT_TRUE(Contains(text::Utf16ToUtf8(boxes_.Asked()[0].text), "ファイル「lost.oml」は存在しません"));
  EXPECT_EQ(ReadFile(path), content);
  EXPECT_EQ(ReadFile(backup), content);  // the fresh backup of the opened file
  EXPECT_EQ(doc_->GetTitle(), u"Algebra [lost.oml]");
  ASSERT_TRUE(doc_->CloseDocument());
  EXPECT_FALSE(fs::exists(backup));
}

TEST_F(DocumentTest, AMissingFileWithoutBackupFailsAndKeepsTheOpenDocument) {
  const std::string path = Place("documents/algebra-notes.oml", "paper.oml");
  ASSERT_TRUE(doc_->OpenDocument(path));
  boxes_.Answer(IDOK);
  EXPECT_FALSE(doc_->OpenDocument((folder_ / "missing.oml").string()));
  EXPECT_EQ(boxes_.Asked().size(), 1u);
  EXPECT_EQ(doc_->GetPathName(), path);
  EXPECT_TRUE(fs::exists(folder_ / ".paper.~backup.oml"));
}

TEST_F(DocumentTest, AFailedSaveKeepsTheModifiedFlagAndTheOldFile) {
  const std::string path = Place("documents/algebra-notes.oml", "paper.oml");
  ASSERT_TRUE(doc_->OpenDocument(path));
  const std::string original = ReadFile(path);
  Type(u"Unsaved ");
  fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
  boxes_.Answer(IDOK);  // the write's error
  {
    const FailingWrites failing;
    EXPECT_FALSE(doc_->DoFileSave());
  }
  fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add);
  EXPECT_EQ(boxes_.Asked().size(), 1u);
  EXPECT_TRUE(doc_->IsModified());
  EXPECT_EQ(ReadFile(path), original);
  for (const auto& entry : fs::directory_iterator(folder_)) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "paper.oml" || name == ".paper.~backup.oml" || name == ".~lock.paper.oml#" ||
                name == "Sayvane.ini")
        << name;
  }
  // Closing asks again; the second save succeeds with the edit.
  boxes_.Answer(IDYES);
  ASSERT_TRUE(doc_->CloseDocument());
  EXPECT_TRUE(Contains(ReadFile(path), "Unsaved "));
}

// Two windows on one document: the lock beside the open file tells the second window,
// which asks before it opens it; a save over a file another window or program wrote since
// it was opened asks first, and No keeps that other work. A stale lock is taken over.
TEST_F(DocumentTest, AnotherWindowsWorkIsNeverSavedOverWithoutAsking) {
  const std::string path = Place("documents/algebra-notes.oml", "paper.oml");
  const fs::path lock = folder_ / ".~lock.paper.oml#";
  ASSERT_TRUE(doc_->OpenDocument(path));
  EXPECT_TRUE(Contains(ReadFile(lock), "," + std::to_string(getpid()) + ",")) << ReadFile(lock);
  Type(u"Mine ");
  // Another program writes the file a moment later.
  const std::string theirs = ReadFile(path) + "\n";
  WriteFile(path, theirs);
  fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(2));
  boxes_.Answer(IDNO);
  EXPECT_FALSE(doc_->DoFileSave());
  ASSERT_EQ(boxes_.Asked().size(), 1u);
  EXPECT_TRUE(Contains(text::Utf16ToUtf8(boxes_.Asked()[0].text), "paper.oml"));
  EXPECT_EQ(boxes_.Asked()[0].type & 0xF, static_cast<UINT>(MB_YESNO));
  EXPECT_EQ(ReadFile(path), theirs) << "No keeps the other work";
  EXPECT_TRUE(doc_->IsModified());
  boxes_.Answer(IDYES);
  EXPECT_TRUE(doc_->DoFileSave());
  EXPECT_TRUE(Contains(ReadFile(path), "Mine "));
  ASSERT_TRUE(doc_->CloseDocument());
  EXPECT_FALSE(fs::exists(lock)) << "closing takes the lock away";

  // A window of another running program holds the file: asked before it is opened.
  WriteFile(lock, "someone,localhost-elsewhere,1,01.01.2026 10:00;\n");
  boxes_.Answer(IDNO);
  EXPECT_FALSE(doc_->OpenDocument(path));
  ASSERT_EQ(boxes_.Asked().size(), 3u);
  EXPECT_TRUE(Contains(text::Utf16ToUtf8(boxes_.Asked()[2].text), "someone")) << "who has it open";
  boxes_.Answer(IDYES);
  EXPECT_TRUE(doc_->OpenDocument(path));
  ASSERT_TRUE(doc_->CloseDocument());
  EXPECT_TRUE(Contains(ReadFile(lock), "someone")) << "the other window's lock stays its own";
  // Saved under that name from another document: the question names the other window.
  const std::string other = Place("documents/algebra-notes.oml", "other.oml");
  ASSERT_TRUE(doc_->OpenDocument(other));
  Type(u"Other ");
  saveAsAnswer_ = path;
  boxes_.Answer(IDNO);
  EXPECT_FALSE(doc_->OnFileSaveAs());
  const std::string question = text::Utf16ToUtf8(boxes_.Asked().back().text);
  EXPECT_TRUE(Contains(question, "someone")) << question;
  EXPECT_FALSE(Contains(question, "after it was opened here")) << question;
  EXPECT_FALSE(Contains(ReadFile(path), "Other ")) << "No keeps the other window's file";
  boxes_.Answer(IDNO);  // closing asks about the unsaved edit: not saved
  ASSERT_TRUE(doc_->CloseDocument());
  // A lock whose program no longer runs here is taken over without a word.
  char host[256] = {};
  gethostname(host, sizeof host - 1);
  WriteFile(lock, std::string("gone,") + host + ",999999999,01.01.2026 10:00;\n");
  const std::size_t asked = boxes_.Asked().size();
  ASSERT_TRUE(doc_->OpenDocument(path));
  EXPECT_EQ(boxes_.Asked().size(), asked);
  EXPECT_TRUE(Contains(ReadFile(lock), "," + std::to_string(getpid()) + ","));
  ASSERT_TRUE(doc_->CloseDocument());
}

// The mark of a running program lies in the configuration home, never in the working
// folder: without a home no mark is left, and a second program counts the first.
TEST_F(DocumentTest, TheRunningMarkLiesInTheConfigurationHomeOrNowhere) {
  const fs::path work = folder_ / "work";
  fs::create_directories(work);
  const fs::path before = fs::current_path();
  fs::current_path(work);
  const std::string config = std::getenv("XDG_CONFIG_HOME") != nullptr ? std::getenv("XDG_CONFIG_HOME") : "";
  const std::string home = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
  unsetenv("XDG_CONFIG_HOME");
  unsetenv("HOME");
  {
    app::RunningInstance alone;
    EXPECT_EQ(alone.OthersAtStart(), 0);
  }
  EXPECT_TRUE(fs::is_empty(work)) << "a mark in the working folder";
  setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
  {
    app::RunningInstance first;
    app::RunningInstance second;  // this process counts as itself: no other
    EXPECT_EQ(second.OthersAtStart(), 0);
    EXPECT_TRUE(fs::exists(folder_ / "config" / "Brisvale" / "running" / std::to_string(getpid())));
  }
  EXPECT_TRUE(fs::is_empty(folder_ / "config" / "Brisvale" / "running"));
  fs::current_path(before);
  setenv("HOME", home.c_str(), 1);
  if (config.empty()) {
    unsetenv("XDG_CONFIG_HOME");
  } else {
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  }
}

TEST_F(DocumentTest, SaveAsWritesTheNewFileAndKeepsTheOldFilesBackupUntilClose) {
  const std::string path = Place("documents/algebra-notes.oml", "a.oml");
  ASSERT_TRUE(doc_->OpenDocument(path));
  const std::string original = ReadFile(path);
  Type(u"New ");
  saveAsAnswer_ = (folder_ / "b.oml").string();
  ASSERT_TRUE(doc_->OnFileSaveAs());
  EXPECT_EQ(proposedPaths_, std::vector<std::string>{path});
  EXPECT_EQ(doc_->GetPathName(), saveAsAnswer_);
  EXPECT_EQ(doc_->GetTitle(), u"Algebra [b.oml]");
  EXPECT_FALSE(doc_->IsModified());
  EXPECT_TRUE(Contains(ReadFile(saveAsAnswer_), "New "));
  EXPECT_EQ(ReadFile(path), original);
  EXPECT_EQ(ReadFile(folder_ / ".a.~backup.oml"), original);
  ASSERT_TRUE(doc_->CloseDocument());
  EXPECT_FALSE(fs::exists(folder_ / ".a.~backup.oml"));
  EXPECT_FALSE(fs::exists(folder_ / ".b.~backup.oml"));

  // A cancelled dialog saves nothing.
  ASSERT_TRUE(doc_->OpenDocument(path));
  saveAsAnswer_.clear();
  EXPECT_FALSE(doc_->OnFileSaveAs());
  EXPECT_EQ(doc_->GetPathName(), path);
}

TEST_F(DocumentTest, AVersion24DocumentIsUpgradedOnOpenAndWrittenInTheCurrentVersion) {
  ASSERT_EQ(Qlt_GetCurrentOmlVersion(), 260);
  const std::string path = Place("roundtrip/version-2.4.xml", "old.oml");
  ASSERT_TRUE(doc_->OpenDocument(path));
  EXPECT_EQ(doc_->OmlVersion(), 260);
  EXPECT_EQ(doc_->Dom().documentElement().getAttribute("version"), u"2.6");
  // Saved without an edit: the control writes the document back in the current form.
  ASSERT_TRUE(doc_->DoFileSave());
  const std::string saved = ReadFile(path);
  EXPECT_TRUE(Contains(saved, "version=\"2.6\"")) << saved;
  EXPECT_TRUE(Contains(saved, "Version 2.6")) << saved;
  EXPECT_FALSE(Contains(saved, "Version 2.4")) << saved;
  EXPECT_FALSE(Contains(saved, "MathBlock")) << saved;
  EXPECT_TRUE(Contains(saved, "<mblock>")) << saved;
  EXPECT_TRUE(Contains(saved, "Old notes")) << saved;
  ASSERT_TRUE(doc_->CloseDocument());
  ASSERT_TRUE(doc_->OpenDocument(path));
  ASSERT_TRUE(doc_->DoFileSave());
  EXPECT_EQ(ReadFile(path), saved);
}

TEST_F(DocumentTest, ASwitchOfTheCurrentVersionWhileOpenIsWrittenByTheNextSave) {
  ASSERT_EQ(Qlt_SetCurrentOmlVersion(250), 250);
  const std::string path = Place("documents/algebra-notes.oml", "paper.oml");
  ASSERT_TRUE(doc_->OpenDocument(path));
  EXPECT_EQ(doc_->Dom().documentElement().getAttribute("version"), u"2.5");
  ASSERT_EQ(Qlt_SetCurrentOmlVersion(260), 260);
  ASSERT_TRUE(doc_->DoFileSave());
  const std::string saved = ReadFile(path);
  EXPECT_TRUE(Contains(saved, "<OrvaneDocument version=\"2.6\">")) << saved;
  EXPECT_TRUE(Contains(saved, "Version 2.6")) << saved;
  EXPECT_FALSE(Contains(saved, "Version 2.5")) << saved;
}

// The page-frame mode and preamble taken from the loaded head, the margins, the sheets'
// images and math blocks nested in boxes, on documents loaded from files.
TEST_F(DocumentTest, PreparationTakesTheLoadedHeadAndRepairsTheBody) {
  struct Case {
    const char* texsetting;
    int registry;
    bool wysiwyg;
  };
  const Case cases[] = {
      {"<texsetting wysiwyg=\"0\" displaystyle=\"1\"/>", 0, true},
      {"<texsetting latexsource=\"1\"/>", 1, false},
      {"<texsetting/>", 1, true},
      {"<texsetting/>", 0, false},
  };
  const fs::path file = folder_ / "loaded.oml";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.texsetting);
    profile_.WriteProfileInt(u"TexSettings", u"WYSIWYG", c.registry);
    WriteFile(file, std::string("<OrvaneDocument version=\"2.6\"><head>") + c.texsetting + "</head><body/></OrvaneDocument>");
    xml::Document loaded;
    ASSERT_TRUE(loaded.load(file.string()));
    ASSERT_EQ(doc_->PrepareDocument(loaded), 1);
    EXPECT_EQ(doc_->Wysiwyg(), c.wysiwyg);
  }
  profile_.WriteProfileInt(u"TexSettings", u"WYSIWYG", 0);

  WriteFile(folder_ / "p2.png", "png");
  WriteFile(file,
            "<OrvaneDocument version=\"2.6\"><head><paper margin=\"0,0,0,0\">A4</paper><texsetting>"
            "<preamble>a\r\nb\nc</preamble></texsetting></head><sheets><sheet image=\"C:\\scans\\p1.png\"/>"
            "<sheet image=\"" + (folder_ / "p2.png").string() + "\"/></sheets><body><p><mblock><munit>a</munit><box><mblock>"
            "<munit>b</munit><munit>c</munit></mblock></box></mblock></p></body></OrvaneDocument>");
  xml::Document loaded;
  ASSERT_TRUE(loaded.load(file.string()));
  ASSERT_EQ(doc_->PrepareDocument(loaded), 1);
  const xml::Document& dom = doc_->Dom();
  EXPECT_FALSE(dom.selectSingleNode("/OrvaneDocument/head/paper").hasAttribute("margin"));
  EXPECT_EQ(doc_->LatexSettingInUse().preamble, u"a\r\nb\r\nc");
  const xml::NodeList sheets = dom.selectNodes("/OrvaneDocument/sheets/sheet");
  ASSERT_EQ(sheets.length(), 2u);
  EXPECT_EQ(sheets.item(0).getAttribute("image"), (folder_ / "p1.png").u16string());
  EXPECT_EQ(sheets.item(1).getAttribute("image"), (folder_ / "p2.png").u16string());
  EXPECT_EQ(text::Utf16ToUtf8(dom.selectSingleNode("/OrvaneDocument/body").xml()),
            "<body><p><mblock><munit>a</munit><box><munit>b</munit><munit>c</munit></box></mblock></p></body>");
  EXPECT_EQ(dom.selectSingleNode("/OrvaneDocument/sheets").nextSibling().nodeName(), u"body");
}

// An opened file becomes the template's document around the file's head and body: the
// declaration, encoding and line ends a save writes, the root with its version and the
// comment before it are the template's; what else the file held around its head and body
// goes (a file without a head has none). The DOM is the one the preparation of the same
// loaded file gives, formulas nested in boxes repaired in the head, body and sheets alike,
// and the open tells of what the load left out.
TEST_F(DocumentTest, AnOpenedFileIsTheTemplatesDocumentAroundItsHeadAndBody) {
  const std::string nested =
      "<p><mblock><munit>a</munit><box><mblock><munit>b</munit></mblock><mblock><munit>c</munit></mblock>"
      "<munit>d</munit></box></mblock></p>";
  const std::string body = "<body fontsize=\"10pt\">\r\n" + nested + "\r\n<p style=\"pagetitle\">T</p>\r\n</body>";
  std::string utf16 = "\xFF\xFE";
  for (const char ch : "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<OrvaneDocument version=\"2.6\"><head><title>U</title>"
                       "</head><body><p>x</p></body></OrvaneDocument>") {
    if (ch != '\0') utf16 += std::string{ch, '\0'};
  }
  utf16 += 'A';  // half a character
  struct Case {
    const char* name;
    std::string bytes;
    bool partLeftOut;
  };
  const Case cases[] = {
      {"outside.oml",
       "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<!--Version 2.6 of the file-->\r\n"
       "<?app data?>\r\n<OrvaneDocument version=\"2.6\" extra=\"root\"><extra><p>gone</p></extra>" + body +
           "<head><title>Outside</title><note>" + nested + "</note></head><sheets><sheet image=\"p1.png\"/><notes>" + nested +
           "</notes></sheets><body><p>second body</p></body></OrvaneDocument>\r\n<!--after-->\r\n",
       false},
      {"headless.oml", "<OrvaneDocument version=\"2.6\">" + body + "</OrvaneDocument>", false},
      // The content is bound to a namespace its root declares.
      {"namespaced.oml",
       "<OrvaneDocument version=\"2.6\" xmlns:o=\"urn:o\"><head><o:mark/></head><body><p o:note=\"n\">x</p></body>"
       "</OrvaneDocument>",
       false},
      {"utf16.oml", utf16, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = folder_ / c.name;
    WriteFile(path, c.bytes);
    // Documents without a view: their DOM is never set aside.
    COrvaneEd2Doc opened(profile_);
    const std::size_t asked = boxes_.Asked().size();
    if (c.partLeftOut) boxes_.Answer(IDOK);
    ASSERT_TRUE(opened.OpenDocument(path.string()));
    ASSERT_EQ(boxes_.Asked().size(), asked + (c.partLeftOut ? 1 : 0));
    if (c.partLeftOut) EXPECT_TRUE(Contains(text::Utf16ToUtf8(boxes_.Asked().back().text), "省略して開きました"));
    EXPECT_TRUE(opened.Dom().warnings().empty());
    xml::Document loaded;
    loaded.setPreserveWhiteSpace(true);
    ASSERT_TRUE(loaded.load(path.string()));
    COrvaneEd2Doc prepared(profile_);
    ASSERT_EQ(prepared.PrepareDocument(loaded), 1);
    EXPECT_EQ(text::Utf16ToUtf8(opened.Dom().xml()), text::Utf16ToUtf8(prepared.Dom().xml()));
    EXPECT_EQ(opened.Dom().selectSingleNode("/OrvaneDocument/head").isNull(), std::string(c.name) == "headless.oml");

    const fs::path openedCopy = folder_ / "opened-copy.oml";
    const fs::path preparedCopy = folder_ / "prepared-copy.oml";
    ASSERT_TRUE(opened.DoSave(openedCopy.string(), false));
    ASSERT_TRUE(prepared.DoSave(preparedCopy.string(), false));
    const std::string saved = ReadFile(openedCopy);
    EXPECT_EQ(saved, ReadFile(preparedCopy));
    // The template's declaration and comment, with its line ends (CR LF) whatever the file's.
    EXPECT_TRUE(saved.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!--Orvane Editor document Version")) << saved;
    for (const char* gone : {"\xEF\xBB\xBF", "standalone", "of the file", "app data", "extra", "gone", "second body", "after"}) {
      EXPECT_FALSE(Contains(saved, gone)) << gone << "\n" << saved;
    }
    EXPECT_FALSE(Contains(saved, "<mblock><munit>b</munit>")) << saved;  // every nested block repaired
    ASSERT_TRUE(opened.CloseDocument());
    ASSERT_TRUE(prepared.CloseDocument());
  }

  // The empty characters go, one inside another character stays.
  const fs::path chars = folder_ / "chars.oml";
  WriteFile(chars, "<OrvaneDocument version=\"2.6\"><head/><body><p>a<char></char>b<char>c<char/></char><char/></p>"
                   "</body></OrvaneDocument>");
  COrvaneEd2Doc opened(profile_);
  ASSERT_TRUE(opened.OpenDocument(chars.string()));
  EXPECT_EQ(text::Utf16ToUtf8(opened.Dom().selectSingleNode("/OrvaneDocument/body/p").xml()),
            "<p>ab<char>c<char/></char></p>");
}

// A file that is no document of ours (no known version, an SVG picture, an HTML page
// that parses) is refused after the open document was let go of nothing: the edited
// document stays, with its path, its changes and its backup.
TEST_F(DocumentTest, AFileThatIsNoDocumentIsRefusedAndTheOpenDocumentStays) {
  const std::string path = Place("documents/algebra-notes.oml", "paper.oml");
  ASSERT_TRUE(doc_->OpenDocument(path));
  Type(u"Kept ");
  const std::pair<const char*, const char*> files[] = {
      {"unversioned.oml", "<?xml version=\"1.0\"?><OrvaneDocument><head/><body><p>x</p></body></OrvaneDocument>"},
      {"drawing.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=\"4\" height=\"4\"/></svg>"},
      {"page.html", "<html><head><title>t</title></head><body><p>text</p></body></html>"},
  };
  for (const auto& [name, content] : files) {
    WriteFile(folder_ / name, content);
    const std::size_t asked = boxes_.Asked().size();
    boxes_.Answer(IDNO).Answer(IDOK);  // "save changes?" No, then the refusal
    EXPECT_FALSE(doc_->OpenDocument((folder_ / name).string())) << name;
    ASSERT_EQ(boxes_.Asked().size(), asked + 2) << name;
    EXPECT_TRUE(Contains(text::Utf16ToUtf8(boxes_.Asked()[asked + 1].text), "サポートされていないバージョン")) << name;
    EXPECT_EQ(doc_->GetPathName(), path) << name;
    EXPECT_TRUE(doc_->IsModified()) << name;
    EXPECT_EQ(view_.loads, 1) << name;  // the control still shows the edited document
    EXPECT_TRUE(fs::exists(folder_ / ".paper.~backup.oml")) << name;
  }
  boxes_.Answer(IDNO);
  ASSERT_TRUE(doc_->CloseDocument());
}

TEST_F(DocumentTest, TheQuestionBeforeClosingFollowsTheAnswerAndTheInterfaceLanguage) {
  struct Case {
    int answer;
    bool japanese;
    bool closes;
    bool written;
    const char* text;
  };
  const Case cases[] = {
      {IDYES, false, true, true, "\"paper.oml\" Do you want to save change?"},
      {IDNO, false, true, false, "\"paper.oml\" Do you want to save change?"},
      // The setting names English for the next start: this run's interface decides.
      {IDCANCEL, true, false, false, "\"paper.oml\" への変更を保存しますか?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string path = Place("documents/algebra-notes.oml", "paper.oml");
    const std::string original = ReadFile(path);
    SetJapaneseUiOverride(c.japanese);
    ASSERT_TRUE(doc_->OpenDocument(path));
    Type(u"Typed ");
    const std::size_t asked = boxes_.Asked().size();
    boxes_.Answer(c.answer);
    EXPECT_EQ(doc_->CloseDocument(), c.closes);
    ASSERT_EQ(boxes_.Asked().size(), asked + 1);
    EXPECT_EQ(text::Utf16ToUtf8(boxes_.Asked().back().text), c.text);
    EXPECT_EQ(Contains(ReadFile(path), "Typed "), c.written);
    if (!c.written) {
      EXPECT_EQ(ReadFile(path), original);
    }
    EXPECT_EQ(doc_->IsModified(), !c.closes);
    EXPECT_EQ(fs::exists(folder_ / ".paper.~backup.oml"), !c.closes);
    if (!c.closes) {
      boxes_.Answer(IDNO);
      ASSERT_TRUE(doc_->CloseDocument());
    }
  }
}

TEST_F(DocumentTest, AnUntitledDocumentAsksUnderItsTitleAndSavesThroughTheDialog) {
  ASSERT_TRUE(doc_->NewDocument());
  EXPECT_EQ(doc_->GetTitle(), u"新規ドキュメント");
  SetJapaneseUiOverride(false);  // the English interface's name for it
  ASSERT_TRUE(doc_->NewDocument());
  EXPECT_EQ(doc_->GetTitle(), u"Untitled");
  Type(u"Fresh");
  saveAsAnswer_ = (folder_ / "fresh.oml").string();
  boxes_.Answer(IDYES);
  ASSERT_TRUE(doc_->CloseDocument());
  EXPECT_EQ(text::Utf16ToUtf8(boxes_.Asked()[0].text), "\"Untitled\" Do you want to save change?");
  EXPECT_TRUE(Contains(ReadFile(saveAsAnswer_), "Fresh"));
}

TEST_F(DocumentTest, APathNameOfAnotherKindBecomesAFreeOmlName) {
  WriteFile(folder_ / "a.oml", "x");
  WriteFile(folder_ / "a(2).oml", "x");
  doc_->SetPathName((folder_ / "a.tex").string());
  EXPECT_EQ(doc_->GetPathName(), (folder_ / "a(3).oml").string());
  EXPECT_EQ(doc_->HtmlPath(), (folder_ / "a(3).html").string());
  EXPECT_TRUE(doc_->IsModified());
}

// A folder of its own outside every folder the libraries use, as a user's documents lie.
class OutsideFolder {
 public:
  explicit OutsideFolder(const std::string& name)
      : path_(fs::temp_directory_path() / ("sayvane-" + name + "-" + std::to_string(::getpid()))) {
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~OutsideFolder() {
    std::error_code ec;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

void WritePicture(const fs::path& path, Qt::GlobalColor colour) {
  fs::create_directories(path.parent_path());
  QImage image(4, 4, QImage::Format_RGB32);
  image.fill(colour);
  ASSERT_TRUE(image.save(QString::fromStdString(path.string()), "PNG"));
}

// Pictures that lie beside a document in a folder of its own are read when it opens, and
// a save writes every attribute back as the file had it: sizes in their own words (none
// where none was given), the reading text, attributes of other programs, and the sources
// of pictures that could not be read in their relative form. Saving again after a reload
// writes the same bytes.
TEST_F(DocumentTest, PicturesBesideADocumentAreReadAndTheirAttributesWrittenBackAsRead) {
  const OutsideFolder outside("pictures");
  ASSERT_NO_FATAL_FAILURE(WritePicture(outside.path() / "red.png", Qt::red));
  ASSERT_NO_FATAL_FAILURE(WritePicture(outside.path() / "sub" / "blue.png", Qt::blue));
  const fs::path path = outside.path() / "pictures.oml";
  WriteFile(path,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- Orvane Editor document Version 2.6 -->\n"
            "<OrvaneDocument version=\"2.6\"><head><title>Pictures</title></head><body>\n"
            "<p>Look <img src=\"red.png\" width=\"10mm\" height=\"5mm\" read_text=\"a red mark\" data-origin=\"camera\"/>"
            " then <img src=\"./sub/blue.png\"/></p>\n"
            "<p>Gone <img src=\"../elsewhere/gone.png\" width=\"7mm\" height=\"3mm\"/> <img src=\"gone.png\"/></p>\n"
            "<p>Float before <img src=\"red.png\" align=\"left\" width=\"6mm\" height=\"6mm\"/> and after</p>\n"
            "</body></OrvaneDocument>\n");
  ASSERT_TRUE(doc_->OpenDocument(path.string()));
  Type(u"Edited ");
  ASSERT_TRUE(doc_->DoFileSave());
  const std::string saved = ReadFile(path);

  xml::Document written;
  ASSERT_TRUE(written.load(path.string()));
  const xml::Node red = written.selectSingleNode("//img[@filename='red.png']");
  ASSERT_FALSE(red.isNull()) << saved;  // read from beside the document and kept with it
  EXPECT_FALSE(red.text().empty());
  EXPECT_EQ(red.getAttribute("width"), u"10mm");
  EXPECT_EQ(red.getAttribute("height"), u"5mm");
  EXPECT_EQ(red.getAttribute("read_text"), u"a red mark");
  EXPECT_FALSE(red.hasAttribute("read_oml"));
  EXPECT_EQ(red.getAttribute("data-origin"), u"camera");
  const xml::Node blue = written.selectSingleNode("//img[@filename='blue.png']");
  ASSERT_FALSE(blue.isNull()) << saved;
  EXPECT_FALSE(blue.text().empty());
  for (const char* absent : {"width", "height", "align", "src"}) EXPECT_FALSE(blue.hasAttribute(absent)) << absent;
  const xml::Node elsewhere = written.selectSingleNode("//img[@src='../elsewhere/gone.png']");
  ASSERT_FALSE(elsewhere.isNull()) << saved;
  EXPECT_EQ(elsewhere.getAttribute("width"), u"7mm");
  EXPECT_FALSE(written.selectSingleNode("//img[@src='gone.png']").isNull()) << saved;
  EXPECT_FALSE(Contains(saved, outside.path().string())) << saved;  // no absolute path written
  EXPECT_TRUE(Contains(saved, "<p>Float before <img align=\"left\"")) << saved;  // a floating picture stays in place

  ASSERT_TRUE(doc_->CloseDocument());
  ASSERT_TRUE(doc_->OpenDocument(path.string()));
  doc_->SetModifiedFlag();
  ASSERT_TRUE(doc_->DoFileSave());
  EXPECT_EQ(ReadFile(path), saved);
  ASSERT_TRUE(doc_->CloseDocument());
}

// Saving through a symbolic link writes the file it leads to and keeps the link; a file
// without write permission is refused with a message in the interface's language and
// left as it was.
TEST_F(DocumentTest, ASaveWritesThroughALinkAndRefusesAReadOnlyFile) {
  const std::string real = Place("documents/algebra-notes.oml", "real.oml");
  const fs::path link = folder_ / "link.oml";
  fs::create_symlink("real.oml", link);
  ASSERT_TRUE(doc_->OpenDocument(link.string()));
  Type(u"Linked ");
  ASSERT_TRUE(doc_->DoFileSave());
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_TRUE(Contains(ReadFile(real), "Linked Notes"));

  fs::permissions(real, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::string before = ReadFile(real);
  for (const auto& [japanese, expected] : {std::pair{true, "読み取り専用"}, std::pair{false, "is read-only"}}) {
    SetJapaneseUiOverride(japanese);
    Type(u"Refused ");
    const std::size_t asked = boxes_.Asked().size();
    boxes_.Answer(IDOK);
    EXPECT_FALSE(doc_->DoFileSave());
    ASSERT_EQ(boxes_.Asked().size(), asked + 1);
    EXPECT_TRUE(Contains(text::Utf16ToUtf8(boxes_.Asked()[asked].text), expected));
    EXPECT_TRUE(Contains(text::Utf16ToUtf8(boxes_.Asked()[asked].text), "link.oml"));
    EXPECT_TRUE(doc_->IsModified());
    EXPECT_EQ(ReadFile(real), before);
    EXPECT_TRUE(fs::is_symlink(link));
  }
  SetJapaneseUiOverride(true);
  fs::permissions(real, fs::perms::owner_write, fs::perm_options::add);
  boxes_.Answer(IDNO);
  ASSERT_TRUE(doc_->CloseDocument());
}

// A temporary file an interrupted save left beside the document goes with the next open
// or save in that folder; one a writer still holds, one just begun and files of other
// names stay.
TEST_F(DocumentTest, TheNextOpenOrSaveRemovesTheTemporaryFilesOfAnInterruptedOne) {
  const std::string path = Place("documents/algebra-notes.oml", "paper.oml");
  const auto place = [this](const char* name, bool old) {
    WriteFile(folder_ / name, "half a document");
    if (old) fs::last_write_time(folder_ / name, fs::file_time_type::clock::now() - std::chrono::hours(2));
  };
  place(".~svAbC123", true);
  place(".~svHeld00", true);
  place(".~svFresh0", false);
  place(".~svTooLong1", true);
  place("notes.~svAbC123", true);
  const int held = ::open((folder_ / ".~svHeld00").c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);  // a writer at work
  ASSERT_TRUE(doc_->OpenDocument(path));
  EXPECT_FALSE(fs::exists(folder_ / ".~svAbC123")) << "gone with the open";
  for (const char* kept : {".~svHeld00", ".~svFresh0", ".~svTooLong1", "notes.~svAbC123"}) {
    EXPECT_TRUE(fs::exists(folder_ / kept)) << kept;
  }
  place(".~svLater0", true);
  Type(u"x");
  ASSERT_TRUE(doc_->DoFileSave());
  ::close(held);
  EXPECT_FALSE(fs::exists(folder_ / ".~svLater0")) << "gone with the save";
  for (const char* kept : {".~svHeld00", ".~svFresh0", ".~svTooLong1", "notes.~svAbC123"}) {
    EXPECT_TRUE(fs::exists(folder_ / kept)) << kept;
  }
  ASSERT_TRUE(doc_->CloseDocument());
}

}  // namespace

// While the control holds the opened document, the DOM keeps no body: it waits aside as
// markup. Everything that reads the whole DOM, and a save of the unchanged document, sees
// the body exactly as a document that never set it aside (one without a view).
TEST_F(DocumentTest, TheOpenBodyWaitsAsideAndComesBackExactly) {
  const std::string source =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE OrvaneDocument [<!ENTITY own \"declared text\">]>\n"
      "<OrvaneDocument version=\"2.6\"><head><title>Aside</title></head>\n"
      "<sheets><sheet image=\"p1.png\"/></sheets>\n"
      "<body><p note=\"a&#10;b&#9;c&#13;\">line one&#13; &own; 数式 &amp; &lt;x&gt;</p>\n"
      "<p><!--kept--><![CDATA[c<d]]>  two  </p>\n<page/>\n<p><mblock><munit>x</munit></mblock></p></body>\n"
      "<!--after-->\n</OrvaneDocument>\n";
  const auto [plainPath, asidePath] = WriteTwice(source, "aside.oml");
  // The same document opened without a view: its DOM is never set aside.
  COrvaneEd2Doc plain(profile_);
  ASSERT_TRUE(plain.OpenDocument(plainPath.string()));
  ASSERT_TRUE(doc_->OpenDocument(asidePath.string()));
  EXPECT_TRUE(doc_->DomOutsideBody().selectSingleNode("/OrvaneDocument/body").isNull());
  EXPECT_EQ(c_->lines.GetCount(), 3);
  EXPECT_EQ(doc_->GetTitle(), u"Aside [aside.oml]");

  // An unchanged save writes what the never-aside document writes.
  doc_->SetModifiedFlag();
  plain.SetModifiedFlag();
  ASSERT_TRUE(doc_->DoFileSave());
  ASSERT_TRUE(plain.DoFileSave());
  EXPECT_EQ(ReadFile(asidePath), ReadFile(plainPath));
  EXPECT_EQ(doc_->Dom().xml(), plain.Dom().xml());
  ASSERT_TRUE(doc_->CloseDocument());
  ASSERT_TRUE(plain.CloseDocument());

  // The whole DOM asked for right after opening is the prepared document.
  ASSERT_TRUE(doc_->OpenDocument(asidePath.string()));
  ASSERT_TRUE(plain.OpenDocument(plainPath.string()));
  EXPECT_EQ(doc_->Dom().xml(), plain.Dom().xml());
  ASSERT_TRUE(doc_->CloseDocument());

  // An edited document is written from the control: one body, where it always went.
  ASSERT_TRUE(doc_->OpenDocument(asidePath.string()));
  Type(u"Edited ");
  ASSERT_TRUE(doc_->DoFileSave());
  const std::string saved = ReadFile(asidePath);
  EXPECT_TRUE(Contains(saved, "Edited line one")) << saved;
  EXPECT_EQ(saved.find("<body"), saved.rfind("<body")) << saved;
  EXPECT_LT(saved.find("<sheets"), saved.find("<body")) << saved;
  ASSERT_TRUE(doc_->CloseDocument());
  ASSERT_TRUE(plain.CloseDocument());
}

// A long body is written aside as the control reads it: the whole DOM asked for before
// the reading starts, halfway through it, or after it is the document that never set its
// body aside, also where the late paragraphs hold what the plain writer cannot write.
TEST_F(DocumentTest, ALongBodyReadLaterComesBackExactlyAtEveryPointOfTheReading) {
  std::string body;
  for (int i = 0; i < 300; ++i) {
    body += "<p n=\"" + std::to_string(i) + "\">paragraph " + std::to_string(i) + " 数式&#13;</p>\n";
    if (i % 40 == 39) body += "<page/>\n<unknown kept=\"1\"/><!--c" + std::to_string(i) + "-->\n";
    if (i == 250) body += "<p>late &own; <ruby type=\"yomi\"><rb>漢字</rb><rt>かんじ</rt></ruby> ocrparam</p>\n";
  }
  const std::string source =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE OrvaneDocument [<!ENTITY own \"declared text\">]>\n"
      "<OrvaneDocument version=\"2.6\"><head><title>Long</title></head>\n<body fontsize=\"12pt\">\n" +
      body + "</body>\n<!--after-->\n</OrvaneDocument>\n";
  const auto [plainPath, longPath] = WriteTwice(source, "long.oml");
  COrvaneEd2Doc plain(profile_);
  ASSERT_TRUE(plain.OpenDocument(plainPath.string()));
  const std::u16string whole = plain.Dom().xml();

  const struct {
    const char* when;
    int readTo;  // lines read before the DOM is asked for (-1: the load's only)
  } points[] = {{"before the reading goes on", -1}, {"halfway", 150}, {"after the reading", INT_MAX}};
  for (const auto& point : points) {
    SCOPED_TRACE(point.when);
    ASSERT_TRUE(doc_->OpenDocument(longPath.string()));
    ASSERT_TRUE(c_->ReadingWaits()) << "the document is long enough to be read later";
    if (point.readTo >= 0) c_->ReadWaitingLines(point.readTo);
    EXPECT_EQ(doc_->Dom().xml(), whole);
    c_->FinishReading();
    EXPECT_EQ(doc_->Dom().xml(), whole) << "asked for again";
    ASSERT_TRUE(doc_->CloseDocument());
  }
  ASSERT_TRUE(plain.CloseDocument());
}
