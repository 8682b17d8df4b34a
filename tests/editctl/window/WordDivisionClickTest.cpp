// Double clicks on a word-division mark with the modifiers held, as real Qt mouse events
// reach the control through its host: Shift picks the marks' colour (drawn at once and
// kept; Cancel keeps the old one), Shift+Ctrl puts the settings on the clipboard and says
// and shows them in the interface's language. None of them reaches the host.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <string>
#include <vector>

#include "editctl/base/UiLanguage.h"
#include "editctl/model/CharNode.h"
#include "editctl/model/CharNodes.h"
#include "editctl/model/LineBlock.h"
#include "editctl/render/NodeLayout.h"
#include "editctl/render/RenderColors.h"
#include "platform/clipboard/Clipboard.h"
#include "platform/text/Encoding.h"
#include "platform/ui/ColorDialog.h"
#include "platform/ui/ScriptedMessageBoxPresenter.h"
#include "platform/win/Focus.h"
#include "platform/win/Rect.h"
#include "tests/editctl/window/SpeakingControlFixture.h"
#include "tests/platform/win/TestWindow.h"
#include "tests/speech/SpeechTestFolder.h"
#include "tests/support/ControlScreenshotFixture.h"

namespace {

constexpr COLORREF kDefaultMarkColor = RGB(0x00, 0xA2, 0x00);

// The colour the profile was last given, as the library's writer receives it.
COLORREF g_storedColor = CLR_INVALID;
void StoreColor(COLORREF color) { g_storedColor = color; }

class WordDivisionScreen : public ControlScreenshotFixture {
 protected:
  void SetUp() override {
    win::ResetWindowSystem();
    ASSERT_TRUE(RegisterEditControlClass());
    wintest::TheRecorder() = wintest::Recorder{};
    ASSERT_NO_FATAL_FAILURE(wintest::RegisterTestClass());
    LoadWakachigakiSettings(1, kDefaultMarkColor);
    g_storedColor = CLR_INVALID;
    SetWakachigakiWriters(nullptr, &StoreColor);
  }
  void TearDown() override {
    SetWakachigakiWriters(nullptr, nullptr);
    LoadWakachigakiSettings(1, kDefaultMarkColor);
    SetJapaneseUiOverride(std::nullopt);
    ControlScreenshotFixture::TearDown();
  }
};

class WordDivisionClickTest : public SpeakingControl<WordDivisionScreen> {
 public:
  static void SetUpTestSuite() { OpenLibrary("worddivision"); }

 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SpeakingControl::SetUp());
    xml::Document doc;
    ASSERT_TRUE(doc.loadXML("<OrvaneDocument><head/><body><p>ab<span silent=\"1\">\xE3\x80\x80</span>cd</p>"
                            "</body></OrvaneDocument>"));
    ASSERT_NO_FATAL_FAILURE(ShowDocument(QLS_NOPAGEFRAME, 300, 120, doc));
    // The focus on the control, as a user has it before clicking.
    host_->setFocus();
    QApplication::processEvents();
    SetFocus(control_);
    win::DispatchWaitingMessages();
    // A window of the host's that hears the control's notifications.
    c_->notifyWindow = wintest::CreateTestWindow(nullptr, 0, 0);
    c_->lines.RebuildAllFlatNodes();
    CLineBlock* line = c_->lines.GetItem(0);
    for (int i = 0; i < line->GetCount() && mark_ == nullptr; ++i)
      if (line->GetFlatNode(i)->IsSilentFullWidthSpace()) mark_ = line->GetFlatNode(i);
    ASSERT_NE(mark_, nullptr);
    speech_test::Said();
  }

  // The mark's box (its content's) in the host's pixels.
  RECT MarkBox() const {
    RECT r = mark_->links.GetItem(0)->rect;
    const POINT origin = c_->ViewOrigin();
    OffsetRect(&r, -origin.x, -origin.y);
    return r;
  }
  // The second press of a double click on the mark, with the caret on it from the first,
  // as the host hands it on.
  void DoubleClick(Qt::KeyboardModifiers modifiers) {
    c_->SetSelection(mark_, mark_, 0, 0);
    const RECT r = MarkBox();
    const QPointF at(r.left + 1, (r.top + r.bottom) / 2);
    QMouseEvent event(QEvent::MouseButtonDblClick, at, host_->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      modifiers);
    QApplication::sendEvent(host_.get(), &event);
    win::DispatchWaitingMessages();
  }
  // Pixels of the colour within the mark's box on the screen.
  int PixelsOf(COLORREF color) {
    Repaint();
    const QImage image = host_->grab().toImage();
    const RECT r = MarkBox();
    const QRgb wanted = qRgb(GetRValue(color), GetGValue(color), GetBValue(color));
    int count = 0;
    for (int y = std::max(0, static_cast<int>(r.top)); y < std::min(image.height(), static_cast<int>(r.bottom)); ++y)
      for (int x = std::max(0, static_cast<int>(r.left)); x < std::min(image.width(), static_cast<int>(r.right)); ++x)
        count += (image.pixel(x, y) & 0xFFFFFF) == (wanted & 0xFFFFFF) ? 1 : 0;
    return count;
  }
  int DoubleClicksTold() {
    win::DispatchWaitingMessages();
    int count = 0;
    for (const wintest::Logged& l : wintest::TheRecorder().Of(WM_COMMAND)) count += HIWORD(l.wParam) == QLN_DOUBLECLICK ? 1 : 0;
    return count;
  }

  CCharNode* mark_ = nullptr;
};

TEST_F(WordDivisionClickTest, ShiftDoubleClickPaintsTheMarksInTheChosenColourAndCancelKeepsIt) {
  ASSERT_GT(PixelsOf(kDefaultMarkColor), 0);
  ui::ScriptedColorDialogPresenter dialog;
  ui::ScopedColorDialogPresenter scope(dialog);
  constexpr COLORREF kChosen = RGB(0xC0, 0x10, 0x60);
  dialog.Choose(kChosen).Cancel();

  DoubleClick(Qt::ShiftModifier);
  ASSERT_EQ(dialog.Asked().size(), 1u);
  EXPECT_EQ(dialog.Asked()[0].initial, kDefaultMarkColor);
  EXPECT_EQ(GetWakachigakiColor(), kChosen);
  EXPECT_EQ(g_storedColor, kChosen);
  Save("word_division_colour.png");
  EXPECT_GT(PixelsOf(kChosen), 0);
  EXPECT_EQ(PixelsOf(kDefaultMarkColor), 0);

  // Cancel: the dialog starts on the chosen colour and nothing changes.
  g_storedColor = CLR_INVALID;
  DoubleClick(Qt::ShiftModifier);
  ASSERT_EQ(dialog.Asked().size(), 2u);
  EXPECT_EQ(dialog.Asked()[1].initial, kChosen);
  EXPECT_EQ(GetWakachigakiColor(), kChosen);
  EXPECT_EQ(g_storedColor, CLR_INVALID);
  EXPECT_GT(PixelsOf(kChosen), 0);
  EXPECT_EQ(DoubleClicksTold(), 0);
}

TEST_F(WordDivisionClickTest, ShiftCtrlDoubleClickCopiesSaysAndShowsTheSettings) {
  SetWakachigakiType(4);
  SetWakachigakiColor(RGB(1, 162, 30));
  struct Case {
    bool japanese;
    std::u16string shown;
    std::u16string heard;
  };
  const std::vector<Case> cases = {
      {true, u"現在の分かち書き設定\r\n-----------------------------\r\nパターン=5\r\n色=RGB(1,162,30)",
       u"現在の分かち書き設定"},
      {false, u"Current word-division settings\r\n-----------------------------\r\nPattern=5\r\nColour=RGB(1,162,30)",
       u"Current word-division settings"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.japanese ? "Japanese" : "English");
    SetJapaneseUiOverride(k.japanese);
    ui::ScriptedMessageBoxPresenter boxes;
    ui::ScopedMessageBoxPresenter scope(boxes);
    boxes.Answer(IDOK);
    ui::ScriptedColorDialogPresenter dialog;  // none may open
    ui::ScopedColorDialogPresenter dialogScope(dialog);

    DoubleClick(Qt::ShiftModifier | Qt::ControlModifier);
    ASSERT_EQ(boxes.Asked().size(), 1u);
    EXPECT_EQ(boxes.Asked()[0].text, k.shown);
    EXPECT_EQ(boxes.Asked()[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONINFORMATION));
    EXPECT_FALSE(boxes.Asked()[0].caption.empty());
    const std::optional<std::string> copied = GetClipboardBytes(CF_UNICODETEXT);
    ASSERT_TRUE(copied.has_value());
    EXPECT_EQ(*copied, UnicodeTextBlock(k.shown));
    const std::vector<std::string> said = speech_test::Said();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].rfind(text::Utf16ToUtf8(k.heard), 0), 0u) << said[0];
    EXPECT_EQ(said[0].find("---"), std::string::npos) << said[0];
    EXPECT_TRUE(dialog.Asked().empty());
  }
  // Neither changed a setting nor reached the host.
  EXPECT_EQ(GetWakachigakiMarkType(), 4);
  EXPECT_EQ(GetWakachigakiColor(), RGB(1, 162, 30));
  EXPECT_EQ(DoubleClicksTold(), 0);
}

// Ctrl alone still turns the pattern over, and a plain double click on the mark goes to the host.
TEST_F(WordDivisionClickTest, CtrlTurnsThePatternAndAPlainDoubleClickGoesToTheHost) {
  ui::ScriptedColorDialogPresenter dialog;
  ui::ScopedColorDialogPresenter scope(dialog);
  DoubleClick(Qt::ControlModifier);
  EXPECT_EQ(GetWakachigakiMarkType(), 2);
  EXPECT_EQ(DoubleClicksTold(), 0);
  DoubleClick(Qt::NoModifier);
  EXPECT_EQ(GetWakachigakiMarkType(), 2);
  EXPECT_TRUE(dialog.Asked().empty());
  EXPECT_EQ(DoubleClicksTold(), 1);
}

}  // namespace
