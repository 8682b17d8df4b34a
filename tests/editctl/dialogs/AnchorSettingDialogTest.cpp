// The anchor and link setting dialog run by the scripted runner: the page an anchor opens
// on, what each page hands back, the refusals that keep it open, the links "Show" and
// "Mail Test" give the desktop, and its names and keys in both interface languages.
#include <gtest/gtest.h>

#include <QPixmap>
#include <QPushButton>
#include <filesystem>

#include "editctl/dialogs/AnchorSettingDialog.h"
#include "editctl/base/FrameUi.h"
#include "editctl/base/UiLanguage.h"
#include "platform/shell/Shell.h"
#include "platform/text/Encoding.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/ScriptedMessageBoxPresenter.h"

namespace {

namespace fs = std::filesystem;
using namespace anchor_setting;
using ui::DialogRunner;

class AnchorSettingDialogTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    const fs::path folder = fs::path(SAYVANE_TEST_OUTPUT_DIR) / "anchor-setting-dialog";
    fs::remove_all(folder);  // no history from an earlier test
    fs::create_directories(folder);
    ResetFrameUi(folder);
    SetJapaneseUiOverride(true);
  }
  void TearDown() override { SetJapaneseUiOverride(std::nullopt); }

  ui::ScriptedMessageBoxPresenter boxes_;
  ui::ScopedMessageBoxPresenter boxScope_{boxes_};
  shell::RecordingShellBackend desktop_;
  shell::ScopedShellBackend shellScope_{desktop_};
  const std::vector<Target> targets_ = {{u"intro", u""}, {u"proof", u"intro"}};
};

TEST_F(AnchorSettingDialogTest, AnAnchorOpensOnThePageOfItsLink) {
  struct Case {
    AnchorValues current;
    bool anchorMode;
    LinkKind kind;
  } const cases[] = {
      {{u"", u"mailto:a@example.org?subject=x", u"Mail"}, false, LinkKind::Mail},
      {{u"", u"https://example.org/", u"URL"}, false, LinkKind::Url},
      {{u"", u"intro", u""}, false, LinkKind::Document},
      {{u"top", u"", u""}, false, LinkKind::None},
      {{u"", u"", u""}, false, LinkKind::Document},
      {{u"", u"", u""}, true, LinkKind::None},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InitialKind(c.current, c.anchorMode), c.kind) << text::Utf16ToUtf8(c.current.href);
  }

  CAnchorSettingDialog mail(nullptr, {u"m", u"mailto:a@example.org?subject=%E6%95%B0%20x", u"Mail"}, targets_, false);
  DialogRunner run(mail);
  EXPECT_EQ(run.Item(kIdKindMail).Check(), BST_CHECKED);
  EXPECT_EQ(run.Item(kIdMailAddress).Text(), u"a@example.org");
  EXPECT_EQ(run.Item(kIdMailSubject).Text(), u"数 x");
  EXPECT_FALSE(run.Item(kIdUrl).IsVisible());
  run.Escape();
  EXPECT_EQ(run.Result(), IDCANCEL);

  CAnchorSettingDialog document(nullptr, {u"", u"PROOF", u""}, targets_, false);
  DialogRunner second(document);
  EXPECT_EQ(second.Item(kIdTargets).CurSel(), 1) << "the target is found without regard to case";
  second.Click(IDOK);
  EXPECT_EQ(document.Result().href, u"proof");
  EXPECT_EQ(document.Result().linkType, u"");
}

TEST_F(AnchorSettingDialogTest, OkRefusesMissingValuesAndKeepsTheDialogOpen) {
  CAnchorSettingDialog dialog(nullptr, {}, targets_, false);
  DialogRunner run(dialog);
  for (int i = 0; i < 3; ++i) boxes_.Answer(IDOK);
  run.Type(kIdItemId, u"Intro").Click(IDOK);  // another anchor's id, whatever its case
  run.Type(kIdItemId, u"2nd").Click(IDOK);
  run.Type(kIdItemId, u"").Click(kIdKindUrl).Type(kIdUrl, u"x").Type(kIdUrl, u"");
  EXPECT_FALSE(run.Item(IDOK).IsEnabled()) << "no address, no OK";
  run.Click(kIdKindNone);
  run.Type(kIdItemId, u"a b").Click(IDOK);
  EXPECT_FALSE(run.Ended());
  ASSERT_EQ(boxes_.Asked().size(), 3u);
  EXPECT_NE(boxes_.Asked()[0].text.find(u"重複"), std::u16string::npos);
  run.Type(kIdItemId, u"sec-2").Click(IDOK);
  EXPECT_EQ(run.Result(), IDOK);
  EXPECT_EQ(dialog.Result().id, u"sec-2");
  EXPECT_EQ(dialog.Result().href, u"");
}

TEST_F(AnchorSettingDialogTest, ShowAndMailTestHandTheDesktopOnlyWebAndMailLinks) {
  CAnchorSettingDialog dialog(nullptr, {}, targets_, false);
  DialogRunner run(dialog);
  boxes_.Answer(IDOK);
  run.Click(kIdKindUrl).Type(kIdUrl, u"file:///etc/passwd").Click(kIdShow);
  EXPECT_TRUE(desktop_.starts.empty());
  EXPECT_EQ(boxes_.Asked().size(), 1u);
  run.Type(kIdUrl, u"https://example.org/").Click(kIdShow);
  ASSERT_EQ(desktop_.starts.size(), 1u);
  EXPECT_EQ(desktop_.starts[0].arguments, std::vector<std::string>{"https://example.org/"});
  run.Click(kIdKindMail).Type(kIdMailAddress, u"a@example.org").Type(kIdMailSubject, u"a&b=c").Click(kIdMailTest);
  ASSERT_EQ(desktop_.starts.size(), 2u);
  EXPECT_EQ(desktop_.starts[1].arguments, std::vector<std::string>{"mailto:a@example.org?subject=a%26b%3Dc"});
  run.Click(IDOK);
  EXPECT_EQ(dialog.Result().href, u"mailto:a@example.org?subject=a%26b%3Dc");
  EXPECT_EQ(dialog.Result().linkType, u"Mail");
}

TEST_F(AnchorSettingDialogTest, TypedAddressesGoToTheFrontOfTheirHistory) {
  {
    CAnchorSettingDialog dialog(nullptr, {}, targets_, false);
    DialogRunner run(dialog);
    EXPECT_EQ(run.Item(kIdUrl).Count(), 0);
    run.Click(kIdKindUrl).Type(kIdUrl, u"https://a.example/").Click(IDOK);
  }
  {
    CAnchorSettingDialog dialog(nullptr, {}, targets_, false);
    DialogRunner run(dialog);
    run.Click(kIdKindUrl).Type(kIdUrl, u"https://b.example/path").Escape();  // Cancel remembers too
  }
  {
    // The beginning of the second entry takes that entry's place at the front.
    CAnchorSettingDialog dialog(nullptr, {}, targets_, false);
    DialogRunner run(dialog);
    ASSERT_EQ(run.Item(kIdUrl).Count(), 2);
    EXPECT_EQ(run.Item(kIdUrl).Text(), u"https://b.example/path");
    run.Click(kIdKindUrl).Type(kIdUrl, u"https://a.ex").Click(IDOK);
  }
  CAnchorSettingDialog dialog(nullptr, {u"", u"HTTPS://B.EXAMPLE/", u"URL"}, targets_, false);
  DialogRunner run(dialog);
  ASSERT_EQ(run.Item(kIdUrl).Count(), 2);
  EXPECT_EQ(run.Item(kIdUrl).ItemText(0), u"https://a.ex");
  EXPECT_EQ(run.Item(kIdUrl).ItemText(1), u"https://b.example/path");
  EXPECT_EQ(run.Item(kIdUrl).Text(), u"https://b.example/path") << "the entry the link begins";
  run.Escape();
}

TEST_F(AnchorSettingDialogTest, MutualLinkNamesTheTargetAndKeepsTheOwnLink) {
  CAnchorSettingDialog dialog(nullptr, {u"", u"https://example.org/", u"URL"}, targets_, false);
  DialogRunner run(dialog);
  EXPECT_FALSE(run.Item(kIdMutual).IsEnabled());
  run.Type(kIdItemId, u"back").Click(kIdKindDocument).Select(kIdTargets, 0).Click(kIdMutual);
  EXPECT_EQ(run.Result(), IDOK);
  EXPECT_EQ(dialog.MutualTarget(), 0);
  EXPECT_EQ(dialog.Result().id, u"back");
  EXPECT_EQ(dialog.Result().href, u"https://example.org/");
}

// Anchor mode asks only for the item ID; OK is the default button, so Enter confirms.
TEST_F(AnchorSettingDialogTest, AnchorModeAsksOnlyForTheItemId) {
  CAnchorSettingDialog dialog(nullptr, {}, targets_, true);
  DialogRunner run(dialog);
  for (const int id : {kIdKindDocument, kIdKindUrl, kIdKindMail, kIdTargets, kIdUrl, kIdMutual}) {
    EXPECT_FALSE(run.Item(id).IsVisible()) << id;
  }
  EXPECT_TRUE(run.Item(kIdHelp).IsVisible());
  EXPECT_EQ(dialog.FocusItem(), run.Item(kIdItemId));
  const auto* ok = qobject_cast<QPushButton*>(run.Item(IDOK).Widget());
  ASSERT_NE(ok, nullptr);
  EXPECT_TRUE(ok->isDefault());
  run.Type(kIdItemId, u"top").Click(IDOK);
  EXPECT_EQ(run.Result(), IDOK);
  EXPECT_EQ(dialog.Result().id, u"top");
}

TEST_P(AnchorSettingDialogTest, EveryControlIsNamedInTheInterfaceLanguage) {
  SetJapaneseUiOverride(GetParam());
  CAnchorSettingDialog dialog(nullptr, {u"", u"https://example.org/", u"URL"}, targets_, false);
  DialogRunner run(dialog);
  for (const ui::DialogItem& item : dialog.UnnamedItems()) ADD_FAILURE() << "unnamed control " << item.Id();
  const auto japanese = [](std::u16string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](char16_t c) { return (c >= 0x3000 && c <= 0x9FFF) || (c >= 0xFF01 && c <= 0xFFEF); });
  };
  EXPECT_EQ(japanese(dialog.Caption()), GetParam());
  EXPECT_EQ(japanese(run.Item(kIdUrl).AccessibleName()), GetParam());
  for (const ui::DialogItem& item : dialog.Items()) {
    if (!GetParam()) {
      EXPECT_FALSE(japanese(item.AccessibleName())) << item.Id();
    }
  }
  dialog.EnsureLaidOut();
  dialog.grab().save(QString::fromStdString(
      (fs::path(SAYVANE_TEST_OUTPUT_DIR) / (GetParam() ? "anchor_dialog_ja.png" : "anchor_dialog_en.png")).string()));
  run.Escape();
  EXPECT_EQ(run.Result(), IDCANCEL);
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, AnchorSettingDialogTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Japanese" : "English"; });

}  // namespace
