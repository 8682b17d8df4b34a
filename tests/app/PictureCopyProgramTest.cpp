// Copy Selection as Picture through the built program as a user does it, offscreen, in
// both interface languages: Ctrl+A, Ctrl+Shift+C, the confirmation heard, the document
// saved unchanged, and the saved file reloaded and saved again the same.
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

class PictureCopyProgramTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    root_ = fs::path(SAYVANE_TEST_OUTPUT_DIR) / (GetParam() ? "picture-copy-ja" : "picture-copy-en");
    fs::remove_all(root_);
    fs::create_directories(root_ / "config/Brisvale");
    std::ofstream(root_ / "config/Brisvale/Sayvane.ini", std::ios::binary)
        << "[Settings]\r\nLanguage=" << (GetParam() ? "Japanese" : "English") << "\r\n";
  }

  // Runs the program on a copy of `from` (a fixed document when empty) with the keys; the
  // document as the program left it, and what it said.
  std::pair<std::string, std::string> Run(const std::string& name, const QStringList& keys, const fs::path& from = {}) {
    const fs::path document = root_ / name;
    if (from.empty()) {
      std::ofstream(document, std::ios::binary)
          << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OrvaneDocument version=\"2.6\"><head/><body><p>ab</p>"
             "<p><mblock><munit>x</munit><munit>+</munit><munit>1</munit></mblock></p></body></OrvaneDocument>\n";
    } else {
      fs::copy_file(from, document, fs::copy_options::overwrite_existing);
    }
    const fs::path said = root_ / (name + ".said.txt");
    test_support::RunOffscreenProgram(document, root_ / "config", said, keys, std::chrono::minutes(2));
    return {test_support::ReadBytes(document), fs::exists(said) ? test_support::ReadBytes(said) : std::string()};
  }

  fs::path root_;
};

TEST_P(PictureCopyProgramTest, CopyAsPictureIsHeardAndLeavesTheDocumentAsItWas) {
  // Ctrl+S saves only a modified document: a typed and erased letter makes it one.
  const QStringList save = {QStringLiteral("text:z"), QStringLiteral("Backspace"), QStringLiteral("Ctrl+S"),
                            QStringLiteral("wait:100")};
  const auto [plain, plainSaid] = Run("plain.oml", save);
  const auto [copied, said] =
      Run("copied.oml", QStringList{QStringLiteral("Ctrl+A"), QStringLiteral("Ctrl+Shift+C"), QStringLiteral("wait:200"),
                                     QStringLiteral("Ctrl+Home")} +
                             save);
  const std::string confirmation = GetParam() ? "画像としてコピーしました" : "Copied as a picture";
  EXPECT_NE(said.find(confirmation), std::string::npos) << said;
  EXPECT_EQ(plainSaid.find(confirmation), std::string::npos);
  EXPECT_EQ(copied, plain);
  const auto [reloaded, ignored] = Run("reloaded.oml", save, root_ / "copied.oml");
  EXPECT_EQ(reloaded, copied);
}

// With nothing selected the command says so instead of staying silent.
TEST_P(PictureCopyProgramTest, NothingSelectedIsSaid) {
  const auto [unchanged, said] = Run("nothing.oml", QStringList{QStringLiteral("Ctrl+Shift+C"), QStringLiteral("wait:200")});
  EXPECT_NE(said.find(GetParam() ? "コピーする範囲がありません" : "nothing selected to copy"), std::string::npos) << said;
  EXPECT_EQ(said.find(GetParam() ? "画像としてコピーしました" : "Copied as a picture"), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, PictureCopyProgramTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Japanese" : "English"; });

}  // namespace
