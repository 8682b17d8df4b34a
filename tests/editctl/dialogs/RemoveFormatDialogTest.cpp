// The remove-formats dialog run by the scripted runner: the first use offers everything, the reading box
// stands for the three reading kinds, the buttons follow the boxes, OK stores the choice and Cancel nothing;
// both languages named for screen readers, and a real showing of each saved as a picture to look at.
#include <gtest/gtest.h>

#include <filesystem>

#include "editctl/dialogs/RemoveFormatDialog.h"
#include "editctl/base/FrameUi.h"
#include "editctl/base/UiLanguage.h"
#include "platform/ui/DialogRunner.h"
#include "tests/support/DialogScreenshot.h"

namespace {

namespace fs = std::filesystem;
using namespace remove_format;
using namespace format_removal;
using ui::DialogRunner;

constexpr std::uint32_t kEverything = 0x3F7F7F;  // the twenty kinds

class RemoveFormatDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path folder = fs::path(SAYVANE_TEST_OUTPUT_DIR) / "remove-format-dialog";
    fs::remove_all(folder);
    fs::create_directories(folder);
    ResetFrameUi(folder);
    SetJapaneseUiOverride(true);
  }
  void TearDown() override { SetJapaneseUiOverride(std::nullopt); }

  static int Stored(std::u16string_view key) {
    return static_cast<int>(FrameUi().profile.GetProfileInt(kProfileSection, std::u16string(key).c_str(), -1));
  }
  static void Store(std::u16string_view key, int value) {
    FrameUi().profile.WriteProfileInt(kProfileSection, std::u16string(key).c_str(), value);
  }
};

TEST_F(RemoveFormatDialogTest, FirstUseOffersEverythingAndOkStoresIt) {
  CRemoveFormatDialog dialog;
  DialogRunner run(dialog);
  EXPECT_EQ(dialog.Caption(), u"書式の解除");
  for (std::size_t i = 0; i < kKinds.size(); ++i) {
    if (const int id = KindControlId(i); id != 0) {
      EXPECT_EQ(run.Item(id).Check(), BST_CHECKED) << id;
    }
  }
  EXPECT_EQ(run.Item(kIdYomi).Check(), BST_CHECKED);
  EXPECT_FALSE(run.Item(kIdAllCheck).IsEnabled());
  EXPECT_TRUE(run.Item(IDOK).IsEnabled());
  EXPECT_TRUE(dialog.UnnamedItems().empty());
  EXPECT_EQ(dialog.GetRemoveMask(), 0u);
  run.Click(IDOK);
  EXPECT_EQ(run.Result(), IDOK);
  EXPECT_EQ(dialog.GetRemoveMask(), kEverything);
  for (const KindEntry& kind : kKinds) EXPECT_EQ(Stored(kind.key), 1);
}

// One reading kind stored alone shows the reading box indeterminate; a click checks all three, the next
// clears all three.
TEST_F(RemoveFormatDialogTest, TheReadingBoxStandsForTheThreeReadingKinds) {
  Store(u"Yomi1", 0);
  Store(u"Yomi3", 0);
  CRemoveFormatDialog dialog;
  DialogRunner run(dialog);
  EXPECT_EQ(run.Item(kIdYomi).Check(), BST_INDETERMINATE);
  EXPECT_TRUE(run.Item(kIdAllCheck).IsEnabled());
  run.Click(kIdYomi);
  EXPECT_EQ(run.Item(kIdYomi).Check(), BST_CHECKED);
  EXPECT_FALSE(run.Item(kIdAllCheck).IsEnabled());
  run.Click(kIdYomi);
  EXPECT_EQ(run.Item(kIdYomi).Check(), BST_UNCHECKED);
  run.Click(IDOK);
  EXPECT_EQ(dialog.GetRemoveMask(), kEverything & ~kYomiKinds);
  EXPECT_EQ(Stored(u"Yomi1"), 0);
  EXPECT_EQ(Stored(u"Yomi2"), 0);
  EXPECT_EQ(Stored(u"Yomi3"), 0);
}

TEST_F(RemoveFormatDialogTest, UncheckAllDisablesOkUntilABoxIsCheckedAgain) {
  CRemoveFormatDialog dialog;
  DialogRunner run(dialog);
  run.Click(kIdAllClear);
  EXPECT_FALSE(run.Item(IDOK).IsEnabled());
  EXPECT_FALSE(run.Item(kIdAllClear).IsEnabled());
  EXPECT_TRUE(run.Item(kIdAllCheck).IsEnabled());
  EXPECT_EQ(run.Item(kIdYomi).Check(), BST_UNCHECKED);
  const int bold = KindControlId(1);
  run.Click(bold);
  EXPECT_TRUE(run.Item(IDOK).IsEnabled());
  run.Click(kIdAllCheck);
  EXPECT_EQ(run.Item(kIdYomi).Check(), BST_CHECKED);
  run.Click(bold).Click(IDOK);
  EXPECT_EQ(dialog.GetRemoveMask(), kEverything & ~kBold);
  EXPECT_EQ(Stored(u"Bold"), 0);
}

TEST_F(RemoveFormatDialogTest, CancelAndEscapeStoreNothing) {
  for (const bool escape : {false, true}) {
    CRemoveFormatDialog dialog;
    DialogRunner run(dialog);
    run.Click(kIdAllClear).Click(KindControlId(0));
    if (escape) {
      run.Escape();
    } else {
      run.Click(IDCANCEL);
    }
    EXPECT_EQ(run.Result(), IDCANCEL);
    EXPECT_EQ(dialog.GetRemoveMask(), 0u);
    EXPECT_EQ(Stored(u"Align"), -1);
  }
}

TEST_F(RemoveFormatDialogTest, TheEnglishInterfaceAsksInEnglish) {
  SetJapaneseUiOverride(false);
  CRemoveFormatDialog dialog;
  DialogRunner run(dialog);
  EXPECT_EQ(dialog.Caption(), u"Remove Formats");
  EXPECT_EQ(run.Item(kIdYomi).Text(), u"Rea&ding");
  EXPECT_EQ(run.Item(KindControlId(1)).Text(), u"&Bold");
  EXPECT_EQ(run.Item(IDCANCEL).Text(), u"Cancel");
  EXPECT_TRUE(dialog.UnnamedItems().empty());
  run.Click(IDCANCEL);
}

// Tab visits every box and button once, in the order the user reads them.
TEST_F(RemoveFormatDialogTest, TabReachesEveryControlOnce) {
  CRemoveFormatDialog dialog;
  DialogRunner run(dialog);
  std::vector<int> seen;
  ui::DialogItem item = dialog.NextTabStop({});
  for (int i = 0; i < 40 && item; ++i) {
    if (!seen.empty() && item.Id() == seen.front()) break;
    seen.push_back(item.Id());
    item = dialog.NextTabStop(item);
  }
  // Eighteen boxes and the buttons but "Check All", disabled with everything checked.
  EXPECT_EQ(seen.size(), 18u + 3u);
  EXPECT_EQ(seen.front(), KindControlId(0));
  EXPECT_EQ(seen[6], kIdYomi);  // down the left column first
  run.Click(IDCANCEL);
}

// Shown for real in each language and saved as a picture to look at.
TEST_F(RemoveFormatDialogTest, ShownDialogIsSavedForALook) {
  for (const bool japanese : {true, false}) {
    SetJapaneseUiOverride(japanese);
    CRemoveFormatDialog dialog;
    const QString path = QStringLiteral(SAYVANE_TEST_OUTPUT_DIR "/remove_formats_dialog_%1.png")
                             .arg(japanese ? QStringLiteral("ja") : QStringLiteral("en"));
    EXPECT_TRUE(test_support::ShowAndSave(dialog, path));
  }
}

}  // namespace
