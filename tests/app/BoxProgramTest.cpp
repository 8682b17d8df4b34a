// A character box through the built program as a user makes one: the selection made with
// Shift and the arrow keys, Ctrl+G (the hidden box) in each interface language, offscreen,
// the program's own key events (SAYVANE_KEYS). The box is saved and heard by its name; undone
// it saves as the document before, redone as the boxed one, and the boxed file reloaded and
// saved again stays the same.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/app/RealProgram.h"
#include "tests/support/FileBytes.h"

namespace fs = std::filesystem;

namespace {

class BoxProgramTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    japanese_ = GetParam();
    root_ = fs::path(SAYVANE_TEST_OUTPUT_DIR) / (japanese_ ? "box-program-ja" : "box-program-en");
    fs::remove_all(root_);
    fs::create_directories(root_ / "config/Brisvale");
    std::ofstream(root_ / "config/Brisvale/Sayvane.ini", std::ios::binary)
        << "[Settings]\r\nLanguage=" << (japanese_ ? "Japanese" : "English") << "\r\n";
  }

  // Starts the program on a copy of `from` (the fixture when empty) named `name`, presses keys
  // and waits for it to end; the document file as the program left it.
  std::string Run(const std::string& name, const QStringList& keys, const fs::path& from = {}) {
    const fs::path document = root_ / name;
    if (from.empty()) {
      std::ofstream(document, std::ios::binary)
          << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OrvaneDocument version=\"2.6\"><head/><body>"
             "<p>abcd</p><p>z</p></body></OrvaneDocument>\n";
    } else {
      fs::copy_file(from, document, fs::copy_options::overwrite_existing);
    }
    test_support::RunOffscreenProgram(document, root_ / "config", root_ / (name + ".said.txt"), keys,
                                      std::chrono::minutes(2));
    return test_support::ReadBytes(document);
  }
  std::string Said(const std::string& name) { return test_support::ReadBytes(root_ / (name + ".said.txt")); }

  bool japanese_ = false;
  fs::path root_;
};

const QStringList kSave = {QStringLiteral("Ctrl+S"), QStringLiteral("wait:100")};
// Saving asks for a change: a letter typed and taken back again.
const QStringList kTouch = {QStringLiteral("text:q"), QStringLiteral("Backspace")};
const QStringList kBox = {QStringLiteral("Ctrl+Home"), QStringLiteral("Shift+Right"), QStringLiteral("Shift+Right"),
                          QStringLiteral("Ctrl+G"), QStringLiteral("wait:100")};

TEST_P(BoxProgramTest, BoxedSavedHeardUndoneAndRedone) {
  const std::string boxed = Run("boxed.oml", kBox + kSave);
  EXPECT_NE(boxed.find("<p><box style=\"hide\">ab</box>cd</p>"), std::string::npos) << boxed;
  const std::string said = Said("boxed.oml");
  EXPECT_NE(said.find(japanese_ ? "隠し枠" : "Hidden Box"), std::string::npos) << said;

  const std::string plain = Run("plain.oml", kTouch + kSave);
  EXPECT_EQ(plain.find("<box"), std::string::npos) << plain;
  EXPECT_EQ(Run("undone.oml", kBox + QStringList{QStringLiteral("Ctrl+Z")} + kSave), plain);
  EXPECT_EQ(Run("redone.oml", kBox + QStringList{QStringLiteral("Ctrl+Z"), QStringLiteral("Ctrl+Y")} + kSave), boxed);
  EXPECT_EQ(Run("reloaded.oml", QStringList{QStringLiteral("Ctrl+End")} + kTouch + kSave, root_ / "boxed.oml"), boxed);
}

INSTANTIATE_TEST_SUITE_P(Languages, BoxProgramTest, ::testing::Values(true, false),
                         [](const auto& info) { return std::string(info.param ? "Japanese" : "English"); });

}  // namespace
