// The speech settings through the built program as a user reaches them, offscreen, in each
// interface language: the read-setting file chosen in its dialog from the Speech menu (the
// same formula heard with the other table's words, and back), a reading typed into the
// reading-characters table editor heard in the next reading at once, and the voice
// settings dialog opened and left with Escape. A picture of each dialog is kept.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <filesystem>
#include <string>

#include "tests/app/ProgramWalkFixture.h"

namespace {

// One formula line: its reading names the operator in the table's language.
const std::string kBody = "<p><mblock><munit>x</munit><munit>+</munit><munit>1</munit></mblock></p>";
const QStringList kReadLine = {"Ctrl+7", "wait:800"};

class SpeechSettingsWalkTest : public test_support::ProgramWalkTest {
 protected:
  SpeechSettingsWalkTest() : ProgramWalkTest("speech-settings-walk") {}
  // Speech > Reading Tables > Choose Reading Definition File, the other file's row (the English file sorts
  // first), OK, and Yes to the question whether to use it.
  static QStringList ChooseOtherFile(const QString& move, const QString& shot = {}) {
    QStringList keys = {"Alt+S", "wait:300", "B", "wait:300", "D", "wait:800"};
    if (!shot.isEmpty()) keys << shot;
    return keys + QStringList{move, "wait:300", "answer:yes", "Return", "wait:800"};
  }
};

TEST_P(SpeechSettingsWalkTest, TheReadSettingFileChosenInItsDialogReadsTheNextFormula) {
  UsePrivateProgram();
  const QString shot = QString::fromStdString("shot:" + OutputFile("read-table-select.png").string());
  // Japanese interface: the Japanese file is current, the English one above it; English:
  // the other way round.
  const QString there = japanese_ ? "Up" : "Down";
  const QString back = japanese_ ? "Down" : "Up";
  const test_support::Walk walk =
      Run("formula.oml", Document(kBody),
          kReadLine + ChooseOtherFile(there, shot) + kReadLine + ChooseOtherFile(back) + kReadLine);
  const std::string own = Text("プラス", "plus");
  const std::string other = Text("plus", "プラス");
  const std::size_t first = walk.said.find(own);
  ASSERT_NE(first, std::string::npos) << walk.said;
  const std::size_t switched = walk.said.find(other, first);
  ASSERT_NE(switched, std::string::npos) << walk.said;
  EXPECT_NE(walk.said.find(own, switched), std::string::npos) << walk.said;
  EXPECT_GT(std::filesystem::file_size(OutputFile("read-table-select.png")), 0u);
}

// Speech > Reading Tables > Reading Table Settings: the category list (Shift+Tab), its second category (the
// digits), back in the character list the digit 1, its detailed reading typed over, OK.
TEST_P(SpeechSettingsWalkTest, AReadingTypedInTheCharacterTableIsHeardAtOnce) {
  UsePrivateProgram();
  const QString shot = QString::fromStdString("shot:" + OutputFile("character-table.png").string());
  const QString voiceShot = QString::fromStdString("shot:" + OutputFile("voice-settings.png").string());
  const QStringList editor = {
      "Alt+S",    "wait:300", "B",        "wait:300",  "T",                "wait:2500", "Shift+Tab", "wait:300", "Down",
      "wait:500", "Tab",      "wait:300", "Down",      "wait:300",         "Right",    "wait:200",
      "Right",    "wait:300", "Space",    "wait:300",  "text:single unit", "Return",   "wait:300",
      shot,       "Return",   "wait:1500"};
  const QStringList voice = {"Alt+S", "wait:300", "V", "wait:1000", voiceShot, "Escape", "wait:300"};
  const test_support::Walk walk = Run("formula.oml", Document(kBody), kReadLine + editor + kReadLine + voice);
  const std::size_t before = walk.said.find(Text("プラス記号 いち", "plus one"));
  ASSERT_NE(before, std::string::npos) << walk.said;
  EXPECT_NE(walk.said.find(Text("プラス記号 single unit", "plus single unit"), before), std::string::npos)
      << walk.said;
  // The categories are named in the interface's language.
  EXPECT_NE(walk.said.find(Text("ローマ字", "Latin letters")), std::string::npos) << walk.said;
  for (const char* picture : {"character-table.png", "voice-settings.png"}) {
    EXPECT_GT(std::filesystem::file_size(OutputFile(picture)), 0u) << picture;
  }
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, SpeechSettingsWalkTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Japanese" : "English";
                         });

}  // namespace
