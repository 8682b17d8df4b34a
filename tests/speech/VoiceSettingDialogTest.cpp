// The voice settings dialog run by script on a started library (recording backend): how
// it opens, Test at two pitches, refused pitches, OK writing the settings that the next
// start reads back, and the export around it; then the language pictures and the
// screen reader's own calls.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <string>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiQt.h"
#include "platform/screenreader/RecordingBackend.h"
#include "platform/screenreader/ScreenReader.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/ScriptedMessageBoxPresenter.h"
#include "platform/win/ThreadLocale.h"
#include "speech/FlagImage.h"
#include "speech/ReadingExports.h"
#include "speech/SpeechContext.h"
#include "speech/SpeechHelpers.h"
#include "speech/SpeechOutput.h"
#include "speech/VoiceSettingDialog.h"
#include "tests/speech/SpeechTestFolder.h"

namespace {

using namespace voice_setting;
using screenreader::Utterance;
using ui::DialogRunner;

constexpr unsigned kJapaneseLocale = 1041;
constexpr unsigned kEnglishLocale = 1033;
constexpr int kMissing = -1;
// One character reading: a file without any is reported as broken when it is loaded.
constexpr char kReadSetting[] =
    "\xEF\xBB\xBF[ReadStrings]\r\n[MathReadingCharacters]\r\n\"plus\",,\"p\",\"p\",\"p\"\r\n";

class VoiceSettingDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    SetSpeechThreadLocale(kJapaneseLocale);
    folder_.Write(std::filesystem::path("ReadSettings") / "ReadSetting_test.txt", kReadSetting);
    ASSERT_TRUE(folder_.Attach());
  }
  void TearDown() override {
    EXPECT_EQ(boxes_.PendingAnswers(), 0u);
    EXPECT_EQ(dialogs_.PendingScripts(), 0u);
    ResetThreadLocale();
  }

  static std::vector<Utterance> Said() {
    auto* recorder = dynamic_cast<screenreader::RecordingBackend*>(&screenreader::CurrentBackend());
    if (recorder == nullptr) return {};
    std::vector<Utterance> said = recorder->Utterances();
    recorder->Clear();
    return said;
  }
  // The library's voice as a triple, for comparisons.
  static std::vector<int> Voice() { return {ChangeTextMath ? 1 : 0, Pitch1, Pitch2}; }
  static std::vector<int> Stored() {
    const profile::AppProfile& settings = Speech().profile;
    return {static_cast<int>(settings.GetProfileInt(kSection, kChangeTextMathKey, kMissing)),
            static_cast<int>(settings.GetProfileInt(kSection, kPitch1Key, kMissing)),
            static_cast<int>(settings.GetProfileInt(kSection, kPitch2Key, kMissing))};
  }
  static bool Restart(const speech_test::SpeechTestFolder& folder) {
    OrvaneTalkerDetach();
    return folder.Attach();
  }

  speech_test::SpeechTestFolder folder_{speech_test::SpeechTestFolder::PerTest("voice-")};
  ui::ScriptedMessageBoxPresenter boxes_;
  ui::ScopedMessageBoxPresenter boxScope_{boxes_};
  ui::ScriptedDialogPresenter dialogs_;
  ui::ScopedDialogPresenter dialogScope_{dialogs_};
};

constexpr int kPitchControls[] = {kIdGroup,     kIdTextLabel, kIdMathLabel, kIdTextPitch,
                                  kIdMathPitch, kIdTextSpin,  kIdMathSpin};

TEST_F(VoiceSettingDialog, OpensAfterTheStartWithTheBoxClearAndThePitchControlsDisabled) {
  EXPECT_EQ(Voice(), (std::vector<int>{0, 0, 0}));
  CParloraSetting dialog;
  DialogRunner run(dialog);
  EXPECT_EQ(dialog.Caption(), u"音声設定(Parlora版)");
  EXPECT_EQ(run.Item(kIdChangeTextMath).Check(), BST_UNCHECKED);
  for (const int id : kPitchControls) EXPECT_FALSE(run.Item(id).IsEnabled()) << id;
  // A pitch never set shows the lowest the arrows offer.
  EXPECT_EQ(run.Item(kIdTextPitch).Text(), u"1");
  EXPECT_EQ(run.Item(kIdMathPitch).Text(), u"1");
  EXPECT_TRUE(dialog.UnnamedItems().empty());
  EXPECT_EQ(run.Item(kIdTextSpin).AccessibleName(), u"テキスト読み上げの音程");

  run.Click(kIdChangeTextMath);
  for (const int id : kPitchControls) EXPECT_TRUE(run.Item(id).IsEnabled()) << id;
  run.Click(kIdChangeTextMath);
  EXPECT_FALSE(run.Item(kIdTextPitch).IsEnabled());
  run.Escape();
  EXPECT_EQ(run.Result(), IDCANCEL);
}

TEST_F(VoiceSettingDialog, TheEnglishInterfaceIsEnglish) {
  SetSpeechThreadLocale(kEnglishLocale);
  CParloraSetting dialog;
  DialogRunner run(dialog);
  EXPECT_EQ(dialog.Caption(), u"Voice Settings (Parlora)");
  EXPECT_EQ(run.Item(kIdChangeTextMath).Text(), u"Read text and mathematics in different voices");
  EXPECT_EQ(run.Item(kIdMathPitch).AccessibleName(), u"Pitch for mathematics");
  EXPECT_EQ(run.Item(IDCANCEL).Text(), u"Cancel");
  run.Click(kIdChangeTextMath).Type(kIdTextPitch, u"0");
  boxes_.Answer(IDOK);
  run.Click(IDOK);
  EXPECT_EQ(boxes_.Asked().back().text, u"Enter an integer between 1 and 9.");
  Said();
  run.Type(kIdTextPitch, u"4").Click(kIdTest);
  EXPECT_EQ(Said(), (std::vector<Utterance>{{"Reading text. ", 4}, {"Reading mathematics.", 1}}));
  run.Escape();
}

TEST_F(VoiceSettingDialog, TestSpeaksAtTheDialogsPitchesAndCancelKeepsTheLibrarysVoice) {
  CParloraSetting dialog;
  DialogRunner run(dialog);
  Said();
  // The box clear: one voice, the marks taken out.
  run.Click(kIdTest);
  const std::vector<Utterance> oneVoice = Said();
  ASSERT_EQ(oneVoice.size(), 1u);
  EXPECT_EQ(oneVoice[0].text, "テキストよみあげ数式よみあげ");

  run.Click(kIdChangeTextMath).Type(kIdTextPitch, u"3").Type(kIdMathPitch, u"8").Click(kIdTest);
  EXPECT_EQ(Said(), (std::vector<Utterance>{{"テキストよみあげ", 3}, {"数式よみあげ", 8}}));
  EXPECT_EQ(Voice(), (std::vector<int>{0, 0, 0})) << "the library's voice is back after the test";
  run.Click(IDCANCEL);
  EXPECT_EQ(run.Result(), IDCANCEL);
  EXPECT_EQ(Voice(), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(Stored(), (std::vector<int>{kMissing, kMissing, kMissing}));
}

// OK once applied and wrote a wrong pitch before it found it wrong.
TEST_F(VoiceSettingDialog, OkWithAPitchOutsideOneToNineStaysOpenAndChangesNothing) {
  ChangeTextMath = true;
  Pitch1 = 4;
  Pitch2 = 6;
  for (const auto& [edit, text] : {std::pair{kIdTextPitch, u"0"}, std::pair{kIdMathPitch, u"10"},
                                   std::pair{kIdTextPitch, u""}, std::pair{kIdMathPitch, u"99"}}) {
    SCOPED_TRACE(edit);
    CParloraSetting dialog;
    DialogRunner run(dialog);
    EXPECT_EQ(run.Item(kIdTextPitch).Text(), u"4");
    run.Type(kIdTextPitch, u"2").Type(kIdMathPitch, u"7").Type(edit, text);
    boxes_.Answer(IDOK);
    Said();
    run.Click(IDOK);
    EXPECT_FALSE(run.Ended());
    EXPECT_EQ(boxes_.Asked().back().text, u"1 から 9 までの整数を入力してください。");
    EXPECT_EQ(dialog.FocusItem().Id(), edit);
    EXPECT_EQ(Voice(), (std::vector<int>{1, 4, 6}));
    EXPECT_EQ(Stored(), (std::vector<int>{kMissing, kMissing, kMissing}));
    // Test refuses it the same way, and says nothing.
    boxes_.Answer(IDOK);
    run.Click(kIdTest);
    EXPECT_TRUE(Said().empty());
    run.Escape();
  }
  // A wrong pitch left behind a cleared box: the focus goes where it can be mended.
  CParloraSetting dialog;
  DialogRunner run(dialog);
  run.Type(kIdMathPitch, u"12").Click(kIdChangeTextMath);
  boxes_.Answer(IDOK);
  run.Click(IDOK);
  EXPECT_FALSE(run.Ended());
  EXPECT_EQ(dialog.FocusItem().Id(), kIdChangeTextMath);
  run.Escape();
}

// The confirmed voice was written but never read back, so every start lost it.
TEST_F(VoiceSettingDialog, OkAppliesAndWritesTheVoiceWhichTheNextStartReadsBack) {
  dialogs_.Expect([](DialogRunner& run) {
    run.Click(kIdChangeTextMath).Type(kIdTextPitch, u"2").Type(kIdMathPitch, u"7").Click(IDOK);
  });
  EXPECT_EQ(OrvaneVXR_SpeechSetting(nullptr, 0, 0), 1);
  EXPECT_EQ(Voice(), (std::vector<int>{1, 2, 7}));
  EXPECT_EQ(Stored(), (std::vector<int>{1, 2, 7}));
  EXPECT_EQ(dialogs_.Captions().back(), u"音声設定(Parlora版)");

  ASSERT_TRUE(Restart(folder_));
  EXPECT_EQ(Voice(), (std::vector<int>{1, 2, 7}));
  Said();
  OrvaneVXR_ReadTextW(
      u"\a\x01"
      u"x\a\x02"
      u"y",
      0, 0);
  EXPECT_EQ(Said(), (std::vector<Utterance>{{"x", 2}, {"y", 7}}));

  // The dialog opens on it; Cancel through the export answers 0.
  dialogs_.Expect([](DialogRunner& run) {
    EXPECT_EQ(run.Item(kIdChangeTextMath).Check(), BST_CHECKED);
    EXPECT_EQ(run.Item(kIdMathPitch).Text(), u"7");
    EXPECT_TRUE(run.Item(kIdMathSpin).IsEnabled());
    run.Click(IDCANCEL);
  });
  EXPECT_EQ(OrvaneVXR_SpeechSetting(nullptr, 0, 0), 0);

  // Turned off again, it stays off.
  dialogs_.Expect([](DialogRunner& run) { run.Click(kIdChangeTextMath).Click(IDOK); });
  EXPECT_EQ(OrvaneVXR_SpeechSetting(nullptr, 0, 0), 1);
  ASSERT_TRUE(Restart(folder_));
  EXPECT_EQ(Voice(), (std::vector<int>{0, 2, 7}));
}

TEST_F(VoiceSettingDialog, AStartWithoutStoredOrWithBrokenValuesSpeaksInOneVoice) {
  ChangeTextMath = true;
  Pitch1 = 3;
  ASSERT_TRUE(Restart(folder_));
  EXPECT_EQ(Voice(), (std::vector<int>{0, 0, 0}));

  Speech().profile.WriteProfileInt(kSection, kChangeTextMathKey, 1);
  Speech().profile.WriteProfileInt(kSection, kPitch1Key, 42);
  Speech().profile.WriteProfileString(kSection, kPitch2Key, u"high");
  ASSERT_TRUE(Restart(folder_));
  EXPECT_EQ(Voice(), (std::vector<int>{1, 0, 0})) << "a pitch outside 1 to 9 is the voice's own";
}

TEST_F(VoiceSettingDialog, TheScreenReadersOwnCallsPassThrough) {
  Said();
  EXPECT_EQ(SoundStatus(), 0);
  ChangeTextMath = true;
  Pitch1 = 9;
  EXPECT_EQ(SoundMessage("as \a\x02it stands"), 1);
  const std::vector<Utterance> said = Said();
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0].text, "as \a\x02it stands") << "no voice handling of the library";
  EXPECT_EQ(SoundMessage(nullptr), 0);
  EXPECT_TRUE(Said().empty());
}

// For a person to look at: the dialog in each language, checked, and the pictures.
TEST_F(VoiceSettingDialog, ScreenshotInEachLanguage) {
  QDir().mkpath(QStringLiteral(SAYVANE_TEST_OUTPUT_DIR));
  for (const auto& [locale, name] :
       {std::pair{kJapaneseLocale, "voice_setting_ja.png"}, std::pair{kEnglishLocale, "voice_setting_en.png"}}) {
    SetSpeechThreadLocale(locale);
    CParloraSetting dialog;
    DialogRunner run(dialog);
    run.Click(kIdChangeTextMath);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QImage shot = dialog.grab().toImage();
    EXPECT_TRUE(shot.save(QString::fromStdString(std::string(SAYVANE_TEST_OUTPUT_DIR) + "/" + name)));
    // Everything inside the window.
    for (const ui::DialogItem& item : dialog.Items()) {
      EXPECT_TRUE(dialog.rect().contains(
          item.Widget()->geometry().translated(item.Widget()->parentWidget()->mapTo(&dialog, QPoint(0, 0)))))
          << item.Id();
    }
    dialog.hide();
    run.Escape();
  }
  // Both lists side by side, each picture on white.
  HIMAGELIST lists[] = {OrvaneVXR_GetLanguageImageList(16), OrvaneVXR_GetLanguageImageList(24)};
  const int count = ImageList_GetImageCount(lists[1]);
  QImage strip(count * 28, 56, QImage::Format_RGB32);
  strip.fill(Qt::white);
  HDC dc = CreateDCForImage(&strip);
  for (int i = 0; i < count; ++i) {
    ImageList_Draw(lists[0], i, dc, i * 28 + 4, 4, ILD_TRANSPARENT);
    ImageList_Draw(lists[1], i, dc, i * 28, 28, ILD_TRANSPARENT);
  }
  DeleteDC(dc);
  EXPECT_TRUE(strip.save(QStringLiteral(SAYVANE_TEST_OUTPUT_DIR "/language_images.png")));
  FreeFlagImages();
}

// ---- The language pictures.

// The rows and columns that something was drawn on, as a rectangle.
QRect DrawnArea(const QImage& image) {
  QRect area;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) != 0xFFFFFFFF) area |= QRect(x, y, 1, 1);
    }
  }
  return area;
}

TEST(LanguageImages, ALocaleFindsItsPictureThroughItsCountry) {
  const LCID kArabicSaudi = 0x0401;
  const struct {
    LCID locale;
    int index;
  } cases[] = {{0x0411, 1},       {0x0409, 2}, {0x0809, 3},
               {0x0C0C, 6},       {0x1009, 6}, {0x00010411, 1} /* another sort order */,
               {kArabicSaudi, 0}, {0x0011, 0}, {0xFFFF, 0}};
  for (const auto& c : cases) EXPECT_EQ(OrvaneVXR_GetLanguageImageIndex(c.locale), c.index) << std::hex << c.locale;
  // The default locales are the thread locale.
  SetThreadLocale(kEnglishLocale);
  EXPECT_EQ(OrvaneVXR_GetLanguageImageIndex(0x0400), 2);
  SetThreadLocale(kJapaneseLocale);
  EXPECT_EQ(OrvaneVXR_GetLanguageImageIndex(0x0400), 1);
  ResetThreadLocale();
}

TEST(LanguageImages, TwoListsOfOneOrderAndTheTwentySixPixelRule) {
  HIMAGELIST small = OrvaneVXR_GetLanguageImageList(16);
  HIMAGELIST large = OrvaneVXR_GetLanguageImageList(24);
  ASSERT_NE(small, nullptr);
  ASSERT_NE(large, nullptr);
  EXPECT_EQ(OrvaneVXR_GetLanguageImageList(0), small) << "any size but 24 is the small list";
  int width = 0;
  int height = 0;
  ASSERT_TRUE(ImageList_GetIconSize(small, &width, &height));
  EXPECT_EQ(std::pair(width, height), std::pair(16, 16));
  ASSERT_TRUE(ImageList_GetIconSize(large, &width, &height));
  EXPECT_EQ(std::pair(width, height), std::pair(24, 24));
  EXPECT_EQ(ImageList_GetImageCount(small), ImageList_GetImageCount(large));
  EXPECT_GT(ImageList_GetImageCount(small), 3);

  for (const auto& [rectHeight, side] : {std::pair{25, 16}, std::pair{26, 24}}) {
    SCOPED_TRACE(rectHeight);
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    HDC dc = CreateDCForImage(&image);
    const RECT rect{10, 5, 50, 5 + rectHeight};
    EXPECT_TRUE(OrvaneVXR_DrawLanguageImage(dc, &rect, 0x0411));
    const RECT nowhere{0, 0, 60, 40};
    EXPECT_FALSE(OrvaneVXR_DrawLanguageImage(dc, &nowhere, 0x0401)) << "no picture, nothing drawn";
    DeleteDC(dc);
    const QRect drawn = DrawnArea(image);
    ASSERT_FALSE(drawn.isEmpty());
    EXPECT_TRUE(QRect(10 + (40 - side) / 2, 5 + (rectHeight - side) / 2, side, side).contains(drawn)) << side;
    EXPECT_GT(drawn.width(), side - 3) << "the whole picture";
    // Japan's badge is red with white letters.
    const QColor centre = image.pixelColor(drawn.left() + 2, drawn.center().y());
    EXPECT_GT(centre.red(), 150);
    EXPECT_LT(centre.green(), 80);
  }
  EXPECT_FALSE(OrvaneVXR_DrawLanguageImage(nullptr, nullptr, 0x0411));
  FreeFlagImages();
}

}  // namespace
