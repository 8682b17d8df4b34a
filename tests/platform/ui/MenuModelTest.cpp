// The menu, toolbar and status-bar models, the command router and the accelerator tables.
#include <gtest/gtest.h>

#include "platform/ui/Accelerators.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/Menu.h"
#include "platform/ui/ToolBarModel.h"

namespace ui {
namespace {

// File(&F): New, Open, Import ▸ [LaTeX, Plug-in First], ---, Exit; Edit(&E): Undo, ---, Copy
Menu SampleMenu() {
  Menu bar;
  Menu& file = bar.AppendPopup(u"ファイル(&F)");
  file.AppendCommand(57600, u"新規作成(&N)\tCtrl+N");
  file.AppendCommand(57601, u"開く(&O)...\tCtrl+O");
  Menu& import = file.AppendPopup(u"インポート(&I)");
  import.AppendCommand(2101, u"LaTeXファイルの読み込み");
  import.AppendCommand(2200, u"Plug-in First");
  file.AppendSeparator();
  file.AppendCommand(57665, u"終了(&X)");
  Menu& edit = bar.AppendPopup(u"編集(&E)");
  edit.AppendCommand(57643, u"元に戻す(&U)\bCtrl+Z");
  edit.AppendSeparator();
  edit.AppendCommand(57634, u"ｺﾋﾟｰ(&C)\bCtrl+C");
  return bar;
}

TEST(MenuText, LabelMnemonicAndShortcut) {
  struct Case {
    std::u16string_view text, plain;
    char16_t mnemonic;
    std::u16string_view shortcut, display;
  } cases[] = {
      {u"新規作成(&N)\tCtrl+N", u"新規作成(N)", u'N', u"Ctrl+N", u"Ctrl+N"},
      {u"元に戻す(&U)\bCtrl+Z", u"元に戻す(U)", u'U', u"", u"Ctrl+Z"},
      {u"Save && Quit", u"Save & Quit", 0, u"", u""},
      {u"&&A &B", u"&A B", u'B', u"", u""},
      {u"trailing &", u"trailing ", 0, u"", u""},
      {u"a\tb\tCtrl+Q", u"a", 0, u"Ctrl+Q", u"Ctrl+Q"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    EXPECT_EQ(PlainLabel(c.text), c.plain);
    EXPECT_EQ(Mnemonic(c.text), c.mnemonic);
    EXPECT_EQ(ShortcutText(c.text), c.shortcut);
    EXPECT_EQ(DisplayShortcut(c.text), c.display);
  }
}

TEST(Menu, FindAndEditByIdAndPosition) {
  Menu bar = SampleMenu();
  ASSERT_NE(bar.FindById(2101), nullptr);
  EXPECT_EQ(bar.FindById(2101)->text, u"LaTeXファイルの読み込み");
  Menu* import = bar.FindMenuContaining(2200);
  ASSERT_NE(import, nullptr);
  EXPECT_EQ(import->PositionOf(2200), 1);

  // Plug-in entries replace the placeholder at its position.
  ASSERT_TRUE(bar.InsertBefore(2200, MenuItem::Command(2201, u"Plug B")));
  ASSERT_TRUE(bar.InsertBefore(2201, MenuItem::Command(2200, u"Plug A")));
  EXPECT_EQ(bar.RemoveById(2200), 2);  // the placeholder and the entry with its id
  EXPECT_EQ(import->PositionOf(2201), 1);
  EXPECT_FALSE(bar.InsertBefore(4242, MenuItem::Separator()));

  EXPECT_TRUE(bar.Enable(57634, false));
  EXPECT_TRUE(bar.Check(57643, true));
  EXPECT_FALSE(bar.FindById(57634)->enabled);
  EXPECT_TRUE(bar.FindById(57643)->checked);
  EXPECT_FALSE(bar.Enable(4242, false));

  EXPECT_FALSE(bar.RemoveAt(bar.Count()));
  EXPECT_TRUE(bar.SubMenuAt(0)->RemoveAt(0));
  EXPECT_EQ(bar.FindById(57600), nullptr);
  EXPECT_EQ(bar.SubMenuAt(0)->SubMenuAt(1), import);
}

TEST(Menu, RemoveSubMenuByTextAndRedundantSeparators) {
  Menu bar = SampleMenu();
  EXPECT_EQ(bar.RemoveSubMenuByText(u"インポート"), 0);  // the text must match with its "&"
  EXPECT_EQ(bar.RemoveSubMenuByText(u"インポート(&I)"), 1);
  EXPECT_EQ(bar.FindById(2101), nullptr);

  Menu& edit = *bar.FindSubMenuByText(u"編集(&E)");
  edit.RemoveById(57643);  // leaves a leading separator
  edit.AppendSeparator();
  edit.AppendSeparator();
  bar.RemoveRedundantSeparators();
  ASSERT_EQ(edit.Count(), 1u);
  EXPECT_EQ(edit.At(0).id, 57634);
  EXPECT_EQ(bar.CommandIds(), (std::vector<int>{57600, 57601, 57665, 57634}));
}

TEST(CommandRouter, ChainOrderUpdatesAndUnhandledCommands) {
  CommandTarget view, document, frame, app;
  std::vector<std::string> ran;
  view.On(57634, [&](int) { ran.push_back("view copy"); });
  document.On(57603, [&](int) { ran.push_back("document save"); });
  document.On(57634, [&](int) { ran.push_back("document copy"); });
  frame.OnRange(9500, 9599, [&](int id) { ran.push_back("frame " + std::to_string(id)); });
  frame.On(9530, [&](int) { ran.push_back("frame special"); });
  app.On(57600, [&](int) { ran.push_back("app new"); });
  bool modified = false;
  document.OnUpdate(57603, [&](CommandUpdate& u) { u.Enable(modified); });
  frame.OnUpdateRange(9500, 9501, [](CommandUpdate& u) { u.SetCheck(u.Id() == 9501 ? 1 : 0); });

  CommandRouter router;
  router.SetTarget(RouteSlot::Application, &app);
  router.SetTarget(RouteSlot::Frame, &frame);
  router.SetTarget(RouteSlot::Document, &document);
  router.SetTarget(RouteSlot::View, &view);

  EXPECT_TRUE(router.Route(57634));
  EXPECT_TRUE(router.Route(57603));
  EXPECT_TRUE(router.Route(9512));
  EXPECT_TRUE(router.Route(9530));
  EXPECT_TRUE(router.Route(57600));
  EXPECT_FALSE(router.Route(4242));
  EXPECT_EQ(ran, (std::vector<std::string>{"view copy", "document save", "frame 9512", "frame special", "app new"}));

  EXPECT_EQ(router.Update(57603).Enabled(), false);
  modified = true;
  EXPECT_EQ(router.Update(57603).Enabled(), true);
  EXPECT_EQ(router.Update(57634).Enabled(), true);   // handled, no update handler
  EXPECT_EQ(router.Update(4242).Enabled(), false);   // no handler anywhere
  EXPECT_EQ(router.Update(9501).Check(), 1);

  // The view replaced: its commands fall through to the document.
  router.SetTarget(RouteSlot::View, nullptr);
  ran.clear();
  router.Route(57634);
  EXPECT_EQ(ran, (std::vector<std::string>{"document copy"}));

  Menu bar = SampleMenu();
  modified = false;
  bar.AppendCommand(9501, u"switch");
  router.UpdateMenu(bar);
  EXPECT_TRUE(bar.FindById(57634)->enabled);
  EXPECT_FALSE(bar.FindById(57643)->enabled);
  EXPECT_TRUE(bar.FindById(9501)->checked);
}

// The frame hears of every handled command after it ran, whatever brought it; an
// unhandled one is not told.
TEST(CommandRouter, AfterRouteHearsEveryHandledCommand) {
  CommandTarget frame;
  bool checked = false;
  frame.On(9520, [&](int) { checked = !checked; });
  frame.OnUpdate(9520, [&](CommandUpdate& u) { u.SetCheck(checked ? 1 : 0); });
  CommandRouter router;
  router.SetTarget(RouteSlot::Frame, &frame);
  std::vector<std::pair<int, int>> told;  // (id, check state after the command)
  router.SetAfterRoute([&](int id) { told.emplace_back(id, router.Update(id).Check().value_or(-1)); });
  router.Route(9520);
  router.Route(4242);
  router.Route(9520);
  EXPECT_EQ(told, (std::vector<std::pair<int, int>>{{9520, 1}, {9520, 0}}));
}

TEST(CommandRouter, TextUpdateKeepsTheShortcut) {
  CommandTarget frame;
  frame.OnUpdate(57600, [](CommandUpdate& u) { u.SetText(u"新しい文書(&N)"); });
  frame.OnUpdate(57634, [](CommandUpdate& u) { u.SetText(u"複写"); });
  CommandRouter router;
  router.SetTarget(RouteSlot::Frame, &frame);
  Menu bar = SampleMenu();
  router.UpdateMenu(bar);
  EXPECT_EQ(bar.FindById(57600)->text, u"新しい文書(&N)\tCtrl+N");
  EXPECT_EQ(bar.FindById(57634)->text, u"複写\bCtrl+C");
}

TEST(Accelerators, ParseAndFormatRoundTrip) {
  struct Case {
    std::u16string_view text;
    std::uint8_t modifiers;
    std::uint16_t key;
    std::u16string_view formatted;
  } cases[] = {
      {u"Ctrl+Shift+S", FCONTROL | FSHIFT, 'S', u"Ctrl+Shift+S"},
      {u"F5", 0, 0x74, u"F5"},
      {u"Ctrl+Numpad4", FCONTROL, 0x64, u"Ctrl+Numpad4"},
      {u"alt+backspace", FALT, 0x08, u"Alt+Backspace"},
      {u"Shift+Ctrl+Alt+T", FCONTROL | FALT | FSHIFT, 'T', u"Ctrl+Alt+Shift+T"},
      {u"Shift+Del", FSHIFT, 0x2E, u"Shift+Delete"},
      {u"Ctrl+Space", FCONTROL, 0x20, u"Ctrl+Space"},
      {u"F24", 0, 0x87, u"F24"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    const std::optional<Accel> entry = ParseShortcut(c.text, 100);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->Modifiers(), c.modifiers);
    EXPECT_EQ(entry->key, c.key);
    EXPECT_EQ(entry->cmd, 100);
    EXPECT_EQ(FormatKey(*entry), c.formatted);
    EXPECT_EQ(ParseShortcut(FormatKey(*entry), 100), entry);
  }
  for (std::u16string_view bad : {u"", u"Ctrl", u"Ctrl+", u"Ctrl++S", u"F25", u"F0", u"Numpad", u"Hyper+S", u"S+Ctrl", u"AB"})
    EXPECT_FALSE(ParseShortcut(bad, 1)) << std::string(bad.begin(), bad.end());
}

TEST(Accelerators, FirstMatchingEntryWins) {
  AcceleratorTable table;
  table.Add(*ParseShortcut(u"Ctrl+4", 5915));
  table.Add(*ParseShortcut(u"Ctrl+Shift+4", 1));
  table.Add(*ParseShortcut(u"Ctrl+4", 7777));
  table.Add(Accel{0, 'a', 42});  // a character entry never matches a virtual key
  EXPECT_EQ(table.Find('4', FCONTROL), 5915);
  EXPECT_EQ(table.Find('4', FCONTROL | FSHIFT), 1);
  EXPECT_EQ(table.Find('4', 0), std::nullopt);
  EXPECT_EQ(table.Find('a', 0), std::nullopt);
  EXPECT_EQ(table.CountBindings('4', FCONTROL), 2);
  EXPECT_EQ(table.FirstFor(7777)->key, '4');
}

TEST(ToolBarAndStatusBar, EditByIdAndSeparators) {
  ToolBarModel bar;
  for (int id : {0, 57600, 0, 0, 5410, 5411, 0})
    bar.buttons.push_back(id == 0 ? ToolButton::Separator() : ToolButton::Button(id));
  ASSERT_TRUE(bar.InsertSeparatorAfter(5410, 5430, 12));
  EXPECT_FALSE(bar.InsertSeparatorAfter(1, 5430, 12));
  EXPECT_TRUE(bar.SetDropDown(57600));
  EXPECT_EQ(bar.Remove(5411), 1);
  bar.RemoveRedundantSeparators();
  std::vector<int> ids;
  for (const ToolButton& b : bar.buttons) ids.push_back(b.separator ? -b.id : b.id);
  EXPECT_EQ(ids, (std::vector<int>{57600, 0, 5410, -5430}));
  EXPECT_TRUE(bar.Find(57600)->dropDown);

  StatusBarModel status;
  status.panes.resize(8);
  EXPECT_TRUE(status.SetPaneInfo(6, 1300, SBPS_OWNERDRAW, 80));
  EXPECT_TRUE(status.SetPaneText(0, u"3,4"));
  EXPECT_FALSE(status.SetPaneText(8, u"x"));
  EXPECT_EQ(status.IndexOf(1300), 6);
  EXPECT_EQ(status.panes[0].text, u"3,4");
}

}  // namespace
}  // namespace ui
