// Copy and cut through a real control on the libraries started as a host starts them:
// what each clipboard flavour holds for a selection of Japanese text, a ruby, a formula
// and pictures, the whole-document option, the picture formats, the markup version, a
// cut undone in one step, and a selection whose TeX text is longer than the first buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "editctl/base/Base64.h"
#include "editctl/base/OmlTemplates.h"
#include "platform/clipboard/Clipboard.h"
#include "platform/imagekit/ImageKit.h"
#include "platform/text/Encoding.h"
#include "platform/ui/ScriptedMessageBoxPresenter.h"
#include "platform/xml/Document.h"
#include "tests/editctl/window/EditControlFixture.h"
#include "tests/speech/SpeechTestFolder.h"
#include "tests/support/MetafileBytes.h"
#include "tests/support/StartedLibraries.h"

namespace {

using namespace std::string_literals;

const auto* const kLibrary = ::testing::AddGlobalTestEnvironment(new test_support::StartedLibraries("clipboard-copy"));

constexpr char kHalf[] =
    "<mblock><munit entity=\"1\">frac<mlink type=\"upper\"><munit>1</munit></mlink>"
    "<mlink type=\"under\"><munit>2</munit></mlink></munit></mblock>";

std::string Png(int width, int height) {
  IKImage image = IKCreateImage(width, height, IK_FORMAT_RGB24);
  std::vector<std::uint8_t> png;
  EXPECT_TRUE(IKPngFileSaveMem(image, &png));
  IKFreeImage(image);
  return std::string(png.begin(), png.end());
}
std::string Picture(const std::string& attributes, const std::string& bytes) {
  const std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
  return "<img width=\"20\" height=\"10\"" + attributes + ">" + Base64EncodeA(data, 80) + "</img>";
}

std::u16string FromUtf16Le(const std::string& block) {
  std::u16string text;
  for (std::size_t i = 0; i + 1 < block.size(); i += 2)
    text.push_back(static_cast<char16_t>(static_cast<unsigned char>(block[i]) | static_cast<unsigned char>(block[i + 1]) << 8));
  return text;
}

UINT UnicodeMarkupFormat() { return RegisterClipboardFormatW(u"OML Data Format Unicode"); }
UINT MarkupFormat() { return RegisterClipboardFormatW(u"OML Data Format"); }

class ClipboardCopyTest : public EditControlFixture {
 protected:
  void SetUp() override {
    EditControlFixture::SetUp();
    // A sentinel stands for whatever the clipboard held before.
    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
    ASSERT_TRUE(SetClipboardBytes(CF_UNICODETEXT, Sentinel()));
    ASSERT_TRUE(CloseClipboard());
    speech_test::Said();
  }
  static std::string Sentinel() { return "k\0e\0e\0p\0\0\0"s; }

  // Selects, forgetting what loading and selecting said.
  void Select(int caretLine, int caret, int anchorLine, int anchor) {
    c_->SetSelection(Node(caretLine, caret), Node(anchorLine, anchor), 0, 0);
    speech_test::Said();
  }
  LRESULT Copy(WPARAM a = 0, LPARAM b = 0) { return SendMessageW(control_, WM_COPY, a, b); }

  // The plain text flavour without its NUL.
  static std::u16string PlainText() {
    const std::optional<std::string> block = GetClipboardBytes(CF_UNICODETEXT);
    if (!block) return u"<none>";
    std::u16string text = FromUtf16Le(*block);
    EXPECT_EQ(text.back(), u'\0');
    text.pop_back();
    return text;
  }
  static std::string TexText() {
    const std::optional<std::string> block = GetClipboardBytes(CF_TEXT);
    if (!block) return "<none>";
    EXPECT_EQ(block->back(), '\0');
    return block->substr(0, block->size() - 1);
  }
};

TEST_F(ClipboardCopyTest, AnEmptySelectionCopiesNothingAndSaysNothing) {
  Load("<p>abc</p>");
  Select(0, 1, 0, 1);
  EXPECT_EQ(Copy(), 0);
  EXPECT_EQ(GetClipboardBytes(CF_UNICODETEXT), Sentinel());
  EXPECT_EQ(GetClipboardBytes(UnicodeMarkupFormat()), std::nullopt);
  EXPECT_TRUE(speech_test::Said().empty());
  EXPECT_EQ(c_->caretNode, Node(0, 1));
}

TEST_F(ClipboardCopyTest, EveryTextFlavourOfTextRubyFormulaAndPictures) {
  Load("<p>日本<ruby><rb>漢</rb><rt>かん</rt></ruby>x" + std::string(kHalf) + Picture(" title=\"T\" alt=\"A\"", Png(2, 2)) +
       Picture(" alt=\"B\"", Png(2, 2)) + Picture("", Png(2, 2)) + "。</p><p>z</p>");
  CCharNode* end = c_->lines.GetItem(0)->GetLast();  // the line end: one paragraph
  c_->SetSelection(Node(0, 0), end, 0, 0);
  speech_test::Said();
  ASSERT_EQ(Copy(), 1);
  EXPECT_EQ(c_->caretNode, Node(0, 0)) << "the selection stays";
  EXPECT_EQ(c_->anchorNode, end);
  EXPECT_EQ(speech_test::Said(), (std::vector<std::string>{"編集,コピー,"}));

  const std::optional<std::string> unicode = GetClipboardBytes(UnicodeMarkupFormat());
  ASSERT_TRUE(unicode);
  ASSERT_EQ(unicode->size() % 2, 0u);
  ASSERT_EQ(unicode->substr(unicode->size() - 2), "\0\0"s);
  const std::u16string markup = FromUtf16Le(unicode->substr(0, unicode->size() - 2));
  xml::Document doc;
  ASSERT_TRUE(doc.loadXML(markup));
  EXPECT_EQ(doc.documentElement().nodeName(), u"OrvaneDocument");
  EXPECT_FALSE(doc.selectSingleNode(std::string_view("/OrvaneDocument/head")).isNull());
  EXPECT_EQ(doc.selectNodes(std::string_view("//body/p")).length(), 1u);
  EXPECT_EQ(doc.selectSingleNode(std::string_view("//body/p/ruby/rt")).text(), u"かん");
  EXPECT_EQ(doc.selectNodes(std::string_view("//body/p/mblock")).length(), 1u);
  EXPECT_EQ(doc.selectNodes(std::string_view("//body/p/img")).length(), 3u);

  const std::optional<std::string> narrow = GetClipboardBytes(MarkupFormat());
  ASSERT_TRUE(narrow);
  ASSERT_EQ(narrow->back(), '\0');
  EXPECT_EQ(text::Cp932ToUtf16(narrow->substr(0, narrow->size() - 1)), markup) << "the same text in CP932";

  const std::string tex = TexText();
  EXPECT_NE(tex.find("\\frac{1}{2}"), std::string::npos) << tex;
  EXPECT_NE(tex.find("漢"), std::string::npos) << tex;
  EXPECT_EQ(tex.find("かん"), std::string::npos) << "a ruby gives its base only: " << tex;
  EXPECT_NE(tex.front(), '\n');
  EXPECT_NE(tex.back(), '\n');

  EXPECT_EQ(PlainText(), u"日本漢x\\frac{1}{2}TB。\r\n");
  EXPECT_EQ(GetClipboardBytes(CF_DIB), std::nullopt) << "pictures among text offer no picture";
}

TEST_F(ClipboardCopyTest, PlainTextEndsEveryParagraphWithCrLf) {
  const struct {
    int caretLine, caret, anchorLine, anchor;
    std::u16string text;
  } cases[] = {
      {0, 0, 1, 2, u"ab\r\ncd\r\n"},
      {1, 1, 0, 1, u"b\r\nc\r\n"},  // the caret after the anchor
      {0, 0, 0, 1, u"a\r\n"},       // inside one line
      {0, 0, 2, 0, u"ab\r\ncd\r\n\r\n"},
  };
  for (const auto& t : cases) {
    Load("<p>ab</p><p>cd</p><p>e</p>");
    Select(t.caretLine, t.caret, t.anchorLine, t.anchor);
    ASSERT_EQ(Copy(), 1);
    EXPECT_EQ(PlainText(), t.text) << text::Utf16ToUtf8(t.text);
  }
}

TEST_F(ClipboardCopyTest, TheWholeDocumentIsCopiedAndTheSelectionLeftAsItWas) {
  Load("<p>ab</p><p>cd</p>");
  Select(1, 1, 1, 1);
  ASSERT_EQ(Copy(static_cast<WPARAM>(-1), -1), 1);
  EXPECT_EQ(PlainText(), u"ab\r\ncd\r\n");
  EXPECT_EQ(c_->caretNode, Node(1, 1));
  EXPECT_EQ(c_->anchorNode, Node(1, 1));
  // Only both ends -1 mean the whole document.
  EXPECT_EQ(Copy(static_cast<WPARAM>(-1), 0), 0);
}

TEST_F(ClipboardCopyTest, ASinglePictureIsOfferedInItsOwnFormat) {
  const std::string png = Png(20, 10);
  const std::vector<std::uint8_t> emfBytes = test_support::SmallEmf();
  const std::string emf(emfBytes.begin(), emfBytes.end());
  Load("<p>a" + Picture(" title=\"P\"", png) + "b</p><p>c<img filename=\"d.emf\" width=\"40\" height=\"30\">" +
       Base64EncodeA(emfBytes, 80) + "</img></p>");

  Select(0, 1, 0, 2);
  ASSERT_EQ(Copy(), 1);
  EXPECT_EQ(GetClipboardBytes(CF_DIB), png) << "a PNG picture's own bytes";
  EXPECT_EQ(GetClipboardBytes(CF_ENHMETAFILE), std::nullopt);
  EXPECT_EQ(PlainText(), u"P\r\n");

  Select(0, 1, 0, 3);
  ASSERT_EQ(Copy(), 1);
  EXPECT_EQ(GetClipboardBytes(CF_DIB), std::nullopt) << "a picture and one more character";

  Select(1, 1, 1, 2);
  ASSERT_EQ(Copy(), 1);
  EXPECT_EQ(GetClipboardBytes(CF_ENHMETAFILE), emf);
  EXPECT_EQ(GetClipboardBytes(CF_DIB), std::nullopt);
}

TEST_F(ClipboardCopyTest, TheMarkupIsVersionTwoFiveWhateverTheControlWorksIn) {
  const int previous = Qlt_GetCurrentOmlVersion();
  ASSERT_EQ(Qlt_SetCurrentOmlVersion(260), 260);
  Load("<p>ab</p>");
  Select(0, 0, 0, 2);
  ASSERT_EQ(Copy(), 1);
  Qlt_SetCurrentOmlVersion(previous);
  const std::optional<std::string> unicode = GetClipboardBytes(UnicodeMarkupFormat());
  ASSERT_TRUE(unicode);
  xml::Document doc;
  ASSERT_TRUE(doc.loadXML(FromUtf16Le(unicode->substr(0, unicode->size() - 2))));
  EXPECT_EQ(doc.documentElement().getAttribute(std::string_view("version")), u"2.5");
  EXPECT_EQ(doc.selectSingleNode(std::string_view("//body/p")).text(), u"ab");
}

TEST_F(ClipboardCopyTest, CutCopiesAndDeletesInOneUndoStep) {
  for (const bool byCommand : {false, true}) {
    SCOPED_TRACE(byCommand ? "command 768" : "WM_CUT");
    Load("<p>abcd</p>");
    const std::string before = Document();
    Select(0, 1, 0, 3);
    const LRESULT result = byCommand ? SendMessageW(control_, WM_COMMAND, 768, 0) : SendMessageW(control_, WM_CUT, 0, 0);
    EXPECT_EQ(result, byCommand ? 0 : 1) << "the command answers as DefWindowProc does";
    EXPECT_EQ(Document(), "<p>ad</p>");
    EXPECT_EQ(PlainText(), u"bc\r\n");
    const std::vector<std::string> said = speech_test::Said();
    EXPECT_EQ(std::count(said.begin(), said.end(), "編集,切り取り,"), byCommand ? 0 : 1)
        << "only WM_CUT confirms";
    RoundTrip(before, "<p>ad</p>");
    ASSERT_TRUE(c_->undoManager.Undo());
    EXPECT_FALSE(c_->undoManager.CanUndo()) << "one step";
  }
}

// With nothing selected a cut would delete the character at the caret without putting
// it on the clipboard.
TEST_F(ClipboardCopyTest, CutWithNothingSelectedDeletesNothing) {
  Load("<p>abcd</p>");
  Select(0, 1, 0, 1);
  EXPECT_EQ(SendMessageW(control_, WM_CUT, 0, 0), 0);
  EXPECT_EQ(Document(), "<p>abcd</p>");
  EXPECT_EQ(GetClipboardBytes(CF_UNICODETEXT), Sentinel());
  EXPECT_TRUE(speech_test::Said().empty());
}

// A TeX text longer than the converter's first buffer was refused, and the copy lost its
// TeX flavour.
TEST_F(ClipboardCopyTest, ALongSelectionKeepsItsTexText) {
  std::string paragraphs;
  for (int i = 0; i < 1000; ++i) paragraphs += "<p>line" + std::to_string(i) + " text</p>";
  Load(paragraphs);
  ASSERT_EQ(Copy(static_cast<WPARAM>(-1), -1), 1);
  const std::string tex = TexText();
  EXPECT_GT(tex.size(), 8191u);
  EXPECT_NE(tex.find("line999 text"), std::string::npos);
  EXPECT_EQ(tex.find("line0 text"), 0u);
}

// The picture on the clipboard as (width, height); (0, 0) when there is none.
std::pair<int, int> ClipboardPictureSize() {
  const std::optional<std::string> png = GetClipboardBytes(CF_DIB);
  if (!png) return {0, 0};
  const std::vector<std::uint8_t> bytes(png->begin(), png->end());
  const IKImagePtr image(IKPngFileLoadMem(bytes));
  IKImageInfo info;
  if (image == nullptr || !IKGetImageType(image.get(), &info)) return {-1, -1};
  return {info.width, info.height};
}

TEST_F(ClipboardCopyTest, APictureCopyIsCroppedToItsInkWithoutTheEmptyLinesAround) {
  Load("<p></p><p>ab</p><p></p>");
  Select(0, 0, 0, 0);
  EXPECT_EQ(SendMessageW(control_, QLM_COPYASPICTURE, 1, 0), FALSE) << "nothing selected";
  EXPECT_EQ(GetClipboardBytes(CF_UNICODETEXT), Sentinel());
  Select(2, 0, 0, 0);
  ASSERT_EQ(SendMessageW(control_, QLM_COPYASPICTURE, 0, 0), TRUE);
  const auto [width, height] = ClipboardPictureSize();
  EXPECT_GT(width, 0);
  EXPECT_GT(height, 0);
  EXPECT_LT(width, 200) << "two letters, not the layout width";
  EXPECT_EQ(GetClipboardBytes(CF_UNICODETEXT), std::nullopt) << "only the picture";
  // The same line alone gives the same picture; the smoothed copy is as large.
  Select(1, 2, 1, 0);
  ASSERT_EQ(SendMessageW(control_, QLM_COPYASPICTURE, 0, 0), TRUE);
  EXPECT_EQ(ClipboardPictureSize(), std::make_pair(width, height));
  ASSERT_EQ(SendMessageW(control_, QLM_COPYASPICTURE, 1, 0), TRUE);
  const auto [fineWidth, fineHeight] = ClipboardPictureSize();
  EXPECT_NEAR(fineWidth, width, 3);
  EXPECT_NEAR(fineHeight, height, 3);
  EXPECT_EQ(c_->caretNode, Node(1, 2)) << "the selection stays";
  Select(0, 0, 0, 0);
  EXPECT_EQ(Document(), "<p/>|<p>ab</p>|<p/>");
}

TEST_F(ClipboardCopyTest, APictureTooLargeToDrawIsRefusedWithAMessage) {
  std::string body;
  for (int i = 0; i < 60; ++i) body += "<p>" + std::string(200, 'x') + "</p>";
  Load(body);
  Select(59, 200, 0, 0);
  ui::ScriptedMessageBoxPresenter boxes;
  const ui::ScopedMessageBoxPresenter scope(boxes);
  boxes.Answer(IDOK);
  EXPECT_EQ(SendMessageW(control_, QLM_COPYASPICTURE, 1, 0), FALSE);
  ASSERT_EQ(boxes.Asked().size(), 1u);
  EXPECT_EQ(GetClipboardBytes(CF_UNICODETEXT), Sentinel()) << "the clipboard stays as it was";
}

}  // namespace
