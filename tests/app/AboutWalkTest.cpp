// The about box and the shortcut list walked in the built program from the Help menu's
// keys, in each interface language: what is said when each opens and as the list moves,
// every control named, and pictures of both for looking at.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <string>

#include "tests/app/ProgramWalkFixture.h"
#include "tests/support/FileBytes.h"

namespace {

class AboutWalkTest : public test_support::ProgramWalkTest {
 protected:
  AboutWalkTest() : ProgramWalkTest("about-walk") {}
  QString Item(const std::string& kind, const std::string& file) const {
    return QString::fromStdString(kind + ":" + OutputFile(file).string());
  }
};

TEST_P(AboutWalkTest, AboutBoxAndShortcutListFromTheHelpMenu) {
  const test_support::Walk walk = Run("about.oml", Document("<p>a</p>"),
                                      {"Alt+H",
                                       "wait:300",
                                       "A",
                                       "wait:800",
                                       Item("shot", "about.png"),
                                       Item("names", "about-names.txt"),
                                       "Escape",
                                       "wait:300",
                                       "Alt+H",
                                       "wait:300",
                                       "L",
                                       "wait:800",
                                       "Down",
                                       "wait:300",
                                       "Down",
                                       "wait:300",
                                       Item("shot", "shortcuts.png"),
                                       Item("names", "shortcut-names.txt"),
                                       "Escape",
                                       "wait:300"});
  // The about box says the program's name and its version.
  EXPECT_NE(walk.said.find(Text("Sayvaneのバージョン情報", "About Sayvane")), std::string::npos) << walk.said;
  EXPECT_NE(walk.said.find("Sayvane, With, Parlora, Version " SAYVANE_VERSION ", (Build " SAYVANE_VERSION ")"),
            std::string::npos)
      << walk.said;
  // The list says its caption, its count, and each row moved to with the key in words.
  EXPECT_NE(walk.said.find(Text("ショートカットリスト", "Shortcut List")), std::string::npos) << walk.said;
  EXPECT_NE(walk.said.find(Text("オルト バックスペース", "Alt Backspace")), std::string::npos) << walk.said;
  EXPECT_NE(walk.said.find(Text("コントロール シフト 上矢印, ルビ", "Control Shift Up Arrow, Ruby")), std::string::npos)
      << walk.said;
  EXPECT_EQ(walk.said.find("[Ctrl]"), std::string::npos) << walk.said;
  const std::string aboutNames = test_support::ReadBytes(OutputFile("about-names.txt"));
  EXPECT_NE(aboutNames.find("https://"), std::string::npos) << aboutNames;
  EXPECT_NE(aboutNames.find(Text("著作権と使用しているライブラリ", "Copyright and libraries used")), std::string::npos)
      << aboutNames;
  const std::string listNames = test_support::ReadBytes(OutputFile("shortcut-names.txt"));
  EXPECT_NE(listNames.find(Text("ショートカットの一覧", "Shortcuts")), std::string::npos) << listNames;
  for (const std::string& names : {aboutNames, listNames}) EXPECT_EQ(names.find("\t\t"), std::string::npos) << names;
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, AboutWalkTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Japanese" : "English";
                         });

}  // namespace
