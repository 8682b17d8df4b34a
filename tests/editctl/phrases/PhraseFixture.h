// The phrase suites' common ground: the libraries started once, a resource document in a
// folder of each test's own (so the store file lies there), the store forgotten between
// tests, the remembered selection back at 1, and an edit control that owns the dialogs.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "editctl/base/FrameUi.h"
#include "editctl/base/LibraryModes.h"
#include "editctl/base/OmlTemplates.h"
#include "editctl/base/UiLanguage.h"
#include "editctl/phrases/PhraseStore.h"
#include "editctl/window/EditBase.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/EditProc.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/profile/AppProfile.h"
#include "platform/text/Encoding.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/ScriptedMessageBoxPresenter.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"
#include "tests/support/StartedLibraries.h"

namespace phrase_test {

namespace fs = std::filesystem;

inline std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// An item document whose body holds the paragraphs given as markup.
inline xml::Document Item(const std::string& paragraphs) {
  xml::Document doc;
  doc.setPreserveWhiteSpace(true);  // a paragraph of one space is content
  EXPECT_TRUE(doc.loadXML("<OrvaneDocument><head/><body>" + paragraphs + "</body></OrvaneDocument>"));
  return doc;
}

// The paragraphs of a document's body as markup, joined by '|'.
inline std::string Paragraphs(const xml::Document& doc) {
  std::string out;
  if (doc.isNull()) return "<null>";
  for (const xml::Node& p : doc.selectNodes(std::string_view("//body/p"))) {
    if (!out.empty()) out += '|';
    out += text::Utf16ToUtf8(p.xml());
  }
  return out;
}

class PhraseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetJapaneseUiOverride(true);
    folder_ =
        fs::path(SAYVANE_TEST_OUTPUT_DIR) / "phrases" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    WriteBytes(folder_ / "resource.xml", "<resource><message id=\"Other\">x</message></resource>");
    ASSERT_TRUE(resources_.load((folder_ / "resource.xml").string()));
    Qlt_SetResourceXml(&resources_);
    PhraseStore().Discard();
    RememberSelection(1);
  }
  void TearDown() override {
    PhraseStore().Discard();
    Qlt_SetResourceXml(nullptr);
    if (control_ != nullptr) DestroyWindow(control_);
    SetJapaneseUiOverride(std::nullopt);
  }

  fs::path StorePath() const { return folder_ / kPhraseStoreFileName; }

  static void RememberSelection(int number) {
    profile::CProfileScope scope(FrameUi().profile);
    FrameUi().profile.WriteProfileInt(u"Settings\\PhraseInsert", u"SelectIndex", number);
  }
  static int RememberedSelection() {
    profile::CProfileScope scope(FrameUi().profile);
    return static_cast<int>(FrameUi().profile.GetProfileInt(u"Settings\\PhraseInsert", u"SelectIndex", -1));
  }

  // A loaded store whose first phrases hold the given paragraphs.
  void LoadStore(const std::vector<std::string>& phrases = {}) {
    ASSERT_TRUE(PhraseStore().Load());
    for (std::size_t i = 0; i < phrases.size(); ++i) {
      ASSERT_TRUE(PhraseStore().SetItemContents(static_cast<int>(i), Item(phrases[i])));
    }
  }

  std::string StoredParagraphs(int index) const { return Paragraphs(PhraseStore().GetItemContents(index)); }

  // An edit control (the dialogs' owner) holding the paragraphs, caret at the start.
  void MakeControl(const std::string& paragraphs) {
    control_ =
        CreateWindowExW(0, kEditControlClassName, u"", WS_VISIBLE, 0, 0, 400, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(control_, nullptr);
    c_ = GetEditControl(control_);
    ASSERT_NE(c_, nullptr);
    xml::Document doc = Item(paragraphs);
    const xml::Node node = doc.asNode();
    ASSERT_EQ(SendMessageW(control_, QLM_LOADDOCUMENT, 0, reinterpret_cast<LPARAM>(&node)), 1);
  }
  // Selects the "abc" of a control holding "<p>abc</p>".
  void SelectAbc() {
    SendMessageW(control_, EM_SETSEL, MAKEWPARAM(0, 3), MAKELPARAM(0, 0));
    ASSERT_TRUE(c_->HasSelection());
  }
  // The control's document as its body paragraphs.
  std::string ControlParagraphs() const {
    xml::Document doc;
    EXPECT_NE(SendMessageW(control_, QLM_SAVEDOCUMENT, 0, reinterpret_cast<LPARAM>(&doc)), 0);
    return Paragraphs(doc);
  }

  std::vector<std::u16string> BoxTexts() const {
    std::vector<std::u16string> out;
    for (const ui::MessageBoxRequest& r : boxes_.Asked()) out.push_back(r.text);
    return out;
  }

  fs::path folder_;
  xml::Document resources_;
  HWND control_ = nullptr;
  CEditCtrl* c_ = nullptr;
  ui::ScriptedDialogPresenter dialogs_;
  ui::ScopedDialogPresenter dialogScope_{dialogs_};
  ui::ScriptedMessageBoxPresenter boxes_;
  ui::ScopedMessageBoxPresenter boxScope_{boxes_};
};

}  // namespace phrase_test
