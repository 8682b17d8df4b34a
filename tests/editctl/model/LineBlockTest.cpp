// Line blocks: styles and their permissions, style names and tags, paragraph
// attributes, the flat list and rows, split and merge through the line list.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "editctl/base/StyleTags.h"
#include "editctl/model/LineBlock.h"
#include "editctl/model/LineBlocks.h"
#include "tests/editctl/model/ModelFixture.h"

using namespace model_test;

namespace {

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new CodeTableEnvironment);

// Three defined line tags, the third named "T"; the undefined list starts empty.
class StyleTagScope {
 public:
  StyleTagScope() {
    savedNames_ = lineTagName;
    lineTagName = {"Memo", "Quote", "T"};
    lineTagNameNumber = 3;
    ClearUndefinedStyleTags();
  }
  ~StyleTagScope() {
    lineTagName = savedNames_;
    lineTagNameNumber = static_cast<int>(lineTagName.size());
    ClearUndefinedStyleTags();
  }

 private:
  std::vector<std::string> savedNames_;
};

class LineBlockTest : public ::testing::Test {
 protected:
  CLineBlock* AddLine(const Specs& specs, bool withLineEnd = true) {
    CLineBlock* added = lines.AddLine(std::make_unique<CLineBlock>(&lines));
    AppendAll(*added, specs);
    if (withLineEnd) added->AppendNewNode(NK_TEXT, u'\r');
    return added;
  }

  StyleTagScope tags;
  CLineBlocks lines;
};

class FakeHolder : public ILineBlockHolder {
 public:
  void Reformat(int mode, int redraw) override { calls += "Reformat(" + std::to_string(mode) + "," + std::to_string(redraw) + ") "; }
  void NotifyParent(int code) override { calls += "Notify(" + std::to_string(code) + ") "; }
  bool SetSelection(CCharNode* caret, CCharNode* anchor, int, int) override {
    calls += caret == &caretMark && anchor == &anchorMark ? "SetSelection(ends) " : "SetSelection(other) ";
    return true;
  }
  CCharNode* GetCaretNode() const override { return const_cast<CCharNode*>(&caretMark); }
  CCharNode* GetAnchorNode() const override { return const_cast<CCharNode*>(&anchorMark); }
  std::string calls;
  CCharNode caretMark;
  CCharNode anchorMark;
};

int CountLineEnds(const CCharNodes& seq) {
  int count = 0;
  for (int i = 0; i < seq.GetCount(); ++i) count += IsLineEndNode(seq.GetItem(i)) ? 1 : 0;
  return count;
}

// A reading span holding the characters, closed by a Null node.
Spec span(Specs content) {
  return [=](CCharNodes& seq) {
    CCharNode* node = seq.AppendNewNode(NK_TEXT, u'S');
    node->flags |= NF_SPAN;
    node->SetSpanData(std::make_unique<CSpanData>(node));
    node->SpanData()->SetValue("voice", u"slow");
    AddChild(*node, LK_SPAN, content);
    return node;
  };
}

}  // namespace

TEST_F(LineBlockTest, PermissionsFollowTheStyle) {
  struct Case {
    int style;
    bool align, step;
  };
  const Case cases[] = {
      {0, true, true},   {1, false, false}, {2, false, false}, {3, false, false}, {4, true, false},
      {5, true, false},  {9, true, false},  {10, true, false}, {12, true, true},  {14, true, true},
  };
  for (const Case& c : cases) {
    CLineBlock line(nullptr);
    ASSERT_TRUE(c.style == 0 || line.SetLineStyle(c.style)) << c.style;
    EXPECT_EQ(line.SetAlign(1, false), c.align) << "style " << c.style;
    EXPECT_EQ(line.SetFontSizeStep(1, false), c.step) << "style " << c.style;
    EXPECT_EQ(line.GetAlign(), c.align ? 1 : 0);
  }
  CLineBlock line(nullptr);
  EXPECT_FALSE(line.SetAlign(3, false));
  EXPECT_FALSE(line.SetAlign(-1, false));
  EXPECT_FALSE(line.SetFontSizeStep(3, false));
  EXPECT_TRUE(line.SetFontSizeStep(-2, false));
}

TEST_F(LineBlockTest, SetLineStyleBoundsAndHeadingSteps) {
  CLineBlock line(nullptr);
  EXPECT_FALSE(line.SetLineStyle(11));
  EXPECT_FALSE(line.SetLineStyle(15));  // past the three defined tags, no undefined ones
  EXPECT_FALSE(line.SetLineStyle(-1));
  EXPECT_FALSE(line.SetLineStyle(0));   // unchanged
  EXPECT_TRUE(line.SetLineStyle(4));
  EXPECT_EQ(line.GetFontSizeStep(), -2);
  EXPECT_TRUE(line.SetLineStyle(5));
  EXPECT_EQ(line.GetFontSizeStep(), -2);
  EXPECT_TRUE(line.SetLineStyle(1));
  EXPECT_EQ(line.GetFontSizeStep(), 2);
  EXPECT_TRUE(line.IsChanged());
}

TEST_F(LineBlockTest, SetLineStyleByNameCases) {
  struct Case {
    const char* name;
    int style, mark;
  };
  const Case cases[] = {
      {"section", 1, 4},     {"ExListItem", 9, 4},  {"T", 14, 1},        {"begin.T", 14, 0},
      {"END.T", 14, 2},      {"middle.T", 0, 4},    {"Begin.T", 0, 4},   {"Note", 15, 1},
      {"end.Other", 16, 2},  {"x.Note", 15, 4},     {"", 0, 4},
  };
  for (const Case& c : cases) {
    CLineBlock line(nullptr);
    line.SetLineStyleByName(c.name);
    EXPECT_EQ(line.GetLineStyle(), c.style) << c.name;
    EXPECT_EQ(line.GetGroupMark(), c.mark) << c.name;
  }
  EXPECT_EQ(undefineLineTagNumber, 2);  // "Note" once, "Other"
}

TEST_F(LineBlockTest, ParseLineStyleNameMatchesTheLineSetter) {
  int style = -1;
  EXPECT_TRUE(ParseLineStyleName("pagetitle", &style));
  EXPECT_EQ(style, 4);
  EXPECT_FALSE(ParseLineStyleName("ExGroupStart", &style) && style == 5);
  EXPECT_TRUE(ParseLineStyleName("end.Quote", &style));
  EXPECT_EQ(style, 13);
  EXPECT_FALSE(ParseLineStyleName("other.Quote", &style));
  EXPECT_FALSE(ParseLineStyleName("", &style));
  EXPECT_TRUE(ParseLineStyleName("Fresh", &style));
  EXPECT_EQ(style, 12 + 3 + undefineLineTagNumber - 1);
}

TEST_F(LineBlockTest, StyleNamesAndStaleNumbers) {
  CLineBlock line(nullptr);
  EXPECT_EQ(line.GetLineStyleName(), nullptr);
  line.SetLineStyleByName("Quote");
  EXPECT_STREQ(line.GetLineStyleName(), "Quote");
  std::string tag;
  EXPECT_TRUE(line.GetLineTagName(tag));
  EXPECT_EQ(tag, "Quote");
  line.SetLineStyleByName("Unlisted");
  EXPECT_STREQ(line.GetLineStyleName(), "Unlisted");
  EXPECT_TRUE(line.HasLineTag());
  // A new document empties the undefined tags: the old number names nothing now.
  ClearUndefinedStyleTags();
  EXPECT_EQ(line.GetLineStyleName(), nullptr);
  EXPECT_FALSE(line.HasLineTag());
  EXPECT_FALSE(line.GetLineTagName(tag));
}

TEST_F(LineBlockTest, SetterRedrawGoesThroughTheHolder) {
  FakeHolder holder;
  lines.owner = &holder;
  CLineBlock* line = AddLine({c('a', NK_TEXT)});
  EXPECT_TRUE(line->SetAlign(2, true));
  EXPECT_EQ(holder.calls, "Reformat(1,1) SetSelection(ends) Notify(4117) ");
  holder.calls.clear();
  EXPECT_TRUE(line->SetFontSizeStep(-1, true));
  EXPECT_EQ(holder.calls, "Reformat(1,1) SetSelection(ends) Notify(4118) ");
  holder.calls.clear();
  EXPECT_FALSE(line->SetFontSizeStep(5, true));
  EXPECT_EQ(holder.calls, "");
}

TEST_F(LineBlockTest, ParagraphAttributes) {
  CLineBlock line(nullptr);
  EXPECT_FALSE(line.FindParagraphAttribute("id"));
  EXPECT_EQ(line.GetParagraphAttributeNumber("n", 7, false), 7);
  EXPECT_TRUE(line.RemoveParagraphAttribute("n"));  // no element: nothing to remove
  // A number may be the first attribute the line gets.
  EXPECT_TRUE(line.SetParagraphAttributeNumber("n", -42));
  EXPECT_EQ(line.GetParagraphAttributeText("n", u""), u"-42");
  EXPECT_EQ(line.GetParagraphAttributeNumber("n", 0, false), -42);
  line.SetParagraphAttribute("h", u" 0x1F");
  EXPECT_EQ(line.GetParagraphAttributeNumber("h", 0, true), 31);
  EXPECT_EQ(line.GetParagraphAttributeNumber("h", 5, false), 0);  // "0" then a letter
  line.SetParagraphAttribute("w", u"abc");
  EXPECT_EQ(line.GetParagraphAttributeNumber("w", 5, false), 5);
  line.SetParagraphAttribute("w", u"");
  EXPECT_FALSE(line.FindParagraphAttribute("w"));
  EXPECT_EQ(text::Utf16ToUtf8(line.GetLineElement().nodeName()), "line");
}

TEST_F(LineBlockTest, FlatPositionsOfAFraction) {
  // [a, fraction(x over y), b] without closing Null nodes.
  CLineBlock* line = AddLine({}, false);
  line->AppendNewNode(NK_MATH, u'a');
  CCharNode* fraction = line->AppendNode(CCharNode::FromEntity("frac", NK_MATH, line));
  fraction->links.GetOrAddLink(LK_LIMIT_UPPER)->AppendNewNode(NK_MATH, u'x');
  fraction->links.GetOrAddLink(LK_LIMIT_UNDER)->AppendNewNode(NK_MATH, u'y');
  line->AppendNewNode(NK_MATH, u'b');
  line->RebuildFlatNodes();
  ASSERT_EQ(line->GetFlatCount(), 5);
  const char16_t expected[] = {u'a', 0, u'x', u'y', u'b'};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(line->GetFlatNode(i)->flatIndex, i);
    if (expected[i] != 0) {
      EXPECT_EQ(line->GetFlatNode(i)->ch, expected[i]) << i;
    }
  }
  EXPECT_EQ(line->GetFlatNode(1), fraction);
  EXPECT_EQ(line->GetFlatNode(5), nullptr);

  // Two rows: [a fraction x y] and [b]. Row queries speak flat positions.
  line->rowStarts = {0, 4, 5};
  line->rowRects = {RECT{0, 0, 10, 10}, RECT{0, 10, 10, 20}};
  EXPECT_EQ(line->GetRowFirstNode(1), line->GetItem(2));
  EXPECT_EQ(line->GetRowFirstNode(2), nullptr);
  EXPECT_EQ(line->GetRowOfNode(2, false), 1);  // top-level b
  EXPECT_EQ(line->GetRowOfNode(3, true), 0);   // y inside the fraction
  EXPECT_EQ(line->GetRowOfNode(1, false), 0);
  EXPECT_EQ(line->GetRowLastNode(0)->ch, u'y');
  EXPECT_EQ(line->GetRowStart(line->GetFlatNode(3)), line->GetItem(0));
  EXPECT_EQ(line->GetRowEnd(line->GetFlatNode(2)), line->GetItem(2));
  EXPECT_TRUE(line->IsRowStart(4));
  EXPECT_TRUE(line->IsRowStart(5));
  EXPECT_FALSE(line->IsRowStart(3));
  // Editing empties the flat list; the next access collects it again.
  line->InsertNewNode(0, NK_MATH, u'c');
  EXPECT_EQ(line->GetFlatNode(2), fraction);
}

TEST_F(LineBlockTest, SplitInsideAReadingSpanThenMergeBack) {
  CLineBlock* line = AddLine({c('p', NK_TEXT), span({c('1', NK_TEXT), c('2', NK_TEXT), c('3', NK_TEXT)}), c('q', NK_TEXT)});
  line->SetPageMark(kPageBreakAfter);
  line->SetAlign(1, false);
  lines.RebuildAllFlatNodes();
  const std::string before = Dump(*line);
  ASSERT_EQ(line->GetFlatNode(3)->ch, u'2');

  CLineBlock* second = line->SplitAt(3, true);
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(lines.GetCount(), 2);
  EXPECT_EQ(Dump(*line), "[p span{256:[1 _]} " + Dump(*line->GetLast()) + "]");
  EXPECT_EQ(Dump(*second), "[span{256:[2 3 _]} q " + Dump(*second->GetLast()) + "]");
  EXPECT_TRUE(line->GetItem(1)->SpanData()->IsEqual(*second->GetFirst()->SpanData()));
  EXPECT_EQ(CountLineEnds(*line), 1);
  EXPECT_EQ(second->GetPageMark(), kPageBreakAfter);
  EXPECT_EQ(line->GetPageMark(), kNoPageMark);
  EXPECT_EQ(second->GetAlign(), 1);
  EXPECT_EQ(CheckInvariants(*line), "");
  EXPECT_EQ(CheckInvariants(*second), "");

  CCharNode* caret = nullptr;
  EXPECT_EQ(line->MergeNextLine(&caret), line);
  EXPECT_EQ(lines.GetCount(), 1);
  EXPECT_EQ(Dump(*line), before);
  EXPECT_EQ(CountLineEnds(*line), 1);
  EXPECT_TRUE(IsLineEndNode(line->GetLast()));
  ASSERT_NE(caret, nullptr);
  EXPECT_EQ(caret->parent, line->GetItem(1)->links.FindLink(LK_SPAN));
  EXPECT_EQ(CheckInvariants(*line), "");
  EXPECT_EQ(line->GetFlatNode(line->GetFlatCount() - 1), line->GetLast());
}

TEST_F(LineBlockTest, SplitRefusals) {
  CLineBlock* line = AddLine({frac({c('x')}, {c('y')})});
  lines.RebuildAllFlatNodes();
  EXPECT_EQ(line->SplitAt(2, true), nullptr);   // inside a fraction
  EXPECT_EQ(line->SplitAt(99, true), nullptr);
  EXPECT_EQ(line->SplitAt(5, false), nullptr);
  CLineBlock orphan(nullptr);
  orphan.AppendNewNode(NK_TEXT, u'a');
  EXPECT_EQ(orphan.SplitAt(0, false), nullptr);  // no list to put a line into
  EXPECT_EQ(lines.GetCount(), 1);
}

TEST_F(LineBlockTest, MergeWithAnEmptyNextLineKeepsOneLineEnd) {
  CLineBlock* line = AddLine({c('a', NK_TEXT), c('b', NK_TEXT)});
  AddLine({});
  CCharNode* caret = nullptr;
  EXPECT_EQ(line->MergeNextLine(&caret), line);
  EXPECT_EQ(lines.GetCount(), 1);
  EXPECT_EQ(line->GetCount(), 3);
  EXPECT_EQ(CountLineEnds(*line), 1);
  EXPECT_TRUE(IsLineEndNode(line->GetLast()));
  EXPECT_EQ(caret, line->GetLast());  // after b
  EXPECT_EQ(line->MergeNextLine(nullptr), nullptr);
}

TEST_F(LineBlockTest, ResetKeepsStyleAndPageMark) {
  CLineBlock* line = AddLine({c('a', NK_TEXT)});
  line->SetLineStyle(2);
  line->SetPageMark(kPageBreakAfter);
  line->rowStarts = {0, 2};
  line->Reset();
  EXPECT_EQ(line->GetCount(), 0);
  EXPECT_EQ(line->GetFlatCount(), 0);
  EXPECT_EQ(line->GetLineStyle(), 2);
  EXPECT_EQ(line->GetFontSizeStep(), 0);
  EXPECT_EQ(line->GetPageMark(), kPageBreakAfter);
  EXPECT_EQ(line->GetRowCount(), 0);
}

TEST_F(LineBlockTest, SectionNumbersAndLabels) {
  CLineBlock line(nullptr);
  EXPECT_FALSE(line.SetSectionNumbers(1, 2, 3));
  EXPECT_EQ(line.GetStyleLabel(), "");
  line.SetLineStyle(3);
  EXPECT_TRUE(line.SetSectionNumbers(1, 2, 3));
  EXPECT_EQ(line.GetStyleLabel(), "1.2.3.");
  line.SetLineStyle(1);
  EXPECT_EQ(line.GetStyleLabel(), "1.");
}

// --- the flat list never outlives a node it names ---

namespace {

// Reads every node the line's flat list gives (so that a freed one shows under the
// address sanitizer) and compares the list with the tree as it is now: empty when the
// list is current.
std::string StaleFlatNodes(CLineBlock& line) {
  std::string faults;
  std::vector<CCharNode*> answered;
  for (int i = 0; i < line.GetFlatCount(); ++i) {
    CCharNode* node = line.GetFlatNode(i);
    if (node->parent == nullptr || node->parent->GetLineBlock() != &line) faults += "node outside the line; ";
    if (node->flatIndex != i) faults += "flat index; ";
    answered.push_back(node);
  }
  std::vector<CCharNode*> fresh;
  CLineBlock::CollectFlatNodes(line, fresh, false);
  if (answered != fresh) faults += "list differs from the tree; ";
  return faults;
}

}  // namespace

TEST_F(LineBlockTest, RemoveEmptyLinksOfASuperscriptHoldingOnlyNullThenGetNext) {
  CLineBlock* line = AddLine({c('b')});
  CCharNode* b = line->GetFirst();
  ASSERT_NE(b->links.AddNodeToLink(LK_RSUP, 0), nullptr);  // a superscript holding only Null
  ASSERT_EQ(line->GetFlatCount(), 3);
  EXPECT_TRUE(b->RemoveEmptyLinks());
  CCharNode* next = b->GetNext(false, true);
  ASSERT_NE(next, nullptr);
  EXPECT_TRUE(IsLineEndNode(next));
  EXPECT_EQ(StaleFlatNodes(*line), "");
}

TEST_F(LineBlockTest, EveryChangeOfLinksOrSequencesEmptiesTheFlatList) {
  // Each case runs on [a b{145:[2 _]} CR] (or [a b{145:[_]} CR]) with its flat list and
  // rows collected; what it does to b's links or to a sequence must leave no flat list
  // that names a freed or moved node, whether layout is on (the list is collected
  // again) or off (it stays empty).
  struct Case {
    const char* name;
    bool onlyNull;  // the superscript holds only its Null node
    std::function<void(CLineBlock&, CCharNode&)> change;
  };
  const Case cases[] = {
      {"RemoveEmptyLinks", true, [](CLineBlock&, CCharNode& b) { EXPECT_TRUE(b.RemoveEmptyLinks()); }},
      {"PruneEmptyLinks", true, [](CLineBlock& l, CCharNode&) { l.PruneEmptyLinks(); }},
      {"CCharLinks::RemoveAt", false, [](CLineBlock&, CCharNode& b) { b.links.RemoveAt(0); }},
      {"CCharLinks::RemoveAll", false, [](CLineBlock&, CCharNode& b) { b.links.RemoveAll(); }},
      {"CCharLinks::TakeAll", false, [](CLineBlock&, CCharNode& b) { b.links.TakeAll(); }},
      {"CCharLinks::Detach", false, [](CLineBlock&, CCharNode& b) { b.links.Detach(0); }},
      {"CopyFrom", false, [](CLineBlock&, CCharNode& b) { b.CopyFrom(CCharNode(u'c', NK_MATH, nullptr)); }},
      {"AssignFrom", false, [](CLineBlock&, CCharNode& b) { b.AssignFrom(CCharNode(u'c', NK_MATH, nullptr)); }},
      {"MoveFrom into the placed node", false,
       [](CLineBlock&, CCharNode& b) {
         CCharNode free(u'c', NK_MATH, nullptr);
         CCharNode::MoveFrom(b, free);
       }},
      {"MoveFrom out of the placed node", false,
       [](CLineBlock&, CCharNode& b) {
         CCharNode free;
         CCharNode::MoveFrom(free, b);
       }},
      {"CCharLinks::CopyFrom", false, [](CLineBlock&, CCharNode& b) { b.links.CopyFrom(CCharLinks()); }},
      {"CCharLinks::AssignFrom", false, [](CLineBlock&, CCharNode& b) { b.links.AssignFrom(CCharLinks()); }},
      {"a second link sorted in", false, [](CLineBlock&, CCharNode& b) { b.links.AddNodeToLink(LK_RSUB, u'3'); }},
      {"a node of the superscript deleted", false,
       [](CLineBlock&, CCharNode& b) { CCharNode::DeleteSelf(b.links.GetItem(0)->GetFirst(), true, true); }},
      {"the superscript's nodes taken", false, [](CLineBlock&, CCharNode& b) { b.links.GetItem(0)->TakeAll(); }},
      {"the superscript emptied", false, [](CLineBlock&, CCharNode& b) { b.links.GetItem(0)->RemoveAll(); }},
      {"the node detached from the line", false, [](CLineBlock& l, CCharNode& b) { l.DetachNode(b.index); }},
      {"the line emptied", false, [](CLineBlock& l, CCharNode&) { l.RemoveAll(); }},
  };
  for (const bool layoutOn : {true, false}) {
    for (const Case& t : cases) {
      SCOPED_TRACE(std::string(t.name) + (layoutOn ? "" : ", layout off"));
      CLineBlock* line = AddLine({c('a'), t.onlyNull ? sup(c('b'), {}) : sup(c('b'), {c('2')})});
      const int count = line->GetFlatCount();
      ASSERT_EQ(count, t.onlyNull ? 4 : 5);
      line->rowStarts = {0, 2, count};
      line->SetLayoutEnabled(layoutOn);
      std::vector<CLineBlock*> told;
      lines.TakeChangedLines(told);
      t.change(*line, *line->GetItem(1));
      EXPECT_EQ(line->GetRowCount(), 0);  // row starts are flat positions too
      // ... and the line list hears that the line needs layout.
      EXPECT_TRUE(lines.TakeChangedLines(told));
      EXPECT_NE(std::find(told.begin(), told.end(), line), told.end());
      if (!layoutOn) {
        EXPECT_EQ(line->GetFlatCount(), 0);
        EXPECT_EQ(line->GetFlatNode(2), nullptr);
        line->SetLayoutEnabled(true);
      }
      EXPECT_EQ(StaleFlatNodes(*line), "");
      lines.RemoveAll();
    }
  }
}

// The line list knows which lines were told changed until lines are added, removed or
// moved; the holder's pass over changed lines visits only those.
TEST_F(LineBlockTest, LineListKnowsTheLinesToldChanged) {
  CLineBlock* first = AddLine({c('a')});
  CLineBlock* heading = AddLine({c('b')});
  AddLine({c('c')});
  ASSERT_TRUE(heading->SetLineStyle(1));
  std::vector<CLineBlock*> told;
  EXPECT_FALSE(lines.TakeChangedLines(told));  // lines were added
  EXPECT_TRUE(told.empty());
  EXPECT_TRUE(lines.TakeChangedLines(told));
  EXPECT_TRUE(told.empty());

  first->ClearChanged();
  first->MarkChanged();
  first->MarkChanged();  // told once
  heading->ClearChanged();
  heading->SetSectionNumbers(1, 0, 0);  // a new number shows in the label
  EXPECT_TRUE(heading->IsChanged());
  EXPECT_TRUE(lines.TakeChangedLines(told));
  EXPECT_EQ(told, (std::vector<CLineBlock*>{first, heading}));
  heading->ClearChanged();
  heading->SetSectionNumbers(1, 0, 0);  // the same number: nothing to lay out
  EXPECT_FALSE(heading->IsChanged());
  EXPECT_TRUE(lines.TakeChangedLines(told));
  EXPECT_TRUE(told.empty());

  // A line taken out of the list is not kept, even when marked afterwards.
  std::unique_ptr<CLineBlock> taken = lines.Detach(0);
  EXPECT_FALSE(lines.TakeChangedLines(told));
  taken->ClearChanged();
  taken->MarkChanged();
  EXPECT_TRUE(lines.TakeChangedLines(told));
  EXPECT_TRUE(told.empty());
  ASSERT_NE(lines.InsertNewLineAfter(0), nullptr);
  EXPECT_FALSE(lines.TakeChangedLines(told));

  // A line told again and again is one line told.
  CLineBlock* line = lines.GetItem(0);
  for (int i = 0; i < 2000; ++i) {
    line->ClearChanged();
    line->MarkChanged();
  }
  EXPECT_TRUE(lines.TakeChangedLines(told));
  EXPECT_FALSE(told.empty());
  EXPECT_TRUE(std::all_of(told.begin(), told.end(), [line](const CLineBlock* t) { return t == line; }));

  // More lines told than the list keeps (a thousand, or an eighth of a long list's
  // lines): it no longer knows them all.
  const auto tellFirst = [this](int n) {
    for (int i = 0; i < n; ++i) {
      lines.GetItem(i)->ClearChanged();
      lines.GetItem(i)->MarkChanged();
    }
  };
  while (lines.GetCount() < 1100) AddLine({c('x')});
  lines.TakeChangedLines(told);
  tellFirst(1100);
  EXPECT_FALSE(lines.TakeChangedLines(told));
  // In a list of 16,000 lines 1,500 are kept: a paste of hundreds of lines, and the
  // headings after it numbered anew, leave the next pass to the lines it changed.
  while (lines.GetCount() < 16000) AddLine({c('x')});
  lines.TakeChangedLines(told);
  tellFirst(1500);
  ASSERT_TRUE(lines.TakeChangedLines(told));
  std::sort(told.begin(), told.end());
  EXPECT_EQ(std::unique(told.begin(), told.end()) - told.begin(), 1500);
  tellFirst(2001);
  EXPECT_FALSE(lines.TakeChangedLines(told));
}

// Lines put in and taken out one by one are told in order with the changed lines, so a
// holder's pass can follow them; a line taken out is no longer told as changed.
TEST_F(LineBlockTest, LineListTellsTheLinesPutInAndTakenOut) {
  AddLine({c('a')});
  AddLine({c('b')});
  AddLine({c('c')});
  std::vector<CLineBlock*> told;
  std::vector<CLineBlocks::LineSplice> splices;
  lines.TakeChangedLines(told, &splices);
  ASSERT_TRUE(lines.TakeChangedLines(told, &splices));

  CLineBlock* made = lines.InsertNewLineAfter(0);
  ASSERT_NE(made, nullptr);
  made->MarkChanged();
  CLineBlock* doomed = lines.GetItem(3);
  doomed->MarkChanged();
  ASSERT_TRUE(lines.RemoveAt(3));
  EXPECT_TRUE(lines.TakeChangedLines(told, &splices));
  EXPECT_EQ(told, (std::vector<CLineBlock*>{made}));
  ASSERT_EQ(splices.size(), 2u);
  EXPECT_EQ(splices[0].position, 1);
  EXPECT_EQ(splices[0].count, 1);
  EXPECT_EQ(splices[1].position, 3);
  EXPECT_EQ(splices[1].count, -1);
  EXPECT_EQ(made->index, 1);

  // A holder that does not ask for them is told nothing is known.
  ASSERT_NE(lines.InsertNewLineAfter(2), nullptr);
  EXPECT_FALSE(lines.TakeChangedLines(told));
  EXPECT_TRUE(told.empty());
}

// Lines put in or taken out together are told as one by one, each at the position the
// list then has, and every line after them is numbered again; a reservation of lines
// ahead of splits hands them out in turn and takes back those not handed out, one
// insertion for the lot.
TEST_F(LineBlockTest, LinesPutInAndTakenOutTogetherAreToldOneByOne) {
  for (char ch : {'a', 'b', 'c', 'd'}) AddLine({c(ch)});
  std::vector<CLineBlock*> told;
  std::vector<CLineBlocks::LineSplice> splices;
  lines.TakeChangedLines(told, &splices);
  ASSERT_TRUE(lines.TakeChangedLines(told, &splices));
  CLineBlock* first = lines.InsertNewLinesAfter(1, 3);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, lines.GetItem(2));
  ASSERT_TRUE(lines.RemoveLines(5, 2));  // c and d
  ASSERT_TRUE(lines.TakeChangedLines(told, &splices));
  const std::vector<std::pair<int, int>> expected = {{2, 1}, {3, 1}, {4, 1}, {5, -1}, {5, -1}};
  ASSERT_EQ(splices.size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) {
    EXPECT_EQ(splices[k].position, expected[k].first) << k;
    EXPECT_EQ(splices[k].count, expected[k].second) << k;
  }
  ASSERT_EQ(lines.GetCount(), 5);
  for (int i = 0; i < lines.GetCount(); ++i) EXPECT_EQ(lines.GetItem(i)->index, i);
  EXPECT_FALSE(lines.RemoveLines(4, 2));
  EXPECT_EQ(lines.InsertNewLinesAfter(5, 1), nullptr);

  // Two of three reserved lines handed out by the splits of line 0 and its successor;
  // the third goes when the reservation ends.
  {
    const CLineBlocks::LineReservation reserved(lines, 0, 3);
    ASSERT_EQ(lines.GetCount(), 8);
    CLineBlock* kept = lines.GetItem(1);
    EXPECT_EQ(lines.InsertNewLineAfter(0), kept);
    EXPECT_EQ(lines.InsertNewLineAfter(1), lines.GetItem(2));
    kept->AppendNewNode(NK_TEXT, u'x');
    lines.GetItem(2)->AppendNewNode(NK_TEXT, u'y');
  }
  ASSERT_EQ(lines.GetCount(), 7);
  EXPECT_EQ(lines.GetItem(1)->GetFirst()->ch, u'x');
  EXPECT_EQ(lines.GetItem(2)->GetFirst()->ch, u'y');
  EXPECT_EQ(lines.GetItem(3)->GetFirst()->ch, u'b');
  for (int i = 0; i < lines.GetCount(); ++i) EXPECT_EQ(lines.GetItem(i)->index, i);
}

// The line snapshot an undo record takes is one value while every line has the default
// tags; applied, it gives the lines it covered the defaults again and leaves later ones.
TEST_F(LineBlockTest, LineTagSnapshotOfPlainLinesIsOneValue) {
  for (char ch : {'a', 'b', 'c'}) AddLine({c(ch)});
  std::vector<int> plain;
  lines.CollectLineTags(plain);
  EXPECT_EQ(plain, std::vector<int>{-4});

  lines.GetItem(1)->SetAlign(2, false);
  std::vector<int> full;
  lines.CollectLineTags(full);
  EXPECT_EQ(full.size(), 3u * kLineTagRecordSize);
  lines.ApplyLineTags(plain, false);
  EXPECT_EQ(lines.GetItem(1)->GetAlign(), 0);
  lines.CollectLineTags(full);
  EXPECT_EQ(full, std::vector<int>{-4});

  // A line past the snapshot keeps its alignment and font size, loses its style.
  ASSERT_NE(lines.InsertNewLineAfter(2), nullptr);
  lines.GetItem(3)->SetAlign(1, false);
  lines.GetItem(3)->SetFontSizeStep(1, false);
  lines.GetItem(0)->SetLineStyle(2);
  lines.GetItem(0)->SetGroupMark(kGroupMarkSingle);
  lines.ApplyLineTags(plain, false);
  EXPECT_EQ(lines.GetItem(0)->GetLineStyle(), 0);
  EXPECT_EQ(lines.GetItem(0)->GetGroupMark(), kGroupMarkNone);
  EXPECT_EQ(lines.GetItem(0)->GetFontSizeStep(), 0);
  EXPECT_EQ(lines.GetItem(3)->GetAlign(), 1);
  EXPECT_EQ(lines.GetItem(3)->GetFontSizeStep(), 1);

  // Taking the last line with tags out makes the snapshot one value again.
  ASSERT_TRUE(lines.RemoveAt(3));
  lines.CollectLineTags(full);
  EXPECT_EQ(full, std::vector<int>{-4});
}

// The shared snapshot is taken once while no tag and no line changes, and again after
// either; a snapshot still current gives back nothing (the lines are not touched), a
// stale one gives the lines its tags back.
TEST_F(LineBlockTest, SharedLineTagSnapshotFollowsTagAndLineChanges) {
  for (char ch : {'a', 'b', 'c'}) AddLine({c(ch)});
  lines.GetItem(1)->SetAlign(1, false);
  const LineTagSnapshot first = lines.SnapshotLineTags();
  std::vector<int> collected;
  lines.CollectLineTags(collected);
  EXPECT_EQ(*first, collected);
  EXPECT_EQ(lines.SnapshotLineTags(), first) << "nothing changed: the same snapshot";

  // Applying the current snapshot leaves every line as it is, not even marked changed.
  for (int i = 0; i < lines.GetCount(); ++i) lines.GetItem(i)->ClearChanged();
  std::vector<CLineBlock*> told;
  lines.TakeChangedLines(told);
  lines.ApplyLineTagSnapshot(first, false);
  EXPECT_TRUE(lines.TakeChangedLines(told));
  EXPECT_TRUE(told.empty());

  struct Change {
    const char* name;
    std::function<void()> make;
  };
  const Change changes[] = {
      {"alignment", [&] { lines.GetItem(0)->SetAlign(2, false); }},
      {"font size", [&] { lines.GetItem(2)->SetFontSizeStep(-1, false); }},
      {"style", [&] { lines.GetItem(1)->SetLineStyle(4); }},
      {"group mark", [&] { lines.GetItem(2)->SetGroupMark(kGroupMarkSingle); }},
      {"a line put in", [&] { ASSERT_NE(lines.InsertNewLineAfter(0), nullptr); }},
      {"a line taken out", [&] { ASSERT_TRUE(lines.RemoveAt(1)); }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    const LineTagSnapshot before = lines.SnapshotLineTags();
    const std::vector<int> kept = *before;
    change.make();
    const LineTagSnapshot after = lines.SnapshotLineTags();
    EXPECT_NE(after, before);
    lines.CollectLineTags(collected);
    EXPECT_EQ(*after, collected);
    EXPECT_EQ(*before, kept) << "a record's snapshot never changes";
  }
  // A stale snapshot gives its tags back.
  const LineTagSnapshot now = lines.SnapshotLineTags();
  lines.GetItem(0)->SetAlign(1, false);
  lines.GetItem(1)->SetFontSizeStep(2, false);
  lines.ApplyLineTagSnapshot(now, false);
  lines.CollectLineTags(collected);
  EXPECT_EQ(collected, *now);
}

// A line with no nested node answers its flat positions from its own node list; one
// that gains a nested node collects a flat list, and one that loses its last goes back.
TEST_F(LineBlockTest, FlatListFollowsTheLineInAndOutOfNesting) {
  CLineBlock* line = AddLine({c('a'), c('b')});
  line->RebuildFlatNodes();
  ASSERT_EQ(line->GetFlatCount(), 3);
  EXPECT_EQ(line->GetFlatNode(1), line->GetItem(1));
  EXPECT_EQ(line->GetFlatNode(3), nullptr);
  EXPECT_EQ(line->GetFlatNode(-1), nullptr);
  EXPECT_EQ(StaleFlatNodes(*line), "");

  CCharNode* b = line->GetItem(1);
  ASSERT_NE(b->links.AddNodeToLink(LK_RSUP, u'2'), nullptr);
  ASSERT_EQ(line->GetFlatCount(), 4);
  EXPECT_EQ(line->GetFlatNode(2)->ch, u'2');
  EXPECT_TRUE(IsLineEndNode(line->GetFlatNode(3)));
  EXPECT_EQ(StaleFlatNodes(*line), "");

  line->SetLayoutEnabled(false);
  b->links.RemoveAll();
  EXPECT_EQ(line->GetFlatCount(), 0);  // emptied, and not collected while layout is off
  line->SetLayoutEnabled(true);
  ASSERT_EQ(line->GetFlatCount(), 3);
  EXPECT_EQ(StaleFlatNodes(*line), "");
  line->InsertNewNode(0, NK_MATH, u'c');
  EXPECT_EQ(line->GetFlatNode(2), b);
  EXPECT_EQ(b->flatIndex, 2);
}

// A nested line keeps only the nodes below its top-level ones: every flat position,
// before, inside, between and after the runs of nested nodes, answers the node of the
// depth-first walk in any order of asking, and positions outside the list answer null. Shapes: nesting first,
// last, adjacent, deep, and a top-level node whose only link is empty.
TEST_F(LineBlockTest, NestedFlatListAnswersEveryPositionOfTheWalk) {
  const std::vector<Specs> shapes = {
      {sup(c('a'), {c('2')}), c('b'), c('c')},
      {c('a'), c('b'), frac({c('1')}, {c('2'), c('3')})},
      {frac({c('1')}, {c('2')}), sub(c('x'), {c('i')}), c('y'), fbox({sup(c('z'), {c('k')})})},
      {c('a'), fbox({fbox({frac({c('p')}, {c('q')})})}), c('b')},
  };
  for (std::size_t s = 0; s < shapes.size(); ++s) {
    CLineBlock* line = AddLine(shapes[s]);
    line->RebuildFlatNodes();
    EXPECT_EQ(StaleFlatNodes(*line), "") << s;
    // Asked out of order too: backwards, and jumping between the ends.
    const int count = line->GetFlatCount();
    for (int i = count - 1; i >= 0; --i) EXPECT_EQ(line->GetFlatNode(i)->flatIndex, i) << s;
    for (int i = 0; i < count; ++i) {
      const int position = i % 2 == 0 ? i / 2 : count - 1 - i / 2;
      EXPECT_EQ(line->GetFlatNode(position)->flatIndex, position) << s;
    }
    EXPECT_EQ(line->GetFlatNode(-1), nullptr) << s;
    EXPECT_EQ(line->GetFlatNode(line->GetFlatCount()), nullptr) << s;
  }

  CLineBlock* emptyLink = AddLine({c('a'), c('b')});
  ASSERT_NE(emptyLink->GetItem(0)->links.GetOrAddLink(LK_RSUP), nullptr);
  emptyLink->RebuildFlatNodes();
  ASSERT_EQ(emptyLink->GetFlatCount(), 3);
  EXPECT_EQ(emptyLink->GetFlatNode(1), emptyLink->GetItem(1));
  EXPECT_EQ(StaleFlatNodes(*emptyLink), "");
}

// The list's switch reaches every line at once, and the last switch set, the list's or a
// line's own, holds: a line put in or one given its own switch after the list's keeps its
// own; a line moved to another list takes its switch along.
TEST_F(LineBlockTest, LayoutSwitchOfTheListAndOfALine) {
  CLineBlock* a = AddLine({c('a')});
  CLineBlock* b = AddLine({c('b')});
  lines.SetAllFlatNodesDirty(false);
  EXPECT_FALSE(a->IsLayoutEnabled());
  EXPECT_FALSE(b->IsLayoutEnabled());
  b->SetLayoutEnabled(true);
  EXPECT_TRUE(b->IsLayoutEnabled());
  CLineBlock* put = lines.InsertNewLineAfter(0);
  ASSERT_NE(put, nullptr);
  EXPECT_TRUE(put->IsLayoutEnabled());  // a new line starts with layout on
  EXPECT_FALSE(a->IsLayoutEnabled());
  EXPECT_EQ(a->GetFlatCount(), 0);  // nothing collected while layout is off
  lines.SetAllFlatNodesDirty(true);
  EXPECT_TRUE(a->IsLayoutEnabled());
  EXPECT_EQ(a->GetFlatCount(), 2);
  a->SetLayoutEnabled(false);
  EXPECT_FALSE(a->IsLayoutEnabled());

  CLineBlocks other;
  other.SetAllFlatNodesDirty(true);
  auto moved = std::make_unique<CLineBlock>(&lines);  // names the list, not yet in another
  CLineBlock* loose = moved.get();
  lines.SetAllFlatNodesDirty(false);
  EXPECT_FALSE(loose->IsLayoutEnabled());
  ASSERT_NE(other.AddLine(std::move(moved)), nullptr);
  EXPECT_FALSE(loose->IsLayoutEnabled());  // the switch it had, not the new list's older one
  other.SetAllFlatNodesDirty(true);
  EXPECT_TRUE(loose->IsLayoutEnabled());
}
