// The find and replace engine over Japanese and English documents: text and formula
// patterns, styles, rubies and readings, matches inside scripts and fractions and at
// the end of a sequence, each replacement run one undo step, and finding that leaves
// the document unmodified.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "editctl/find/FindReplaceEngine.h"
#include "tests/editctl/window/EditControlFixture.h"

namespace {

constexpr char kFormulaDocument[] =
    // ab in the main line, at the end of a subscript, in a fraction's numerator.
    "<p><mblock><munit>a</munit><munit>b</munit><munit>+</munit><munit>x<mlink type=\"rsub\"><munit>a</munit>"
    "<munit>b</munit></mlink></munit><munit entity=\"1\">frac<mlink type=\"upper\"><munit>a</munit><munit>b</munit>"
    "</mlink><mlink type=\"under\"><munit>2</munit></mlink></munit></mblock></p>";

class FindReplaceEngine : public EditControlFixture {
 protected:
  void SetUp() override {
    EditControlFixture::SetUp();
    source_ = MakeControl(8);
    destination_ = MakeControl(9);
  }

  HWND MakeControl(int id) {
    HWND w = CreateWindowExW(0, kEditControlClassName, u"", WS_CHILD | WS_VISIBLE, 0, 0, 200, 60, parent_,
                             reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr, nullptr);
    EXPECT_NE(w, nullptr);
    return w;
  }

  static void LoadInto(HWND control, const std::string& paragraphs) {
    xml::Document doc;
    ASSERT_TRUE(doc.loadXML("<OrvaneDocument><head/><body>" + paragraphs + "</body></OrvaneDocument>"));
    const xml::Node node = doc.asNode();
    ASSERT_EQ(SendMessageW(control, QLM_LOADDOCUMENT, 0, reinterpret_cast<LPARAM>(&node)), 1);
  }

  // The document, the source and the destination loaded; an engine over them.
  CFindReplaceEngine& Prepare(const std::string& document, const std::string& source, const std::string& destination,
                              bool stylesChecked = true) {
    Load(document);
    LoadInto(source_, source);
    LoadInto(destination_, destination);
    c_->undoManager.ClearAll();
    SendMessageW(control_, EM_SETMODIFY, FALSE, 0);
    engine_ = std::make_unique<CFindReplaceEngine>(*c_, *GetEditControl(source_), GetEditControl(destination_));
    engine_->UpdateOneCharacterFlags();
    engine_->stylesChecked = stylesChecked;
    engine_->StartAt(c_->lines.GetItem(0)->GetFirst());
    return *engine_;
  }

  int ReplaceAll() {
    xml::Document holder;
    return engine_->ReplaceAll(engine_->ReplacementParagraph(holder));
  }

  // The selected markup's text after each find, until the end of the document.
  std::vector<std::string> FindAll() {
    std::vector<std::string> found;
    while (engine_->FindNextMatch()) {
      xml::Node selected;
      found.push_back(c_->GetSelectionXml(&selected) ? text::Utf16ToUtf8(selected.xml()) : "?");
      if (found.size() > 20) break;
    }
    return found;
  }

  bool Modified() { return SendMessageW(control_, EM_GETMODIFY, 0, 0) != 0; }

  HWND source_ = nullptr;
  HWND destination_ = nullptr;
  std::unique_ptr<CFindReplaceEngine> engine_;
};

TEST_F(FindReplaceEngine, ReplaceAllOverTextAndFormulas) {
  struct Case {
    const char* name;
    const char* document;
    const char* source;
    const char* destination;
    bool stylesChecked;
    int count;
    const char* after;
  };
  const Case cases[] = {
      {"English words", "<p>the cat and the dog</p><p>then</p>", "<p>the</p>", "<p>a</p>", true, 3,
       "<p>a cat and a dog</p>|<p>an</p>"},
      {"case counts", "<p>The the</p>", "<p>the</p>", "<p>a</p>", true, 1, "<p>The a</p>"},
      {"Japanese text", "<p>今日は晴れ。今日も</p><p>昨日</p>", "<p>今日</p>", "<p>明日</p>", true, 2,
       "<p>明日は晴れ。明日も</p>|<p>昨日</p>"},
      {"bold with styles checked", "<p>a<b>字</b>字</p>", "<p>字</p>", "<p>y</p>", true, 1, "<p>a<b>字</b>y</p>"},
      {"bold with styles not checked", "<p>a<b>字</b>字</p>", "<p>字</p>", "<p>y</p>", false, 2, "<p>ayy</p>"},
      {"bold and italic Latin with styles not checked", "<p>li<b>limits</b>x<i>lit</i></p>", "<p>li</p>", "<p>LI</p>",
       false, 3, "<p>LILI<b>mits</b>xLI<i>t</i></p>"},
      {"bold and italic Latin with styles checked", "<p>li<b>limits</b>x<i>lit</i></p>", "<p>li</p>", "<p>LI</p>", true,
       1, "<p>LI<b>limits</b>x<i>lit</i></p>"},
      {"underline always matches", "<p><u>x</u>x</p>", "<p>x</p>", "<p>y</p>", true, 2, "<p>yy</p>"},
      {"formula: main line, subscript end, numerator", kFormulaDocument,
       "<p><mblock><munit>a</munit><munit>b</munit></mblock></p>", "<p><mblock><munit>c</munit></mblock></p>", true, 3,
       "<p><mblock><munit>c</munit><munit>+</munit><munit>x<mlink type=\"rsub\"><munit>c</munit></mlink></munit>"
       "<munit entity=\"1\">frac<mlink type=\"upper\"><munit>c</munit></mlink><mlink type=\"under\"><munit>2</munit>"
       "</mlink></munit></mblock></p>"},
      {"ruby base takes the ruby box", "<p><ruby><rb>漢</rb><rt>かん</rt></ruby>字</p>", "<p>漢</p>", "<p>X</p>", true,
       1, "<p>X字</p>"},
      {"a reading's whole content takes the reading", "<p>a<span yomi=\"いち\">1</span>b</p>", "<p>1</p>", "<p>2</p>",
       true, 1, "<p>a2b</p>"},
      {"replacement holding the pattern ends", "<p>aXa</p>", "<p>a</p>", "<p>aa</p>", true, 2, "<p>aaXaa</p>"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Prepare(k.document, k.source, k.destination, k.stylesChecked);
    EXPECT_EQ(ReplaceAll(), k.count);
    EXPECT_EQ(Document(), k.after);
  }
}

// Every match in document order: in the main line, inside a subscript and a fraction's
// numerator; rubies and readings selected whole; the silent ideographic spaces of the
// reading marks passed by.
TEST_F(FindReplaceEngine, FindSelectsEachMatchInDocumentOrder) {
  struct Case {
    const char* name;
    const char* document;
    const char* source;
    std::vector<std::string> found;
  };
  const Case cases[] = {
      {"formula ab",
       kFormulaDocument,
       "<p><mblock><munit>a</munit><munit>b</munit></mblock></p>",
       {"<body><p><mblock><munit>a</munit><munit>b</munit></mblock></p></body>",
        "<body><p><mblock><munit>a</munit><munit>b</munit></mblock></p></body>",
        "<body><p><mblock><munit>a</munit><munit>b</munit></mblock></p></body>"}},
      {"English, case kept",
       "<p>Cat cat</p><p>cat.</p>",
       "<p>cat</p>",
       {"<body><p>cat</p></body>", "<body><p>cat</p></body>"}},
      {"one character in a ruby base",
       "<p><ruby><rb>漢字</rb><rt>かんじ</rt></ruby></p>",
       "<p>字</p>",
       {"<body><p><ruby><rb>漢字</rb><rt>かんじ</rt></ruby></p></body>"}},
      {"a reading's whole content",
       "<p>x<span yomi=\"いち\">一</span>一</p>",
       "<p>一</p>",
       {"<body><p><span yomi=\"いち\">一</span></p></body>", "<body><p>一</p></body>"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Prepare(k.document, k.source, "<p>z</p>");
    EXPECT_EQ(FindAll(), k.found);
    EXPECT_FALSE(Modified()) << "a search changes nothing";
  }
}

TEST_F(FindReplaceEngine, SilentIdeographicSpacesArePassedBy) {
  CFindReplaceEngine& engine = Prepare("<p>a<span silent=\"1\">　</span>b　c</p>", "<p>　</p>", "<p>z</p>");
  ASSERT_TRUE(engine.FindNextMatch());
  EXPECT_EQ(engine.matchStart, Node(0, 5)) << "the space in the main line, not the silent one";
  EXPECT_FALSE(engine.FindNextMatch());
}

// A sequence whose last node is matched (no placeholder after it): the match is replaced
// whole, and the run goes on after it instead of stopping there.
TEST_F(FindReplaceEngine, AMatchEndingItsSequenceIsReplacedWholeAndTheRunGoesOn) {
  // The subscript's and the numerator's placeholders taken away: "ab" ends them.
  const auto dropPlaceholders = [this] {
    c_->lines.RebuildAllFlatNodes();
    for (CCharNode* n = c_->lines.GetItem(0)->GetFirst(); n != nullptr; n = n->GetNext(true, true)) {
      for (int l = 0; l < n->links.GetCount(); ++l) {
        CCharNodes* seq = n->links.GetItem(l);
        if (seq->GetCount() > 1 && seq->GetLast()->IsNull() && seq->GetItem(seq->GetCount() - 2)->ch == U'b') {
          seq->DeleteNodeAt(seq->GetCount() - 1, false, false);
        }
      }
    }
    c_->lines.RebuildAllFlatNodes();
  };
  const char* pattern = "<p><mblock><munit>a</munit><munit>b</munit></mblock></p>";
  Prepare(kFormulaDocument, pattern, "<p><mblock><munit>c</munit></mblock></p>");
  dropPlaceholders();
  EXPECT_EQ(FindAll().size(), 3u);
  Prepare(kFormulaDocument, pattern, "<p><mblock><munit>c</munit></mblock></p>");
  dropPlaceholders();
  const std::string before = Document();
  EXPECT_EQ(ReplaceAll(), 3);
  EXPECT_EQ(
      Document(),
      "<p><mblock><munit>c</munit><munit>+</munit><munit>x<mlink type=\"rsub\"><munit>c</munit></mlink></munit>"
      "<munit entity=\"1\">frac<mlink type=\"upper\"><munit>c</munit></mlink><mlink type=\"under\"><munit>2</munit>"
      "</mlink></munit></mblock></p>");
  ASSERT_TRUE(c_->undoManager.Undo());
  EXPECT_EQ(Document(), before);
}

// One math character for another: the matched node keeps its place and what it is there
// (its structural bits), takes the destination's code and style, and the run is one
// undo step; a character ending its sequence does not stop the run.
TEST_F(FindReplaceEngine, OneMathCharacterIsReplacedInPlaceAsOneStep) {
  const char* document =
      "<p><mblock><munit>x<mlink type=\"rsub\"><munit entity=\"1\">alpha</munit></mlink></munit><munit>+</munit>"
      "<munit entity=\"1\">alpha</munit></mblock></p>";
  CFindReplaceEngine& engine = Prepare(document, "<p><mblock><munit entity=\"1\">alpha</munit></mblock></p>",
                                       "<p><mblock><munit entity=\"1\">beta</munit></mblock></p>");
  ASSERT_TRUE(engine.FormulaOneCharacterMode());
  // The subscript's placeholder taken away: alpha ends its sequence.
  CCharNode* x = Node(0, 0);
  CCharNodes* sub = x->links.GetItem(0);
  ASSERT_TRUE(sub->GetLast()->IsNull());
  sub->DeleteNodeAt(sub->GetCount() - 1, false, false);
  c_->lines.RebuildAllFlatNodes();
  CCharNode* inScript = sub->GetFirst();
  CCharNode* inLine = x->parent->GetItem(2);
  inLine->flags |= NF_SPLIT_MASK;  // a reading cue on the matched node stays
  CCharNode* beta = GetEditControl(destination_)->lines.GetItem(0)->GetFirst();
  beta->flags |= NF_UNDERLINE | NF_ROWSTART;  // the destination's style comes, its row mark does not
  EXPECT_EQ(ReplaceAll(), 2);
  EXPECT_EQ(Node(0, 0)->links.GetItem(0)->GetFirst(), inScript) << "replaced in place";
  EXPECT_EQ(x->parent->GetItem(2), inLine);
  EXPECT_EQ(std::string(inScript->GetEntityName()), "beta");
  EXPECT_EQ(std::string(inLine->GetEntityName()), "beta");
  EXPECT_EQ(inLine->flags & NF_SPLIT_MASK, NF_SPLIT_MASK);
  EXPECT_NE(inLine->flags & NF_UNDERLINE, 0u);
  EXPECT_EQ(inLine->flags & NF_ROWSTART, 0u);
  EXPECT_TRUE(Modified());
  ASSERT_TRUE(c_->undoManager.Undo());
  EXPECT_EQ(std::string(Node(0, 0)->links.GetItem(0)->GetFirst()->GetEntityName()), "alpha");
  EXPECT_EQ(std::string(Node(0, 0)->parent->GetItem(2)->GetEntityName()), "alpha");
  EXPECT_FALSE(c_->undoManager.CanUndo());
}

// Replace Next and Replace All each leave one undo step; the search alone leaves none
// and does not mark the document modified.
TEST_F(FindReplaceEngine, EachReplacementRunIsOneUndoStep) {
  CFindReplaceEngine& engine = Prepare("<p>猫と猫</p><p>猫</p>", "<p>猫</p>", "<p>いぬ</p>");
  ASSERT_TRUE(engine.FindNextMatch());
  EXPECT_FALSE(Modified());
  EXPECT_FALSE(c_->undoManager.CanUndo());
  xml::Document holder;
  ASSERT_TRUE(engine.ReplaceCurrentMatch(engine.ReplacementParagraph(holder)));
  EXPECT_EQ(Document(), "<p>いぬと猫</p>|<p>猫</p>");
  EXPECT_TRUE(Modified());
  EXPECT_EQ(engine.searchPosition, Node(0, 2)) << "the search goes on after the replacement";
  ASSERT_TRUE(engine.FindNextMatch());
  EXPECT_EQ(engine.matchStart, Node(0, 3));
  ASSERT_TRUE(c_->undoManager.Undo());
  EXPECT_EQ(Document(), "<p>猫と猫</p>|<p>猫</p>");
  EXPECT_FALSE(c_->undoManager.CanUndo());

  Prepare("<p>猫と猫</p><p>猫</p>", "<p>猫</p>", "<p>いぬ</p>");
  c_->SetSelection(Node(1, 1), Node(1, 1), 0, 0);  // the caret at the end: Replace All still takes all
  EXPECT_EQ(ReplaceAll(), 3);
  EXPECT_EQ(Document(), "<p>いぬといぬ</p>|<p>いぬ</p>");
  ASSERT_TRUE(c_->undoManager.Undo());
  EXPECT_EQ(Document(), "<p>猫と猫</p>|<p>猫</p>");
  EXPECT_FALSE(c_->undoManager.CanUndo());
  ASSERT_TRUE(c_->undoManager.Redo());
  EXPECT_EQ(Document(), "<p>いぬといぬ</p>|<p>いぬ</p>");
}

TEST_F(FindReplaceEngine, AnEmptySourceFindsNothing) {
  CFindReplaceEngine& engine = Prepare("<p>abc</p>", "<p></p>", "<p>z</p>");
  EXPECT_FALSE(engine.HasPattern());
  EXPECT_FALSE(engine.FindNextMatch());
  EXPECT_EQ(ReplaceAll(), 0);
  EXPECT_FALSE(c_->undoManager.CanUndo());
}

}  // namespace
