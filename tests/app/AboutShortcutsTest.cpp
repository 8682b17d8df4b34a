// The shortcut list, the about box and the splash window of the running program: the
// list against the accelerator tables the keys go through (every key once, none
// missing, each with the command it runs and its texts in the interface's language), the
// key texts shown and said, the sorting; the about box's version text and its switch of
// the markup version; where the splash window goes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "app/AboutBox.h"
#include "app/KeyBindings.h"
#include "app/MainFrame.h"
#include "app/MainMenuData.h"
#include "app/OrvaneEditApp.h"
#include "app/ShortcutList.h"
#include "app/SplashWindow.h"
#include "app/ViewCommands.h"
#include "editctl/base/OmlTemplates.h"
#include "platform/text/Encoding.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/ListView.h"
#include "tests/app/ProgramFixture.h"

namespace {

bool HasJapanese(const std::u16string& text) {
  for (char16_t c : text)
    if ((c >= 0x3000 && c <= 0x30FF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xFF01 && c <= 0xFFEF)) return true;
  return false;
}

ui::Accel Key(std::u16string_view text, int command = 1) { return *ui::ParseShortcut(text, command); }

class AboutShortcutsTest : public test_support::ProgramFixture, public ::testing::WithParamInterface<bool> {
 protected:
  AboutShortcutsTest() : ProgramFixture("about-shortcuts-") {}
  void SetUp() override {
    ProgramFixture::SetUp();
    if (!GetParam())
      settings_.WriteProfileString(app::settings::kLanguage.section, app::settings::kLanguage.name, u"English");
  }
  bool Japanese() const { return GetParam(); }
};

// Every key of the view's and the frame's tables whose command the program serves is
// listed once, with the command the key runs (the view's table is tried first), and
// nothing else is listed.
TEST_P(AboutShortcutsTest, ListHoldsEveryKeyOfTheTablesOnce) {
  ASSERT_TRUE(Start({Fixture()}));
  ui::AcceleratorTable frameTable = sayvane::MainAcceleratorTable();
  sayvane::MergeMenuAccelerators(frameTable, Frame().MainMenu(), {});
  std::map<std::pair<int, int>, int> expected;  // (key, modifiers) -> command run
  const ui::AcceleratorTable* tables[] = {&app::ViewAcceleratorTable(), &frameTable};
  for (const ui::AcceleratorTable* table : tables) {
    for (const ui::Accel& entry : table->Entries())
      expected.emplace(std::pair{entry.key, entry.Modifiers()}, entry.cmd);
  }
  std::erase_if(expected, [this](const auto& item) { return !Frame().Router().IsHandled(item.second); });

  const std::vector<app::ShortcutRow> rows = Frame().ShortcutRows();
  std::set<std::pair<int, int>> listed;
  for (const app::ShortcutRow& row : rows) {
    const std::pair key{row.entry.key, row.entry.Modifiers()};
    EXPECT_TRUE(listed.insert(key).second) << "listed twice: " << text::Utf16ToUtf8(row.key);
    const auto it = expected.find(key);
    ASSERT_NE(it, expected.end()) << "not a key of the tables: " << text::Utf16ToUtf8(row.key);
    EXPECT_EQ(row.entry.cmd, it->second) << text::Utf16ToUtf8(row.key);
    EXPECT_FALSE(row.function.empty()) << row.entry.cmd;
    EXPECT_FALSE(row.description.empty()) << row.entry.cmd;
    if (!Japanese()) {
      EXPECT_FALSE(HasJapanese(row.Spoken())) << text::Utf16ToUtf8(row.Spoken());
    }
  }
  EXPECT_EQ(listed.size(), expected.size());
  // Keys the shipped table holds twice, and one the view takes first.
  for (const auto& [key, command] : {std::pair{u"Shift+Delete", 57635}, std::pair{u"Ctrl+Numpad9", 57634},
                                     std::pair{u"Ctrl+Shift+F5", 32835}, std::pair{u"F5", 1505}}) {
    const ui::Accel accel = Key(key);
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const app::ShortcutRow& r) {
      return r.entry.key == accel.key && r.entry.Modifiers() == accel.Modifiers();
    });
    ASSERT_NE(row, rows.end()) << text::Utf16ToUtf8(key);
    EXPECT_EQ(row->entry.cmd, command);
  }
  // F5 is named by the function-key table's caption.
  const auto f5 = std::find_if(rows.begin(), rows.end(), [](const app::ShortcutRow& r) { return r.entry.cmd == 1505; });
  ASSERT_NE(f5, rows.end());
  EXPECT_EQ(f5->function, Japanese() ? u"分数" : u"Fraction");
}

TEST_P(AboutShortcutsTest, DialogShowsSaysAndSortsTheRows) {
  ASSERT_TRUE(Start({Fixture()}));
  CShortcutList list(&Frame(), Frame().ShortcutRows(), Japanese());
  ClearSpoken();
  ui::DialogRunner runner(list);
  ui::ListView* view = list.List();
  ASSERT_GT(view->ItemCount(), 40);
  EXPECT_TRUE(list.UnnamedItems().empty());
  EXPECT_EQ(view->ColumnHeading(1), Japanese() ? u"機能" : u"Function");
  const std::vector<std::string> said = Spoken();
  ASSERT_GE(said.size(), 2u);
  EXPECT_NE(said.front().find(Japanese() ? "ショートカットリスト" : "Shortcut List"), std::string::npos);
  // The rows are read in words: the first row (the lowest key code, Alt+Backspace).
  EXPECT_EQ(view->ItemText(0), u"[Alt] + [BACK]");
  EXPECT_NE(said.back().find(Japanese() ? "オルト バックスペース" : "Alt Backspace"), std::string::npos) << said.back();
  EXPECT_EQ(view->RowAccessibleText(0), text::Utf8ToUtf16(said.back()));
  list.SortBy(1);
  for (int i = 1; i < view->ItemCount(); ++i) {
    EXPECT_LE(text::Utf16ToUtf8(view->ItemText(i - 1, 1)), text::Utf16ToUtf8(view->ItemText(i, 1))) << i;
  }
}

// The about box: the version text, the markup version switch by Ctrl+double click and by
// the version menu, stored as the setting.
TEST_P(AboutShortcutsTest, AboutBoxShowsAndSwitchesTheMarkupVersion) {
  ASSERT_TRUE(Start({Fixture()}));
  Qlt_SetCurrentOmlVersion(240);
  CAboutDlg about(&Frame(), app_->Settings(), Japanese());
  ClearSpoken();
  ui::DialogRunner runner(about);
  for (const ui::DialogItem& item : about.UnnamedItems()) ADD_FAILURE() << "no name: " << item.Id();
  EXPECT_EQ(about.Item(app::kAboutVersionText).Text(), app::AboutVersionText(240));
  EXPECT_NE(Spoken().front().find("Sayvane"), std::string::npos);
  // At 2.4 the menu shows 2.5 checked; Ctrl+double click makes anything but 2.6 into 2.6.
  QMenu* menu = about.VersionMenu();
  const QList<QAction*> items = menu->actions().front()->menu()->actions();
  EXPECT_TRUE(items[0]->isChecked());
  EXPECT_FALSE(items[1]->isChecked());
  about.OnDoubleClick(Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Qlt_GetCurrentOmlVersion(), 260);
  EXPECT_EQ(about.Item(app::kAboutVersionText).Text(), app::AboutVersionText(260));
  EXPECT_EQ(app_->Settings().GetProfileString(u"Settings", u"Oml Version", u""), u"2.6");
  about.OnDoubleClick(Qt::ShiftModifier);  // the module window of an absent library: nothing
  EXPECT_EQ(Qlt_GetCurrentOmlVersion(), 260);
  EXPECT_TRUE(about.OnSysCommand(5503));
  EXPECT_EQ(Qlt_GetCurrentOmlVersion(), 250);
  EXPECT_EQ(app_->Settings().GetProfileString(u"Settings", u"Oml Version", u""), u"2.5");
  EXPECT_TRUE(about.OnSysCommand(5519));
  EXPECT_EQ(Qlt_GetCurrentOmlVersion(), 260);
  EXPECT_FALSE(about.OnSysCommand(5520));
  const std::u16string notice = about.Item(app::kAboutNotice).Text();
  for (const char16_t* library : {u"Qt 6", u"libxml2", u"liblouis", u"eSpeak NG", u"MeCab"})
    EXPECT_NE(notice.find(library), std::u16string::npos) << text::Utf16ToUtf8(library);
  EXPECT_EQ(HasJapanese(notice), Japanese());
}

INSTANTIATE_TEST_SUITE_P(Languages, AboutShortcutsTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Japanese" : "English"; });

// Key texts as the list shows them and as they are said.
TEST(ShortcutKeyTexts, ShownAndSaid) {
  struct Case {
    std::u16string_view key;
    std::u16string_view shown;
    std::u16string_view english;
    std::u16string_view japanese;
  };
  const Case cases[] = {
      {u"Ctrl+F5", u"[Ctrl] + [F5]", u"Control F5", u"コントロール F5"},
      {u"Ctrl+4", u"[Ctrl] + 4", u"Control 4", u"コントロール 4"},
      {u"Ctrl+Numpad4", u"[Ctrl] + NUM4", u"Control Numeric Keypad 4", u"コントロール テンキー4"},
      {u"Alt+Backspace", u"[Alt] + [BACK]", u"Alt Backspace", u"オルト バックスペース"},
      {u"Ctrl+Shift+F5", u"[Ctrl] + [Shift] + [F5]", u"Control Shift F5", u"コントロール シフト F5"},
      {u"Ctrl+Alt+Shift+T", u"[Alt] + [Ctrl] + [Shift] + T", u"Alt Control Shift T", u"オルト コントロール シフト T"},
      {u"Shift+Insert", u"[Shift] + [INSERT]", u"Shift Insert", u"シフト インサート"},
      {u"Ctrl+Space", u"[Ctrl] + [SPACE]", u"Control Space", u"コントロール スペース"},
  };
  for (const Case& c : cases) {
    const ui::Accel entry = Key(c.key);
    EXPECT_EQ(app::AcceleratorKeyText(entry, false), c.shown) << text::Utf16ToUtf8(c.key);
    EXPECT_EQ(app::AcceleratorKeyText(entry, true), u"\t" + std::u16string(c.shown));
    EXPECT_EQ(app::SpokenKeyText(entry, false), c.english);
    EXPECT_EQ(app::SpokenKeyText(entry, true), c.japanese);
  }
  EXPECT_EQ(app::KeyDisplayName(0x21, false), u"[prior]");
  EXPECT_EQ(app::KeyDisplayName(0x21, true), u"PageUp");
  EXPECT_EQ(app::KeyDisplayName(0x0D, true), u"[return]");
  EXPECT_EQ(app::KeyDisplayName('A', true), u"A");  // letters and digits are not in the table
  EXPECT_EQ(app::KeyDisplayName('7', false), u"7");
}

// Duplicates in a table and between tables give one row; a command nobody serves, or one
// without texts, gives none.
TEST(ShortcutRows, OneRowPerKeyAndOnlyServedNamedCommands) {
  ui::AcceleratorTable view;
  view.Add(Key(u"Ctrl+Numpad9", 57634));
  ui::AcceleratorTable frame;
  for (const auto& [key, command] :
       {std::pair{u"Shift+Delete", 57635}, std::pair{u"Shift+Delete", 57635}, std::pair{u"Ctrl+Numpad9", 5920},
        std::pair{u"Ctrl+Alt+K", 9322}, std::pair{u"Ctrl+Q", 77}}) {
    frame.Add(Key(key, command));
  }
  ui::Accel menuCopy = Key(u"Shift+Delete", 57635);
  menuCopy.flags &= static_cast<std::uint8_t>(~ui::FNOINVERT);
  frame.Add(menuCopy);
  app::ShortcutSources sources;
  sources.tables = {&view, &frame};
  sources.served = [](int command) { return command != 9322; };
  sources.texts = [](int command) -> std::optional<app::CommandTexts> {
    if (command == 77) return std::nullopt;
    return app::CommandTexts{u"name", u"where"};
  };
  sources.japanese = false;
  const std::vector<app::ShortcutRow> rows = app::BuildShortcutRows(sources);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].entry.cmd, 57635);  // Delete (0x2E) before Numpad9 (0x69)
  EXPECT_EQ(rows[1].entry.cmd, 57634);
  EXPECT_EQ(rows[1].Spoken(), u"Control Numeric Keypad 9, name, where");
}

TEST(SplashWindow, CentredEvenWhenLargerThanTheScreen) {
  EXPECT_EQ(CSplashDlg::CentredOn(QSize(1920, 1080), QSize(480, 280)), QPoint(720, 400));
  EXPECT_EQ(CSplashDlg::CentredOn(QSize(400, 200), QSize(480, 280)), QPoint(-40, -40));
  EXPECT_EQ(CSplashDlg::VersionTextOrigin(QSize(480, 280), QSize(100, 20)), QPoint(340, 220));
  // The picture with its version, saved for looking at: blue behind white writing.
  CSplashDlg splash(u"0.1.0");
  const QImage picture = splash.grab().toImage();
  picture.save(QString::fromStdString((std::filesystem::path(SAYVANE_TEST_OUTPUT_DIR) / "splash.png").string()));
  EXPECT_EQ(picture.size(), app::SplashBitmap().size());
  const QColor corner = picture.pixelColor(5, 5);
  EXPECT_GT(corner.blue(), corner.red() + 40);
  // Tests and CI run offscreen: no splash.
  EXPECT_FALSE(CSplashDlg::MayShow());
  EXPECT_EQ(CSplashDlg::ShowAtStart(u"1.0"), nullptr);
}

TEST(AboutVersion, TextForEachMarkupVersion) {
  const std::u16string version = app::ProgramFileVersion();
  EXPECT_FALSE(version.empty());
  EXPECT_EQ(app::AboutVersionText(250), u"Version " + version + u"\n(Build " + version + u")\nOML Version 2.5");
  EXPECT_TRUE(app::AboutVersionText(240).ends_with(u"OML Version 2.4"));
  EXPECT_TRUE(app::AboutVersionText(999).ends_with(u")\n"));
}

}  // namespace
