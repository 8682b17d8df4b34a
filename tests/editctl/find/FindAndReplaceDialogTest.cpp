// The find and replace dialog run by the scripted runner over an edit control: its
// layout in both modes and when widened, the display mode of a one-character formula,
// the style check box, a selection as the first pattern, the settings kept as Unicode
// however it closes, Replace All as one undo step, the runner's answer, and sections
// never loaded over unsaved edits without asking.
#include <gtest/gtest.h>

#include <QPushButton>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <system_error>

#include <unistd.h>

#include "editctl/base/FrameUi.h"
#include "editctl/base/UiLanguage.h"
#include "editctl/find/FindAndReplaceDialog.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ScriptedMessageBoxPresenter.h"
#include "tests/editctl/window/EditControlFixture.h"

namespace {

namespace fs = std::filesystem;
using namespace find_replace;
using ui::DialogRunner;

constexpr char16_t kSection[] = u"SETTINGS\\FindAndReplace";

class FindAndReplaceDialogTest : public EditControlFixture {
 protected:
  void SetUp() override {
    EditControlFixture::SetUp();
    // One folder per process: the suite also runs at twice the scale beside itself, and a
    // shared folder let one run's saved search texts into the other's dialogs.
    folder_ = fs::path(SAYVANE_TEST_OUTPUT_DIR) / ("find-replace-dialog-" + std::to_string(getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    ResetFrameUi(folder_);
    SetJapaneseUiOverride(false);
  }
  void TearDown() override {
    SetJapaneseUiOverride(std::nullopt);
    EditControlFixture::TearDown();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  static void Insert(HWND editor, const std::string& paragraph) {
    xml::Document doc;
    ASSERT_TRUE(doc.loadXML(paragraph));
    const xml::Node node = doc.documentElement();
    SendMessageW(editor, QLM_INSERTMARKUP, 0, reinterpret_cast<LPARAM>(&node));
  }
  static HWND Editor(const CEditCtrl* control) { return control != nullptr ? control->hwnd : nullptr; }
  // The first paragraph of a control's document, as markup.
  static std::string FirstParagraph(CEditCtrl* control) {
    xml::Node body;
    EXPECT_EQ(WriteBodyText(control->lines, body), kBodyWritten);
    for (xml::Node p = body.firstChild(); !p.isNull(); p = p.nextSibling()) {
      if (p.nodeType() == xml::NodeType::Element) return text::Utf16ToUtf8(p.xml());
    }
    return {};
  }
  static std::u16string Setting(const char16_t* key) { return FrameUi().profile.GetProfileString(kSection, key, u""); }
  // The host's answers to the section questions; each question asked is counted.
  void HostAnswers(LRESULT hasNext, LRESULT bottomEdge) {
    wintest::TheRecorder().on[WM_NOTIFY] = [this, hasNext, bottomEdge](HWND, UINT, WPARAM, LPARAM l) -> LRESULT {
      const auto* header = reinterpret_cast<const NMHDR*>(l);
      if (header->code == QLN_HASNEXTSECTION) {
        ++hasNextAsked_;
        return hasNext;
      }
      if (header->code == QLN_BOTTOMEDGE) {
        ++bottomEdgeAsked_;
        return bottomEdge;
      }
      return 0;
    };
  }

  fs::path folder_;
  ui::ScriptedMessageBoxPresenter boxes_;
  int hasNextAsked_ = 0;
  int bottomEdgeAsked_ = 0;
};

TEST_F(FindAndReplaceDialogTest, FindModeShowsOnlyTheSourceAndIsShorter) {
  Load("<p>abc</p>");
  CFindAndReplaceDialog replace(false, nullptr, c_);
  DialogRunner replaceRun(replace);
  CFindAndReplaceDialog find(true, nullptr, c_);
  DialogRunner run(find);
  for (int id :
       std::initializer_list<int>{kIdSourceLabel, kIdSourceToolbar, kIdSource, kIdStyleCheck, kIdFind, IDCANCEL}) {
    EXPECT_TRUE(run.Item(id).IsVisible()) << id;
  }
  for (int id : std::initializer_list<int>{kIdDestinationLabel, kIdDestinationToolbar, kIdDestination, kIdNext,
                                           kIdReplace, kIdReplaceNext, kIdReplaceAll, IDOK}) {
    EXPECT_FALSE(run.Item(id).IsVisible()) << id;
  }
  const RECT source = run.Item(kIdSource).Rect();
  EXPECT_EQ(run.Item(kIdStyleCheck).Rect().top, source.bottom + 4);
  EXPECT_LT(find.height(), replace.height());
  EXPECT_EQ(find.Caption(), u"Find");
  EXPECT_EQ(replace.Caption(), u"Replace");
  for (int id : std::initializer_list<int>{kIdNext, kIdReplaceNext, kIdReplaceAll, IDCANCEL})
    EXPECT_TRUE(replaceRun.Item(id).IsVisible()) << id;
  EXPECT_FALSE(replaceRun.Item(kIdFind).IsVisible());
  EXPECT_TRUE(find.UnnamedItems().empty());
  EXPECT_TRUE(replace.UnnamedItems().empty());
}

// Every format button of both tool rows is shown whole in both languages and both modes,
// the input modes of the focused field's row with their access keys,
// inside the dialog and wide enough for its whole label (the suite runs again at twice the
// scale).
TEST_F(FindAndReplaceDialogTest, EveryFormatButtonIsWholeAndNamed) {
  Load("<p>abc</p>");
  struct Tool {
    int offset;
    const char16_t *japanese;
    const char16_t *english;
  };
  const Tool tools[] = {{kToolText, u"テキスト", u"Text"},        {kToolMath, u"数式", u"Math"},
                        {kToolChemical, u"化学式", u"Chemical"},  {kToolTex, u"TeX入力", u"TeX"},
                        {kToolSuperscript, u"上付き", u"Superscript"}, {kToolSubscript, u"下付き", u"Subscript"},
                        {kToolItalic, u"斜体", u"Italic"},        {kToolBold, u"太字", u"Bold"},
                        {kToolUnderline, u"下線", u"Underline"},  {kToolStrike, u"取り消し線", u"Strike-out"}};
  for (const bool japanese : {true, false}) {
    SetJapaneseUiOverride(japanese);
    for (const bool findMode : {true, false}) {
      CFindAndReplaceDialog dialog(findMode, nullptr, c_);
      DialogRunner run(dialog);
      run.SetCheck(kIdStyleCheck, BST_UNCHECKED);  // styles checked: the style row shows
      dialog.show();
      const QRect inside = dialog.rect();
      for (const int base : {kSourceToolbarBase, kSourceToolbarBase + kDestinationToolbarOffset}) {
        if (findMode && base != kSourceToolbarBase) continue;
        for (const Tool &tool : tools) {
          const auto *button = qobject_cast<QPushButton *>(run.Item(base + tool.offset).Widget());
          ASSERT_NE(button, nullptr) << base + tool.offset;
          const std::string where = std::to_string(base + tool.offset) + (japanese ? " ja" : " en");
          EXPECT_TRUE(button->isVisibleTo(&dialog)) << where;
          // The source's Text and Math buttons carry the access keys while no field has the focus.
          std::u16string text = japanese ? tool.japanese : tool.english;
          if (base == kSourceToolbarBase && (tool.offset == kToolText || tool.offset == kToolMath))
            text = japanese ? text + (tool.offset == kToolText ? u"(&T)" : u"(&M)") : u"&" + text;
          EXPECT_EQ(button->text().toStdU16String(), text) << where;
          const QRect place(button->mapTo(&dialog, QPoint(0, 0)), button->size());
          EXPECT_TRUE(inside.contains(place)) << where;
          EXPECT_GE(button->width(), button->sizeHint().width()) << where << ": the label is cut";
          EXPECT_GE(button->height(), button->fontMetrics().height()) << where;
        }
      }
      dialog.hide();
    }
  }
}

TEST_F(FindAndReplaceDialogTest, WideningStretchesTheFieldsAndMovesTheButtons) {
  Load("<p>abc</p>");
  CFindAndReplaceDialog dialog(false, nullptr, c_);
  DialogRunner run(dialog);
  const RECT source = run.Item(kIdSource).Rect();
  const RECT toolbar = run.Item(kIdDestinationToolbar).Rect();
  const RECT next = run.Item(kIdNext).Rect();
  const int height = dialog.height();
  EXPECT_EQ(dialog.maximumHeight(), height);
  dialog.show();  // a hidden widget hears of its new size only when shown
  dialog.resize(dialog.width() + 50, height);
  EXPECT_EQ(run.Item(kIdSource).Rect().right, source.right + 50);
  EXPECT_EQ(run.Item(kIdSource).Rect().left, source.left);
  EXPECT_EQ(run.Item(kIdDestinationToolbar).Rect().right, toolbar.right + 50);
  EXPECT_EQ(run.Item(kIdNext).Rect().left, next.left + 50);
  EXPECT_EQ(run.Item(kIdNext).Rect().right - run.Item(kIdNext).Rect().left, next.right - next.left);
  dialog.resize(dialog.width(), height + 40);
  EXPECT_EQ(dialog.height(), height) << "the height stays";
  dialog.hide();
}

TEST_F(FindAndReplaceDialogTest, OneMathCharacterSwitchesTheDisplayMode) {
  Load("<p>abc</p>");
  CFindAndReplaceDialog dialog(true, nullptr, c_);
  DialogRunner run(dialog);
  EXPECT_EQ(dialog.StatusText(), u"Finds text and formulas.");
  Insert(Editor(dialog.SourceControl()), "<p><mblock><munit>x</munit></mblock></p>");
  dialog.UpdateModeDisplay();
  EXPECT_EQ(dialog.Caption(), u"Find (One Formula Character)");
  EXPECT_EQ(dialog.StatusText(), u"Finds one formula character.");
  EXPECT_EQ(dialog.DisplayMode(), 1);
  // A superscript on it: no longer one plain character.
  Load("<p>abc</p>");
  xml::Document doc;
  ASSERT_TRUE(doc.loadXML(
      "<OrvaneDocument><head/><body><p><mblock><munit>x<mlink type=\"rsup\"><munit>2</munit></mlink></munit>"
      "</mblock></p></body></OrvaneDocument>"));
  const xml::Node node = doc.asNode();
  SendMessageW(Editor(dialog.SourceControl()), QLM_LOADDOCUMENT, 0, reinterpret_cast<LPARAM>(&node));
  dialog.UpdateModeDisplay();
  EXPECT_EQ(dialog.Caption(), u"Find");
  EXPECT_EQ(dialog.DisplayMode(), 0);
}

TEST_F(FindAndReplaceDialogTest, TheStyleCheckHidesAndBringsBackTheStyleButtons) {
  Load("<p>abc</p>");
  CFindAndReplaceDialog dialog(false, nullptr, c_);
  DialogRunner run(dialog);
  const int styleButtons[] = {1828, 1829, 1830, 1831, 1858, 1859, 1860, 1861};
  run.SetCheck(kIdStyleCheck, BST_CHECKED);
  EXPECT_FALSE(dialog.Engine()->stylesChecked);
  for (int id : styleButtons) EXPECT_FALSE(run.Item(id).IsVisible()) << id;
  run.SetCheck(kIdStyleCheck, BST_UNCHECKED);
  EXPECT_TRUE(dialog.Engine()->stylesChecked);
  for (int id : styleButtons) {
    EXPECT_TRUE(run.Item(id).IsVisible()) << id;
    EXPECT_TRUE(run.Item(id).IsEnabled()) << id;
  }
}

TEST_F(FindAndReplaceDialogTest, ASelectionBecomesThePatternAndIsFoundFirst) {
  Load("<p>xab ab</p>");
  c_->SetSelection(Node(0, 3), Node(0, 1), 0, 0);
  ui::ScopedMessageBoxPresenter scoped(boxes_);
  CFindAndReplaceDialog dialog(true, nullptr, c_);
  DialogRunner run(dialog);
  EXPECT_EQ(dialog.Engine()->PatternLength(), 2);
  EXPECT_EQ(c_->GetSelectionStart(), c_->GetSelectionEnd()) << "the selection collapses to its start";
  run.Click(kIdFind);
  EXPECT_EQ(c_->GetSelectionStart(), Node(0, 1));
  EXPECT_EQ(c_->GetSelectionEnd(), Node(0, 3));
  run.Click(kIdFind);
  EXPECT_EQ(c_->GetSelectionStart(), Node(0, 4));
  boxes_.Answer(IDOK);
  // The end: the finished message, after which the dialog stays open, so that the keys
  // after the message's OK reach the dialog and never the document.
  run.Click(kIdFind);
  EXPECT_FALSE(run.Ended());
  ASSERT_EQ(boxes_.Asked().size(), 1u);
  EXPECT_EQ(boxes_.Asked()[0].text, u"Find and replace has finished.");
  EXPECT_FALSE(dialog.Replaced());
  EXPECT_EQ(SendMessageW(control_, EM_GETMODIFY, 0, 0), 0) << "a search changes nothing";
}

TEST_F(FindAndReplaceDialogTest, CancelKeepsTheTextsAsUnicode) {
  Load("<p>abc</p>");
  {
    CFindAndReplaceDialog dialog(false, nullptr, c_);
    DialogRunner run(dialog);
    // ğ and 𝑥 have no place in the ANSI code page.
    Insert(Editor(dialog.SourceControl()), "<p>日本ğ𝑥</p>");
    Insert(Editor(dialog.DestinationControl()), "<p>ß</p>");
    run.SetCheck(kIdStyleCheck, BST_UNCHECKED);
    run.Click(IDCANCEL);
    EXPECT_EQ(run.Result(), IDCANCEL);
  }
  EXPECT_NE(Setting(u"Source").find(u"&#x65E5;"), std::u16string::npos) << text::Utf16ToUtf8(Setting(u"Source"));
  EXPECT_EQ(FrameUi().profile.GetProfileInt(kSection, u"StyleCheck", -1), 1u);
  // The next opening shows them again, character for character.
  CFindAndReplaceDialog again(false, nullptr, c_);
  DialogRunner run(again);
  EXPECT_EQ(FirstParagraph(again.SourceControl()), "<p>日本ğ𝑥</p>");
  EXPECT_EQ(FirstParagraph(again.DestinationControl()), "<p>ß</p>");
  // The search text opens selected: what is typed (F3, then a new word) replaces it.
  CEditCtrl* source = again.SourceControl();
  EXPECT_EQ(source->GetSelectionStart(), source->lines.GetItem(0)->GetFlatNode(0));
  EXPECT_EQ(source->GetSelectionEnd(), source->lines.GetItem(0)->GetFlatNode(4)) << "the whole text, to its line end";
  EXPECT_TRUE(again.Engine()->stylesChecked);
}

TEST_F(FindAndReplaceDialogTest, ReplaceAllIsOneUndoStepAndTheRunnerReportsIt) {
  Load("<p>the cat and the dog</p><p>the end</p>");
  c_->undoManager.ClearAll();
  ui::ScopedMessageBoxPresenter scoped(boxes_);
  CFindAndReplaceDialog dialog(false, nullptr, c_);
  DialogRunner run(dialog);
  Insert(Editor(dialog.SourceControl()), "<p>the</p>");
  Insert(Editor(dialog.DestinationControl()), "<p>a</p>");
  boxes_.Answer(IDOK);
  run.Click(kIdReplaceAll);
  EXPECT_FALSE(run.Ended()) << "the dialog stays open after the finished message";
  EXPECT_EQ(Document(), "<p>a cat and a dog</p>|<p>a end</p>");
  EXPECT_TRUE(dialog.Replaced());
  ASSERT_TRUE(c_->undoManager.Undo());
  EXPECT_EQ(Document(), "<p>the cat and the dog</p>|<p>the end</p>");
  EXPECT_FALSE(c_->undoManager.CanUndo()) << "Replace All took more than one undo step";
}

TEST_F(FindAndReplaceDialogTest, ReplaceNextReplacesOneMatchAsOneStep) {
  Load("<p>ab ab</p>");
  c_->undoManager.ClearAll();
  CFindAndReplaceDialog dialog(false, nullptr, c_);
  DialogRunner run(dialog);
  Insert(Editor(dialog.SourceControl()), "<p>ab</p>");
  Insert(Editor(dialog.DestinationControl()), "<p>xyz</p>");
  EXPECT_FALSE(run.Item(kIdReplaceNext).IsEnabled()) << "no match yet";
  run.Click(kIdNext);
  EXPECT_TRUE(run.Item(kIdReplaceNext).IsEnabled());
  run.Click(kIdReplaceNext);
  EXPECT_EQ(Document(), "<p>xyz ab</p>");
  EXPECT_EQ(c_->GetSelectionStart(), Node(0, 4)) << "the next match is selected";
  ASSERT_TRUE(c_->undoManager.Undo());
  EXPECT_EQ(Document(), "<p>ab ab</p>");
  EXPECT_FALSE(c_->undoManager.CanUndo());
}

TEST_F(FindAndReplaceDialogTest, AnEmptySourceDisablesTheSearch) {
  Load("<p>abc</p>");
  CFindAndReplaceDialog dialog(false, nullptr, c_);
  DialogRunner run(dialog);
  for (int id : {kIdNext, kIdReplaceNext, kIdReplaceAll}) EXPECT_FALSE(run.Item(id).IsEnabled()) << id;
}

// A host with later sections: edits not saved are never loaded over without asking.
TEST_F(FindAndReplaceDialogTest, UnsavedEditsAreNotLoadedOverWithoutAsking) {
  Load("<p>abc</p>");
  SendMessageW(control_, EM_SETMODIFY, TRUE, 0);
  HostAnswers(1, 1);
  ui::ScopedMessageBoxPresenter scoped(boxes_);
  CFindAndReplaceDialog dialog(true, nullptr, c_);
  DialogRunner run(dialog);
  Insert(Editor(dialog.SourceControl()), "<p>zz</p>");
  boxes_.Answer(IDNO);  // keep the edits: no move
  boxes_.Answer(IDOK);  // the finished message
  run.Click(kIdFind);
  EXPECT_EQ(bottomEdgeAsked_, 0);
  ASSERT_EQ(boxes_.Asked().size(), 2u);
  EXPECT_EQ(boxes_.Asked()[0].text,
            u"The changes to this section are not saved.\nMove on to the next section without saving them?");
  // Saved: the host is asked at once.
  CFindAndReplaceDialog saved(true, nullptr, c_);
  DialogRunner savedRun(saved);
  Insert(Editor(saved.SourceControl()), "<p>zz</p>");
  SendMessageW(control_, EM_SETMODIFY, FALSE, 0);
  savedRun.Click(kIdFind);
  EXPECT_EQ(bottomEdgeAsked_, 1);
  EXPECT_FALSE(savedRun.Ended()) << "the search goes on in the next section";
}

TEST_F(FindAndReplaceDialogTest, TheRunnerAnswersOneOnlyForAReplacement) {
  Load("<p>abc</p>");
  struct Presenter : ui::DialogPresenter {
    std::function<void(ui::Dialog&)> script;
    int Run(ui::Dialog& d) override {
      d.BeginRun(true);
      script(d);
      return d.Result();
    }
  } presenter;
  ui::ScopedDialogPresenter scopedDialogs(presenter);
  ui::ScopedMessageBoxPresenter scoped(boxes_);
  presenter.script = [this](ui::Dialog& d) {
    auto& dialog = static_cast<CFindAndReplaceDialog&>(d);
    Insert(Editor(dialog.SourceControl()), "<p>b</p>");
    boxes_.Answer(IDOK);
    dialog.SendCommand(kIdFind, BN_CLICKED);
    dialog.SendCommand(kIdFind, BN_CLICKED);
  };
  EXPECT_EQ(RunFindAndReplaceDialog(*c_, false), 0);
  EXPECT_EQ(SendMessageW(control_, EM_GETMODIFY, 0, 0), 0);
  presenter.script = [this](ui::Dialog& d) {
    auto& dialog = static_cast<CFindAndReplaceDialog&>(d);
    // The source is the one the last run closed with.
    EXPECT_EQ(FirstParagraph(dialog.SourceControl()), "<p>b</p>");
    Insert(Editor(dialog.DestinationControl()), "<p>B</p>");
    boxes_.Answer(IDOK);
    dialog.SendCommand(kIdReplaceAll, BN_CLICKED);
  };
  EXPECT_EQ(RunFindAndReplaceDialog(*c_, true), 1);
  EXPECT_EQ(Document(), "<p>aBc</p>");
}

}  // namespace
