// The table editor run as a user runs it, without showing it: commands by id, answers
// to its questions scripted, and the element the caller gets back.
#include <gtest/gtest.h>

#include <algorithm>

#include "editctl/tables/TableEditDialog.h"
#include "editctl/tables/TableView.h"
#include "editctl/tables/TableViewDialogs.h"
#include "platform/text/Encoding.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/ScriptedMessageBoxPresenter.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Focus.h"
#include "platform/win/Input.h"
#include "platform/win/ThreadLocale.h"
#include "platform/win/VirtualKeys.h"
#include "tests/editctl/tables/TableModelFixture.h"
#include "tests/platform/win/TestWindow.h"

namespace {

using table_model_test::GridMarkup;
using table_model_test::ParseElement;

constexpr UINT kF2 = 0x71;  // VK_F2

class TableEditDialogTest : public wintest::WindowTestBase {
 protected:
  void SetUp() override {
    WindowTestBase::SetUp();
    previous_ = SetTableViewDialogs({});
  }
  void TearDown() override {
    SetTableViewDialogs(previous_);
    WindowTestBase::TearDown();
  }
  // Opens an editor on the table; the caller's element stays in table_.
  std::unique_ptr<COrvaneTableEditDlg> Open(const std::string& markup, bool arrayTable = false) {
    table_ = ParseElement(markup);
    before_ = text::Utf16ToUtf8(table_.xml());
    auto dialog = std::make_unique<COrvaneTableEditDlg>(nullptr, arrayTable);
    EXPECT_EQ(dialog->SetTableElement(table_), 1);
    return dialog;
  }
  LRESULT Send(const COrvaneTableEditDlg& d, UINT message, WPARAM wParam = 0) {
    return SendMessageW(d.View(), message, wParam, 0);
  }
  std::string Returned(const COrvaneTableEditDlg& d) {
    xml::Node out;
    if (d.GetTableElement(&out) != 1) return "none";
    return table_model_test::GridOf(out);
  }

  xml::Node table_;
  std::string before_;
  TableViewDialogs previous_;
  ui::ScriptedMessageBoxPresenter boxes_;
};

TEST_F(TableEditDialogTest, CloseWithoutChangesAsksNothingAndCancels) {
  const ui::ScopedMessageBoxPresenter scope(boxes_);
  auto d = Open(GridMarkup("a b\nc d"));
  ui::DialogRunner run(*d);
  ASSERT_NE(d->View(), nullptr);
  // Enter and Escape reach the view, which ignores them.
  SendMessageW(d->View(), WM_KEYDOWN, VK_RETURN, 0);
  SendMessageW(d->View(), WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_FALSE(run.Ended());
  ASSERT_TRUE(d->Command(ID_TBE_EXIT));
  EXPECT_TRUE(run.Ended());
  EXPECT_EQ(run.Result(), IDCANCEL);
  EXPECT_TRUE(boxes_.Asked().empty());
  EXPECT_EQ(d->View(), nullptr);
  EXPECT_EQ(text::Utf16ToUtf8(table_.xml()), before_);  // the caller's element untouched
}

TEST_F(TableEditDialogTest, CloseAfterAChangeAsksAndFollowsTheAnswer) {
  const ui::ScopedMessageBoxPresenter scope(boxes_);
  auto d = Open(GridMarkup("a b\nc d"));
  ui::DialogRunner run(*d);
  SendMessageW(d->View(), WM_KEYDOWN, VK_RIGHT, 0);   // cell a
  SendMessageW(d->View(), WM_KEYDOWN, VK_DELETE, 0);  // the editor's Delete clears it
  boxes_.Answer(IDCANCEL).Answer(IDNO);
  run.Escape();
  EXPECT_FALSE(run.Ended());  // Cancel: still open
  ASSERT_EQ(boxes_.Asked().size(), 1u);
  EXPECT_EQ(boxes_.Asked()[0].caption, u"OrvaneTableEditor");
  run.Escape();
  EXPECT_EQ(run.Result(), IDCANCEL);  // No: the edit is dropped
  EXPECT_EQ(Returned(*d), "a b\nc d\n");
  EXPECT_EQ(text::Utf16ToUtf8(table_.xml()), before_);

  auto yes = Open(GridMarkup("a b\nc d"));
  ui::DialogRunner second(*yes);
  SendMessageW(yes->View(), WM_KEYDOWN, VK_RIGHT, 0);
  SendMessageW(yes->View(), WM_KEYDOWN, VK_DELETE, 0);
  boxes_.Answer(IDYES);
  second.Escape();
  EXPECT_EQ(second.Result(), IDOK);
  EXPECT_EQ(Returned(*yes), ". b\nc d\n");
}

TEST_F(TableEditDialogTest, SaveAlwaysFetchesTheTableWithItsReadingDirection) {
  auto d = Open(GridMarkup("a b"));
  ui::DialogRunner run(*d);
  EXPECT_FALSE(d->ReadsVertically());
  ASSERT_TRUE(d->Command(ID_TBE_READ_VERTICAL));
  EXPECT_TRUE(d->Modified());
  EXPECT_TRUE(d->MenuModel().FindById(ID_TBE_READ_VERTICAL)->checked);
  EXPECT_FALSE(d->MenuModel().FindById(ID_TBE_READ_HORIZONTAL)->checked);
  ASSERT_TRUE(d->Command(ID_TBE_SAVE));
  EXPECT_EQ(run.Result(), IDOK);
  xml::Node out;
  ASSERT_EQ(d->GetTableElement(&out), 1);
  EXPECT_EQ(out.getAttribute(std::string_view("read_direction")), u"vertical");
  EXPECT_FALSE(out.getAttribute(std::string_view("pixel_par_inch")).empty());  // written by the view
  EXPECT_EQ(d->GetTableElement(nullptr), 0);

  // Anything but "vertical" opens reading by rows; the attribute then goes.
  std::string sideways = GridMarkup("a");
  sideways.insert(6, " read_direction='Vertical'");
  auto e = Open(sideways);
  EXPECT_FALSE(e->ReadsVertically());
  ui::DialogRunner again(*e);
  ASSERT_TRUE(e->Command(ID_TBE_SAVE));
  ASSERT_EQ(e->GetTableElement(&out), 1);
  EXPECT_FALSE(out.hasAttribute(std::string_view("read_direction")));
}

TEST_F(TableEditDialogTest, HeaderSettingsAloneDoNotAskButSaveTakesThem) {
  const ui::ScopedMessageBoxPresenter scope(boxes_);
  TableViewDialogs dialogs;
  dialogs.headerSetting = [](HWND, xml::Node table, TableHeaderValues& values) {
    EXPECT_TRUE(table.isElementNamed(u"table"));
    values.headerRows = 1;
    values.colorTicked = values.colorSet = true;
    values.color = RGB(255, 0, 0);
    values.halfTone = true;
    return true;
  };
  SetTableViewDialogs(dialogs);
  auto d = Open(GridMarkup("a b\nc d"));
  ui::DialogRunner run(*d);
  ASSERT_TRUE(d->Command(ID_TBE_HEADER_SETTING));
  EXPECT_FALSE(d->Modified());
  EXPECT_EQ(Send(*d, TBVM_ISMODIFIED), 0);
  ASSERT_TRUE(d->Command(ID_TBE_SAVE));
  xml::Node out;
  ASSERT_EQ(d->GetTableElement(&out), 1);
  EXPECT_EQ(out.getAttribute(std::string_view("header_row_num")), u"1");
  EXPECT_NE(out.getAttribute(std::string_view("header_color")).find(u"0.5"), std::u16string::npos);
  EXPECT_TRUE(boxes_.Asked().empty());
}

TEST_F(TableEditDialogTest, MenuAndToolBarFollowTheSelectionAndTheArrayMode) {
  const ui::ScopedMessageBoxPresenter scope(boxes_);
  auto d = Open(GridMarkup("a b\nc d"));
  ui::DialogRunner run(*d);
  const auto enabled = [&](int id) { return d->MenuModel().FindById(id)->enabled; };
  EXPECT_FALSE(enabled(ID_TBE_COPY));
  EXPECT_TRUE(d->MenuModel().FindById(ID_TBE_GUIDE)->checked);
  ASSERT_TRUE(d->Command(ID_TBE_MERGE));  // nothing selected: no merge
  EXPECT_EQ(Send(*d, TBVM_ISMODIFIED), 0);
  SendMessageW(d->View(), WM_KEYDOWN, VK_RIGHT, 0);  // one cell: its notice updates the menu
  EXPECT_TRUE(enabled(ID_TBE_COPY));
  EXPECT_FALSE(enabled(ID_TBE_MERGE));
  ASSERT_TRUE(d->Command(ID_TBE_MERGE));  // runs from one selected cell: a 1 x 1 merge
  ASSERT_TRUE(d->Command(ID_TBE_SELECT_ALL));
  EXPECT_TRUE(enabled(ID_TBE_MERGE));
  EXPECT_EQ(d->ToolBar().IndexOf(ID_TBE_MERGE) >= 0, true);
  ASSERT_TRUE(d->Command(ID_TBE_GUIDE));
  EXPECT_FALSE(d->MenuModel().FindById(ID_TBE_GUIDE)->checked);
  boxes_.Answer(IDNO);
  d->Command(ID_TBE_EXIT);
  EXPECT_EQ(run.Result(), IDCANCEL);

  auto array = Open(GridMarkup("a b"), true);
  for (int id : {ID_TBE_MERGE, ID_TBE_SPLIT, ID_TBE_UNMERGE, ID_TBE_LINE_COLOR}) {
    EXPECT_EQ(array->ToolBar().IndexOf(id), -1) << id;
  }
  for (int id : {ID_TBE_MERGE, ID_TBE_SPLIT, ID_TBE_UNMERGE}) EXPECT_EQ(array->MenuModel().FindById(id), nullptr);
  EXPECT_NE(array->MenuModel().FindById(ID_TBE_LINE_COLOR), nullptr);
  const ui::Menu& edit = *const_cast<ui::Menu&>(array->MenuModel()).SubMenuAt(1);
  EXPECT_FALSE(edit.At(edit.Count() - 1).IsSeparator());
  // Every button keeps its own image.
  const ui::ToolBarModel& bar = array->ToolBar();
  EXPECT_EQ(bar.buttons[static_cast<std::size_t>(bar.IndexOf(ID_TBE_HEADER_SETTING))].image, 13);
}

TEST_F(TableEditDialogTest, NewTableAsksBeforeDiscardingAChange) {
  const ui::ScopedMessageBoxPresenter scope(boxes_);
  TableViewDialogs dialogs;
  dialogs.split = [](HWND, int& rows, int& columns, SplitDialogMode mode) {
    EXPECT_EQ(mode, SplitDialogMode::NewTable);
    rows = 2;
    columns = 4;
    return true;
  };
  SetTableViewDialogs(dialogs);
  auto d = Open(GridMarkup("a b"));
  ui::DialogRunner run(*d);
  ASSERT_TRUE(d->Command(ID_TBE_READ_VERTICAL));  // a change
  boxes_.Answer(IDNO);
  d->Command(ID_TBE_NEW);
  EXPECT_EQ(GetTableView(d->View())->Model().ColumnCount(), 2);
  boxes_.Answer(IDYES);
  d->Command(ID_TBE_NEW);
  EXPECT_EQ(GetTableView(d->View())->Model().ColumnCount(), 4);
  EXPECT_EQ(GetTableView(d->View())->Columns().Count(), 4);
}

// A dialog takes the keyboard from the grid; when it closes the keyboard is the grid's
// again, and so whenever the editor gives the focus to the view's frame (as its host
// does when the editor comes back to the front).
TEST_F(TableEditDialogTest, EveryDialogGivesTheKeyboardBackToTheGrid) {
  const ui::ScopedMessageBoxPresenter scope(boxes_);
  int opened = 0;
  TableViewDialogs dialogs;
  dialogs.cellContent = [&](HWND, xml::Document&) {
    ++opened;
    SetFocus(nullptr);  // as a modal dialog in front takes it
    return false;
  };
  dialogs.split = [&](HWND, int&, int&, SplitDialogMode) {
    ++opened;
    SetFocus(nullptr);
    return true;
  };
  dialogs.cellFormat = [&](HWND, CellFormatValues&, bool) {
    ++opened;
    SetFocus(nullptr);
    return true;
  };
  dialogs.headerSetting = [&](HWND, xml::Node, TableHeaderValues&) {
    ++opened;
    SetFocus(nullptr);
    return false;
  };
  SetTableViewDialogs(dialogs);
  auto d = Open(GridMarkup("a b\nc d"));
  ui::DialogRunner run(*d);
  SendMessageW(d->View(), WM_KEYDOWN, VK_RIGHT, 0);
  SendMessageW(d->View(), WM_KEYDOWN, kF2, 0);
  EXPECT_EQ(GetFocus(), d->View()) << "after the cell content dialog";
  for (int id : {ID_TBE_CELL_FORMAT, ID_TBE_SPLIT, ID_TBE_HEADER_SETTING}) {
    ASSERT_TRUE(d->Command(id));
    EXPECT_EQ(GetFocus(), d->View()) << "after the dialog of command " << id;
  }
  EXPECT_EQ(opened, 4);
  // After a split the keyboard goes on from the cell it was made at.
  EXPECT_GE(GetTableView(d->View())->Model().FindCurrent(), 0);
  SetFocus(nullptr);
  SetFocus(GetParent(d->View()));
  EXPECT_EQ(GetFocus(), d->View());
}

// The keys of a table in a document act in the editor too: the header dialog, and rows
// and columns at the current cell. The header dialog also has its menu item.
TEST_F(TableEditDialogTest, TheTableKeysActInTheGrid) {
  const ui::ScopedMessageBoxPresenter scope(boxes_);
  int headers = 0;
  TableViewDialogs dialogs;
  dialogs.headerSetting = [&](HWND, xml::Node, TableHeaderValues&) {
    ++headers;
    return false;
  };
  SetTableViewDialogs(dialogs);
  auto d = Open(GridMarkup("a b\nc d"));
  ui::DialogRunner run(*d);
  EXPECT_NE(d->MenuModel().FindById(ID_TBE_HEADER_SETTING), nullptr);
  const auto key = [&](UINT vk, bool ctrl, bool shift) {
    BYTE keys[256] = {};
    keys[VK_CONTROL] = ctrl ? 0x80 : 0;
    keys[VK_SHIFT] = shift ? 0x80 : 0;
    SetKeyboardState(keys);
    SendMessageW(d->View(), WM_KEYDOWN, vk, 0);
    const BYTE none[256] = {};
    SetKeyboardState(none);
  };
  key(VK_RIGHT, false, false);  // cell a
  key(VK_DOWN, false, false);   // cell c
  key('H', true, true);
  EXPECT_EQ(headers, 1);
  const auto grid = [&] {
    xml::Node table;
    return SendMessageW(d->View(), TBVM_GETTABLE, reinterpret_cast<WPARAM>(&table), 0) == 1
               ? table_model_test::GridOf(table)
               : std::string("none");
  };
  key(VK_RETURN, false, true);  // a row below c
  EXPECT_EQ(grid(), "a b\nc d\n. .\n");
  key(VK_RETURN, true, true);  // a column after c's
  EXPECT_EQ(grid(), "a . b\nc . d\n. . .\n");
  key(VK_DELETE, false, true);  // c's row; the current cell is the one below it now
  EXPECT_EQ(grid(), "a . b\n. . .\n");
  key(VK_DELETE, true, true);  // its column
  EXPECT_EQ(grid(), ". b\n. .\n");
  key(VK_DELETE, false, false);  // Delete alone still clears the cell
  EXPECT_EQ(grid(), ". b\n. .\n");
}

// A cell without a face of its own opens in the cell content dialog with the face of
// the document the table belongs to.
TEST_F(TableEditDialogTest, ACellWithoutAFaceOpensInTheDocumentsFace) {
  std::u16string face;
  TableViewDialogs dialogs;
  dialogs.cellContent = [&](HWND, xml::Document& content) {
    face = CellContentBody(content).getAttribute(std::string_view("fontface"));
    return false;
  };
  SetTableViewDialogs(dialogs);
  auto d = Open(GridMarkup("a b"));
  d->SetDocumentFace(u"Times New Roman");
  ui::DialogRunner run(*d);
  SendMessageW(d->View(), WM_KEYDOWN, VK_RIGHT, 0);
  SendMessageW(d->View(), WM_KEYDOWN, kF2, 0);
  EXPECT_EQ(face, u"Times New Roman");
}

// A table whose cells the editor cannot all read is not opened: saving it would write
// over what it could not read. Cells that only leave out their spans read whole.
TEST_F(TableEditDialogTest, ATableItCannotReadWholeIsRefusedWithItsReason) {
  COrvaneTableEditDlg d(nullptr, false);
  EXPECT_EQ(d.SetTableElement(ParseElement("<table row_num='1' column_num='2'><cell row='1' col='1'><p>p</p></cell>"
                                           "<cell col='2'><p>lost</p></cell></table>")),
            0);
  EXPECT_FALSE(d.Refusal().empty());
  xml::Node out;
  EXPECT_EQ(d.GetTableElement(&out), 0);
  EXPECT_EQ(d.SetTableElement(ParseElement("<table row_num='1' column_num='2'><cell row='1' col='1'><p>p</p></cell>"
                                           "<cell row='1' col='2'><p>q</p></cell></table>")),
            1);
  EXPECT_TRUE(d.Refusal().empty());
  ui::DialogRunner run(d);
  ASSERT_TRUE(d.Command(ID_TBE_SAVE));
  EXPECT_EQ(Returned(d), "p q\n");
}

// The English menu says what the Japanese one says, without typing errors.
TEST_F(TableEditDialogTest, EnglishMenuTexts) {
  SetThreadLocale(kLocaleEnglishUs);
  COrvaneTableEditDlg d(nullptr, false);
  SetThreadLocale(kLocaleJapanese);
  EXPECT_EQ(d.MenuModel().FindById(ID_TBE_MERGE)->text, u"&Merge Cell");
  EXPECT_EQ(d.MenuModel().FindById(ID_TBE_UNMERGE)->text, u"&Unmerge Cell");
}

TEST_F(TableEditDialogTest, RefusesWhatIsNoTable) {
  COrvaneTableEditDlg d(nullptr, false);
  EXPECT_EQ(d.SetTableElement(xml::Node()), 0);
  EXPECT_EQ(d.SetTableElement(ParseElement("<cell/>")), 0);
  xml::Node out;
  EXPECT_EQ(d.GetTableElement(&out), 0);
  EXPECT_TRUE(d.UnnamedItems().empty());
}

}  // namespace
