// The main window's key bindings: the key-text grammar, the merge of menu and plug-in
// shortcuts into the shipped table, and real Qt key presses reaching their commands.
#include <QKeyEvent>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include "app/KeyBindings.h"
#include "app/MainMenuData.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/Menu.h"

namespace sayvane {
namespace {

using ui::Accel;
using ui::FALT;
using ui::FCONTROL;
using ui::FNOINVERT;
using ui::FSHIFT;
using ui::FVIRTKEY;

// Key names match in any letter case, and "+" or a space separates the parts. A later key replaces
// an earlier one, so "A+B" yields B. FNOINVERT appears exactly in the rows that have a modifier.
// Modifiers alone, unknown names and function keys outside F1 to F12 add nothing.
TEST(ParseKeyText, Grammar) {
  struct Case {
    std::u16string_view text;
    bool added;
    std::uint8_t flags;
    // Virtual-key code. Letters are stored in upper case, so "ctrl+q" gives 'Q', and function keys
    // count up from F1 at 0x70, so F12 is 0x70 + 11 = 0x7B.
    std::uint16_t key;
  } cases[] = {
      {u"Ctrl+4", true, FVIRTKEY | FCONTROL | FNOINVERT, 0x34},
      {u"Shift+Ctrl+H", true, FVIRTKEY | FCONTROL | FSHIFT | FNOINVERT, 'H'},
      {u"ctrl+q", true, FVIRTKEY | FCONTROL | FNOINVERT, 'Q'},
      {u"Control Alt K", true, FVIRTKEY | FCONTROL | FALT | FNOINVERT, 'K'},
      {u"F", true, FVIRTKEY, 'F'},
      {u"F12", true, FVIRTKEY, 0x7B},
      {u"A+B", true, FVIRTKEY, 'B'},
      {u"Ctrl+←", true, FVIRTKEY | FCONTROL | FNOINVERT, 0x25},
      {u"Shift+↓", true, FVIRTKEY | FSHIFT | FNOINVERT, 0x28},
      {u"↑", true, FVIRTKEY, 0x26},
      {u"Alt++PageDown", true, FVIRTKEY | FALT | FNOINVERT, 0x22},
      {u"Prior", true, FVIRTKEY, 0x21},
      {u"escape", true, FVIRTKEY, 0x1B},
      {u"Ctrl+Space", true, FVIRTKEY | FCONTROL | FNOINVERT, 0x20},
      {u"Ctrl+Shift", false, 0, 0},
      {u"F13", false, 0, 0},
      {u"F0", false, 0, 0},
      {u"Ctrl+ShiftT", false, 0, 0},
      {u"Del", false, 0, 0},
      {u"", false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    AccelEntries entries;
    EXPECT_EQ(ParseKeyText(c.text, 77, entries), c.added);
    // An assertion, because entries[0] below must not be read when nothing was added.
    ASSERT_EQ(entries.size(), c.added ? 1u : 0u);
    if (c.added) {
      EXPECT_EQ(entries[0], (Accel{c.flags, c.key, 77}));
    }
  }
  AccelEntries entries;
  // Command ID 0 is refused even with a valid key text, and the list stays untouched.
  EXPECT_FALSE(ParseKeyText(u"Ctrl+Q", 0, entries));
  EXPECT_TRUE(entries.empty());
}

TEST(CollectAccelerators, OnlyTabShortcutsOfCommandItemsAndPlugins) {
  ui::Menu bar;
  ui::Menu& speech = bar.AppendPopup(u"読み上げ\tCtrl+P");  // a popup binds nothing
  speech.AppendCommand(5915, u"カーソルの文字\tCtrl+4");
  // The key text follows a \b here instead of a tab, so Ctrl+Z is not collected.
  speech.AppendCommand(57643, u"元に戻す(&U)\bCtrl+Z");
  speech.AppendCommand(2314, u"LaTeX出力(T)\tCtrl+ShiftT");
  speech.AppendCommand(4001, u"ソース編集\t");
  speech.AppendSeparator();
  bar.AppendCommand(9102, u"計算(&C)\tx\tCtrl+Q");  // the text after the last tab
  AccelEntries entries;
  // The return value counts the entries added, not the items visited: just 5915 and 9102 have a
  // usable key after their last tab.
  EXPECT_EQ(CollectMenuAccelerators(bar, entries), 2);
  EXPECT_EQ(entries, (AccelEntries{Accel{FVIRTKEY | FCONTROL | FNOINVERT, '4', 5915},
                                   Accel{FVIRTKEY | FCONTROL | FNOINVERT, 'Q', 9102}}));

  // The expected IDs fit 2200 + 200 * list + position: the first entry of the first list is 2200,
  // the second of the second list 2200 + 200 + 1 = 2401. The empty text before "Writer" still
  // takes up a position.
  PluginDescriptions plugins{{u"Reader\tCtrl+Alt+R", u"No keys"}, {u"", u"Writer\tF11", u"Third\t"}};
  AccelEntries fromPlugins;
  EXPECT_EQ(CollectPluginAccelerators(plugins, fromPlugins), 2);
  EXPECT_EQ(fromPlugins, (AccelEntries{Accel{FVIRTKEY | FCONTROL | FALT | FNOINVERT, 'R', 2200},
                                       Accel{FVIRTKEY, 0x7A, 2401}}));
}

TEST(MainAcceleratorTable, ShippedTableInOrderWithDuplicates) {
  const ui::AcceleratorTable table = MainAcceleratorTable();
  // Stops the test on a wrong size, since front() and back() below need a filled table.
  ASSERT_EQ(table.Size(), 77u);
  EXPECT_EQ(table.Entries().front(), (Accel{FVIRTKEY | FCONTROL | FNOINVERT, 0x70, 5916}));
  EXPECT_EQ(table.Entries().back(), (Accel{FVIRTKEY | FCONTROL | FNOINVERT, 'Z', 57643}));
  for (const Accel& e : table.Entries()) EXPECT_TRUE(e.flags & FVIRTKEY);
  // The lookups take the key code and the modifier flags alone; FVIRTKEY and FNOINVERT are left
  // out of the argument although the entries carry them.
  EXPECT_EQ(table.CountBindings(0x2E, FSHIFT), 2);      // Shift+Delete
  EXPECT_EQ(table.CountBindings(0x2D, FCONTROL), 2);    // Ctrl+Insert
  EXPECT_EQ(table.CountBindings(0x70, FCONTROL), 2);    // Ctrl+F1
  // The numeric keypad's 4 has its own code, 0x64, apart from the '4' (0x34) of the top row, so
  // each needs its own entry.
  EXPECT_EQ(table.Find(0x64, FCONTROL), 5915);          // Ctrl+Numpad4
  EXPECT_EQ(table.Find('T', FCONTROL | FALT | FSHIFT), 999);
}

TEST(MainAcceleratorTable, MalformedLinesAreNamed) {
  // In turn: no command ID, ID 0, an unknown modifier, text after the number, and an ID above the
  // 16-bit limit of 65535.
  for (std::string_view bad : {"Ctrl+Q\n", "Ctrl+Q\t0\n", "Ctrl+Hyper+Q\t5\n", "Ctrl+Q\t5x\n", "Q\t70000\n"}) {
    try {
      // The comment, the blank line and the valid F5 line come first, so the bad line is the
      // fourth; skipped lines must still be counted for the message to name it correctly.
      ReadAcceleratorTable(std::string("# comment\n\nF5\t1505\n").append(bad));
      ADD_FAILURE() << bad;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("line 4"), std::string::npos) << e.what();
    }
  }
}

TEST(MergeMenuAccelerators, AppendsMenuKeysAfterTheTableAndFirstMatchWins) {
  for (int language : {kLanguageJapanese, kLanguageEnglish}) {
    SCOPED_TRACE(language);
    ui::AcceleratorTable table = MainAcceleratorTable();
    const ui::Menu menu = BuildMainMenu(language);
    const int merged = MergeMenuAccelerators(table, menu, PluginDescriptions{{u"Imp\tCtrl+Alt+I"}, {}});
    EXPECT_GT(merged, 20);
    // Duplicates are kept: the table grows by exactly the number of merged keys, even where a key
    // is already bound.
    EXPECT_EQ(table.Size(), 77u + static_cast<std::size_t>(merged));
    EXPECT_EQ(table.Entries()[0], MainAcceleratorTable().Entries()[0]);
    EXPECT_EQ(table.CountBindings('4', FCONTROL), 2);  // the table's and the menu's
    EXPECT_EQ(table.Find('4', FCONTROL), 5915);
    EXPECT_EQ(table.Find('I', FCONTROL | FALT), 2200);
    // "LaTeX出力(T)\tCtrl+ShiftT" binds nothing: Ctrl+Shift+T goes on to the table editor.
    EXPECT_EQ(table.CountBindings('T', FCONTROL | FSHIFT), 0);
  }
  ui::AcceleratorTable empty;
  // An empty table stays empty: the merge adds nothing and returns 0, although this same menu
  // supplies keys above.
  EXPECT_EQ(MergeMenuAccelerators(empty, BuildMainMenu(kLanguageJapanese), {}), 0);
  EXPECT_TRUE(empty.Empty());
}

// A window that does what the frame does with a key press: the accelerator table first,
// then the normal key handling.
class KeyWindow : public QWidget {
 public:
  // Keeps references only, so the table and the router must outlive the window.
  KeyWindow(const ui::AcceleratorTable& table, ui::CommandRouter& router) : table_(table), router_(router) {}
  std::vector<int> unhandledKeys;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    const std::optional<int> id = TranslateKey(table_, event->key(), event->modifiers().toInt());
    // A key counts as handled only if a target also takes its command; a bound key that the router
    // cannot deliver falls through to the normal handling.
    if (id && router_.Route(*id)) return;
    const int key = event->key();
    // QTest sends separate presses for the modifier keys of a click, which would otherwise be
    // recorded as unhandled keys.
    if (key != Qt::Key_Shift && key != Qt::Key_Control && key != Qt::Key_Alt) unhandledKeys.push_back(key);
  }

 private:
  const ui::AcceleratorTable& table_;
  ui::CommandRouter& router_;
};

TEST(KeyBindings, QtKeyPressesReachTheirCommands) {
  ui::AcceleratorTable table = MainAcceleratorTable();
  MergeMenuAccelerators(table, BuildMainMenu(kLanguageJapanese), {});
  std::vector<int> ran;
  ui::CommandTarget frame;
  // Takes each nonzero 16-bit ID, so whatever the table yields is recorded in the order it
  // arrives.
  frame.OnRange(1, 0xFFFF, [&](int id) { ran.push_back(id); });
  ui::CommandRouter router;
  router.SetTarget(ui::RouteSlot::Frame, &frame);
  KeyWindow window(table, router);

  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int id;
  } keys[] = {
      {Qt::Key_4, Qt::ControlModifier | Qt::KeypadModifier, 5915},
      {Qt::Key_4, Qt::ControlModifier, 5915},
      {Qt::Key_9, Qt::ControlModifier | Qt::KeypadModifier, 5920},
      {Qt::Key_F5, Qt::NoModifier, 1505},
      {Qt::Key_F5, Qt::ControlModifier | Qt::ShiftModifier, 32835},
      {Qt::Key_T, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, 999},
      {Qt::Key_Backspace, Qt::AltModifier, 57643},
      {Qt::Key_Insert, Qt::ShiftModifier, 57637},
      {Qt::Key_Delete, Qt::ShiftModifier, 57635},
      {Qt::Key_Space, Qt::ControlModifier, 9321},
      {Qt::Key_S, Qt::ControlModifier, 57603},
      {Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier, 32859},
      {Qt::Key_U, Qt::ControlModifier | Qt::ShiftModifier, 2313},  // from the menu text only
  };
  for (const auto& k : keys) QTest::keyClick(&window, k.key, k.modifiers);
  std::vector<int> expected;
  for (const auto& k : keys) expected.push_back(k.id);
  // Comparing the whole lists also catches a command run twice, dropped or out of order.
  EXPECT_EQ(ran, expected);

  // Keys without a binding go on to the window as normal keys.
  QTest::keyClick(&window, Qt::Key_F4);
  // Keypad 4 is bound with Ctrl, but not alone.
  QTest::keyClick(&window, Qt::Key_4, Qt::KeypadModifier);
  QTest::keyClick(&window, Qt::Key_A, Qt::AltModifier);
  EXPECT_EQ(window.unhandledKeys, (std::vector<int>{Qt::Key_F4, Qt::Key_4, Qt::Key_A}));
  // The three unbound keys ran no command.
  EXPECT_EQ(ran.size(), expected.size());
}

}  // namespace
}  // namespace sayvane
