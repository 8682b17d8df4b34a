#include "platform/clipboard/Clipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <gtest/gtest.h>

namespace {

using namespace std::string_literals;

const UINT kUnicodeMarkup = RegisterClipboardFormatW(u"OML Data Format Unicode");
const UINT kMarkup = RegisterClipboardFormatW(u"OML Data Format");
const UINT kTableMarkup = RegisterClipboardFormatW(u"OML Table Data Format");
const UINT kCsv = RegisterClipboardFormatW(u"Csv");

std::string Png(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::red);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return std::string(png.constData(), static_cast<std::size_t>(png.size()));
}

// What another program offers: data put on the system clipboard without this layer.
void OfferFromOutside(QMimeData* data) { QGuiApplication::clipboard()->setMimeData(data); }

class ClipboardData : public ::testing::Test {
 protected:
  void SetUp() override { QGuiApplication::clipboard()->clear(); }
  void TearDown() override { CloseClipboard(); }

  static void Publish(UINT format, const std::string& bytes) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
    ASSERT_TRUE(SetClipboardBytes(format, bytes));
    ASSERT_TRUE(CloseClipboard());
  }
};

TEST_F(ClipboardData, EachFormatReadsBackAsSet) {
  const std::string unicode = "<\0a\0\0\0"s;
  const std::string markup = "<a>\x82\xa0\0"s;  // CP932 あ
  const std::string table = "<t/>\0"s;
  const std::string csv = "a,\"b\"\r\n1,2\0"s;
  const std::string png = Png(3, 2);
  const std::string emf = "\x01\0\0\0 EMF bytes"s;
  ASSERT_TRUE(OpenClipboard(nullptr));
  ASSERT_TRUE(EmptyClipboard());
  for (auto [format, bytes] : {std::pair{kUnicodeMarkup, unicode}, {kMarkup, markup}, {kTableMarkup, table}, {kCsv, csv},
                               {CF_DIB, png}, {CF_ENHMETAFILE, emf}, {CF_TEXT, "\\frac{1}{2}\0"s},
                               {CF_UNICODETEXT, "x\0\x42\x30\r\0\n\0\0\0"s}})
    EXPECT_TRUE(SetClipboardBytes(format, bytes)) << format;
  ASSERT_TRUE(CloseClipboard());

  EXPECT_EQ(GetClipboardBytes(kUnicodeMarkup), unicode);
  EXPECT_EQ(GetClipboardBytes(kMarkup), markup);
  EXPECT_EQ(GetClipboardBytes(kTableMarkup), table);
  EXPECT_EQ(GetClipboardBytes(kCsv), csv);
  EXPECT_EQ(GetClipboardBytes(CF_DIB), png);
  EXPECT_EQ(GetClipboardBytes(CF_BITMAP), png);
  EXPECT_EQ(GetClipboardBytes(CF_ENHMETAFILE), emf);
  EXPECT_EQ(GetClipboardBytes(CF_TEXT), "\\frac{1}{2}\0"s) << "the TeX flavour, not the plain text";
  EXPECT_EQ(GetClipboardBytes(CF_UNICODETEXT), "x\0\x42\x30\r\0\n\0\0\0"s);
  for (UINT format : {kUnicodeMarkup, kMarkup, kTableMarkup, kCsv, CF_DIB, CF_BITMAP, CF_ENHMETAFILE, CF_TEXT, CF_UNICODETEXT})
    EXPECT_TRUE(IsClipboardFormatAvailable(format)) << format;

  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  EXPECT_EQ(data->text(), QString::fromUtf8("x\xe3\x81\x82\r\n"));
  EXPECT_EQ(data->data("text/csv"), QByteArray("a,\"b\"\r\n1,2")) << "Csv is offered to other programs too";
  EXPECT_TRUE(data->hasImage());
}

TEST_F(ClipboardData, FormatsNotSetAreAbsent) {
  Publish(kMarkup, "<a/>\0"s);
  for (UINT format : {kUnicodeMarkup, kCsv, CF_DIB, CF_ENHMETAFILE, CF_TEXT, CF_UNICODETEXT}) {
    EXPECT_EQ(GetClipboardBytes(format), std::nullopt) << format;
    EXPECT_FALSE(IsClipboardFormatAvailable(format)) << format;
  }
  EXPECT_EQ(GetClipboardBytes(0x1234), std::nullopt);
}

TEST_F(ClipboardData, OtherProgramsTextIsUnicodeTextAndNarrowText) {
  auto* data = new QMimeData;
  data->setData("text/plain;charset=utf-8", QByteArray("a\xe3\x81\x82%$"));
  OfferFromOutside(data);
  EXPECT_EQ(GetClipboardBytes(CF_UNICODETEXT), "a\0\x42\x30%\0$\0\0\0"s);
  EXPECT_EQ(GetClipboardBytes(CF_TEXT), "a\xe3\x81\x82%$\0"s);
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
}

TEST_F(ClipboardData, OtherProgramsCsvAndImage) {
  auto* data = new QMimeData;
  data->setData("text/csv", QByteArray("1,2"));
  QImage image(4, 5, QImage::Format_ARGB32);
  image.fill(Qt::blue);
  data->setImageData(image);
  OfferFromOutside(data);

  EXPECT_TRUE(IsClipboardFormatAvailable(kCsv));
  EXPECT_EQ(GetClipboardBytes(kCsv), "1,2") << "exactly the block, no NUL added";
  const std::optional<std::string> png = GetClipboardBytes(CF_DIB);
  ASSERT_TRUE(png);
  ASSERT_GE(png->size(), 8u);
  EXPECT_EQ(png->substr(0, 8), "\x89PNG\r\n\x1a\n");
  const QImage back = QImage::fromData(QByteArray(png->data(), static_cast<qsizetype>(png->size())), "PNG");
  EXPECT_EQ(back.size(), QSize(4, 5));
}

// A block may end in half a UTF-16 unit or carry no NUL: only whole units inside it count.
TEST_F(ClipboardData, UnicodeTextIsBoundedByItsBlock) {
  const struct {
    std::string block;
    std::string readBack;
  } cases[] = {
      {"a\0b\0c"s, "a\0b\0\0\0"s},        // odd size, no NUL
      {"a\0b\0"s, "a\0b\0\0\0"s},         // no NUL
      {"a\0\0\0zz"s, "a\0\0\0"s},         // text ends at the NUL
      {"x"s, ""s},                         // half a unit
  };
  for (const auto& c : cases) {
    Publish(CF_UNICODETEXT, c.block);
    if (c.readBack.empty()) {
      const std::optional<std::string> text = GetClipboardBytes(CF_UNICODETEXT);
      EXPECT_TRUE(!text || *text == "\0\0"s);
    } else {
      EXPECT_EQ(GetClipboardBytes(CF_UNICODETEXT), c.readBack);
    }
  }
  // A registered block is handed back as it stands, unterminated and odd-sized included.
  Publish(kUnicodeMarkup, "<\0a"s);
  EXPECT_EQ(GetClipboardBytes(kUnicodeMarkup), "<\0a"s);
}

TEST_F(ClipboardData, NothingIsPublishedBeforeClosing) {
  Publish(kMarkup, "old\0"s);
  ASSERT_TRUE(OpenClipboard(nullptr));
  ASSERT_TRUE(EmptyClipboard());
  ASSERT_TRUE(SetClipboardBytes(kMarkup, "new\0"s));
  ASSERT_TRUE(SetClipboardBytes(CF_UNICODETEXT, "n\0\0\0"s));
  EXPECT_EQ(GetClipboardBytes(kMarkup), "old\0"s);
  EXPECT_EQ(GetClipboardBytes(CF_UNICODETEXT), std::nullopt);
  ASSERT_TRUE(CloseClipboard());
  EXPECT_EQ(GetClipboardBytes(kMarkup), "new\0"s);
  EXPECT_EQ(GetClipboardBytes(CF_UNICODETEXT), "n\0\0\0"s);
}

TEST_F(ClipboardData, OpeningTwiceAndUseWhileClosedFail) {
  EXPECT_FALSE(EmptyClipboard());
  EXPECT_FALSE(SetClipboardBytes(kMarkup, "x"));
  EXPECT_FALSE(CloseClipboard());
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_FALSE(OpenClipboard(nullptr));
  EXPECT_FALSE(SetClipboardBytes(0x1234, "x")) << "an unregistered format has no carrier";
  EXPECT_TRUE(CloseClipboard());
  EXPECT_FALSE(CloseClipboard());
  EXPECT_TRUE(OpenClipboard(nullptr)) << "closing frees it for the next opener";
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
