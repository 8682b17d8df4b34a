// Copy Selection as Picture through the built program as a user does it,
// offscreen, in both interface languages: Ctrl+A, Ctrl+Shift+C, the
// confirmation heard, the document saved unchanged, and the saved file reloaded
// and saved again the same.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <string>

#include "tests/app/ProgramWalkFixture.h"

namespace {

class PictureCopyProgramTest : public test_support::ProgramWalkTest {
 protected:
  PictureCopyProgramTest() : ProgramWalkTest("picture-copy") {}

  test_support::Walk RunOnFormula(const std::string &name, const QStringList &keys) {
    return Run(name,
               Document("<p>ab</p><p><mblock><munit>x</munit><munit>+</"
                        "munit><munit>1</munit></mblock></p>"),
               keys);
  }
};

TEST_P(PictureCopyProgramTest, CopyAsPictureIsHeardAndLeavesTheDocumentAsItWas) {
  // Ctrl+S saves only a modified document: a typed and erased letter makes it
  // one.
  const QStringList save = {QStringLiteral("text:z"), QStringLiteral("Backspace"), QStringLiteral("Ctrl+S"),
                            QStringLiteral("wait:100")};
  const auto plain = RunOnFormula("plain.oml", save);
  const auto copied = RunOnFormula("copied.oml", QStringList{QStringLiteral("Ctrl+A"), QStringLiteral("Ctrl+Shift+C"),
                                                             QStringLiteral("wait:200"), QStringLiteral("Ctrl+Home")} +
                                                     save);
  const std::string confirmation = Text("画像としてコピーしました", "Copied as a picture");
  EXPECT_NE(copied.said.find(confirmation), std::string::npos) << copied.said;
  EXPECT_EQ(plain.said.find(confirmation), std::string::npos);
  EXPECT_EQ(copied.document, plain.document);
  EXPECT_EQ(RunOnCopy("reloaded.oml", "copied.oml", save).document, copied.document);
}

// With nothing selected the command says so instead of staying silent.
TEST_P(PictureCopyProgramTest, NothingSelectedIsSaid) {
  const auto walk =
      RunOnFormula("nothing.oml", QStringList{QStringLiteral("Ctrl+Shift+C"), QStringLiteral("wait:200")});
  EXPECT_NE(walk.said.find(Text("コピーする範囲がありません", "nothing selected to copy")), std::string::npos)
      << walk.said;
  EXPECT_EQ(walk.said.find(Text("画像としてコピーしました", "Copied as a picture")), std::string::npos) << walk.said;
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, PictureCopyProgramTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &info) {
                           return info.param ? "Japanese" : "English";
                         });

}  // namespace
