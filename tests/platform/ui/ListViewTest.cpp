// The report-style list view inside a dialog, driven by the scripted runner: what it
// notifies for the user's selection, double click, keys and shortcut menu (and not for
// changes made by code), sorting that keeps the selection, and the accessible text of a
// row; and the scripted shortcut menu.
#include <gtest/gtest.h>

#include <QMenu>
#include <vector>

#include "platform/ui/Dialog.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Menu.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/ScriptError.h"
#include "platform/win/VirtualKeys.h"

namespace {

using ui::DialogRunner;

constexpr int kList = 10;

class ListDialog : public ui::Dialog {
 public:
  ListDialog() {
    view = AddListView(kList);
    view->InsertColumn(0, u"Name", 100);
    view->InsertColumn(1, u"Size", 50, Qt::AlignRight);
    view->SetImages({{QIcon(), u"locked"}, {QIcon(), u""}});
    SetAccessibleName(kList, u"Files");
    for (int code : {ui::LVN_ITEMCHANGED, ui::NM_DBLCLK, ui::LVN_KEYDOWN, ui::LVN_CONTEXTMENU}) {
      OnCommand(kList, code, [this, code] { heard.push_back(code); });
    }
  }
  ui::ListView* view;
  std::vector<int> heard;
};

TEST(ListView, RowsCarryTextsValuesAndAWholeRowForListeners) {
  ListDialog dialog;
  DialogRunner run(dialog);
  ui::ListView& view = *dialog.view;
  const struct {
    const char16_t* name;
    const char16_t* size;
    LPARAM value;
    int image;
  } rows[] = {{u"b", u"2", 2, 1}, {u"c", u"", 3, 0}, {u"a", u"1", 1, 1}};
  for (const auto& row : rows) {
    const int at = view.InsertItem(view.ItemCount(), row.name, row.image);
    view.SetItemText(at, 1, row.size);
    view.SetItemData(at, row.value);
  }
  ASSERT_EQ(run.Item(kList).Count(), 3);
  EXPECT_EQ(run.Item(kList).ItemText(2), u"a");
  EXPECT_EQ(view.RowAccessibleText(0), u"b, Size: 2");
  EXPECT_EQ(view.RowAccessibleText(1), u"c, locked") << "an empty column is left out, the image named";
  EXPECT_FALSE(view.SetItemText(5, 0, u"x"));
  EXPECT_EQ(view.ItemText(1, 7), u"");

  // Code selects and sorts without a word to the dialog; the selection follows its row.
  run.Item(kList).SetCurSel(1);
  view.SortItems([](LPARAM a, LPARAM b) { return static_cast<int>(a - b); });
  EXPECT_EQ(view.ItemText(0), u"a");
  EXPECT_EQ(view.ItemText(2), u"c");
  EXPECT_EQ(run.Item(kList).CurSel(), 2);
  EXPECT_TRUE(dialog.heard.empty());

  // Deleting the selected row leaves none selected.
  EXPECT_EQ(run.Item(kList).DeleteString(2), 2);
  EXPECT_EQ(run.Item(kList).CurSel(), LB_ERR);
  EXPECT_TRUE(dialog.UnnamedItems().empty());
  run.Escape();
}

TEST(ListView, TheUsersActionsNotifyTheDialog) {
  ListDialog dialog;
  DialogRunner run(dialog);
  for (const char16_t* name : {u"one", u"two"}) dialog.view->InsertItem(dialog.view->ItemCount(), name);

  run.Select(kList, 1);
  EXPECT_EQ(dialog.heard, std::vector<int>{ui::LVN_ITEMCHANGED});
  run.DoubleClick(kList, 0);
  EXPECT_EQ(dialog.heard, (std::vector<int>{ui::LVN_ITEMCHANGED, ui::LVN_ITEMCHANGED, ui::NM_DBLCLK}));

  dialog.heard.clear();
  run.PressKey(kList, Qt::Key_Space);
  EXPECT_EQ(run.Item(kList).CurSel(), 0) << "Space leaves the selection alone";
  EXPECT_EQ(dialog.heard, std::vector<int>{ui::LVN_KEYDOWN});
  EXPECT_EQ(dialog.view->LastKeyDown(), VK_SPACE);
  // Shift+F10 and the menu key ask for the shortcut menu, at the selected row.
  dialog.heard.clear();
  run.PressKey(kList, Qt::Key_F10, Qt::ShiftModifier).ContextMenu(kList);
  EXPECT_EQ(dialog.heard, (std::vector<int>{ui::LVN_KEYDOWN, ui::LVN_CONTEXTMENU, ui::LVN_CONTEXTMENU}));
  run.Escape();
}

TEST(PopupMenu, ScriptedChoiceSeesTheMenuAndRefusesWhatTheUserCouldNot) {
  ui::Menu menu(u"&Edit");
  menu.AppendCommand(1, u"&Open");
  menu.AppendSeparator();
  menu.AppendCommand(2, u"&Delete").enabled = false;
  ui::ScriptedPopupMenuPresenter presenter;
  ui::ScopedPopupMenuPresenter scope(presenter);
  ui::PopupMenuRequest request;
  request.menu = &menu;
  request.prepare = [](QMenu& popup) { popup.actions().front()->setText(QStringLiteral("開く(&O)")); };

  presenter.Choose(1).Dismiss().Choose(2).Choose(3);
  EXPECT_EQ(ui::TrackPopupMenu(request), 1);
  EXPECT_EQ(ui::TrackPopupMenu(request), 0);
  EXPECT_THROW(ui::TrackPopupMenu(request), ui::ScriptError) << "a disabled item";
  EXPECT_THROW(ui::TrackPopupMenu(request), ui::ScriptError) << "an item the menu lacks";
  EXPECT_THROW(ui::TrackPopupMenu(request), ui::ScriptError) << "no answer left";
  ASSERT_EQ(presenter.Shown().size(), 5u);
  ASSERT_EQ(presenter.Shown()[0].size(), 2u);
  EXPECT_EQ(presenter.Shown()[0][0].text, u"開く(&O)");
  EXPECT_FALSE(presenter.Shown()[0][1].enabled);
  EXPECT_EQ(ui::TrackPopupMenu({}), 0) << "no menu, nothing shown";
}

}  // namespace
