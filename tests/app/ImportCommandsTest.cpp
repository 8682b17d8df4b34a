// The import commands in the running program: the LaTeX import asks about unsaved work
// before anything changes and gives an untitled document, so the next save never writes
// over the file that was open; a file the interpreter cannot read is told; the append
// adds another document's body; the test document asks first. The conversion options
// dialog run by its script.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "app/ConvertOptionDialog.h"
#include "app/ImportCommands.h"
#include "app/MemoryAllowance.h"
#include "app/OrvaneEd2Doc.h"
#include "app/OrvaneEd2View.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/text/Encoding.h"
#include "platform/ui/DialogPresenter.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/ScriptedMessageBoxPresenter.h"
#include "platform/ui/UiConstants.h"
#include "platform/win/MessageQueue.h"
#include "tests/app/ProgramFixture.h"

namespace fs = std::filesystem;

namespace {

class ImportCommandsTest : public test_support::ProgramFixture {
 protected:
  ImportCommandsTest() : ProgramFixture("import-commands-") {}

  fs::path WriteTex(const std::string& name, const std::string& text) {
    const fs::path path = root_ / "docs" / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  std::string Body() const {
    return text::Utf16ToUtf8(app_->Document()->Dom().selectSingleNode(std::string_view("/OrvaneDocument/body")).xml());
  }
  // Opens the fixture and changes it without saving.
  std::string OpenChanged() {
    const std::string path = Fixture();
    EXPECT_TRUE(app_->OpenDocumentFile(path));
    app_->Document()->SetModifiedFlag(true);
    return path;
  }

  ui::ScriptedFileDialogPresenter dialogs_;
  ui::ScriptedMessageBoxPresenter boxes_;
};

const std::string kTex =
    "\\documentclass{article}\n\\begin{document}\nThe area is $\\frac{a}{b}$ here.\n\\end{document}\n";

TEST_F(ImportCommandsTest, LatexImportAsksFirstAndGivesAnUntitledDocument) {
  ASSERT_TRUE(Start());
  ui::ScopedFileDialogPresenter dialogScope(dialogs_);
  ui::ScopedMessageBoxPresenter boxScope(boxes_);
  const std::string open = OpenChanged();
  const std::string openBytes = test_support::ReadWholeFile(open);
  const std::string before = Body();
  const fs::path tex = WriteTex("area.tex", kTex);

  // Cancel at the question, which comes before any file is chosen: nothing changes, and
  // no file dialog opens.
  boxes_.Answer(IDCANCEL);
  ASSERT_TRUE(Frame().ExecuteCommand(app::ID_IMPORT_LATEX));
  EXPECT_TRUE(dialogs_.Asked().empty());
  EXPECT_EQ(Body(), before);
  EXPECT_EQ(app_->Document()->GetPathName(), open);
  EXPECT_TRUE(app_->Document()->IsModified());

  // No: the file is chosen, and the import replaces the document, which has no path and is
  // modified; the question is not asked again.
  app_->Settings().WriteProfileInt(u"Settings", u"PageLayout", 1);
  dialogs_.Choose({tex.string()});
  boxes_.Answer(IDNO);
  const std::size_t asked = boxes_.Asked().size();
  ASSERT_TRUE(Frame().ExecuteCommand(app::ID_IMPORT_LATEX));
  EXPECT_EQ(boxes_.Asked().size(), asked + 1);
  EXPECT_NE(Body().find("The area is "), std::string::npos) << Body();
  EXPECT_NE(Body().find("frac"), std::string::npos) << Body();
  EXPECT_TRUE(app_->Document()->GetPathName().empty());
  EXPECT_TRUE(app_->Document()->IsModified());
  EXPECT_EQ(app_->Settings().GetProfileInt(u"Settings", u"PageLayout", 1), 0u);
  const xml::Node preamble =
      app_->Document()->Dom().selectSingleNode(std::string_view("/OrvaneDocument/head/texsetting/preamble"));
  ASSERT_TRUE(preamble);
  EXPECT_NE(text::Utf16ToUtf8(preamble.text()).find("\\documentclass{article}"), std::string::npos);

  // The next save asks where to write: the page that was open is never written over.
  const fs::path saved = root_ / "docs" / "area.oml";
  SetSavePathAsker([saved](const std::string&) { return std::optional<std::string>(saved.string()); });
  ASSERT_TRUE(Frame().ExecuteCommand(ID_FILE_SAVE));
  SetSavePathAsker({});
  EXPECT_TRUE(fs::exists(saved));
  EXPECT_EQ(test_support::ReadWholeFile(open), openBytes);
  EXPECT_TRUE(boxes_.Failures().empty());
}

TEST_F(ImportCommandsTest, LatexWithoutPreambleHasNoTexSetting) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(app::ImportLatexFile(*app_, WriteTex("bare.tex", "Just text and $x^2$.\n").string()));
  EXPECT_FALSE(app_->Document()->Dom().selectSingleNode(std::string_view("/OrvaneDocument/head/texsetting")));
  EXPECT_NE(Body().find("Just text and"), std::string::npos);
}

// The interpreter says nothing of a file it cannot read: the program tells it, in the
// interface's language, aloud and in a box, and the document stays.
TEST_F(ImportCommandsTest, UnreadableLatexFileIsTold) {
  ASSERT_TRUE(Start());
  ui::ScopedMessageBoxPresenter boxScope(boxes_);
  const std::string open = OpenChanged();
  const std::string before = Body();
  ClearSpoken();
  boxes_.Answer(IDOK);
  EXPECT_FALSE(app::ImportLatexFile(*app_, (root_ / "docs" / "missing.tex").string()));
  ASSERT_EQ(boxes_.Asked().size(), 1u);
  EXPECT_NE(text::Utf16ToUtf8(boxes_.Asked()[0].text).find("missing.tex"), std::string::npos);
  EXPECT_NE(text::Utf16ToUtf8(boxes_.Asked()[0].text).find("読み込めませんでした"), std::string::npos);
  bool heard = false;
  for (const std::string& said : Spoken()) heard = heard || said.find("missing.tex") != std::string::npos;
  EXPECT_TRUE(heard);
  EXPECT_EQ(Body(), before);
  EXPECT_EQ(app_->Document()->GetPathName(), open);
}

// A file the free memory could not hold is refused before any of it is read, with the
// memory it would need and the memory free, and the open document stays as it was; with
// enough memory free the same file opens.
TEST_F(ImportCommandsTest, AFileTooLargeForTheFreeMemoryIsRefusedBeforeItIsRead) {
  ASSERT_TRUE(Start());
  ui::ScopedMessageBoxPresenter boxScope(boxes_);
  const std::string open = OpenChanged();
  const std::string before = Body();
  const std::string tex = WriteTex("big.tex", kTex).string();
  std::optional<app::ScopedAvailableMemory> free;
  free.emplace(std::uint64_t{64} << 20);
  const struct {
    const char* name;
    bool asksToSave;
    std::function<bool()> run;
  } commands[] = {
      {"big.tex", false, [&] { return app::ImportLatexFile(*app_, tex); }},
      {"other.oml", true, [&] { return app_->OpenDocumentFile(Fixture("other.oml")); }},
      {"other.oml", false, [&] { return app::AppendDocumentFile(*app_, Fixture("other.oml")); }},
  };
  for (const auto& command : commands) {
    SCOPED_TRACE(command.name);
    if (command.asksToSave) boxes_.Answer(IDNO);
    boxes_.Answer(IDOK);
    ClearSpoken();
    EXPECT_FALSE(command.run());
    ASSERT_FALSE(boxes_.Asked().empty());
    const std::string told = text::Utf16ToUtf8(boxes_.Asked().back().text);
    EXPECT_NE(told.find(std::string("ファイル「") + command.name + "」は大きすぎるため"), std::string::npos) << told;
    EXPECT_NE(told.find("64 MB"), std::string::npos) << told;
    bool heard = false;
    for (const std::string& said : Spoken()) heard = heard || said.find("大きすぎる") != std::string::npos;
    EXPECT_TRUE(heard);
    EXPECT_EQ(Body(), before);
    EXPECT_EQ(app_->Document()->GetPathName(), open);
  }
  free.emplace(std::uint64_t{64} << 30);
  boxes_.Answer(IDNO);  // the changed document is not saved
  EXPECT_TRUE(app::ImportLatexFile(*app_, tex));
  free.reset();
  EXPECT_TRUE(app::AvailableMemory().has_value()) << "this machine tells its free memory";
}

// A formula nested deeper than the interpreter follows is imported with the rest kept as
// TeX, and the user is told so after hearing the import, aloud and in a warning box.
TEST_F(ImportCommandsTest, LatexNestedPastTheLimitIsTold) {
  ASSERT_TRUE(Start());
  ui::ScopedMessageBoxPresenter boxScope(boxes_);
  std::string nested = "\\[";
  for (int i = 0; i < 100; ++i) nested += "\\frac{1}{";
  nested += "x" + std::string(100, '}') + "\\]\n";
  ClearSpoken();
  boxes_.Answer(IDOK);
  ASSERT_TRUE(app::ImportLatexFile(*app_, WriteTex("nested.tex", nested).string()));
  const std::string notice = "数式の入れ子が深すぎます。63段目から先はTeXのソースのまま残しています。";
  ASSERT_EQ(boxes_.Asked().size(), 1u);
  EXPECT_EQ(text::Utf16ToUtf8(boxes_.Asked()[0].text), notice);
  EXPECT_NE(boxes_.Asked()[0].type & MB_ICONWARNING, 0u);
  const std::vector<std::string> said = Spoken();
  const auto imported = std::find(said.begin(), said.end(), "nested.tex を読み込みました");
  ASSERT_NE(imported, said.end());
  // The box is said as it opens, its button after its text.
  EXPECT_NE(std::find_if(imported, said.end(), [&](const std::string& s) { return s.rfind(notice, 0) == 0; }),
            said.end());
}

TEST_F(ImportCommandsTest, AppendAddsTheBodyAndAnEmptyBodyChangesNothing) {
  ASSERT_TRUE(Start());
  ui::ScopedMessageBoxPresenter boxScope(boxes_);
  const std::string path = Fixture();
  ASSERT_TRUE(app_->OpenDocumentFile(path));
  const fs::path extra = root_ / "docs" / "extra.oml";
  std::ofstream(extra, std::ios::binary)
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><OrvaneDocument version=\"2.6\"><head/><body>"
         "<p>appended line one</p><p>appended <mblock><munit>y</munit></mblock> two</p></body></OrvaneDocument>";
  const fs::path empty = root_ / "docs" / "empty.oml";
  std::ofstream(empty, std::ios::binary)
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><OrvaneDocument version=\"2.6\"><head/><body/></OrvaneDocument>";

  const std::string before = Body();
  EXPECT_FALSE(app::AppendDocumentFile(*app_, empty.string()));
  EXPECT_EQ(Body(), before);
  EXPECT_FALSE(app_->Document()->IsModified());

  ASSERT_TRUE(app::AppendDocumentFile(*app_, extra.string()));
  const std::string after = Body();
  EXPECT_EQ(after.find(before.substr(0, before.size() - std::string("</body>").size())), 0u);
  EXPECT_LT(after.find("appended line one"), after.find("appended <mblock>"));
  EXPECT_NE(after.find("<p>appended <mblock><munit>y</munit></mblock> two</p></body>"), std::string::npos) << after;
  EXPECT_TRUE(app_->Document()->IsModified());
  EXPECT_EQ(app_->Document()->GetPathName(), path);
}

// The test document replaces the open one: unsaved work is asked about first.
TEST_F(ImportCommandsTest, TestDocumentAsksAboutUnsavedWork) {
  ASSERT_TRUE(Start());
  ui::ScopedMessageBoxPresenter boxScope(boxes_);
  const std::string open = OpenChanged();
  const std::string before = Body();
  boxes_.Answer(IDCANCEL);
  ASSERT_TRUE(Frame().ExecuteCommand(app::ID_TEST_PATTERN_DOCUMENT));
  ASSERT_EQ(boxes_.Asked().size(), 1u);
  EXPECT_EQ(Body(), before);
  EXPECT_EQ(app_->Document()->GetPathName(), open);

  boxes_.Answer(IDNO);
  ASSERT_TRUE(Frame().ExecuteCommand(app::ID_TEST_PATTERN_DOCUMENT));
  EXPECT_NE(Body(), before);
  EXPECT_TRUE(app_->Document()->GetPathName().empty());
  EXPECT_TRUE(boxes_.Failures().empty());
}

// The standard font: the face and size chosen in the dialog become the control's, and the
// document is changed; the same choice again changes nothing.
TEST_F(ImportCommandsTest, StandardFontAppliesTheChoice) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(app_->OpenDocumentFile(Fixture()));
  ui::ScriptedDialogPresenter dialogs;
  ui::ScopedDialogPresenter dialogScope(dialogs);
  std::u16string chosen;
  dialogs.Expect([&chosen](ui::DialogRunner& run) {
    ASSERT_GT(run.Item(8502).Count(), 0);
    chosen = run.Item(8502).ItemText(0);
    run.Select(8502, 0).Type(8503, u"20pt").Click(IDOK);
  });
  ASSERT_TRUE(Frame().ExecuteCommand(app::ID_STANDARD_FONT));
  EXPECT_TRUE(dialogs.Failures().empty());
  char face[256] = {};
  EXPECT_EQ(LOWORD(SendMessageW(Control(), QLM_GETFONT, sizeof face, reinterpret_cast<LPARAM>(face))), 20);
  EXPECT_EQ(text::Utf8ToUtf16(face), chosen);
  EXPECT_TRUE(app_->Document()->IsModified());

  app_->Document()->SetModifiedFlag(false);
  dialogs.Expect([](ui::DialogRunner& run) { run.Click(IDOK); });
  ASSERT_TRUE(Frame().ExecuteCommand(app::ID_STANDARD_FONT));
  EXPECT_FALSE(app_->Document()->IsModified());

  // A face this system lacks is no entry of the list: 24 pt and OK change the size alone,
  // keep the face, and say what is in force.
  SendMessageW(Control(), QLM_SETFONT, 12, reinterpret_cast<LPARAM>("No Such Face"));
  ClearSpoken();
  dialogs.Expect([](ui::DialogRunner& run) {
    EXPECT_LT(run.Item(8502).CurSel(), 0);
    run.Type(8503, u"24pt").Click(IDOK);
  });
  ASSERT_TRUE(Frame().ExecuteCommand(app::ID_STANDARD_FONT));
  EXPECT_TRUE(dialogs.Failures().empty());
  EXPECT_EQ(LOWORD(SendMessageW(Control(), QLM_GETFONT, sizeof face, reinterpret_cast<LPARAM>(face))), 24);
  EXPECT_STREQ(face, "No Such Face");
  bool heard = false;
  for (const std::string& said : Spoken()) heard = heard || said.find("No Such Face 24 pt") != std::string::npos;
  EXPECT_TRUE(heard);
}

// The MathML import: the file read whole before anything is asked; an untitled,
// changed document with the formulas and the text around them; a file that is not
// well-formed is told with its line, and the open document stays.
TEST_F(ImportCommandsTest, MathmlImportGivesAnUntitledDocumentAndBadFilesAreTold) {
  ASSERT_TRUE(Start());
  ui::ScopedFileDialogPresenter dialogScope(dialogs_);
  ui::ScopedMessageBoxPresenter boxScope(boxes_);
  EXPECT_EQ(Frame().Router().Update(static_cast<int>(app::ID_IMPORT_MATHML)).Enabled(), std::optional<bool>(true));
  const std::string open = OpenChanged();
  const std::string before = Body();

  const fs::path bad = WriteTex("bad.mml", "<math>\n<mfrac><mi>a</mi>\n</math>\n");
  ClearSpoken();
  boxes_.Answer(IDOK);
  EXPECT_FALSE(app::ImportMathmlFile(*app_, bad.string()));
  ASSERT_EQ(boxes_.Asked().size(), 1u);
  const std::string told = text::Utf16ToUtf8(boxes_.Asked()[0].text);
  EXPECT_NE(told.find("bad.mml"), std::string::npos) << told;
  EXPECT_NE(told.find("4 行目"), std::string::npos) << told;
  EXPECT_EQ(Body(), before);
  EXPECT_EQ(app_->Document()->GetPathName(), open);

  const fs::path good = WriteTex("area.mml",
                                 "<math xmlns=\"http://www.w3.org/1998/Math/MathML\"><mfrac><mi>a</mi><mi>b</mi>"
                                 "</mfrac></math>");
  dialogs_.Choose({good.string()});
  boxes_.Answer(IDNO);  // the unsaved changes are not saved
  ASSERT_TRUE(Frame().ExecuteCommand(app::ID_IMPORT_MATHML));
  EXPECT_NE(Body().find("<munit entity=\"1\">frac<mlink type=\"upper\"><munit>a</munit>"), std::string::npos) << Body();
  EXPECT_EQ(app_->Document()->GetPathName(), "");
  EXPECT_TRUE(app_->Document()->IsModified());
  bool heard = false;
  for (const std::string& said : Spoken()) heard = heard || said.find("area.mml") != std::string::npos;
  EXPECT_TRUE(heard);
}

// The page frame on and off: the menu items' checks follow the mode, the settings are
// kept, showing it re-creates the view once, and a second command does nothing.
TEST_F(ImportCommandsTest, PageFrameOnAndOffFollowTheModeAndActOnce) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(app_->OpenDocumentFile(Fixture()));
  COrvaneEd2Doc& document = *app_->Document();
  ASSERT_FALSE(document.Wysiwyg());
  const auto checked = [this](unsigned id) {
    return Frame().Router().Update(static_cast<int>(id)).Check().value_or(-1) == BST_CHECKED;
  };
  EXPECT_FALSE(checked(app::ID_SHOW_PAGE_FRAME));
  EXPECT_TRUE(checked(app::ID_HIDE_PAGE_FRAME));
  document.SetModifiedFlag(false);

  const COrvaneEd2View* first = Frame().GetActiveView();
  ASSERT_TRUE(Frame().ExecuteCommand(app::ID_SHOW_PAGE_FRAME));
  EXPECT_TRUE(document.Wysiwyg());
  EXPECT_TRUE(document.IsModified());
  EXPECT_EQ(app_->Settings().GetProfileInt(u"Settings", u"PageLayout", 0), 1u);
  EXPECT_EQ(app_->Settings().GetProfileInt(u"TexSettings", u"WYSIWYG", 0), 1u);
  const COrvaneEd2View* second = Frame().GetActiveView();
  EXPECT_NE(second, first);
  EXPECT_TRUE(checked(app::ID_SHOW_PAGE_FRAME));
  EXPECT_FALSE(checked(app::ID_HIDE_PAGE_FRAME));
  ASSERT_TRUE(Frame().ExecuteCommand(app::ID_SHOW_PAGE_FRAME));
  EXPECT_EQ(Frame().GetActiveView(), second);

  document.SetModifiedFlag(false);
  ASSERT_TRUE(Frame().ExecuteCommand(app::ID_HIDE_PAGE_FRAME));
  EXPECT_FALSE(document.Wysiwyg());
  EXPECT_TRUE(document.IsModified());
  EXPECT_EQ(app_->Settings().GetProfileInt(u"Settings", u"PageLayout", 1), 0u);
  EXPECT_FALSE(checked(app::ID_SHOW_PAGE_FRAME));
  document.SetModifiedFlag(false);
  ASSERT_TRUE(Frame().ExecuteCommand(app::ID_HIDE_PAGE_FRAME));
  EXPECT_FALSE(document.IsModified());

  // The option page's switch marks the document changed even when nothing changed.
  document.SetPageFrameVisible(false);
  EXPECT_TRUE(document.IsModified());
}

// The format settings open the preamble settings' LaTeX output option dialog.
TEST_F(ImportCommandsTest, FormatSettingsOpenTheLatexOutputOptions) {
  ASSERT_TRUE(Start());
  ui::ScriptedDialogPresenter dialogs;
  ui::ScopedDialogPresenter dialogScope(dialogs);
  dialogs.Expect([](ui::DialogRunner& run) { run.Click(IDCANCEL); });
  ASSERT_TRUE(Frame().ExecuteCommand(app::ID_LATEX_FORMAT_SETTINGS));
  EXPECT_TRUE(dialogs.Failures().empty());
  EXPECT_EQ(dialogs.PendingScripts(), 0u);
}

// Without the OCR library the page image cannot open and its command stays disabled;
// with a window maker bound the command alternates between opening and closing it, and
// a window the user closed is forgotten.
TEST_F(ImportCommandsTest, PageImageWindowNeedsItsLibrary) {
  ASSERT_TRUE(Start());
  COrvaneEd2Doc& document = *app_->Document();
  EXPECT_EQ(Frame().Router().Update(static_cast<int>(app::ID_SHOW_ORIGINAL_IMAGE)).Enabled(),
            std::optional<bool>(false));
  EXPECT_FALSE(document.ShowOriginalImageWindow(true));
  EXPECT_FALSE(document.ShowOriginalImageWindow(false));
  EXPECT_FALSE(document.ImageWindowOpen());

  static int made = 0;
  WNDCLASSEXW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"PageImageStub";
  RegisterClassExW(&wc);
  COrvaneEd2Doc::ImageViewEntries entries;
  entries.createImageViewWindow = [](HWND, DWORD) -> HWND {
    ++made;
    return CreateWindowExW(0, u"PageImageStub", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  };
  COrvaneEd2Doc::SetImageViewEntries(entries);
  document.OnShowOriginalImage();
  EXPECT_TRUE(document.ImageWindowOpen());
  EXPECT_EQ(made, 1);
  document.OnShowOriginalImage();
  EXPECT_FALSE(document.ImageWindowOpen());
  EXPECT_TRUE(document.ShowOriginalImageWindow(true));
  COrvaneEd2Doc::SetImageViewEntries({});
  EXPECT_TRUE(document.ShowOriginalImageWindow(false));
  // The presentation window is absent: its command does nothing and keeps no interval.
  document.OnPresentationWindow(nullptr, false);
  EXPECT_EQ(Frame().Router().Update(static_cast<int>(app::ID_PRESENTATION_WINDOW)).Enabled(),
            std::optional<bool>(false));
}

// ---- the conversion options dialog

class ConvertOptionDialogTest : public test_support::ProgramFixture {
 protected:
  ConvertOptionDialogTest() : ProgramFixture("convert-options-") {}
  int Stored(const char16_t* name) { return static_cast<int>(settings_.GetProfileInt(u"Settings", name, -1)); }
};

TEST_F(ConvertOptionDialogTest, ClicksToggleAvailableOptionsAndOkWritesThem) {
  settings_.WriteProfileInt(u"Settings", u"PmlSupport", 1);
  CConvertOptionDlg dialog(nullptr, settings_, {});
  ui::DialogRunner run(dialog);
  // Without the recognition library its file import is unavailable: a click changes nothing.
  EXPECT_EQ(run.Item(2102).Check(), BST_INDETERMINATE);
  EXPECT_FALSE(run.Item(IDOK).IsEnabled());
  run.Click(2102);
  EXPECT_EQ(run.Item(2102).Check(), BST_INDETERMINATE);
  EXPECT_FALSE(run.Item(IDOK).IsEnabled());
  // An available option toggles, and OK becomes possible.
  EXPECT_EQ(run.Item(2314).Check(), BST_CHECKED);
  run.Click(2314);
  EXPECT_EQ(run.Item(2314).Check(), BST_UNCHECKED);
  EXPECT_TRUE(run.Item(IDOK).IsEnabled());
  run.Click(2314).Click(2314).Click(2106);
  EXPECT_EQ(run.Item(2106).Check(), BST_CHECKED);
  // The braille options are carried without being offered.
  EXPECT_FALSE(run.Item(2311).IsVisible());
  EXPECT_TRUE(dialog.UnnamedItems().empty());
  run.Click(IDOK);
  ASSERT_TRUE(run.Ended());
  EXPECT_EQ(run.Result(), IDOK);
  EXPECT_EQ(Stored(u"ExportTEX"), 0);
  EXPECT_EQ(Stored(u"ImpImageArea"), 1);
  EXPECT_EQ(Stored(u"ImportPML"), -1);  // unavailable: never written
  EXPECT_EQ(Stored(u"UBCGrade2"), -1);  // unavailable while UBC is off
}

TEST_F(ConvertOptionDialogTest, OkWithoutAChangeIsCancel) {
  CConvertOptionDlg dialog(nullptr, settings_, {});
  ui::DialogRunner run(dialog);
  dialog.SendCommand(IDOK, BN_CLICKED);
  ASSERT_TRUE(run.Ended());
  EXPECT_EQ(run.Result(), IDCANCEL);
  EXPECT_EQ(Stored(u"ImportTEX"), -1);
}

}  // namespace
