// The LaTeX output option dialog run by the scripted runner through the exported call:
// what it shows, what OK hands back (and that the block reads back as chosen), Cancel,
// the Default button, and the refusals that keep it open instead of overflowing the
// caller's buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "converter/LatexOptionDialog.h"
#include "converter/LatexOptions.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/ScriptedMessageBoxPresenter.h"
#include "platform/win/ThreadLocale.h"
#include "tests/converter/ConverterTestSupport.h"

namespace {

using namespace latex_option_dialog;
using ui::DialogRunner;

const auto* const kConverter = ::testing::AddGlobalTestEnvironment(new converter_test::ConverterEnvironment);

class LatexOptionDialogTest : public ::testing::Test {
 protected:
  // Runs the dialog on buffer (size bytes) and block_ with script; its result.
  int Show(char* buffer, int size, ui::ScriptedDialogPresenter::Script script) {
    dialogs_.Expect(std::move(script));
    return showLaTeXOutputOptionDlgEx(buffer, size, block_.data(), 1, 1, 0, 0, u"Sayvane", 0);
  }

  converter::LatexOptionBlock block_ = converter::DefaultLatexOptionBlock();
  ui::ScriptedDialogPresenter dialogs_;
  ui::ScopedDialogPresenter dialogScope_{dialogs_};
  ui::ScriptedMessageBoxPresenter boxes_;
  ui::ScopedMessageBoxPresenter boxScope_{boxes_};
};

TEST_F(LatexOptionDialogTest, ShowsTheBlockAndPreambleAndOkHandsBackTheChoices) {
  char buffer[256] = "\\documentclass{jarticle}\n\\usepackage{amsmath}\n";
  const int result = Show(buffer, sizeof buffer, [](DialogRunner& run) {
    EXPECT_TRUE(run.dialog().UnnamedItems().empty());
    EXPECT_EQ(run.Item(kIdPreamble).Text(), u"\\documentclass{jarticle}\r\n\\usepackage{amsmath}\r\n");
    EXPECT_EQ(run.Item(kIdEngine).CurSel(), 2);
    EXPECT_EQ(run.Item(kIdUsePreamble).Check(), BST_CHECKED);
    EXPECT_EQ(run.Item(kIdSeparator).Text(), u"\\qquad");
    run.Type(kIdPreamble, u"\\documentclass{article}\r\n% 日本語のコメント\r\n")
        .Select(kIdEngine, 1)
        .Select(kIdPaper, 1)
        .Select(kIdFontSize, 3)
        .Click(kIdLandscape)
        .Click(kIdRuby)
        .Click(kIdUsePreamble)
        .Type(kIdMargin, u"25")
        .Type(kIdSeparator, u"\\quad")
        .Click(IDOK);
  });
  EXPECT_EQ(result, 1);
  EXPECT_STREQ(buffer, "\\documentclass{article}\n% 日本語のコメント\n");
  const converter::LatexOptions options = converter::ReadLatexOptions(block_.data());
  EXPECT_EQ(options.engine, converter::LatexEngine::PdfLatex);
  EXPECT_EQ(options.paper, 1);
  EXPECT_EQ(options.fontSize, 12);
  EXPECT_TRUE(options.landscape);
  EXPECT_FALSE(options.rubyMacro);
  EXPECT_TRUE(options.title);
  EXPECT_FALSE(options.usePreamble);
  EXPECT_EQ(options.marginMm, 25);
  EXPECT_EQ(options.equationNumberSeparator, "\\quad");
  // The same choices shown again are handed back unchanged.
  const converter::LatexOptionBlock chosen = block_;
  EXPECT_EQ(Show(buffer, sizeof buffer, [](DialogRunner& run) { run.Click(IDOK); }), 1);
  EXPECT_EQ(block_, chosen);
  EXPECT_STREQ(buffer, "\\documentclass{article}\n% 日本語のコメント\n");
}

// The dialog speaks the interface's language: in English no Japanese word is left in its
// title, its labels, buttons and choices.
TEST_F(LatexOptionDialogTest, TheEnglishInterfaceShowsNoJapanese) {
  const LCID before = GetThreadLocale();
  SetThreadLocale(kLocaleEnglishUs);
  char buffer[64] = "";
  Show(buffer, sizeof buffer, [](DialogRunner& run) {
    const auto japanese = [](const std::u16string& text) {
      for (const char16_t c : text)
        if (c >= 0x3000 && c <= 0x9FFF) return true;
      return false;
    };
    EXPECT_EQ(run.dialog().Caption(), u"LaTeX Output Options");
    for (const ui::DialogItem& item : run.dialog().Items()) {
      EXPECT_FALSE(japanese(item.Text())) << item.Id();
      for (int i = 0; i < item.Count(); ++i) EXPECT_FALSE(japanese(item.ItemText(i))) << item.Id() << " " << i;
    }
    run.Click(IDCANCEL);
  });
  SetThreadLocale(before);
}

TEST_F(LatexOptionDialogTest, CancelChangesNothing) {
  char buffer[64] = "keep";
  const converter::LatexOptionBlock before = block_;
  EXPECT_EQ(Show(buffer, sizeof buffer, [](DialogRunner& run) {
              run.Type(kIdPreamble, u"changed").Select(kIdEngine, 0).Click(IDCANCEL);
            }),
            2);
  EXPECT_STREQ(buffer, "keep");
  EXPECT_EQ(block_, before);
}

TEST_F(LatexOptionDialogTest, DefaultRefillsThePreambleForTheOptionsShown) {
  char buffer[30720] = "";
  char expected[30720] = "";
  converter::LatexOptionBlock english = converter::DefaultLatexOptionBlock();
  english[20] = 1;  // pdfLaTeX
  ASSERT_EQ(getDefaultLaTeXOutputSetting(expected, sizeof expected, english.data(), 0, 0, u"Sayvane"), 1);
  EXPECT_EQ(Show(buffer, sizeof buffer, [](DialogRunner& run) { run.Select(kIdEngine, 1).Click(kIdDefault).Click(IDOK); }),
            1);
  EXPECT_STREQ(buffer, expected);
  EXPECT_NE(std::string(buffer).find("\\documentclass"), std::string::npos);
}

// With the engine chosen by the text, Default gives the preamble the document's text needs:
// pdfLaTeX's article for English text, platex's jarticle for Japanese.
TEST_F(LatexOptionDialogTest, DefaultWithTheEngineByTextFollowsTheText) {
  for (const bool japanese : {false, true}) {
    SCOPED_TRACE(japanese);
    char buffer[30720] = "% mine\n";
    dialogs_.Expect([](DialogRunner& run) { run.Click(kIdDefault).Click(IDOK); });
    ASSERT_EQ(ShowLatexOutputOptions(buffer, sizeof buffer, block_.data(), 0, 0, u"Sayvane", japanese), 1);
    EXPECT_EQ(std::string(buffer).rfind(japanese ? "\\documentclass[a4j]{jarticle}" : "\\documentclass[a4paper]{article}",
                                        0),
              0U)
        << buffer;
  }
}

TEST_F(LatexOptionDialogTest, TooLongAPreambleIsRefusedAndTheDialogStaysOpen) {
  char buffer[16] = "short";
  std::memset(buffer + 6, 'Z', sizeof buffer - 6);  // bytes past the text must stay untouched
  boxes_.Answer(IDOK).Answer(IDOK);
  EXPECT_EQ(Show(buffer, sizeof buffer, [](DialogRunner& run) {
              run.Type(kIdPreamble, u"0123456789abcdef").Click(IDOK);  // 16 bytes and the terminator
              EXPECT_FALSE(run.Ended());
              run.Type(kIdPreamble, u"日本語の文章").Click(IDOK);  // 18 bytes in UTF-8
              EXPECT_FALSE(run.Ended());
              run.Type(kIdPreamble, u"012345678901234").Click(IDOK);  // 15 bytes: fits
            }),
            1);
  EXPECT_EQ(boxes_.Asked().size(), 2u);
  EXPECT_EQ(std::string(buffer, 15), "012345678901234");
  EXPECT_EQ(buffer[15], '\0');
}

TEST_F(LatexOptionDialogTest, BadMarginOrSeparatorIsRefused) {
  char buffer[64] = "";
  boxes_.Answer(IDOK).Answer(IDOK);
  EXPECT_EQ(Show(buffer, sizeof buffer, [](DialogRunner& run) {
              run.Type(kIdMargin, u"101").Click(IDOK);
              EXPECT_FALSE(run.Ended());
              run.Type(kIdMargin, u"0").Type(kIdSeparator, std::u16string(64, u'x')).Click(IDOK);
              EXPECT_FALSE(run.Ended());
              run.Type(kIdSeparator, std::u16string(63, u'x')).Click(IDOK);
            }),
            1);
  EXPECT_EQ(boxes_.Asked().size(), 2u);
  EXPECT_EQ(converter::ReadLatexOptions(block_.data()).equationNumberSeparator, std::string(63, 'x'));
}

TEST_F(LatexOptionDialogTest, MissingArgumentsShowNothing) {
  char buffer[8] = "";
  EXPECT_EQ(showLaTeXOutputOptionDlgEx(nullptr, 8, block_.data(), 1, 1, 0, 0, nullptr, 0), 0);
  EXPECT_EQ(showLaTeXOutputOptionDlgEx(buffer, 0, block_.data(), 1, 1, 0, 0, nullptr, 0), 0);
  EXPECT_EQ(showLaTeXOutputOptionDlgEx(buffer, 8, nullptr, 1, 1, 0, 0, nullptr, 0), 0);
  EXPECT_EQ(dialogs_.Captions().size(), 0u);
}

}  // namespace
