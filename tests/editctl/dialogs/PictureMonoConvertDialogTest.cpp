// The black-and-white conversion dialog run by the scripted runner: what it shows first,
// what OK stores, the range check that keeps it open, and a picture's conversion asking
// through it.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>

#include "editctl/base/FrameUi.h"
#include "editctl/base/UiLanguage.h"
#include "editctl/dialogs/PictureMonoConvertDialog.h"
#include "editctl/render/PictureData.h"
#include "platform/imagekit/ImageKitQt.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/ScriptedMessageBoxPresenter.h"

namespace {

namespace fs = std::filesystem;
using namespace mono_convert;
using ui::DialogRunner;

class PictureMonoConvertDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path folder = fs::path(SAYVANE_TEST_OUTPUT_DIR) / "mono-convert-dialog";
    fs::remove_all(folder);
    fs::create_directories(folder);
    ResetFrameUi(folder);
    SetJapaneseUiOverride(true);
  }
  void TearDown() override { SetJapaneseUiOverride(std::nullopt); }

  static int Stored(const char16_t* key, int missing = -1) {
    return static_cast<int>(FrameUi().profile.GetProfileInt(kPictureConvertSection, key, missing));
  }

  ui::ScriptedMessageBoxPresenter boxes_;
  ui::ScopedMessageBoxPresenter boxScope_{boxes_};
};

TEST_F(PictureMonoConvertDialogTest, FirstUseShowsThreshold128WithoutDitheringAndOkStoresThem) {
  CPictureMonoConvertDialog dialog;
  DialogRunner run(dialog);
  EXPECT_EQ(dialog.Caption(), u"白黒画像変換");
  EXPECT_EQ(run.Item(kIdLevel).Text(), u"128");
  EXPECT_EQ(run.Item(kIdDither).Check(), BST_UNCHECKED);
  EXPECT_TRUE(dialog.UnnamedItems().empty());
  run.Click(IDOK);
  EXPECT_EQ(run.Result(), IDOK);
  EXPECT_FALSE(dialog.Dither());
  EXPECT_EQ(dialog.Level(), 128);
  EXPECT_EQ(Stored(kPictureConvertDitherKey), 0);
  EXPECT_EQ(Stored(kPictureConvertLevelKey), 128);
}

TEST_F(PictureMonoConvertDialogTest, StoredDitherFiveShowsCheckedAndIsWrittenBackAsOne) {
  FrameUi().profile.WriteProfileInt(kPictureConvertSection, kPictureConvertDitherKey, 5);
  FrameUi().profile.WriteProfileInt(kPictureConvertSection, kPictureConvertLevelKey, 90);
  CPictureMonoConvertDialog dialog;
  DialogRunner run(dialog);
  EXPECT_EQ(run.Item(kIdDither).Check(), BST_CHECKED);
  EXPECT_EQ(run.Item(kIdLevel).Text(), u"90");
  run.Type(kIdLevel, u"200").Click(IDOK);
  EXPECT_EQ(run.Result(), IDOK);
  EXPECT_TRUE(dialog.Dither());
  EXPECT_EQ(Stored(kPictureConvertDitherKey), 1);
  EXPECT_EQ(Stored(kPictureConvertLevelKey), 200);
}

TEST_F(PictureMonoConvertDialogTest, ThresholdOutOfRangeKeepsTheDialogOpenAndStoresNothing) {
  CPictureMonoConvertDialog dialog;
  DialogRunner run(dialog);
  boxes_.Answer(IDOK);
  run.Click(kIdDither).Type(kIdLevel, u"300").Click(IDOK);
  EXPECT_FALSE(run.Ended());
  ASSERT_EQ(boxes_.Asked().size(), 1u);
  EXPECT_NE(boxes_.Asked()[0].text.find(u"255"), std::u16string::npos);
  EXPECT_EQ(Stored(kPictureConvertDitherKey), -1);
  EXPECT_EQ(Stored(kPictureConvertLevelKey), -1);
  run.Click(IDCANCEL);
  EXPECT_EQ(run.Result(), IDCANCEL);
  EXPECT_EQ(Stored(kPictureConvertLevelKey), -1);
}

TEST_F(PictureMonoConvertDialogTest, TheEnglishInterfaceAsksInEnglish) {
  SetJapaneseUiOverride(false);
  CPictureMonoConvertDialog dialog;
  DialogRunner run(dialog);
  EXPECT_EQ(dialog.Caption(), u"Convert to Black and White");
  EXPECT_EQ(run.Item(kIdDither).Text(), u"&Dither");
  EXPECT_EQ(run.Item(IDCANCEL).Text(), u"Cancel");
  boxes_.Answer(IDOK);
  run.Type(kIdLevel, u"256").Click(IDOK);
  ASSERT_EQ(boxes_.Asked().size(), 1u);
  EXPECT_EQ(boxes_.Asked()[0].text, u"Enter an integer between 0 and 255.");
  EXPECT_EQ(boxes_.Asked()[0].caption, u"Convert to Black and White");
  run.Click(IDCANCEL);
}

// A picture converted with "ask the user" goes through the dialog: Cancel converts
// nothing; OK converts with the chosen threshold.
TEST_F(PictureMonoConvertDialogTest, ConversionAsksThroughTheDialog) {
  SetMonochromeSettingsAsker(AskMonochromeSettings);
  QImage grey(4, 1, QImage::Format_RGB32);
  for (int x = 0; x < 4; ++x) grey.setPixel(x, 0, qRgb(x * 60 + 20, x * 60 + 20, x * 60 + 20));  // 20, 80, 140, 200
  CPictureData picture;
  picture.m_image.reset(IKImageFromQImage(grey));
  picture.m_nKind = kPictureKindPng;
  picture.m_nOrgWidth = picture.m_nBoundsWidth = 4;
  picture.m_nOrgHeight = picture.m_nBoundsHeight = 1;
  const CPictureData before(picture);

  ui::ScriptedDialogPresenter dialogs;
  ui::ScopedDialogPresenter scope(dialogs);
  dialogs.Expect([](DialogRunner& run) { run.Click(IDCANCEL); });
  EXPECT_FALSE(picture.ConvertToMonochrome(nullptr, true, 128));
  EXPECT_TRUE(picture.Equals(before));

  dialogs.Expect([](DialogRunner& run) { run.Type(kIdLevel, u"100").Click(IDOK); });
  ASSERT_TRUE(picture.ConvertToMonochrome(nullptr, true, 128));
  const QImage* bw = IKQImage(picture.m_image.get());
  ASSERT_NE(bw, nullptr);
  EXPECT_EQ(qGray(bw->pixel(1, 0)), 0);    // 80 is below 100
  EXPECT_EQ(qGray(bw->pixel(2, 0)), 255);  // 140 is above
  EXPECT_EQ(dialogs.PendingScripts(), 0u);
  SetMonochromeSettingsAsker(nullptr);
}

}  // namespace
