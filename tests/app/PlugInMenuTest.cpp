// The plug-ins in the running program: their entries in place of "Plug-in First" in
// File > Import and File > Export, the import's document path beside its source only when
// no document is there, and an export of a never saved document asking to save first.
#include <gtest/gtest.h>

#include <QAction>
#include <filesystem>
#include <fstream>

#include "app/MainFrame.h"
#include "app/OrvaneEd2Doc.h"
#include "app/PlugInCommands.h"
#include "app/PlugIns.h"
#include "platform/ui/ScriptedMessageBoxPresenter.h"
#include "platform/ui/UiConstants.h"
#include "tests/app/ProgramFixture.h"

namespace fs = std::filesystem;

namespace {

class PlugInMenuTest : public test_support::ProgramFixture {
 protected:
  PlugInMenuTest() : ProgramFixture("plugin-menu-") {}

  void SetUp() override {
    ProgramFixture::SetUp();
    plugins_ = fs::path(SAYVANE_TEST_OUTPUT_DIR) / "plugin-menu-program";
    fs::remove_all(plugins_);
    fs::create_directories(plugins_ / "plugin");
    fs::copy_file(SAYVANE_SAMPLE_IMPORT_PLUGIN, plugins_ / "plugin/a-import.so");
    fs::copy_file(SAYVANE_SAMPLE_EXPORT_PLUGIN, plugins_ / "plugin/b-export.so");
    // A library of this name lists its reading entries in no menu.
    fs::copy_file(SAYVANE_SAMPLE_EXPORT_PLUGIN, plugins_ / "plugin/SayvaneExp.sample.so");
    ASSERT_TRUE(app::LoadPlugins(plugins_));
  }
  void TearDown() override {
    ProgramFixture::TearDown();
    app::ResetPlugins();
    unsetenv("SAYVANE_SAMPLE_IMPORT_SOURCE");
  }

  fs::path plugins_;
};

TEST_F(PlugInMenuTest, EntriesTakeThePlaceOfThePlaceholders) {
  ASSERT_TRUE(Start());
  ui::Menu& menu = Frame().MainMenu();
  const ui::MenuItem* import = menu.FindById(2200);
  const ui::MenuItem* exported = menu.FindById(2400);
  ASSERT_NE(import, nullptr);
  ASSERT_NE(exported, nullptr);
  EXPECT_EQ(import->text, app::GetImportPluginDescription(0));
  EXPECT_EQ(exported->text, app::GetExportPluginDescription(0));
  EXPECT_EQ(menu.FindById(2201), nullptr);
  // "SayvaneExp.sample.so" sorts first: its entries are 2400 and 2401, b-export.so's 2402 and
  // 2403. The reading entries (2401, 2403) are not in the Export menu; b-export.so's is in
  // the speech menu, SayvaneExp's in none.
  ASSERT_EQ(app::GetExportPluginPath(0).filename(), "SayvaneExp.sample.so");
  EXPECT_EQ(menu.FindMenuContaining(2402), menu.FindMenuContaining(2400));
  EXPECT_EQ(menu.FindById(2401), nullptr);
  ASSERT_NE(menu.FindById(2403), nullptr);
  EXPECT_EQ(menu.FindMenuContaining(2403), menu.FindMenuContaining(32857));
  EXPECT_EQ(menu.FindById(32858), nullptr);
  // In the popups of the LaTeX import and the LaTeX export, as their last items.
  const ui::Menu* importPopup = menu.FindMenuContaining(2101);
  ASSERT_EQ(importPopup, menu.FindMenuContaining(2200));
  EXPECT_EQ(importPopup->At(importPopup->Count() - 1).id, 2200);
  EXPECT_EQ(menu.FindMenuContaining(2314), menu.FindMenuContaining(2400));
  for (const ui::MenuItem* item : {import, exported}) EXPECT_NE(item->text, u"Plug-in First");
  ASSERT_NE(Frame().Action(2200), nullptr);
  EXPECT_TRUE(Frame().Action(2200)->isEnabled());
}

TEST_F(PlugInMenuTest, AnImportTakesTheSourcesNameOnlyWhereNoDocumentIs) {
  ASSERT_TRUE(Start());
  const fs::path docs = fs::path(SAYVANE_TEST_OUTPUT_DIR) / "plugin-menu-docs";
  fs::remove_all(docs);
  fs::create_directories(docs);
  std::ofstream(docs / "page.txt") << "p";
  std::ofstream(docs / "page.oml") << "the user's document";
  setenv("SAYVANE_SAMPLE_IMPORT_SOURCE", (docs / "page.txt").c_str(), 1);
  ASSERT_TRUE(app::ImportWithPlugin((*app_), 0));
  EXPECT_EQ((*app_).Document()->GetPathName(), "");
  EXPECT_TRUE((*app_).Document()->IsModified());

  // A never saved document is saved before an export, when the user agrees; Cancel stops.
  ui::ScriptedMessageBoxPresenter boxes;
  boxes.Answer(IDCANCEL);
  ui::ScopedMessageBoxPresenter scope(boxes);
  EXPECT_FALSE(app::ExportWithPlugin((*app_), 0));
  ASSERT_EQ(boxes.Asked().size(), 1u);
  EXPECT_NE(boxes.Asked()[0].text.find(u"保存してエクスポートを実行しますか"), std::u16string::npos);
  (*app_).Document()->SetModifiedFlag(false);
}

}  // namespace
