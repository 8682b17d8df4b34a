// The host as assistive technology sees it: a window that answers WM_GETOBJECT with a
// text provider makes the host an editable multi-line text read through Qt's text
// interface, and NotifyWinEvent makes the host post Qt's text events once the window's
// handling is over.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/win/AccessibleText.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/QtHost.h"
#include "platform/win/QtHostAccessible.h"
#include "platform/win/ThreadLocale.h"
#include "tests/platform/win/TestWindow.h"
#include "tests/support/PostedAccessibleEvents.h"

using namespace wintest;
using test_support::PostedEvent;
using test_support::PostedEvents;

namespace {

// Two lines, "alpha beta" and "gamma", with a caret and a selection set by the test.
class FakeText : public win::AccessibleTextProvider {
 public:
  // Joined by one break, the text has 16 characters: "alpha beta" takes offsets 0 to 9, the break
  // is 10, and "gamma" takes 11 to 15. The offsets expected in the tests rest on these numbers.
  std::vector<std::u16string> lines{u"alpha beta", u"gamma"};
  int caret = 0;
  // Negative means no selection; Selection() looks at the start alone to decide that.
  int selectionStart = -1;
  int selectionEnd = -1;
  bool readOnly = false;
  // Handed over once: TakeTextChange empties it, so a test sets it again before the next change it
  // reports.
  std::optional<win::AccessibleTextChange> pending;
  // Goes up even when nothing is pending, so zero proves that the provider was not asked at all.
  int changeQuestions = 0;
  std::vector<std::pair<int, int>> selectionsSet;
  // In the child's client coordinates, 8 wide and 16 high, and the same for whatever offset is
  // asked.
  RECT rect{10, 20, 18, 36};
  std::optional<POINT> pointAsked;

  // A break stands between lines and none follows the last. LineStart counts one extra character
  // per line for it, so the two must change together.
  std::u16string Whole() const {
    std::u16string all;
    for (std::size_t i = 0; i < lines.size(); ++i) all += (i > 0 ? u"\n" : u"") + lines[i];
    return all;
  }
  int CharacterCount() override { return static_cast<int>(Whole().size()); }
  // The end is clamped against the start already clamped, so a reversed or too large range gives
  // an empty string and substr never sees a start past the end: Text(20, 5) becomes 16 to 16.
  std::u16string Text(int start, int end) override {
    const std::u16string all = Whole();
    start = std::clamp(start, 0, static_cast<int>(all.size()));
    end = std::clamp(end, start, static_cast<int>(all.size()));
    return all.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
  }
  int LineCount() override { return static_cast<int>(lines.size()); }
  int LineStart(int line) override {
    int offset = 0;
    for (int i = 0; i < line && i < LineCount(); ++i) offset += static_cast<int>(lines[static_cast<std::size_t>(i)].size()) + 1;
    return offset;
  }
  int LineAt(int offset) override {
    int line = 0;
    while (line + 1 < LineCount() && LineStart(line + 1) <= offset) ++line;
    return line;
  }
  int CaretOffset() override { return caret; }
  bool Selection(int* start, int* end) override {
    if (selectionStart < 0) return false;
    *start = selectionStart;
    *end = selectionEnd;
    return true;
  }
  // Records the request and leaves the caret and selection fields as the test set them, so later
  // answers do not depend on what was asked before.
  bool SetSelection(int start, int end) override {
    selectionsSet.emplace_back(start, end);
    return true;
  }
  bool CharacterRect(int, RECT* r) override {
    *r = rect;
    return true;
  }
  // The answer is fixed; what counts is the point kept here, which shows whether the host turned
  // screen coordinates into the child's own.
  int OffsetAtPoint(POINT client) override {
    pointAsked = client;
    return 7;
  }
  bool IsReadOnly() override { return readOnly; }
  bool TakeTextChange(win::AccessibleTextChange* change) override {
    ++changeQuestions;
    if (!pending) return false;
    *change = *pending;
    pending.reset();
    return true;
  }
};

// Hosts a parent window that has no text and whose child hands out text_. The recorder and the
// window system are shared by the whole process, so both are reset before and after a test.
class HostAccessibleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    win::ResetWindowSystem();
    TheRecorder() = Recorder{};
    RegisterTestClass();
    hwnd_ = CreateTestWindow(nullptr, 0, WS_VISIBLE, 200, 120);
    child_ = CreateTestWindow(hwnd_, 5, WS_VISIBLE, 100, 60);
    // Only the child has a text, as the edit control below the program's view window.
    rec().on[WM_GETOBJECT] = [this](HWND hwnd, UINT, WPARAM, LPARAM id) -> LRESULT {
      // The parent answers 0 as well, so the host has to find the text in a window below its own.
      if (hwnd != child_ || id != win::kObjIdTextProvider) return 0;
      // The message carries a bare integer. Casting to the base class first makes it the address
      // of the AccessibleTextProvider part, which is the type a receiver has to cast it back to.
      return reinterpret_cast<LRESULT>(static_cast<win::AccessibleTextProvider*>(&text_));
    };
    host_ = std::make_unique<win::QtWindowHost>(hwnd_);
    host_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host_.get()));
    // Drops whatever showing the host has posted, so a test starts from an empty list.
    PostedEvents().clear();
  }
  void TearDown() override {
    // The sink is set outside the fixture and would stay for the next test, where nobody may be
    // listening.
    win::SetAccessibleEventSink(nullptr);
    // The host was built on hwnd_, so it goes before the reset takes the windows away.
    host_.reset();
    win::ResetWindowSystem();
    // Also drops the WM_GETOBJECT handler, which holds a pointer to this fixture and must not
    // outlive it.
    TheRecorder() = Recorder{};
  }
  Recorder& rec() { return TheRecorder(); }
  QAccessibleInterface* Accessible() { return QAccessible::queryAccessibleInterface(host_.get()); }
  // Null when the host has no text. Accessible() is not checked here, so a host without any
  // interface must not get this far.
  QAccessibleTextInterface* Text() { return Accessible()->textInterface(); }
  // The window raises an event; the host posts once the event loop turns.
  std::vector<PostedEvent> EventsAfter(DWORD event, HWND hwnd = nullptr, LONG object = win::kObjIdTextProvider) {
    // Clearing, notifying and turning the loop in this order leaves just the events that this one
    // notification caused.
    PostedEvents().clear();
    win::NotifyWinEvent(event, hwnd ? hwnd : child_, object, win::CHILDID_SELF);
    QApplication::processEvents();
    return PostedEvents();
  }

  HWND hwnd_ = nullptr;
  HWND child_ = nullptr;
  FakeText text_;
  std::unique_ptr<win::QtWindowHost> host_;
};

TEST_F(HostAccessibleTest, AWindowWithATextMakesTheHostAnEditableMultiLineText) {
  QAccessibleInterface* a = Accessible();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->role(), QAccessible::EditableText);
  EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("test"));
  EXPECT_TRUE(a->state().editable);
  EXPECT_TRUE(a->state().multiLine);
  EXPECT_FALSE(a->state().readOnly);
  ASSERT_NE(a->textInterface(), nullptr);
  EXPECT_EQ(Text()->characterCount(), 16);
  EXPECT_EQ(Text()->text(0, 16), QStringLiteral("alpha beta\ngamma"));
  // The end is exclusive: 6 to 13 takes "beta", the break at 10, and the "ga" at 11 and 12.
  EXPECT_EQ(Text()->text(6, 13), QStringLiteral("beta\nga"));

  // The interface fetched earlier must show the change, so the state has to be worked out when it
  // is read and not when the interface is made.
  text_.readOnly = true;
  EXPECT_TRUE(a->state().readOnly);
  EXPECT_FALSE(a->state().editable);
}

// Its scroll bars are named in the interface language.
TEST_F(HostAccessibleTest, ScrollBarsAreNamedInTheInterfaceLanguage) {
  for (const auto& [locale, vertical, horizontal] :
       {std::tuple{kLocaleJapanese, "垂直スクロールバー", "水平スクロールバー"},
        std::tuple{kLocaleEnglishUs, "Vertical scroll bar", "Horizontal scroll bar"}}) {
    SetThreadLocale(locale);
    // A second host on the same window, made after the locale is set; the fixture's own host was
    // made before it.
    win::QtWindowHost host(hwnd_);
    QStringList names;
    for (const QScrollBar* bar : host.findChildren<QScrollBar*>()) names << bar->accessibleName();
    // Both lists are sorted because the test does not care which bar is found first.
    names.sort();
    QStringList expected{QString::fromUtf8(vertical), QString::fromUtf8(horizontal)};
    expected.sort();
    EXPECT_EQ(names, expected);
  }
  // The locale belongs to the thread, not to the fixture, so it would carry over into later tests.
  ResetThreadLocale();
}

TEST_F(HostAccessibleTest, AHostWithoutTextIsAClientArea) {
  rec().on.erase(WM_GETOBJECT);
  QAccessibleInterface* a = Accessible();
  EXPECT_EQ(a->role(), QAccessible::Client);
  EXPECT_EQ(a->textInterface(), nullptr);
  EXPECT_FALSE(a->state().multiLine);
}

TEST_F(HostAccessibleTest, TextAroundAnOffsetByBoundary) {
  struct Case {
    const char* what;
    int offset;
    QAccessible::TextBoundaryType type;
    int start;
    int end;
    const char* text;
  };
  // Ends are exclusive, and -1 for both with an empty text means there is no such unit. Offset 16,
  // just past the last character, still belongs to the last line but has no character of its own.
  const Case cases[] = {
      {"line holds its break", 3, QAccessible::LineBoundary, 0, 11, "alpha beta\n"},
      {"the break belongs to its line", 10, QAccessible::LineBoundary, 0, 11, "alpha beta\n"},
      {"last line", 11, QAccessible::LineBoundary, 11, 16, "gamma"},
      {"end of the text is in the last line", 16, QAccessible::ParagraphBoundary, 11, 16, "gamma"},
      {"word", 7, QAccessible::WordBoundary, 6, 10, "beta"},
      {"word at its start", 11, QAccessible::WordBoundary, 11, 16, "gamma"},
      {"character", 2, QAccessible::CharBoundary, 2, 3, "p"},
      {"no character at the end", 16, QAccessible::CharBoundary, -1, -1, ""},
      {"everything", 4, QAccessible::NoBoundary, 0, 16, "alpha beta\ngamma"},
  };
  for (const Case& c : cases) {
    int start = 0, end = 0;
    const QString text = Text()->textAtOffset(c.offset, c.type, &start, &end);
    EXPECT_EQ(std::tie(start, end), std::tie(c.start, c.end)) << c.what;
    EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.what;
  }

  int start = 0, end = 0;
  EXPECT_EQ(Text()->textBeforeOffset(13, QAccessible::LineBoundary, &start, &end), QStringLiteral("alpha beta\n"));
  EXPECT_EQ(Text()->textBeforeOffset(3, QAccessible::LineBoundary, &start, &end), QString());
  EXPECT_EQ(std::tie(start, end), std::make_tuple(-1, -1));
  EXPECT_EQ(Text()->textAfterOffset(3, QAccessible::LineBoundary, &start, &end), QStringLiteral("gamma"));
  EXPECT_EQ(std::tie(start, end), std::make_tuple(11, 16));
  EXPECT_EQ(Text()->textAfterOffset(12, QAccessible::LineBoundary, &start, &end), QString());
  // Offset 3 is the "h" of "alpha", so the character before it is the "p" at 2 and the one after
  // it the "a" at 4. Before 16, the end, stands the "a" at 15.
  EXPECT_EQ(Text()->textBeforeOffset(3, QAccessible::CharBoundary, &start, &end), QStringLiteral("p"));
  EXPECT_EQ(Text()->textBeforeOffset(16, QAccessible::CharBoundary, &start, &end), QStringLiteral("a"));
  EXPECT_EQ(Text()->textAfterOffset(3, QAccessible::CharBoundary, &start, &end), QStringLiteral("a"));
  EXPECT_EQ(std::tie(start, end), std::make_tuple(4, 5));
}

// The text has no attributes: one run covers it all, from wherever it is asked, so that a
// screen reader that builds a line from its runs loses no character of it.
TEST_F(HostAccessibleTest, OneRunOfAttributesCoversTheWholeText) {
  // 16 is the end of the text and still gets the run; 17 below is the first offset that does not.
  for (const int offset : {0, 7, 15, 16}) {
    int start = 0, end = 0;
    EXPECT_EQ(Text()->attributes(offset, &start, &end), QString());
    EXPECT_EQ(std::tie(start, end), std::make_tuple(0, 16)) << offset;
  }
  int start = 0, end = 0;
  Text()->attributes(17, &start, &end);
  EXPECT_EQ(std::tie(start, end), std::make_tuple(-1, -1)) << "past the end";
}

TEST_F(HostAccessibleTest, CaretAndSelectionGoThroughTheWindow) {
  text_.caret = 12;
  EXPECT_EQ(Text()->cursorPosition(), 12);
  EXPECT_EQ(Text()->selectionCount(), 0);
  text_.selectionStart = 2;
  text_.selectionEnd = 5;
  int start = 0, end = 0;
  Text()->selection(0, &start, &end);
  EXPECT_EQ(std::tie(start, end), std::make_tuple(2, 5));
  EXPECT_EQ(Text()->selectionCount(), 1);

  Text()->setCursorPosition(7);
  Text()->setSelection(0, 1, 4);
  Text()->addSelection(6, 10);
  Text()->removeSelection(0);
  // Setting the caret is an empty selection at that place, and adding a selection sets it like any
  // other. Removing one collapses it to the caret, which is still 12 because the fake only records
  // what it is asked.
  EXPECT_EQ(text_.selectionsSet, (std::vector<std::pair<int, int>>{{7, 7}, {1, 4}, {6, 10}, {12, 12}}));
}

TEST_F(HostAccessibleTest, CharacterBoxesAndPointsInScreenCoordinates) {
  MoveWindow(child_, 30, 40, 100, 60, TRUE);
  // The child's client origin on the screen, from which the two conversions below are reckoned.
  const QPoint child = host_->mapToGlobal(QPoint(30, 40));
  // The fake's rectangle runs from (10, 20) to (18, 36), so its size is 8 by 16.
  EXPECT_EQ(Text()->characterRect(3), QRect(child + QPoint(10, 20), QSize(8, 16)));
  EXPECT_EQ(Text()->offsetAtPoint(child + QPoint(12, 25)), 7);
  ASSERT_TRUE(text_.pointAsked.has_value());
  EXPECT_EQ(text_.pointAsked->x, 12);
  EXPECT_EQ(text_.pointAsked->y, 25);
}

TEST_F(HostAccessibleTest, EventsFollowTheWindowsNotificationsInOrder) {
  win::SetAccessibleEventSink(&test_support::RecordPostedEvent);
  Accessible();
  // The first turn tells where the caret stands.
  EXPECT_EQ(EventsAfter(win::EVENT_OBJECT_TEXTSELECTIONCHANGED),
            (std::vector<PostedEvent>{{QAccessible::TextCaretMoved, 0}}));
  // The caret still stands at 0, as already told, so a notification without a change posts
  // nothing.
  EXPECT_EQ(EventsAfter(win::EVENT_OBJECT_TEXTSELECTIONCHANGED), std::vector<PostedEvent>{});

  // Typing: the text first, then the caret. Several notifications of one turn post once.
  text_.pending = win::AccessibleTextChange{3, u"", u"x"};
  text_.caret = 4;
  PostedEvents().clear();
  // Not through EventsAfter, which would turn the loop after the first notification; both have to
  // fall into one turn.
  win::NotifyWinEvent(win::EVENT_OBJECT_VALUECHANGE, child_, win::kObjIdTextProvider, win::CHILDID_SELF);
  win::NotifyWinEvent(win::EVENT_OBJECT_TEXTSELECTIONCHANGED, child_, win::kObjIdTextProvider, win::CHILDID_SELF);
  QApplication::processEvents();
  EXPECT_EQ(PostedEvents(), (std::vector<PostedEvent>{{QAccessible::TextInserted, 3, {}, QStringLiteral("x")},
                                                 {QAccessible::TextCaretMoved, 4}}));

  text_.pending = win::AccessibleTextChange{3, u"x", u""};
  text_.caret = 3;
  // Only the value change is notified, yet the caret's move from 4 to 3 is posted too: the host
  // looks at the caret after either notification.
  EXPECT_EQ(EventsAfter(win::EVENT_OBJECT_VALUECHANGE),
            (std::vector<PostedEvent>{{QAccessible::TextRemoved, 3, QStringLiteral("x"), {}},
                                 {QAccessible::TextCaretMoved, 3}}));
  // Text both removed and inserted makes a single update event. The caret stays at 3, so no caret
  // event follows.
  text_.pending = win::AccessibleTextChange{0, u"al", u"A"};
  EXPECT_EQ(EventsAfter(win::EVENT_OBJECT_VALUECHANGE),
            (std::vector<PostedEvent>{{QAccessible::TextUpdated, 0, QStringLiteral("al"), QStringLiteral("A")}}));

  // A Shift move: the selection, then the caret at its moving end; cleared again.
  text_.selectionStart = 3;
  text_.selectionEnd = 5;
  text_.caret = 5;
  EXPECT_EQ(EventsAfter(win::EVENT_OBJECT_TEXTSELECTIONCHANGED),
            (std::vector<PostedEvent>{{QAccessible::TextSelectionChanged, 3, {}, {}, 5},
                                 {QAccessible::TextCaretMoved, 5}}));
  text_.selectionStart = text_.selectionEnd = -1;
  // The caret is still at 5, so clearing the selection posts one event, with -1 for both ends.
  EXPECT_EQ(EventsAfter(win::EVENT_OBJECT_TEXTSELECTIONCHANGED),
            (std::vector<PostedEvent>{{QAccessible::TextSelectionChanged, -1, {}, {}, -1}}));

  // Other objects and windows outside the host are not the host's concern.
  text_.caret = 9;
  // The caret is now at 9 while 5 was told last, so a host that reacted to either call below would
  // post an event and fail the test.
  HWND other = CreateTestWindow(nullptr, 0, WS_VISIBLE, 50, 50);
  EXPECT_EQ(EventsAfter(win::EVENT_OBJECT_TEXTSELECTIONCHANGED, other), std::vector<PostedEvent>{});
  EXPECT_EQ(EventsAfter(win::EVENT_OBJECT_TEXTSELECTIONCHANGED, child_, 1), std::vector<PostedEvent>{});
}

TEST_F(HostAccessibleTest, NothingIsAskedWhileNobodyListens) {
  ASSERT_FALSE(QAccessible::isActive());
  text_.pending = win::AccessibleTextChange{0, u"", u"x"};
  EXPECT_EQ(EventsAfter(win::EVENT_OBJECT_VALUECHANGE), std::vector<PostedEvent>{});
  // The pending change was never asked for, so an idle host costs the window nothing.
  EXPECT_EQ(text_.changeQuestions, 0);
}

}  // namespace

int main(int argc, char** argv) {
  // Widgets need the application object, so it is made before the tests run and lives until they
  // are done.
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
