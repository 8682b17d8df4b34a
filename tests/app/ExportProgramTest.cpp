// The export commands in the started program: every export leaves the open document as
// it was (its markup and its modified flag), converts a copy (a background style and the
// pictures' file names never reach the document), and every failure is shown and said.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPlainTextEdit>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/ConsoleBar.h"
#include "app/ExportCommands.h"
#include "app/GuardedApplication.h"
#include "app/OrvaneEd2Doc.h"
#include "app/TexLogWindow.h"
#include "converter/Converter.h"
#include "converter/LatexOptionDialog.h"
#include "editctl/window/ColorInfo.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/shell/Shell.h"
#include "platform/text/Encoding.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/ScriptedMessageBoxPresenter.h"
#include "platform/win/MessageQueue.h"
#include "platform/xml/DomError.h"
#include "tests/app/ProgramFixture.h"

namespace fs = std::filesystem;

namespace {

// Runs the export commands through the frame of a started program, with scripted file dialogs,
// message boxes and a recording shell in place of the desktop's. A test installs the presenters it
// needs, starts the program, queues the path and the box answers, and only then executes the
// command. Afterwards it looks at the written files, at the boxes asked and the texts spoken, and
// often compares DocumentState from before and after. The HTML converter is swapped through
// SetHtmlExporter, which hands back the previous one; the tests that swap it keep that value and
// put it back themselves.
std::string PictureBase64() {
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(Qt::blue);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toBase64().toStdString();
}

// What the HTML converter seam was handed.
bool g_htmlHadStyle = false;
// Stands in for the HTML converter: it leaves a tiny file so the command finds its target written,
// and returns 1 for success. The flag is set anew on each call, so it tells about the latest page
// only.
int FakeHtml(const xml::Document& document, const char* path, int, int) {
  g_htmlHadStyle = !document.selectSingleNode("/OrvaneDocument/style").isNull();
  std::ofstream(path) << "<html/>";
  return 1;
}

// The presenters and the shell backend are members because the Scoped objects in the test bodies
// refer to them: those are locals, so they are gone before the fixture is destroyed.
class ExportProgramTest : public test_support::ProgramFixture {
 protected:
  ExportProgramTest() : ProgramFixture("export-program-") {}

  void SetUp() override {
    ProgramFixture::SetUp();
    // The three switches are turned on before any test starts the program; the test of a
    // turned-off export sets ExportJBC back to 0 afterwards.
    for (const char16_t* flag : {u"ExportKAMS", u"ExportUBC", u"ExportJBC"})
      settings_.WriteProfileInt(u"Settings", flag, 1);
    settings_.WriteProfileInt(u"Settings", u"ShowDVIViewer", 0);
    const fs::path document = root_ / "docs" / "paper.oml";
    // The sample holds what a conversion is likely to rewrite: a char element, a block nested in a
    // block, a Space unit and a picture with a file name of its own. A command that worked on the
    // open document instead of a copy would change this markup and show up in DocumentState.
    std::ofstream(document)
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OrvaneDocument version=\"2.6\"><head/><body>"
           "<p>x <char>y</char><mblock><munit>Space</munit><munit>a</munit><mblock><munit>b</munit>"
           "</mblock></mblock> z<img filename=\"pic.png\" width=\"10mm\" height=\"10mm\">"
        << PictureBase64() << "</img></p></body></OrvaneDocument>\n";
    document_ = document.string();
  }

  COrvaneEd2Doc& Doc() { return *app_->Document(); }
  app::ExportCommands& Exports() { return Frame().Exports(); }

  // The document's markup as a save would write it, and its modified flag.
  std::pair<std::string, bool> DocumentState() {
    // The views get the save hint before the markup is read, so both sides of a before/after
    // comparison are taken in the same form.
    Doc().UpdateAllViews(kHintSaveDocument);
    return {text::Utf16ToUtf8(Doc().Dom().asNode().xml()), Doc().IsModified()};
  }

  // The LaTeX setting in use confirmed with the default preamble, so no option dialog opens.
  void ConfirmLatexSetting(const std::string& extra = {}) {
    // The record is a reference into the open document, so this must run after Start, and again
    // after each new Start. The extra text goes behind the default preamble, which lets a test
    // plant a line that cannot compile. An ASSERT in this helper leaves only the helper, not the
    // calling test.
    LaTeXOutputSetting& record = Doc().LatexSettingInUse();
    std::vector<char> buffer(30720, '\0');
    ASSERT_NE(getDefaultLaTeXOutputSetting(buffer.data(), 30720, record.options.data(), 0, 0, u"Sayvane"), 0);
    record.preamble = text::Utf8ToUtf16(std::string(buffer.data()) + extra);
    record.initialised = 1;
  }

  std::string document_;
  ui::ScriptedFileDialogPresenter files_;
  ui::ScriptedMessageBoxPresenter boxes_;
  shell::RecordingShellBackend shell_;
};

TEST_F(ExportProgramTest, EveryExportLeavesTheDocumentAsItWas) {
  ui::ScopedFileDialogPresenter fileScope(files_);
  ui::ScopedMessageBoxPresenter boxScope(boxes_);
  shell::ScopedShellBackend shellScope(shell_);
  const app::HtmlExporter linked = app::SetHtmlExporter(&FakeHtml);
  ASSERT_TRUE(Start({document_}));
  ConfirmLatexSetting();
  // With AutoCompile at 0 the LaTeX export ends with the written file, which is why its row below
  // expects no message box.
  settings_.WriteProfileInt(u"Settings", u"AutoCompile", 0);
  // A background other than the default: the HTML copy carries it as a style.
  tagQLCOLORINFO colours{};
  // The colours are read first and only the background is changed, so the other fields go back
  // with the values they had.
  SendMessageW(Control(), QLM_GETCOLORINFO, 0, reinterpret_cast<LPARAM>(&colours));
  colours.background = 0x00E0F0FF;
  SendMessageW(Control(), QLM_SETCOLORINFO, 0, reinterpret_cast<LPARAM>(&colours));

  struct Case {
    UINT id;
    const char* file;
    int boxes;  // answered with No or OK
  };
  // The boxes column must match what each export asks: the loop queues exactly that many answers,
  // and one left over fails the check on PendingAnswers.
  const Case cases[] = {
      {app::ID_EXPORT_HTML, "paper.html", 1},    {app::ID_EXPORT_READING_HTML, "reading.html", 1},
      {app::ID_EXPORT_MATHML, "paper.xhtml", 1}, {app::ID_EXPORT_READABLE_TEX, "paper.txt", 0},
      {app::ID_EXPORT_KAMS, "paper_AMS.txt", 0}, {app::ID_EXPORT_UBC, "paper_UBC.brf", 1},
      {app::ID_EXPORT_JBC, "paper_JBC.ibc", 1},  {app::ID_EXPORT_LATEX, "paper.tex", 0},
  };
  // Both values of the modified flag are tried, since an export that set or cleared it would go
  // unnoticed in one of them. The "m-" prefix gives the second pass files of its own, such as
  // m-paper.tex, so finding the target proves that this pass wrote it.
  for (bool modified : {false, true}) {
    Doc().SetModifiedFlag(modified);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.file);
      const fs::path target = root_ / "docs" / (std::string(modified ? "m-" : "") + c.file);
      files_.Choose({target.string()});
      // The braille exports get OK and the others No. For example paper_UBC.brf queues one IDOK,
      // paper.html one IDNO and paper_AMS.txt nothing.
      for (int i = 0; i < c.boxes; ++i)
        boxes_.Answer(c.id == app::ID_EXPORT_UBC || c.id == app::ID_EXPORT_JBC ? IDOK : IDNO);
      // Taken after SetModifiedFlag and right before the command, so that any difference comes
      // from the export itself. What was spoken earlier is cleared for the same reason.
      const auto before = DocumentState();
      ClearSpoken();
      EXPECT_TRUE(Frame().ExecuteCommand(c.id));
      EXPECT_TRUE(fs::exists(target));
      EXPECT_EQ(DocumentState(), before);
      EXPECT_EQ(boxes_.PendingAnswers(), 0u);
      bool said = false;
      for (const std::string& text : Spoken())
        said = said || text.find(target.filename().string()) != std::string::npos;
      EXPECT_TRUE(said) << "the written file is named aloud";
    }
  }
  EXPECT_TRUE(g_htmlHadStyle);
  // The picture folder depends on the kind of export: paper.tex puts its pictures into
  // paper_images, paper.xhtml into images. The document has one picture, hence image001 in both.
  EXPECT_TRUE(fs::exists(root_ / "docs" / "paper_images" / "image001.png"));
  EXPECT_TRUE(fs::exists(root_ / "docs" / "images" / "image001.png"));
  const std::string xhtml = test_support::ReadWholeFile(root_ / "docs" / "paper.xhtml");
  EXPECT_NE(xhtml.find("images/image001.png"), std::string::npos);
  // The English document's LaTeX is pdfLaTeX's, its picture included from beside it.
  const std::string latex = test_support::ReadWholeFile(root_ / "docs" / "paper.tex");
  // rfind with position 0 can match only at the very start, so this is a test for the beginning of
  // the text; the same form is used in the tests below.
  EXPECT_EQ(latex.rfind("\\documentclass[a4paper]{article}\n", 0), 0U) << latex;
  // The width of 10mm in the document is written as 10.0mm, and the path is relative to the .tex
  // file rather than the pic.png the document names.
  EXPECT_NE(latex.find("\\includegraphics[width=10.0mm,height=10.0mm]{./paper_images/image001.png}"),
            std::string::npos)
      << latex;
  app::SetHtmlExporter(linked);
}

// The option dialog of a first LaTeX export offers the preamble the document's text
// needs: pdfLaTeX's article for English text, platex's jarticle for Japanese.
TEST_F(ExportProgramTest, TheFirstLatexExportOffersThePreambleTheTextNeeds) {
  // ConfirmLatexSetting is left out on purpose here, because a confirmed setting would keep the
  // option dialog from opening.
  ui::ScopedFileDialogPresenter fileScope(files_);
  ui::ScopedMessageBoxPresenter boxScope(boxes_);
  ui::ScriptedDialogPresenter dialogs;
  ui::ScopedDialogPresenter dialogScope(dialogs);
  settings_.WriteProfileInt(u"Settings", u"AutoCompile", 0);
  const fs::path japaneseDocument = root_ / "docs" / "nihongo.oml";
  std::ofstream(japaneseDocument) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OrvaneDocument version=\"2.6\">"
                                     "<head/><body><p>二次方程式の解</p></body></OrvaneDocument>\n";
  for (const bool japanese : {false, true}) {
    SCOPED_TRACE(japanese);
    // Each language gets a freshly started program with its own document, so the export is again a
    // first one and the dialog opens anew.
    End();
    ASSERT_TRUE(Start({japanese ? japaneseDocument.string() : document_}));
    std::u16string shown;
    std::u16string defaulted;
    // The script is queued before the command and runs while the dialog is open. It fills the two
    // strings by reference, so they have to live until ExecuteCommand has returned.
    dialogs.Expect([&shown, &defaulted](ui::DialogRunner& run) {
      shown = run.Item(latex_option_dialog::kIdPreamble).Text();
      // The Default button gives the same preamble again, after an edit of the user's.
      run.Type(latex_option_dialog::kIdPreamble, u"% mine");
      run.Click(latex_option_dialog::kIdDefault);
      defaulted = run.Item(latex_option_dialog::kIdPreamble).Text();
      run.Click(IDOK);
    });
    const fs::path target = root_ / "docs" / (japanese ? "japanese.tex" : "english.tex");
    files_.Choose({target.string()});
    EXPECT_TRUE(Frame().ExecuteCommand(app::ID_EXPORT_LATEX));
    const std::u16string expected = japanese ? u"\\documentclass[a4j]{jarticle}" : u"\\documentclass[a4paper]{article}";
    EXPECT_EQ(shown.rfind(expected, 0), 0U) << text::Utf16ToUtf8(shown);
    EXPECT_EQ(defaulted.rfind(expected, 0), 0U) << text::Utf16ToUtf8(defaulted);
    // The file must begin with the same class line the dialog showed, so the offered preamble is
    // also the one that is written.
    EXPECT_EQ(test_support::ReadWholeFile(target).rfind(text::Utf16ToUtf8(expected), 0), 0U);
  }
}

// The page with reading texts is another file than the plain page: each export proposes
// a name of its own, also after the other was written under the name the user chose.
TEST_F(ExportProgramTest, TheTwoHtmlPagesProposeNamesOfTheirOwn) {
  ui::ScopedFileDialogPresenter fileScope(files_);
  ui::ScopedMessageBoxPresenter boxScope(boxes_);
  shell::ScopedShellBackend shellScope(shell_);
  const app::HtmlExporter linked = app::SetHtmlExporter(&FakeHtml);
  ASSERT_TRUE(Start({document_}));
  // The plain page takes up the name last chosen for it: after page1.html in the second step, the
  // fourth step proposes page1.html. The reading page proposes paper_reading.html both times,
  // although spoken1.html was chosen for it and page1.html for the other.
  const struct {
    UINT id;
    const char* proposed;
    const char* chosen;
  } steps[] = {
      {app::ID_EXPORT_READING_HTML, "paper_reading.html", "spoken1.html"},
      {app::ID_EXPORT_HTML, "paper.html", "page1.html"},
      {app::ID_EXPORT_READING_HTML, "paper_reading.html", "spoken2.html"},
      {app::ID_EXPORT_HTML, "page1.html", "page2.html"},
  };
  // Pages from an earlier run are removed first, so that each step writes to a name that does not
  // exist yet.
  for (const auto& step : steps) fs::remove(root_ / "docs" / step.chosen);
  for (const auto& step : steps) {
    SCOPED_TRACE(step.chosen);
    files_.Choose({(root_ / "docs" / step.chosen).string()});
    boxes_.Answer(IDNO);
    EXPECT_TRUE(Frame().ExecuteCommand(step.id));
    ASSERT_FALSE(files_.Asked().empty());
    // Only the file name is compared, from the latest dialog request; the folder it proposes is
    // not part of this test.
    EXPECT_EQ(fs::path(files_.Asked().back().fileName).filename().string(), step.proposed);
  }
  app::SetHtmlExporter(linked);
}

TEST_F(ExportProgramTest, FailuresAreShownAndSaidAndMarkNothingExported) {
  ui::ScopedFileDialogPresenter fileScope(files_);
  ui::ScopedMessageBoxPresenter boxScope(boxes_);
  shell::ScopedShellBackend shellScope(shell_);
  // The language is fixed before the start because the checks below look for the English wording.
  settings_.WriteProfileString(u"Settings", u"Language", u"English");
  ASSERT_TRUE(Start({document_}));
  ConfirmLatexSetting();
  // A folder that cannot hold the file: a file stands where its folder would be.
  std::ofstream(root_ / "docs" / "blocker") << "x";
  // A path below a plain file can be neither opened nor created as a folder, so each write to
  // blocked / "out.txt" fails.
  const fs::path blocked = root_ / "docs" / "blocker";
  // With AutoCompile at 1 the LaTeX export must still stop at the failed write, with the write
  // error as the last box.
  for (int autoCompile : {0, 1}) {
    settings_.WriteProfileInt(u"Settings", u"AutoCompile", autoCompile);
    for (UINT id : {app::ID_EXPORT_LATEX, app::ID_EXPORT_READABLE_TEX, app::ID_EXPORT_KAMS, app::ID_EXPORT_UBC,
                    app::ID_EXPORT_JBC, app::ID_EXPORT_MATHML}) {
      SCOPED_TRACE(id);
      files_.Choose({(blocked / "out.txt").string()});
      // One OK is queued for each command. That none is pending at the end shows that this command
      // really asked, so the last recorded box is its own and not the one of the command before.
      boxes_.Answer(IDOK);
      const auto before = DocumentState();
      ClearSpoken();
      Frame().ExecuteCommand(id);
      ASSERT_EQ(boxes_.Asked().empty(), false);
      const std::u16string& text = boxes_.Asked().back().text;
      EXPECT_NE(text.find(u"An error occurred while writing the file."), std::u16string::npos);
      bool said = false;
      for (const std::string& spoken : Spoken()) said = said || spoken.find("An error occurred") != std::string::npos;
      EXPECT_TRUE(said);
      EXPECT_EQ(DocumentState(), before);
      // A failed write must not leave the document counted as exported to TeX.
      EXPECT_FALSE(Doc().TexExported());
      EXPECT_EQ(boxes_.PendingAnswers(), 0u);
    }
  }
  // Without an HTML converter: said to be missing.
  const app::HtmlExporter linked = app::SetHtmlExporter(nullptr);
  files_.Choose({(root_ / "docs" / "x.html").string()});
  boxes_.Answer(IDOK);
  Frame().ExecuteCommand(app::ID_EXPORT_HTML);
  app::SetHtmlExporter(linked);
  EXPECT_NE(boxes_.Asked().back().text.find(u"HTML converter is not available"), std::u16string::npos);
}

// Has the signature of the converter seam and throws before writing anything, so the exception
// starts in the middle of a running export command.
int ThrowingHtml(const xml::Document&, const char*, int, int) {
  throw xml::DomError(xml::DomErrorCode::WrongType, "a damaged number");
}

// A command that lets an exception out ends neither the program nor the user's work: the
// failure is shown and said in the interface language, a recovery copy holds the
// unsaved edits, and the document stays open and modified, to be saved as usual.
TEST_F(ExportProgramTest, ACommandThatFailsKeepsTheDocumentOpenAndSaysSo) {
  ui::ScopedFileDialogPresenter fileScope(files_);
  ui::ScopedMessageBoxPresenter boxScope(boxes_);
  shell::ScopedShellBackend shellScope(shell_);
  // Moves the state folder below the test's own root, so the recovery copy is written there and
  // can be found by a known path. It is set before Start and removed at the end.
  setenv("XDG_STATE_HOME", (root_ / "state").c_str(), 1);
  const app::HtmlExporter linked = app::SetHtmlExporter(&ThrowingHtml);
  for (const bool english : {false, true}) {
    SCOPED_TRACE(english ? "English" : "Japanese");
    if (english) settings_.WriteProfileString(u"Settings", u"Language", u"English");
    ASSERT_TRUE(Start({document_}, true));
    // The handler uses app_, so it is taken out again before End closes the program at the bottom
    // of the loop.
    GuardedApplication::SetFailureHandler([this](const std::string&) { app_->OnCommandFailure(); });
    // The word differs for each language because the first pass saves "Held" into the same file
    // the second pass opens. Looking for "Kept" there proves that the new edit was kept, not the
    // old one.
    const std::u16string typed = english ? u"Kept" : u"Held";
    QTest::keyClicks(ShowAndFocus(), QString::fromStdU16String(typed));
    // The typed keys are worked off before the export starts, so the edit is in the document when
    // the command fails.
    win::DispatchWaitingMessages();
    files_.Choose({(root_ / "docs" / "paper.html").string()});
    boxes_.Answer(IDOK);
    ClearSpoken();
    // The command still returns true: it counts as carried out, and the failure is reported
    // through the box and the speech instead.
    EXPECT_TRUE(Frame().ExecuteCommand(app::ID_EXPORT_HTML));
    ASSERT_FALSE(boxes_.Asked().empty());
    const std::u16string told = boxes_.Asked().back().text;
    const std::u16string opening = english ? u"Sayvane could not finish the last command because of an internal error."
                                           : u"内部エラーのため、直前のコマンドを最後まで実行できませんでした。";
    EXPECT_EQ(told.rfind(opening, 0), 0u) << text::Utf16ToUtf8(told);
    bool said = false;
    for (const std::string& spoken : Spoken()) said = said || spoken.find(text::Utf16ToUtf8(opening)) != std::string::npos;
    EXPECT_TRUE(said);
    const fs::path recovery = root_ / "state" / "Brisvale" / "recovery";
    ASSERT_NE(told.find(recovery.u16string()), std::u16string::npos);
    // Everything from the recovery folder to the end of the message is taken as the path of the
    // copy, so the message must end with that path and have nothing behind it.
    const std::string copy = text::Utf16ToUtf8(told.substr(told.find(recovery.u16string())));
    EXPECT_NE(test_support::ReadWholeFile(copy).find(text::Utf16ToUtf8(typed)), std::string::npos);
    EXPECT_TRUE(Doc().IsModified());
    // The document is still open, its edits in it, and saves as usual.
    ASSERT_TRUE(Frame().ExecuteCommand(ID_FILE_SAVE));
    EXPECT_NE(test_support::ReadWholeFile(document_).find(text::Utf16ToUtf8(typed)), std::string::npos);
    GuardedApplication::SetFailureHandler({});
    End();
  }
  app::SetHtmlExporter(linked);
  unsetenv("XDG_STATE_HOME");
}

TEST_F(ExportProgramTest, AFailedCompileShowsItsLogAndSaysWhy) {
  if (shell::FindProgramOnPath(u"platex").empty()) GTEST_SKIP() << "platex is not installed";
  ui::ScopedFileDialogPresenter fileScope(files_);
  ui::ScopedMessageBoxPresenter boxScope(boxes_);
  shell::ScopedShellBackend shellScope(shell_);
  settings_.WriteProfileString(u"Settings", u"Language", u"English");
  ASSERT_TRUE(Start({document_}));
  // The missing package breaks the compile only; the .tex file itself can be written. AutoCompile
  // is not set in this test, which relies on the export going on to compile.
  ConfirmLatexSetting("\\usepackage{no-such-package-anywhere}\n");
  // The leading hyphen and the space are deliberate: passed on as it is, the name could be read as
  // an option or fall into two arguments.
  files_.Choose({(root_ / "docs" / "-broken paper.tex").string()});
  boxes_.Answer(IDOK);
  ClearSpoken();
  Frame().ExecuteCommand(app::ID_EXPORT_LATEX);
  ASSERT_FALSE(boxes_.Asked().empty());
  const std::string box = text::Utf16ToUtf8(boxes_.Asked().back().text);
  EXPECT_NE(box.find("The compilation failed."), std::string::npos) << box;
  // The box must name the cause taken from the TeX run, not just say that it failed.
  EXPECT_NE(box.find("no-such-package-anywhere"), std::string::npos) << box;
  bool said = false;
  for (const std::string& spoken : Spoken()) said = said || spoken.find("The compilation failed.") != std::string::npos;
  EXPECT_TRUE(said);
  // An ASSERT, because the next checks go through the pointer to the log window.
  ASSERT_TRUE(Exports().IsTexLogVisible());
  EXPECT_NE(Exports().TexLog()->Edit()->toPlainText().indexOf(QStringLiteral("no-such-package-anywhere")), -1);
  EXPECT_TRUE(Exports().TexLog()->windowTitle().startsWith(QStringLiteral("LogFile [")));
  // The console shows the run: the name given as "./-broken paper.tex", never as an option.
  const std::string console = Exports().Console()->Runner()->Output();
  EXPECT_NE(console.find("\"./-broken paper.tex\""), std::string::npos) << console;
  EXPECT_FALSE(Doc().TexExported());
}

// An export its conversion switch turned off is offered and names the switch that turns it
// on; the TeX tools are greyed while there is nothing for them to work on.
TEST_F(ExportProgramTest, ATurnedOffExportNamesItsSwitchAndTheTexToolsWaitForTheirFiles) {
  ui::ScopedMessageBoxPresenter boxScope(boxes_);
  settings_.WriteProfileInt(u"Settings", u"ExportJBC", 0);
  settings_.WriteProfileString(u"Settings", u"Language", u"English");
  ASSERT_TRUE(Start({document_}));
  // An Enabled without a value counts as enabled here. The switched-off export has to stay
  // choosable, as only then can its message name the switch.
  EXPECT_TRUE(Frame().Router().Update(app::ID_EXPORT_JBC).Enabled().value_or(true));
  boxes_.Answer(IDOK);
  // No file dialog is scripted in this test: the command is expected to end at the message, before
  // a file name is asked for.
  Frame().ExecuteCommand(app::ID_EXPORT_JBC);
  ASSERT_FALSE(boxes_.Asked().empty());
  EXPECT_EQ(boxes_.Asked().back().text,
            u"\"Japan Braille Code\" is turned off in the conversion settings.\n"
            u"Choose \"Japan Braille Code Export\" in Tools > Conversion Settings to turn it on.");
  EXPECT_FALSE(fs::exists(root_ / "docs" / "paper.bse"));
  // The default of true makes this strict: a tool whose update says nothing about being enabled
  // fails the check, so each has to be greyed explicitly.
  for (unsigned tool : {4001u, 4002u, 4003u, 4004u, 4005u, 4006u})
    EXPECT_FALSE(Frame().Router().Update(tool).Enabled().value_or(true)) << tool << " offered with no TeX file yet";
}

TEST_F(ExportProgramTest, WithoutTeXTheCompileSaysWhatIsMissing) {
  ui::ScopedFileDialogPresenter fileScope(files_);
  ui::ScopedMessageBoxPresenter boxScope(boxes_);
  shell::ScopedShellBackend shellScope(shell_);
  settings_.WriteProfileString(u"Settings", u"Language", u"English");
  // PATH is copied into a string at once, since the pointer from getenv may not outlive the setenv
  // below.
  const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  const fs::path empty = root_ / "empty-bin";
  fs::create_directories(empty);
  setenv("PATH", empty.c_str(), 1);
  // PATH is narrowed to an empty folder only while the program starts, so the test relies on the
  // TeX programs being looked up then. The result is kept and asserted after PATH is restored; an
  // ASSERT on Start itself could leave the test with the empty PATH still set.
  const bool started = Start({document_});
  setenv("PATH", path.c_str(), 1);
  ASSERT_TRUE(started);
  ConfirmLatexSetting();
  files_.Choose({(root_ / "docs" / "paper.tex").string()});
  boxes_.Answer(IDOK);
  const auto before = DocumentState();
  Frame().ExecuteCommand(app::ID_EXPORT_LATEX);
  // The missing TeX stops the compile but not the export: the .tex file is written all the same.
  EXPECT_TRUE(fs::exists(root_ / "docs" / "paper.tex"));
  ASSERT_FALSE(boxes_.Asked().empty());
  EXPECT_NE(boxes_.Asked().back().text.find(u"platex was not found"), std::u16string::npos);
  EXPECT_EQ(DocumentState(), before);
  EXPECT_FALSE(Doc().TexExported());
}

}  // namespace
