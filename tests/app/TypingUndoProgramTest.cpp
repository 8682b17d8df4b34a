// Typing, undo and redo through the built program as a user does them: its own window's
// key events (SAYVANE_KEYS), offscreen. A paragraph with text, a prime, a letter beyond
// the basic plane and a formula is typed and saved; typed again and undone step by step
// it saves as the empty document; typed, undone and redone it saves as the first file,
// and that file reloaded and saved again stays the same.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/app/RealProgram.h"
#include "tests/support/FileBytes.h"

namespace fs = std::filesystem;

namespace {

class TypingUndoProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::path(SAYVANE_TEST_OUTPUT_DIR) / "typing-undo";
    fs::remove_all(root_);
    fs::create_directories(root_ / "config/Brisvale");
    // Ctrl+Space switches between text and mathematics.
    std::ofstream(root_ / "config/Brisvale/Sayvane.ini", std::ios::binary)
        << "[Settings]\r\nLanguage=English\r\nMathChangeKey=1\r\n";
  }

  // Starts the program on a new empty document `name`, presses keys and waits for it to
  // end; the document file as the program left it.
  std::string Run(const std::string& name, const QStringList& keys, const fs::path& from = {}) {
    const fs::path document = root_ / name;
    if (from.empty()) {
      std::ofstream(document, std::ios::binary)
          << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OrvaneDocument version=\"2.6\"><head/><body><p/></body>"
             "</OrvaneDocument>\n";
    } else {
      fs::copy_file(from, document, fs::copy_options::overwrite_existing);
    }
    test_support::RunOffscreenProgram(document, root_ / "config", root_ / (name + ".said.txt"), keys,
                                      std::chrono::minutes(2));
    return test_support::ReadBytes(document);
  }

  fs::path root_;
};

// The paragraph: "f", then in mathematics f with a prime, in text a letter beyond the
// basic plane between spaces, in mathematics x squared plus one. Ten undo steps: one per
// typed character (the ^ opens the script and is no step of its own).
const QStringList kTyping = {QStringLiteral("text:f"),   QStringLiteral("Ctrl+Space"),
                             QStringLiteral("text:f'"),  QStringLiteral("Ctrl+Space"),
                             QString::fromUtf8("text: \U00020BB7 "), QStringLiteral("Ctrl+Space"),
                             QStringLiteral("text:x^2+1")};
constexpr int kSteps = 10;

QStringList Repeated(const QString& key, int count) {
  QStringList keys;
  for (int i = 0; i < count; ++i) keys << key;
  return keys;
}

TEST_F(TypingUndoProgramTest, EverythingUndoneAndRedoneSavesTheSameFile) {
  const QStringList save = {QStringLiteral("Ctrl+S"), QStringLiteral("wait:100")};
  const std::string typed = Run("typed.oml", kTyping + save);
  // The prime typed after f is f's superscript.
  EXPECT_NE(typed.find("f<mlink type=\"rsup\"><munit>\u2032</munit></mlink>"), std::string::npos) << typed;
  EXPECT_NE(typed.find(" \U00020BB7 "), std::string::npos) << typed;
  EXPECT_NE(typed.find("<mlink type=\"rsup\"><munit>2</munit></mlink>"), std::string::npos) << typed;
  EXPECT_EQ(typed.find('\''), std::string::npos) << typed;

  // The empty document as the program saves it.
  const std::string empty = Run("empty.oml", QStringList{QStringLiteral("text:z"), QStringLiteral("Backspace")} + save);
  const std::string undone = Run("undone.oml", kTyping + Repeated(QStringLiteral("Ctrl+Z"), kSteps) + save);
  EXPECT_EQ(undone, empty);

  const std::string redone = Run("redone.oml", kTyping + Repeated(QStringLiteral("Ctrl+Z"), kSteps) +
                                                   Repeated(QStringLiteral("Ctrl+Y"), kSteps) + save);
  EXPECT_EQ(redone, typed);
  const std::string reloaded =
      Run("reloaded.oml", QStringList{QStringLiteral("text:z"), QStringLiteral("Backspace")} + save, root_ / "redone.oml");
  EXPECT_EQ(reloaded, redone);
}

}  // namespace
