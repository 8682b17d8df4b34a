// The print dialog run by script: a PDF file as the target (made absolute against the home
// folder), page ranges and copies checked before the job, the question before a file is
// replaced, and every control named for a screen reader in both languages.
#include <gtest/gtest.h>

#include <QDir>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/ui/DialogRunner.h"
#include "platform/ui/PrintDialog.h"
#include "platform/ui/ScriptedMessageBoxPresenter.h"

namespace fs = std::filesystem;
using namespace ui::print_dialog;

namespace {

class PrintDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::path(SAYVANE_TEST_OUTPUT_DIR) / "print-dialog";
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    const char* home = std::getenv("HOME");
    oldHome_ = home != nullptr ? home : "";
    setenv("HOME", folder_.c_str(), 1);
    request_.minPage = 1;
    request_.maxPage = 5;
    request_.pdfFile = (folder_ / "doc.pdf").string();
  }
  void TearDown() override { setenv("HOME", oldHome_.c_str(), 1); }

  // Runs the dialog with the PDF entry chosen, then `script`.
  ui::PrintChoice Run(const ui::ScriptedDialogPresenter::Script& script) {
    ui::ScriptedDialogPresenter presenter;
    const ui::ScopedDialogPresenter scope(presenter);
    presenter.Expect([&](ui::DialogRunner& run) {
      auto& dialog = static_cast<ui::PrintDialog&>(run.dialog());
      run.Select(kIdPrinter, dialog.PdfEntry());
      script(run);
    });
    return ui::ShowPrintDialog(request_);
  }

  fs::path folder_;
  std::string oldHome_;
  ui::PrintRequest request_;
  ui::ScriptedMessageBoxPresenter boxes_;
  ui::ScopedMessageBoxPresenter boxScope_{boxes_};
};

TEST_F(PrintDialogTest, AllPagesToAPdfFile) {
  const ui::PrintChoice choice = Run([](ui::DialogRunner& run) {
    EXPECT_TRUE(run.Item(kIdFile).IsEnabled());
    EXPECT_EQ(run.Item(kIdAllPages).Check(), BST_CHECKED);
    run.Click(IDOK);
  });
  ASSERT_TRUE(choice.ok);
  EXPECT_EQ(choice.pdfFile, (folder_ / "doc.pdf").string());
  EXPECT_TRUE(choice.printerName.empty());
  EXPECT_EQ(choice.fromPage, 1);
  EXPECT_EQ(choice.toPage, 5);
  EXPECT_EQ(choice.copies, 1);
  EXPECT_TRUE(boxes_.Asked().empty());
}

TEST_F(PrintDialogTest, ARelativeNameGoesToTheHomeFolderWithItsExtension) {
  const ui::PrintChoice choice = Run([](ui::DialogRunner& run) { run.Type(kIdFile, u"worksheet").Click(IDOK); });
  ASSERT_TRUE(choice.ok);
  EXPECT_EQ(choice.pdfFile,
            QDir::cleanPath(QString::fromStdString((folder_ / "worksheet.pdf").string())).toStdString());
}

TEST_F(PrintDialogTest, TypingAPageNumberChoosesARange) {
  const ui::PrintChoice choice = Run([](ui::DialogRunner& run) {
    run.Type(kIdFrom, u"2").Type(kIdTo, u"3");
    EXPECT_EQ(run.Item(kIdPageRange).Check(), BST_CHECKED);
    run.Type(kIdCopies, u"2").Click(IDOK);
  });
  ASSERT_TRUE(choice.ok);
  EXPECT_EQ(choice.fromPage, 2);
  EXPECT_EQ(choice.toPage, 3);
  EXPECT_EQ(choice.copies, 2);
}

// Each refusal keeps the dialog open with a message; the user then cancels.
TEST_F(PrintDialogTest, WhatCannotBePrintedIsRefusedBeforeTheJob) {
  struct Case {
    const char* what;
    int id;
    std::u16string text;
  } const cases[] = {
      {"range past the end", kIdTo, u"6"},
      {"range before the start", kIdFrom, u"0"},
      {"from after to", kIdFrom, u"4"},
      {"no copies", kIdCopies, u"0"},
      {"too many copies", kIdCopies, u"1000"},
      {"no file name", kIdFile, u"  "},
      {"missing folder", kIdFile, u"/no/such/folder/x.pdf"},
  };
  for (const Case& c : cases) {
    boxes_.Answer(IDOK);
    const ui::PrintChoice choice = Run([&](ui::DialogRunner& run) {
      if (c.id == kIdFrom) run.Type(kIdTo, u"3");
      run.Type(c.id, c.text).Click(IDOK);
      EXPECT_FALSE(run.Ended()) << c.what;
      run.Click(IDCANCEL);
    });
    EXPECT_FALSE(choice.ok) << c.what;
  }
  EXPECT_EQ(boxes_.Asked().size(), std::size(cases));
}

TEST_F(PrintDialogTest, AnExistingFileIsReplacedOnlyWhenTheUserAgrees) {
  std::ofstream(folder_ / "doc.pdf") << "earlier";
  boxes_.Answer(IDNO).Answer(IDYES);
  const ui::PrintChoice choice = Run([](ui::DialogRunner& run) {
    run.Click(IDOK);
    EXPECT_FALSE(run.Ended());
    run.Click(IDOK);
  });
  EXPECT_TRUE(choice.ok);
  EXPECT_EQ(boxes_.Asked().size(), 2u);
}

TEST_F(PrintDialogTest, EveryControlIsNamedInBothLanguages) {
  for (const bool japanese : {true, false}) {
    request_.japanese = japanese;
    ui::PrintDialog dialog(request_);
    EXPECT_TRUE(dialog.UnnamedItems().empty());
    EXPECT_EQ(dialog.Caption(), japanese ? u"印刷" : u"Print");
    EXPECT_EQ(dialog.Item(kIdCopies).AccessibleName(), japanese ? u"部数(C):" : u"Copies:");
  }
}

}  // namespace
