// The context menu as the library builds it from the code menu and command
// table it ships: every item names a code the table has and is shown and said
// by its reading in both interface languages; a chosen symbol or structure is
// inserted at the caret as one undoable step; the recent list survives a
// rebuild; the style entries are there in either language.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "editctl/base/StyleTags.h"
#include "editctl/base/UiLanguage.h"
#include "editctl/contextmenu/CaretEntity.h"
#include "editctl/contextmenu/ContextMenu.h"
#include "editctl/dialogs/EntityInsertMarkup.h"
#include "editctl/base/LibraryContext.h"
#include "editctl/library/LibraryInitialize.h"
#include "editctl/model/CharNodes.h"
#include "editctl/model/LineBlocks.h"
#include "editctl/tables/TabTable.h"
#include "platform/codetable/Glyphbank.h"
#include "platform/module/Module.h"
#include "platform/text/Encoding.h"
#include "platform/ui/Menu.h"
#include "platform/ui/PopupMenu.h"
#include "platform/win/VirtualKeys.h"
#include "speech/ReadSettingCommands.h"
#include "tests/editctl/window/EditControlFixture.h"
#include "tests/editctl/window/SpeakingControlFixture.h"

namespace {

namespace fs = std::filesystem;

static_assert(!std::is_copy_constructible_v<CMenuItemData> && std::is_nothrow_move_constructible_v<CMenuItemData>);
static_assert(!std::is_copy_constructible_v<CContextMenu> && std::is_move_constructible_v<CContextMenu>);

constexpr const char16_t* kJapanese = u"ReadSetting_日本語.txt";
constexpr const char16_t* kEnglish = u"ReadSetting_English.txt";

fs::path LibraryFolder() {
  return module::PathOfModuleContaining(reinterpret_cast<const void*>(&BuildEntityInsertMarkup)).parent_path();
}

bool HasJapanese(std::u16string_view text) {
  return std::any_of(text.begin(), text.end(), [](char16_t c) { return c >= 0x3000; });
}

class ContextMenuTest : public SpeakingControl<EditControlFixture> {
 public:
  static void SetUpTestSuite() { OpenLibrary("contextmenu"); }

 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SpeakingControl::SetUp());
    // A settings file of each test's own: the recent list is kept there, and the one
    // beside the library is shared with every other test.
    savedKey_ = QuorletProfile().registryKey();
    savedName_ = QuorletProfile().profileName();
    const fs::path ini = fs::path(SAYVANE_TEST_OUTPUT_DIR) / "contextmenu" /
                         (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".ini");
    fs::create_directories(ini.parent_path());
    fs::remove(ini);
    QuorletProfile().UseIniFile(ini.u16string());
    ASSERT_TRUE(table_.load((LibraryFolder() / "ExtraEntity.tbl").string()));
    RewriteEntityAttributes(table_);
    SetExtraEntityDocument(table_);
    // A code menu of the test's own with the units merged, as the library's first start
    // makes it: the file beside the library is shared with every other test.
    const fs::path own = fs::path(SAYVANE_TEST_OUTPUT_DIR) / "contextmenu-CodeMenu.tbl";
    fs::create_directories(own.parent_path());
    fs::copy_file(LibraryFolder() / "CodeMenu.tbl", own, fs::copy_options::overwrite_existing);
    MergeUnitCommandsInto(table_, own);
    codeMenuPath_ = own.string();
    Use(kJapanese, true);
    speech_test::Said();
  }
  void TearDown() override {
    if (savedKey_) QuorletProfile().SetRegistryKey(*savedKey_);
    QuorletProfile().SetProfileName(savedName_);
    menu_.SetControl(nullptr);
    SetJapaneseUiOverride(std::nullopt);
    SetExtraEntityDocument(xml::Document::null());
    SpeakingControl::TearDown();
  }

  // The read table and interface language of one language, the menu built for
  // them.
  void Use(const char16_t* readTable, bool japanese) {
    ASSERT_TRUE(OrvaneVXR_ReadTableSelect(nullptr, readTable));
    SetJapaneseUiOverride(japanese);
    ASSERT_TRUE(menu_.LoadMenuA(codeMenuPath_.c_str(), false));
    menu_.SetControl(c_);
  }

  const CMenuItemData* Find(std::u16string_view code, std::u16string_view style = {}) const {
    for (const CMenuItemData& item : menu_.Items()) {
      if (item.GetCode() == code && item.GetStyle() == style) return &item;
    }
    return nullptr;
  }

  // Chooses the item through the menu opened by the menu key, as a user does.
  void ChooseByMenuKey(unsigned id) {
    ui::ScriptedPopupMenuPresenter presenter;
    ui::ScopedPopupMenuPresenter scope(presenter);
    presenter.Choose(static_cast<int>(id));
    // The library's own menu is the one the control opens.
    std::swap(TheContextMenu(), menu_);
    SendMessageW(control_, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(control_), MAKELPARAM(-1, -1));
    std::swap(TheContextMenu(), menu_);
    EXPECT_EQ(presenter.PendingAnswers(), 0u);
  }

  xml::Document table_;
  std::string codeMenuPath_;
  std::optional<std::u16string> savedKey_;
  std::u16string savedName_;
  CContextMenu menu_;
};

TEST_F(ContextMenuTest, EveryShippedItemNamesACodeOfTheCodeTable) {
  xml::Document file;
  ASSERT_TRUE(file.load(codeMenuPath_));
  std::vector<std::string> missing;
  for (const xml::Node& item : file.selectNodes(std::string_view("//item"))) {
    const std::string type = text::Utf16ToUtf8(item.getAttribute(std::string_view("type")));
    if (type == "unit" || type == "chemical") continue;
    const std::string code = text::Utf16ToUtf8(item.getAttribute(std::string_view("code")));
    const std::string style = text::Utf16ToUtf8(item.getAttribute(std::string_view("style")));
    if (FindEntity(code.c_str(), 0, 0, style.empty() ? nullptr : style.c_str(), 0) == nullptr)
      missing.push_back(code + (style.empty() ? "" : "/" + style));
  }
  EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
  EXPECT_GT(menu_.Items().size(), 1000u);
}

TEST_F(ContextMenuTest, EveryItemIsShownAndSaidByItsReadingInBothLanguages) {
  for (const auto& [readTable, japanese] : {std::pair{kJapanese, true}, std::pair{kEnglish, false}}) {
    SCOPED_TRACE(japanese ? "Japanese" : "English");
    Use(readTable, japanese);
    std::vector<std::string> unread;
    for (const CMenuItemData& item : menu_.Items()) {
      // Said by words of the language (never the TeX name), and in English
      // nothing Japanese shown or said.
      const std::u16string spoken = menu_.SpokenText(item);
      const bool tex =
          spoken.empty() || item.GetText().empty() || (!item.IsComment() && item.GetText().front() == u'\\');
      if (tex || (!japanese && (HasJapanese(spoken) || HasJapanese(item.GetText()))))
        unread.push_back(text::Utf16ToUtf8(item.GetCode() + u"/" + item.GetStyle() + u"=" + spoken));
    }
    EXPECT_TRUE(unread.empty()) << unread.size() << " items: " << ::testing::PrintToString(unread);
  }
}

TEST_F(ContextMenuTest, HighlightedItemIsSpokenByItsReadingNotItsName) {
  for (const auto& [readTable, japanese, expected] :
       {std::tuple{kJapanese, true, "アルファ"}, std::tuple{kEnglish, false, "alpha"}}) {
    Use(readTable, japanese);
    const CMenuItemData* alpha = Find(u"alpha");
    ASSERT_NE(alpha, nullptr);
    speech_test::Said();
    menu_.OnMenuSelect(alpha->GetCommandID());
    ASSERT_TRUE(menu_.ReadSelectedItme());
    const std::vector<std::string> said = speech_test::Said();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find(expected), std::string::npos) << said[0];
    EXPECT_EQ(said[0].find("\\"), std::string::npos) << said[0];
  }
  // An entry outside the code items highlights nothing.
  EXPECT_FALSE(menu_.OnMenuSelect(57632));
}

TEST_F(ContextMenuTest, QtMenuEntriesCarryTheReadingAsAccessibleName) {
  Use(kEnglish, false);
  QMenu qmenu;
  ui::FillPopupMenu(qmenu, *menu_.GetCodeMenu());
  menu_.PrepareQtMenu(qmenu);
  const CMenuItemData* alpha = Find(u"alpha");
  ASSERT_NE(alpha, nullptr);
  std::vector<QMenu*> open = {&qmenu};
  int named = 0;
  while (!open.empty()) {
    QMenu* m = open.back();
    open.pop_back();
    for (QAction* action : m->actions()) {
      if (action->menu() != nullptr) open.push_back(action->menu());
      const CMenuItemData* item = menu_.Item(action->data().toUInt());
      if (item == nullptr) continue;
      EXPECT_FALSE(action->iconText().isEmpty()) << text::Utf16ToUtf8(item->GetCode());
      if (item == alpha) {
        EXPECT_EQ(action->iconText().toStdString().find("alpha"), 0u);
      }
      ++named;
    }
  }
  EXPECT_GT(named, 1000);
}

struct InsertionCase {
  const char* name;
  std::u16string_view code;
  std::u16string_view style;
  const char* inserted;  // what the written document holds after insertion
};

class ContextMenuInsertion : public ContextMenuTest, public ::testing::WithParamInterface<InsertionCase> {};

TEST_P(ContextMenuInsertion, ChosenItemIsInsertedAtTheCaretAsOneUndoStep) {
  const InsertionCase& c = GetParam();
  Load("<p>x</p>");
  const std::string before = Document();
  const CMenuItemData* item = Find(c.code, c.style);
  ASSERT_NE(item, nullptr);
  ChooseByMenuKey(item->GetCommandID());
  const std::string after = Document();
  EXPECT_NE(after, before);
  EXPECT_NE(after.find(c.inserted), std::string::npos) << after;
  RoundTrip(before, after);
}

INSTANTIATE_TEST_SUITE_P(Items, ContextMenuInsertion,
                         ::testing::Values(InsertionCase{"Symbol", u"alpha", u"", "alpha"},
                                           InsertionCase{"Structure", u"frac", u"", "frac"},
                                           InsertionCase{"Latin", u"Agrave", u"", "\u00C0"},
                                           InsertionCase{"Superscript", u"A", u"sup", "<sup>"},
                                           InsertionCase{"BareNode", u"section", u"", "section"}),
                         [](const ::testing::TestParamInfo<InsertionCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(ContextMenuTest, RecentListSurvivesARebuildAndFollowsTheItemsNewNumber) {
  Load("<p>x</p>");
  const CMenuItemData* alpha = Find(u"alpha");
  ASSERT_NE(alpha, nullptr);
  const MenuItemKey key = alpha->Key();
  menu_.InsertCode(alpha);
  // A rebuild for English gives every item its text and number anew.
  Use(kEnglish, false);
  ASSERT_FALSE(menu_.Recent().empty());
  EXPECT_EQ(menu_.Recent().front(), key);
  ui::Menu& code = *menu_.GetCodeMenu();
  menu_.OnInitMenuPopup(code);
  const ui::MenuItem& last = code.At(code.Count() - 1);
  const CMenuItemData* shown = menu_.Item(static_cast<unsigned>(last.id));
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->Key(), key);
  // Opening again does not add the section twice.
  const std::size_t count = code.Count();
  menu_.OnInitMenuPopup(code);
  EXPECT_EQ(code.Count(), count);
}

// After a restart the recent list comes from the profile, which gives a value back without
// its trailing tabs: a plain symbol ("Delta" with no style and no command) is still found.
TEST_F(ContextMenuTest, RecentListComesBackAfterARestart) {
  // The library's settings file as a start leaves it, with the trailing tabs gone.
  const fs::path ini = fs::path(SAYVANE_TEST_OUTPUT_DIR) / "contextmenu-Quorlet.ini";
  std::ofstream(ini, std::ios::binary | std::ios::trunc)
      << "[ContextMenuRecent]\r\nCommand1=Delta\t\t\r\nCommand2=alpha\tfrak\t\r\n";
  QuorletProfile().UseIniFile(ini.u16string());
  ASSERT_EQ(QuorletProfile().GetProfileString(u"ContextMenuRecent", u"Command2", u""), u"alpha\tfrak");
  CContextMenu restarted;
  ASSERT_TRUE(restarted.LoadMenuA(codeMenuPath_.c_str(), false));
  restarted.SetControl(c_);
  ASSERT_GE(restarted.Recent().size(), 2u);
  EXPECT_EQ(restarted.Recent()[0], (MenuItemKey{u"Delta", u"", u""}));
  EXPECT_EQ(restarted.Recent()[1], (MenuItemKey{u"alpha", u"frak", u""}));
  ui::Menu& code = *restarted.GetCodeMenu();
  restarted.OnInitMenuPopup(code);
  // Its section at the menu's end: the symbol with a style the menu does not hold is left out.
  const CMenuItemData* shown = restarted.Item(static_cast<unsigned>(code.At(code.Count() - 1).id));
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->GetCode(), u"Delta");
  restarted.SetControl(nullptr);
}

TEST_F(ContextMenuTest, RecentListHoldsEachItemOnceMostRecentFirstAtMostTen) {
  Load("<p>x</p>");
  std::vector<const CMenuItemData*> items;
  for (const CMenuItemData& item : menu_.Items()) {
    if (item.GetCode().size() == 1 && item.GetStyle() == u"frak" && items.size() < 11) items.push_back(&item);
  }
  ASSERT_EQ(items.size(), 11u);
  for (int i = 0; i < 3; ++i) menu_.InsertCode(items[0]);
  EXPECT_EQ(menu_.Recent().size(), 1u);
  for (const CMenuItemData* item : items) menu_.InsertCode(item);
  ASSERT_EQ(menu_.Recent().size(), 10u);
  EXPECT_EQ(menu_.Recent().front(), items[10]->Key());
  EXPECT_EQ(menu_.Recent().back(), items[1]->Key());
}

TEST_F(ContextMenuTest, StyleEntriesAreThereInEitherInterfaceLanguage) {
  for (bool japanese : {true, false}) {
    SCOPED_TRACE(japanese ? "Japanese" : "English");
    Use(japanese ? kJapanese : kEnglish, japanese);
    for (ui::Menu* menu : {menu_.GetCodeMenu(), menu_.GetTableMenu()}) {
      ASSERT_NE(menu, nullptr);
      EXPECT_NE(menu->FindById(static_cast<int>(kClearCharStyleCommand)), nullptr);
      EXPECT_NE(menu->FindById(static_cast<int>(kEquationNumberStyleCommand)), nullptr);
    }
    // Every entry of the editing commands is in the interface language.
    const ui::MenuItem* undo = menu_.GetCodeMenu()->FindById(57643);
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(undo->text.find(u"元に戻す") != std::u16string::npos, japanese);
  }
}

TEST_F(ContextMenuTest, CaretEntityNamesTheCaretCharacter) {
  Load("<p><mblock><munit entity=\"1\">alpha</munit></mblock></p>");
  std::vector<std::string> names;
  for (int flat = 0; CCharNode* node = Node(0, flat); ++flat) {
    c_->SetSelection(node, node, 0, 0);
    QlCaretEntity entity;
    if (SendMessageW(control_, QLM_GETCARETENTITY, reinterpret_cast<WPARAM>(&entity), 0) == TRUE)
      names.push_back(entity.name);
  }
  EXPECT_NE(std::find(names.begin(), names.end(), "alpha"), names.end()) << ::testing::PrintToString(names);
  EXPECT_EQ(SendMessageW(control_, QLM_GETCARETENTITY, 0, 0), FALSE);
}

TEST_F(ContextMenuTest, NamesFromTheEditableCodeMenuStayValues) {
  // Quotes and markup in a user's code menu are text, not selection or markup
  // syntax.
  const fs::path file = fs::temp_directory_path() / "sayvane-contextmenu-test-CodeMenu.tbl";
  {
    xml::Document doc;
    ASSERT_TRUE(
        doc.loadXML(std::string_view("<menulist><group name=\"g\">"
                                     "<item code=\"x']|//*|a['\" style=\"s'\"/>"
                                     "<item type=\"chemical\" code=\"&lt;b&gt;y&lt;/b&gt;\" comment=\"c\"/>"
                                     "<item code=\"alpha\"/></group></menulist>")));
    doc.save(file.string());
  }
  ASSERT_TRUE(menu_.LoadMenuA(file.string().c_str(), false));
  menu_.SetControl(c_);
  // The odd code has no record: it is dropped, the chemical item and alpha
  // stay.
  ASSERT_EQ(menu_.Items().size() % 2, 0u);
  const CMenuItemData* chemical = nullptr;
  for (const CMenuItemData& item : menu_.Items()) {
    if (item.IsChemical()) chemical = &item;
  }
  ASSERT_NE(chemical, nullptr);
  Load("<p>x</p>");
  menu_.InsertCode(chemical);
  EXPECT_EQ(Document().find("<b>"), std::string::npos) << Document();
  fs::remove(file);
}

// With line styles shown the style menu holds the line tags (grouped as the tag file says),
// the clearing entries and the equation-number word tag; the entry after the style menu
// is the disabled last-used-tag placeholder, which the control leaves disabled.
TEST_F(ContextMenuTest, LineStylesShownFillTheStyleMenuFromTheTagTables) {
  const fs::path file = fs::temp_directory_path() / "sayvane-contextmenu-test-TagInfo.txt";
  std::ofstream(file, std::ios::binary) << EmbeddedStyleTagFile(true);
  FreeStyleTagTables();
  LoadStyleTagTables(file);
  ASSERT_FALSE(lineTagName.empty());
  const bool shown = bShowLineStyleLabels;
  bShowLineStyleLabels = true;
  Use(kEnglish, false);
  ui::Menu& code = *menu_.GetCodeMenu();
  std::size_t at = 0;
  while (at < code.Count() && !IsStyleMenuEntry(code.At(at))) ++at;
  ASSERT_LT(at + 2, code.Count());
  ui::Menu& style = *code.At(at).popup;
  EXPECT_NE(style.FindById(static_cast<int>(kClearLineStyleCommand)), nullptr);
  EXPECT_NE(style.FindById(static_cast<int>(kClearCharStyleCommand)), nullptr);
  // Every line tag not placed in a group has an entry; numbers are in the style range.
  int tags = 0;
  for (int id : style.CommandIds()) {
    EXPECT_TRUE(id >= 7200 && id <= 7300) << id;
    tags += id > 7200 && id < 7300 ? 1 : 0;
  }
  EXPECT_GE(tags, static_cast<int>(lineTagName.size()) - static_cast<int>(lpLineStyleMenuPopupInfo.size()));
  const ui::MenuItem& last = code.At(at + 2);
  EXPECT_EQ(last.id, static_cast<int>(kLastUsedTagCommand));
  EXPECT_FALSE(last.enabled);
  c_->EnableStyleMenuItem(code);
  EXPECT_FALSE(code.At(at + 2).enabled);
  // A line tag chosen from the menu becomes the last used one, offered by its name.
  Load("<p>x</p>");
  const ui::MenuItem* tag = style.SubMenuAt(0) != nullptr ? &style.SubMenuAt(0)->At(0) : nullptr;
  ASSERT_NE(tag, nullptr);
  EXPECT_TRUE(menu_.OnCommand(static_cast<unsigned>(tag->id)));
  c_->EnableStyleMenuItem(code);
  EXPECT_TRUE(code.At(at + 2).enabled);
  EXPECT_EQ(code.At(at + 2).text, tag->text);
  EXPECT_NE(Document(), "<p>x</p>");
  // In English the entries, groups and members carry the captions the tags are said by.
  EXPECT_EQ(text::Utf16ToUtf8(tag->text), "Title");
  const ui::Menu& lineTags = *style.SubMenuAt(0);
  std::vector<std::string> group;
  for (std::size_t i = 0; i < lineTags.Count(); ++i) {
    if (!lineTags.At(i).IsPopup()) continue;
    group.push_back(text::Utf16ToUtf8(lineTags.At(i).text));
    for (std::size_t j = 0; j < lineTags.At(i).popup->Count(); ++j)
      group.push_back(text::Utf16ToUtf8(lineTags.At(i).popup->At(j).text));
  }
  EXPECT_EQ(group, (std::vector<std::string>{"Author Information", "Author", "Affiliation", "Date"}));
  bShowLineStyleLabels = shown;
  FreeStyleTagTables();
  fs::remove(file);
}

// The library's menu is built again whenever the line-style labels come or go: a control
// made with the labels' style, the page frame shown and hidden, the labels' message.
TEST_F(ContextMenuTest, TheLabelSwitchAndThePageFrameBuildTheMenuAgain) {
  const fs::path file = fs::temp_directory_path() / "sayvane-contextmenu-reload-TagInfo.txt";
  std::ofstream(file, std::ios::binary) << EmbeddedStyleTagFile(true);
  FreeStyleTagTables();
  LoadStyleTagTables(file);
  const bool shown = bShowLineStyleLabels;
  bShowLineStyleLabels = false;
  Use(kEnglish, false);
  std::swap(TheContextMenu(), menu_);
  const auto lineStyles = [] {
    ui::Menu* code = TheContextMenu().GetCodeMenu();
    return code != nullptr && code->FindById(static_cast<int>(kClearLineStyleCommand)) != nullptr;
  };
  EXPECT_FALSE(lineStyles());
  CreateControl(QLS_NOPAGEFRAME | QLS_LINESTYLELABELS);
  EXPECT_TRUE(bShowLineStyleLabels);
  EXPECT_TRUE(lineStyles());
  SendMessageW(control_, QLM_SETPAGEFRAME, TRUE, 0);
  EXPECT_FALSE(bShowLineStyleLabels);
  EXPECT_FALSE(lineStyles());
  SendMessageW(control_, QLM_SETPAGEFRAME, FALSE, 0);
  EXPECT_TRUE(lineStyles());
  SendMessageW(control_, QLM_SETLINESTYLELABELS, FALSE, 0);
  EXPECT_FALSE(lineStyles());
  EXPECT_EQ(SendMessageW(control_, QLM_GETLINESTYLELABELS, 0, 0), FALSE);
  SendMessageW(control_, QLM_SETLINESTYLELABELS, TRUE, 0);
  EXPECT_TRUE(lineStyles());
  std::swap(TheContextMenu(), menu_);
  bShowLineStyleLabels = shown;
  FreeStyleTagTables();
  fs::remove(file);
}

// A user's description: entries marked `voice` are gone before building, `hide` skips an
// entry with its content; a file without menu 110 gives no menus.
TEST_F(ContextMenuTest, DescriptionFileDropsVoiceAndHiddenEntries) {
  const fs::path file = fs::temp_directory_path() / "sayvane-contextmenu-test-ContextMenu.xml";
  const auto write = [&file](const std::string& text) { std::ofstream(file, std::ios::binary) << text; };
  write(
      "<resource><menu name=\"110\">"
      "<popup caption=\"A\"><item id=\"57643\" caption=\"Undo\"/><item id=\"40013\" caption=\"V\" voice=\"1\"/>"
      "<popup caption=\"H\" hide=\"1\"><item id=\"5\" caption=\"x\"/></popup>"
      "<popup caption=\"Set Style\"><popup caption=\"L\"><item id=\"40009\" caption=\"Line\"/></popup></popup>"
      "</popup><popup caption=\"B\"/><popup caption=\"C\"/></menu></resource>");
  xml::Document description = xml::Document::null();
  std::shared_ptr<ui::Menu> menus = LoadDescriptionMenu(file, description);
  ASSERT_NE(menus, nullptr);
  ui::Menu& first = *menus->SubMenuAt(0);
  EXPECT_NE(first.FindById(57643), nullptr);
  EXPECT_EQ(first.FindById(40013), nullptr);
  EXPECT_EQ(first.FindById(5), nullptr);
  // The style menu of a description is found by its caption in either language.
  EXPECT_TRUE(IsStyleMenuEntry(first.At(first.Count() - 1)));
  // Animation editing is offered by hosts from version 0.61 and by hosts that give none.
  write("<resource><menu name=\"110\"><popup caption=\"A\"/><popup caption=\"B\">"
        "<item id=\"9110\" caption=\"Animation\"/></popup><popup caption=\"C\"/></menu></resource>");
  for (const auto& [version, shown] : {std::pair{"", true}, std::pair{"0.60", false}, std::pair{"0.61.3", true},
                                       std::pair{"2", true}, std::pair{"beta", true}}) {
    QCoreApplication::setApplicationVersion(QString::fromLatin1(version));
    menus = LoadDescriptionMenu(file, description);
    ASSERT_NE(menus, nullptr);
    EXPECT_EQ(menus->SubMenuAt(1)->FindById(9110) != nullptr, shown) << version;
  }
  QCoreApplication::setApplicationVersion(QString());
  write("<resource><menu name=\"111\"><popup caption=\"A\"/></menu></resource>");
  EXPECT_EQ(LoadDescriptionMenu(file, description), nullptr);
  write("<resource><menu");
  EXPECT_EQ(LoadDescriptionMenu(file, description), nullptr);
  fs::remove(file);
}

// Units: the Japanese interface shows the caption and says the reading, the English one
// shows and says the English caption, and the symbol where the table has none.
TEST_F(ContextMenuTest, UnitItemIsItsCaptionInEitherLanguageAndItsSymbolWithoutAnEnglishOne) {
  xml::Document doc;
  ASSERT_TRUE(doc.loadXML(std::string_view(
      "<item type=\"unit\" code=\"t_km/h\" comment=\"\xE3\x82\xAD\xE3\x83\xAD\" extraentity=\"t_km/h\"/>")));
  for (const auto& [readTable, japanese] : {std::pair{kJapanese, true}, std::pair{kEnglish, false}}) {
    Use(readTable, japanese);
    const CMenuItemData unit(doc.documentElement(), 1);
    const std::string spoken = text::Utf16ToUtf8(menu_.SpokenText(unit));
    EXPECT_EQ(spoken, japanese ? "キロメートル毎時" : "Kilometre per Hour");
    if (!japanese) {
      EXPECT_EQ(unit.GetText(), u"Kilometre per Hour");
    }
  }
  // A user's older table without the English caption.
  table_.selectSingleNode(std::string_view("/ExtraEntity/command[@name='t_km/h']"))
      .removeAttribute(std::string_view("caption_en"));
  const CMenuItemData unit(doc.documentElement(), 1);
  EXPECT_EQ(unit.GetText(), u"km/h");
  EXPECT_EQ(menu_.SpokenText(unit), u"km/h");
}

// Every entry's text of a menu and its submenus.
void CollectTexts(const ui::Menu& menu, std::vector<std::u16string>& texts) {
  for (std::size_t i = 0; i < menu.Count(); ++i) {
    const ui::MenuItem& item = menu.At(i);
    if (!item.text.empty()) texts.push_back(item.text);
    if (item.popup != nullptr) CollectTexts(*item.popup, texts);
  }
}

// The menus as built, walked whole: in English no entry shows Japanese (groups, items
// with a comment, units, the title and page-number entries of the Japanese tag tables);
// in Japanese the same entries keep their Japanese names.
TEST_F(ContextMenuTest, EnglishMenusShowNoJapaneseAndJapaneseKeepsItsOwn) {
  const fs::path file = fs::temp_directory_path() / "sayvane-contextmenu-test-TagInfo-J.txt";
  std::ofstream(file, std::ios::binary) << EmbeddedStyleTagFile(false);
  FreeStyleTagTables();
  LoadStyleTagTables(file);
  const bool shown = bShowLineStyleLabels;
  bShowLineStyleLabels = false;
  for (const auto& [readTable, japanese] : {std::pair{kEnglish, false}, std::pair{kJapanese, true}}) {
    SCOPED_TRACE(japanese ? "Japanese" : "English");
    Use(readTable, japanese);
    std::vector<std::u16string> texts;
    for (const ui::Menu* menu : {menu_.GetCodeMenu(), menu_.GetTableMenu()}) {
      ASSERT_NE(menu, nullptr);
      CollectTexts(*menu, texts);
    }
    ASSERT_GT(texts.size(), 1000u);
    const auto has = [&texts](std::u16string_view text) { return std::ranges::find(texts, text) != texts.end(); };
    if (japanese) {
      for (std::u16string_view text : {u"ギリシャ文字", u"数式構文一覧", u"分数", u"タイトル(&I)", u"ページ番号(&G)", u"単位",
                                       u"長さ", u"キロメートル毎時"})
        EXPECT_TRUE(has(text)) << text::Utf16ToUtf8(text);
    } else {
      for (std::u16string_view text : {u"Greek Letters", u"Mathematical Structures", u"Fraction", u"T&itle",
                                       u"Pa&ge Number", u"Units", u"Length", u"Kilometre per Hour"})
        EXPECT_TRUE(has(text)) << text::Utf16ToUtf8(text);
      std::vector<std::string> shownJapanese;
      for (const std::u16string& text : texts) {
        if (HasJapanese(text)) shownJapanese.push_back(text::Utf16ToUtf8(text));
      }
      EXPECT_TRUE(shownJapanese.empty()) << ::testing::PrintToString(shownJapanese);
    }
  }
  bShowLineStyleLabels = shown;
  FreeStyleTagTables();
  fs::remove(file);
}

// A user's own code menu from before the English names loads: in English its groups
// keep their names and a Japanese comment gives way to the code's reading.
TEST_F(ContextMenuTest, CodeMenuWithoutEnglishNamesStillLoads) {
  const fs::path file = fs::temp_directory_path() / "sayvane-contextmenu-test-OldCodeMenu.tbl";
  std::ofstream(file, std::ios::binary)
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<menulist><group name=\"\xE8\xA8\x98\xE5\x8F\xB7\">"
         "<item code=\"alpha\"/><item code=\"frac\" comment=\"\xE5\x88\x86\xE6\x95\xB0\"/></group></menulist>";
  codeMenuPath_ = file.string();
  Use(kEnglish, false);
  std::vector<std::u16string> texts;
  CollectTexts(*menu_.GetCodeMenu(), texts);
  EXPECT_NE(std::ranges::find(texts, u"記号"), texts.end());
  const CMenuItemData* frac = Find(u"frac");
  ASSERT_NE(frac, nullptr);
  EXPECT_FALSE(frac->GetText().empty());
  EXPECT_FALSE(HasJapanese(frac->GetText())) << text::Utf16ToUtf8(frac->GetText());
  ASSERT_NE(Find(u"alpha"), nullptr);
  EXPECT_EQ(Find(u"alpha")->GetText(), u"alpha");
  fs::remove(file);
}

// In a right superscript the menu offers the script-mode entry after the entry behind
// Delete; on the main line it goes again, and the recent section stays whole either way.
TEST_F(ContextMenuTest, ScriptModeEntryFollowsTheCaretAndKeepsTheRecentSection) {
  Load("<p><mblock><munit>x<mlink type=\"rsup\"><munit>2</munit></mlink></munit></mblock></p>");
  CCharNode* script = nullptr;
  CCharNode* main = nullptr;
  for (int flat = 0; CCharNode* node = Node(0, flat); ++flat) {
    const CCharNodes* sequence = node->GetParentNodes();
    if (sequence == nullptr) continue;
    if (sequence->linkKind == 145 && script == nullptr) script = node;
    if (sequence->linkKind < 0 && main == nullptr) main = node;
  }
  ASSERT_NE(script, nullptr);
  ASSERT_NE(main, nullptr);
  const CMenuItemData* alpha = Find(u"alpha");
  ASSERT_NE(alpha, nullptr);
  menu_.InsertCode(alpha);
  ui::Menu& code = *menu_.GetCodeMenu();
  const auto open = [&](CCharNode* at) {
    c_->SetSelection(at, at, 0, 0);
    menu_.OnInitMenuPopup(code);
  };
  open(main);
  const std::vector<int> plain = code.CommandIds();
  open(script);
  const int del = code.PositionOf(57632);
  ASSERT_GE(del, 0);
  EXPECT_EQ(code.PositionOf(static_cast<int>(kScriptModeCommand)), del + 2);
  EXPECT_TRUE(code.At(static_cast<std::size_t>(del) + 3).IsSeparator());
  EXPECT_EQ(code.CommandIds().size(), plain.size() + 1);
  EXPECT_EQ(code.CommandIds().back(), plain.back());  // the recent entry is still last
  open(main);
  EXPECT_EQ(code.CommandIds(), plain);
}

// In a table cell the menu key opens the table menu, and its entries run the table's
// commands: no code item of the many in the menus takes the number of a command.
TEST_F(ContextMenuTest, TableEntriesRunTheirCommandsInATableCell) {
  for (const unsigned command : {57643u, 57635u, 3400u, 3401u, 3402u, 3403u, 3404u, 3405u, 3406u, 3410u, 3412u}) {
    EXPECT_NE(menu_.GetTableMenu()->FindById(static_cast<int>(command)), nullptr) << command;
    EXPECT_EQ(menu_.Item(command), nullptr) << "a code item has the number of command " << command;
  }

  Load("<p>a<table row_num=\"2\" column_num=\"2\" use_marray_data=\"1\"><cell row=\"1\" col=\"1\"><p>p</p></cell>"
       "<cell row=\"1\" col=\"2\"><p>q</p></cell><cell row=\"2\" col=\"1\"><p>r</p></cell>"
       "<cell row=\"2\" col=\"2\"><p>s</p></cell></table>z</p>");
  CCharNode* cell = nullptr;
  for (int flat = 0; CCharNode* node = Node(0, flat); ++flat) {
    if (node->IsInCode3976Node()) {
      cell = node;
      break;
    }
  }
  ASSERT_NE(cell, nullptr);
  c_->SetSelection(cell, cell, 0, 0);
  // Its editing entries show what can be done now, as the code menu's do.
  menu_.OnInitMenuPopup(*menu_.GetTableMenu());
  EXPECT_FALSE(menu_.GetTableMenu()->FindById(57643)->enabled);  // nothing to undo
  EXPECT_FALSE(menu_.GetTableMenu()->FindById(57632)->enabled);  // nothing selected to delete
  ChooseByMenuKey(3401);  // Insert Row Above
  int rows = 0;
  int columns = 0;
  ASSERT_TRUE(CountEnclosingTabTable(c_->caretNode, &rows, &columns));
  EXPECT_EQ(rows, 3);
  EXPECT_EQ(columns, 2);
  ChooseByMenuKey(3404);  // Insert Column Before
  ASSERT_TRUE(CountEnclosingTabTable(c_->caretNode, &rows, &columns));
  EXPECT_EQ(columns, 3);
}

}  // namespace
