// Pictures in documents, through the library's own start: the speech library and the
// edit-control library attached on a folder of the suite's own, documents holding `img`
// elements loaded into an edit control and written back as a user's save writes them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "editctl/frame/Base64.h"
#include "editctl/frame/LibraryInitialize.h"
#include "editctl/frame/OmlTemplates.h"
#include "editctl/frame/QuorletLibrary.h"
#include "editctl/markup/LoadProblem.h"
#include "editctl/markup/NodeWriter.h"
#include "editctl/render/PictureData.h"
#include "editctl/render/PictureMarkup.h"
#include "editctl/window/DocumentIO.h"
#include "platform/imagekit/ImageKit.h"
#include "platform/screenreader/ScreenReader.h"
#include "platform/text/Encoding.h"
#include "platform/ui/ScriptedMessageBoxPresenter.h"
#include "platform/xml/Document.h"
#include "speech/SpeechLibrary.h"
#include "tests/editctl/window/EditControlFixture.h"
#include "tests/support/MetafileBytes.h"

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

using Bytes = std::vector<std::uint8_t>;

std::string Utf8(std::u16string_view text) { return text::Utf16ToUtf8(text); }

// A white picture of the size written as PNG (or JPEG) by the kit, at 96 dpi.
Bytes Encoded(int width, int height, bool jpeg = false, IKImageFormat format = IK_FORMAT_RGB24) {
  IKImagePtr image(IKCreateImage(width, height, format));
  Bytes bytes;
  EXPECT_TRUE(jpeg ? IKJpegFileSaveMem(image.get(), 90, &bytes) : IKPngFileSaveMem(image.get(), &bytes));
  return bytes;
}

// A one-pixel GIF, byte by byte (Qt writes no GIF).
Bytes SmallGif() {
  const unsigned char gif[] = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0,
                               '!', 0xF9, 4, 1, 0, 0, 0, 0, ',', 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 'D', 1, 0, ';'};
  return Bytes(std::begin(gif), std::end(gif));
}

std::string Base64(const Bytes& bytes) {
  std::string text = Base64EncodeA(bytes, 80);
  std::erase(text, '\r');
  return text;
}

// Documents in a folder of their own, loaded into a control from their file (so that
// they have a folder) and written back as the host's save writes them.
class PictureDocuments : public EditControlFixture {
 protected:
  void SetUp() override {
    EditControlFixture::SetUp();
    folder_ = fs::path(SAYVANE_TEST_OUTPUT_DIR) / "picturedocs" /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "sub");
  }
  void TearDown() override {
    EXPECT_TRUE(boxes_.Failures().empty()) << boxes_.Failures().front();
    EditControlFixture::TearDown();
  }

  // Writes the document file holding the paragraphs, loads it into the control.
  void LoadFile(const std::string& paragraphs, const std::string& name = "sub/doc.oml") {
    const fs::path path = folder_ / name;
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><OrvaneDocument><head/><body>" << paragraphs
        << "</body></OrvaneDocument>";
    LoadPath(path);
  }
  void LoadPath(const fs::path& path) {
    xml::Document doc;
    ASSERT_TRUE(doc.load(path.string()));
    const xml::Node node = doc.asNode();
    ASSERT_EQ(SendMessageW(control_, QLM_LOADDOCUMENT, 0, reinterpret_cast<LPARAM>(&node)), 1);
  }
  // The control's document as the host saves it (backup: as a backup copy).
  xml::Document Save(bool backup = false) {
    xml::Document doc;
    EXPECT_EQ(SendMessageW(control_, QLM_SAVEDOCUMENT, backup ? 1 : 0, reinterpret_cast<LPARAM>(&doc)), 1);
    return doc;
  }
  // Saves, reloads what was saved from a file beside the first and saves again; the two
  // saves must be the same. The first save.
  xml::Document SaveTwice() {
    xml::Document first = Save();
    const fs::path path = folder_ / "sub" / "saved.oml";
    first.save(path.string());
    LoadPath(path);
    const xml::Document second = Save();
    EXPECT_EQ(Utf8(Body(first).xml()), Utf8(Body(second).xml()));
    return first;
  }
  static xml::Node Body(const xml::Document& doc) { return doc.selectSingleNode(std::string_view("//body")); }
  static std::vector<xml::Node> Pictures(const xml::Document& doc) {
    std::vector<xml::Node> out;
    for (const xml::Node& n : doc.selectNodes(std::string_view("//body/p/img"))) out.push_back(n);
    return out;
  }
  CPictureData* PictureAt(int line, int flat) {
    CCharNode* node = Node(line, flat);
    return node != nullptr ? dynamic_cast<CPictureData*>(node->Picture()) : nullptr;
  }
  std::string Problems() {
    std::string out;
    for (const LoadProblem& p : LastLoadProblems(*c_)) out += p.element + ": " + p.what + "\n";
    return out;
  }

  fs::path folder_;
  ui::ScriptedMessageBoxPresenter boxes_;
  ui::ScopedMessageBoxPresenter useBoxes_{boxes_};
};

TEST_F(PictureDocuments, EmbeddedPicturesOfEveryFormatSurviveTwoSaves) {
  struct Case {
    const char* name;
    Bytes bytes;
    int kind;
    bool decoded;
  };
  const Case cases[] = {
      {"png", Encoded(120, 90), kPictureKindPng, true},
      {"jpeg", Encoded(40, 30, true), kPictureKindJpeg, true},
      {"gif", SmallGif(), kPictureKindGif, true},
      {"emf", test_support::SmallEmf(), kPictureKindEmf, true},
      {"unknown", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e', 0, 1, 2, 0xFF}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadFile("<p>a<img align=\"bottom\" filename=\"x." + std::string(c.name) +
             "\" width=\"31.75mm\" height=\"23.8125mm\" alt=\"alt\" title=\"t\" image_index=\"2\">" + Base64(c.bytes) +
             "</img>b</p>");
    const CPictureData* picture = PictureAt(0, 1);
    ASSERT_NE(picture, nullptr) << Problems();
    EXPECT_EQ(picture->m_nKind, c.kind);
    EXPECT_EQ(picture->m_image != nullptr, c.decoded);
    EXPECT_EQ(picture->m_data, c.bytes);
    EXPECT_EQ(Problems().empty(), c.decoded) << Problems();
    const xml::Document saved = SaveTwice();
    const std::vector<xml::Node> images = Pictures(saved);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(Base64DecodeToGlobal(images[0].text()), c.bytes);
    for (const char* attribute : {"align", "filename", "width", "height", "alt", "title", "image_index"}) {
      EXPECT_TRUE(images[0].hasAttribute(std::string_view(attribute))) << attribute;
    }
    EXPECT_EQ(Utf8(images[0].getAttribute(std::string_view("align"))), "bottom");
    EXPECT_EQ(Utf8(images[0].getAttribute(std::string_view("width"))), "31.75mm");
    EXPECT_EQ(Utf8(images[0].getAttribute(std::string_view("height"))), "23.8125mm");
  }
}

}  // namespace
