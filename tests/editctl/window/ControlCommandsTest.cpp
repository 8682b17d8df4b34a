// The control's commands through WM_COMMAND and QLM_EXECCOMMAND on documents loaded
// through its messages: what each served command changes, that undo gives the markup
// back, what is said, and that read-only controls and commands not served change
// nothing. The candidate box's accepted entries are inserted with a small command table
// of our own; the box is stood in for by a plain window holding the entry's text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "editctl/base/Base64.h"
#include "editctl/base/FrameUi.h"
#include "editctl/base/PaintTool.h"
#include "editctl/dialogs/EntityInsertMarkup.h"
#include "editctl/markup/TableReading.h"
#include "editctl/render/PictureData.h"
#include "editctl/render/PictureMarkup.h"
#include "editctl/tables/TableMarkup.h"
#include "editctl/window/EchoTexts.h"
#include "editctl/window/SpokenTexts.h"
#include "platform/imagekit/ImageKit.h"
#include "platform/text/Encoding.h"
#include "platform/ui/DialogPresenter.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/ScriptedMessageBoxPresenter.h"
#include "platform/win/Focus.h"
#include "speech/ReadSettingCommands.h"
#include "speech/SpeechLibrary.h"
#include "tests/editctl/window/EditControlFixture.h"
#include "tests/editctl/window/SpeakingControlFixture.h"
#include "tests/speech/SpeechTestFolder.h"
#include "tests/support/MetafileBytes.h"
#include "tests/support/PngBase64.h"

namespace {

// Written calculations (one named with both quote characters), and a name of its own
// that begins like a style word.
constexpr char kCommandTable[] = R"(<ExtraEntity>
  <command name="H+" hissan="1"><marray type="plus"><melem cursor="1"/><melem baseline="1"/><melem/></marray></command>
  <command name="q'&quot;" hissan="1"><marray type="minus"><melem cursor="1"/><melem baseline="1"/><melem/></marray></command>
  <command name="textdegree" entity="degree" mode="math" italic="0"/>
</ExtraEntity>)";

using test_support::PngBase64;

class ControlCommandsTest : public SpeakingControl<EditControlFixture> {
 public:
  static void SetUpTestSuite() { OpenLibrary("controlcommands"); }
  void SetUp() override {
    previousHooks_ = GetTableReadingHooks();
    ASSERT_NO_FATAL_FAILURE(SpeakingControl::SetUp());
    InstallTableMarkupHooks();
    InstallPictureMarkupHooks();
    ASSERT_TRUE(table_.loadXML(kCommandTable));
    SetExtraEntityDocument(table_);
  }
  void TearDown() override {
    SetExtraEntityDocument(xml::Document::null());
    SetMonochromeSettingsAsker(nullptr);
    RemovePictureMarkupHooks();
    SetTableReadingHooks(previousHooks_);
    SpeakingControl::TearDown();
  }

 protected:
  void Select(int line, int caret, int anchor) { c_->SetSelection(Node(line, caret), Node(line, anchor), 0, 0); }
  LRESULT Command(int id, int code = 0, HWND control = nullptr) {
    return SendMessageW(control_, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), static_cast<WORD>(code)),
                        reinterpret_cast<LPARAM>(control));
  }
  LRESULT Exec(int id) { return SendMessageW(control_, QLM_EXECCOMMAND, static_cast<WPARAM>(id), 0); }
  static int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }
  CPictureData* PictureAt(int line, int flat) {
    CCharNode* node = Node(line, flat);
    return node != nullptr ? dynamic_cast<CPictureData*>(node->Picture()) : nullptr;
  }

  xml::Document table_;
  TableReadingHooks previousHooks_;
};

// ---- dispatch ----

TEST_F(ControlCommandsTest, EditCommandsActAndAnswerAsDefWindowProc) {
  Load("<p>abcd</p>");
  Select(0, 1, 3);
  const std::string before = Document();
  EXPECT_EQ(Command(771), 0);  // WM_CLEAR
  const std::string cleared = Document();
  EXPECT_EQ(cleared, "<p>ad</p>");
  EXPECT_EQ(Command(199), 0);  // EM_UNDO
  EXPECT_EQ(Document(), before);
  EXPECT_EQ(Command(1108), 0);  // redo
  EXPECT_EQ(Document(), cleared);
  // The relays send the edit messages to the control itself.
  EXPECT_EQ(Command(57643), 0);
  EXPECT_EQ(Document(), before);
  EXPECT_EQ(Command(57644), 0);
  EXPECT_EQ(Document(), cleared);
  Select(0, 0, 1);
  EXPECT_EQ(Command(57632), 0);
  EXPECT_EQ(Document(), "<p>d</p>");
  RoundTrip(cleared, "<p>d</p>");
}

// A cut deletes only what it put on the clipboard (the cut itself is tested with the copy).
TEST_F(ControlCommandsTest, CutWithNothingSelectedDeletesNothing) {
  Load("<p>abcd</p>");
  Select(0, 1, 1);
  const std::string before = Document();
  EXPECT_EQ(Command(768), 0);
  EXPECT_EQ(Command(57635), 0);
  EXPECT_EQ(Document(), before);
  EXPECT_FALSE(c_->undoManager.CanUndo());
}

TEST_F(ControlCommandsTest, AReadOnlyControlRefusesEveryCommand) {
  CreateControl(QLS_READONLY);
  Load("<p>abcd</p>" + TabTableParagraph());
  Select(0, 1, 3);
  const std::string before = Document();
  for (int id : {57635, 57632, 771, 199, 40013}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(Command(id), 0);
  }
  c_->SetSelection(Node(1, 2), Node(1, 2), 0, 0);
  for (int id : {3401, 3403, 3406, 3410}) EXPECT_EQ(Command(id), 0) << id;
  EXPECT_EQ(Exec(9107), FALSE);
  EXPECT_EQ(Document(), before);
  MSG posted{};
  EXPECT_FALSE(PeekMessageW(&posted, parent_, QLM_VOICESELECT, QLM_VOICESELECT, PM_REMOVE));
}

TEST_F(ControlCommandsTest, CommandsWithNothingToActOnChangeNothing) {
  Load("<p>abcd</p>" + TabTableParagraph());
  c_->SetSelection(Node(1, 2), Node(1, 2), 0, 0);
  const std::string before = Document();
  // Commands that have nothing to act on at a caret in a tab table (script style, clearing
  // an unstyled line, a picture for the paint tool) or that change no document (the
  // context menu built again), OCR without a program, and an id nobody knows.
  for (int id : {7100, 7200, 9103, 11001, 40036, 12345}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(Command(id), 0);
  }
  // Clearing formats answers 1 as its menu entry does, even with nothing selected to clear.
  EXPECT_EQ(Command(40100), 1);
  EXPECT_EQ(Document(), before);
  EXPECT_FALSE(c_->undoManager.CanUndo());
}

TEST_F(ControlCommandsTest, VoiceSelectIsPostedToTheParent) {
  Load("<p>a</p>");
  EXPECT_EQ(Command(40013), 1);
  MSG posted{};
  ASSERT_TRUE(PeekMessageW(&posted, parent_, QLM_VOICESELECT, QLM_VOICESELECT, PM_REMOVE));
  EXPECT_STREQ(reinterpret_cast<const char*>(posted.lParam), "VoiceSelect");
}

TEST_F(ControlCommandsTest, HostCommandsOutsideTheListAreRefusedUnsent) {
  Load("<p>abcd</p>");
  Select(0, 1, 3);
  const std::string before = Document();
  rec().log.clear();
  for (int id : {9105, 771, 57635, 3401, 0}) EXPECT_EQ(Exec(id), FALSE) << id;
  // Listed, but no command of the control answers them; the paint tool finds no picture.
  for (int id : {9102, 9110, 9111, 9103}) EXPECT_EQ(Exec(id), FALSE) << id;
  EXPECT_EQ(Document(), before);
  EXPECT_TRUE(rec().Of(WM_COMMAND).empty());
}

// ---- tab tables ----

TEST_F(ControlCommandsTest, TableRowAndColumnCommandsAreUndoneWholeAndSaid) {
  const struct {
    int id;
    int cells;         // cells of the table afterwards
    const char* said;  // the plain reading string
  } cases[] = {
      {3401, 6, "行を挿入しました"}, {3402, 6, "行を挿入しました"}, {3403, 2, "行を削除しました"},
      {3404, 6, "列を挿入しました"}, {3405, 6, "列を挿入しました"}, {3406, 2, "列を削除しました"},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.id);
    Load(TabTableParagraph());
    CCharNode* cell = Node(0, 2);  // the 1 of the first cell
    c_->SetSelection(cell, cell, 0, 0);
    const std::string before = Document();
    ASSERT_EQ(Count(before, "<cell"), 4);
    speech_test::Said();
    EXPECT_EQ(Command(t.id), TRUE);
    const std::string after = Document();
    EXPECT_EQ(Count(after, "<cell"), t.cells) << after;
    EXPECT_EQ(speech_test::Said(), (std::vector<std::string>{t.said}));
    ASSERT_NE(c_->caretNode, nullptr);
    EXPECT_TRUE(c_->caretNode->IsInCode3976Node());
    RoundTrip(before, after);
  }
}

TEST_F(ControlCommandsTest, TableCommandsOutsideATableOrOnItsLastRowAreRefused) {
  Load(TabTableParagraph());
  c_->SetSelection(Node(0, 0), Node(0, 0), 0, 0);  // the a before the table
  const std::string before = Document();
  for (int id : {3401, 3402, 3403, 3404, 3405, 3406, 3410}) EXPECT_EQ(Command(id), FALSE) << id;
  // Deleting down to one row, then that row is refused.
  CCharNode* cell = Node(0, 2);
  c_->SetSelection(cell, cell, 0, 0);
  ASSERT_EQ(Command(3403), TRUE);
  EXPECT_EQ(Command(3403), FALSE);
  ASSERT_TRUE(c_->undoManager.Undo());
  EXPECT_EQ(Document(), before);
  EXPECT_FALSE(c_->undoManager.CanUndo());  // the refusals left no record
}

TEST_F(ControlCommandsTest, VerticalReadMarkTogglesWithUndo) {
  Load(TabTableParagraph());
  CCharNode* cell = Node(0, 2);
  c_->SetSelection(cell, cell, 0, 0);
  const std::string before = Document();
  ASSERT_EQ(Count(before, "read_direction=\"vertical\""), 0);
  EXPECT_EQ(Command(3410), TRUE);
  const std::string after = Document();
  EXPECT_EQ(Count(after, "read_direction=\"vertical\""), 1) << after;
  EXPECT_NE(SendMessageW(control_, EM_GETMODIFY, 0, 0), 0);
  RoundTrip(before, after);
  // Once more from the caret on the table node itself turns it back.
  c_->SetSelection(Node(0, 1), Node(0, 1), 0, 0);
  EXPECT_EQ(Command(3410), TRUE);
  EXPECT_EQ(Document(), before);
}

// ---- pictures ----

TEST_F(ControlCommandsTest, GreyScaleConvertsARasterPictureWithUndo) {
  Load("<p>a<img width=\"20\" height=\"10\">" + PngBase64(20, 10) + "</img>b</p>");
  CCharNode* node = Node(0, 1);
  ASSERT_NE(PictureAt(0, 1), nullptr);
  c_->SetSelection(node, node->GetNext(false, false), 0, 0);
  const CPictureData original(*PictureAt(0, 1));
  rec().log.clear();
  EXPECT_EQ(Exec(9107), TRUE);
  EXPECT_FALSE(PictureAt(0, 1)->Equals(original));
  const CPictureData converted(*PictureAt(0, 1));
  // The host hears of the change and of the selection.
  bool update = false;
  bool selection = false;
  for (const wintest::Logged& l : rec().Of(WM_COMMAND)) {
    update = update || HIWORD(l.wParam) == EN_UPDATE;
    selection = selection || HIWORD(l.wParam) == QLN_SELCHANGE;
  }
  EXPECT_TRUE(update && selection);
  ASSERT_TRUE(c_->undoManager.Undo());
  EXPECT_TRUE(PictureAt(0, 1)->Equals(original));
  ASSERT_TRUE(c_->undoManager.Redo());
  EXPECT_TRUE(PictureAt(0, 1)->Equals(converted));
}

TEST_F(ControlCommandsTest, BlackAndWhiteAsksAndCancelChangesNothing) {
  Load("<p>a<img width=\"20\" height=\"10\">" + PngBase64(20, 10) + "</img>b</p>");
  c_->SetSelection(Node(0, 1), Node(0, 2), 0, 0);
  const CPictureData original(*PictureAt(0, 1));
  int asked = 0;
  bool accept = false;
  SetMonochromeSettingsAsker([&](HWND owner, bool* dither, int* level) {
    ++asked;
    EXPECT_EQ(owner, control_);
    *dither = false;
    *level = 128;
    return accept;
  });
  EXPECT_EQ(Exec(9108), FALSE);
  EXPECT_TRUE(PictureAt(0, 1)->Equals(original));
  EXPECT_FALSE(c_->undoManager.CanUndo());
  accept = true;
  EXPECT_EQ(Command(9108), 0);  // acted, answered as DefWindowProc answers
  EXPECT_EQ(asked, 2);
  EXPECT_FALSE(PictureAt(0, 1)->Equals(original));
  ASSERT_TRUE(c_->undoManager.Undo());
  EXPECT_TRUE(PictureAt(0, 1)->Equals(original));
}

TEST_F(ControlCommandsTest, PictureCommandsLeaveAMetafileAlone) {
  Load("<p>a<img filename=\"d.emf\" width=\"40\" height=\"30\">" + Base64EncodeA(test_support::SmallEmf(), 80) +
       "</img>b</p>");
  ASSERT_NE(PictureAt(0, 1), nullptr);
  c_->SetSelection(Node(0, 1), Node(0, 2), 0, 0);
  const std::string before = Document();
  int asked = 0;
  SetMonochromeSettingsAsker([&](HWND, bool*, int*) { return ++asked > 0; });
  for (int id : {9107, 9108, 9103}) EXPECT_EQ(Exec(id), FALSE) << id;
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(Document(), before);
  EXPECT_FALSE(c_->undoManager.CanUndo());
}

TEST_F(ControlCommandsTest, PictureSettingsCancelledReportsNothingDone) {
  CancellingDialogPresenter presenter;
  ui::ScopedDialogPresenter scope(presenter);
  Load("<p>a<img width=\"20\" height=\"10\">" + PngBase64(20, 10) + "</img>b</p>");
  SetFocus(control_);
  c_->SetSelection(Node(0, 1), Node(0, 2), 0, 0);
  ASSERT_TRUE(c_->resizeHandles.IsVisible());
  EXPECT_EQ(Exec(9100), FALSE);
  EXPECT_EQ(presenter.runs, 1);
  EXPECT_FALSE(c_->undoManager.CanUndo());
  // Selected with Shift+Left from behind it (the anchor on the picture): the same dialog.
  c_->SetSelection(Node(0, 2), Node(0, 1), 0, 0);
  EXPECT_EQ(c_->SelectedPictureNode(), Node(0, 1));
  EXPECT_EQ(Exec(9100), FALSE);
  EXPECT_EQ(presenter.runs, 2);
  // Nothing selected: no dialog.
  c_->SetSelection(Node(0, 0), Node(0, 0), 0, 0);
  EXPECT_EQ(Exec(9100), FALSE);
  EXPECT_EQ(presenter.runs, 2);
}

// ---- the paint tool ----

// The user's paint tool, kept in a settings folder of the test's own.
class PaintToolTest : public ControlCommandsTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ControlCommandsTest::SetUp());
    folder_ = std::filesystem::path(SAYVANE_TEST_OUTPUT_DIR) / "paint-tool";
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    ResetFrameUi(folder_);
  }
  // An editor: a script that runs `body` with the picture's file as $1.
  std::string Editor(const std::string& body) {
    const std::filesystem::path script = folder_ / "editor.sh";
    std::ofstream(script) << "#!/bin/sh\n" << body << "\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    return script.string();
  }

  std::filesystem::path folder_;
  ui::ScriptedFileDialogPresenter files_;
  ui::ScopedFileDialogPresenter filesScope_{files_};
};

// "Choose Paint Tool" (9104) stores the program chosen in its file dialog, an existing file
// only; the dialog opens at the program chosen before.
TEST_F(PaintToolTest, ChoosingTheToolStoresAnExistingProgram) {
  Load("<p>a</p>");
  const std::string editor = Editor("exit 0");
  files_.Cancel();
  EXPECT_EQ(Command(9104), FALSE);
  files_.Choose({(folder_ / "missing").string()});
  EXPECT_EQ(Command(9104), FALSE);
  EXPECT_EQ(PaintToolPath(), "");
  files_.Choose({editor});
  EXPECT_EQ(Exec(9104), TRUE);
  EXPECT_EQ(PaintToolPath(), editor);
  char buffer[5];
  EXPECT_EQ(Qlt_GetPaintToolPath(buffer, 5), 4);
  EXPECT_EQ(std::string(buffer), editor.substr(0, 4));
  files_.Cancel();
  EXPECT_EQ(Command(9104), FALSE);
  EXPECT_EQ(files_.Asked().back().fileName, text::Utf8ToUtf16(editor));
  EXPECT_EQ(PaintToolPath(), editor);
  EXPECT_FALSE(Qlt_SetPaintToolPath(folder_.string().c_str()));  // a folder is no program
}

// "Open in Paint Tool" (9103) hands the raster picture to the tool and takes back what it
// saved, as one undo step; without a tool the user is asked for one first.
TEST_F(PaintToolTest, OpenInPaintToolTakesTheEditedPictureAsOneStep) {
  Load("<p>a<img width=\"20\" height=\"10\">" + PngBase64(20, 10) + "</img>b</p>");
  SetFocus(control_);
  c_->SetSelection(Node(0, 1), Node(0, 2), 0, 0);
  ASSERT_TRUE(c_->resizeHandles.IsVisible());
  const CPictureData original(*PictureAt(0, 1));
  files_.Cancel();
  EXPECT_EQ(Command(9103), 0);
  EXPECT_EQ(files_.Asked().size(), 1u);
  EXPECT_TRUE(PictureAt(0, 1)->Equals(original));

  // Another picture than the one handed over: the same one, larger.
  const std::filesystem::path larger = folder_ / "larger.png";
  {
    const std::string text = PngBase64(40, 30);
    const std::vector<std::uint8_t> bytes = Base64DecodeToGlobal(text::Utf8ToUtf16(text));
    std::ofstream(larger, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                  static_cast<std::streamsize>(bytes.size()));
  }
  ASSERT_TRUE(Qlt_SetPaintToolPath(Editor("cp '" + larger.string() + "' \"$1\"").c_str()));
  Command(9103);
  EXPECT_EQ(files_.Asked().size(), 1u);  // the tool is known: nothing asked
  EXPECT_FALSE(PictureAt(0, 1)->Equals(original));
  ASSERT_TRUE(c_->undoManager.Undo());
  EXPECT_TRUE(PictureAt(0, 1)->Equals(original));
}

// ---- candidate box ----

class CandidateTextTest : public ControlCommandsTest {
 protected:
  // Accepts text in a stand-in box as Return in the box's field does.
  LRESULT Accept(const std::string& text) {
    HWND box = wintest::CreateTestWindow(control_, CEditCtrl::kCandidateBoxId, 0);
    SetWindowTextW(box, text::Utf8ToUtf16(text).c_str());
    c_->candidatePending = true;
    const LRESULT answer = Command(CEditCtrl::kCandidateBoxId, CBN_SELENDOK, box);
    DestroyWindow(box);
    return answer;
  }
};

TEST_F(CandidateTextTest, AcceptedEntriesAreInsertedSaidAndUndone) {
  const struct {
    const char* name;
    int mode;
    const char* text;
    const char* expected;  // the document afterwards
    const char* said;      // the reading said after the input word; "" nothing; null: not ours to say
    LRESULT answer;
  } cases[] = {
      {"two backslashes: the yen sign", IM_TEXT, "\\\\", "<p>a<char entity=\"1\">yen</char></p>", "", 0},
      {"an entity", IM_MATH, "\\alpha", "<p>a<mblock><munit entity=\"1\">alpha</munit></mblock></p>",
       "アルファ", 0},
      // The structure goes in whole: the caret mark is the cursor, not markup.
      {"a written calculation", IM_MATH, "\\H+",
       "<p>a<mblock><marray type=\"plus\" rightpar=\"empty\"><melem/><melem baseline=\"1\"/><melem/></marray>"
       "</mblock></p>",
       nullptr, 1},
      {"a name with both quotes", IM_MATH, "\\q'\"",
       "<p>a<mblock><marray type=\"minus\" rightpar=\"empty\"><melem/><melem baseline=\"1\"/><melem/></marray>"
       "</mblock></p>",
       nullptr, 1},
      {"bold and a letter", IM_TEXT, "\\boldx", "<p>a<b>x</b></p>", "エックス", 0},
      {"italic and a letter", IM_TEXT, "\\italic y", "<p>a<i>y</i></p>", "ワイ", 0},
      {"upright text in math", IM_MATH, "\\text abc",
       "<p>a<mblock><munit>a</munit><munit>b</munit><munit>c</munit></mblock></p>", "", 0},
      {"a command of its own", IM_MATH, "\\textdegree", "<p>a<mblock><munit entity=\"1\">degree</munit></mblock></p>",
       "", 0},
      // TeX source stays text: its markup characters make no elements.
      {"TeX in braces", IM_TEXT, "\\tex{x<y&}", "<p>a<tex>x&lt;y&amp;</tex></p>", "", 0},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    Load("<p>a</p>");
    c_->SetInputMode(t.mode, false, false, false);
    c_->SetSelection(Node(0, 1), Node(0, 1), 0, 0);
    const std::string before = Document();
    const std::uint16_t styles = c_->styleWord;
    const int entityMode = c_->entityMode;
    speech_test::Said();
    EXPECT_EQ(Accept(t.text), t.answer);
    const std::string after = Document();
    EXPECT_EQ(after, t.expected);
    const std::vector<std::string> said = speech_test::Said();
    if (t.said != nullptr) {
      // Said once, in the interface's language: the insertion adds nothing of its own.
      const std::string expected =
          *t.said == '\0' ? "" : text::Utf16ToUtf8(ChosenInputPrefix()) + t.said;
      EXPECT_EQ(said.empty() ? std::string() : said.front(), expected);
      EXPECT_LE(said.size(), 1u);
    }
    EXPECT_FALSE(c_->candidatePending);
    // Everything switched for the insertion is switched back.
    EXPECT_EQ(c_->styleWord & ~SW_MODIFIED, styles & ~SW_MODIFIED);
    EXPECT_EQ(c_->entityMode, entityMode);
    EXPECT_EQ(c_->inputMode, t.mode);
    EXPECT_FALSE(c_->uprightLetters);
    RoundTrip(before, after);
  }
}

TEST_F(CandidateTextTest, StyleWordsSwitchTheStyleAndInsertNothing) {
  Load("<p>a</p>");
  c_->SetSelection(Node(0, 1), Node(0, 1), 0, 0);
  const std::string before = Document();
  Accept("\\bold");
  EXPECT_TRUE(c_->IsBoldInput());
  Accept("\\nbf");
  EXPECT_FALSE(c_->IsBoldInput());
  Accept("\\it");
  EXPECT_TRUE(c_->IsItalicInput());
  Accept("\\nitalic");
  EXPECT_FALSE(c_->IsItalicInput());
  // Italic only in text mode; bold in math too.
  c_->SetInputMode(IM_MATH, false, false, false);
  const bool mathItalic = c_->IsItalicInput();
  Accept("\\nit");
  EXPECT_EQ(c_->IsItalicInput(), mathItalic);
  Accept("\\bf");
  EXPECT_TRUE(c_->IsBoldInput());
  Accept("\\nbold");
  // Locked styles stay.
  c_->SetInputMode(IM_TEXT, false, false, false);
  c_->styleFlags |= QLS_NOCTRLSWITCH;
  Accept("\\bold");
  EXPECT_FALSE(c_->IsBoldInput());
  EXPECT_EQ(Document(), before);
  EXPECT_FALSE(c_->undoManager.CanUndo());
}

TEST_F(CandidateTextTest, OnlyAPendingBoxIsAcceptedAndTheOtherCodesAnswer) {
  Load("<p>a</p>");
  c_->SetSelection(Node(0, 1), Node(0, 1), 0, 0);
  const std::string before = Document();
  HWND box = wintest::CreateTestWindow(control_, CEditCtrl::kCandidateBoxId, 0);
  SetWindowTextW(box, u"\\alpha");
  c_->candidatePending = false;
  EXPECT_EQ(Command(CEditCtrl::kCandidateBoxId, CBN_SELENDOK, box), 0);
  EXPECT_EQ(Document(), before);
  EXPECT_EQ(Command(CEditCtrl::kCandidateBoxId, CBN_KILLFOCUS, box), 1);
  EXPECT_EQ(Command(CEditCtrl::kCandidateBoxId, CBN_CLOSEUP, box), 1);
  EXPECT_EQ(Command(CEditCtrl::kCandidateBoxId, CBN_EDITUPDATE, box), 0);
  c_->candidatePending = true;
  EXPECT_EQ(Command(CEditCtrl::kCandidateBoxId, CBN_SELENDCANCEL, box), 0);
  EXPECT_FALSE(c_->candidatePending);
  EXPECT_EQ(Document(), before);
  DestroyWindow(box);
}

}  // namespace
