// Printing through the control's messages into a PDF file: the page count of the layout,
// page numbers only when more than one page goes out, the title on the first page, the
// hidden-box question once a job, cancel and failure reported as failure and said, and
// neither the document, its modified state nor its display changed by a job.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "editctl/base/UiLanguage.h"
#include "editctl/dialogs/PrintProgressDialog.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/PrintDialog.h"
#include "platform/ui/ScriptedMessageBoxPresenter.h"
#include "tests/editctl/window/EditControlFixture.h"
#include "tests/editctl/window/SpeakingControlFixture.h"
#include "tests/support/PdfFiles.h"

namespace fs = std::filesystem;
using namespace ui::print_dialog;

namespace {

// The text without blanks: pdftotext drops the narrow ones round a page number.
std::string Squeezed(std::string text) {
  std::erase(text, ' ');
  return text;
}

class PrintingTest : public SpeakingControl<EditControlFixture> {
 public:
  static void SetUpTestSuite() { OpenLibrary("printing"); }

 protected:
  void SetUp() override {
    SpeakingControl::SetUp();
    folder_ = fs::path(SAYVANE_TEST_OUTPUT_DIR) / "printing" /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    SetJapaneseUiOverride(false);
  }
  void TearDown() override {
    SetJapaneseUiOverride(std::nullopt);
    SpeakingControl::TearDown();
  }

  // Enough paragraphs for three pages of A4 at the control's size.
  void LoadThreePages() {
    std::string body;
    for (int i = 0; i < 150; ++i) body += "<p>Line " + std::to_string(i) + "</p>";
    Load(body);
    ASSERT_GE(c_->pageCount, 3);
  }

  // Prints to folder_/name with the print dialog choosing the PDF entry, then `more`.
  LRESULT PrintTo(const std::string& name, const std::function<void(ui::DialogRunner&)>& more = {}) {
    presenter_.Expect([this, name, more](ui::DialogRunner& run) {
      run.Select(kIdPrinter, static_cast<ui::PrintDialog&>(run.dialog()).PdfEntry());
      run.Type(kIdFile, text::Utf8ToUtf16((folder_ / name).string()));
      if (more) more(run);
      if (!run.Ended()) run.Click(IDOK);
    });
    return SendMessageW(control_, QLM_PRINT, 0, reinterpret_cast<LPARAM>("lesson.oml"));
  }

  fs::path folder_;
  ui::ScriptedDialogPresenter presenter_;
  ui::ScopedDialogPresenter scope_{presenter_};
  ui::ScriptedMessageBoxPresenter boxes_;
  ui::ScopedMessageBoxPresenter boxScope_{boxes_};
};

TEST_F(PrintingTest, EveryPageOfTheLayoutIsPrintedWithItsNumber) {
  LoadThreePages();
  const int pages = c_->pageCount;
  speech_test::Said();
  ASSERT_EQ(PrintTo("all.pdf"), TRUE);
  const fs::path pdf = folder_ / "all.pdf";
  EXPECT_EQ(test_support::PdfPageCount(pdf), pages);
  for (int page = 1; page <= pages; ++page) {
    EXPECT_NE(Squeezed(test_support::PdfPageText(pdf, page)).find("-" + std::to_string(page) + "-"), std::string::npos)
        << page;
  }
  // The first and last lines where the layout put them.
  EXPECT_NE(test_support::PdfPageText(pdf, 1).find("Line 0"), std::string::npos);
  EXPECT_NE(test_support::PdfPageText(pdf, pages).find("Line 149"), std::string::npos);
  EXPECT_EQ(speech_test::Said(), std::vector<std::string>{std::to_string(pages) + " pages printed"});
}

TEST_F(PrintingTest, OnePageChosenPrintsWithoutItsNumber) {
  LoadThreePages();
  ASSERT_EQ(PrintTo("two.pdf", [](ui::DialogRunner& run) { run.Type(kIdFrom, u"2").Type(kIdTo, u"2"); }), TRUE);
  const fs::path pdf = folder_ / "two.pdf";
  ASSERT_EQ(test_support::PdfPageCount(pdf), 1);
  const std::string text = test_support::PdfPageText(pdf, 1);
  EXPECT_EQ(Squeezed(text).find("-2-"), std::string::npos) << text;
  EXPECT_EQ(text.find("Line 0\n"), std::string::npos) << text;  // page 2's lines, not page 1's
}

TEST_F(PrintingTest, TheTitleIsOnTheFirstPageOnly) {
  LoadThreePages();
  c_->pageSettings.title = u"Worksheet 7";
  c_->UpdateTitleLine(false);
  ASSERT_EQ(PrintTo("title.pdf"), TRUE);
  EXPECT_NE(test_support::PdfPageText(folder_ / "title.pdf", 1).find("Worksheet 7"), std::string::npos);
  EXPECT_EQ(test_support::PdfPageText(folder_ / "title.pdf", 2).find("Worksheet 7"), std::string::npos);
}

// The document, its modified state, the caret and the plain display are as before a job.
TEST_F(PrintingTest, AJobChangesNothingTheUserHas) {
  LoadThreePages();
  SendMessageW(control_, QLM_SETPAGEFRAME, FALSE, 0);  // the plain display
  c_->SetSelection(Node(5, 2), Node(5, 0), 0, 1);
  for (const BOOL modified : {FALSE, TRUE}) {
    SendMessageW(control_, EM_SETMODIFY, modified, 0);
    const std::string before = Document();
    const RECT line = c_->lines.GetItem(10)->rect;
    const std::uint32_t style = c_->styleFlags;
    const std::string name = modified ? "modified.pdf" : "saved.pdf";
    ASSERT_EQ(PrintTo(name), TRUE);
    EXPECT_GE(test_support::PdfPageCount(folder_ / name), 3);  // printed as pages even so
    EXPECT_EQ(Document(), before);
    EXPECT_EQ(SendMessageW(control_, EM_GETMODIFY, 0, 0) != 0, modified != FALSE);
    EXPECT_EQ(c_->styleFlags, style);
    EXPECT_EQ(c_->lines.GetItem(10)->rect.top, line.top);
    EXPECT_EQ(c_->caretNode, Node(5, 2));
  }
}

TEST_F(PrintingTest, HiddenBoxesAreAskedAboutOnceAJob) {
  Load("<p>Answer: <box style=\"hide\">42</box></p><p>b</p>");
  boxes_.Answer(IDNO);
  ASSERT_EQ(PrintTo("hidden.pdf"), TRUE);
  ASSERT_EQ(boxes_.Asked().size(), 1u);
  EXPECT_EQ(boxes_.Asked()[0].text, u"This document has hidden boxes.\nPrint what is inside them?");
  // Without the print flag only the question is asked.
  boxes_.Answer(IDYES);
  QLPRINTPARAM job{control_, "x", FALSE};
  EXPECT_EQ(SendMessageW(control_, QLM_PRINTEX, 0, reinterpret_cast<LPARAM>(&job)), FALSE);
  EXPECT_EQ(boxes_.Asked().size(), 2u);
  EXPECT_EQ(SendMessageW(control_, QLM_PRINTEX, 0, 0), FALSE);
}

TEST_F(PrintingTest, CancelAndFailureAreReportedAndSaid) {
  LoadThreePages();
  // Cancelled in the print dialog.
  speech_test::Said();
  presenter_.Expect([](ui::DialogRunner& run) { run.Click(IDCANCEL); });
  EXPECT_EQ(SendMessageW(control_, QLM_PRINT, 0, 0), FALSE);
  EXPECT_EQ(speech_test::Said(), std::vector<std::string>{"printing cancelled"});

  // Cancelled in the progress dialog while the first page goes out: nothing is written.
  QTimer::singleShot(0, [] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* progress = dynamic_cast<CPrintProgressDlg*>(w)) progress->SendCommand(IDCANCEL, BN_CLICKED);
    }
  });
  EXPECT_EQ(PrintTo("cancelled.pdf"), FALSE);
  EXPECT_FALSE(fs::exists(folder_ / "cancelled.pdf"));
  EXPECT_EQ(speech_test::Said(), std::vector<std::string>{"printing cancelled"});

  // The file cannot be put in place (a folder of that name): a message, not success.
  fs::create_directories(folder_ / "taken.pdf");
  boxes_.Answer(IDYES).Answer(IDOK);  // replace it? then the failure
  EXPECT_EQ(PrintTo("taken.pdf"), FALSE);
  ASSERT_EQ(boxes_.Asked().size(), 2u);
  EXPECT_EQ(boxes_.Asked()[1].caption, u"Printing failed");
  EXPECT_TRUE(fs::is_directory(folder_ / "taken.pdf"));
}

}  // namespace
