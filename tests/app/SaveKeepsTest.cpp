// What a save keeps: a document opened and saved as the program does (the document
// object with a real edit control) is written back with every character, style and
// element as it was read, and a second save writes the same bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/OrvaneEd2Doc.h"
#include "editctl/base/UiLanguage.h"
#include "platform/profile/AppProfile.h"
#include "platform/text/Encoding.h"
#include "platform/ui/ScriptedMessageBoxPresenter.h"
#include "tests/editctl/window/EditControlFixture.h"
#include "tests/support/StartedLibraries.h"

namespace {

namespace fs = std::filesystem;

const auto* const kLibrary = ::testing::AddGlobalTestEnvironment(new test_support::StartedLibraries("app-save-keeps"));

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

struct View : DocumentViewLink {
  HWND control = nullptr;
  HWND EditControl() const override { return control; }
  void KillEditTimers() override {}
  void OnDocumentLoaded() override {}
};

class SaveKeepsTest : public EditControlFixture {
 protected:
  void SetUp() override {
    EditControlFixture::SetUp();
    folder_ = fs::path(SAYVANE_TEST_OUTPUT_DIR) / "app-save-keeps" /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    profile_.UseIniFile((folder_ / "Sayvane.ini").u16string());
    view_.control = control_;
    doc_ = std::make_unique<COrvaneEd2Doc>(profile_);
    doc_->SetView(&view_);
  }
  void TearDown() override {
    doc_.reset();
    EXPECT_TRUE(boxes_.Failures().empty());
    EditControlFixture::TearDown();
  }

  // Writes bytes as a document file; its path.
  std::string Place(const std::string& name, const std::string& bytes) {
    const fs::path path = folder_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
  // A version 2.6 document in UTF-8 with these paragraphs and an internal subset.
  static std::string Document(const std::string& paragraphs, const std::string& subset = {}) {
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    if (!subset.empty()) s += "<!DOCTYPE OrvaneDocument [" + subset + "]>\n";
    return s + "<OrvaneDocument version=\"2.6\"><head/><body>" + paragraphs + "</body></OrvaneDocument>\n";
  }

  // Saves the open document as after an edit: the control writes its lines back.
  void Save() {
    SendMessageW(control_, EM_SETMODIFY, TRUE, 0);
    doc_->SetModifiedFlag();
    EXPECT_TRUE(doc_->DoFileSave());
  }

  // Opens the file, saves it, reopens and saves again: the second save writes the bytes
  // of the first. The first save's file text.
  std::string SaveTwice(const std::string& path) {
    EXPECT_TRUE(doc_->OpenDocument(path));
    Save();
    EXPECT_TRUE(doc_->CloseDocument());
    const std::string first = ReadFile(path);
    EXPECT_TRUE(doc_->OpenDocument(path)) << first;
    Save();
    EXPECT_EQ(ReadFile(path), first) << "write, reload, write is a fixed point";
    EXPECT_TRUE(doc_->CloseDocument());
    return first;
  }

  fs::path folder_;
  profile::AppProfile profile_;
  View view_;
  std::unique_ptr<COrvaneEd2Doc> doc_;
  ui::ScriptedMessageBoxPresenter boxes_;
  ui::ScopedMessageBoxPresenter boxScope_{boxes_};
};

struct Kept {
  const char* name;
  const char* paragraph;  // a `p` as read
  const char* saved;      // as saved (the paragraph itself when empty)
};

const Kept kKept[] = {
    {"bold accented letters", "<p><b>é ü ß ç À ā č</b></p>", ""},
    {"italic accented letters", "<p><i>déjà</i> vu</p>", ""},
    {"bold italic accented letters", "<p><i><b>Ça</b></i></p>", ""},
    {"bold words with their space", "<p><b>ab cd</b></p>", ""},
    {"a bold accented letter in a formula", "<p><mblock><munit bold=\"1\">é</munit><munit>x</munit></mblock></p>", ""},
    {"bold Greek, CJK and digits", "<p><b>α数7</b></p>", ""},
    {"a backslash in a TeX run", "<p><tex>\\alpha</tex></p>", ""},
    {"a backslash and a yen sign are two characters", "<p>C:\\dir ¥5</p>", "<p>C:\\dir <char entity=\"1\">yen</char>5</p>"},
    {"a yen sign by name", "<p>a<char entity=\"1\">yen</char>b</p>", ""},
    {"a long pause between words", "<p>a<pause type=\"long\"/>b</p>",
     "<p>a<tex><char pause=\"long\">HalfSpace</char></tex>b</p>"},
    {"a long pause in a formula", "<p><mblock><munit>x</munit><tex><char pause=\"long\">HalfSpace</char></tex><munit>y</munit></mblock></p>", ""},
    {"one underlined unit of a formula", "<p><mblock><munit>a</munit><munit underline=\"1\">b</munit><munit>c</munit></mblock></p>", ""},
    {"one struck unit of a formula", "<p><mblock><munit strike=\"1\">a</munit><munit>b</munit></mblock></p>", ""},
    {"a TeX run typed in mathematics", "<p>a<tex mode=\"math\">\\alpha</tex></p>", "<p>a<mblock><tex>\\alpha</tex></mblock></p>"},
    {"an underlined formula", "<p>x<u><mblock><munit>a</munit><munit>b</munit></mblock></u></p>", ""},
};

TEST_F(SaveKeepsTest, SavingKeepsCharactersAndTheirStyles) {
  for (const Kept& k : kKept) {
    SCOPED_TRACE(k.name);
    const std::string saved = SaveTwice(Place("kept.oml", Document(k.paragraph)));
    const std::string expected = k.saved[0] != '\0' ? k.saved : k.paragraph;
    EXPECT_NE(saved.find(expected), std::string::npos) << saved;
  }
}

// A document in Shift_JIS showed its backslash byte as a yen sign: it stays a yen sign.
TEST_F(SaveKeepsTest, AShiftJisDocumentKeepsItsBackslashesAsYenSigns) {
  const std::string path = Place("old.oml",
                                 "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n"
                                 "<OrvaneDocument version=\"2.6\"><head><title>C:\\old</title></head><body>"
                                 "<p>\\100<tex>\\alpha</tex></p><p><mblock><munit>x</munit></mblock></p>"
                                 "</body></OrvaneDocument>\n");
  const std::string saved = SaveTwice(path);
  EXPECT_NE(saved.find("<p><char entity=\"1\">yen</char>100<tex><char entity=\"1\">yen</char>alpha</tex></p>"),
            std::string::npos)
      << saved;
  EXPECT_NE(saved.find(">C:\\old</title>"), std::string::npos) << "not paragraph text: " << saved;
}

// The document's own entities give their text; the symbol entities stay symbols.
TEST_F(SaveKeepsTest, DeclaredEntitiesKeepTheirText) {
  const std::string path = Place("entities.oml", Document("<p>&co; &amp; <b>&co;</b>&alpha;<a href=\"&site;/x?a=1&amp;b=2\">&co;</a></p>",
                                                          "<!ENTITY co \"Brisvale &#x00E9;dition\">"
                                                          "<!ENTITY alpha \"&#x03B1;\">"
                                                          "<!ENTITY site \"https://brisvale.example\">"));
  const std::string saved = SaveTwice(path);
  EXPECT_NE(saved.find("<p>Brisvale édition &amp; <b>Brisvale édition</b>α"
                       "<a href=\"https://brisvale.example/x?a=1&amp;b=2\">Brisvale édition</a></p>"),
            std::string::npos)
      << saved;
}

// Entities that expand far beyond the document open: one that fits is read whole, one
// past the document's allowance is cut and reported, and a real loop is still refused.
TEST_F(SaveKeepsTest, LargeEntitiesAreReadOrCutNeverAFailedOpen) {
  const std::string chunk(300, 'x');
  std::string ten;
  for (int i = 0; i < 10; ++i) ten += "&chunk;";
  const std::string path =
      Place("big.oml", Document("<p>&ten;</p>", "<!ENTITY chunk \"" + chunk + "\"><!ENTITY ten \"" + ten + "\">"));
  ASSERT_TRUE(doc_->OpenDocument(path));
  Save();
  ASSERT_TRUE(doc_->CloseDocument());
  std::string all;
  for (int i = 0; i < 10; ++i) all += chunk;
  EXPECT_NE(ReadFile(path).find("<p>" + all + "</p>"), std::string::npos);

  // 1000 times 1000 times 1000 bytes: far past the allowance.
  std::string thousand;
  for (int i = 0; i < 1000; ++i) thousand += "&kilo;";
  std::string subset =
      "<!ENTITY kilo \"" + std::string(1000, 'y') + "\"><!ENTITY mega \"" + thousand + "\"><!ENTITY big \"";
  for (int i = 0; i < 1000; ++i) subset += "&mega;";
  subset += "\">";
  const std::string huge = Place("huge.oml", Document("<p>a&big;b</p><p>&kilo;</p>", subset));
  boxes_.Answer(IDOK);
  ASSERT_TRUE(doc_->OpenDocument(huge));
  ASSERT_EQ(boxes_.Asked().size(), 1u) << "the cut is told";
  EXPECT_NE(boxes_.Asked()[0].text.find(u"huge.oml"), std::u16string::npos);
  const std::string shown = text::Utf16ToUtf8(doc_->Dom().xml());
  EXPECT_NE(shown.find("<p>ab</p>"), std::string::npos) << "cut";
  EXPECT_NE(shown.find("<p>" + std::string(1000, 'y') + "</p>"), std::string::npos) << "the small entity is read";
  ASSERT_TRUE(doc_->CloseDocument());

  const std::string loop = Place("loop.oml", Document("<p>&ping;</p>", "<!ENTITY ping \"a&pong;\"><!ENTITY pong \"&ping;\">"));
  boxes_.Answer(IDOK);
  EXPECT_FALSE(doc_->OpenDocument(loop));
}

}  // namespace
