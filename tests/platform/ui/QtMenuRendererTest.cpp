// The Qt rendering of the menu model: accessible names, routing of triggered items, the
// update at aboutToShow and the highlight hook for speech.
#include <QAccessible>
#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QToolBar>
#include <algorithm>
#include <gtest/gtest.h>

#include "platform/ui/CommandRouter.h"
#include "platform/ui/Menu.h"
#include "platform/ui/QtMenuRenderer.h"
#include "platform/ui/ToolBarModel.h"

namespace ui {
namespace {

struct RenderedMenu : ::testing::Test {
  RenderedMenu() {
    Menu& file = menu.AppendPopup(u"ファイル(&F)");
    file.AppendCommand(57600, u"新規作成(&N)\tCtrl+N");
    file.AppendCommand(57603, u"上書き保存(&S)\tCtrl+S");
    file.AppendSeparator();
    file.AppendPopup(u"インポート(&I)").AppendCommand(2101, u"LaTeXファイルの読み込み");
    Menu& speech = menu.AppendPopup(u"読み上げ(&S)");
    speech.AppendCommand(9435, u"キーエコー");
    speech.AppendCommand(32858, u"--- PlugIn Menu ----");
    frame.On(57600, [this](int id) { routed.push_back(id); });
    frame.On(57603, [this](int id) { routed.push_back(id); });
    frame.On(2101, [this](int id) { routed.push_back(id); });
    frame.On(9435, [this](int) { echo = !echo; });
    frame.OnUpdate(57603, [this](CommandUpdate& u) { u.Enable(modified); });
    frame.OnUpdate(9435, [this](CommandUpdate& u) { u.SetCheck(echo ? 1 : 0); });
    router.SetTarget(RouteSlot::Frame, &frame);
    toolbar.buttons = {ToolButton::Button(57600), ToolButton::Separator(), ToolButton::Button(57603)};
    renderer.RenderInto(window.menuBar());
    renderer.RenderToolBar(window.addToolBar(QStringLiteral("main")), toolbar);
  }

  QMenu* Popup(int index) const { return window.menuBar()->actions().at(index)->menu(); }

  Menu menu;
  ToolBarModel toolbar;
  CommandTarget frame;
  CommandRouter router;
  QMainWindow window;
  QtMenuRenderer renderer{menu, router};
  std::vector<int> routed;
  bool modified = false;
  bool echo = false;
};

TEST_F(RenderedMenu, ItemsCarryIdsTextsAndAccessibleNames) {
  QAction* save = renderer.ActionFor(57603);
  ASSERT_NE(save, nullptr);
  EXPECT_EQ(save->text(), QString::fromUtf8("上書き保存(&S)\tCtrl+S"));
  EXPECT_EQ(save->data().toInt(), 57603);
  EXPECT_EQ(Popup(0)->accessibleName(), QString::fromUtf8("ファイル(F)"));
  QAccessibleInterface* item = QAccessible::queryAccessibleInterface(Popup(0));
  ASSERT_NE(item, nullptr);
  // Toolbar buttons take the spoken label of the menu item.
  QWidget* button = window.findChild<QToolBar*>()->widgetForAction(renderer.ToolActionFor(57603));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->accessibleName(), QString::fromUtf8("上書き保存(S)"));
  EXPECT_EQ(renderer.ActionFor(4242), nullptr);
}

TEST_F(RenderedMenu, TriggeringRoutesTheIdAndStateFollowsTheRouter) {
  EXPECT_FALSE(renderer.ActionFor(57603)->isEnabled());
  EXPECT_FALSE(renderer.ToolActionFor(57603)->isEnabled());
  renderer.ActionFor(57600)->trigger();
  renderer.ToolActionFor(57600)->trigger();
  renderer.ActionFor(2101)->trigger();  // in a nested popup, routed once
  EXPECT_EQ(routed, (std::vector<int>{57600, 57600, 2101}));

  modified = true;
  renderer.UpdateAll();  // the idle-time update
  EXPECT_TRUE(renderer.ToolActionFor(57603)->isEnabled());
  renderer.ActionFor(57603)->trigger();
  EXPECT_EQ(routed.back(), 57603);

  renderer.ActionFor(9435)->trigger();
  emit Popup(1)->aboutToShow();  // the update as the popup opens
  ASSERT_NE(renderer.ActionFor(9435), nullptr);
  EXPECT_TRUE(renderer.ActionFor(9435)->isChecked());
}

TEST_F(RenderedMenu, AboutToShowHookEditsThePopupBeforeItIsShown) {
  renderer.SetAboutToShowHook([](Menu& popup) {
    const int at = popup.PositionOf(32858);
    if (at < 0) return;
    popup.RemoveAt(static_cast<std::size_t>(at));
    popup.AppendSeparator();
    popup.AppendCommand(2400, u"Plug-in reader");
  });
  emit Popup(1)->aboutToShow();
  EXPECT_EQ(renderer.ActionFor(32858), nullptr);
  ASSERT_NE(renderer.ActionFor(2400), nullptr);
  EXPECT_EQ(Popup(1)->actions().size(), 3);
}

TEST_F(RenderedMenu, HighlightHookGetsTheSpokenText) {
  std::vector<std::pair<int, std::u16string>> spoken;
  renderer.SetHighlightHook([&](int id, const std::u16string& text) { spoken.emplace_back(id, text); });
  renderer.ActionFor(57600)->hover();
  renderer.ToolActionFor(57603)->hover();
  Popup(0)->menuAction()->hover();
  ASSERT_EQ(spoken.size(), 3u);
  EXPECT_EQ(spoken[0], (std::pair<int, std::u16string>{57600, u"新規作成(N)"}));
  EXPECT_EQ(spoken[1].first, 57603);
  EXPECT_EQ(spoken[2], (std::pair<int, std::u16string>{0, u"ファイル(F)"}));
}

TEST_F(RenderedMenu, RebuildShowsModelEdits) {
  menu.RemoveById(57600);
  menu.FindSubMenuByText(u"ファイル(&F)")->AppendCommand(57665, u"終了(&X)");
  renderer.Rebuild();
  EXPECT_EQ(renderer.ActionFor(57600), renderer.ToolActionFor(57600));  // only the button is left
  ASSERT_NE(renderer.ActionFor(57665), nullptr);
  renderer.ActionFor(57665)->trigger();  // no handler: routed nowhere, no crash
  EXPECT_TRUE(routed.empty());
}

TEST_F(RenderedMenu, IconHookGivesItemsAndButtonsTheirPictures) {
  QPixmap red(16, 16);
  red.fill(Qt::red);
  std::vector<int> asked;
  renderer.SetIconHook([&](int id) {
    asked.push_back(id);
    return id == 9435 ? QIcon() : QIcon(red);
  });
  EXPECT_TRUE(renderer.ActionFor(57600)->icon().isNull());  // until the next rendering
  renderer.Rebuild();
  EXPECT_FALSE(renderer.ActionFor(57600)->icon().isNull());
  EXPECT_FALSE(renderer.ActionFor(2101)->icon().isNull());  // in a nested popup
  EXPECT_FALSE(renderer.ToolActionFor(57603)->icon().isNull());
  EXPECT_TRUE(renderer.ActionFor(9435)->icon().isNull());   // the hook has none
  EXPECT_TRUE(Popup(0)->menuAction()->icon().isNull());     // popups carry none
  EXPECT_EQ(std::count(asked.begin(), asked.end(), 0), 0);
  // A popup filled again as it opens keeps its pictures; a disabled item gets Qt's look.
  emit Popup(0)->aboutToShow();
  QAction* save = renderer.ActionFor(57603);
  EXPECT_FALSE(save->isEnabled());
  EXPECT_FALSE(save->icon().isNull());
  EXPECT_FALSE(save->icon().pixmap(16, QIcon::Disabled).isNull());
}

}  // namespace
}  // namespace ui
