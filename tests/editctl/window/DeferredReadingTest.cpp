// A document the host hands over (QLM_LOADDOCUMENT with QLLOAD_FREECONTENT) is read as
// its lines are placed: the load reads what the first screen needs and the rest waits.
// Whatever the user does before the reading has finished (save, read the document
// aloud, go to its end, page down, type and undo, ask for a line's markup, or just let
// the queue read on) gives exactly what it gives on the same document read whole; a
// fault in a late paragraph is reported as the whole reading reports it, and the
// reading leaves the document unmodified.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "editctl/base/OmlTemplates.h"
#include "editctl/window/CaretInfo.h"
#include "editctl/window/DocumentIO.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/win/Input.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/win/Paint.h"
#include "tests/editctl/window/EditControlFixture.h"

namespace {

constexpr int kParagraphs = 120;
constexpr int kLateLine = 104;  // the paragraph whose fraction cannot be read
// Lines a step of the reading reads: small, so that a short document is read in many.
constexpr int kReadBlock = 8;

// Text, formulas, reading rubies, headings, centred and larger lines, page breaks and,
// late in the document, a fraction whose parts stand beside its unit (reported, read in part).
std::string Body() {
  std::string out;
  for (int i = 0; i < kParagraphs; ++i) {
    std::string attributes;
    if (i % 20 == 0) attributes += " style=\"section\"";
    if (i % 7 == 0) attributes += " align=\"center\"";
    if (i == 90) attributes += " fontsize=\"2\"";
    std::string text = "Paragraph " + std::to_string(i);
    for (int k = 0; k < i % 3; ++k) text += " with more words that wrap in the narrow control";
    if (i % 5 == 2) text += " and <mblock><munit>x</munit><munit entity=\"1\">equal</munit><munit>1</munit></mblock>";
    if (i % 30 == 11) text += " <ruby type=\"yomi\"><rb>漢字</rb><rt>かんじ</rt></ruby>";
    if (i == kLateLine) {
      text += " <mblock><munit entity=\"1\">frac</munit><mlink type=\"upper\"><munit>1</munit></mlink>"
              "<mlink type=\"under\"><munit>2</munit></mlink></mblock>";
    }
    out += "<p" + attributes + ">" + text + "</p>";
    if (i % 9 == 8) out += "<page/>";
  }
  return out;
}

class DeferredReadingTest : public EditControlFixture {
 protected:
  void SetUp() override {
    EditControlFixture::SetUp();
    const std::filesystem::path folder = std::filesystem::path(SAYVANE_TEST_OUTPUT_DIR) / "deferredreading";
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(WriteTemplateFiles(folder, false));
    SetTemplateFolder(folder);
  }
  void TearDown() override {
    SetKeyboardState(std::array<BYTE, 256>{}.data());
    ResetOmlTemplateState();
    EditControlFixture::TearDown();
  }

  // The body loaded whole, or handed over (the rest of it then waits to be read).
  void LoadBody(const std::string& body, bool handedOver) {
    xml::Document doc;
    ASSERT_TRUE(doc.loadXML("<OrvaneDocument><head/><body>" + body + "</body></OrvaneDocument>"));
    const xml::Node node = doc.asNode();
    c_->readBlockLines = kReadBlock;
    ASSERT_EQ(SendMessageW(control_, QLM_LOADDOCUMENT, handedOver ? QLLOAD_FREECONTENT : 0,
                           reinterpret_cast<LPARAM>(&node)),
              1);
    // As the host does after a load.
    SendMessageW(control_, EM_SETMODIFY, FALSE, 0);
    if (handedOver) {
      ASSERT_TRUE(c_->ReadingWaits());
      ASSERT_LT(c_->lines.GetCount(), kParagraphs / 2) << "the load read far more than the first screen needs";
    } else {
      ASSERT_FALSE(c_->ReadingWaits());
    }
  }

  std::string Saved() {
    xml::Document out;
    EXPECT_EQ(SendMessageW(control_, QLM_SAVEDOCUMENT, 0, reinterpret_cast<LPARAM>(&out)), 1);
    return text::Utf16ToUtf8(out.documentElement().selectSingleNode("body").xml());
  }
  std::string Caret() {
    QLCARETINFO info;
    EXPECT_NE(SendMessageW(control_, QLM_GETCARETINFO, 0, reinterpret_cast<LPARAM>(&info)), 0);
    return std::to_string(info.caretLine) + ":" + std::to_string(info.caretIndex) + "/" +
           std::to_string(info.anchorLine) + ":" + std::to_string(info.anchorIndex);
  }
  std::string Problems() {
    std::string out;
    for (const LoadProblem& p : LastLoadProblems(*c_)) out += p.element + "@" + std::to_string(p.line) + ": " + p.what + "\n";
    return out;
  }
  void Key(UINT key, bool ctrl = false) {
    std::array<BYTE, 256> state{};
    if (ctrl) state[VK_CONTROL] = 0x80;
    SetKeyboardState(state.data());
    SendMessageW(control_, WM_KEYDOWN, key, 1);
    SendMessageW(control_, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
    SetKeyboardState(std::array<BYTE, 256>{}.data());
  }
  // The control's own timers (the reading and placing blocks), one a tick.
  void RunQueuedBlocks() {
    MSG msg;
    for (int i = 0; i < 5000 && !c_->AllLinesPlaced() && GetMessageW(&msg, control_, WM_TIMER, WM_TIMER) > 0; ++i) {
      DispatchMessageW(&msg);
    }
  }
  // The document read aloud as the program reads it: a few lines at a time, each part
  // asked for from where the last one ended, until the control says none follow.
  std::string ReadAloud() {
    std::string out;
    int next = 0;
    for (int guard = 0; guard < kParagraphs; ++guard) {
      xml::Document part;
      QLLINESDOCUMENT ask;
      ask.count = 7;
      ask.document = &part;
      if (SendMessageW(control_, QLM_GETLINESDOCUMENT, static_cast<WPARAM>(next), reinterpret_cast<LPARAM>(&ask)) == 0) {
        out += "[refused at " + std::to_string(next) + "]";
        break;
      }
      out += text::Utf16ToUtf8(part.documentElement().selectSingleNode("body").xml());
      next += ask.count;
      if (next >= ask.total) break;
    }
    return out;
  }
};

// Each step, taken before the reading has finished, ends as it ends on the document
// read whole: what the step itself answers, the caret, the saved document, and the
// modified state.
TEST_F(DeferredReadingTest, WhatTheUserDoesBeforeTheReadingEndsGivesWhatTheWholeDocumentGives) {
  const std::string body = Body();
  const struct {
    const char* what;
    std::function<std::string()> step;
    bool readingMayWait;  // the step may leave the rest of the body waiting
  } steps[] = {
      {"nothing (the queue reads on)", [&] { RunQueuedBlocks(); return std::string(); }, false},
      {"save", [&] { return Saved(); }, false},
      {"read aloud", [&] { return ReadAloud(); }, false},
      {"Ctrl+End", [&] { Key(VK_END, true); return std::string(); }, false},
      {"go to the document's end", [&] { return std::to_string(SendMessageW(control_, QLM_MOVETODOCEND, 0, 0)); },
       false},
      {"the last line's markup", [&] {
         xml::Node p;
         SendMessageW(control_, QLM_GETLINEMARKUP, kParagraphs - 1, reinterpret_cast<LPARAM>(&p));
         return p.isNull() ? std::string("null") : text::Utf16ToUtf8(p.xml());
       }, false},
      {"Page Down five times", [&] {
         for (int i = 0; i < 5; ++i) Key(VK_NEXT);
         return std::string();
       }, true},
      {"arrows, Home and End past the lines read at the load, and back", [&] {
         for (int i = 0; i < 30; ++i) Key(VK_DOWN);
         Key(VK_END);
         for (int i = 0; i < 3; ++i) Key(VK_RIGHT);
         for (int i = 0; i < 5; ++i) Key(VK_LEFT);
         Key(VK_HOME);
         for (int i = 0; i < 4; ++i) Key(VK_UP);
         return std::string();
       }, true},
      {"the focus saying the selection",
       [&] { return std::to_string(SendMessageW(control_, QLM_SPEAKSELECTION, 1, 0)); }, true},
      {"typing, Enter and an undo", [&] {
         Key(VK_NEXT);
         SendMessageW(control_, WM_CHAR, 'q', 1);
         Key(VK_RETURN);
         SendMessageW(control_, WM_CHAR, 'z', 1);
         return std::to_string(SendMessageW(control_, EM_UNDO, 0, 0));
       }, false},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    LoadBody(body, false);
    const std::string wholeAnswer = s.step();
    const std::string wholeCaret = Caret();
    const bool wholeModified = SendMessageW(control_, EM_GETMODIFY, 0, 0) != 0;
    const std::string wholeSaved = Saved();
    const int wholeLines = c_->lines.GetCount();

    LoadBody(body, true);
    EXPECT_EQ(s.step(), wholeAnswer);
    EXPECT_EQ(c_->ReadingWaits(), s.readingMayWait) << "the reading ended (or not) with the step";
    EXPECT_EQ(Caret(), wholeCaret);
    EXPECT_EQ(SendMessageW(control_, EM_GETMODIFY, 0, 0) != 0, wholeModified);
    EXPECT_EQ(Saved(), wholeSaved);
    EXPECT_FALSE(c_->ReadingWaits());
    EXPECT_EQ(c_->lines.GetCount(), wholeLines);
  }
}

// The late fraction is reported with its element and line, in the order the whole
// reading reports it; the saved document reads back to itself, handed over again.
TEST_F(DeferredReadingTest, LateFaultsAreReportedAndTheSavedDocumentIsAFixedPoint) {
  const std::string body = Body();
  LoadBody(body, false);
  const std::string wholeProblems = Problems();
  ASSERT_NE(wholeProblems.find("mlink@" + std::to_string(kLateLine)), std::string::npos) << wholeProblems;
  const std::string wholeSaved = Saved();

  LoadBody(body, true);
  EXPECT_EQ(Problems(), wholeProblems);
  EXPECT_FALSE(c_->ReadingWaits());
  const std::string saved = Saved();
  EXPECT_EQ(saved, wholeSaved);

  const std::string prefix = "<body";
  ASSERT_EQ(saved.rfind(prefix, 0), 0u);
  const std::size_t open = saved.find('>');
  LoadBody(saved.substr(open + 1, saved.size() - open - 1 - std::string("</body>").size()), true);
  RunQueuedBlocks();
  EXPECT_FALSE(c_->ReadingWaits());
  EXPECT_EQ(Saved(), saved);
}

// While the rest waits, the window is served: it paints, the queue's blocks read and
// place a little at a time, and the modified state stays as the host set it, also when
// a late paragraph sets a font size (the host hears of it; a load is no edit).
TEST_F(DeferredReadingTest, TheWindowIsServedWhileTheRestIsRead) {
  LoadBody(Body(), true);
  UpdateWindow(control_);
  EXPECT_TRUE(c_->ReadingWaits());
  const int read = c_->lines.GetCount();
  MSG msg;
  ASSERT_GT(GetMessageW(&msg, control_, WM_TIMER, WM_TIMER), 0);
  DispatchMessageW(&msg);
  EXPECT_GT(c_->lines.GetCount(), read);
  EXPECT_TRUE(c_->ReadingWaits()) << "one block read the whole body";
  RunQueuedBlocks();
  EXPECT_TRUE(c_->AllLinesPlaced());
  EXPECT_EQ(SendMessageW(control_, EM_GETMODIFY, 0, 0), 0);
  // Every line stands where a pass over the whole document puts it (a page break read
  // in a later block than its line included).
  auto where = [this] {
    std::vector<std::array<int, 5>> out;
    for (int i = 0; i < c_->lines.GetCount(); ++i) {
      const CLineBlock* line = c_->lines.GetItem(i);
      out.push_back({line->rect.left, line->rect.top, line->rect.right, line->rect.bottom, line->GetLayoutPage()});
    }
    return out;
  };
  const auto placed = where();
  c_->Reformat(0, 0);
  EXPECT_EQ(placed, where());
  EXPECT_EQ(c_->lines.GetItem(90)->GetFontSizeStep(), 2);
}

}  // namespace
