// WM_PASTE on a real control: what other programs and this one put on the system
// clipboard comes into the document as one undo step, and the control says "pasted"
// only when something was.
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <utility>
#include <string>
#include <vector>

#include "editctl/base/Base64.h"
#include "editctl/base/LibraryModes.h"
#include "editctl/base/OmlTemplates.h"
#include "editctl/base/UiLanguage.h"
#include "editctl/library/QuorletLibrary.h"
#include "editctl/markup/TableReading.h"
#include "editctl/model/LineBlock.h"
#include "editctl/render/PictureMarkup.h"
#include "editctl/tables/TableMarkup.h"
#include "editctl/window/EchoTexts.h"
#include "platform/clipboard/Clipboard.h"
#include "platform/imagekit/ImageKit.h"
#include "platform/ui/ScriptedMessageBoxPresenter.h"
#include "tests/editctl/window/EditControlFixture.h"
#include "tests/editctl/window/SpeakingControlFixture.h"
#include "tests/speech/SpeechTestFolder.h"
#include "tests/support/PngBase64.h"
#include "texinterp/TexInterpreterLibrary.h"

namespace {

using namespace std::string_literals;

const std::vector<std::string> kConfirmation = {"編集,貼り付け,"};

std::string Utf16Block(std::u16string_view text) {
  std::string bytes;
  for (char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes + "\0\0"s;
}

class ClipboardPasteTest : public SpeakingControl<EditControlFixture> {
 public:
  static void SetUpTestSuite() {
    OpenLibrary("clipboardpaste");
    texFolder_ = std::filesystem::current_path() / "clipboardpaste_tex";
    std::filesystem::create_directories(texFolder_);
    ASSERT_TRUE(QXMLInterpreterAttachAt(texFolder_));
    // The copy writes its document from the shipped template.
    ASSERT_TRUE(WriteTemplateFiles(texFolder_, false));
    SetTemplateFolder(texFolder_);
  }
  static void TearDownTestSuite() {
    QXMLInterpreterDetach();
    std::filesystem::remove_all(texFolder_);
    SpeakingControl::TearDownTestSuite();
  }

 protected:
  void SetUp() override {
    previousHooks_ = GetTableReadingHooks();
    ASSERT_NO_FATAL_FAILURE(SpeakingControl::SetUp());
    InstallTableMarkupHooks();
    InstallPictureMarkupHooks();
    Qlt_SetUseTexInterpreter(1);
    QGuiApplication::clipboard()->clear();
    speech_test::Said();
  }
  void TearDown() override {
    RemovePictureMarkupHooks();
    SetTableReadingHooks(previousHooks_);
    SpeakingControl::TearDown();
  }

  // Formats published together, as this product or a Windows program puts them.
  static void Publish(const std::vector<std::pair<UINT, std::string>>& blocks) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
    for (const auto& [format, bytes] : blocks) ASSERT_TRUE(SetClipboardBytes(format, bytes)) << format;
    ASSERT_TRUE(CloseClipboard());
  }
  // Plain text as a desktop program offers it (text/plain only).
  static void OfferText(const std::u16string& text) {
    auto* data = new QMimeData;
    data->setText(QString::fromStdU16String(text));
    QGuiApplication::clipboard()->setMimeData(data);
  }
  LRESULT Paste(UINT format = 0) { return SendMessageW(control_, WM_PASTE, format, 0); }
  // Loads the paragraphs and forgets what the load said.
  void Start(const std::string& paragraphs) {
    Load(paragraphs);
    speech_test::Said();
  }
  // The document without the sizes and borders that table layout writes.
  std::string Content() {
    static const std::regex layout(" (row_positions|col_positions|table_size|border_[a-z]+)=\"[^\"]*\"");
    return std::regex_replace(Document(), layout, "");
  }

  static UINT Csv() { return RegisterClipboardFormatW(kCsvFormatName); }
  static UINT UnicodeMarkup() { return RegisterClipboardFormatW(kOmlDataFormatUnicodeName); }

  TableReadingHooks previousHooks_;
  inline static std::filesystem::path texFolder_;
};

std::string Cell(int row, int col, const std::string& text) {
  return "<cell row=\"" + std::to_string(row) + "\" col=\"" + std::to_string(col) +
         "\" row_num=\"1\" column_num=\"1\">" + (text.empty() ? "<p/>" : "<p>" + text + "</p>") + "</cell>";
}

struct CsvCase {
  const char* name;
  std::string csv;
  std::string table;  // the expected table (a short record is filled up with empty cells)
};

class CsvPaste : public ClipboardPasteTest, public testing::WithParamInterface<CsvCase> {};

// Spreadsheets offer "Csv" together with text: the table wins, numbered without gaps.
TEST_P(CsvPaste, BecomesADenseTable) {
  Start("<p>x</p>");
  Publish({{Csv(), GetParam().csv + "\0"s}, {CF_TEXT, "ignored\0"s}});
  EXPECT_EQ(Paste(), TRUE);
  EXPECT_EQ(Content(), "<p>" + GetParam().table + "x</p>");
  EXPECT_EQ(speech_test::Said(), kConfirmation);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CsvPaste,
    testing::Values(
        CsvCase{"QuotedCommaAndDoubledQuotes", "a,\"b,c\"\r\n\"say \"\"hi\"\"\",d\r\n",
                "<table row_num=\"2\" column_num=\"2\" use_marray_data=\"1\">" + Cell(1, 1, "a") + Cell(1, 2, "b,c") +
                    Cell(2, 1, "say \"hi\"") + Cell(2, 2, "d") + "</table>"},
        CsvCase{"EmptyLinesAreNoRows", "1\n\n\n3\n",
                "<table row_num=\"2\" column_num=\"1\" use_marray_data=\"1\">" + Cell(1, 1, "1") + Cell(2, 1, "3") +
                    "</table>"},
        CsvCase{"EmptyFieldsKept", "a,,c\n,b\n",
                "<table row_num=\"2\" column_num=\"3\" use_marray_data=\"1\">" + Cell(1, 1, "a") + Cell(1, 2, "") +
                    Cell(1, 3, "c") + Cell(2, 1, "") + Cell(2, 2, "b") + Cell(2, 3, "") + "</table>"}),
    [](const testing::TestParamInfo<CsvCase>& info) { return std::string(info.param.name); });

// "Csv" alone is not offered for pasting; a paste that inserts nothing (an empty "Csv",
// a TeX text that gives no paragraph) reports false and is not confirmed.
TEST_F(ClipboardPasteTest, PastesThatInsertNothingReportFalse) {
  Start("<p>x</p>");
  Publish({{Csv(), "a,b\0"s}});
  EXPECT_EQ(SendMessageW(control_, QLM_CANPASTE, 0, 0), FALSE);
  EXPECT_EQ(Paste(), FALSE);

  Publish({{Csv(), "\r\n\r\n\0"s}, {CF_TEXT, "text\0"s}});
  EXPECT_EQ(SendMessageW(control_, QLM_CANPASTE, 0, 0), TRUE);
  EXPECT_EQ(Paste(), FALSE);

  Publish({{CF_TEXT, "\r\n\0"s}});
  EXPECT_EQ(Paste(CF_TEXT), FALSE);
  EXPECT_EQ(Paste(), FALSE);

  EXPECT_EQ(Document(), "<p>x</p>");
  EXPECT_TRUE(speech_test::Said().empty());
  EXPECT_FALSE(c_->undoManager.CanUndo());
}

TEST_F(ClipboardPasteTest, APngBecomesAPicture) {
  Start("<p>x</p>");
  QImage image(8, 4, QImage::Format_ARGB32);
  image.fill(Qt::blue);
  QGuiApplication::clipboard()->setImage(image);
  EXPECT_EQ(Paste(), TRUE);
  const std::string document = Document();
  EXPECT_NE(document.find("<img"), std::string::npos) << document;
  EXPECT_EQ(speech_test::Said(), kConfirmation);
  // Nothing is left behind in the temporary folder.
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::temp_directory_path()))
    EXPECT_EQ(entry.path().filename().string().rfind("sayvane-paste-", 0), std::string::npos) << entry.path();
}

// Text another program offers: one paragraph per line (CR LF as LF, a final line end
// an empty last paragraph). A character outside CP932 keeps it from the TeX reading.
TEST_F(ClipboardPasteTest, PlainTextFromAnotherProgramIsPastedAsParagraphs) {
  Start("<p>x</p>");
  OfferText(u"caf\u00e9 \u2603\r\nsecond\n");
  EXPECT_EQ(Paste(), TRUE);
  EXPECT_EQ(Document(), "<p>caf\u00e9 \u2603</p>|<p>second</p>|<p>x</p>");
  EXPECT_EQ(speech_test::Said(), kConfirmation);
  RoundTrip("<p>x</p>", "<p>caf\u00e9 \u2603</p>|<p>second</p>|<p>x</p>");
}

// Pasted text is laid out at once, so it is drawn before the caret moves: every line is
// laid out and the pasted characters stand where they are painted.
TEST_F(ClipboardPasteTest, PastedTextIsLaidOutAtOnce) {
  for (const std::u16string text : {u"first\r\nsecond", u"$x^2$ and\r\nmore"}) {
    Start("<p>x</p>");
    OfferText(text);
    const int passes = c_->layoutPasses;
    EXPECT_EQ(Paste(), TRUE);
    EXPECT_GT(c_->layoutPasses, passes);
    for (int i = 0; i < c_->lines.GetCount(); ++i) EXPECT_FALSE(c_->lines.GetItem(i)->IsChanged()) << i;
    const RECT first = Node(0, 0)->rect;
    const RECT second = Node(1, 0)->rect;
    EXPECT_GT(first.right, first.left);
    EXPECT_GT(second.top, first.top) << "the second pasted line lies below the first";
  }
}

TEST_F(ClipboardPasteTest, TexTextBecomesFormulas) {
  Start("<p>x</p>");
  OfferText(u"$\\frac{1}{2}+y^2$");
  EXPECT_EQ(Paste(), TRUE);
  const std::string document = Document();
  EXPECT_NE(document.find("frac"), std::string::npos) << document;
  EXPECT_NE(document.find("rsup"), std::string::npos) << document;
  EXPECT_EQ(document.find('$'), std::string::npos) << document;
}

// TeX written without "$" is a formula where a line only makes sense as mathematics;
// a line of text, and a text that marks its formulas itself, stay as their writer meant.
TEST_F(ClipboardPasteTest, UnmarkedTexLinesThatAreFormulasBecomeFormulas) {
  const struct {
    const char16_t* pasted;
    const char* document;
  } cases[] = {
      {u"x_1^2+\\frac{a}{b}",
       "<p><mblock><munit italic=\"1\">x<mlink type=\"rsub\"><munit>1</munit></mlink><mlink type=\"rsup\">"
       "<munit>2</munit></mlink></munit><munit>+</munit><munit entity=\"1\">frac<mlink type=\"upper\">"
       "<munit italic=\"1\">a</munit></mlink><mlink type=\"under\"><munit italic=\"1\">b</munit></mlink></munit>"
       "</mblock>x</p>"},
      {u"Let\r\n  a^2\r\nend",
       "<p>Let</p>|<p>  <mblock><munit italic=\"1\">a<mlink type=\"rsup\"><munit>2</munit></mlink></munit></mblock>"
       "</p>|<p>endx</p>"},
      {u"plain words", "<p>plain wordsx</p>"},
      {u"\\section{Intro}", ""},
      {u"$a$ and b_1", ""},
  };
  for (const auto& c : cases) {
    Start("<p>x</p>");
    OfferText(c.pasted);
    EXPECT_EQ(Paste(), TRUE);
    const std::string document = Document();
    if (*c.document != '\0') {
      EXPECT_EQ(document, c.document) << text::Utf16ToUtf8(c.pasted);
    } else {
      // Read as it is written: as text with TeX commands, and the marked formula alone.
      EXPECT_NE(document.find("<tex>"), std::string::npos) << document;
      EXPECT_EQ(document.find("<mblock>"), document.rfind("<mblock>")) << document;
    }
  }
}

// Text that the TeX reading would cut keeps every character, and the user hears why.
TEST_F(ClipboardPasteTest, TextTheTexReadingWouldCutIsPastedAsItStands) {
  for (const std::u16string text : {u"50% off, today only", u"costs $5 each"}) {
    Start("<p>x</p>");
    OfferText(text);
    EXPECT_EQ(Paste(), TRUE);
    EXPECT_EQ(Document(), "<p>" + text::Utf16ToUtf8(text) + "x</p>");
    const std::vector<std::string> said = speech_test::Said();
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said[0], text::Utf16ToUtf8(EchoWord(EchoText::PastedAsText)));
    EXPECT_EQ(said[1], kConfirmation[0]);
  }
}

// TeX nested deeper than the interpreter follows is pasted with the deeper part kept as
// TeX source, and the user is told so, aloud and in a box, in the interface's language;
// a formula read whole is pasted without a word of it.
TEST_F(ClipboardPasteTest, TexNestedPastTheInterpretersLimitIsTold) {
  struct LanguageBack {
    ~LanguageBack() { SetJapaneseUiOverride(std::nullopt); }
  } languageBack;
  std::u16string nested = u"\\[";
  for (int i = 0; i < 100; ++i) nested += u"\\frac{1}{";
  nested += u"x" + std::u16string(100, u'}') + u"\\]";
  const struct {
    bool japanese;
    const char16_t* notice;
  } languages[] = {
      {true, u"数式の入れ子が深すぎます。63段目から先はTeXのソースのまま残しています。"},
      {false, u"The formula is nested too deeply: from level 63 on it is kept as TeX source."},
  };
  for (const auto& language : languages) {
    SCOPED_TRACE(language.japanese ? "Japanese" : "English");
    SetJapaneseUiOverride(language.japanese);
    Start("<p>x</p>");
    OfferText(nested);
    ui::ScriptedMessageBoxPresenter boxes;
    boxes.Answer(IDOK);
    ui::ScopedMessageBoxPresenter scope(boxes);
    EXPECT_EQ(Paste(), TRUE);
    // The kept source is in the document whole, down to the innermost x.
    static const std::regex tags("<[^>]*>");
    EXPECT_NE(std::regex_replace(Document(), tags, "").find("}{\\frac{1}{\\frac{1}{x}}"), std::string::npos);
    ASSERT_EQ(boxes.Asked().size(), 1u);
    EXPECT_EQ(boxes.Asked()[0].text, language.notice);
    EXPECT_NE(boxes.Asked()[0].type & MB_ICONWARNING, 0u);  // said by the host as every box is
  }
  Start("<p>x</p>");
  OfferText(u"\\[\\frac{1}{x}\\]");
  ui::ScriptedMessageBoxPresenter none;
  ui::ScopedMessageBoxPresenter scope(none);
  EXPECT_EQ(Paste(), TRUE);
  EXPECT_TRUE(none.Asked().empty());
}

TEST_F(ClipboardPasteTest, MarkupThatDoesNotParseShowsABoxAndReportsFalse) {
  Start("<p>x</p>");
  Publish({{UnicodeMarkup(), Utf16Block(u"<OrvaneDocument><body><p>a</b></body>")}});
  ui::ScriptedMessageBoxPresenter boxes;
  boxes.Answer(IDOK);
  ui::ScopedMessageBoxPresenter scope(boxes);
  EXPECT_EQ(Paste(), FALSE);
  ASSERT_EQ(boxes.Asked().size(), 1u);
  EXPECT_EQ(boxes.Asked()[0].text, u"Paste Error!(Phase-3)");
  EXPECT_EQ(Document(), "<p>x</p>");
  EXPECT_TRUE(speech_test::Said().empty());
  EXPECT_TRUE(c_->speechEcho) << "the echo comes back after a failed paste";
}

TEST_F(ClipboardPasteTest, UnicodeMarkupIsOneUndoStepAndReadOnlyRefuses) {
  Start("<p>x</p>");
  Publish({{UnicodeMarkup(), Utf16Block(u"<OrvaneDocument><head/><body><p>a</p><p>b</p></body></OrvaneDocument>")}});
  EXPECT_EQ(Paste(), TRUE);
  EXPECT_EQ(Document(), "<p>a</p>|<p>bx</p>");
  RoundTrip("<p>x</p>", "<p>a</p>|<p>bx</p>");

  CreateControl(QLS_READONLY);
  Start("<p>x</p>");
  EXPECT_EQ(Paste(), FALSE);
  EXPECT_EQ(Document(), "<p>x</p>");
}

// With the line-style labels hidden, pasted paragraph styles that name no line style
// are dropped by the Unicode markup and every style by the narrow one.
TEST_F(ClipboardPasteTest, PastedParagraphStylesAreRepaired) {
  const std::string markup =
      "<OrvaneDocument><head/><body><p style=\"section\">a</p><p style=\"no such style\">b</p>"
      "</body></OrvaneDocument>";
  Start("<p>x</p>");
  Publish({{UnicodeMarkup(), Utf16Block(text::Utf8ToUtf16(markup))}});
  EXPECT_EQ(Paste(), TRUE);
  std::string document = Document();
  EXPECT_NE(document.find("section"), std::string::npos) << document;
  EXPECT_EQ(document.find("no such style"), std::string::npos) << document;

  Start("<p>x</p>");
  Publish({{RegisterClipboardFormatW(kOmlDataFormatName), markup + "\0"s}});
  EXPECT_EQ(Paste(), TRUE);
  document = Document();
  EXPECT_EQ(document.find("style"), std::string::npos) << document;
}

// Blocks from other programs need not end in a NUL: nothing past the block is read.
TEST_F(ClipboardPasteTest, BlocksWithoutTheirNulAreReadWithinTheirSize) {
  Start("<p>x</p>");
  Publish({{UnicodeMarkup(), Utf16Block(u"<OrvaneDocument><body><p>a</p></body></OrvaneDocument>").substr(0, 109)}});
  EXPECT_EQ(Paste(), TRUE);
  EXPECT_EQ(Document(), "<p>ax</p>");
}

using test_support::PngBase64;

// Copied in one control and pasted into an empty one: the same markup comes out, for
// text, each formula structure, a tab table and a picture.
// Whole lines copied and pasted before another line: each keeps its own alignment and
// font size, and the line they go before keeps its own.
TEST_F(ClipboardPasteTest, PastedLinesKeepTheirOwnAlignmentAndFontSize) {
  Start("<p fontsize=\"2\" align=\"center\">ab</p><p>cd</p><p align=\"right\">ef</p>");
  c_->SetSelection(Node(2, 0), Node(0, 0), 0, 1);
  ASSERT_EQ(SendMessageW(control_, WM_COPY, 0, 0), TRUE);
  c_->SetSelection(Node(2, 0), nullptr, 0, 1);
  const std::string before = Document();
  ASSERT_EQ(Paste(), TRUE);
  const std::string after = Document();
  EXPECT_EQ(after,
            "<p fontsize=\"2\" align=\"center\">ab</p>|<p>cd</p>|<p fontsize=\"2\" align=\"center\">ab</p>|<p>cd</p>|"
            "<p align=\"right\">ef</p>");
  ASSERT_TRUE(c_->undoManager.Undo());
  EXPECT_EQ(Document(), before);
  ASSERT_TRUE(c_->undoManager.Redo());
  EXPECT_EQ(Document(), after);
}

TEST_F(ClipboardPasteTest, CopyInOneControlPasteInAnotherGivesTheSameMarkup) {
  const auto units = [](const std::string& text) { return "<munit>" + text + "</munit>"; };
  const auto link = [](const std::string& type, const std::string& inner) {
    return "<mlink type=\"" + type + "\">" + inner + "</mlink>";
  };
  const std::vector<std::string> documents = {
      "<p>plain text, two words</p><p>second line</p>",
      "<p><mblock><munit entity=\"1\">frac" + link("upper", units("1")) + link("under", units("2")) + "</munit></mblock></p>",
      "<p><mblock><munit entity=\"1\">sqrt" + link("lsup", units("3")) + link("under", units("x")) + "</munit></mblock></p>",
      "<p><mblock><munit>x" + link("rsup", units("2")) + link("rsub", units("i")) + "</munit></mblock></p>",
      "<p><mblock><munit entity=\"1\">sum" + link("upper", units("n")) + link("under", units("k")) + "</munit>" +
          units("k") + "</mblock></p>",
      "<p><mblock><marray type=\"parenthesis\"><melem>" + units("a") + "</melem><melem>" + units("b") +
          "</melem></marray></mblock></p>",
      TabTableParagraph(),
      "<p>a<img width=\"20\" height=\"10\">" + PngBase64(20, 10) + "</img>b</p>",
  };
  HWND target = CreateWindowExW(0, kEditControlClassName, u"", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, parent_,
                                      nullptr, nullptr, nullptr);
  ASSERT_NE(target, nullptr);
  for (const std::string& document : documents) {
    Start(document);
    const std::string source = Document();
    CLineBlock* last = c_->lines.GetItem(c_->lines.GetCount() - 1);
    c_->SetSelection(Node(c_->lines.GetCount() - 1, last->GetFlatCount() - 1), Node(0, 0), 0, 1);
    ASSERT_EQ(SendMessageW(control_, WM_COPY, 0, 0), TRUE) << document;

    std::swap(control_, target);
    c_ = GetEditControl(control_);
    Start("<p/>");
    EXPECT_EQ(Paste(), TRUE) << document;
    EXPECT_EQ(Document(), source);
    std::swap(control_, target);
    c_ = GetEditControl(control_);
  }
  DestroyWindow(target);
}

}  // namespace
