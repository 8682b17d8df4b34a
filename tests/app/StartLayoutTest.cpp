// The program's start lays its document out once: from the command line to the first
// paint, with the page view and without, no line is laid out twice, and what the first
// screen does not show waits, read and placed; once the queue has read and placed the
// rest, every line stands where a layout of the whole document puts it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <fstream>
#include <string>
#include <vector>

#include "app/AppSettings.h"
#include "app/MainFrame.h"
#include "editctl/window/CaretInfo.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/text/Encoding.h"
#include "platform/win/MessageQueue.h"
#include "platform/xml/Document.h"
#include "editctl/model/LineBlock.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/EditProc.h"
#include "tests/app/ProgramFixture.h"

namespace {

constexpr int kParagraphs = 1500;
// More lines than the start's first screens hold, however often it lays them out.
constexpr int kFirstScreens = 150;

class StartLayoutTest : public test_support::ProgramFixture {
 protected:
  StartLayoutTest() : ProgramFixture("start_layout_") {}

  // A document far longer than a screen: short paragraphs, every fifth a longer one
  // that wraps.
  std::string LongDocument() {
    const std::filesystem::path path = root_ / "docs" / "long.oml";
    std::ofstream out(path, std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OrvaneDocument version=\"2.6\"><head><title>t</title></head>"
           "<body fontsize=\"12pt\">\n";
    for (int i = 0; i < kParagraphs; ++i) {
      out << "<p>Paragraph " << i << " 段落です";
      if (i % 5 == 0) {
        for (int k = 0; k < 12; ++k) out << " a longer run of words that wraps";
      }
      out << "</p>\n";
    }
    out << "</body></OrvaneDocument>\n";
    return path.string();
  }

  // Lets the queue run until every line is read and placed (a block at a time).
  static void Settle(const CEditCtrl& c) {
    for (int round = 0; round < 50; ++round) QApplication::processEvents();
    for (int round = 0; round < 2000 && !c.AllLinesPlaced(); ++round) QTest::qWait(5);
  }
};

TEST_F(StartLayoutTest, FirstPaintFollowsOneLayoutAndTheRestIsPlacedExactly) {
  for (const bool pageView : {false, true}) {
    SCOPED_TRACE(pageView ? "page view" : "plain display");
    settings_.WriteProfileInt(app::kSettingsSection, u"PageLayout", pageView ? 1 : 0);
    settings_.WriteProfileInt(u"TexSettings", u"WYSIWYG", pageView ? 1 : 0);
    ASSERT_TRUE(Start({LongDocument()}, true));
    CEditCtrl* c = GetEditControl(Control());
    ASSERT_NE(c, nullptr);
    // The open read the paragraphs of the first screens; the rest waits to be read.
    EXPECT_TRUE(c->ReadingWaits());
    EXPECT_LT(c->lines.GetCount(), kFirstScreens);
    EXPECT_EQ((c->styleFlags & QLS_NOPAGEFRAME) == 0, pageView);
    // The open and the window's sizes on its way laid out only the first screens (the
    // program's empty document before the open counts its one line).
    EXPECT_LT(c->linesLaidOut, kFirstScreens);
    EXPECT_FALSE(c->AllLinesPlaced()) << "the open laid out lines far below the first screen";

    // The window shown and the queue run, the rest is read and laid out once: one layout
    // of the document in all.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame()));
    Settle(*c);
    EXPECT_TRUE(c->AllLinesPlaced());
    ASSERT_EQ(c->lines.GetCount(), kParagraphs);
    EXPECT_LT(c->linesLaidOut, kParagraphs + kFirstScreens);
    // Where the lines stand once placed is where a full layout puts them.
    std::vector<RECT> placed;
    for (int i = 0; i < c->lines.GetCount(); ++i) placed.push_back(c->lines.GetItem(i)->rect);
    const int pages = c->pageCount;
    c->Reformat(0, 0);
    EXPECT_EQ(c->pageCount, pages);
    for (int i = 0; i < c->lines.GetCount(); ++i) {
      const RECT& r = c->lines.GetItem(i)->rect;
      const RECT& p = placed[static_cast<std::size_t>(i)];
      ASSERT_TRUE(r.left == p.left && r.top == p.top && r.right == p.right && r.bottom == p.bottom) << "line " << i;
    }
    End();
  }
}

// A key typed, the end of the document gone to and the document saved before the
// queue has read the rest: the file holds every paragraph, the typed one changed.
TEST_F(StartLayoutTest, TypingAndSavingBeforeTheReadingEndsKeepsEveryParagraph) {
  const std::string path = LongDocument();
  ASSERT_TRUE(Start({path}, true));
  CEditCtrl* c = GetEditControl(Control());
  ASSERT_NE(c, nullptr);
  ASSERT_TRUE(c->ReadingWaits());
  QWidget* host = ShowAndFocus();
  QTest::keyClicks(host, QStringLiteral("q"));
  QTest::keyClick(host, Qt::Key_End, Qt::ControlModifier);
  QCoreApplication::processEvents();
  QLCARETINFO info;
  ASSERT_NE(SendMessageW(Control(), QLM_GETCARETINFO, 0, reinterpret_cast<LPARAM>(&info)), 0);
  EXPECT_EQ(info.caretLine, kParagraphs - 1);
  ASSERT_TRUE(Frame().ExecuteCommand(ID_FILE_SAVE));
  End();

  xml::Document saved;
  ASSERT_TRUE(saved.load(path));
  const xml::NodeList ps = saved.documentElement().selectNodes("body/p");
  ASSERT_EQ(ps.length(), static_cast<std::size_t>(kParagraphs));
  EXPECT_EQ(ps.item(0).text().substr(0, 12), u"qParagraph 0");
  for (std::size_t i = 1; i < ps.length(); i += 149) {
    EXPECT_EQ(ps.item(i).text().substr(0, 10 + std::to_string(i).size()),
              u"Paragraph " + text::Utf8ToUtf16(std::to_string(i)));
  }
}

}  // namespace
