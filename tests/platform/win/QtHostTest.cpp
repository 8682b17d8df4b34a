/*
 * Drives a hosted window through real Qt events and checks which Win32 messages come out, and
 * checks in the other direction that the window's image, caret and scroll bars show up in Qt. The
 * fixture joins one recording window to one QtWindowHost. Input goes in by QTest or sendEvent on
 * the host, and the shared recorder logs what the window procedure received. A test may put a
 * handler into the recorder to answer a message or to read state while it is being handled. Since
 * the log is shared, tests clear it between steps.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QVBoxLayout>
#include <QInputMethodEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTest>

#include "platform/win/Caret.h"
#include "platform/win/Focus.h"
#include "platform/win/Ime.h"
#include "platform/win/Input.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Paint.h"
#include "platform/win/QtHost.h"
#include "platform/win/ScrollBar.h"
#include "platform/win/SystemMetrics.h"
#include "tests/platform/win/TestWindow.h"

using namespace wintest;

namespace {

class HostTest : public ::testing::Test {
 protected:
  // The order matters: the window system and the recorder are emptied first, the class is
  // registered before a window of it is created, and the host is built on the finished window.
  // Showing and focusing send messages of their own, so they are dispatched and the log is cleared
  // last; a test then sees only what it caused.
  void SetUp() override {
    win::ResetWindowSystem();
    TheRecorder() = Recorder{};
    RegisterTestClass(CS_DBLCLKS);
    hwnd_ = CreateTestWindow(nullptr, 0, 0, 200, 120);
    host_ = std::make_unique<win::QtWindowHost>(hwnd_);
    host_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host_.get()));
    SetFocus(hwnd_);
    win::DispatchWaitingMessages();
    rec().log.clear();
  }
  void TearDown() override {
    // The host goes first because it was built on hwnd_; the reset after it clears the window
    // system underneath.
    host_.reset();
    win::ResetWindowSystem();
    TheRecorder() = Recorder{};
  }
  Recorder& rec() { return TheRecorder(); }

  // Gives owner a vertical range larger than its page; the Qt bar then shown, or null.
  QScrollBar* ShowVerticalBar(HWND owner) {
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE;
    // A page of 100 against a maximum of 999 leaves something to scroll, so a bar is needed.
    si.nMax = 999;
    si.nPage = 100;
    SetScrollInfo(owner, SB_VERT, &si, TRUE);
    // The search covers all descendants of the host, so it also finds the bar of a child window.
    // It returns the first match, so call it while only one vertical bar is visible.
    for (QScrollBar* b : host_->findChildren<QScrollBar*>())
      if (b->orientation() == Qt::Vertical && b->isVisible()) return b;
    return nullptr;
  }

  // (message, wParam) of the keyboard messages received, in order.
  std::vector<std::pair<UINT, WPARAM>> Keys() const {
    // The range from WM_KEYFIRST to WM_KEYLAST holds the character and system key messages as well
    // as key down and up, so keys pressed with Alt count too. The receiving window is not looked
    // at.
    std::vector<std::pair<UINT, WPARAM>> out;
    for (const Logged& l : TheRecorder().log)
      if (l.message >= WM_KEYFIRST && l.message <= WM_KEYLAST) out.emplace_back(l.message, l.wParam);
    return out;
  }

  HWND hwnd_ = nullptr;
  // Sole owner of the host. A test that gives the host a Qt parent must take it back before that
  // parent is destroyed, or the host would be deleted twice.
  std::unique_ptr<win::QtWindowHost> host_;
};

using KeySeq = std::vector<std::pair<UINT, WPARAM>>;

TEST_F(HostTest, HostHasAnAccessibleNameAndSizesItsWindow) {
  EXPECT_EQ(host_->accessibleName(), QStringLiteral("test"));
  host_->resize(300, 150);
  // Lets the resize and what follows from it be handled before the client area is read; the window
  // started as 200 by 120.
  QApplication::processEvents();
  RECT client;
  GetClientRect(hwnd_, &client);
  EXPECT_EQ(client, (RECT{0, 0, 300, 150}));
}

TEST_F(HostTest, LetterAndShiftLetter) {
  QTest::keyClick(host_.get(), Qt::Key_A);
  EXPECT_EQ(Keys(), (KeySeq{{WM_KEYDOWN, 'A'}, {WM_CHAR, u'a'}, {WM_KEYUP, 'A'}}));
  rec().log.clear();
  // QTest presses and releases the modifier as a key of its own around the letter, so the Shift
  // messages enclose those of 'A', and the character is the capital.
  QTest::keyClick(host_.get(), 'A', Qt::ShiftModifier);
  EXPECT_EQ(Keys(), (KeySeq{{WM_KEYDOWN, VK_SHIFT}, {WM_KEYDOWN, 'A'}, {WM_CHAR, u'A'}, {WM_KEYUP, 'A'}, {WM_KEYUP, VK_SHIFT}}));
}

TEST_F(HostTest, CtrlSpaceGivesSpaceAndCtrlLetterAControlCode) {
  SHORT ctrl = 0;
  // The key state is read inside the handler because Ctrl is already released when keyClick
  // returns. GetKeyState sets the top bit for a key that is down, which makes the SHORT negative.
  rec().on[WM_CHAR] = [&](HWND, UINT, WPARAM, LPARAM) -> LRESULT {
    ctrl = GetKeyState(VK_CONTROL);
    return 0;
  };
  QTest::keyClick(host_.get(), Qt::Key_Space, Qt::ControlModifier);
  EXPECT_EQ(Keys(), (KeySeq{{WM_KEYDOWN, VK_CONTROL}, {WM_KEYDOWN, VK_SPACE}, {WM_CHAR, 0x20}, {WM_KEYUP, VK_SPACE}, {WM_KEYUP, VK_CONTROL}}));
  EXPECT_LT(ctrl, 0) << "Ctrl held during the character";
  rec().log.clear();
  QTest::keyClick(host_.get(), Qt::Key_B, Qt::ControlModifier);
  // Ctrl with a letter gives the letter's place in the alphabet, so B gives 2. With no character
  // at all, at(0) throws instead of reading past the end.
  EXPECT_EQ(rec().Of(WM_CHAR).at(0).wParam, 2u);
}

TEST_F(HostTest, JapaneseOemKeys) {
  struct Case {
    Qt::Key key;
    BYTE vk;
  };
  for (Case c : {Case{Qt::Key_Colon, 0xBA}, Case{Qt::Key_Slash, 0xBF}, Case{Qt::Key_AsciiCircum, 0xDE},
                 Case{Qt::Key_Backslash, 0xE2}}) {
    // Without this the key downs of earlier rounds would add up and the count of two below would
    // fail.
    rec().log.clear();
    QTest::keyClick(host_.get(), c.key, Qt::ControlModifier);
    auto downs = rec().Of(WM_KEYDOWN);
    // The first key down is Ctrl itself, the second the key under test.
    ASSERT_EQ(downs.size(), 2u);
    EXPECT_EQ(downs[1].wParam, c.vk) << c.key;
    EXPECT_TRUE(rec().Of(WM_CHAR).empty()) << "Ctrl with these keys gives no character";
  }
}

// Alt with a letter opens the surrounding window's menu by its mnemonic; Ctrl keys and
// Alt keys no mnemonic takes still reach the hosted window.
TEST_F(HostTest, AltLetterOpensTheMenuOtherKeysReachTheWindow) {
  QMainWindow frame;
  QMenu* file = frame.menuBar()->addMenu(QStringLiteral("&File"));
  file->addAction(QStringLiteral("E&xit"));
  QAction* save = frame.addAction(QStringLiteral("Save"));
  // A shortcut of the frame that competes with the hosted window for Ctrl+S. The host must win:
  // the action is not triggered and the window gets the key.
  save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  int saves = 0;
  QObject::connect(save, &QAction::triggered, [&saves] { ++saves; });
  host_->setParent(&frame);
  // The frame now owns the host as its central widget, although host_ still holds it too.
  frame.setCentralWidget(host_.get());
  frame.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
  host_->setFocus();
  QApplication::processEvents();
  rec().log.clear();

  QTest::keyClick(host_.get(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(saves, 0);
  EXPECT_FALSE(rec().Of(WM_KEYDOWN).empty());
  rec().log.clear();
  QTest::keyClick(host_.get(), Qt::Key_Q, Qt::AltModifier);
  bool qSeen = false;
  // Only the key is compared, so it does not matter whether Alt turned the press into a system key
  // message.
  for (const auto& [message, key] : Keys()) qSeen |= key == 'Q';
  EXPECT_TRUE(qSeen) << "Alt+Q, no mnemonic, reaches the window";
  EXPECT_FALSE(file->isVisible());
  QTest::keyClick(host_.get(), Qt::Key_F, Qt::AltModifier);
  // The menu may open only after further events are processed, so the test waits up to two seconds
  // for it.
  EXPECT_TRUE(QTest::qWaitFor([file] { return file->isVisible(); }, 2000));
  file->close();
  // Takes the host back from the frame, which is destroyed at the end of this test and would
  // delete its children with it.
  host_->setParent(nullptr);
}

TEST_F(HostTest, ClickAndWheel) {
  QTest::mouseClick(host_.get(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 40));
  auto downs = rec().Of(WM_LBUTTONDOWN);
  auto ups = rec().Of(WM_LBUTTONUP);
  ASSERT_EQ(downs.size(), 1u);
  ASSERT_EQ(ups.size(), 1u);
  // The button mask describes the state after the event: the press includes the left button, the
  // release no longer does.
  EXPECT_EQ(downs[0].wParam, MK_LBUTTON);
  EXPECT_EQ(GET_X_LPARAM(downs[0].lParam), 30);
  EXPECT_EQ(GET_Y_LPARAM(downs[0].lParam), 40);
  EXPECT_EQ(ups[0].wParam, 0u);
  // Mouse moves are left out because their number is of no interest here; of the rest, exactly one
  // press and one release may arrive, in that order.
  std::vector<UINT> mouse;
  for (UINT m : rec().Messages())
    if (m != WM_MOUSEMOVE) mouse.push_back(m);
  EXPECT_EQ(mouse, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));

  rec().log.clear();
  // An angle delta of -120 is one notch towards the user; the pixel delta is left empty.
  QWheelEvent wheel(QPointF(20, 20), host_->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(host_.get(), &wheel);
  auto wheels = rec().Of(WM_MOUSEWHEEL);
  ASSERT_EQ(wheels.size(), 1u);
  // HIWORD is unsigned, so a delta of -120 reads as 65416 until it is cast to a signed 16-bit
  // value.
  EXPECT_EQ(static_cast<std::int16_t>(HIWORD(wheels[0].wParam)), -WHEEL_DELTA);
  EXPECT_EQ(GET_X_LPARAM(wheels[0].lParam), 20);
}

TEST_F(HostTest, DoubleClickOnlyForDoubleClickClasses) {
  // The fixture registers its class with CS_DBLCLKS, which is the condition for the second press
  // to arrive as WM_LBUTTONDBLCLK.
  QTest::mouseDClick(host_.get(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  EXPECT_EQ(rec().Of(WM_LBUTTONDBLCLK).size(), 1u);
}

TEST_F(HostTest, InputMethodCommitGivesTheImeSequenceWithTheText) {
  std::u16string seen;
  // Reads the result text while the message is being handled, then passes the message on. In
  // Windows it is the default procedure that turns a result string into WM_IME_CHAR messages and
  // those into posted WM_CHAR messages, so answering here without it would cut the sequence short.
  rec().on[WM_IME_COMPOSITION] = [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (static_cast<DWORD>(l) & GCS_RESULTSTR) {
      HIMC imc = ImmGetContext(h);
      char16_t buffer[2048] = {};
      // Sizes are in bytes. One character of the zeroed buffer is held back as a terminator, and
      // the two characters of the commit come back as 4 bytes, which the next line halves.
      LONG bytes = ImmGetCompositionStringW(imc, GCS_RESULTSTR, buffer, sizeof buffer - sizeof(char16_t));
      seen.assign(buffer, static_cast<std::size_t>(bytes) / sizeof(char16_t));
      ImmReleaseContext(h, imc);
    }
    return DefWindowProcW(h, m, w, l);
  };
  {
    // The preedit text opens the composition and accounts for the start message and the first
    // WM_IME_COMPOSITION; the commit gives the second one and everything after it.
    QInputMethodEvent preedit(QStringLiteral("すう"), {});
    QApplication::sendEvent(host_.get(), &preedit);
  }
  QInputMethodEvent commit;
  commit.setCommitString(QStringLiteral("数式"));
  QApplication::sendEvent(host_.get(), &commit);

  std::vector<UINT> ime;
  // WM_IME_ENDCOMPOSITION is numbered between the start and composition messages, so the range
  // takes it in. The WM_CHAR messages come after the end message because they are posted, not
  // sent.
  for (const Logged& l : rec().log)
    if ((l.message >= WM_IME_STARTCOMPOSITION && l.message <= WM_IME_COMPOSITION) || l.message == WM_IME_CHAR ||
        l.message == WM_CHAR)
      ime.push_back(l.message);
  EXPECT_EQ(ime, (std::vector<UINT>{WM_IME_STARTCOMPOSITION, WM_IME_COMPOSITION, WM_IME_COMPOSITION, WM_IME_CHAR,
                                    WM_IME_CHAR, WM_IME_ENDCOMPOSITION, WM_CHAR, WM_CHAR}));
  EXPECT_EQ(seen, u"数式");
  auto chars = rec().Of(WM_CHAR);
  ASSERT_EQ(chars.size(), 2u);
  EXPECT_EQ(chars[0].wParam, static_cast<WPARAM>(u'数'));
}

TEST_F(HostTest, HostPaintsTheBackingImageAndInvertsUnderTheCaret) {
  rec().on[WM_PAINT] = [](HWND h, UINT, WPARAM, LPARAM) -> LRESULT {
    PAINTSTRUCT ps;
    BeginPaint(h, &ps);
    // Writes straight into the backing image, so the pixels checked later show that the host draws
    // this image.
    WindowBackingImage(h)->fill(Qt::white);
    WindowBackingImage(h)->setPixelColor(100, 100, Qt::blue);
    EndPaint(h, &ps);
    return 0;
  };
  InvalidateRect(hwnd_, nullptr, TRUE);
  // The caret covers columns 10 and 11 and rows 10 to 25: the pixel at (10, 12) lies under it and
  // the one at (13, 12) just beside it.
  CreateCaret(hwnd_, nullptr, 2, 16);
  SetCaretPos(10, 10);
  ShowCaret(hwnd_);
  const QImage shot = host_->grab().toImage();
  EXPECT_EQ(shot.pixelColor(100, 100), QColor(Qt::blue));
  EXPECT_EQ(shot.pixelColor(10, 12), QColor(Qt::black)) << "white inverted under the caret";
  EXPECT_EQ(shot.pixelColor(13, 12), QColor(Qt::white));
}

// The host paints again only what changed in the window's image: the area painted, the
// caret's old and new places; a DC that only measured shows nothing new.
TEST_F(HostTest, HostPaintsAgainOnlyWhatChanged) {
  // Draws nothing but still begins and ends the paint, which validates the area; otherwise the
  // window would go on asking for WM_PAINT.
  rec().on[WM_PAINT] = [](HWND h, UINT, WPARAM, LPARAM) -> LRESULT {
    PAINTSTRUCT ps;
    BeginPaint(h, &ps);
    EndPaint(h, &ps);
    return 0;
  };
  QRegion painted;
  struct Watch : QObject {
    QRegion* painted;
    explicit Watch(QRegion* p) : painted(p) {}
    bool eventFilter(QObject*, QEvent* event) override {
      // Regions are added up because one change may lead to several paint events. Returning false
      // below lets the host handle the event as usual.
      if (event->type() == QEvent::Paint) *painted += static_cast<QPaintEvent*>(event)->region();
      return false;
    }
  } watch(&painted);
  host_->installEventFilter(&watch);
  // Gives the region the host repaints because of one change. Earlier requests are processed and
  // forgotten first; UpdateWindow then makes the window paint at once, and the last processEvents
  // delivers the host's own paint.
  auto paintedAfter = [&](auto&& change) {
    QApplication::processEvents();
    painted = QRegion();
    change();
    UpdateWindow(hwnd_);
    QApplication::processEvents();
    return painted;
  };
  const RECT small{20, 30, 60, 50};
  paintedAfter([] {});  // (what showing the window asked for)
  // The RECT holds edges and the QRegion sizes: 20 to 60 is a width of 40, and 30 to 50 a height
  // of 20.
  EXPECT_EQ(paintedAfter([&] { InvalidateRect(hwnd_, &small, FALSE); }), QRegion(20, 30, 40, 20));
  EXPECT_TRUE(paintedAfter([&] {
                HDC dc = GetDC(hwnd_);
                ReleaseDC(hwnd_, dc);
              }).isEmpty());
  CreateCaret(hwnd_, nullptr, 2, 16);
  SetCaretPos(10, 10);
  ShowCaret(hwnd_);
  // The repaint for first showing the caret is used up inside paintedAfter before the move, so
  // what remains comes from the move alone.
  const QRegion caret = paintedAfter([&] { SetCaretPos(100, 80); });
  EXPECT_TRUE(caret.contains(QRect(10, 10, 2, 16)));
  EXPECT_TRUE(caret.contains(QRect(100, 80, 2, 16)));
  // A point away from both places; it would be covered if the host repainted itself whole.
  EXPECT_FALSE(caret.contains(QPoint(150, 20)));
  host_->removeEventFilter(&watch);
}

TEST_F(HostTest, ScrollBarAppearsAndSendsScrollRequests) {
  QScrollBar* vertical = ShowVerticalBar(hwnd_);
  ASSERT_NE(vertical, nullptr);
  EXPECT_TRUE(vertical->isVisible());
  EXPECT_FALSE(vertical->accessibleName().isEmpty());
  // Acts as a user's click on the bar's arrow would. The window is only asked to scroll; the bar
  // follows when the window sets a new position, which this one does not do.
  vertical->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  auto scrolls = rec().Of(WM_VSCROLL);
  ASSERT_GE(scrolls.size(), 1u);
  EXPECT_EQ(LOWORD(scrolls[0].wParam), SB_LINEDOWN);
  EXPECT_EQ(vertical->value(), 0) << "the window did not move its position, so the bar stays";
}

// A child window's bars (the program's document window is a child of the hosted one)
// stand over the child's own client edge and scroll the child; they go with it.
TEST_F(HostTest, AChildWindowsScrollBarStandsAtItsEdgeAndScrollsIt) {
  HWND child = CreateTestWindow(hwnd_, 7, WS_VISIBLE, 120, 80);
  MoveWindow(child, 30, 20, 120, 80, TRUE);
  QScrollBar* vertical = ShowVerticalBar(child);
  ASSERT_NE(vertical, nullptr) << "the child's bar is not shown";
  const int thickness = GetSystemMetrics(SM_CXVSCROLL);
  // The bar lies inside the child's right edge, in the host's coordinates. With a thickness of 17,
  // for example, it would start at x = 30 + 120 - 17 = 133.
  EXPECT_EQ(vertical->geometry(), QRect(30 + 120 - thickness, 20, thickness, 80));
  rec().log.clear();
  vertical->triggerAction(QAbstractSlider::SliderPageStepAdd);
  const auto scrolls = rec().Of(WM_VSCROLL);
  ASSERT_GE(scrolls.size(), 1u);
  EXPECT_EQ(scrolls[0].hwnd, child);
  EXPECT_EQ(LOWORD(scrolls[0].wParam), SB_PAGEDOWN);
  DestroyWindow(child);
  // The bar is still read after its window is gone, so the host must hide it here and not delete
  // it at once.
  EXPECT_FALSE(vertical->isVisible());
}

// A field of a dialog (a window that claims every key but Tab, Return and Escape, as the
// edit control's dialog fields do): Tab moves to the next field, Return presses the
// dialog's default button and Escape closes the dialog, none of them reaching the window;
// a host that does not leave these keys to its dialog hands Escape to the window.
TEST_F(HostTest, AFieldOfADialogLeavesTabReturnAndEscapeToTheDialog) {
  rec().on[WM_GETDLGCODE] = [](HWND, UINT, WPARAM, LPARAM lParam) -> LRESULT {
    // The lParam may be null when the question is not about a particular message; the window then
    // claims all keys.
    const auto* message = reinterpret_cast<const MSG*>(lParam);
    const bool dialogKey = message != nullptr && message->message == WM_KEYDOWN &&
                           (message->wParam == VK_TAB || message->wParam == VK_RETURN || message->wParam == VK_ESCAPE);
    return dialogKey ? 0 : DLGC_WANTALLKEYS;
  };
  for (const bool dialogKeys : {true, false}) {
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    HWND first = CreateTestWindow(nullptr, 0, WS_VISIBLE, 100, 40);
    HWND second = CreateTestWindow(nullptr, 0, WS_VISIBLE, 100, 40);
    auto* firstHost = new win::QtWindowHost(first, QStringLiteral("first"), &dialog);
    auto* secondHost = new win::QtWindowHost(second, QStringLiteral("second"), &dialog);
    firstHost->SetDialogKeys(dialogKeys);
    secondHost->SetDialogKeys(dialogKeys);
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setDefault(true);
    int pressed = 0;
    QObject::connect(ok, &QPushButton::clicked, [&pressed] { ++pressed; });
    for (QWidget* w : std::initializer_list<QWidget*>{firstHost, secondHost, ok}) layout->addWidget(w);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    firstHost->setFocus();
    // Drops the messages caused by showing and focusing, so that an empty key list below means no
    // key got through.
    rec().log.clear();
    if (dialogKeys) {
      QTest::keyClick(firstHost, Qt::Key_Tab);
      EXPECT_TRUE(secondHost->hasFocus());
    }
    // Return comes before Escape because Escape closes the dialog in the first round. QTest sends
    // to the widget it is given, so the second round needs no Tab to reach this host.
    QTest::keyClick(secondHost, Qt::Key_Return);
    QTest::keyClick(secondHost, Qt::Key_Escape);
    if (dialogKeys) {
      EXPECT_EQ(pressed, 1);
      EXPECT_FALSE(dialog.isVisible()) << "Escape did not close the dialog";
      EXPECT_TRUE(Keys().empty()) << "a dialog key reached the window";
    } else {
      EXPECT_EQ(pressed, 0);
      EXPECT_TRUE(dialog.isVisible());
      const auto downs = rec().Of(WM_KEYDOWN);
      ASSERT_EQ(downs.size(), 2u);
      EXPECT_EQ(downs[0].wParam, static_cast<WPARAM>(VK_RETURN));
      EXPECT_EQ(downs[1].wParam, static_cast<WPARAM>(VK_ESCAPE));
    }
    // The hosts are deleted before the windows they were built on. The dialog owns them as
    // children, and deleting them here also takes them out of it.
    delete firstHost;
    delete secondHost;
    DestroyWindow(first);
    DestroyWindow(second);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Widgets need a QApplication, so it must exist before any test runs; it also takes Qt's own
  // options out of the arguments before GoogleTest reads them.
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
