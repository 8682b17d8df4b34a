// The formula find and replace commands over a real control: the pattern search, the runs
// with their questions and the host's notifications (the match rectangle, the next file, which
// never loads over unsaved changes), a replace run as one undo step, and the history file
// (written whole, read back, a fixed point, a broken file ignored).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "editctl/base/UiLanguage.h"
#include "editctl/find/FindTexts.h"
#include "editctl/find/FormulaFindDialog.h"
#include "editctl/find/MathPattern.h"
#include "editctl/find/ReplaceHistory.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/ScriptedMessageBoxPresenter.h"
#include "tests/editctl/window/EditControlFixture.h"
#include "tests/support/FileBytes.h"

namespace {

namespace fs = std::filesystem;
using find_texts::Text;
using find_texts::Words;

xml::Document PatternDocument(const std::string& paragraphs) {
  xml::Document doc;
  EXPECT_TRUE(doc.loadXML("<OrvaneDocument><head/><body>" + paragraphs + "</body></OrvaneDocument>"));
  return doc;
}

class FormulaFindTest : public EditControlFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(EditControlFixture::SetUp());
    SetJapaneseUiOverride(false);
    folder_ = fs::path(SAYVANE_TEST_OUTPUT_DIR) / "formula-find" /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    replace_history::SetHistoryPathForTesting(folder_ / "libQuorlet.replace_info");
  }
  void TearDown() override {
    replace_history::SetHistoryPathForTesting({});
    SetJapaneseUiOverride(std::nullopt);
    EditControlFixture::TearDown();
  }

  // A dialog script: the pattern (and replacement) loaded into the controls, then OK.
  ui::ScriptedDialogPresenter::Script Patterns(std::string find, std::string replacement = {}) {
    return [find, replacement](ui::DialogRunner& run) {
      auto& dialog = dynamic_cast<CFormulaFindDialog&>(run.dialog());
      xml::Document f = PatternDocument("<p>" + find + "</p>");
      xml::Node node = f.asNode();
      SendMessageW(dialog.FindControl(), QLM_LOADDOCUMENT, 0, reinterpret_cast<LPARAM>(&node));
      if (dialog.ReplacementControl() != nullptr) {
        xml::Document r = PatternDocument("<p>" + replacement + "</p>");
        xml::Node rn = r.asNode();
        SendMessageW(dialog.ReplacementControl(), QLM_LOADDOCUMENT, 0, reinterpret_cast<LPARAM>(&rn));
      }
      run.Click(IDOK);
    };
  }
  std::vector<std::u16string> Texts() const {
    std::vector<std::u16string> out;
    for (const ui::MessageBoxRequest& r : boxes_.Asked()) out.push_back(r.text);
    return out;
  }
  std::string WriteFile(const std::string& name, const std::string& paragraphs) {
    const fs::path path = folder_ / name;
    std::ofstream(path, std::ios::binary) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><OrvaneDocument><head/><body>"
                                          << paragraphs << "</body></OrvaneDocument>";
    return path.string();
  }
  // The host names these files, one per end of a document, then none.
  void HostNames(std::vector<std::string> files) {
    rec().on[WM_NOTIFY] = [this, files, next = std::size_t{0}](HWND, UINT, WPARAM, LPARAM lParam) mutable -> LRESULT {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header->code == QLN_FINDMATCH) matchRects_.push_back(reinterpret_cast<const MatchRect*>(lParam)->rect);
      if (header->code == QLN_FINDNOMATCH && next < files.size()) {
        char* path = reinterpret_cast<NextFile*>(lParam)->path;
        std::snprintf(path, 260, "%s", files[next++].c_str());
      }
      return 0;
    };
  }
  struct MatchRect {
    NMHDR header;
    RECT rect;
  };
  struct NextFile {
    NMHDR header;
    char path[260];
  };

  fs::path folder_;
  std::vector<RECT> matchRects_;
  ui::ScriptedDialogPresenter dialogs_;
  ui::ScriptedMessageBoxPresenter boxes_;
  ui::ScopedDialogPresenter dialogScope_{dialogs_};
  ui::ScopedMessageBoxPresenter boxScope_{boxes_};
};

TEST_F(FormulaFindTest, PatternAbFindsTheSecondAOfAab) {
  Load("<p>aab</p>");
  const auto pattern = MakePatternLine(PatternDocument("<p>ab</p>"));
  ASSERT_EQ(pattern->GetCount(), 2);
  EXPECT_EQ(FindMathPattern(Node(0, 0), *pattern), Node(0, 1));
  // Not one `p`: an empty pattern, which matches nowhere.
  const auto empty = MakePatternLine(PatternDocument("<p>a</p><p>b</p>"));
  EXPECT_EQ(empty->GetCount(), 0);
  EXPECT_EQ(FindMathPattern(Node(0, 0), *empty), nullptr);
}

TEST_F(FormulaFindTest, FindRunAsksAtEachMatchAndTellsTheHostTheRectangle) {
  Load(
      "<p><mblock><munit ocrparam=\"10, 20, 30, 40, 1\">a</munit><munit ocrparam=\"25, 15, 60, 35, 1\">b</munit>"
      "</mblock>x<mblock><munit>a</munit><munit>b</munit></mblock></p>");
  HostNames({});
  c_->SetSelection(Node(0, 0), Node(0, 0), 0, 1);
  dialogs_.Expect(Patterns("<mblock><munit>a</munit><munit>b</munit></mblock>"));
  boxes_.Answer(IDYES).Answer(IDYES).Answer(IDOK);
  EXPECT_EQ(SendMessageW(control_, QLM_FINDDIALOG, 0, 0), 0);
  // Each question opens with the match as it is read: every result of the run is heard.
  EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"Found: a b\nFind the next match?",
                                                  u"Found: a b\nFind the next match?", u"The search has ended."}));
  ASSERT_EQ(matchRects_.size(), 2u);
  EXPECT_EQ(matchRects_[0].left, 10);
  EXPECT_EQ(matchRects_[0].top, 15);
  EXPECT_EQ(matchRects_[0].right, 60);
  EXPECT_EQ(matchRects_[0].bottom, 40);
  EXPECT_EQ(matchRects_[1].left, -1);  // no ocrparam
  EXPECT_EQ(SendMessageW(control_, EM_GETMODIFY, 0, 0), 0);
  // The pattern is kept for the next opening.
  EXPECT_NE(test_support::ReadBytes(replace_history::HistoryPath()).find("<item id=\"1\"><p>"), std::string::npos);
}

TEST_F(FormulaFindTest, ReplaceAllAtTheFirstQuestionIsOneUndoStep) {
  Load("<p>abxab</p><p>ab</p>");
  const std::string before = Document();
  c_->SetSelection(Node(0, 0), Node(0, 0), 0, 1);
  dialogs_.Expect(Patterns("ab", "c"));
  boxes_.Answer(IDHELP).Answer(IDOK);  // "Replace All", then the end
  EXPECT_EQ(SendMessageW(control_, QLM_REPLACEDIALOG, 0, 0), 0);
  EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"Found: ab\nReplace this match?", u"Replacement finished."}));
  const std::string after = Document();
  EXPECT_EQ(after, "<p>cxc</p>|<p>c</p>");
  EXPECT_EQ(c_->caretNode, Node(0, 0));  // on the first replacement
  EXPECT_EQ(c_->undoManager.UndoRecords().Count(), 1);
  RoundTrip(before, after);
}

TEST_F(FormulaFindTest, EmptyReplacementDeletesAndStopEndsSilently) {
  Load("<p>abxab</p>");
  dialogs_.Expect(Patterns("ab", ""));
  boxes_.Answer(IDYES).Answer(IDCANCEL);  // replace the first, stop at the second (Escape too)
  EXPECT_EQ(SendMessageW(control_, QLM_REPLACEDIALOG, 0, 0), 0);
  EXPECT_EQ(Document(), "<p>xab</p>");
  EXPECT_EQ(boxes_.Asked().size(), 2u);  // no final message
  ASSERT_TRUE(c_->undoManager.Undo());
  EXPECT_EQ(Document(), "<p>abxab</p>");
}

TEST_F(FormulaFindTest, TheHostsNextFileIsSearchedOn) {
  Load("<p>ab</p>");
  HostNames({WriteFile("next.oml", "<p>zab</p>")});
  dialogs_.Expect(Patterns("ab"));
  boxes_.Answer(IDYES).Answer(IDNO).Answer(IDOK);
  SendMessageW(control_, QLM_FINDDIALOG, 0, 0);
  EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"Found: ab\nFind the next match?", u"Found: ab\nFind the next match?",
                                                  u"The search has ended."}));
  EXPECT_EQ(Document(), "<p>zab</p>");
  EXPECT_EQ(c_->GetSelectionStart(), Node(0, 1));
}

// Replacements made: the next file would load over them, so the run stops and says why.
TEST_F(FormulaFindTest, NextFileNeverLoadsOverUnsavedChanges) {
  Load("<p>ab</p>");
  HostNames({WriteFile("next.oml", "<p>ab</p>")});
  dialogs_.Expect(Patterns("ab", "c"));
  boxes_.Answer(IDYES).Answer(IDOK).Answer(IDOK);
  SendMessageW(control_, QLM_REPLACEDIALOG, 0, 0);
  EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"Found: ab\nReplace this match?", Words(Text::UnsavedNextFile),
                                                  u"Replacement finished."}));
  EXPECT_EQ(Document(), "<p>c</p>");
}

// A run that meets no match ends by saying so, not by the words of a finished search.
TEST_F(FormulaFindTest, ARunWithoutAMatchSaysNothingWasFound) {
  Load("<p>xyz</p>");
  HostNames({});
  dialogs_.Expect(Patterns("ab"));
  boxes_.Answer(IDOK);
  SendMessageW(control_, QLM_FINDDIALOG, 0, 0);
  EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"No match was found."}));
}

TEST_F(FormulaFindTest, ReadOnlyControlDoesNotReplace) {
  CreateControl(QLS_READONLY);
  Load("<p>ab</p>");
  EXPECT_EQ(SendMessageW(control_, QLM_REPLACEDIALOG, 0, 0), 0);
  EXPECT_TRUE(dialogs_.Captions().empty());
}

TEST_F(FormulaFindTest, HistoryRoundTripIsAFixedPoint) {
  xml::Document source;
  ASSERT_TRUE(source.loadXML(std::u16string_view(u"<r><p>x<b>+</b>\U0001D400</p><p>y</p></r>")));
  const xml::Node first = source.asNode().selectSingleNode(std::string_view("//p"));
  const xml::Node second = first.nextSibling();
  ASSERT_TRUE(replace_history::SaveItems(first, second));
  const std::string written = test_support::ReadBytes(replace_history::HistoryPath());
  EXPECT_NE(written.find("encoding=\"shift_jis\""), std::string::npos) << written;

  const xml::Document one = replace_history::LoadItem(1);
  const xml::Document two = replace_history::LoadItem(2);
  ASSERT_FALSE(one.isNull());
  ASSERT_FALSE(two.isNull());
  const xml::Node p1 = one.asNode().selectSingleNode(std::string_view("//body/p"));
  EXPECT_EQ(p1.xml(), first.xml());  // the character Shift_JIS lacks survives
  ASSERT_TRUE(replace_history::SaveItems(p1, two.asNode().selectSingleNode(std::string_view("//body/p"))));
  EXPECT_EQ(test_support::ReadBytes(replace_history::HistoryPath()), written);
}

// Each user keeps their own history in their data home, whatever folder the library lies
// in; the folders are made at the first save.
TEST_F(FormulaFindTest, TheHistoryIsTheUsersOwnInTheDataHome) {
  replace_history::SetHistoryPathForTesting({});
  const char* saved = std::getenv("XDG_DATA_HOME");
  const std::string previous = saved != nullptr ? saved : "";
  setenv("XDG_DATA_HOME", (folder_ / "data").c_str(), 1);
  const fs::path path = replace_history::HistoryPath();
  EXPECT_EQ(path.parent_path(), folder_ / "data" / "Brisvale" / "Sayvane");
  EXPECT_EQ(path.extension(), ".replace_info");
  xml::Document source;
  ASSERT_TRUE(source.loadXML(std::string_view("<p>w</p>")));
  ASSERT_TRUE(replace_history::SaveItems(source.documentElement(), xml::Node()));
  EXPECT_TRUE(fs::exists(path));
  const xml::Document one = replace_history::LoadItem(1);
  ASSERT_FALSE(one.isNull());
  EXPECT_EQ(one.asNode().selectSingleNode(std::string_view("//body/p")).text(), u"w");
  if (saved != nullptr) {
    setenv("XDG_DATA_HOME", previous.c_str(), 1);
  } else {
    unsetenv("XDG_DATA_HOME");
  }
}

TEST_F(FormulaFindTest, BrokenHistoryIsIgnoredAndReplaced) {
  std::ofstream(replace_history::HistoryPath(), std::ios::binary) << "<replace><item id=\"1\"><p>a";
  EXPECT_TRUE(replace_history::LoadItem(1).isNull());
  xml::Document source;
  ASSERT_TRUE(source.loadXML(std::string_view("<p>z</p>")));
  ASSERT_TRUE(replace_history::SaveItems(source.documentElement(), xml::Node()));
  const xml::Document one = replace_history::LoadItem(1);
  ASSERT_FALSE(one.isNull());
  EXPECT_EQ(one.asNode().selectSingleNode(std::string_view("//body/p")).text(), u"z");
  EXPECT_TRUE(replace_history::LoadItem(2).isNull());
}

// With a history, the dialog opens on the last pattern, not the selection.
TEST_F(FormulaFindTest, TheLastPatternWinsOverTheSelection) {
  xml::Document source;
  ASSERT_TRUE(source.loadXML(std::string_view("<p>q</p>")));
  ASSERT_TRUE(replace_history::SaveItems(source.documentElement(), xml::Node()));
  Load("<p>ab</p>");
  c_->SetSelection(Node(0, 1), Node(0, 0), 0, 1);
  std::string shown;
  dialogs_.Expect([&](ui::DialogRunner& run) {
    auto& dialog = dynamic_cast<CFormulaFindDialog&>(run.dialog());
    xml::Document doc;
    SendMessageW(dialog.FindControl(), QLM_SAVEDOCUMENT, 0, reinterpret_cast<LPARAM>(&doc));
    shown = text::Utf16ToUtf8(doc.asNode().selectSingleNode(std::string_view("//body")).text());
    run.Click(IDCANCEL);
  });
  SendMessageW(control_, QLM_FINDDIALOG, 0, 0);
  EXPECT_EQ(shown, "q");
}

}  // namespace
