// The save dialog through the scripted presenter: the default extension, the overwrite
// question (No lets the user choose again), and the answers a save dialog cannot give.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <fstream>

#include "platform/ui/FileDialog.h"
#include "platform/ui/ScriptError.h"
#include "platform/ui/ScriptedMessageBoxPresenter.h"

namespace fs = std::filesystem;

namespace {

class SaveDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::path(SAYVANE_TEST_OUTPUT_DIR) / "save-dialog";
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    std::ofstream(folder_ / "old.oml") << "<OrvaneDocument/>";
    request_.filter = u"OrvaneEditor文書 (*.oml)|*.oml|すべてのファイル (*.*)|*.*||";
    request_.defaultExtension = u"oml";
    request_.flags = OFN_OVERWRITEPROMPT;
  }
  std::string Path(const char* name) const { return (folder_ / name).string(); }

  fs::path folder_;
  ui::SaveFileRequest request_;
  ui::ScriptedFileDialogPresenter dialogs_;
  ui::ScopedFileDialogPresenter dialogScope_{dialogs_};
  ui::ScriptedMessageBoxPresenter boxes_;
  ui::ScopedMessageBoxPresenter boxScope_{boxes_};
};

TEST_F(SaveDialogTest, DefaultExtensionIsAddedOnlyToANameWithoutOne) {
  struct Case {
    const char* chosen;
    const char* saved;
  } const cases[] = {{"report", "report.oml"}, {"report.txt", "report.txt"}, {"report.OML", "report.OML"}};
  for (const Case& c : cases) {
    dialogs_.Choose({Path(c.chosen)});
    const ui::SaveFileAnswer answer = ui::ShowSaveFileDialog(request_);
    ASSERT_TRUE(answer.ok) << c.chosen;
    EXPECT_EQ(answer.paths, std::vector<std::string>{Path(c.saved)}) << c.chosen;
  }
  EXPECT_EQ(ui::WithDefaultExtension("/tmp/a", u".oml"), "/tmp/a.oml");
  EXPECT_EQ(ui::WithDefaultExtension("/tmp/a", u""), "/tmp/a");
  EXPECT_TRUE(boxes_.Asked().empty());
}

TEST_F(SaveDialogTest, ExistingFileAsksBeforeReplacingAndNoChoosesAgain) {
  // The user picks the old file, declines, picks it again (given without its extension)
  // and agrees.
  dialogs_.Choose({Path("old.oml")}).Choose({Path("old")});
  boxes_.Answer(IDNO).Answer(IDYES);
  const ui::SaveFileAnswer answer = ui::ShowSaveFileDialog(request_);
  ASSERT_TRUE(answer.ok);
  EXPECT_EQ(answer.paths.front(), Path("old.oml"));
  ASSERT_EQ(boxes_.Asked().size(), 2u);
  EXPECT_NE(boxes_.Asked()[0].text.find(u"old.oml"), std::u16string::npos);
  EXPECT_EQ(boxes_.Asked()[0].type & 0xF, static_cast<UINT>(MB_YESNO));
  EXPECT_EQ(dialogs_.Asked().size(), 2u);

  // Declined, then cancelled: nothing is chosen.
  dialogs_.Choose({Path("old.oml")}).Cancel();
  boxes_.Answer(IDNO);
  EXPECT_FALSE(ui::ShowSaveFileDialog(request_).ok);

  // Without the overwrite flag nobody is asked.
  request_.flags = 0;
  dialogs_.Choose({Path("old.oml")});
  EXPECT_TRUE(ui::ShowSaveFileDialog(request_).ok);
  EXPECT_EQ(boxes_.Asked().size(), 3u);
  EXPECT_EQ(boxes_.PendingAnswers(), 0u);
}

TEST_F(SaveDialogTest, AnswersASaveDialogCannotGiveAreScriptErrors) {
  EXPECT_THROW(ui::ShowSaveFileDialog(request_), ui::ScriptError);
  dialogs_.Choose({Path("a"), Path("b")});
  EXPECT_THROW(ui::ShowSaveFileDialog(request_), ui::ScriptError);
  // The open dialog keeps its own rule.
  dialogs_.Choose({Path("a"), Path("b")});
  EXPECT_THROW(ui::ShowOpenFileDialog(request_), ui::ScriptError);
}

// The toolkit's dialog gets the filter and the extension; the overwrite question is the
// program's own box (said aloud, answered as any box), and "No" to it goes back to the
// dialog.
TEST(SaveDialogShown, TheToolkitDialogGetsTheFilterAndExtensionAndTheOverwriteQuestionIsOurs) {
  const fs::path folder = fs::path(SAYVANE_TEST_OUTPUT_DIR) / "save-dialog-shown";
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::ofstream(folder / "taken.oml") << "x";
  ui::SaveFileRequest request;
  request.filter = u"OrvaneEditor文書 (*.oml)|*.oml|すべてのファイル (*.*)|*.*||";
  request.defaultExtension = u"oml";
  request.fileName = (folder / "draft.oml").u16string();
  request.flags = OFN_OVERWRITEPROMPT;
  QStringList filters;
  bool saveMode = false;
  bool toolkitAsks = true;
  int shown = 0;
  // The first time the dialog chooses a file that exists, the second time a new one.
  std::function<void()> answer = [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    ++shown;
    filters = dialog->nameFilters();
    saveMode = dialog->acceptMode() == QFileDialog::AcceptSave;
    toolkitAsks = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
    dialog->selectFile(QString::fromStdString((folder / (shown == 1 ? "taken" : "chapter")).string()));
    if (shown == 1) QTimer::singleShot(0, answer);
    static_cast<QDialog*>(dialog)->accept();  // as the Save button does
  };
  QTimer::singleShot(0, answer);
  ui::ScriptedMessageBoxPresenter boxes;
  boxes.Answer(IDNO);
  ui::ScopedMessageBoxPresenter scope(boxes);
  const ui::SaveFileAnswer result = ui::ShowSaveFileDialog(request);
  EXPECT_TRUE(saveMode);
  EXPECT_FALSE(toolkitAsks) << "the toolkit's own question would be silent";
  EXPECT_EQ(filters, (QStringList{QStringLiteral("OrvaneEditor文書 (*.oml)"), QStringLiteral("すべてのファイル (*)")}));
  ASSERT_EQ(boxes.Asked().size(), 1u);
  EXPECT_EQ(boxes.Asked()[0].text.rfind(u"taken.oml", 0), 0u);
  EXPECT_EQ(shown, 2);
  ASSERT_TRUE(result.ok);
  EXPECT_EQ(result.paths, std::vector<std::string>{(folder / "chapter.oml").string()});
}

}  // namespace
