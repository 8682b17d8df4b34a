// The picture settings dialog driven by the scripted runner: sizes through their units
// and the fixed ratio, what OK writes into the picture and what Cancel puts back, the
// reading editor and its spoken test, both language forms, and one screenshot.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QSpinBox>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "editctl/base/FrameUi.h"
#include "editctl/base/UiLanguage.h"
#include "editctl/dialogs/PictureSettingDialog.h"
#include "editctl/library/LibraryInitialize.h"
#include "editctl/library/QuorletLibrary.h"
#include "editctl/render/PictureData.h"
#include "editctl/window/PrivateMessages.h"
#include "editctl/window/SpokenTexts.h"
#include "platform/screenreader/ScreenReader.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/QtText.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"
#include "speech/SpeechLibrary.h"
#include "tests/speech/SpeechTestFolder.h"
#include "tests/support/StartedLibraries.h"

namespace {

namespace fs = std::filesystem;
using namespace picture_setting;
using ui::DialogRunner;

// The libraries started once for the suite, as a host starts them, with the recording
// screen-reader backend and speech started.
class PictureLibrary : public test_support::StartedLibraries {
 public:
  PictureLibrary() : StartedLibraries("picturesetting_library") {}
  void SetUp() override {
    StartedLibraries::SetUp();
    ASSERT_NE(InitializeSpeech(), 0);
  }
  void TearDown() override {
    TerminateSpeech();
    StartedLibraries::TearDown();
  }
};

const auto* const kLibrary = ::testing::AddGlobalTestEnvironment(new PictureLibrary);

class PictureSettingDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::path(SAYVANE_TEST_OUTPUT_DIR) / "picture_setting";
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    SetJapaneseUiOverride(true);
    FrameUi().profile.WriteProfileInt(u"Settings", u"ImageUnit", kUnitMillimetre);  // each dialog saves its unit
  }
  void TearDown() override {
    SetJapaneseUiOverride(std::nullopt);
    fs::remove_all(folder_);
  }

  // A picture of width x height original pixels shown at displayWidth x displayHeight.
  static void Shape(CPictureData& picture, int width, int height, int displayWidth, int displayHeight) {
    picture.m_nOrgWidth = picture.m_nBoundsWidth = width;
    picture.m_nOrgHeight = picture.m_nBoundsHeight = height;
    picture.SetDisplaySize(displayWidth, displayHeight, false);
  }

  std::string WritePng(const char* name, int width, int height) const {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const fs::path path = folder_ / name;
    EXPECT_TRUE(image.save(QString::fromStdString(path.string()), "PNG"));
    return path.string();
  }

  static QSpinBox* UpDown(const DialogRunner& run, int id) { return static_cast<QSpinBox*>(run.Item(id).Widget()); }

  fs::path folder_;
};

TEST_F(PictureSettingDialogTest, SizesPassThroughHundredthsOfAnInchAndFollowTheUnit) {
  CPictureData picture;
  Shape(picture, 200, 100, 200, 100);
  CPictureSettingDlg dialog(nullptr, &picture, nullptr);
  DialogRunner run(dialog);
  EXPECT_EQ(dialog.Caption(), u"画像設定");
  EXPECT_EQ(run.Item(kIdUnit).CurSel(), kUnitMillimetre);
  EXPECT_EQ(run.Item(kIdWidth).Text(), u"52.83mm");
  EXPECT_EQ(run.Item(kIdHeight).Text(), u"26.42mm");
  EXPECT_EQ(UpDown(run, kIdWidthUpDown)->value(), 5283);
  EXPECT_EQ(UpDown(run, kIdHeightUpDown)->value(), 2642);
  EXPECT_FALSE(run.Item(IDOK).IsEnabled());

  struct Case {
    int unit;
    const char16_t* width;
    const char16_t* height;
  };
  for (const Case& c : {Case{kUnitInch, u"2.08in", u"1.04in"}, Case{kUnitPixel, u"200px", u"100px"},
                        Case{kUnitPoint, u"149.8pt", u"74.9pt"}}) {
    run.Select(kIdUnit, c.unit);
    EXPECT_EQ(run.Item(kIdWidth).Text(), c.width) << c.unit;
    EXPECT_EQ(run.Item(kIdHeight).Text(), c.height) << c.unit;
  }
  EXPECT_FALSE(run.Item(IDOK).IsEnabled());  // a unit alone changes nothing
  run.Escape();
  EXPECT_EQ(picture.m_nWidth, 200);
}

TEST_F(PictureSettingDialogTest, ATypedWidthIsShownAndAppliedExactly) {
  CPictureData picture;
  Shape(picture, 200, 100, 200, 100);
  CPictureSettingDlg dialog(nullptr, &picture, nullptr);
  DialogRunner run(dialog);
  run.Type(kIdWidth, u"52.4");
  dialog.SendCommand(kIdWidth, EN_KILLFOCUS);
  // Not cut to whole millimetres: the field shows what OK applies.
  EXPECT_EQ(run.Item(kIdWidth).Text(), u"52.40mm");
  EXPECT_EQ(UpDown(run, kIdWidthUpDown)->value(), 5240);
  EXPECT_TRUE(run.Item(IDOK).IsEnabled());

  // An arrow click moves by one whole unit from the exact value.
  UpDown(run, kIdWidthUpDown)->stepUp();
  EXPECT_EQ(run.Item(kIdWidth).Text(), u"53.40mm");
  UpDown(run, kIdWidthUpDown)->stepDown();

  // Text that is no size leaves the position and is shown again as the position.
  run.Type(kIdHeight, u"abc");
  dialog.SendCommand(kIdHeight, EN_KILLFOCUS);
  EXPECT_EQ(run.Item(kIdHeight).Text(), u"26.42mm");

  run.Click(IDOK);
  ASSERT_TRUE(run.Ended());
  EXPECT_EQ(run.Result(), IDOK);
  EXPECT_EQ(picture.m_nWidth, 198);  // 52.4 mm at 96 dpi
  EXPECT_EQ(picture.m_nHeight, 100);
}

TEST_F(PictureSettingDialogTest, AFixedRatioComputesThePartnerFromTheExactValue) {
  CPictureData picture;
  Shape(picture, 640, 480, 320, 240);
  picture.m_bKeepAspect = true;
  CPictureSettingDlg dialog(nullptr, &picture, nullptr);
  DialogRunner run(dialog);
  EXPECT_EQ(run.Item(kIdFixedRatio).Check(), BST_CHECKED);
  run.Type(kIdWidth, u"100");
  dialog.SendCommand(kIdWidth, EN_KILLFOCUS);
  EXPECT_EQ(run.Item(kIdHeight).Text(), u"75.00mm");
  run.Type(kIdWidth, u"52.4");
  dialog.SendCommand(kIdWidth, EN_KILLFOCUS);
  EXPECT_EQ(run.Item(kIdHeight).Text(), u"39.30mm");  // 52.4 x 3/4, not 52 x 3/4
  run.Type(kIdHeight, u"30");
  dialog.SendCommand(kIdHeight, EN_KILLFOCUS);
  EXPECT_EQ(run.Item(kIdWidth).Text(), u"40.00mm");
  run.Click(IDOK);
  EXPECT_EQ(picture.m_nWidth, 151);
  EXPECT_EQ(picture.m_nHeight, 113);  // follows the width at the original ratio
  EXPECT_TRUE(picture.m_bKeepAspect);
}

TEST_F(PictureSettingDialogTest, WithoutAnOriginalSizeAFixedRatioKeepsThePartner) {
  CPictureData picture;
  Shape(picture, 0, 0, 200, 100);
  CPictureSettingDlg dialog(nullptr, &picture, nullptr);
  DialogRunner run(dialog);
  run.SetCheck(kIdFixedRatio, BST_CHECKED);
  run.Type(kIdWidth, u"100");
  dialog.SendCommand(kIdWidth, EN_KILLFOCUS);
  EXPECT_EQ(run.Item(kIdWidth).Text(), u"100.00mm");
  EXPECT_EQ(run.Item(kIdHeight).Text(), u"26.42mm");
  run.Click(IDOK);
  EXPECT_EQ(picture.m_nWidth, 378);
  EXPECT_EQ(picture.m_nHeight, 100);  // never -1 from a division by a zero size
}

TEST_F(PictureSettingDialogTest, EnterInASizeFieldTakesTheValueAndDoesNotClose) {
  CPictureData picture;
  Shape(picture, 200, 100, 200, 100);
  CPictureSettingDlg dialog(nullptr, &picture, nullptr);
  DialogRunner run(dialog);
  run.Type(kIdTitle, u"Cat");  // OK enabled
  run.Type(kIdWidth, u"60");
  run.Item(kIdWidth).SetFocus();
  dialog.SendCommand(IDOK, BN_CLICKED);  // what Enter does
  EXPECT_FALSE(run.Ended());
  EXPECT_EQ(run.Item(kIdWidth).Text(), u"60.00mm");
  EXPECT_EQ(dialog.FocusItem().Id(), IDOK);
  run.Click(IDOK);
  EXPECT_TRUE(run.Ended());
  EXPECT_EQ(picture.m_nWidth, 227);
}

TEST_F(PictureSettingDialogTest, OkWritesPlacementTextsAndSize) {
  CPictureData picture;
  Shape(picture, 200, 100, 200, 100);
  picture.m_nAlign = kAlignBottom;
  picture.m_bstrReadText = u"\u0007ねこ\u0007です";
  CPictureSettingDlg dialog(nullptr, &picture, nullptr);
  DialogRunner run(dialog);
  const ui::DialogItem list = run.Item(kIdPlacementList);
  ASSERT_EQ(list.Count(), 5);
  EXPECT_EQ(list.ItemText(0), u"行内(上端)");
  EXPECT_EQ(list.ItemData(1), kPlacementLeft);
  EXPECT_EQ(list.CurSel(), 4);  // bottom
  EXPECT_EQ(run.Item(kIdReadText).Text(), u"ねこです");  // the reading marks are not shown
  EXPECT_FALSE(run.Item(kIdReadText).IsVisible());      // the reading editor stands in its place
  EXPECT_TRUE(run.Item(kIdReadingEditor).IsVisible());

  run.Select(kIdPlacementList, 3);  // wrapped at the right
  run.Type(kIdTitle, u"Cat").Type(kIdAltText, u"A grey cat");
  run.Click(IDOK);
  EXPECT_EQ(picture.m_nAlign, kAlignRight);
  EXPECT_EQ(picture.m_bstrTitle, u"Cat");
  EXPECT_EQ(picture.m_bstrAlt, u"A grey cat");
  EXPECT_EQ(picture.m_bstrReadText, u"ねこです");
  EXPECT_EQ(picture.m_nWidth, 200);  // 52.83 mm
  EXPECT_EQ(picture.m_nHeight, 100);
}

TEST_F(PictureSettingDialogTest, CancelPutsBackAChangedPictureAndLeavesAnUnchangedOne) {
  const std::string first = WritePng("first.png", 40, 20);
  const std::string second = WritePng("second.png", 90, 30);
  CPictureData picture;
  ASSERT_TRUE(picture.LoadFromFile(first));
  picture.m_bstrReadText = u"ねこ";  // its reading markup is made on request only
  const CPictureData before(picture);

  {
    CPictureSettingDlg dialog(nullptr, &picture, nullptr);
    DialogRunner run(dialog);
    run.Escape();
    EXPECT_TRUE(picture.Equals(before));
    EXPECT_TRUE(picture.m_bstrReadOml.empty());
  }
  {
    ui::ScriptedFileDialogPresenter chooser;
    chooser.Choose({second});
    const ui::ScopedFileDialogPresenter files(chooser);
    CPictureSettingDlg dialog(nullptr, &picture, nullptr);
    DialogRunner run(dialog);
    run.Click(kIdChangePicture);
    EXPECT_EQ(picture.m_nOrgWidth, 90);
    ASSERT_EQ(chooser.Asked().size(), 1u);
    EXPECT_EQ(chooser.Asked()[0].title, u"画像の挿入");
    EXPECT_TRUE(run.Item(IDOK).IsEnabled());
    run.Click(IDCANCEL);
    EXPECT_EQ(run.Result(), IDCANCEL);
    EXPECT_TRUE(picture.Equals(before));
  }
  {
    // A file that is no picture leaves the picture as it was.
    ui::ScriptedFileDialogPresenter chooser;
    chooser.Choose({(folder_ / "missing.png").string()});
    const ui::ScopedFileDialogPresenter files(chooser);
    CPictureSettingDlg dialog(nullptr, &picture, nullptr);
    DialogRunner run(dialog);
    run.Click(kIdChangePicture);
    EXPECT_FALSE(run.Item(IDOK).IsEnabled());
    EXPECT_TRUE(picture.Equals(before));
    run.Escape();
  }
}

TEST_F(PictureSettingDialogTest, ShowReturnsTrueOnOkAndTheUnitIsRemembered) {
  CPictureData picture;
  Shape(picture, 200, 100, 200, 100);
  ui::ScriptedDialogPresenter presenter;
  const ui::ScopedDialogPresenter scope(presenter);
  presenter.Expect([](DialogRunner& run) { run.Select(kIdUnit, kUnitPixel).Type(kIdTitle, u"x").Click(IDOK); });
  EXPECT_TRUE(ShowPictureSettingDialog(nullptr, &picture, nullptr));
  presenter.Expect([](DialogRunner& run) {
    EXPECT_EQ(run.Item(kIdWidth).Text(), u"200px");
    run.Escape();
  });
  EXPECT_FALSE(ShowPictureSettingDialog(nullptr, &picture, nullptr));
  EXPECT_EQ(FrameUi().profile.GetProfileInt(u"Settings", u"ImageUnit", -1), static_cast<UINT>(kUnitPixel));
  EXPECT_FALSE(ShowPictureSettingDialog(nullptr, nullptr, nullptr));
}

TEST_F(PictureSettingDialogTest, BothFormsNameEveryControl) {
  CPictureData picture;
  Shape(picture, 200, 100, 200, 100);
  for (const bool japanese : {true, false}) {
    SetJapaneseUiOverride(japanese);
    CPictureSettingDlg dialog(nullptr, &picture, nullptr);
    DialogRunner run(dialog);
    EXPECT_TRUE(dialog.UnnamedItems().empty()) << japanese;
    EXPECT_EQ(dialog.IsJapaneseForm(), japanese);
    if (!japanese) {
      EXPECT_EQ(dialog.Caption(), u"Picture Settings");
      EXPECT_EQ(run.Item(kIdFixedRatio).Text(), u"Keep the ratio of width and height");
      EXPECT_EQ(run.Item(IDCANCEL).Text(), u"Cancel");
      EXPECT_EQ(run.Item(kIdSizeGroup).Text(), u"&Size");
      EXPECT_FALSE(run.Item(kIdReadText).IsVisible());
      EXPECT_FALSE(run.Item(kIdReadTest).IsVisible());
      EXPECT_FALSE(run.Item(kIdReadingEditor));
    } else {
      // The reading test keeps a key of its own beside the size group's S.
      EXPECT_EQ(run.Item(kIdSizeGroup).Text(), u"サイズ(&S)");
      EXPECT_EQ(run.Item(kIdReadTest).Text(), u"音声テスト(&E)");
    }
    run.Escape();
  }
}

TEST_F(PictureSettingDialogTest, ScreenshotOfTheJapaneseForm) {
  CPictureData picture;
  ASSERT_TRUE(picture.LoadFromFile(WritePng("shot.png", 64, 48)));
  picture.SetDisplaySize(64, 48, false);
  picture.m_bstrTitle = u"猫";
  picture.m_bstrReadText = u"ねこの写真";
  CPictureSettingDlg dialog(nullptr, &picture, nullptr);
  DialogRunner run(dialog);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  QDir().mkpath(QStringLiteral(SAYVANE_TEST_OUTPUT_DIR));
  const QImage shot = dialog.grab().toImage();
  EXPECT_TRUE(shot.save(QStringLiteral(SAYVANE_TEST_OUTPUT_DIR "/picture_setting_dialog.png")));
  // The reading editor shows the reading as text on its paper, from its top-left
  // corner: dark ink in its first rows, and no desk colour around a page.
  QWidget* editor = run.Item(kIdReadingEditor).Widget();
  ASSERT_NE(editor, nullptr);
  const QRect area(editor->mapTo(&dialog, QPoint(0, 0)), editor->size());
  int ink = 0, paper = 0;
  for (int y = area.top(); y < area.top() + 30; ++y) {
    for (int x = area.left(); x < area.left() + std::min(area.width(), 120); ++x) {
      const QRgb p = shot.pixel(x, y);
      ink += qGray(p) < 96 ? 1 : 0;
      paper += p == qRgb(255, 255, 255) ? 1 : 0;
    }
  }
  EXPECT_GT(ink, 40) << "the reading text is not shown";
  EXPECT_GT(paper, 120 * 30 * 3 / 4) << "the reading editor is not on white paper";
  dialog.hide();
  run.Escape();
}

// ---- the reading editor, with the speech library started on the shipped settings ----

class PictureReadingTest : public PictureSettingDialogTest {
 protected:
  void SetUp() override {
    PictureSettingDialogTest::SetUp();
    speech_test::Said();
  }
};

TEST_F(PictureReadingTest, TheEditorHoldsTheReadingAndItsChangesReachTheReadingText) {
  CPictureData picture;
  Shape(picture, 200, 100, 200, 100);
  picture.m_bstrReadText = u"ねこ";
  CPictureSettingDlg dialog(nullptr, &picture, nullptr);
  DialogRunner run(dialog);
  ASSERT_NE(dialog.ReadingEditor(), nullptr);
  EXPECT_FALSE(run.Item(IDOK).IsEnabled());

  pOrvaneReadSeparateMode[0] = 5;
  pOrvaneReadSeparateMode[1] = 7;
  xml::Node p;
  std::u16string text;
  ASSERT_TRUE(ReadEditorToMarkup(dialog.ReadingEditor(), &p, &text));
  EXPECT_EQ(p.nodeName(), u"p");
  EXPECT_EQ(p.text(), u"ねこ");
  EXPECT_NE(text.find(u"ねこ"), std::u16string::npos);
  EXPECT_EQ(pOrvaneReadSeparateMode[0], 5u);  // the words are back
  EXPECT_EQ(pOrvaneReadSeparateMode[1], 7u);
  pOrvaneReadSeparateMode[0] = pOrvaneReadSeparateMode[1] = 0;

  run.Click(kIdReadTest);
  const std::vector<std::string> said = speech_test::Said();
  ASSERT_FALSE(said.empty());
  EXPECT_NE(said.back().find("ねこ"), std::string::npos) << said.back();

  xml::Document fragment;
  ASSERT_TRUE(fragment.loadXML(std::string("<p>いぬ</p>")));
  const xml::Node inserted = fragment.documentElement();
  ASSERT_NE(SendMessageW(dialog.ReadingEditor(), QLM_INSERTMARKUP, 0, reinterpret_cast<LPARAM>(&inserted)), 0);
  dialog.RunIdleUpdate();
  EXPECT_TRUE(run.Item(IDOK).IsEnabled());
  const std::u16string shown = run.Item(kIdReadText).Text();
  EXPECT_NE(shown.find(u"いぬ"), std::u16string::npos) << ui::ToQString(shown).toStdString();

  run.Click(kIdMathMode);
  EXPECT_EQ(run.Item(kIdMathMode).Check(), BST_CHECKED);
  EXPECT_EQ(run.Item(kIdTextMode).Check(), BST_UNCHECKED);

  run.Click(IDOK);
  EXPECT_EQ(picture.m_bstrReadText, shown);
  EXPECT_NE(picture.m_bstrReadOml.find(u"<p"), std::u16string::npos);
}

TEST(PictureReadingDocument, TextBecomesOneParagraphOfANewDocument) {
  xml::Document document = xml::Document::null();
  EXPECT_FALSE(TextToReadingDocument(u"", &document));
  ASSERT_TRUE(TextToReadingDocument(u"いぬ & ねこ", &document));
  const xml::Node p = document.selectSingleNode(std::string_view("/OrvaneDocument/body/p"));
  ASSERT_FALSE(p.isNull());
  EXPECT_EQ(p.text(), u"いぬ & ねこ");
  EXPECT_FALSE(ReadEditorToMarkup(nullptr, nullptr, nullptr));
}

}  // namespace
