// The formula-input candidate box through the control's messages, on the libraries
// started as a host starts them (the real combo data and command table): opened by a
// backslash at the caret, placed on the screen, moved by typing and by the arrows while
// the entries are spoken, accepted and cancelled; and its list painted in a screenshot.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>

#include <algorithm>
#include <string>
#include <vector>

#include "editctl/base/LibraryModes.h"
#include "editctl/base/UiLanguage.h"
#include "editctl/model/LinkKind.h"
#include "editctl/window/CandidateItems.h"
#include "editctl/window/EchoTexts.h"
#include "editctl/window/SpokenTexts.h"
#include "platform/gdi/Gdi.h"
#include "platform/text/Encoding.h"
#include "platform/win/Focus.h"
#include "platform/win/StandardControls.h"
#include "platform/win/SystemMetrics.h"
#include "platform/win/VirtualKeys.h"
#include "speech/SpeechLibrary.h"
#include "tests/editctl/window/EditControlFixture.h"
#include "tests/speech/SpeechTestFolder.h"
#include "tests/support/ControlScreenshotFixture.h"
#include "tests/support/StartedLibraries.h"

namespace {

class CandidateLibrary : public test_support::StartedLibraries {
 public:
  CandidateLibrary() : StartedLibraries("candidatebox") {}
};

const auto* const kLibrary = ::testing::AddGlobalTestEnvironment(new CandidateLibrary);

// The commands the control received from the box.
std::vector<WPARAM> commands;
LRESULT RecordCommand(CEditCtrl&, WPARAM wParam, LPARAM) {
  commands.push_back(wParam);
  return 0;
}

std::u16string TextOf(HWND hwnd) {
  char16_t buffer[256] = {};
  GetWindowTextW(hwnd, buffer, 256);
  return buffer;
}

std::u16string EntryOf(HWND box, int index) {
  char16_t buffer[256] = {};
  SendMessageW(box, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer));
  return buffer;
}

class CandidateBoxTest : public EditControlFixture {
 protected:
  void SetUp() override {
    EditControlFixture::SetUp();
    ASSERT_NE(InitializeSpeech(), 0);
    OrvaneVXR_SetReadPullDownList(1);
    Load("<p>x</p>");
    c_->SetInputMode(IM_MATH, false, false, false);
    SetFocus(control_);
    commands.clear();
  }
  void TearDown() override {
    OrvaneVXR_SetReadPullDownList(0);
    TerminateSpeech();
    EditControlFixture::TearDown();
  }
  // Types the backslash; the box and its field.
  void Open() {
    SendMessageW(control_, WM_CHAR, '\\', 1);
    box_ = c_->candidateWindows[0];
    field_ = c_->candidateWindows[1];
    ASSERT_NE(box_, nullptr);
    ASSERT_NE(field_, nullptr);
    speech_test::Said();
  }
  int Selection() const { return static_cast<int>(SendMessageW(box_, CB_GETCURSEL, 0, 0)); }
  // The first entry whose item data is of the given kind (0: a code record).
  int FirstOfKind(unsigned kind) const {
    const auto count = static_cast<int>(SendMessageW(box_, CB_GETCOUNT, 0, 0));
    for (int i = 1; i < count; ++i)
      if (CandidateKind(static_cast<std::uint64_t>(SendMessageW(box_, CB_GETITEMDATA, static_cast<WPARAM>(i), 0))) == kind)
        return i;
    return -1;
  }
  // Moves to the entry with Down from the one before it.
  void MoveTo(int index) {
    SendMessageW(box_, CB_SETCURSEL, static_cast<WPARAM>(index - 1), 0);
    speech_test::Said();
    SendMessageW(field_, WM_KEYDOWN, VK_DOWN, 1);
    ASSERT_EQ(Selection(), index);
  }

  HWND box_ = nullptr;
  HWND field_ = nullptr;
};

TEST_F(CandidateBoxTest, BackslashOpensTheBoxAtTheCaret) {
  for (const int mode : {IM_MATH, IM_TEXT}) {
    c_->SetInputMode(mode, false, false, false);
    ASSERT_EQ(Qlt_GetTextBackslashMode(), 0);
    SetFocus(control_);
    Open();
    EXPECT_TRUE(IsWindowVisible(box_));
    EXPECT_EQ(TextOf(field_), u"\\");
    EXPECT_EQ(SendMessageW(box_, CB_GETDROPPEDSTATE, 0, 0), TRUE);
    EXPECT_EQ(GetFocus(), field_);
    EXPECT_TRUE(c_->candidatePending);
    EXPECT_GT(SendMessageW(box_, CB_GETCOUNT, 0, 0), 100);
    DWORD start = 0, end = 0;
    SendMessageW(field_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 1u);
    EXPECT_EQ(end, 1u);
    // At the caret: the box's corner at the caret node's left edge, the field around it.
    const POINT origin = c_->ViewOrigin();
    RECT caret = c_->caretNode->rect;
    RECT placed;
    GetWindowRect(box_, &placed);
    POINT corner{placed.left, placed.top};
    ScreenToClient(control_, &corner);
    EXPECT_EQ(corner.x, caret.left - origin.x);
    const auto field = static_cast<int>(SendMessageW(box_, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0)) + 8;
    EXPECT_NEAR(2 * corner.y + field, caret.top + caret.bottom - 2 * origin.y, 1) << "centred on the caret";
    EXPECT_EQ(placed.right - placed.left, 200);
    EXPECT_EQ(placed.bottom - placed.top, 200) << "the list dropped down";
    EXPECT_EQ(c_->lines.GetItem(0)->GetCount(), 2) << "no backslash typed into the document";
    SendMessageW(field_, WM_KEYDOWN, VK_ESCAPE, 1);
  }
}

TEST_F(CandidateBoxTest, NearTheScreensRightEdgeTheBoxMovesLeft) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  const int right = screen.x() + screen.width();
  MoveWindow(parent_, right - 120, 40, 400, 300, FALSE);
  Open();
  RECT placed;
  GetWindowRect(box_, &placed);
  EXPECT_EQ(placed.right, right);
  EXPECT_EQ(placed.left, right - 200);
}

TEST_F(CandidateBoxTest, TypingBringsTheMatchingEntriesIntoView) {
  Open();
  SendMessageW(field_, WM_CHAR, 'f', 1);
  SendMessageW(field_, WM_CHAR, 'r', 1);
  EXPECT_EQ(TextOf(field_), u"\\fr");
  const int selected = Selection();
  ASSERT_GE(selected, 0);
  EXPECT_TRUE(EntryOf(box_, selected).starts_with(u"\\fr"));
  EXPECT_FALSE(EntryOf(box_, selected - 1).starts_with(u"\\fr")) << "the first of them";
  EXPECT_EQ(SendMessageW(box_, CB_GETTOPINDEX, 0, 0), selected);
  EXPECT_TRUE(speech_test::Said().empty()) << "typing moves the list silently";
}

TEST_F(CandidateBoxTest, MovingSpeaksEachEntry) {
  Open();
  // A TeX command: the spoken word and its name.
  const int tex = FirstOfKind(kCandidateTeX);
  ASSERT_GT(tex, 0);
  MoveTo(tex);
  EXPECT_EQ(TextOf(field_), EntryOf(box_, tex));
  DWORD start = 0, end = 0;
  SendMessageW(field_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 1u) << "everything after the backslash selected";
  const std::vector<std::string> said = speech_test::Said();
  ASSERT_EQ(said.size(), 1u);
  const std::string name = text::Utf16ToUtf8(EntryOf(box_, tex).substr(1));
  EXPECT_EQ(said[0].find(text::Utf16ToUtf8(EchoWord(EchoText::TexCommand))), 0u) << said[0];
  EXPECT_NE(said[0].find(name), std::string::npos) << said[0];

  // Every kind of entry says something: a symbol, a bracket, a fraction, a unit.
  for (const unsigned kind : {0u, kCandidateBracket, kCandidateFraction, kCandidateUnit}) {
    const int at = FirstOfKind(kind);
    ASSERT_GT(at, 0) << kind;
    MoveTo(at);
    EXPECT_EQ(speech_test::Said().size(), 1u) << text::Utf16ToUtf8(EntryOf(box_, at));
  }

  // Nothing with the pull-down reading off, nor with the control's echo off.
  OrvaneVXR_SetReadPullDownList(0);
  MoveTo(tex);
  EXPECT_TRUE(speech_test::Said().empty());
  OrvaneVXR_SetReadPullDownList(1);
  c_->speechEcho = false;
  MoveTo(tex);
  EXPECT_TRUE(speech_test::Said().empty());
}

// In the English interface an entry is said in English: a unit by its English caption, not
// by the Japanese reading its markup carries.
TEST_F(CandidateBoxTest, EntriesAreSaidInTheInterfaceLanguage) {
  SetJapaneseUiOverride(false);
  Open();
  const int unit = FirstOfKind(kCandidateUnit);
  ASSERT_GT(unit, 0);
  MoveTo(unit);
  const std::vector<std::string> said = speech_test::Said();
  ASSERT_EQ(said.size(), 1u);
  const std::u16string words = text::Utf8ToUtf16(said[0]);
  EXPECT_FALSE(words.empty());
  EXPECT_TRUE(std::none_of(words.begin(), words.end(), [](char16_t c) { return c >= 0x3000; })) << said[0];
  SetJapaneseUiOverride(std::nullopt);
}

TEST_F(CandidateBoxTest, NamesAreLiteralsInTheCommandLookup) {
  Open();
  // A name that would close the pattern's literal and select the fraction's command.
  const char16_t forged[] = u"\\x' or @name='frac";
  const auto at = static_cast<int>(SendMessageW(box_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(forged)));
  SendMessageW(box_, CB_SETITEMDATA, static_cast<WPARAM>(at), CandidateKindData(kCandidateText, false));
  MoveTo(at);
  EXPECT_TRUE(speech_test::Said().empty()) << "no command has that name";
}

TEST_F(CandidateBoxTest, ReturnAndSpaceAcceptEscapeCancels) {
  ScopedEditMessageOverride record(WM_COMMAND, RecordCommand);
  Open();
  commands.clear();
  SendMessageW(field_, WM_KEYDOWN, VK_RETURN, 1);
  ASSERT_FALSE(commands.empty());
  EXPECT_EQ(commands.front(), MAKEWPARAM(CEditCtrl::kCandidateBoxId, CBN_SELENDOK));

  commands.clear();
  SendMessageW(field_, WM_CHAR, ' ', 1);
  EXPECT_NE(std::find(commands.begin(), commands.end(), MAKEWPARAM(CEditCtrl::kCandidateBoxId, CBN_SELENDOK)),
            commands.end());
  EXPECT_EQ(TextOf(field_), u"\\") << "no space typed";

  c_->HideCandidateBox();
  Open();
  commands.clear();
  SendMessageW(field_, WM_KEYDOWN, VK_ESCAPE, 1);
  ASSERT_FALSE(commands.empty());
  EXPECT_EQ(commands.front(), MAKEWPARAM(CEditCtrl::kCandidateBoxId, CBN_SELENDCANCEL));
  EXPECT_FALSE(IsWindowVisible(box_));
  EXPECT_FALSE(c_->candidatePending);
  EXPECT_EQ(GetFocus(), control_) << "the focus back in the control";
  Open();  // and it opens again
  EXPECT_TRUE(IsWindowVisible(box_));
}

TEST_F(CandidateBoxTest, FieldColoursAndOtherItemsLeftAlone) {
  Open();
  HDC dc = CreateCompatibleDC(nullptr);
  EXPECT_EQ(c_->OnCtlColorEdit(dc, field_), reinterpret_cast<LRESULT>(c_->backgroundBrush));
  EXPECT_EQ(GetTextColor(dc), c_->commandInput);
  EXPECT_EQ(c_->OnCtlColorEdit(dc, control_), 0);
  DRAWITEMSTRUCT other;
  other.hDC = dc;
  EXPECT_EQ(c_->OnDrawItem(7, &other), FALSE);
  DeleteDC(dc);
}

// --- the list as a person sees it ---

class CandidateScreenshotTest : public ControlScreenshotFixture {};

TEST_F(CandidateScreenshotTest, ListPaintedWithKindsAndCaptions) {
  ASSERT_TRUE(RegisterEditControlClass());
  xml::Document doc;
  ASSERT_TRUE(doc.loadXML(std::string_view("<OrvaneDocument><head/><body><p>x</p></body></OrvaneDocument>")));
  ShowDocument(0, 420, 320, doc);
  c_->SetInputMode(IM_MATH, false, false, false);
  SetFocus(control_);
  SendMessageW(control_, WM_CHAR, '\\', 1);
  HWND field = c_->candidateWindows[1];
  ASSERT_NE(field, nullptr);
  SendMessageW(field, WM_CHAR, 'f', 1);
  SendMessageW(field, WM_CHAR, 'r', 1);
  SendMessageW(field, WM_KEYDOWN, VK_DOWN, 1);  // off the fraction entry, so its label shows its colour
  Repaint();
  Save("candidate_box_fr.png");
  const QImage shot = host_->grab().toImage().convertToFormat(QImage::Format_RGB32);
  // The fraction label in its magenta, the selected entry in the highlight colour.
  const COLORREF h = GetSysColor(COLOR_HIGHLIGHT);
  int magenta = 0, highlight = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) {
      const QRgb p = shot.pixel(x, y);
      if (qRed(p) > 180 && qBlue(p) > 180 && qGreen(p) < 80) ++magenta;
      if (p == qRgb(GetRValue(h), GetGValue(h), GetBValue(h))) ++highlight;
    }
  EXPECT_GT(magenta, 10);
  EXPECT_GT(highlight, 200);

  // The field holds the entry with its backslash, which stays readable in the command
  // colour before the highlighted name.
  char16_t text[64] = {};
  GetWindowTextW(field, text, 64);
  const std::u16string entry = text;
  ASSERT_TRUE(entry.starts_with(u"\\fr")) << text::Utf16ToUtf8(entry);
  const QImage* image = WindowBackingImage(field);
  ASSERT_NE(image, nullptr);
  const QRgb mark = qRgb(GetRValue(c_->commandInput), GetGValue(c_->commandInput), GetBValue(c_->commandInput));
  const QRgb selected = qRgb(GetRValue(h), GetGValue(h), GetBValue(h));
  int before = 0, after = 0;
  for (int y = 0; y < image->height(); ++y) {
    int x = 0;
    while (x < image->width() && image->pixel(x, y) != selected) ++x;
    if (x == image->width()) continue;  // a row the highlight does not reach
    for (int i = 0; i < x; ++i) before += image->pixel(i, y) == mark;
    for (int i = x; i < image->width(); ++i) after += image->pixel(i, y) == mark;
  }
  EXPECT_GT(before, 4) << "the backslash is seen";
  EXPECT_EQ(after, 0);
}

}  // namespace

// A backslash and one sign is a whole command, as in TeX: "\," goes in at once (as the
// TeX run that a LaTeX export writes back), and the keys after it reach the document:
// "dx" is typed, not swallowed by the list.
TEST_F(CandidateBoxTest, ABackslashAndASignGoInAtOnce) {
  Load("<p></p>");
  c_->SetInputMode(IM_MATH, false, false, false);
  Open();
  SendMessageW(field_, WM_CHAR, ',', 1);
  EXPECT_FALSE(IsWindowVisible(box_));
  EXPECT_FALSE(c_->candidatePending);
  EXPECT_EQ(GetFocus(), control_);
  for (const char ch : std::string("dx")) SendMessageW(control_, WM_CHAR, static_cast<WPARAM>(ch), 1);
  EXPECT_EQ(Document(),
            "<p><mblock><tex>\\,</tex><munit italic=\"1\">d</munit><munit italic=\"1\">x</munit></mblock></p>");
}

// The whole road: a backslash opens the box, typing narrows it, Return inserts the
// command's structure at the caret as one undo step and says what was put in.
TEST_F(CandidateBoxTest, ReturnInsertsTheChosenCommandAtTheCaret) {
  const CCharNode* x = c_->caretNode;
  ASSERT_NE(x, nullptr);
  const int before = c_->lines.GetItem(0)->GetCount();
  Open();
  for (const char ch : std::string("frac")) SendMessageW(field_, WM_CHAR, static_cast<WPARAM>(ch), 1);
  ASSERT_EQ(TextOf(field_), u"\\frac");
  SendMessageW(field_, WM_KEYDOWN, VK_RETURN, 1);
  EXPECT_FALSE(IsWindowVisible(box_));
  EXPECT_FALSE(c_->candidatePending);
  EXPECT_EQ(GetFocus(), control_);
  CCharNode* fraction = c_->lines.GetItem(0)->GetItem(0);
  ASSERT_NE(fraction, nullptr);
  EXPECT_NE(fraction->links.FindLink(LK_LIMIT_UPPER), nullptr) << "a fraction before x";
  EXPECT_NE(fraction->links.FindLink(LK_LIMIT_UNDER), nullptr);
  ASSERT_NE(c_->caretNode, nullptr);
  EXPECT_EQ(c_->caretNode->GetParentNode(), fraction) << "the caret inside the fraction";
  EXPECT_FALSE(speech_test::Said().empty()) << "the insertion is heard";
  ASSERT_TRUE(SendMessageW(control_, EM_UNDO, 0, 0));
  EXPECT_EQ(c_->lines.GetItem(0)->GetCount(), before);
  EXPECT_EQ(c_->lines.GetItem(0)->GetItem(0)->GetCharCode(), U'x');
}
