// The "do not show again" boxes of the edit-control library: remembered answers written
// to Quorlet.ini by one start of the library's frame and answered from it by the next.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "editctl/base/FrameUi.h"
#include "editctl/base/MessageBoxes.h"
#include "editctl/base/UiLanguage.h"
#include "platform/profile/PrivateProfile.h"
#include "platform/ui/ScriptedMessageBoxPresenter.h"

namespace {

namespace fs = std::filesystem;

class MessageBox2Test : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::path(SAYVANE_TEST_OUTPUT_DIR) / "frame-message-boxes";
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    Restart();
    MessageBox2_Reset();  // answers a previous run left in the per-user store
  }
  void TearDown() override {
    MessageBox2_Reset();
    SetJapaneseUiOverride(std::nullopt);
  }

  // A new start of the library's frame on the same folder: only the file remembers.
  void Restart() { ResetFrameUi(folder_); }

  std::u16string Stored(const char16_t* key) const {
    char16_t value[64] = {};
    const std::u16string ini = (folder_ / "Quorlet.ini").u16string();
    GetPrivateProfileStringW(u"SETTINGS\\MessageBox", key, u"(none)", value, 64, ini.c_str());
    return value;
  }
  void Store(const char16_t* key, const char16_t* value) {
    FrameUi().profile.WriteProfileString(u"SETTINGS\\MessageBox", key, value);
  }

  int Ask(const char* key, UINT type, int fixedAnswer = 0, tagMSGBOXCHECKINFOA* options = nullptr) {
    return MessageBox2A(nullptr, "Delete the phrase?", "Phrases", type, key, fixedAnswer, 0, options);
  }

  fs::path folder_;
  ui::ScriptedMessageBoxPresenter presenter_;
  ui::ScopedMessageBoxPresenter scope_{presenter_};
};

TEST_F(MessageBox2Test, TickedNoIsRememberedAsNoEvenWithAFixedAnswer) {
  presenter_.Answer(IDNO, true);
  EXPECT_EQ(Ask("PhraseListItemDeletePrompt", MB_YESNO | MB_ICONQUESTION, IDYES), IDNO);
  ASSERT_EQ(presenter_.Asked().size(), 1u);
  EXPECT_EQ(presenter_.Asked()[0].checkBox, u"Don't ask me again");
  EXPECT_EQ(Stored(u"PhraseListItemDeletePrompt"), u"no");

  Restart();
  EXPECT_EQ(Ask("PhraseListItemDeletePrompt", MB_YESNO | MB_ICONQUESTION, IDYES), IDNO);
  EXPECT_EQ(Ask("PhraseListItemDeletePrompt", MB_YESNO | MB_ICONQUESTION), IDNO);
  EXPECT_EQ(presenter_.Asked().size(), 1u);  // never shown again
}

TEST_F(MessageBox2Test, StoredWordsAnswerWithoutShowing) {
  struct Case {
    const char16_t* stored;
    UINT type;
    int fixedAnswer;
    int expected;
  };
  const Case cases[] = {
      {u"disable", MB_YESNOCANCEL | MB_DEFBUTTON3, 0, IDCANCEL},
      {u"disable", MB_OK, 0, IDOK},  // the only button of an OK box is OK
      {u"disable", MB_YESNO | MB_DEFBUTTON2, 0, IDNO},
      {u"disable", MB_YESNO, IDNO, IDNO},  // a fixed answer stands for what is not a word
      {u"", MB_YESNO, 0, 0},
      {u"sometimes", MB_YESNO, 0, 0},
      {u"sometimes", MB_YESNO, IDYES, IDYES},
      {u"retry", MB_RETRYCANCEL, IDCANCEL, IDRETRY},
      {u"help", MB_OK | MB_HELP, 0, IDHELP},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    Store(u"Key", cases[i].stored);
    EXPECT_EQ(Ask("Key", cases[i].type, cases[i].fixedAnswer), cases[i].expected);
  }
  EXPECT_TRUE(presenter_.Asked().empty());
}

TEST_F(MessageBox2Test, UntickedAnswersAndBoxesWithoutCheckBoxStayEnabled) {
  presenter_.Answer(IDYES, true).Answer(IDNO).Answer(IDOK);
  EXPECT_EQ(Ask("First", MB_YESNO), IDYES);
  EXPECT_EQ(Ask("Second", MB_YESNO), IDNO);  // the next box starts unchecked
  tagMSGBOXCHECKINFOA noCheckBox;
  noCheckBox.noCheckBox = true;
  EXPECT_EQ(Ask("Third", MB_OK, 0, &noCheckBox), IDOK);
  EXPECT_FALSE(presenter_.Asked()[2].checkBox.has_value());
  EXPECT_EQ(Stored(u"First"), u"yes");
  EXPECT_EQ(Stored(u"Second"), u"enable");
  EXPECT_EQ(Stored(u"Third"), u"enable");
}

TEST_F(MessageBox2Test, HelpIsRememberedAndOptionsRelabelTheBox) {
  SetJapaneseUiOverride(true);
  tagMSGBOXCHECKINFOA options;
  options.count = 6;  // only five pairs exist
  options.buttons[0] = {IDOK, "Weiter"};
  options.secondCheckText = "Also for the others";
  presenter_.Answer(IDHELP, true, true);
  EXPECT_EQ(Ask("WithHelp", MB_OK | MB_HELP, 0, &options), IDHELP);
  const ui::MessageBoxRequest& asked = presenter_.Asked()[0];
  EXPECT_EQ(asked.checkBox, u"今後このメッセージを表示しない");
  EXPECT_EQ(asked.secondCheckBox, u"Also for the others");
  ASSERT_EQ(asked.buttonTexts.size(), 5u);
  EXPECT_EQ(asked.buttonTexts[0].text, u"Weiter");
  EXPECT_EQ(options.checked, 1);
  EXPECT_EQ(options.secondChecked, 1);
  EXPECT_EQ(Stored(u"WithHelp"), u"help");
  EXPECT_EQ(Ask("WithHelp", MB_OK | MB_HELP), IDHELP);
}

TEST_F(MessageBox2Test, CountAndResetAcrossStarts) {
  presenter_.Answer(IDYES, true).Answer(IDCANCEL, true);
  Ask("One", MB_YESNO);
  Ask("Two", MB_OKCANCEL);
  Store(u"Shown", u"enable");
  Restart();
  EXPECT_EQ(MessageBox2_HideCount(), 2);
  EXPECT_EQ(MessageBox2_Reset(), 0);  // nothing was kept in the per-user store
  Restart();
  EXPECT_EQ(MessageBox2_HideCount(), 0);
  EXPECT_EQ(Stored(u"One"), u"enable");

  presenter_.Answer(IDNO).Answer(IDOK);
  EXPECT_EQ(Ask("One", MB_YESNO), IDNO);
  EXPECT_EQ(Ask("Two", MB_OKCANCEL), IDOK);
  EXPECT_EQ(presenter_.Asked().size(), 4u);
}

TEST_F(MessageBox2Test, AnswersKeptInThePerUserStoreCountAndAreForgotten) {
  {
    profile::CProfileScope scope(FrameUi().profile);
    FrameUi().profile.WriteProfileString(u"SETTINGS\\MessageBox", u"Old", u"yes");
    FrameUi().profile.WriteProfileString(u"SETTINGS\\MessageBox", u"Shown", u"enable");
  }
  Store(u"New", u"no");
  EXPECT_EQ(MessageBox2_HideCount(), 2);
  EXPECT_EQ(MessageBox2_Reset(), 1);
  EXPECT_EQ(MessageBox2_HideCount(), 0);
}

TEST_F(MessageBox2Test, AHostLoadingTheLibraryByNameGetsItsOwnCount) {
  // The speech library exports the same names for its own settings.
  void* library = dlopen("libQuorlet.so", RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(library, nullptr);
  auto count = reinterpret_cast<int (*)()>(dlsym(library, "MessageBox2_HideCount"));
  ASSERT_NE(count, nullptr);
  Store(u"Remembered", u"yes");
  EXPECT_EQ(count(), 1);
  dlclose(library);
}

}  // namespace
