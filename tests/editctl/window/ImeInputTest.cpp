// Text committed by the input method, through the Qt host's real input-method events and
// through the IME messages: what the document holds afterwards, the one undo step that
// gives the document back, the echo heard once through the recording speech backend,
// the fragments of the input modes and styles, the full-width yen and backslash forms,
// the open state kept per input mode, and the caret rectangle the host reports to the
// input method.
#include <gtest/gtest.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>
#include <optional>
#include <string>
#include <vector>

#include "editctl/window/EditCtrl.h"
#include "editctl/window/PrivateMessages.h"
#include "editctl/window/SpokenTexts.h"
#include "platform/text/Encoding.h"
#include "platform/win/Focus.h"
#include "platform/win/Ime.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/QtHost.h"
#include "speech/ReadSettingCommands.h"
#include "speech/ReadStrings.h"
#include "speech/SpeechLibrary.h"
#include "tests/editctl/window/EditControlFixture.h"
#include "tests/editctl/window/FocusedQtHost.h"
#include "tests/editctl/window/SpeakingControlFixture.h"
#include "tests/speech/SpeechTestFolder.h"

namespace {

class ImeInputTest : public SpeakingControl<EditControlFixture> {
 public:
  static void SetUpTestSuite() { OpenLibrary("imeinput"); }

 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SpeakingControl::SetUp());
    OrvaneVXR_SetKeyEchoMode(1, 0);
    speech_test::Said();
  }

  // The committed text through the messages the host sends; what WM_IME_COMPOSITION
  // answered. Queued input (the WM_CHAR a default answer would post) is dispatched.
  LRESULT CommitByMessages(const std::u16string& text) {
    SendMessageW(control_, WM_IME_STARTCOMPOSITION, 0, 0);
    win::SetImeResultString(control_, text);
    const LRESULT result = SendMessageW(control_, WM_IME_COMPOSITION, text.empty() ? 0 : text.back(), GCS_RESULTSTR);
    SendMessageW(control_, WM_IME_ENDCOMPOSITION, 0, 0);
    win::DispatchWaitingMessages();
    return result;
  }

  static void SendInputMethodEvent(win::QtWindowHost& host, const QString& preedit, const QString& commit) {
    QInputMethodEvent event(preedit, {});
    if (!commit.isEmpty()) event.setCommitString(commit);
    QApplication::sendEvent(&host, &event);
    win::DispatchWaitingMessages();
  }

  void Place(int line, int flat) {
    CCharNode* node = Node(line, flat);
    ASSERT_NE(node, nullptr);
    c_->SetSelection(node, node, 0, 0);
  }
  void Select(int line, int from, int to) { c_->SetSelection(Node(line, to), Node(line, from), 0, 1); }

  // The written paragraphs, joined.
  std::string BodyXml() {
    xml::Document out;
    EXPECT_EQ(SendMessageW(control_, QLM_SAVEDOCUMENT, 0, reinterpret_cast<LPARAM>(&out)), 1);
    std::string joined;
    for (const xml::Node& p : out.documentElement().selectNodes("body/p")) joined += text::Utf16ToUtf8(p.xml());
    return joined;
  }
  int UndoCount() const { return c_->undoManager.UndoRecords().Count(); }
  bool Undo() { return SendMessageW(control_, EM_UNDO, 0, 0) != FALSE; }
  void SetMode(int mode) { ASSERT_EQ(SendMessageW(control_, QLM_SETINPUTMODE, mode, 0), mode); }
};

struct CommitCase {
  const char* name;
  int mode;
  const char16_t* text;
  const char* body;  // the written body after the commit between a and b
};

const CommitCase kCommitCases[] = {
    {"kana in text mode", IM_TEXT, u"かな", "<p>aかなb</p>"},
    {"kanji in text mode", IM_TEXT, u"漢字", "<p>a漢字b</p>"},
    {"kanji in math mode", IM_MATH, u"漢字",
     "<p>a<mblock><munit italic=\"1\">漢</munit><munit italic=\"1\">字</munit></mblock>b</p>"},
    {"letters in math mode", IM_MATH, u"xy",
     "<p>a<mblock><munit italic=\"1\">x</munit><munit italic=\"1\">y</munit></mblock>b</p>"},
};

// Each committed string goes in once (DefWindowProc does not type it again as
// characters), as one undo step that gives the document back, and is heard once.
TEST_F(ImeInputTest, ACommitGoesInOnceAsOneUndoStepAndIsHeardOnce) {
  for (const bool byQt : {false, true}) {
    std::optional<win::QtWindowHost> host;
    if (byQt) {
      host.emplace(control_);
      ASSERT_NO_FATAL_FAILURE(ShowFocused(*host, control_));
    }
    for (const CommitCase& k : kCommitCases) {
      SCOPED_TRACE(std::string(k.name) + (byQt ? " through the Qt host" : " through messages"));
      Load("<p>ab</p>");
      SetMode(k.mode);
      Place(0, 1);
      const std::string before = BodyXml();
      const int undo = UndoCount();
      speech_test::Said();
      const std::u16string text = k.text;
      if (byQt) {
        const QString commit = QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
        SendInputMethodEvent(*host, commit, {});  // composing
        SendInputMethodEvent(*host, {}, commit);  // committed
      } else {
        EXPECT_EQ(CommitByMessages(text), 0);
      }
      EXPECT_EQ(BodyXml(), k.body);
      EXPECT_EQ(UndoCount(), undo + 1);
      EXPECT_EQ(speech_test::Said(), (std::vector<std::string>{text::Utf16ToUtf8(text)}));
      ASSERT_TRUE(Undo());
      EXPECT_EQ(BodyXml(), before);
    }
  }
}

// Line ends and other control characters in a commit are dropped: a commit of nothing
// else changes nothing; the rest of a commit goes in as one step.
TEST_F(ImeInputTest, ControlCharactersOfACommitAreDropped) {
  for (const int mode : {IM_TEXT, IM_MATH}) {
    SCOPED_TRACE(mode);
    Load("<p>ab</p>");
    SetMode(mode);
    Place(0, 1);
    const std::string before = BodyXml();
    const int undo = UndoCount();
    EXPECT_EQ(CommitByMessages(u"\r"), 0);
    EXPECT_EQ(CommitByMessages(u"\n\x01\x7F"), 0);
    EXPECT_EQ(BodyXml(), before);
    EXPECT_EQ(UndoCount(), undo);
    EXPECT_EQ(CommitByMessages(u"\u304b\r\n\u306a"), 0);
    EXPECT_EQ(UndoCount(), undo + 1);
    EXPECT_EQ(BodyXml().find('\r'), std::string::npos);
    EXPECT_NE(BodyXml().find(mode == IM_TEXT ? "a\u304b\u306ab" : "\u304b</munit><munit italic=\"1\">\u306a"),
              std::string::npos)
        << BodyXml();
  }
}

// A composition that is cancelled leaves nothing behind, not even a character typed by
// the default answer.
TEST_F(ImeInputTest, ACancelledCompositionInsertsNothing) {
  win::QtWindowHost host(control_);
  host.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
  SetFocus(control_);
  win::DispatchWaitingMessages();
  Load("<p>ab</p>");
  Place(0, 1);
  const std::string before = BodyXml();
  speech_test::Said();
  SendInputMethodEvent(host, QStringLiteral("すう"), {});
  SendInputMethodEvent(host, {}, {});
  EXPECT_EQ(BodyXml(), before);
  EXPECT_EQ(UndoCount(), 0);
  EXPECT_TRUE(speech_test::Said().empty());
}

struct FragmentCase {
  const char* name;
  int mode;
  std::uint16_t styles;  // style-word bits added to the control's
  const char16_t* text;
  const char* body;
};

TEST_F(ImeInputTest, TheFragmentFollowsTheModeTheStylesAndTheForm) {
  const FragmentCase cases[] = {
      {"bold and underline text with a space", IM_TEXT, SW_TEXT_BOLD | SW_TEXT_UNDERLINE, u"かな と",
       "<p>a<b><u>かな と</u></b>b</p>"},  // the space is bold with its words
      {"every text style", IM_TEXT, SW_TEXT_ITALIC | SW_TEXT_BOLD | SW_TEXT_UNDERLINE | SW_TEXT_STRIKE, u"字",
       "<p>a<i><b><u><s>字</s></u></b></i>b</p>"},
      {"math italic leaves digits upright", IM_MATH, 0, u"x2",
       "<p>a<mblock><munit italic=\"1\">x</munit><munit>2</munit></mblock>b</p>"},
      {"math bold", IM_MATH, SW_MATH_BOLD, u"x ",
       "<p>a<mblock><munit italic=\"1\" bold=\"1\">x</munit><munit italic=\"1\" bold=\"1\"> </munit></mblock>b</p>"},
      {"yen and kana is a reading", IM_TEXT, 0, u"￥かな", "<p>a<tex>[かな]</tex>b</p>"},
      {"yen and other text stays text", IM_TEXT, 0, u"￥abc", "<p>a￥abcb</p>"},
      {"yen and markup stays text", IM_TEXT, 0, u"￥<img src='/etc/passwd'/>",
       "<p>a￥&lt;img src='/etc/passwd'/>b</p>"},
      {"yen and an unclosed element stays text", IM_TEXT, 0, u"￥</p><p>&",
       "<p>a￥&lt;/p>&lt;p>&amp;b</p>"},
  };
  for (const FragmentCase& k : cases) {
    SCOPED_TRACE(k.name);
    Load("<p>ab</p>");
    SetMode(k.mode);
    c_->styleWord |= k.styles;
    Place(0, 1);
    const std::string before = BodyXml();
    EXPECT_EQ(CommitByMessages(k.text), 0);
    EXPECT_EQ(BodyXml(), k.body);
    ASSERT_TRUE(Undo());
    EXPECT_EQ(BodyXml(), before);
    c_->styleWord &= static_cast<std::uint16_t>(~k.styles);
  }
}

// A commit that begins with a backslash is a TeX command in every input mode.
TEST_F(ImeInputTest, ABackslashCommitIsTexInEveryMode) {
  for (int mode = IM_TEXT; mode <= IM_OTHER; ++mode) {
    SCOPED_TRACE(mode);
    Load("<p>ab</p>");
    SetMode(mode);
    Place(0, 1);
    EXPECT_EQ(CommitByMessages(u"\\alpha"), 0);
    const std::string body = BodyXml();
    EXPECT_EQ(body.find("\\alpha"), std::string::npos) << body;
    EXPECT_NE(body.find("alpha"), std::string::npos) << body;
  }
}

// A result longer than a fixed buffer of 2048 units would hold goes in whole, as one step.
TEST_F(ImeInputTest, ALongResultGoesInWholeAsOneStep) {
  Load("<p>ab</p>");
  Place(0, 1);
  std::u16string text;
  for (int i = 0; i < 3000; ++i) text += static_cast<char16_t>(u'あ' + i % 80);
  EXPECT_EQ(CommitByMessages(text), 0);
  EXPECT_EQ(c_->lines.GetItem(0)->GetCount(), 3000 + 3);  // a, the text, b, line end
  EXPECT_EQ(UndoCount(), 1);
  ASSERT_TRUE(Undo());
  EXPECT_EQ(BodyXml(), "<p>ab</p>");
}

// An ideographic space typed over the space of a silent span replaces the whole span.
TEST_F(ImeInputTest, AnIdeographicSpaceReplacesTheSelectedSilentSpace) {
  Load("<p>a<span silent=\"1\">　</span>b</p>");
  CCharNode* span = Node(0, 1);
  ASSERT_NE(span, nullptr);
  ASSERT_TRUE(span->IsSilentFullWidthSpace());
  Select(0, 2, 3);  // the space and the empty end inside the span
  EXPECT_EQ(CommitByMessages(u"　"), 0);
  EXPECT_EQ(BodyXml(), "<p>a　b</p>");
  ASSERT_TRUE(Undo());
  EXPECT_EQ(BodyXml(), "<p>a<span silent=\"1\">　</span>b</p>");
}

TEST_F(ImeInputTest, AReadOnlyControlTakesNothingAndSaysNothing) {
  Load("<p>ab</p>");
  c_->styleFlags |= QLS_READONLY;
  Place(0, 1);
  speech_test::Said();
  EXPECT_EQ(CommitByMessages(u"かな"), 0);
  EXPECT_EQ(BodyXml(), "<p>ab</p>");
  EXPECT_TRUE(speech_test::Said().empty());
}

// The user's choice to keep the input method open is remembered for text and for math.
TEST_F(ImeInputTest, TheOpenStateIsKeptPerMode) {
  Load("<p>ab</p>");
  HIMC context = c_->imeContext;
  ASSERT_NE(context, nullptr);
  SetMode(IM_MATH);
  ImmSetOpenStatus(context, TRUE);
  EXPECT_TRUE(c_->imeOpenInMathMode);
  SetMode(IM_TEXT);
  EXPECT_FALSE(ImmGetOpenStatus(context)) << "text mode was left closed";
  SetMode(IM_MATH);
  EXPECT_TRUE(ImmGetOpenStatus(context));
  ImmSetOpenStatus(context, FALSE);
  EXPECT_FALSE(c_->imeOpenInMathMode);
  SetMode(IM_TEXT);
  ImmSetOpenStatus(context, TRUE);
  EXPECT_TRUE(c_->imeOpenInTextMode);
  SetMode(IM_MATH);
  EXPECT_FALSE(ImmGetOpenStatus(context));
  SetMode(IM_TEXT);
  EXPECT_TRUE(ImmGetOpenStatus(context));
  // Superscript text keeps both options.
  SendMessageW(control_, QLM_SETINPUTMODE, IM_SUPERSCRIPT, 0);
  ImmSetOpenStatus(context, FALSE);
  EXPECT_TRUE(c_->imeOpenInTextMode);
  EXPECT_FALSE(c_->imeOpenInMathMode);
}

TEST_F(ImeInputTest, TheCandidateBoxAndReadOnlyKeepTheInputMethodClosed) {
  Load("<p>ab</p>");
  HIMC context = c_->imeContext;
  SetMode(IM_TEXT);
  c_->imeOpenInTextMode = true;
  c_->candidatePending = true;
  ImmSetOpenStatus(context, TRUE);
  EXPECT_FALSE(ImmGetOpenStatus(context)) << "closed again while the box is shown";
  EXPECT_TRUE(c_->imeOpenInTextMode) << "the box's close is not the user's choice";
  c_->candidatePending = false;

  c_->styleFlags |= QLS_READONLY;
  ImmSetOpenStatus(context, TRUE);
  EXPECT_FALSE(ImmGetOpenStatus(context));
  EXPECT_EQ(SendMessageW(control_, WM_IME_NOTIFY, IMN_SETOPENSTATUS, 0), 1);
  // Other notifications are the default's.
  EXPECT_EQ(SendMessageW(control_, WM_IME_NOTIFY, IMN_SETOPENSTATUS + 1, 0),
            DefWindowProcW(control_, WM_IME_NOTIFY, IMN_SETOPENSTATUS + 1, 0));
}

// The input method's candidate window opens at the caret: the host answers the query
// with the caret's rectangle in its own coordinates, also when the hosted window does
// not stand at the screen's origin.
TEST_F(ImeInputTest, TheHostReportsTheCaretRectangleToTheInputMethod) {
  MoveWindow(parent_, 30, 50, 400, 300, TRUE);
  Load("<p>abc</p><p>de</p>");
  win::QtWindowHost host(control_);
  ASSERT_NO_FATAL_FAILURE(ShowFocused(host, control_));
  // Asked as an input method asks the focus widget.
  const auto query = [&](Qt::InputMethodQuery what) {
    QInputMethodQueryEvent event(what);
    QApplication::sendEvent(&host, &event);
    return event.value(what);
  };
  EXPECT_TRUE(query(Qt::ImEnabled).toBool());
  for (const auto& [line, flat] : {std::pair{0, 2}, std::pair{1, 1}}) {
    Place(line, flat);
    const QRect answered = query(Qt::ImCursorRectangle).toRect();
    const RECT& caret = c_->caretRect;
    EXPECT_EQ(answered.topLeft(), QPoint(caret.left, caret.top)) << line;
    EXPECT_EQ(answered.height(), caret.bottom - caret.top);
  }
}

}  // namespace
