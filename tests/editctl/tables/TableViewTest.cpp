// The table view driven as the editor and the document drive it: by its messages, by
// keys pressed as Qt key events to its host, and with what it says recorded.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>

#include "editctl/tables/TableImage.h"
#include "editctl/tables/TableView.h"
#include "editctl/tables/TableViewDialogs.h"
#include "editctl/tables/TableViewSpeech.h"
#include "platform/gdi/Gdi.h"
#include "platform/text/Encoding.h"
#include "platform/ui/PopupMenu.h"
#include "platform/win/Focus.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/QtHost.h"
#include "platform/win/ThreadLocale.h"
#include "speech/ReadStrings.h"
#include "tests/editctl/tables/TableModelFixture.h"
#include "tests/editctl/window/FocusedQtHost.h"
#include "tests/editctl/window/SpeakingControlFixture.h"
#include "tests/platform/win/TestWindow.h"

namespace {

using table_model_test::GridMarkup;
using table_model_test::ParseElement;

// Child window id, handed to CreateWindowExW in its menu argument. Notices() finds the view's
// WM_COMMAND messages by this number in the low word of wParam.
constexpr int kViewId = 500;

// Puts attributes into the root start tag, in front of the first '>' of the markup. The markup
// must hold a '>', as insert throws on npos.
std::string Header(const std::string& markup, const std::string& attributes) {
  std::string out = markup;
  out.insert(out.find('>'), " " + attributes);
  return out;
}

// The parent window is there to receive the view's WM_COMMAND notices. The dialog hooks start out
// empty, so a command that would ask the user counts as cancelled until a test installs its own
// hook.
class TableViewTest : public wintest::WindowTestBase {
 protected:
  // The window class has to be registered and the parent created before the view can be. The
  // dialog hooks in place before the test are kept for TearDown, because they are shared beyond
  // this one window.
  void SetUp() override {
    WindowTestBase::SetUp();
    RegisterTableViewClass(nullptr);
    parent_ = wintest::CreateTestWindow(nullptr, 0, WS_VISIBLE, 600, 400);
    view_ = CreateWindowExW(0, kTableViewClassName, u"", WS_CHILD | WS_VISIBLE, 0, 0, 500, 300, parent_,
                            reinterpret_cast<HMENU>(static_cast<std::intptr_t>(kViewId)), nullptr, nullptr);
    ASSERT_NE(view_, nullptr);
    previousDialogs_ = SetTableViewDialogs({});
  }
  // The hooks go back first: a test's own hooks may refer to locals of a test body that has
  // already returned. A test may also have destroyed the view, hence the IsWindow check.
  void TearDown() override {
    SetTableViewDialogs(previousDialogs_);
    if (IsWindow(view_)) DestroyWindow(view_);
    WindowTestBase::TearDown();
  }

  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return SendMessageW(view_, message, wParam, lParam);
  }
  // Passes the address of a local node. That holds because SendMessageW returns only after the
  // view has handled the message. The answer is 1 for a table taken and 0 for one refused.
  LRESULT Load(const std::string& markup) {
    const xml::Node table = ParseElement(markup);
    return Send(TBVM_SETTABLE, reinterpret_cast<WPARAM>(&table));
  }
  // Empty when the view does not answer 1, so a caller can tell a refused write from an empty
  // node.
  std::optional<xml::Node> Written() {
    xml::Node out;
    if (Send(TBVM_GETTABLE, reinterpret_cast<WPARAM>(&out)) != 1) return std::nullopt;
    return out;
  }
  // Dereferences Written() unchecked, so call it only when the view has a table to write.
  std::string Grid() { return table_model_test::GridOf(*Written()); }
  COrvaneTableViewCtrl& View() { return *GetTableView(view_); }
  // Row and column counted from 0, or {-1, -1} when no cell is current.
  std::pair<int, int> Current() {
    const int i = View().Model().FindCurrent();
    if (i < 0) return {-1, -1};
    return {View().Model().Cell(i).row, View().Model().Cell(i).column};
  }
  // Counts over the whole recorded log. To check a single action late in a test, take the count
  // before it and compare with the difference, as the resize check does.
  int Notices(WORD code) {
    int n = 0;
    for (const wintest::Logged& l : rec().Of(WM_COMMAND)) {
      if (l.hwnd == parent_ && HIWORD(l.wParam) == code && LOWORD(l.wParam) == kViewId) ++n;
    }
    return n;
  }

  HWND parent_ = nullptr;
  HWND view_ = nullptr;
  TableViewDialogs previousDialogs_;
};

TEST_F(TableViewTest, WritingThenLoadingThenWritingIsAFixedPoint) {
  ASSERT_EQ(Load(Header(GridMarkup("h h x\na b .\nc d e"), "header_row_num='1' header_column_num='1'")), 1);
  // A width set by message has to reach the markup, so the first write already differs from what
  // was loaded.
  ASSERT_EQ(Send(TBVM_SETCOLUMNWIDTH, 1, 140), 1);
  const std::optional<xml::Node> first = Written();
  ASSERT_TRUE(first);
  // The view's own output goes back in. The second write can equal the first only if the width and
  // the header counts survive both directions.
  ASSERT_EQ(Send(TBVM_SETTABLE, reinterpret_cast<WPARAM>(&*first)), 1);
  const std::optional<xml::Node> second = Written();
  ASSERT_TRUE(second);
  EXPECT_EQ(text::Utf16ToUtf8(second->xml()), text::Utf16ToUtf8(first->xml()));
  EXPECT_NE(first->xml().find(u"width=\"140\""), std::u16string::npos);
  EXPECT_EQ(Send(TBVM_ISMODIFIED), 0);  // loading clears the strips' changes
}

TEST_F(TableViewTest, RefusalsAnswerZeroAndChangeNothing) {
  // Send fills in zero for both parameters, so these four calls hand over null pointers.
  EXPECT_EQ(Send(TBVM_GETTABLE), 0);
  EXPECT_EQ(Send(TBVM_GETSIZE), 0);
  EXPECT_EQ(Send(TBVM_RENDERIMAGE), 0);
  EXPECT_EQ(Send(TBVM_SETTABLE), 0);
  int size[2] = {};
  ASSERT_EQ(Send(TBVM_GETSIZE, reinterpret_cast<WPARAM>(size)), 1);
  EXPECT_EQ(size[0], 1);  // no rows and columns: 1 x 1
  EXPECT_EQ(size[1], 1);

  // Two rows and one column: the column cannot be deleted because a table must keep at least one.
  ASSERT_EQ(Load(GridMarkup("a\nb")), 1);
  EXPECT_EQ(Send(TBVM_DELETECOLUMN, 0), 0);  // the only column
  EXPECT_EQ(Send(TBVM_SETROWHEIGHT, 0, -1), 0);
  EXPECT_EQ(Send(TBVM_RESIZEDIALOG), 0);  // no active column or row
  EXPECT_EQ(Send(TBVM_SPLITCELL), 0);     // no dialog: cancelled
  // A table without its declared size is refused and the strips stay.
  std::string undeclared = GridMarkup("a b");
  // Cuts out the 12 characters of the row count, including the blank after them, and leaves the
  // rest of the markup well formed.
  undeclared.replace(undeclared.find("row_num='1' "), 12, "");
  EXPECT_EQ(Load(undeclared), 0);
  // Still the two rows of the earlier table; the refused markup had one.
  EXPECT_EQ(View().Rows().Count(), 2);
  EXPECT_EQ(Send(TBVM_NEWTABLE, 0, 3), 0);  // a refused size keeps table and strips together
  EXPECT_EQ(View().Columns().Count(), View().Model().ColumnCount());
  ASSERT_EQ(Send(TBVM_GETSIZE, reinterpret_cast<WPARAM>(size)), 1);
  // The column strip begins 50 pixels in, and the table's size is one pixel more than its columns.
  // One column of 100 ends at 150, which gives 150 - 50 + 1 = 101.
  EXPECT_EQ(size[0], View().Columns().GetExtent().right - 50 + 1);
}

TEST_F(TableViewTest, DeletingAColumnKeepsTheCurrentPositionNumbers) {
  ASSERT_EQ(Load(GridMarkup("a b c\nd e f")), 1);
  // Cell (1, 1) is e. The deletion in front of it moves the contents but not the current position.
  View().Model().SelectCell(1, 1);
  ASSERT_EQ(Send(TBVM_DELETECOLUMN, 0), 1);
  EXPECT_EQ(Current(), (std::pair{1, 1}));  // now on f, which stood one column right
  EXPECT_EQ(Grid(), "b c\ne f\n");
  EXPECT_EQ(View().Columns().Count(), 2);
  // Column 1 no longer exists after this, so the current position falls back to column 0 and one
  // cell stays selected.
  ASSERT_EQ(Send(TBVM_DELETECOLUMN, 1), 1);  // the current, last column
  EXPECT_EQ(Current(), (std::pair{1, 0}));
  EXPECT_EQ(View().Model().SelectedCount(), 1);
  // Row insertion follows the same rule as deletion: the numbers (1, 0) stay while the rows under
  // them shift.
  ASSERT_EQ(Send(TBVM_INSERTROW, 0), 1);
  EXPECT_EQ(Current(), (std::pair{1, 0}));
  EXPECT_EQ(View().Rows().Count(), 3);
  EXPECT_EQ(Send(TBVM_ISMODIFIED), 1);
}

TEST_F(TableViewTest, MergeUnmergeAndSelectAllThroughMessages) {
  ASSERT_EQ(Load(GridMarkup("a b\nc d")), 1);
  ASSERT_EQ(Send(TBVM_SELECTALL), 1);
  EXPECT_EQ(Send(TBVM_GETSELCOUNT), 4);
  EXPECT_EQ(View().Columns().Highlight(), (std::pair{0, 1}));
  // Everything is selected, but no cell in the selection is merged yet.
  EXPECT_EQ(Send(TBVM_CANUNMERGE), 0);
  ASSERT_EQ(Send(TBVM_MERGECELLS), 1);
  EXPECT_EQ(Send(TBVM_GETSELCOUNT), 1);  // the merged cell: the keyboard goes on from it
  EXPECT_EQ(Current(), (std::pair{0, 0}));
  EXPECT_EQ(View().Columns().Highlight(), (std::pair{-1, -1}));
  // A merged cell is printed at each position it covers, with the joined contents of its parts.
  EXPECT_EQ(Grid(), "a+b+c+d a+b+c+d\na+b+c+d a+b+c+d\n");
  Send(TBVM_SELECTALL);
  EXPECT_EQ(Send(TBVM_CANUNMERGE), 1);
  ASSERT_EQ(Send(TBVM_UNMERGECELLS), 1);
  // Unmerging does not hand the contents back: the top left cell keeps them all and the other
  // three are empty.
  EXPECT_EQ(Grid(), "a+b+c+d .\n. .\n");
  // The low word 0 is the last column and the high word 1 the first. The reversed range is
  // accepted and put in order as 0 to 1.
  Send(TBVM_SELECTCOLUMNS, MAKEWPARAM(0, 1));  // low word last, high word first
  EXPECT_EQ(View().Columns().Highlight(), (std::pair{0, 1}));
  // Highlighting by message does not make a column active, unlike a click on its header.
  EXPECT_FALSE(View().Columns().Active());
  // Here the range is 0 to 5 while the last column is 1. It is not cut down to the table; the
  // highlight goes away.
  Send(TBVM_SELECTCOLUMNS, MAKEWPARAM(5, 0));  // past the last column: cleared
  EXPECT_EQ(View().Columns().Highlight(), (std::pair{-1, -1}));
}

TEST_F(TableViewTest, DialogsRunThroughTheHooks) {
  ASSERT_EQ(Load(GridMarkup("a b\nc d")), 1);
  TableViewDialogs dialogs;
  int asked = 0;
  // The hook answers through its reference parameters, and returning true stands for OK. It asks
  // for one row and two columns in place of cell a.
  dialogs.split = [&](HWND parent, int& rows, int& columns, SplitDialogMode mode) {
    ++asked;
    EXPECT_EQ(parent, view_);
    EXPECT_EQ(mode, SplitDialogMode::Split);
    rows = 1;
    columns = 2;
    return true;
  };
  dialogs.resizeItem = [&](HWND, int& size, bool column) {
    EXPECT_TRUE(column);
    // The dialog is offered the current width of the active column.
    EXPECT_EQ(size, 100);
    size = 2;  // below the minimum
    return true;
  };
  SetTableViewDialogs(dialogs);
  View().Model().SelectCell(0, 0);
  ASSERT_EQ(Send(TBVM_SPLITCELL), 1);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(View().Model().ColumnCount(), 3);
  EXPECT_EQ(View().Columns().Count(), 3);
  // The split halves the 100 pixels of column 0 into 50 and 50; the column beside it keeps its
  // 100.
  EXPECT_EQ(View().Columns().Sizes(), (std::vector<int>{50, 50, 100}));

  // The size dialog for the active column keeps the strip's minimum.
  SendMessageW(view_, WM_LBUTTONDOWN, 0, MAKELPARAM(200, 10));  // column 2's header box
  // The strip starts at 50, and with widths 50, 50 and 100 column 2 runs from 150 to 250, so x =
  // 200 falls inside it.
  ASSERT_EQ(View().Columns().GetDragIndex(), 2);
  ASSERT_EQ(Send(TBVM_RESIZEDIALOG), 1);
  // The 2 from the hook is raised to the minimum, not refused: the message still answered 1.
  EXPECT_EQ(View().Columns().Sizes()[2], kMinContentStripSize);
}

TEST_F(TableViewTest, ARenderedTableShowsNoSelectionAndStartsOnePixelIn) {
  ASSERT_EQ(Load(GridMarkup("a b")), 1);
  // Selects something first, so that the count of 0 after rendering shows the selection was
  // dropped.
  Send(TBVM_SELECTALL);
  // Negative entries ask for the table's own size, which is written back: two columns of 100 and a
  // row of 30, each sum plus one pixel, give 201 by 31.
  int size[2] = {-1, -1};
  HENHMETAFILE picture = CreateTableImage(ParseElement(GridMarkup("a b")), nullptr, size);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(size[0], 201);
  EXPECT_EQ(size[1], 31);
  DeleteEnhMetaFile(picture);
  int zero[2] = {0, 0};
  picture = CreateTableImage(ParseElement(GridMarkup("a b")), nullptr, zero);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(zero[0], 0);  // not written back
  DeleteEnhMetaFile(picture);

  HENHMETAFILE rendered = nullptr;
  // Carries the 31 and 201 measured above. The picture comes back through the pointer and belongs
  // to the caller, who has to delete it.
  ASSERT_EQ(Send(TBVM_RENDERIMAGE, reinterpret_cast<WPARAM>(&rendered), MAKELPARAM(31, 201)), 1);
  ASSERT_NE(rendered, nullptr);
  EXPECT_EQ(Send(TBVM_GETSELCOUNT), 0);  // the picture is taken without a selection
  DeleteEnhMetaFile(rendered);
}

TEST_F(TableViewTest, TheContextMenuOfACellFollowsTheSelectionAndTheArrayMode) {
  ASSERT_EQ(Load(GridMarkup("a .\nc d")), 1);
  ui::ScriptedPopupMenuPresenter menus;
  const ui::ScopedPopupMenuPresenter scope(menus);
  // The choice must be scripted before the click, because the menu opens and its command runs
  // inside the SendMessageW call.
  menus.Choose(ID_TBV_CLEAR);
  // x = 60 lies just past the 50 pixels in front of the first column.
  SendMessageW(view_, WM_RBUTTONDOWN, 0, MAKELPARAM(60, 40));  // cell a
  ASSERT_EQ(menus.Shown().size(), 1u);
  // Looks at the latest menu. An id that is not in the menu also gives false, so a false answer
  // alone does not prove that the item was shown greyed.
  const auto enabled = [&](int id) {
    for (const auto& item : menus.Shown().back()) {
      if (item.id == id) return item.enabled;
    }
    return false;
  };
  EXPECT_FALSE(enabled(ID_TBV_MERGE));  // one cell
  EXPECT_FALSE(enabled(ID_TBV_UNMERGE));
  EXPECT_TRUE(enabled(ID_TBV_CLEAR));
  // The chosen command has already run, whereas the enabled states checked above were recorded
  // while the cell still held a.
  EXPECT_EQ(Grid(), ". .\nc d\n");
  EXPECT_GE(Notices(TBVN_MOUSESELECT), 1);

  menus.Dismiss();
  SendMessageW(view_, WM_RBUTTONDOWN, 0, MAKELPARAM(60, 40));
  EXPECT_FALSE(enabled(ID_TBV_CLEAR));  // an empty cell

  // The English menu without typing errors.
  SetThreadLocale(kLocaleEnglishUs);
  menus.Dismiss();
  SendMessageW(view_, WM_RBUTTONDOWN, 0, MAKELPARAM(60, 40));
  // The recorded menu keeps its texts, so the locale can go back before they are compared, and no
  // later test inherits the English one.
  SetThreadLocale(kLocaleJapanese);
  const auto text = [&](int id) {
    for (const auto& item : menus.Shown().back()) {
      if (item.id == id) return item.text;
    }
    return std::u16string();
  };
  EXPECT_EQ(text(ID_TBV_MERGE), u"&Merge Cell");
  EXPECT_EQ(text(ID_TBV_UNMERGE), u"&Unmerge Cell");
}

// Keys reach the view as a user presses them: Qt key events to the host.
class HostedTableViewTest : public TableViewTest {
 protected:
  void SetUp() override {
    // A fatal failure inside a called function leaves only that function. The macro makes this one
    // return too, so that no host is built on a window that was not created.
    ASSERT_NO_FATAL_FAILURE(TableViewTest::SetUp());
    host_ = std::make_unique<win::QtWindowHost>(parent_);
    ASSERT_NO_FATAL_FAILURE(ShowFocused(*host_, view_));
  }
  void TearDown() override {
    // The host shows the parent window, so it goes before the base class takes the windows down.
    host_.reset();
    TableViewTest::TearDown();
  }
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(host_.get(), key, modifiers);
    // A key press can leave messages waiting in the queue. They are dispatched here so that a test
    // sees the finished effect as soon as Key returns.
    win::DispatchWaitingMessages();
  }
  // The modifier held down while the keys are pressed and released, then let go, as a
  // user's hand does it (a QTest click with modifiers would let go after every key).
  void Held(Qt::Key modifier, std::initializer_list<Qt::Key> keys) {
    // Made for Shift and Control: any other key passed as modifier would be sent with the Control
    // flag.
    const Qt::KeyboardModifiers held = modifier == Qt::Key_Shift ? Qt::ShiftModifier : Qt::ControlModifier;
    const auto send = [this](QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers modifiers) {
      QKeyEvent event(type, key, modifiers);
      QApplication::sendEvent(host_.get(), &event);
      win::DispatchWaitingMessages();
    };
    send(QEvent::KeyPress, modifier, held);
    for (Qt::Key key : keys) {
      send(QEvent::KeyPress, key, held);
      send(QEvent::KeyRelease, key, held);
    }
    // The release is part of the gesture: a run of resize steps is reported as one change.
    send(QEvent::KeyRelease, modifier, Qt::NoModifier);
  }
  std::unique_ptr<win::QtWindowHost> host_;
};

TEST_F(HostedTableViewTest, ArrowKeysMoveSelectExtendAndResize) {
  ASSERT_EQ(Load(GridMarkup("a b c\nd e f")), 1);
  Key(Qt::Key_Right);  // no current cell: cell (0, 0), no move
  EXPECT_EQ(Current(), (std::pair{0, 0}));
  EXPECT_EQ(Notices(TBVN_KEYSELECT), 1);
  Key(Qt::Key_Right);
  EXPECT_EQ(Current(), (std::pair{0, 1}));
  Key(Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);  // moves like a plain arrow
  EXPECT_EQ(Current(), (std::pair{1, 1}));
  EXPECT_EQ(View().Model().SelectedCount(), 1);

  Key(Qt::Key_Space);  // alone: nothing
  Key(Qt::Key_Space, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(View().Model().SelectedCount(), 1);
  // Column 1 has two rows, so two cells are selected.
  Key(Qt::Key_Space, Qt::ControlModifier);  // the current column
  EXPECT_EQ(View().Model().SelectedCount(), 2);
  EXPECT_EQ(View().Columns().GetDragIndex(), 1);

  // The selection grows from the current cell (1, 1), first to (1, 2) and then up to row 0, a
  // block of two by two. The current cell stays where it began.
  Held(Qt::Key_Shift, {Qt::Key_Right, Qt::Key_Up});
  EXPECT_EQ(View().Model().SelectedCount(), 4);  // e f and b c
  EXPECT_EQ(Current(), (std::pair{1, 1}));

  const int before = Notices(TBVN_SIZECHANGED);
  Held(Qt::Key_Control, {Qt::Key_Right, Qt::Key_Right});
  // Each press widens the current column by 2 pixels, so two presses make 104 of 100; the
  // neighbours keep their widths.
  EXPECT_EQ(View().Columns().Sizes(), (std::vector<int>{100, 104, 100}));
  // Two steps, one notice.
  EXPECT_EQ(Notices(TBVN_SIZECHANGED), before + 1);
  EXPECT_EQ(Send(TBVM_ISMODIFIED), 1);
}

// The menu key on a row or column selected by the keyboard opens its header menu, also
// after F2 (whose simulated double click leaves a hit in the cell area behind), and the
// menu's commands act on that row.
TEST_F(HostedTableViewTest, TheMenuKeyOnASelectedRowOpensItsHeaderMenu) {
  ASSERT_EQ(Load(GridMarkup("a b\nc d")), 1);
  TableViewDialogs dialogs;
  // F2 reaches this hook; returning false cancels, so the cell keeps its content.
  dialogs.cellContent = [](HWND, xml::Document&) { return false; };
  SetTableViewDialogs(dialogs);
  ui::ScriptedPopupMenuPresenter menus;
  const ui::ScopedPopupMenuPresenter scope(menus);
  // The first arrow makes (0, 0) current without a move, so it takes the second to reach row 2.
  Key(Qt::Key_Right);
  Key(Qt::Key_Down);
  Key(Qt::Key_F2);
  Key(Qt::Key_Space, Qt::ShiftModifier);  // row 2
  menus.Choose(ID_TBV_INSERT_HERE);
  Key(Qt::Key_Menu);
  ASSERT_EQ(menus.Shown().size(), 1u);
  const auto has = [&](int id) {
    return std::ranges::any_of(menus.Shown().back(), [id](const auto& item) { return item.id == id; });
  };
  EXPECT_TRUE(has(ID_TBV_INSERT_HERE));
  // The merge command belongs to the menu of a cell. Its absence shows that the header menu
  // opened.
  EXPECT_FALSE(has(ID_TBV_MERGE));
  EXPECT_EQ(Grid(), "a b\n. .\nc d\n");  // a row before row 2
}

// What the view says, heard through the recording backend.
class SpokenTableViewTest : public HostedTableViewTest {
 public:
  // The speech folder lasts for the whole suite, while each test starts and stops speaking on it.
  static void SetUpTestSuite() { library_.emplace("spokentableview"); }
  static void TearDownTestSuite() { library_.reset(); }

 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(HostedTableViewTest::SetUp());
    ASSERT_NO_FATAL_FAILURE(library_->StartSpeaking());
    // The gate decides whether the view may speak; this one says yes to everything.
    SetTableViewSpeechGate([] { return true; });
    SetThreadLocale(kLocaleEnglishUs);
  }
  // Undoes SetUp in reverse order, so speech has stopped before the host and the windows go.
  void TearDown() override {
    SetThreadLocale(kLocaleJapanese);
    SetTableViewSpeechGate({});
    ShippedSpeechFolder::StopSpeaking();
    HostedTableViewTest::TearDown();
  }
  // Computes the expected words with the reading code itself, so the tests do not spell out the
  // words of the reading tables. The paragraph is wrapped because ContentReading takes a whole
  // document.
  static std::u16string ReadingOf(const std::string& paragraph) {
    xml::Document doc;
    EXPECT_TRUE(doc.loadXML("<OrvaneDocument><body>" + paragraph + "</body></OrvaneDocument>"));
    return ContentReading(doc);
  }
  inline static std::optional<ShippedSpeechFolder> library_;
};

TEST_F(SpokenTableViewTest, AMoveSaysThePositionTheContentAndTheHeaders) {
  std::string markup = Header(GridMarkup("Item Price\napple 45"), "header_row_num='1' header_column_num='1'");
  const std::string formula =
      "<p><MathBlock><MathUnit>x<MathLink type=\"RSUP\"><MathUnit>2</MathUnit></MathLink></MathUnit></MathBlock></p>";
  // The 9 characters of the cell's paragraph make way for a formula, x with a raised 2.
  markup.replace(markup.find("<p>45</p>"), 9, formula);
  ASSERT_EQ(Load(markup), 1);
  const std::u16string price = ReadingOf("<p>Price</p>");
  const std::u16string apple = ReadingOf("<p>apple</p>");
  const std::u16string x = ReadingOf(formula);
  ASSERT_FALSE(price.empty());
  ASSERT_FALSE(x.empty());
  EXPECT_EQ(x.find(u"MathBlock"), std::u16string::npos);
  // Said() hands over what was said since the last call. Calling it here drops whatever the
  // loading said.
  speech_test::Said();

  Key(Qt::Key_Right);  // selects (0, 0)
  Key(Qt::Key_Down);
  Key(Qt::Key_Right);
  const std::vector<std::string> said = speech_test::Said();
  ASSERT_EQ(said.size(), 3u);
  // Spoken positions count from 1, so cell (1, 1) is row 2, column 2.
  EXPECT_EQ(said[2],
            text::Utf16ToUtf8(u"row 2, column 2, " + x + u", column header " + price + u", row header " + apple));

  Send(TBVM_CLEARCELLS);
  EXPECT_EQ(speech_test::Said(), std::vector<std::string>{"cell contents deleted"});
  Key(Qt::Key_Left);
  // This cell is itself in the header column, so only its column header is said.
  EXPECT_EQ(speech_test::Said(), std::vector<std::string>{text::Utf16ToUtf8(
                                     u"row 2, column 1, " + apple + u", column header " + ReadingOf("<p>Item</p>"))});
  Key(Qt::Key_Space, Qt::ShiftModifier);
  EXPECT_EQ(speech_test::Said(), std::vector<std::string>{"row 2 selected"});

  SetThreadLocale(kLocaleJapanese);
  Key(Qt::Key_Up);
  // Cell (0, 0) lies in both the header row and the header column, so no header follows its
  // content.
  EXPECT_EQ(speech_test::Said(), std::vector<std::string>{text::Utf16ToUtf8(u"1行1列、" + ReadingOf("<p>Item</p>"))});
}

// Back from a dialog the grid says where the caret is; a merged cell's paragraphs are
// said with a pause between them, never run together.
TEST_F(SpokenTableViewTest, BackFromADialogTheCaretsPlaceIsSaid) {
  ASSERT_EQ(Load(GridMarkup("a b\nc d")), 1);
  TableViewDialogs dialogs;
  dialogs.cellContent = [](HWND, xml::Document&) { return false; };
  SetTableViewDialogs(dialogs);
  Key(Qt::Key_Right);
  Key(Qt::Key_Down);
  // Drops what the two arrow keys said, leaving just the sentence spoken after the dialog.
  speech_test::Said();
  Key(Qt::Key_F2);
  EXPECT_EQ(speech_test::Said(), std::vector<std::string>{"row 2, column 1, " + text::Utf16ToUtf8(ReadingOf("<p>c</p>"))});
  EXPECT_EQ(GetFocus(), view_);

  Send(TBVM_SELECTALL);
  speech_test::Said();
  ASSERT_EQ(Send(TBVM_MERGECELLS), 1);
  const std::u16string pause = QRDSTR_ReadLongPause;
  ASSERT_FALSE(pause.empty());
  const std::u16string merged = ReadingOf("<p>a</p><p>b</p><p>c</p><p>d</p>");
  EXPECT_EQ(merged, ReadingOf("<p>a</p>") + pause + u' ' + ReadingOf("<p>b</p>") + pause + u' ' +
                        ReadingOf("<p>c</p>") + pause + u' ' + ReadingOf("<p>d</p>"));
  // The result of the merge, the place and the content come as one utterance, so none of them cuts
  // off another.
  EXPECT_EQ(speech_test::Said(), std::vector<std::string>{"cells merged row 1, column 1, " + text::Utf16ToUtf8(merged)});
  // The merged cell covers the whole grid, so there is nothing to its right to move to.
  Key(Qt::Key_Right);  // the merged cell is current: the keyboard goes on from it
  EXPECT_EQ(Current(), (std::pair{0, 0}));
}

}  // namespace
