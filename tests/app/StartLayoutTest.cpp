// The program's start lays its document out once: from the command line to the first
// paint, with the page view and without, no line is laid out twice, and what the first
// screen does not show waits; once the queue has placed the rest, every line stands
// where a layout of the whole document puts it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <fstream>
#include <string>
#include <vector>

#include "app/AppSettings.h"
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

  // Lets the queue run until it is empty (the waiting lines placed a block at a time).
  static void Settle() {
    for (int round = 0; round < 50; ++round) QApplication::processEvents();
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
    ASSERT_EQ(c->lines.GetCount(), kParagraphs);
    EXPECT_EQ((c->styleFlags & QLS_NOPAGEFRAME) == 0, pageView);
    // The open and the window's sizes on its way laid out only the first screens (the
    // program's empty document before the open counts its one line).
    EXPECT_LT(c->linesLaidOut, kFirstScreens);
    EXPECT_FALSE(c->AllLinesPlaced()) << "the open laid out lines far below the first screen";

    // The window shown and the queue run, the rest is laid out once: one layout of the
    // document in all.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame()));
    Settle();
    EXPECT_TRUE(c->AllLinesPlaced());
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

}  // namespace
