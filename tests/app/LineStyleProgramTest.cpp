// Section 1 and the slide title line through the built program's Format menu, reached with the keys
// as a user reaches it, in each interface language, offscreen, the program's own key events
// (SAYVANE_KEYS). The style is saved and said once; undone it saves as the document before, redone
// as the styled one; the styled file reloaded and saved again stays the same.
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

class LineStyleProgramTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    japanese_ = GetParam();
    root_ = fs::path(SAYVANE_TEST_OUTPUT_DIR) / (japanese_ ? "linestyle-program-ja" : "linestyle-program-en");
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
             "<p>intro</p><p>title</p><p>z</p></body></OrvaneDocument>\n";
    } else {
      fs::copy_file(from, document, fs::copy_options::overwrite_existing);
    }
    test_support::RunOffscreenProgram(document, root_ / "config", root_ / (name + ".said.txt"), keys,
                                      std::chrono::minutes(2));
    return test_support::ReadBytes(document);
  }
  std::string Said(const std::string& name) { return test_support::ReadBytes(root_ / (name + ".said.txt")); }
  static int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }

  bool japanese_ = false;
  fs::path root_;
};

const QStringList kSave = {QStringLiteral("Ctrl+S"), QStringLiteral("wait:100")};
const QStringList kUndo = {QStringLiteral("Ctrl+Z"), QStringLiteral("wait:50")};
const QStringList kRedo = {QStringLiteral("Ctrl+Y"), QStringLiteral("wait:50")};
// Saving asks for a change: a letter typed and taken back again.
const QStringList kTouch = {QStringLiteral("text:q"), QStringLiteral("Backspace")};
const QStringList kSecondLine = {QStringLiteral("Ctrl+Home"), QStringLiteral("Down"), QStringLiteral("wait:50")};
// The Format menu opened with its first item active; from there Up reaches the last items: Standard
// Font, Itemized List, Group Box (Group Box Style is disabled outside a group), Remove Formats, then
// Slide Title Line and the Section submenu.
const QStringList kFormatMenu = {QStringLiteral("Alt+O"), QStringLiteral("wait:100")};
const QStringList kSlideTitle = kFormatMenu + QStringList{QStringLiteral("Up"), QStringLiteral("Up"),
                                                          QStringLiteral("Up"), QStringLiteral("Up"),
                                                          QStringLiteral("Up"), QStringLiteral("Return"),
                                                          QStringLiteral("wait:100")};
const QStringList kSection1 =
    kFormatMenu + QStringList{QStringLiteral("Up"),    QStringLiteral("Up"),     QStringLiteral("Up"),
                              QStringLiteral("Up"),    QStringLiteral("Up"),     QStringLiteral("Up"),
                              QStringLiteral("Right"), QStringLiteral("wait:50"), QStringLiteral("Return"),
                              QStringLiteral("wait:100")};

TEST_P(LineStyleProgramTest, SlideTitleLineSavedSaidUndoneRedoneAndReloaded) {
  const std::string titled = Run("titled.oml", kSecondLine + kSlideTitle + kSave);
  EXPECT_EQ(Count(titled, "<page/>"), 1) << titled;
  EXPECT_NE(titled.find("style=\"pagetitle\""), std::string::npos) << titled;
  EXPECT_LT(titled.find("<page/>"), titled.find("pagetitle")) << titled;
  const std::string said = Said("titled.oml");
  const std::string set = japanese_ ? "スライドタイトル行に設定しました" : "Slide title line set";
  EXPECT_EQ(Count(said, set), 1) << said;

  const std::string plain = Run("plain.oml", kTouch + kSave);
  EXPECT_EQ(Run("undone.oml", kSecondLine + kSlideTitle + kUndo + kSave), plain);
  EXPECT_EQ(Run("redone.oml", kSecondLine + kSlideTitle + kUndo + kRedo + kSave), titled);
  EXPECT_EQ(Run("reloaded.oml", QStringList{QStringLiteral("Ctrl+End")} + kTouch + kSave, root_ / "titled.oml"),
            titled);

  // The command again on the title line clears it, and says so.
  const std::string cleared = Run("cleared.oml", kSecondLine + kSlideTitle + kSlideTitle + kSave);
  EXPECT_EQ(cleared.find("pagetitle"), std::string::npos) << cleared;
  EXPECT_NE(Said("cleared.oml").find(japanese_ ? "スライドタイトル行を解除しました" : "Slide title line cleared"),
            std::string::npos)
      << Said("cleared.oml");
}

TEST_P(LineStyleProgramTest, Section1SavedAndSaidOnce) {
  const std::string sectioned = Run("section.oml", kSecondLine + kSection1 + kSave);
  EXPECT_NE(sectioned.find("style=\"section\""), std::string::npos) << sectioned;
  const std::string said = Said("section.oml");
  EXPECT_EQ(Count(said, japanese_ ? "セクション1に設定しました" : "Section 1 set"), 1) << said;
  EXPECT_EQ(Run("section-reloaded.oml", QStringList{QStringLiteral("Ctrl+End")} + kTouch + kSave,
                root_ / "section.oml"),
            sectioned);
}

INSTANTIATE_TEST_SUITE_P(Languages, LineStyleProgramTest, ::testing::Values(true, false),
                         [](const auto& info) { return std::string(info.param ? "Japanese" : "English"); });

}  // namespace
