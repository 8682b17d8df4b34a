// The pixels of a painted window pinned: a document with Japanese and English text, bold,
// italic and coloured spans, ruby, a formula with a fraction and a root, a table, a
// selection and the caret's line, painted as pages and as the plain display, must come
// out as the stored pictures beside this test. Faster drawing may change how pixels are
// made, never which.
//
// A deliberate change of the pictures is stored by running the test with
// SAYVANE_STORE_PAINT_PIXELS=1 (it then writes the pictures and passes).
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "editctl/model/LineBlock.h"
#include "editctl/tables/TableMarkup.h"
#include "editctl/window/EditCtrl.h"
#include "platform/win/Input.h"
#include "platform/win/Messages.h"
#include "platform/win/Paint.h"
#include "tests/support/ControlScreenshotFixture.h"

namespace {

std::string U(const std::string& ch) { return "<munit>" + ch + "</munit>"; }
std::string E(const std::string& entity) { return "<munit entity=\"1\">" + entity + "</munit>"; }
std::string Link(const std::string& type, const std::string& content) {
  return "<mlink type=\"" + type + "\">" + content + "</mlink>";
}

std::string RichDocument() {
  const std::string formula = U("x") + E("equal") + "<munit entity=\"1\">frac" +
                              Link("upper", U("-") + U("b") + E("pm") + "<munit entity=\"1\">sqrt" +
                                                Link("under", "<munit>b" + Link("rsup", U("2")) + "</munit>" + U("-") +
                                                                  U("4") + U("a") + U("c")) +
                                                "</munit>") +
                              Link("under", U("2") + U("a")) + "</munit>";
  const std::string table =
      "<table use_marray_data=\"1\" row_num=\"2\" column_num=\"2\" header_row_num=\"1\">"
      "<cell row=\"1\" col=\"1\"><p>x</p></cell><cell row=\"1\" col=\"2\"><p>備考 note</p></cell>"
      "<cell row=\"2\" col=\"1\"><p>1</p></cell><cell row=\"2\" col=\"2\"><p>増加</p></cell></table>";
  return "<p style=\"section\">二次方程式 Quadratic equations</p>"
         "<p>The roots of 二次方程式 are <b>bold</b>, <i>italic</i> and "
         "<span style=\"color:#ff0000\">red</span> 赤い文字, <span style=\"color:#0000ff\">青 blue</span>.</p>"
         "<p>解の公式 <mblock>" +
         formula +
         "</mblock> gives both roots.</p>"
         "<p>ルビ <ruby><rb>漢字</rb><rt>かんじ</rt></ruby> and plain text after it.</p>"
         "<p>" +
         table +
         "</p>"
         "<p>English and 日本語 share the page; the selection covers part of this line.</p>";
}

std::string PicturePath(const std::string& name) {
  return std::string(SAYVANE_SOURCE_DIR) + "/tests/editctl/render/data/" + name;
}

// Pixels whose channels differ by more than a rasteriser's rounding.
int DifferingPixels(const QImage& a, const QImage& b) {
  if (a == b) return 0;
  int differing = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      if (std::abs(qRed(p) - qRed(q)) > 8 || std::abs(qGreen(p) - qGreen(q)) > 8 || std::abs(qBlue(p) - qBlue(q)) > 8) {
        ++differing;
      }
    }
  }
  return differing;
}

class PaintPixelsTest : public ControlScreenshotFixture {
 protected:
  void SetUp() override {
    win::ResetWindowSystem();
    InstallTableMarkupHooks();
    ASSERT_TRUE(RegisterEditControlClass());
  }

  void ShowRich(DWORD style) {
    xml::Document doc;
    ASSERT_TRUE(
        doc.loadXML("<OrvaneDocument version=\"2.6\"><head><title>数学ノート Math notes</title></head>"
                    "<body fontsize=\"12pt\">" +
                    RichDocument() + "</body></OrvaneDocument>"));
    ShowDocument(style | QLS_KEEPCARETLINE, 640, 480, doc);
    // A selection in the last line, and the caret's line marked in the second one.
    CLineBlock* last = c_->lines.GetItem(c_->lines.GetCount() - 1);
    ASSERT_GT(last->GetFlatCount(), 20);
    c_->SetSelection(last->GetFlatNode(12), last->GetFlatNode(4), 0, 0);
    Repaint();
  }

  // The window's pixels against the stored picture of that name.
  void ExpectPicture(const std::string& name) {
    const QImage* backing = WindowBackingImage(control_);
    ASSERT_NE(backing, nullptr);
    const QImage actual = backing->convertToFormat(QImage::Format_RGB32);
    const std::string stored = PicturePath(name);
    if (std::getenv("SAYVANE_STORE_PAINT_PIXELS") != nullptr) {
      ASSERT_TRUE(actual.save(QString::fromStdString(stored), "PNG")) << stored;
      return;
    }
    const QImage expected = QImage(QString::fromStdString(stored)).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(expected.isNull()) << "missing " << stored;
    ASSERT_EQ(actual.size(), expected.size());
    const int differing = DifferingPixels(actual, expected);
    if (differing > 0) {
      std::filesystem::create_directories(SAYVANE_TEST_OUTPUT_DIR);
      actual.save(QString::fromStdString(std::string(SAYVANE_TEST_OUTPUT_DIR) + "/actual_" + name), "PNG");
    }
    EXPECT_LE(differing, 4) << name << ": " << differing << " pixels differ (actual_" << name
                            << " in the test output folder)";
  }
};

TEST_F(PaintPixelsTest, PlainDisplayPaintsTheStoredPixels) {
  ShowRich(QLS_NOPAGEFRAME);
  ExpectPicture("paint_pixels_plain.png");
}

TEST_F(PaintPixelsTest, PagesPaintTheStoredPixels) {
  ShowRich(0);
  ExpectPicture("paint_pixels_pages.png");
}

// After a keystroke the window shows what painting all of it shows: typed characters,
// one that wraps its line (the lines below move), typing over a selection, as pages and
// as the plain display.
TEST_F(PaintPixelsTest, TypingLeavesWhatAWholePaintShows) {
  struct Case {
    const char* name;
    DWORD style;
    int line;
    int from;
    int to;  // the selection's other end; equal to `from` for a caret
    std::u16string typed;
  };
  const Case cases[] = {
      {"characters in the plain display", QLS_NOPAGEFRAME, 1, 6, 6, u"ab 字"},
      {"characters on pages", 0, 1, 6, 6, u"xy"},
      {"a wrapping line", QLS_NOPAGEFRAME, 1, 20, 20, u"wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww"},
      {"over a selection", QLS_NOPAGEFRAME, 5, 3, 14, u"z"},
      {"at the end of a line", 0, 3, -1, -1, u"末尾"},
  };
  for (const Case& c : cases) {
    ShowRich(c.style);
    CLineBlock* line = c_->lines.GetItem(c.line);
    const int from = c.from < 0 ? line->GetFlatCount() - 1 : c.from;
    const int to = c.to < 0 ? line->GetFlatCount() - 1 : c.to;
    c_->SetSelection(line->GetFlatNode(from), line->GetFlatNode(to), 0, 0);
    Repaint();
    for (char16_t ch : c.typed) {
      SendMessageW(control_, WM_CHAR, ch, 1);
      UpdateWindow(control_);
    }
    const QImage typed = WindowBackingImage(control_)->convertToFormat(QImage::Format_RGB32);
    Repaint();
    const QImage whole = WindowBackingImage(control_)->convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(DifferingPixels(typed, whole), 0) << c.name;
    if (HasFailure()) {
      std::filesystem::create_directories(SAYVANE_TEST_OUTPUT_DIR);
      typed.save(QString::fromStdString(std::string(SAYVANE_TEST_OUTPUT_DIR) + "/typed.png"), "PNG");
      whole.save(QString::fromStdString(std::string(SAYVANE_TEST_OUTPUT_DIR) + "/whole.png"), "PNG");
      return;
    }
    TearDown();
    SetUp();
  }
}

// A paragraph that wraps over several rows.
xml::Document WrappedParagraphDocument() {
  const std::string formula = U("x") + "<munit>b" + Link("rsup", U("2")) + "</munit>" + U("g");
  xml::Document doc;
  doc.loadXML(
      "<OrvaneDocument version=\"2.6\"><head/><body fontsize=\"12pt\"><p>Above the paragraph.</p>"
      "<p>The quadratic formula 解の公式 gives both roots of the equation, and <b>the roots</b> of "
      "二次方程式 are found by it; <i>every</i> student <u>learns it early</u>, writes it out many times "
      "and 漢字 with <ruby><rb>読み</rb><rt>よみ</rt></ruby> reads <mblock>" +
      formula + "</mblock> aloud before the test begins.</p><p>Below the paragraph.</p></body></OrvaneDocument>");
  return doc;
}

// Keys typed into a paragraph of several rows, so that a word moves to the next row and
// back, and characters come and go within a row: after each key the window shows what
// painting all of it shows, as pages and as the plain display.
TEST_F(PaintPixelsTest, EditsInAWrappedParagraphLeaveWhatAWholePaintShows) {
  struct Case {
    const char* name;
    DWORD style;
    int back;  // the caret this many flat places before the second row's start; negative: after it
    std::u16string keys;  // \b a Backspace
  };
  const Case cases[] = {
      {"a word pushed to the next row and back, plain", QLS_NOPAGEFRAME, 2, u"wwwwwwwwww\b\b\b\b\b\b\b\b\b\b"},
      {"a word pushed to the next row and back, pages", 0, 2, u"wwwwwwwwww\b\b\b\b\b\b\b\b\b\b"},
      {"a space splitting the first word of a row", QLS_NOPAGEFRAME, -3, u" \b字\b"},
      {"characters in the middle of a row, then taken back", 0, -12, u"ab字\b\b\b\b"},
  };
  for (const Case& c : cases) {
    ShowDocument(c.style, 420, 480, WrappedParagraphDocument());
    CLineBlock* line = c_->lines.GetItem(1);
    ASSERT_GE(line->GetRowCount(), 3) << c.name;
    const int rowsBefore = line->GetRowCount();
    const int at = line->rowStarts[1] - c.back;
    c_->SetSelection(line->GetFlatNode(at), line->GetFlatNode(at), 0, 0);
    Repaint();
    std::vector<int> secondRowStarts;
    for (std::size_t k = 0; k < c.keys.size(); ++k) {
      const char16_t key = c.keys[k];
      if (key == u'\b') {
        SendMessageW(control_, WM_KEYDOWN, VK_BACK, 1);
        SendMessageW(control_, WM_KEYUP, VK_BACK, 1);
      } else {
        SendMessageW(control_, WM_CHAR, key, 1);
      }
      UpdateWindow(control_);
      secondRowStarts.push_back(line->rowStarts[1]);
      const QImage typed = WindowBackingImage(control_)->convertToFormat(QImage::Format_RGB32);
      Repaint();
      const QImage whole = WindowBackingImage(control_)->convertToFormat(QImage::Format_RGB32);
      EXPECT_EQ(DifferingPixels(typed, whole), 0) << c.name << ", key " << k;
      if (HasFailure()) {
        std::filesystem::create_directories(SAYVANE_TEST_OUTPUT_DIR);
        typed.save(QString::fromStdString(std::string(SAYVANE_TEST_OUTPUT_DIR) + "/typed.png"), "PNG");
        whole.save(QString::fromStdString(std::string(SAYVANE_TEST_OUTPUT_DIR) + "/whole.png"), "PNG");
        return;
      }
    }
    EXPECT_EQ(line->GetRowCount(), rowsBefore) << c.name;
    if (c.back > 0) {
      // The word left the first row and came back.
      EXPECT_LT(*std::min_element(secondRowStarts.begin(), secondRowStarts.end()), at) << c.name;
      EXPECT_EQ(secondRowStarts.back(), at + c.back) << c.name;
    }
    TearDown();
    SetUp();
  }
}

// A key typed into the last row of a paragraph of several rows repaints that row, not
// the rows above it that it left as they were; the window then shows what painting all
// of it shows.
TEST_F(PaintPixelsTest, ATypedKeyRepaintsOnlyTheRowsItChanged) {
  for (const DWORD style : {DWORD{QLS_NOPAGEFRAME}, DWORD{0}}) {
    ShowDocument(style, 420, 480, WrappedParagraphDocument());
    CLineBlock* line = c_->lines.GetItem(1);
    ASSERT_GE(line->GetRowCount(), 3);
    const int at = line->rowStarts[static_cast<std::size_t>(line->GetRowCount()) - 1] + 2;
    c_->SetSelection(line->GetFlatNode(at), line->GetFlatNode(at), 0, 0);
    Repaint();
    SendMessageW(control_, WM_CHAR, u'a', 1);
    UpdateWindow(control_);
    // A mark on the first row, which the next key does not change.
    const RECT first = line->rowRects.front();
    const POINT origin = c_->ViewOrigin();
    const QRect mark(first.left - origin.x, first.top - origin.y, 12, 6);
    QImage* backing = WindowBackingImage(control_);
    ASSERT_NE(backing, nullptr);
    QPainter(backing).fillRect(mark, Qt::magenta);
    SendMessageW(control_, WM_CHAR, u'b', 1);
    UpdateWindow(control_);
    ASSERT_EQ(line->GetFlatNode(at + 1)->GetCharCode(), U'b');
    const QImage typed = WindowBackingImage(control_)->convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(typed.pixel(mark.center()), QColor(Qt::magenta).rgb()) << "the paragraph's first row was painted again";
    Repaint();
    QImage whole = WindowBackingImage(control_)->convertToFormat(QImage::Format_RGB32);
    QPainter(&whole).fillRect(mark, Qt::magenta);
    EXPECT_EQ(DifferingPixels(typed, whole), 0) << (style == 0 ? "pages" : "plain display");
    TearDown();
    SetUp();
  }
}

// A line made a section heading numbers the headings after it anew: the pass that lays
// out only the changed lines repaints their labels too.
TEST_F(PaintPixelsTest, RenumberedHeadingsShowTheirNewNumbers) {
  for (const DWORD style : {DWORD{QLS_NOPAGEFRAME}, DWORD{0}}) {
    xml::Document doc;
    ASSERT_TRUE(doc.loadXML(
        "<OrvaneDocument version=\"2.6\"><head/><body fontsize=\"12pt\">"
        "<p style=\"section\">First</p><p>text</p><p style=\"section\">Second</p><p>more text</p>"
        "<p style=\"section\">Third</p><p style=\"subsection\">Inner</p><p>last</p></body></OrvaneDocument>"));
    ShowDocument(style, 640, 480, doc);
    Repaint();
    CLineBlock* text = c_->lines.GetItem(1);
    c_->SetSelection(text->GetFlatNode(1), text->GetFlatNode(1), 0, 0);
    SendMessageW(control_, QLM_SETLINESTYLE, 1, 0);
    UpdateWindow(control_);
    ASSERT_EQ(c_->lines.GetItem(4)->GetStyleLabel(), "4.") << "the third section is the fourth now";
    ASSERT_EQ(c_->lines.GetItem(5)->GetStyleLabel(), "4.1.");
    const QImage typed = WindowBackingImage(control_)->convertToFormat(QImage::Format_RGB32);
    Repaint();
    const QImage whole = WindowBackingImage(control_)->convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(DifferingPixels(typed, whole), 0) << (style == 0 ? "pages" : "plain display");
    TearDown();
    SetUp();
  }
}

// A key that types a character repaints the line it changed, not the whole window (the
// key's notification leaves its repaint to the character), and the window then shows
// what painting all of it shows.
TEST_F(PaintPixelsTest, ATypedKeyRepaintsOnlyItsLine) {
  ShowRich(QLS_NOPAGEFRAME);
  CLineBlock* line = c_->lines.GetItem(1);
  c_->SetSelection(line->GetFlatNode(6), line->GetFlatNode(6), 0, 0);
  Repaint();
  // A mark on the last line, which the typing does not move: only a paint of the whole
  // window covers it.
  const CLineBlock* last = c_->lines.GetItem(c_->lines.GetCount() - 1);
  const POINT origin = c_->ViewOrigin();
  const QRect mark(last->rect.left - origin.x, last->rect.top - origin.y, 12, 6);
  QImage* backing = WindowBackingImage(control_);
  ASSERT_NE(backing, nullptr);
  QPainter(backing).fillRect(mark, Qt::magenta);
  for (const char key : std::string("XY")) {
    SendMessageW(control_, WM_KEYDOWN, static_cast<WPARAM>(key), 1);
    SendMessageW(control_, WM_CHAR, static_cast<WPARAM>(key - 'A' + 'a'), 1);
    SendMessageW(control_, WM_KEYUP, static_cast<WPARAM>(key), 1);
    UpdateWindow(control_);
  }
  ASSERT_EQ(line->GetFlatNode(6)->GetCharCode(), U'x');
  QImage typed = WindowBackingImage(control_)->convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(typed.pixel(mark.center()), QColor(Qt::magenta).rgb()) << "the whole window was painted again";
  Repaint();
  QImage whole = WindowBackingImage(control_)->convertToFormat(QImage::Format_RGB32);
  QPainter(&whole).fillRect(mark, Qt::magenta);
  EXPECT_EQ(DifferingPixels(typed, whole), 0);
}

}  // namespace
