// Picture references of whole documents: relative sources made absolute and back, on
// real folders; picture files embedded as Base64 only from the document's own folder
// tree; and what is written survives a save and reload unchanged.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "editctl/base/Base64.h"
#include "editctl/markup/PicturePaths.h"
#include "platform/text/Encoding.h"
#include "platform/xml/Dom.h"
#include "tests/support/FileBytes.h"

namespace {

namespace fs = std::filesystem;

// A 1 x 1 PNG picture.
const std::vector<std::uint8_t> kPng = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00,
    0x0D, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0xF0, 0x1F, 0x00, 0x05, 0x00, 0x01, 0xFF,
    0x89, 0x99, 0x3D, 0x1D, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

// An OML document whose body holds the given paragraphs.
xml::Document MakeDocument(const std::string& body) {
  xml::Document doc;
  const std::string markup = "<?xml version='1.0'?><OrvaneDocument version='2.6'><head/><body>" + body +
                             "</body></OrvaneDocument>";
  EXPECT_TRUE(doc.loadXML(markup)) << markup;
  return doc;
}

std::string Src(const xml::Document& doc, const std::string& id) {
  const xml::Node picture = doc.selectSingleNode(std::string_view("//img[@id='" + id + "']"));
  EXPECT_FALSE(picture.isNull()) << id;
  return text::Utf16ToUtf8(picture.getAttribute(std::string_view("src")));
}
std::string Text(const xml::Document& doc, const std::string& id) {
  return text::Utf16ToUtf8(doc.selectSingleNode(std::string_view("//img[@id='" + id + "']")).text());
}

// A fresh folder under the temporary folder, removed with its content at the end.
class TempFolder {
 public:
  explicit TempFolder(const std::string& name)
      : path_(fs::temp_directory_path() / ("sayvane-picturepaths-" + name + "-" + std::to_string(::getpid()))) {
    fs::remove_all(path_);
    fs::create_directories(path_);
    path_ = fs::canonical(path_);
  }
  ~TempFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const fs::path& path() const { return path_; }

  fs::path Write(const std::string& relative, const std::vector<std::uint8_t>& bytes) const {
    const fs::path file = path_ / relative;
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return file;
  }

 private:
  fs::path path_;
};

// Saves doc at path, loads it again, saves it beside and expects the same bytes: the
// reloaded document.
xml::Document SaveReloadSave(const xml::Document& doc, const fs::path& path) {
  doc.save(path.string());
  xml::Document reloaded;
  EXPECT_TRUE(reloaded.load(path.string()));
  const fs::path again = path.string() + ".again";
  reloaded.save(again.string());
  EXPECT_EQ(test_support::ReadBytes(path), test_support::ReadBytes(again));
  fs::remove(again);
  return reloaded;
}

TEST(PicturePaths, NullDocumentAndPathsAreRefused) {
  const xml::Document none = xml::Document::null();
  EXPECT_EQ(Qlt_SetImageAbsolutePath(none, "/docs/a.oml"), 0);
  EXPECT_EQ(Qlt_SetImageRelativePath(none, "/docs/a.oml"), 0);
  EXPECT_EQ(Qlt_ImageToBase64(none), -1);
  EXPECT_EQ(IsSameVolume(nullptr, "/"), 0);
  EXPECT_EQ(IsSameVolume("/", nullptr), 0);
  EXPECT_EQ(IsSameVolume("relative", "/"), 0);
  EXPECT_EQ(IsSameVolume("/", "/"), 1);

  // A document made from text has no path of its own.
  xml::Document doc = MakeDocument("<p><img id='a' src='./b.png'/></p>");
  EXPECT_EQ(Qlt_SetImageAbsolutePath(doc, nullptr), 0);
  EXPECT_EQ(Qlt_SetImageRelativePath(doc, nullptr), 0);
  EXPECT_EQ(Qlt_ImageToBase64(doc), 0);
  EXPECT_EQ(Src(doc, "a"), "./b.png");
}

TEST(SetImageAbsolutePath, RewritesTheRelativeFormsOfParagraphPicturesOnly) {
  struct Case {
    const char* src;
    const char* expected;
  };
  const Case cases[] = {
      {"../pics/b.png", "/home/u/pics/b.png"},     {"..\\pics\\b.png", "/home/u/pics/b.png"},
      {"./img/c.png", "/home/u/docs/img/c.png"},    {".\\img\\c.png", "/home/u/docs/img/c.png"},
      {"./img/../c.png", "/home/u/docs/c.png"},     {"../../../../../x.png", "/x.png"},
      {"b.png", "b.png"},                           {"img/c.png", "img/c.png"},
      {".hidden/c.png", ".hidden/c.png"},           {"/abs/c.png", "/abs/c.png"},
      {"file:///abs/c.png", "file:///abs/c.png"},   {"", ""},
  };
  std::string body;
  int relative = 0;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    body += "<p><img id='" + std::to_string(i) + "' src='" + cases[i].src + "'/></p>";
    if (std::string(cases[i].src) != cases[i].expected) ++relative;
  }
  // Not direct children of a paragraph, or not named `img` exactly: untouched. A
  // picture directly in a table cell's paragraph counts.
  body += "<p><span><img id='span' src='./s.png'/></span><IMG src='./u.png'/></p>"
          "<p><img id='nosrc'/></p>"
          "<table><cell><p>x<img id='cell' src='./t.png'/></p></cell></table>";
  xml::Document doc = MakeDocument(body);

  EXPECT_EQ(Qlt_SetImageAbsolutePath(doc, "/home/u/docs/a.oml"), relative + 1);
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(Src(doc, std::to_string(i)), cases[i].expected) << i;
  EXPECT_EQ(Src(doc, "span"), "./s.png");
  EXPECT_EQ(text::Utf16ToUtf8(doc.selectSingleNode(std::string_view("//IMG/@src")).nodeValue()), "./u.png");
  EXPECT_FALSE(doc.selectSingleNode(std::string_view("//img[@id='nosrc']/@src")));
  EXPECT_EQ(Src(doc, "cell"), "/home/u/docs/t.png");
}

// A path is never cut to the limit: a document path or a result beyond it leaves the
// sources as they are.
TEST(PicturePaths, PathsBeyondTheLimitAreLeftUnchanged) {
  const std::string longFolder = "/" + std::string(kMaxPicturePathLength - 10, 'd');  // 250 characters
  xml::Document doc = MakeDocument("<p><img id='fits' src='./abc.png'/><img id='long' src='./abcdefghij.png'/></p>");
  // "/ddd.../abc.png" is 258 characters, the other 265.
  EXPECT_EQ(Qlt_SetImageAbsolutePath(doc, (longFolder + "/a.oml").c_str()), 1);
  EXPECT_EQ(Src(doc, "fits"), longFolder + "/abc.png");
  EXPECT_EQ(Src(doc, "long"), "./abcdefghij.png");

  // Characters, not bytes: 130 two-byte characters fit.
  std::string wide;
  for (int i = 0; i < 130; ++i) wide += "\xC3\xA9";
  xml::Document accented = MakeDocument("<p><img id='a' src='./" + wide + "'/></p>");
  EXPECT_EQ(Qlt_SetImageAbsolutePath(accented, "/d/a.oml"), 1);
  EXPECT_EQ(Src(accented, "a"), "/d/" + wide);

  xml::Document tooLong = MakeDocument("<p><img id='a' src='./b.png'/><img id='b' src='/d/x.png'/></p>");
  const std::string longDocument = "/" + std::string(kMaxPicturePathLength, 'd') + "/a.oml";
  EXPECT_EQ(Qlt_SetImageAbsolutePath(tooLong, longDocument.c_str()), 0);
  EXPECT_EQ(Qlt_SetImageRelativePath(tooLong, longDocument.c_str()), 0);
  EXPECT_EQ(Src(tooLong, "a"), "./b.png");
  EXPECT_EQ(Src(tooLong, "b"), "/d/x.png");
}

// On real folders: absolute sources on the document's volume become relative, and the
// absolute conversion brings back exactly the same paths. Embedded data stays.
TEST(SetImageRelativePath, RoundTripsWithTheAbsoluteConversionAndKeepsTheContent) {
  const TempFolder root("relative");
  const fs::path below = root.Write("docs/img/c.png", kPng);
  const fs::path beside = root.Write("pics/b.png", kPng);
  const std::string document = (root.path() / "docs" / "a.oml").string();
  const std::string outside = (root.path() / "pics" / "missing" / "d.png").string();  // not there yet
  xml::Document doc = MakeDocument("<p><img id='below' src='" + below.string() + "'/>"
                                   "<img id='beside' src='" + beside.string() + "'>iVBORw0KGgo=</img>"
                                   "<img id='later' src='" + outside + "'/>"
                                   "<img id='bare' src='b.png'/><img id='folder' src='" +
                                   (root.path() / "docs").string() + "'/></p>");

  EXPECT_EQ(Qlt_SetImageRelativePath(doc, document.c_str()), 3);
  EXPECT_EQ(Src(doc, "below"), "./img/c.png");
  EXPECT_EQ(Src(doc, "beside"), "../pics/b.png");
  EXPECT_EQ(Src(doc, "later"), "../pics/missing/d.png");
  EXPECT_EQ(Src(doc, "bare"), "b.png");
  EXPECT_EQ(Src(doc, "folder"), (root.path() / "docs").string());
  EXPECT_EQ(Text(doc, "beside"), "iVBORw0KGgo=");  // never overwritten
  EXPECT_EQ(Text(doc, "below"), "");

  const xml::Document reloaded = SaveReloadSave(doc, document);
  EXPECT_EQ(Qlt_SetImageAbsolutePath(reloaded, nullptr), 3);
  EXPECT_EQ(Src(reloaded, "below"), below.string());
  EXPECT_EQ(Src(reloaded, "beside"), beside.string());
  EXPECT_EQ(Src(reloaded, "later"), outside);
  EXPECT_EQ(Text(reloaded, "beside"), "iVBORw0KGgo=");
}

// A source on another filesystem stays absolute.
TEST(SetImageRelativePath, OtherVolumeStaysAbsolute) {
  const TempFolder root("volume");
  struct stat here {}, proc {};
  if (::stat(root.path().c_str(), &here) != 0 || ::stat("/proc/self", &proc) != 0 || here.st_dev == proc.st_dev) {
    GTEST_SKIP() << "no second filesystem to compare with";
  }
  EXPECT_EQ(IsSameVolume(root.path().c_str(), "/proc/version"), 0);
  EXPECT_EQ(IsSameVolume(root.path().c_str(), (root.path() / "not" / "there.png").c_str()), 1);
  xml::Document doc = MakeDocument("<p><img id='a' src='/proc/version'/></p>");
  EXPECT_EQ(Qlt_SetImageRelativePath(doc, (root.path() / "a.oml").c_str()), 0);
  EXPECT_EQ(Src(doc, "a"), "/proc/version");
}

// Embedding reads only files inside the document's folder tree; everything else stays
// a reference, and the embedded document reloads unchanged.
TEST(ImageToBase64, EmbedsFilesOfTheDocumentsTreeOnly) {
  const TempFolder root("embed");
  root.Write("outside.png", kPng);
  const fs::path picture = root.Write("a/b/pics/dot.png", kPng);
  root.Write("a/b/empty.png", {});
  fs::create_symlink(root.path() / "outside.png", root.path() / "a" / "b" / "link.png");
  const std::string hostile[] = {"/etc/passwd", "../../outside.png", (root.path() / "outside.png").string(),
                                 "link.png",    "missing.png",       "pics",
                                 "empty.png",   "./pics/../../../outside.png"};
  std::string body = "<p><img id='rel' src='pics/dot.png'/><img id='abs' src='" + picture.string() +
                     "'>old</img><img id='win' src='.\\pics\\dot.png'/><img id='url' src='file://" +
                     picture.string() + "'/></p><p><span><img id='span' src='pics/dot.png'/></span></p>";
  for (std::size_t i = 0; i < std::size(hostile); ++i) {
    body += "<p><img id='h" + std::to_string(i) + "' src='" + hostile[i] + "'>keep</img></p>";
  }
  const fs::path document = root.path() / "a" / "b" / "doc.oml";
  MakeDocument(body).save(document.string());
  xml::Document doc;
  ASSERT_TRUE(doc.load(document.string()));

  EXPECT_EQ(Qlt_ImageToBase64(doc), 4);
  for (const char* id : {"rel", "abs", "win", "url"}) {
    const xml::Node img = doc.selectSingleNode(std::string_view(std::string("//img[@id='") + id + "']"));
    EXPECT_FALSE(img.hasAttribute(std::string_view("src"))) << id;
    EXPECT_EQ(img.getAttribute(std::string_view("filename")), u"dot.png") << id;
    EXPECT_EQ(Base64DecodeToGlobal(img.text()), kPng) << id;
  }
  EXPECT_EQ(Src(doc, "span"), "pics/dot.png");
  for (std::size_t i = 0; i < std::size(hostile); ++i) {
    const std::string id = "h" + std::to_string(i);
    EXPECT_EQ(Src(doc, id), hostile[i]) << id;
    EXPECT_EQ(Text(doc, id), "keep") << id;
    EXPECT_FALSE(doc.selectSingleNode(std::string_view("//img[@id='" + id + "']/@filename"))) << id;
  }

  const xml::Document reloaded = SaveReloadSave(doc, document);
  EXPECT_EQ(Base64DecodeToGlobal(reloaded.selectSingleNode(std::string_view("//img[@id='rel']")).text()), kPng);
  // The embedded pictures are no longer references: making paths relative leaves them.
  EXPECT_GE(Qlt_SetImageRelativePath(reloaded, nullptr), 1);
  EXPECT_EQ(Src(reloaded, "h2"), "../../outside.png");
  EXPECT_EQ(Base64DecodeToGlobal(reloaded.selectSingleNode(std::string_view("//img[@id='abs']")).text()), kPng);
}

// Long pictures break into lines of 80 characters, saved with the document's own line
// ends (LF or CR LF) and read back to the same text; the text is the whole file.
TEST(ImageToBase64, LongFilesAreEmbeddedWholeInLinesOf80) {
  const TempFolder root("long");
  std::vector<std::uint8_t> bytes(1000);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
  root.Write("big.png", bytes);
  for (const std::string lineEnd : {"\n", "\r\n"}) {
    const std::string markup = "<?xml version='1.0'?>" + lineEnd + "<OrvaneDocument version='2.6'>" + lineEnd +
                               "<head/><body><p><img src='big.png'/></p></body></OrvaneDocument>" + lineEnd;
    const fs::path document = root.Write("doc.oml", std::vector<std::uint8_t>(markup.begin(), markup.end()));
    xml::Document doc;
    ASSERT_TRUE(doc.load(document.string()));
    EXPECT_EQ(Qlt_ImageToBase64(doc), 1);
    const std::u16string data = doc.selectSingleNode(std::string_view("//img")).text();
    EXPECT_EQ(data.find(u'\n'), 80u);
    const xml::Document reloaded = SaveReloadSave(doc, document);
    EXPECT_EQ(reloaded.selectSingleNode(std::string_view("//img")).text(), data);
    EXPECT_EQ(Base64DecodeToGlobal(data), bytes);
    EXPECT_NE(test_support::ReadBytes(document).find("ad" + lineEnd + "pKuy"), std::string::npos);
  }
}

}  // namespace
