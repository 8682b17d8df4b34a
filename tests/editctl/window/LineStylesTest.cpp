// Line styles and line tags on a real control: the slide title ending the page before it once, runs
// of tagged lines joined and cut, centred tags, the index builder, the context menu's tag commands
// with the last used tag, the title line query; each change one undo step, said in the interface's
// language.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "editctl/base/StyleTags.h"
#include "editctl/base/UiLanguage.h"
#include "platform/win/VirtualKeys.h"
#include "tests/editctl/window/EditControlFixture.h"
#include "tests/editctl/window/SpeakingControlFixture.h"

namespace {

class LineStylesTest : public SpeakingControl<EditControlFixture> {
 public:
  static void SetUpTestSuite() { OpenLibrary("linestyles"); }

 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SpeakingControl::SetUp());
    SetJapaneseUiOverride(false);
  }
  void TearDown() override {
    SetJapaneseUiOverride(std::nullopt);
    FreeStyleTagTables();
    ClearUndefinedStyleTags();
    SpeakingControl::TearDown();
  }

  // The style tag tables of the Japanese file or of its English variant, and a control with line
  // tags on.
  void UseTags(bool english) {
    const std::filesystem::path folder = std::filesystem::path(SAYVANE_TEST_OUTPUT_DIR) / "line-styles";
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / (english ? "TagInfo-E.txt" : "TagInfo-J.txt");
    std::ofstream(file, std::ios::binary) << EmbeddedStyleTagFile(english);
    FreeStyleTagTables();
    LoadStyleTagTables(file);
    ASSERT_NO_FATAL_FAILURE(CreateControl(QLS_LINESTYLELABELS));
  }
  int TagStyle(const std::string& name) {
    for (std::size_t i = 0; i < lineTagName.size(); ++i)
      if (lineTagName[i] == name) return kFirstLineTagStyleNumber + static_cast<int>(i);
    ADD_FAILURE() << name;
    return -1;
  }
  void SelectLines(int first, int last) { c_->SetSelection(Node(last, 1), Node(first, 0), 0, 0); }
  LRESULT SetStyle(int style, bool exclusive = false) {
    return SendMessageW(control_, QLM_SETLINESTYLE, static_cast<WPARAM>(style), exclusive ? 1 : 0);
  }
  LRESULT Command(int id) { return SendMessageW(control_, WM_COMMAND, static_cast<WPARAM>(id), 0); }
  // Each line's style and group mark.
  std::vector<std::pair<int, int>> Runs() {
    std::vector<std::pair<int, int>> runs;
    for (int i = 0; i < c_->lines.GetCount(); ++i)
      runs.emplace_back(c_->lines.GetItem(i)->GetLineStyle(), c_->lines.GetItem(i)->GetGroupMark());
    return runs;
  }
  static int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
  int UndoCount() { return c_->undoManager.UndoRecords().Count(); }
};

constexpr char kLines[] = "<p>a</p><p>b</p><p>c</p><p>d</p>";

TEST_F(LineStylesTest, ASlideTitleEndsThePageBeforeItOnceAndTogglesBack) {
  Load(kLines);
  const std::string before = Document();
  c_->SetSelection(Node(2, 0), Node(2, 0), 0, 0);
  speech_test::Said();
  SetStyle(4);
  const std::string titled = Document();
  EXPECT_EQ(c_->lines.GetItem(2)->GetLineStyle(), 4);
  EXPECT_EQ(Count(titled, "<page/>"), 1) << titled;
  EXPECT_LT(titled.find("<p>b</p>|<page/>|<p"), titled.find("c</p>")) << titled;
  EXPECT_EQ(speech_test::Said(), std::vector<std::string>{"Slide title line set"});
  EXPECT_EQ(UndoCount(), 1);
  RoundTrip(before, titled);

  // Cleared again: style 0 and the plain size everywhere; the page break stays where it was made.
  c_->SetSelection(Node(2, 0), Node(2, 0), 0, 0);
  speech_test::Said();
  SetStyle(0);
  EXPECT_EQ(speech_test::Said(), std::vector<std::string>{"Slide title line cleared"});
  EXPECT_EQ(Document(), "<p>a</p>|<p>b</p>|<page/>|<p>c</p>|<p>d</p>");
  ASSERT_TRUE(c_->undoManager.Undo());
  EXPECT_EQ(Document(), titled);

  // Read back as written.
  Load("<p>a</p><page/><p fontsize=\"-2\" style=\"pagetitle\">t</p><p>z</p>");
  EXPECT_EQ(c_->lines.GetItem(1)->GetLineStyle(), 4);
  EXPECT_EQ(Document(), "<p>a</p>|<page/>|<p fontsize=\"-2\" style=\"pagetitle\">t</p>|<p>z</p>");

  // Right after a page break, and on the first line, no break is added.
  Load("<p>a</p><page/><p>b</p>");
  c_->SetSelection(Node(1, 0), Node(1, 0), 0, 0);
  SetStyle(4);
  EXPECT_EQ(Count(Document(), "<page/>"), 1) << Document();
  EXPECT_EQ(c_->lines.GetItem(1)->GetLineStyle(), 4);
  Load(kLines);
  SetStyle(4);
  EXPECT_EQ(Count(Document(), "<page/>"), 0) << Document();
}

TEST_F(LineStylesTest, SectionsAreSaidInTheInterfaceLanguageAndTogglingTwiceGivesTheLinesBack) {
  struct Case {
    bool japanese;
    int style;
    const char* set;
    const char* unchanged;
    const char* cleared;
  };
  const Case cases[] = {
      {false, 1, "Section 1 set", "Line style unchanged", "Line style cleared"},
      {true, 3, "セクション3に設定しました", "行の設定は変わりません", "行の設定を解除しました"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    SetJapaneseUiOverride(c.japanese);
    Load(kLines);
    const std::string before = Document();
    SelectLines(1, 2);
    speech_test::Said();
    SetStyle(c.style);
    EXPECT_EQ(speech_test::Said(), std::vector<std::string>{c.set});
    const std::string sectioned = Document();
    SetStyle(c.style);  // already so: nothing recorded
    EXPECT_EQ(speech_test::Said(), std::vector<std::string>{c.unchanged});
    EXPECT_EQ(UndoCount(), 1);
    SetStyle(0);
    EXPECT_EQ(speech_test::Said(), std::vector<std::string>{c.cleared});
    EXPECT_EQ(Document(), before);  // the heading's size went with it
    ASSERT_TRUE(c_->undoManager.Undo());
    EXPECT_EQ(Document(), sectioned);
  }
}

TEST_F(LineStylesTest, StyleNumbersOutsideTheTablesChangeNothing) {
  UseTags(false);
  Load(kLines);
  const std::string before = Document();
  const int past = kFirstLineTagStyleNumber + lineTagNameNumber + undefineLineTagNumber;
  for (int style : {-1, 5, 8, 11, past, past + 1000, 1 << 30}) {
    SCOPED_TRACE(style);
    SelectLines(0, 2);
    SetStyle(style);
    EXPECT_EQ(Document(), before);
  }
  for (int id : {7299, 7201 + lineTagNameNumber + wordTagNameNumber}) {
    EXPECT_FALSE(c_->OnLineStyleCommand(id)) << id;
    EXPECT_EQ(Document(), before);
  }
  EXPECT_EQ(UndoCount(), 0);

  // A count past its table names nothing beyond the table's end.
  ASSERT_NO_FATAL_FAILURE(CreateControl(0));
  Load(kLines);
  const std::string plain = Document();
  const int size = static_cast<int>(lineTagName.size());
  lineTagNameNumber = size + 5;
  c_->SetSelection(Node(1, 0), Node(1, 0), 0, 0);
  SetStyle(kFirstLineTagStyleNumber + size + 2);
  lineTagNameNumber = size;
  EXPECT_EQ(Document(), plain);
  EXPECT_EQ(UndoCount(), 0);
}

TEST_F(LineStylesTest, TaggedRunsJoinAndCutAndClearingGivesTheDefaultRunBack) {
  UseTags(false);
  Load(kLines);
  const std::string before = Document();
  const int text = TagStyle("テキスト");
  const int theorem = TagStyle("定理");
  ASSERT_EQ(Runs(), (std::vector<std::pair<int, int>>{{text, 0}, {0, 3}, {0, 3}, {text, 2}}));

  SelectLines(1, 2);
  speech_test::Said();
  SetStyle(theorem);
  const std::string cut = Document();
  EXPECT_EQ(Runs(), (std::vector<std::pair<int, int>>{{text, 1}, {theorem, 0}, {theorem, 2}, {text, 1}}));
  EXPECT_EQ(speech_test::Said(), std::vector<std::string>{"定理 set"});
  RoundTrip(before, cut);

  // The last line joins the run before it.
  c_->SetSelection(Node(3, 0), Node(3, 0), 0, 0);
  SetStyle(theorem);
  EXPECT_EQ(Runs(), (std::vector<std::pair<int, int>>{{text, 1}, {theorem, 0}, {0, 3}, {theorem, 2}}));
  // Clearing the middle cuts the run: what follows goes on in its own style.
  c_->SetSelection(Node(2, 0), Node(2, 0), 0, 0);
  SetStyle(0);
  EXPECT_EQ(Runs(), (std::vector<std::pair<int, int>>{{text, 1}, {theorem, 1}, {text, 1}, {theorem, 1}}));

  // Applied and cleared: the document as it was, one default run.
  Load(kLines);
  c_->SetSelection(Node(1, 0), Node(1, 0), 0, 0);
  SetStyle(theorem);
  SetStyle(0);
  EXPECT_EQ(Document(), before);

  // Exclusive: the style leaves every other run; a title tag may stand on several.
  Load(kLines);
  c_->SetSelection(Node(0, 0), Node(0, 0), 0, 0);
  SetStyle(theorem);
  c_->SetSelection(Node(2, 0), Node(2, 0), 0, 0);
  SetStyle(theorem, true);
  EXPECT_NE(Runs()[0].first, theorem);
  EXPECT_EQ(Runs()[2].first, theorem);
  const int title = TagStyle("タイトル");
  SetStyle(title, true);
  c_->SetSelection(Node(0, 0), Node(0, 0), 0, 0);
  SetStyle(title, true);
  EXPECT_EQ(Runs()[0].first, title);
  EXPECT_EQ(Runs()[2].first, title);
}

// Return at the end of a title or heading line starts an untagged line; a run of a body
// tag goes on into the new line.
TEST_F(LineStylesTest, ATitleIsNotCarriedToTheNextLine) {
  for (const bool english : {false, true}) {
    UseTags(english);
    Load("<p>a</p>");
    const int title = TagStyle(english ? "DocTitle" : "タイトル");
    const int theorem = TagStyle(english ? "Theorem" : "定理");
    for (const int style : {title, theorem}) {
      Load("<p>a</p>");
      c_->SetSelection(Node(0, 0), Node(0, 0), 0, 0);
      SetStyle(style);
      c_->SetSelection(Node(0, 1), Node(0, 1), 0, 0);
      SendMessageW(control_, WM_KEYDOWN, VK_RETURN, 1);
      ASSERT_EQ(c_->lines.GetCount(), 2);
      EXPECT_EQ(c_->lines.GetItem(0)->GetLineStyle(), style);
      EXPECT_EQ(c_->lines.GetItem(1)->GetLineStyle() == style, style == theorem) << english << " " << style;
    }
  }
}

TEST_F(LineStylesTest, ACentredTagCentresItsLinesWhateverTheCase) {
  UseTags(true);
  centerAlignLineTagName = {"theorem"};
  Load(kLines);
  SelectLines(1, 2);
  SetStyle(TagStyle("Theorem"));
  EXPECT_EQ(c_->lines.GetItem(1)->GetAlign(), 1);
  EXPECT_EQ(c_->lines.GetItem(2)->GetAlign(), 1);
  EXPECT_EQ(c_->lines.GetItem(0)->GetAlign(), 0);
  EXPECT_EQ(UndoCount(), 1);
}

// The index tag of either tag file builds the index instead of tagging the lines.
class IndexBuilderTest : public LineStylesTest, public ::testing::WithParamInterface<bool> {};

TEST_P(IndexBuilderTest, EachEntrysHeadingAndPagesAreBoxedAsOneStep) {
  const bool english = GetParam();
  UseTags(english);
  Load("<p>微分<br/>12, 15</p><p>\u3000\u3000積分<br/>3</p><p>  x <br/></p><p>no entry</p><p>z</p>");
  const std::string before = Document();
  SelectLines(0, 3);
  speech_test::Said();
  SetStyle(TagStyle(english ? "Index" : "索引"));
  const std::string built = Document();
  EXPECT_NE(built.find("<box style=\"索引見出し1\">微分</box><br/><box style=\"索引ページ番号\">12, 15</box></p>"),
            std::string::npos)
      << built;
  EXPECT_NE(built.find("<box style=\"索引見出し3\">\u3000\u3000積分</box><br/><box style=\"索引ページ番号\">3</box>"),
            std::string::npos)
      << built;
  EXPECT_NE(built.find("<p>no entry</p>"), std::string::npos) << built;
  EXPECT_EQ(Count(built, "索引見出し"), 2) << built;  // a separator with nothing after it is no entry
  EXPECT_EQ(speech_test::Said(), std::vector<std::string>{"Index built for 2 lines"});
  EXPECT_EQ(UndoCount(), 1);
  RoundTrip(before, built);
  const int index = TagStyle(english ? "Index" : "索引");
  for (int i = 0; i < c_->lines.GetCount(); ++i) EXPECT_NE(c_->lines.GetItem(i)->GetLineStyle(), index);
}

INSTANTIATE_TEST_SUITE_P(TagFiles, IndexBuilderTest, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "English" : "Japanese"); });

TEST_F(LineStylesTest, TagCommandsApplyTagsAndBoxesAndRememberTheLastTag) {
  UseTags(false);
  Load("<p>ab</p><p>c</p><p>d</p>");
  EXPECT_EQ(c_->GetLastUsedTag().command, CEditCtrl::kNoLastUsedTag);
  EXPECT_EQ(c_->LastUsedTagItemText(), u"Last used tag ...");
  SetJapaneseUiOverride(true);
  EXPECT_EQ(c_->LastUsedTagItemText(), u"最後に使ったタグ ...");

  const int theorem = TagStyle("定理");
  c_->SetSelection(Node(1, 0), Node(1, 0), 0, 0);
  speech_test::Said();
  Command(theorem + 7189);
  EXPECT_EQ(c_->lines.GetItem(1)->GetLineStyle(), theorem);
  EXPECT_EQ(c_->GetLastUsedTag().command, theorem + 7189);
  EXPECT_EQ(c_->LastUsedTagItemText(), u"定理");
  EXPECT_EQ(speech_test::Said(), std::vector<std::string>{"定理に設定しました"});
  Command(7200);
  EXPECT_NE(c_->lines.GetItem(1)->GetLineStyle(), theorem);

  // The title and page-number tags toggle on the caret line.
  for (int style : {nTitleNumberStyleIndex, nPageNumberStyleIndex}) {
    SCOPED_TRACE(style);
    const std::string before = Document();
    Command(style + 7189);
    EXPECT_EQ(c_->lines.GetItem(1)->GetLineStyle(), style);
    Command(style + 7189);
    EXPECT_NE(c_->lines.GetItem(1)->GetLineStyle(), style);
    EXPECT_EQ(Document(), before);
  }

  // A word tag boxes the selection; 7300 takes the box out again.
  const std::string plain = Document();
  c_->SetSelection(Node(0, 2), Node(0, 0), 0, 0);
  speech_test::Said();
  Command(7201 + lineTagNameNumber);
  EXPECT_NE(Document().find("<box style=\"" + wordTagName[0] + "\">ab</box>"), std::string::npos) << Document();
  EXPECT_EQ(c_->LastUsedTagItemText(), text::Utf8ToUtf16(wordTagName[0]));
  EXPECT_EQ(speech_test::Said(), std::vector<std::string>{wordTagName[0] + "に設定しました"});
  c_->SetSelection(Node(0, 1), Node(0, 1), 0, 0);
  speech_test::Said();
  Command(7300);
  EXPECT_EQ(Document(), plain);
  EXPECT_EQ(speech_test::Said(), std::vector<std::string>{"文字の設定を解除しました"});
  Command(7300);
  EXPECT_EQ(speech_test::Said(), std::vector<std::string>{"文字の設定は変わりません"});
  EXPECT_EQ(Document(), plain);
}

// A tag set by its command is confirmed by the name the interface shows for it: in English the
// caption ("Page Number"), never the name documents store ("PageNumber").
TEST_F(LineStylesTest, SetTagsAreSaidByTheirCaptions) {
  struct Case {
    bool english;
    const char* tag;  // a line tag, or a word tag when word is set
    bool word;
    const char* said;
  };
  const Case cases[] = {
      {true, "PageNumber", false, "Page Number set"},
      {true, "DocTitle", false, "Title set"},
      {true, "Heading1", false, "Heading 1 set"},
      {true, "DocAuthorAffiliation", false, "Affiliation set"},
      {true, "Theorem", false, "Theorem set"},
      {true, "Item1", true, "Bullet 1 set"},
      {true, "EqNo.", true, "Equation Number set"},
      {false, "ページ番号", false, "ページ番号に設定しました"},
      {false, "タイトル", false, "タイトルに設定しました"},
      {false, "箇条書きマーク1", true, "箇条書きマーク1に設定しました"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.tag);
    SetJapaneseUiOverride(!t.english);
    ASSERT_NO_FATAL_FAILURE(UseTags(t.english));
    Load("<p>ab</p><p>c</p>");
    int command = 0;
    if (t.word) {
      for (std::size_t i = 0; i < wordTagName.size() && command == 0; ++i)
        if (wordTagName[i] == t.tag) command = 7201 + lineTagNameNumber + static_cast<int>(i);
      ASSERT_NE(command, 0);
      c_->SetSelection(Node(0, 2), Node(0, 0), 0, 0);
    } else {
      command = TagStyle(t.tag) + 7189;
      c_->SetSelection(Node(1, 0), Node(1, 0), 0, 0);
    }
    speech_test::Said();
    Command(command);
    EXPECT_EQ(speech_test::Said(), std::vector<std::string>{t.said});
    // The context menu offers the tag again by the same name.
    const std::string said = t.said;
    const std::string caption = said.substr(0, said.rfind(t.english ? " set" : "に設定"));
    EXPECT_EQ(text::Utf16ToUtf8(c_->LastUsedTagItemText()), caption);
  }
}

TEST_F(LineStylesTest, TheTitleLineIsTheTitleTagsOrTheFirstWithContent) {
  UseTags(false);
  const auto title = [this](std::string* text) {
    xml::Node p;
    const int index = static_cast<int>(SendMessageW(control_, QLM_GETTITLELINE, 0, reinterpret_cast<LPARAM>(&p)));
    *text = p.isNull() ? "" : text::Utf16ToUtf8(p.text());
    EXPECT_EQ(SendMessageW(control_, QLM_GETTITLELINE, 0, 0), index);
    return index;
  };
  std::string text;
  Load("<p style=\"ページ番号\">1</p><p>intro</p><p style=\"タイトル\">Title</p>");
  EXPECT_EQ(title(&text), 2);
  EXPECT_EQ(text, "Title");
  // With line tags a run's last line repeats its style: the empty line starts a run of its own.
  Load("<p style=\"ページ番号\">1</p><p style=\"テキスト\"/><p>intro</p><p style=\"テキスト\">x</p>");
  EXPECT_EQ(title(&text), 2);
  EXPECT_EQ(text, "intro");
  Load("<p/>");
  EXPECT_EQ(title(&text), -1);
}

}  // namespace
