// The main window's menu and toolbar data in both languages.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "app/KeyBindings.h"
#include "app/MainMenuData.h"
#include "platform/ui/Menu.h"

namespace sayvane {
namespace {

// The id lists are compared as sequences, so an item added or moved in one language alone fails
// here. Callers can then take a position or id from either menu.
TEST(MainMenuData, BothLanguagesHoldTheSameCommandsInTheSameOrder) {
  const ui::Menu ja = BuildMainMenu(kLanguageJapanese);
  const ui::Menu en = BuildMainMenu(kLanguageEnglish);
  EXPECT_EQ(ja.CommandIds(), en.CommandIds());
  EXPECT_GT(ja.CommandIds().size(), 140u);
  ASSERT_EQ(ja.Count(), en.Count());
  EXPECT_EQ(ja.At(0).text, u"ファイル(&F)");
  EXPECT_EQ(en.At(0).text, u"&File");
  EXPECT_EQ(BuildMainMenu(0).CommandIds(), ja.CommandIds());  // unknown language: Japanese

  // The texts the frame and view look for are there as written.
  EXPECT_EQ(ja.FindById(57643)->text, u"元に戻す(&U)\bCtrl+Z");
  // Under Export, found first; Ctrl+Shift+T stays the edit control's table editor key.
  EXPECT_EQ(ja.FindById(2314)->text, u"&LaTeX");
  // A second menu is built because ja is const.
  ui::Menu latex = BuildMainMenu(kLanguageJapanese);
  ASSERT_NE(latex.FindSubMenuByText(u"LaTeX(&L)"), nullptr);
  EXPECT_EQ(latex.FindSubMenuByText(u"LaTeX(&L)")->At(0).text, u"LaTeX出力(&T)\tCtrl+ShiftT");
  EXPECT_EQ(ja.FindById(5915)->text, u"カーソルの文字(&H)\tCtrl+4");
  ui::Menu editable = BuildMainMenu(kLanguageJapanese);
  // The sum must be 1: one spelling removes a popup and the other finds nothing, so both can be
  // tried without knowing the menu's language. The lookups at the end use this menu after the
  // removal.
  EXPECT_EQ(editable.RemoveSubMenuByText(u"セクション(&N)") + editable.RemoveSubMenuByText(u"Sectio&n"), 1);
  ui::Menu editableEn = BuildMainMenu(kLanguageEnglish);
  EXPECT_EQ(editableEn.RemoveSubMenuByText(u"セクション(&N)") + editableEn.RemoveSubMenuByText(u"Sectio&n"), 1);
  // The drop-downs find their popups by a member command.
  for (int member : {5301, 2101, 2308}) EXPECT_NE(editable.FindMenuContaining(member), nullptr) << member;
}

// The Japanese menu alone is enough for the lookup, since the two languages are held to the same
// ids above. A key bound to a command outside the menu passes only if IsKnownFrameCommand accepts
// it.
TEST(MainMenuData, EveryKeyBindingRunsAMenuCommandOrAKnownFrameCommand) {
  const ui::Menu menu = BuildMainMenu(kLanguageJapanese);
  const std::vector<int> ids = menu.CommandIds();
  const std::set<int> inMenu(ids.begin(), ids.end());
  const ui::AcceleratorTable table = MainAcceleratorTable();
  for (const ui::Accel& e : table.Entries())
    EXPECT_TRUE(inMenu.count(e.cmd) || IsKnownFrameCommand(e.cmd)) << e.cmd;
  // And both languages write the same shortcuts after their tabs.
  AccelEntries ja, en;
  CollectMenuAccelerators(menu, ja);
  CollectMenuAccelerators(BuildMainMenu(kLanguageEnglish), en);
  EXPECT_EQ(ja, en);
}

TEST(MainMenuData, ToolbarButtonsAreCommandsOfTheFrame) {
  const ui::ToolBarModel bar = BuildMainToolBar();
  EXPECT_EQ(bar.controlId, 0xE800);
  ASSERT_GT(bar.buttons.size(), 60u);
  EXPECT_GE(bar.IndexOf(5410), 0);
  // This is the data before the frame adapts it: 5500 must be found here, though MainFrameTest
  // expects no such button on the running toolbar.
  for (int dropDown : {57601, 57604, 5300, 5500, 9310}) EXPECT_GE(bar.IndexOf(dropDown), 0) << dropDown;
  std::set<int> images;
  for (const ui::ToolButton& b : bar.buttons)
    if (!b.separator) {
      // insert reports false for an image number already in the set, so two buttons with the same
      // picture fail. Separators are left out of the check.
      EXPECT_TRUE(images.insert(b.image).second) << "image shared by " << b.id;
    }
}

TEST(MainMenuData, MalformedLinesAreNamed) {
  const struct {
    std::string_view text;
    std::string_view line;
  } cases[] = {
      {"menu\t1\t5\ta\tb\n", "line 1"},                      // depth without an open popup
      {"popup\t0\t-\tA\tA\nmenu\t1\tx\ta\tb\n", "line 2"},   // bad id
      {"popup\t0\t-\tA\tA\nmenu\t1\t5\ta\n", "line 2"},      // missing English text
      {"# c\nitem\t0\t5\ta\tb\n", "line 2"},                  // unknown kind
  };
  for (const auto& c : cases) {
    // EXPECT_THROW would not show the message, so the exception is caught by hand. Reaching
    // ADD_FAILURE means that the bad text was accepted.
    try {
      ReadMenuResource(c.text, kLanguageJapanese);
      ADD_FAILURE() << c.text;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.line), std::string::npos) << e.what();
    }
  }
  EXPECT_THROW(ReadToolBarResource("button\t5\n"), std::runtime_error);
  // Language 9 takes the second text, and a backslash followed by t in the data becomes a real
  // tab. Going from depth 2 back to 0 closes both popups, so item 8 lands at top position 1, after
  // popup A.
  const ui::Menu nested = ReadMenuResource("popup\t0\t-\tA\tA\npopup\t1\t-\tB\tB\nmenu\t2\t7\tx\\ty\tX\\tY\nmenu\t0\t8\tz\tZ\n", 9);
  EXPECT_EQ(nested.FindById(7)->text, u"X\tY");
  EXPECT_EQ(nested.PositionOf(8), 1);
}

TEST(MainMenuData, FormatPopupsHoldTheirCommandsInBothLanguages) {
  struct Case {
    int position;
    const char16_t* ja;
    const char16_t* en;
    std::vector<int> ids;
  };
  const Case cases[] = {
      {kPopupFontSize, u"フォントサイズ", u"Font Size", {5411, 5412, 5413, 5414, 5415, 5421, 5420}},
      {kPopupInputModes, u"書式", u"Input Mode", {5000, 5001, 5002, 5003, 5004, 5005}},
      {kPopupBoxes, u"囲み", u"Boxes", {5301, 5302, 5303, 5304, 5305, 5306, 5307, 5399}},
      {kPopupSections, u"セクション", u"Sections", {5501, 5502, 5503}},
      {kPopupPresentation, u"機能", u"Presentation", {9310, 9309}},
  };
  // The menu data still holds 9309 and 9310, which MainFrameTest expects gone from the running
  // menu.
  const ui::Menu main = BuildMainMenu(kLanguageJapanese);
  for (const Case& c : cases) {
    const ui::Menu ja = FormatPopup(c.position, kLanguageJapanese);
    const ui::Menu en = FormatPopup(c.position, kLanguageEnglish);
    EXPECT_EQ(ja.Title(), c.ja);
    EXPECT_EQ(en.Title(), c.en);
    // Order counts here as well: the font-size popup must list 5421 before 5420.
    EXPECT_EQ(ja.CommandIds(), c.ids) << c.position;
    EXPECT_EQ(en.CommandIds(), c.ids) << c.position;
    // Every item is a command the main menu offers too, under the same Japanese text.
    for (int id : c.ids) {
      // The assertion stops the test before the next line would dereference a null item.
      ASSERT_NE(main.FindById(id), nullptr) << id;
      EXPECT_EQ(ja.FindById(id)->text, main.FindById(id)->text) << id;
    }
  }
  // A position without a popup gives an empty menu, not an exception.
  EXPECT_TRUE(FormatPopup(5, kLanguageJapanese).Empty());
  EXPECT_TRUE(FormatPopup(-1, kLanguageJapanese).Empty());
}

}  // namespace
}  // namespace sayvane
