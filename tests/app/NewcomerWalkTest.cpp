// The newcomer's road through the built program, offscreen, keys only, in each interface
// language, from a first start with no settings: a worksheet written and searched (the find
// dialog left with Escape and its keys never lost into the document, every result and box
// heard), a formula walked (the exponent heard on Right), a view setting said as chosen, the
// zoom stepped by its keys,
// the document opened a second time while the first window has it open (the second window
// warned and nothing saved over), and the program started again three times (its place kept,
// the saved file the same).
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/app/ProgramWalkFixture.h"
#include "tests/support/FileBytes.h"

namespace {

// A heading, a line of text with a word to find, a formula with a square and a word to
// replace.
const std::string kBody =
    "<p>Homework</p><p>Today's task: solve it</p>"
    "<p><mblock><munit>b<mlink type=\"rsup\"><munit>2</munit></mlink></munit><munit>-</munit><munit>4</munit>"
    "</mblock> alpha</p>";

class NewcomerWalkTest : public test_support::ProgramWalkTest {
 protected:
  NewcomerWalkTest() : ProgramWalkTest("newcomer-walk") {}

  // The stored place of the main window, as the last run left it.
  std::string StoredPlace() {
    const std::string ini = test_support::ReadBytes(OutputFile("config/Brisvale/Sayvane.ini"));
    const auto at = ini.find("Position=");
    return at == std::string::npos ? std::string() : ini.substr(at, ini.find_first_of("\r\n", at) - at);
  }
};

TEST_P(NewcomerWalkTest, AFirstDocumentWrittenSearchedAndKeptByKeysAlone) {
  // The find dialog keeps its last texts in the library's settings beside the program.
  UsePrivateProgram();
  const QStringList keys = {
      // The find dialog: the word found and said, the end of the search said in its box,
      // Tab and Shift+Tab move in the dialog, Escape closes it; "X" then replaces the
      // found word in the document, which no key reached before.
      "Ctrl+F", "wait:300", "text:solve", "Return", "wait:300", "Return", "wait:300", "Tab", "Shift+Tab",
      "Escape", "wait:300", "text:X",
      // Replace: Tab leads to the replacement field, Alt+A replaces every match.
      "Ctrl+H", "wait:300", "text:alpha", "Tab", "text:beta", "Alt+A", "wait:300", "Escape", "wait:300",
      // The formula's line from its start: Right passes the square and says it.
      "Ctrl+End", "Home", "wait:500", "Right", "wait:800",
      // A view setting chosen from its menu is said with its state.
      "Alt+V", "wait:300", "Return", "wait:500",
      // View > Display Level > Customize Level (the popup's last item) says the level in force.
      "Alt+V", "wait:300", "l", "wait:300", "Up", "Return", "wait:300",
      // The zoom for low vision: Ctrl with plus, then Ctrl+0 back to 100 %, each said.
      "Ctrl+=", "wait:200", "Ctrl+0", "wait:200",
      "Ctrl+S", "wait:300"};
  const test_support::Walk walk = Run("homework.oml", Document(kBody), keys);
  // Every result and box heard, in the interface language.
  for (const char* heard : {Text("solve", "solve"), Text("見つかりません", "not found"),
                            Text("検索/置換が終了しました。 OK", "Find and replace has finished. OK"),
                            Text("1件置換しました", "1 replaced"),
                            Text("小文字のビー、べき指数 に べき指数終わり", "lowercase b superscript two end superscript"),
                            Text("読み上げバー オン", "Reading Bar on"), Text("拡大率 110%", "Zoom 110 percent"),
                            Text("拡大率 100%", "Zoom 100 percent"),
                            Text("表示レベル 専門数学", "Display level Advanced Mathematics")}) {
    EXPECT_NE(walk.said.find(heard), std::string::npos) << heard << "\n" << walk.said;
  }
  // No key went into the wrong window: the found word replaced by X and nothing else
  // typed into the document; every alpha replaced.
  EXPECT_NE(walk.document.find("<p>Today's task: X it</p>"), std::string::npos) << walk.document;
  EXPECT_EQ(walk.document.find("alpha"), std::string::npos) << walk.document;
  EXPECT_NE(walk.document.find("beta"), std::string::npos) << walk.document;
  const std::string saved = walk.document;

  // The same document in two windows: the second, started while the first has it open,
  // warns and opens nothing; the first's save is the one the file keeps. (The first keeps
  // the document open long enough for the second to start on a machine busy with other
  // tests.)
  const std::filesystem::path file = OutputFile("homework.oml");
  const std::filesystem::path program = OutputFile("program") / std::filesystem::path(SAYVANE_PROGRAM).filename();
  std::thread first([&] {
    test_support::RunOffscreenProgram(file, OutputFile("config"), OutputFile("first.said.txt"),
                                      {"wait:15000", "Ctrl+End", "text:Z", "Ctrl+S", "wait:300"},
                                      std::chrono::minutes(2), program);
  });
  // The first window's lock appears beside the file once it has opened it (the first run
  // took its own away as it ended).
  EXPECT_FALSE(std::filesystem::exists(OutputFile(".~lock.homework.oml#")));
  const bool locked = test_support::WaitFor([&] { return std::filesystem::exists(OutputFile(".~lock.homework.oml#")); },
                                            std::chrono::seconds(60));
  EXPECT_TRUE(locked);
  test_support::RunOffscreenProgram(file, OutputFile("config"), OutputFile("second.said.txt"),
                                    {"wait:200"}, std::chrono::minutes(2), program);
  first.join();
  const std::string second = test_support::ReadBytes(OutputFile("second.said.txt"));
  EXPECT_NE(second.find(Text("別の Sayvane のウィンドウ", "already open in another Sayvane window")), std::string::npos)
      << second;
  const std::string both = test_support::ReadBytes(file);
  EXPECT_NE(both.find("Z</p>"), std::string::npos) << both;
  EXPECT_FALSE(std::filesystem::exists(OutputFile(".~lock.homework.oml#"))) << "the lock goes with the window";

  // Three more starts: the window opens where it was, and the file stays as saved.
  const std::string place = StoredPlace();
  ASSERT_FALSE(place.empty());
  for (int start = 0; start < 3; ++start) {
    RunOnCopy("again.oml", "homework.oml", {"wait:200"});
    EXPECT_EQ(StoredPlace(), place) << "start " << start;
  }
  EXPECT_EQ(test_support::ReadBytes(OutputFile("again.oml")), both);
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, NewcomerWalkTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Japanese" : "English";
                         });

}  // namespace
