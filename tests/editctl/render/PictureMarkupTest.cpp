// Pictures in documents, through the library's own start: the speech library and the
// edit-control library attached on a folder of the suite's own, documents holding `img`
// elements loaded into an edit control and written back as a user's save writes them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "editctl/frame/LibraryInitialize.h"
#include "editctl/frame/QuorletLibrary.h"
#include "editctl/render/PictureMarkup.h"
#include "platform/screenreader/ScreenReader.h"
#include "platform/text/Encoding.h"
#include "platform/xml/Document.h"
#include "speech/SpeechLibrary.h"

namespace {

namespace fs = std::filesystem;

// The libraries started once for the suite, as a host starts them.
class PictureLibrary : public ::testing::Environment {
 public:
  void SetUp() override {
    folder_ = fs::path(SAYVANE_TEST_OUTPUT_DIR) / "picturemarkup";
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    const fs::path shipped = SAYVANE_SPEECH_DATA_DIR;
    fs::copy(shipped / "ReadSettings", folder_ / "ReadSettings", fs::copy_options::recursive);
    fs::copy_file(shipped / "HighlightSplitPars.txt", folder_ / "HighlightSplitPars.txt");
    setenv(screenreader::kBackendVariable, "record", 1);
    ASSERT_TRUE(OrvaneTalkerAttachAt(folder_));
    ASSERT_TRUE(QuorletAttachAt(folder_));
    ASSERT_NE(Qlt_Initialize(), kQltInitializeFailed);
    OrvaneVXR_SetReturnReadMode(0, 0);  // readings without the spoken line end
  }
  void TearDown() override {
    QuorletDetach();
    OrvaneTalkerDetach();
    unsetenv(screenreader::kBackendVariable);
    fs::remove_all(folder_);
  }

 private:
  fs::path folder_;
};

const auto* const kLibrary = ::testing::AddGlobalTestEnvironment(new PictureLibrary);

TEST(PictureReadingText, ReadingMarkupGivesItsReadingAndItsElementInANewDocument) {
  xml::Document document = xml::Document::null();
  xml::Node element;
  std::u16string text = u"stale";
  ASSERT_TRUE(ReadMarkupToText(u"<p type=\"image\">cat <span voice=\"2\">and dog</span></p>", &document, &element,
                               &text));
  ASSERT_FALSE(document.isNull());
  ASSERT_FALSE(element.isNull());
  EXPECT_EQ(element.parentNode().nodeName(), u"body");
  EXPECT_EQ(element.getAttribute(std::string_view("type")), u"image");
  EXPECT_EQ(text::Utf16ToUtf8(text), "cat and dog");

  // No markup: a document all the same, no element, no text.
  text = u"stale";
  ASSERT_TRUE(ReadMarkupToText(u"", &document, &element, &text));
  EXPECT_TRUE(element.isNull());
  EXPECT_TRUE(text.empty());

  // Markup that does not parse: false, and the text emptied first.
  text = u"stale";
  EXPECT_FALSE(ReadMarkupToText(u"<p>unclosed", nullptr, nullptr, &text));
  EXPECT_TRUE(text.empty());
}

}  // namespace
