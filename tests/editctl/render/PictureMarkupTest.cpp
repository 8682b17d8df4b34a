// Pictures in documents, through the library's own start: the speech library and the
// edit-control library attached on a folder of the suite's own, documents holding `img`
// elements loaded into an edit control and written back as a user's save writes them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "editctl/base/Base64.h"
#include "editctl/base/OmlTemplates.h"
#include "editctl/base/UiLanguage.h"
#include "editctl/library/LibraryInitialize.h"
#include "editctl/library/QuorletLibrary.h"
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
#include "tests/support/StartedLibraries.h"

namespace {

namespace fs = std::filesystem;

// The libraries started once for the suite, as a host starts them; readings without the
// spoken line end.
class PictureLibrary : public test_support::StartedLibraries {
 public:
  PictureLibrary() : StartedLibraries("picturemarkup") {}
  void SetUp() override {
    StartedLibraries::SetUp();
    OrvaneVXR_SetReturnReadMode(0, 0);
  }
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

// Restores markup version 2.6 on every way out.
struct MarkupVersion {
  explicit MarkupVersion(int version) { Qlt_SetCurrentOmlVersion(version); }
  ~MarkupVersion() { Qlt_SetCurrentOmlVersion(260); }
};

TEST_F(PictureDocuments, SizesReadAndWrittenInEitherMarkupVersion) {
  struct Case {
    const char* name;
    int version;
    int width, height;     // of the picture, in pixels
    std::string attributes;
    int displayWidth, displayHeight;
    const char* writtenWidth;
    const char* writtenHeight;
  };
  const Case cases[] = {
      {"millimetres", 260, 120, 90, "width=\"31.75mm\" height=\"23.8125mm\"", 120, 90, "31.75mm", "23.8125mm"},
      {"older version", 250, 120, 90, "width=\"42.33333mm\" height=\"31.75mm\"", 120, 90, "42.33333mm", "31.75mm"},
      // A size the user has not changed is written as the file gave it, or not at all.
      {"no unit", 260, 200, 100, "width=\"100\"", 100, 50, "100", ""},
      {"px", 260, 200, 100, "width=\"100px\"", 100, 50, "100px", ""},
      {"space before mm", 260, 200, 100, "width=\"100 mm\"", 100, 50, "100 mm", ""},
      {"pixels in the older version", 250, 200, 100, "width=\"100\"", 75, 38, "100", ""},
      {"no size: whole inches", 260, 150, 100, "", 96, 64, "", ""},
      {"no size, under an inch: natural", 260, 80, 40, "", 80, 40, "", ""},
      {"no size, tall: within 200 mm", 260, 100, 5000, "", 15, 750, "", ""},
      {"0mm", 260, 300, 150, "width=\"0mm\" height=\"5mm\"", 15, 8, "0mm", "5mm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MarkupVersion version(c.version);
    LoadFile("<p><img " + c.attributes + ">" + Base64(Encoded(c.width, c.height)) + "</img></p>");
    const CPictureData* picture = PictureAt(0, 0);
    ASSERT_NE(picture, nullptr) << Problems();
    EXPECT_EQ(picture->m_nWidth, c.displayWidth);
    EXPECT_EQ(picture->m_nHeight, c.displayHeight);
    EXPECT_EQ(picture->m_nOrgWidth, c.width);
    EXPECT_TRUE(picture->m_bKeepAspect);
    const std::vector<xml::Node> images = Pictures(SaveTwice());
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(Utf8(images[0].getAttribute(std::string_view("width"))), c.writtenWidth);
    EXPECT_EQ(Utf8(images[0].getAttribute(std::string_view("height"))), c.writtenHeight);
  }
}

TEST_F(PictureDocuments, AlignmentAndReadingTexts) {
  const std::string png = Base64(Encoded(8, 8));
  LoadFile("<p><img align=\"Left\">" + png + "</img></p><p><img align=\"left\" read_text=\"%a{clip.wav}&gt;\">" +
           png + "</img></p><p><img read_oml=\"&lt;p&gt;dog&lt;/p&gt;\" read_text=\"x\">" + png + "</img></p>");
  const CPictureData* first = PictureAt(0, 0);
  const CPictureData* second = PictureAt(1, 0);
  const CPictureData* third = PictureAt(2, 0);
  ASSERT_TRUE(first != nullptr && second != nullptr && third != nullptr) << Problems();
  EXPECT_EQ(first->m_nAlign, kAlignMiddle) << "the words are compared exactly";
  EXPECT_EQ(second->m_nAlign, kAlignLeft);
  EXPECT_EQ(Utf8(second->m_bstrReadText), "%a{clip.wav}");
  EXPECT_EQ(Utf8(third->m_bstrReadOml), "<p type=\"image\">dog</p>");

  // The reading text follows the reading markup when written; a reading text alone is
  // written as it was read, without markup made up for it.
  const std::vector<xml::Node> images = Pictures(SaveTwice());
  ASSERT_EQ(images.size(), 3u);
  EXPECT_EQ(Utf8(images[2].getAttribute(std::string_view("read_text"))), "dog");
  EXPECT_EQ(Utf8(images[1].getAttribute(std::string_view("read_text"))), "%a{clip.wav}");
  EXPECT_FALSE(images[1].hasAttribute(std::string_view("read_oml")));

  // Reading marks of the speech library are shown as angle brackets, meeting ones joined.
  EXPECT_EQ(Utf8(WithVisibleReadingMarks(u"\u0007a\u0007\u0007b\u0007")), "<a\uFF3Fb>");
}

TEST_F(PictureDocuments, SourcesAreReadOnlyInsideTheDocumentsFolder) {
  const Bytes png = Encoded(16, 12);
  std::ofstream(folder_ / "sub" / "inside.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                                        static_cast<std::streamsize>(png.size()));
  std::ofstream(folder_ / "outside.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                                 static_cast<std::streamsize>(png.size()));
  LoadFile(
      "<p><img src=\"inside.png\"/><img src=\"/etc/passwd\"/><img src=\"../../x.png\"/>"
      "<img src=\"../outside.png\"/><img filename=\"inside.png\"/><img src=\"data:image/png;base64," +
      Base64(png) + "\"/></p>");
  for (int i = 0; i < 6; ++i) ASSERT_NE(PictureAt(0, i), nullptr) << i << Problems();
  EXPECT_EQ(PictureAt(0, 0)->m_data, png);
  EXPECT_EQ(PictureAt(0, 0)->m_pszFileName, "inside.png");
  EXPECT_EQ(PictureAt(0, 4)->m_data, png) << "filename is found in the document's folder, not the working one";
  EXPECT_EQ(PictureAt(0, 5)->m_data, png);
  for (int i : {1, 2, 3}) {
    EXPECT_TRUE(PictureAt(0, i)->m_data.empty()) << i;
    EXPECT_FALSE(PictureAt(0, i)->m_keptSource.empty()) << i;
  }
  const std::string problems = Problems();
  for (const char* refused : {"/etc/passwd", "../../x.png", "../outside.png"}) {
    EXPECT_NE(problems.find(refused), std::string::npos) << refused << "\n" << problems;
  }

  const std::vector<xml::Node> images = Pictures(SaveTwice());
  ASSERT_EQ(images.size(), 6u);
  EXPECT_EQ(Base64DecodeToGlobal(images[0].text()), png);
  EXPECT_FALSE(images[0].hasAttribute(std::string_view("src")));
  EXPECT_EQ(Utf8(images[1].getAttribute(std::string_view("src"))), "/etc/passwd");
  EXPECT_EQ(Utf8(images[2].getAttribute(std::string_view("src"))), "../../x.png");
  EXPECT_TRUE(images[1].text().empty());
  EXPECT_EQ(Base64DecodeToGlobal(images[5].text()), png);

  // A document that was not read from a file has no folder: nothing is read.
  Load("<p><img src=\"" + (folder_ / "sub" / "inside.png").string() + "\"/></p>");
  ASSERT_NE(PictureAt(0, 0), nullptr);
  EXPECT_TRUE(PictureAt(0, 0)->m_data.empty());
  EXPECT_NE(Problems().find("no folder"), std::string::npos) << Problems();
}

TEST_F(PictureDocuments, BackupsKeepTheBytesAndReadingMarkupOmitsThem) {
  const Bytes png = Encoded(10, 10);
  LoadFile("<p><img>" + Base64(png) + "</img></p>");
  EXPECT_EQ(Base64DecodeToGlobal(Pictures(Save(true))[0].text()), png);
  xml::Document reading = xml::Document::null();
  ASSERT_EQ(ExportDocument(*c_, &reading, kRangeDocumentForReading, false), 1);
  ASSERT_EQ(Pictures(reading).size(), 1u);
  EXPECT_TRUE(Pictures(reading)[0].text().empty());
}

TEST_F(PictureDocuments, AnImageWithoutBytesIsWrittenAsPng) {
  LoadFile("<p><img>" + Base64(Encoded(10, 10)) + "</img></p>");
  CPictureData* picture = PictureAt(0, 0);
  ASSERT_NE(picture, nullptr);
  picture->m_data.clear();  // as a conversion leaves it
  const std::vector<xml::Node> images = Pictures(Save());
  const Bytes written = Base64DecodeToGlobal(images[0].text());
  IKFileInfo info;
  ASSERT_TRUE(IKFileTypeMem(written, &info));
  EXPECT_EQ(info.type, IK_TYPE_PNG);
  EXPECT_EQ(info.width, 10);
}

TEST_F(PictureDocuments, AnimationsAndLayersSurviveTwoSaves) {
  const std::string small = Base64(Encoded(20, 10));
  LoadFile("<p><img type=\"animation\" width=\"5.29167mm\" height=\"2.64583mm\">" + small + "<img>" + small +
           "</img><img>" + Base64(Encoded(20, 10, true)) + "<img>" + small + "</img></img></img>"
           "<img type=\"layer\">" + small + "<layer name=\"a\"><shape/></layer><layer name=\"b\"/></img></p>");
  const CPictureData* animation = PictureAt(0, 0);
  const CPictureData* layered = PictureAt(0, 1);
  ASSERT_TRUE(animation != nullptr && layered != nullptr) << Problems();
  ASSERT_EQ(animation->m_frames.GetCount(), 2);
  EXPECT_EQ(animation->m_frames.GetAt(1)->m_nKind, kPictureKindJpeg);
  EXPECT_EQ(animation->m_frames.GetAt(1)->m_frames.GetCount(), 0) << "a frame has no frames";
  EXPECT_EQ(layered->m_layers.size(), 2u);
  const std::vector<xml::Node> images = Pictures(SaveTwice());
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(Utf8(images[0].getAttribute(std::string_view("type"))), "animation");
  EXPECT_EQ(images[0].selectNodes(std::string_view("img")).length(), 2u);
  EXPECT_EQ(Utf8(images[1].getAttribute(std::string_view("type"))), "layer");
  EXPECT_EQ(images[1].selectNodes(std::string_view("layer")).length(), 2u);
  EXPECT_TRUE(images[1].selectSingleNode(std::string_view("layer/shape")));
}

TEST_F(PictureDocuments, LargeAnimationsAreReducedAfterOneMessage) {
  const std::string large = Base64(Encoded(1200, 900));
  const std::string document = "<p><img>" + large + "<img>" + large + "</img></img></p>";
  boxes_.Answer(IDOK);
  SetJapaneseUiOverride(true);
  LoadFile(document);
  SetJapaneseUiOverride(std::nullopt);
  ASSERT_EQ(boxes_.Asked().size(), 1u);
  EXPECT_NE(Utf8(boxes_.Asked()[0].text).find("(1200x900)は、1000x750"), std::string::npos);
  const CPictureData* animation = PictureAt(0, 0);
  ASSERT_NE(animation, nullptr);
  EXPECT_EQ(animation->m_nOrgWidth, 1000);
  EXPECT_EQ(animation->m_nOrgHeight, 750);
  EXPECT_EQ(animation->m_nKind, kPictureKindJpeg);
  EXPECT_EQ(animation->m_frames.GetAt(0)->m_nOrgWidth, 1000);

  // "disable" in the settings: no message, the same reduction.
  QuorletProfile().WriteProfileString(u"Settings", u"AnimetionResizeCheck", u"disable");
  LoadFile(document);
  QuorletProfile().WriteProfileString(u"Settings", u"AnimetionResizeCheck", u"");
  EXPECT_EQ(boxes_.Asked().size(), 1u);
  ASSERT_NE(PictureAt(0, 0), nullptr);
  EXPECT_EQ(PictureAt(0, 0)->m_nOrgWidth, 1000);
}

}  // namespace
