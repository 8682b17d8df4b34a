// Phrases through the built program as a user reaches them, offscreen, in each interface
// language: a formula selected and registered as phrase 1 (Edit > Register Selection as
// Phrase, Ctrl+Alt+R, the number key and Yes), the program ended and started again on
// another document, the phrase list opened (Ctrl+Alt+P) and phrase 1 inserted with its
// number key, and the document saved. The phrases live in the user's data folder.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <filesystem>
#include <string>

#include "tests/app/ProgramWalkFixture.h"

namespace {

const std::string kFormula = "<mblock><munit>x</munit><munit>+</munit><munit>1</munit></mblock>";

class PhraseWalkTest : public test_support::ProgramWalkTest {
 protected:
  PhraseWalkTest() : ProgramWalkTest("phrase-walk") {}
};

TEST_P(PhraseWalkTest, AFormulaRegisteredAsAPhraseIsInsertedAfterARestart) {
  const QString registerShot = QString::fromStdString("shot:" + OutputFile("phrase-register.png").string());
  const QString listShot = QString::fromStdString("shot:" + OutputFile("phrase-list.png").string());
  const test_support::Walk registered =
      Run("source.oml", Document("<p>" + kFormula + "</p>"),
          {"Home", "Shift+End", "wait:300", "Ctrl+Alt+R", "wait:1500", registerShot, "answer:yes", "1", "wait:1000"});
  EXPECT_NE(registered.said.find(Text("フレーズを登録しました", "Phrase registered")), std::string::npos)
      << registered.said;

  const test_support::Walk inserted =
      Run("target.oml", Document("<p>A</p>"),
          {"End", "Ctrl+Alt+P", "wait:1500", listShot, "1", "wait:800", "Ctrl+S", "wait:500"});
  EXPECT_NE(inserted.document.find("<p>A" + kFormula + "</p>"), std::string::npos) << inserted.document;
  for (const char* picture : {"phrase-register.png", "phrase-list.png"}) {
    EXPECT_GT(std::filesystem::file_size(OutputFile(picture)), 0u) << picture;
  }
}

// Nothing selected: the user hears why nothing was registered.
TEST_P(PhraseWalkTest, RegisteringWithoutASelectionSaysSo) {
  const test_support::Walk walk = Run("empty.oml", Document("<p>A</p>"), {"Ctrl+Alt+R", "wait:800"});
  EXPECT_NE(walk.said.find(Text("範囲が選択されていません", "Nothing is selected")), std::string::npos) << walk.said;
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, PhraseWalkTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Japanese" : "English";
                         });

}  // namespace
